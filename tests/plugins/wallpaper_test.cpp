// The desktop wallpaper from real JPEG files: the BMP file it writes (read back by
// ImageMagick), the program's record with its "Prev" copies, and the two ways to the
// desktop, each private to the test: a fake portal on a session bus of its own, and
// GSettings with the key-file back end in the test's folder. No test reaches a real desktop.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/registry/reg_key.h"
#include "foundation/util/desktop_wallpaper.h"
#include "foundation/util/message_box.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/set_desktop_wallpaper.h"
#include "private_bus.h"
#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;

std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// Size and the colours of the top corners as ImageMagick reads the file: "W H tl tr", each
// corner "blue" or "red" (rounded, as a JPEG's colours are near, not at, the ones drawn).
std::string Probe(const fs::path& file) {
  const std::string probe = Shell("convert " + Quote(file) +
                                  " -format '%w %h %[fx:round(p{2,2}.b)] %[fx:round(p{w-3,2}.b)]'"
                                  " info: 2>/dev/null");
  int w = 0, h = 0, left = -1, right = -1;
  if (std::sscanf(probe.c_str(), "%d %d %d %d", &w, &h, &left, &right) != 4) return probe;
  auto name = [](int blue) { return blue == 1 ? "blue" : "red"; };
  return std::to_string(w) + " " + std::to_string(h) + " " + name(left) + " " + name(right);
}

std::string StoreText(const char* name) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, foundation::kDesktopKey);
  DWORD size = 0;
  auto data = key.GetString(name, &size);
  return data ? std::string(reinterpret_cast<const char*>(data.get())) : std::string("<none>");
}

// The key-file back end's file, where GSettings keeps what the test set.
std::string KeyFile() {
  return ReadFile(TempRoot() / "config/glib-2.0/settings/keyfile");
}

// A portal that takes every wallpaper and answers `answer` on the request object.
class FakePortal : public QDBusVirtualObject {
 public:
  explicit FakePortal(uint answer) : answer_(answer) {}
  // The bus thread's last use is ordered before the object goes by the lock: the thread's
  // end is not visible to the thread checker (the toolkit's wait).
  ~FakePortal() override { std::lock_guard<std::mutex> lock(mutex_); }
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    if (m.interface() != "org.freedesktop.portal.Wallpaper" || m.member() != "SetWallpaperURI")
      return false;
    const auto options = qdbus_cast<QVariantMap>(m.arguments().value(2));
    QString sender = m.service().mid(1);
    sender.replace('.', '_');
    const QString request = "/org/freedesktop/portal/desktop/request/" + sender + "/" +
                            options.value("handle_token").toString();
    std::lock_guard<std::mutex> lock(mutex_);
    uris_.push_back(m.arguments().value(1).toString().toStdString());
    showPreview_ = options.value("show-preview", true).toBool();
    bus.send(m.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QDBusMessage response =
        QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
    response << answer_ << QVariantMap();
    bus.send(response);
    return true;
  }
  std::vector<std::string> Uris() {
    std::lock_guard<std::mutex> lock(mutex_);
    return uris_;
  }
  bool ShowPreview() {
    std::lock_guard<std::mutex> lock(mutex_);
    return showPreview_;
  }

 private:
  bool showPreview_ = true;
  uint answer_;
  std::mutex mutex_;
  std::vector<std::string> uris_;
};

class Wallpaper : public ::testing::Test {
 protected:
  void SetUp() override {
    // Nothing here may reach the session's desktop: no bus unless a test starts its own, and
    // GSettings in a key file below the test's folder.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (TempRoot() / "no-bus").string()).c_str(),
           1);
    setenv("GSETTINGS_BACKEND", "keyfile", 1);
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager_->Initialize(record);
    manager_->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(manager_.get());
    dir_ = MakeTempDir("wallpaper");
    // Each test starts from a desktop the program never touched.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, foundation::kDesktopKey);
    fs::remove(Target());
    foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
      messages_.push_back(r.caption + ": " + r.text);
      return foundation::IDOK;
    });
    const QSize screen = QGuiApplication::primaryScreen()->size() *
                         QGuiApplication::primaryScreen()->devicePixelRatio();
    screen_ = {screen.width(), screen.height()};
  }
  void TearDown() override {
    foundation::SetMessageBoxHook(nullptr);
    plugins::Image::SetPlugInManager(nullptr);
  }

  // A picture made by ImageMagick: red, with its top-left quarter blue.
  fs::path Picture(int width, int height, const std::string& name = "quarters.jpg") {
    const fs::path file = dir_ / name;
    const std::string command =
        "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
        " xc:red -fill blue -draw 'rectangle 0,0 " + std::to_string(width / 2 - 1) + "," +
        std::to_string(height / 2 - 1) + "' -quality 95 " + Quote(file);
    EXPECT_EQ(std::system(command.c_str()), 0);
    return file;
  }
  fs::path Target() const { return TempRoot() / "data/picora/Zav Wallpaper.bmp"; }

  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
  fs::path dir_;
  QSize screen_;
  std::vector<std::string> messages_;
};

TEST_F(Wallpaper, FlagsTurnAndFitThePicture) {
  const int w = screen_.width(), h = screen_.height();
  const fs::path half = Picture(w / 2, h / 2);
  struct Case {
    int flags;
    std::string size;
    std::string topLeft, topRight;  // where the blue quarter went
  };
  auto size = [](int a, int b) { return std::to_string(a) + " " + std::to_string(b); };
  const int turnedHeight = h;
  const int turnedWidth = int(float(h) / float(w) * float(h) + 0.5f);
  const Case cases[] = {
      {0, size(w / 2, h / 2), "blue", "red"},
      {plugins::kWallpaperTile, size(w / 2, h / 2), "blue", "red"},
      {plugins::kWallpaperRotateRight, size(h / 2, w / 2), "red", "blue"},
      {plugins::kWallpaperRotateLeft, size(h / 2, w / 2), "red", "red"},
      {plugins::kWallpaperRotate180, size(w / 2, h / 2), "red", "red"},
      // The half turn wins over the quarter turns, the left turn over the right one.
      {plugins::kWallpaperRotate180 | plugins::kWallpaperRotateLeft, size(w / 2, h / 2), "red",
       "red"},
      {plugins::kWallpaperRotateLeft | plugins::kWallpaperRotateRight, size(h / 2, w / 2), "red",
       "red"},
      {plugins::kWallpaperFit, size(w, h), "blue", "red"},
      {plugins::kWallpaperFit | plugins::kWallpaperRotateRight, size(turnedWidth, turnedHeight),
       "red", "blue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    ASSERT_TRUE(plugins::SetDesktopWallpaper(nullptr, half.c_str(), c.flags, 1.0, nullptr));
    EXPECT_EQ(Probe(Target()), c.size + " " + c.topLeft + " " + c.topRight);
    EXPECT_EQ(StoreText("TileWallpaper"), (c.flags & plugins::kWallpaperTile) ? "1" : "0");
    EXPECT_EQ(StoreText("WallpaperStyle"), "0");
    EXPECT_FALSE(fs::exists(Target().string() + ".tmp"));
  }
  EXPECT_TRUE(messages_.empty());

  // A picture as wide as the screen is not resized, whatever its height.
  const fs::path wide = Picture(w, h / 3, "wide.jpg");
  ASSERT_TRUE(
      plugins::SetDesktopWallpaper(nullptr, wide.c_str(), plugins::kWallpaperFit, 1.0, nullptr));
  EXPECT_EQ(Probe(Target()).substr(0, size(w, h / 3).size()), size(w, h / 3));
}

TEST_F(Wallpaper, CropPicksThePart) {
  const int w = screen_.width(), h = screen_.height();
  const fs::path big = Picture(w * 2, h * 2);
  // The blue quarter alone, decoded so that it comes out at about screen size.
  const RECT quarter{0, 0, w, h};
  ASSERT_TRUE(plugins::SetDesktopWallpaper(nullptr, big.c_str(), 0, 1.0, &quarter));
  const std::string probe = Probe(Target());
  EXPECT_TRUE(probe.ends_with(" blue blue")) << probe;
  EXPECT_GE(std::atoi(probe.c_str()), w / 2);
}

TEST_F(Wallpaper, PreviousWallpaperIsKeptAndRestored) {
  // The user's own picture, as the desktop holds it.
  ASSERT_TRUE(foundation::SetDesktopPicture("/home/me/own wall.jpg", false, "0", nullptr));
  const fs::path first = Picture(64, 48, "first.jpg"), second = Picture(64, 48, "second.jpg");
  ASSERT_TRUE(plugins::SetDesktopWallpaper(nullptr, first.c_str(), 0, 1.0, nullptr));
  EXPECT_EQ(StoreText("Wallpaper"), Target().string());
  EXPECT_EQ(StoreText("PrevWallpaper"), "/home/me/own wall.jpg");
  EXPECT_NE(KeyFile().find("picture-uri='file://" + Target().parent_path().string() +
                           "/Zav%20Wallpaper.bmp'"),
            std::string::npos)
      << KeyFile();

  // The second picture replaces the program's own file: the user's stays the previous one.
  ASSERT_TRUE(
      plugins::SetDesktopWallpaper(nullptr, second.c_str(), plugins::kWallpaperTile, 1.0, nullptr));
  EXPECT_EQ(StoreText("PrevWallpaper"), "/home/me/own wall.jpg");
  EXPECT_NE(KeyFile().find("picture-options='wallpaper'"), std::string::npos);

  ASSERT_TRUE(plugins::SetDesktopWallpaper(nullptr, nullptr, 0, 1.0, nullptr));
  EXPECT_EQ(StoreText("Wallpaper"), "/home/me/own wall.jpg");
  EXPECT_NE(KeyFile().find("picture-uri='file:///home/me/own%20wall.jpg'"), std::string::npos);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(Wallpaper, RestoreWithoutPreviousTakesThePictureAway) {
  ASSERT_TRUE(
      plugins::SetDesktopWallpaper(nullptr, nullptr, plugins::kWallpaperTile, 1.0, nullptr));
  EXPECT_EQ(StoreText("Wallpaper"), "");
  EXPECT_EQ(StoreText("TileWallpaper"), "1");
  EXPECT_EQ(StoreText("WallpaperStyle"), "0");
  EXPECT_EQ(StoreText("PrevWallpaper"), "<none>");
  EXPECT_NE(KeyFile().find("picture-options='none'"), std::string::npos);
}

TEST_F(Wallpaper, PortalReceivesTheFile) {
  PrivateBus bus;
  ASSERT_TRUE(bus.Ready());
  setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
  // The key file is the process's: an earlier test may have set a wallpaper through it.
  const std::string keyFileBefore = KeyFile();
  for (uint answer : {0u, 1u}) {
    SCOPED_TRACE(answer);
    QThread thread;
    thread.start();
    FakePortal portal(answer);
    portal.moveToThread(&thread);
    // A failed assertion leaves the loop early: the thread still ends before it and the portal go.
    const auto stop = qScopeGuard([&] {
      thread.quit();
      thread.wait();
    });
    const QString name = QString("portal%1").arg(answer);
    {
      QDBusConnection connection =
          QDBusConnection::connectToBus(QString::fromStdString(bus.Address()), name);
      ASSERT_TRUE(connection.isConnected());
      ASSERT_TRUE(connection.registerService("org.freedesktop.portal.Desktop"));
      ASSERT_TRUE(connection.registerVirtualObject("/org/freedesktop/portal/desktop", &portal));
      const std::string before = StoreText("Wallpaper");
      messages_.clear();
      const bool set =
          plugins::SetDesktopWallpaper(nullptr, Picture(64, 48).c_str(), 0, 1.0, nullptr);
      ASSERT_EQ(portal.Uris().size(), 1u);
      EXPECT_EQ(portal.Uris()[0],
                "file://" + Target().parent_path().string() + "/Zav%20Wallpaper.bmp");
      EXPECT_FALSE(portal.ShowPreview());
      if (answer == 0) {
        EXPECT_TRUE(set);
        EXPECT_EQ(StoreText("Wallpaper"), Target().string());
        EXPECT_TRUE(messages_.empty());
      } else {
        // A refusal is the desktop's answer: no other way is tried, nothing recorded.
        EXPECT_FALSE(set);
        EXPECT_EQ(StoreText("Wallpaper"), before);
        EXPECT_EQ(messages_.size(), 1u);
      }
      connection.unregisterObject("/org/freedesktop/portal/desktop");
    }
    QDBusConnection::disconnectFromBus(name);
  }
  // Neither the taken nor the refused run touched the key file: GSettings was never asked.
  EXPECT_EQ(KeyFile(), keyFileBefore);
}

// Run by NeitherWayFails in a process of its own, where GSettings finds no schema.
TEST_F(Wallpaper, DISABLED_NeitherWayInner) {
  const bool set = plugins::SetDesktopWallpaper(nullptr, Picture(64, 48).c_str(), 0, 1.0, nullptr);
  EXPECT_FALSE(set);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("設定桌布: ", 0), 0u) << messages_[0];
  EXPECT_EQ(StoreText("Wallpaper"), "<none>");
}

TEST_F(Wallpaper, NeitherWayFails) {
  // GSettings reads its schemas once per process, so the run without any is a process of
  // its own.
  const fs::path empty = MakeTempDir("no-schemas");
  const std::string command = "XDG_DATA_DIRS=" + Quote(empty) +
                              " GSETTINGS_SCHEMA_DIR=" + Quote(empty) + " " +
                              Quote(fs::read_symlink("/proc/self/exe")) +
                              " --gtest_filter=Wallpaper.DISABLED_NeitherWayInner"
                              " --gtest_also_run_disabled_tests > /dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(Wallpaper, CancelDuringDecodingSaysNothing) {
  const fs::path big = Picture(screen_.width() * 2, screen_.height() * 2);
  // As soon as the progress window shows, the user presses Cancel.
  QTimer press;
  bool pressed = false;
  QObject::connect(&press, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && !pressed) {
          pressed = true;
          b->click();
        }
      }
    }
  });
  press.start(0);
  EXPECT_FALSE(plugins::SetDesktopWallpaper(nullptr, big.c_str(), 0, 1.0, nullptr));
  press.stop();
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(fs::exists(Target()));
  EXPECT_EQ(StoreText("Wallpaper"), "<none>");
}

TEST_F(Wallpaper, UnreadablePictureIsReported) {
  const fs::path broken = dir_ / "broken.jpg";
  WriteFile(broken, "not a picture at all");
  EXPECT_FALSE(plugins::SetDesktopWallpaper(nullptr, broken.c_str(), 0, 1.0, nullptr));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("設定桌布: ", 0), 0u);
  EXPECT_FALSE(fs::exists(Target()));
}

}  // namespace
}  // namespace picora::test
