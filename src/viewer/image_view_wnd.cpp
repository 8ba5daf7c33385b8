/*
 * Keeps one VImageView stretched over the whole window and passes drops, double clicks and size
 * changes on to the viewer, through the handlers it was given or as a command. Drops pass through
 * three steps, enter, move and drop, which are refused alike while no drop handler is set or the
 * view itself is the drag's source. Painting borrows the view's own background routine.
 */
#include "viewer/image_view_wnd.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QUrl>

#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/vimage_view.h"

CImageViewWnd::CImageViewWnd(Viewer& viewer) : QWidget(&viewer), ui::Window(this), viewer_(viewer) {
  setAcceptDrops(true);
  view_ = new viewer::VImageView(viewer, this);
  view_->setGeometry(rect());
}

CImageViewWnd::~CImageViewWnd() = default;

std::vector<std::string> CImageViewWnd::LocalFilesOf(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!path.isEmpty()) files.push_back(path.toStdString());
  }
  return files;
}

void CImageViewWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  view_->setGeometry(rect());
  if (resizeHandler_) resizeHandler_();
}

void CImageViewWnd::dragEnterEvent(QDragEnterEvent* event) {
  if (dropHandler_ && !dragSource_ && !LocalFilesOf(event->mimeData()).empty())
    event->acceptProposedAction();
}

// The files are not looked at again here: Qt sends moves only after dragEnterEvent has accepted
// the drag.
void CImageViewWnd::dragMoveEvent(QDragMoveEvent* event) {
  if (dropHandler_ && !dragSource_) event->acceptProposedAction();
}

void CImageViewWnd::dropEvent(QDropEvent* event) {
  if (!dropHandler_ || dragSource_) return;
  std::vector<std::string> files = LocalFilesOf(event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  dropHandler_(files);
}

void CImageViewWnd::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  viewer_.SendCommand(viewer::VIEWER_FILE_BROWSER);
}

void CImageViewWnd::paintEvent(QPaintEvent* event) {
  // The view draws its background with the tile's phase taken from its own place in this
  // window; drawn here through the same call, the tiles meet at the picture's edges.
  const POINT scroll = view_->GetScrollPos();
  // With the view at (0,0) and a scroll of (30,10), window point (50,50) reaches DrawBackground as
  // (20,40); the painter's shift puts it back in place.
  const QPoint origin = view_->pos() + QPoint(scroll.x, scroll.y);
  QPainter painter(this);
  painter.translate(origin);
  view_->DrawBackground(painter, event->rect().translated(-origin));
}
