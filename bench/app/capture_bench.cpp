// A 1920 x 1080 screen captured to the clipboard (PNG and BMP), from the trigger to the
// clipboard callback, on an Xvfb server of the benchmark's own; beside ImageMagick's
// `import` grabbing the same root window into a PNG.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/capture/capture_request.h"

// main starts Xvfb, learns its display number through a pipe and exports it before Qt connects,
// then runs both benchmarks and ends the server. The capture benchmark starts a request and pumps
// Qt events until the callback raises g_done. The peer's shell command finds the same server
// through the inherited DISPLAY.
extern char** environ;

namespace {

int g_done = 0;
int Done() {
  ++g_done;
  return 1;
}

void BM_CaptureScreenToClipboard(benchmark::State& state) {
  app::CaptureRequest request;
  request.source = app::kCaptureCurrentScreen;
  request.startMode = app::kCaptureOnTimer;
  request.timerDelay = 0;
  request.destination = app::kCaptureToClipboard;
  request.clipboardCallback = Done;
  for (auto _ : state) {
    // Cleared before the start, since a count left from the previous iteration would end the wait
    // below at once.
    g_done = 0;
    if (app::StartScreenCapture(request) != 1) state.SkipWithError("the capture did not start");
    QElapsedTimer limit;
    limit.start();
    while (!g_done && limit.elapsed() < 10000) QApplication::processEvents();
  }
}
BENCHMARK(BM_CaptureScreenToClipboard)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_PeerImportRootToPng(benchmark::State& state) {
  for (auto _ : state) {
    if (std::system("import -window root png:/dev/null") != 0) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_PeerImportRootToPng)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  int fds[2];
  if (::pipe(fds) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Runs in the child only: the pipe's write end becomes descriptor 3, the number passed to
  // -displayfd.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  const char* xvfbArgs[] = {"Xvfb", "-displayfd",   "3",    "-nolisten", "tcp", "-screen",
                            "0",    "1920x1080x24", nullptr};
  pid_t xvfb = 0;
  if (posix_spawnp(&xvfb, "Xvfb", &actions, nullptr, const_cast<char**>(xvfbArgs), environ) != 0)
    return 1;
  // With the parent's write end closed, the read below returns 0 if Xvfb exits without reporting,
  // instead of blocking forever.
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  char number[32] = {};
  if (::read(fds[0], number, sizeof number - 1) <= 0) return 1;
  ::close(fds[0]);
  // Cuts the reply at its newline, so "99\n" gives ":99".
  const std::string display = ":" + std::string(number, std::strcspn(number, "\n"));
  setenv("DISPLAY", display.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int status = 0;
  {
    // The inner scope destroys the application, and with it the X connection, before the server is
    // killed.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  ::kill(xvfb, SIGTERM);
  waitpid(xvfb, &status, 0);
  return 0;
}
