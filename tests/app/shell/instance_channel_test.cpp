// The instance channel of a first instance: what its commands do, what it refuses, and what
// becomes of commands that arrive during start-up and at the end.
#include "app/instance_channel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/app_messages.h"
#include "app/app_paths.h"
#include "app_fixture.h"
#include "platform/named_sync.h"

namespace app::test {
namespace {

class Channel : public AppFixture {};

TEST_F(Channel, CommandsByVerb) {
  MakeApp();
  const std::string a = cwd + "/a.jpg", b = cwd + "/b c.jpg";
  const std::string files = "\"" + a + "\" \"" + b + "\"";
  struct Case {
    std::string text;
    int result;
    std::size_t viewers;  // after the command
  } cases[] = {
      {"[Open(" + files + ")]", 0, 0},   // "open" is spelt in lower case only
      {"[open()]", 0, 0},                // no file
      {"[edit(" + files + ")]", 0, 0},   // accepted, does nothing
      {"[cmd-line(\"unclosed)]", 0, 0},  // not an argument list
      {"[a-verb-of-twenty-eight-chars(x)]", 0, 0},
      {"no brackets", 0, 0},
      {"[CMD-LINE(\"/tray\")]", 1, 0},
      {"[open -add -viewall(" + files + ")]", 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(channel.DispatchCommand(c.text), c.result) << c.text;
    EXPECT_EQ(application->Viewers().size(), c.viewers) << c.text;
  }
  const ViewerOpenRequest& request = Viewer(0)->GetLastRequest();
  EXPECT_EQ(request.files, (std::vector<std::string>{a, b}));
  EXPECT_EQ(request.addToList, 1);
  EXPECT_EQ(request.options, ViewerOpenRequest::kViewFolder | ViewerOpenRequest::kOpenVerb);
}

TEST_F(Channel, BareOpenTakesItsFlagsFromTheViewerOptions) {
  struct Case {
    DWORD startupMode, viewAll;
    const char* verb;
    int add, options;
  } cases[] = {
      {2, 1, "open", 1, 3},
      {1, 0, "open", 0, 2},
      {2, 1, "open -noadd -noviewall", 0, 2},
      {1, 0, "open -add -viewall", 1, 3},
  };
  for (const auto& c : cases) {
    SetNumber("ViewerStartupMode", c.startupMode);
    SetNumber("ViewerViewAll", c.viewAll);
    MakeApp();
    ASSERT_EQ(channel.DispatchCommand(std::string("[") + c.verb + "(\"/p/x.jpg\")]"), 1);
    const ViewerOpenRequest& request = Viewer(0)->GetLastRequest();
    EXPECT_EQ(request.addToList, c.add) << c.verb << " mode " << c.startupMode;
    EXPECT_EQ(request.options, c.options) << c.verb << " view all " << c.viewAll;
  }
}

TEST_F(Channel, BusyRefusesWithStringElevenOnly) {
  MakeApp();
  application->SetBusy(true);
  EXPECT_EQ(channel.DispatchCommand("[cmd-line()]"), 0);
  EXPECT_EQ(messages, std::vector<std::string>{Text(kStringBusy)});
  EXPECT_TRUE(application->Browsers().empty());
  application->SetBusy(false);
  EXPECT_EQ(channel.DispatchCommand("[cmd-line()]"), 1);
  EXPECT_EQ(application->Browsers().size(), 1u);
}

TEST_F(Channel, CommandsWaitForReleaseAndAreDroppedAtClose) {
  ASSERT_EQ(channel.Open({}, cwd), CInstanceChannel::Side::kFirst);
  MakeApp();
  const std::string folder = MakeFolder("handed");
  EXPECT_EQ(SendHandOver(InstanceSocketPath(),
                         {"", CInstanceChannel::FormatCommandLine({"handed"}, cwd)}, 5000),
            HandOverResult::kTaken);
  ASSERT_EQ(channel.PendingCommands().size(), 1u);
  EXPECT_TRUE(application->Browsers().empty());  // nothing runs before release

  channel.Release(nullptr);
  EXPECT_TRUE(channel.PendingCommands().empty());
  ASSERT_EQ(application->Browsers().size(), 1u);
  EXPECT_EQ(FolderOf(0), folder);

  CInstanceChannel ending;
  ASSERT_EQ(ending.Open({"/tray"}, cwd), CInstanceChannel::Side::kSecond);  // the lock is taken
  ending.Close();
  channel.Close();
  CInstanceChannel next;
  EXPECT_EQ(next.Open({}, cwd), CInstanceChannel::Side::kFirst);  // given up at Close
  EXPECT_EQ(SendHandOver(InstanceSocketPath(), {"", "[cmd-line()]"}, 5000), HandOverResult::kTaken);
  next.Close();  // start-up never ended: the command is dropped, no window is built
  EXPECT_EQ(application->Browsers().size(), 1u);
}

// An instance that was killed can hold the lock a moment longer than it listens: a start
// then finds nobody to hand over to, and runs itself once the lock has gone.
TEST_F(Channel, ALockHeldWithNobodyListeningLetsTheStartRunOnceItGoes) {
  setenv("PICORA_HANDOVER_TIMEOUT_MS", "300", 1);
  std::unique_ptr<platform::NamedMutex> dying = platform::NamedMutex::Create(kInstanceMutexName);
  ASSERT_TRUE(dying);
  std::thread gone([&dying] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    dying.reset();
  });
  CInstanceChannel starting;
  const CInstanceChannel::Side side = starting.Open({}, cwd);
  gone.join();
  unsetenv("PICORA_HANDOVER_TIMEOUT_MS");
  EXPECT_EQ(side, CInstanceChannel::Side::kFirst);
  EXPECT_TRUE(starting.IsFirstInstance());
  EXPECT_EQ(SendHandOver(InstanceSocketPath(), {"", "[cmd-line()]"}, 5000), HandOverResult::kTaken);
  starting.Close();
}

}  // namespace
}  // namespace app::test
