#include "imaging/colour/raster.h"

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace imaging {
namespace {

// Below this much work per call the threads cost more than they save.
constexpr std::size_t kMinWorkForThreads = std::size_t(1) << 22;

int ThreadCount() {
  static const int count = [] {
    const unsigned n = std::thread::hardware_concurrency();
    return int(std::clamp(n, 1u, 8u));
  }();
  return count;
}

}  // namespace

Dib* NewDibLike(const Dib& source) {
  if (source.header == nullptr) return nullptr;
  auto* dib = new Dib;
  dib->Create(source.GetWidth(), source.GetHeight(), source.GetBitCount(), source.GetColorCount(),
              source.GetPalette(), nullptr, source.header->biCompression == BI_GRAY16 ? 1 : 0);
  if (dib->IsEmpty()) {
    delete dib;
    return nullptr;
  }
  return dib;
}

Dib* CopyOfDib(const Dib& source) {
  Dib* dib = NewDibLike(source);
  if (dib && source.bits) CopyRows(RasterOf(*dib), RasterOf(source));
  return dib;
}

void CopyRows(const Raster& dst, const Raster& src) {
  const std::size_t bytes = std::size_t(std::min(dst.stride, src.stride));
  for (int i = 0; i < std::min(dst.height, src.height); ++i)
    std::memcpy(dst.Row(i), src.Row(i), bytes);
}

void ParallelBands(int rows, std::size_t workPerRow, const std::function<void(int, int)>& body) {
  if (rows <= 0) return;
  const int threads = std::min(ThreadCount(), rows);
  if (threads <= 1 || workPerRow * std::size_t(rows) < kMinWorkForThreads) {
    body(0, rows);
    return;
  }
  // Chunks are handed out as threads come free, and the calling thread works too: on a busy
  // machine a helper that is slow to start leaves its share to the others.
  const int chunk = std::max(1, rows / (threads * 4));
  std::atomic<int> next{0};
  const auto work = [&] {
    for (;;) {
      const int first = next.fetch_add(chunk);
      if (first >= rows) return;
      body(first, std::min(rows, first + chunk));
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(std::size_t(threads - 1));
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (auto& th : pool) th.join();
}

bool ForRowsReporting(int rows, std::size_t workPerRow, const std::function<void(int)>& body,
                      const std::function<bool(int)>& report) {
  // Rows are computed in a few large rounds, in parallel; the callback then hears about each
  // row of the round in order, so a caller sees the same sequence of reports as a row-by-row
  // loop. Few rounds keep the waits for the slowest thread few.
  const bool threaded = ThreadCount() > 1 && workPerRow * std::size_t(rows) >= kMinWorkForThreads;
  const int round = threaded ? std::max(1, (rows + 7) / 8) : 1;
  for (int first = 0; first < rows; first += round) {
    const int last = std::min(rows, first + round);
    if (threaded) {
      ParallelBands(last - first, workPerRow, [&](int a, int b) {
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
