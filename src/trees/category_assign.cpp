/*
 * Puts the selected files and folders into a category, takes them out again or rates them. The
 * tree's AssignItems, RemoveItems and SetItemsRating gather the items into a CategoryJob, and
 * RunCategoryJob hands it to CategoryJobWorker, either directly or on a thread behind the generic
 * busy dialog. The worker queries the catalog and changes memberships, but does not link new nodes
 * into the window's tree; those wait in job.made. Back on the window thread, ReturnAssignState
 * stores the membership lists in assignCache_, TakeMadeCategories links the new nodes, and the
 * host is told what changed.
 */
#include "trees/category_assign.h"

#include <algorithm>
#include <string>

#include "app/settings/options.h"
#include "foundation/controls/tip_dialog.h"
#include "frames/browser.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/virtual_folder.h"
#include "platform/messages.h"
#include "platform/text_case.h"
#include "trees/category_tree_ctrl.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"

namespace {

constexpr UINT kQuestionIcon = 32514;
constexpr UINT kNoShowString = 853;
constexpr int kReload = 2;  // the catalog asked again (and a new file catalogued)

bool QuitRequested(const CategoryJob& job) {
  return job.quit && job.quit->IsQuitRequested();
}

// The worker's last word: the busy dialog (when there is one) closes.
int Finish(CategoryJob& job) {
  // Without a dialog progressWindow is null and nothing is posted. This has to come after all
  // other work on the job, since the dialog ends when the message arrives.
  if (job.progressWindow) platform::PostMessage(job.progressWindow, kWorkerDoneMessage);
  return 0;
}

// The catalog query and the selection can hold separate entry objects for one file, so the path
// decides when the pointers differ. Two nulls count as equal.
bool SameItem(const DirEntryRefCountPtr& a, const DirEntryRefCountPtr& b) {
  return a == b || (a && b && a->GetPath() == b->GetPath());
}

// The folder's items; `recurse` goes down every subfolder.
CDirRefTable ListFolder(DataManager* hub, const DirEntryRefCountPtr& folder, bool recurse,
                        bool foldersOnly) {
  CDirRefTable out;
  if (!hub || !folder) return out;
  EnumerateFolderArgs args;
  args.recurse = recurse;
  args.foldersOnly = foldersOnly;
  args.includeArchives = false;
  args.quiet = true;
  hub->EnumerateFolder(folder->GetPath(), nullptr, out, args);
  return out;
}

// The name taken by neither a child of `parent` in the model nor a category the job made
// below it already: "name", else "name (2)", "name (3)" ...
std::string UniqueName(const CategoryJob& job, CCategoryTreeNode* parent, bool inModel,
                       const std::string& name) {
  CCategoryTree* model = job.model;
  const auto taken = [&](const std::string& candidate) {
    CCategoryTreeNode* below = inModel && parent == model->GetRootNode() ? nullptr : parent;
    if (model->FindChildByName(below, candidate)) return true;
    // A parent outside the model already holds its new children through AppendChild, so the lookup
    // above finds them; only nodes waiting in job.made have to be searched here, folded so that
    // case does not matter.
    if (!inModel) return false;
    const std::string folded = platform::FoldCase(candidate);
    return std::any_of(job.made.begin(), job.made.end(), [&](const MadeCategory& m) {
      return m.parent == parent &&
             platform::FoldCase(CCategoryTree::GetNodeName(m.node.get())) == folded;
    });
  };
  std::string out = name;
  // If "Trips" is in the model and "Trips (2)" waits in the job, the loop tries both and settles
  // on "Trips (3)".
  for (int n = 2; taken(out); ++n) out = name + " (" + std::to_string(n) + ")";
  return out;
}

// Mirrors one folder as a category and calls itself for the subfolders. Just the topmost call has
// inModel true; everything below hangs from a node that is not linked yet. Null means nothing was
// made, while a Cancel midway still returns the node with what it has so far. The node stays owned
// by job.made or by its parent, not by the caller.
CCategoryTreeNode* MakeFolderCategory(CategoryJob& job, CCategoryTreeNode* parent, bool inModel,
                                      const DirEntryRefCountPtr& folder, bool assign) {
  if (QuitRequested(job) || !job.model || !folder) return nullptr;
  CCategoryManager* manager = job.model->GetManager();
  if (!manager) return nullptr;
  const bool topLevel = inModel && parent == job.model->GetRootNode();
  const std::string name = UniqueName(job, parent, inModel, folder->GetDisplayName());
  std::unique_ptr<CCategoryTreeNode> made;
  if (!manager->CreateCategory(topLevel ? nullptr : parent, name, made, kFolderCategoryIcon) ||
      !made)
    return nullptr;
  CCategoryTreeNode* node = made.get();
  if (inModel) {
    // The window's model is the window thread's: the node waits in the job.
    job.made.push_back({parent, std::move(made), topLevel ? kFolderCategoryIcon : 0});
  } else {
    // This parent belongs to the job alone until LinkMadeCategories runs, so a child can be
    // attached from the worker's thread.
    job.model->AppendChild(parent, made.release());
  }
  CDirRefTable collected;
  // One level at a time, since the recursion supplies the depth. Without `assign` only folders are
  // asked for, as the files would not be used.
  for (const DirEntryRefCountPtr& item : ListFolder(job.hub, folder, false, !assign)) {
    if (QuitRequested(job)) break;
    if (!item) continue;
    if (item->IsFolder()) {
      if (IsComputerOrNetwork(item) || item->IsExcluded()) continue;
      MakeFolderCategory(job, node, false, item, assign);
      continue;
    }
    if (item->IsExcluded()) continue;
    if (item->IsShortcut()) {
      if (DirEntryRefCountPtr target = item->GetShortcutTarget()) collected.push_back(target);
      continue;
    }
    collected.push_back(item);
  }
  // The folder's own files go in with one call after the subfolders are done, so a Cancel before
  // this point leaves the category without them.
  if (!QuitRequested(job) && assign && !collected.empty())
    job.model->AddItemsToCategory(node, collected, job.quit.Get());
  return node;
}

void AssignCategories(CategoryJob& job) {
  CCategoryTree* model = job.model;
  if (!model || !job.node) return;
  CategoryAssignState* state = job.state.get();
  // First use of this check box: the items are split into those the catalog already lists under
  // the category and the rest, before the switch below changes that. Without a session or a
  // category, the items land in notFound.
  if (job.fresh && state) {
    CDatabaseSession* session = job.hub ? job.hub->GetDatabase() : nullptr;
    const CCategory* category = CCategoryTreeNode::GetCategory(job.node);
    std::vector<std::shared_ptr<CDirEntry>> inCategory;
    if (session && category) {
      CatalogQuery query;
      query.categoryIds = {category->GetCategoryID()};
      session->QueryItems(query, inCategory);
    }
    for (const DirEntryRefCountPtr& item : job.items) {
      if (IsComputerOrNetwork(item)) continue;
      const bool found = std::any_of(inCategory.begin(), inCategory.end(),
                                     [&](const auto& other) { return SameItem(item, other); });
      (found ? state->found : state->notFound).push_back(item);
    }
  }
  switch (job.status) {
    case 0: {
      CDirRefTable files;
      for (const DirEntryRefCountPtr& item : job.items) {
        // Folders are applied as they come, while loose files wait for one common call; a Cancel
        // here therefore drops the files gathered so far.
        if (QuitRequested(job)) return;
        if (item->IsFolder())
          ApplyFolderToCategory(job, item, job.node, job.folderMode);
        else
          files.push_back(item);
      }
      if (!files.empty() && !QuitRequested(job))
        model->AddItemsToCategory(job.node, files, job.quit.Get());
      break;
    }
    case 1:
      // Takes out just the items that were members at the first run. With A in the category and B
      // not, A goes and B is untouched.
      if (state && !state->found.empty()) model->RemoveItemsFromCategory(job.node, state->found);
      break;
    case 2:
      // When the cached state is 1, only the items that were not members at the first run are
      // removed: with A in and B out at that time, B leaves and A stays. With another state the
      // whole selection is removed.
      if (state && state->state == 1) {
        if (!state->notFound.empty()) model->RemoveItemsFromCategory(job.node, state->notFound);
      } else {
        model->RemoveItemsFromCategory(job.node, job.items);
      }
      break;
    default:
      break;
  }
}

// The files the rating goes to: the items themselves, and with `recurse` the files of the
// folders among them.
CDirRefTable RatedFiles(CategoryJob& job) {
  CDirRefTable files;
  for (const DirEntryRefCountPtr& item : job.items) {
    if (QuitRequested(job)) break;
    if (!item->IsFolder()) {
      files.push_back(item);
      continue;
    }
    // Without `recurse` a folder adds nothing; computer and network folders are passed over even
    // with it.
    if (!job.recurse || IsComputerOrNetwork(item)) continue;
    for (const DirEntryRefCountPtr& inner : ListFolder(job.hub, item, true, false))
      if (inner && !inner->IsFolder()) files.push_back(inner);
  }
  return files;
}

void SetRatings(CategoryJob& job) {
  const CDirRefTable files = RatedFiles(job);
  CDatabaseSession* session = job.hub ? job.hub->GetDatabase() : nullptr;
  // Rating a file catalogues it; then every file's rating is written in one request.
  std::vector<std::int64_t> ids;
  CDirRefTable rated;
  for (const DirEntryRefCountPtr& file : files) {
    if (QuitRequested(job)) break;
    // Excluded files get id 0 and drop out here, as does a file for which the catalog gives no
    // positive id.
    const std::int64_t id = file->IsExcluded() ? 0 : file->GetAssetId(kReload);
    if (id <= 0) continue;
    ids.push_back(id);
    rated.push_back(file);
  }
  // After a Cancel in the loop above, the files that already have an id are still rated.
  if (session) session->SetAssetsRating(ids, job.rating);
  // The items show what the catalog holds now, whether or not the write went through.
  for (const DirEntryRefCountPtr& file : rated) file->GetRating(kReload);
}

ui::DialogTemplate AddFolderTemplate() {
  using namespace ui::tpl;
  using D = CCategoriesAddFolderDlg;
  return Template(D::kTemplateId, "編目資料夾")
      .Row(Label("您正在嘗試編目至少包括一個資料夾的項目清單。"))
      .Row(Group("選取一個動作")
               .Row(Radio(D::kAddFilesRadio, "從資料夾及其子資料夾新增項目到類別(&A)").Group())
               .Row(Radio(D::kMakeCategoriesRadio, "使用資料夾結構建立類別結構(&C)"))
               .Row(Radio(D::kMakeAndAssignRadio,
                          "使用資料夾結構建立類別結構並分別指定項目的類別(&R)")))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

// ---------------------------------------------------------------- items

CDirRefTable PrepareItems(const CDirRefTable& items) {
  // The result holds no null entries, which lets the worker use the job's items without a check.
  // Shortcuts are replaced by their targets and dropped if the target is gone; two shortcuts to
  // one file give it twice, as duplicates are not merged.
  CDirRefTable out;
  for (const DirEntryRefCountPtr& item : items) {
    if (!item || item->IsExcluded()) continue;
    if (item->IsShortcut()) {
      DirEntryRefCountPtr target = item->GetShortcutTarget();
      if (target && target->Exists()) out.push_back(std::move(target));
      continue;
    }
    out.push_back(item);
  }
  return out;
}

bool HasFolder(const CDirRefTable& items) {
  return std::any_of(items.begin(), items.end(),
                     [](const DirEntryRefCountPtr& item) { return item && item->IsFolder(); });
}

// A single folder is enough, because its content is not known until it is listed; otherwise the
// count must exceed the limit, so exactly kBusyItemLimit files still run without a dialog.
bool NeedsBusyDialog(const CDirRefTable& items) {
  return items.size() > std::size_t(kBusyItemLimit) || HasFolder(items);
}

bool IsComputerOrNetwork(const DirEntryRefCountPtr& item) {
  if (!item || !item->IsFolder()) return false;
  const FolderPtr folder = item->GetFolder();
  return folder && (folder->IsComputerFolder() || folder->IsNetworkFolder());
}

// ---------------------------------------------------------------- the worker

int CategoryJobWorker(void* record) {
  // The cast goes through BusyWorkerRecord because that is the pointer type that was turned into
  // void*; going straight to CategoryJob would break if the base did not sit at the very start of
  // the job.
  auto& job = static_cast<CategoryJob&>(*static_cast<BusyWorkerRecord*>(record));
  switch (job.kind) {
    case CategoryJob::kCategories:
      AssignCategories(job);
      break;
    case CategoryJob::kRating:
      SetRatings(job);
      break;
    default:
      break;
  }
  return Finish(job);
}

void ApplyFolderToCategory(CategoryJob& job, const DirEntryRefCountPtr& folder,
                           CCategoryTreeNode* node, int folderMode) {
  if (!job.model || IsComputerOrNetwork(folder)) return;
  switch (folderMode) {
    case CategoryJob::kAddFiles: {
      CDirRefTable files;
      // Recursing in the listing flattens the whole subtree into this one category.
      for (const DirEntryRefCountPtr& item : ListFolder(job.hub, folder, true, false))
        if (item && !item->IsFolder()) files.push_back(item);
      if (!files.empty()) job.model->AddItemsToCategory(node, files, job.quit.Get());
      break;
    }
    case CategoryJob::kMakeCategories:
    case CategoryJob::kMakeAndAssign:
      CreateCategoryFromFolder(job, node, folder, folderMode == CategoryJob::kMakeAndAssign);
      break;
    default:
      break;
  }
}

CCategoryTreeNode* CreateCategoryFromFolder(CategoryJob& job, CCategoryTreeNode* parent,
                                            const DirEntryRefCountPtr& folder, bool assign) {
  if (!job.model) return nullptr;
  return MakeFolderCategory(job, parent ? parent : job.model->GetRootNode(), true, folder, assign);
}

// Belongs on the window thread, as it changes the tree's model. Ownership passes from the job to
// the model here, and the returned pointers keep the order of job.made, which TakeMadeCategories
// needs to pair them with their parents.
std::vector<CCategoryTreeNode*> LinkMadeCategories(CategoryJob& job) {
  std::vector<CCategoryTreeNode*> linked;
  if (!job.model) return linked;
  for (MadeCategory& made : job.made) {
    CCategoryTreeNode* node = made.node.release();
    const bool topLevel = made.parent == job.model->GetRootNode();
    if (topLevel)
      job.model->SetRootIconById(CCategoryTreeNode::GetCategory(node)->GetRootID(), made.iconId);
    job.model->AppendNode(topLevel ? nullptr : made.parent, node);
    linked.push_back(node);
  }
  job.made.clear();
  return linked;
}

// ---------------------------------------------------------------- folder dialog

CCategoriesAddFolderDlg::CCategoriesAddFolderDlg(QWidget* owner)
    : ui::Dialog(AddFolderTemplate(), owner) {}

bool CCategoriesAddFolderDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  CheckRadioButton(kAddFilesRadio, kMakeAndAssignRadio, kMakeAndAssignRadio);
  return true;
}

void CCategoriesAddFolderDlg::OnOK() {
  switch (GetCheckedRadioButton(kAddFilesRadio, kMakeAndAssignRadio)) {
    case kAddFilesRadio:
      folderMode_ = CategoryJob::kAddFiles;
      break;
    case kMakeCategoriesRadio:
      folderMode_ = CategoryJob::kMakeCategories;
      break;
    // Covers the third button and also the case that none is checked. The mode is stored before
    // the base class handles OK, since the caller reads it once DoModal has returned.
    default:
      folderMode_ = CategoryJob::kMakeAndAssign;
      break;
  }
  ui::Dialog::OnOK();
}

// ---------------------------------------------------------------- the tree's operations

CategoryAssignState* CCategoryTreeCtrl::FindAssignState(const Node* node) const {
  const auto it = assignCache_.find(node);
  return it == assignCache_.end() ? nullptr : it->second.get();
}

// `marker` tells the host that a job is running, for the length of the call. Either branch returns
// only after the worker function has finished, so the caller may read the job's lists without
// locking.
void CCategoryTreeCtrl::RunCategoryJob(CategoryJob& job, UINT captionId, UINT textId, bool marker) {
  IBrowser* host = GetHost();
  if (marker && host) host->SetCategoryJobRunning(true);
  if (NeedsBusyDialog(job.items)) {
    CGenericProgressDlg dialog(this, textId, captionId, &CategoryJobWorker, &job);
    dialog.RunModal();
  } else {
    CategoryJobWorker(static_cast<BusyWorkerRecord*>(&job));
  }
  if (marker && host) host->SetCategoryJobRunning(false);
  job.progressWindow = nullptr;
}

// The categories the worker made from folders join the model and the tree.
void CCategoryTreeCtrl::TakeMadeCategories(CategoryJob& job) {
  CCategoryTree* model = GetModel();
  std::vector<Node*> parents;
  // Parents are copied first, because LinkMadeCategories empties job.made.
  for (const MadeCategory& made : job.made) parents.push_back(made.parent);
  const std::vector<Node*> linked = LinkMadeCategories(job);
  for (std::size_t i = 0; i < linked.size(); ++i) {
    Node* parent = parents[i] == model->GetRootNode() ? nullptr : parents[i];
    InsertCategorySubtree(linked[i], parent);
    SortBelow(parent);
  }
}

int CCategoryTreeCtrl::AskRecurse() {
  const int answer = ui::MessageBox(this, kRatingFoldersQuestion, ui::kIdsAppTitle,
                                    ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION);
  if (answer == ui::IDYES) return 1;
  if (answer == ui::IDNO) return 0;
  return -1;
}

// `given` replaces the host's selection and, on a category row, always adds; without it the row's
// status decides between adding and removing. A return before RunCategoryJob leaves both the
// catalog and assignCache_ untouched.
void CCategoryTreeCtrl::AssignItems(HTREEITEM item, const CDirRefTable* given) {
  if (!item || !CanSelectItem(item)) return;
  const CCategoryTreeBaseItem* special = SpecialOf(item);
  Node* node = NodeOf(item);
  if (special && special->kind != CCategoryTreeBaseItem::kRating &&
      special->kind != CCategoryTreeBaseItem::kUncategorized)
    return;
  if (!special && !node) return;
  IBrowser* host = GetHost();
  CDirRefTable taken;
  if (!given && host) host->GetSelection(kSelectionActivePart, taken, true);
  const CDirRefTable& source = given ? *given : taken;
  if (source.empty()) return;

  CategoryJob job;
  job.items = PrepareItems(source);
  if (job.items.empty()) return;
  job.host = host;
  job.hub = host ? host->GetDataManager() : nullptr;
  job.model = GetModel();
  job.node = node;
  const bool folders = HasFolder(job.items);
  UINT caption = kAssignCaption, text = kAssignText;
  if (special && special->kind == CCategoryTreeBaseItem::kRating) {
    job.kind = CategoryJob::kRating;
    job.rating = special->rating;
    caption = kRatingCaption;
    text = kRatingText;
    if (folders) {
      const int recurse = AskRecurse();
      if (recurse < 0) return;
      job.recurse = recurse == 1;
    }
  } else if (special) {
    job.kind = CategoryJob::kUncategorized;
  } else {
    job.kind = CategoryJob::kCategories;
    job.status = given ? 0 : GetCategoryStatus(node);
    if (job.status == 0 && folders) {
      CCategoriesAddFolderDlg dialog(this);
      if (dialog.DoModal() != ui::IDOK) return;
      job.folderMode = dialog.GetFolderMode();
    }
    // The entry is made only after the folder dialog, so cancelling there leaves no empty state
    // behind. The job gets its own copy, which keeps the worker away from assignCache_.
    std::unique_ptr<CategoryAssignState>& cached = assignCache_[node];
    if (!cached) {
      cached = std::make_unique<CategoryAssignState>();
      cached->state = job.status;
      job.fresh = true;
    }
    job.state = std::make_unique<CategoryAssignState>(*cached);
  }
  RunCategoryJob(job, caption, text, true);
  ReturnAssignState(job);
  if (!job.made.empty()) TakeMadeCategories(job);
  if (host) {
    if (folders && (job.folderMode == CategoryJob::kMakeCategories ||
                    job.folderMode == CategoryJob::kMakeAndAssign))
      host->NotifyEvent42(0);
    host->ItemAttributesChanged(job.items);
    host->CategoriesChanged();
  }
}

// The lists the fresh run found go into the cached state, so later uses of the same check
// box remove what they stand for.
void CCategoryTreeCtrl::ReturnAssignState(CategoryJob& job) {
  // Only a fresh run filled the lists; on later runs the cache already holds them and must not be
  // overwritten. The cached `state` is left alone.
  if (!job.fresh || !job.state || !job.node) return;
  if (CategoryAssignState* cached = FindAssignState(job.node)) {
    cached->found = std::move(job.state->found);
    cached->notFound = std::move(job.state->notFound);
  }
  job.state.reset();
}

void CCategoryTreeCtrl::RemoveItems(HTREEITEM item, const CDirRefTable* given) {
  if (!item || !CanSelectItem(item)) return;
  const CCategoryTreeBaseItem* special = SpecialOf(item);
  Node* node = NodeOf(item);
  if (special && special->kind != CCategoryTreeBaseItem::kRating) return;
  if (!special && !node) return;
  IBrowser* host = GetHost();
  CDirRefTable taken;
  if (!given && host) host->GetSelection(kSelectionActivePart, taken, true);
  CategoryJob job;
  job.items = PrepareItems(given ? *given : taken);
  if (job.items.empty()) return;
  job.host = host;
  job.hub = host ? host->GetDataManager() : nullptr;
  job.model = GetModel();
  job.node = node;
  UINT caption = kAssignCaption, text = kAssignText;
  if (special) {
    job.kind = CategoryJob::kRating;
    // Removing from a rating row writes rating 0, whatever rating the row stands for.
    job.rating = 0;
    caption = kRatingCaption;
    text = kRatingText;
    if (HasFolder(job.items)) {
      const int recurse = AskRecurse();
      if (recurse < 0) return;
      job.recurse = recurse == 1;
    }
  } else {
    job.kind = CategoryJob::kCategories;
    job.status = 2;
    std::unique_ptr<CategoryAssignState>& cached = assignCache_[node];
    if (!cached) {
      cached = std::make_unique<CategoryAssignState>();
      job.fresh = true;
    }
    // With 2 here, not 1, the worker takes the branch that removes the whole selection, even if
    // only part of it was in the category at first.
    cached->state = 2;
    job.state = std::make_unique<CategoryAssignState>(*cached);
  }
  RunCategoryJob(job, caption, text, false);
  ReturnAssignState(job);
  if (host) {
    host->ItemAttributesChanged(job.items);
    host->CategoriesChanged();
  }
}

void CCategoryTreeCtrl::SetItemsRating(int rating, const CDirRefTable& items) {
  CategoryJob job;
  job.items = PrepareItems(items);
  // Ratings outside 0 to 5 are refused before any question is asked, so 6 or -1 changes nothing.
  if (job.items.empty() || rating < 0 || rating > 5) return;
  IBrowser* host = GetHost();
  job.kind = CategoryJob::kRating;
  job.rating = rating;
  job.host = host;
  job.hub = host ? host->GetDataManager() : nullptr;
  job.model = GetModel();
  if (HasFolder(job.items)) {
    const int recurse = AskRecurse();
    if (recurse < 0) return;
    job.recurse = recurse == 1;
  }
  RunCategoryJob(job, kRatingCaption, kRatingText, true);
  if (host) host->ItemAttributesChanged(job.items);
}

void CCategoryTreeCtrl::AssignToNode(Node* node) {
  if (HTREEITEM item = ItemOfCategoryNode(node)) AssignItems(item, nullptr);
}

void CCategoryTreeCtrl::AssignToDropTarget() {
  AssignItems(SelectedRow(), nullptr);
  SelectDropTarget(nullptr);
}

void CCategoryTreeCtrl::RemoveFromDropTarget() {
  // Without a host or options the question is skipped and the removal goes ahead.
  app::COptions* options = GetHost() ? GetHost()->GetOptions() : nullptr;
  bool ask = false;
  if (options) ask = options->GetCategoryTreeOptions().Access()->confirmFileRemoval != 0;
  if (ask) {
    foundation::COkCancelNoShowMessageBox box(kRemoveItemsQuestion, kNoShowString, ui::kIdsAppTitle,
                                              kQuestionIcon, 0, this);
    const int answer = box.DoModal();
    if (box.GetNoShow()) options->GetCategoryTreeOptions().Access()->confirmFileRemoval = 0;
    if (answer != ui::IDOK) {
      SelectDropTarget(nullptr);
      return;
    }
  }
  RemoveItems(SelectedRow(), nullptr);
  SelectDropTarget(nullptr);
}

bool CCategoryTreeCtrl::CanAssignToSelection() const {
  HTREEITEM row = SelectedRow();
  const CCategoryTreeBaseItem* special = SpecialOf(row);
  // Categories and rating rows accept items here; other special rows do not. With no host the
  // count stays 0 and the answer is false.
  if (!NodeOf(row) && !(special && special->kind == CCategoryTreeBaseItem::kRating)) return false;
  int count = 0;
  if (GetHost()) GetHost()->GetSelectionCount(kSelectionActivePart, count);
  return count > 0;
}
