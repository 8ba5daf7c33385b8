#include "viewer/image_view_wnd.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>

CImageViewWnd::CImageViewWnd(QWidget* parent) : QWidget(parent), ui::Window(this) {
  setAcceptDrops(true);
  view_ = new plugins::ImageView(this);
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
