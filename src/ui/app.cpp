#include "ui/app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <vector>

#include "platform/trace.h"

namespace ui {
namespace {
App* g_app = nullptr;
}

struct App::Impl {
  // Sees every event of the UI thread before its receiver: an event that restarts idle
  // processing resets the chain; a close accepted by the main window ends the run.
  class Filter : public QObject {
   public:
    explicit Filter(Impl* impl) : impl_(impl) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    Impl* impl_;
  };

  App* app = nullptr;
  LONG count = 0;
  bool idleDone = false;  // the chain ended (OnIdle answered false) until new events come
  bool inIdle = false;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> updates;
  std::vector<QMetaObject::Connection> connections;
  std::unique_ptr<Filter> filter;

  std::vector<std::pair<std::string, std::function<bool()>>> startup;
  std::vector<std::pair<std::string, std::function<void()>>> shutdown;
  std::string failedStage;
  bool shutDown = false;
  int exitCode = 0;

  QPointer<QWidget> mainWnd;
  QMetaObject::Connection mainGone;
  bool ended = false;    // the main window closed: the run is over
  bool running = false;  // inside Run's event loop
  bool hasMain = false;
  bool savedQuitOnLastWindow = true;

  QPoint lastMouse{-1, -1};

  // The dispatcher is about to wait for events: the queue is empty.
  void AboutToBlock() {
    if (idleDone || inIdle) return;
    inIdle = true;
    const bool more = app->OnIdle(count);
    inIdle = false;
    if (more) {
      ++count;
      if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();  // come round again
    } else {
      idleDone = true;
    }
  }

  void Restart() {
    count = 0;
    idleDone = false;
  }

  void EndRun() {
    if (ended) return;
    ended = true;
    if (running) QCoreApplication::exit(exitCode);
  }
};

bool App::Impl::Filter::eventFilter(QObject* watched, QEvent* event) {
  if (!impl_->inIdle && impl_->app->IsIdleMessage(watched, *event)) impl_->Restart();
  if (event->type() == QEvent::Close && watched == impl_->mainWnd.data()) {
    if (QuitBlocker::IsQuitBlocked()) {
      event->ignore();
      return true;
    }
    // Let the window decide first; only an accepted close ends the run.
    event->setAccepted(true);
    watched->event(event);
    if (event->isAccepted()) impl_->EndRun();
    return true;
  }
  return false;
}

App::App() : impl_(std::make_unique<Impl>()) {
  impl_->app = this;
  g_app = this;
  if (auto* qt = QCoreApplication::instance()) {
    impl_->filter = std::make_unique<Impl::Filter>(impl_.get());
    qt->installEventFilter(impl_->filter.get());
  }
  if (auto* d = QAbstractEventDispatcher::instance(
          QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr)) {
    Impl* impl = impl_.get();
    impl_->connections.push_back(QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock,
                                                  [impl] { impl->AboutToBlock(); }));
  }
}

App::~App() {
  for (auto& c : impl_->connections) QObject::disconnect(c);
  SetMainWnd(nullptr);
  if (impl_->filter && QCoreApplication::instance())
    QCoreApplication::instance()->removeEventFilter(impl_->filter.get());
  if (g_app == this) g_app = nullptr;
}

App* App::Instance() {
  return g_app;
}

namespace {
std::atomic<int> g_quitBlockers{0};
}  // namespace

QuitBlocker::QuitBlocker() {
  g_quitBlockers.fetch_add(1);
}

QuitBlocker::~QuitBlocker() {
  g_quitBlockers.fetch_sub(1);
}

bool QuitBlocker::IsQuitBlocked() {
  return g_quitBlockers.load() > 0;
}

bool App::OnIdle(LONG count) {
  if (count == 0) RunIdleUpdates();
  return false;
}

bool App::IsIdleMessage(QObject*, const QEvent& event) {
  switch (event.type()) {
    case QEvent::Timer:
    case QEvent::Paint:
    case QEvent::Expose:
    case QEvent::UpdateRequest:
      return false;
    case QEvent::MouseMove: {
      const QPoint p = static_cast<const QMouseEvent&>(event).globalPosition().toPoint();
      if (p == impl_->lastMouse) return false;
      impl_->lastMouse = p;
      return true;
    }
    case QEvent::MetaCall:  // a queued call from another object or thread
      return true;
    default:
      break;
  }
  // Input and the window system's events, and posted messages (user event types). What
  // Qt sends itself while objects are made, polished, laid out and deleted is the
  // consequence of earlier work, not new work.
  return event.spontaneous() || event.type() >= QEvent::User ||
         dynamic_cast<const QInputEvent*>(&event) != nullptr;
}

void App::AddIdleUpdate(QObject* owner, std::function<void()> update) {
  impl_->updates.emplace_back(owner, std::move(update));
}

void App::RunIdleUpdates() {
  auto& updates = impl_->updates;
  // Drop the updates of objects that are gone; an update may register more meanwhile.
  std::erase_if(updates, [](const auto& u) { return u.first.isNull(); });
  for (size_t i = 0; i < updates.size(); ++i) {
    if (!updates[i].first.isNull()) {
      auto fn = updates[i].second;  // copy: the vector may grow while it runs
      fn();
    }
  }
}

void App::AddStartupStage(std::string name, std::function<bool()> stage) {
  impl_->startup.emplace_back(std::move(name), std::move(stage));
}

void App::AddShutdownStage(std::string name, std::function<void()> stage) {
  impl_->shutdown.emplace_back(std::move(name), std::move(stage));
}

const std::string& App::GetFailedStage() const {
  return impl_->failedStage;
}

bool App::InitInstance() {
  impl_->failedStage.clear();
  for (auto& [name, stage] : impl_->startup) {
    platform::DebugTrace("start-up: %s\n", name.c_str());
    if (!stage()) {
      platform::DebugTrace("start-up ended at \"%s\"\n", name.c_str());
      impl_->failedStage = name;
      return false;
    }
  }
  return true;
}

int App::ExitInstance() {
  if (!impl_->shutDown) {
    impl_->shutDown = true;
    for (auto& [name, stage] : impl_->shutdown) {
      platform::DebugTrace("shut-down: %s\n", name.c_str());
      stage();
    }
  }
  return impl_->exitCode;
}

int App::Run() {
  impl_->ended = false;
  if (!InitInstance()) {
    if (impl_->exitCode == 0) impl_->exitCode = 1;
  } else if (!impl_->ended) {
    impl_->running = true;
    impl_->exitCode = QApplication::exec();
    impl_->running = false;
  }
  return ExitInstance();
}

void App::EndRun() {
  impl_->EndRun();
}

void App::SetExitCode(int code) {
  impl_->exitCode = code;
}

int App::GetExitCode() const {
  return impl_->exitCode;
}

void App::SetMainWnd(QWidget* window) {
  if (impl_->mainWnd == window) return;
  QObject::disconnect(impl_->mainGone);
  if (impl_->hasMain) QGuiApplication::setQuitOnLastWindowClosed(impl_->savedQuitOnLastWindow);
  impl_->mainWnd = window;
  impl_->hasMain = window != nullptr;
  if (!window) return;
  impl_->savedQuitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
  QGuiApplication::setQuitOnLastWindowClosed(false);
  Impl* impl = impl_.get();
  impl_->mainGone = QObject::connect(window, &QObject::destroyed, [impl] { impl->EndRun(); });
}

QWidget* App::GetMainWnd() const {
  return impl_->mainWnd.data();
}

bool PumpWaitingMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !QCoreApplication::closingDown();
}

}  // namespace ui
