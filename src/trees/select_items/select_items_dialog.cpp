/*
 * Lets the user gather images from folders or categories into an ordered selection. A row chosen
 * in the folder tree starts a worker thread that lists the folder, stores the table and posts a
 * message, and the window's thread then fills the available list; a category row is queried from
 * the catalog directly. The dialog is itself the browser its trees and lists talk to, borrowing
 * options and hub from the host. Workers and window share the result table, a generation number
 * and quit flags. The destructor must wait for the workers before it takes anything apart.
 */
#include "trees/select_items/select_items_dialog.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPushButton>
#include <charconv>
#include <utility>

#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/threads/thread_lib.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/folder_tree.h"
#include "model/hub_services.h"
#include "platform/sync.h"
#include "resources/strings.h"
#include "trees/category_tree_base.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/select_items/select_items_file_list.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/dialog_template.h"
#include "ui/views/list_ctrl.h"

namespace {

constexpr DWORD kTreeStyle = ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT | ui::TVS_SHOWSELALWAYS;
// The category tree's rows: assigned items, categories, discs, ratings, with icons.
constexpr int kCategoryTreeFlags = kCategoryTreeAssigned | kCategoryTreeCategories |
                                   kCategoryTreeDiscs | kCategoryTreeRatings | kCategoryTreeIcons;
// What BrowseCategories' flags ask for.
constexpr unsigned kBrowseImageWell = 1;
constexpr unsigned kBrowseUncategorized = 2;
// Query flags of the catalog and the fields its phrases name.
constexpr std::uint16_t kQueryIncludeSubCategories = 0x2;
constexpr std::uint16_t kQueryMatchAll = 0x4;
constexpr std::uint16_t kQueryUncategorized = 0x8;
constexpr std::uint16_t kQueryImageWell = 0x200;
constexpr std::uint16_t kQueryCategories = 0x400;
constexpr const char* kAssetTypeField = "AssetTypeID";
constexpr std::int32_t kOperatorEquals = 1;
constexpr std::int32_t kOperatorOneOf = 8;
// BrowseCategories looks the rating field up by this group and tag; the query phrase itself needs
// the field id that comes back.
constexpr int kRatingGroup = 2;
constexpr int kRatingTag = 21;

// The longest 64-bit value, -9223372036854775808, takes 20 characters, so 24 always suffice and
// the conversion cannot run out of room. to_chars writes no terminating zero, hence the string is
// built from both ends.
std::string Decimal(std::int64_t value) {
  char text[24];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// The tabs and the column with the two lists share the width 2 to 5. The custom controls only hold
// the places that CreateLists later gives to the real lists.
ui::DialogTemplate SelectItemsTemplate() {
  using namespace ui::tpl;
  return Template(CSelectItemsDialog::kTemplateId, "選取項目")
      .Row(Tab(CSelectItemsDialog::kTabsId).Stretch(2),
           Column()
               .Row(Group("可用項目")
                        .Row(Custom(CSelectItemsDialog::kAvailablePlaceholderId,
                                    "SelectItemsPlaceholder"))
                        .Row(Push(CSelectItemsDialog::kAddId, "新增(&A)"),
                             Push(CSelectItemsDialog::kSelectAllAvailableId, "全選(&S)"),
                             Push(CSelectItemsDialog::kViewAvailableId, "檢視(&V)"), Stretch()))
               .Row(Group("已選項目")
                        .Row(Custom(CSelectItemsDialog::kSelectedPlaceholderId,
                                    "SelectItemsPlaceholder"))
                        .Row(Push(CSelectItemsDialog::kMoveLeftId, "&<- 左移"),
                             Push(CSelectItemsDialog::kMoveRightId, "右移 -&>"),
                             Push(CSelectItemsDialog::kRemoveId, "移除(&R)"),
                             Push(CSelectItemsDialog::kSelectAllSelectedId, "全選(&E)"),
                             Push(CSelectItemsDialog::kViewSelectedId, "檢視"), Stretch()))
               .Stretch(5))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// The minimum size set here outlives the placeholder: CreateLists copies it to the list that takes
// over the place.
QWidget* MakePlaceholder(QWidget* parent, const ui::ControlTemplate&) {
  auto* placeholder = new QWidget(parent);
  placeholder->setMinimumSize(420, 180);
  placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return placeholder;
}

}  // namespace

// Passes the dialog's folder scope on to another folder model. That model is given a
// BrowserScopeEvent, so the folder event is repacked with its code, folders and value; other
// events are answered with 0.
class CSelectItemsDialog::ScopeRelay : public foundation::Observer {
 public:
  explicit ScopeRelay(CFolderTree* tree) : tree_(tree) {}
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override {
    // The casts below rely on this test: NotifyFolderScope sends this code with a
    // BrowserFolderScopeEvent, and another event need not have those fields.
    if (!event || event->code != kBrowserEventFolderScope) return 0;
    BrowserScopeEvent scope;
    scope.code = event->code;
    scope.items = static_cast<const BrowserFolderScopeEvent*>(event)->folders;
    scope.value = static_cast<const BrowserFolderScopeEvent*>(event)->value;
    return tree_->OnNotify(source, &scope);
  }

 private:
  CFolderTree* tree_;
};

// What one worker needs, owned by the worker once its thread runs. The quit flag is shared with
// workerQuits_, so it stays valid whichever side lets go first. The window handle is read
// beforehand on the window's thread, so the worker need not ask the widget for it.
struct CSelectItemsDialog::Job {
  CSelectItemsDialog* dialog = nullptr;
  DirEntryRefCountPtr folder;
  std::shared_ptr<std::atomic<bool>> quit;
  std::uint64_t generation = 0;
  HWND window = nullptr;
};

// The request is kept as a pointer and used in CreateLists, so it must still be there when the
// dialog opens.
CSelectItemsDialog::CSelectItemsDialog(const SelectItemsRequest* request, IBrowser* host,
                                       QWidget* parent)
    : ui::Dialog(SelectItemsTemplate(), parent), host_(host), request_(request) {
  SetControlClass(kAvailablePlaceholderId, MakePlaceholder);
  SetControlClass(kSelectedPlaceholderId, MakePlaceholder);
}

CSelectItemsDialog::~CSelectItemsDialog() {
  // Raising the flags comes first, so that the wait is not for a whole folder listing. The wait
  // itself is needed because workers hold a plain pointer to this dialog and use its locks and
  // result table.
  QuitWorkers();
  activeWorkers_.WaitUntilZero();
  // Does nothing after a DoModal that already ran it; it matters for a dialog that was built but
  // never run.
  OnDestroy();
  // The trees ask their models while they go: they go first.
  delete folderTree_;
  folderTree_ = nullptr;
  delete categoryTree_;
  categoryTree_ = nullptr;
  folderModel_.reset();
}

const ui::MessageMap& CSelectItemsDialog::GetMessageMap() const {
  // Built at the first call and shared by all dialogs of this class; it holds handlers, not state
  // of one dialog.
  static const auto map =
      ui::MessageMap::For<CSelectItemsDialog>(ui::Dialog::BaseMap())
          .Message(WM_BROWSE_COMPLETED, &CSelectItemsDialog::OnBrowseCompleted)
          .Message(WM_THUMBNAIL_READY, &CSelectItemsDialog::OnThumbnailReady)
          .Notify(kTabsId, ui::TCN_SELCHANGE, &CSelectItemsDialog::OnTabChanged)
          .Notify(kFolderTreeId, ui::TVN_SELCHANGED, &CSelectItemsDialog::OnFolderSelChanged)
          .Notify(kCategoryTreeId, ui::TVN_SELCHANGED, &CSelectItemsDialog::OnCategorySelChanged)
          .Command(kAddId, &CSelectItemsDialog::OnAdd)
          .Command(kSelectAllAvailableId, &CSelectItemsDialog::OnSelectAllAvailable)
          .Command(kViewAvailableId, &CSelectItemsDialog::OnViewAvailable)
          .Command(kMoveLeftId, &CSelectItemsDialog::OnMoveLeft)
          .Command(kMoveRightId, &CSelectItemsDialog::OnMoveRight)
          .Command(kRemoveId, &CSelectItemsDialog::OnRemove)
          .Command(kSelectAllSelectedId, &CSelectItemsDialog::OnSelectAllSelected)
          .Command(kViewSelectedId, &CSelectItemsDialog::OnViewSelected);
  return map;
}

// ---------------------------------------------------------------- opening and closing

int CSelectItemsDialog::DoModal() {
  const int result = ui::Dialog::DoModal();
  // Closes down right after the modal loop, whatever the result, so that the chosen items are
  // saved before the caller asks for their paths.
  OnDestroy();
  return result;
}

bool CSelectItemsDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (!CreateLists()) {
    EndDialog(-1);
    return false;
  }
  // Null when the control is missing or of another kind. CreateFolderTree tests for that, and as
  // it runs first, CreateCategoryTree and the lines below can use tabs_ without a test.
  tabs_ = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabsId));
  if (!CreateFolderTree() || !CreateCategoryTree()) {
    EndDialog(-1);
    return false;
  }
  // Folders are page 0 and categories page 1; ShowTabPage and OnTabChanged count on these
  // positions.
  tabs_->InsertItem(0, resources::LoadString(kFoldersTabString));
  tabs_->AddToDisplayArea(folderTree_);
  tabs_->InsertItem(1, resources::LoadString(kCategoriesTabString));
  tabs_->AddToDisplayArea(categoryTree_);
  ShowTabPage(folderTree_);
  // The window's shared folder model follows the folders shown here.
  DataManager* hub = GetDataManager();
  if (CFolderTree* shared = hub ? hub->GetFolderTree() : nullptr) {
    scopeRelay_ = std::make_unique<ScopeRelay>(shared);
    // The relay is registered as a plain pointer, so it must stay alive until OnDestroy removes
    // the observers.
    AddObserver(scopeRelay_.get());
  }
  UpdateDialogControls();
  return true;
}

QWidget* CSelectItemsDialog::Placeholder(UINT id) const {
  return GetDlgItem(id);
}

// Builds both lists in the same way, each at the spot of its placeholder. Only the available list
// gets the request; the other is given null. A failure leaves the members not yet assigned empty,
// and OnInitDialog then ends the dialog.
bool CSelectItemsDialog::CreateLists() {
  for (const UINT id : {kAvailablePlaceholderId, kSelectedPlaceholderId}) {
    QWidget* placeholder = Placeholder(id);
    if (!placeholder || !placeholder->parentWidget()) return false;
    const bool available = id == kAvailablePlaceholderId;
    QWidget* parent = placeholder->parentWidget();
    auto list = std::make_unique<CSelectItemsFileList>(
        available ? request_ : nullptr, this, this, parent, placeholder->geometry(),
        available ? CSelectItemsFileList::kAvailable : CSelectItemsFileList::kSelected);
    if (!list->GetList()) return false;
    // The list takes the placeholder's place in the layout.
    if (QLayout* layout = parent->layout())
      delete layout->replaceWidget(placeholder, list->GetList(), Qt::FindChildrenRecursively);
    // The layout swap moves the place but not the widget's own limits, so the minimum of 420 by
    // 180 is carried over by hand.
    list->GetList()->setMinimumSize(placeholder->minimumSize());
    // replaceWidget neither hides nor deletes the widget it takes out, and the placeholder would
    // otherwise stay visible over or under the list.
    placeholder->hide();
    (available ? availableList_ : selectedList_) = std::move(list);
  }
  return true;
}

bool CSelectItemsDialog::CreateFolderTree() {
  DataManager* hub = GetDataManager();
  const auto& make = DataManagerServices().folderTree;
  // The factory is a service that may not be set; the dialog cannot open without it.
  if (!tabs_ || !hub || !make) return false;
  folderModel_ = make(*hub, hub->LookupItem(kRootItemPath), false, true);
  if (!folderModel_) return false;
  QWidget* area = tabs_->DisplayArea();
  folderTree_ = new CBaseFolderTreeCtrl(this, folderModel_.get(), nullptr, kRootShowAll, area);
  // The model's answers (children listed, nodes revealed) come to this tree.
  previousNotifyWindow_ = folderModel_->SetNotifyWindow(folderTree_->GetSafeHwnd());
  // A flag of its own is needed because the previous window may be null, which therefore cannot
  // mean "not taken". It is set before Create, so that OnDestroy gives the role back after a
  // failure too.
  notifyTaken_ = true;
  if (!folderTree_->Create(area, kFolderTreeId, kTreeStyle)) return false;
  folderTree_->setMinimumSize(200, 300);
  AddControl(kFolderTreeId, folderTree_);
  return true;
}

bool CSelectItemsDialog::CreateCategoryTree() {
  DataManager* hub = GetDataManager();
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  CCategoryTree* model = manager ? manager->BuildCategoryTree() : nullptr;
  if (!model) return false;
  QWidget* area = tabs_->DisplayArea();
  categoryTree_ = new CBaseCategoryTreeCtrl(this, model, nullptr, kCategoryTreeFlags, area);
  if (!categoryTree_->Create(area, kCategoryTreeId, kTreeStyle) || !categoryTree_->Initialize())
    return false;
  for (int i = 0; i < categoryTree_->topLevelItemCount(); ++i)
    categoryTree_->ExpandAll(categoryTree_->topLevelItem(i));
  // ShowTabPage hides just the page it showed before, so this one has to start hidden or it would
  // lie over the folder tree in the same area.
  categoryTree_->hide();
  AddControl(kCategoryTreeId, categoryTree_);
  return true;
}

// Runs its work once, though both DoModal and the destructor call it. The selected items must be
// copied before the lists are reset, as GetChosenPaths reads the copy. Messages that arrive later
// find null lists, which the handlers test for.
void CSelectItemsDialog::OnDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  if (notifyTaken_ && folderModel_) folderModel_->SetNotifyWindow(previousNotifyWindow_);
  notifyTaken_ = false;
  RemoveAllObservers();
  if (selectedList_) chosenItems_ = selectedList_->GetItems();
  availableList_.reset();
  selectedList_.reset();
}

void CSelectItemsDialog::reject() {
  // The close box during the preview only ends the preview.
  if (previewing_) {
    previewing_ = 0;
    return;
  }
  ui::Dialog::reject();
}

void CSelectItemsDialog::closeEvent(QCloseEvent* e) {
  if (previewing_) {
    previewing_ = 0;
    // Qt hides a window whose close event is accepted, so the event is refused to keep the dialog
    // open after the preview ends.
    e->ignore();
    return;
  }
  ui::Dialog::closeEvent(e);
}

// ---------------------------------------------------------------- what the caller asks

bool CSelectItemsDialog::GetChosenPaths(std::vector<std::string>& paths) const {
  // The paths come in the order of the selected list. Until OnDestroy has saved the items there is
  // nothing to copy, and the result is empty.
  paths.clear();
  paths.reserve(chosenItems_.size());
  for (const DirEntryRefCountPtr& item : chosenItems_)
    if (item) paths.push_back(item->GetPath());
  return true;
}

// Asks the model to reveal the folder in the tree; the listing is started by BrowseFolders, which
// a caller has to call as well.
void CSelectItemsDialog::ShowFolder(const DirEntryRefCountPtr& folder) {
  if (folderModel_ && folder) folderModel_->RevealItem(folder, 1);
}

bool CSelectItemsDialog::SelectFiles(const std::vector<std::string>& paths) {
  DataManager* hub = GetDataManager();
  if (!hub || !selectedList_) return true;
  // Paths the hub does not know and items that are not images are left out without a message, so
  // fewer items than paths may appear.
  CDirRefTable images;
  for (const std::string& path : paths)
    if (DirEntryRefCountPtr item = hub->LookupItem(path); item && item->IsImage())
      images.push_back(std::move(item));
  selectedList_->SetItems(images);
  return true;
}

// ---------------------------------------------------------------- IBrowser

app::COptions* CSelectItemsDialog::GetOptions() {
  return host_ ? host_->GetOptions() : nullptr;
}

// Null without a host. The methods that need the hub test for this and then do nothing or report
// failure.
DataManager* CSelectItemsDialog::GetDataManager() {
  return host_ ? host_->GetDataManager() : nullptr;
}

// The event lives on the stack for the length of this call, so an observer that wants the folder
// later must copy it, as ScopeRelay does.
void CSelectItemsDialog::NotifyFolderScope(const DirEntryRefCountPtr& folder) {
  BrowserFolderScopeEvent event;
  event.code = kBrowserEventFolderScope;
  event.folders.push_back(folder);
  NotifyObservers(&event);
}

// Lists the first folder of the table and ignores the others. It returns at once: the observers
// are told here, while the items arrive later through OnBrowseCompleted.
void CSelectItemsDialog::BrowseFolders(const CDirRefTable& folders, int) {
  if (folders.empty() || !folders.front() || !GetDataManager()) return;
  const DirEntryRefCountPtr& folder = folders.front();
  NotifyFolderScope(folder);
  QuitWorkers();
  auto job = std::make_unique<Job>();
  job->dialog = this;
  job->folder = folder;
  job->quit = std::make_shared<std::atomic<bool>>(false);
  // Marks this request as the latest. If folder A got 4 and folder B then gets 5, a table stored
  // with 4 no longer matches and OnBrowseCompleted drops it.
  job->generation = ++generation_;
  job->window = GetSafeHwnd();
  {
    std::lock_guard guard(workersLock_);
    workerQuits_.push_back(job->quit);
  }
  // Counted before the thread exists, so the worker's own decrement cannot come first and the
  // destructor's wait cannot miss it.
  activeWorkers_.Increment();
  // From here the job belongs to the worker, which wraps it in a unique_ptr again. If no thread
  // could be made, nobody else will free it, so the branch below deletes it and takes back the
  // count.
  Job* raw = job.release();
  const DWORD thread = foundation::ThreadLib::CreateThread(&SelectItemsWorker, raw, 1);
  if (!thread) {
    delete raw;
    activeWorkers_.Decrement();
    return;
  }
  foundation::ThreadLib::SetThreadName(thread, "SelectItemsWorker");
  foundation::ThreadLib::ResumeThread(thread);
}

// Asks the workers to stop without waiting for them. Clearing the list does not end the flags'
// lives, because each running job holds its own share.
void CSelectItemsDialog::QuitWorkers() {
  std::lock_guard guard(workersLock_);
  for (const auto& quit : workerQuits_) quit->store(true);
  workerQuits_.clear();
}

// The thread's entry point, which takes over the job released by BrowseFolders.
int CSelectItemsDialog::SelectItemsWorker(void* data) {
  std::unique_ptr<Job> job(static_cast<Job*>(data));
  if (!job) return 1;
  CSelectItemsDialog* dialog = job->dialog;
  dialog->ListFolder(*job);
  // The job's items go before the dialog may: after WorkerEnded nothing here touches it.
  job.reset();
  dialog->WorkerEnded();
  return 0;
}

// Runs on the worker thread. It stores its table for the window's thread and posts a message that
// carries no data; the table and its generation wait under resultsLock_.
void CSelectItemsDialog::ListFolder(const Job& job) {
  // One listing at a time: a newer worker waits here until the older one has noticed its flag. The
  // flag is tested right after, since this job may itself have been replaced during the wait.
  std::lock_guard serial(serialLock_);
  if (job.quit->load()) return;
  auto found = std::make_shared<CDirRefTable>();
  EnumerateFolderArgs args;
  // A plain pointer into the shared flag; the job outlives the call and keeps it valid.
  args.quit = job.quit.get();
  args.quiet = true;
  // When the listing does not succeed, nothing is stored or posted, and the available list keeps
  // its rows.
  if (GetDataManager()->EnumerateFolder(job.folder->GetPath(), nullptr, *found, args) != 0) return;
  // A newer folder was asked for meanwhile: its worker hands over its own table.
  if (job.quit->load()) return;
  std::shared_ptr<const CDirRefTable> old;
  {
    std::lock_guard guard(resultsLock_);
    // The replaced table moves to `old`, declared outside the block, so that its items are
    // released after resultsLock_ is free and the window's thread does not wait for that.
    old = std::exchange(workerResults_, std::move(found));
    resultsGeneration_ = job.generation;
  }
  platform::PostMessage(job.window, WM_BROWSE_COMPLETED, 0, 0);
}

void CSelectItemsDialog::WorkerEnded() {
  activeWorkers_.Decrement();
}

LRESULT CSelectItemsDialog::OnBrowseCompleted(WPARAM, LPARAM) {
  std::shared_ptr<const CDirRefTable> results;
  {
    std::lock_guard guard(resultsLock_);
    // Only the folder asked for last is shown.
    if (resultsGeneration_ != generation_.load()) return 0;
    // Taking a share of the table is enough under the lock. The list is filled after the lock is
    // released, and a worker that stores a new table meanwhile leaves this one untouched.
    results = workerResults_;
  }
  if (results && availableList_) availableList_->SetItems(*results);
  return 0;
}

LRESULT CSelectItemsDialog::OnThumbnailReady(WPARAM, LPARAM serial) {
  // The message names an item by serial but not a list, and the same item can stand in both, so
  // both are asked to redraw it.
  for (CSelectItemsFileList* list : {availableList_.get(), selectedList_.get()})
    if (list) list->RedrawItem(std::int32_t(serial));
  return 0;
}

// Turns a chosen category row into one catalog query and runs it on the calling thread.
// Uncategorized wins over the image well, which wins over categories; ratings are added to
// whichever was chosen, or make a query by themselves.
void CSelectItemsDialog::BrowseCategories(const std::vector<CCategory>& categories, int,
                                          const std::vector<int>& ratings, unsigned flags) {
  DataManager* hub = GetDataManager();
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  if (!session || !availableList_) return;
  bool subCategories = false, matchAll = false;
  if (app::COptions* options = GetOptions()) {
    auto tree = options->GetCategoryTreeOptions().Access();
    subCategories = tree->includeSubCategories != 0;
    matchAll = tree->matchAll != 0;
  }
  CatalogQuery query;
  bool asked = true;
  if (flags & kBrowseUncategorized) {
    query.flags = kQueryUncategorized;
  } else if (flags & kBrowseImageWell) {
    query.flags = kQueryImageWell;
    query.phrases.emplace_back(kAssetTypeField, kOperatorEquals,
                               Decimal(std::uint32_t(session->GetImageAssetTypeId())));
  } else if (!categories.empty()) {
    // With both tree options on, the flags are 0x400 | 0x2 | 0x4 = 0x406; with both off, just
    // 0x400.
    query.flags = kQueryCategories | (subCategories ? kQueryIncludeSubCategories : 0) |
                  (matchAll ? kQueryMatchAll : 0);
    for (const CCategory& category : categories)
      query.categoryIds.push_back(category.GetCategoryID());
  } else {
    asked = false;
  }
  if (!ratings.empty()) {
    CMetadataManager* metadata = MetadataManagerOf(hub);
    std::int64_t ratingField = 0;
    if (metadata && metadata->GetFieldSetFieldId(kRatingGroup, kRatingTag, ratingField)) {
      // All ratings go into one phrase: for {4, 5} it is built with "4" and then given "5", so an
      // item needs one of them. If the rating field cannot be found, the ratings are left out and
      // `asked` keeps its value.
      catalog::CDBQueryPhraseRec phrase(Decimal(std::uint32_t(ratingField)), kOperatorOneOf,
                                        Decimal(ratings.front()));
      for (std::size_t i = 1; i < ratings.size(); ++i) phrase.AddValue(Decimal(ratings[i]));
      query.phrases.push_back(std::move(phrase));
      asked = true;
    }
  }
  // A head row asks for nothing: the list keeps what it shows.
  if (!asked) return;
  CDirRefTable found;
  // A failed query leaves the list as it was; a successful one without hits passes on an empty
  // table.
  if (!session->QueryItems(query, found)) return;
  availableList_->SetItems(found);
}

// ---------------------------------------------------------------- pages and trees

void CSelectItemsDialog::ShowTabPage(QWidget* page) {
  // Showing the current page again is a no-op, so callers need not check first. The tab is set
  // here too, because OnInitDialog calls this without any click on a tab.
  if (!page || page == currentPage_ || !tabs_) return;
  tabs_->SetCurSel(page == categoryTree_ ? 1 : 0);
  if (currentPage_) currentPage_->hide();
  currentPage_ = page;
  page->raise();
  page->show();
  page->update();
}

void CSelectItemsDialog::OnTabChanged(ui::NotifyHeader&, LRESULT& result) {
  // The cast gives both branches the common type QWidget*, which the conditional needs for two
  // different tree classes.
  ShowTabPage(tabs_->GetCurSel() == 1 ? static_cast<QWidget*>(categoryTree_) : folderTree_);
  result = 0;
}

void CSelectItemsDialog::OnFolderSelChanged(ui::NotifyHeader& header, LRESULT& result) {
  result = 0;
  if (!folderTree_) return;
  const auto& nm = static_cast<const ui::NMTREEVIEW&>(header);
  // A row without an item behind it starts no listing, and the list keeps what it shows.
  if (DirEntryRefCountPtr item = folderTree_->GetNodeItem(nm.itemNew.hItem))
    BrowseFolders(CDirRefTable{item}, 0);
}

void CSelectItemsDialog::OnCategorySelChanged(ui::NotifyHeader& header, LRESULT& result) {
  result = 0;
  const auto& nm = static_cast<const ui::NMTREEVIEW&>(header);
  // Goes on only when a row has become selected; a change that merely clears the selection asks
  // for nothing.
  if (!categoryTree_ || !nm.itemNew.hItem || !(nm.itemNew.state & ui::TVIS_SELECTED)) return;
  std::vector<CCategory> categories;
  std::vector<int> ratings;
  unsigned flags = 0;
  // The drop-highlighted row, else the caret: the row just selected.
  ui::HTREEITEM item = categoryTree_->GetSelectedOrDropItem();
  if (!item) item = nm.itemNew.hItem;
  if (item) {
    // Special rows are tested before categories, and a row fills one of the three arguments at
    // most. A rating row of 4 gives ratings {4}, no categories and flags 0.
    if (CCategoryTreeBaseItem* special = categoryTree_->SpecialOf(item)) {
      if (special->kind == CCategoryTreeBaseItem::kRating) ratings.push_back(special->rating);
      if (special->kind == CCategoryTreeBaseItem::kImageWell) flags = kBrowseImageWell;
      if (special->kind == CCategoryTreeBaseItem::kUncategorized) flags = kBrowseUncategorized;
    } else if (const CCategory* category =
                   CCategoryTreeNode::GetCategory(categoryTree_->NodeOf(item))) {
      categories.push_back(*category);
    }
  }
  BrowseCategories(categories, 0, ratings, flags);
}

// ---------------------------------------------------------------- the buttons

namespace {

bool IsPlainImage(const DirEntryRefCountPtr& item) {
  return item && item->IsImage() && !item->IsArchive() && !item->IsMedia();
}

}  // namespace

// Tries the selection on the selected list's own filter; one item that passes is enough to allow
// adding.
bool CSelectItemsDialog::CanAdd() {
  if (!availableList_ || !selectedList_) return false;
  CDirRefTable selection, kept;
  availableList_->GetSelection(selection);
  selectedList_->FilterItems(selection, kept);
  return !kept.empty();
}

bool CSelectItemsDialog::CanViewAvailable() {
  return availableList_ && IsPlainImage(availableList_->GetFocusedItem());
}

// One selected item at the edge blocks the move: with the first and third items selected, left is
// refused although the third has room. CanMoveRight does the same at the other end.
bool CSelectItemsDialog::CanMoveLeft() {
  return selectedList_ && selectedList_->HasSelection() && !selectedList_->IsFirstItemSelected();
}

bool CSelectItemsDialog::CanMoveRight() {
  return selectedList_ && selectedList_->HasSelection() && !selectedList_->IsLastItemSelected();
}

bool CSelectItemsDialog::CanRemove() {
  return selectedList_ && selectedList_->HasSelection();
}

// Takes any focused item, while CanViewAvailable also wants it to be a plain image.
bool CSelectItemsDialog::CanViewSelected() {
  return selectedList_ && selectedList_->GetFocusedItem() != nullptr;
}

// Works out the state of six buttons afresh from both lists. The two select-all buttons are not
// among them. After OnDestroy it returns at once, as the lists are gone.
void CSelectItemsDialog::UpdateDialogControls() {
  if (destroyed_) return;
  EnableDlgItem(kAddId, CanAdd());
  EnableDlgItem(kViewAvailableId, CanViewAvailable());
  EnableDlgItem(kMoveLeftId, CanMoveLeft());
  EnableDlgItem(kMoveRightId, CanMoveRight());
  EnableDlgItem(kRemoveId, CanRemove());
  EnableDlgItem(kViewSelectedId, CanViewSelected());
}

void CSelectItemsDialog::OnAdd() {
  // Tested again because the selection may have changed since the button was last enabled; passing
  // the test also means that both lists exist. The other button handlers repeat their test in the
  // same way.
  if (!CanAdd()) return;
  CDirRefTable selection;
  availableList_->GetSelection(selection);
  selectedList_->SetItems(selection);
}

void CSelectItemsDialog::OnSelectAllAvailable() {
  if (availableList_) availableList_->SelectAll();
  // Selecting everything changes what can be added, viewed, moved or removed, so the buttons are
  // brought up to date at once.
  UpdateDialogControls();
}

void CSelectItemsDialog::OnViewAvailable() {
  if (CanViewAvailable()) PreviewItem(availableList_->GetFocusedItem());
}

void CSelectItemsDialog::OnMoveLeft() {
  if (CanMoveLeft()) selectedList_->MoveSelection(true);
}

void CSelectItemsDialog::OnMoveRight() {
  if (CanMoveRight()) selectedList_->MoveSelection(false);
}

void CSelectItemsDialog::OnRemove() {
  if (CanRemove()) selectedList_->RemoveSelectedItems();
}

void CSelectItemsDialog::OnSelectAllSelected() {
  if (selectedList_) selectedList_->SelectAll();
  UpdateDialogControls();
}

void CSelectItemsDialog::OnViewSelected() {
  if (CanViewSelected()) PreviewItem(selectedList_->GetFocusedItem());
}
