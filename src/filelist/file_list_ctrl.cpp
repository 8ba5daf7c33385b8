/*
 * Shows a controller's items in a virtual list, which knows their number and asks the controller
 * for text, icons and column settings when the view notifies it. Create comes first: it sets the
 * controller and, through OnCreate, the fonts, painter, image lists and header that later calls
 * use. A change of view mode sizes the cells first and then attaches the image lists. User
 * actions, column widths and column order travel back to the controller. Notifications and timers
 * without a handler of their own go to route tables shared by all lists.
 */
#include "filelist/file_list_ctrl.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QResizeEvent>
#include <algorithm>
#include <map>

#include "filelist/file_list_controller_base.h"
#include "foundation/controls/snake_ctrl.h"
#include "foundation/util/window_helpers.h"
#include "resources/icons.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/wait_cursor.h"

namespace {

// The table is built on first use, so a route can be added even while other global objects are
// still being constructed.
std::map<int, CFileListCtrl::NotifyRoute>& NotifyRoutes() {
  static std::map<int, CFileListCtrl::NotifyRoute> routes;
  return routes;
}

// Built on first use like the notification table, and likewise shared by every list in the
// process.
std::map<UINT, CFileListCtrl::TimerRoute>& TimerRoutes() {
  static std::map<UINT, CFileListCtrl::TimerRoute> routes;
  return routes;
}

// The header's sort arrows and the items' shortcut arrow, where the program's own artwork
// has not registered them.
void RegisterListIcons() {
  // The initialiser runs once per process, at the creation of the first list; later lists skip it.
  static const bool once = [] {
    if (!resources::FindIcon(CFileListCtrl::kSortAscendingIcon))
      resources::RegisterIcon(CFileListCtrl::kSortAscendingIcon,
                              {"pan-up-symbolic", "▲", 0x00606060});
    if (!resources::FindIcon(CFileListCtrl::kSortReversedIcon))
      resources::RegisterIcon(CFileListCtrl::kSortReversedIcon,
                              {"pan-down-symbolic", "▼", 0x00606060});
    if (!resources::FindIcon(CFileListCtrl::kOverlayIcon))
      resources::RegisterIcon(CFileListCtrl::kOverlayIcon,
                              {"emblem-symbolic-link", "↗", 0x00404040});
    return true;
  }();
  (void)once;
}

// The longest column title the sizing reads, as the list's title buffer holds it.
constexpr int kTitleChars = 199;

}  // namespace

// Cuts an icon rectangle down to the cell drawn in it, splitting the height evenly but not the
// width.
RECT CFileListCtrl::ShrinkToCell(RECT icon, SIZE cell) {
  const LONG ex = ((icon.right - icon.left) - cell.cx) / 2;
  const LONG ey = ((icon.bottom - icon.top) - cell.cy) / 2;
  // A quarter of the spare width goes to the left and three quarters to the right. With an icon
  // from 0 to 140 and a cell of 100, ex is 20, so left becomes 10 and right 110.
  icon.left += ex - ex / 2;
  icon.right -= ex + ex / 2;
  icon.top += ey;
  icon.bottom -= ey;
  return icon;
}

CFileListCtrl::CFileListCtrl(QWidget* parent) : ui::ListCtrl(parent), ui::Window(this) {}

CFileListCtrl::~CFileListCtrl() {
  // The image lists attached to the view come from viewModes_, so OnDestroy detaches them before
  // the table is released.
  OnDestroy();
  viewModes_.reset();
}

// One route per code: a later one replaces the earlier. Notify looks here only for codes its
// switch does not handle, so a route for a code such as NM_CLICK is not reached.
bool CFileListCtrl::RouteNotify(int code, NotifyRoute route) {
  NotifyRoutes()[code] = route;
  return true;
}

// OnTimer keeps the busy timer for itself, so a route under that id is not called.
bool CFileListCtrl::RouteTimer(UINT id, TimerRoute route) {
  TimerRoutes()[id] = route;
  return true;
}

// ---------------------------------------------------------------- creation

bool CFileListCtrl::Create(QWidget* parent, UINT id, CFileListControllerBase* controller,
                           bool clientEdge) {
  // A second call on a living list is refused and changes nothing. After OnDestroy the list can be
  // created again.
  if (!controller || created_) return false;
  controller_ = controller;
  if (parent) setParent(parent);
  SetDlgCtrlID(id);
  // With owner data the view stores no item text; it asks through LVN_GETDISPINFO.
  SetOwnerData(true);
  SetStyle(ui::LVS_SHOWSELALWAYS | (controller_->IsClickToRename() ? ui::LVS_EDITLABELS : 0));
  setFrameShape(clientEdge ? QFrame::StyledPanel : QFrame::NoFrame);
  SetView(ui::LVS_ICON);
  // This builds the mode table and the header. ApplyViewMode finds no entry without the table, and
  // the column order below needs the columns to be there.
  OnCreate();
  ApplyViewMode();
  if (controller_->GetColumnCount() > 0) SetColumnOrder(controller_->GetColumnOrder());
  DWORD ex = GetExtendedStyle() | ui::LVS_EX_INFOTIP | ui::LVS_EX_HEADERDRAGDROP;
  if (controller_->IsGridShown()) ex |= ui::LVS_EX_GRIDLINES;
  if (controller_->IsFullRowSelect()) ex |= ui::LVS_EX_FULLROWSELECT;
  SetExtendedStyle(ex);
  // The controller learns of the list only after the view and its header are set up, and only if
  // it does not hold this list already.
  if (controller_->GetListCtrl() != this) controller_->SetListCtrl(this, GetSafeHwnd());
  show();
  return true;
}

void CFileListCtrl::OnCreate() {
  created_ = true;
  MakeFonts();
  RegisterListIcons();
  viewModes_ = std::make_unique<ViewModeTable>();
  overlayImages_.RemoveAll();
  overlayImages_.Add(ui::LoadIcon(kOverlayIcon));
  // The painter takes the font heights, so MakeFonts must have run. It also gets a pointer to the
  // overlay images, which have to stay alive as long as it draws with them.
  painter_.Init(controller_, captionHeight_, captionFont_, listHeight_, listFont_,
                controller_->GetDisplayGamma(), &overlayImages_);
  // Cell sizes come from the painter and are stored in the mode table, so both must be ready by
  // now.
  RebuildCellImageList();
  BuildHeader();
}

// QFontInfo gives the pixel size in use even for a font set in points, where QFont itself answers
// -1. Labels of 12 pixels give captions of 13; without a positive size the captions keep the label
// font.
void CFileListCtrl::MakeFonts() {
  listFont_ = font();
  captionFont_ = font();
  // The caption lines read one pixel larger than the labels.
  const int pixels = QFontInfo(listFont_).pixelSize();
  if (pixels > 0) captionFont_.setPixelSize(pixels + 1);
  listHeight_ = QFontMetrics(listFont_).height();
  captionHeight_ = QFontMetrics(captionFont_).height();
}

void CFileListCtrl::OnDestroy() {
  // Makes a repeated call harmless, such as the destructor's after an earlier one.
  if (!created_) return;
  created_ = false;
  KillTimer(kBusyTimer);
  // The order is read from the header and handed to the controller, so this comes before the
  // controller lets go of the list.
  SaveColumnOrder();
  // The controller may have been given another list by now; that link must stay.
  if (controller_ && controller_->GetListCtrl() == this) controller_->SetListCtrl(nullptr, nullptr);
  SetHeaderImageList(nullptr);
  SetImageList(nullptr, ui::LVSIL_NORMAL);
  SetImageList(nullptr, ui::LVSIL_SMALL);
}

// ---------------------------------------------------------------- items

void CFileListCtrl::SetRedraw(bool on) {
  // Calls nest. ReloadItems counts to 1, SyncItemCount inside it to 2 and the column sizing to 3;
  // painting resumes only when the last of them brings the count back to 0. Every call with false
  // therefore needs one with true, on each way out.
  redrawOff_ += on ? -1 : 1;
  // A surplus call to turn drawing on is dropped, so that it cannot cancel a later call to turn it
  // off.
  if (redrawOff_ < 0) redrawOff_ = 0;
  viewport()->setUpdatesEnabled(redrawOff_ == 0);
  if (redrawOff_ == 0) viewport()->update();
}

bool CFileListCtrl::ReloadItems(int focusIndex) {
  SetRedraw(false);
  // Going through zero makes SyncItemCount treat every item as new, so the shortcut overlays are
  // set again for the whole list.
  SetItemCount(0);
  controller_->RebuildIdMap();
  SyncItemCount();
  const int count = controller_->GetItemCount(true);
  if (count > 0) {
    // The wanted focus is brought into range: index 12 in a list of 5 becomes 4. An empty list
    // gets no focus. The item is focused but not selected.
    const int focus = std::clamp(focusIndex, 0, count - 1);
    SetItemState(focus, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
    EnsureVisible(focus, false);
  }
  SetRedraw(true);
  return true;
}

bool CFileListCtrl::SyncItemCount() {
  SetRedraw(false);
  // The old count must be read before it is replaced, as it marks where the new items begin.
  // Growing from 100 to 130 sets overlays for 100 to 129; a list that shrinks sets none.
  const int old = GetItemCount();
  const int count = std::max(0, controller_->GetItemCount(true));
  SetItemCount(count);
  if (controller_->IsShortcutOverlayShown()) {
    for (int i = old; i < count; ++i)
      if (controller_->IsItemShortcut(i))
        SetItemState(i, ui::INDEXTOOVERLAYMASK(kShortcutOverlay), ui::LVIS_OVERLAYMASK);
  }
  if (controller_->IsColumnAutoWidth()) AutoSizeAllColumns();
  SetRedraw(true);
  return true;
}

bool CFileListCtrl::ClearItemStates(UINT mask, bool visibleOnly) {
  const int count = GetItemCount();
  if (!visibleOnly) {
    // Index -1 addresses all items at once.
    SetItemState(-1, 0, mask);
    return true;
  }
  const int first = std::max(0, controller_->GetFirstVisibleIndex(true));
  // Covers the visible page and two more rows. With 4 items per row and 5 rows that is 28 items,
  // so from index 40 it runs to 67, or to 49 in a list of 50. The wide type keeps the product from
  // overflowing an int.
  const long long span =
      (static_cast<long long>(std::max(rowsPerPage_, 1)) + 2) * std::max(itemsPerRow_, 1);
  const int last = int(std::min<long long>(count - 1, first + span - 1));
  for (int i = first; i <= last; ++i) SetItemState(i, 0, mask);
  return true;
}

// ---------------------------------------------------------------- view modes

bool CFileListCtrl::IsDrawnMode() const {
  return controller_ && (controller_->IsThumbnailsView() || controller_->IsTilesView() ||
                         controller_->IsThumbsDetailsView());
}

// Tiles and thumbnails with details have their own measure; any other mode is measured as plain
// thumbnails, so the result means little in views that are not drawn.
SIZE CFileListCtrl::GetCellSize() {
  const SIZE thumb = controller_->GetThumbSize();
  const int mode = controller_->IsTilesView()           ? ThumbnailPainter::kTiles
                   : controller_->IsThumbsDetailsView() ? ThumbnailPainter::kThumbsDetailsCell
                                                        : ThumbnailPainter::kThumbnails;
  return painter_.GetItemSize(thumb.cx, thumb.cy, mode);
}

void CFileListCtrl::SetImageLists(const ViewModeEntry& entry) {
  SetImageList(entry.normal, ui::LVSIL_NORMAL);
  SetImageList(entry.small, ui::LVSIL_SMALL);
}

void CFileListCtrl::RebuildCellImageList() {
  if (!viewModes_) return;
  const int mode = controller_->GetViewMode();
  if (IsDrawnMode()) {
    viewModes_->SetCellSize(mode, GetCellSize());
    // The list view measures its items by the list it holds: tell it the size changed.
    if (ui::ImageList* cells = viewModes_->GetCellList(mode)) {
      // Only a cell list that is attached at the moment is set again. Attaching the lists of a new
      // mode is left to SetImageLists.
      if (GetImageList(ui::LVSIL_NORMAL) == cells) SetImageList(cells, ui::LVSIL_NORMAL);
      if (GetImageList(ui::LVSIL_SMALL) == cells) SetImageList(cells, ui::LVSIL_SMALL);
    }
  }
  RecomputeLayoutMetrics();
}

// Works out how many items fit a row and how many rows a page, which ClearItemStates and the
// thumbnail requests rely on. It has to run again after a change of viewport, cell size or mode.
void CFileListCtrl::RecomputeLayoutMetrics() {
  SIZE step{};
  if (IsDrawnMode()) {
    const SIZE cell = GetCellSize();
    const SIZE spacing = controller_->GetThumbSpacing();
    step = {cell.cx + spacing.cx, cell.cy + spacing.cy};
  } else if (GetItemCount() > 0) {
    // Views that are not drawn are measured by their first item, so an empty list has no step and
    // falls back to 1 by 1.
    const RECT bounds = GetItemRect(0, ui::LVIR_BOUNDS);
    step = {bounds.right - bounds.left, bounds.bottom - bounds.top};
  }
  if (step.cx <= 0 || step.cy <= 0) {
    itemsPerRow_ = rowsPerPage_ = 1;
    return;
  }
  const QRect view = viewport()->rect();
  const bool rows = controller_->IsDetailsView() || controller_->IsThumbsDetailsView();
  // Only whole cells count: a view of 1000 by 600 with a step of 150 by 180 gives 6 per row and 3
  // rows. Views with rows hold one item per row at any width, and neither number drops below 1.
  itemsPerRow_ = rows ? 1 : std::max(1, int(view.width() / step.cx));
  rowsPerPage_ = std::max(1, int(view.height() / step.cy));
}

void CFileListCtrl::UpdateIconSpacing() {
  if (controller_->IsThumbnailsView() || controller_->IsTilesView()) {
    const SIZE cell = GetCellSize();
    const SIZE spacing = controller_->GetThumbSpacing();
    SetIconSpacing(cell.cx + spacing.cx, cell.cy + spacing.cy);
  } else {
    SetIconSpacing(0, 0);  // the list view's own spacing
  }
}

void CFileListCtrl::ApplyBackground() {
  const int mode = controller_->GetViewMode();
  // Thumbnails with details is also a drawn view, yet it takes the window colour like the plain
  // lists.
  SetBkColor(mode == kViewThumbnails || mode == kViewTiles ? controller_->GetBackgroundColor()
                                                           : ui::GetSysColor(ui::COLOR_WINDOW));
}

// The lighter switch: it renews cell sizes, spacing and image lists but leaves the list style,
// background and header alone, which ApplyViewMode sets as well.
void CFileListCtrl::SwitchViewMode() {
  layoutSwitch_ = true;
  const ViewModeEntry* entry = viewModes_ ? viewModes_->Find(controller_->GetViewMode()) : nullptr;
  if (entry) {
    RebuildCellImageList();
    UpdateIconSpacing();
    SetImageLists(*entry);
    if (controller_->IsThumbsDetailsView()) {
      controller_->ReloadKeepSelection();
      const LONG cellWidth = GetCellSize().cx;
      if (ui::ListCtrl::GetColumnCount() > 0 && ui::ListCtrl::GetColumnWidth(0) < cellWidth) {
        // The first column must hold the whole cell: a cell of 200 widens a narrower column to
        // 225. The controller gets the same width, so that a header built again from the options
        // keeps it.
        ui::ListCtrl::SetColumnWidth(0, int(cellWidth) + 25);
        controller_->SetColumnWidth(0, int(cellWidth) + 25);
      }
    }
  }
  layoutSwitch_ = false;
}

void CFileListCtrl::ApplyViewMode() {
  // The cells are sized before their image list is attached below, since the view measures its
  // items by that list.
  RebuildCellImageList();
  const ViewModeEntry* entry = viewModes_ ? viewModes_->Find(controller_->GetViewMode()) : nullptr;
  // A mode without an entry keeps the present style and lists, and nothing is reloaded.
  if (!entry) {
    layoutSwitch_ = false;
    return;
  }
  SetView(entry->style);
  UpdateIconSpacing();
  SetImageLists(*entry);
  ApplyBackground();
  if (controller_->IsGridShown()) {
    const DWORD ex = GetExtendedStyle();
    // The grid is taken away only for thumbnails with details and put back for the other modes.
    SetExtendedStyle(controller_->IsThumbsDetailsView() ? ex & ~ui::LVS_EX_GRIDLINES
                                                        : ex | ui::LVS_EX_GRIDLINES);
  }
  UpdateHeader(false);
  // Counted again because the style, spacing and header set above can change both the item size
  // and the viewport.
  RecomputeLayoutMetrics();
  layoutSwitch_ = false;
  // The reload comes last, when style, images and page size already belong to the new mode.
  controller_->ReloadKeepSelection();
}

void CFileListCtrl::ApplyOptions() {
  const bool click = controller_->IsClickToRename();
  if (click)
    ModifyStyle(0, ui::LVS_EDITLABELS);
  else
    ModifyStyle(ui::LVS_EDITLABELS, 0);
  // The painter gets the new gamma before the view is applied and its items are loaded again.
  painter_.SetGamma(controller_->GetDisplayGamma());
  ApplyViewMode();
}

// ---------------------------------------------------------------- columns

void CFileListCtrl::InsertControllerColumns() {
  const int columns = controller_->GetColumnCount();
  for (int i = 0; i < columns; ++i) {
    std::string title;
    // A column whose title cannot be read is still inserted, with an empty title, so that
    // positions here match the controller's.
    controller_->GetColumnTitle(i, title);
    InsertColumn(i, title, controller_->GetColumnFormat(i) | ui::LVCFMT_BITMAP_ON_RIGHT,
                 controller_->GetColumnWidth(i));
  }
}

void CFileListCtrl::BuildHeader() {
  headerImages_.RemoveAll();
  // The order matters: UpdateHeader picks image 0 for ascending and 1 for reversed.
  headerImages_.Add(ui::LoadIcon(kSortAscendingIcon));
  headerImages_.Add(ui::LoadIcon(kSortReversedIcon));
  SetHeaderImageList(&headerImages_);
  InsertControllerColumns();
  UpdateHeader(false);
}

// With rebuild set, the columns are dropped and inserted again, as needed when the set of columns
// changes. Otherwise only alignment and sort arrow are refreshed.
void CFileListCtrl::UpdateHeader(bool rebuild) {
  SetHeaderImageList(&headerImages_);
  if (rebuild) {
    while (ui::ListCtrl::GetColumnCount() > 0) DeleteColumn(0);
    InsertControllerColumns();
  }
  int sortColumn = -1;
  // A custom sort follows no column, so no arrow is shown while one is active.
  const bool sorted = controller_->GetSortColumn(sortColumn) && !controller_->IsCustomSortActive();
  const int image = controller_->IsSortReversed() ? 1 : 0;
  // The options may hold more or fewer columns than the header does at the moment; only those
  // present in both are touched.
  const int columns = std::min(controller_->GetColumnCount(), ui::ListCtrl::GetColumnCount());
  for (int i = 0; i < columns; ++i) {
    int format = controller_->GetColumnFormat(i);
    if (sorted && i == sortColumn)
      format |= ui::LVCFMT_IMAGE | ui::LVCFMT_BITMAP_ON_RIGHT;
    else
      format &= ~ui::LVCFMT_IMAGE;
    // Every column gets the image number, but only the sort column has the format flag that shows
    // it.
    SetColumnImage(i, image);
    SetColumnFormat(i, format);
  }
}

void CFileListCtrl::SaveColumnOrder() {
  if (!controller_) return;
  const int columns = controller_->GetColumnCount();
  if (columns <= 0) return;
  std::vector<int> order = GetColumnOrder();
  if (int(order.size()) != columns) return;  // the header was never built
  controller_->SetColumnOrder(order);
}

// Finds the widest of title and cell texts by measuring every item, so the time grows with the
// list. The result goes to the view alone; storing it in the options is left to the caller.
void CFileListCtrl::AutoSizeColumn(int column) {
  const bool details = controller_->IsDetailsView();
  const bool thumbsDetails = controller_->IsThumbsDetailsView();
  if (column < 0 || column >= ui::ListCtrl::GetColumnCount() || !(details || thumbsDetails)) return;
  const QFontMetrics fm(font());
  const QString title =
      QString::fromStdString(ui::ListCtrl::GetColumnTitle(column)).left(kTitleChars);
  int width = fm.horizontalAdvance(title);
  // Leaves room for the sort arrow beside the title.
  if (GetColumnFormat(column) & ui::LVCFMT_IMAGE) width += 30;
  const int cellWidth = column == 0 && thumbsDetails ? int(GetCellSize().cx) : -1;
  const int count = GetItemCount();
  std::string text;
  for (int i = 0; i < count; ++i) {
    text.clear();
    if (!controller_->GetItemColumnText(i, column, text)) text.clear();
    const int textWidth = text.empty() ? 0 : fm.horizontalAdvance(QString::fromStdString(text));
    width = std::max(width, textWidth);
    // In thumbnails with details the first column holds the cell beside the text, so the widths
    // add up: a text of 120 and a cell of 200 need 320, and the margin below makes it 345.
    if (cellWidth >= 0) width = std::max(width, textWidth + cellWidth);
  }
  ui::ListCtrl::SetColumnWidth(column, width + 25);
}

void CFileListCtrl::AutoSizeAllColumns() {
  if (!controller_->IsDetailsView() && !controller_->IsThumbsDetailsView()) return;
  ui::WaitCursor wait;
  SetRedraw(false);
  const int columns = controller_->GetColumnCount();
  // The count is the controller's; AutoSizeColumn passes over any column the header does not have.
  for (int i = 0; i < columns; ++i) AutoSizeColumn(i);
  SetRedraw(true);
}

// ---------------------------------------------------------------- busy indicator

void CFileListCtrl::PlaceBusy() {
  if (!busy_) return;
  const QRect client = contentsRect();
  const QHeaderView* header = GetHeaderCtrl();
  // A visible header covers the top of the list, so the indicator goes just below it.
  const int top = header && header->isVisible() ? header->geometry().bottom() + 1 : client.top();
  busy_->setGeometry(client.left() + (client.width() - kBusyWidth) / 2, top + kBusyGap, kBusyWidth,
                     kBusyHeight);
}

void CFileListCtrl::ShowBusy(bool show) {
  if (!show) {
    if (busy_) busy_->hide();
    KillTimer(kBusyTimer);
    return;
  }
  if (!busy_) {
    // Created at the first use and then kept. The list is its parent, so Qt deletes it along with
    // the list.
    busy_ = new foundation::CEZSnakeCtrl(this);
    ui::SetControlId(busy_, kBusyId);
    const COLORREF highlight = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
    busy_->SetBkColor(ui::GetSysColor(ui::COLOR_BTNFACE));
    busy_->SetColors(foundation::LightenColor(highlight, 0.5), highlight);
    busy_->SetMax(kBusyWidth);
  }
  // Placed at every showing, because resizeEvent moves the indicator only while it is visible.
  PlaceBusy();
  busy_->show();
  busy_->raise();
  busy_->Reset();
  // Each tick reaches OnTimer, which moves the indicator one step; hiding it stops the timer.
  SetTimer(kBusyTimer, kBusyStepMs);
}

// ---------------------------------------------------------------- geometry

RECT CFileListCtrl::GetThumbCellRect(int item) {
  const RECT icon = GetItemRect(item, ui::LVIR_ICON);
  // In this view the icon rectangle is used as the cell, with nothing cut off.
  if (controller_->IsThumbsDetailsView()) return icon;
  return ShrinkToCell(icon, GetCellSize());
}

RECT CFileListCtrl::GetTextAreaRect() {
  const SIZE thumb = controller_->GetThumbSize();
  return painter_.GetTextAreaRect(
      thumb.cx, thumb.cy,
      controller_->IsTilesView() ? ThumbnailPainter::kTiles : ThumbnailPainter::kThumbnails);
}

bool CFileListCtrl::IsItemVisible(int item) const {
  const RECT r = GetItemRect(item, ui::LVIR_BOUNDS);
  // The right and bottom of a RECT lie just outside it, while QRect includes both corner points,
  // hence the -1. An item that ends exactly at the top edge is therefore not visible, and one that
  // is partly in view is.
  return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1))
      .intersects(viewport()->rect());
}

// ---------------------------------------------------------------- messages

const ui::MessageMap& CFileListCtrl::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CFileListCtrl>(ui::Window::BaseMap())
                              .Message(WM_RELOAD_ITEMS, &CFileListCtrl::OnReloadItems)
                              .Message(WM_THUMBNAIL_READY, &CFileListCtrl::OnThumbnailReady)
                              .Timer(&CFileListCtrl::OnTimer);
  return map;
}

LRESULT CFileListCtrl::OnReloadItems(WPARAM, LPARAM) {
  ReloadItems(0);
  return 0;
}

LRESULT CFileListCtrl::OnThumbnailReady(WPARAM, LPARAM itemId) {
  if (controller_) controller_->RedrawItem(std::int32_t(itemId));
  return 0;
}

void CFileListCtrl::OnTimer(UINT id) {
  if (id == kBusyTimer) {
    if (busy_) busy_->Step();
    return;
  }
  const auto route = TimerRoutes().find(id);
  // A timer id without a route is ignored.
  if (route != TimerRoutes().end()) (this->*route->second)(id);
}

void CFileListCtrl::resizeEvent(QResizeEvent* e) {
  ui::ListCtrl::resizeEvent(e);
  if (busy_ && busy_->isVisible()) PlaceBusy();
  viewport()->update();
  // Qt can resize the widget before Create or after OnDestroy, when there is no layout to measure.
  if (controller_ && created_) RecomputeLayoutMetrics();
}

void CFileListCtrl::contextMenuEvent(QContextMenuEvent* e) {
  if (!controller_) return;
  // The controller tells the header from the items by the point, so it gets the list's own
  // coordinates, not the viewport's (the header lies above the viewport).
  const QPoint client = mapFromGlobal(e->globalPos());
  controller_->ShowContextMenu(client.x(), client.y());
  e->accept();
}

// Takes the context menu request before the base class sees it, and returns true so that it goes
// no further.
bool CFileListCtrl::event(QEvent* e) {
  if (e->type() != QEvent::ContextMenu) return ui::ListCtrl::event(e);
  contextMenuEvent(static_cast<QContextMenuEvent*>(e));
  return true;
}

void CFileListCtrl::changeEvent(QEvent* e) {
  ui::ListCtrl::changeEvent(e);
  if ((e->type() == QEvent::PaletteChange || e->type() == QEvent::ApplicationPaletteChange) &&
      controller_ && created_) {
    // The background may be a system colour, so it is read again when the palette changes.
    ApplyBackground();
    viewport()->update();
  }
}

LRESULT CFileListCtrl::Notify(int code, ui::NotifyHeader& header) {
  // Notifications sent while the list is being set up or after it was taken down have nothing to
  // act on.
  if (!controller_ || !created_) return 0;
  switch (code) {
    case ui::NM_CLICK:
      return 0;
    case ui::NM_DBLCLK:
    case ui::NM_RETURN:
      controller_->OnItemActivate();
      return 0;
    case ui::NM_SETFOCUS:
      controller_->OnListFocus();
      return 0;
    case ui::NM_KILLFOCUS:
      controller_->OnListKillFocus();
      return 0;
    case ui::LVN_GETDISPINFO:
      OnGetDispInfo(static_cast<ui::LVDISPINFO&>(header));
      return 0;
    case ui::LVN_GETINFOTIP:
      OnGetInfoTip(static_cast<ui::NMLVGETINFOTIP&>(header));
      return 0;
    case ui::LVN_BEGINDRAG:
    case ui::LVN_BEGINRDRAG:
      controller_->OnBeginDrag(static_cast<ui::NMLISTVIEW&>(header).iItem);
      return 0;
    case ui::LVN_COLUMNCLICK:
      controller_->OnColumnClick(static_cast<ui::NMLISTVIEW&>(header).iSubItem);
      return 0;
    case ui::LVN_ITEMCHANGED:
      OnItemChanged(static_cast<ui::NMLISTVIEW&>(header));
      return 0;
    case ui::LVN_ODCACHEHINT:
      OnCacheHint(static_cast<ui::NMLVCACHEHINT&>(header));
      return 0;
    case ui::HDN_ENDTRACK:
      OnHeaderEndTrack(static_cast<ui::NMHEADER&>(header));
      return 0;
    case ui::HDN_DIVIDERDBLCLICK:
      OnDividerDoubleClick(static_cast<ui::NMHEADER&>(header));
      return 1;
    default:
      break;
  }
  // Reached only by codes without a case above; a code with no route either is answered with 0.
  const auto route = NotifyRoutes().find(code);
  if (route != NotifyRoutes().end()) return (this->*route->second)(code, header);
  return 0;
}

void CFileListCtrl::OnGetDispInfo(ui::LVDISPINFO& info) {
  const int item = info.iItem;
  // Thumbnails and tiles get no text here, since their lines come through the caption and tile
  // look-ups instead. Elsewhere a value that cannot be read clears the text, so nothing old is
  // shown.
  if ((info.mask & ui::LVIF_TEXT) && !controller_->IsThumbnailsView() &&
      !controller_->IsTilesView()) {
    if (info.iSubItem >= 0 && info.iSubItem < controller_->GetColumnCount()) {
      if (!controller_->GetItemColumnText(item, info.iSubItem, info.text)) info.text.clear();
    }
  }
  if (info.mask & ui::LVIF_IMAGE) {
    const bool shortcut =
        controller_->IsItemShortcut(item) && controller_->IsShortcutOverlayShown();
    // The mask says which state bits the answer covers. The old overlay bits are cleared before
    // the new ones go in, so an item that is no shortcut loses the arrow.
    info.stateMask |= ui::LVIS_OVERLAYMASK;
    info.state = (info.state & ~ui::LVIS_OVERLAYMASK) |
                 (shortcut ? ui::INDEXTOOVERLAYMASK(kShortcutOverlay) : 0);
    // -1 means no icon, because the drawn cell takes its place in thumbnails with details.
    info.iImage = controller_->IsThumbsDetailsView() ? -1 : controller_->GetItemIconIndex(item);
  }
}

void CFileListCtrl::OnGetInfoTip(ui::NMLVGETINFOTIP& tip) {
  if (!controller_->AreInfoTipsShown()) return;
  std::string text;
  controller_->GetInfoTipText(tip.iItem, text);
  tip.text = std::move(text);
}

void CFileListCtrl::OnItemChanged(const ui::NMLISTVIEW& change) {
  constexpr UINT kWatched = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
  // Index -1 stands for a change to all items and counts without further tests. Otherwise the XOR
  // leaves the bits that differ, so an item whose selection and focus stay the same sets nothing,
  // and neither does a change while the list is hidden. Only a flag is raised here, so many
  // changes in a row amount to one pending selection.
  if (change.iItem == -1 ||
      ((change.uChanged & ui::LVIF_STATE) &&
       ((change.uOldState ^ change.uNewState) & kWatched) != 0 && isVisible()))
    selectionPending_ = true;
}

void CFileListCtrl::OnCacheHint(const ui::NMLVCACHEHINT& hint) {
  if (!IsDrawnMode()) return;
  // The view scrolled: the list's first visible index moves with it, so that the window's
  // cataloguing goes to the rows now in view next instead of reaching them in its own order,
  // and the cells in view are asked for first.
  controller_->GetFirstVisibleIndex(true);
  // The row and page sizes come from RecomputeLayoutMetrics, so they have to match the current
  // mode and viewport.
  controller_->QueueThumbnailRequest(hint.iFrom, hint.iTo, itemsPerRow_, rowsPerPage_);
}

void CFileListCtrl::OnHeaderEndTrack(const ui::NMHEADER& track) {
  // A negative width carries no new size and is not stored.
  if (track.width < 0) return;
  controller_->SetColumnWidth(track.iItem, track.width);
  viewport()->update();
}

void CFileListCtrl::OnDividerDoubleClick(const ui::NMHEADER& divider) {
  // The first column of this view needs room for the cell as well as the text, which
  // AutoSizeColumn adds.
  if (divider.iItem == 0 && controller_->IsThumbsDetailsView())
    AutoSizeColumn(0);
  else
    ui::ListCtrl::SetColumnWidth(divider.iItem, ui::LVSCW_AUTOSIZE);
  const int columns = ui::ListCtrl::GetColumnCount();
  // Every width is written back, not just the one changed, so the options match the header as it
  // now stands.
  for (int i = 0; i < columns; ++i) controller_->SetColumnWidth(i, ui::ListCtrl::GetColumnWidth(i));
}
