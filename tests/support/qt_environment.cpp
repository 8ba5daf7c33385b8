#include "qt_environment.h"

#include <errno.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace picora::test {
namespace {

// The offscreen platform warns about every window whose size hints change and every raise it
// cannot do; that says nothing about the code under test.
QtMessageHandler g_previous = nullptr;

void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("propagateSizeHints")) ||
      message.contains(QLatin1String("does not support raise")))
    return;
  if (g_previous) g_previous(type, context, message);
}

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    g_previous = qInstallMessageHandler(QuietHandler);
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override {
    delete app_;
    app_ = nullptr;
  }

 private:
  QApplication* app_ = nullptr;
};

}  // namespace

testing::Environment* AddQtEnvironment() {
  // Several files of one test program may ask; one application and one message handler
  // serve them all (a second handler would pass every message on to itself).
  static testing::Environment* const environment =
      testing::AddGlobalTestEnvironment(new QtEnvironment);
  return environment;
}

// A sanitizer build runs the same code several times slower; a wait ends as soon as its
// condition holds, so the longer limit costs a passing test nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr qint64 kSlowdown = 4;
#else
constexpr qint64 kSlowdown = 1;
#endif

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < timeoutMs * kSlowdown)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

bool ActivateWindowOf(QWidget* widget) {
  QWidget* window = widget ? widget->window() : nullptr;
  if (!window) return false;
  if (!window->isActiveWindow()) window->activateWindow();
  return PumpUntil([window] { return window->isActiveWindow(); });
}

}  // namespace picora::test
