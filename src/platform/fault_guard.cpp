#include "platform/fault_guard.h"

#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace platform {
namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[4];

struct GuardFrame {
  sigjmp_buf env;
  volatile int signal = 0;
  const void* volatile address = nullptr;
  GuardFrame* previous = nullptr;
};

// Read in the signal handler: initial-exec TLS is safe to touch there.
__attribute__((tls_model("initial-exec"))) thread_local GuardFrame* t_frame = nullptr;

// The alternate stack of one thread, released when the thread ends.
struct AltStack {
  void* memory = nullptr;
  ~AltStack() {
    if (!memory) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    std::free(memory);
  }
};
thread_local AltStack t_altStack;

void EnsureAltStack() {
  if (t_altStack.memory) return;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
    return;  // the thread has one
  const long minimum = sysconf(_SC_MINSIGSTKSZ);
  const std::size_t size = std::size_t(std::max<long>(minimum > 0 ? minimum * 4 : 0, 64 * 1024));
  void* memory = std::malloc(size);
  if (!memory) return;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = size;
  if (sigaltstack(&stack, nullptr) != 0) {
    std::free(memory);
    return;
  }
  t_altStack.memory = memory;
}

int SignalIndex(int sig) {
  for (int i = 0; i < 4; ++i)
    if (kSignals[i] == sig) return i;
  return -1;
}

void Handler(int sig, siginfo_t* info, void* context) {
  if (GuardFrame* frame = t_frame) {
    frame->signal = sig;
    frame->address = info ? info->si_addr : nullptr;
    siglongjmp(frame->env, 1);
  }
  // Not ours: hand it to whoever handled it before, or let it end the process.
  const int index = SignalIndex(sig);
  const struct sigaction& previous = g_previous[index];
  if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) {
    previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN &&
             previous.sa_handler) {
    previous.sa_handler(sig);
  } else {
    signal(sig, SIG_DFL);  // returning re-runs the faulting instruction, which now ends us
  }
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 4; ++i) {
      struct sigaction action {};
      action.sa_sigaction = &Handler;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&action.sa_mask);
      sigaction(kSignals[i], &action, &g_previous[i]);
    }
  });
}

// Kept out of line so that no variable of CallGuarded lives across the longjmp.
__attribute__((noinline)) bool Invoke(void (*function)(void*), void* context) {
  try {
    function(context);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

GuardResult CallGuarded(void (*function)(void*), void* context, FaultInfo* info) {
  InstallHandlers();
  EnsureAltStack();
  GuardFrame frame;
  frame.previous = t_frame;
  if (sigsetjmp(frame.env, 1) == 0) {
    t_frame = &frame;
    const bool finished = Invoke(function, context);
    t_frame = frame.previous;
    return finished ? GuardResult::kOk : GuardResult::kException;
  }
  t_frame = frame.previous;
  if (info) {
    info->signal = frame.signal;
    info->address = frame.address;
  }
  return GuardResult::kFault;
}

}  // namespace platform
