#pragma once
// The filter pages' hidden credits: a small modal window that scrolls credit lines upwards over
// black, opened from the preset-name prompt when the typed name is the pass phrase. It guards
// nothing; the phrase only opens this window.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <string>

#include "ui/dialog.h"

namespace editor {

inline constexpr const char* kCreditsPassPhrase = "quillbranch";

// The scrolling area: an off-screen picture moved up one pixel per step, a new strip of the
// current line drawn into its bottom row each time.
class CCreditsArea : public QWidget {
 public:
  explicit CCreditsArea(QWidget* parent = nullptr);
  // Moves the picture up one pixel and draws the bottom row of `line` (its last character the
  // style), `revealed` rows of it being visible after this step.
  void Step(const std::string& line, int revealed);
  // Starts a bitmap line: false when no picture has that name.
  bool StartBitmap(const std::string& name);
  void StopBitmap() { bitmap = QImage(); }
  int BitmapHeight() const { return bitmap.height(); }
  bool ShowingBitmap() const { return !bitmap.isNull(); }
  const QImage& Picture() const { return picture; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QImage picture;
  QImage bitmap;
};

class CCredits : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 26030;
  static constexpr UINT kArea = 26456;
  static constexpr int kLineCount = 12;
  static constexpr int kPeriodMs = 40;

  explicit CCredits(QWidget* parent = nullptr);
  ~CCredits() override;

  // The pixel height of a line's font, by its style character.
  static int LineHeightOf(const std::string& line);
  static const char* const* Lines();
  CCreditsArea* GetArea() const;
  bool IsScrolling() const { return timer.isActive(); }
  int GetNextLine() const { return nextLine; }
  // One timer step (tests drive it without waiting).
  void OnTick();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  QTimer timer;
  std::string current;
  int lineHeight = 15;
  int ticks = 1;
  int nextLine = 0;
  int revealed = 0;
};

}  // namespace editor
