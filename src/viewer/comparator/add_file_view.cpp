/*
 * Shows the comparator's files as a thumbnail list that the user can tag, remove and reorder by
 * dragging. A row is an index into rows_, while a position is a place on screen; PositionOf and
 * RowAt convert between them. items_ runs parallel to rows_ by index, and cache_ is keyed by path.
 * GetItemInfo asks loader_ for a missing thumbnail, and the answer returns as a message to
 * OnThumbLoaded, which stores it or removes the row. Removals and the request to close go to the
 * frame through bar_. Press, drag and paint handlers share pressPoint_ and insertPosition_.
 */
#include "viewer/comparator/add_file_view.h"

#include <QDateTime>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeDatabase>
#include <QPainter>
#include <algorithm>

#include "filelist/drop_source.h"
#include "foundation/util/format_helpers.h"
#include "model/data_manager.h"
#include "model/dir_entries_data_object.h"
#include "model/dir_entry.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/image_clipboard.h"
#include "resources/strings.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "viewer/comparator/compare_list_bar.h"
#include "viewer/comparator/image_comparator.h"
#include "viewer/comparator/mini_viewer.h"

namespace viewer {

namespace {

constexpr UINT kFileMissingString = 23040;
constexpr UINT kRemoveQuestion = 23084;
constexpr UINT kRemoveCaption = 23085;
constexpr std::size_t kMaxCaption = 254;
constexpr std::size_t kMaxTip = 510;
// Lies far outside a real viewport, so NearPress fails against it and a drop with no recorded
// press is not mistaken for a drag released at its start.
const QPoint kNoPress(-100000, -100000);

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Strips spaces but not tabs or line breaks: "  ab " has its first letter at 2 and its last at 3,
// so two characters are kept.
std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The dead zone is a square around the press, edges included, measured on each axis separately.
bool NearPress(const QPoint& point, const QPoint& press) {
  return std::abs(point.x() - press.x()) <= kDragDeadZone &&
         std::abs(point.y() - press.y()) <= kDragDeadZone;
}

}  // namespace

bool IsPlpFile(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder name: in "/a.plp/b" the dot is at 2 and the
  // slash at 6, so the file has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  std::string ext = path.substr(dot + 1, 3);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ext == "plp";
}

// Missing files and folders are refused, and so is everything while there is no plug-in manager. A
// plp file is refused even when a decoder claims it.
bool IsListablePath(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  if (!info.exists() || info.isDir()) return false;
  plugins::PlugInManager* decoders = plugins::Image::GetPlugInManager();
  return decoders && decoders->IsDecoderFile(path) && !IsPlpFile(path);
}

CAddFileView::CAddFileView(CCompareListBar& bar, QWidget* parent)
    : CThumbListView(parent), bar_(bar), pressPoint_(kNoPress) {
  EnableDragAndDrop();
  // paintEvent draws its own insertion mark, so Qt's indicator would be a second one.
  setDropIndicatorShown(false);
}

void CAddFileView::EnableDragAndDrop() {
  setDragEnabled(true);
  setAcceptDrops(true);
  // Qt delivers the drag events of a scrolling view to its viewport, which has an accept flag of
  // its own.
  viewport()->setAcceptDrops(true);
}

CAddFileView::~CAddFileView() {
  cache_.Clear();
}

// Adds the thumbnail message to the entries of ui::Window. GetItemInfo puts this window's handle
// in each request, which is how the answer gets here.
const ui::MessageMap& CAddFileView::BaseMap() {
  static const auto map = ui::MessageMap::For<CAddFileView>(ui::Window::BaseMap())
                              .Message(WM_THUMB_LOADED, &CAddFileView::OnThumbLoaded);
  return map;
}

// ---------------------------------------------------------------- rows

const AddFileItem* CAddFileView::GetRow(int row) const {
  return row >= 0 && row < int(rows_.size()) ? rows_[row].get() : nullptr;
}

// The reference points into the row and dies with it, so copy the path before anything that may
// remove rows. A bad row yields a static empty string.
const std::string& CAddFileView::GetPath(int row) const {
  static const std::string none;
  const AddFileItem* item = GetRow(row);
  return item ? item->path : none;
}

// Unlistable and already listed paths are skipped without notice, and the result is 1 even if
// nothing was added. A negative position, or one past the end, appends.
int CAddFileView::AddFiles(const std::vector<std::string>& paths, bool select, int position) {
  for (const std::string& path : paths) {
    if (!IsListablePath(path)) continue;
    const bool listed =
        std::any_of(rows_.begin(), rows_.end(), [&](const auto& row) { return row->path == path; });
    if (listed) continue;
    const QFileInfo info(QString::fromStdString(path));
    const UINT kind = (info.isSymLink() ? kAddFileIsShortcut : 0) | kAddFileIsFile;
    const int at = position < 0 || position > GetRowCount() ? GetRowCount() : position;
    InsertFile(path, kind, at);
    // Keeps the given order: two files added at position 1 land at 1 and 2. A skipped file does
    // not use up a position.
    if (position >= 0) ++position;
    if (select) {
      // InsertFile puts the new row last in rows_ wherever it appears on screen. With several
      // files the last one added ends up selected.
      SelectItem(int(rows_.size()) - 1);
      scrollTo(currentIndex());
    }
  }
  SetThumbnailSize(GetThumbWidth(), GetThumbHeight(), GetBorder(), true);
  return 1;
}

void CAddFileView::InsertFile(const std::string& path, UINT kind, int position) {
  auto item = std::make_unique<AddFileItem>();
  item->kind = kind;
  item->path = path;
  item->displayName = FileNameOf(path);
  ComputeCaption(*item);
  // New rows come last in the row table; their place in the view is the position.
  rows_.push_back(std::move(item));
  // The row must be in rows_ before the view hears of it, because the view's queries, such as
  // RowText, look it up there.
  InsertRowAt(int(rows_.size()) - 1, position);
}

// items_ and cache_ are left alone, so a file listed again can find its thumbnail by path.
void CAddFileView::RemoveAllItems() {
  if (rows_.empty()) return;
  RemoveAllRows();
  rows_.clear();
}

// The entries must be in the order of rows_, since BeginDragOut and RemoveRowAt use the row number
// as index. The table may be shorter than rows_; both check for that.
void CAddFileView::SetItems(const CDirRefTable& items) {
  items_.assign(items.begin(), items.end());
}

int CAddFileView::IsItemTagged(int row) const {
  const AddFileItem* item = GetRow(row);
  return item && item->tagged ? 1 : 0;
}

// Returns 1 for an invalid row too, so the result does not tell whether a tag was set.
int CAddFileView::SetItemTag(int row, int tag, bool repaint) {
  if (row < 0 || row >= int(rows_.size())) return 1;
  rows_[row]->tagged = tag != 0;
  if (repaint)
    viewport()->update(GetBadgeRect(GetCellRect(row)).adjusted(0, 0, GetBorder(), GetBorder()));
  return 1;
}

void CAddFileView::SelectItem(int row) {
  if (row < 0 || row >= GetRowCount()) return;
  // The model is indexed by position, hence the conversion from the row.
  setCurrentIndex(model()->index(PositionOf(row), 0));
}

// Later rows move down by one: with a, b, c, removing row 0 makes b row 0, so row numbers held
// across this call are stale. The file itself is not deleted here; deleteFile is passed on to the
// frame.
void CAddFileView::RemoveRowAt(int row, bool deleteFile) {
  if (row < 0 || row >= int(rows_.size())) return;
  // Copied because the erase below destroys the row's string, while the cache and the message
  // still need the path.
  const std::string path = rows_[row]->path;
  RemoveRow(row);
  rows_.erase(rows_.begin() + row);
  cache_.Remove(path);
  // The message carries the address of a local string, so the receiver must finish with it before
  // this call returns; a posted message would find it gone.
  bar_.SendToFrame(WM_COMPARE_ITEM_REMOVED, WPARAM(&path), deleteFile ? 1 : 0);
  if (row < int(items_.size())) items_.erase(items_.begin() + row);
}

void CAddFileView::RemoveSelected(bool deleteFile) {
  const int row = GetSelectedRow();
  if (row < 0) return;
  const int position = PositionOf(row);
  setUpdatesEnabled(false);
  RemoveRowAt(row, deleteFile);
  setUpdatesEnabled(true);
  // Selects what moved into the gap, or the new last item: of four items, removing position 3
  // leaves three, and min(3, 2) selects position 2.
  if (GetRowCount() > 0) SelectItem(RowAt(std::min(position, GetRowCount() - 1)));
  viewport()->update();
}

// ---------------------------------------------------------------- visual order

int CAddFileView::GetNextInView(int row) const {
  // With fewer than two rows there is no neighbour to go to. A negative row means no starting
  // point and yields the first item in view.
  if (GetRowCount() < 2) return -1;
  if (row < 0) return RowAt(0);
  const int position = PositionOf(row);
  return position < 0 ? -1 : RowAt(position + 1);
}

int CAddFileView::GetPreviousInView(int row) const {
  if (GetRowCount() < 2 || row < 0) return -1;
  const int position = PositionOf(row);
  return position <= 0 ? -1 : RowAt(position - 1);
}

int CAddFileView::GetLastInView() const {
  return RowAt(GetRowCount() - 1);
}

// ---------------------------------------------------------------- tags

void CAddFileView::TagAll(bool tag) {
  for (int row = 0; row < int(rows_.size()); ++row) SetItemTag(row, tag ? 1 : 0, true);
}

// Leaves exactly one row tagged, then asks the frame to close. It goes by the current index, which
// focusInEvent can set without selecting the row.
void CAddFileView::KeepSelectedAndClose() {
  const int row = currentIndex().isValid() ? RowAt(currentIndex().row()) : -1;
  if (row < 0) return;
  TagAll(false);
  SetItemTag(row, 1, true);
  // Posted, so that the key or mouse handler that led here can return before the frame acts on it.
  bar_.PostToFrame(WM_COMPARE_CLOSE_KEEP_TAGGED);
}

int CAddFileView::OnBadge(const QPoint& point) const {
  if (!AreBadgesShown()) return -1;
  const int row = HitTest(point);
  if (row < 0) return -1;
  const QRect cell = GetCellRect(row);
  // The sensitive square starts at the cell's corner and is larger than the badge: a border of 2
  // adds 7 pixels to kBadgeSize.
  const int side = kBadgeSize + GetBorder() + 5;
  return QRect(cell.topLeft(), QSize(side, side)).contains(point) ? row : -1;
}

// True means the press was used up by the badge; mousePressEvent then keeps it from the base
// class, so it neither selects the row nor starts a drag.
bool CAddFileView::ToggleBadgeAt(const QPoint& point) {
  const int row = OnBadge(point);
  if (row < 0) return false;
  SetItemTag(row, IsItemTagged(row) ? 0 : 1, true);
  return true;
}

CMiniViewerFrame* CAddFileView::OpenMiniViewer() {
  const int row = GetSelectedRow();
  const AddFileItem* item = GetRow(row);
  if (!item || (item->kind & kAddFileIsFolder)) return nullptr;
  auto* frame = new CMiniViewerFrame;
  CImageViewWnd2* image = frame->GetImageWindow();
  image->SetGamma(GetGamma());
  image->AddPath(item->path);
  // The comparator, or the list's own window when it stands alone.
  QWidget* owner = bar_.GetFrame() ? bar_.GetFrame()->GetWidget() : window();
  frame->Open(owner);
  return frame;
}

// ---------------------------------------------------------------- input

void CAddFileView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Kept for AcceptsDrop, which compares the drop point with it.
    pressPoint_ = event->position().toPoint();
    if (ToggleBadgeAt(pressPoint_)) {
      event->accept();
      return;
    }
  }
  CThumbListView::mousePressEvent(event);
}

// Away from a badge, a double click picks the row as the one to keep and closes. On empty space it
// does nothing.
void CAddFileView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // The second press of the double click has toggled the badge again already.
  if (OnBadge(point) >= 0) {
    event->accept();
    return;
  }
  const int row = HitTest(point);
  if (row < 0) return;
  SelectItem(row);
  KeepSelectedAndClose();
}

void CAddFileView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    RemoveSelected(false);
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    KeepSelectedAndClose();
    return;
  }
  // Ctrl+A: a single-selection list keeps its last row selected.
  if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
    if (GetRowCount() > 0) SelectItem(GetLastInView());
    return;
  }
  CThumbListView::keyPressEvent(event);
}

void CAddFileView::focusInEvent(QFocusEvent* event) {
  CThumbListView::focusInEvent(event);
  // NoUpdate makes the first item current without selecting it, so the arrow keys have a place to
  // start from.
  if (GetRowCount() > 0 && !currentIndex().isValid())
    selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void CAddFileView::contextMenuEvent(QContextMenuEvent* event) {
  std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(CMP_LIST_CONTEXT_MENU, 0, nullptr));
  if (!menu) return;
  const int selected = GetSelectedRow();
  // Removal needs a second row, so this menu cannot empty the list.
  const bool several = selected >= 0 && GetRowCount() > 1;
  const auto enable = [&](UINT id, bool on) {
    if (QAction* action = ui::FindMenuItem(menu.get(), id)) action->setEnabled(on);
  };
  enable(CMP_LIST_SEND_TO_ACTIVE, several);
  enable(CMP_LIST_REMOVE_FROM_VIEWER, several);
  enable(CMP_LIST_REMOVE, several);
  enable(CMP_LIST_MINI_VIEWER, GetRowCount() > 0);
  enable(CMP_LIST_TAG, selected >= 0 && !IsItemTagged(selected));
  enable(CMP_LIST_UNTAG, selected >= 0 && IsItemTagged(selected));
  // Taken from the place of the click, not from where the pointer is once the menu closes;
  // RunContextCommand finds the row under it for CMP_LIST_SEND_TO_ACTIVE.
  const QPoint point = viewport()->mapFromGlobal(event->globalPos());
  const UINT id = ui::TrackPopupMenu(menu.get(), event->globalPos(), nullptr, ui::TPM_RETURNCMD);
  if (id) RunContextCommand(id, point);
}

void CAddFileView::RunContextCommand(UINT id, const QPoint& point) {
  const int selected = GetSelectedRow();
  switch (id) {
    case CMP_LIST_SEND_TO_ACTIVE: {
      const int row = HitTest(point);
      if (row < 0) return;
      // A copy, because the message passes its address and the receiver may change the rows
      // meanwhile.
      const std::string path = GetPath(row);
      bar_.SendToFrame(WM_COMPARE_SHOW_PATH, WPARAM(&path), LPARAM(-1));
      return;
    }
    case CMP_LIST_REMOVE_FROM_VIEWER:
      RemoveSelected(false);
      return;
    case CMP_LIST_REMOVE:
      if (ui::MessageBox(this, resources::LoadString(kRemoveQuestion),
                         resources::LoadString(kRemoveCaption),
                         ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES)
        RemoveSelected(true);
      return;
    case CMP_LIST_MINI_VIEWER:
      OpenMiniViewer();
      return;
    case CMP_LIST_TAG:
    case CMP_LIST_UNTAG:
      if (selected >= 0) SetItemTag(selected, id == CMP_LIST_TAG ? 1 : 0, true);
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- drag and drop

DWORD CAddFileView::BeginDragOut() {
  // Stays set until the drag ends. A drop on this same list reaches DropItems while DoDragDrop is
  // still running.
  dragActive_ = true;
  insertPosition_ = -1;
  const int row = GetSelectedRow();
  DWORD effect = 0;
  if (row >= 0 && row < int(items_.size()) && items_[row]) {
    std::string local;
    if (items_[row]->GetLocalPath(local, false, nullptr, 0) && !local.empty()) {
      auto* data = new DirEntriesDataObject;
      if (data->Build(CDirRefTable{items_[row]})) {
        const QPixmap image = viewport()->grab(GetCellRect(row));
        effect = CDropSource(data).DoDragDrop(this, data->GetAllowedEffects(), image);
      } else {
        // A data object that could not be built never reaches CDropSource, so it is freed here;
        // the effect stays 0.
        delete data;
      }
    }
  }
  dragActive_ = false;
  return effect;
}

void CAddFileView::startDrag(Qt::DropActions) {
  BeginDragOut();
}

bool CAddFileView::AcceptsDrop(const QMimeData* data, const QPoint& point) const {
  // Only the program's own items, and not a drag released where it began.
  return dynamic_cast<const DirEntriesDataObject*>(data) != nullptr &&
         !NearPress(point, pressPoint_);
}

// Returns a gap between items, from 0 to the row count. The point itself is tried first, then half
// a grid cell to the right and half a cell up, so that a drop beside or below an item still finds
// it. If all three miss, the gap is the end.
int CAddFileView::InsertionPositionAt(const QPoint& point) const {
  const QSize grid = gridSize().isValid() ? gridSize() : GetCellSize();
  const QPoint tries[] = {point, point + QPoint(grid.width() / 2, 0),
                          point - QPoint(0, grid.height() / 2)};
  for (const QPoint& at : tries) {
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) continue;
    const QRect cell = visualRect(index);
    // The half of the cell decides: for item 2 spanning x 0 to 99 the centre is 49, so x 70 gives
    // gap 3 and x 30 gives gap 2.
    return point.x() > cell.center().x() ? index.row() + 1 : index.row();
  }
  return GetRowCount();
}

bool CAddFileView::DropItems(const QMimeData* data, const QPoint& point) {
  const bool accepted = AcceptsDrop(data, point);
  if (accepted) {
    const auto* own = dynamic_cast<const DirEntriesDataObject*>(data);
    int position = InsertionPositionAt(point);
    for (const DirEntryRefCountPtr& item : own->GetItems()) {
      std::string local;
      if (!item || !item->GetLocalPath(local, false, nullptr, 0)) continue;
      const auto it = std::find_if(rows_.begin(), rows_.end(),
                                   [&](const auto& row) { return row->path == local; });
      // A path that is not listed is passed over: a drop reorders rows and does not add any.
      if (it == rows_.end()) continue;
      const int row = int(it - rows_.begin());
      MoveRowTo(row, position);
      // The next item goes right behind this one, so several dropped items stay together in their
      // order. The position is asked for again because the move may have shifted it.
      position = PositionOf(row) + 1;
    }
  }
  // Reset after a refused drop as well, so that neither the mark nor the old press point outlives
  // the drag.
  pressPoint_ = kNoPress;
  insertPosition_ = -1;
  viewport()->update();
  return accepted;
}

void CAddFileView::dragEnterEvent(QDragEnterEvent* event) {
  // The distance from the press is not tested here, since a drag starts close to it, and Qt sends
  // no move events to a widget that ignored the enter event.
  if (dynamic_cast<const DirEntriesDataObject*>(event->mimeData())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void CAddFileView::dragMoveEvent(QDragMoveEvent* event) {
  const QPoint point = event->position().toPoint();
  if (!AcceptsDrop(event->mimeData(), point)) {
    if (insertPosition_ != -1) viewport()->update();
    insertPosition_ = -1;
    event->ignore();
    return;
  }
  const int position = InsertionPositionAt(point);
  // Moves within the same gap cause no repaint.
  if (position != insertPosition_) {
    insertPosition_ = position;
    viewport()->update();
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
}

void CAddFileView::dragLeaveEvent(QDragLeaveEvent* event) {
  insertPosition_ = -1;
  viewport()->update();
  event->accept();
}

void CAddFileView::dropEvent(QDropEvent* event) {
  if (DropItems(event->mimeData(), event->position().toPoint())) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void CAddFileView::paintEvent(QPaintEvent* event) {
  CThumbListView::paintEvent(event);
  // Drawn after the base class so that the mark lies over the cells; -1 means there is no drop
  // target.
  if (insertPosition_ < 0 || GetRowCount() == 0) return;
  const bool afterLast = insertPosition_ >= GetRowCount();
  const QRect cell = GetCellRect(RowAt(afterLast ? GetRowCount() - 1 : insertPosition_));
  // The gap after the last item has no cell of its own, so the last cell's right edge serves.
  // QRect::right() is the last pixel inside: a cell from 0 with width 100 gives 99, so x is 100
  // and the bar covers 99 and 100.
  const int x = afterLast ? cell.right() + 1 : cell.left();
  QPainter painter(viewport());
  const QColor red(255, 0, 0);
  painter.fillRect(QRect(x - 1, cell.top(), 2, cell.height()), red);
  painter.fillRect(QRect(x - 2, cell.top() - 2, 4, 2), red);
  painter.fillRect(QRect(x - 2, cell.bottom() + 1, 4, 2), red);
}

// ---------------------------------------------------------------- cells

void CAddFileView::SetViewMode(int mode) {
  // Changing the mode empties the list, so the caller has to add the files again.
  setUpdatesEnabled(false);
  RemoveAllItems();
  CThumbListView::SetViewMode(mode);
  // A static icon view takes no drops; this one reorders its rows by its own drags.
  EnableDragAndDrop();
  setUpdatesEnabled(true);
}

void CAddFileView::ComputeCaption(AddFileItem& item) {
  // Set before the early returns, so that a file without metadata counts as done and GetItemInfo
  // does not look it up again on each call.
  item.captionLoaded = true;
  item.caption.clear();
  const CompareTextSettings& s = GetSettings();
  if (!s.showMetadata || s.metadataTemplate.empty() || !hub_) return;
  DirEntryRefCountPtr entry = hub_->LookupItem(item.path);
  if (!entry) return;
  std::string text = Trimmed(ExpandItemMetadata(*entry, s, hub_, " "));
  if (text.size() > kMaxCaption) text.resize(kMaxCaption);
  item.caption = std::move(text);
}

QString CAddFileView::RowText(int row) const {
  const AddFileItem* item = GetRow(row);
  if (!item) return {};
  // The name stands in for a missing caption even when names are switched off, so the row is not
  // left blank.
  if (item->caption.empty()) return QString::fromStdString(item->displayName);
  if (!GetSettings().showName) return QString::fromStdString(item->caption);
  return QString::fromStdString(item->displayName + "\n" + item->caption);
}

QString CAddFileView::RowTip(int row) const {
  const AddFileItem* item = GetRow(row);
  if (!item) return {};
  std::string tip = item->path;
  const ThumbResult* entry = nullptr;
  // Until the image is in the cache the tip is the path alone. A null entry, which marks a pending
  // request, counts as not there.
  if (cache_.Lookup(item->path, &entry) && entry && entry->image) {
    const QFileInfo info(QString::fromStdString(item->path));
    plugins::Image& image = *entry->image;
    tip += "\n" + foundation::FormatFileSize(info.exists() ? info.size() : 0);
    tip += "\n" + plugins::FormatImageDescription("", image.GetFormatId(), image.GetWidth(),
                                                  image.GetHeight(), image.GetBitsPerPixel(),
                                                  image.GetPageCount(), false, false, true);
    tip += "\n" + (info.exists() ? info.lastModified().toString(Qt::TextDate).toStdString()
                                 : resources::LoadString(kFileMissingString));
  }
  if (tip.size() > kMaxTip) tip.resize(kMaxTip);
  return QString::fromStdString(tip);
}

// info.flags works both ways: the caller sets what it wants, and the bits of what cannot be
// supplied are cleared. The result is 0 for an invalid row and otherwise 1, even if all the flags
// were cleared.
int CAddFileView::GetItemInfo(ThumbItemInfo& info) {
  if (info.row < 0 || info.row >= int(rows_.size())) return 0;
  AddFileItem& item = *rows_[info.row];
  if (!(item.kind & kAddFileIsFile)) {
    info.flags = 0;
    return 1;
  }
  info.tagged = item.tagged ? 1 : 0;
  const QFileInfo file(QString::fromStdString(item.path));
  if ((info.flags & kThumbInfoSize) && !item.sizeLoaded) {
    // Marked even when the file is missing, so the disk is read once per row and a size of 0 is
    // kept. Date and type work the same way.
    item.sizeLoaded = true;
    item.size = file.exists() ? std::uint64_t(file.size()) : 0;
  }
  info.fileSize = item.size;
  if ((info.flags & kThumbInfoDate) && !item.timeLoaded) {
    item.timeLoaded = true;
    item.time = file.exists() ? file.lastModified().toSecsSinceEpoch() : 0;
  }
  if (info.flags & kThumbInfoDate) {
    info.date = QDateTime::fromSecsSinceEpoch(item.time).toString(Qt::TextDate).toStdString();
    // A text of 40 characters or more is withheld by clearing its flag, not cut; the type below
    // has a limit of 80.
    if (info.date.size() >= 40) info.flags &= ~kThumbInfoDate;
  }
  if ((info.flags & kThumbInfoType) && !item.typeLoaded) {
    item.typeLoaded = true;
    static const QMimeDatabase types;
    item.typeName =
        types.mimeTypeForFile(QString::fromStdString(item.path)).comment().toStdString();
  }
  info.type = item.typeName;
  if (info.type.size() >= 80) info.flags &= ~kThumbInfoType;
  if (info.flags & kThumbInfoCaption) {
    if (!item.captionLoaded) ComputeCaption(item);
    info.caption = item.caption;
  }
  if (info.flags & (kThumbInfoThumbnail | kThumbInfoDimensions)) {
    const ThumbResult* entry = nullptr;
    // The cache has three states: no entry means not requested, a null entry means requested and
    // pending, and a result with a thumbnail can be shown.
    if (cache_.Lookup(item.path, &entry)) {
      if (entry && entry->thumbnail) {
        // Borrowed from the cache: the pointer is good until the entry is replaced or removed.
        info.thumbnail = entry->thumbnail.get();
        info.imageWidth = entry->image ? entry->image->GetWidth() : 0;
        info.imageHeight = entry->image ? entry->image->GetHeight() : 0;
        info.imageBits = entry->image ? entry->image->GetBitsPerPixel() : 0;
      } else {
        info.flags &= ~(kThumbInfoThumbnail | kThumbInfoDimensions);
      }
    } else {
      info.flags &= ~(kThumbInfoThumbnail | kThumbInfoDimensions);
      if (loader_ && info.width > 0 && info.height > 0) {
        // The null entry marks the request as under way; without it each further query before the
        // answer would queue the same file again.
        cache_.Put(item.path, nullptr);
        ThumbRequest request;
        request.image = std::make_unique<plugins::Image>(item.path.c_str());
        request.width = info.width;
        request.height = info.height;
        request.bitsPerPixel = 24;
        request.gamma = GetGamma();
        request.window = GetSafeHwnd();
        // The answer is matched by path, since row numbers may change before it arrives.
        request.tag.path = item.path;
        loader_->Request(std::move(request));
      }
    }
  }
  return 1;
}

LRESULT CAddFileView::OnThumbLoaded(WPARAM, LPARAM lParam) {
  // Takes ownership of the posted result at once, so it is freed on whichever path returns.
  std::unique_ptr<ThumbResult> result(reinterpret_cast<ThumbResult*>(lParam));
  if (!result) return 0;
  // Copied before result is moved into the cache, which would leave nothing to read the path from.
  const std::string path = result->tag.path;
  const auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](const auto& row) { return row->path == path; });
  const int row = it == rows_.end() ? -1 : int(it - rows_.begin());
  if (result->thumbnail) {
    // Replaces the pending null entry. The result is stored even if the row has gone, and then
    // nothing needs repainting.
    cache_.Put(path, std::move(result));
    if (row >= 0) viewport()->update(GetCellRect(row));
    return 0;
  }
  // The row is found by its path: rows removed since the request leave it another index.
  if (row >= 0) RemoveRowAt(row, false);
  return 0;
}

void CAddFileView::ApplySettings(const CompareTextSettings& settings) {
  // A copy, because the base class call below replaces the settings that the comparison still
  // needs.
  const CompareTextSettings before = GetSettings();
  if (settings == before) return;
  CThumbListView::ApplySettings(settings);
  // Captions come from hub_ alone, so without it there is nothing to rebuild.
  if (settings.showMetadata && hub_ &&
      (settings.metadataTemplate != before.metadataTemplate ||
       settings.includeFieldNames != before.includeFieldNames ||
       settings.showName != before.showName))
    RebuildTexts();
  SetThumbnailSize(GetThumbWidth(), GetThumbHeight(), GetBorder(), true);
  viewport()->update();
}

void CAddFileView::RebuildTexts() {
  for (int row = 0; row < int(rows_.size()); ++row) {
    ComputeCaption(*rows_[row]);
    // The caption has to be stored first, as RowText reads it when the view asks for the row
    // again.
    RowChanged(row);
  }
}

}  // namespace viewer
