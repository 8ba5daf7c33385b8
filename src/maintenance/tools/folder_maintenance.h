#pragma once
// The database folder maintenance (dialog 6304): a summary of the catalog (folder and
// thumbnail counts, the sizes of its files and a pie chart of them) and the catalog's folder
// tree grouped by the kind of root, on which the user removes stored thumbnails, catalog
// information and orphan folders, rebinds an orphan folder and starts the optimise wizard.
// The tree is read on a worker thread; everything it finds reaches the tree as posted
// messages, so the dialog stays responsive on large catalogs and every tree change runs on
// the interface thread.
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/client/local_database.h"
#include "catalog/storage/records.h"
#include "maintenance/tools/folder_maintenance_places.h"
#include "ui/dialog.h"
#include "ui/views/image_list.h"
#include "ui/views/tree_ctrl.h"

class DataManager;
class QMenu;

namespace maintenance {

// The owner-drawn pie chart (control 6390): the thumbnail cache's share in magenta, the
// rest of the catalog in blue, on a disc with a rim.
class CDBMaintPieChart : public QWidget {
 public:
  explicit CDBMaintPieChart(QWidget* parent = nullptr);
  void SetShare(float share);
  float Share() const { return share_; }
  // Draws the chart for `share` (0..1) into `rect`.
  static void Paint(QPainter& painter, const QRect& rect, float share);
  // Where the slice of `share` ends on the face's bounding rectangle, walking from the middle
  // of its left edge counter-clockwise, linearly per eighth of the share.
  static QPointF BoundaryPoint(const QRectF& face, float share);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  float share_ = 0;
};

class CDBFolderMaintenance : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 6304;
  // Controls.
  static constexpr UINT kFolderCount = 6384, kThumbnailCount = 6385, kLegendInfo = 6382,
                        kLegendThumbs = 6383, kInfoSize = 6386, kThumbSize = 6387,
                        kTotalSize = 6388, kPieChart = 6390, kOptimize = 6381,
                        kLegendThumbFolders = 6389, kLegendOrphans = 6393, kContentsLabel = 6402,
                        kTree = 6364, kRemoveThumbnails = 6375, kRemoveInformation = 6377,
                        kRemoveOrphans = 6379, kChangeBinding = 6380, kWaitText = 6392;
  // The context menu and its commands (also messages that run without confirmation).
  static constexpr UINT kMenuId = 6397, kCmdRemoveThumbnails = 40006, kCmdRemoveInformation = 40002,
                        kCmdRemoveOrphans = 40003, kCmdChangeBinding = 40004;
  static constexpr UINT kStringTop = 6205, kStringLocal = 6207, kStringRemote = 6208,
                        kStringRemovable = 6209, kStringWaitReading = 6283,
                        kStringWaitThumbnails = 6284, kStringWaitInformation = 6285,
                        kStringWaitOrphans = 6286, kStringRemovalFailed = 27950;
  static constexpr UINT kCloseTimer = 1000;
  static constexpr int kMinWidth = 780, kMinHeight = 520;

  // The tree's images, which are also the kinds of its items.
  enum Image {
    kImageTop = 0,
    kImageLocalGroup = 1,
    kImageRemoteGroup = 2,
    kImageRemovableGroup = 3,
    kImageLocalRoot = 4,
    kImageRemoteRoot = 5,
    kImageRemovableRoot = 6,
    kImageFolder = 7,
    kImageFolderThumbnails = 8,
    kImageOrphan = 9,
    kImageOrphanThumbnails = 10,
  };

  // What the caller learns afterwards.
  static constexpr int kResultNothing = 0, kResultCatalogChanged = 1, kResultThumbnailsRemoved = 2;

  struct Summary {
    std::uint32_t folderCount = 0, thumbnailCount = 0;
    std::uint64_t thumbnailCacheSize = 0, informationSize = 0, totalSize = 0;
    float thumbnailShare = 0;
    std::string thumbnailText, informationText, totalText;
  };

  // Runs the optimise wizard; true when it ran to its end. None: the button stays greyed.
  using OptimizeRunner = std::function<bool(QWidget* owner)>;

  // `registryKey`: the maintenance key below HKEY_CURRENT_USER that holds the size.
  CDBFolderMaintenance(const std::string& catalogFolder, const std::string& helpFile,
                       DataManager* hub, const std::string& registryKey, QWidget* parent,
                       OptimizeRunner optimize = {});
  ~CDBFolderMaintenance() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override { RequestClose(); }
  void OnCancel() override { RequestClose(); }

  // 1 when the catalog changed, else 2 when only thumbnails were removed, else 0.
  int MaintenanceResult() const;

  void StartFill();
  void ClearFolderTree();
  void ShowWaitText(bool show, UINT id = 0);
  void UpdateButtons();

  // ---- what tests look at
  ui::TreeCtrl* Tree() const { return tree_; }
  const Summary& GetSummary() const { return summary_; }
  // True while the tree is read, the summary computed or the folders marked.
  bool IsBusy() const;
  bool IsWaitTextShown() const;
  // The folder record an item of image 7 to 10 carries; null for other items.
  const catalog::CDBFolderRec* FolderOf(ui::HTREEITEM item) const;
  // The context menu for an item, as it opens.
  std::unique_ptr<QMenu> MakeTreeMenu(ui::HTREEITEM item);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct ItemData;
  struct RootBatch;
  struct MarkBatch;
  struct Fill;

  // A folder as the worker found it, for its mark.
  struct Marked {
    int sequence;
    std::int64_t folderId;
    std::string stored;  // below its root, "/a/b"
    std::size_t root;    // index in the worker's places
  };

  // Worker side.
  static int FolderTreeFillThread(void* fill);
  // One root's folders below its top folder, each after its parent, into the batch.
  static void AddChildFolders(catalog::CLocalDatabase& db, const RootPlace& place,
                              std::int64_t topId, std::size_t rootIndex,
                              const std::atomic<bool>& closing, RootBatch& batch,
                              std::vector<Marked>& folders, int& sequence);
  // A folder's image: whether it holds thumbnails, whether it is gone from its volume.
  static int MarkFolderStates(catalog::CLocalDatabase& db, const RootPlace& place,
                              const Marked& folder);
  // Every folder's image, handed to the tree at once.
  void MarkAllFolders(catalog::CLocalDatabase& db,
                      const std::vector<std::unique_ptr<RootPlace>>& places,
                      const std::vector<Marked>& folders, HWND hwnd, int generation);
  static std::unique_ptr<Summary> ComputeSummary(catalog::CLocalDatabase* db,
                                                 const std::string& catalogFolder);
  // Interface side of the worker's messages.
  LRESULT OnSummaryValues(WPARAM, LPARAM);
  LRESULT OnFillFinished(WPARAM, LPARAM);
  LRESULT OnFillTop(WPARAM, LPARAM);
  LRESULT OnFillRoot(WPARAM, LPARAM);
  LRESULT OnMarks(WPARAM, LPARAM);
  LRESULT OnMarkingStarted(WPARAM, LPARAM);
  LRESULT OnRemoveThumbnailsMessage(WPARAM, LPARAM);
  LRESULT OnRemoveInformationMessage(WPARAM, LPARAM);
  LRESULT OnRemoveOrphansMessage(WPARAM, LPARAM);
  LRESULT OnChangeBindingMessage(WPARAM, LPARAM);

  void OnRemoveThumbnailsButton();
  void OnRemoveInformationButton();
  void OnRemoveOrphansButton();
  void OnChangeBindingButton();
  void OnOptimizeButton();
  void OnHelpButton();
  LRESULT OnHelpInfo(WPARAM, LPARAM info);
  void OnTreeSelChanged();
  void OnTreeContextMenu(const QPoint& pos);
  void OnTimer(UINT id);

  bool Confirm(UINT caption, UINT text);
  void RemoveThumbnails();
  void RemoveCatalogInformation();
  void RemoveOrphanFolders();
  void Rebind();
  void RefreshSummary();
  void RequestClose();
  void ShowFailure();

  // One item's subtree; each answers whether the item itself was removed.
  void RemoveThumbnailsBelow(ui::HTREEITEM item);
  bool RemoveInformationOf(ui::HTREEITEM item);
  bool RemoveOrphansBelow(ui::HTREEITEM item);
  void DropItem(ui::HTREEITEM item);
  ui::HTREEITEM FallbackSelection(ui::HTREEITEM item) const;
  ui::HTREEITEM GroupFor(int rootImage);
  int ImageOf(ui::HTREEITEM item) const;
  ItemData* DataOf(ui::HTREEITEM item) const;
  // The folder ID of a root's top folder; 0 when the catalog has none.
  std::int64_t TopFolderOf(const catalog::CDBFolderRootRec& root);
  bool Succeeded(int code);

  std::string catalogFolder_, helpFile_, registryKey_;
  std::unique_ptr<catalog::CLocalDatabase> db_;
  DataManager* hub_;
  OptimizeRunner optimize_;
  ui::TreeCtrl* tree_ = nullptr;
  CDBMaintPieChart* pie_ = nullptr;
  ui::ImageList images_{16, 16};
  ui::HTREEITEM top_ = nullptr, local_ = nullptr, remote_ = nullptr, removable_ = nullptr;
  std::deque<ItemData> data_;
  // Items by the worker's numbering, for its marks; emptied when a fill ends.
  std::vector<ui::HTREEITEM> bySequence_;
  Summary summary_;
  int width_ = kMinWidth, height_ = kMinHeight;

  // Busy flags, written by the worker and read here.
  DWORD fillThread_ = 0;
  std::atomic<bool> filling_{false}, summarising_{false}, marking_{false}, closing_{false};
  int generation_ = 0;
  bool waitShown_ = false;
  UINT lastWaitText_ = 0;
  bool catalogChanged_ = false, thumbnailsRemoved_ = false;
  int failure_ = 0;  // the first catalog code that refused a removal of the running operation
};

}  // namespace maintenance
