/*
 * Requests go to the hook when one is set, otherwise to a QSystemTrayIcon that Add creates and
 * Delete destroys. Clicks come back through Activate, which turns the toolkit's reason into mouse
 * messages that Callback sends to the owner. Modify and Delete answer false until an Add has
 * succeeded, and a second Add becomes a Modify.
 */
#include "ui/tray_icon.h"

#include <QCursor>
#include <QIcon>
#include <QMenu>

#include "ui/menu.h"
#include "ui/window.h"

namespace ui {
namespace {
TrayHook& TrayHookSlot() {
  static TrayHook hook;
  return hook;
}
}  // namespace

// Answers the hook it replaces so the caller can put it back; an empty hook selects the real tray.
TrayHook SetTrayHook(TrayHook hook) {
  TrayHook old = std::move(TrayHookSlot());
  TrayHookSlot() = std::move(hook);
  return old;
}

TrayIcon::TrayIcon(Window* owner, UINT id, UINT callbackMessage)
    : owner_(owner), id_(id), callback_(callbackMessage) {}

TrayIcon::~TrayIcon() {
  Delete();
}

bool TrayIcon::Add(const QIcon& icon, const std::string& tip) {
  if (added_) return Modify(icon, tip);
  if (TrayHookSlot()) {
    if (!TrayHookSlot()({TrayRequest::Op::Add, id_, tip})) return false;
  } else {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    icon_ = std::make_unique<QSystemTrayIcon>(icon);
    icon_->setToolTip(QString::fromStdString(tip));
    // The captured `this` outlives the connection, because this object owns icon_ and cannot be
    // copied.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated,
                     [this](QSystemTrayIcon::ActivationReason r) { Activate(r); });
    icon_->show();
  }
  added_ = true;
  tip_ = tip;
  return true;
}

bool TrayIcon::Modify(const QIcon& icon, const std::string& tip) {
  if (!added_) return false;
  if (TrayHookSlot()) {
    if (!TrayHookSlot()({TrayRequest::Op::Modify, id_, tip})) return false;
  } else if (icon_) {
    icon_->setIcon(icon);
    icon_->setToolTip(QString::fromStdString(tip));
  }
  tip_ = tip;
  return true;
}

bool TrayIcon::Delete() {
  if (!added_) return false;
  added_ = false;
  // The icon is checked before the hook, so one really shown is taken down even if a hook was set
  // after Add.
  if (icon_) {
    icon_->hide();
    icon_.reset();
  } else if (TrayHookSlot()) {
    TrayHookSlot()({TrayRequest::Op::Delete, id_, tip_});
  }
  return true;
}

void TrayIcon::Callback(UINT mouseMessage) {
  if (owner_) owner_->SendMessage(callback_, WPARAM(id_), LPARAM(mouseMessage));
}

// The toolkit reports a click once, so press and release are sent together, in that order.
void TrayIcon::Activate(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger:
      Callback(WM_LBUTTONDOWN);
      Callback(WM_LBUTTONUP);
      break;
    case QSystemTrayIcon::DoubleClick:
      Callback(WM_LBUTTONDBLCLK);
      break;
    case QSystemTrayIcon::Context:
      Callback(WM_RBUTTONDOWN);
      Callback(WM_RBUTTONUP);
      break;
    case QSystemTrayIcon::MiddleClick:
      Callback(WM_MBUTTONDOWN);
      Callback(WM_MBUTTONUP);
      break;
    case QSystemTrayIcon::Unknown:
      break;
  }
}

UINT TrayIcon::TrackMenu(QMenu* menu, UINT flags) {
  if (!menu) return 0;
  QWidget* target = owner_ ? owner_->GetWidget() : nullptr;
  if (target) target->activateWindow();
  return TrackPopupMenu(menu, QCursor::pos(), target, flags);
}

}  // namespace ui
