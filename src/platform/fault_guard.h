#pragma once
// A per-thread guard around calls into foreign code (plug-ins), in place of structured
// exception handling: a processor fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) raised inside the
// guarded call, or a C++ exception leaving it, comes back to the caller as a result instead
// of ending the program. Each thread gets an alternate signal stack, so a stack overflow in
// the guarded code is caught as well.
//
// After a fault the guarded code did not finish: its locals were not destroyed and any
// lock it held stays held. The caller's reaction (disable and unload the plug-in) is the
// right one; faults outside any guard still end the program as before.
#include <type_traits>
#include <utility>

namespace platform {

enum class GuardResult { kOk, kFault, kException };

struct FaultInfo {
  int signal = 0;                 // the signal number for kFault
  const void* address = nullptr;  // the faulting address the kernel reported
};

// Runs function(context) inside the guard.
GuardResult CallGuarded(void (*function)(void*), void* context, FaultInfo* info = nullptr);

// Runs `f()` inside the guard.
template <class F>
GuardResult CallGuarded(F&& f, FaultInfo* info = nullptr) {
  using Callable = std::remove_reference_t<F>;
  return CallGuarded([](void* p) { (*static_cast<Callable*>(p))(); },
                     const_cast<void*>(static_cast<const void*>(&f)), info);
}

}  // namespace platform
