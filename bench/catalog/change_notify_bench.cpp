// From a catalog change to WM_DATABASE_CHANGED handled by a browser frame on the
// user-interface thread: a request on a worker thread queues the change, its notification
// guard drains it into the program's handlers, which post to the frame. p50 and p99.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "catalog/storage/change_notification_queue.h"
#include "catalog/storage/client_message.h"
#include "frames/browser.h"
#include "model/db_notification_handlers.h"
#include "ui/frame/frame_wnd.h"

namespace {

using Clock = std::chrono::steady_clock;

class BenchFrame : public ui::FrameWnd, public IBrowser {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<BenchFrame>(ui::FrameWnd::BaseMap())
                                .Message(WM_DATABASE_CHANGED, &BenchFrame::OnChanged);
    return map;
  }
  DataManager* GetDataManager() override { return nullptr; }
  app::COptions* GetOptions() override { return nullptr; }
  ui::FrameWnd* GetFrameWnd() override { return this; }
  LRESULT OnChanged(WPARAM, LPARAM) {
    handledAt = Clock::now();
    ++handled;
    return 0;
  }
  Clock::time_point handledAt;
  int handled = 0;
};

double Percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  const std::size_t at = std::min(v.size() - 1, std::size_t(p * double(v.size())));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(at), v.end());
  return v[at];
}

void BM_ChangeToWindowMessage(benchmark::State& state) {
  BenchFrame frame;
  CDBNotificationHandlers handlers;
  handlers.AddHandler(&frame);
  catalog::ChangeNotificationQueue queue;
  std::vector<double> latencies;
  std::uint32_t mask = 1;
  for (auto _ : state) {
    const int before = frame.handled;
    Clock::time_point start;
    // Masks alternate: a repeat of the last mask would be held back for half a second.
    mask = mask == 1 ? 2 : 1;
    std::thread request([&] {
      start = Clock::now();
      queue.Post(std::make_unique<catalog::ChangeNotification>("/bench/", mask));
      catalog::NotificationGuard guard(&handlers, queue);
    });
    while (frame.handled == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    request.join();
    latencies.push_back(std::chrono::duration<double, std::milli>(frame.handledAt - start).count());
  }
  state.counters["p50_ms"] = Percentile(latencies, 0.50);
  state.counters["p99_ms"] = Percentile(latencies, 0.99);
}
BENCHMARK(BM_ChangeToWindowMessage)
    ->MeasureProcessCPUTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
