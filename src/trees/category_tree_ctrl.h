#pragma once
// CCategoryTreeCtrl: the category tree that works with a browser or viewer window (the
// Categories pane's, the catalog page's with check boxes). Its easy-select selection becomes
// the window's browse scope; it marks the categories the window's selected items belong to;
// it follows the window's events (re-synchronising with the catalog when categories change)
// and offers the category commands through its context menu, keys and the command routing.
//
// The window's model is shared with other windows (the catalog page's fresh tree, the
// select-items dialog): a re-synchronisation builds a fresh model aside and merges it in, so
// no node another window holds is freed.
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/threads/observer.h"
#include "model/drop_data.h"
#include "model/selection_properties.h"
#include "trees/category_tree_base.h"

class DataManager;
class QIcon;
class QMenu;
class QMimeData;
struct CategoryAssignState;
struct CategoryJob;

inline constexpr UINT WM_CATEGORY_STATUS_REFRESH = 1010;
inline constexpr UINT WM_CATEGORY_CLEAR_SELECTION = 0x0400 + 1;
inline constexpr UINT WM_CATEGORY_RESYNC = 0x0400 + 69;
// The category submenus of the browser and the viewer: ids from here on, and the command that
// clears the selected items' categories.
inline constexpr UINT kCategoryMenuFirstId = 6200;
inline constexpr UINT kCategoryMenuLastId = 6698;
inline constexpr UINT kUncategorizeCommand = 6699;

class CCategoryTreeCtrl : public CBaseCategoryTreeCtrl, public foundation::Observer {
 public:
  static constexpr UINT kKeyBrowseTimer = 1991;
  static constexpr int kKeyBrowseDelayMs = 300;

  // With `ownsModel` the control deletes the model when it goes.
  CCategoryTreeCtrl(IBrowser* host, CCategoryTree* model, CTreeCtrlSelector* strip, bool ownsModel,
                    int flags, QWidget* parent = nullptr);
  ~CCategoryTreeCtrl() override;

  bool Initialize() override;
  const ui::MessageMap& GetMessageMap() const override;
  LRESULT Notify(int code, ui::NotifyHeader& header) override;
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  // ---- for the host window
  void BrowseSelection(int flag);
  bool DeselectCategory(const CCategory* category);
  bool DeselectSpecial(int value, bool ratings);
  void ClearSelection();
  void SetMatchAll(int value);
  void ToggleIncludeSubcategories();
  int GetMatchAll() const { return matchAll_; }
  int GetIncludeSubcategories() const { return includeSub_; }
  void DeleteCategory();
  void EditCategory();
  void EmptyDiscFolder();
  void ResyncWithCatalog();
  CSelectionProperties* GetSelectionProperties() { return &summary_; }
  bool IsSelectedCategoryEditable() const;
  bool CanCreateCategoryOnSelection() const;
  bool CanPasteOnSelection() const;
  // The popup of the node's subcategories (the node's own entry first), names with their
  // ampersands doubled, sorted without regard to case; ids from `nextId` (at most 6698) are
  // entered in `ids`.
  QMenu* BuildCategoryMenu(Node* node, std::unordered_map<UINT, Node*>& ids, UINT& nextId,
                           QWidget* target, QWidget* parent = nullptr) const;
  // The state of the node's status row (1 some, 2 all of the window's selected items); 0
  // without one.
  int GetCategoryStatus(const Node* node) const;
  // Marks each category item of `menu` and of its submenus (their categories in `ids`) with
  // `some` or `all` as some or all of the window's selected items carry the category.
  void MarkCategoryMenu(QMenu* menu, const std::map<UINT, Node*>& ids, const QIcon& some,
                        const QIcon& all) const;
  bool UncategorizeItems(const CDirRefTable& items);
  // The context menu at a screen point; (-1, -1) opens it for the caret row from the keyboard.
  void ShowContextMenu(QPoint screen);

  // ---- assigning items and ratings (category_assign.cpp). Without items the window's
  // active-pane selection is taken, and the category's check state decides what is done.
  void AssignItems(HTREEITEM item, const CDirRefTable* items);
  void RemoveItems(HTREEITEM item, const CDirRefTable* items);
  void SetItemsRating(int rating, const CDirRefTable& items);
  // The category submenus of the browser and the viewer (6200-6698).
  void AssignToNode(Node* node);
  // CT_ASSIGNITEMS and CT_REMOVEITEMSFROMCATEGORY on the drop-highlighted (else caret) row.
  void AssignToDropTarget();
  void RemoveFromDropTarget();
  bool CanAssignToSelection() const;
  // The state kept for the category since the window's selection last changed; null when none.
  CategoryAssignState* FindAssignState(const Node* node) const;

  // ---- the category clipboard and drops (category_drag.cpp)
  // Puts the row's category (the drop-highlighted, else caret row's for null) on the
  // clipboard, for a drag too; a cut marks the row. False for a special row or a cut of a
  // category that may not change.
  bool PutCategoryOnClipboard(bool drag, bool cut, HTREEITEM item);
  // The effects a drag of the row offers: copy only for the disc-creation root.
  DWORD GetDragEffects(HTREEITEM item) const;
  DWORD OnDragOver(const QMimeData* data, DWORD keyState, QPoint point);
  bool OnDrop(const QMimeData* data, DWORD effect, QPoint point);
  bool OnDropEx(const QMimeData* data, DWORD effect, QPoint point);
  void TrackDropTarget(QPoint point, int effect);
  bool DropOrPaste(const QMimeData* data, HTREEITEM target, DWORD effect);
  bool PasteFromClipboard();

  // Check-box mode's state images: none, all, some of the selected items in the category.
  static constexpr UINT kStateNone = 0x1000;
  static constexpr UINT kStateAll = 0x2000;
  static constexpr UINT kStateSome = 0x3000;

  bool CanChangeSelection(HTREEITEM item) override;
  UINT GetItemStateImage(HTREEITEM item) override;
  UINT GetItemStateMask() override;
  bool OnItemPrePaint(ui::NMTVCUSTOMDRAW& cd) override;
  bool OnItemPostPaint(ui::NMTVCUSTOMDRAW& cd) override;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  LRESULT OnStatusRefresh(WPARAM wParam, LPARAM lParam);
  LRESULT OnClearSelectionMessage(WPARAM, LPARAM);
  LRESULT OnResyncMessage(WPARAM, LPARAM);
  void OnTimer(UINT id);
  void OnSelChanged(const ui::NMTREEVIEW& nm);
  void UpdateSelectionProperties();
  void ShowScope();
  void RemoveVanishedItems(CCategoryTree* fresh, Node* freshNode, HTREEITEM parentItem);
  // The state of the first descendant with a status row, depth first; 0 when none.
  int FindDescendantStatus(const Node* node) const;
  // Asks the do-not-show-again question 1488 while the option is set: false unless OK.
  bool ConfirmSpecial(int kind, int rating);
  void SaveHeadStates();
  HTREEITEM SelectedRow() const;

  // ---- commands
  void OnDelete();
  void OnUpdateDelete(ui::CmdUI& ui);
  void OnRename();
  void OnUpdateRename(ui::CmdUI& ui);
  void OnSearch();
  void OnCreateCd();
  void OnNewCategory();
  void OnUpdateNewCategory(ui::CmdUI& ui);
  void OnEmptyDiscFolder();
  void OnImportAlbum();
  void OnUpdateAlways(ui::CmdUI& ui);
  // The selected category's id for the share commands (0 without one) and the hub.
  std::int64_t SelectedShareCategory(DataManager*& hub) const;
  void OnShare(UINT id);
  void OnUpdateShare(ui::CmdUI& ui);
  void OnAssignItems();
  void OnRemoveItems();
  void OnUpdateAssignItems(ui::CmdUI& ui);
  void OnCut();
  void OnCopy();
  void OnPaste();
  void OnUpdateCut(ui::CmdUI& ui);
  void OnUpdateCopy(ui::CmdUI& ui);
  void OnUpdatePaste(ui::CmdUI& ui);

  // ---- assigning
  void RunCategoryJob(CategoryJob& job, UINT captionId, UINT textId, bool marker);
  void TakeMadeCategories(CategoryJob& job);
  void ReturnAssignState(CategoryJob& job);
  // Question 1068: 1 yes, 0 no, -1 cancel.
  int AskRecurse();
  // ---- drops
  std::string CatalogIdentity() const;
  Node* DraggedCategory(const QMimeData* data) const;
  bool CanDropCategory(Node* dragged, HTREEITEM target) const;
  DWORD FileDropEffect(const QMimeData* data);

  std::unique_ptr<CCategoryTree> ownedModel_;
  int matchAll_ = 0;
  int includeSub_ = 1;
  HTREEITEM pendingKeyItem_ = nullptr;
  std::unordered_map<std::int64_t, int> status_;  // category id -> 1 some, 2 all
  ui::ImageList markers_{16, 16};
  ui::ImageList stateImages_{16, 16};
  CSelectionProperties summary_;
  bool headStatesSaved_ = false;
  std::unordered_map<const Node*, std::unique_ptr<CategoryAssignState>> assignCache_;
  DWORD lastKeyState_ = 0;
  CDropData dropData_;
};
