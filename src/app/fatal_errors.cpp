/*
 * Reports a fatal error and then ends the process, by one path for fatal signals and another for
 * std::terminate. Installing prepares the signal path's text before any handler is registered; the
 * cleanup callback runs only on the terminate path.
 */
#include "app/fatal_errors.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/app_messages.h"
#include "resources/strings.h"

namespace app {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Formed before any fault: a signal handler may neither allocate nor load strings.
char g_fatalText[512];
std::size_t g_fatalLength = 0;
std::atomic<FatalCleanup> g_cleanup{nullptr};
std::atomic<bool> g_terminating{false};

void OnFatalSignal(int signal) {
  [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, g_fatalText, g_fatalLength);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  // With the default action restored, the raised signal ends the process instead of entering this
  // handler again.
  sigaction(signal, &action, nullptr);
  raise(signal);
}

void OnTerminate() {
  // Only the first caller cleans up and reports; a second thread, or a terminate during cleanup,
  // goes straight to abort.
  if (!g_terminating.exchange(true)) {
    if (FatalCleanup cleanup = g_cleanup.load()) cleanup();
    auto* qt = QCoreApplication::instance();
    // Widgets belong to the application's thread, so other threads write to stderr.
    if (qt && QThread::currentThread() == qt->thread())
      ShowMessage(kStringFatalError);
    else [[maybe_unused]]
      ssize_t n = ::write(STDERR_FILENO, g_fatalText, g_fatalLength);
  }
  std::abort();
}

}  // namespace

void InstallFatalErrorHandlers() {
  const std::string text = resources::LoadString(kStringFatalError) + "\n";
  g_fatalLength = std::min(text.size(), sizeof g_fatalText);
  std::memcpy(g_fatalText, text.data(), g_fatalLength);
  std::set_terminate(&OnTerminate);
  for (int signal : kFatalSignals) {
    struct sigaction action {};
    action.sa_handler = &OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    sigaction(signal, &action, nullptr);
  }
}

void SetFatalCleanup(FatalCleanup cleanup) {
  g_cleanup.store(cleanup);
}

}  // namespace app
