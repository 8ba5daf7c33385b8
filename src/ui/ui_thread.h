#pragma once
// Hand-overs from worker threads to the user-interface thread. The toolkit's queued calls
// order a worker's writes before the user-interface thread's reads with locks inside the
// toolkit's libraries, which thread checkers cannot see, so every such hand-over looks like
// a race to them. Work handed over here waits in a queue under our own lock; the toolkit
// only carries a wake-up, one per piece of work, so work still runs in the order of the
// events posted around it.
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace ui {

// True on the thread that runs the application's event loop.
bool OnUiThread();

// A queue of work for the user-interface thread. Any thread may post; the work runs there
// when the event loop reaches its wake-up (or at Drain). Work not run when the inbox goes is
// dropped.
class UiInbox {
 public:
  using Work = std::function<void()>;
  UiInbox();
  ~UiInbox();
  UiInbox(const UiInbox&) = delete;
  UiInbox& operator=(const UiInbox&) = delete;

  // From any thread. Without an application there is no wake-up: the work waits for Drain.
  bool Post(Work work);
  // User-interface thread: runs everything queued, in order, until the queue is empty
  // (work posted meanwhile included); the wake-ups left find nothing.
  void Drain();
  // The object the wake-ups go to; it lives on the user-interface thread.
  QObject* Receiver() const;

 private:
  class WakeReceiver;
  friend class WakeReceiver;
  bool RunOne();

  std::mutex lock_;
  std::deque<Work> queue_;
  std::unique_ptr<WakeReceiver> receiver_;
};

// From any thread: `work` runs on the user-interface thread through the process's inbox.
// Without an application nothing would ever run it: it is dropped and the answer is false.
// With a `context`, the work is dropped when the context is destroyed before it runs (the
// caller keeps the context alive while it posts). False when there is no application.
bool PostToUiThread(std::function<void()> work);
bool PostToUiThread(QObject* context, std::function<void()> work);

}  // namespace ui
