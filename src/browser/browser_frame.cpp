/*
 * Builds, shows and takes down the browser window, and answers other parts' questions about its
 * panes, focus, basket and plug-in commands. The factory constructs a CBrowser, whose constructor
 * makes the pane objects, then calls LoadFrame; that leads to OnCreate, which builds the list
 * area, bars and panes before reading the saved layout. ShowFirstTime uses the outcome to choose
 * the panes shown. Closing runs OnClose, then OnDestroy, and the destructor calls OnDestroy itself
 * for a window that was not closed. The serials in rememberedIds_ carry the selection across a new
 * listing or a visit to the viewer.
 */
#include "browser/browser_frame.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <cstdio>
#include <unordered_set>

#include "app/extensions/cmd_ext_table.h"
#include "app/extensions/pane_extensions.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_status.h"
#include "browser/drive_watcher.h"
#include "browser/file_list_area.h"
#include "browser/folder_tree_relay.h"
#include "browser/nav_bars.h"
#include "browser/selective/selective_browsing_pane.h"
#include "browser/viewfilter/view_filter_ctrl.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/util/message_box.h"
#include "foundation/util/window_helpers.h"
#include "frames/product_name.h"
#include "frames/viewer.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/folder_change_monitor.h"
#include "model/folder_tree.h"
#include "panes/menu_bar.h"
#include "panes/pane_bars.h"
#include "panes/status_bar.h"
#include "panes/taskpane/dynamic_data_bar.h"
#include "panes/tool_bar.h"
#include "panes/visual_style.h"
#include "platform/folders.h"
#include "platform/test_hooks.h"
#include "plugins/view/mci_player.h"
#include "plugins/view/plugin_view.h"
#include "resources/strings.h"
#include "ui/frame/window_placement.h"
#include "ui/icons.h"

namespace {

constexpr UINT kStringCustomize = 1043;
constexpr UINT kStringCloseOtherWindows = 1508;
constexpr UINT kStringProgramName = 1034;
constexpr UINT kStringMainToolBar = 1044;
constexpr DWORD kAllSides = ui::CBRS_ALIGN_ANY;

// The hidden tool bars that only hold images keep ids of their own, out of the way of the
// program's bars.
constexpr UINT kImageHolderId = 0xE810;
constexpr UINT kEditorIconHolderId = 0xE811;
constexpr UINT kCategoryIconHolderId = 0xE812;

}  // namespace

// ---------------------------------------------------------------- construction

CBrowser::CBrowser(const WindowParts& parts)
    : dataManager_(parts.dataManager),
      options_(parts.options),
      colorManager_(parts.colorManager),
      handlers_(parts.handlers),
      application_(parts.application) {
  // Qt deletes the window after an accepted close, so whoever holds a pointer to it must not use
  // it after that.
  setAttribute(Qt::WA_DeleteOnClose);
  if (dataManager_) dataManager_->SetHostWindow(this);

  icon_ = ui::LoadIcon(kBrowserResource);
  if (handlers_) handlers_->AddHandler(this);

  audioPlayer_ = std::make_unique<plugins::CMCIPlayer>();
  folderBar_ = new CFolderTreeBar(this, this);
  categoryBar_ = new CCategoryTreeBar(this, this);
  calendarBar_ = new CCalendarBar(this, this);
  searchBar_ = new CSearchBar(this, this);
  propertyBar_ = new CPropertyBar2(dataManager_, this, this);
  previewBar_ = new CPreviewBar(this, colorManager_, this);
  imageBasketBar_ = new CImageBasketBar(this, this);
  taskPane_ = new CDynamicDataBar(this, this);
  viewFilter_ = std::make_unique<CViewFilter>();
  photoEditors_ = std::make_unique<app::PhotoEditorList>();
  // The list is loaded here because CreateBars builds the editors' icon strip from it during
  // LoadFrame.
  photoEditors_->SetKeyAndLoad(std::string(app::kRegistryRoot) + kEditorsSubKey);

  // The application's clean-up at exit removes a crash's leftovers by the first letters.
  audioFile_ = platform::MakeTempFile("Zav", ".wav");
  // Stopped in OnClose when folders are being watched, and released in the destructor.
  folderMonitor_ = std::make_unique<FolderChangeMonitor>();
}

CBrowser::~CBrowser() {
  // The frame's reactions call into the window: none may run on a window being taken apart
  // (hiding it on the way sends it events).
  delete frameReactions_;
  frameReactions_ = nullptr;
  // A window deleted without closing (the application's shut-down) still stops its workers
  // and saves its placement.
  QuitTotalSizeWorkers();
  // Runs while the panes and the viewer still exist; after a normal close destroyed_ is already
  // set and the call is skipped.
  if (!destroyed_) OnDestroy();
  if (handlers_) handlers_->RemoveHandler(this);
  // The bars have this window as their Qt parent but are deleted by hand, while the CBrowser they
  // point to is still whole. Deleting a child widget takes it out of its parent's list, so Qt does
  // not delete it a second time.
  delete folderBar_;
  delete categoryBar_;
  delete calendarBar_;
  delete searchBar_;
  // Taken off the observer list before it is deleted, so that a later notice cannot reach a bar
  // that is gone. The file list and the folder tree relay get the same treatment below.
  if (propertyBar_) RemoveObserver(propertyBar_);
  delete propertyBar_;
  delete previewBar_;
  delete imageBasketBar_;
  // Cleared because methods such as GetFocusedPane and GetVisibleScopePane test these pointers,
  // and may still be called while the rest is taken down.
  folderBar_ = nullptr;
  categoryBar_ = nullptr;
  calendarBar_ = nullptr;
  searchBar_ = nullptr;
  propertyBar_ = nullptr;
  previewBar_ = nullptr;
  imageBasketBar_ = nullptr;
  delete taskPane_;
  taskPane_ = nullptr;
  DestroySelectivePane();
  if (fileList_) RemoveObserver(fileList_.get());
  fileList_.reset();
  if (folderTreeRelay_) RemoveObserver(folderTreeRelay_.get());
  folderTreeRelay_.reset();
  viewFilter_.reset();
  photoEditors_.reset();
  icon_ = QIcon();
  delete fileListArea_;
  fileListArea_ = nullptr;
  slideShow_.reset();
  ratingPopup_.reset();
  audioPlayer_.reset();  // the sound ends without calling back into a window half gone
  if (!audioFile_.empty()) std::remove(audioFile_.c_str());
  delete mediaView_.data();
  delete activity_;
  activity_ = nullptr;
  folderMonitor_.reset();
  driveWatcher_.reset();
  // Every item of the window's data hub goes before the hub is handed back.
  focusItem_ = DirEntryRefCountPtr();
  clipboardMarkerItem_ = DirEntryRefCountPtr();
  rememberedItems_.clear();
  // The hub's host is cleared only if it is still this window; another window may have registered
  // itself since.
  if (dataManager_ && dataManager_->GetHostWindow() == this) dataManager_->SetHostWindow(nullptr);
  // Comes last because it hands the hub back: nothing in this destructor touches dataManager_
  // afterwards.
  if (application_) application_->OnBrowserClosed(this, dataManager_);
}

// ---------------------------------------------------------------- creation

bool CBrowser::LoadFrame(UINT resourceId) {
  // Missing menu or accelerator resources leave those parts empty; the window is built all
  // the same.
  ui::FrameWnd::LoadFrame(resourceId);
  InstallKeyHandling();
  if (!icon_.isNull()) setWindowIcon(icon_);
  return OnCreate();
}

bool CBrowser::OnCreate() {
  // The visual style of every program window: installed once, and each new window makes it
  // take the look as it is now.
  CPicoraVisualStyle::Install();

  // The three steps fill the window from the inside out: the central list area, then the tool,
  // menu and status bars, then the docking panes.
  CreateFileListArea();
  CreateBars();
  CreatePanes();
  // A layout can only be applied to bars and panes that exist, so it is read after they are made.
  // The result is kept for ShowFirstTime, which shows the default panes when nothing was restored.
  layoutRestored_ =
      LoadLayout(platform::HKEY_CURRENT_USER, LayoutKey() + "\\" + kBrowserLayoutSection);

  if (dataManager_)
    if (CFolderTree* tree = dataManager_->GetFolderTree()) {
      folderTreeRelay_ = std::make_unique<FolderTreeScopeRelay>(tree);
      AddObserver(folderTreeRelay_.get());
    }
  AddObserver(propertyBar_);
  AddObserver(viewFilter_.get());
  if (fileList_) AddObserver(fileList_.get());

  UpdateTitle();
  foundation::RestoreWindowPlacement(app::kRegistryRoot, kBrowserPlacementValue, this,
                                     ui::SW_SHOWDEFAULT);
  if (colorManager_) colorManager_->SetOptions(options_);
  InstallFrameReactions();
  // Posted and not called, so the deferred part runs from the message loop after OnCreate has
  // returned.
  PostMessage(WM_DEFERRED_INIT);
  return true;
}

void CBrowser::CreateFileListArea() {
  // The view filter makes the strip; the wrapper takes it, the file list's parts and the
  // large preview, and places them.
  viewFilter_->Create(this, this, true, this);
  fileListArea_ = new CWrapperWnd(this);
  fileListArea_->Create(this);
  CViewFilterCtrl* strip = viewFilter_->GetStrip();
  if (strip) {
    strip->setParent(fileListArea_);
    // Qt hides a widget when setParent gives it a new parent, so without this call the strip would
    // stay invisible.
    strip->show();
  }
  fileList_ = std::make_unique<CFileListController>(this);
  fileList_->CreateFileListArea(fileListArea_, fileListArea_);
  auto* largePreview = new CViewPane2(this, colorManager_);
  largePreview->Create(fileListArea_);
  // Has to come before SetChildren, which is given selectivePane_.
  CreateSelectivePane();
  fileListArea_->SetChildren(strip, fileList_->GetToolBar(), fileList_->GetList(), largePreview,
                             selectivePane_, fileList_->GetThumbSizeCtrl());
  // The main window becomes the area's owner here; the destructor still deletes it itself, after
  // the file list controller whose parts were created in it.
  setCentralWidget(fileListArea_);
  fileListArea_->RecalcLayout();
}

void CBrowser::CreateBars() {
  ratingPopup_ = std::make_unique<CRatingPopup>(this, true);
  QObject::connect(ratingPopup_.get(), &CRatingPopup::ratingChanged, this,
                   [this] { OnRatingPopupChosen(); });
  // Made first because BuildExtensionImages puts its strip here as long as there is no main tool
  // bar, which is the case during this first build.
  editorIconHolder_ = new CPicoraToolBar(kEditorIconHolderId, "", this, this);
  editorIconHolder_->hide();
  BuildExtensionImages();
  QPixmap editorStrip;
  std::vector<int> editorCommands;
  photoEditors_->BuildMenuImages(editorStrip, editorCommands);
  if (!editorStrip.isNull()) editorIconHolder_->AddImages(editorStrip);

  menuBar_ = new CPicoraMenuBar(this);
  // The menu bar takes pointers to both extension tables, so BuildExtensionImages must have
  // created them by now.
  menuBar_->CreateMenuBar(this, cmdExtTable_.get(), paneExtensions_.get(), kMenuBarBrowser);
  menuBar_->LoadMenu(kBrowserResource);

  statusBar_ = new CPicoraStatusBar(this);
  ui::SetControlId(statusBar_, kBrowserStatusBarId);
  SetStatusBar(statusBar_);
  statusBar_->SetIndicators({STATUSBAR_UPDATE});
  activity_ = new CAnimateControl(this, statusBar_);
  ui::SetControlId(activity_, CAnimateControl::kControlId);

  mainToolBar_ = new CPicoraToolBar(kBrowserMainToolBarId,
                                    resources::LoadString(kStringMainToolBar), this, this);
  mainToolBar_->LoadToolBar(kBrowserResource);
  mainToolBar_->setToolTip(QString::fromStdString(resources::LoadString(kStringCustomize)));
  mainToolBar_->setMovable(false);
  AddToolBar(mainToolBar_, Qt::TopToolBarArea);

  // The break puts the task pane in a row of its own below the main tool bar.
  addToolBarBreak(Qt::TopToolBarArea);
  taskPane_->Create(this);
  ui::SetControlId(taskPane_, CDynamicDataBar::kControlId);
  addToolBar(Qt::TopToolBarArea, taskPane_);

  imageHolder_ = new CPicoraToolBar(kImageHolderId, "", this, this);
  imageHolder_->hide();
  imageHolder_->LoadToolBar(kBrowserImageHolderResource);

  // Needs the main tool bar with its buttons loaded as well as the command table, so it ends the
  // method.
  RemoveUnavailableButtons();
}

// Loads the plug-ins' commands and panes and turns their icons into one image strip. The tables
// are created when missing and reused otherwise, so a further call reloads them in place and the
// pointers held by the menu bar stay valid.
void CBrowser::BuildExtensionImages() {
  if (!cmdExtTable_) cmdExtTable_ = std::make_unique<app::CCmdExtTable>();
  cmdExtTable_->Load();
  // Menu 2's File, Create and Tools menus take the plug-ins' commands.
  cmdExtTable_->SetMenuPositions(0, 3, 5);
  if (!paneExtensions_) paneExtensions_ = std::make_unique<app::CPaneExtensions>();
  paneExtensions_->Init(this);

  std::vector<QIcon> icons;
  // Filled in step with icons, so position i in the strip belongs to the command at position i
  // here. Two commands and one pane extension give the commands 0 and 1 and the pane 2.
  extensionImageCommands_.clear();
  for (size_t i = 0; i < cmdExtTable_->GetCount(); ++i) {
    icons.push_back(cmdExtTable_->GetAt(i).GetIcon(false));
    extensionImageCommands_.push_back(cmdExtTable_->GetAt(i).id);
  }
  for (size_t i = 0; i < paneExtensions_->GetCount(); ++i) {
    icons.push_back(paneExtensions_->GetAt(i).GetIcon(false));
    extensionImageCommands_.push_back(paneExtensions_->GetAt(i).id);
  }
  if (icons.empty()) return;
  const QImage strip = ExtensionImageStrip(icons, foundation::GetScreenBitDepth());
  QPixmap pixmap = QPixmap::fromImage(strip);
  // Pixels of pure magenta (255, 0, 255) become the transparent part of the strip, so the picture
  // must not use that colour for anything meant to be seen.
  pixmap.setMask(pixmap.createMaskFromColor(QColor(255, 0, 255)));
  mainToolBar_ ? mainToolBar_->AddImages(pixmap) : editorIconHolder_->AddImages(pixmap);
}

void CBrowser::RemoveUnavailableButtons() {
  if (!mainToolBar_ || !cmdExtTable_) return;
  bool removed = false;
  // RemoveButton stands on the left of the || on purpose: the other way round, the first
  // successful removal would short-circuit the expression and the remaining buttons would stay.
  for (const app::FixedCommand& row : app::FixedCommands())
    if (!cmdExtTable_->FindCommand(row.fileName, row.command))
      removed = mainToolBar_->RemoveButton(row.id) || removed;
  if (removed) mainToolBar_->update();
}

void CBrowser::CreatePanes() {
  struct Row {
    CPicoraDockingControlBar* pane;
    DWORD side;
  };
  const Row rows[] = {
      {folderBar_, ui::CBRS_ALIGN_LEFT},        {categoryBar_, ui::CBRS_ALIGN_LEFT},
      {calendarBar_, ui::CBRS_ALIGN_TOP},       {propertyBar_, ui::CBRS_ALIGN_RIGHT},
      {previewBar_, ui::CBRS_ALIGN_LEFT},       {searchBar_, ui::CBRS_ALIGN_LEFT},
      {imageBasketBar_, ui::CBRS_ALIGN_BOTTOM},
  };
  for (const Row& row : rows) {
    row.pane->SetCanFloat(true);
    row.pane->SetCanClose(true);
    row.pane->EnableDocking(kAllSides);
  }
  // The folder bar goes in first because it is the anchor: the preview docks below it, and the
  // category, calendar and search bars become tabs on it.
  AddPane(folderBar_, ui::CBRS_ALIGN_LEFT);
  DockPaneNextTo(previewBar_, folderBar_, ui::CBRS_ALIGN_BOTTOM);
  AttachAsTab(categoryBar_, folderBar_);
  AttachAsTab(calendarBar_, folderBar_);
  AttachAsTab(searchBar_, folderBar_);
  AddPane(imageBasketBar_, ui::CBRS_ALIGN_BOTTOM);
  AddPane(propertyBar_, ui::CBRS_ALIGN_RIGHT);
  // Hides the panes so that the restored layout or ShowDefaultPanes decides what appears. The
  // property bar is not in this list and keeps the state that AddPane gave it.
  for (CPicoraDockingControlBar* pane : std::initializer_list<CPicoraDockingControlBar*>{
           folderBar_, previewBar_, categoryBar_, searchBar_, calendarBar_, imageBasketBar_})
    ShowPane(pane, false, false, false);
}

void CBrowser::AddPaneExtBar(CPicoraPaneExtBar* bar) {
  if (!bar) return;
  // Qt matches docks to a saved state by object name, so the name is derived from the bar's id; id
  // 12 gives "pane-12". RemovePaneExtensionBars clears it again before a save.
  bar->setObjectName(QString("pane-%1").arg(bar->GetId()));
  bar->EnableDocking(kAllSides);
  AddPane(bar, ui::CBRS_ALIGN_RIGHT);
  // A bar that is added a second time is docked again but stays in the list once.
  if (std::find(paneExtBars_.begin(), paneExtBars_.end(), bar) == paneExtBars_.end())
    paneExtBars_.push_back(bar);
}

// ---------------------------------------------------------------- first show

void CBrowser::ShowDefaultPanes() {
  for (CPicoraDockingControlBar* pane : std::initializer_list<CPicoraDockingControlBar*>{
           folderBar_, previewBar_, categoryBar_, calendarBar_})
    ShowPane(pane, true, false, false);
}

void CBrowser::ShowFirstTime() {
  if (!layoutRestored_) ShowDefaultPanes();
  show();
  // Opening the key serves only to find out whether a default layout exists, hence the immediate
  // close. If it does, it is left alone; if not, the arrangement of this first show is saved as
  // the default.
  HKEY key = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, DefaultLayoutKey().c_str(),
                             platform::KEY_READ, &key) == ERROR_SUCCESS) {
    platform::RegCloseKey(key);
    return;
  }
  // Plug-in panes come and go with their plug-ins: they never enter a saved layout.
  RemovePaneExtensionBars();
  SaveBarsAndLayout(DefaultLayoutKey());
}

void CBrowser::RemovePaneExtensionBars() {
  for (CPicoraPaneExtBar* bar : paneExtBars_) {
    if (bar->isFloating()) bar->setFloating(false);
    // The docking layout keeps a named place for a removed dock widget and saves it; a bar
    // without a name leaves only a place that no later layout can give back to anything.
    bar->setObjectName(QString());
    // Qt hides the bar and takes it out of the layout without deleting it, so the pointers in
    // paneExtBars_ remain usable.
    removeDockWidget(bar);
  }
}

void CBrowser::SaveBarsAndLayout(const std::string& key) const {
  SaveLayout(platform::HKEY_CURRENT_USER, key + "\\" + kBrowserLayoutSection);
}

std::string CBrowser::LayoutKey() {
  return std::string(app::kRegistryRoot) + "\\" + app::kWorkspaceName + "\\Settings2";
}

// The default layout lies beside the user's own and not beneath it: the keys end in "Settings2"
// and "Settings2-Default", and SaveBarsAndLayout adds the same section name to either.
std::string CBrowser::DefaultLayoutKey() {
  return LayoutKey() + "-Default";
}

void CBrowser::BrowsePath(const std::string& path) {
  platform::testhooks::Log("browser " + path);
  if (viewFilter_) viewFilter_->BrowsePath(path);
}

void CBrowser::GetScopeFoldersText(std::string& out) {
  out = viewFilter_ ? viewFilter_->GetFoldersText() : std::string();
}

// The order of the tests is the precedence: with the folder and calendar panes both visible the
// answer is VIEW_FOLDERTREE. Zero means that none of the three is visible.
int CBrowser::GetVisibleScopePane() {
  if (folderBar_ && folderBar_->IsPaneVisible()) return VIEW_FOLDERTREE;
  if (categoryBar_ && categoryBar_->IsPaneVisible()) return VIEW_CATEGORYTREE;
  if (calendarBar_ && calendarBar_->IsPaneVisible()) return VIEW_CALENDAR;
  return 0;
}

void CBrowser::DropPendingThumbnails() {}

void CBrowser::ReloadFileList() {
  // The list shows what the view filter holds now.
  if (!fileList_ || !viewFilter_) return;
  CDirRefTable items;
  viewFilter_->GetItems(items);
  fileList_->ShowItems(items);
}

void CBrowser::SelectRememberedItems() {
  if (!fileList_ || rememberedIds_.empty()) return;
  std::vector<std::int32_t> serials(rememberedIds_.begin(), rememberedIds_.end());
  // A change notice about a file (a copy turned upright, rewritten in place) can make the hub
  // drop its item and make a new one when the folder is listed: the file is the same, its
  // serial is not, so the remembered items among those held are also found by their paths.
  if (!rememberedItems_.empty()) {
    // Suppose serial 40 was remembered for a file that is now listed as 57. The held item 40
    // supplies the path, the list's item with that path adds 57, and the selection is asked for
    // both. An item whose serial did not change is added twice.
    const std::unordered_set<std::uint32_t> ids(rememberedIds_.begin(), rememberedIds_.end());
    std::unordered_set<std::string> paths;
    for (const DirEntryRefCountPtr& item : rememberedItems_)
      if (item && ids.count(std::uint32_t(item->GetSerial()))) paths.insert(item->GetPath());
    for (int i = 0; !paths.empty() && i < fileList_->GetItemCount(true); ++i)
      if (const DirEntryRefCountPtr item = fileList_->GetItem(i);
          item && paths.count(item->GetPath()))
        serials.push_back(item->GetSerial());
  }
  fileList_->SelectItemsById(serials);
}

void CBrowser::RequestVisibleThumbnails() {
  if (fileList_) fileList_->RequestVisibleThumbnails();
}

void CBrowser::RescanScope() {
  StartFolderScan();
}

// ---------------------------------------------------------------- idle and small operations

bool CBrowser::OnIdle(LONG) {
  bool more = false;
  // The file list's delayed selection notice and its type-ahead search.
  if (fileList_) fileList_->ProcessPendingInput();
  // The call stands on the left of the ||, so the task pane gets its idle turn whatever more
  // holds.
  if (taskPane_) more = taskPane_->OnIdleUpdate() || more;
  return more;
}

void CBrowser::GetListedItems(CDirRefTable& out) {
  if (!viewFilter_) return;
  CDirRefTable items;
  viewFilter_->GetItems(items);
  // Appends, so what the caller already has in out is kept, unlike GetScopeFoldersText, which
  // replaces its text.
  out.insert(out.end(), items.begin(), items.end());
}

void CBrowser::RelayoutFileList() {
  if (!fileListArea_) return;
  fileListArea_->RecalcLayout();
  fileListArea_->update();
}

void CBrowser::ShowPathInFolders(const std::string& path) {
  if (!folderBar_) return;
  ShowPane(folderBar_, true, false, true);
  folderBar_->GetTreeMain().SelectPath(path);
}

void CBrowser::ShowScopeInPanes(const std::string& folder,
                                const std::vector<CCategoryTreeNode*>& categories,
                                const catalog::CCalendarDateRange& range) {
  // A pane whose content has not been created is passed over, here and for the categories and the
  // calendar, so following the scope does not open a pane.
  if (folderBar_ && folderBar_->IsContentCreated()) folderBar_->GetTreeMain().SelectPath(folder);
  if (categoryBar_ && categoryBar_->IsContentCreated())
    categoryBar_->GetTreeMain().SelectCategories(categories);
  if (calendarBar_ && calendarBar_->IsContentCreated())
    if (CCalendarView* calendar = calendarBar_->GetCalendar()) calendar->ShowDateRange(range);
}

void CBrowser::AddToImageBasket(const CDirRefTable& items) {
  if (!imageBasketBar_) return;
  // Comes before the test for an empty table, so calling this without items still opens the basket
  // pane.
  if (!imageBasketBar_->IsPaneVisible()) ShowPane(imageBasketBar_, true, false, false);
  if (items.empty()) return;
  if (CImageBasket* basket = imageBasketBar_->GetBasket()) basket->AddItems(items);
}

void CBrowser::RemoveFromImageBasket(const CDirRefTable& items) {
  if (items.empty() || !imageBasketBar_) return;
  if (CImageBasket* basket = imageBasketBar_->GetBasket()) basket->RemoveItems(items);
}

bool CBrowser::IsInImageBasket(const DirEntryRefCountPtr& item) {
  CImageBasket* basket = imageBasketBar_ ? imageBasketBar_->GetBasket() : nullptr;
  return basket && item && basket->Contains(item);
}

// ---- the command-extension table's side of the tool commands

int CBrowser::RunCommandExtension(UINT id, const CDirRefTable& items) {
  return cmdExtTable_ ? cmdExtTable_->RunCommand(this, items, id, this) : 0;
}

int CBrowser::RunCommandExtensionFile(const std::string& fileName, const CDirRefTable& items) {
  return cmdExtTable_ ? cmdExtTable_->RunByFileName(this, items, fileName, this) : 0;
}

bool CBrowser::HasCommandExtension(const std::string& fileName, int command) const {
  return cmdExtTable_ && cmdExtTable_->FindCommand(fileName, command);
}

// ---- end of the command-extension table's side

bool CBrowser::CancelJobsIfRunning() {
  CBrowseAndScanManager* jobs = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  // False means that there was nothing to cancel, so a caller can tell a real stop from a call
  // without effect.
  if (!jobs || !jobs->HasActiveJobs()) return false;
  jobs->CancelAllJobs();
  if (activity_) activity_->Stop();
  return true;
}

void CBrowser::SetRememberedIds(const std::vector<std::uint32_t>& ids) {
  rememberedIds_ = ids;
}

// Returns true when another visible browser window is open, after telling the user to close it,
// and false when there is none or no application to ask. True is therefore the caller's signal to
// stop.
bool CBrowser::CheckOtherWindowsClosed() {
  WindowHost* application = application_;
  if (!application) return false;
  // Only windows the user can see count: the window's own hidden viewer stays in the
  // application's table and must not block the catalog commands.
  int others = 0;
  for (IBrowser* window : application->CollectAllWindows()) {
    ui::FrameWnd* frame = window->GetFrameWnd();
    if (frame && frame != this && frame->isVisible()) ++others;
  }
  if (others == 0) return false;
  foundation::ResMessageBox(GetSafeHwnd(), kStringCloseOtherWindows, kStringProgramName,
                            foundation::MB_ICONINFORMATION);
  return true;
}

int CBrowser::GetFocusedPane() const {
  struct Part {
    const QWidget* window;
    int pane;
  };
  const Part parts[] = {
      {folderBar_, kPaneFolders},      {categoryBar_, kPaneCategories},
      {calendarBar_, kPaneCalendar},   {imageBasketBar_, kPaneImageBasket},
      {fileListArea_, kPaneFileList},  {searchBar_, kPaneSearch},
      {propertyBar_, kPaneProperties},
  };
  // Climbs from the focused widget through its parents until one of them is a known part. A text
  // box inside the search bar is no part itself, but its ancestor searchBar_ is, which gives
  // kPaneSearch. Without a focused widget the loop does not run and the answer is kPaneNone.
  for (const QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
    for (const Part& part : parts)
      if (part.window && w == part.window) return part.pane;
  return kPaneNone;
}

// ---------------------------------------------------------------- back from the viewer

void CBrowser::ReturnFromViewer(const DirEntryRefCountPtr& item, bool rescan) {
  // The list finds its items by their serial numbers, never by catalog record.
  if (!singleImage_ && item) rememberedIds_ = {std::uint32_t(item->GetSerial())};
  singleImage_ = false;
  ShowFloatingPanes(true);
  // Read again from the store, so that the icon strip below matches the editors as they are stored
  // now.
  photoEditors_->Load();
  QPixmap editorStrip;
  std::vector<int> editorCommands;
  photoEditors_->BuildMenuImages(editorStrip, editorCommands);
  if (!editorStrip.isNull() && editorIconHolder_) editorIconHolder_->AddImages(editorStrip);

  SelectRememberedItems();
  // The selection is set before the window appears, and the viewer is hidden after it, so there is
  // no moment with neither window on the screen.
  show();
  if (viewer_)
    if (ui::FrameWnd* frame = viewer_->GetFrameWnd()) frame->hide();
  CBrowseAndScanManager* jobs = dataManager_ ? dataManager_->GetBrowseAndScanManager() : nullptr;
  // A scan that is asked for is dropped when jobs are already running, so coming back does not
  // start another on top of them.
  if (rescan && !(jobs && jobs->HasActiveJobs())) RescanScope();
  RequestVisibleThumbnails();
}

// ---------------------------------------------------------------- closing

void CBrowser::closeEvent(QCloseEvent* event) {
  if (platform::testhooks::RefuseClose()) {
    event->ignore();
    return;
  }
  // Settings and layout are saved while the window is complete. OnDestroy follows, and its
  // destroyed_ flag keeps the destructor, which Qt triggers after the accepted close, from
  // repeating it.
  OnClose();
  event->accept();
  OnDestroy();
}

void CBrowser::OnClose() {
  KillTimer(kBrowserTitleTimer);
  if (!watchedFolders_.empty()) {
    if (folderMonitor_) folderMonitor_->Stop();
    watchedFolders_.clear();
  }
  if (dataManager_)
    if (CBrowseAndScanManager* jobs = dataManager_->GetBrowseAndScanManager())
      jobs->CancelAllJobs();
  // The total-size workers post to this window: they end before it does.
  QuitTotalSizeWorkers();

  // Both this and the restoring of a maximized list must precede the save: otherwise the plug-in
  // panes, or a window with its bars hidden away, would be written as the user's layout.
  RemovePaneExtensionBars();
  if (fileListMaximized_) {
    RestoreAllBars();
    fileListMaximized_ = false;
  }
  SaveBarsAndLayout(LayoutKey());
  if (propertyBar_) propertyBar_->SavePreferredTab();
  if (options_) options_->SaveAll();
}

void CBrowser::OnDestroy() {
  if (destroyed_) return;
  // Set before the work starts, so a call that arrives while the viewer is being deleted returns
  // at once.
  destroyed_ = true;
  foundation::SaveWindowPlacement(app::kRegistryRoot, kBrowserPlacementValue, this);
  // The viewer may have gone by itself already; only one still there is deleted.
  if (ViewerWindow* own = GetOwnViewer()) {
    ui::FrameWnd* frame = own->GetFrameWnd();
    // Cleared before the delete, so that code run by the viewer's own destruction does not find a
    // pointer to a window half gone.
    viewer_ = nullptr;
    delete frame;
  }
  if (driveWatcher_) {
    driveWatcher_->Stop();
    driveWatcher_.reset();
  }
}
// ---------------------------------------------------------------- the application's factory

BrowserWindow* CBrowserFactory::NewBrowser(const WindowParts& parts) {
  // Created with new and not owned by the factory: the window deletes itself on close, and its
  // destructor reports to the application through OnBrowserClosed.
  auto* browser = new CBrowser(parts);
  // Without its menu resources the window still works: it is built all the same.
  browser->LoadFrame(kBrowserResource);
  return browser;
}

// Stores the address of the factory kept in the process state. It has to run before the first
// browser window is asked for through the slot.
void RegisterBrowserFactory() {
  BrowserFactorySlot() = &platform::ProcessState::Current().Get<CBrowserFactory>();
}
