/*
 * Turns button clicks into calls on the slide show and keeps the buttons in step with its state. A
 * click goes through OnCommand to a handler, which gets the show from Show() and does nothing when
 * that is null. Handlers that leave the show open give it the keyboard focus back, and a step or
 * the slide menu holds an automatic advance while it is under way. Mouse moves over the bar and
 * those reported by the parent both end in Track, which decides whether to bring the bar back and
 * restart its hide timer.
 */
#include "viewer/slideshow/play_control_bar.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <cstdlib>
#include <string>

#include "foundation/containers/table.h"
#include "foundation/controls/alpha_icons.h"
#include "foundation/util/path_helpers.h"
#include "resources/bitmaps.h"
#include "ui/draw.h"
#include "viewer/slideshow/slide_show.h"

namespace viewer {

namespace {

constexpr int kButtonSize = 24;
constexpr int kButtonTop = 5;

struct ButtonRow {
  int command;
  int x;
  UINT icon;
  bool visible;
  bool enabled;
};

// In the bar's order; Pause shares Play's place, Close moves to the right edge on a resize.
constexpr ButtonRow kButtons[] = {
    {ID_PLAY, 5, 831, true, true},         {ID_PAUSE, 5, 832, false, true},
    {ID_STOP, 30, 833, true, false},       {ID_PREVIOUS, 75, 830, true, true},
    {ID_SLIDE_MENU, 100, 150, true, true}, {ID_NEXT, 125, 834, true, true},
    {ID_CLOSE, 175, 849, true, true},
};

// A slide's menu text: its position from 1 and its file name, "&" kept literal.
QString SlideMenuText(int position, const char* path) {
  // A null path counts as an empty one, so the entry then shows just its number.
  const std::string name(foundation::GetFileNamePart(path ? path : ""));
  return QStringLiteral("%1 %2").arg(position).arg(
      QString::fromStdString(name).replace('&', QStringLiteral("&&")));
}

int RunMenu(QMenu& menu, QPoint at) {
  const QAction* chosen = menu.exec(at);
  return chosen ? chosen->data().toInt() : 0;
}

}  // namespace

// ---------------------------------------------------------------- buttons

CPlayControlButton::CPlayControlButton(QWidget* bar, int command)
    : QAbstractButton(bar), command_(command) {
  setFocusPolicy(Qt::TabFocus);  // a click leaves the keys with the show
  setObjectName(QString::number(command));
}

// Empty or undecodable data, another size or a missing alpha channel gives 0 and leaves the
// earlier icon in place.
int CPlayControlButton::LoadIcon(UINT id, int width, int height) {
  const std::string png = resources::LoadIconPng(id);
  QImage image;
  if (!png.empty())
    image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()));
  if (image.isNull() || image.width() != width || image.height() != height ||
      !image.hasAlphaChannel())
    return 0;
  icon_ = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  update();
  return 1;
}

void CPlayControlButton::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  DrawItem(dc);
}

// The bar's gradient behind the button (it depends on the row only), then the icon centred,
// one pixel lower and to the right while pressed, grey while disabled.
void CPlayControlButton::DrawItem(QPainter& dc) {
  if (const auto* bar = dynamic_cast<const CPlayControlBar*>(parentWidget())) {
    // Adding the button's own top turns its row into the bar's row: row 0 of a button placed at 5
    // takes the colour of bar row 5, so the gradient runs on behind the icon without a seam.
    for (int y = 0; y < height(); ++y)
      dc.fillRect(QRect(0, y, width(), 1), bar->RowColour(y + this->y()));
  }
  if (icon_.isNull()) return;
  const int shift = isDown() ? 1 : 0;
  const int x = (width() - kButtonSize) / 2 + shift;
  const int y = (height() - kButtonSize) / 2 + shift;
  const int look = isEnabled() ? foundation::kLookNormal : foundation::kLookGrey;
  foundation::DrawBitmapAlphaBlend(dc, 0, 0, kButtonSize, kButtonSize, x, y, icon_, look, true,
                                   255);
}

QImage CPlayControlButton::Drawn() {
  QImage image(size(), QImage::Format_ARGB32_Premultiplied);
  QPainter dc(&image);
  DrawItem(dc);
  return image;
}

// ---------------------------------------------------------------- the bar

CPlayControlBar::CPlayControlBar(CSlideShow* show)
    : QWidget(show), show_(show), hideTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("PlayControlBar"));
  // Without tracking, Qt reports moves only while a mouse button is held, and Track would miss
  // plain movement over the bar.
  setMouseTracking(true);
  // paintEvent fills every row, so Qt need not erase the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  hideTimer_->setSingleShot(true);
  connect(hideTimer_, &QTimer::timeout, this, [this] { OnHideTimer(); });
  std::size_t i = 0;
  // buttons_ has seven entries, one for each row of kButtons; a row added there needs the array in
  // the header enlarged with it.
  for (const ButtonRow& row : kButtons) {
    auto* button = new CPlayControlButton(this, row.command);
    button->setGeometry(row.x, kButtonTop, kButtonSize, kButtonSize);
    button->LoadIcon(row.icon, kButtonSize, kButtonSize);
    button->setVisible(row.visible);
    button->setEnabled(row.enabled);
    connect(button, &QAbstractButton::clicked, this, [this, c = row.command] { OnCommand(c); });
    buttons_[i++] = button;
  }
}

CPlayControlButton* CPlayControlBar::Button(int command) const {
  for (CPlayControlButton* button : buttons_)
    if (button->Command() == command) return button;
  return nullptr;
}

// Null when there is no show or it is closing. The handlers call this afresh after a step or a
// menu instead of keeping the earlier pointer, because the show may have begun to close meanwhile.
CSlideShow* CPlayControlBar::Show() const {
  return show_ && !show_->IsClosing() ? show_ : nullptr;
}

void CPlayControlBar::OnCommand(int command) {
  switch (command) {
    case ID_PLAY:
      OnPlay();
      break;
    case ID_PAUSE:
      OnPause();
      break;
    case ID_STOP:
      OnStop();
      break;
    case ID_PREVIOUS:
      OnPrevious();
      break;
    case ID_SLIDE_MENU:
      OnSlideMenu();
      break;
    case ID_NEXT:
      OnNext();
      break;
    case ID_CLOSE:
      OnClose();
      break;
    default:
      break;
  }
}

void CPlayControlBar::FocusShow() {
  if (CSlideShow* show = Show()) show->setFocus();
}

void CPlayControlBar::OnPlay() {
  CSlideShow* show = Show();
  if (!show) return;
  show->Resume(1);
  Button(ID_PLAY)->hide();
  Button(ID_PAUSE)->show();
  // Stop is disabled in the table and becomes available once the show plays; StopShow disables it
  // again.
  Button(ID_STOP)->setEnabled(true);
  FocusShow();
  Touch();
}

// Stop is left as it was, so a show that was playing can still be stopped from its pause.
void CPlayControlBar::OnPause() {
  CSlideShow* show = Show();
  if (!show) return;
  show->PauseInPlace();
  Button(ID_PLAY)->show();
  Button(ID_PAUSE)->hide();
  FocusShow();
  Touch();
}

void CPlayControlBar::OnStop() {
  StopShow(1);
}

// Unlike OnPause, this disables Stop and hands `rewind` on to the show; the Stop button passes 1.
void CPlayControlBar::StopShow(int rewind) {
  CSlideShow* show = Show();
  if (!show) return;
  show->Pause(rewind);
  Button(ID_STOP)->setEnabled(false);
  Button(ID_PLAY)->show();
  Button(ID_PAUSE)->hide();
  FocusShow();
  Touch();
}

// A step by the user: an automatic show holds its wait around it and waits afresh after.
void CPlayControlBar::StepAround(const std::function<void(CSlideShow&)>& step) {
  CSlideShow* show = Show();
  if (!show) return;
  // Read before the pause, because it also decides whether to resume after the step.
  const bool advancing = show->IsAutoAdvancing() != 0;
  if (advancing) show->PauseInPlace();
  step(*show);
  FocusShow();
  Touch();
  // The show is fetched again in case the step closed it; a show that was not advancing stays as
  // it is.
  if (advancing && (show = Show())) show->Resume(0);
}

void CPlayControlBar::OnNext() {
  StepAround([](CSlideShow& show) { show.Next(); });
}

void CPlayControlBar::OnPrevious() {
  StepAround([](CSlideShow& show) { show.Previous(); });
}

// The 5 matches kButtonTop, so `top` is the bar's upper edge and the menu ends there. With a
// button at 1050 the edge is 1045: a menu 400 high opens at 645, while one 1100 high does not fit
// and opens at 0.
QPoint CPlayControlBar::SlideMenuPoint(const QRect& button, int menuHeight) {
  const int top = button.top() - 5;
  if (top >= menuHeight) return QPoint(button.left(), top - menuHeight);
  return QPoint(button.left(), 0);
}

void CPlayControlBar::OnSlideMenu() {
  CSlideShow* show = Show();
  if (!show) return;
  const bool advancing = show->IsAutoAdvancing() != 0;
  // Held while the menu is open, so that the slide does not advance behind it and leave the check
  // mark on the wrong entry.
  if (advancing) show->PauseInPlace();
  foundation::Table<char> names(foundation::Table<char>::kDefaultCapacity,
                                foundation::DeleteArrayItem<char>);
  show->GetSlideNames(names);
  QMenu menu(this);
  for (int i = 0; i < names.GetCount(); ++i) {
    QAction* action = menu.addAction(SlideMenuText(i + 1, names.GetAt(i)));
    // The data is the position plus one, which keeps 0 free for a dismissed menu: the third slide,
    // i = 2, carries 3, and GoTo later receives 3 - 1 = 2.
    action->setData(i + 1);
    action->setCheckable(true);
    action->setChecked(i == show->CurrentPosition());
  }
  const CPlayControlButton* button = Button(ID_SLIDE_MENU);
  const QRect screenRect(button->mapToGlobal(QPoint(0, 0)), button->size());
  const QPoint at = SlideMenuPoint(screenRect, menu.sizeHint().height());
  const int chosen = menuRunner_ ? menuRunner_(menu, at) : RunMenu(menu, at);
  // The menu runs its own event loop, in which the show can start to close, so the pointer from
  // before it is not used again.
  if (!(show = Show())) return;
  FocusShow();
  if (chosen > 0) show->GoTo(chosen - 1);
  if (advancing) show->Resume(0);
}

void CPlayControlBar::OnClose() {
  if (CSlideShow* show = Show()) show->Close();
}

// ---------------------------------------------------------------- hiding

void CPlayControlBar::Touch() {
  if (!autoHide_) return;
  // Starting a timer that already runs restarts it, so each touch gives the bar another full 5000
  // ms.
  hideTimer_->start(kHideDelay);
  show();
  // Puts the bar above its sibling widgets in the show, which could otherwise cover it.
  raise();
}

void CPlayControlBar::OnHideTimer() {
  hideTimer_->stop();
  hide();
}

bool CPlayControlBar::IsHideTimerRunning() const {
  return hideTimer_->isActive();
}

void CPlayControlBar::Track(QPoint screen) {
  // The first report has nothing to be compared with, so it only sets the reference point and,
  // with auto-hide, shows the bar and starts the countdown.
  if (!tracked_) {
    tracked_ = true;
    last_ = screen;
    if (autoHide_) {
      hideTimer_->start(kHideDelay);
      show();
    }
    return;
  }
  if (screen == last_) return;
  // More than 3 pixels on either axis between two reports counts as movement: from (100, 100), a
  // report of (103, 100) does nothing and one of (104, 100) calls Touch. The reference moves on
  // after either, so small steps do not add up.
  if (std::abs(screen.x() - last_.x()) > kMoveSlack ||
      std::abs(screen.y() - last_.y()) > kMoveSlack)
    Touch();
  last_ = screen;
}

void CPlayControlBar::OnParentMouseMove(QPoint screen) {
  Track(screen);
}

void CPlayControlBar::mouseMoveEvent(QMouseEvent* event) {
  Track(event->globalPosition().toPoint());
  QWidget::mouseMoveEvent(event);
}

// ---------------------------------------------------------------- window

void CPlayControlBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (CSlideShow* show = Show()) show->Close();
  }
  // The base class leaves keys it does not use ignored, so they travel on to the parent, the show.
  QWidget::keyPressEvent(event);
}

void CPlayControlBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Replaces the x from the table: in a bar 800 wide the button starts at 770 and, being 24 wide,
  // leaves 6 pixels free at the right.
  if (CPlayControlButton* close = Button(ID_CLOSE))
    close->setGeometry(width() - 30, kButtonTop, kButtonSize, kButtonSize);
  update();
}

// Top colour the window colour, bottom the 3-D dark shadow, each row its own mix.
QColor CPlayControlBar::RowColour(int y) const {
  // Keeps the division below valid for a bar of no height.
  const int h = std::max(1, height());
  // The two top rows are a flat edge in the button face colour, outside the gradient.
  if (y < 2) return ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE));
  const QColor top = ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW));
  const QColor bottom = ui::ToQColor(ui::GetSysColor(ui::COLOR_3DDKSHADOW));
  // The share of the bottom colour: row 17 of 34 gives 0.5, so channels of 200 and 100 mix to 150.
  // The last row, 33, reaches about 0.97, just short of the full bottom colour.
  const double t = double(y) / h;
  const auto mix = [t](int a, int b) { return int((1.0 - t) * a + t * b); };
  return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                mix(top.blue(), bottom.blue()));
}

void CPlayControlBar::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  for (int y = 0; y < height(); ++y) dc.fillRect(QRect(0, y, width(), 1), RowColour(y));
}

}  // namespace viewer
