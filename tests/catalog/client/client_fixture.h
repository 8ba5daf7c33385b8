#pragma once
// Managers on real catalogs in temporary folders, and helpers for calls that block.
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include "../catalog_fixture.h"
#include "catalog/client/client_codes.h"
#include "catalog/client/connection_manager.h"
#include "foundation/threads/thread_lib.h"

namespace catalog::test {

// Options that keep the tests quick: a fast tick and no pauses in UnInit.
inline CConnectionManager::Options FastOptions() {
  CConnectionManager::Options o;
  o.tickMs = 10;
  o.shutdownChecks = 1;
  o.shutdownCheckMs = 1;
  return o;
}

// The thread library the time-out thread registers with.
inline void EnsureThreadLib() {
  static const DWORD main = foundation::ThreadLib::Init();
  (void)main;
}

// Polls `done` for up to `ms`.
inline bool WaitFor(const std::function<bool()>& done, int ms = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// A connection obtained on another thread.
struct Obtained {
  int rc = 0;
  CDBConnection* connection = nullptr;
};

inline std::future<Obtained> ObtainAsync(CConnectionManager& m, std::string path,
                                         std::int32_t ticket = 0) {
  return std::async(std::launch::async, [&m, path, ticket] {
    Obtained o;
    o.rc = m.ObtainConnection(path, o.connection, ticket);
    return o;
  });
}

template <class T>
bool Ready(const std::future<T>& f, int ms = 0) {
  return f.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
}

}  // namespace catalog::test
