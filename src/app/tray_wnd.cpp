/*
 * Runs the tray icon and the invisible window behind it. Icon clicks, menu commands and commands
 * from later starts arrive as messages, and the map sends them to handlers that call the
 * application. Create must run before activation is followed or associations are checked; the icon
 * is added and removed separately. The destructor undoes all three.
 */
#include "app/tray_wnd.h"

#include <QApplication>

#include "app/app_messages.h"
#include "app/association_check.h"
#include "app/capture/capture_callbacks.h"
#include "app/capture/screen_capture_dlg.h"
#include "app/instance_channel.h"
#include "app/picora_app.h"
#include "app/settings/photo_editors.h"
#include "platform/test_hooks.h"
#include "platform/trace.h"
#include "resources/icons.h"
#include "resources/menus.h"
#include "ui/cmd_ui.h"
#include "ui/frame/frame_wnd.h"
#include "ui/icons.h"
#include "ui/menu.h"

namespace app {

void RegisterTrayResources() {
  using resources::Command;
  using resources::Popup;
  using resources::Separator;
  // Entries already registered win, and a second call adds nothing.
  if (!resources::FindMenu(kTrayMenuId))
    resources::RegisterMenu(
        {kTrayMenuId,
         {Popup("Tray", {Command(kTrayAbout, "關於 Picora(&A)...", resources::MFS_DEFAULT),
                         Separator(), Command(kTrayBrowse, "新增瀏覽視窗(&B)"),
                         Command(kTrayNewViewer, "新增檢視視窗(&V)"),
                         Command(kTrayScreenCapture, "螢幕擷取(&S)"), Separator(),
                         Command(kTrayExit, "結束(&X)")})}});
  if (!resources::FindIcon(2)) resources::RegisterIcon(2, {"", "P", 0x00C07020});
}

CTrayWnd::CTrayWnd(CPicoraApp& application)
    : application_(application), icon_(this, kTrayIconId, WM_TRAY_NOTIFY) {}

CTrayWnd::~CTrayWnd() {
  // Disconnected first, because the lambda uses this object. Qt's own disconnection would come in
  // the base destructor, after the members here are gone.
  QObject::disconnect(stateConnection_);
  associations_.reset();  // waits for the check to end
  RemoveIcon();
}

const ui::MessageMap& CTrayWnd::BaseMap() {
  static const auto map = ui::MessageMap::For<CTrayWnd>(ui::Wnd::BaseMap())
                              .Registered(kTaskbarCreatedMessage, &CTrayWnd::OnTaskbarCreated)
                              .Message(WM_TRAY_NOTIFY, &CTrayWnd::OnTrayNotify)
                              .Message(WM_REMOTE_COMMAND, &CTrayWnd::OnRemoteCommand)
                              .Message(ui::WM_USER, &CTrayWnd::OnUserMessage)
                              .Command(kTrayBrowse, &CTrayWnd::OnBrowse)
                              .Command(kTrayNewViewer, &CTrayWnd::OnNewViewer)
                              .Command(kTrayAbout, &CTrayWnd::OnAbout)
                              .Command(kTrayScreenCapture, &CTrayWnd::OnScreenCapture)
                              .Command(kTrayExit, &CTrayWnd::OnExit)
                              .Update(kTrayBrowse, &CTrayWnd::OnUpdateEnabled)
                              .Update(kTrayNewViewer, &CTrayWnd::OnUpdateEnabled)
                              .Update(kTrayScreenCapture, &CTrayWnd::OnUpdateEnabled)
                              .Update(kTrayExit, &CTrayWnd::OnUpdateEnabled);
  return map;
}

void CTrayWnd::Create() {
  SetWindowText("Picora-Tray");
  // The desktop's "application became active" in place of the activation message.
  stateConnection_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                      [this](Qt::ApplicationState state) {
                                        if (state == Qt::ApplicationActive) OnApplicationActive();
                                      });
  // The value also goes to Start, so it is more than a switch. With 0 no check is created and
  // GetAssociationCheck answers null.
  const int verify = application_.GetGlobalOptions().Access()->verifyFileAssocs;
  if (verify) {
    associations_ = std::make_unique<AssociationCheck>();
    associations_->Start(application_, verify);
  }
}

bool CTrayWnd::AddIcon() {
  return icon_.Add(ui::LoadIcon(2), kProductName);
}

bool CTrayWnd::RemoveIcon() {
  // Without an icon this answers false and does nothing, so the destructor can call it in either
  // state.
  return icon_.IsAdded() ? icon_.Delete() : false;
}

LRESULT CTrayWnd::OnTaskbarCreated(WPARAM, LPARAM) {
  // A restarted tray host: the icon comes back only when the user wants one.
  application_.UpdateTrayIcon();
  return 0;
}

LRESULT CTrayWnd::OnTrayNotify(WPARAM id, LPARAM mouseMessage) {
  // WPARAM carries the icon's id and LPARAM the mouse message.
  if (id != kTrayIconId) return 0;
  switch (UINT(mouseMessage)) {
    case ui::WM_LBUTTONDOWN:
      application_.BringFirstWindowToFront();
      break;
    case ui::WM_LBUTTONDBLCLK:
      // Posted as the menu's own command, so a double click takes the same path to OnBrowse as the
      // menu item.
      PostMessage(ui::WM_COMMAND, kTrayBrowse);
      break;
    case ui::WM_RBUTTONDOWN: {
      // Held here so that the menu lives until TrackMenu returns and is then freed.
      std::unique_ptr<QMenu> menu = LoadTrayMenu();
      icon_.TrackMenu(menu.get());
      // The usual Win32 step after a notification-icon menu: an empty message makes the window's
      // queue turn over, so the menu is dismissed properly.
      PostMessage(ui::WM_NULL);
      break;
    }
    default:
      break;
  }
  return 0;
}

std::unique_ptr<QMenu> CTrayWnd::LoadTrayMenu() {
  return std::unique_ptr<QMenu>(ui::LoadPopupMenu(kTrayMenuId, 0, this));
}

LRESULT CTrayWnd::OnRemoteCommand(WPARAM, LPARAM command) {
  // The sender gives up the command, which must come from new; it is freed after dispatch, also if
  // dispatch throws.
  std::unique_ptr<RemoteCommand> owned(reinterpret_cast<RemoteCommand*>(command));
  application_.GetChannel().DispatchCommand(owned->text, owned->token);
  return 0;
}

void CTrayWnd::OnBrowse() {
  application_.NewBrowserWindow(nullptr);
}

void CTrayWnd::OnNewViewer() {
  // A null viewer ends the command quietly. The window is shown before it is activated, as a
  // hidden one cannot take the focus.
  if (ViewerWindow* viewer = application_.GetOrCreateViewer(true)) {
    viewer->ShowInitial();
    ActivateWindow(viewer->GetFrameWnd());
  }
}

void CTrayWnd::OnAbout() {
  application_.ShowAboutBox(this);
}

// The capture dialog reads what it hands over from the application: the windows it may
// capture, the registry root, the default photo editor and the help file.
void CTrayWnd::OnScreenCapture() {
  // The hand-over object is a reference that outlasts this call, so windows from an earlier
  // capture must be cleared before the current ones are added. Everything the dialog reads from it
  // has to be set before DoModal.
  CaptureHandOver& handOver = GetCaptureHandOver();
  CScreenCaptureDlg dialog(this);
  handOver.windows.clear();
  dialog.showTips = application_.GetGlobalOptions().Access()->showScreenCapTips;
  // Entries without a frame are skipped, so the dialog gets no null window from this list.
  for (IBrowser* window : application_.CollectUnminimisedWindows())
    if (window && window->GetFrameWnd()) handOver.windows.emplace_back(window->GetFrameWnd());
  application_.GetRegistryRoot(handOver.registryRoot);
  PhotoEditorList editors;
  editors.SetKeyAndLoad(kPhotoEditorsKey);
  // No default editor is passed on as an empty path.
  handOver.editorPath = editors.GetDefault() ? editors.GetDefault()->GetPath() : "";
  handOver.useFixedFolder = 0;
  handOver.helpFile = kHelpFileName;
  dialog.DoModal();
}

void CTrayWnd::OnExit() {
  // The program ends with this window, so it closes only if all the others did; a window that
  // refuses keeps the program and its tray icon running.
  if (application_.CloseAllWindows()) close();
}

void CTrayWnd::OnUpdateEnabled(ui::CmdUI& cmdUI) {
  cmdUI.Enable(true);
}

void CTrayWnd::OnApplicationActive() {
  // The program can be active without an active window of its own; then there is nothing to raise.
  QWidget* active = QApplication::activeWindow();
  if (!active) return;
  for (IBrowser* window : application_.CollectAllWindows()) {
    QWidget* frame = window->GetFrameWnd();
    if (!frame || !frame->isVisible()) continue;
    // Climbs from the active window through its parents. If a dialog opened over a browser is
    // active, the walk reaches that browser's frame and raises it; frames outside the chain stay
    // where they are.
    for (QWidget* w = active; w; w = w->parentWidget()) {
      if (w == frame) {
        frame->raise();
        break;
      }
    }
  }
}

}  // namespace app
