#include "ui/ui_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

namespace ui {

bool OnUiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

namespace {
QEvent::Type WakeType() {
  static const auto type = QEvent::Type(QEvent::registerEventType());
  return type;
}
}  // namespace

class UiInbox::WakeReceiver : public QObject {
 public:
  explicit WakeReceiver(UiInbox& inbox) : inbox_(inbox) {}
  bool event(QEvent* e) override {
    if (e->type() != WakeType()) return QObject::event(e);
    inbox_.RunOne();
    return true;
  }

 private:
  UiInbox& inbox_;
};

UiInbox::UiInbox() : receiver_(std::make_unique<WakeReceiver>(*this)) {
  // Made on a worker (the process's inbox may be), it still has to wake on the UI thread.
  if (auto* app = QCoreApplication::instance(); app && receiver_->thread() != app->thread())
    receiver_->moveToThread(app->thread());
}

UiInbox::~UiInbox() {
  receiver_.reset();  // takes its pending wake-ups with it
  std::lock_guard lock(lock_);
  queue_.clear();
}

bool UiInbox::Post(Work work) {
  if (!work) return false;
  std::lock_guard lock(lock_);
  queue_.push_back(std::move(work));
  // Posted under the lock, so the wake-ups keep the order of the queue. Without an event
  // loop the work waits for Drain.
  if (QCoreApplication::instance())
    QCoreApplication::postEvent(receiver_.get(), new QEvent(WakeType()));
  return true;
}

bool UiInbox::RunOne() {
  Work work;
  {
    std::lock_guard lock(lock_);
    if (queue_.empty()) return false;
    work = std::move(queue_.front());
    queue_.pop_front();
  }
  work();
  return true;
}

void UiInbox::Drain() {
  while (RunOne()) {
  }
}

QObject* UiInbox::Receiver() const {
  return receiver_.get();
}

namespace {
UiInbox& ProcessInbox() {
  // Never destroyed: workers may still post while the process winds down.
  static UiInbox* inbox = new UiInbox;
  return *inbox;
}
}  // namespace

bool PostToUiThread(std::function<void()> work) {
  if (!QCoreApplication::instance()) return false;
  return ProcessInbox().Post(std::move(work));
}

bool PostToUiThread(QObject* context, std::function<void()> work) {
  if (!context) return PostToUiThread(std::move(work));
  return PostToUiThread([guard = QPointer<QObject>(context), work = std::move(work)] {
    if (guard) work();
  });
}

}  // namespace ui
