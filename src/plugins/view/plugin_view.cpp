#include "plugins/view/plugin_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <optional>

#include "plugins/image/file_operations.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_info.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/plugin_view_events.h"

namespace plugins {

namespace {

// The format entry's flags of a decoder's format; 0 when the entry is not there.
uint32_t FormatFlags(const ID_PlugIn* decoder, int index) {
  if (!decoder || index < 0) return 0;
  const std::shared_ptr<const PlugInInfo> info = decoder->Info();
  if (!info || size_t(index) >= info->formats.size()) return 0;
  return info->formats[size_t(index)].formatFlags;
}

int Send(QWidget* widget, PlugInViewEvent& event) {
  if (!widget) return 0;
  QApplication::sendEvent(widget, &event);
  return event.result;
}

}  // namespace

// Sees the key events of the whole application and hands those for its window to the
// plug-in first. A shortcut is claimed at its override event, before the accelerator runs:
// the plug-in is asked with the press the override stands for, and the press that follows
// is then neither offered again nor delivered when the plug-in took it.
class CPlugInView::KeyFilter : public QObject {
 public:
  KeyFilter(CPlugInView& view, QWidget* window) : view_(view), window_(window) {
    qApp->installEventFilter(this);
  }
  ~KeyFilter() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    if (!view_.viewWindow_ || !view_.isVisible() || !window_ || !watched->isWidgetType())
      return false;
    auto* target = static_cast<QWidget*>(watched);
    if (target != window_ && !window_->isAncestorOf(target)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const Offer offer{key->key(), key->modifiers(), key->timestamp()};
    if (type == QEvent::KeyPress && offered_ && *offered_ == offer) {
      // Asked at its override already.
      offered_.reset();
      return taken_;
    }
    QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
                    key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                    key->isAutoRepeat(), ushort(key->count()));
    taken_ = view_.PreTranslate(&press);
    if (type == QEvent::ShortcutOverride) {
      offered_ = offer;
      if (taken_) event->accept();
    } else {
      offered_.reset();
    }
    return taken_;
  }

 private:
  struct Offer {
    int key;
    Qt::KeyboardModifiers modifiers;
    ulong timestamp;
    bool operator==(const Offer&) const = default;
  };
  CPlugInView& view_;
  QPointer<QWidget> window_;
  std::optional<Offer> offered_;
  bool taken_ = false;
};

CPlugInView::CPlugInView(int previewMode, QWidget* parent, PlugInManager* manager)
    : QWidget(parent), manager_(manager), previewMode_(previewMode) {
  hide();
}

CPlugInView::~CPlugInView() {
  keyFilter_.reset();
  // The widget is the plug-in's: it goes before the plug-in could be unloaded.
  delete viewWindow_;
}

PlugInManager* CPlugInView::Manager() const {
  return manager_ ? manager_ : Image::GetPlugInManager();
}

bool CPlugInView::FormatShowsInView(const std::string& fileName, PlugInManager* manager) {
  if (!manager) manager = Image::GetPlugInManager();
  if (!manager) return false;
  int index = -1;
  ID_PlugIn* decoder =
      manager->FindDecoderByFormat(manager->GetDecoderFormatForFile(fileName), &index);
  return (FormatFlags(decoder, index) & IDP_FORMAT_VIEW) != 0;
}

int CPlugInView::CanShow(const std::string& fileName, bool folder, bool previewAllowed) const {
  if (previewMode_ && !previewAllowed) return 0;
  if (folder) return 0;
  return FormatShowsInView(fileName, Manager()) ? 1 : 0;
}

int CPlugInView::Show(std::shared_ptr<const void> item, Image* image,
                      const std::function<bool(std::string&)>& localPath) {
  if (!item) return kNoItem;
  PlugInManager* manager = Manager();
  const uint32_t formatId = image ? image->GetFormatId() : 0;
  int index = -1;
  ID_PlugIn* decoder =
      manager && formatId ? manager->FindDecoderByFormat(formatId, &index) : nullptr;
  if (!decoder) return kNoDecoder;
  if (!(FormatFlags(decoder, index) & IDP_FORMAT_VIEW)) return kNoViewFlag;

  IDP_ViewRequestS request{1, formatId, this, nullptr};
  if (const int result = decoder->CreateView(&request)) return result;
  auto* created = static_cast<QWidget*>(request.view);
  if (!created) return IDP_ERR_NOT_IMPLEMENTED;
  std::string path;
  if (!localPath || !localPath(path) || path.empty()) {
    // Not shown, so not kept: the widget the plug-in just made goes at once, and the view
    // shown before stays.
    delete created;
    return kNoLocalPath;
  }

  Clear();
  item_ = std::move(item);
  plugIn_ = decoder;
  viewWindow_ = created;
  formatIndex_ = index;
  if (IsVideoDecoderFile(decoder->FileName())) {
    PlugInViewEvent mode(kViewPreviewMode);
    mode.value = 1 - previewMode_;
    Send(viewWindow_, mode);
    if (updatePending_) {
      updatePending_ = false;
      PlugInViewEvent refresh(kViewRefresh);
      Send(viewWindow_, refresh);
    }
  }
  PlugInViewEvent show(kViewShowFile);
  show.path = path;
  Send(viewWindow_, show);
  LayoutView();
  return 0;
}

void CPlugInView::Clear() {
  if (viewWindow_) {
    // Possibly inside one of the widget's own handlers: it goes once that has returned.
    viewWindow_->hide();
    viewWindow_->deleteLater();
  }
  viewWindow_ = nullptr;
  plugIn_ = nullptr;
  formatIndex_ = -1;
  item_.reset();
}

void CPlugInView::LayoutView() {
  if (!viewWindow_) return;
  PlugInViewEvent layout(kViewLayout);
  layout.client = size();
  const int filled = Send(viewWindow_, layout);
  viewWindow_->setGeometry(rect());
  viewWindow_->show();
  if (filled) {
    PlugInViewEvent place(kViewPlaceRect);
    place.rect = layout.rect;
    Send(viewWindow_, place);
  }
}

void CPlugInView::OfferKeysOf(QWidget* window) {
  keyFilter_.reset();
  if (window) keyFilter_ = std::make_unique<KeyFilter>(*this, window);
}

bool CPlugInView::PreTranslate(QEvent* event) {
  if (!viewWindow_ || !plugIn_ || !event) return false;
  return plugIn_->PreTranslateMessage(viewWindow_, event) == 1;
}

void CPlugInView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutView();
}

bool CPlugInView::event(QEvent* event) {
  if (event->type() == kPlugInViewEventType) {
    auto* message = static_cast<PlugInViewEvent*>(event);
    if (message->message == kViewDoubleClick) {
      // The plug-in's double click is its host's: the viewer's image window goes back to
      // the browser on it.
      if (QWidget* host = parentWidget())
        QApplication::postEvent(
            host, new QMouseEvent(QEvent::MouseButtonDblClick, QPointF(0, 0), QPointF(0, 0),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
      message->result = 1;
      return true;
    }
  }
  return QWidget::event(event);
}

}  // namespace plugins
