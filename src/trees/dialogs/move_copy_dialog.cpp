/*
 * Runs the choice of a target folder from opening to OK. Tree, history list and combo box show one
 * destination: a pick in the tree or the history goes through SetDestination into the box, and a
 * pick in the history or the box goes to the tree's model as a selection. OnInitDialog builds the
 * box first, because the history list copies its entries and the start folder comes from them. On
 * OK the controls are read into members, the text is resolved and checked, a missing folder is
 * offered for creation, and only an accepted folder reaches the request. Host events run beside
 * this and keep the tree's model and a newly made folder's name up to date.
 */
#include "trees/dialogs/move_copy_dialog.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCompleter>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "filelist/scan_settings.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "frames/browser.h"
#include "frames/folder_model_events.h"
#include "frames/help_file.h"
#include "model/data_manager.h"
#include "model/file_folder.h"
#include "model/file_operation_request.h"
#include "model/hub_services.h"
#include "model/link_targets.h"
#include "model/path_lists.h"
#include "resources/strings.h"
#include "trees/dialogs/move_copy_destination.h"
#include "trees/folder_tree_ctrl.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/controls/tool_tip.h"
#include "ui/data_exchange.h"
#include "ui/dialog_template.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace {

constexpr UINT kCopyTitle = 970;
constexpr UINT kMoveTitle = 971;
constexpr UINT kNoDestination = 972;
constexpr UINT kCannotAccess = 973;
constexpr UINT kCreateQuestion = 975;
constexpr UINT kHistoryColumn = 976;
constexpr UINT kHistoryTab = 977;
constexpr UINT kSameAsSource = 625;
constexpr UINT kInvalidPath = 646;
constexpr UINT kNetworkUnavailable = 1481;
constexpr UINT kRemoveTip = 1489;

constexpr DWORD kTreeStyle = ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT | ui::TVS_SHOWSELALWAYS;
// The places at the tree's top: the desktop and the favourites.
constexpr int kTreeRoots = kRootShowDesktop | kRootShowFavorites;

// The tab control starts without pages: CreateFolderTree and CreateHistoryList put theirs in when
// the dialog opens.
ui::DialogTemplate MoveCopyTemplate() {
  using namespace ui::tpl;
  return Template(CMoveCopyFilesToDlg::kTemplateId)
      .Row(Tab(CMoveCopyFilesToDlg::kTabsId).Stretch())
      .Row(Stretch(), Push(CMoveCopyFilesToDlg::kRemoveHistoryId, "-").Disabled())
      .Row(Label("目標位置(&D):"))
      .Row(DropDown(CMoveCopyFilesToDlg::kDestinationId).Stretch())
      .Row(Push(CMoveCopyFilesToDlg::kCreateFolderId, "建立資料夾(&C):"), Stretch())
      .Row(Group("覆蓋相同檔案(&O)").Row(DropList(CMoveCopyFilesToDlg::kCollideId)))
      .MinWidth(60)
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::IDHELP});
}

// The texts of the collide choices, in the order of their values.
constexpr const char* kCollideChoices[] = {"詢問", "更名", "取代", "略過"};

// Strips blanks and tabs at both ends and keeps those inside: "  /a b" followed by a tab gives "/a
// b" (first is 2, the last kept character is 5, so 4 characters). A text of nothing else gives an
// empty string, which the callers take as no destination.
std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Only the first "%s" is replaced, by plain text insertion: a percent sign in a path is not read
// as a format. A resource without the mark comes back unchanged.
std::string WithText(UINT id, const std::string& text) {
  std::string format = resources::LoadString(id);
  const auto at = format.find("%s");
  if (at != std::string::npos) format.replace(at, 2, text);
  return format;
}

// With the error code passed in, a path that cannot be examined counts as no folder instead of
// throwing.
bool IsDirectory(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

}  // namespace

CMoveCopyFilesToDlg::CMoveCopyFilesToDlg(QWidget* parent, FileOperationRequest* request,
                                         IBrowser* host, DataManager* dataManager,
                                         app::COptions* options)
    : ui::Dialog(MoveCopyTemplate(), parent),
      request_(request),
      moveCopyOptions_(options),
      dataManager_(dataManager),
      host_(host) {
  // The model needs both a data manager and a registered factory. Without either it stays null,
  // CreateFolderTree fails and the dialog ends with -1 as it opens.
  if (dataManager_) {
    const auto& make = DataManagerServices().folderTree;
    if (make)
      folderModel_ = make(*dataManager_, dataManager_->LookupItem(kRootItemPath), false, true);
  }
  // Observing starts here, before the dialog opens: OnNotify must cope with events that come while
  // no control exists yet.
  if (host_) host_->AddObserver(this);
}

CMoveCopyFilesToDlg::~CMoveCopyFilesToDlg() {
  // Comes first: handing the window back compares the handles of the model and the tree, so both
  // must still exist.
  GiveBackNotifyWindow();
  if (host_) {
    host_->RemoveObserver(this);
  }
  // The tree asks the model while it goes: it goes first.
  delete folderTree_;
  folderTree_ = nullptr;
  folderModel_.reset();
}

const ui::MessageMap& CMoveCopyFilesToDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CMoveCopyFilesToDlg>(ui::Dialog::BaseMap())
          .Command(UINT(ui::IDHELP), &CMoveCopyFilesToDlg::OnHelpButton)
          .Notify(kTabsId, ui::TCN_SELCHANGE, &CMoveCopyFilesToDlg::OnTabChanged)
          .Command(kRemoveHistoryId, &CMoveCopyFilesToDlg::OnRemoveHistory)
          .Message(ui::WM_HELP, &CMoveCopyFilesToDlg::OnHelp)
          .Notify(kTreeId, ui::TVN_SELCHANGED, &CMoveCopyFilesToDlg::OnTreeSelChanged)
          .Notify(kHistoryId, ui::LVN_ITEMCHANGED, &CMoveCopyFilesToDlg::OnHistoryChanged)
          .Notify(kHistoryId, ui::NM_DBLCLK, &CMoveCopyFilesToDlg::OnHistoryDblClk)
          .Command(kCreateFolderId, &CMoveCopyFilesToDlg::OnCreateFolder)
          .Notify(kDestinationId, ui::CBN_SELCHANGE, &CMoveCopyFilesToDlg::OnDestinationSelChange)
          .Notify(kDestinationId, ui::CBN_EDITCHANGE,
                  &CMoveCopyFilesToDlg::OnDestinationEditChange);
  return map;
}

// ---------------------------------------------------------------- opening

bool CMoveCopyFilesToDlg::OnInitDialog() {
  // From here on the host's changes to folders reach the tree's model (OnNotify).
  modelObserving_ = folderModel_ != nullptr;
  ui::Dialog::OnInitDialog();
  overwriteMode_ =
      moveCopyOptions_ ? moveCopyOptions_->GetMoveCopyOptions().Access()->collideAction : 0;
  auto* collide = dynamic_cast<ui::ComboBox*>(GetDlgItem(kCollideId));
  for (const char* text : kCollideChoices) collide->AddString(text);
  // A stored value outside 0 to 3 shows as the first choice, so that the list never stands without
  // a selection. A stored 7, for instance, shows as 0.
  collide->SetCurSel(overwriteMode_ >= 0 && overwriteMode_ < 4 ? overwriteMode_ : 0);
  setWindowTitle(QString::fromStdString(Caption()));
  if (auto* remove = dynamic_cast<QAbstractButton*>(GetDlgItem(kRemoveHistoryId)))
    remove->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));

  InitDestinationBox();
  tabs_ = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabsId));
  // Without a tree there is nothing to pick from: the dialog closes with -1, and the history list
  // is not built.
  if (!CreateFolderTree()) {
    EndDialog(-1);
    return false;
  }
  // Needs tabs_ and the entries counted by InitDestinationBox.
  CreateHistoryList();

  const int tab = moveCopyOptions_ ? moveCopyOptions_->GetMoveCopyOptions().Access()->tab : 0;
  // Only a stored 1 opens the history; every other value opens the tree.
  ShowTabPage(tab == 1 ? static_cast<QWidget*>(historyList_) : folderTree_);
  EnableDlgItem(kRemoveHistoryId, historyList_->GetSelectedCount() > 0);
  destinationBox_->setFocus(Qt::OtherFocusReason);
  EnableDlgItem(kCreateFolderId, folderTree_->GetSelectedItem() != nullptr);
  EnableDlgItem(ui::IDOK, !Trimmed(destinationBox_->GetWindowText()).empty());
  SelectStartFolder();

  toolTips_ = std::make_unique<ui::ToolTipCtrl>(this);
  toolTips_->AddTool(GetDlgItem(kRemoveHistoryId), resources::LoadString(kRemoveTip));
  return false;
}

void CMoveCopyFilesToDlg::InitDestinationBox() {
  destinationBox_ = dynamic_cast<ui::ComboBox*>(GetDlgItem(kDestinationId));
  // Completion is set up before the filters, which go onto the line edit and the popup that the
  // box has after this call.
  foundation::EnableComboAutoComplete(destinationBox_, foundation::SHACF_FILESYS_DIRS);
  // The completion list takes the keys while it shows: Tab is seen there first.
  if (QLineEdit* edit = destinationBox_->lineEdit()) edit->installEventFilter(this);
  if (QCompleter* completer = destinationBox_->completer())
    completer->popup()->installEventFilter(this);
  destinationBox_->SetImageList(&icons_);
  LoadMruListIntoCombo(destinationBox_, app::kRegistryRoot, kMoveCopyHistoryValue, dataManager_);
  for (int i = 0; i < destinationBox_->GetCount(); ++i)
    destinationBox_->SetItemImage(i, IconIndexOf(destinationBox_->GetLBText(i)));
  destinationBox_->LimitText(kDestinationChars);
  destinationBox_->SetCurSel(destinationBox_->GetCount() > 0 ? 0 : -1);
  // Fixes the border between remembered entries and the one that SetDestination may add. From here
  // on, a box with more than historyCount_ entries has that extra entry at index 0, and its
  // history starts at index 1.
  historyCount_ = destinationBox_->GetCount();
}

bool CMoveCopyFilesToDlg::CreateFolderTree() {
  if (!tabs_ || !folderModel_) return false;
  QWidget* area = tabs_->DisplayArea();
  folderTree_ = new CBaseFolderTreeCtrl(host_, folderModel_.get(), nullptr, kTreeRoots, area);
  // The model's answers (children listed, nodes revealed) come to this tree.
  previousNotifyWindow_ = folderModel_->SetNotifyWindow(folderTree_->GetSafeHwnd());
  // Set before Create can fail, so that the destructor hands the window back in that case too.
  notifyTaken_ = true;
  if (!folderTree_->Create(area, kTreeId, kTreeStyle)) return false;
  folderTree_->SetStyle(folderTree_->GetStyle() | ui::TVS_EDITLABELS);
  folderTree_->EnableLabelEdit(true);
  folderTree_->setMinimumHeight(200);
  AddControl(kTreeId, folderTree_);
  // The tree is tab 0 and the history tab 1. ShowTabPage, OnTabChanged and the stored tab number
  // all count on this order.
  tabs_->InsertItem(0, folderTree_->windowTitle().isEmpty()
                           ? std::string("資料夾")
                           : folderTree_->windowTitle().toStdString());
  tabs_->AddToDisplayArea(folderTree_);
  return true;
}

void CMoveCopyFilesToDlg::CreateHistoryList() {
  QWidget* area = tabs_->DisplayArea();
  historyList_ = new ui::ListCtrl(area);
  ui::SetControlId(historyList_, kHistoryId);
  historyList_->SetView(ui::LVS_REPORT);
  historyList_->SetStyle(ui::LVS_NOCOLUMNHEADER | ui::LVS_SHOWSELALWAYS);
  historyList_->SetImageList(&icons_, ui::LVSIL_SMALL);
  historyList_->InsertColumn(0, resources::LoadString(kHistoryColumn), ui::LVCFMT_LEFT,
                             std::max(tabs_->width() - 16, 200));
  AddControl(kHistoryId, historyList_);
  tabs_->InsertItem(1, resources::LoadString(kHistoryTab));
  tabs_->AddToDisplayArea(historyList_);
  // Row i of the list is entry i of the box. OnRemoveHistory deletes from both by this match, so
  // the list must not be sorted or filtered on its own.
  for (int i = 0; i < historyCount_; ++i) {
    const std::string text = destinationBox_->GetLBText(i);
    historyList_->InsertItem(i, text, IconIndexOf(text));
  }
}

void CMoveCopyFilesToDlg::SelectStartFolder() {
  if (!folderModel_ || !dataManager_) return;
  // The first remembered destination wins over the folder of the items being copied or moved. When
  // neither gives a known item, the tree opens without a selection.
  std::string path = historyCount_ > 0 ? destinationBox_->GetLBText(0) : BaseFolder();
  if (path.empty()) return;
  if (DirEntryRefCountPtr item = dataManager_->GetItem(path))
    folderModel_->SelectItems(CDirRefTable{item}, 0);
}

// ---------------------------------------------------------------- pages and destination

void CMoveCopyFilesToDlg::ShowTabPage(QWidget* page) {
  // Nothing happens for a page already shown, nor before the tab control is there.
  if (!page || page == currentPage_ || !tabs_) return;
  const int index = page == historyList_ ? 1 : 0;
  tabs_->SetCurSel(index);
  // Both pages share the tab's area: only the chosen one shows.
  for (QWidget* other : {static_cast<QWidget*>(folderTree_), static_cast<QWidget*>(historyList_)})
    if (other && other != page) other->hide();
  page->raise();
  page->show();
  page->update();
  currentPage_ = page;
  // The remove button acts on history rows, so it shows with that page only.
  ShowDlgItem(kRemoveHistoryId, page == historyList_);
}

void CMoveCopyFilesToDlg::SetDestination(DirEntryRefCountPtr item) {
  if (!destinationBox_) return;
  if (!item) {
    // The text is emptied after an entry is selected, since selecting one fills in that entry's
    // text.
    destinationBox_->SetCurSel(destinationBox_->GetCount() > 0 ? 0 : -1);
    destinationBox_->SetWindowText({});
    return;
  }
  // A shortcut stands for the folder it points to; one whose target is not found is used as it is.
  if (item->IsShortcut())
    if (DirEntryRefCountPtr target = item->GetShortcutTarget()) item = target;
  std::string text;
  // An item without a local path is shown by its own path instead.
  if (!item->GetLocalPath(text, false, nullptr, 0)) text = item->GetPath();
  // A path already in the box is selected where it stands, so picking a remembered folder adds no
  // second entry.
  for (int i = 0; i < destinationBox_->GetCount(); ++i)
    if (destinationBox_->GetLBText(i) == text) {
      destinationBox_->SetCurSel(i);
      destinationBox_->SetWindowText(text);
      return;
    }
  // With a history of 3, the first new folder makes 4 entries. The next goes in at index 0 and
  // makes 5, more than 3 + 1, so index 1, the earlier addition, is deleted and the history stays
  // whole below it.
  destinationBox_->InsertItem(0, text, IconIndexOf(text));
  destinationBox_->SetCurSel(0);
  destinationBox_->SetWindowText(text);
  // Only one entry ever stands above the history: the one before this goes.
  if (destinationBox_->GetCount() > historyCount_ + 1) destinationBox_->DeleteString(1);
}

// A path that no longer exists, as a remembered one may, gets the general folder icon.
int CMoveCopyFilesToDlg::IconIndexOf(const std::string& path) {
  static QFileIconProvider provider;
  const QFileInfo info(QString::fromStdString(path));
  return icons_.Add(info.exists() ? provider.icon(info) : provider.icon(QFileIconProvider::Folder));
}

// ---------------------------------------------------------------- handlers

void CMoveCopyFilesToDlg::OnHelpButton() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpTopic);
}

LRESULT CMoveCopyFilesToDlg::OnHelp(WPARAM, LPARAM info) {
  // Pairs of control id and help topic, closed by a pair of zeros. A new control needs its pair
  // before the zeros.
  static const std::vector<DWORD> kIds = {
      kTreeId,          551, kCreateFolderId, 552, kCollideId, 553,
      kRemoveHistoryId, 554, kHistoryId,      555, 0,          0};
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item)
    ui::ShowControlHelp(help->item, app::kHelpFileName, ui::HH_TP_HELP_WM_HELP, kIds, this);
  return 1;
}

void CMoveCopyFilesToDlg::OnTabChanged(ui::NotifyHeader&, LRESULT& result) {
  ShowTabPage(tabs_->GetCurSel() == 1 ? static_cast<QWidget*>(historyList_) : folderTree_);
  result = 0;
}

// Changes the list and the box only. The stored history follows when Accept saves the box, so
// after Cancel the removed entries are still remembered.
void CMoveCopyFilesToDlg::OnRemoveHistory() {
  int removed = 0;
  // The rows are numbered as before the first deletion, and each deletion moves the later ones up
  // by one. With rows 1 and 3 selected, row 1 goes first and row 3 is then found at 2. This holds
  // for rows in ascending order.
  for (int row : historyList_->GetSelectedItems()) {
    const int index = row - removed;
    // An entry added above the history shifts the box's entries by one.
    const int extra = destinationBox_->GetCount() > historyCount_ ? 1 : 0;
    if (!historyList_->DeleteItem(index)) break;
    if (destinationBox_->DeleteString(index + extra) == ui::CB_ERR) break;
    // Lowered with every pair deleted: the test for an extra entry above compares the box with
    // this count.
    --historyCount_;
    ++removed;
  }
  EnableDlgItem(kRemoveHistoryId, historyList_->GetSelectedCount() > 0);
}

void CMoveCopyFilesToDlg::OnTreeSelChanged(ui::NotifyHeader&, LRESULT&) {
  if (!folderTree_) return;
  const DirEntryRefCountPtr item = folderTree_->GetNodeItem(folderTree_->GetSelectedItem());
  bool acceptable = false;
  if (item && item->IsFolder(false, true)) {
    // A file-system folder is accepted here without a write test, which follows on OK. Other
    // folders are tested at once, and a refusal disables both buttons.
    if (item->IsFileSystem()) {
      acceptable = true;
    } else if (FolderPtr folder = item->GetFolder(true)) {
      acceptable = folder->CheckWritable(nullptr);
    }
  }
  SetDestination(item);
  EnableDlgItem(kCreateFolderId, acceptable);
  EnableDlgItem(ui::IDOK, acceptable);
  if (!acceptable) {
    // Must come after SetDestination, which has just put this item's path into the box.
    destinationBox_->SetCurSel(-1);
    destinationBox_->SetWindowText({});
  }
}

void CMoveCopyFilesToDlg::OnHistoryChanged(ui::NotifyHeader&, LRESULT&) {
  // The destination follows the focused row while the remove button follows the selection: with
  // several rows selected, one of them still gives the path.
  const int focused = historyList_->GetNextItem(-1, ui::LVNI_FOCUSED);
  if (focused >= 0 && dataManager_) {
    const std::string text = historyList_->GetItemText(focused, 0);
    // An entry whose folder has gone since the dialog opened leaves the destination alone.
    if (foundation::PathExists(text)) SetDestination(dataManager_->GetItem(text));
  }
  EnableDlgItem(kRemoveHistoryId, historyList_->GetSelectedCount() > 0);
  OnDestinationSelChange();
}

void CMoveCopyFilesToDlg::OnHistoryDblClk(ui::NotifyHeader&, LRESULT&) {
  // OnOK closes the dialog, so it waits until the list has finished its own double-click handling.
  // With the dialog as context, the call is dropped if the dialog goes first.
  if (historyList_->GetSelectedCount() == 1) QTimer::singleShot(0, this, [this] { OnOK(); });
}

void CMoveCopyFilesToDlg::OnCreateFolder() {
  // An earlier new folder is no longer watched, even if the creation below fails.
  pendingNewFolder_ = 0;
  if (!folderTree_ || !folderModel_ || !dataManager_) return;
  ui::HTREEITEM selected = folderTree_->GetSelectedItem();
  const DirEntryRefCountPtr parent = folderTree_->GetNodeItem(selected);
  const FolderPtr folder = parent ? parent->GetFolder(true) : nullptr;
  if (!folder) return;
  folderTree_->Expand(selected, ui::TVE_EXPAND);
  std::string path;
  if (!CreateNewFolder(folder, path)) return;
  const DirEntryRefCountPtr item = dataManager_->GetItem(path);
  if (!item) return;
  // The node id also serves as a flag: while it is not 0, FollowNewFolderRename compares reported
  // items with the path kept beside it.
  pendingNewFolder_ = folderModel_->AddChildNode(folderTree_->NodeOf(selected), item, true, false);
  pendingNewFolderPath_ = path;
  folderModel_->SelectItems(CDirRefTable{item}, 0);
  SetDestination(item);
  EnableDlgItem(ui::IDOK, true);
}

void CMoveCopyFilesToDlg::OnDestinationSelChange() {
  if (!folderModel_ || !dataManager_) return;
  const int index = destinationBox_->GetCurSel();
  // A selected entry is read from the list; the edit text counts only when no entry is selected.
  const std::string text =
      index >= 0 ? destinationBox_->GetLBText(index) : destinationBox_->GetWindowText();
  // A path that does not exist leaves the tree's selection where it is.
  if (!foundation::PathExists(text)) return;
  if (DirEntryRefCountPtr item = dataManager_->GetItem(text))
    folderModel_->SelectItems(CDirRefTable{item}, 0);
}

void CMoveCopyFilesToDlg::OnDestinationEditChange() {
  // Only a blank text disables OK while typing. Whether the path is usable is decided in
  // ValidateDestination, so that typing causes no disk access here.
  EnableDlgItem(ui::IDOK, !Trimmed(destinationBox_->GetWindowText()).empty());
}

void CMoveCopyFilesToDlg::RelayToModel(foundation::Observable* source,
                                       foundation::ObserverEvent* event) {
  // The model reads its own records; the scope events are left out: the dialog's tree
  // follows its own selection, not what the window browses.
  BrowserScopeEvent scope;
  // False means the event is not one for the model. The translated record lives on the stack, so
  // it is valid only during the call below.
  if (!ToFolderModelEvent(*event, scope)) return;
  folderModel_->OnNotify(source, &scope);
}

int CMoveCopyFilesToDlg::OnNotify(foundation::Observable* source,
                                  foundation::ObserverEvent* event) {
  if (!event) return 1;
  // The model gets the event before the items check below, which lets only one kind of event
  // through.
  if (modelObserving_ && folderModel_) RelayToModel(source, event);
  if (event->code != kBrowserEventItemsChanged) return 1;
  const auto* changed = static_cast<const BrowserItemsEvent*>(event);
  if (!changed->items.empty() && changed->items.front()) {
    // The item is copied out of the record, because the event may be gone when the timer runs.
    DirEntryRefCountPtr item = changed->items.front();
    // The host may tell from another thread: the box is changed on the dialog's own.
    QTimer::singleShot(0, this, [this, item] { FollowNewFolderRename(item); });
  }
  return 1;
}

void CMoveCopyFilesToDlg::FollowNewFolderRename(const DirEntryRefCountPtr& item) {
  if (!pendingNewFolder_) return;
  // Other changes (the scan of the folder, its pictures) arrive too: only a folder beside the
  // new one under another name is its rename.
  const std::string path = item->GetPath();
  // For a new "/p/New", a report of "/p/Trip" counts as its rename once "/p/New" is gone. A report
  // of "/p/New/a.jpg" has another parent and is ignored, and so is a sibling reported while
  // "/p/New" still exists.
  const std::filesystem::path made(pendingNewFolderPath_);
  if (path == pendingNewFolderPath_ ||
      std::filesystem::path(path).parent_path() != made.parent_path() || !item->IsFolder() ||
      foundation::PathExists(pendingNewFolderPath_))
    return;
  SetDestination(item);
  // One rename ends the watch.
  pendingNewFolder_ = 0;
}

// ---------------------------------------------------------------- closing

void CMoveCopyFilesToDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.ComboIndex(kCollideId, overwriteMode_);
  dx.Text(kDestinationId, destinationText_);
}

void CMoveCopyFilesToDlg::OnOK() {
  // The members must be filled first: ValidateDestination reads destinationText_, not the box.
  // When either step fails, the dialog stays open with the user's input.
  if (!UpdateData(true)) return;
  if (!ValidateDestination()) return;
  EndDialog(ui::IDOK);
}

// Empty without a request and for operations other than copy and move, which includes a copy that
// has been turned into links.
std::string CMoveCopyFilesToDlg::Caption() const {
  if (!request_) return {};
  if (request_->operation == FileOperationKind::Copy) return resources::LoadString(kCopyTitle);
  if (request_->operation == FileOperationKind::Move) return resources::LoadString(kMoveTitle);
  return {};
}

// For a first item "/p/a.jpg" this is "/p", so a typed "x" means "/p/x". It is empty when there is
// no item, no local path or no such folder; a relative text then stays relative and is refused.
std::string CMoveCopyFilesToDlg::BaseFolder() const {
  if (!request_ || request_->items.empty() || !request_->items.front()) return {};
  std::string local;
  if (!request_->items.front()->GetLocalPath(local, false, nullptr, 0)) return {};
  const std::string folder = std::filesystem::path(local).parent_path().string();
  return IsDirectory(folder) ? folder : std::string();
}

// Used for copies as well as moves: a folder cannot go into itself or below itself. Items that are
// not folders are skipped. For "/p/A" the destination "/p/A/B" is refused, while "/p" passes this
// test.
bool CMoveCopyFilesToDlg::IsInsideMovedFolder(const std::string& resolved) const {
  if (!request_) return false;
  for (const DirEntryRefCountPtr& item : request_->items)
    if (item && item->IsFolder() && trees::IsSameOrInside(resolved, item->GetPath())) return true;
  return false;
}

bool CMoveCopyFilesToDlg::ValidateDestination() {
  const std::string caption = Caption();
  const std::string text = Trimmed(destinationText_);
  if (text.empty()) {
    ui::MessageBox(this, resources::LoadString(kNoDestination), caption, ui::MB_OK);
    GotoDlgCtrl(destinationBox_);
    return false;
  }
  const std::string resolved = trees::ResolveDestination(text, BaseFolder());
  // Stands before the creation below, so that no folder is made inside one of the sources.
  if (IsInsideMovedFolder(resolved)) {
    ui::MessageBox(this, resources::LoadString(kSameAsSource), {},
                   ui::MB_OK | ui::MB_ICONEXCLAMATION);
    GotoDlgCtrl(destinationBox_);
    return false;
  }
  // A text still relative here had no base folder. It is refused before any later step could look
  // it up from the process's current directory.
  if (!std::filesystem::path(resolved).is_absolute()) {
    ui::MessageBox(this, resources::LoadString(kInvalidPath) + "\n" + resolved, caption, ui::MB_OK);
    GotoDlgCtrl(destinationBox_);
    return false;
  }
  bool created = false;
  // Existence is tested again after each creation, and a refusal leaves the whole check. The flag
  // remembers that the folder was made here and has to be catalogued.
  while (!foundation::PathExists(resolved)) {
    if (!OfferToCreate(resolved)) return false;
    created = true;
  }
  const FolderPtr folder = AcceptExistingFolder(resolved);
  if (!folder) return false;
  // Replaced only now: the questions asked before quote the text as the user typed it.
  destinationText_ = resolved;
  Accept(folder);
  if (created) CatalogueCreatedFolder(resolved);
  return true;
}

FolderPtr CMoveCopyFilesToDlg::AcceptExistingFolder(const std::string& resolved) {
  const std::string caption = Caption();
  const std::string prefix = WithText(kCannotAccess, Trimmed(destinationText_));
  for (;;) {
    // The folder is asked for again on every turn, so Retry does not rest on the earlier answer.
    FolderPtr folder = dataManager_ ? dataManager_->GetFolder(resolved, nullptr, {}) : nullptr;
    if (!folder) {
      ui::MessageBox(this, resources::LoadString(kInvalidPath) + "\n" + resolved, caption,
                     ui::MB_OK);
      GotoDlgCtrl(destinationBox_);
      return {};
    }
    std::string error;
    if (folder->CheckWritable(&error)) return folder;
    // Only a folder that takes links but no files may turn a copy into links, and only
    // when the user agrees; a file-system folder never does.
    if (request_ && request_->operation == FileOperationKind::Copy && AcceptsCopyAnyway(*folder) &&
        ui::MessageBox(this, prefix + error, caption, ui::MB_YESNO | ui::MB_ICONEXCLAMATION) ==
            ui::IDYES) {
      // The request itself changes, so whoever carries it out makes links and not copies.
      request_->operation = FileOperationKind::CreateShortcut;
      return folder;
    }
    // Also asked after No to the links. Retry starts another turn; any other answer ends the check
    // and keeps the dialog open.
    if (ui::MessageBox(this, prefix + error, caption,
                       ui::MB_RETRYCANCEL | ui::MB_ICONEXCLAMATION) != ui::IDRETRY) {
      GotoDlgCtrl(destinationBox_);
      return {};
    }
    // The folder may have vanished while the message stood open. The check then ends, and the next
    // OK can offer to create it.
    if (!foundation::PathExists(resolved)) return {};
  }
}

bool CMoveCopyFilesToDlg::OfferToCreate(const std::string& resolved) {
  const std::string caption = Caption();
  // The path does not exist yet, so the file system of its nearest existing parent decides.
  if (trees::IsNetworkPath(resolved)) {
    ui::MessageBox(this, resources::LoadString(kNetworkUnavailable), caption,
                   ui::MB_OK | ui::MB_ICONEXCLAMATION);
    GotoDlgCtrl(destinationBox_);
    return false;
  }
  const std::string question =
      WithText(kCannotAccess, Trimmed(destinationText_)) + resources::LoadString(kCreateQuestion);
  // Nothing is created unless the answer is Yes, because the second condition is then not
  // evaluated.
  if (ui::MessageBox(this, question, caption, ui::MB_YESNO) != ui::IDYES ||
      !foundation::CreateDirectoryPathOrReport(resolved, false)) {
    GotoDlgCtrl(destinationBox_);
    return false;
  }
  createdFolder_ = resolved;
  return true;
}

// Runs after every check has passed, so a cancelled dialog leaves the collide choice, the stored
// history and the request's target as they were.
void CMoveCopyFilesToDlg::Accept(const FolderPtr& folder) {
  if (moveCopyOptions_)
    moveCopyOptions_->GetMoveCopyOptions().Access()->collideAction = overwriteMode_;
  // The full path is what the history keeps: a relative text means nothing later.
  destinationBox_->SetCurSel(-1);
  // Dropping a combo box's selection clears its edit text, so the path is written after that and
  // before the list is saved.
  destinationBox_->SetWindowText(destinationText_);
  foundation::SaveMruList(destinationBox_, true, kMoveCopyHistoryLimit, 0, app::kRegistryRoot,
                          kMoveCopyHistoryValue);
  if (request_) request_->targetFolder = folder;
}

void CMoveCopyFilesToDlg::CatalogueCreatedFolder(const std::string& resolved) {
  if (!dataManager_) return;
  const DirEntryRefCountPtr item = dataManager_->GetItem(resolved);
  // The destination is already accepted at this point: a folder without an item is merely left
  // uncatalogued.
  if (!item) return;
  if (CBrowseAndScanManager* jobs = dataManager_->GetBrowseAndScanManager()) {
    CBrowseParam browse;
    browse.kind = CBrowseParam::kCatalogFolders;
    browse.items = CDirRefTable{item};
    CScanParam scan;
    // Without options the scan runs with the defaults of CScanParam.
    if (moveCopyOptions_) FillListScanSettings(*moveCopyOptions_, scan, false);
    jobs->CatalogFoldersNow(browse, scan, nullptr);
  }
  DirEntryRefCountPtr parent;
  // The host is told about the folder under its parent, even when there was no manager to
  // catalogue it.
  if (host_ && item->GetParentItem(parent) && parent)
    host_->AddItemsToScope(parent, CDirRefTable{item}, 0);
}

// Watches the line edit and the completion popup, since either may receive the key. With no popup
// showing, Tab goes on to the base class and keeps its usual meaning.
bool CMoveCopyFilesToDlg::eventFilter(QObject* watched, QEvent* event) {
  QCompleter* completer = destinationBox_ ? destinationBox_->completer() : nullptr;
  if (event->type() == QEvent::KeyPress && completer &&
      (watched == destinationBox_->lineEdit() || watched == completer->popup()) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
    if (completer->popup()->isVisible()) {
      const QModelIndex chosen = completer->popup()->currentIndex();
      // A highlighted row becomes the completer's current one. Without a highlight its current row
      // stays, so Tab still takes a suggestion.
      if (chosen.isValid()) completer->setCurrentRow(chosen.row());
      const QString text = completer->currentCompletion();
      completer->popup()->hide();
      if (!text.isEmpty()) {
        destinationBox_->SetWindowText(text.toStdString());
        // Called by hand, so that the OK button follows the text just set.
        OnDestinationEditChange();
      }
      // The key ends here; passed on, Tab would move the focus out of the box.
      return true;
    }
  }
  return ui::Dialog::eventFilter(watched, event);
}

// Hiding is common to OK and Cancel, so the tab is remembered either way, unlike the collide
// choice. The model's receiver is handed back here without waiting for the destructor.
void CMoveCopyFilesToDlg::hideEvent(QHideEvent* e) {
  StoreTab();
  GiveBackNotifyWindow();
  ui::Dialog::hideEvent(e);
}

void CMoveCopyFilesToDlg::StoreTab() {
  // Stored once, at the first hide. No selected tab (-1) is stored as 0, the tree.
  if (tabStored_ || !tabs_ || !moveCopyOptions_) return;
  tabStored_ = true;
  moveCopyOptions_->GetMoveCopyOptions().Access()->tab = std::max(tabs_->GetCurSel(), 0);
}

// Called on hiding and again from the destructor; the flag makes the second call do nothing.
void CMoveCopyFilesToDlg::GiveBackNotifyWindow() {
  if (!notifyTaken_) return;
  notifyTaken_ = false;
  // If another window has become the receiver since, it is left in place: the old one returns only
  // while this tree still holds the role.
  if (folderModel_ && folderTree_ && folderModel_->GetNotifyWindow() == folderTree_->GetSafeHwnd())
    folderModel_->SetNotifyWindow(previousNotifyWindow_);
}
