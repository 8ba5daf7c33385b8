/*
 * Paints the task pane's button lists and turns mouse input on them into commands for a host
 * window. CDynamicDataBar owns the fixed buttons and states, while the lists keep plain pointers
 * to a state and a hot button, so these have to outlive the lists' use of them. Painting hands the
 * buttons their rectangles; a later hit test passes them only the point. A release on the pressed
 * button runs its command, and the pressed flag holds back context changes meanwhile. Lists that
 * size themselves need SetState before Layout, which reads their stored width.
 */
#include "panes/taskpane/dynamic_data_bar.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "foundation/controls/theme.h"
#include "foundation/util/dialog_font.h"
#include "frames/browser.h"
#include "resources/menus.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"
#include "ui/window.h"

namespace {

constexpr UINT MENU_BACK = 2172;
constexpr UINT FORWARD = 2021;
constexpr UINT UP = 2022;
constexpr UINT ACQUIREIMAGES_MENU = 2859;
constexpr UINT HELP_NEWSGATE = 2203;
constexpr UINT kAcquireMenu = 421;

RECT MakeRect(int left, int top, int right, int bottom) {
  return RECT{LONG(left), LONG(top), LONG(right), LONG(bottom)};
}

std::unique_ptr<CPicoraCommand> Entry(CDDBarButton* button) {
  auto entry = std::make_unique<CPicoraCommand>();
  entry->button = button;
  entry->visible = 1;
  return entry;
}

}  // namespace

// ---------------------------------------------------------------- the task list

CMyTaskList::CMyTaskList(QWidget* host, bool autoWidth, bool leftLine, QWidget* parent)
    : QWidget(parent),
      host_(host),
      autoWidth_(autoWidth),
      leftLine_(leftLine),
      customize_(std::make_unique<CDDBarCustomizeButton>(this)) {
  setMouseTracking(true);
  // A click on a task does not take the focus from the pane the task works on.
  setFocusPolicy(Qt::NoFocus);
  // Qt no longer clears the background, so paintEvent has to fill the whole client area first,
  // even without a state to draw.
  setAttribute(Qt::WA_OpaquePaintEvent);
  hoverTimer_.setInterval(kHoverTimerMs);
  QObject::connect(&hoverTimer_, &QTimer::timeout, this, [this] { OnHoverTimer(); });
}

CMyTaskList::~CMyTaskList() = default;

// The state is borrowed, and null empties the list. Texts are measured before CalcWidth, which
// adds up the button widths.
void CMyTaskList::SetState(CPicoraState* state) {
  const bool changed = state != state_;
  state_ = state;
  if (autoWidth_ && state_) {
    state_->Measure();
    CalcWidth();
  }
  if (changed) update();
}

// Two neighbouring visible entries share a column, and the wider one sets its width. Widths 40, 60
// and 30 give 15 + (60 + 10) + (30 + 10) = 125, the last column having no lower button.
int CMyTaskList::CalcWidth() {
  int width = 15;
  if (state_) {
    const std::vector<CPicoraCommand*> shown = state_->VisibleEntries();
    for (std::size_t i = 0; i < shown.size(); i += 2) {
      int column = shown[i]->button->GetWidth();
      if (i + 1 < shown.size()) column = std::max(column, shown[i + 1]->button->GetWidth());
      width += column + 10;
    }
  }
  width_ = width;
  return width_;
}

// The customize button is asked first because paintEvent draws it last, over the right end of the
// list, where it can cover a task button.
CDDBarButton* CMyTaskList::HitTest(int x, int y) const {
  if (!state_) return nullptr;
  if (customize_->HitTest(x, y) != kHitOutside) return customize_.get();
  for (CPicoraCommand* entry : state_->VisibleEntries())
    if (entry->button && entry->button->HitTest(x, y) != kHitOutside) return entry->button;
  return nullptr;
}

// A button without a command id counts as enabled, and so do the others once the host is gone. A
// repaint follows only if some flag changed, which keeps idle updates cheap.
int CMyTaskList::UpdateCommandUI() {
  if (!state_) return 0;
  bool changed = false;
  for (CPicoraCommand* entry : state_->VisibleEntries()) {
    CDDBarButton* button = entry->button;
    if (!button) continue;
    const bool was = button->IsDisabled();
    bool enabled = true;
    // A button that only opens its menu has no command to ask about.
    if (button->GetCommandId() && host_) {
      CMyCmdUI state(button->GetCommandId() & 0xFFFF);
      state.DoUpdate(ui::CommandStart(host_), true);
      enabled = state.IsEnabled();
    }
    button->SetDisabled(!enabled);
    changed = changed || was != button->IsDisabled();
  }
  if (changed) update();
  return 0;
}

RECT CMyTaskList::ClientRect() const {
  return MakeRect(0, 0, width(), height());
}

// Lays the entries out in columns of two, the upper button at y 5 to 25 and the lower at 25 to 45.
// Buttons collected as overflow are still drawn; the customize button then goes over the right
// edge.
void CMyTaskList::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  const RECT client = ClientRect();
  ui::FillSolidRect(dc, client, foundation::GetPaneBackgroundColor());
  if (!state_) return;
  dc.setFont(foundation::DefaultGuiFont());
  int x = client.left + 5;
  const int upperTop = client.top + 5;
  const int lowerTop = client.top + 25;
  if (leftLine_) {
    dc.save();
    dc.setPen(QPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_GRAYTEXT)), 1));
    dc.drawLine(2, upperTop, 2, client.top + 45 - 1);
    dc.restore();
  }
  std::vector<CPicoraCommand*> overflow;
  const std::vector<CPicoraCommand*> shown = state_->VisibleEntries();
  for (std::size_t i = 0; i < shown.size(); i += 2) {
    CDDBarButton* upper = shown[i]->button;
    const int upperWidth = upper->GetWidth();
    upper->Draw(dc, MakeRect(x, upperTop, x + upperWidth, upperTop + kRowHeight), pressed_,
                painter_, true);
    // The gap of 5 belongs to the step. At x 150 with a right edge of 200, a button 50 wide gives
    // 205 and overflows; one 45 wide gives exactly 200 and does not.
    int step = upperWidth + 5;
    if (x + step > client.right) overflow.push_back(shown[i]);
    if (i + 1 < shown.size()) {
      CDDBarButton* lower = shown[i + 1]->button;
      const int lowerWidth = lower->GetWidth();
      lower->Draw(dc, MakeRect(x, lowerTop, x + lowerWidth, lowerTop + kRowHeight), pressed_,
                  painter_, true);
      // Both buttons of a column go by the upper one's step.
      if (x + step > client.right) overflow.push_back(shown[i + 1]);
      step = std::max(step, lowerWidth + 5);
    }
    x += step;
  }
  if (!overflow.empty()) {
    customize_->DrawCustomize(
        dc, MakeRect(client.right - 10, client.top + 5, client.right, client.bottom - 5), pressed_,
        painter_);
    customize_->SetItems(overflow);
  } else {
    customize_->ClearRect();
    customize_->SetItems({});
  }
}

// Keeps at most one button hot; null means none. It does not repaint, so the callers ask for an
// update themselves.
void CMyTaskList::SetHot(CDDBarButton* button) {
  if (hot_ == button) return;
  if (hot_) hot_->SetHot(false);
  hot_ = button;
  if (hot_) hot_->SetHot(true);
}

void CMyTaskList::RestoreFocus() {
  if (focusWindow_ && QApplication::focusWidget() != focusWindow_.data())
    focusWindow_->setFocus(Qt::OtherFocusReason);
}

void CMyTaskList::mouseMoveEvent(QMouseEvent* event) {
  // Recorded on the first move after the pointer enters, so that a press or release can give the
  // focus back to the widget that had it.
  if (!tracking_) {
    focusWindow_ = QApplication::focusWidget();
    tracking_ = true;
  }
  // The hot button stays fixed while pressed, because the release compares it with the button
  // under the pointer.
  if (!pressed_) {
    const QPoint at = event->position().toPoint();
    SetHot(HitTest(at.x(), at.y()));
    update();
  }
  hoverTimer_.start();
}

void CMyTaskList::mousePressEvent(QMouseEvent* event) {
  RestoreFocus();
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (CDDBarButton* button = HitTest(at.x(), at.y())) {
    // With the mouse grabbed, the release arrives here even when the pointer has left the list.
    grabMouse();
    SetHot(button);
    pressed_ = true;
    update();
  }
  QWidget::mousePressEvent(event);
}

// Runs the hot button when the release hits a button with the same command id. While executing_ is
// set, a release delivered by the command's own event loop starts no second command.
void CMyTaskList::mouseReleaseEvent(QMouseEvent* event) {
  RestoreFocus();
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const QPoint at = event->position().toPoint();
  CDDBarButton* hit = HitTest(at.x(), at.y());
  // The capture ends before the command runs: a dialog the command opens needs the mouse.
  if (QWidget::mouseGrabber() == this) releaseMouse();
  if (!hit) {
    SetHot(nullptr);
  } else if (!executing_ && hot_ && hot_->GetCommandId() == hit->GetCommandId()) {
    // The command may destroy this list, for example by closing its window. The guard then reads
    // null, and no member may be touched any more.
    QPointer<CMyTaskList> alive(this);
    CDDBarButton* button = hot_;
    // Still pressed while it runs: a context reported meanwhile (a dialog's event loop keeps
    // the browser's timer going) does not change the list under the mouse.
    executing_ = true;
    button->Execute(host_, this, at.x(), at.y());
    if (!alive) return;
    executing_ = false;
  } else {
    QWidget::mouseReleaseEvent(event);
  }
  pressed_ = false;
  update();
}

// Compares the real cursor position with the list, so the highlight goes away even when no mouse
// event tells of the pointer leaving. It also ends a grab still held.
void CMyTaskList::OnHoverTimer() {
  const QPoint at = mapFromGlobal(QCursor::pos());
  if (!rect().contains(at) && hot_) {
    SetHot(nullptr);
    update();
    if (QWidget::mouseGrabber() == this) releaseMouse();
    hoverTimer_.stop();
  }
}

void CMyTaskList::leaveEvent(QEvent* event) {
  update();
  tracking_ = false;
  pressed_ = false;
  SetHot(nullptr);
  QWidget::leaveEvent(event);
}

// ---------------------------------------------------------------- the navigation strip

CNavigationBar::CNavigationBar(QWidget* host, QWidget* parent)
    : CMyTaskList(host, true, false, parent) {
  textHeight_ = QFontMetrics(foundation::DefaultGuiFont()).height();
}

// One row instead of columns, so the widths simply add up: buttons 30, 30 and 20 wide give 10 + 35
// + 35 + 25 = 105.
int CNavigationBar::CalcWidth() {
  int width = 10;
  if (state_)
    for (CPicoraCommand* entry : state_->VisibleEntries()) width += entry->button->GetWidth() + 5;
  width_ = width;
  return width_;
}

CDDBarButton* CNavigationBar::HitTest(int x, int y) const {
  if (!state_) return nullptr;
  for (CPicoraCommand* entry : state_->VisibleEntries())
    if (entry->button && entry->button->HitTest(x, y) != kHitOutside) return entry->button;
  return nullptr;
}

void CNavigationBar::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  ui::FillSolidRect(dc, ClientRect(), foundation::GetPaneBackgroundColor());
  if (!state_) return;
  dc.setFont(foundation::DefaultGuiFont());
  int x = 5;
  for (CPicoraCommand* entry : state_->VisibleEntries()) {
    const int w = entry->button->GetWidth();
    entry->button->Draw(dc, MakeRect(x, 5, x + w, 5 + textHeight_ + 28), pressed_, painter_, true);
    x += w + 5;
  }
}

// ---------------------------------------------------------------- the bar

CDynamicDataBar::CDynamicDataBar(IBrowser* browser, QWidget* parent)
    : QToolBar(parent), browser_(browser) {
  setObjectName(QString("taskpane-%1").arg(kControlId));
  hide();
}

// The lists are also Qt children of the bar; deleting one removes it from its parent, so the base
// destructor does not delete it again.
CDynamicDataBar::~CDynamicDataBar() {
  // The lists point into the manager's states and buttons: they go first.
  delete taskList_;
  delete navigation_;
  delete rightList_;
  taskList_ = nullptr;
  navigation_ = nullptr;
  rightList_ = nullptr;
  manager_.reset();
}

bool CDynamicDataBar::Create(QWidget* frame) {
  setParent(frame);
  // Docked across the top: no floating, moving or other side.
  setAllowedAreas(Qt::TopToolBarArea);
  setMovable(false);
  setFloatable(false);
  setFixedHeight(kHeight);
  resize(200, 50);

  manager_ = std::make_unique<CStateManager>(browser_);

  // The bar's own buttons and states: the navigation strip and the news button.
  const auto own = [this](std::unique_ptr<CDDBarButton> button) {
    // The vector may move its unique_ptrs when it grows, but not the buttons, so the returned
    // pointers stay valid.
    ownButtons_.push_back(std::move(button));
    return ownButtons_.back().get();
  };
  const resources::Menu* acquireMenu = resources::FindMenu(kAcquireMenu);
  resources::MenuItem acquirePopup = acquireMenu && !acquireMenu->items.empty()
                                         ? acquireMenu->items.front()
                                         : resources::Popup("", {});
  // One separator object stands at two places in the strip: both entries point to it, and
  // ownButtons_ holds it once.
  CDDBarButton* separator = own(std::make_unique<CNavBarSeperator>());
  navigationState_ = std::make_unique<CPicoraState>(CStateManager::kBarStateNumber, "");
  for (CDDBarButton* button :
       {own(std::make_unique<CNavBarButton>(MENU_BACK)),
        own(std::make_unique<CNavBarButton>(FORWARD)), own(std::make_unique<CNavBarButton>(UP)),
        separator,
        own(std::make_unique<CNavBarMenuButton>(ACQUIREIMAGES_MENU, std::move(acquirePopup))),
        separator})
    navigationState_->AddCommand(Entry(button));
  rightState_ = std::make_unique<CPicoraState>(CStateManager::kBarStateNumber, "");
  rightState_->AddCommand(Entry(own(std::make_unique<CDDBarButton>(HELP_NEWSGATE, 0))));

  QWidget* host = browser_ ? browser_->GetFrameWnd() : nullptr;
  if (!host) host = frame;
  taskList_ = new CMyTaskList(host, false, false, this);
  taskList_->setObjectName("ZavTaskList");
  ui::SetControlId(taskList_, 100);
  navigation_ = new CNavigationBar(host, this);
  navigation_->setObjectName("ZavNavigationBar");
  ui::SetControlId(navigation_, 101);
  // Setting the state computes the strip's width, which Layout needs below.
  navigation_->SetState(navigationState_.get());
  rightList_ = new CMyTaskList(host, true, true, this);
  rightList_->setObjectName("ZavTaskList1");
  ui::SetControlId(rightList_, 100);
  rightList_->SetState(rightState_.get());
  for (QWidget* list : {static_cast<QWidget*>(taskList_), static_cast<QWidget*>(navigation_),
                        static_cast<QWidget*>(rightList_)})
    list->show();
  Layout();
  show();
  return true;
}

// Ignored before Create has built the list and while a task button is pressed, so that the buttons
// do not change under a click.
void CDynamicDataBar::SetContext(int number) {
  if (!taskList_ || taskList_->IsPressed() || !manager_) return;
  manager_->SelectState(number);
  taskList_->SetState(manager_->GetCurrentState());
}

int CDynamicDataBar::GetStateId() const {
  if (manager_ && manager_->HasCurrentState()) return manager_->GetCurrentState()->GetNumber();
  return CStateManager::kDefaultState;
}

bool CDynamicDataBar::OnIdleUpdate() {
  if (navigation_) navigation_->UpdateCommandUI();
  // The task list is brought up to date too: a command the frame cannot run shows disabled.
  if (taskList_) taskList_->UpdateCommandUI();
  return false;
}

// The outer lists keep their own widths and the task list gets the rest, never below 0: a bar 800
// wide with lists of 200 and 60 leaves it 540. All start at y 1, which keeps the top row free for
// the line drawn in paintEvent.
void CDynamicDataBar::Layout() {
  if (!taskList_ || !navigation_ || !rightList_) return;
  const int cx = width();
  const int cy = height();
  const int navWidth = navigation_->GetWidth();
  const int rightWidth = rightList_->GetWidth();
  navigation_->setGeometry(0, 1, navWidth, cy - 1);
  rightList_->setGeometry(cx - rightWidth, 1, rightWidth, cy - 1);
  taskList_->setGeometry(navWidth, 1, std::max(0, cx - rightWidth - navWidth), cy - 1);
}

void CDynamicDataBar::resizeEvent(QResizeEvent* event) {
  QToolBar::resizeEvent(event);
  Layout();
}

void CDynamicDataBar::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  ui::FillSolidRect(dc, MakeRect(0, 0, width(), height()), foundation::GetPaneBackgroundColor());
  dc.setPen(QPen(ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT)), 1));
  dc.drawLine(0, 0, width() - 1, 0);
}
