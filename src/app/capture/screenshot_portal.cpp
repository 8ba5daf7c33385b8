#include "app/capture/screenshot_portal.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QUrl>
#include <thread>

#include "foundation/util/desktop_portal.h"
#include "ui/ui_thread.h"

namespace app {
namespace {

// A picture the portal takes at once answers within seconds; one the user picks waits for
// the user, but not forever.
constexpr unsigned kImmediateMs = 15'000;
constexpr unsigned kInteractiveMs = 600'000;

// The portal answers with the URI of the file it saved; only a local file is read.
QImage LoadAnswer(const foundation::PortalAnswer& answer) {
  if (answer.status != 1) return {};
  const auto uri = answer.results.find("uri");
  if (uri == answer.results.end()) return {};
  const QUrl url(QString::fromStdString(uri->second));
  return url.isLocalFile() ? QImage(url.toLocalFile()) : QImage();
}

}  // namespace

bool UsesScreenshotPortal() {
  return QGuiApplication::platformName().startsWith("wayland");
}

void RequestPortalScreenshot(bool interactive, std::function<void(QImage)> done) {
  std::thread([interactive, done = std::move(done)] {
    const foundation::PortalAnswer answer =
        foundation::CallDesktopPortal("org.freedesktop.portal.Screenshot", "Screenshot", {""},
                                      {{"interactive", interactive}, {"modal", true}},
                                      interactive ? kInteractiveMs : kImmediateMs);
    QImage picture = LoadAnswer(answer);
    ui::PostToUiThread([done, picture = std::move(picture)] { done(picture); });
  }).detach();
}

}  // namespace app
