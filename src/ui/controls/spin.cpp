/*
 * Builds an up-down control from two tool buttons and ties it to an optional edit field. Arrow
 * clicks and the Up and Down keys caught from the edit both end in Step, which asks the parent,
 * moves pos_, updates the edit and then tells the window. With buddyInt_ on, a number typed into
 * the edit takes precedence over pos_ when the position is read.
 */
#include "ui/controls/spin.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/controls/edit.h"
#include "ui/window.h"

namespace ui {
namespace {

void SetBuddyText(QWidget* buddy, const std::string& text) {
  if (auto* edit = dynamic_cast<Edit*>(buddy)) edit->SetWindowText(text);
}

// `value` is written only when the whole trimmed text is an integer, so the caller's default
// survives an empty or invalid text.
bool BuddyNumber(QWidget* buddy, int& value) {
  auto* edit = dynamic_cast<Edit*>(buddy);
  if (!edit) return false;
  bool ok = false;
  const int v = QString::fromStdString(edit->GetWindowText()).trimmed().toInt(&ok);
  if (ok) value = v;
  return ok;
}

}  // namespace

SpinButton::SpinButton(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (auto* b : {up_, down_}) {
    // A held arrow keeps emitting clicked, and so keeps stepping.
    b->setAutoRepeat(true);
    // Clicking an arrow leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(16, 11);
    layout->addWidget(b);
  }
  connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

void SpinButton::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  // The limits may be upside down, and std::clamp needs them in order.
  pos_ = std::clamp(pos_, std::min(lower_, upper_), std::max(lower_, upper_));
}

void SpinButton::GetRange(int& lower, int& upper) const {
  lower = lower_;
  upper = upper_;
}

int SpinButton::SetPos(int pos) {
  const int old = pos_;
  pos_ = std::clamp(pos, std::min(lower_, upper_), std::max(lower_, upper_));
  if (buddyInt_) WriteBuddy();
  return old;
}

int SpinButton::GetPos() const {
  int v = pos_;
  if (buddyInt_ && BuddyNumber(buddy_, v))
    return std::clamp(v, std::min(lower_, upper_), std::max(lower_, upper_));
  return pos_;
}

void SpinButton::SetBuddy(QWidget* buddy) {
  if (buddy_) buddy_->removeEventFilter(this);
  buddy_ = buddy;
  if (auto* edit = dynamic_cast<Edit*>(buddy)) edit->inner()->installEventFilter(this);
}

void SpinButton::Step(int delta) {
  // Picks up a number typed since the last step, so the step starts from what the user sees.
  pos_ = GetPos();
  // A range given upside down (upper < lower) turns the arrows round.
  const int dir = upper_ < lower_ ? -delta : delta;
  NMUPDOWN nm;
  nm.iPos = pos_;
  nm.iDelta = dir;
  if (NotifyParent(this, UDN_DELTAPOS, &nm) != 0) return;
  const int lo = std::min(lower_, upper_), hi = std::max(lower_, upper_);
  // The delta is read back from nm, so a handler can change the size of the step. At 100 in a
  // range of 0 to 100, +1 gives 101, which becomes 0 with wrap and stays 100 without.
  int next = pos_ + nm.iDelta;
  if (next > hi) next = wrap_ ? lo : hi;
  if (next < lo) next = wrap_ ? hi : lo;
  pos_ = next;
  if (buddyInt_) WriteBuddy();
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (Window* window = Window::FromWidget(w)) {
      // Sent after pos_ and the buddy are updated, so a handler reads the new position. The
      // message carries only its low 16 bits.
      window->SendMessage(WM_VSCROLL, MAKELONG(WORD(SB_THUMBPOSITION), WORD(pos_)),
                          LPARAM(static_cast<QWidget*>(this)));
      break;
    }
  }
}

void SpinButton::WriteBuddy() {
  SetBuddyText(buddy_, std::to_string(pos_));
}

bool SpinButton::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && buddy_) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      Step(key == Qt::Key_Up ? +1 : -1);
      // Consumes the key, so the edit does not act on it as well.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace ui
