/*
 * Runs a main window's panes, bars, minimum size, full-screen mode and saved layout on top of Qt's
 * dock system. An auto-hidden pane's dock widget is hidden while its content sits in an overlay
 * laid over the centre; a tab on an edge strip, two event filters, a timer and the application's
 * focus changes open and close that overlay. One record per such pane in autoHides_ ties these
 * together. Layout events feed the minimum size, which learns how far docked panes overlap. Panes
 * and tool bars have to be registered before LoadLayout, which matches saved entries by id.
 */
#include "ui/frame/frame_wnd.h"

#include <QApplication>
#include <QCursor>
#include <QDockWidget>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "ui/frame/status_bar.h"
#include "ui/frame/tool_bar.h"
#include "ui/icons.h"
#include "ui/menu.h"

namespace ui {
namespace {

// Slides the overlay out when the pointer enters the tab, and out (with the focus) on a click.
class TabWatcher : public QObject {
 public:
  TabWatcher(FrameWnd* frame, DockPane* pane) : QObject(pane), frame_(frame), pane_(pane) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    // Without the IsSlidOut test, coming back to the tab of an open pane would replay the slide
    // from its collapsed position.
    if (e->type() == QEvent::Enter && !frame_->IsSlidOut(pane_)) frame_->SlideOut(pane_);
    return QObject::eventFilter(watched, e);
  }

 private:
  FrameWnd* frame_;
  DockPane* pane_;
};

// Slides the overlay back when the pointer leaves it, unless the keyboard focus is inside it
// (the user is working in the pane; the focus leaving slides it back then).
class OverlayWatcher : public QObject {
 public:
  OverlayWatcher(FrameWnd* frame, DockPane* pane, QWidget* overlay, QWidget* tab)
      : QObject(overlay), frame_(frame), pane_(pane), overlay_(overlay), tab_(tab) {}
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Leave && frame_->IsSlidOut(pane_)) {
      QWidget* focus = QApplication::focusWidget();
      const bool working = focus && (focus == overlay_ || overlay_->isAncestorOf(focus));
      // Moving from the overlay to its own tab also leaves the overlay. Closing it there would let
      // the tab's Enter event open it again at once, so the pointer's place is checked first.
      const bool onTab = tab_->rect().contains(tab_->mapFromGlobal(QCursor::pos()));
      if (!working && !onTab) frame_->SlideIn(pane_);
    }
    return QObject::eventFilter(watched, e);
  }

 private:
  FrameWnd* frame_;
  DockPane* pane_;
  QWidget* overlay_;
  QWidget* tab_;
};

// The slide: this many steps of this many milliseconds, driven by a plain timer so that
// tests can step it.
constexpr int kSlideSteps = 6;
// Six steps of 15 ms make a slide of about 90 ms.
constexpr int kSlideIntervalMs = 15;

// Pairs of pane id and Qt dock area, such as (101, 1) and (205, 8), become "101:1;205:8", the form
// LoadLayout parses. No entries give an empty string.
std::string JoinAutoHide(const std::vector<std::pair<UINT, int>>& entries) {
  std::string out;
  for (auto [id, area] : entries) {
    if (!out.empty()) out += ';';
    out += std::to_string(id) + ':' + std::to_string(area);
  }
  return out;
}

bool ReadValue(HKEY root, const std::string& key, const char* name, std::string& out) {
  HKEY k = nullptr;
  if (platform::RegOpenKeyEx(root, key.c_str(), platform::KEY_READ, &k) != ERROR_SUCCESS)
    return false;
  DWORD type = 0, size = 0;
  // The first query, without a buffer, yields the size; the second fills a string of that size. A
  // text value loses its stored terminator, but a binary one keeps a final zero byte, which may be
  // part of the data.
  DWORD rc = platform::RegQueryValueEx(k, name, &type, nullptr, &size);
  if (rc == ERROR_SUCCESS) {
    out.assign(size, '\0');
    rc = platform::RegQueryValueEx(k, name, &type, reinterpret_cast<BYTE*>(out.data()), &size);
    out.resize(size);
    if (type != platform::REG_BINARY && !out.empty() && out.back() == '\0') out.pop_back();
  }
  platform::RegCloseKey(k);
  return rc == ERROR_SUCCESS;
}

}  // namespace

// State of one auto-hidden pane, freed when it docks again. The timer is a child of the overlay,
// so deleting the overlay ends a slide too. `out` is the state being headed for: it turns false
// when a closing slide starts, while the overlay is still on screen.
struct FrameWnd::AutoHide {
  DockPane* pane = nullptr;
  QToolButton* tab = nullptr;
  QFrame* overlay = nullptr;
  bool out = false;
  // The slide under way: its timer, the steps taken and whether it opens or closes.
  QTimer* slide = nullptr;
  int step = 0;
  bool opening = false;
};

FrameWnd::FrameWnd(QWidget* parent) : QMainWindow(parent), Window(this) {
  setDockOptions(QMainWindow::AllowTabbedDocks | QMainWindow::AllowNestedDocks);
  focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

FrameWnd::~FrameWnd() {
  // The widget's own destruction moves the focus; by then this part of the object is gone.
  disconnect(focusConnection_);
}

const MessageMap& FrameWnd::BaseMap() {
  return Window::BaseMap();
}

void FrameWnd::keyPressEvent(QKeyEvent* event) {
  // Accelerators come first; a key they take is accepted and does not reach QMainWindow.
  if (accelerators_.Translate(*event)) {
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void FrameWnd::SetMinTrackSize(const QSize& size) {
  minTrackSize_ = size;
  KeepMinimumSize();
}

bool FrameWnd::event(QEvent* event) {
  // The base class handles the request first, so that the sizes measured below are those of the
  // new layout.
  const bool handled = QMainWindow::event(event);
  // A pane shown, docked or moved changes what the dock areas need.
  if (event->type() == QEvent::LayoutRequest) KeepMinimumSize();
  return handled;
}

void FrameWnd::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  KeepMinimumSize();
}

namespace {
// The most Qt's dock layout was seen to miscount a dock area by (a caption and a tab bar).
constexpr int kMostDockOverrun = 64;
}  // namespace

// The frame may not get smaller than its layout needs. Qt's dock layout counts a tab group's
// panes and tab bar for less than it then lays them out at, so a frame at the layout's own
// minimum (where a window manager may put it) shows the docked panes over one another: what
// they overrun by is added.
void FrameWnd::KeepMinimumSize() {
  if (!layout() || isFullScreen() || isMaximized()) return;
  const QSize layoutNeed = layout()->minimumSize().expandedTo(minTrackSize_);
  // What the panes overran by holds while the same panes are docked in the same places.
  std::vector<std::pair<const QDockWidget*, int>> docked;
  for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly))
    if (!dock->isHidden() && !dock->isFloating()) docked.emplace_back(dock, dockWidgetArea(dock));
  // The list holds pane and area, so closing, floating or moving a pane changes it. Forgetting the
  // old overrun then lets the minimum shrink again.
  if (docked != dockedPanes_) {
    dockedPanes_ = std::move(docked);
    dockOverrun_ = QSize(0, 0);
  }
  // Only a frame near the layout's minimum is too small for its panes; an overrun seen in a
  // taller frame is a pane's slide under way. The bound ends any back and forth.
  const QSize overflow = DockOverflow();
  // Works on one axis. With a layout need of 400, a frame of 410 and an overlap of 20, the panes
  // need 430, so the overrun becomes 30. From 464 upwards the frame counts as large enough and the
  // earlier value stays. A result is never below the earlier one nor above 64, so repeated calls
  // settle.
  const auto learn = [](int overrun, int size, int over, int layoutNeed) {
    if (over <= 0 || size >= layoutNeed + kMostDockOverrun) return overrun;
    return std::min(kMostDockOverrun, std::max(overrun, size + over - layoutNeed));
  };
  dockOverrun_ =
      QSize(learn(dockOverrun_.width(), width(), overflow.width(), layoutNeed.width()),
            learn(dockOverrun_.height(), height(), overflow.height(), layoutNeed.height()));
  const QSize need = layoutNeed + dockOverrun_;
  // A larger minimum can resize the frame and lead back here through resizeEvent; the comparison
  // ends that round once the value is stable.
  if (minimumSize() != need) setMinimumSize(need);
}

// How far the docked panes (and their groups' tab bars) overlap one another or the
// centre's edge: height in the left and right areas, width in the top and bottom ones.
QSize FrameWnd::DockOverflow() const {
  struct Placed {
    QRect rect;
    bool sideways;  // left or right area: stacked top to bottom
  };
  std::vector<Placed> placed;
  for (QDockWidget* dock : findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
    // A pane behind another tab of its group is not hidden in Qt's sense but has no visible
    // region, so it must be left out by that test.
    if (dock->isHidden() || dock->isFloating() || dock->visibleRegion().isEmpty()) continue;
    const Qt::DockWidgetArea area = dockWidgetArea(dock);
    if (area == Qt::NoDockWidgetArea) continue;
    placed.push_back(
        {dock->geometry(), area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea});
  }
  // The count is fixed before tab bars are appended, so a bar is compared with panes and not with
  // other bars. It takes the direction of the first pane it touches; a bar touching none is left
  // out.
  const int docks = static_cast<int>(placed.size());
  for (QTabBar* bar : findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
    if (!bar->isVisible()) continue;
    for (int i = 0; i < docks; ++i)
      if (bar->geometry().intersects(placed[i].rect)) {
        placed.push_back({bar->geometry(), placed[i].sideways});
        break;
      }
  }
  QSize overflow(0, 0);
  // Without a central widget the rectangle is invalid and just the overlaps among the panes count.
  const QRect centre = centralWidget() ? centralWidget()->geometry() : QRect();
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const Placed& a = placed[i];
    if (centre.isValid()) {
      // A left pane whose bottom is at 520 beside a centre ending at 500 overruns by 20.
      if (a.sideways && a.rect.bottom() > centre.bottom())
        overflow.setHeight(std::max(overflow.height(), a.rect.bottom() - centre.bottom()));
      if (!a.sideways && a.rect.right() > centre.right())
        overflow.setWidth(std::max(overflow.width(), a.rect.right() - centre.right()));
    }
    // Each pair is looked at once, and pairs stacked in different directions are skipped. The
    // largest overlap counts, not the sum: overlaps of 12 and 20 give 20.
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const QRect both = a.rect.intersected(placed[j].rect);
      if (both.isEmpty() || a.sideways != placed[j].sideways) continue;
      if (a.sideways)
        overflow.setHeight(std::max(overflow.height(), both.height()));
      else
        overflow.setWidth(std::max(overflow.width(), both.width()));
    }
  }
  return overflow;
}

// True when a menu or accelerators were installed for the id; an icon alone is set but does not
// count. An existing menu bar is cleared first, so loading another resource replaces the menus
// instead of adding to them.
bool FrameWnd::LoadFrame(UINT resourceId) {
  bool any = false;
  if (resources::FindMenu(resourceId)) {
    menuBar()->clear();
    LoadMenuBar(menuBar(), resourceId, this, [this](QMenu* m) { OnShowPopupMenu(m); });
    any = true;
  }
  const QIcon icon = LoadIcon(resourceId);
  if (!icon.isNull()) setWindowIcon(icon);
  if (accelerators_.Install(resourceId, this)) any = true;
  return any;
}

void FrameWnd::OnShowPopupMenu(QMenu*) {}

// ---------------------------------------------------------------- bars

ToolBar* FrameWnd::CreateToolBar(UINT id, const std::string& caption, UINT resourceId,
                                 Qt::ToolBarArea area) {
  auto* bar = new ToolBar(id, caption, this, this);
  if (resourceId) bar->LoadToolBar(resourceId);
  addToolBar(area, bar);
  toolBars_.push_back(bar);
  return bar;
}

void FrameWnd::AddToolBar(ToolBar* bar, Qt::ToolBarArea area) {
  addToolBar(area, bar);
  // A bar may be passed again to move it to another area. Listing it once keeps HideAllBars and
  // SaveLayout from handling it twice.
  if (std::find(toolBars_.begin(), toolBars_.end(), bar) == toolBars_.end())
    toolBars_.push_back(bar);
}

ToolBar* FrameWnd::GetToolBar(UINT id) const {
  for (ToolBar* b : toolBars_)
    if (b->GetId() == id) return b;
  return nullptr;
}

StatusBar* FrameWnd::CreateStatusBar(const std::vector<UINT>& indicators) {
  status_ = new StatusBar(this);
  status_->SetIndicators(indicators);
  setStatusBar(status_);
  return status_;
}

void FrameWnd::SetStatusBar(StatusBar* bar) {
  // QMainWindow takes ownership of the new bar and disposes of the one it replaces, so status_ has
  // to change along with it.
  status_ = bar;
  setStatusBar(bar);
}

// ---------------------------------------------------------------- panes

void FrameWnd::AddPane(DockPane* pane, DWORD side) {
  if (std::find(panes_.begin(), panes_.end(), pane) == panes_.end()) panes_.push_back(pane);
  addDockWidget(AreaOf(side), pane);
}

void FrameWnd::DockPaneNextTo(DockPane* pane, DockPane* other, DWORD side) {
  if (std::find(panes_.begin(), panes_.end(), pane) == panes_.end()) panes_.push_back(pane);
  const Qt::Orientation o =
      (side & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) ? Qt::Vertical : Qt::Horizontal;
  addDockWidget(dockWidgetArea(other), pane);
  // Qt puts the second widget after the first, to its right or below. For the top or left side the
  // call is repeated with the roles swapped: side left goes from "other, pane" to "pane, other".
  splitDockWidget(other, pane, o);
  if (side & (CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT)) splitDockWidget(pane, other, o);
}

void FrameWnd::AttachAsTab(DockPane* pane, DockPane* host) {
  if (std::find(panes_.begin(), panes_.end(), pane) == panes_.end()) panes_.push_back(pane);
  if (dockWidgetArea(pane) == Qt::NoDockWidgetArea) addDockWidget(dockWidgetArea(host), pane);
  tabifyDockWidget(host, pane);
}

void FrameWnd::ShowPane(DockPane* pane, bool show, bool delay, bool activate) {
  if (!pane) return;
  // Captures by value because a delayed call runs after this method has returned. The pane is the
  // timer's context object, so deleting it first cancels the call. Whether the pane is auto-hidden
  // is read when the call runs, and `activate` has no effect on such a pane.
  auto apply = [this, pane, show, activate] {
    if (pane->autoHide_) {
      if (show)
        SlideOut(pane);
      else
        SlideIn(pane, false);
      return;
    }
    pane->setVisible(show);
    if (show && activate) {
      pane->raise();
      if (pane->widget()) pane->widget()->setFocus();
    }
  };
  if (delay)
    QTimer::singleShot(0, pane, apply);
  else
    apply();
}

void FrameWnd::FloatPane(DockPane* pane, const QRect& rect) {
  pane->setFloating(true);
  pane->setGeometry(rect);
  pane->show();
}

DockPane* FrameWnd::GetPane(UINT id) const {
  for (DockPane* p : panes_)
    if (p->GetId() == id) return p;
  return nullptr;
}

void FrameWnd::HideAllBars() {
  // What is visible now is recorded, so restoring does not open panes or bars the user had closed.
  // The list starts afresh, so every call needs its RestoreAllBars before the next one.
  hiddenBars_.clear();
  for (DockPane* p : panes_)
    if (!p->isHidden()) hiddenBars_.push_back(p);
  for (ToolBar* b : toolBars_)
    if (!b->isHidden()) hiddenBars_.push_back(b);
  for (QWidget* w : hiddenBars_) w->hide();
}

void FrameWnd::RestoreAllBars() {
  for (QWidget* w : hiddenBars_) w->show();
  hiddenBars_.clear();
}

// ---------------------------------------------------------------- auto-hide

FrameWnd::AutoHide* FrameWnd::AutoHideOf(const DockPane* pane) const {
  for (const auto& a : autoHides_)
    if (a->pane == pane) return a.get();
  return nullptr;
}

bool FrameWnd::SetAutoHide(DockPane* pane, bool on) {
  // False means nothing was done: no pane, a pane that may not auto-hide, or one already in the
  // wanted state.
  if (!pane || (on && !pane->canAutoHide_) || pane->autoHide_ == on) return false;
  if (on) {
    Qt::DockWidgetArea area = dockWidgetArea(pane);
    if (area == Qt::NoDockWidgetArea) area = Qt::LeftDockWidgetArea;
    // Edge and size are noted while the pane is still docked. They later place the overlay, and
    // the edge is also where the pane docks again.
    pane->autoHideArea_ = area;
    pane->autoHideSize_ = pane->size();
    // A reference, so that a strip created here is stored in strips_ and shared by later panes on
    // the same edge.
    QToolBar*& strip = strips_[area];
    if (!strip) {
      strip = new QToolBar(this);
      strip->setObjectName(QString("autohide-%1").arg(int(area)));
      strip->setMovable(false);
      strip->setFloatable(false);
      const Qt::ToolBarArea barArea = area == Qt::LeftDockWidgetArea    ? Qt::LeftToolBarArea
                                      : area == Qt::RightDockWidgetArea ? Qt::RightToolBarArea
                                      : area == Qt::TopDockWidgetArea   ? Qt::TopToolBarArea
                                                                        : Qt::BottomToolBarArea;
      addToolBar(barArea, strip);
    }
    auto a = std::make_unique<AutoHide>();
    a->pane = pane;
    a->tab = new QToolButton(strip);
    a->tab->setText(pane->windowTitle());
    a->tab->setObjectName(QString("autohide-tab-%1").arg(pane->GetId()));
    strip->addWidget(a->tab);
    strip->show();
    a->tab->installEventFilter(new TabWatcher(this, pane));
    // The click opens the overlay at full size without a slide, then moves the focus into the
    // content. With the focus inside, the pointer leaving no longer closes it.
    connect(a->tab, &QToolButton::clicked, pane, [this, pane] {
      SlideOut(pane, false);
      if (pane->content_) pane->content_->setFocus();
    });
    a->overlay = new QFrame(this);
    a->overlay->setFrameShape(QFrame::StyledPanel);
    a->overlay->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(a->overlay);
    layout->setContentsMargins(2, 2, 2, 2);
    // The slid-out pane's caption: its title and the pin that docks it again.
    auto* caption = new QHBoxLayout;
    caption->addWidget(new QLabel(pane->windowTitle(), a->overlay), 1);
    auto* unpin = new QToolButton(a->overlay);
    unpin->setObjectName("autohide-unpin");
    unpin->setAutoRaise(true);
    unpin->setIcon(style()->standardIcon(QStyle::SP_TitleBarUnshadeButton));
    // Docked again once the click is over: docking deletes the overlay that holds the button.
    connect(unpin, &QToolButton::clicked, pane, [this, pane] {
      QTimer::singleShot(0, pane, [this, pane] { SetAutoHide(pane, false); });
    });
    caption->addWidget(unpin);
    layout->addLayout(caption);
    if (pane->content_) {
      // The dock lets go of the content before the overlay's layout adopts it; show() makes sure
      // it is not left hidden in there.
      pane->setWidget(nullptr);
      layout->addWidget(pane->content_);
      pane->content_->show();
    }
    a->overlay->hide();
    a->overlay->installEventFilter(new OverlayWatcher(this, pane, a->overlay, a->tab));
    a->slide = new QTimer(a->overlay);
    a->slide->setInterval(kSlideIntervalMs);
    connect(a->slide, &QTimer::timeout, pane, [this, pane] { StepSlide(pane); });
    // The flags are set before hide(), so an OnShowWindow override called from it already sees an
    // auto-hidden pane, and IsPaneVisible still answers true.
    pane->autoHide_ = true;
    pane->autoHideTabShown_ = true;
    pane->hide();
    autoHides_.push_back(std::move(a));
  } else {
    AutoHide* a = AutoHideOf(pane);
    pane->autoHide_ = false;
    if (a) {
      // The content must return to the dock before the overlay is deleted, because a widget
      // deletes its children with it. The strip is looked up for the check below, and `a` is
      // dangling once its record is erased.
      if (pane->content_) pane->setWidget(pane->content_);
      QToolBar* strip = strips_[pane->autoHideArea_];
      delete a->tab;
      delete a->overlay;
      std::erase_if(autoHides_, [a](const auto& p) { return p.get() == a; });
      if (strip && strip->actions().isEmpty()) strip->hide();
    }
    addDockWidget(pane->autoHideArea_, pane);
    pane->show();
  }
  return true;
}

// The open overlay covers part of the centre and spans its full length along the edge. QRect's
// right() is inclusive, hence the + 1: in a centre from 0 to 799, a right pane 200 wide starts at
// 600. Without a valid remembered size, 200 by 200 is used.
QRect FrameWnd::SlideRect(const DockPane* pane) const {
  const QWidget* centre = centralWidget();
  const QRect area = centre ? centre->geometry() : rect();
  const QSize size = pane->autoHideSize_.isValid() ? pane->autoHideSize_ : QSize(200, 200);
  switch (pane->autoHideArea_) {
    case Qt::RightDockWidgetArea:
      return QRect(area.right() - size.width() + 1, area.top(), size.width(), area.height());
    case Qt::TopDockWidgetArea:
      return QRect(area.left(), area.top(), area.width(), size.height());
    case Qt::BottomDockWidgetArea:
      return QRect(area.left(), area.bottom() - size.height() + 1, area.width(), size.height());
    default:
      return QRect(area.left(), area.top(), size.width(), area.height());
  }
}

// The same rectangle reduced to one pixel at the outer edge. The outer side is shared with
// SlideRect, so during a slide just the inner side moves.
QRect FrameWnd::CollapsedRect(const DockPane* pane) const {
  const QRect full = SlideRect(pane);
  QRect collapsed = full;
  if (pane->autoHideArea_ == Qt::LeftDockWidgetArea)
    collapsed.setWidth(1);
  else if (pane->autoHideArea_ == Qt::RightDockWidgetArea)
    collapsed.setLeft(full.right());
  else if (pane->autoHideArea_ == Qt::TopDockWidgetArea)
    collapsed.setHeight(1);
  else
    collapsed.setTop(full.bottom());
  return collapsed;
}

void FrameWnd::SlideOut(DockPane* pane, bool animate) {
  AutoHide* a = AutoHideOf(pane);
  if (!a) return;
  // One overlay is open at a time. SlideIn does not add or remove records, so calling it inside
  // this loop is sound.
  for (const auto& other : autoHides_)
    if (other.get() != a && other->out) SlideIn(other->pane, false);
  a->out = true;
  a->overlay->show();
  a->overlay->raise();
  if (!animate) {
    // A timer left running would overwrite the full geometry at its next step.
    a->slide->stop();
    a->overlay->setGeometry(SlideRect(pane));
    return;
  }
  a->opening = true;
  a->step = 0;
  a->overlay->setGeometry(CollapsedRect(pane));
  a->slide->start();
}

void FrameWnd::SlideIn(DockPane* pane, bool animate) {
  AutoHide* a = AutoHideOf(pane);
  if (!a || !a->out) return;
  a->out = false;
  // The size the user gave the slid-out pane is kept for the next time (not a size the
  // slide passes through).
  if (!a->slide->isActive()) {
    // The size across the edge is the one worth keeping; the other follows the centre each time
    // SlideRect is computed.
    if (pane->autoHideArea_ == Qt::LeftDockWidgetArea ||
        pane->autoHideArea_ == Qt::RightDockWidgetArea)
      pane->autoHideSize_.setWidth(a->overlay->width());
    else
      pane->autoHideSize_.setHeight(a->overlay->height());
  }
  // An overlay that is not on screen, as in a hidden frame, is closed at once since there is no
  // slide to see.
  if (!animate || !a->overlay->isVisible()) {
    a->slide->stop();
    a->overlay->hide();
    return;
  }
  a->opening = false;
  a->step = 0;
  a->slide->start();
}

bool FrameWnd::StepSlide(DockPane* pane) {
  AutoHide* a = AutoHideOf(pane);
  if (!a || !a->slide->isActive()) return false;
  a->step = std::min(a->step + 1, kSlideSteps);
  const QRect full = SlideRect(pane), collapsed = CollapsedRect(pane);
  // The fraction opened, from 0 to 1. With 6 steps, step 3 gives 0.5 in both directions: a left
  // overlay 200 wide, whose right side goes from 0 to 199, then has it at 100.
  const double t = a->opening ? double(a->step) / kSlideSteps : 1.0 - double(a->step) / kSlideSteps;
  const auto mix = [t](int from, int to) { return from + int(std::lround((to - from) * t)); };
  a->overlay->setGeometry(
      QRect(QPoint(mix(collapsed.left(), full.left()), mix(collapsed.top(), full.top())),
            QPoint(mix(collapsed.right(), full.right()), mix(collapsed.bottom(), full.bottom()))));
  // True asks for more steps. The overlay is hidden after the last closing step, not when closing
  // starts, so the slide stays visible.
  if (a->step < kSlideSteps) return true;
  a->slide->stop();
  if (!a->opening) a->overlay->hide();
  return false;
}

bool FrameWnd::IsSliding(const DockPane* pane) const {
  const AutoHide* a = AutoHideOf(pane);
  return a && a->slide->isActive();
}

void FrameWnd::ShowAutoHideTab(DockPane* pane, bool show) {
  AutoHide* a = AutoHideOf(pane);
  if (!a) return;
  // The overlay closes together with its tab. The flag stored below is what IsPaneVisible reports
  // for an auto-hidden pane.
  if (!show) SlideIn(pane, false);
  a->tab->setVisible(show);
  pane->autoHideTabShown_ = show;
}

QWidget* FrameWnd::AutoHideOverlay(const DockPane* pane) const {
  const AutoHide* a = AutoHideOf(pane);
  return a ? a->overlay : nullptr;
}

bool FrameWnd::IsSlidOut(const DockPane* pane) const {
  const AutoHide* a = AutoHideOf(pane);
  return a && a->out;
}

QToolButton* FrameWnd::AutoHideTab(const DockPane* pane) const {
  const AutoHide* a = AutoHideOf(pane);
  return a ? a->tab : nullptr;
}

void FrameWnd::OnFocusChanged(QWidget* now) {
  // No focus widget, as when another application becomes active, leaves an open overlay alone.
  if (!now) return;
  for (const auto& a : autoHides_) {
    if (!a->out) continue;
    if (a->overlay->isAncestorOf(now) || now == a->overlay || now == a->tab) continue;
    SlideIn(a->pane, false);
  }
}

// ---------------------------------------------------------------- full screen

void FrameWnd::SetFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  if (on) {
    // Read before showFullScreen so that leaving full screen returns to the same maximized or
    // normal state.
    wasMaximized_ = isMaximized();
    HideAllBars();
    if (status_ && !status_->isHidden()) {
      // Added after HideAllBars, which empties the list first; in the other order the status bar
      // would not be restored.
      hiddenBars_.push_back(status_);
      status_->hide();
    }
    // The screen under the window's centre, not the one Qt last placed it on.
    if (QScreen* screen = QGuiApplication::screenAt(frameGeometry().center()))
      if (QWindow* handle = windowHandle()) handle->setScreen(screen);
    showFullScreen();
  } else {
    if (wasMaximized_)
      showMaximized();
    else
      showNormal();
    RestoreAllBars();
  }
}

// ---------------------------------------------------------------- layout persistence

bool FrameWnd::SaveLayout(HKEY root, const std::string& key) const {
  HKEY k = nullptr;
  if (platform::RegCreateKeyEx(root, key.c_str(), 0, platform::KEY_WRITE, &k) != ERROR_SUCCESS)
    return false;
  // The version given here must equal the one passed to restoreState in LoadLayout, or Qt refuses
  // the state.
  const QByteArray state = saveState(1);
  bool ok = platform::RegSetValueEx(k, "State", platform::REG_BINARY,
                                    reinterpret_cast<const BYTE*>(state.constData()),
                                    DWORD(state.size())) == ERROR_SUCCESS;
  std::vector<std::pair<UINT, int>> hidden;
  for (const auto& a : autoHides_)
    hidden.emplace_back(a->pane->GetId(), int(a->pane->autoHideArea_));
  const std::string autoHide = JoinAutoHide(hidden);
  // The size includes the terminator that ReadValue drops again. A failed value turns the result
  // false, but the remaining values are still written.
  ok &= platform::RegSetValueEx(k, "AutoHide", platform::REG_SZ,
                                reinterpret_cast<const BYTE*>(autoHide.c_str()),
                                DWORD(autoHide.size() + 1)) == ERROR_SUCCESS;
  for (ToolBar* b : toolBars_) {
    const std::string name = "ToolBar" + std::to_string(b->GetId());
    const std::string buttons = b->SaveState();
    ok &= platform::RegSetValueEx(k, name.c_str(), platform::REG_SZ,
                                  reinterpret_cast<const BYTE*>(buttons.c_str()),
                                  DWORD(buttons.size() + 1)) == ERROR_SUCCESS;
  }
  platform::RegCloseKey(k);
  return ok;
}

bool FrameWnd::LoadLayout(HKEY root, const std::string& key) {
  std::string state;
  if (!ReadValue(root, key, "State", state)) return false;
  // Reached once a saved state has been read, so a missing one changes nothing. Auto-hidden panes
  // go back into their docks first, because restoreState arranges dock widgets and knows nothing
  // of overlays.
  for (DockPane* p : panes_)
    if (p->autoHide_) SetAutoHide(p, false);
  if (!restoreState(QByteArray(state.data(), qsizetype(state.size())), 1)) return false;
  std::string autoHide;
  if (ReadValue(root, key, "AutoHide", autoHide)) {
    size_t at = 0;
    // For "101:1;205:8" the first entry is "101:1", the id ending at the colon, and the next
    // starts at 6. Entries without a colon or with an unknown id are skipped.
    while (at < autoHide.size()) {
      const size_t end = autoHide.find(';', at);
      const std::string entry =
          autoHide.substr(at, end == std::string::npos ? std::string::npos : end - at);
      const size_t colon = entry.find(':');
      if (colon != std::string::npos) {
        DockPane* pane = GetPane(UINT(std::strtoul(entry.c_str(), nullptr, 10)));
        const auto area = Qt::DockWidgetArea(std::strtol(entry.c_str() + colon + 1, nullptr, 10));
        if (pane) {
          // Docking comes first because SetAutoHide takes the edge from the pane's current area.
          addDockWidget(area, pane);
          SetAutoHide(pane, true);
        }
      }
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  for (ToolBar* b : toolBars_) {
    std::string buttons;
    // A tool bar without a saved value keeps its present buttons.
    if (ReadValue(root, key, ("ToolBar" + std::to_string(b->GetId())).c_str(), buttons))
      b->LoadState(buttons);
  }
  return true;
}

bool FrameWnd::SaveDefaultLayoutOnce(HKEY root, const std::string& key) const {
  HKEY k = nullptr;
  // The key's existence alone decides, whatever it holds. False therefore means either that it was
  // there already or that saving failed.
  if (platform::RegOpenKeyEx(root, key.c_str(), platform::KEY_READ, &k) == ERROR_SUCCESS) {
    platform::RegCloseKey(k);
    return false;
  }
  return SaveLayout(root, key);
}

}  // namespace ui
