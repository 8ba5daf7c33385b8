#include "ui/app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <vector>

namespace ui {
namespace {
App* g_app = nullptr;
}

struct App::Impl {
  App* app = nullptr;
  LONG count = 0;
  bool idleDone = false;  // the chain ended (OnIdle answered false) until new events come
  bool selfWake = false;  // the next wake-up is ours, not a new event
  bool inIdle = false;
  std::vector<std::pair<QPointer<QObject>, std::function<void()>>> updates;
  std::vector<QMetaObject::Connection> connections;

  // The dispatcher is about to wait for events: the queue is empty.
  void AboutToBlock() {
    if (idleDone || inIdle) return;
    inIdle = true;
    const bool more = app->OnIdle(count);
    inIdle = false;
    if (more) {
      ++count;
      selfWake = true;
      if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();  // come round again
    } else {
      idleDone = true;
    }
  }

  void Awake() {
    if (selfWake) {
      selfWake = false;
      return;
    }
    count = 0;
    idleDone = false;
  }
};

App::App() : impl_(std::make_unique<Impl>()) {
  impl_->app = this;
  g_app = this;
  if (auto* d = QAbstractEventDispatcher::instance(
          QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr)) {
    Impl* impl = impl_.get();
    impl_->connections.push_back(QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock,
                                                  [impl] { impl->AboutToBlock(); }));
    impl_->connections.push_back(
        QObject::connect(d, &QAbstractEventDispatcher::awake, [impl] { impl->Awake(); }));
  }
}

App::~App() {
  for (auto& c : impl_->connections) QObject::disconnect(c);
  if (g_app == this) g_app = nullptr;
}

App* App::Instance() {
  return g_app;
}

bool App::OnIdle(LONG count) {
  if (count == 0) RunIdleUpdates();
  return false;
}

int App::Run() {
  return QApplication::exec();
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

bool PumpWaitingMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !QCoreApplication::closingDown();
}

}  // namespace ui
