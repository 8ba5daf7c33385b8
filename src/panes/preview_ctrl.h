#pragma once
// CPreviewCtrl: the browser's current item shown large, in the Preview pane ("PreviewCtrl",
// 101) and in the filmstrip's file-list area ("PreviewCtrl2", 102). It follows the browser's
// events and loads the item only after "PreviewDelay", so that moving quickly through the
// list decodes just the item the user stops on; it decodes at preview quality on the image
// view's own thread, shows the catalog's thumbnail meanwhile when asked to, re-decodes after
// a resize in fit mode, shows media through the plug-in view, and opens the item in the
// viewer on a double click.
#include <QWidget>

#include "foundation/threads/observer.h"
#include "model/dir_entry.h"
#include "plugins/view/image_view.h"
#include "ui/window.h"

class IBrowser;
namespace app {
class CPicoraColorManager;
}  // namespace app
namespace plugins {
class CPlugInView;
}  // namespace plugins

// The image view of the preview: paints through the colour manager when it applies to
// previews.
class CPreviewImageView : public plugins::ImageView {
 public:
  CPreviewImageView(QWidget* host, app::CPicoraColorManager* colorManager);
  void Paint(QPainter& dc, const QRect& rect) override;
  bool IsColorManaged() const { return colorManaged_; }

 private:
  app::CPicoraColorManager* colorManager_;
  bool colorManaged_ = false;
};

class CPreviewCtrl : public QWidget, public ui::Window, public foundation::Observer {
 public:
  static constexpr UINT kViewId = 1;
  static constexpr UINT kResizeTimer = 1025;  // 50 ms: decode again after a resize
  static constexpr UINT kDelayTimer = 1026;   // "PreviewDelay": load the pending item
  static constexpr UINT kResizeMs = 50;
  static constexpr UINT WM_PREVIEW_VIEW_NOTIFY = platform::WM_USER + 99;
  static constexpr UINT kContextMenu = 404;

  CPreviewCtrl(IBrowser* host, app::CPicoraColorManager* colorManager);
  ~CPreviewCtrl() override;

  bool Create(QWidget* parent, UINT id, const char* name);
  IBrowser* GetHost() const { return host_; }
  app::CPicoraColorManager* GetColorManager() const { return colorManager_; }

  // Shows an item at once (null: nothing); 1 when it shows.
  int ShowItem(const DirEntryRefCountPtr& item);
  // Shows the shown item again.
  void RefreshPreview();
  // Decodes the shown image again with the current options.
  void ReloadImage();
  // Stops the decode and lets the image file go, so it can be deleted or renamed.
  void ClearPreview();
  void ApplyOptions(DWORD mask);
  void ApplyZoom();
  void Layout();

  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;
  const ui::MessageMap& GetMessageMap() const override;

  CPreviewImageView* GetImageView() const { return imageView_; }
  plugins::CPlugInView* GetPlugInView() const { return plugInView_; }
  const DirEntryRefCountPtr& GetShownItem() const { return shownItem_; }
  const DirEntryRefCountPtr& GetPendingItem() const { return pendingItem_; }
  QColor GetBackgroundColor() const { return background_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void OnTimer(UINT id);
  void LoadPending();
  void RedecodeForSize();
  void StartDelay();
  LRESULT OnViewNotify(WPARAM, LPARAM);
  void OnViewDoubleClick();
  int PreviewMode() const;
  // Drops the view's image (and with it the file) after stopping its decode thread.
  void DropImage();
  bool ImageShown() const;

  IBrowser* host_;
  app::CPicoraColorManager* colorManager_;
  CPreviewImageView* imageView_ = nullptr;
  plugins::CPlugInView* plugInView_ = nullptr;
  DirEntryRefCountPtr shownItem_;
  DirEntryRefCountPtr pendingItem_;
  DirEntryRefCountPtr currentItem_;
  bool fitPending_ = false;
  bool observing_ = false;
  QColor background_;
};
