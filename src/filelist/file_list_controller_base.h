#pragma once
// The model-and-policy half of every thumbnail list: it holds the items the list shows, in
// display order, and feeds the list's own thumbnail fetch thread.
//
// The fetch thread shares ThumbFetchState with its controller (the item table with its list
// lock, the request queue, the decode flag, the list window): the thread holds its own
// reference, so nothing it touches goes away under it. The controller's destructor stops
// the thread, cancelling a decode in flight through its progress callback, and joins it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/settings/options.h"
#include "filelist/drop_target_handler.h"
#include "filelist/thumbnail_interface.h"
#include "filelist/thumbnail_request.h"
#include "model/dir_entry.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

class CDBNotificationHandlers;
class CMetadataManager;
class DataManager;
class DirEntriesDataObject;
class IBrowser;
class MetadataValue;
class QMenu;
class QPixmap;
namespace ui {
class ListCtrl;
}  // namespace ui

// Posted by the fetch thread to the list window for each thumbnail newly stored in the
// cache; lParam is the item's serial number.
inline constexpr UINT WM_THUMBNAIL_READY = platform::WM_APP + 3;

// Sent by a list controller to the dialog that owns its list when the list's selection
// changed (both parameters 0).
inline constexpr UINT WM_FILELIST_SELCHANGED = platform::WM_USER + 50;

// What the controller and its fetch thread share.
class ThumbFetchState {
 public:
  // Walk directions of FetchRange.
  static constexpr int kAscending = 1;
  static constexpr int kDescending = 2;

  ThumbFetchState(DataManager* hub, app::COptions::Handle<app::CThumbnailOptions> options)
      : hub_(hub), thumbOptions_(std::move(options)) {}

  // The item at a list index, counted, or null for an index outside the table, looked up
  // under the list lock so that a table changing on the window thread never hands out a
  // dangling item.
  DirEntryRefCountPtr ItemAt(int index);
  int ItemCount();
  void SetItems(CDirRefTable items);
  // The table itself, for a caller that holds the list lock.
  const CDirRefTable& ItemsLocked() const { return items_; }

  // Asks the cache for the thumbnails of start..end (either order, `direction` says which
  // way). 1 the range is done, 2 a newer request is waiting, 0 the walk must end (quit, or
  // the list shrank below the index in hand).
  int FetchRange(int start, int end, int direction, int width, int height);
  // Walks one request: the visible range, then the wide band ahead in the scroll
  // direction, then the narrow band behind it.
  void WalkRequest(ThumbnailRequest request, int scrollDirection, int width, int height);
  // The thumbnail cell size the thread asks for: the small size while the list decodes.
  SIZE ThumbSize(bool small) const;

  ThumbnailRequestQueue queue;
  std::recursive_mutex listLock;  // the list lock: the item table and the first visible index
  int firstVisible = 0;
  std::atomic<int> decodeFlag{1};
  std::atomic<HWND> listWindow{nullptr};
  std::atomic<DWORD> threadId{0};

 private:
  DataManager* hub_;
  app::COptions::Handle<app::CThumbnailOptions> thumbOptions_;
  CDirRefTable items_;
};

// The fetch thread's function; `state` is a heap std::shared_ptr<ThumbFetchState> that the
// thread takes over.
int ThumbFetcherThreadFunc(void* state);

// A date range of the selective-browsing pane, both ends included.
struct FileListDateRange {
  FILETIME start{};
  FILETIME end{};
};

// The model-and-policy half of a thumbnail list. The list control holds no items: it asks
// its controller for every count, text, state and thumbnail through the operations below
// and through IThumbnailInterface. Subclasses give each list its behaviour; the drop-target
// operations left pure here are theirs.
class CFileListControllerBase : public CMyDropTargetHandler, public IThumbnailInterface {
 public:
  // The window's list: the hub, options and notification handlers are the host's. Starts
  // the fetch thread.
  explicit CFileListControllerBase(IBrowser* host, int listKind = 0);
  // A list without a host window; `options` may be null (the thread then asks for 100 x 75
  // cells, and every option reads its default).
  CFileListControllerBase(DataManager* hub, app::COptions* options, int listKind = 0);
  // Stops and joins the fetch thread before the item table goes.
  ~CFileListControllerBase() override;

  // ---- drop target: the subclass's
  void OnDragLeave(QWidget* window) override = 0;
  DWORD OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState,
                   POINT point) override = 0;
  int OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point) override = 0;
  int OnDropEx(QWidget* window, const QMimeData* data, DWORD defaultEffect, DWORD offeredEffects,
               POINT point) override = 0;
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) override = 0;

  // ---- what the list asks about items (an index outside the table answers 0, false or an
  // empty text)
  virtual app::COptions* GetOptions() { return options_; }
  // All items, or only those that are not folders (archives count as files).
  virtual int GetItemCount(bool all);
  virtual bool GetItemColumnText(int item, int column, std::string& text);
  virtual bool GetItemFieldText(int item, int group, int tag, std::string& text);
  virtual bool IsItemFolder(int item);  // archives count as folders
  virtual bool IsItemArchive(int item);
  // An archive item whose file opens as an archive folder (browsed into like a folder).
  static bool IsBrowsableArchive(const DirEntryRefCountPtr& entry);
  virtual bool IsItemImage(int item);
  virtual bool IsItemShortcut(int item);
  virtual bool ItemExists(int item);
  virtual bool GetItemDisplayName(int item, std::string& text);
  // The item's own path (a shortcut's, not its target's).
  virtual bool GetItemPath(int item, std::string& text);
  virtual std::int64_t GetItemSize(int item);
  // The last-scan date the item's catalog record holds in memory; never loaded.
  virtual std::uint64_t GetItemScanDate(int item);
  // The item's file-type tint; 0 when none.
  virtual COLORREF GetItemTypeColor(int item);
  virtual bool CanRenameItem(int item);
  // Renames the file through the hub's file operations; the folder's answer (0 done).
  virtual int RenameItem(int item, const std::string& newName);
  virtual void StepThumbSize(bool /*larger*/) {}
  // The lines of the item's info tip joined by line feeds; false when there is none.
  virtual bool GetInfoTipText(int item, std::string& text);

  // ---- events from the list
  virtual void OnListKeyDown(int /*key*/, UINT /*flags*/) {}
  // True when the click was handled.
  virtual bool OnListClick(int /*item*/, const RECT& /*cell*/, POINT /*point*/) { return false; }
  virtual void OnListFocus() {}
  virtual void OnSelectionChangedDelayed() {}
  virtual void OnHotItemChanged(int /*oldItem*/, int /*newItem*/) {}
  virtual bool FindItemIndexById(std::int32_t serial, int& index);
  virtual void OnItemActivate() {}
  virtual void OnBeginDrag(int item) = 0;
  // The file list's menu resource: the header's menu is its sub-menu 4, and the browser's
  // list takes its item menus from it too.
  static constexpr UINT kFileListMenu = 410;
  // x, y in list client coordinates.
  virtual void ShowContextMenu(int x, int y);
  // The menu asked for by Shift+F10: F10 is down while it is chosen, so Shift does not
  // count as the modifier that swaps the two menus.
  void ShowKeyboardContextMenu(int x, int y);
  // The menu resource of the items' context menu; 0 for none.
  virtual UINT GetContextMenuId() { return 0; }
  virtual void ReloadKeepSelection();
  virtual void ReloadKeepFocus();

  // ---- layout and columns
  // 0 left, 1 right, 2 centre.
  virtual int GetColumnFormat(int column);
  virtual bool GetColumnTitle(int column, std::string& text);
  virtual bool IsThumbnailsView();
  virtual bool IsDetailsView();
  virtual bool IsTilesView();
  virtual bool IsThumbsDetailsView();
  virtual bool IsCustomDrawnView();
  virtual bool IsFilmstripMode();
  // 0 thumbnails, 1 details, 2 list, 3 icons, 4 tiles, 5 thumbnails with details.
  virtual int GetViewMode();
  virtual int GetColumnCount();
  virtual int GetColumnWidth(int column);
  virtual void SetColumnWidth(int column, int width);
  virtual bool GetSortColumn(int& column);
  virtual std::vector<int> GetColumnOrder();
  virtual void SetColumnOrder(const std::vector<int>& order);
  virtual bool IsHotTracking();
  virtual void SortByColumn(int column);
  virtual SIZE GetThumbSpacing();
  virtual SIZE GetThumbSize();
  virtual bool IsSortReversed();
  virtual void SetSortReversed(bool reversed);
  virtual bool IsFullRowSelect();
  virtual bool IsGridShown();
  virtual bool AreInfoTipsShown();
  virtual int GetHighlightStyle();
  virtual bool IsColumnAutoWidth();
  virtual bool IsSortColumnHighlighted();
  virtual double GetDisplayGamma();
  virtual int GetPreviewDelay();
  virtual bool IsClickToRename();
  virtual bool IsEditingLabel();
  virtual void OnColumnClick(int /*column*/) {}
  // Under the list lock: the list's idle step (SetIdleStep).
  virtual void ProcessPendingInput();
  virtual void OnListKillFocus() {}

  // ---- thumbnail fetching
  virtual int GetTopIndex();
  virtual int GetFirstVisibleIndex(bool refresh);
  // Posts the page from the first visible item, then the same page one item longer, so an
  // unchanged page is still walked once more.
  virtual void RequestVisibleThumbnails();
  virtual void QueueThumbnailRequest(int first, int last, int perRow, int rowsPerPage);
  virtual void CancelThumbnailRequests();
  virtual void OnItemPairHook(int /*item*/, int /*other*/) {}
  virtual void OnItemHook(int /*item*/) {}

  // ---- IThumbnailInterface
  bool HasCaptionLines() override { return true; }
  bool HasOverlays() override;
  bool IsShortcutOverlayShown() override { return true; }
  int GetThumbCaptionLineCount(int entry) override;
  bool GetThumbCaptionField(int item, int entry, std::string& text) override;
  int GetThumbCaptionEntryCount() override;
  int GetThumbCaptionLineTotal() override;
  int GetTileLineCount(int entry) override;
  bool GetTileField(int item, int entry, std::string& text) override;
  int GetTileEntryCount() override;
  int GetItemIconIndex(int item) override;
  QIcon GetItemIcon(int item, bool large) override;
  imaging::SharedDib* GetItemThumbnail(int item, bool flag) override;
  imaging::SharedDib* QueryItemThumbnail(int item, bool flag) override;
  bool AreLabelsShown() override;
  bool IsDropShadowShown() override;
  bool IsThumbBorderShown() override;
  bool IsOuterBorderShown() override;
  int GetListKind() override { return listKind_; }
  SIZE GetItemImageSize(int item) override;
  COLORREF GetBackgroundColor() override;
  COLORREF GetFocusRectColor(int item) override;
  COLORREF GetThumbnailColor() override;
  COLORREF GetInfoTextColor() override;
  COLORREF GetLabelTextColor() override;
  bool IsHighQualityScaling() override;
  void DrawItemOverlays(int item, QPainter& dc, const RECT& area, bool selected) override = 0;
  bool HitTestOverlay(int item, POINT cellOrigin, POINT point) override = 0;

  // ---- the list
  // `window` is the handle the fetch thread posts WM_THUMBNAIL_READY to.
  void SetListCtrl(ui::ListCtrl* list, HWND window);
  ui::ListCtrl* GetListCtrl() const { return list_; }
  HWND GetListWindow() const { return fetch_->listWindow.load(); }
  IBrowser* GetHost() const { return host_; }
  DataManager* GetDataManager() const { return hub_; }
  CDBNotificationHandlers* GetNotificationHandlers() const { return handlers_; }
  // The list control's idle step (delayed selection notice, type-ahead), run by
  // ProcessPendingInput under the list lock.
  void SetIdleStep(std::function<void()> step) { idleStep_ = std::move(step); }
  // The lock over the item table and the first visible index; the fetch thread takes it.
  std::recursive_mutex& GetListLock() { return fetch_->listLock; }

  // ---- the items, changed on the window thread only (each change under the list lock)
  // Makes the table the list's items; the list is not told (the caller reloads it).
  void StoreItems(CDirRefTable items);
  // Appends the items (an item held already comes again) and shows them, the focus kept.
  void AddItemsAndReload(const CDirRefTable& items);
  CDirRefTable GetItems();
  // Copies the items into `out`, replacing what it held; answers `out`.
  CDirRefTable& GetItems(CDirRefTable& out);
  // A list that reorders takes the table's items after its own; any other list shows
  // exactly them. Then the list is reloaded, keeping its focus.
  void SetItems(const CDirRefTable& items);
  void ClearItems();
  // Null for an index outside the table.
  DirEntryRefCountPtr GetItem(int index) const { return fetch_->ItemAt(index); }
  // Maps every item's serial number to its index; called before the list shows a change.
  void RebuildIdMap();

  // Set while missing thumbnails are decoded by the fetch thread (at the small size); the
  // browser's own list clears it and leaves files not yet catalogued to its cataloguing.
  void SetDecodeFlag(bool decode) { fetch_->decodeFlag.store(decode ? 1 : 0); }
  bool GetDecodeFlag() const { return fetch_->decodeFlag.load() != 0; }
  void SetFullPathsInTips(bool on) { fullPathsInTips_ = on; }
  void SetSortColumnWithheld(bool on) { sortColumnWithheld_ = on; }
  bool IsSortColumnWithheld() const { return sortColumnWithheld_; }
  bool IsCustomSortActive();

  // ---- a list in the user's own order (the creation tools' image lists, the selection
  // dialog's chosen items): its own items are dragged to new places, image files dropped into
  // it at the insertion mark, and SetItems appends. Off by default.
  void SetReorderable(bool on) { reorderable_ = on; }
  bool IsReorderable() const { return reorderable_; }
  bool IsFirstItemSelected();
  bool IsLastItemSelected();
  // The selection one place towards the start (`up`) or the end: before the item ahead of
  // the first selected one, or after the item behind the last.
  void MoveSelection(bool up);
  // The selected items, in their order, as one block before the item that stands at
  // `target` now (the count: at the end); they stay selected and the focused one keeps the
  // focus (without one, the first moved item takes it).
  void MoveSelectedItemsTo(int target);
  // Takes the selected items out, the last first; the focus stays at its index.
  void RemoveSelectedItems();
  // Where a drop at the point (list coordinates) inserts: before the item hit, or after it
  // beyond its middle (across in the icon views, down in the list and details views); left of
  // an item or above a row, the item there; elsewhere the end.
  int InsertionIndexAt(POINT point);
  // The drag of this list's own items: Begin before the drag loop, End after it, which moves
  // the selection to where the drop on this list marked (tests run the two around their own
  // drag events).
  void BeginOwnDragForTesting();
  void EndOwnDragForTesting();
  int GetDropIndex() const { return insertTarget_; }
  int GetInsertMarkIndex() const { return insertDrawn_; }

  // ---- selection
  // The selected items in index order (under the list lock); their count.
  int GetSelection(CDirRefTable& out);
  int GetSelectedCount();
  DirEntryRefCountPtr GetFocusedItem();
  int GetFirstSelectedIndex();  // -1 when none
  // Every item, or the selection.
  int GetItemsOrSelection(CDirRefTable& out, bool all);
  void SelectAll();
  void SelectAllFiles();   // exactly the items that are not folders
  void SelectAllImages();  // exactly the images
  void SelectNone();
  void InvertSelection();
  // Exactly the items of the rating; -1 the unrated ones. The first match is scrolled into
  // view.
  void SelectByRating(int rating);
  void SelectNext();
  void SelectPrevious();
  bool IsFirstFocused();
  bool IsLastFocused();
  // Selects the items of the serial numbers (only them); the first found gets the focus.
  void SelectItemsById(const std::vector<std::int32_t>& serials);
  // The serial numbers of the selected items, in list order.
  std::vector<std::int32_t> GetSelectedSerials() const;
  // Exactly the items whose catalog folder is the folder item's.
  void SelectItemsOfFolder(const DirEntryRefCountPtr& folder);
  // Exactly the items whose calendar date lies in the range.
  void SelectItemsInDateRange(const FileListDateRange& range);
  // Exactly the items the catalog finds in the categories. Flags as the catalog's search (2
  // subcategories too, 4 every category, 8 items without a category) plus 0x200, the image
  // well's items; with neither of the last two an empty category list selects nothing.
  static constexpr int kSelectUncategorized = 0x8;
  static constexpr int kSelectImageWell = 0x200;
  void SelectItemsInCategories(const std::vector<std::int64_t>& categoryIds, int flags);

  // ---- commands
  // Handler of WM_THUMBNAIL_READY: redraws the item of the serial when it is shown.
  void RedrawItem(std::int32_t serial);
  void SetEmptyTextId(UINT stringId);
  UINT GetEmptyTextId() const { return emptyTextId_; }
  void SetFocusToList();
  void AutoSizeColumns();
  // Stores the list header's column order in the options.
  void SaveColumnOrder();
  // Draws (or erases) the red insert mark before the item `index`; the item count puts it
  // after the last item.
  void DrawInsertMark(int index, bool erase);
  // The rectangles of the insert mark before `index` (the count: after the last item) for
  // an item rectangle `r` of the list's view; none for an index that names no item.
  static std::vector<RECT> ComputeInsertMark(int index, int count, int view, const RECT& r,
                                             int spacingX);
  // Paints the insert mark drawn now (the list's overlay painting calls it).
  void PaintInsertMark(QPainter& painter) const;
  const std::vector<RECT>& GetInsertMark() const { return insertMarks_; }
  // Deletes the items through their folder; the folder's answer (0 done, -1 failed).
  int DeleteItems(const CDirRefTable& items);
  // Tells the thread to end and waits up to `timeoutMs`; true when it has ended (or none
  // runs).
  bool StopThumbnailThread(int timeoutMs);
  DWORD GetFetchThreadId() const { return fetch_->threadId.load(); }
  ThumbnailRequestQueue& GetRequestQueue() { return fetch_->queue; }
  int FetchThumbnailRange(int start, int end, int direction, int width, int height) {
    return fetch_->FetchRange(start, end, direction, width, height);
  }

  // The sub-menu of the own context menu: 2 with nothing selected; with one item, the item
  // under the point decides (folder 1, not an image 3, image or none 0); with several, 1
  // when any is a folder, else 3 when any is not an image, else 0.
  int ChooseContextSubMenu(const std::vector<int>& selected, int hitItem);
  // Whether the desktop's menu of applications replaces the own menu: a modifier (Shift
  // without F10, or Ctrl) inverts the option.
  static bool UsesApplicationMenu(bool shiftDown, bool f10Down, bool ctrlDown,
                                  bool applicationMenuAsDefault);
  // The menu of the applications that open every one of the files (their common MIME
  // type); each action launches its application with the files. Null when none is known.
  static QMenu* BuildApplicationMenu(const std::vector<std::string>& paths, QWidget* parent);

 protected:
  // Items per row and whole rows per page of the list's current layout; 1 and 1 without a
  // list.
  virtual void GetListLayout(int& perRow, int& rowsPerPage);
  // One field of the item as the list shows it, from what the item holds in memory.
  virtual bool ReadItemField(const DirEntryRefCountPtr& item, int group, int tag,
                             MetadataValue& out);
  // Whether the host browses exactly one folder (tips then give names, not paths).
  virtual bool BrowsesOneFolder();
  // The catalog's answer for SelectItemsInCategories: one flag per item.
  virtual bool FindItemsInCategories(const CDirRefTable& items, std::vector<std::int32_t>& flags,
                                     const std::vector<std::int64_t>& categoryIds, int matchMode);
  // The key state of the moment (Shift, Ctrl, F10 for the context menu and deleting).
  virtual bool IsShiftDown();
  virtual bool IsControlDown();
  virtual bool IsF10Down() { return f10Down_; }
  // Reloads the list from the item table, focusing `focus` (-1: none).
  virtual void ReloadList(int focus);
  // Selects exactly the items `match` accepts; the first match is scrolled into view.
  void SelectMatching(const std::function<bool(const DirEntryRefCountPtr&)>& match);
  // Selects exactly the indexes flagged; the first is scrolled into view (and focused).
  void SelectExactly(const std::vector<bool>& flags, bool focusFirst);
  // The drag data of the selection; null when nothing is selected or it cannot be built.
  // A started drag hands it to the drag loop, which owns it from then on.
  DirEntriesDataObject* NewSelectionDragData();
  // The item's thumbnail fitted into a square of `size`; null when it has none.
  QPixmap ThumbnailDragImage(int item, int size);
  // The thumbnail size of the options (`small`: the basket's), or the defaults' without
  // options.
  SIZE OptionsThumbSize(bool small);
  // The items were reordered, added or taken out through the operations above.
  virtual void OnItemsChanged() {}

  // ---- a reorderable list's drop target and drag source, for the subclasses' handlers
  // Files that are all images: the link effect with the insertion mark at the point; else
  // none (also for a list that does not reorder).
  DWORD ReorderDragOver(const QMimeData* data, POINT point);
  void ReorderDragLeave(QWidget* window);
  // The list's own drag marks its target and leaves the move to EndOwnDragForTesting;
  // dropped image files are inserted at the mark, in order. 1 when the drop was taken.
  int ReorderDrop(QWidget* window, const QMimeData* data);
  // Runs the drag loop of the selection from the list, `item` giving the drag image.
  void RunOwnDrag(int item, int imageSize);
  // The dropped paths as items; false when one is not an image or names nothing.
  bool ReadDroppedImages(const QMimeData* data, CDirRefTable& items);
  void EraseInsertMark();

  bool f10Down_ = false;
  int insertTarget_ = -1;
  int insertDrawn_ = -1;
  int ownDrag_ = 0;

 private:
  void Init(int listKind);
  void StoreDefaultColumns();
  void StartFetchThread();
  // The metadata field (group, tag) of entry `i` of a column or line list of the file-list
  // options, read by the list's two getters; (-1, -1) when the entry has none.
  using FieldGetter = void (app::CFileListOptions::*)(int, int*) const;
  std::pair<int, int> ReadListField(int i, FieldGetter groupOf, FieldGetter tagOf);
  // The text of that field of `item` for entry `i` of a caption or tile line list; false
  // when the entry names no field.
  bool GetLineFieldText(int item, int i, FieldGetter groupOf, FieldGetter tagOf, std::string& text);
  // The number of entries of a line list (none below 0).
  int GetLineEntryCount(int (app::CFileListOptions::*count)() const);
  // The item's thumbnail by the cache look-up `mode`, as the thumbnail options ask for
  // folders and embedded thumbnails; null when there is none.
  imaging::SharedDib* LookUpThumbnail(int item, int mode);

 protected:
  // The window's metadata manager; a window without one (its catalog did not open) gets a
  // manager of its own, whose fields, names and defaults stand without a catalog.
  CMetadataManager* Metadata();

 private:
  std::unique_ptr<CMetadataManager> ownMetadata_;
  std::vector<RECT> insertMarks_;
  CDropData reorderDrop_;
  bool reorderable_ = false;

  std::shared_ptr<ThumbFetchState> fetch_;
  ui::ListCtrl* list_ = nullptr;
  IBrowser* host_ = nullptr;
  DataManager* hub_ = nullptr;
  CDBNotificationHandlers* handlers_ = nullptr;
  app::COptions* options_ = nullptr;
  // Each listed serial with the list index of its last row, sorted by serial: 8 bytes a row
  // where a hash map took about 40, a third of a gigabyte at a million rows.
  std::vector<std::pair<std::int32_t, std::int32_t>> idMap_;
  std::function<void()> idleStep_;
  int listKind_ = 0;
  bool fullPathsInTips_ = false;
  bool sortColumnWithheld_ = false;
  UINT emptyTextId_ = 0;
  DWORD thread_ = 0;
};
