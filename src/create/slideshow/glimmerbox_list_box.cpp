/*
 * Shows the slides as rows of the list box and turns clicks on a row's links into messages to a
 * page widget. Fill makes one row per record and keeps the record's pointer in the row; drawing
 * and thumbnail messages get back to the record through GetRecord. The painter asks for icons,
 * thumbnails and colours through CGlimmerboxThumbnail, by index in the record table. DrawItem lays
 * out the link rectangles that HitTest reads, so a link can be hit only once an entry has been
 * drawn. The press remembers an entry and link, and the release compares them before it sends
 * anything. The table, the options and the page are borrowed and must outlive the list box.
 */
#include "create/slideshow/glimmerbox_list_box.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>

#include "filelist/file_list_controller_internal.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/util/path_helpers.h"
#include "frames/browser.h"
#include "imaging/dib.h"
#include "model/browse_messages.h"
#include "resources/strings.h"
#include "ui/icons.h"

namespace create {

using filelist_detail::IsOptionOn;
using filelist_detail::ReadOption;

namespace {

constexpr UINT kStringCaption = 1545;
constexpr UINT kStringSound = 1546;
constexpr UINT kStringTransition = 1547;
constexpr UINT kStringRandom = 1548;
constexpr UINT kStringEmbeddedSound = 1549;
// The cache's look-ups: what it holds, and what it or the catalog holds.
constexpr int kCacheOnly = 0;
constexpr int kCacheOrCatalog = 2;
// A thumbnail message redraws at most this many entries from the top one.
constexpr int kThumbnailScan = 4;

// Draws every entry through the list box.
class EntryDelegate : public QStyledItemDelegate {
 public:
  // The list is also the delegate's QObject parent and so deletes it; a Qt view does not take
  // ownership of the delegate it is given.
  explicit EntryDelegate(CGlimmerboxListBox* list) : QStyledItemDelegate(list), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const int width = list_->viewport()->width() -
                      list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    // The floor of 1 keeps the size valid while the list box is narrower than its scroll bar.
    return QSize(std::max(width, 1), CGlimmerboxListBox::kItemHeight);
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    list_->DrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected,
                    option.state & QStyle::State_HasFocus);
  }

 private:
  CGlimmerboxListBox* list_;
};

}  // namespace

// ---------------------------------------------------------------- the painter's source

DirEntryRefCountPtr CGlimmerboxThumbnail::ItemAt(int index) const {
  // A null table, an index outside it and an empty slot all end in an empty pointer, which the
  // callers turn into -1, an empty icon or a null thumbnail. DrawItem relies on this when it
  // passes -1 for a record that is not in the table.
  if (!files_ || index < 0 || index >= files_->GetCount()) return {};
  const CGlimmerboxFile* file = files_->GetAt(index);
  return file ? file->item : DirEntryRefCountPtr{};
}

int CGlimmerboxThumbnail::GetItemIconIndex(int item) {
  const DirEntryRefCountPtr entry = ItemAt(item);
  return entry ? entry->GetIconIndex(true) : -1;
}

QIcon CGlimmerboxThumbnail::GetItemIcon(int item, bool large) {
  const DirEntryRefCountPtr entry = ItemAt(item);
  return entry ? entry->GetIcon(large) : QIcon();
}

imaging::SharedDib* CGlimmerboxThumbnail::Thumbnail(int index, int mode) {
  const DirEntryRefCountPtr entry = ItemAt(index);
  if (!entry) return nullptr;
  // The holder starts with an empty bitmap for GetThumbnail to fill. When that fails the holder is
  // released here, because the caller gets null and has nothing to release.
  auto* holder = new imaging::SharedDib(imaging::Dib());
  if (!entry->GetThumbnail(entry, *holder, 0, mode, false)) {
    holder->Release();
    return nullptr;
  }
  return holder;
}

imaging::SharedDib* CGlimmerboxThumbnail::GetItemThumbnail(int item, bool) {
  return Thumbnail(item, kCacheOnly);
}

imaging::SharedDib* CGlimmerboxThumbnail::QueryItemThumbnail(int item, bool) {
  return Thumbnail(item, kCacheOrCatalog);
}

// This colour, the ones below and the scaling flag are read from the options at each call, so no
// copy here has to follow a change of settings.
COLORREF CGlimmerboxThumbnail::GetBackgroundColor() {
  return ReadOption(options_, &app::COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetBackgroundColor);
}

COLORREF CGlimmerboxThumbnail::GetFocusRectColor(int) {
  return ReadOption(options_, &app::COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetFocusRectColor);
}

COLORREF CGlimmerboxThumbnail::GetThumbnailColor() {
  return ReadOption(options_, &app::COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetThumbnailColor);
}

COLORREF CGlimmerboxThumbnail::GetInfoTextColor() {
  return ReadOption(options_, &app::COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetInfoTextColor);
}

COLORREF CGlimmerboxThumbnail::GetLabelTextColor() {
  return ReadOption(options_, &app::COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::GetLabelTextColor);
}

bool CGlimmerboxThumbnail::IsHighQualityScaling() {
  return IsOptionOn(options_, &app::COptions::GetThumbnailOptions,
                    &app::CThumbnailOptions::highQualityScaling);
}

// ---------------------------------------------------------------- the list box

CGlimmerboxListBox::CGlimmerboxListBox(IBrowser* browser, const CGlimmerboxFileTable* files,
                                       QWidget* parent, QWidget* page, const QRect& rect)
    : ui::ListBox(ui::ListBox::Selection::Single, false, parent),
      ui::Window(this),
      source_(files, browser ? browser->GetOptions() : nullptr),
      files_(files),
      page_(page) {
  overlays_.Add(ui::LoadIcon(CFileListCtrl::kOverlayIcon));
  const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  const int height = QFontMetrics(font).height();
  // The source and the overlays are handed over by address, so they are members beside the painter
  // and not locals of the constructor.
  painter_.Init(&source_, height, font, height, font, 1.0, &overlays_);
  setItemDelegate(new EntryDelegate(this));
  // Lets Qt measure one entry and use its size for the rest, which holds because sizeHint never
  // looks at the index.
  setUniformItemSizes(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Without tracking, move events would come only while a button is down, and the cursor would not
  // turn into a hand over a link.
  setMouseTracking(true);
  SetDlgCtrlID(kControlId);
  ui::SetControlId(this, kControlId);
  setGeometry(rect);
  // Kept so that mouseMoveEvent can put the usual cursor back when the mouse leaves a link.
  normal_ = viewport()->cursor();
  show();
}

CGlimmerboxListBox::~CGlimmerboxListBox() = default;

const ui::MessageMap& CGlimmerboxListBox::GetMessageMap() const {
  using L = CGlimmerboxListBox;
  // Built once, at the first call, and shared by all list boxes of this class.
  static const auto map = ui::MessageMap::For<L>(ui::Window::BaseMap())
                              .Message(kScanThumbnailReady, &L::OnThumbnailReady)
                              .Message(WM_SCAN_ITEM_ADDED, &L::OnScanItemAdded);
  return map;
}

void CGlimmerboxListBox::Fill() {
  ResetContent();
  if (!files_) return;
  for (int i = 0; i < files_->GetCount(); ++i) {
    CGlimmerboxFile* file = files_->GetAt(i);
    // A record without an item still gets a row, with an empty text, so that row numbers and table
    // indexes stay in step.
    const int row = AddString(file && file->item ? file->item->GetDisplayName() : std::string());
    // The row holds a bare pointer to the record. Once records are removed or replaced in the
    // table, Fill has to run again before the rows are used.
    SetItemData(row, std::uintptr_t(file));
  }
}

CGlimmerboxFile* CGlimmerboxListBox::GetRecord(int entry) const {
  // Entries out of range give null, and so does a row made for an empty slot; callers have to test
  // for it.
  if (entry < 0 || entry >= GetCount()) return nullptr;
  return reinterpret_cast<CGlimmerboxFile*>(GetItemData(entry));
}

std::string CGlimmerboxListBox::LinkValue(const CGlimmerboxFile& record, int link) const {
  switch (link) {
    case kTransition:
      // A stored name wins. The word for a random transition appears only when the name is empty
      // and the number is -2; any other number without a name shows as blank.
      if (record.transitionName.empty() && record.transition == -2)
        return resources::LoadString(kStringRandom);
      return record.transitionName;
    case kCaption:
      return record.caption;
    case kSound:
      // A sound file is shown by its name without the folder. A sound-file record with an empty
      // path falls through to the empty text.
      if (record.audioSource == CGlimmerboxFile::kSoundFile && !record.audioFile.empty())
        return std::string(foundation::GetFileNamePart(record.audioFile));
      if (record.audioSource == CGlimmerboxFile::kImageSound)
        return resources::LoadString(kStringEmbeddedSound);
      return {};
  }
  return {};
}

void CGlimmerboxListBox::DrawItem(QPainter& dc, int entry, const QRect& rect, bool selected,
                                  bool focused) {
  const CGlimmerboxFile* record = GetRecord(entry);
  if (!record) return;
  // Six steps share the height: an 84-pixel entry gives h = 14, so the name is centred at 14, the
  // transition at 28, the caption at 42 and the sound at 56.
  const int h = rect.height() / 6;
  UINT state = selected ? ThumbnailPainter::kSelected : 0;
  if (focused) state |= ThumbnailPainter::kFocused;
  if (hasFocus()) state |= ThumbnailPainter::kListFocused;
  int index = -1;
  // The painter wants the table index and not the row, so the record is looked up by its pointer;
  // -1 remains if the table no longer has it.
  for (int i = 0; files_ && i < files_->GetCount(); ++i)
    if (files_->GetAt(i) == record) index = i;
  // The view uses the same painter for the other entries, so the font and pen set below must be
  // undone by the restore at the end.
  dc.save();
  dc.fillRect(rect, palette().base());
  painter_.DrawItem(dc, ThumbnailPainter::kThumbnails, index, kThumbSize, kThumbSize, rect.left(),
                    rect.top(), rect.left() + kCellSize, rect.top() + kCellSize, state, 0, {});
  QFont plain = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  QFont underlined = plain;
  underlined.setUnderline(true);
  const QColor text = palette().color(QPalette::WindowText);
  const QFontMetrics metrics(underlined);
  const std::string labels[3] = {resources::LoadString(kStringSound),
                                 resources::LoadString(kStringCaption),
                                 resources::LoadString(kStringTransition)};
  // The widest label sets where the values begin, so that the three values line up in one column.
  int w = 0;
  for (const std::string& label : labels)
    w = std::max(w, metrics.horizontalAdvance(QString::fromStdString(label)));
  // Whether the pressed link is still under the mouse.
  int hitEntry = -1, hitLink = -1;
  // This tests against the rectangles of the previous drawing. At the very first one they are
  // still empty and contain no point, so no link counts as hit.
  HitTest(viewport()->mapFromGlobal(QCursor::pos()), hitEntry, hitLink);
  // The name row.
  dc.setFont(plain);
  dc.setPen(text);
  const QRect name(rect.left() + kTextLeft, rect.top() + h - 10, rect.width() - kTextLeft, 20);
  dc.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
              QString::fromStdString(record->item ? record->item->GetDisplayName() : ""));
  // The links: transition, caption, sound, from the top.
  const int rows[3] = {4 * h, 3 * h, 2 * h};  // by link number
  for (const int link : {kTransition, kCaption, kSound}) {
    const int y = rows[link];
    const QString label = QString::fromStdString(labels[link]);
    const QSize size = metrics.size(Qt::TextSingleLine, label);
    // Stored relative to the entry's corner: the labels are the same in every entry, so one set of
    // three serves them all and LinkRect only shifts it. It is set for disabled links too, which
    // HitTest leaves out by itself.
    links_[std::size_t(link)] =
        QRect(kTextLeft, y - size.height() / 2, size.width(), size.height());
    if (!enabled_[std::size_t(link)]) continue;
    const bool pressed =
        pressedEntry_ == entry && pressedLink_ == link && hitEntry == entry && hitLink == link;
    dc.setFont(underlined);
    dc.setPen(pressed ? QColor(255, 0, 0) : QColor(0, 0, 255));
    dc.drawText(QRect(rect.left() + kTextLeft, rect.top() + y - 10, w, 20),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label);
    dc.setFont(plain);
    dc.setPen(text);
    // The value starts 10 pixels after the label column (86 + 10 = 96, plus w) and stops 5 pixels
    // before the right edge; longer text is cut with an ellipsis.
    const QRect value(rect.left() + w + 96, rect.top() + y - 10, rect.width() - w - 96 - 5, 20);
    const QString shown = QFontMetrics(plain).elidedText(
        QString::fromStdString(LinkValue(*record, link)), Qt::ElideRight, value.width());
    dc.drawText(value, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
  }
  dc.restore();
}

QRect CGlimmerboxListBox::LinkRect(int entry, int link) const {
  // The shift uses the entry's present place in the viewport, so the result follows scrolling. The
  // link must be 0 to 2, as it indexes the array unchecked.
  const QRect r = visualItemRect(item(entry));
  return links_[std::size_t(link)].translated(r.topLeft());
}

void CGlimmerboxListBox::HitTest(QPoint point, int& entry, int& link) const {
  entry = link = -1;
  const QModelIndex index = indexAt(point);
  if (!index.isValid() || index.row() >= GetCount()) return;
  entry = index.row();
  // The rows are 14 pixels apart, so taller labels overlap, and the last match wins. With 16-pixel
  // labels the transition covers 20 to 35 and the caption 34 to 49: a point at 34 is the
  // transition.
  for (const int candidate : {kSound, kCaption, kTransition})
    if (enabled_[std::size_t(candidate)] && LinkRect(entry, candidate).contains(point))
      link = candidate;
}

void CGlimmerboxListBox::mousePressEvent(QMouseEvent* event) {
  // A press beside the links stores -1 for the link, which the release can never take for a click.
  HitTest(event->position().toPoint(), pressedEntry_, pressedLink_);
  ui::ListBox::mousePressEvent(event);
  viewport()->update();
}

void CGlimmerboxListBox::mouseMoveEvent(QMouseEvent* event) {
  ui::ListBox::mouseMoveEvent(event);
  int entry = -1, link = -1;
  HitTest(event->position().toPoint(), entry, link);
  viewport()->setCursor(entry >= 0 && link >= 0 ? hand_ : normal_);
}

void CGlimmerboxListBox::mouseReleaseEvent(QMouseEvent* event) {
  ui::ListBox::mouseReleaseEvent(event);
  int entry = -1, link = -1;
  HitTest(event->position().toPoint(), entry, link);
  // The mouse must come up on the link where it went down; dragging off it before letting go
  // cancels the click.
  const bool clicked = entry >= 0 && link >= 0 && entry == pressedEntry_ && link == pressedLink_;
  // The pressed state is cleared before the page is told, so that no link stays marked as pressed
  // while the page handles the message.
  pressedEntry_ = pressedLink_ = -1;
  viewport()->update();
  if (!clicked) return;
  if (ui::Window* page = ui::Window::FromWidget(page_))
    page->SendMessage(WM_GLIMMERBOX_LINK, WPARAM(entry), LPARAM(link));
}

LRESULT CGlimmerboxListBox::OnThumbnailReady(WPARAM, LPARAM serial) {
  const int top = GetTopIndex();
  // Only the top few entries are searched: with top at 3 and ten entries, these are 3, 4, 5 and 6.
  // A thumbnail for an entry further down causes no redraw, as that entry fetches it when it is
  // drawn.
  for (int i = std::max(top, 0); i < GetCount() && i < top + kThumbnailScan; ++i) {
    const CGlimmerboxFile* record = GetRecord(i);
    if (record && record->item && record->item->GetSerial() == std::int32_t(serial)) {
      viewport()->update(visualItemRect(item(i)));
      ++redraws_;
      break;
    }
  }
  return 0;
}

int CGlimmerboxListBox::TakeRedrawCount() {
  const int count = redraws_;
  redraws_ = 0;
  return count;
}

}  // namespace create
