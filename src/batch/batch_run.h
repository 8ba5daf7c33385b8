#pragma once
// The progress page's run over every core: each file is one task handed to a pool of
// workers (one per hardware thread); a task first reserves the memory its decoded pages
// will take from a budget of a quarter of physical memory, so fewer files are in flight when
// they are large. The user-interface thread keeps its event loop: questions are asked on it
// one at a time, and what a finished task has to tell the window (its path lists, the
// progress) is delivered on it later. Both go through the run's own inbox (ui::UiInbox), so
// every hand-over between a worker and the window is ordered by a lock thread checkers see.
//
// Cancel stops handing out files; running tasks see IsCancelled at their next page or
// progress check, and Wait returns once they ended.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ui/ui_thread.h"

namespace batch {

// Bytes of decoded pages the files in flight may hold together.
class MemoryBudget {
 public:
  explicit MemoryBudget(std::uint64_t bytes) : budget_(bytes) {}
  // Waits until `bytes` fit (a lone task always fits); false when `stop` was set meanwhile.
  bool Reserve(std::uint64_t bytes, const std::atomic<bool>& stop);
  void Release(std::uint64_t bytes);
  std::uint64_t InUse() const;

 private:
  mutable std::mutex lock_;
  std::condition_variable freed_;
  std::uint64_t budget_;
  std::uint64_t used_ = 0;
};

// A quarter of the machine's physical memory.
std::uint64_t DefaultMemoryBudget();

class BatchRun {
 public:
  using Task = std::function<void(int index)>;
  using GuiStep = std::function<void()>;

  // `workers` 0: one per hardware thread.
  BatchRun(int count, int workers, std::uint64_t memoryBudget);
  ~BatchRun();  // cancels and waits
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // Runs `task` for every index; `finished` runs on the user-interface thread after each
  // task, `done` once after the last (also after a cancel).
  void Start(Task task, std::function<void(int index)> finished, GuiStep done);
  void Cancel() { cancelled_ = true; }
  bool IsCancelled() const { return cancelled_; }
  const std::atomic<bool>& CancelFlag() const { return cancelled_; }
  bool IsRunning() const { return running_; }
  int FinishedCount() const { return finished_; }
  int WorkerCount() const { return int(threads_.size()); }
  // User-interface thread: turns the event loop until every worker has ended.
  void Wait();

  // From a worker: runs `question` on the user-interface thread and returns its answer;
  // questions of all workers are asked one after another. Cancelled: `whenCancelled`.
  int Ask(const std::function<int()>& question, int whenCancelled);
  // From a worker: `step` runs on the user-interface thread later.
  void Post(GuiStep step);

  MemoryBudget& Memory() { return memory_; }

 private:
  void WorkerLoop();
  // From any thread: queues `step` for the user-interface thread.
  void Enqueue(GuiStep step);
  // From any thread: Wait looks at the event loop again now.
  void Wake();

  int count_;
  int workers_;
  MemoryBudget memory_;
  Task task_;
  std::function<void(int)> onFinished_;
  GuiStep onDone_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> running_{false};
  std::atomic<int> next_{0};
  std::atomic<int> finished_{0};
  std::atomic<int> live_{0};
  std::mutex askLock_;
  std::mutex wakeLock_;
  std::condition_variable wake_;
  bool woken_ = false;  // under wakeLock_
  ui::UiInbox inbox_;   // the hand-overs to the user-interface thread
  std::vector<std::thread> threads_;
};

}  // namespace batch
