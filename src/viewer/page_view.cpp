/*
 * Shows the pages of a multi-page image as a list of thumbnails, with previous and next buttons
 * and a page number box above it. Load opens the image, prepares one empty slot per page and
 * starts a worker thread; the worker decodes page after page, puts each bitmap into its atomic
 * slot and posts a redraw to the UI thread. The worker uses the image, the slots and the page
 * count without asking the UI thread, so these may change only while it is stopped. Choices made
 * in the list, the box or by key go to the viewer, and SelectPage brings the controls in line.
 */
#include "viewer/page_view.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <chrono>

#include "app/settings/options.h"
#include "app/settings/thumbnail_options.h"
#include "app/settings/viewer_options.h"
#include "foundation/util/format_helpers.h"
#include "imaging/dib.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/ui_thread.h"
#include "ui/wait_cursor.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_navigation.h"

namespace viewer {

// The list's items: one per page, drawn by the pane; the worker's redraws arrive as
// dataChanged of one row.
class PageListModel : public QAbstractListModel {
 public:
  explicit PageListModel(CPageView& pane) : QAbstractListModel(&pane), pane_(pane) {}

  // The count changes between the two reset calls, so that an attached view never works with rows
  // that no longer exist. The reset also drops the list's selection.
  void SetCount(int count) {
    beginResetModel();
    count_ = count;
    endResetModel();
  }
  void Redraw(int row) {
    // A redraw posted by the worker can arrive after Clear has set the count to 0 or after a
    // shorter image was loaded; such a row is ignored.
    if (row < 0 || row >= count_) return;
    const QModelIndex at = index(row);
    emit dataChanged(at, at);
  }
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : count_; }
  QVariant data(const QModelIndex& at, int role) const override {
    if (!at.isValid() || at.row() >= count_) return {};
    // The names are tested apart from the row count, as the two are not changed in one step: Load
    // fills the names before it raises the count, and Clear lowers the count before it empties
    // them.
    if (role == Qt::DisplayRole && size_t(at.row()) < pane_.GetPageNames().size())
      return QString::fromStdString(pane_.GetPageNames()[size_t(at.row())]);
    if (role == Qt::SizeHintRole) {
      const SIZE cell = pane_.GetItemSize();
      return QSize(cell.cx + 5, cell.cy + 5);
    }
    return {};
  }

 private:
  CPageView& pane_;
  int count_ = 0;
};

namespace {

// Draws every item through the pane (the thumbnail painter), never the default way.
class PageItemDelegate : public QStyledItemDelegate {
 public:
  PageItemDelegate(CPageView& pane, QObject* parent) : QStyledItemDelegate(parent), pane_(pane) {}
  void paint(QPainter* dc, const QStyleOptionViewItem& option,
             const QModelIndex& at) const override {
    pane_.DrawPage(*dc, option.rect, at.row(), option.state & QStyle::State_Selected);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const SIZE cell = pane_.GetItemSize();
    return QSize(cell.cx + 5, cell.cy + 5);
  }

 private:
  CPageView& pane_;
};

// TIFF pages are decoded in bands of this many rows, so that an abort is heard between them.
constexpr int kBandRows = 100;
// The worker pauses up to this long whenever this much time has passed since its last pause.
constexpr auto kPauseEvery = std::chrono::milliseconds(10);
constexpr DWORD kPauseMs = 40;

bool IsTiff(plugins::Image& image) {
  const uint32_t format = image.GetFormatId();
  return format == PI_FORMAT_ID('T', 'I', 'F', 0) || format == PI_FORMAT_ID('T', 'I', 'F', 'F');
}

// Calls `read` with the pane's thumbnail options, or with the defaults when there are no options,
// the handle is empty or the access yields nothing. `read` runs while the access is still open,
// and its result is returned by value, so nothing points into the group afterwards.
template <class Fn>
auto ReadThumbOptions(app::COptions* options, Fn&& read) {
  if (options) {
    auto handle = options->GetThumbnailOptions();
    if (!handle.IsEmpty()) {
      auto access = handle.Access();
      if (const app::CThumbnailOptions* group = access.Get()) return read(*group);
    }
  }
  return read(app::COptionsGroup<app::CThumbnailOptions>::Defaults());
}

}  // namespace
}  // namespace viewer

using viewer::PageListModel;

// The item size is worked out here, before any list exists, because the size hints, the pane's
// first width and the drawing depend on it. ThumbSize reads options_, which the initialiser list
// has already made.
CPageView::CPageView(UINT id, const std::string& caption, const std::string& keyPath,
                     QWidget* parent)
    : CPicoraDockingControlBar(id, caption, parent),
      options_(std::make_unique<app::COptions>(keyPath)) {
  const QFont font = QApplication::font();
  const int height = QFontMetrics(font).height();
  painter_.Init(this, height, font, height, font, 1.0, nullptr);
  const SIZE thumb = ThumbSize();
  itemSize_ = painter_.GetItemSize(thumb.cx, thumb.cy, ThumbnailPainter::kThumbnails);
}

// The worker has to end first: it still stores into the slots that FreeThumbnails deletes, and
// destroying a std::thread that was not joined ends the program.
CPageView::~CPageView() {
  StopWorker();
  FreeThumbnails();
}

// ---------------------------------------------------------------- contents

void CPageView::CreateContents() {
  QWidget* client = GetClient();
  auto* column = new QVBoxLayout(client);
  column->setContentsMargins(0, 2, 0, 0);
  column->setSpacing(3);
  auto* strip = new QHBoxLayout;
  strip->setContentsMargins(5, 0, 0, 0);
  strip->setSpacing(3);

  prevButton_ = new QToolButton(client);
  prevButton_->setArrowType(Qt::LeftArrow);
  prevButton_->setObjectName(QString::number(kPrevButtonId));
  nextButton_ = new QToolButton(client);
  nextButton_->setArrowType(Qt::RightArrow);
  nextButton_->setObjectName(QString::number(kNextButtonId));

  pageBox_ = new QComboBox(client);
  pageBox_->setObjectName(QString::number(kPageBoxId));
  pageBox_->setEditable(true);
  // A typed number only picks an existing page; without this policy Return would add the text to
  // the box as a new entry.
  pageBox_->setInsertPolicy(QComboBox::NoInsert);
  pageBox_->setMaxVisibleItems(10);
  // The box's edit takes digits only.
  pageBox_->lineEdit()->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), pageBox_));
  pageBox_->setMinimumContentsLength(4);
  pageBox_->lineEdit()->installEventFilter(this);

  strip->addWidget(prevButton_);
  strip->addWidget(pageBox_);
  strip->addWidget(nextButton_);
  strip->addStretch(1);
  column->addLayout(strip);

  // The model is a child of the pane, so it is deleted after the body of the destructor has joined
  // the worker, which posts redraws to it.
  model_ = new PageListModel(*this);
  list_ = new QListView(client);
  list_->setObjectName(QString::number(kListId));
  list_->setModel(model_);
  list_->setItemDelegate(new viewer::PageItemDelegate(*this, list_));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The list may measure a single item and use that for all, since the delegate's size hint does
  // not depend on the row.
  list_->setUniformItemSizes(true);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setFocusPolicy(Qt::StrongFocus);
  list_->installEventFilter(this);
  column->addWidget(list_, 1);
  ApplyListColours();

  QObject::connect(prevButton_, &QToolButton::clicked,
                   [this] { RunViewerCommand(VIEWER_VIEW_PAGEPREV); });
  QObject::connect(nextButton_, &QToolButton::clicked,
                   [this] { RunViewerCommand(VIEWER_VIEW_PAGENEXT); });
  // This has to follow setModel, which gives the list a new selection model; a connection made
  // earlier would hang on the old one.
  QObject::connect(list_->selectionModel(), &QItemSelectionModel::currentChanged,
                   [this](const QModelIndex& now, const QModelIndex&) {
                     if (now.isValid()) OnCurrentItemChanged(now.row());
                   });
  // The signal `activated` comes from the user's choice only, not from setCurrentIndex, so
  // SelectPage can set the box without being called back.
  QObject::connect(pageBox_, qOverload<int>(&QComboBox::activated),
                   [this](int index) { OnPageBoxSelected(index); });
  // Both stay disabled until SelectPage knows which page is shown.
  prevButton_->setEnabled(false);
  nextButton_->setEnabled(false);
}

void CPageView::ApplyListColours() {
  // A palette change can arrive before CreateContents has made the list.
  if (!list_) return;
  QPalette palette = list_->palette();
  palette.setColor(QPalette::Base, ui::ToQColor(GetBackgroundColor()));
  list_->setPalette(palette);
}

void CPageView::changeEvent(QEvent* event) {
  CPicoraDockingControlBar::changeEvent(event);
  if (event->type() == QEvent::PaletteChange && options_) {
    // The system's colours changed: the schemes follow, and the list with them.
    {
      // The inner block closes the handle and the access before ApplyListColours opens the same
      // options again through GetBackgroundColor.
      auto handle = options_->GetThumbnailOptions();
      auto access = handle.Access();
      if (app::CThumbnailOptions* group = access.Get()) group->InitColorSchemes();
    }
    ApplyListColours();
  }
}

void CPageView::setVisible(bool visible) {
  // Only a pane going from hidden to shown gets this size; one already on screen keeps what the
  // user gave it. An item 110 wide and a scroll bar of 16 make a width of 136.
  if (visible && isHidden()) {
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    resize(int(itemSize_.cx) + scroll + 10, 400);
  }
  CPicoraDockingControlBar::setVisible(visible);
}

void CPageView::closeEvent(QCloseEvent* event) {
  // The close box hides the pane for good: the option follows.
  if (viewer_ && viewer_->GetOptions())
    viewer_->GetOptions()->GetViewerOptions().Access()->SetBarShown(3, 0);
  CPicoraDockingControlBar::closeEvent(event);
}

SIZE CPageView::ThumbSize() const {
  return viewer::ReadThumbOptions(options_.get(), [](const app::CThumbnailOptions& o) {
    // 100 by 75 is the answer should GetThumbSize leave the size untouched.
    SIZE size{100, 75};
    o.GetThumbSize(&size, false);
    return size;
  });
}

// ---------------------------------------------------------------- the viewer's calls

bool CPageView::IsShowingItem(const DirEntryRefCountPtr& item) const {
  // Entries are compared by path, so two separate entry objects for the same file count as the
  // same item. With no item on either side the answer is false.
  return item_ && item && item_->GetPath() == item->GetPath();
}

// Answers 1 when the pane now shows the item's pages and 0 otherwise. Without contents or without
// an item it returns before Clear, so what was shown stays; after that point the old pages are
// gone whatever the outcome.
int CPageView::Load(const DirEntryRefCountPtr& item) {
  if (!IsContentCreated() || !item) return 0;
  Clear();
  item_ = item;
  image_.reset(item->GetImage(true, 0));
  if (image_) image_->ReadAllPageInfo();
  const int pages = image_ ? image_->GetPageCount() : 0;
  // An image of one page, or one that could not be opened, leaves the list empty and starts no
  // worker. item_ stays set, so IsShowingItem still answers true for it.
  if (pages < 2) {
    if (image_) image_->Reset(true);
    image_.reset();
    return 0;
  }
  pageCount_ = pages;
  pageNames_.clear();
  // The decoders report no page names of their own: every page gets the numbered caption.
  for (int page = 0; page < pages; ++page)
    pageNames_.push_back(foundation::FormatResString(kPageCaptionString, page + 1));
  // The slots are atomic because the worker fills them while the UI thread reads them. Null means
  // that the page has no thumbnail yet, or that its decoding failed.
  pageThumbs_ = std::make_unique<std::atomic<imaging::Dib*>[]>(size_t(pages));
  for (int page = 0; page < pages; ++page) pageThumbs_[size_t(page)].store(nullptr);
  model_->SetCount(pages);
  // The worker reads the image, the page count, the slots and the model, so all of them must be in
  // place by now.
  StartWorker();
  pageBox_->clear();
  for (int page = 1; page <= pages; ++page) pageBox_->addItem(QString::number(page));
  // Adding the first entry to an empty box makes it current; this takes the choice back until
  // SelectPage names a page.
  pageBox_->setCurrentIndex(-1);
  return 1;
}

// The order matters: the worker ends before anything it uses is freed, the list loses its rows
// before their thumbnails and names go, and FreeThumbnails runs while pageCount_ still tells it
// how many slots to empty. With the count set to 0 first, the bitmaps would leak.
void CPageView::Clear() {
  StopWorker();
  item_ = nullptr;
  if (model_) model_->SetCount(0);
  FreeThumbnails();
  pageNames_.clear();
  pageCount_ = 0;
  if (image_) image_->Reset(true);
  image_.reset();
  if (pageBox_) pageBox_->clear();
}

void CPageView::FreeThumbnails() {
  if (pageThumbs_)
    for (int page = 0; page < pageCount_; ++page)
      delete pageThumbs_[size_t(page)].exchange(nullptr);
  pageThumbs_.reset();
}

// Brings list, box and buttons to a page without asking the viewer to show it: selecting_ makes
// OnCurrentItemChanged ignore the list's signal, which would otherwise call ShowPage. Pages count
// from 0 and others are ignored.
void CPageView::SelectPage(int page) {
  if (!IsContentCreated() || page < 0 || page >= pageCount_) return;
  selecting_ = true;
  const QModelIndex at = model_->index(page);
  list_->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
  list_->scrollTo(at);
  pageBox_->setCurrentIndex(page);
  selecting_ = false;
  // Of three pages, page 0 enables only the next button, page 1 both, and page 2 only the previous
  // one.
  prevButton_->setEnabled(page > 0);
  nextButton_->setEnabled(page + 1 != pageCount_);
}

int CPageView::GetSelectedPage() const {
  if (!list_) return -1;
  const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.front().row();
}

bool CPageView::HasThumbnail(int page) const {
  return pageThumbs_ && page >= 0 && page < pageCount_ &&
         pageThumbs_[size_t(page)].load(std::memory_order_acquire) != nullptr;
}

// Tells the worker which page is at the top of the list, so that it decodes from there. The answer
// says whether the worker is still running, that is, whether this position is still of use to it.
bool CPageView::UpdateFirstVisible() {
  if (list_) {
    const QModelIndex top = list_->indexAt(QPoint(5, 5));
    // The row is only a hint and no other data hangs on it, so relaxed order is enough. An empty
    // spot at the top counts as row 0.
    firstVisible_.store(top.isValid() ? top.row() : 0, std::memory_order_relaxed);
  }
  return IsWorkerRunning();
}

void CPageView::FocusList() {
  if (list_) list_->setFocus();
}

bool CPageView::HasFocus() const {
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus));
}

bool CPageView::IsListFocused() const {
  return list_ && QApplication::focusWidget() == list_;
}

// ---------------------------------------------------------------- the worker

void CPageView::StartWorker() {
  // A worker that has finished by itself stays joinable until StopWorker joins it, so a new start
  // needs StopWorker first, as Load does through Clear.
  if (pageCount_ <= 0 || !image_ || workerThread_.joinable()) return;
  abortRequested_.store(false);
  firstVisible_.store(0);
  // Set before the thread exists: a worker that finished quickly could otherwise store false first
  // and have it overwritten with true.
  workerRunning_.store(true, std::memory_order_release);
  // The options are the UI thread's to read: the worker gets the size it decodes to.
  workerThread_ = std::thread([this, thumb = ThumbSize()] { WorkerMain(thumb); });
}

void CPageView::StopWorker() {
  if (workerThread_.joinable()) {
    // The flag is raised before the event, so that a worker woken from its pause already sees it.
    // The join then lasts until the page being decoded is given up, hence the wait cursor.
    abortRequested_.store(true);
    wakeEvent_.Set();
    ui::WaitCursor wait;
    workerThread_.join();
  }
  workerRunning_.store(false, std::memory_order_release);
}

// Called by the decoder on the worker thread with the pane as its context; 0 asks it to stop, 1
// lets it go on.
int32_t CPageView::AbortProgress(void* context, int32_t, int32_t) {
  auto* self = static_cast<CPageView*>(context);
  return self->abortRequested_.load(std::memory_order_relaxed) ? 0 : 1;
}

// Tries each page once, beginning at the top of the visible part and wrapping round at the end.
// With 10 pages, 0 to 2 done and the list scrolled to 7, it goes on with 7, 8, 9, passes over 0 to
// 2 and ends with 3 to 6. `decoded` counts failed pages too, so the loop ends and no failed page
// is tried again.
void CPageView::WorkerMain(SIZE thumb) {
  const int count = pageCount_;
  std::vector<char> done(size_t(count), 0);
  auto lastPause = std::chrono::steady_clock::now();
  // No stored row is negative, so the first round always takes the branch that sets `page` from
  // the list.
  int seenFirst = -1;
  int page = -1;
  int decoded = 0;
  while (decoded < count && !abortRequested_.load()) {
    const int first = firstVisible_.load(std::memory_order_relaxed);
    if (first != seenFirst) {
      // The list scrolled: the pages in view come first.
      seenFirst = first;
      page = std::clamp(first, 0, count - 1);
    } else {
      page = (page + 1) % count;
    }
    if (done[size_t(page)]) continue;
    done[size_t(page)] = 1;
    // Time spent decoding counts as well: after a page that took 30 ms the worker pauses before
    // the next one. StopWorker's event cuts the pause short.
    if (std::chrono::steady_clock::now() - lastPause > viewer::kPauseEvery) {
      wakeEvent_.Wait(viewer::kPauseMs);
      lastPause = std::chrono::steady_clock::now();
    }
    {
      std::lock_guard<std::mutex> hold(lock_);
      // The abort may have come during the pause, so it is tested again before a decode is begun.
      if (!abortRequested_.load()) DecodePage(page, thumb);
    }
    ++decoded;
  }
  workerRunning_.store(false, std::memory_order_release);
}

// Runs on the worker thread. It decodes one page at thumbnail size, takes the bitmap over into a
// Dib, frees the page in the image and publishes the Dib. On failure or abort the slot stays null.
void CPageView::DecodePage(int page, SIZE thumb) {
  plugins::Image& image = *image_;
  image.SetCurrentPage(page);
  plugins::DecodeParams params;
  params.width = thumb.cx;
  params.height = thumb.cy;
  params.bitsPerPixel = 24;
  params.progress = &CPageView::AbortProgress;
  params.progressContext = this;
  if (viewer::IsTiff(image)) {
    if (image.BeginProgressiveDecode(params)) {
      const int rows = image.GetHeight(page);
      // Rounds up, so 250 rows make 3 bands; a height of zero or less makes none.
      const int steps = (std::max(rows, 0) + viewer::kBandRows - 1) / viewer::kBandRows;
      for (int i = 0; i < steps && !abortRequested_.load(); ++i)
        if (!image.DecodeNextBands(viewer::kBandRows)) break;
      // Every successful begin is matched by this call, also after an abort or a failed band.
      image.EndProgressiveDecode(abortRequested_.load());
    }
  } else {
    image.DecodePage(params);
  }
  imaging::Dib* thumbnail = nullptr;
  // A decode that was broken off may have left part of a picture, so nothing is taken from it.
  if (!abortRequested_.load() && image.IsPageDecoded(page)) {
    if (imaging::HBITMAP bitmap = image.GetPageBitmap(page)) {
      thumbnail = new imaging::Dib;
      thumbnail->FromBitmap(bitmap);
      if (thumbnail->IsEmpty()) {
        delete thumbnail;
        thumbnail = nullptr;
      }
    }
  }
  // Reached after failure and abort too, so that decoded pages do not pile up in the image; the
  // thumbnail has to be taken before this.
  image.FreePage(page);
  if (!thumbnail) return;
  // The slot owns the Dib from here until FreeThumbnails. The release order pairs with the acquire
  // loads of HasThumbnail and QueryItemThumbnail, so a reader that sees the pointer also sees the
  // finished bitmap.
  pageThumbs_[size_t(page)].store(thumbnail, std::memory_order_release);
  // The model lives on the UI thread and goes only after this thread has ended.
  ui::PostToUiThread(model_, [model = model_, page] { model->Redraw(page); });
}

// ---------------------------------------------------------------- drawing

imaging::SharedDib* CPageView::QueryItemThumbnail(int item, bool) {
  if (!pageThumbs_ || item < 0 || item >= pageCount_) return nullptr;
  const imaging::Dib* thumb = pageThumbs_[size_t(item)].load(std::memory_order_acquire);
  return thumb ? new imaging::SharedDib(*thumb) : nullptr;
}

// Centres the item in its cell: a cell 115 wide and an item of 110 leave 5, so the item starts 2
// pixels in. A cell smaller than the item gives 0, and drawing starts at the cell's corner.
void CPageView::DrawPage(QPainter& dc, const QRect& cell, int page, bool selected) {
  if (page < 0 || page >= pageCount_) return;
  const SIZE thumb = ThumbSize();
  // The cell shrunk evenly to the item size.
  const int dx = std::max(0, (cell.width() - int(itemSize_.cx)) / 2);
  const int dy = std::max(0, (cell.height() - int(itemSize_.cy)) / 2);
  const int left = cell.left() + dx, top = cell.top() + dy;
  painter_.DrawItem(dc, ThumbnailPainter::kThumbnails, page, thumb.cx, thumb.cy, left, top,
                    left + int(itemSize_.cx), top + int(itemSize_.cy),
                    selected ? ThumbnailPainter::kSelected : 0u, -1, pageNames_[size_t(page)]);
}

// This and the getters below read the options on each call and keep no copy, so a changed option
// holds from the next drawing on.
COLORREF CPageView::GetBackgroundColor() {
  return viewer::ReadThumbOptions(options_.get(),
                                  [](const auto& o) { return o.GetBackgroundColor(); });
}
COLORREF CPageView::GetFocusRectColor(int) {
  return viewer::ReadThumbOptions(options_.get(),
                                  [](const auto& o) { return o.GetFocusRectColor(); });
}
COLORREF CPageView::GetThumbnailColor() {
  return viewer::ReadThumbOptions(options_.get(),
                                  [](const auto& o) { return o.GetThumbnailColor(); });
}
COLORREF CPageView::GetInfoTextColor() {
  return viewer::ReadThumbOptions(options_.get(),
                                  [](const auto& o) { return o.GetInfoTextColor(); });
}
COLORREF CPageView::GetLabelTextColor() {
  return viewer::ReadThumbOptions(options_.get(),
                                  [](const auto& o) { return o.GetLabelTextColor(); });
}
bool CPageView::IsHighQualityScaling() {
  return viewer::ReadThumbOptions(options_.get(),
                                  [](const auto& o) { return o.highQualityScaling != 0; });
}

// ---------------------------------------------------------------- the user's choices

void CPageView::RunViewerCommand(UINT id) {
  if (viewer_) viewer_->SendCommand(id);
}

// Passes on a row the user moved to. A change made by SelectPage is ignored, and selecting_ stays
// set around ShowPage so that a selection the viewer makes in answer does not come back here.
void CPageView::OnCurrentItemChanged(int row) {
  if (selecting_ || !viewer_) return;
  selecting_ = true;
  viewer_->ShowPage(row);
  selecting_ = false;
}

void CPageView::OnPageBoxSelected(int index) {
  // An entry outside the pages (none chosen) shows nothing.
  if (index < 0 || index >= pageCount_) return;
  if (viewer_) viewer_->ShowPage(index);
  SelectPage(index);
}

// Turns the typed number, counted from 1, into a page index: with 12 pages, 5 gives 4, while 0,
// 13, an empty text or a number too large for an int gives -1, which clears the choice and shows
// nothing.
void CPageView::OnPageBoxReturn() {
  const QString text = pageBox_->currentText();
  bool ok = false;
  const int n = text.toInt(&ok);
  const int index = ok && n >= 1 && n <= pageBox_->count() ? n - 1 : -1;
  pageBox_->setCurrentIndex(index);
  OnPageBoxSelected(index);
}

// Page Up and Page Down alone step through the images, with Shift through the pages of this one.
// True means that the key is used up.
bool CPageView::OnPaneKey(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  switch (event->key()) {
    case Qt::Key_PageUp:
      RunViewerCommand(shift ? VIEWER_VIEW_PAGEPREV : PREVIMAGE);
      return true;
    case Qt::Key_PageDown:
      RunViewerCommand(shift ? VIEWER_VIEW_PAGENEXT : NEXTIMAGE);
      return true;
    default:
      return false;
  }
}

bool CPageView::eventFilter(QObject* watched, QEvent* event) {
  const bool mine = watched == list_ || (pageBox_ && watched == pageBox_->lineEdit());
  // Qt asks with this event before it runs a shortcut; accepting it makes the key arrive as an
  // ordinary key press, handled below. Return and Enter are claimed for the box's edit only, so in
  // the list they go their usual way.
  if (mine && event->type() == QEvent::ShortcutOverride) {
    // The pane's keys are its own, never the frame's accelerators.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown ||
        (watched != list_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))) {
      event->accept();
      return true;
    }
  }
  if (mine && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (OnPaneKey(key)) return true;
    if (watched != list_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      OnPageBoxReturn();
      return true;
    }
  }
  return CPicoraDockingControlBar::eventFilter(watched, event);
}
