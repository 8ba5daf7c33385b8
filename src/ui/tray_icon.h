#pragma once
// The notification-area (tray) icon of a window: added, changed and removed by id; a
// click on it reaches the owner window as its callback message (wParam = icon id,
// lParam = the mouse message: WM_LBUTTONDOWN/UP for a click, WM_LBUTTONDBLCLK, the
// right and middle buttons likewise), so the owner handles it in its message map and
// shows the icon's menu with TrackMenu. QSystemTrayIcon does the work; a desktop
// without a tray host makes Add answer false. Tests answer through the tray hook and
// click with Activate.
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

#include "platform/wintypes.h"

class QIcon;
class QMenu;

namespace ui {

class Window;

inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;

// What the tray host is asked to do; a hook answers success instead of the host.
struct TrayRequest {
  enum class Op { Add, Modify, Delete } op = Op::Add;
  UINT id = 0;
  std::string tip;
};
using TrayHook = std::function<bool(const TrayRequest&)>;
TrayHook SetTrayHook(TrayHook hook);

class TrayIcon {
 public:
  TrayIcon(Window* owner, UINT id, UINT callbackMessage);
  ~TrayIcon();  // removes the icon
  TrayIcon(const TrayIcon&) = delete;
  TrayIcon& operator=(const TrayIcon&) = delete;

  // False when there is no tray host to show it (or the hook said so).
  bool Add(const QIcon& icon, const std::string& tip);
  bool Modify(const QIcon& icon, const std::string& tip);
  bool Delete();
  bool IsAdded() const { return added_; }
  const std::string& GetTip() const { return tip_; }
  UINT GetId() const { return id_; }

  // Shows `menu` at the cursor, its default item bold, and routes the chosen command to
  // the owner (answers it, with TPM_RETURNCMD); the popup-menu hook answers in tests.
  UINT TrackMenu(QMenu* menu, UINT flags = 0);

  // What a click on the icon does: the owner gets the callback message(s). The tray host
  // calls it; tests call it to click.
  void Activate(QSystemTrayIcon::ActivationReason reason);

 private:
  void Callback(UINT mouseMessage);
  Window* owner_;
  UINT id_;
  UINT callback_;
  bool added_ = false;
  std::string tip_;
  std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace ui
