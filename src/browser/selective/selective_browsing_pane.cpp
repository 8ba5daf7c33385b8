/*
 * Runs a side pane that is either docked beside the file list or slides out over it from a narrow
 * strip at its right edge. In auto-hide mode the timers form a cycle: hover starts the opening
 * slide, the open pane waits until the mouse has left, and the closing slide ends at the strip.
 * The state flags must change together with the timers, because the mouse handlers decide by them.
 * Dragging the strip moves a separate bar, and the width changes only on release. Width and mode
 * are read in Create and written back in the destructor.
 */
#include "browser/selective/selective_browsing_pane.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

#include "app/settings/options.h"
#include "browser/selective/selective_browsing_tree.h"
#include "foundation/controls/theme.h"
#include "foundation/registry/reg_key.h"
#include "frames/browser.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/icons.h"

namespace {

constexpr UINT kStringDescription = 3370;
constexpr UINT kStringAutoHide = 821;

COLORREF Caption() {
  return ui::GetSysColor(ui::COLOR_GRADIENTINACTIVECAPTION);
}

// The cross-hatched bar that follows the mouse while the splitter is dragged.
class DragBar : public QWidget {
 public:
  explicit DragBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SelectiveBrowsingDragBar"));
    // The bar lies under the cursor during a drag, so it must let the mouse through to what is
    // below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(Qt::darkGray, Qt::DiagCrossPattern));
  }
};

}  // namespace

// ---------------------------------------------------------------- info pane

CSelectiveBrowsingInfoPane::CSelectiveBrowsingInfoPane(ISelectiveBrowsingPane* pane,
                                                       ISelectiveBrowsingHost* services)
    : pane_(pane), services_(services) {}

bool CSelectiveBrowsingInfoPane::Create(QWidget* parent) {
  setParent(parent);
  setObjectName(QStringLiteral("SelectiveBrowsingInfoPane"));
  ui::SetControlId(this, kTemplateId);
  text_ = new QLabel(QString::fromStdString(resources::LoadString(kStringDescription)), this);
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ui::SetControlId(text_, kTextId);
  button_ = new QToolButton(this);
  button_->setAutoRaise(true);  // flat over the pane's background
  button_->setToolTip(QString::fromStdString(resources::LoadString(kStringAutoHide)));
  ui::SetControlId(button_, kButtonId);
  QObject::connect(button_, &QToolButton::clicked, this, [this] { OnAutoHideClicked(); });
  // This must follow the button's creation, as SetButtonIcon sets no icon while the button is
  // null.
  SetButtonIcon();
  show();
  return true;
}

void CSelectiveBrowsingInfoPane::SetButtonIcon() {
  buttonIcon_ = pane_ && pane_->IsAutoHide() ? kIconAutoHideOn : kIconAutoHideOff;
  if (button_) button_->setIcon(ui::LoadIcon(buttonIcon_));
}

void CSelectiveBrowsingInfoPane::OnAutoHideClicked() {
  if (services_) services_->ToggleSelectiveAutoHide();
  // The icon is chosen again after the host has been asked to flip the mode, so that it shows the
  // new state.
  SetButtonIcon();
}

void CSelectiveBrowsingInfoPane::resizeEvent(QResizeEvent* event) {
  ui::Wnd::resizeEvent(event);
  // A resize can arrive before Create has made the children.
  if (!text_ || !button_) return;
  // The text leaves 24 pixels on the right for the button: at a width of 120 it is 93 wide, and
  // the button covers 96 to 117. The lower bound of 0 matters when the pane is collapsed and this
  // window has no width.
  text_->setGeometry(3, 3, std::max(0, width() - 3 - 24), std::max(0, height() - 6));
  button_->setGeometry(width() - 24, 3, 22, 20);
}

void CSelectiveBrowsingInfoPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ui::ToQColor(Caption()));
}

// ---------------------------------------------------------------- the pane

CSelectiveBrowsingPane::CSelectiveBrowsingPane(IBrowser* host, ISelectiveBrowsingHost* services)
    : host_(host), services_(services) {}

CSelectiveBrowsingPane::~CSelectiveBrowsingPane() {
  // The settings are saved while the members still hold their last values.
  WriteSettings();
  // The tree unregisters from the window's observers before the window goes.
  delete tree_;
  tree_ = nullptr;
}

const ui::MessageMap& CSelectiveBrowsingPane::GetMessageMap() const {
  // The map is built on the first call and shared by all panes; it routes timer ticks to OnTimer.
  static const auto map = ui::MessageMap::For<CSelectiveBrowsingPane>(ui::Window::BaseMap())
                              .Timer(&CSelectiveBrowsingPane::OnTimer);
  return map;
}

std::string CSelectiveBrowsingPane::KeyPath() const {
  app::COptions* options = host_ ? host_->GetOptions() : nullptr;
  // Without options the settings live directly under the registry root, so reading and writing use
  // the same key either way.
  return options ? options->GetKeyPath() : std::string(app::kRegistryRoot);
}

void CSelectiveBrowsingPane::ReadSettings() {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, KeyPath().c_str());
  // A missing or too small width becomes the minimum, so a stored 50 opens as kMinWidth.
  width_ = std::max<int>(kMinWidth, int(key.GetDWORD(kWidthValue, DWORD(kMinWidth))));
  autoHide_ = key.GetDWORD(kAutoHideValue, 0) ? 1 : 0;
}

void CSelectiveBrowsingPane::WriteSettings() const {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, KeyPath().c_str());
  key.SetDWORD(kWidthValue, DWORD(width_));
  key.SetDWORD(kAutoHideValue, DWORD(autoHide_));
}

bool CSelectiveBrowsingPane::Create(QWidget* frame) {
  setParent(frame);
  setObjectName(QStringLiteral("SelectiveBrowsingPane"));
  ui::SetControlId(this, kId);
  setMouseTracking(true);
  hide();
  // The settings come before the info pane, whose Create asks this pane for its auto-hide state to
  // choose the icon.
  ReadSettings();
  infoPane_ = new CSelectiveBrowsingInfoPane(this, services_);
  infoPane_->Create(this);
  tree_ = new CSelectiveBrowsingTree(host_, services_);
  tree_->Create(this);
  Layout();
  return true;
}

void CSelectiveBrowsingPane::Layout() {
  const QRect client = rect();
  // The strip takes the rightmost kCollapsedWidth pixels. When the pane is no wider than that, the
  // strip fills it and the children below get a width of 0, which is how the collapsed pane shows
  // nothing else.
  splitterRect_ = QRect(std::max(0, client.width() - kCollapsedWidth), 0,
                        std::min(client.width(), kCollapsedWidth), client.height());
  // Resizes before Create has finished still update the strip, but there is nothing to place yet.
  if (!infoPane_ || !tree_) return;
  const int inner = splitterRect_.left();
  infoPane_->setGeometry(0, 1, inner, kInfoHeight);
  tree_->setGeometry(0, kInfoHeight + 1, inner, std::max(0, client.height() - kInfoHeight - 1));
}

void CSelectiveBrowsingPane::resizeEvent(QResizeEvent* event) {
  ui::Wnd::resizeEvent(event);
  Layout();
}

void CSelectiveBrowsingPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW)));
  QLinearGradient strip(splitterRect_.topLeft(), splitterRect_.topRight());
  strip.setColorAt(0, ui::ToQColor(foundation::BlendColor(Caption(), 0x00FFFFFF, 0.4)));
  strip.setColorAt(1, ui::ToQColor(foundation::BlendColor(Caption(), 0x00000000, 0.9)));
  painter.fillRect(splitterRect_, strip);
  // The grip: three dots a little apart in the strip's middle.
  const int x = (splitterRect_.left() + splitterRect_.right()) / 2 - 1;
  const int y = (splitterRect_.top() + splitterRect_.bottom()) / 2 - 17;
  painter.setPen(Qt::NoPen);
  painter.setBrush(ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNSHADOW)));
  // The squares sit at offsets 0, 6 and so on up to 30, which makes the grip 32 pixels high; the
  // 17 taken off the middle above roughly centres it.
  for (int i = 0; i < 35; i += 6) painter.drawRect(x, y + i, 2, 2);
}

// ---------------------------------------------------------------- mouse

void CSelectiveBrowsingPane::ArmHover() {
  // Only a fully closed auto-hide pane opens on hover. The armed flag keeps further mouse moves
  // over the strip from setting the timer again.
  if (!autoHide_ || !isClosed_ || hoverArmed_) return;
  SetTimer(kHoverTimer, kHoverMs);
  hoverArmed_ = 1;
}

void CSelectiveBrowsingPane::RestoreCursor() {
  // Resets the cursor only if the strip's resize cursor was set, so it can be called on every
  // move.
  if (!cursorSaved_) return;
  unsetCursor();
  cursorSaved_ = 0;
}

void CSelectiveBrowsingPane::enterEvent(QEnterEvent* event) {
  hovered_ = 1;
  ui::Wnd::enterEvent(event);
  if (splitterRect_.contains(event->position().toPoint())) ArmHover();
}

void CSelectiveBrowsingPane::leaveEvent(QEvent* event) {
  hovered_ = 0;
  // During a drag the mouse is grabbed and may be well outside the pane, so leaving it changes
  // neither the cursor nor the timer.
  if (!dragging_) RestoreCursor();
  // The mouse left the strip before the pane opened: no opening.
  if (hoverArmed_ && !dragging_) {
    KillTimer(kHoverTimer);
    hoverArmed_ = 0;
  }
  ui::Wnd::leaveEvent(event);
}

void CSelectiveBrowsingPane::mouseMoveEvent(QMouseEvent* event) {
  // Moves set the flag as well as enterEvent, since the wait timer closes the pane when it is
  // clear.
  hovered_ = 1;
  if (dragging_) {
    DragTo(event->globalPosition().toPoint());
    return;
  }
  const QPoint point = event->position().toPoint();
  if (!splitterRect_.contains(point)) {
    RestoreCursor();
  } else if (autoHide_ && isClosed_) {
    ArmHover();
  } else if (!cursorSaved_) {
    setCursor(Qt::SizeHorCursor);
    cursorSaved_ = 1;
  }
  ui::Wnd::mouseMoveEvent(event);
}

void CSelectiveBrowsingPane::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || dragging_ ||
      !splitterRect_.contains(event->position().toPoint())) {
    ui::Wnd::mousePressEvent(event);
    return;
  }
  // On a closed or closing pane a click opens it at once, without the hover delay; otherwise it
  // begins a resize.
  if (autoHide_ && (isClosed_ || isClosing_)) {
    SlideOpen();
    return;
  }
  StartDrag(event->globalPosition().toPoint());
}

void CSelectiveBrowsingPane::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_) {
    // The bar is brought to the release point first, because EndDrag takes the new width from the
    // bar's geometry.
    DragTo(event->globalPosition().toPoint());
    EndDrag();
    return;
  }
  ui::Wnd::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- splitter drag

void CSelectiveBrowsingPane::StartDrag(const QPoint& globalPos) {
  QWidget* frame = parentWidget();
  if (!frame) return;
  dragging_ = 1;
  // The bar is a child of the frame, not of the pane, so it can travel beyond the pane's right
  // edge; hence the mapping through global coordinates.
  auto* bar = new DragBar(frame);
  bar->setGeometry(
      QRect(frame->mapFromGlobal(mapToGlobal(splitterRect_.topLeft())), splitterRect_.size()));
  bar->raise();
  bar->show();
  dragBar_ = bar;
  lastDragX_ = mapFromGlobal(globalPos).x();
  // The grab keeps moves and the release coming here when the cursor is outside the pane.
  grabMouse(Qt::SizeHorCursor);
}

void CSelectiveBrowsingPane::DragTo(const QPoint& globalPos) {
  QWidget* area = services_ ? services_->GetAreaWindow() : nullptr;
  QWidget* frame = parentWidget();
  if (!dragBar_ || !area || !frame) return;
  // The bar's right edge keeps 120 pixels from both edges of the file-list area.
  const int x = area->mapFromGlobal(globalPos).x();
  // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
  // requires. In an area 200 wide, 200 - 120 is 80, so both bounds become 120 and the bar stays
  // there.
  const int clamped = std::clamp(x, kMinWidth, std::max(kMinWidth, area->width() - kMinWidth));
  const QPoint right = frame->mapFromGlobal(area->mapToGlobal(QPoint(clamped, 0)));
  dragBar_->move(right.x() - dragBar_->width(), dragBar_->y());
  lastDragX_ = clamped;
}

void CSelectiveBrowsingPane::EndDrag() {
  releaseMouse();
  dragging_ = 0;
  if (!dragBar_) return;
  QWidget* frame = parentWidget();
  const QRect bar = dragBar_->geometry();
  delete dragBar_;
  QWidget* area = services_ ? services_->GetAreaWindow() : nullptr;
  if (!area || !frame) return;
  // The bar's right edge, from the pane's left edge, is the new width.
  const int right = mapFromGlobal(frame->mapToGlobal(QPoint(bar.x() + bar.width(), 0))).x();
  width_ = std::max(kMinWidth, right);
  // An auto-hide pane lies over the list, so only its own size changes. A docked one shares the
  // area with the list, and the host must place both again. The area came from the host, so
  // services_ is not null here.
  if (autoHide_)
    setGeometry(x(), y(), width_, height());
  else
    services_->RelayoutFileListArea();
}

// ---------------------------------------------------------------- slides

int CSelectiveBrowsingPane::CurrentWidth() const {
  // The pane's left edge stays at the area's inner left edge: its width is the open part.
  return width();
}

void CSelectiveBrowsingPane::MoveToWidth(int newWidth) {
  setGeometry(x(), y(), std::max(0, newWidth), height());
  // Painting at once, rather than queueing an update, makes each step of a slide visible.
  repaint();
}

// A timer keeps ticking until it is killed, so each phase kills its own timer before starting the
// next. The mode is checked again before a slide starts.
void CSelectiveBrowsingPane::OnTimer(UINT id) {
  switch (id) {
    case kHoverTimer:
      if (hovered_) {
        KillTimer(kHoverTimer);
        hoverArmed_ = 0;
        if (autoHide_) {
          SetTimer(kOpenTimer, kOpenMs);
          isOpening_ = 1;
          isOpen_ = 0;
          isClosed_ = 0;
        }
      }
      break;
    case kOpenTimer: {
      const int current = CurrentWidth();
      if (current < width_) {
        // The last step is cut to the distance left, so the slide ends exactly at width_ and the
        // next tick finishes it.
        MoveToWidth(current + std::min(width_ - current, kSlideStep));
      } else {
        KillTimer(kOpenTimer);
        isOpening_ = 0;
        isOpen_ = 1;
        SetTimer(kWaitTimer, kWaitMs);
        waitingToClose_ = 1;
      }
      break;
    }
    case kWaitTimer:
      // While the mouse is inside or a drag is running the timer is left on, and the question is
      // asked again at the next tick.
      if (!hovered_ && !dragging_) {
        KillTimer(kWaitTimer);
        waitingToClose_ = 0;
        if (autoHide_) {
          SetTimer(kCloseTimer, kCloseMs);
          isClosing_ = 1;
          isClosed_ = 0;
          isOpen_ = 0;
        }
      }
      break;
    case kCloseTimer: {
      const int current = CurrentWidth();
      if (current > kCollapsedWidth) {
        // As in opening, the last step is shortened so that the pane stops exactly at the strip's
        // width.
        MoveToWidth(current - std::min(current - kCollapsedWidth, kSlideStep));
      } else {
        KillTimer(kCloseTimer);
        isClosing_ = 0;
        isClosed_ = 1;
        // Set by SetAutoHide when the pane was told to hide. Closing after an ordinary hover
        // leaves the list's layout alone.
        if (relayoutWhenClosed_) {
          relayoutWhenClosed_ = 0;
          if (services_) services_->RelayoutFileListArea();
        }
      }
      break;
    }
    default:
      break;
  }
}

void CSelectiveBrowsingPane::SlideOpen() {
  // A closing pane turns round from its current width, so the close timer has to stop or the two
  // slides would work against each other.
  if (!autoHide_ || !(isClosed_ || isClosing_)) return;
  KillTimer(kHoverTimer);
  KillTimer(kCloseTimer);
  hoverArmed_ = 0;
  isClosing_ = 0;
  isOpening_ = 1;
  isOpen_ = 0;
  isClosed_ = 0;
  SetTimer(kOpenTimer, kOpenMs);
}

void CSelectiveBrowsingPane::SetAutoHide(bool on) {
  autoHide_ = on ? 1 : 0;
  if (on) {
    // The pane first slides shut; the area gives the list the freed width afterwards.
    KillTimer(kHoverTimer);
    KillTimer(kOpenTimer);
    KillTimer(kWaitTimer);
    hoverArmed_ = 0;
    isOpening_ = 0;
    waitingToClose_ = 0;
    // The pane counts as closing even if it is already narrow; the first tick then finds nothing
    // to shrink and finishes the change.
    isClosing_ = 1;
    isClosed_ = 0;
    isOpen_ = 0;
    relayoutWhenClosed_ = 1;
    SetTimer(kCloseTimer, kCloseMs);
  } else {
    // Every slide stops, a closing one too: a docked pane is never shrunk by a late tick.
    for (UINT timer : {kHoverTimer, kOpenTimer, kWaitTimer, kCloseTimer}) KillTimer(timer);
    // A docked pane is marked closed although it is in full view. The hover and click paths test
    // autoHide_ first, so the flag has no effect until auto-hide is on.
    hoverArmed_ = waitingToClose_ = isOpening_ = isOpen_ = isClosing_ = 0;
    isClosed_ = 1;
    relayoutWhenClosed_ = 0;
    // The list's layout changes at once here, as there is no slide to wait for.
    if (services_) services_->RelayoutFileListArea();
  }
  if (infoPane_) infoPane_->update();
}
