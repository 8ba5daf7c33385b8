/*
 * Asks the user's systemd manager over D-Bus for a unit's state and has it start, stop, enable,
 * disable or mask the unit. Requests pass through one blocking helper that yields a reply or
 * nothing, so a missing bus, an error and a timeout look the same to callers. Queries turn nothing
 * into empty strings, and changes turn it into false.
 */
#include "share/server/systemd_units.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>

#include "share/server/settings/session_bus.h"

namespace share {
namespace {

constexpr const char* kManagerService = "org.freedesktop.systemd1";
constexpr const char* kManagerPath = "/org/freedesktop/systemd1";
constexpr const char* kManagerInterface = "org.freedesktop.systemd1.Manager";
constexpr const char* kUnitInterface = "org.freedesktop.systemd1.Unit";
// A manager that takes longer than this is treated as absent.
constexpr int kCallTimeoutMs = 3000;

std::optional<QDBusMessage> Call(const QString& path, const QString& interface,
                                 const QString& method, const QVariantList& arguments) {
  // Has to come before sessionBus(), which could otherwise start a bus of its own.
  if (!SessionBusThere()) return std::nullopt;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return std::nullopt;
  QDBusMessage message = QDBusMessage::createMethodCall(kManagerService, path, interface, method);
  message.setArguments(arguments);
  QDBusMessage reply = bus.call(message, QDBus::Block, kCallTimeoutMs);
  // Error replies, a timeout among them, arrive as a message of another type.
  if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  return reply;
}

std::optional<QDBusMessage> CallManager(const QString& method, const QVariantList& arguments) {
  return Call(kManagerPath, kManagerInterface, method, arguments);
}

std::string UnitProperty(const QString& path, const char* name) {
  const auto reply = Call(path, "org.freedesktop.DBus.Properties", "Get",
                          {QString(kUnitInterface), QString(name)});
  if (!reply || reply->arguments().isEmpty()) return {};
  // Properties.Get wraps the value in a D-Bus variant, so it is unwrapped before it is read as
  // text.
  return reply->arguments().first().value<QDBusVariant>().variant().toString().toStdString();
}

bool ChangeUnitFiles(const QString& method, const std::string& unit, bool withForce) {
  // The false is systemd's `runtime` argument: the change is stored permanently and outlives a
  // reboot.
  QVariantList arguments{QStringList{QString::fromStdString(unit)}, false};
  // MaskUnitFiles and EnableUnitFiles take a third argument, `force`; UnmaskUnitFiles and
  // DisableUnitFiles do not, and a call with the wrong signature is refused.
  if (withForce) arguments.push_back(true);
  return CallManager(method, arguments).has_value();
}

}  // namespace

UnitStatus QueryUnit(const std::string& unit) {
  UnitStatus status;
  // LoadUnit also answers for a unit that is not in memory, where GetUnit would fail. A unit
  // without a file still gets an object, whose LoadState is "not-found".
  const auto loaded = CallManager("LoadUnit", {QString::fromStdString(unit)});
  if (!loaded || loaded->arguments().isEmpty()) return status;
  const QString path = loaded->arguments().first().value<QDBusObjectPath>().path();
  if (path.isEmpty()) return status;
  status.managerAnswered = true;
  status.loadState = UnitProperty(path, "LoadState");
  status.activeState = UnitProperty(path, "ActiveState");
  return status;
}

int ServiceStateOf(const std::string& activeState) {
  if (activeState == "active" || activeState == "reloading") return 1;
  if (activeState == "activating") return 0;
  if (activeState == "deactivating") return 3;
  if (activeState == "inactive" || activeState == "failed") return 2;
  // This includes the empty string QueryUnit leaves when no manager answered.
  return 5;
}

bool StartUnit(const std::string& unit) {
  // A reply means the start job was queued, not that the unit runs already; QueryUnit tells how it
  // went. "replace" lets the job displace a conflicting one in the queue.
  return CallManager("StartUnit", {QString::fromStdString(unit), QString("replace")}).has_value();
}

bool StopUnit(const std::string& unit) {
  return CallManager("StopUnit", {QString::fromStdString(unit), QString("replace")}).has_value();
}

bool SetServiceStartType(const std::string& unit, int startType) {
  if (startType != kServiceAutoStart && startType != kServiceDemandStart &&
      startType != kServiceDisabled)
    return false;
  // Without this test a name that has no unit file could be masked.
  if (!QueryUnit(unit).Installed()) return false;
  bool changed = false;
  if (startType == kServiceDisabled) {
    changed = ChangeUnitFiles("MaskUnitFiles", unit, true);
  } else {
    // A masked unit is unmasked first; unmasking one that is not masked changes nothing.
    changed =
        ChangeUnitFiles("UnmaskUnitFiles", unit, false) &&
        ChangeUnitFiles(startType == kServiceAutoStart ? "EnableUnitFiles" : "DisableUnitFiles",
                        unit, startType == kServiceAutoStart);
  }
  // The manager reads the changed links again, as `systemctl enable` has it do.
  return changed && CallManager("Reload", {}).has_value();
}

}  // namespace share
