#pragma once
// CSurveyButton: the preview bar's button that drives the navigator. A press tells the bar
// (WM_USER+1), which shows the navigator and gives the button its anchor and window; a
// release tells it again (WM_USER+2). Every move of the pointer over the button is relayed
// to the navigator as a move at the anchor plus the pointer's offset from the press, followed
// by the navigator's tracking message, so dragging on the button drags the navigator's frame.
#include "platform/wintypes.h"
#include "ui/controls/buttons.h"
#include "ui/hwnd.h"
#include "ui/messages.h"
#include "ui/tray_icon.h"  // the mouse message numbers

namespace editor {

inline constexpr UINT WM_SURVEY_BUTTON_DOWN = ui::WM_USER + 1;
inline constexpr UINT WM_SURVEY_BUTTON_UP = ui::WM_USER + 2;

class CSurveyButton : public ui::Button {
 public:
  explicit CSurveyButton(const std::string& text = {}, QWidget* parent = nullptr);

  // Where the pointer stands in the navigator at the press, and the navigator itself.
  void SetNavigator(HWND navigator, int anchorX, int anchorY);
  HWND Navigator() const { return navigator_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void TellParent(UINT message);

  int anchorX_ = 0, anchorY_ = 0;
  int pressX_ = 0, pressY_ = 0;
  HWND navigator_ = nullptr;
};

}  // namespace editor
