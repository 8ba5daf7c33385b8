#pragma once
// CMyHyperLink: a static text that looks and behaves like a web link: underlined, hand
// cursor, another colour while the mouse is over it, an optional tooltip. A click opens the
// URL with the desktop's handler or, with notify-parent set, only tells the parent.
#include <functional>
#include <memory>
#include <string>

#include "platform/wintypes.h"
#include "ui/controls/static.h"
#include "ui/messages.h"

namespace ui {
class ToolTipCtrl;
}

namespace foundation {

// To the parent window with notify-parent set: wParam the control's id, lParam 0.
inline constexpr UINT WM_HYPERLINK_CLICKED = ui::WM_USER + 101;
inline constexpr UINT kHyperLinkToolId = 1001;

// Opens a link with the desktop's handler. A hook (tests) takes the links instead; setting
// one answers the hook it replaces.
using OpenUrlHook = std::function<void(const std::string& url)>;
OpenUrlHook SetOpenUrlHook(OpenUrlHook hook);
void OpenUrl(const std::string& url);

class CMyHyperLink : public ui::Static {
 public:
  explicit CMyHyperLink(const std::string& text = {}, QWidget* parent = nullptr);
  ~CMyHyperLink() override;

  void SetUrl(const std::string& url) { url_ = url; }
  void SetHoverColor(COLORREF colour) { hoverColour_ = colour; }
  void SetNotifyParent(bool on) { notifyParent_ = on; }
  void EnableToolTip(bool on) { toolTipEnabled_ = on; }
  void SetToolTipText(const std::string& text);
  bool IsHovering() const { return hovering_; }
  ui::ToolTipCtrl* ToolTip() const { return toolTip_.get(); }

 protected:
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void ApplyColour();
  void OnClicked();

  bool notifyParent_ = false;
  bool toolTipEnabled_ = false;
  bool hovering_ = false;
  std::unique_ptr<ui::ToolTipCtrl> toolTip_;
  std::string url_;
  COLORREF hoverColour_ = 0x0000FF;
  COLORREF normalColour_ = 0xFF0000;
};

}  // namespace foundation
