/*
 * Drives the browser window's file list by keeping the base class's item table and the list
 * control in step. Window events enter through OnNotify, which takes a new table from the host's
 * view filter, appends arriving batches or only redraws, and then brings the list up to date.
 * Commands and activation work the other way: they read the current selection and hand it to the
 * host, the clipboard code or the desktop. CreateFileListArea has to succeed before there is a
 * list to show; without one the table can still be filled, and null checks skip the widget work.
 * The flag resultsArriving_ links successive partial batches into one browse, so code that starts
 * a fresh table clears it first.
 */
#include "filelist/file_list_controller.h"

#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "app/settings/options.h"
#include "filelist/clipboard_paste.h"
#include "filelist/file_list_controller_internal.h"
#include "filelist/file_list_ctrl.h"
#include "filelist/thumb_size_ctrl.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "frames/browser.h"
#include "frames/clipboard_save.h"
#include "imaging/clipboard.h"
#include "model/data_manager.h"
#include "model/file_folder.h"
#include "platform/trace.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/frame/frame_wnd.h"
#include "ui/frame/tool_bar.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"
#include "ui/window.h"

using filelist_detail::ReadOptions;

namespace {

constexpr UINT kStringCannotOpen = 51;
constexpr UINT kStringClipName = 963;
constexpr UINT kStringToolBarTitle = 1082;

// Holds the one hook shared by all controllers of the process. Being a function-local static, it
// is constructed on first use, so a caller may set it before any controller exists.
CFileListController::OpenHook& OpenHookSlot() {
  static CFileListController::OpenHook hook;
  return hook;
}

}  // namespace

// The order is part of the contract: BuildToolBar pairs these entries with its captions by
// position. The third entry, for example, takes the third caption and sends command 2012, or sets
// style 4 when no window handles the command. A new mode needs an entry in both arrays.
const std::array<CFileListController::ViewModeCommand, 6>& CFileListController::ViewModeCommands() {
  static const std::array<ViewModeCommand, 6> commands{{
      {2008, 0},  // thumbnails
      {2014, 5},  // thumbnails with details
      {2012, 4},  // tiles
      {2009, 3},  // icons
      {2010, 2},  // list
      {2011, 1},  // details
  }};
  return commands;
}

// An empty function takes the hook out again, because OpenPathWithShell tests the slot before each
// use.
void CFileListController::SetOpenHook(OpenHook hook) {
  OpenHookSlot() = std::move(hook);
}

CFileListController::CFileListController(IBrowser* host)
    : CFileListControllerBase(host, kListKind) {
  // The browser catalogues what it lists; the list never decodes files itself.
  SetDecodeFlag(false);
  // -1 means no insert position, since 0 is a valid place in front of the first item.
  insertTarget_ = insertDrawn_ = -1;
  LoadOverlayIcons();
  // Slot numbers and overlay kinds are different things: slot 0 carries kind 6, slot 2 kind 1 and
  // slot 6 kind 0. The slot rectangles stay zero until LayoutOverlayRects runs.
  const int kinds[kSlotCount] = {6, 5, 1, 2, 3, 4, 0};
  for (int i = 0; i < kSlotCount; ++i) slots_[std::size_t(i)].kind = kinds[i];
}

// The members are QPointers, so if the area window has already destroyed its children they read
// null here and each delete does nothing.
CFileListController::~CFileListController() {
  delete thumbSize_.data();
  delete list_.data();
  delete toolBar_.data();
}

// ------------------------------------------------------------------ the area

bool CFileListController::CreateFileListArea(QWidget* area, IFileListArea* layout) {
  // A second call is refused while the list lives. Once Qt has destroyed the list, list_ reads
  // null and a new area can be built.
  if (list_ || !area) return false;
  auto* list = new CFileListCtrl(area);
  // No member has been set at this point, so a failed creation leaves the controller as it was and
  // the call can be repeated.
  if (!list->Create(area, kListId, this, false)) {
    delete list;
    return false;
  }
  area_ = area;
  areaLayout_ = layout;
  // Must be set before SetViewMode, which returns early without a list and would leave the new
  // control without its mode.
  list_ = list;
  dropTarget_.Register(list, this);
  // This already triggers a layout of the area while the tool bar and the size control are still
  // null, so the layout object has to cope with missing parts.
  SetViewMode(GetViewMode());

  // The tool bar (the view modes) and the size control: the area places them in one row.
  QWidget* frame = GetHost() ? static_cast<QWidget*>(GetHost()->GetFrameWnd()) : nullptr;
  toolBar_ = new ui::ToolBar(kToolBarId, resources::LoadString(kStringToolBarTitle),
                             frame ? frame : area, area);
  toolBar_->setObjectName("FileListToolBar");
  toolBar_->setMovable(false);
  // An explicit hide keeps Qt from showing the child together with its parent; it stays invisible
  // until something shows it on purpose.
  toolBar_->hide();
  BuildToolBar();
  thumbSize_ = new CThumbSizeCtrl(GetHost(), area);
  ui::SetControlId(thumbSize_, kThumbSizeCtrlId);
  thumbSize_->setObjectName("ThumbSizeCtrl");
  thumbSize_->hide();

  // All parts exist only now, so the layout is repeated, and items stored before the list was made
  // are loaded into it.
  LayoutOverlayRects();
  LayoutArea();
  ReloadKeepFocus();
  return true;
}

void CFileListController::BuildToolBar() {
  auto* button = new QToolButton(toolBar_);
  button->setObjectName("ViewModeButton");
  ui::SetControlId(button, kViewModeButton);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setText(QStringLiteral("檢視"));
  auto* menu = new QMenu(button);
  static const char* const kNames[6] = {"縮圖(&T)", "縮圖 + 詳細資料(&U)", "並列(&E)", "圖示(&I)",
                                        "清單(&L)", "詳細資料(&D)"};
  int i = 0;
  for (const ViewModeCommand& mode : ViewModeCommands()) {
    QAction* action = menu->addAction(QString::fromUtf8(kNames[i++]));
    action->setCheckable(true);
    ui::SetCommandOf(action, mode.command);
    const int style = mode.style;
    const UINT command = mode.command;
    // The button is the context object, so the connection ends with it. Style and command are
    // captured by value because the loop variables are gone when the action fires.
    QObject::connect(action, &QAction::triggered, button, [this, style, command] {
      // The window's View command switches the mode (and ends a filmstrip); a list without a
      // window switches itself.
      if (QWidget* frame = FrameOfHost(); frame && ui::ExecuteCommand(frame, command)) return;
      // Reached when there is no frame or the frame did not carry out the command. Choosing the
      // current mode changes nothing; the tick that the click toggled is set right when the menu
      // next opens.
      if (style == GetViewMode()) return;
      SetViewMode(style);
      OnViewModeSwitched();
      // The new mode may show thumbnails the catalog has to make.
      if (IBrowser* host = GetHost()) host->ApplyThumbSize(true);
    });
  }
  // The ticks are worked out each time the menu opens, since the mode can also change outside this
  // menu. With a frame its command state decides, and an action the frame does not update keeps
  // its tick; without one the stored style is compared.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
    if (QWidget* frame = FrameOfHost()) {
      for (QAction* action : menu->actions()) {
        ui::CmdUI state(ui::CommandOf(action));
        if (state.DoUpdate(frame, false)) action->setChecked(state.IsRadio());
      }
      return;
    }
    const int current = GetViewMode();
    for (QAction* action : menu->actions())
      for (const ViewModeCommand& mode : ViewModeCommands())
        if (ui::CommandOf(action) == mode.command) action->setChecked(mode.style == current);
  });
  button->setMenu(menu);
  toolBar_->addWidget(button);
}

QWidget* CFileListController::FrameOfHost() const {
  IBrowser* host = GetHost();
  return host ? static_cast<QWidget*>(host->GetFrameWnd()) : nullptr;
}

void CFileListController::LayoutArea() {
  if (areaLayout_) areaLayout_->RecalcLayout();
  if (area_) area_->update();
}

void CFileListController::ReloadLargePreview() {
  if (areaLayout_) areaLayout_->ReloadPreview();
}

// ------------------------------------------------------------------ options and modes

void CFileListController::ApplyThumbnailSize() {
  if (list_) list_->ApplyOptions();
  LayoutOverlayRects();
}

void CFileListController::OptionsUpdated(DWORD mask) {
  platform::OutputDebugString("CFileListController::OptionsUpdated\n");
  if (!list_) return;
  // Only the two bits governed by options are cleared and set again; the other extended styles
  // pass through unchanged.
  DWORD style = list_->GetExtendedStyle() & ~(ui::LVS_EX_FULLROWSELECT | ui::LVS_EX_GRIDLINES);
  if (IsGridShown()) style |= ui::LVS_EX_GRIDLINES;
  if (IsFullRowSelect()) style |= ui::LVS_EX_FULLROWSELECT;
  list_->SetExtendedStyle(style);
  list_->ApplyOptions();
  LayoutOverlayRects();
  ReloadList(0);
  LayoutArea();
  // Thumbnails are dropped only for this bit, so other option changes keep the ones already made.
  if (mask & 0x40000) InvalidateThumbnails();
}

void CFileListController::InvalidateThumbnails() {
  for (const DirEntryRefCountPtr& item : GetItems())
    if (item) item->InvalidateThumbnail(item);
}

void CFileListController::SetViewMode(int mode) {
  // Read before the mode changes, so that the same item can be scrolled into view in the new
  // arrangement. It is -1 without a list or a focused item, and the range check at the end then
  // skips the scrolling.
  int focused = list_ ? list_->GetNextItem(-1, ui::LVNI_FOCUSED) : -1;
  filelist_detail::WriteOptions(GetOptions(), &app::COptions::GetFileListOptions,
                                [&](app::CFileListOptions& o) { o.listStyle = mode; });
  // The option is already written here, so a mode chosen before the list exists is still stored.
  if (!list_) return;
  // The list lays a filmstrip out in one row itself.
  list_->ApplyViewMode();
  LayoutOverlayRects();
  // The size control shows in the thumbnail modes only.
  LayoutArea();
  if (focused >= 0 && focused < list_->GetItemCount()) list_->EnsureVisible(focused, false);
}

void CFileListController::OnViewModeSwitched() {
  if (list_) list_->SwitchViewMode();
  LayoutOverlayRects();
  LayoutArea();
}

void CFileListController::RebuildColumns(bool deleteColumns) {
  if (!list_) return;
  list_->UpdateHeader(deleteColumns);
  // The order is put back only after the header has been rebuilt, because it applies to the new
  // columns; with no columns there is nothing to arrange.
  if (deleteColumns && GetColumnCount() > 0) list_->SetColumnOrder(GetColumnOrder());
  list_->viewport()->update();
}

void CFileListController::InvalidateList() {
  if (list_) list_->viewport()->update();
}

void CFileListController::ClearCutMarks() {
  if (list_) list_->ClearItemStates(ui::LVIS_CUT, false);
}

void CFileListController::StepThumbSize(bool larger) {
  if (!thumbSize_) return;
  if (larger)
    thumbSize_->Increase(20);
  else
    thumbSize_->Decrease(20);
}

void CFileListController::OnColumnClick(int column) {
  int sorted = -1;
  // A click on the sorted column flips the direction, a click on another one starts unreversed.
  // Clicking column 2 twice, starting from column 0, gives column 2 forwards and then backwards.
  if (GetSortColumn(sorted) && sorted == column) {
    SetSortReversed(!IsSortReversed());
  } else {
    SortByColumn(column);
    SetSortReversed(false);
  }
  if (IBrowser* host = GetHost()) host->Refresh(0);
  if (list_) list_->UpdateHeader(false);
  // Done last, after the refresh, because a new order puts items at other indexes and lookups by
  // serial number must find the new ones.
  RebuildIdMap();
}

// ------------------------------------------------------------------ the window's events

CDirRefTable CFileListController::ViewFilterItems() {
  // Without a host the table stays empty, so a reload that uses it empties the list.
  CDirRefTable items;
  if (IBrowser* host = GetHost()) host->GetSelection(kSelectionScope, items, false);
  return items;
}

void CFileListController::ReloadFromViewFilter() {
  StoreItems(ViewFilterItems());
  ReloadList(0);
}

void CFileListController::ShowItems(const CDirRefTable& items) {
  // Ends a running series of batches; otherwise the next partial batch would be appended to these
  // items instead of starting a new table.
  resultsArriving_ = false;
  StoreItems(items);
  ReloadList(0);
  ComputeTotalSize();
  RequestVisibleThumbnails();
}

void CFileListController::BeginNewScope() {
  if (!list_) {
    ClearItems();
    return;
  }
  // An open name edit belongs to an item that is about to go, so it is cancelled while that item
  // still exists.
  if (QLineEdit* edit = list_->GetEditControl(); edit && edit->isVisible()) {
    edit->clear();
    list_->CancelEditLabel();
  }
  // Scrolling back to the start comes before the table is emptied, because EnsureVisible needs an
  // item 0.
  list_->horizontalScrollBar()->setValue(0);
  if (list_->GetItemCount() > 0) list_->EnsureVisible(0, false);
  // Outstanding requests are for the old items, so they are cancelled before the table lets go of
  // them.
  CancelThumbnailRequests();
  ClearItems();
  ReloadList(0);
  // The busy display stays on until the browse completes, results arrive or a search is stopped;
  // OnNotify turns it off in those cases.
  list_->ShowBusy(true);
}

void CFileListController::AppendItems(const CDirRefTable& batch) {
  // Works on a copy and stores the whole table back, so the cost of a batch grows with the items
  // already listed. The id map has to be rebuilt before serial lookups can find the new items.
  // Only the item count is synchronised, without a full reload.
  CDirRefTable items = GetItems();
  items.insert(items.end(), batch.begin(), batch.end());
  StoreItems(std::move(items));
  RebuildIdMap();
  if (list_) list_->SyncItemCount();
}

void CFileListController::RedrawEventItems(const CDirRefTable& items) {
  for (const DirEntryRefCountPtr& item : items)
    if (item) RedrawItem(item->GetSerial());
}

void CFileListController::RedrawItems(const CDirRefTable& items) {
  RedrawEventItems(items);
}

// The event code alone decides which event type the pointer is cast to, so a sender must pair each
// code with its matching class. The result is 1 for added, removed or changed items and for
// options, and 0 for browse and search events, unknown codes and a null event.
int CFileListController::OnNotify(foundation::Observable*, foundation::ObserverEvent* event) {
  if (!event) return 0;
  switch (event->code) {
    case kBrowserEventItemsAdded: {
      const auto* added = static_cast<BrowserItemsAddedEvent*>(event);
      StoreItems(ViewFilterItems());
      // A file copied in, or a drive mounted anywhere (which adds nothing here), must not
      // take away what the user has selected.
      ReloadKeepSelection();
      if (added->select) {
        std::vector<std::int32_t> serials;
        for (const DirEntryRefCountPtr& item : added->items)
          if (item) serials.push_back(item->GetSerial());
        // Selecting comes after the reload and goes by serial number, since the new items have no
        // index until the table has been replaced.
        SelectItemsById(serials);
      }
      return 1;
    }
    case kBrowserEventFoldersRemoved:
      StoreItems(ViewFilterItems());
      ReloadKeepSelection();
      InvalidateList();
      return 1;
    case kBrowserEventItemsChanged:
      RedrawEventItems(static_cast<BrowserItemsEvent*>(event)->items);
      // Changed items may need a new thumbnail, so the visible ones are requested again; the
      // attribute event below only redraws.
      RequestVisibleThumbnails();
      return 1;
    case kBrowserEventItemAttributesChanged:
      RedrawEventItems(static_cast<BrowserItemsEvent*>(event)->items);
      return 1;
    case kBrowserEventFolderScope:
    case kBrowserEventSelectiveScope:
    case kBrowserEventDateRanges:
    case kBrowserEventRebrowse:
    case kBrowserEventRedrawPanes:
    case kBrowserEventCategoriesRemoved:
    case kBrowserEventCategoryScope:
      // These events make the current contents obsolete: the list empties and turns busy at once,
      // and the new items come with later events.
      resultsArriving_ = false;
      BeginNewScope();
      return 0;
    case kBrowserEventBrowseCompleted:
    case kBrowserEventThumbnailsRebuilt:
      if (list_) list_->ShowBusy(false);
      // The view filter's answer replaces whatever earlier batches had put into the table.
      StoreItems(ViewFilterItems());
      ReloadList(0);
      if (list_) {
        list_->UpdateHeader(false);
        list_->viewport()->update();
      }
      RequestVisibleThumbnails();
      return 0;
    case kBrowserEventSearch:
      if (list_) list_->ShowBusy(true);
      ClearItems();
      ReloadList(0);
      return 0;
    case kBrowserEventSearchStopped:
      if (list_) list_->ShowBusy(false);
      // The table is left alone, so what the search had found until then stays listed.
      ReloadList(0);
      return 0;
    case kBrowserEventOptionsChanged: {
      const auto* changed = static_cast<BrowserOptionsChangedEvent*>(event);
      // The wider mask is tested first because OptionsUpdated also repaints. A mask of 0x40008
      // gets in through its 0x08 bit and then drops the thumbnails through 0x40000, while 0x100
      // alone only repaints.
      if (changed->mask & (0x1E00 | 0x48))
        OptionsUpdated(changed->mask);
      else if (changed->mask & 0x100)
        InvalidateList();
      return 1;
    }
    case kBrowserEventBrowseResults: {
      SetSortColumnWithheld(true);
      // This is the closing batch of a browse. After partial batches of 100 and 100 items the flag
      // is set, so a closing batch of 50 makes 250; without earlier batches the old table is
      // cleared and only the 50 remain.
      if (!resultsArriving_) ClearItems();
      if (list_) {
        list_->ShowBusy(false);
        list_->UpdateHeader(false);
      }
      AppendItems(static_cast<BrowserItemsEvent*>(event)->items);
      ComputeTotalSize();
      InvalidateList();
      resultsArriving_ = false;
      RequestVisibleThumbnails();
      return 0;
    }
    case kBrowserEventBrowseResultsPartial:
      // Only the first partial batch clears the old contents; the flag makes the following ones
      // append.
      if (!resultsArriving_) {
        if (list_) list_->ShowBusy(false);
        ClearItems();
        resultsArriving_ = true;
      }
      AppendItems(static_cast<BrowserItemsEvent*>(event)->items);
      // The total size is not summed here; the closing batch does that once over the whole table.
      RequestVisibleThumbnails();
      return 0;
    default:
      return 0;
  }
}

// ------------------------------------------------------------------ selection and focus

void CFileListController::ComputeSelectionProperties() {
  CDirRefTable selection;
  GetSelection(selection);
  selection_.Compute(selection, CSelectionProperties::kFileList);
  ComputeSelectionSize(selection);
}

void CFileListController::OnListFocus() {
  CDirRefTable selection;
  GetSelection(selection);
  if (IBrowser* host = GetHost()) host->FocusChanged(selection);
}

void CFileListController::OnSelectionChangedDelayed() {
  CDirRefTable selection;
  GetSelection(selection);
  selection_.Compute(selection, CSelectionProperties::kFileList);
  ComputeSelectionSize(selection);
  // Comes last, so a host that asks for the selection's properties or size during this call gets
  // the new values.
  if (IBrowser* host = GetHost()) host->FocusChanged(selection);
}

void CFileListController::OnHotItemChanged(int, int newItem) {
  if (IBrowser* host = GetHost()) host->SetFocusItem(GetItem(newItem));
}

void CFileListController::ComputeTotalSize() {
  std::int64_t total = 0;
  for (const DirEntryRefCountPtr& item : GetItems()) {
    double size = 0;
    // Items that report no size are left out. Each size loses its fraction before it is added, so
    // 10.7 and 10.7 make 20.
    if (item && item->GetFileSize(size, 3)) total += std::int64_t(size);
  }
  totalSize_ = total;
  // A caller that also needs the selection's size must compute it after this method, not before.
  selectionSize_ = 0;
}

void CFileListController::ComputeSelectionSize(const CDirRefTable& items) {
  std::int64_t total = 0;
  for (const DirEntryRefCountPtr& item : items) {
    double size = 0;
    if (item && item->GetFileSize(size, 3)) total += std::int64_t(size);
  }
  selectionSize_ = total;
}

// ------------------------------------------------------------------ activation

int CFileListController::IndexOfFocused(const CDirRefTable& selection,
                                        const DirEntryRefCountPtr& focused) {
  // Serial numbers are compared, not pointers. In a selection with serials 7, 9 and 12 a focused 9
  // gives 1, while a focused 30 gives the fallback 0. That fallback is a valid index only for a
  // selection that is not empty, which ViewSelected checks first.
  if (!focused) return 0;
  for (std::size_t i = 0; i < selection.size(); ++i)
    if (selection[i] && selection[i]->GetSerial() == focused->GetSerial()) return int(i);
  return 0;
}

void CFileListController::ViewSelected() {
  IBrowser* host = GetHost();
  if (!host) return;
  CDirRefTable selection;
  GetSelection(selection);
  if (selection.empty()) return;
  host->ViewItems(selection, IndexOfFocused(selection, GetFocusedItem()), selection.size() > 1, 0,
                  false);
}

void CFileListController::BrowseInto(const DirEntryRefCountPtr& item) {
  IBrowser* host = GetHost();
  if (!host || !item) return;
  // A shortcut is replaced by its target when it has one; otherwise the item itself is browsed.
  DirEntryRefCountPtr target = item;
  if (item->IsShortcut())
    if (DirEntryRefCountPtr followed = item->GetShortcutTarget()) target = followed;
  // Takes the rows off the screen before the host starts browsing; the item table itself is not
  // touched here.
  if (list_) list_->SetItemCount(0);
  host->BrowseFolders(CDirRefTable{target}, 0);
}

bool CFileListController::IsViewable(const DirEntryRefCountPtr& item) {
  // A format whose decoder asks to be opened by its own program is not viewed here.
  bool mediaPlugIn = false;
  // The call fills mediaPlugIn, so it has to stand to the left of the test. The item must not be
  // null; OnItemActivate makes sure of that.
  return !(item->IsMediaPluginFormat(mediaPlugIn, 0) && mediaPlugIn);
}

void CFileListController::OnItemActivate() {
  IBrowser* host = GetHost();
  if (!host) return;
  CDirRefTable selection;
  GetSelection(selection);
  if (selection.empty()) return;
  // Several items are viewed together whatever they are; the distinctions below apply to a single
  // item.
  if (selection.size() > 1) return ViewSelected();
  const DirEntryRefCountPtr& item = selection.front();
  if (!item) return;
  if (item->IsFolder(false, true) || IsBrowsableArchive(item) ||
      (item->IsShortcut() && item->IsFolder(false, false)))
    return BrowseInto(item);
  // Second chance for a shortcut that the tests above did not take for a folder: its target is
  // resolved and asked directly.
  if (item->IsShortcut())
    if (DirEntryRefCountPtr target = item->GetShortcutTarget(); target && target->IsFolder())
      return BrowseInto(item);
  // An image whose format asks for its own program passes the next test but still goes to the
  // shell.
  const bool viewable = IsViewable(item);
  if (item->IsImage() || host->ShowInPlugInView(item)) {
    if (viewable)
      ViewSelected();
    else
      OpenWithShell();
    return;
  }
  OpenWithShell();
}

void CFileListController::OpenWithShell() {
  CDirRefTable selection;
  GetSelection(selection);
  std::string path;
  // An empty selection, a null entry and an item without a path all leave the path empty and end
  // in the same message. With several items selected only the first is opened.
  if (!selection.empty() && selection.front()) path = selection.front()->GetPath(true);
  QWidget* owner = list_ ? list_->window() : nullptr;
  if (path.empty()) {
    ui::MessageBox(owner, resources::LoadString(kStringCannotOpen), "", ui::MB_ICONWARNING);
    return;
  }
  OpenPathWithShell(path);
}

void CFileListController::OpenPathWithShell(const std::string& path) {
  const std::string folder = foundation::ParentPathOf(path);
  // A hook that is set takes the place of the desktop call entirely.
  if (const OpenHook& hook = OpenHookSlot()) {
    hook(path, folder);
    return;
  }
  // Without an association the desktop's chooser offers the applications.
  foundation::ShellOpenFile(path, folder, "open");
}

// ------------------------------------------------------------------ the list commands

void CFileListController::RenameSelected() {
  if (!list_) return;
  const int first = GetFirstSelectedIndex();
  if (first < 0) return;
  // Label editing is switched on just before the edit starts, with the other style bits kept.
  list_->SetStyle(list_->GetStyle() | ui::LVS_EDITLABELS);
  list_->BeginLabelEdit(first);
}

void CFileListController::DeleteSelected() {
  CDirRefTable selection;
  {
    // The lock covers only the copying of the selection. Deleting then works on that copy with the
    // lock released, so it does not hold up other users of the list.
    std::lock_guard lock(GetListLock());
    GetSelection(selection);
  }
  if (!selection.empty()) DeleteItems(selection);
}

bool CFileListController::CreateNewFolder() {
  IBrowser* host = GetHost();
  DataManager* hub = GetDataManager();
  DirEntryRefCountPtr parent;
  if (!host || !hub || !host->GetSingleFolder(parent) || !parent) return false;
  const FolderPtr folder = parent->GetFolder();
  std::string path;
  // The leading :: picks the free function; without it the name would resolve to this method,
  // which takes no arguments.
  if (!folder || !::CreateNewFolder(folder, path)) return false;
  const DirEntryRefCountPtr item = hub->GetItem(path);
  if (!item) return false;
  // The index lookup that follows relies on the host having brought the new item into the table by
  // the time this call returns.
  host->AddItemsToScope(parent, CDirRefTable{item}, 1);
  int index = -1;
  if (!FindItemIndexById(item->GetSerial(), index)) {
    // The window did not list it (a filter hides new folders): it is made all the same.
    return true;
  }
  if (list_) {
    // Index -1 addresses all items, so the old selection is removed and the new folder ends up as
    // the only selected one.
    list_->SetItemState(-1, 0, ui::LVIS_SELECTED);
    list_->SetItemState(index, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                        ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    list_->EnsureVisible(index, false);
    list_->setFocus(Qt::OtherFocusReason);
    list_->SetStyle(list_->GetStyle() | ui::LVS_EDITLABELS);
    list_->BeginLabelEdit(index);
  }
  return true;
}

bool CFileListController::PasteIntoFolder(const DirEntryRefCountPtr& folderItem) {
  IBrowser* host = GetHost();
  DataManager* hub = GetDataManager();
  if (!folderItem) return false;
  ClearCutMarks();
  const FolderPtr target = folderItem->GetFolder();
  if (!target) return false;
  QWidget* owner = list_ ? list_->window() : nullptr;
  int kinds = 0;
  // Files take precedence; the picture is considered only when no files were pasted.
  if (PasteFromClipboard(hub, host, owner, target, &kinds, true)) return true;
  if (!imaging::IsImageOnClipboard()) return false;
  // A picture without files: offered for saving into the folder under a free name.
  const char separator =
      char(ReadOptions(GetOptions(), &app::COptions::GetFileOperationOptions,
                       [](const app::CFileOperationOptions& o) { return o.renameSeparator; }));
  const std::string folderPath = target->GetPath();
  std::string unique = foundation::MakeUniqueFileName(
      folderPath + "/" + resources::LoadString(kStringClipName), separator);
  std::string uniqueFolder, proposed;
  // The unique name is built on the full path so that it is tested against the target folder, then
  // split because the save function takes folder and name separately.
  foundation::SplitPathString(unique, uniqueFolder, proposed);
  std::string saved;
  const ClipboardSaveAs save = ClipboardSaveAsSlot();
  // No save function or a save that did not happen counts as nothing pasted. From here on the path
  // in saved is used, not the proposed name.
  if (!save || !save(owner, folderPath, proposed, saved)) return false;
  // The file is already written, so the result is true even if there is no host or catalog to list
  // it.
  if (!host || !hub) return true;
  // Paths are compared exactly: "a.png" beside "A.png" are two files, and the saved one
  // must be listed rather than the other rescanned.
  for (const DirEntryRefCountPtr& item : GetItems())
    if (item && item->GetPath() == saved) {
      // The saved file replaced one that is already listed, so that entry is read again rather
      // than added a second time.
      item->MarkForRescan();
      host->ItemsChanged(CDirRefTable{item});
      return true;
    }
  // A file that is not listed yet is added to the scope. If the catalog has no item for it the
  // result is still true, because the picture was saved.
  if (const DirEntryRefCountPtr added = hub->GetItem(saved))
    host->AddItemsToScope(folderItem, CDirRefTable{added}, 1);
  return true;
}
