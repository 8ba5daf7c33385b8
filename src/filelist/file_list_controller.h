#pragma once
// The browser window's own file list: it builds the file-list area (the list, its tool bar
// with the view modes and the thumbnail-size control), fills the list batch by batch as a
// browse delivers, keeps it current by the window's events, draws and answers the overlay
// icons of thumbnails, reorders items dragged inside a single folder into a custom order,
// opens activated items and carries out the window's list commands (new folder, paste,
// rename, delete). It leaves decoding to the window's cataloguing (the fetch thread only
// shows what the cache holds).
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "filelist/drop_target.h"
#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_ctrl.h"
#include "filelist/thumb_size_ctrl.h"
#include "foundation/threads/observer.h"
#include "model/selection_properties.h"
#include "ui/frame/tool_bar.h"

class QWidget;

// The window that holds the file-list area's parts and places them (the browser's wrapper
// window): the controller asks it to lay the area out again and to reload the large preview
// it may show above a filmstrip.
class IFileListArea {
 public:
  virtual void RecalcLayout() = 0;
  virtual void ReloadPreview() = 0;

 protected:
  ~IFileListArea() = default;
};

class CFileListController : public CFileListControllerBase, public foundation::Observer {
 public:
  // The kind of list the painter and the options know the browser's list by.
  static constexpr int kListKind = 1;
  // Child ids of the file-list area.
  static constexpr UINT kListId = 110;
  static constexpr UINT kViewPaneId = 111;
  static constexpr UINT kSelectiveBrowsingPaneId = 112;
  static constexpr UINT kThumbSizeCtrlId = 113;
  static constexpr UINT kToolBarId = 0xE802;
  // The tool bar's view-mode commands (the window's View > mode commands), in the order of
  // its drop-down, and the drop-down button itself.
  static constexpr UINT kViewModeButton = 2016;
  struct ViewModeCommand {
    UINT command;
    int style;  // "FLStyle"
  };
  static const std::array<ViewModeCommand, 6>& ViewModeCommands();
  // An own drag shows no insert mark until it has gone this far (both directions).
  static constexpr int kDragThreshold = 25;
  // Overlay kinds (as the thumbnail options number them) and their 7 slots.
  static constexpr int kSlotCount = 7;
  struct OverlaySlot {
    int kind = -1;
    RECT rect{};  // relative to the cell
  };

  // The window's "open this file" for activated files that are not viewed: the path and its
  // folder; true when a program started. The default opens with the desktop's association.
  using OpenHook = std::function<bool(const std::string& path, const std::string& folder)>;
  static void SetOpenHook(OpenHook hook);
  // Opens `path` with the desktop's program for its type (the hook's when one is set).
  static void OpenPathWithShell(const std::string& path);

  explicit CFileListController(IBrowser* host);
  // Takes the area's windows down first: the list calls back into the controller while it
  // goes.
  ~CFileListController() override;
  CFileListController(const CFileListController&) = delete;
  CFileListController& operator=(const CFileListController&) = delete;

  // Makes the controller's parts of the file-list area inside the window `area` (not
  // owned): the list, its tool bar (the view modes) and the thumbnail-size control, which
  // `layout` (may be null: the caller places them) lays out. False when they exist already
  // or the list cannot be made.
  bool CreateFileListArea(QWidget* area, IFileListArea* layout = nullptr);
  CFileListCtrl* GetList() const { return list_.data(); }
  QWidget* GetWrapper() const { return area_.data(); }
  ui::ToolBar* GetToolBar() const { return toolBar_.data(); }
  CThumbSizeCtrl* GetThumbSizeCtrl() const { return thumbSize_.data(); }

  // ---- what the window calls
  // The thumbnail size or the list's looks changed in the options: the list lays itself out
  // again and the overlay slots follow the new cell.
  void ApplyThumbnailSize();
  // Shows `items` in place of what the list showed (a finished browse of the window).
  void ShowItems(const CDirRefTable& items);
  // Reloads the item table from the window's view filter, the list at index 0.
  void ReloadFromViewFilter();
  // Keeps the column order and widths before the options dialog may change them.
  void StoreColumnLayout() { SaveColumnOrder(); }
  void RebuildColumns(bool deleteColumns);
  void OptionsUpdated(DWORD mask);
  // "FLStyle" := mode; the list takes it and keeps the focused item in view.
  void SetViewMode(int mode);
  void OnViewModeSwitched();
  // The area lays its parts out again and repaints.
  void LayoutArea();
  // The large preview above a filmstrip loads its image again with the current options.
  void ReloadLargePreview();
  void LayoutOverlayRects();
  const std::array<OverlaySlot, kSlotCount>& GetOverlaySlots() const { return slots_; }
  void RedrawItems(const CDirRefTable& items);
  void InvalidateList();
  void InvalidateThumbnails();
  void ClearCutMarks();
  // Starts editing the first selected item's name.
  void RenameSelected();
  void DeleteSelected();
  // Makes a new folder in the scope's single folder, selects it and starts editing its
  // name. False without a single folder or when the folder cannot be made.
  bool CreateNewFolder();
  // Pastes the clipboard's files into the folder item; a clipboard picture without files is
  // offered for saving there. True when something was pasted or saved.
  bool PasteIntoFolder(const DirEntryRefCountPtr& folder);
  void ViewSelected();
  // Opens the first selected item with the desktop's program; string 51 without a path.
  void OpenWithShell();
  // Moves the selected items to `target` (an index of the list before the move), numbers
  // every item 1..n in the catalog and switches the window to the custom order.
  void ReorderSelection(int target);
  void ComputeSelectionProperties();
  const CSelectionProperties& GetSelectionProperties() const { return selection_; }
  std::int64_t GetSelectionSize() const { return selectionSize_; }
  std::int64_t GetTotalSize() const { return totalSize_; }
  void ComputeTotalSize();
  void ComputeSelectionSize(const CDirRefTable& items);
  bool IsResultsArriving() const { return resultsArriving_; }

  // ---- the window's events
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  // ---- events from the list
  void OnItemActivate() override;
  UINT GetContextMenuId() override { return kFileListMenu; }
  void OnColumnClick(int column) override;
  void StepThumbSize(bool larger) override;
  void OnListFocus() override;
  void OnSelectionChangedDelayed() override;
  void OnHotItemChanged(int oldItem, int newItem) override;

  // ---- drop target: files dropped on a folder item go into it; dropped elsewhere on the
  // list they go into the folder the list shows, when it shows one. The list's own items
  // dragged inside a single folder are reordered instead.
  void OnDragLeave(QWidget* window) override;
  DWORD OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState, POINT point) override;
  int OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point) override;
  int OnDropEx(QWidget* window, const QMimeData* data, DWORD defaultEffect, DWORD offeredEffects,
               POINT point) override;
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) override;
  DirEntryRefCountPtr GetDropTargetItem(const POINT* point, bool highlight);
  // Drags the selection out of the list, with the item's thumbnail as the drag image; a
  // drop inside the list of a single folder reorders.
  void OnBeginDrag(int item) override;
  CMyDropTarget& GetDropTarget() { return dropTarget_; }
  // The insert position an own drag at `point` (list client coordinates) gives, -1 for none.
  int ComputeInsertTarget(POINT point);
  int GetInsertTarget() const { return insertTarget_; }
  // Tests: a drag of the list's own items that started at `start` (the drag source's loop
  // is not run).
  void BeginOwnDragForTesting(POINT start);
  void EndOwnDragForTesting();

  // ---- overlays
  void DrawItemOverlays(int item, QPainter& dc, const RECT& area, bool selected) override;
  bool HitTestOverlay(int item, POINT cellOrigin, POINT point) override;
  // The overlay kind drawn in slot `slot` for the item now; -1 for none.
  int DrawnOverlayKind(int item, int slot);

  // The position in `selection` of the item with the focused item's serial number; 0 when
  // none has it.
  static int IndexOfFocused(const CDirRefTable& selection, const DirEntryRefCountPtr& focused);

 private:
  void AppendItems(const CDirRefTable& batch);
  void RedrawEventItems(const CDirRefTable& items);
  void BeginNewScope();
  CDirRefTable ViewFilterItems();
  void LoadOverlayIcons();
  bool IsOverlayShown(int kind);
  void BuildToolBar();
  // The window the list's commands go to; null without one.
  QWidget* FrameOfHost() const;
  // The index of the folder item under the point; -1 for none.
  int FolderItemAt(const POINT* point);
  void MarkDropTarget(int index);
  QPixmap DragImage(int item);
  // An archive or folder item (a shortcut: its target) browsed into.
  void BrowseInto(const DirEntryRefCountPtr& item);
  bool IsViewable(const DirEntryRefCountPtr& item);

  QPointer<QWidget> area_;
  IFileListArea* areaLayout_ = nullptr;
  QPointer<CFileListCtrl> list_;
  QPointer<ui::ToolBar> toolBar_;
  QPointer<CThumbSizeCtrl> thumbSize_;
  CMyDropTarget dropTarget_;
  CSelectionProperties selection_{1};
  std::int64_t totalSize_ = 0;
  std::int64_t selectionSize_ = 0;
  int dropHighlight_ = -1;  // the item drawn as the drop target
  bool resultsArriving_ = false;
  POINT dragStart_{};
  std::array<QImage, 11> overlayIcons_;
  std::unordered_map<qint64, QPixmap> smallIcons_;  // file-type icons at 16 x 16
  std::array<OverlaySlot, kSlotCount> slots_;
};
