#pragma once
// CCheckBoxFolderTreeCtrl: the folder tree with a check box before every folder, for picking
// the folders a scan takes. A box's state lives outside the view, in a storage per item
// (keyed by the item's serial) that a subclass makes on the first change of that box; a
// folder without a storage shows the state of its nearest ancestor that has one, so a tick
// covers every folder below, loaded or not. Folders excluded from the catalog show no box and
// are never ticked through a parent. The tree has no selection: a click on a box toggles it,
// a click on a button opens or closes the branch, and nothing else happens.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "trees/folder_tree_ctrl.h"
#include "ui/views/image_list.h"

class CCheckBoxFolderTreeCtrl : public CBaseFolderTreeCtrl {
 public:
  // The state images (bitmap 518, 16 pixels wide, white the mask): 0 no box, 1 a crossed box,
  // 2 a ticked box, 3 an empty box.
  static constexpr UINT kStateBitmap = 518;
  static constexpr int kStateNone = 0;
  static constexpr int kStateCrossed = 1;
  static constexpr int kStateChecked = 2;
  static constexpr int kStateEmpty = 3;
  static constexpr UINT kStateMask = 0xF000;

  // The state of one item's box: the state image index shifted left by 12, as a tree item's
  // state holds it. Subclasses keep what their use needs beside it.
  class CStateStorage {
   public:
    virtual ~CStateStorage() = default;
    virtual UINT GetState() const { return state_; }
    virtual void SetState(UINT state) { state_ = state; }

   private:
    UINT state_ = 0;
  };

  CCheckBoxFolderTreeCtrl(IBrowser* browser, CFolderTree* model, int checkedIndex,
                          int uncheckedIndex, int rootFlags = kRootShowDesktop,
                          QWidget* parent = nullptr);
  ~CCheckBoxFolderTreeCtrl() override;

  bool Create(QWidget* parent, UINT id, DWORD style) override;

  // Builds the state images and makes them the tree's.
  virtual void CreateStateImages();
  // A new storage for an item.
  virtual std::unique_ptr<CStateStorage> CreateStateStorage(HTREEITEM item,
                                                            const DirEntryRefCountPtr& entry) = 0;
  virtual bool IsItemChecked(HTREEITEM item);
  // Sets the box of the item and of its loaded sub-folders (an excluded one and what lies
  // below it keep theirs); `state` is an index shifted left by 12.
  virtual void SetItemCheck(HTREEITEM item, UINT state);
  virtual void AddStateStorage(HTREEITEM item, const DirEntryRefCountPtr& entry, UINT state);
  virtual void OnDoubleClick() {}
  virtual void OnLeftButtonDown(UINT flags, QPoint point);
  // Every selection change is refused.
  virtual bool OnSelChanging() { return true; }

  // The storage of an item; null when its box was never changed.
  CStateStorage* FindStateStorage(const DirEntryRefCountPtr& entry) const;
  std::size_t GetStateStorageCount() const { return states_.size(); }
  int GetCheckedIndex() const { return checked_; }
  int GetUncheckedIndex() const { return unchecked_; }

  LRESULT Notify(int code, ui::NotifyHeader& header) override;

 protected:
  UINT GetItemStateImage(NodeId node) override;
  UINT GetItemStateMask() override { return kStateMask; }
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  std::unordered_map<std::int32_t, std::unique_ptr<CStateStorage>> states_;
  int checked_;
  int unchecked_;
  ui::ImageList stateImages_{16, 16};
};
