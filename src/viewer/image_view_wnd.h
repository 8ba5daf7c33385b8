#pragma once
// CImageViewWnd: the viewer's central child that holds its image view (a VImageView), keeps
// it filling the window (telling the viewer of every new size, so that a fitted picture is
// fitted again), takes the files dropped on it (local files of a text/uri-list drop) for
// the viewer, and holds the plug-in view whose double click (a media item's) goes back to
// the browser as the image's does. It paints the background around the picture (the
// viewer's colour, or its tiled image).
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "plugins/view/image_view.h"
#include "ui/window.h"

class QMimeData;
class Viewer;

class CImageViewWnd : public QWidget, public ui::Window {
 public:
  using DropHandler = std::function<void(const std::vector<std::string>& files)>;
  using ResizeHandler = std::function<void()>;

  explicit CImageViewWnd(Viewer& viewer);
  ~CImageViewWnd() override;

  plugins::ImageView* GetView() const { return view_; }
  // Who receives dropped files; none: drops are refused.
  void SetDropHandler(DropHandler handler) { dropHandler_ = std::move(handler); }
  // Called after each change of the window's size, once the view fills it again.
  void SetResizeHandler(ResizeHandler handler) { resizeHandler_ = std::move(handler); }
  // While the view itself is the source of a drag, its own drop is ignored.
  void SetDragSource(bool on) { dragSource_ = on; }

  // The local files a drop carries, in order; remote and non-file URLs are left out.
  static std::vector<std::string> LocalFilesOf(const QMimeData* data);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // The background around the picture: the view's colour or tile, in step with what the view
  // paints beside the picture itself.
  void paintEvent(QPaintEvent* event) override;

 private:
  Viewer& viewer_;
  plugins::ImageView* view_ = nullptr;
  DropHandler dropHandler_;
  ResizeHandler resizeHandler_;
  bool dragSource_ = false;
};
