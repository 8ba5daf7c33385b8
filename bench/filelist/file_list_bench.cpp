// A page scroll and its paint in a file list of 100,000 items whose thumbnails are all in
// the cache, in thumbnails and in details, 1280 x 800. The peer is Qt's own item view over a
// model of the same 100,000 rows (a list view of icons, a tree view of rows), scrolled and
// painted the same way. The goal is 8 ms a frame or less.
#include <benchmark/benchmark.h>

#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>
#include <string>

#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_ctrl.h"
#include "imaging/dib.h"
#include "ui/window.h"

namespace {

// Controller and Rows give both sides the same row texts and a picture made by the same formula,
// with nothing read from disk, so a frame's cost is that of the views. Each benchmark builds its
// view and target image before the timed loop, then hands them to ScrollPageAndPaint, which moves
// the vertical bar and renders into the image. The benchmark argument is a view mode constant and
// picks thumbnails or details on both sides.
constexpr int kItems = 100000;
constexpr int kWidth = 1280;
constexpr int kHeight = 800;

// Every item answers from its index; every thumbnail is the one cached picture.
class Controller : public CFileListControllerBase {
 public:
  explicit Controller(int viewMode) : CFileListControllerBase(nullptr, nullptr), mode_(viewMode) {
    imaging::Dib dib;
    dib.Create(100, 75, 24);
    // At most 99 * 2 = 198 and 74 * 3 = 222, so each product stays inside its own byte of the
    // packed pixel.
    for (int y = 0; y < 75; ++y)
      for (int x = 0; x < 100; ++x) dib.SetPixel24(x, y, DWORD((x * 2) << 16 | (y * 3) << 8 | 90));
    // The reference that comes with the new object is the controller's own, and the destructor
    // gives it back with Release.
    thumbnail_ = new imaging::SharedDib(dib);
  }
  ~Controller() override { thumbnail_->Release(); }

  int GetItemCount(bool) override { return kItems; }
  bool GetItemColumnText(int item, int column, std::string& text) override {
    // Built afresh on each call, so no table of 100,000 strings is held. Item 300 gives 300 * 37 =
    // 11100, and 11100 % 9000 = 2100, so "2100 KB"; the largest product, 99999 * 37, still fits an
    // int.
    text = column == 0   ? "IMG_" + std::to_string(item) + ".JPG"
           : column == 1 ? std::to_string(item * 37 % 9000) + " KB"
                         : "2004/02/29 13:45";
    return true;
  }
  bool GetItemDisplayName(int item, std::string& text) override {
    return GetItemColumnText(item, 0, text);
  }
  bool IsItemShortcut(int) override { return false; }
  int GetViewMode() override { return mode_; }
  bool IsThumbnailsView() override { return mode_ == kViewThumbnails; }
  bool IsDetailsView() override { return mode_ == kViewDetails; }
  bool IsTilesView() override { return false; }
  bool IsThumbsDetailsView() override { return false; }
  int GetColumnCount() override { return 3; }
  bool GetColumnTitle(int column, std::string& text) override {
    text = column == 0 ? "名稱" : column == 1 ? "大小" : "日期";
    return true;
  }
  int GetColumnWidth(int) override { return 200; }
  void SetColumnWidth(int, int) override {}
  // The size of the picture made in the constructor; change the two together.
  SIZE GetThumbSize() override { return {100, 75}; }
  SIZE GetThumbSpacing() override { return {4, 4}; }
  // The cache is full: no request has anything to fetch.
  void QueueThumbnailRequest(int, int, int, int) override {}
  void ReloadKeepSelection() override {}
  imaging::SharedDib* GetItemThumbnail(int, bool) override { return Hand(); }
  imaging::SharedDib* QueryItemThumbnail(int, bool) override { return Hand(); }

  void OnDragLeave(QWidget*) override {}
  DWORD OnDragOver(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDrop(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDropEx(QWidget*, const QMimeData*, DWORD, DWORD, POINT) override { return 0; }
  void GetTargetAt(DirEntryRefCountPtr&, const POINT*, int) override {}
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }
  void OnBeginDrag(int) override {}

 private:
  // Every pointer handed out carries a reference of its own, which the caller must release.
  // Without the AddRef, the callers' releases would use up the controller's reference while
  // thumbnail_ still pointed at the picture.
  imaging::SharedDib* Hand() {
    thumbnail_->AddRef();
    return thumbnail_;
  }
  int mode_;
  imaging::SharedDib* thumbnail_;
};

// One frame for either side. It takes the common base class of Qt's scrolling views, so the list
// and its peer go through the same code.
void ScrollPageAndPaint(QAbstractScrollArea& view, QImage& target) {
  QScrollBar* bar = view.verticalScrollBar();
  const int next = bar->value() + bar->pageStep();
  // Past the end the bar starts again at 0. With a maximum of 1000 and a page step of 300 it goes
  // 0, 300, 600, 900, 0. Left to itself, setValue would clamp to the maximum, and later frames
  // would repaint a page that no longer moves.
  bar->setValue(next > bar->maximum() ? 0 : next);
  QPainter p(&target);
  // render paints at once instead of queueing a paint event, so the painting falls inside the
  // timed iteration.
  view.render(&p);
}

void BM_FileListScrollPage(benchmark::State& state) {
  const int mode = int(state.range(0));
  Controller controller(mode);
  ui::Wnd parent;
  parent.resize(kWidth, kHeight);
  // Declared after the controller and the parent it is given, so it is destroyed before both. A Qt
  // parent deletes the children it still has, which must not happen to a list on the stack.
  CFileListCtrl list;
  list.Create(&parent, 1200, &controller, false);
  list.setGeometry(0, 0, kWidth, kHeight);
  list.ReloadItems(0);
  QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) ScrollPageAndPaint(list, target);
  state.SetLabel(mode == kViewThumbnails ? "thumbnails" : "details");
}
// Process CPU time counts all threads, so work a view moves off the main thread is still charged
// to it.
BENCHMARK(BM_FileListScrollPage)
    ->MeasureProcessCPUTime()
    ->Arg(kViewThumbnails)
    ->Arg(kViewDetails)
    ->Unit(benchmark::kMillisecond);

// ---- the peer: Qt's item views over a model of the same rows

class Rows : public QAbstractTableModel {
 public:
  // The picture is kept as a QPixmap because its copies share the pixels, so data can return it
  // for each cell without copying them. A QPixmap needs the GUI application object to exist first.
  Rows() {
    QImage thumb(100, 75, QImage::Format_RGB32);
    for (int y = 0; y < 75; ++y)
      for (int x = 0; x < 100; ++x) thumb.setPixel(x, y, qRgb(x * 2, y * 3, 90));
    thumbnail_ = QPixmap::fromImage(thumb);
  }
  // A valid parent has no rows, which keeps the table flat. Otherwise the tree view would take
  // every row for a parent of 100,000 more.
  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : kItems; }
  int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    // Only the first column has a picture, and only in thumbnails mode. Roles other than
    // decoration and display get an empty value, which leaves fonts, colours and alignment to the
    // view's defaults.
    if (role == Qt::DecorationRole && index.column() == 0 && thumbnails) return thumbnail_;
    if (role != Qt::DisplayRole) return {};
    const int item = index.row();
    switch (index.column()) {
      case 0:
        return QString("IMG_%1.JPG").arg(item);
      case 1:
        return QString("%1 KB").arg(item * 37 % 9000);
      default:
        return QStringLiteral("2004/02/29 13:45");
    }
  }
  // Set this before a view gets the model: data reads it directly, and no signal tells a view that
  // it changed.
  bool thumbnails = true;

 private:
  QPixmap thumbnail_;
};

void BM_PeerItemViewScrollPage(benchmark::State& state) {
  const bool thumbnails = state.range(0) == kViewThumbnails;
  // Declared before the view, so the model outlives the view that points to it.
  Rows rows;
  rows.thumbnails = thumbnails;
  std::unique_ptr<QAbstractItemView> view;
  if (thumbnails) {
    auto* list = new QListView;
    list->setViewMode(QListView::IconMode);
    // Lets the view take one item's size for all instead of measuring 100,000 of them;
    // setUniformRowHeights does the same for the tree.
    list->setUniformItemSizes(true);
    list->setIconSize(QSize(100, 75));
    // The grid leaves room for the name below the 100 x 75 icon. At a width of 1280 at most nine
    // fit across: 9 * 130 = 1170, while ten would need 1300.
    list->setGridSize(QSize(130, 130));
    list->setMovement(QListView::Static);
    // Lays the items out again when the view is resized, which matters because the final size is
    // set after this, once the model is in place.
    list->setResizeMode(QListView::Adjust);
    view.reset(list);
  } else {
    auto* tree = new QTreeView;
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    view.reset(tree);
  }
  view->setModel(&rows);
  view->resize(kWidth, kHeight);
  view->show();
  QImage target(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) ScrollPageAndPaint(*view, target);
  state.SetLabel(thumbnails ? "thumbnails" : "details");
}
BENCHMARK(BM_PeerItemViewScrollPage)
    ->MeasureProcessCPUTime()
    ->Arg(kViewThumbnails)
    ->Arg(kViewDetails)
    ->Unit(benchmark::kMillisecond);

}  // namespace
