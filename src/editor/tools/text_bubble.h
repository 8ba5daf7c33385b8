#pragma once
// TextBubble: the description of one text bubble (a text alone, or inside a speech or thought
// bubble) and the renderers that draw it: a 24-bit picture of the bubble's size and an 8-bit
// mask of where it covers. The text-bubble tool shows one as a layer; the "Add Text" page
// builds them and draws the final one into the photo.
#include <memory>
#include <string>

#include "imaging/dib.h"
#include "platform/wintypes.h"

namespace editor {

struct TextBubble {
  enum Style { kTextOnly = 0, kSpeech = 1, kThought = 2 };

  int stemAngle = 0;    // degrees counter-clockwise from the positive x axis (90 points up)
  int borderWidth = 0;  // outline width in pixels
  int fontSize = 0;     // points
  int opacity = 100;    // percent, for the layer
  int style = kTextOnly;
  int stemLength = 2;  // speech: the stem's length step; thought: the number of trail ellipses
  int bold = 0, italic = 0, underline = 0;
  BYTE charset = 1;
  COLORREF borderColor = 0, textColor = 0, fillColor = 0xFFFFFF;
  std::string fontName;
  std::string text;  // UTF-8, may hold line breaks
  RECT rect{};       // image pixels; its width and height are the rendered pictures' size
};

// By style: 0 RenderBubbleText, 2 RenderThoughtBubble, any other RenderSpeechBubble. A new
// picture of the rectangle's size, 24-bit (mask 0) or 8-bit grey (mask 1), black where
// nothing is drawn; null for an empty rectangle or one too large to allocate.
imaging::Dib* RenderTextBubble(const TextBubble& bubble, int mask);
imaging::Dib* RenderSpeechBubble(const TextBubble& bubble, int mask);
imaging::Dib* RenderThoughtBubble(const TextBubble& bubble, int mask);
imaging::Dib* RenderBubbleText(const TextBubble& bubble, int mask);
// The picture and the mask together, as RenderTextBubble makes them one by one; false (both
// null) when either cannot be made.
bool RenderTextBubbleAndMask(const TextBubble& bubble, std::unique_ptr<imaging::Dib>* picture,
                             std::unique_ptr<imaging::Dib>* mask);

// The tip of a speech bubble's stem in the picture's pixels, and the main ellipse's centre of
// a thought bubble (for the page and the tests).
POINT SpeechStemTip(const TextBubble& bubble);
POINT ThoughtBubbleCentre(const TextBubble& bubble);

}  // namespace editor
