#include "imaging/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace imaging;

namespace {

constexpr std::size_t kHeavy = std::size_t(1) << 22;  // enough work per row to use threads

// Restores the machine's thread count when a test ends.
struct ThreadsSetting {
  explicit ThreadsSetting(int n) { SetWorkerThreads(n); }
  ~ThreadsSetting() { SetWorkerThreads(0); }
};

// Each row of [0, rows) is handed to exactly one band.
std::vector<int> Visits(int rows, std::size_t workPerRow) {
  std::vector<std::atomic<int>> seen(std::size_t(rows > 0 ? rows : 0));
  ParallelBands(rows, workPerRow, [&](int first, int last) {
    for (int i = first; i < last; ++i) seen[std::size_t(i)]++;
  });
  std::vector<int> out;
  for (auto& s : seen) out.push_back(s.load());
  return out;
}

}  // namespace

TEST(ParallelBands, EveryRowOnceWhateverTheThreadCount) {
  for (int threads : {1, 2, 8})
    for (int rows : {0, 1, 7, 1000})
      for (std::size_t work : {std::size_t(1), kHeavy}) {
        ThreadsSetting setting(threads);
        EXPECT_EQ(Visits(rows, work), std::vector<int>(std::size_t(rows), 1))
            << threads << " threads, " << rows << " rows";
      }
}

TEST(ParallelBands, ThreadCountIsBoundedAndRestored) {
  SetWorkerThreads(64);
  EXPECT_EQ(WorkerThreads(), 8);
  SetWorkerThreads(-3);
  const int machine = WorkerThreads();
  EXPECT_GE(machine, 1);
  EXPECT_LE(machine, 8);
  SetWorkerThreads(1);
  EXPECT_EQ(WorkerThreads(), 1);
  SetWorkerThreads(0);
  EXPECT_EQ(WorkerThreads(), machine);
}

// A band that splits its own work again, and several callers at once, must neither wait
// for each other forever nor lose rows: the pool serves one caller and the rest work alone.
TEST(ParallelBands, NestedAndConcurrentCallsFinish) {
  ThreadsSetting setting(4);
  std::atomic<long> total{0};
  ParallelBands(16, kHeavy, [&](int first, int last) {
    for (int i = first; i < last; ++i)
      ParallelBands(100, kHeavy, [&](int a, int b) { total += b - a; });
  });
  EXPECT_EQ(total.load(), 1600);

  std::vector<std::thread> callers;
  std::vector<std::vector<int>> results(6);
  for (std::size_t c = 0; c < results.size(); ++c)
    callers.emplace_back([&, c] {
      for (int round = 0; round < 20; ++round) results[c] = Visits(500, kHeavy);
    });
  for (auto& t : callers) t.join();
  for (const auto& r : results) EXPECT_EQ(r, std::vector<int>(500, 1));
}
