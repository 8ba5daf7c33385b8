#pragma once
// Runs a call into plug-in code so that nothing it does reaches the caller: a C++ exception,
// or a processor fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL) raised on this thread while the call
// runs, ends the call and RunGuarded reports false. Guards nest; faults outside any guard
// keep their default action.
#include <csetjmp>
#include <exception>
#include <utility>

namespace plugins {

namespace guard_detail {
struct Frame {
  sigjmp_buf jump;
  Frame* outer;
};
// Enters a guard frame on this thread (installs the handlers once per process).
void Push(Frame* frame);
void Pop(Frame* frame);
}  // namespace guard_detail

// True when `call` returned normally.
template <typename Call>
bool RunGuarded(Call&& call) {
  guard_detail::Frame frame;
  guard_detail::Push(&frame);
  if (sigsetjmp(frame.jump, 1) != 0) {
    guard_detail::Pop(&frame);
    return false;
  }
  bool completed = true;
  try {
    std::forward<Call>(call)();
  } catch (...) {
    completed = false;
  }
  guard_detail::Pop(&frame);
  return completed;
}

}  // namespace plugins
