#pragma once
// Helpers for tests of the thread library: a fixture that sets the registry up and takes it
// down, a registered helper thread, and a bounded wait for a condition that another thread
// brings about.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "foundation/threads/thread_lib.h"

namespace foundation::test {

class ThreadLibTest : public ::testing::Test {
 protected:
  void SetUp() override { mainId = ThreadLib::Init(); }
  void TearDown() override { ThreadLib::Exit(); }
  DWORD mainId = 0;
};

// Polls `condition` until it holds; false after a generous limit (a hang, not a slow machine).
inline bool Eventually(const std::function<bool()>& condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A std::thread registered with the thread library while `body` runs.
class RegisteredThread {
 public:
  explicit RegisteredThread(std::function<void()> body)
      : thread_([this, body = std::move(body)] {
          ThreadLib::AttachCurrentThread();
          id_ = ThreadLib::CurrentThreadId();
          body();
          ThreadLib::DetachCurrentThread();
        }) {
    Eventually([&] { return id_.load() != 0; });
  }
  ~RegisteredThread() { Join(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  DWORD Id() const { return id_; }

 private:
  std::atomic<DWORD> id_{0};
  std::thread thread_;
};

}  // namespace foundation::test
