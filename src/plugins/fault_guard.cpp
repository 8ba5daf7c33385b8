#include "plugins/fault_guard.h"

#include <signal.h>

#include <cstdlib>
#include <mutex>

namespace plugins::guard_detail {
namespace {

thread_local Frame* t_current = nullptr;
// Each guarded thread gets an alternate signal stack, so that a plug-in that overflows its
// stack can still be stopped.
thread_local bool t_altStack = false;
constexpr size_t kAltStackSize = 64 * 1024;

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[4];

void OnFault(int signal, siginfo_t* info, void* context) {
  if (Frame* frame = t_current) {
    t_current = frame->outer;
    siglongjmp(frame->jump, signal);
  }
  // Not inside a guard: behave as if we had never been installed.
  for (size_t i = 0; i < 4; ++i) {
    if (kSignals[i] != signal) continue;
    const struct sigaction& old = g_previous[i];
    if (old.sa_flags & SA_SIGINFO) {
      if (old.sa_sigaction) return old.sa_sigaction(signal, info, context);
    } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN) {
      return old.sa_handler(signal);
    }
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < 4; ++i) sigaction(kSignals[i], &action, &g_previous[i]);
  });
}

void EnsureAltStack() {
  if (t_altStack) return;
  t_altStack = true;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  // Kept for the thread's lifetime: a signal stack must outlive every guard on the thread.
  stack_t alt{};
  alt.ss_sp = std::malloc(kAltStackSize);
  alt.ss_size = kAltStackSize;
  if (alt.ss_sp) sigaltstack(&alt, nullptr);
}

}  // namespace

void Push(Frame* frame) {
  InstallHandlers();
  EnsureAltStack();
  frame->outer = t_current;
  t_current = frame;
}

void Pop(Frame* frame) { t_current = frame->outer; }

}  // namespace plugins::guard_detail
