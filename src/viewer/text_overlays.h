#pragma once
// The header and footer texts the viewer draws over the image it shows: each a metadata
// template expanded for the shown item, in its own font and colour, aligned left, centre or
// right, optionally on a filled box. The settings live in the registry as one set of values
// per use: set 0 (prefix "ViewerCaption") is the viewer's, set 1 ("SlideShowCaption") the
// slide shows'. Each user loads its own copy when it needs it; nothing lives between uses.
#include <QRect>
#include <string>

#include "model/dir_entry.h"
#include "platform/wintypes.h"
#include "ui/logfont.h"

class QPainter;

namespace viewer {

// The sets and their value prefixes.
inline constexpr int kViewerCaptionSet = 0;
inline constexpr int kSlideShowCaptionSet = 1;
// An expanded template is cut after this many characters, so no draw is unbounded.
inline constexpr std::size_t kMaxOverlayChars = 4096;

// The prefix of a set's values; null for a set that does not exist.
const char* OverlaySetPrefix(int set);

class CTextOverlay {
 public:
  // 0 left, 1 centre, 2 right.
  static constexpr int kLeft = 0;
  static constexpr int kCentre = 1;
  static constexpr int kRight = 2;

  CTextOverlay();

  // The template expanded for `item` (an empty item empties it); only for an enabled overlay
  // with a text. Tokens naming an unknown group or field expand to nothing. Answers 1.
  int Expand(const DirEntryRefCountPtr& item);
  // Draws the overlay at the top (header) or the bottom (footer) of `area`; `out` receives the
  // box drawn, or an empty one when the box would cover more than a tenth of the area. Nothing
  // (and `out` untouched) when the overlay is disabled or its text is empty.
  void Draw(QPainter& dc, const QRect& area, bool footer, QRect* out) const;

  std::string text;
  ui::LOGFONT font;
  COLORREF color;
  int showBackground = 1;
  COLORREF backColor;
  int horzPos = kCentre;
  int enabled = 0;

  // The menu font of the desktop: the default, and what an unreadable stored font gives.
  static ui::LOGFONT DefaultFont();
};

class CTextOverlaySettings {
 public:
  // Reads every value of the set under HKEY_CURRENT_USER\`keyPath` with its default; 0 (and
  // nothing read) for a set other than 0 and 1.
  int Load(const std::string& keyPath, int set);
  // Writes all fourteen values of the set; 0 (and nothing written) for another set.
  int Save(const std::string& keyPath, int set) const;
  // The header, then the footer, expanded for `item`.
  int Expand(const DirEntryRefCountPtr& item);
  // The header and the footer drawn over `area`; their boxes into the two rectangles.
  int Draw(QPainter& dc, const QRect& area, QRect* headerOut, QRect* footerOut) const;
  void SetHeaderEnabled(int on) { header.enabled = on; }
  void SetFooterEnabled(int on) { footer.enabled = on; }
  // Either overlay is enabled and has a text to show.
  bool IsAnyShown() const;

  CTextOverlay header;
  CTextOverlay footer;
};

}  // namespace viewer
