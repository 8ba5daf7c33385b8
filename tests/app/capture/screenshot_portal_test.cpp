// The portal road of the screen capture, against a portal the test plays on a bus of its own.
#include "app/capture/screenshot_portal.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QImage>
#include <QUrl>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "private_bus.h"
#include "test_env.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// A portal that saves a green picture and answers `response` with its URI (or `uri` when
// set), remembering whether it was asked to let the user pick.
class FakeScreenshotPortal : public QDBusVirtualObject {
 public:
  FakeScreenshotPortal(uint response, fs::path picture, QString uri = {})
      : response_(response), picture_(std::move(picture)), uri_(std::move(uri)) {}
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.interface() != "org.freedesktop.portal.Screenshot" || m.member() != "Screenshot")
      return false;
    const auto options = qdbus_cast<QVariantMap>(m.arguments().value(1));
    interactive = options.value("interactive").toBool() ? 1 : 0;
    QString sender = m.service().mid(1);
    sender.replace('.', '_');
    const QString request = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                            options.value("handle_token").toString();
    bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    green.save(QString::fromStdString(picture_.string()), "PNG");
    QVariantMap results;
    results["uri"] = uri_.isEmpty()
                         ? QUrl::fromLocalFile(QString::fromStdString(picture_.string())).toString()
                         : uri_;
    QDBusMessage response =
        QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
    response << response_ << results;
    bus.send(response);
    return true;
  }
  std::atomic<int> interactive{-1};

 private:
  uint response_;
  fs::path picture_;
  QString uri_;
};

// The session bus a test points the process at, for the test's length: the programs later
// tests start inherit the environment, and a bus that is gone by then is no bus of theirs.
class SessionBusAddress {
 public:
  explicit SessionBusAddress(const std::string& address) {
    if (const char* was = std::getenv(kName)) previous_ = was;
    setenv(kName, address.c_str(), 1);
  }
  ~SessionBusAddress() {
    if (previous_)
      setenv(kName, previous_->c_str(), 1);
    else
      unsetenv(kName);
  }
  SessionBusAddress(const SessionBusAddress&) = delete;
  SessionBusAddress& operator=(const SessionBusAddress&) = delete;

 private:
  static constexpr const char* kName = "DBUS_SESSION_BUS_ADDRESS";
  std::optional<std::string> previous_;
};

// Waits on the GUI thread, as the program does, for the picture to come back.
std::optional<QImage> Capture(bool interactive) {
  // Shared with the callback, which may still come after a test that gave up waiting.
  auto got = std::make_shared<std::optional<QImage>>();
  RequestPortalScreenshot(interactive, [got](QImage picture) { *got = std::move(picture); });
  QElapsedTimer clock;
  clock.start();
  while (!*got && clock.elapsed() < 20'000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return *got;
}

TEST(ScreenshotPortal, PictureOfTheAnswerCancellationAndStrangeUris) {
  picora::test::PrivateBus bus;
  ASSERT_TRUE(bus.Ready());
  const SessionBusAddress address(bus.Address());
  const fs::path dir = picora::test::MakeTempDir("portal-shot");
  struct Case {
    uint response;
    QString uri;  // empty: the saved picture's own URI
    bool interactive;
    bool picture;
  } cases[] = {
      {0, {}, true, true},                                 // a window or region the user picked
      {0, {}, false, true},                                // the screen, taken at once
      {1, {}, true, false},                                // the user cancelled
      {2, {}, false, false},                               // the portal failed
      {0, "https://example.invalid/a.png", false, false},  // only local files are read
      {0, "file:///nonexistent/none.png", false, false},   // a file that is not there
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    const QString name = "picora-portal-" + QString::number(n++);
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), name);
    FakeScreenshotPortal portal(c.response, dir / ("shot" + std::to_string(n) + ".png"), c.uri);
    ASSERT_TRUE(connection.registerVirtualObject("/org/freedesktop/portal/desktop", &portal));
    ASSERT_TRUE(connection.registerService("org.freedesktop.portal.Desktop"));
    const std::optional<QImage> got = Capture(c.interactive);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(portal.interactive.load(), c.interactive ? 1 : 0);
    EXPECT_EQ(!got->isNull(), c.picture);
    if (c.picture) {
      EXPECT_EQ(got->size(), QSize(40, 30));
      EXPECT_EQ(got->pixelColor(20, 15), QColor(Qt::green));
    }
    connection.unregisterService("org.freedesktop.portal.Desktop");
    connection.unregisterObject("/org/freedesktop/portal/desktop");
    QDBusConnection::disconnectFromBus(name);
  }
}

TEST(ScreenshotPortal, NoBusGivesNoPicture) {
  const fs::path none = picora::test::MakeTempDir("portal-none") / "no-bus";
  const SessionBusAddress address("unix:path=" + none.string());
  const std::optional<QImage> got = Capture(false);
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->isNull());
}

}  // namespace
}  // namespace app
