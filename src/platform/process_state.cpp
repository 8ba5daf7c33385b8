#include "platform/process_state.h"

namespace platform {

namespace {
std::atomic<ProcessState*> g_installed{nullptr};
}  // namespace

ProcessState::~ProcessState() {
  // Objects made later may use those made before them: they go first.
  std::vector<Entry> entries;
  {
    std::lock_guard guard(lock_);
    entries.swap(entries_);
  }
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) it->destroy(it->object);
}

ProcessState& ProcessState::Current() {
  if (ProcessState* installed = g_installed.load()) return *installed;
  // Never destroyed: threads that outlive main may still reach it.
  static auto* own = new ProcessState;
  return *own;
}

ProcessState* ProcessState::Install(ProcessState* state) {
  return g_installed.exchange(state);
}

}  // namespace platform
