#pragma once
// CBaseCategoryTreeCtrl: the catalog's categories in a tree, with the rows that are not
// categories: up to four group captions (heads), the six rating rows, the image-well row and
// the uncategorized row. It decides which rows may join the easy-select selection, paints the
// heads itself, and changes the category structure (new, move, copy, merge, album import,
// merging a fresh model in). Flags fixed at construction say which heads it shows.
//
// A row's data is either one of the control's own special items or a node of the category
// model; the model is not owned here.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/category_tree.h"
#include "trees/base_tree_ctrl.h"
#include "ui/views/image_list.h"

class IBrowser;

// A row that is not a category.
class CCategoryTreeBaseItem {
 public:
  enum Kind : int { kHead = 0, kRating = 1, kImageWell = 2, kUncategorized = 3 };

  CCategoryTreeBaseItem(int kind, int iconIndex, std::string caption)
      : kind(kind), iconIndex(iconIndex), caption(std::move(caption)) {}
  virtual ~CCategoryTreeBaseItem() = default;
  virtual int GetIconIndex() const { return iconIndex; }

  int kind;
  int iconIndex;
  std::string caption;
  int rating = 0;  // rating rows: 0 no rating, 1 to 5
};

class CCategoryTreeHeadItem : public CCategoryTreeBaseItem {
 public:
  explicit CCategoryTreeHeadItem(std::string caption)
      : CCategoryTreeBaseItem(kHead, 0, std::move(caption)) {}
};
class CCategoryTreeRatingItem : public CCategoryTreeBaseItem {
 public:
  CCategoryTreeRatingItem(int value, int iconIndex, std::string caption)
      : CCategoryTreeBaseItem(kRating, iconIndex, std::move(caption)) {
    rating = value;
  }
};
class CCategoryTreeImageWellItem : public CCategoryTreeBaseItem {
 public:
  explicit CCategoryTreeImageWellItem(int iconIndex);
};
class CCategoryTreeUncategorizedItem : public CCategoryTreeBaseItem {
 public:
  explicit CCategoryTreeUncategorizedItem(int iconIndex);
};

// Construction flags.
inline constexpr int kCategoryTreeAssigned = 0x01;  // "指定項目" with image well, uncategorized
inline constexpr int kCategoryTreeCategories = 0x02;  // "類別": the top-level categories
inline constexpr int kCategoryTreeDiscs = 0x04;       // "光碟建立": the disc-creation root
inline constexpr int kCategoryTreeRatings = 0x08;     // "等級" with the six rating rows
inline constexpr int kCategoryTreeTallHeads = 0x10;   // heads two rows high
inline constexpr int kCategoryTreeIcons = 0x20;       // rows show icons
inline constexpr int kCategoryTreeCheckBoxes = 0x40;  // rows carry state images
// Scope flags CollectScope gives.
inline constexpr unsigned kScopeImageWell = 1;
inline constexpr unsigned kScopeUncategorized = 2;
inline constexpr unsigned kScopeRatings = 4;

// The category icons a top-level category may show, and the string ids the control uses.
inline constexpr UINT kFirstCategoryIcon = 342;
inline constexpr UINT kLastCategoryIcon = 352;
inline constexpr UINT kDefaultCategoryIcon = 345;
inline constexpr UINT kCategoriesHeadString = 1389;
inline constexpr UINT kOverlapString = 1487;

class CBaseCategoryTreeCtrl : public CBaseTreeCtrl {
 public:
  using Node = CCategoryTreeNode;
  enum Head { kHeadAssigned = 0, kHeadCategories = 1, kHeadDiscs = 2, kHeadRatings = 3 };

  // The strip may be null; the model is not owned.
  CBaseCategoryTreeCtrl(IBrowser* host, CCategoryTree* model, CTreeCtrlSelector* strip, int flags,
                        QWidget* parent = nullptr);
  ~CBaseCategoryTreeCtrl() override;

  // Makes the control a child of `parent` with the id and tree style.
  bool Create(QWidget* parent, UINT id, DWORD style);
  // Fills the control: heads, special rows and every category. False only when the control
  // was not created.
  virtual bool Initialize();

  IBrowser* GetHost() const { return host_; }
  CCategoryTree* GetModel() const { return model_; }
  int GetFlags() const { return flags_; }
  bool IsPopulated() const { return populated_; }
  HTREEITEM GetHeadItem(int head) const;

  // ---- what a row is
  Node* NodeOf(HTREEITEM item) const;
  CCategoryTreeBaseItem* SpecialOf(HTREEITEM item) const;
  bool IsSpecialItem(HTREEITEM item) const { return SpecialOf(item) != nullptr; }
  bool IsHeadItem(HTREEITEM item) const;
  HTREEITEM ItemOfCategoryNode(const Node* node) const;
  HTREEITEM FindRatingItem(int rating) const;
  HTREEITEM GetImageWellItem() const { return imageWell_; }
  HTREEITEM GetUncategorizedItem() const { return uncategorized_; }

  // The category of the drop-highlighted (else caret) row; null for a special row.
  CCategory* GetSelectedCategory() const;
  bool IsImageWellSelected() const;
  bool IsUncategorizedSelected() const;
  bool IsUnratedSelected() const;

  // The easy-select selection as a browse scope.
  void CollectScope(std::vector<CCategory>& categories, std::vector<int>& ratings,
                    unsigned& flags) const;

  bool InsertCategoryItem(Node* node, Node* parent);
  bool InsertCategorySubtree(Node* node, Node* parent);
  // Sorts the row's children by their text, without regard to case.
  void SortChildren(HTREEITEM item);

  void NewCategory();
  // mode: 1 copy, 2 move, 4 link (a move). True when something was done.
  bool MoveOrCopyCategory(Node* node, Node* target, int mode);
  // Brings the own model below `own` up to the fresh model below `fresh`: new categories are
  // added, known ones take the fresh names and attributes. Nodes are never freed here.
  void MergeFromTree(CCategoryTree* freshModel, Node* fresh, Node* own);
  // Picks an album file and reads it into a new album below the albums root.
  bool ImportAlbumFile();
  // Reads a chosen album file (the part of ImportAlbumFile after the file dialog).
  bool ImportAlbumFromPath(const std::string& path);

  // ---- what derived controls decide
  bool CanSelectItem(HTREEITEM item) override;
  bool HasIntegralHeight(HTREEITEM item) override { return IsHeadItem(item); }
  int GetIntegralHeight(HTREEITEM item) override;
  bool OnItemClicked(HTREEITEM item) override;
  virtual UINT GetItemStateImage(HTREEITEM /*item*/) { return 0; }
  virtual UINT GetItemStateMask() { return 0; }
  virtual bool OnItemPrePaint(ui::NMTVCUSTOMDRAW& /*cd*/) { return true; }
  virtual bool OnItemPostPaint(ui::NMTVCUSTOMDRAW& /*cd*/) { return true; }

  LRESULT Notify(int code, ui::NotifyHeader& header) override;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  // The icon id kept for the node's category root; 0 when none.
  int RootIconOf(const Node* node) const;
  void OnCustomDraw(ui::NMTVCUSTOMDRAW& cd, LRESULT& result);
  void PaintHead(ui::NMTVCUSTOMDRAW& cd);
  HTREEITEM InsertRow(HTREEITEM parent, std::uintptr_t data, bool head, int image);
  // The image of a category's row: its top category's icon; -1 without one or without icons.
  int ImageOfNode(const Node* node) const;
  // Gives the row and every row below it the image (a top category's new icon).
  void SetSubtreeImage(HTREEITEM item, int image);
  HTREEITEM MakeSpecial(std::unique_ptr<CCategoryTreeBaseItem> special, HTREEITEM parent);
  // The node's children in the order their rows take (by name, without regard to case).
  static std::vector<Node*> SortedChildren(Node* node);
  // The rows of the node and its subtree, made off the view and entered in the item-data map.
  HTREEITEM MakeSubtree(Node* node);
  // Sorts the children of the row of `node` (the Categories head's for a node without a row).
  void SortBelow(Node* node);

  ui::ImageList images_{16, 16};
  ui::ImageList glyphs_{16, 16};

 private:
  IBrowser* host_;
  CCategoryTree* model_;
  int flags_;
  bool populated_ = false;
  HTREEITEM heads_[4] = {nullptr, nullptr, nullptr, nullptr};
  HTREEITEM imageWell_ = nullptr;
  HTREEITEM uncategorized_ = nullptr;
  std::unordered_map<CCategoryTreeBaseItem*, HTREEITEM> specials_;
  std::vector<std::unique_ptr<CCategoryTreeBaseItem>> owned_;
  QPoint pressPoint_;
};
