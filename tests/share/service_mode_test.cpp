// The photo web server as a systemd user service, against a service manager the test plays
// on a session bus of its own: the unit's states as the program reads them, its start, stop
// and start types, and a bus with no manager on it.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QThread>
#include <mutex>

#include "private_bus.h"
#include "share/server/systemd_units.h"
#include "share_fixture.h"

namespace share_test {
namespace {

using namespace share;

constexpr const char* kUnitPath = "/org/freedesktop/systemd1/unit/picora_2dshare_2eservice";

// The user's service manager as far as the program asks it: the unit's two states, and every
// other call recorded as "Method arg arg ...".
class FakeServiceManager : public QDBusVirtualObject {
 public:
  // Taking the lock orders the end after the test's last look, which reached this thread
  // through Qt's event queue (unseen by the thread checker).
  ~FakeServiceManager() override { std::lock_guard lock(lock_); }
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    std::lock_guard lock(lock_);
    if (m.member() == "Get" && m.path() == kUnitPath) {
      const QString name = m.arguments().value(1).toString();
      const QString value = name == "LoadState" ? loadState : activeState;
      bus.send(m.createReply(QVariant::fromValue(QDBusVariant(value))));
      return true;
    }
    if (m.path() != "/org/freedesktop/systemd1") return false;
    if (m.member() == "LoadUnit") {
      bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(kUnitPath))));
      return true;
    }
    QString call = m.member();
    for (const QVariant& argument : m.arguments())
      call += " " + (argument.canConvert<QStringList>() ? argument.toStringList().join(",")
                                                        : argument.toString());
    calls.push_back(call.toStdString());
    if (m.member() == "StartUnit") activeState = "active";
    if (m.member() == "StopUnit") activeState = "inactive";
    if (m.member() == "MaskUnitFiles") loadState = "masked";
    if (m.member() == "UnmaskUnitFiles" && loadState == "masked") loadState = "loaded";
    bus.send(m.createReply());
    return true;
  }
  void Set(const QString& load, const QString& active) {
    std::lock_guard lock(lock_);
    loadState = load;
    activeState = active;
  }
  std::vector<std::string> TakeCalls() {
    std::lock_guard lock(lock_);
    return std::exchange(calls, {});
  }

 private:
  std::mutex lock_;
  QString loadState = "loaded";
  QString activeState = "inactive";
  std::vector<std::string> calls;
};

class ServiceMode : public ShareFixture {
 protected:
  // One bus for the suite: the program's session-bus connection is made once per process.
  static void SetUpTestSuite() {
    ShareFixture::SetUpTestSuite();
    bus_ = new picora::test::PrivateBus;
  }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
    ShareFixture::TearDownTestSuite();
  }

  void SetUp() override {
    ShareFixture::SetUp();
    ASSERT_TRUE(bus_->Ready());
    address_ =
        std::make_unique<picora::test::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", bus_->Address());
    manager_ = QDBusConnection::connectToBus(QString::fromStdString(bus_->Address()), "manager");
    ASSERT_TRUE(manager_.isConnected());
    ASSERT_TRUE(manager_.registerService("org.freedesktop.systemd1"));
    ASSERT_TRUE(manager_.registerVirtualObject("/org/freedesktop/systemd1", &fake,
                                               QDBusConnection::SubPath));
    // The manager answers on a thread of its own: the program's calls block the test's.
    fake.moveToThread(&managerThread_);
    managerThread_.start();
    SaveSettings();
  }
  void TearDown() override {
    manager_.unregisterObject("/org/freedesktop/systemd1", QDBusConnection::UnregisterTree);
    manager_.unregisterService("org.freedesktop.systemd1");
    QDBusConnection::disconnectFromBus("manager");
    // The manager goes on its own thread, the last to touch it.
    fake.deleteLater();
    managerThread_.quit();
    managerThread_.wait();
    ShareFixture::TearDown();
    address_.reset();
  }

  FakeServiceManager& fake = *new FakeServiceManager;
  QDBusConnection manager_{QString()};

 private:
  static inline picora::test::PrivateBus* bus_ = nullptr;
  std::unique_ptr<picora::test::ScopedEnv> address_;
  QThread managerThread_;
};

TEST_F(ServiceMode, TheUnitsStatesAreTheServersStates) {
  const std::vector<std::tuple<const char*, const char*, int>> cases = {
      {"loaded", "activating", kServerStarting}, {"loaded", "active", kServerRunning},
      {"loaded", "reloading", kServerRunning},   {"loaded", "inactive", kServerStopped},
      {"loaded", "failed", kServerStopped},      {"loaded", "deactivating", kServerStopping},
      {"loaded", "maintenance", kServerUnknown}, {"masked", "inactive", kServerStopped},
  };
  for (const auto& [load, active, state] : cases) {
    fake.Set(load, active);
    EXPECT_TRUE(IsPhotoServerInstalled());
    EXPECT_TRUE(IsPhotoServerServiceMode());
    EXPECT_FALSE(IsPhotoServerAppMode());  // the unit, not the program, runs the server
    EXPECT_EQ(GetPhotoServerState(), state) << load << " " << active;
  }
  // No unit file: the program beside us runs it as a process.
  fake.Set("not-found", "inactive");
  EXPECT_FALSE(IsPhotoServerServiceInstalled());
  EXPECT_EQ(GetPhotoServerServiceState(), kServerNotInstalled);
  EXPECT_TRUE(IsPhotoServerAppMode());
  EXPECT_EQ(GetPhotoServerState(), kServerStopped);
}

TEST_F(ServiceMode, StartStopAndStartTypesGoToTheManager) {
  fake.TakeCalls();
  ASSERT_TRUE(StartPhotoServer(false, true));
  EXPECT_EQ(fake.TakeCalls(),
            (std::vector<std::string>{"UnmaskUnitFiles picora-share.service false",
                                      "EnableUnitFiles picora-share.service false true", "Reload",
                                      "StartUnit picora-share.service replace"}));
  EXPECT_EQ(GetPhotoServerState(), kServerRunning);
  ASSERT_TRUE(StopPhotoServer());
  EXPECT_EQ(fake.TakeCalls(), (std::vector<std::string>{"StopUnit picora-share.service replace"}));
  EXPECT_EQ(GetPhotoServerState(), kServerStopped);

  struct Case {
    int type;
    bool ok;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {kServiceDemandStart,
       true,
       {"UnmaskUnitFiles picora-share.service false", "DisableUnitFiles picora-share.service false",
        "Reload"}},
      {kServiceDisabled, true, {"MaskUnitFiles picora-share.service false true", "Reload"}},
      {kServiceAutoStart,
       true,
       {"UnmaskUnitFiles picora-share.service false",
        "EnableUnitFiles picora-share.service false true", "Reload"}},
      {1, false, {}},
      {5, false, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetServiceStartType(kPhotoServerUnit, c.type), c.ok) << c.type;
    EXPECT_EQ(fake.TakeCalls(), c.calls) << c.type;
  }
  // Disabling stops a running server and masks its unit.
  StartPhotoServer(false, false);
  fake.TakeCalls();
  DisablePhotoServer();
  const std::vector<std::string> calls = fake.TakeCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "StopUnit picora-share.service replace");
  EXPECT_EQ(calls[calls.size() - 2], "MaskUnitFiles picora-share.service false true");
}

TEST_F(ServiceMode, ABusWithoutManagerIsNoService) {
  ASSERT_TRUE(manager_.unregisterService("org.freedesktop.systemd1"));
  EXPECT_FALSE(IsPhotoServerServiceInstalled());
  EXPECT_FALSE(SetServiceStartType(kPhotoServerUnit, kServiceAutoStart));
  EXPECT_FALSE(StopPhotoServerService());
  EXPECT_TRUE(IsPhotoServerAppMode());
  EXPECT_EQ(GetPhotoServerState(), kServerStopped);
  EXPECT_EQ(fake.TakeCalls(), std::vector<std::string>{});
}

}  // namespace
}  // namespace share_test
