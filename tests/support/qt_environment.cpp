#include "qt_environment.h"

#include <errno.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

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

#if defined(__SANITIZE_ADDRESS__)
// Qt Multimedia's video window, drawing without a rendering back end (as on the offscreen
// platform), makes a backing store it never deletes: the library holds no call to its
// destructor. The leak checker's stacks end inside Qt's GUI library, which has no frame
// pointers, so a suppression cannot name the multimedia library; what that window allocates
// while it handles its events is left out of the check instead.
class TestApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (receiver && receiver->isWindowType() &&
        std::strcmp(receiver->metaObject()->className(), "QVideoWindow") == 0) {
      __lsan::ScopedDisabler unchecked;
      return QApplication::notify(receiver, event);
    }
    return QApplication::notify(receiver, event);
  }
};
#else
using TestApplication = QApplication;
#endif

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    g_previous = qInstallMessageHandler(QuietHandler);
    app_ = new TestApplication(argc, argv);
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
  // A busy machine hands the activation over late; the wait ends once it came.
  return PumpUntil([window] { return window->isActiveWindow(); }, 30000);
}

}  // namespace picora::test
