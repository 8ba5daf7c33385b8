/*
 * Shows rows as a grid of thumbnail cells with text lines, a caption box and a tag badge. Rows
 * have a number and, separately, a position on screen; order_ holds the row number for each
 * position, and the model and the delegate translate through it before asking the view for texts
 * or drawing. Changes to the length or sequence of order_ happen between the matching model
 * notifications, so Qt's indexes stay valid. Cell size follows from thumbnail size, border, text
 * lines and measured captions, and DrawCell places its parts with the same values.
 */
#include "viewer/comparator/thumb_list_view.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFileIconProvider>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "foundation/util/format_helpers.h"
#include "imaging/dib.h"
#include "plugins/view/image_clipboard.h"

namespace viewer {

// ---------------------------------------------------------------- model and delegate

class CThumbListView::Model : public QAbstractListModel {
 public:
  explicit Model(CThumbListView& view) : view_(view) {}
  // A list has no children, so a valid parent, which is itself an item, gets 0.
  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : view_.GetRowCount();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    const int row = view_.RowAt(index.row());
    if (row < 0) return {};
    if (role == Qt::DisplayRole) return view_.RowText(row);
    if (role == Qt::ToolTipRole) return view_.RowTip(row);
    return {};
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                           : Qt::ItemFlags();
  }
  Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
  // The view owns order_, but Qt lets only the model announce changes. These pairs open that up:
  // the first call goes before order_ is altered and the second after it, or the view's indexes
  // and the rows disagree.
  void Insert(int position) { beginInsertRows({}, position, position); }
  void Inserted() { endInsertRows(); }
  void Remove(int position) { beginRemoveRows({}, position, position); }
  void Removed() { endRemoveRows(); }
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }
  void Changed(int position) { emit dataChanged(index(position), index(position)); }
  void Relaid() { emit layoutChanged(); }
  void BeginRelayout() { emit layoutAboutToBeChanged(); }

 private:
  CThumbListView& view_;
};

class CThumbListView::Delegate : public QStyledItemDelegate {
 public:
  explicit Delegate(CThumbListView& view) : QStyledItemDelegate(&view), view_(view) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    const int row = view_.RowAt(index.row());
    if (row < 0) return;
    // Qt can mark the current item as focused by state alone; the dotted frame also requires the
    // view itself to have the focus.
    const bool focused = view_.hasFocus() && (option.state & QStyle::State_HasFocus);
    view_.DrawCell(painter, option.rect, row, (option.state & QStyle::State_Selected) != 0,
                   focused);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return view_.GetCellSize();
  }

 private:
  CThumbListView& view_;
};

// ---------------------------------------------------------------- the view

CThumbListView::CThumbListView(QWidget* parent)
    : QListView(parent), ui::Window(this), model_(new Model(*this)) {
  lineHeight_ = QFontMetrics(QApplication::font()).height();
  setModel(model_);
  setItemDelegate(new Delegate(*this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  // Holds because sizeHint returns the same GetCellSize() for each item, which lets Qt skip
  // measuring them one by one.
  setUniformItemSizes(true);
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setMouseTracking(true);
  // The model is ours for the view's whole life.
  model_->setParent(this);
}

CThumbListView::~CThumbListView() = default;

int CThumbListView::RowAt(int position) const {
  return position >= 0 && position < int(order_.size()) ? order_[position] : -1;
}

// The inverse of RowAt, by linear search; -1 means the row is not listed.
int CThumbListView::PositionOf(int row) const {
  const auto it = std::find(order_.begin(), order_.end(), row);
  return it == order_.end() ? -1 : int(it - order_.begin());
}

int CThumbListView::GetSelectedRow() const {
  const QModelIndexList chosen = selectionModel()->selectedIndexes();
  return chosen.isEmpty() ? -1 : RowAt(chosen.first().row());
}

int CThumbListView::HitTest(const QPoint& point) const {
  const QModelIndex index = indexAt(point);
  return index.isValid() ? RowAt(index.row()) : -1;
}

QRect CThumbListView::GetCellRect(int row) const {
  const int position = PositionOf(row);
  if (position < 0) return {};
  return visualRect(model_->index(position));
}

// Existing rows numbered `row` or higher move up by one to free the number. With order_ at 2, 0,
// 1, inserting row 1 at position 0 renumbers to 3, 0, 2 and ends as 1, 3, 0, 2. A position out of
// range appends.
void CThumbListView::InsertRowAt(int row, int position) {
  if (position < 0 || position > int(order_.size())) position = int(order_.size());
  for (int& r : order_)
    if (r >= row) ++r;
  model_->Insert(position);
  order_.insert(order_.begin() + position, row);
  model_->Inserted();
}

void CThumbListView::RemoveRow(int row) {
  const int position = PositionOf(row);
  if (position < 0) return;
  model_->Remove(position);
  order_.erase(order_.begin() + position);
  // Closes the gap in the numbering: taking row 1 out of 1, 3, 0, 2 leaves 3, 0, 2, which becomes
  // 2, 0, 1.
  for (int& r : order_)
    if (r > row) --r;
  model_->Removed();
}

void CThumbListView::RemoveAllRows() {
  model_->BeginReset();
  order_.clear();
  model_->EndReset();
}

// Changes only where the row is shown, not its number. The position is the gap to drop into,
// counted before the row is taken out.
void CThumbListView::MoveRowTo(int row, int position) {
  const int from = PositionOf(row);
  if (from < 0) return;
  position = std::clamp(position, 0, int(order_.size()));
  // Dropping a row before itself or right after itself leaves it where it is.
  if (position == from || position == from + 1) return;
  // Kept as a row number, because the selection belongs to a position and would end up on another
  // row after the move.
  const int selected = GetSelectedRow();
  model_->BeginRelayout();
  order_.erase(order_.begin() + from);
  // Taking the row out shifts later gaps down by one: moving row 0 of 0, 1, 2, 3 to position 3
  // inserts it at 2 and gives 1, 2, 0, 3.
  order_.insert(order_.begin() + (position > from ? position - 1 : position), row);
  model_->Relaid();
  if (selected >= 0) setCurrentIndex(model_->index(PositionOf(selected)));
  viewport()->update();
}

void CThumbListView::RowChanged(int row) {
  const int position = PositionOf(row);
  if (position >= 0) model_->Changed(position);
}

void CThumbListView::SetViewMode(int mode) {
  viewMode_ = mode;
  if (mode == kThumbViewMode) {
    setViewMode(QListView::IconMode);
    // Icon mode's default movement lets the user drag cells about freely, which order_ would not
    // follow.
    setMovement(QListView::Static);
  }
  UpdateIconSpacing();
}

// Cleared flags and a result of 0 mean that nothing is known about the row; DrawCell then falls
// back to a file icon without text lines.
int CThumbListView::GetItemInfo(ThumbItemInfo& info) {
  info.flags = 0;
  return 0;
}

int CThumbListView::TextLineCount() const {
  return (settings_.showSize != 0) + (settings_.showDimensions != 0) + (settings_.showDate != 0) +
         (settings_.showType != 0);
}

// With a 100 x 80 thumbnail, border 4, line height 16, two text lines and the name shown, the
// width is 100 + 8 + 4 = 112 and the height 80 + 8 + 8 + 32 + 20 = 148. A measured caption height
// replaces the 20 for the name.
QSize CThumbListView::GetCellSize() const {
  const int width = thumbWidth_ + 2 * border_ + 4;
  int height = thumbHeight_ + 2 * border_ + 8 + lineHeight_ * TextLineCount();
  if (captionHeight_ > 0)
    height += captionHeight_;
  else if (settings_.showName)
    height += lineHeight_ + 4;
  return {width, height};
}

bool CThumbListView::SetThumbnailSize(int width, int height, int border, bool force) {
  if (width == thumbWidth_ && height == thumbHeight_ && border == border_ && !force) return false;
  const bool changed = width != thumbWidth_ || height != thumbHeight_ || border != border_;
  thumbWidth_ = width;
  thumbHeight_ = height;
  border_ = border;
  // Goes before UpdateIconSpacing, since the cell size depends on captionHeight_.
  if (viewMode_ == kThumbViewMode) MeasureCaptions();
  UpdateIconSpacing();
  viewport()->update();
  return changed || force;
}

void CThumbListView::UpdateIconSpacing() {
  if (viewMode_ != kThumbViewMode) return;
  setGridSize(GetCellSize());
  doItemsLayout();
}

// Gives all cells room for the tallest wrapped text among the rows that have a caption. If there
// is none, captionHeight_ stays 0 and GetCellSize falls back to one line for the name. The extra 2
// pixels make up for the inset at the top and bottom of the box in DrawCell.
void CThumbListView::MeasureCaptions() {
  captionHeight_ = 0;
  if (!settings_.showMetadata || settings_.metadataTemplate.empty()) return;
  const int labelWidth = thumbWidth_ + 2 * border_;
  const QFontMetrics metrics(font());
  int tallest = 0;
  for (int row : order_) {
    ThumbItemInfo info;
    info.row = row;
    info.flags = kThumbInfoCaption;
    if (!GetItemInfo(info) || !(info.flags & kThumbInfoCaption) || info.caption.empty()) continue;
    const QRect box = metrics.boundingRect(QRect(0, 0, labelWidth, 10000),
                                           Qt::TextWordWrap | Qt::AlignHCenter, RowText(row));
    tallest = std::max(tallest, box.height());
  }
  if (tallest > 0) captionHeight_ = tallest + 2;
}

QRect CThumbListView::GetImageRect(const QRect& cell) const {
  const int width = thumbWidth_ + 2 * border_;
  const int height = thumbHeight_ + 2 * border_ + lineHeight_ * TextLineCount();
  return {cell.left() + (cell.width() - width) / 2, cell.top() + 2, width, height};
}

QRect CThumbListView::GetBadgeRect(const QRect& cell) const {
  return {cell.left() + 5, cell.top() + 5, kBadgeSize, kBadgeSize};
}

void CThumbListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // Too low for two rows of cells: one row that scrolls sideways.
  const bool oneRow = event->size().height() * 2 < GetCellSize().height() * 3;
  setFlow(QListView::LeftToRight);
  setWrapping(!oneRow);
}

namespace {

void DrawBadge(QPainter* painter, const QRect& box, bool tagged) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(QColor(90, 90, 90), 1));
  painter->setBrush(tagged ? QColor(40, 150, 60) : QColor(255, 255, 255, 200));
  // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp under
  // antialiasing.
  painter->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
  if (tagged) {
    QPainterPath tick;
    tick.moveTo(box.left() + 3.5, box.top() + 8.5);
    tick.lineTo(box.left() + 6.5, box.top() + 11.5);
    tick.lineTo(box.left() + 12.5, box.top() + 4.5);
    painter->setPen(QPen(Qt::white, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(tick);
  }
  painter->restore();
}

}  // namespace

void CThumbListView::DrawCell(QPainter* painter, const QRect& cell, int row, bool selected,
                              bool focused) {
  if (!cell.intersects(viewport()->rect())) return;
  const QPalette& colours = palette();
  painter->save();
  painter->fillRect(cell, colours.color(QPalette::Base));
  const QRect image = GetImageRect(cell);
  ThumbItemInfo info;
  info.row = row;
  info.width = image.width();
  info.height = image.height();
  // On the way in the flags say what is wanted, and after GetItemInfo they say what was filled in,
  // so each part below tests its flag again.
  info.flags = kThumbInfoThumbnail | kThumbInfoSize | kThumbInfoDimensions | kThumbInfoTag |
               kThumbInfoDate | kThumbInfoType;
  if (!settings_.metadataTemplate.empty()) info.flags |= kThumbInfoCaption;
  GetItemInfo(info);
  const int lines = TextLineCount();
  // Text lines advance by lineHeight_ - 4, so the picture gives up that much for each: two lines
  // of height 16 take 24 pixels.
  const QRect picture = image.adjusted(0, 0, 0, -(lineHeight_ - 4) * lines);
  painter->fillRect(
      image, selected ? colours.color(QPalette::Highlight) : colours.color(QPalette::Midlight));
  if ((info.flags & kThumbInfoThumbnail) && info.thumbnail && !info.thumbnail->IsEmpty()) {
    // Fits the thumbnail into the thumbnail area and, through the 1.0, does not enlarge it. A 200
    // x 100 one in an area of 100 x 80 gets min(0.5, 0.8, 1.0) and is drawn at 100 x 50.
    const double scale = std::min({double(thumbWidth_) / info.thumbnail->GetWidth(),
                                   double(thumbHeight_) / info.thumbnail->GetHeight(), 1.0});
    const int w = int(std::lround(info.thumbnail->GetWidth() * scale));
    const int h = int(std::lround(info.thumbnail->GetHeight() * scale));
    const int x = picture.left() + (picture.width() - w) / 2;
    const int y = picture.top() + (picture.height() - h) / 2;
    // The outline runs one pixel outside the picture, so it is drawn only where the border leaves
    // room.
    if (border_ > 3) {
      painter->setPen(colours.color(QPalette::Dark));
      painter->drawRect(x - 1, y - 1, w + 1, h + 1);
    }
    const RECT target{x, y, x + w, y + h};
    info.thumbnail->Draw(painter, target, 0);
  } else {
    static const QFileIconProvider icons;
    const QIcon icon = icons.icon(QFileIconProvider::File);
    const QRect box(picture.center() - QPoint(16, 16), QSize(32, 32));
    // Half opacity lets the highlight colour show through the icon of a selected cell.
    painter->setOpacity(selected ? 0.5 : 1.0);
    icon.paint(painter, box);
    painter->setOpacity(1.0);
  }
  // The text lines under the picture.
  painter->setPen(colours.color(selected ? QPalette::HighlightedText : QPalette::Text));
  int y = picture.bottom() - border_ / 2 - 4;
  // Moves y on after drawing, so a line that is switched off or unavailable leaves no gap.
  const auto line = [&](const std::string& text) {
    const QString shown =
        fontMetrics().elidedText(QString::fromStdString(text), Qt::ElideRight, image.width());
    painter->drawText(QRect(image.left(), y, image.width(), lineHeight_), Qt::AlignHCenter, shown);
    y += lineHeight_ - 4;
  };
  // Rounds up to whole kilobytes: 1 byte shows as 1 KB and 2049 bytes as 3 KB.
  if (settings_.showSize && (info.flags & kThumbInfoSize))
    line(foundation::FormatNumber64(std::int64_t((info.fileSize + 1023) / 1024)) + " KB");
  if (settings_.showDate && (info.flags & kThumbInfoDate)) line(info.date);
  if (settings_.showDimensions && (info.flags & kThumbInfoDimensions))
    line(plugins::FormatImageDescription("", 0, info.imageWidth, info.imageHeight, info.imageBits,
                                         0, false, false, false));
  if (settings_.showType && (info.flags & kThumbInfoType)) line(info.type);
  // The caption box: the name and the caption.
  if (settings_.showName || (settings_.showMetadata && !settings_.metadataTemplate.empty())) {
    const int height = captionHeight_ > 0 ? captionHeight_ : lineHeight_ + 2;
    const QRect box(cell.left() + 2, image.bottom() + 3, cell.width() - 4, height);
    painter->fillRect(box, colours.color(QPalette::Base));
    painter->setPen(colours.color(QPalette::Text));
    // Only a row with a caption wraps its text, since MeasureCaptions made room for just those;
    // the others get one line cut off with an ellipsis.
    const bool wraps = (info.flags & kThumbInfoCaption) && !info.caption.empty();
    const QString text = RowText(row);
    const QRect inner = box.adjusted(2, 1, -2, -1);
    painter->drawText(inner, Qt::AlignCenter | (wraps ? Qt::TextWordWrap : 0),
                      wraps ? text : fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    painter->setPen(colours.color(QPalette::Mid));
    painter->drawRect(box.adjusted(0, 0, -1, -1));
  }
  if (focused) {
    painter->setPen(QPen(colours.color(QPalette::Text), 1, Qt::DotLine));
    painter->drawRect(image.adjusted(0, 0, -1, -1));
  }
  // Drawn last so that the badge lies on top of the picture and the focus frame.
  if (!badgesHidden_ && (info.flags & kThumbInfoTag))
    DrawBadge(painter, GetBadgeRect(cell), info.tagged);
  painter->restore();
}

}  // namespace viewer
