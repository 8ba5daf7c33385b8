#include "panes/docking_control_bar.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "foundation/controls/theme.h"
#include "panes/visual_style.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"

namespace {

constexpr const char* kWatchedProperty = "picora-tab-groups-watched";

// Gives every tab bar the frame makes for a tab group its watcher, now and later.
class TabGroupWatcher : public QObject {
 public:
  explicit TabGroupWatcher(QWidget* frame) : QObject(frame) {
    for (QTabBar* tabs : frame->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
      CZavTabbedControlBar::For(tabs);
    frame->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::ChildAdded || e->type() == QEvent::ChildPolished)
      if (auto* tabs = qobject_cast<QTabBar*>(static_cast<QChildEvent*>(e)->child()))
        CZavTabbedControlBar::For(tabs);
    return QObject::eventFilter(watched, e);
  }
};

// Sizes a docked bar with a resize step to a whole number of steps (the nearest, at least
// one) once the user has dragged the frame's separator beside it: the extent across its dock
// side, its width beside the centre, its height above or below it. The frame takes the
// separator's mouse events itself; a bar whose extent the drag left alone stays as it is.
class ResizeStepWatcher : public QObject {
 public:
  explicit ResizeStepWatcher(QMainWindow* frame) : QObject(frame), frame_(frame) {
    frame->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == frame_ && e->type() == QEvent::MouseButtonPress) {
      extents_.clear();
      for (CPicoraDockingControlBar* bar : SteppedBars()) extents_.emplace_back(bar, Extent(bar));
    } else if (watched == frame_ && e->type() == QEvent::MouseButtonRelease && !extents_.empty()) {
      // After the frame has ended the drag with this release.
      QTimer::singleShot(0, this, [this] { Snap(); });
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  std::vector<CPicoraDockingControlBar*> SteppedBars() const {
    std::vector<CPicoraDockingControlBar*> bars;
    for (QDockWidget* dock : frame_->findChildren<QDockWidget*>())
      if (auto* bar = dynamic_cast<CPicoraDockingControlBar*>(dock);
          bar && bar->GetResizeStep() > 0)
        bars.push_back(bar);
    return bars;
  }
  Qt::Orientation Across(const QDockWidget* bar) const {
    const Qt::DockWidgetArea area = frame_->dockWidgetArea(const_cast<QDockWidget*>(bar));
    return area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea ? Qt::Vertical
                                                                             : Qt::Horizontal;
  }
  // -1 for a bar that floats or is hidden.
  int Extent(const QDockWidget* bar) const {
    if (bar->isFloating() || !bar->isVisible() ||
        frame_->dockWidgetArea(const_cast<QDockWidget*>(bar)) == Qt::NoDockWidgetArea)
      return -1;
    return Across(bar) == Qt::Horizontal ? bar->width() : bar->height();
  }
  void Snap() {
    std::vector<std::pair<QPointer<CPicoraDockingControlBar>, int>> pressed;
    pressed.swap(extents_);
    for (const auto& [bar, before] : pressed) {
      if (!bar) continue;
      const int extent = Extent(bar);
      const int step = bar->GetResizeStep();
      if (extent < 0 || extent == before || step <= 0) continue;
      const int snapped = std::max(step, (extent + step / 2) / step * step);
      if (snapped != extent) frame_->resizeDocks({bar.data()}, {snapped}, Across(bar));
    }
  }

  QMainWindow* frame_;
  std::vector<std::pair<QPointer<CPicoraDockingControlBar>, int>> extents_;
};

// The frame's watchers, once per frame.
void WatchFrame(QWidget* frame) {
  if (!frame || frame->property(kWatchedProperty).toBool()) return;
  frame->setProperty(kWatchedProperty, true);
  new TabGroupWatcher(frame);
  if (auto* window = qobject_cast<QMainWindow*>(frame)) new ResizeStepWatcher(window);
}

// Whether the dragged widget may join a bar as a tab: our bars answer for themselves, any
// other docking pane may, a widget that is no docking pane may not.
bool IsAttachable(const QWidget* bar) {
  if (const auto* ours = dynamic_cast<const CPicoraDockingControlBar*>(bar))
    return ours->CanBeAttached();
  return dynamic_cast<const ui::DockPane*>(bar) != nullptr;
}

// The first docking bar of a floating frame: the frame itself when it is one.
const QWidget* FirstDockingBar(const QWidget* frame) {
  if (dynamic_cast<const ui::DockPane*>(frame)) return frame;
  for (const QDockWidget* dock : frame->findChildren<QDockWidget*>())
    if (const auto* pane = dynamic_cast<const ui::DockPane*>(dock)) return pane;
  return nullptr;
}

}  // namespace

// The widget the dock holds: it paints the one-pixel frame and places the client area
// inside it.
class CPicoraDockingControlBar::Frame : public QWidget {
 public:
  explicit Frame(CPicoraDockingControlBar* bar) : QWidget(bar), bar_(bar) {}

 protected:
  void resizeEvent(QResizeEvent*) override { bar_->LayoutClient(); }
  void paintEvent(QPaintEvent*) override {
    if (!bar_->inset_) return;
    QPainter p(this);
    const QColor c = ui::ToQColor(foundation::GetThemedHotTextColor());
    const int w = width(), h = height();
    p.fillRect(0, 0, 1, h, c);
    p.fillRect(w - 1, 0, 1, h, c);
    p.fillRect(0, h - 1, w, 1, c);
  }

 private:
  CPicoraDockingControlBar* bar_;
};

namespace {
// The client area: tells the bar its size.
class Client : public QWidget {
 public:
  Client(QWidget* parent, std::function<void(int, int)> onSize)
      : QWidget(parent), onSize_(std::move(onSize)) {}

 protected:
  void resizeEvent(QResizeEvent*) override { onSize_(width(), height()); }

 private:
  std::function<void(int, int)> onSize_;
};
}  // namespace

CPicoraDockingControlBar::CPicoraDockingControlBar(UINT id, const std::string& caption,
                                                   QWidget* parent)
    : ui::DockPane(id, caption, parent) {
  // A program bar never collapses to the frame's edge, so it shows no pin.
  SetCanAutoHide(false);
  SetMinSize(QSize(100, 100));
  frame_ = new Frame(this);
  client_ = new Client(frame_, [this](int cx, int cy) { OnSize(cx, cy); });
  SetContent(frame_);
  WatchFrame(parent);
  connect(this, &QDockWidget::topLevelChanged, this, [this] { RecalcFrame(); });
  connect(this, &QDockWidget::dockLocationChanged, this, [this] { RecalcFrame(); });
}

CPicoraDockingControlBar::~CPicoraDockingControlBar() = default;

bool CPicoraDockingControlBar::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::ParentChange:
      WatchFrame(GetFrame());
      break;
    case QEvent::MouseMove:
      // Dragged by its caption: the pane under the cursor decides whether it may join it.
      if (isFloating() && (static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton))
        FilterDropArea(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
      break;
    case QEvent::MouseButtonRelease:
      EndDropFilter();
      break;
    default:
      break;
  }
  return ui::DockPane::event(e);
}

CPicoraDockingControlBar* CPicoraDockingControlBar::DropTargetAt(const QPoint& globalPos) const {
  ui::FrameWnd* frame = GetFrame();
  if (!frame) return nullptr;
  for (QDockWidget* dock : frame->findChildren<QDockWidget*>()) {
    auto* bar = dynamic_cast<CPicoraDockingControlBar*>(dock);
    if (!bar || bar == this || bar->isFloating() || !bar->isVisible()) continue;
    if (QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).contains(globalPos)) return bar;
  }
  return nullptr;
}

bool CPicoraDockingControlBar::FilterDropArea(const QPoint& globalPos) {
  ui::FrameWnd* frame = GetFrame();
  if (!frame) return true;
  bool accepted = true;
  if (CPicoraDockingControlBar* target = DropTargetAt(globalPos))
    accepted = target->VisibleTabCount() > 1
                   ? CZavTabbedControlBar::CanAcceptBar(target, this, globalPos)
                   : target->CanAcceptBar(this, globalPos);
  // Where the pane under the cursor refuses, the frame offers no tab drop while the drag
  // lasts; docking beside panes stays possible.
  if (!dropFilterActive_) {
    dropFilterActive_ = true;
    savedDockOptions_ = int(frame->dockOptions());
  }
  const auto saved = QMainWindow::DockOptions(savedDockOptions_);
  frame->setDockOptions(accepted ? saved : saved & ~QMainWindow::AllowTabbedDocks);
  return accepted;
}

void CPicoraDockingControlBar::EndDropFilter() {
  if (!dropFilterActive_) return;
  dropFilterActive_ = false;
  if (ui::FrameWnd* frame = GetFrame())
    frame->setDockOptions(QMainWindow::DockOptions(savedDockOptions_));
}

void CPicoraDockingControlBar::EnsureContents() {
  if (contentsCreated_) return;
  CreateContents();
  contentsCreated_ = 1;
}

bool CPicoraDockingControlBar::IsBehindTab() const {
  QTabBar* tabs = GetTabBar();
  CZavTabbedControlBar* group = CZavTabbedControlBar::For(tabs);
  return group && group->PaneAt(tabs->currentIndex()) != this;
}

void CPicoraDockingControlBar::OnShowWindow(bool show) {
  // A bar shown behind another's tab is not on screen: one that waits for its tab makes its
  // window when the tab comes forward (CZavTabbedControlBar::OnChangingActiveTab).
  if (!show || !WaitsForItsTab() || !IsBehindTab()) EnsureContents();
  ui::DockPane::OnShowWindow(show);
  // A tab shown or hidden changes how many tabs its group shows.
  RecalcFrame();
  if (ui::FrameWnd* frame = GetFrame())
    for (QDockWidget* other : frame->tabifiedDockWidgets(this))
      if (auto* bar = dynamic_cast<CPicoraDockingControlBar*>(other)) bar->RecalcFrame();
}

void CPicoraDockingControlBar::OnSize(int, int) {}

void CPicoraDockingControlBar::focusInEvent(QFocusEvent* e) {
  ui::DockPane::focusInEvent(e);
  OnSetFocus();
}

QRect CPicoraDockingControlBar::CaptionStrip() const {
  int height = 0;
  if (titleBarWidget())
    height = titleBarWidget()->height();
  else if (widget() && widget()->geometry().top() > 0)
    height = widget()->geometry().top();
  else
    height = fontMetrics().height() +
             2 * style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, this);
  return QRect(mapToGlobal(QPoint(0, 0)), QSize(width(), height));
}

bool CPicoraDockingControlBar::CanAcceptBar(const QWidget* bar, const QPoint& globalPos) const {
  if (!bar) return false;
  if (!CaptionStrip().contains(globalPos)) return true;
  return IsAttachable(bar) && CanBeAttached();
}

bool CPicoraDockingControlBar::CanAcceptMiniFrame(const QWidget* frame,
                                                  const QPoint& globalPos) const {
  if (!frame) return false;
  if (!CaptionStrip().contains(globalPos)) return true;
  const QWidget* first = FirstDockingBar(frame);
  return (!first || IsAttachable(first)) && CanBeAttached();
}

QTabBar* CPicoraDockingControlBar::GetTabBar() const {
  ui::FrameWnd* frame = GetFrame();
  if (!frame || isFloating() ||
      frame->tabifiedDockWidgets(const_cast<CPicoraDockingControlBar*>(this)).isEmpty())
    return nullptr;
  for (QTabBar* tabs : frame->findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
    CZavTabbedControlBar* group = CZavTabbedControlBar::For(tabs);
    for (int i = 0; i < tabs->count(); ++i)
      if (group->PaneAt(i) == this) return tabs;
  }
  return nullptr;
}

int CPicoraDockingControlBar::VisibleTabCount() const {
  ui::FrameWnd* frame = GetFrame();
  if (!frame || isFloating() || isHidden()) return 1;
  int count = 1;
  for (QDockWidget* other : frame->tabifiedDockWidgets(const_cast<CPicoraDockingControlBar*>(this)))
    if (!other->isHidden() && !other->isFloating()) ++count;
  return count;
}

QRect CPicoraDockingControlBar::ClientRect() const {
  return QRect(QPoint(0, 0), client_->size());
}

void CPicoraDockingControlBar::RecalcFrame() {
  // Floating alone, the floating frame draws caption and border; in a group showing more
  // than one tab, the group draws the frame around all of them.
  const int inset = (isFloating() || VisibleTabCount() > 1) ? 0 : 1;
  if (inset == inset_) return;
  inset_ = inset;
  LayoutClient();
  frame_->update();
}

void CPicoraDockingControlBar::LayoutClient() {
  const QRect r = frame_->rect();
  client_->setGeometry(r.adjusted(inset_, 0, -inset_, -inset_));
}

// ---------------------------------------------------------------- CZavTabbedControlBar

CZavTabbedControlBar::CZavTabbedControlBar(QTabBar* tabs) : QObject(tabs), tabs_(tabs) {
  // The tab strip draws no border of its own.
  tabs->setDrawBase(false);
  tabs->update();
  connect(tabs, &QTabBar::currentChanged, this, [this](int index) { OnChangingActiveTab(index); });
  tabs->installEventFilter(this);
  // The group may hold its tabs already when it is first seen.
  lastCount_ = -1;
  OnTabsChanged();
}

CZavTabbedControlBar* CZavTabbedControlBar::For(QTabBar* tabs) {
  if (!tabs) return nullptr;
  for (QObject* child : tabs->children())
    if (auto* existing = dynamic_cast<CZavTabbedControlBar*>(child)) return existing;
  return new CZavTabbedControlBar(tabs);
}

ui::DockPane* CZavTabbedControlBar::PaneAt(int index) const {
  if (!tabs_ || index < 0 || index >= tabs_->count()) return nullptr;
  QWidget* frame = tabs_->parentWidget();
  if (!frame) return nullptr;
  // The frame marks each tab with its dock widget; fall back to the caption.
  const quintptr mark = tabs_->tabData(index).value<quintptr>();
  const QString title = tabs_->tabText(index);
  ui::DockPane* byTitle = nullptr;
  for (QDockWidget* dock : frame->findChildren<QDockWidget*>()) {
    auto* pane = dynamic_cast<ui::DockPane*>(dock);
    if (!pane) continue;
    if (mark && mark == reinterpret_cast<quintptr>(static_cast<QDockWidget*>(pane))) return pane;
    if (!byTitle && pane->windowTitle() == title) byTitle = pane;
  }
  return byTitle;
}

int CZavTabbedControlBar::GetClientInset() const {
  return tabs_ && tabs_->count() > 1 ? 1 : 0;
}

bool CZavTabbedControlBar::CanAcceptBar(const CPicoraDockingControlBar* target, const QWidget* bar,
                                        const QPoint& globalPos) {
  if (!bar || !target) return false;
  if (!target->CaptionStrip().contains(globalPos)) return true;
  return IsAttachable(bar);
}

LRESULT CZavTabbedControlBar::OnChangingActiveTab(int index) {
  ui::DockPane* pane = PaneAt(index);
  // A tab coming forward on screen shows its window; one that comes forward while the frame
  // is being built is made when the frame shows it.
  if (auto* bar = dynamic_cast<CPicoraDockingControlBar*>(pane); bar && bar->isVisible())
    bar->EnsureContents();
  if (pane) pane->setFocus(Qt::TabFocusReason);
  return 0;
}

bool CZavTabbedControlBar::eventFilter(QObject* watched, QEvent* e) {
  // The tab area is the program style's; the tab bar then paints its tabs over it.
  if (e->type() == QEvent::Paint && watched == tabs_ && CPicoraVisualStyle::Installed()) {
    QPainter p(tabs_);
    CPicoraVisualStyle::DrawTabArea(&p, tabs_->rect());
  }
  OnTabsChanged();
  return QObject::eventFilter(watched, e);
}

void CZavTabbedControlBar::OnTabsChanged() {
  if (!tabs_ || tabs_->count() == lastCount_) return;
  lastCount_ = tabs_->count();
  // A tab came or went: every pane of the group works out its frame again.
  for (int i = 0; i < tabs_->count(); ++i)
    if (auto* bar = dynamic_cast<CPicoraDockingControlBar*>(PaneAt(i))) bar->RecalcFrame();
}
