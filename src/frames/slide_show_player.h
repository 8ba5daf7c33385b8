#pragma once
// The full-screen show a program of its own plays: the slide-show player carried by every
// executable slide show and screen saver prepares its slides itself (pictures it decodes,
// captions already expanded, sounds in files of its own) and hands them to the program's
// slide-show engine through this slot, which the engine fills when the player starts.
#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/logfont.h"

// One text drawn over a slide.
struct PlayerCaption {
  std::string text;
  bool useBackground = false;
  COLORREF background = 0;
  COLORREF textColor = 0xFFFFFF;
  int align = 1;  // 0 left, 1 centre, 2 right
  ui::LOGFONT font;
};

struct PlayerSlide {
  // The slide's picture, at most `box` large when the box is not empty (the engine fits and
  // centres it); a null image draws the background alone. Called on the engine's render
  // thread, one slide at a time.
  std::function<QImage(QSize box)> picture;
  PlayerCaption header, footer, caption;
  int transition = -1;    // -1 none, -2 any of the engine's, else the engine's index
  std::string soundFile;  // played while the slide is shown; empty for none
};

struct PlayerShow {
  std::vector<PlayerSlide> slides;
  COLORREF background = 0;
  int delayMs = 3000;
  int transitionQuality = 5;  // a transition lasts (quality + 1) x 50 ms
  bool manualAdvance = false;
  bool repeat = true;
  bool stretchImages = false;
  bool autoHideControlBar = false;
  // A screen saver: no control bar, and any key, click or movement of the mouse ends it.
  bool screenSaver = false;
  // The window the show plays in, as the window system names it (a screen saver that
  // XScreenSaver runs plays in the window it gives); 0 for a full-screen window of its own.
  std::uintptr_t hostWindow = 0;
  std::string backgroundSound;  // empty for none
  bool loopBackgroundSound = false;
  bool withSound = true;  // false plays no sound at all (a test's first frame)
};

class SlideShowPlayer {
 public:
  virtual ~SlideShowPlayer() = default;
  // Plays the show full screen until the user ends it; the program's exit code.
  virtual int Play(PlayerShow show) = 0;
  // Starts the show full screen and answers its first frame as the screen shows it, once it
  // is drawn; a null image when the show cannot start.
  virtual QImage FirstFrame(PlayerShow show) = 0;
};

inline SlideShowPlayer*& SlideShowPlayerSlot() {
  static SlideShowPlayer* player = nullptr;
  return player;
}
