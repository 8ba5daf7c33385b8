// The viewer frame: its parts, creation, layout, placement, message table and closing.
#include "viewer/viewer_frame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "foundation/registry/reg_key.h"
#include "frames/help_file.h"
#include "frames/product_name.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "panes/docking_control_bar.h"
#include "panes/menu_bar.h"
#include "panes/property_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "panes/visual_style.h"
#include "platform/folders.h"
#include "platform/test_hooks.h"
#include "plugins/view/image_view.h"
#include "plugins/view/mci_player.h"
#include "plugins/view/plugin_view.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/frame/window_placement.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "viewer/image_view_wnd.h"
#include "viewer/page_view.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_batch_tools.h"
#include "viewer/viewer_frame_tables.h"

using namespace viewer;

namespace {

// The window's options, read under their lock.
template <class F>
auto ReadViewerOptions(app::COptions* options, F&& read) {
  using Result = decltype(read(std::declval<const app::CViewerOptions&>()));
  if (!options) return read(app::CViewerOptions());
  auto handle = options->GetViewerOptions();
  auto access = handle.Access();
  const app::CViewerOptions* values = access.Get();
  return values ? read(*values) : Result(read(app::CViewerOptions()));
}

bool HasArea(const RECT& r) {
  return r.right > r.left && r.bottom > r.top;
}

// Whether the platform lets programs place their windows (Wayland does not).
bool PositionsApply() {
  return !QGuiApplication::platformName().startsWith("wayland");
}

}  // namespace

// ---------------------------------------------------------------- construction

Viewer::Viewer(const WindowParts& parts) : parts_(parts) {
  viewer::RegisterViewerTables();
  // The parts in their order; the panes and the image window are made by OnCreate, as
  // they need the frame's bars in place.
  menuBar_ = new CPicoraMenuBar(this);
  mainToolBar_ = new CPicoraToolBar(0xE810, resources::LoadString(1044), this, this);
  modeToolBar_ = new CPicoraToolBar(0xE811, resources::LoadString(602), this, this);
  thirdToolBar_ = new CPicoraToolBar(0xE812, {}, this, this);
  thirdToolBar_->hide();
  statusBar_ = new CPicoraStatusBar(this);
  editors_.SetKeyAndLoad(RootKey() + "\\Editors");
  commandExtensions_ = std::make_unique<app::CCmdExtTable>();
  checkMarkHolder_ = new CPicoraToolBar(0xE813, {}, this, this);
  checkMarkHolder_->hide();

  if (parts_.dataManager) parts_.dataManager->SetHostWindow(this);
  zoomMode_ = ReadViewerOptions(parts_.options, [](const auto& o) { return o.zoomMode; });
  bandsPerStep_ = 1;
  // The annotation audio this viewer plays: the application's clean-up at exit removes
  // leftovers of a crash by the name's first three letters.
  tempAudioPath_ = platform::MakeTempFile("Zav", ".wav");
  // The photo editor counts as installed when the editor list offers one.
  photoEditorInstalled_ = editors_.GetSize() > 0;
  platform::testhooks::Log("viewer");
}

Viewer::~Viewer() {
  // The watcher goes first: nothing it lists may reach a viewer half torn down.
  folderSync_.Stop();
  // The editor deletes its own windows, before the frame deletes the bars they sit in; the
  // preview window no longer reports to it.
  if (previewBar_) previewBar_->SetShownHandler({});
  editor_.reset();
  KillTimer(kAutoAdvanceTimer);
  if (!tempAudioPath_.empty()) {
    std::error_code ec;
    std::filesystem::remove(tempAudioPath_, ec);
  }
  if (view_) view_->StopBackgroundDecode();
  if (parts_.handlers) parts_.handlers->RemoveHandler(this);
  if (parts_.dataManager && parts_.dataManager->GetHostWindow() == this)
    parts_.dataManager->SetHostWindow(nullptr);
  RemoveAllObservers();
  if (parts_.application) parts_.application->OnViewerClosed(this, parts_.dataManager);
}

UINT& Viewer::StartupShowCommand() {
  static UINT command = ui::SW_SHOWDEFAULT;
  return command;
}

bool Viewer::LoadFrame() {
  if (!created_) {
    created_ = true;
    OnCreate();
  }
  // The accelerators, then the saved bar layout over the default one OnCreate made.
  GetAccelerators().Install(kViewerAccelerators, this);
  GetAccelerators().SetFilter([this] { return AcceleratorsAllowed(); });
  LoadLayout(platform::HKEY_CURRENT_USER, LayoutKey());
  return true;
}

std::string Viewer::RootKey() const {
  // The window's settings live under the application's root; so do its placement and bars.
  if (parts_.options) return parts_.options->GetKeyPath();
  std::string root = app::kRegistryRoot;
  if (parts_.application) parts_.application->GetRegistryRoot(root);
  return root;
}

std::string Viewer::LayoutKey() const {
  return RootKey() + "\\Settings2\\" + kViewerLayoutSection;
}

// ---------------------------------------------------------------- creation

int Viewer::OnCreate() {
  CPicoraVisualStyle::Install();
  setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
  CreateBars();
  CreatePanes();
  if (ReadViewerOptions(parts_.options, [](const auto& o) { return o.alwaysOnTop; }))
    ApplyAlwaysOnTop(true);
  setWindowIcon(ui::LoadIcon(2));
  UpdateTitle();
  if (!ReadViewerOptions(parts_.options, [](const auto& o) { return o.showMenu; }))
    ApplyShowMenu(false);
  placementValid_ = false;
  UpdateStatusBar();

  UINT& startup = StartupShowCommand();
  if (startup == ui::SW_SHOWMINIMIZED || startup == ui::SW_SHOWMAXIMIZED) {
    if (startup == ui::SW_SHOWMINIMIZED)
      showMinimized();
    else
      showMaximized();
    startup = ui::SW_SHOWDEFAULT;
    placementValid_ = true;
  }
  if (isMaximized()) statusBar_->ShowSizeGrip(0);

  if (parts_.colorManager) BindColorManager();
  if (parts_.handlers) parts_.handlers->AddHandler(this);
  MakeCheckMarkImages();
  WatchScreens();
  return 0;
}

void Viewer::CreateBars() {
  commandExtensions_->Load();
  menuBar_->CreateMenuBar(this, commandExtensions_.get(), nullptr, kMenuBarViewer);
  menuBar_->LoadMenu(kViewerMenu);

  const bool showToolbar =
      ReadViewerOptions(parts_.options, [](const auto& o) { return o.showToolbar != 0; });
  mainToolBar_->LoadToolBar(kViewerMainToolBar);
  AddToolBar(mainToolBar_);
  mainToolBar_->setVisible(showToolbar);
  modeToolBar_->LoadToolBar(kViewerModeToolBar);
  AddToolBar(modeToolBar_);
  modeToolBar_->hide();

  setStatusBar(statusBar_);
  statusBar_->SetIndicators({VIEWER_SB_IMAGENO, VIEWER_SB_FILENAME, VIEWER_SB_FILESIZE,
                             VIEWER_SB_IMAGEDIM, VIEWER_SB_ZOOM, VIEWER_SB_RESAMPLE,
                             VIEWER_SB_PROGRESS, VIEWER_SB_DESCRIPTION});
  statusBar_->SetPaneStyle(7, ui::SBPS_STRETCH | ui::SBPS_NOBORDERS);
  // The panes' widths follow their texts (the description pane alone asks 1000 pixels);
  // a narrow window clips them at its edge rather than being held wider than the user or
  // the stored placement made it.
  statusBar_->setMinimumWidth(1);

  imageWnd_ = new CImageViewWnd(*this);
  setCentralWidget(imageWnd_);
  view_ = imageWnd_->GetView();
  view_->SetDecodePaletteFlag(1);
  ApplyBackgroundColour();
  LoadBackgroundImage();
  view_->SetBackgroundImage(backgroundImage_);
  if (parts_.options) {
    auto handle = parts_.options->GetDisplayOptions();
    auto access = handle.Access();
    view_->SetAnimate(access->useImageAnimation != 0);
    view_->SetResampleMode(access->resampleLevel);
  }
  imageWnd_->SetDropHandler([this](const std::vector<std::string>& files) { OnDropFiles(files); });
  imageWnd_->SetResizeHandler([this] {
    LayoutPlugInView();
    OnImageWindowResized();
  });
  plugInView_ = new plugins::CPlugInView(0, imageWnd_);
  plugInView_->OfferKeysOf(this);
  ApplyViewTool(ReadViewerOptions(parts_.options, [](const auto& o) { return o.viewTool; }));
  thirdToolBar_->LoadToolBar(kViewerThirdToolBar);
}

void Viewer::CreatePanes() {
  CreateToolPanes();
  propertiesPane_ = new CPropertyBar2(parts_.dataManager, this, this, kViewerPropertiesPane);
  propertiesPane_->EnableDocking(ui::CBRS_ALIGN_ANY);
  AddObserver(propertiesPane_);
  // ---- the page view: its own pane over the viewer's settings root
  pageViewPane_ = new CPageView(kViewerPageViewPane, resources::LoadString(603), RootKey(), this);
  pageViewPane_->EnableDocking(ui::CBRS_ALIGN_ANY);
  pageViewPane_->SetViewer(this);
  propertiesPane_->resize(200, 400);
  pageViewPane_->resize(200, 400);
  AddPane(pageViewPane_, ui::CBRS_ALIGN_LEFT);
  AddPane(propertiesPane_, ui::CBRS_ALIGN_RIGHT);
  const bool showPageView =
      ReadViewerOptions(parts_.options, [](const auto& o) { return o.showPageView != 0; });
  pageViewPane_->setVisible(showPageView);
  propertiesPane_->hide();
  FloatToolPanes();
}

QPoint Viewer::FloatOrigin() const {
  // Below the menu bar and the main tool bar, each counted when its option shows it.
  const bool showMenu =
      ReadViewerOptions(parts_.options, [](const auto& o) { return o.showMenu != 0; });
  const bool showToolbar =
      ReadViewerOptions(parts_.options, [](const auto& o) { return o.showToolbar != 0; });
  int top = 0;
  if (showToolbar && mainToolBar_) top += mainToolBar_->sizeHint().height() + 2;
  if (showMenu && menuBar_) top += menuBar_->sizeHint().height() + 2;
  return mapToGlobal(QPoint(0, 0)) + QPoint(25, top);
}

void Viewer::FloatToolPanes() {
  QPoint at = FloatOrigin();
  const std::pair<CPicoraDockingControlBar*, DWORD> floated[] = {
      {magnifierPane_, ui::CBRS_ALIGN_LEFT},
      {navigatorPane_, ui::CBRS_ALIGN_BOTTOM},
      {histogramPane_, ui::CBRS_ALIGN_BOTTOM}};
  for (const auto& [pane, side] : floated) {
    AddPane(pane, side);
    FloatPane(pane, QRect(at, QSize(200, 200)));
    pane->hide();
    at += QPoint(25, 225);
  }
}

void Viewer::MakeCheckMarkImages() {
  // The partial and the full check mark join the images menus share; their indices mark
  // the category items.
  QPixmap strip(32, 16);
  strip.fill(palette().button().color());
  {
    QPainter painter(&strip);
    ui::LoadIcon(358).paint(&painter, QRect(0, 0, 16, 16));
    ui::LoadIcon(359).paint(&painter, QRect(16, 0, 16, 16));
  }
  const int offset = checkMarkHolder_->AddImages(strip);
  if (offset >= 0) {
    partialCheckImage_ = offset;
    fullCheckImage_ = offset + 1;
  }
}

void Viewer::ApplyShowMenu(bool show) {
  menuBar_->setVisible(show);
}

void Viewer::ApplyAlwaysOnTop(bool on) {
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // Changing the flags hides a shown window.
  if (wasVisible) show();
}

void Viewer::BindColorManager() {
  // The colour manager reads the window's options when asked; nothing to keep here until
  // colour-managed drawing comes.
}

// ---------------------------------------------------------------- the message table

const ui::MessageMap& Viewer::BaseMap() {
  static const auto map =
      ui::MessageMap::For<Viewer>(ToolCommandsMap())
          .Message(WM_VIEWER_OPEN_FILES, &Viewer::OnOpenFilesMessage)
          .Message(WM_IMAGEVIEW_NOTIFY, &Viewer::OnImageViewNotify)
          .Message(WM_DATABASE_CHANGED, &Viewer::OnDatabaseChanged)
          .Message(WM_VIEWER_CLOSE_DEFERRED, &Viewer::OnCloseDeferred)
          .Message(WM_VIEWER_ACTIVATE, &Viewer::OnActivateViewer)
          .Message(WM_COLOR_PROFILE_CHANGED, &Viewer::OnColorProfileChanged)
          .Message(WM_NEWS_CLIENT_RELEASED, &Viewer::OnNewsClientReleased)
          .Registered(kToolbarCustomizeMessage, &Viewer::OnToolbarCustomize)
          .Registered(kToolbarPopupMenuMessage, &Viewer::OnToolbarPopupMenu)
          .Registered(kToolbarCustomizeHelpMessage, &Viewer::OnToolbarCustomizeHelp)
          .Command(VIEWER_FILE_EXIT, &Viewer::QuitViewing)
          .Command(VIEWER_SS_CLOSE, &Viewer::QuitViewing)
          .Command(VIEWER_QUITVIEWING, &Viewer::QuitViewing)
          .Command(VIEWER_CUSTOMIZETOOLBAR, &Viewer::OnCustomizeToolbar)
          .Command(VIEWER_TAB, &Viewer::OnTab)
          .CommandRange(VIEWER_MAG_ZOOM_OUT, VIEWER_MAG_ZOOM_IN, &Viewer::OnMagnifierZoom)
          .CommandRange(PROPERTYTAB_RIGHT, PROPERTYTAB_LEFT, &Viewer::OnPropertyTab)
          // Batch tools on the shown image.
          .Command(VIEWER_TOOLS_CONVERTFILEFORMAT, &Viewer::OnConvertFileFormat)
          .Update(VIEWER_TOOLS_CONVERTFILEFORMAT, &Viewer::OnUpdateConvertFileFormat)
          .Command(VIEWER_TOOLS_ROTATEFLIP, &Viewer::OnRotateFlip)
          .Update(VIEWER_TOOLS_ROTATEFLIP, &Viewer::OnUpdateRotateFlip)
          .Command(VIEWER_ALWAYS_ON_TOP, &Viewer::OnToggleAlwaysOnTop)
          .Update(VIEWER_ALWAYS_ON_TOP, &Viewer::OnUpdateAlwaysOnTop)
          .Timer(&Viewer::OnTimer);
  return map;
}

const ui::MessageMap& Viewer::GetMessageMap() const {
  return BaseMap();
}

LRESULT Viewer::OnOpenFilesMessage(WPARAM, LPARAM request) {
  if (!request) return 0;
  const auto& open = *reinterpret_cast<const ViewerOpenRequest*>(request);
  if (platform::testhooks::EventLogActive()) {
    std::string line = "viewer open add=" + std::to_string(open.addToList) +
                       " options=" + std::to_string(open.options);
    for (const std::string& file : open.files) line += " " + file;
    platform::testhooks::Log(line);
  }
  return OpenFiles(open) ? 1 : 0;
}

LRESULT Viewer::OnDatabaseChanged(WPARAM mask, LPARAM) {
  BrowserCatalogChangeEvent event;
  event.code = kBrowserEventCatalogChanged;
  event.flags = DWORD(mask);
  NotifyObservers(&event);
  return 0;
}

LRESULT Viewer::OnCloseDeferred(WPARAM, LPARAM) {
  QuitViewing();
  return 0;
}

LRESULT Viewer::OnActivateViewer(WPARAM, LPARAM) {
  raise();
  activateWindow();
  setFocus();
  return 0;
}

LRESULT Viewer::OnNewsClientReleased(WPARAM, LPARAM) {
  return 0;
}

LRESULT Viewer::OnToolbarCustomize(WPARAM ended, LPARAM) {
  if (ended != 0) return 0;
  customizing_ = false;
  if (menuHiddenForCustomizing_) {
    menuBar_->setVisible(true);
    menuHiddenForCustomizing_ = false;
  }
  return 0;
}

LRESULT Viewer::OnToolbarPopupMenu(WPARAM, LPARAM point) {
  if (!mainToolBar_->isVisible()) return 0;
  const QPoint at(static_cast<short>(point & 0xFFFF), static_cast<short>((point >> 16) & 0xFFFF));
  if (!frameGeometry().contains(at)) return 0;
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(kViewerToolBarMenu, 1, this));
  if (menu) ui::TrackPopupMenu(menu.get(), at, this);
  return 0;
}

LRESULT Viewer::OnToolbarCustomizeHelp(WPARAM, LPARAM) {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, 29);
  return 0;
}

void Viewer::OnCustomizeToolbar() {
  // The menu bar goes away while the bars are customised, and comes back when that ends.
  menuHiddenForCustomizing_ = menuBar_->isVisible();
  if (menuHiddenForCustomizing_) menuBar_->setVisible(false);
  customizing_ = true;
  mainToolBar_->SetCustomizeMode(true);
}

void Viewer::OnTab() {
  if (focusWidget() == this || !focusWidget()) {
    if (pageViewPane_->isVisible()) pageViewPane_->FocusList();
  } else {
    setFocus();
  }
}

void Viewer::OnMagnifierZoom(UINT id) {
  if (!magnifierPane_ || !magnifierPane_->isVisible()) return;
  if (id == VIEWER_MAG_ZOOM_IN)
    magnifierPane_->ZoomIn();
  else
    magnifierPane_->ZoomOut();
}

void Viewer::OnPropertyTab(UINT id) {
  if (!propertiesPane_) return;
  if (id == PROPERTYTAB_RIGHT)
    propertiesPane_->NextTab();
  else
    propertiesPane_->PreviousTab();
}

bool Viewer::OnCmdMsg(UINT id, int code, ui::CmdUI* ui, bool queryOnly) {
  if (propertiesPane_ && propertiesPane_->OnCmdMsg(id, code, ui, queryOnly)) return true;
  return ui::FrameWnd::OnCmdMsg(id, code, ui, queryOnly);
}

void Viewer::OnToggleAlwaysOnTop() {
  bool on = false;
  if (parts_.options) {
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    access->alwaysOnTop = access->alwaysOnTop ? 0 : 1;
    on = access->alwaysOnTop != 0;
  }
  ApplyAlwaysOnTop(on);
}

void Viewer::OnUpdateAlwaysOnTop(ui::CmdUI& cmd) {
  cmd.SetCheck(ReadViewerOptions(parts_.options, [](const auto& o) { return o.alwaysOnTop; }) ? 1
                                                                                              : 0);
}

// ---------------------------------------------------------------- keys

bool Viewer::AcceleratorsAllowed() const {
  if (!isVisible()) return true;
  QWidget* focus = QApplication::focusWidget();
  // A focused pane keeps its keys: the page view of a multi-page image and the properties.
  if (focus && propertiesPane_->isAncestorOf(focus)) return false;
  if (focus && pageViewPane_->isAncestorOf(focus)) return false;
  if (customizing_) return false;
  // No test for the menu bar: an open menu holds the keyboard itself, so no shortcut reaches
  // the window then, and a menu closed with Escape leaves the focus on the bar, where the
  // viewer's keys must go on working.
  return true;
}

bool* Viewer::HeldArrow(int key) {
  switch (key) {
    case Qt::Key_Up:
      return &arrowUp_;
    case Qt::Key_Down:
      return &arrowDown_;
    case Qt::Key_Left:
      return &arrowLeft_;
    case Qt::Key_Right:
      return &arrowRight_;
    default:
      return nullptr;
  }
}

void Viewer::keyPressEvent(QKeyEvent* event) {
  if (OnViewKey(event, true)) return;
  ui::FrameWnd::keyPressEvent(event);
}

void Viewer::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  if (OnViewKey(event, false)) return;
  ui::FrameWnd::keyReleaseEvent(event);
}

void Viewer::focusOutEvent(QFocusEvent* event) {
  ui::FrameWnd::focusOutEvent(event);
  ClearArrowKeys();
}

void Viewer::ClearArrowKeys() {
  arrowUp_ = arrowDown_ = arrowLeft_ = arrowRight_ = false;
}

void Viewer::SetArrowKeys(bool up, bool down, bool left, bool right) {
  arrowUp_ = up;
  arrowDown_ = down;
  arrowLeft_ = left;
  arrowRight_ = right;
}

bool Viewer::event(QEvent* e) {
  // The window lost the keyboard to another application: no key stays held.
  if (e->type() == QEvent::WindowDeactivate) ClearArrowKeys();
  return ui::FrameWnd::event(e);
}

// ---------------------------------------------------------------- placement

// Qt reports a move or a size once it has happened, so every one seen while the window is
// shown normally or maximised, and not placed there by the viewer itself, is a finished one of
// the user's: the placement is saved then.
void Viewer::moveEvent(QMoveEvent* event) {
  ui::FrameWnd::moveEvent(event);
  if (!created_ || !isVisible() || isMinimized() || IsOwnGeometry()) return;
  OnUserPlacement(false);
}

void Viewer::resizeEvent(QResizeEvent* event) {
  ui::FrameWnd::resizeEvent(event);
  // The edited picture stays fitted to the edit view while the window changes size, unless
  // the user chose a zoom of their own.
  if (created_ && editMode_ && editor_ && !zoomChangedByUser_ && IsFitMode(zoomMode_))
    ApplyFitZoom();
  if (!created_ || !isVisible() || isMinimized() || IsOwnGeometry()) return;
  OnUserPlacement(true);
}

void Viewer::changeEvent(QEvent* event) {
  ui::FrameWnd::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && created_) OnWindowStateChanged();
}

void Viewer::SavePlacementIfAuto() {
  if (IsFullScreen()) return;
  if (!ReadViewerOptions(parts_.options, [](const auto& o) { return o.autoSaveWindowPosition; }))
    return;
  ui::SaveWindowPlacement(this, platform::HKEY_CURRENT_USER, RootKey(), kViewerPlacementValue);
}

void Viewer::ShowAtStart() {
  UpdateTitle();
  if (ReadViewerOptions(parts_.options, [](const auto& o) { return o.autoSizeWindow; })) {
    AutoSizeToImage();
  } else {
    RestorePlacement(RootKey(), kViewerPlacementValue, ui::SW_SHOWDEFAULT);
  }
  raise();
  activateWindow();
  setFocus();
}

UINT Viewer::RestorePlacement(const std::string& keyPath, const std::string& value,
                              UINT defaultShow) {
  foundation::RegKey key;
  if (key.OpenRead(platform::HKEY_CURRENT_USER, keyPath.c_str()) == 0) {
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data = key.GetData(value.c_str(), &size);
    ui::WINDOWPLACEMENT wp;
    if (data && ui::PlacementFromBytes(data.get(), size, wp)) {
      const UINT stored = wp.showCmd;
      if (stored == ui::SW_MINIMIZE || stored == ui::SW_SHOWMINIMIZED)
        wp.showCmd = ui::SW_SHOWNORMAL;
      if (!PositionsApply()) {
        // Only sizes reach the window where the compositor places windows itself.
        resize(wp.rcNormalPosition.right - wp.rcNormalPosition.left,
               wp.rcNormalPosition.bottom - wp.rcNormalPosition.top);
        if (wp.showCmd == ui::SW_SHOWMAXIMIZED)
          showMaximized();
        else
          show();
      } else {
        ui::SetWindowPlacement(this, wp);
      }
      placementValid_ = true;
      return stored;
    }
  }
  // No record yet: the window opens at the default size of a new main window, as the
  // browser does, and keeps it as its normal size when it shows maximised.
  ui::ApplyDefaultWindowSize(this);
  switch (defaultShow) {
    case ui::SW_SHOWMAXIMIZED:
      showMaximized();
      break;
    case ui::SW_SHOWMINIMIZED:
    case ui::SW_MINIMIZE:
      showMinimized();
      break;
    default:
      show();
      break;
  }
  // Placed in windowed mode, if only as the default asks.
  placementValid_ = true;
  return defaultShow;
}

int Viewer::GetEditPanelWidth() const {
  foundation::RegKey key;
  if (key.OpenRead(platform::HKEY_LOCAL_MACHINE, RootKey().c_str()) != 0) return 250;
  return int(key.GetDWORD("EditPanelWidth", 250));
}

void Viewer::SaveBarState() {
  if (pageViewPane_->isVisible()) pageViewPane_->hide();
  SaveLayout(platform::HKEY_CURRENT_USER, LayoutKey());
}

// ---------------------------------------------------------------- closing

void Viewer::closeEvent(QCloseEvent* event) {
  // The window goes only through QuitViewing, which destroys it itself when it should.
  event->ignore();
  if (platform::testhooks::RefuseClose()) return;
  OnCloseRequest();
}

void Viewer::OnCloseRequest() {
  if (saving_) return;
  if (history_.GetUndoCount() > 0) {
    // Asked once the close request has been answered, so that the question is not put from
    // inside the window system's close.
    PostMessage(WM_VIEWER_CLOSE_DEFERRED);
    return;
  }
  QuitViewing();
}

void Viewer::QuitViewing() {
  if (saving_) return;
  if (editMode_) {
    if (editBusy_ && editOperationOpen_) {
      // The running operation ends first; its end leaves edit mode.
      leaveWhenDone_ = true;
      if (editor_) editor_->CloseFilter();
      return;
    }
    if (!LeaveEditMode()) return;
  }
  if (customizing_) {
    ui::MessageBox(this, resources::LoadString(1050), app::kProductName, ui::MB_OK);
    return;
  }
  bool cancelled = false;
  if (!ConfirmDiscardEdits(&cancelled) || cancelled) return;
  if (view_ && (view_->IsSelecting() || HasArea(view_->GetSelectionRect(1)))) {
    view_->ClearSelection();
    return;
  }
  if (IsCurrentDecodingBands()) {
    if (view_) view_->StopBackgroundDecode();
    StopCurrentBandDecode();
  }
  modeToolBar_->hide();
  if (!IsFullScreen())
    mainToolBar_->setVisible(
        ReadViewerOptions(parts_.options, [](const auto& o) { return o.showToolbar != 0; }));
  SaveBarState();
  if (pairedBrowser_) {
    ReturnToPairedBrowser();
    return;
  }
  // Floating panes go with the frame.
  if (propertiesPane_) propertiesPane_->SavePreferredTab();
  if (parts_.options) parts_.options->SaveAll();
  DestroyFrame();
}

void Viewer::ReturnToPairedBrowser() {
  // The browser takes over with the item this viewer showed: it becomes the host of the
  // shared hub again, reselects that item and rescans; the viewer empties itself and stays
  // for the next items.
  BrowserWindow* browser = pairedBrowser_;
  editors_.Save();
  folderSync_.Stop();
  const DirEntryRefCountPtr current = GetCurrentItem();
  if (parts_.dataManager) parts_.dataManager->SetHostWindow(browser);
  browser->ReturnFromViewer(current, true);
  ShowFloatingBars(false);
  hide();
  ClearItems();
}

void Viewer::Activate() {
  saving_ = false;
  ShowFloatingBars(true);
  raise();
  activateWindow();
  setFocus();
  editors_.Load();
}

void Viewer::ShowFloatingBars(bool show) {
  if (show) {
    for (const QPointer<QWidget>& bar : hiddenFloatingBars_)
      if (bar) bar->show();
    hiddenFloatingBars_.clear();
    return;
  }
  // Added to what is remembered: a second hide finds nothing visible and must not forget
  // the bars the first one hid.
  const auto hide = [this](QWidget* bar) {
    bar->hide();
    hiddenFloatingBars_.emplace_back(bar);
  };
  for (CPicoraDockingControlBar* pane : std::initializer_list<CPicoraDockingControlBar*>{
           histogramPane_, navigatorPane_, magnifierPane_, propertiesPane_, PageViewBar()}) {
    if (pane && pane->isFloating() && pane->isVisible()) hide(pane);
  }
  // A tool bar torn off the frame floats as a window of its own too.
  for (CPicoraToolBar* bar : {mainToolBar_, modeToolBar_}) {
    if (bar && bar->isFloating() && bar->isVisible()) hide(bar);
  }
}

void Viewer::DestroyFrame() {
  hide();
  if (view_) view_->StopBackgroundDecode();
  deleteLater();
}

// ---------------------------------------------------------------- ViewerWindow

int Viewer::SyncToFolder(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return 0;
  platform::testhooks::Log("viewer sync " + folder);
  return StartFolderSync(folder) ? 1 : 0;
}

void Viewer::ToggleAutoAdvance() {
  autoAdvanceRunning_ = !autoAdvanceRunning_;
  if (!autoAdvanceRunning_) KillTimer(kAutoAdvanceTimer);
}

void Viewer::StartAutoAdvance() {
  if (!IsSlideShowRunning()) StartSlideShow();
}

CPicoraDockingControlBar* Viewer::PageViewBar() const {
  return pageViewPane_;
}

CPicoraDockingControlBar* Viewer::GetPaneBar(UINT id) const {
  for (CPicoraDockingControlBar* pane : std::initializer_list<CPicoraDockingControlBar*>{
           histogramPane_, navigatorPane_, magnifierPane_, propertiesPane_, PageViewBar()})
    if (pane && pane->GetId() == id) return pane;
  return nullptr;
}

// ---------------------------------------------------------------- the factory

namespace viewer {

ViewerWindow* ViewerFrameFactory::NewViewer(const WindowParts& parts) {
  auto* frame = new Viewer(parts);
  frame->LoadFrame();
  return frame;
}

void RegisterViewerFactory() {
  RegisterViewerTables();
  ViewerFactorySlot() = &platform::ProcessState::Current().Get<ViewerFrameFactory>();
}

}  // namespace viewer
