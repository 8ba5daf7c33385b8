#pragma once
// CViewFilterCtrl: the one-line strip above the file list. In the ordinary scope modes it
// holds the path box; in selective browsing the box hides and the strip paints the scope's
// description itself, in bold on a gradient, with a tool tip of the whole text. In full
// screen a button at its right end leaves full screen. The file-list area places it at its
// top, GetHeight pixels high.
#include <QString>
#include <string>

#include "ui/window.h"

class CPathBox;
class CViewFilter;
class IBrowser;
class QPushButton;
namespace ui {
class FrameWnd;
}  // namespace ui

// The browser's full-screen command, which the strip's button sends to the frame.
inline constexpr UINT VIEW_FULLSCREEN = 2075;

class CViewFilterCtrl : public ui::Wnd {
 public:
  static constexpr UINT kPathBoxId = 105;
  static constexpr UINT kExitButtonId = 100;
  static constexpr UINT kStringExitFullScreen = 1069;
  // The tool tip's text holds at most this many UTF-16 units (and its end).
  static constexpr int kToolTipChars = 259;

  // A child of `parent` with the control id and the window name "ViewFilter"; `frame`
  // takes the focus and the full-screen command.
  CViewFilterCtrl(CViewFilter* filter, ui::FrameWnd* frame, QWidget* parent, UINT id);
  ~CViewFilterCtrl() override;
  CViewFilterCtrl(const CViewFilterCtrl&) = delete;
  CViewFilterCtrl& operator=(const CViewFilterCtrl&) = delete;

  // The height the file-list area gives the strip.
  static int GetHeight() { return 28; }
  // Shows the scope again: the painted description in selective browsing, else the path.
  void Refresh();
  void ShowExitFullScreenButton(bool show);
  bool IsPathBoxFocused() const;

  CPathBox* GetPathBox() const { return pathBox_; }
  QPushButton* GetExitButton() const { return exitButton_; }
  const std::string& GetText() const { return text_; }
  // What the tool tip shows; empty outside selective browsing.
  const QString& GetToolTipText() const { return toolTipBuffer_; }
  int GetButtonWidth() const { return buttonWidth_; }
  bool IsButtonShown() const { return buttonShown_ != 0; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void Layout();
  void OnExitButton();
  bool IsSelective() const;

  CPathBox* pathBox_ = nullptr;  // a child: goes with the strip
  CViewFilter* viewFilter_;
  ui::FrameWnd* browser_;
  std::string text_;
  QString toolTipBuffer_;
  int mouseTracked_ = 0;
  int buttonShown_ = 0;
  QPushButton* exitButton_ = nullptr;
  int buttonWidth_ = 0;
};
