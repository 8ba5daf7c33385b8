#include "batch/batch_run.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <algorithm>
#include <chrono>

#include "batch/staged_output.h"

namespace batch {

bool MemoryBudget::Reserve(std::uint64_t bytes, const std::atomic<bool>& stop) {
  std::unique_lock lock(lock_);
  while (used_ > 0 && used_ + bytes > budget_) {
    if (stop) return false;
    freed_.wait_for(lock, std::chrono::milliseconds(50));
  }
  if (stop) return false;
  used_ += bytes;
  return true;
}

void MemoryBudget::Release(std::uint64_t bytes) {
  {
    std::lock_guard lock(lock_);
    used_ = bytes > used_ ? 0 : used_ - bytes;
  }
  freed_.notify_all();
}

std::uint64_t MemoryBudget::InUse() const {
  std::lock_guard lock(lock_);
  return used_;
}

std::uint64_t DefaultMemoryBudget() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long size = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || size <= 0) return std::uint64_t(1) << 30;
  return std::uint64_t(pages) * std::uint64_t(size) / 4;
}

BatchRun::BatchRun(int count, int workers, std::uint64_t memoryBudget)
    : count_(std::max(count, 0)),
      workers_(workers > 0 ? workers : int(std::max(1u, std::thread::hardware_concurrency()))),
      memory_(memoryBudget) {
  BeginStagingRun();
}

BatchRun::~BatchRun() {
  Cancel();
  for (std::thread& t : threads_)
    if (t.joinable()) {
      // A worker may wait for a question only the event loop answers.
      while (live_ > 0 && QThread::currentThread() == inbox_.Receiver()->thread())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      t.join();
    }
}

void BatchRun::Start(Task task, std::function<void(int)> finished, GuiStep done) {
  task_ = std::move(task);
  onFinished_ = std::move(finished);
  onDone_ = std::move(done);
  const int workers = std::max(1, std::min(workers_, count_));
  running_ = true;
  live_ = workers;
  if (count_ == 0) {
    live_ = 0;
    running_ = false;
    Post(onDone_);
    return;
  }
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { WorkerLoop(); });
}

void BatchRun::WorkerLoop() {
  for (;;) {
    if (cancelled_) break;
    const int index = next_++;
    if (index >= count_) break;
    task_(index);
    ++finished_;
    if (onFinished_) Post([this, index] { onFinished_(index); });
  }
  if (--live_ == 0) {
    Post([this] {
      running_ = false;
      if (onDone_) onDone_();
    });
  }
}

void BatchRun::Wait() {
  // Between hand-overs the thread sleeps instead of spinning the event loop, which took a
  // core from the workers: a worker wakes it when it hands a step over or ends, and other
  // events are seen within a few milliseconds.
  while (live_ > 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    std::unique_lock lock(wakeLock_);
    wake_.wait_for(lock, std::chrono::milliseconds(5), [this] { return woken_ || live_ == 0; });
    woken_ = false;
  }
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  // The last queued steps (the done step among them) run now.
  inbox_.Drain();
}

int BatchRun::Ask(const std::function<int()>& question, int whenCancelled) {
  std::lock_guard lock(askLock_);
  if (cancelled_) return whenCancelled;
  if (QThread::currentThread() == inbox_.Receiver()->thread()) return question();
  // The answer comes back under a lock of our own; the worker waits for it while the
  // user-interface thread keeps turning its event loop.
  struct Reply {
    std::mutex lock;
    std::condition_variable ready;
    bool answered = false;
    int answer = 0;
  };
  auto reply = std::make_shared<Reply>();
  reply->answer = whenCancelled;
  Enqueue([this, reply, &question, whenCancelled] {
    const int answer = cancelled_ ? whenCancelled : question();
    std::lock_guard replyLock(reply->lock);
    reply->answer = answer;
    reply->answered = true;
    reply->ready.notify_one();
  });
  std::unique_lock replyLock(reply->lock);
  reply->ready.wait(replyLock, [&] { return reply->answered; });
  return reply->answer;
}

void BatchRun::Post(GuiStep step) {
  if (step) Enqueue(std::move(step));
}

void BatchRun::Enqueue(GuiStep step) {
  inbox_.Post(std::move(step));
  Wake();
}

void BatchRun::Wake() {
  {
    std::lock_guard lock(wakeLock_);
    woken_ = true;
  }
  wake_.notify_all();
}

}  // namespace batch
