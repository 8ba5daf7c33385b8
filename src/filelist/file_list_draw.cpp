// The drawing side of the file list: its answers to the list view's custom-draw stages (the
// painter draws thumbnails and tiles whole and the thumbnail column of thumbnails+details
// rows; details rows get their colours here), the immediate repaint of one cell when its
// thumbnail arrives, and the text of an empty list.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/controls/snake_ctrl.h"
#include "foundation/controls/theme.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/messages.h"

namespace {

RECT Offset(RECT r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

}  // namespace

// ---------------------------------------------------------------- colour rules

COLORREF CFileListCtrl::TypeColorBackground(COLORREF window, COLORREF typeColor, int style) {
  if (style == 0 || typeColor == 0) return window;
  if (style != 1) return typeColor;
  // The window colour tinted toward pale yellow, so the type tint stays readable.
  return RGB((GetRValue(window) + 255) / 2, (GetGValue(window) + 255) / 2,
             (GetBValue(window) + 200) / 2);
}

COLORREF CFileListCtrl::SortColumnBackground(COLORREF background) {
  return RGB((GetRValue(background) + 239) / 2, (GetGValue(background) + 239) / 2,
             (GetBValue(background) + 239) / 2);
}

// ---------------------------------------------------------------- custom draw

UINT CFileListCtrl::PainterFlags(int item, bool forCustomDraw) {
  const UINT state = GetItemState(
      item, ui::LVIS_SELECTED | ui::LVIS_FOCUSED | ui::LVIS_CUT | ui::LVIS_DROPHILITED);
  UINT flags = 0;
  if (state & ui::LVIS_SELECTED) flags |= ThumbnailPainter::kSelected;
  if (state & ui::LVIS_FOCUSED) flags |= ThumbnailPainter::kFocused;
  if (hasFocus()) flags |= ThumbnailPainter::kListFocused;
  if (state & ui::LVIS_CUT) flags |= ThumbnailPainter::kCut;
  if (state & ui::LVIS_DROPHILITED)
    flags |= forCustomDraw ? ThumbnailPainter::kDropHilited : ThumbnailPainter::kSelected;
  if (controller_->IsItemFolder(item)) flags |= ThumbnailPainter::kFolder;
  if (controller_->IsItemArchive(item)) flags |= ThumbnailPainter::kArchive;
  return flags;
}

LRESULT CFileListCtrl::OnCustomDraw(int, ui::NotifyHeader& header) {
  auto& cd = static_cast<ui::NMLVCUSTOMDRAW&>(header);
  if (cd.dwDrawStage == ui::CDDS_PREPAINT) return ui::CDRF_NOTIFYITEMDRAW;
  const bool subItem = cd.dwDrawStage == (ui::CDDS_ITEMPREPAINT | ui::CDDS_SUBITEM);
  if (cd.dwDrawStage != ui::CDDS_ITEMPREPAINT && !subItem) return ui::CDRF_DODEFAULT;
  const int item = cd.iItem;
  if (!controller_ || layoutSwitch_ || item < 0 || item >= controller_->GetItemCount(true) ||
      !ui::ToQRect(cd.rc).intersects(viewport()->rect()))
    return ui::CDRF_SKIPDEFAULT;

  const COLORREF textBack =
      TypeColorBackground(ui::GetSysColor(ui::COLOR_WINDOW), controller_->GetItemTypeColor(item),
                          controller_->GetHighlightStyle());
  cd.clrTextBk = textBack;
  int sortColumn = -1;
  const bool sortShaded =
      controller_->IsSortColumnHighlighted() && controller_->GetSortColumn(sortColumn);
  if (subItem) {
    if (sortShaded && cd.iSubItem == sortColumn) cd.clrTextBk = SortColumnBackground(textBack);
    return ui::CDRF_NOTIFYPOSTPAINT;
  }
  if (controller_->IsDetailsView())
    return controller_->IsSortColumnHighlighted() ? ui::CDRF_NOTIFYSUBITEMDRAW : ui::CDRF_DODEFAULT;
  const bool thumbsDetails = controller_->IsThumbsDetailsView();
  const bool tiles = controller_->IsTilesView();
  if (!thumbsDetails && !tiles && !controller_->IsThumbnailsView()) return ui::CDRF_DODEFAULT;

  const UINT flags = PainterFlags(item, true);
  const int overlay = controller_->IsItemShortcut(item) ? 0 : -1;
  const SIZE thumb = controller_->GetThumbSize();
  RECT cell = GetThumbCellRect(item);
  if (thumbsDetails) {
    if (GetColumnCount() == 0 || GetColumnCount() != controller_->GetColumnCount())
      return ui::CDRF_DODEFAULT;
    DrawThumbsDetailsRow(*cd.painter, item, cd.rc, cell, flags, overlay, textBack,
                         sortShaded ? sortColumn : -1);
    return ui::CDRF_SKIPDEFAULT;
  }
  cd.clrTextBk = controller_->GetBackgroundColor();
  cd.clrText = controller_->GetLabelTextColor();
  cell = Offset(cell, 1, 1);
  std::string name;
  controller_->GetItemDisplayName(item, name);
  painter_.DrawItem(*cd.painter, tiles ? ThumbnailPainter::kTiles : ThumbnailPainter::kThumbnails,
                    item, int(thumb.cx), int(thumb.cy), cell.left, cell.top, cell.right,
                    cell.bottom, flags, overlay, name);
  return ui::CDRF_SKIPDEFAULT;
}

void CFileListCtrl::DrawThumbsDetailsRow(QPainter& p, int item, const RECT& row, const RECT& cell,
                                         UINT flags, int overlay, COLORREF textBack,
                                         int shadedColumn) {
  const std::vector<int> order = GetColumnOrder();
  const bool firstIsThumb = !order.empty() && order[0] == 0;
  const COLORREF rowBack =
      (flags & ThumbnailPainter::kSelected)
          ? foundation::BlendColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT),
                                   ui::GetSysColor(ui::COLOR_WINDOW),
                                   (flags & ThumbnailPainter::kListFocused) ? 0.7 : 0.4)
          : textBack;
  const SIZE thumb = controller_->GetThumbSize();
  const int thumbWidth = std::min(int(cell.right - cell.left), GetColumnWidth(0) - 3);
  p.save();
  p.setClipRect(ui::ToQRect(row), Qt::IntersectClip);
  ui::FillSolidRect(p, row, rowBack);
  for (int column : order) {
    const COLORREF back = column == shadedColumn ? SortColumnBackground(textBack) : textBack;
    if (column == 0) {
      const int bottom = int(row.bottom) - (controller_->IsGridShown() ? 1 : 0);
      painter_.DrawThumbsDetailsCell(p, item, int(thumb.cx), int(thumb.cy), cell.left, row.top,
                                     cell.left + std::max(0, thumbWidth), bottom, flags, overlay,
                                     back);
    }
    const RECT label = GetSubItemRect(item, column, ui::LVIR_LABEL);
    std::string text;
    controller_->GetItemColumnText(item, column, text);
    const int format = controller_->GetColumnFormat(column);
    const UINT align = format == ui::LVCFMT_RIGHT    ? ui::DT_RIGHT
                       : format == ui::LVCFMT_CENTER ? ui::DT_CENTER
                                                     : ui::DT_LEFT;
    painter_.DrawSubItemText(p, label.left, label.top, label.right, label.bottom, flags, text,
                             align, back);
  }
  if (flags & ThumbnailPainter::kFocused) {
    RECT focus = row;
    focus.bottom -= 1;
    if (firstIsThumb)
      focus.left += std::min(GetColumnWidth(0) - 3, int(cell.right - cell.left)) + 5;
    ui::DrawFocusRect(p, focus);
  }
  p.restore();
}

void CFileListCtrl::RedrawItemNow(int item) {
  if (!controller_ || !created_ || item < 0 || item >= GetItemCount()) return;
  if (!controller_->IsThumbnailsView() && !controller_->IsTilesView()) return;
  RECT cell = Offset(GetThumbCellRect(item), 1, 1);
  // The gap above and left of the cell belongs to it, so a new thumbnail leaves no trace
  // of what the cell held before.
  const SIZE spacing = controller_->GetThumbSpacing();
  cell.left -= spacing.cx;
  cell.top -= spacing.cy;
  // Painting happens in the paint event only: repaint that rectangle now, not at the next
  // paint cycle.
  viewport()->repaint(ui::ToQRect(cell));
}

// ---------------------------------------------------------------- paint

RECT CFileListCtrl::EmptyTextBand() const {
  const QRect area = viewport()->rect();
  return RECT{area.left(), area.top() + kEmptyTextGap, area.right() + 1,
              area.top() + kEmptyTextGap + kEmptyTextBandHeight};
}

void CFileListCtrl::paintEvent(QPaintEvent* e) {
  if (GetItemCount() > 0) {
    if (emptyTextDrawn_) {
      // The old text may lie outside what this paint covers: have its band painted too.
      emptyTextDrawn_ = false;
      viewport()->update(ui::ToQRect(EmptyTextBand()));
    }
    ui::ListCtrl::paintEvent(e);
    return;
  }
  PaintEmptyText();
}

void CFileListCtrl::PaintEmptyText() {
  QPainter p(viewport());
  const bool drawnCells =
      controller_ && (controller_->IsThumbnailsView() || controller_->IsTilesView());
  const RECT area = ui::ToRect(viewport()->rect());
  ui::FillSolidRect(
      p, area, drawnCells ? controller_->GetBackgroundColor() : ui::GetSysColor(ui::COLOR_WINDOW));
  p.setFont(QApplication::font());
  p.setPen(ui::ToQColor(drawnCells ? controller_->GetLabelTextColor()
                                   : ui::GetSysColor(ui::COLOR_WINDOWTEXT)));
  p.setBackgroundMode(Qt::TransparentMode);
  RECT text = area;
  text.top += kEmptyTextGap;
  ui::DrawText(p, resources::LoadString(emptyTextId_), text,
               ui::DT_CENTER | ui::DT_WORDBREAK | ui::DT_NOPREFIX | ui::DT_NOCLIP);
  emptyTextDrawn_ = true;
}
