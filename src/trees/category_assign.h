#pragma once
// Giving items to a category, taking them out of it, and giving them a rating, from the
// category tree: the job record the worker receives, the worker and its two folder
// operations, and the dialog that asks what folders among the items mean.
//
// Large jobs (more than 50 items, or any folder) run on the busy dialog's thread while the
// window thread waits in the dialog. The worker never touches the window's shared category
// model: categories made from folders are made in the catalog, their nodes are built off
// the model and handed back in the job, and the window thread links them in afterwards.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/category_tree.h"
#include "model/item_fwd.h"
#include "trees/busy_dialogs.h"
#include "ui/dialog.h"

class IBrowser;
class DataManager;

// What a category's check box stood for when the window's selection was first assigned to
// it, and which of the selected items were (found) and were not in it then. Kept per
// category until the window's selection changes, so that a category that began partly
// checked returns to its first assignment.
struct CategoryAssignState {
  int state = 0;  // 0 none, 1 some, 2 all of the items were in the category
  CDirRefTable found;
  CDirRefTable notFound;
};

// A category made from a folder by the worker, not yet part of the window's model.
struct MadeCategory {
  CCategoryTreeNode* parent = nullptr;  // in the window's model (its root for top level)
  std::unique_ptr<CCategoryTreeNode> node;
  int iconId = 0;
};

struct CategoryJob : BusyWorkerRecord {
  enum Kind { kCategories = 1, kUncategorized = 2, kRating = 3 };
  enum FolderMode { kAddFiles = 0, kMakeCategories = 1, kMakeAndAssign = 2, kLeaveFolders = 3 };

  int kind = kCategories;
  int folderMode = kLeaveFolders;
  std::unique_ptr<CategoryAssignState> state;  // the job's own copy
  bool fresh = false;                          // the state was made by this operation
  int status = 0;                              // 0 none, 1 some, 2 all: what is done
  bool recurse = false;                        // ratings: the files inside folders too
  int rating = -1;
  CCategoryTreeNode* node = nullptr;
  CCategoryTree* model = nullptr;
  IBrowser* host = nullptr;
  DataManager* hub = nullptr;
  CDirRefTable items;
  // Filled by the worker; linked into the model on the window thread.
  std::vector<MadeCategory> made;
};

inline constexpr int kBusyItemLimit = 50;
inline constexpr int kFolderCategoryIcon = 345;
inline constexpr UINT kRatingFoldersQuestion = 1068;
inline constexpr UINT kRemoveItemsQuestion = 1302;
inline constexpr UINT kAssignCaption = 1498;
inline constexpr UINT kAssignText = 1499;
inline constexpr UINT kRatingCaption = 1500;
inline constexpr UINT kRatingText = 1501;

// Nulls and items of excluded folders leave; a shortcut becomes its target while that
// exists, else it leaves.
CDirRefTable PrepareItems(const CDirRefTable& items);
bool HasFolder(const CDirRefTable& items);
// The busy dialog is shown for more than kBusyItemLimit items or any folder.
bool NeedsBusyDialog(const CDirRefTable& items);
// My Computer and the network neighbourhood are never expanded nor made categories.
bool IsComputerOrNetwork(const DirEntryRefCountPtr& item);

// The worker (ThreadFunction): `record` is the job, as its BusyWorkerRecord.
int CategoryJobWorker(void* record);
void ApplyFolderToCategory(CategoryJob& job, const DirEntryRefCountPtr& folder,
                           CCategoryTreeNode* node, int folderMode);
// The new category's node (off the model; the job or its parent owns it), or null.
CCategoryTreeNode* CreateCategoryFromFolder(CategoryJob& job, CCategoryTreeNode* parent,
                                            const DirEntryRefCountPtr& folder, bool assign);
// Links the categories the worker made into the job's model (window thread); answers the
// top nodes linked.
std::vector<CCategoryTreeNode*> LinkMadeCategories(CategoryJob& job);

// Asks what to do with folders among items given to a category.
class CCategoriesAddFolderDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 228;
  static constexpr UINT kAddFilesRadio = 3814;
  static constexpr UINT kMakeCategoriesRadio = 3816;
  static constexpr UINT kMakeAndAssignRadio = 3817;

  explicit CCategoriesAddFolderDlg(QWidget* owner);
  bool OnInitDialog() override;
  void OnOK() override;
  int GetFolderMode() const { return folderMode_; }

 private:
  int folderMode_ = CategoryJob::kMakeAndAssign;
};
