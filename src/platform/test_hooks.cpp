/*
 * Reads test settings from the environment at each call and keeps no state of its own, so a hook
 * with its variable unset or empty falls back to normal behaviour.
 */
#include "platform/test_hooks.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace platform::testhooks {
namespace {

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// Only the first character counts: "1" and "10" switch a flag on, "true" does not.
bool Flag(const char* name) {
  const char* value = Env(name);
  return value && value[0] == '1';
}

}  // namespace

bool EventLogActive() {
  return Env("PICORA_TEST_EVENT_LOG") != nullptr;
}

void Log(const std::string& line) {
  const char* path = Env("PICORA_TEST_EVENT_LOG");
  if (!path) return;
  // One write of a whole line with O_APPEND: lines of threads and processes never mix.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string text = line + "\n";
  [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

void WaitForStartupGate() {
  const char* path = Env("PICORA_TEST_STARTUP_GATE");
  if (!path) return;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::error_code ec;
  // Polls every 5 ms. With the error code passed, a failed look at the path counts as a missing
  // file instead of throwing.
  while (!std::filesystem::exists(path, ec) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool StartBusy() {
  return Flag("PICORA_TEST_BUSY");
}

bool RefuseClose() {
  return Flag("PICORA_TEST_REFUSE_CLOSE");
}

bool SilentChannel() {
  return Flag("PICORA_TEST_SILENT_CHANNEL");
}

bool TrayHostPresent() {
  return Flag("PICORA_TEST_TRAY_HOST");
}

bool ExitAtFirstExpose() {
  return Flag("PICORA_TEST_EXIT_AT_EXPOSE");
}

int HandOverTimeoutMs() {
  const char* value = Env("PICORA_HANDOVER_TIMEOUT_MS");
  if (!value) return 5000;
  const long ms = std::strtol(value, nullptr, 10);
  // Out-of-range or non-numeric text gives the default: "250" yields 250, while "0", "abc" and
  // "60001" yield 5000.
  return ms > 0 && ms <= 60000 ? int(ms) : 5000;
}

}  // namespace platform::testhooks
