#pragma once
// CAddFileView: the comparator's list of compared pictures, a thumbnail list (CThumbListView)
// whose row i is item i of the comparator's item table. The user walks it, tags the pictures
// to keep, reorders them by dragging, drags one out to other programs, removes rows and
// sends a row to the active pane; every removal goes to the comparator (through the list
// bar) by the row's path, and the item at the same index leaves both tables.
#include <QPoint>
#include <memory>
#include <string>
#include <vector>

#include "model/item_fwd.h"
#include "viewer/comparator/thumb_cache.h"
#include "viewer/comparator/thumb_list_view.h"

class DataManager;
class QMimeData;

namespace viewer {

class CCompareListBar;
class CMiniViewerFrame;

// Kinds of a row.
inline constexpr UINT kAddFileIsFile = 1;
inline constexpr UINT kAddFileIsFolder = 2;
inline constexpr UINT kAddFileIsShortcut = 4;

// A drop within this many pixels (each way) of where the drag started moves nothing.
inline constexpr int kDragDeadZone = 25;

// Context commands of the list.
inline constexpr UINT CMP_LIST_CONTEXT_MENU = 23023;
inline constexpr UINT CMP_LIST_TAG = 23037;
inline constexpr UINT CMP_LIST_UNTAG = 23036;
inline constexpr UINT CMP_LIST_MINI_VIEWER = 23066;
inline constexpr UINT CMP_LIST_REMOVE_FROM_VIEWER = 23067;
inline constexpr UINT CMP_LIST_SEND_TO_ACTIVE = 23083;
inline constexpr UINT CMP_LIST_REMOVE = 23086;

// One row.
struct AddFileItem {
  UINT kind = 0;
  bool sizeLoaded = false, timeLoaded = false, typeLoaded = false, captionLoaded = false;
  bool tagged = false;
  // 64 bits: pictures of 4 GiB and more show their real size.
  std::uint64_t size = 0;
  std::int64_t time = 0;
  std::string path;
  std::string displayName;
  std::string typeName;
  std::string caption;
};

// Whether the comparator lists a path: an existing file a decoder reads, not a "plp" file.
// The comparator drops every item this refuses before it fills the list, so the two tables
// stay index-aligned.
bool IsListablePath(const std::string& path);
// A path whose extension (after the last dot) begins with "plp", without case.
bool IsPlpFile(const std::string& path);

class CAddFileView : public CThumbListView {
 public:
  CAddFileView(CCompareListBar& bar, QWidget* parent);
  ~CAddFileView() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  // ---- what the comparator calls
  // Adds the listable paths not listed yet, in order, at `position` (-1 = the end).
  int AddFiles(const std::vector<std::string>& paths, bool select, int position);
  void RemoveAllItems();
  void SetItems(const CDirRefTable& items);
  const CDirRefTable& GetItems() const { return items_; }
  int IsItemTagged(int row) const;
  int SetItemTag(int row, int tag, bool repaint);
  void SelectItem(int row);
  void RemoveSelected(bool deleteFile);
  int GetNextInView(int row) const;
  int GetPreviousInView(int row) const;
  int GetLastInView() const;
  void SetDataManager(DataManager* hub) { hub_ = hub; }
  void SetLoader(CThumbLoader* loader) { loader_ = loader; }
  CThumbCache& GetCache() { return cache_; }
  const std::string& GetPath(int row) const;
  const AddFileItem* GetRow(int row) const;

  // ---- the user's actions
  void TagAll(bool tag);
  // Tags the selected row alone and asks the comparator to keep it and close.
  void KeepSelectedAndClose();
  // Opens the mini viewer on the selected row's picture, the owner window disabled while it
  // is open; none opens without a selected picture.
  CMiniViewerFrame* OpenMiniViewer();
  void RunContextCommand(UINT id, const QPoint& viewportPoint);

  // ---- drag and drop (viewport coordinates)
  // The visual position a drop at the point goes to (GetRowCount() = after the last).
  int InsertionPositionAt(const QPoint& point) const;
  // Moves the rows of the program's own dragged items to the drop point; false (nothing
  // moved) for data of other programs or a drop near where the drag started.
  bool DropItems(const QMimeData* data, const QPoint& point);
  bool AcceptsDrop(const QMimeData* data, const QPoint& point) const;
  // Drags the selected row's item out; the effect of the drop.
  DWORD BeginDragOut();

  // ---- CThumbListView
  void SetViewMode(int mode) override;
  int GetItemInfo(ThumbItemInfo& info) override;
  void ApplySettings(const CompareTextSettings& settings) override;
  QString RowText(int row) const override;
  QString RowTip(int row) const override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void startDrag(Qt::DropActions actions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void EnableDragAndDrop();
  void InsertFile(const std::string& path, UINT kind, int position);
  void RemoveRowAt(int row, bool deleteFile);
  void ComputeCaption(AddFileItem& item);
  void RebuildTexts();
  // The row whose badge holds the point; -1 when none.
  int OnBadge(const QPoint& point) const;
  // A click on a badge toggles the tag: true when the point was on one.
  bool ToggleBadgeAt(const QPoint& point);
  LRESULT OnThumbLoaded(WPARAM, LPARAM result);

  CCompareListBar& bar_;
  std::vector<std::unique_ptr<AddFileItem>> rows_;
  CDirRefTable items_;
  CThumbCache cache_;
  CThumbLoader* loader_ = nullptr;
  DataManager* hub_ = nullptr;
  QPoint pressPoint_;
  bool dragActive_ = false;
  int insertPosition_ = -1;
};

}  // namespace viewer
