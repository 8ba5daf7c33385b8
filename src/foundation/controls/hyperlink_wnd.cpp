/*
 * Draws a clickable text link that changes colour under the mouse and, on a click, opens its
 * address or notifies its parent. The window title holds the text, and measuring turns it into the
 * rectangle used for both drawing and hit testing. A click is a left press followed by a release
 * over the text, with no move off it in between.
 */
#include "foundation/controls/hyperlink_wnd.h"

#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <optional>

#include "foundation/controls/my_hyperlink.h"
#include "ui/dialog_template.h"
#include "ui/draw.h"

namespace foundation {
namespace {

// Built on first use and kept in an optional so that it can be dropped and made again.
std::optional<QFont>& LinkFont() {
  static std::optional<QFont> font;
  return font;
}

bool& Registered() {
  static bool registered = false;
  return registered;
}

// The text the link shows: at most 256 characters of its window text.
QString ShownText(const QWidget* link) {
  return link->windowTitle().left(kHyperLinkMaxChars);
}

}  // namespace

QFont HyperLinkFont() {
  if (!LinkFont()) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setUnderline(true);
    LinkFont() = font;
  }
  return *LinkFont();
}

HyperLinkWnd::HyperLinkWnd(const std::string& text, DWORD style, QWidget* parent)
    : QWidget(parent), ui::Window(this), style_(style) {
  // Delivers moves without a button held, which the hot colour and hand cursor depend on.
  setMouseTracking(true);
  setFont(HyperLinkFont());
  setWindowTitle(QString::fromStdString(text));
  // Connected after the first title is set; that text is measured when the link is shown or
  // resized.
  connect(this, &QWidget::windowTitleChanged, this, [this] {
    Measure();
    update();
  });
}

void HyperLinkWnd::Measure() {
  const QFontMetrics fm(font());
  const std::string shown =
      ui::EllipsizeText(fm, ShownText(this).toStdString(), width(), ui::DT_END_ELLIPSIS);
  const SIZE extent = ui::GetTextExtent(fm, shown);
  const int w = std::min(int(extent.cx), width());
  const int h = std::min(int(extent.cy), height());
  int left = 0;
  // Centring wins if both bits are set. Text 80 wide in a widget of 200 starts at 60 centred, at
  // 120 right-aligned.
  if (style_ & HLS_CENTER)
    left = (width() - w) / 2;
  else if (style_ & HLS_RIGHT)
    left = width() - w;
  textRect_ = RECT{left, 0, left + w, h};
}

bool HyperLinkWnd::OverText(QPoint pt) const {
  return pt.x() >= textRect_.left && pt.x() < textRect_.right && pt.y() >= textRect_.top &&
         pt.y() < textRect_.bottom;
}

void HyperLinkWnd::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  Measure();
}

void HyperLinkWnd::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Measure();
}

void HyperLinkWnd::paintEvent(QPaintEvent*) {
  // Measured again because no handler here watches for a font change.
  Measure();
  QPainter p(this);
  p.setFont(font());
  p.setPen(ui::ToQColor(hot_ ? kHyperLinkHotColour : kHyperLinkColour));
  RECT rc = textRect_;
  ui::DrawText(p, ShownText(this).toStdString(), rc,
               ui::DT_END_ELLIPSIS | ui::DT_NOPREFIX | ui::DT_SINGLELINE);
}

void HyperLinkWnd::mouseMoveEvent(QMouseEvent* e) {
  const bool over = OverText(e->position().toPoint());
  setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
  if (!over) pressed_ = 0;  // leaving the text gives up the click
  if (over != hot_) {
    hot_ = over;
    update();
  }
}

void HyperLinkWnd::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  hot_ = false;
  update();
}

void HyperLinkWnd::mousePressEvent(QMouseEvent* e) {
  // The position is not checked here; the release must land on the text, and a move outside it
  // clears the press.
  if (e->button() == Qt::LeftButton) pressed_ = 1;
}

void HyperLinkWnd::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const bool click = pressed_ && OverText(e->position().toPoint());
  pressed_ = 0;
  if (!click) return;
  // With this style nothing is opened, even if there is no parent to tell.
  if (style_ & HLS_NOTIFY) {
    if (ui::Window* parent = GetParent())
      parent->SendMessage(ui::WM_COMMAND, WPARAM(GetDlgCtrlID()), LPARAM(GetSafeHwnd()));
    return;
  }
  // Passes the window text without the 256-character cut, which applies to the shown text only.
  OpenUrl(GetWindowText());
  setCursor(Qt::PointingHandCursor);
}

int RegisterHyperLinkClass() {
  // Comes before the early return, so a later call also restores a font that was let go.
  HyperLinkFont();
  if (Registered() && ui::IsControlClassRegistered(kHyperLinkClassName)) return 1;
  ui::RegisterControlClass(kHyperLinkClassName, [](QWidget* parent, const ui::ControlTemplate& t) {
    return new HyperLinkWnd(t.text, t.style, parent);
  });
  Registered() = true;
  return 1;
}

void UnregisterHyperLinkResources() {
  // Only the shared font goes: existing links hold their own copy, and the class stays registered.
  LinkFont().reset();
}

}  // namespace foundation
