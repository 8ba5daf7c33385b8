#pragma once
// "HyperLinkWndClass": an underlined text that opens its own text (a web or mail address)
// with the desktop's handler when clicked, or, with style bit 4, tells its parent instead.
#include <QFont>
#include <QWidget>
#include <string>

#include "platform/wintypes.h"
#include "ui/window.h"

namespace foundation {

inline constexpr const char* kHyperLinkClassName = "HyperLinkWndClass";

// Style bits of the link (the low bits of its template style).
inline constexpr DWORD HLS_CENTER = 1;
inline constexpr DWORD HLS_RIGHT = 2;
inline constexpr DWORD HLS_NOTIFY = 4;  // WM_COMMAND (id, link) to the parent, opens nothing

inline constexpr COLORREF kHyperLinkColour = RGB(0, 0, 255);
inline constexpr COLORREF kHyperLinkHotColour = RGB(0, 153, 255);
inline constexpr int kHyperLinkMaxChars = 256;

class HyperLinkWnd : public QWidget, public ui::Window {
 public:
  HyperLinkWnd(const std::string& text, DWORD style, QWidget* parent = nullptr);

  DWORD Style() const { return style_; }
  // The area the text takes, as the last paint measured it (client coordinates).
  RECT TextRect() const { return textRect_; }
  bool IsHot() const { return hot_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // The text rectangle for the current text, size and style.
  void Measure();
  bool OverText(QPoint pt) const;

  DWORD style_;
  RECT textRect_{0, 0, 0, 0};
  int pressed_ = 0;
  bool hot_ = false;
};

// Registers the class with the dialog templates (once; later calls only answer) and makes
// the link font. Answers 1.
int RegisterHyperLinkClass();
// Lets the link font go; links made later take a fresh one from the next registration.
void UnregisterHyperLinkResources();
// The underlined interface font links draw with.
QFont HyperLinkFont();

}  // namespace foundation
