/*
 * Checks what tracing and event reports write to stderr, and under which settings. Each case runs
 * in a child process whose stderr is a pipe, so neither the redirection nor the changed
 * environment touches the test runner; the parent waits for the child, then compares what the pipe
 * holds.
 */
#include "platform/trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "child_process.h"

namespace {

using platform_test::Channel;
using platform_test::ChildProcess;

// What a child process writes to stderr when it traces with PICORA_TRACE = `setting`
// (null: unset).
std::string TraceOutput(const char* setting) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  ChildProcess child([&](Channel&) {
    ::dup2(fds[1], STDERR_FILENO);
    if (setting)
      ::setenv("PICORA_TRACE", setting, 1);
    else
      ::unsetenv("PICORA_TRACE");
    // Must follow the change of environment, so that the new value is the one in force when the
    // traces are made.
    platform::RefreshTraceSetting();
    platform::DebugTrace("PIM: Loading %s\n", "IDE_ZavStd.apl");
    platform::OutputDebugString("Startup complete.\n");
    return 0;
  });
  // The pipe is read only after the child has ended, so its output must fit the pipe's buffer;
  // otherwise the child would block in its write and the parent here.
  EXPECT_EQ(child.Wait(), 0);
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  // The loop ends at end of file, which comes only when no write end is open: the parent's copy
  // has to be closed first.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, std::size_t(n));
  ::close(fds[0]);
  return out;
}

TEST(Trace, WritesToStderrOnlyWhenEnabled) {
  struct Case {
    const char* setting;
    bool on;
  };
  for (const Case c : {Case{"1", true}, Case{"yes", true}, Case{"0", false}, Case{"", false},
                       Case{nullptr, false}}) {
    EXPECT_EQ(TraceOutput(c.setting),
              c.on ? "PIM: Loading IDE_ZavStd.apl\nStartup complete.\n" : "")
        << (c.setting ? c.setting : "(unset)");
  }
}

TEST(Trace, LongTextIsCut) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ChildProcess child([&](Channel&) {
    ::dup2(fds[1], STDERR_FILENO);
    ::setenv("PICORA_TRACE", "1", 1);
    platform::RefreshTraceSetting();
    const std::string longText(10000, 'x');
    platform::DebugTrace("%s", longText.c_str());
    return 0;
  });
  EXPECT_EQ(child.Wait(), 0);
  ::close(fds[1]);
  std::size_t total = 0;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) total += std::size_t(n);
  ::close(fds[0]);
  // Counts everything written, so a line break or a mark of the cut would have to fit within the
  // 4095 too.
  EXPECT_EQ(total, 4095u);
}

TEST(EventLog, ReachesStderrWhetherTracingOrNot) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ChildProcess child([&](Channel&) {
    ::dup2(fds[1], STDERR_FILENO);
    ::unsetenv("PICORA_TRACE");
    platform::RefreshTraceSetting();
    platform::ReportEvent("ThreadLib", platform::EventType::kError,
                          "ThreadLib::Thread Exception::worker");
    return 0;
  });
  EXPECT_EQ(child.Wait(), 0);
  ::close(fds[1]);
  char buffer[256];
  const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
  ::close(fds[0]);
  // A failed read gives -1, taken as 0 here, so the comparison fails on an empty string instead of
  // building one of enormous size.
  EXPECT_EQ(std::string(buffer, std::size_t(std::max<ssize_t>(n, 0))),
            "ThreadLib: ThreadLib::Thread Exception::worker\n");
}

}  // namespace
