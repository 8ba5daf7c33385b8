/*
 * Construction asks the session bus for an inhibition and subscribes to the sleep signal on the
 * system bus; destruction undoes whichever of the two succeeded. One flag for each records that,
 * so a missing bus or service on one side leaves the other working. The signal reaches the owner's
 * callback through the slot.
 */
#include "viewer/slideshow/display_inhibit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>

namespace viewer {

namespace {

constexpr int kCallTimeoutMs = 500;
const char* const kScreenSaver = "org.freedesktop.ScreenSaver";
const char* const kScreenSaverPath = "/org/freedesktop/ScreenSaver";

}  // namespace

DisplayInhibit::DisplayInhibit(std::function<void()> onSuspend) : onSuspend_(std::move(onSuspend)) {
  QDBusConnection session = QDBusConnection::sessionBus();
  if (session.isConnected()) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver, "Inhibit");
    call << QStringLiteral("Picora") << QStringLiteral("slide show");
    const QDBusReply<unsigned> reply = session.call(call, QDBus::Block, kCallTimeoutMs);
    // An invalid reply, as from a timeout, leaves inhibited_ false, so the destructor sends no
    // UnInhibit for a cookie that was never issued.
    if (reply.isValid()) {
      cookie_ = reply.value();
      inhibited_ = true;
    }
  }
  QDBusConnection system = QDBusConnection::systemBus();
  if (system.isConnected())
    watching_ = system.connect("org.freedesktop.login1", "/org/freedesktop/login1",
                               "org.freedesktop.login1.Manager", "PrepareForSleep", this,
                               SLOT(OnPrepareForSleep(bool)));
}

DisplayInhibit::~DisplayInhibit() {
  if (watching_)
    QDBusConnection::systemBus().disconnect("org.freedesktop.login1", "/org/freedesktop/login1",
                                            "org.freedesktop.login1.Manager", "PrepareForSleep",
                                            this, SLOT(OnPrepareForSleep(bool)));
  if (!inhibited_) return;
  QDBusMessage call =
      QDBusMessage::createMethodCall(kScreenSaver, kScreenSaverPath, kScreenSaver, "UnInhibit");
  call << cookie_;
  // No reply is awaited, so ending the show does not wait for the service.
  QDBusConnection::sessionBus().call(call, QDBus::NoBlock);
}

void DisplayInhibit::OnPrepareForSleep(bool starting) {
  // The signal comes with true before a suspend and with false after the wake-up; only the first
  // is passed on.
  if (starting && onSuspend_) onSuspend_();
}

}  // namespace viewer
