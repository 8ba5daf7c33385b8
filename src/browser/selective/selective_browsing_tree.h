#pragma once
// CSelectiveBrowsingTree: the lower part of the selective-browsing pane. Three sections that
// are always there (folders, organise entries, calendar ranges), each with a count in its
// header, rebuilt from the window's scope events. A click on an entry selects its items in
// the file list; a right click, or a click on a header's arrow, opens the entry kind's
// pop-up of menu 416, whose commands go to the frame. Every row is drawn here.
//
// Node records (kind, object, hot) live in the model's items and go with them; the nodes the
// tree remembers (hot, context, tooltip) are persistent indexes, forgotten when their rows
// go, so a scope replaced while a pop-up is open leaves no dangling node.
#include <QPersistentModelIndex>
#include <QTreeView>
#include <optional>
#include <string>
#include <vector>

#include "catalog/storage/calendar_date_range.h"
#include "foundation/threads/observer.h"
#include "model/category_tree.h"
#include "model/dir_entry.h"
#include "platform/wintypes.h"

class CHistoryItem;
class IBrowser;
class ISelectiveBrowsingHost;
class QStandardItem;
class QStandardItemModel;

class CSelectiveBrowsingTree : public QTreeView, public foundation::Observer {
 public:
  enum NodeKind {
    ROOT_FOLDER = 0,
    ROOT_ORGANIZE = 1,
    ROOT_CALENDAR = 2,
    ITEM_FOLDER = 3,
    ITEM_IMAGE_WELL = 4,
    ITEM_UNCATEGORIZED = 5,
    ITEM_GROUP_RATING = 6,
    ITEM_RATING = 7,
    ITEM_GRUOP_CATEGORY = 8,
    ITEM_CATEGORY = 9,
    ITEM_CALENDAR = 10,
    kNoKind = 11,  // what the scope commands preset
  };
  static constexpr UINT kId = 1000;
  static constexpr UINT kMenuId = 416;
  static constexpr int kItemHeight = 20;
  // The tooltip's text buffer: 520 bytes.
  static constexpr std::size_t kTipTextBytes = 520;

  // What a node carries.
  struct NodeRecord {
    int kind = 0;
    DirEntryRefCountPtr folder;                        // 3
    int rating = 0;                                    // 7
    std::optional<CCategory> category;                 // 9
    std::optional<catalog::CCalendarDateRange> range;  // 10
    int hot = 0;
    int rows = 1;  // integral height in rows
    int image = -1;
    bool missing = false;  // a scope folder that cannot be opened
  };

  // Registers with the host's observers until destruction.
  CSelectiveBrowsingTree(IBrowser* host, ISelectiveBrowsingHost* services);
  ~CSelectiveBrowsingTree() override;
  CSelectiveBrowsingTree(const CSelectiveBrowsingTree&) = delete;
  CSelectiveBrowsingTree& operator=(const CSelectiveBrowsingTree&) = delete;

  // A visible child of `parent` with id 1000.
  bool Create(QWidget* parent);

  // For `contextNode`: the folder item (kind 3), the rating value (7), the category (9) or the
  // range (10) as an object pointer, null with the kind written for kinds 4, 5, 6 and 8; null
  // and the kind untouched for no node, a root, or an entry without its object.
  const void* GetContextNode(int* kind) const;
  const NodeRecord* GetContextRecord() const;

  // ---- filling (the scope events call these)
  int FillFolders(const CDirRefTable* folders);
  int FillOrganize(unsigned flags, const std::vector<CCategory>& categories,
                   const std::vector<int>& ratings);
  int FillDateRanges(const std::vector<catalog::CCalendarDateRange>* ranges);
  void ClearFolders();
  void ClearOrganize();
  void ClearDateRanges();
  void RefreshFolderNames();
  void RefreshCategories();
  void RemoveCategoryNodes(const std::vector<CCategory>& categories);

  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  // ---- what the tree shows (tests read these)
  int GetFolderCount() const { return folderCount_; }
  int GetOrganizeCount() const { return organizeCount_; }
  int GetCategoryCount() const { return categoryCount_; }
  int GetRatingCount() const { return ratingCount_; }
  int GetDateRangeCount() const { return dateRangeCount_; }
  // The header line of a root (kinds 0-2): "%s [%d]".
  std::string GetHeaderText(int rootKind) const;
  // The text of a group node (6 or 8) as drawn, the lines joined by '\n'.
  std::string GetGroupText(int kind) const;
  // Whether a section (by root kind) is lit by the view filter's mode.
  bool IsSectionLit(int rootKind) const;
  QModelIndex GetRootIndex(int rootKind) const;
  QModelIndex GetGroupIndex(int kind) const;
  const NodeRecord* RecordOf(const QModelIndex& index) const;
  // The texts of a section's entries (for groups, of the group's entries), in order.
  std::vector<std::string> GetEntryTexts(const QModelIndex& parent) const;
  // The tooltip of a row.
  std::string GetTipText(const QModelIndex& index) const;
  // Entry points of the mouse handlers, by node.
  void ClickNode(const QModelIndex& index, const QPoint& point);
  void RightClickNode(const QModelIndex& index, const QPoint& screenPoint);
  // The menu area of a root (its arrow): a click there opens the root's pop-up.
  QRect GetRootMenuArea(const QModelIndex& index) const;
  QModelIndex GetHotRoot() const { return hotRoot_; }
  QModelIndex GetHotLeaf() const { return hotLeaf_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

 private:
  class Delegate;
  class Node;
  Node* NodeAt(const QModelIndex& index) const;
  QStandardItem* RootItem(int rootKind) const;
  Node* AddNode(QStandardItem* parent, NodeRecord record, const std::string& text, bool sorted);
  void RemoveChildren(QStandardItem* parent);
  void RemoveRow(QStandardItem* parent, int row);
  void RedrawRow(const QModelIndex& index);
  void SetHot(QPersistentModelIndex& slot, const QModelIndex& node);
  void PopupFor(int kind, const QPoint& screenPoint);
  void OnSelectiveScope(const CHistoryItem& scope);
  std::vector<CCategory> FindCategories(const std::vector<std::int64_t>& ids) const;
  bool ExpandButtonHit(const QModelIndex& index, const QPoint& point) const;
  bool Use24HourClock() const;
  // The file list's category-selection flags for a click on an organise row of the kind.
  int CategorySelectFlags(int kind) const;
  void SelectEntry(const NodeRecord& record);

  IBrowser* host_;
  ISelectiveBrowsingHost* services_;
  QStandardItemModel* model_ = nullptr;
  Delegate* delegate_ = nullptr;
  QStandardItem* roots_[3] = {};
  QPersistentModelIndex imageWellNode_, uncategorizedNode_, categoryGroupNode_, ratingGroupNode_;
  QPersistentModelIndex hotRoot_, hotLeaf_, contextNode_, tipNode_;
  int folderCount_ = 0, categoryCount_ = 0, ratingCount_ = 0, dateRangeCount_ = 0;
  int organizeCount_ = 0;
  QPoint pressPoint_;
};
