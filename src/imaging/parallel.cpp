#include "imaging/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace imaging {
namespace {

// Below this much work per call the threads cost more than they save.
constexpr std::size_t kMinWorkForThreads = std::size_t(1) << 22;
constexpr int kMostThreads = 8;
// ForRowsReporting: the least work of one round of reports, and the most rounds.
constexpr std::size_t kWorkPerRound = std::size_t(1) << 24;
constexpr std::size_t kMostRounds = 8;

std::atomic<int> g_chosenThreads{0};

int MachineThreads() {
  static const int count = int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
  return count;
}

// True on the pool's own threads: work they start runs inline, as the pool is theirs.
thread_local bool t_inPool = false;

// Worker threads that join the job of one caller at a time. The caller works on the job
// too, so a helper that is slow to wake on a busy machine only leaves its share to others.
class Pool {
 public:
  static Pool& Instance() {
    static Pool pool;
    return pool;
  }

  ~Pool() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

  // Runs work() on the calling thread and on up to `helpers` pool threads at once and
  // returns when every call has returned. False, without running anything, when the pool
  // is serving another caller.
  bool Run(int helpers, const std::function<void()>& work) {
    {
      std::lock_guard lock(mutex_);
      if (busy_ || t_inPool || stop_) return false;
      busy_ = true;
      try {
        while (int(threads_.size()) < helpers) threads_.emplace_back([this] { Loop(); });
      } catch (const std::system_error&) {
        helpers = int(threads_.size());  // fewer threads than asked: work with those
      }
      job_ = &work;
      wanted_ = helpers;
    }
    wake_.notify_all();
    work();
    std::unique_lock lock(mutex_);
    wanted_ = 0;  // the work is shared out: helpers that have not woken yet stay asleep
    done_.wait(lock, [this] { return running_ == 0; });
    job_ = nullptr;
    busy_ = false;
    return true;
  }

 private:
  Pool() = default;

  void Loop() {
    t_inPool = true;
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || wanted_ > 0; });
      if (stop_) return;
      --wanted_;
      ++running_;
      const std::function<void()>* job = job_;
      lock.unlock();
      (*job)();
      lock.lock();
      if (--running_ == 0) done_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  const std::function<void()>* job_ = nullptr;
  int wanted_ = 0;   // helpers still to join the current job
  int running_ = 0;  // helpers inside it
  bool busy_ = false;
  bool stop_ = false;
};

}  // namespace

int WorkerThreads() {
  const int chosen = g_chosenThreads.load(std::memory_order_relaxed);
  return chosen > 0 ? chosen : MachineThreads();
}

void SetWorkerThreads(int count) {
  g_chosenThreads = std::clamp(count, 0, kMostThreads);
}

namespace {

// The bands of [0, rows) on the pool, whatever the amount of work.
void RunBands(int rows, const std::function<void(int, int)>& body) {
  if (rows <= 0) return;
  const int threads = std::min(WorkerThreads(), rows);
  if (threads <= 1 || t_inPool) {
    body(0, rows);
    return;
  }
  // Bands are handed out as threads come free; several per thread even out their speeds.
  const int chunk = std::max(1, rows / (threads * 4));
  std::atomic<int> next{0};
  const std::function<void()> work = [&] {
    for (;;) {
      const int first = next.fetch_add(chunk);
      if (first >= rows) return;
      body(first, std::min(rows, first + chunk));
    }
  };
  if (!Pool::Instance().Run(threads - 1, work)) work();
}

}  // namespace

void ParallelBands(int rows, std::size_t workPerRow, const std::function<void(int, int)>& body) {
  if (rows <= 0) return;
  if (workPerRow * std::size_t(rows) < kMinWorkForThreads) {
    body(0, rows);
    return;
  }
  RunBands(rows, body);
}

bool ForRowsReporting(int rows, std::size_t workPerRow, const std::function<void(int)>& body,
                      const std::function<bool(int)>& report) {
  // Rows are computed in a few large rounds, in parallel; the callback then hears about each
  // row of the round in order, so a caller sees the same sequence of reports as a row-by-row
  // loop. Few rounds keep the waits for the slowest thread few: on a busy machine a helper
  // can lose its core in mid-band and each round waits for it. A job the size of a screen's
  // preview is one round; a larger one up to eight, so that its progress still moves and a
  // stop still comes soon.
  const std::size_t work = workPerRow * std::size_t(rows);
  const bool threaded = WorkerThreads() > 1 && work >= kMinWorkForThreads;
  const int rounds = int(std::clamp<std::size_t>(work / kWorkPerRound, 1, kMostRounds));
  const int round = threaded ? std::max(1, (rows + rounds - 1) / rounds) : 1;
  for (int first = 0; first < rows; first += round) {
    const int last = std::min(rows, first + round);
    if (threaded) {
      // The whole call was large enough for the threads: each round, an eighth of it, uses
      // them too.
      RunBands(last - first, [&](int a, int b) {
        for (int i = first + a; i < first + b; ++i) body(i);
      });
    } else {
      for (int i = first; i < last; ++i) body(i);
    }
    for (int i = first; i < last; ++i)
      if (!report(i)) return false;
  }
  return true;
}

}  // namespace imaging
