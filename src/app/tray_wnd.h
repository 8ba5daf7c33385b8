#pragma once
// CTrayWnd: the invisible main window. The program runs while it exists and ends when it
// closes. It owns the notification-area icon and its menu, receives the commands later
// starts hand over, raises the program's windows when the program becomes active, and
// starts the low-priority check of the file associations.
#include <QMenu>
#include <memory>

#include "ui/tray_icon.h"
#include "ui/window.h"

namespace app {

class AssociationCheck;
class CPicoraApp;

inline constexpr UINT kTrayIconId = 1001;
inline constexpr UINT WM_TRAY_NOTIFY = 0x0400 + 1;
inline constexpr UINT kTrayMenuId = 403;
inline constexpr UINT kTrayScreenCapture = 2109;
inline constexpr UINT kTrayExit = 2110;
inline constexpr UINT kTrayBrowse = 2111;
inline constexpr UINT kTrayNewViewer = 2112;
inline constexpr UINT kTrayAbout = 2113;
inline constexpr const char* kTaskbarCreatedMessage = "TaskbarCreated";

// Registers menu 403 (the tray menu, About as its bold default item) and the tray icon's
// artwork unless the program's own tables hold them.
void RegisterTrayResources();

class CTrayWnd : public ui::Wnd {
 public:
  explicit CTrayWnd(CPicoraApp& application);
  ~CTrayWnd() override;  // removes the icon
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  // Names the window "Picora-Tray" (it is never shown) and starts the association check
  // when "VerifyFileAssocs" is on.
  void Create();

  bool AddIcon();
  bool RemoveIcon();
  bool IsIconShown() const { return icon_.IsAdded(); }
  ui::TrayIcon& Icon() { return icon_; }

  // The tray menu as it opens (caller owns it).
  std::unique_ptr<QMenu> LoadTrayMenu();
  AssociationCheck* GetAssociationCheck() const { return associations_.get(); }

 private:
  LRESULT OnTaskbarCreated(WPARAM, LPARAM);
  LRESULT OnTrayNotify(WPARAM id, LPARAM mouseMessage);
  LRESULT OnRemoteCommand(WPARAM, LPARAM command);
  LRESULT OnUserMessage(WPARAM, LPARAM) { return 0; }
  void OnBrowse();
  void OnNewViewer();
  void OnAbout();
  void OnScreenCapture();
  void OnExit();
  void OnUpdateEnabled(ui::CmdUI& cmdUI);
  void OnApplicationActive();

  CPicoraApp& application_;
  ui::TrayIcon icon_;
  std::unique_ptr<AssociationCheck> associations_;
  QMetaObject::Connection stateConnection_;
};

}  // namespace app
