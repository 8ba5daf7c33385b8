#pragma once
// The credits window the About box's hidden pass phrase opens: a few lines, then the names
// of the people behind the program, shuffled and shown one after another for ever, each
// with an animation drawn by lot. CreditsAnimation is the window's whole state and drawing;
// CCreditsDlg only drives it from a 15 ms timer and shows its frames.
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <string>
#include <vector>

#include "platform/rand.h"
#include "platform/wintypes.h"
#include "ui/dialog.h"

namespace app {

inline constexpr UINT IDD_CREDITS = 6502;
inline constexpr UINT kCreditsTimerId = 1;
inline constexpr UINT kCreditsTickMs = 15;
inline constexpr int kCreditsBand = 50;  // the coloured bars at the top and bottom

struct CreditsSetup {
  std::string caption;   // shown in the top bar
  QPixmap icon;          // drawn at the top right
  std::string fontFace;  // empty: the system's face
  std::string lines[3];  // an empty line is skipped
  std::string names;     // comma-separated
  COLORREF barColour = 0;
  COLORREF gradientTop = 0;
  COLORREF gradientBottom = 0;
  COLORREF textColour = RGB(255, 255, 255);
  int titlePoints = 20;
  int linePoints[3] = {24, 20, 40};
  int namePoints = 20;
};

// The names in the window's order: split at ',' and shuffled with the classic sequence.
std::vector<std::string> ShuffledNames(const std::string& names, platform::ClassicRand& rand);

class CreditsAnimation {
 public:
  enum Effect { kFade = 1, kScrollUp, kSlide, kSlideBounce, kZoom, kBall, kFlyInOut };
  static constexpr int kPauseTicks = 100;

  // `seed` starts the random sequence (the window gives the tick count).
  CreditsAnimation(CreditsSetup setup, QSize size, UINT seed);

  // One timer tick: runs the current phase. True when the frame changed.
  bool Tick();
  // The background with the current text over it, into `work` (the client's size).
  void Paint(QImage& work) const;
  // Mixes `drawn` into `base` by `opacity` per colour byte: old + (new - old) x opacity / 256.
  static void MixBytes(QImage& base, const QImage& drawn, int opacity);

  // Starts `text` with `effect` at once (tests, and the phases themselves).
  void StartLine(const std::string& text, int points, int effect);

  const QImage& Background() const { return background_; }
  const std::vector<std::string>& Names() const { return names_; }
  int Phase() const { return phase_; }
  int CurrentEffect() const { return effect_; }
  const std::string& Text() const { return text_; }
  double X() const { return x_; }
  double Y() const { return y_; }
  int Opacity() const { return opacity_; }
  int TextWidth() const { return textW_; }
  int TextHeight() const { return textH_; }
  bool IsShowing() const { return showing_; }
  // Whether the line on show has ended (the phase moves on at the next tick).
  bool LineEnded() const { return ended_; }
  // Runs the line on show to its end; answers the ticks it took, or -1 past `limit`.
  int RunLineToEnd(int limit);

 private:
  void DrawBackground();
  void Measure();
  // One step of the current effect; false once it has ended.
  bool StepEffect();
  void NextLineOfPhase();

  CreditsSetup setup_;
  QSize size_;
  platform::ClassicRand rand_;
  std::vector<std::string> names_;
  QImage background_;
  QFont font_;
  int phase_ = 0;
  std::string text_;
  int points_ = 0;
  int targetPoints_ = 0;
  int textW_ = 0, textH_ = 0;
  double x_ = 0, y_ = 0;
  int opacity_ = 0;
  int effect_ = 0;
  int step_ = 0;   // the effect's sub-state
  int pause_ = 0;  // ticks left of a pause
  int count_ = 0;  // the effect's step counter
  int speed_ = 0;  // vertical speed of the bouncing slide
  double a_ = 0, b_ = 0;
  std::size_t nextName_ = 0;
  bool showing_ = false;  // a line is on show
  bool ended_ = false;
};

class CCreditsDlg : public ui::Dialog {
 public:
  CCreditsDlg(const CreditsSetup& setup, QWidget* owner, QSize clientSize = {480, 320});
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;

  CreditsAnimation* Animation() const { return animation_.get(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void OnTimer(UINT id);

  CreditsSetup setup_;
  QSize clientSize_;
  std::unique_ptr<CreditsAnimation> animation_;
  QImage work_;
};

}  // namespace app
