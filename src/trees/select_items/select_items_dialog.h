#pragma once
// CSelectItemsDialog: a modal dialog in which the user gathers an ordered list of images from
// anywhere the program reaches. A tab control holds a folder tree and a category tree; the
// list of available items shows the chosen folder (listed on a worker thread) or the chosen
// category's items (asked of the catalog at once); the list of selected items collects
// images in an order the user sets by buttons or by dragging. The dialog is its own IBrowser,
// so its trees and lists drive it as they would drive a browser window. After OK the caller
// asks for the chosen items' paths.
//
// Folder workers: each BrowseFolders tells the older workers to quit and starts one more.
// Workers list one at a time (a lock only workers take), without the lock that guards the
// handed-over table; that one is held only for swapping the table, so the window thread never
// waits for a disk. The dialog does not go before every worker has ended.
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/containers/interlocked.h"
#include "frames/browser.h"
#include "frames/select_items_request.h"
#include "model/dir_entry.h"
#include "ui/dialog.h"

class CBaseCategoryTreeCtrl;
class CBaseFolderTreeCtrl;
class CCategory;
class CFolderTree;
class CSelectItemsFileList;
namespace ui {
class TabCtrl;
}  // namespace ui

// Posted by a folder worker when its listing is complete.
inline constexpr UINT WM_BROWSE_COMPLETED = platform::WM_APP + 2;

class CSelectItemsDialog : public ui::Dialog, public IBrowser {
 public:
  static constexpr UINT kTemplateId = 108;
  static constexpr UINT kTabsId = 3103;
  static constexpr UINT kAvailablePlaceholderId = 3105;
  static constexpr UINT kSelectedPlaceholderId = 3107;
  static constexpr UINT kAddId = 3001;
  static constexpr UINT kSelectAllAvailableId = 3109;
  static constexpr UINT kViewAvailableId = 3112;
  static constexpr UINT kMoveLeftId = 3114;
  static constexpr UINT kMoveRightId = 3101;
  static constexpr UINT kRemoveId = 3006;
  static constexpr UINT kSelectAllSelectedId = 3111;
  static constexpr UINT kViewSelectedId = 3113;
  static constexpr UINT kFolderTreeId = 4101;
  static constexpr UINT kCategoryTreeId = 4102;
  static constexpr UINT kPreviewId = 0xFFFF;
  static constexpr UINT kFoldersTabString = 984;
  static constexpr UINT kCategoriesTabString = 985;

  // `request` (may be null) limits what the available list offers; `host` supplies the
  // options and the hub.
  CSelectItemsDialog(const SelectItemsRequest* request, IBrowser* host, QWidget* parent);
  // Tells every worker to quit and waits, without a time limit, until all have ended.
  ~CSelectItemsDialog() override;

  // The modal loop; the selected items are kept (OnDestroy) whatever the answer.
  int DoModal();
  bool OnInitDialog() override;

  // The full paths of the chosen items in their order; call after DoModal gave IDOK.
  bool GetChosenPaths(std::vector<std::string>& paths) const;
  // Brings the folder into view in the folder tree.
  void ShowFolder(const DirEntryRefCountPtr& folder);
  // The images among the paths join the selected list.
  bool SelectFiles(const std::vector<std::string>& paths);
  // Shows the page (one of the two trees) under its tab.
  void ShowTabPage(QWidget* page);
  // Enables the buttons by their rules.
  void UpdateDialogControls();
  // The full-dialog preview of the item until a key, a double click, a right-button release
  // or the close box ends it.
  void PreviewItem(const DirEntryRefCountPtr& item);
  bool IsPreviewing() const { return previewing_ != 0; }
  // Ends a running preview as the close box does.
  void EndPreview() { previewing_ = 0; }

  // ---- IBrowser: only these act
  void BrowseFolders(const CDirRefTable& folders, int flag) override;
  void BrowseCategories(const std::vector<CCategory>& categories, int matchMode,
                        const std::vector<int>& ratings, unsigned flags) override;
  app::COptions* GetOptions() override;
  DataManager* GetDataManager() override;

  // ---- parts, for the callers' tests
  CSelectItemsFileList* GetAvailableList() const { return availableList_.get(); }
  CSelectItemsFileList* GetSelectedList() const { return selectedList_.get(); }
  CBaseFolderTreeCtrl* GetFolderTree() const { return folderTree_; }
  CBaseCategoryTreeCtrl* GetCategoryTree() const { return categoryTree_; }
  ui::TabCtrl* GetTabs() const { return tabs_; }
  QWidget* GetCurrentPage() const { return currentPage_; }
  const CDirRefTable& GetChosenItems() const { return chosenItems_; }
  int GetActiveWorkerCount() { return activeWorkers_.Get(); }
  IBrowser* GetHost() const { return host_; }

  // The buttons' rules.
  bool CanAdd();
  bool CanViewAvailable();
  bool CanMoveLeft();
  bool CanMoveRight();
  bool CanRemove();
  bool CanViewSelected();

 protected:
  const ui::MessageMap& GetMessageMap() const override;
  void reject() override;
  void closeEvent(QCloseEvent* e) override;

 private:
  struct Job;
  static int SelectItemsWorker(void* job);
  // What one worker does while it holds the serialising lock.
  void ListFolder(const Job& job);
  void WorkerEnded();
  void QuitWorkers();
  // Folder browsing event 18 to the dialog's observers.
  void NotifyFolderScope(const DirEntryRefCountPtr& folder);
  // The dialog's last steps while its window goes (OK and Cancel alike).
  void OnDestroy();

  bool CreateLists();
  bool CreateFolderTree();
  bool CreateCategoryTree();
  QWidget* Placeholder(UINT id) const;

  // Handlers.
  LRESULT OnBrowseCompleted(WPARAM, LPARAM);
  LRESULT OnThumbnailReady(WPARAM, LPARAM serial);
  void OnTabChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnFolderSelChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnCategorySelChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnAdd();
  void OnSelectAllAvailable();
  void OnViewAvailable();
  void OnMoveLeft();
  void OnMoveRight();
  void OnRemove();
  void OnSelectAllSelected();
  void OnViewSelected();

  IBrowser* host_;
  const SelectItemsRequest* request_;
  ui::TabCtrl* tabs_ = nullptr;
  CBaseFolderTreeCtrl* folderTree_ = nullptr;
  CBaseCategoryTreeCtrl* categoryTree_ = nullptr;
  QWidget* currentPage_ = nullptr;
  std::unique_ptr<CSelectItemsFileList> availableList_;
  std::unique_ptr<CSelectItemsFileList> selectedList_;
  int previewing_ = 0;
  CDirRefTable chosenItems_;
  std::shared_ptr<CFolderTree> folderModel_;
  HWND previousNotifyWindow_ = nullptr;
  bool notifyTaken_ = false;
  // Hands the dialog's folder scope to the window's shared folder model in the model's record.
  class ScopeRelay;
  std::unique_ptr<ScopeRelay> scopeRelay_;
  bool destroyed_ = false;

  // ---- the folder workers
  std::mutex workersLock_;  // the quit flags of the workers that run
  std::vector<std::shared_ptr<std::atomic<bool>>> workerQuits_;
  foundation::CWhenZero<unsigned> activeWorkers_;
  std::mutex serialLock_;   // one listing at a time; the window thread never takes it
  std::mutex resultsLock_;  // the handed-over table, held only to swap it
  std::shared_ptr<const CDirRefTable> workerResults_;
  std::uint64_t resultsGeneration_ = 0;  // under resultsLock_
  std::atomic<std::uint64_t> generation_{0};
};
