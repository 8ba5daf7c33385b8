/*
 * Checks that a registry watcher calls back when its key is changed by a second process or
 * deleted, and that PathPrefix compares and splits paths at component boundaries. The watcher
 * tests start a watch on an existing key, cause a change and then poll global counters that the
 * callback fills. These counters are shared by the tests, so each watcher test zeroes the call
 * count before it starts its watch.
 */
#include "foundation/registry/registry_watcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "foundation/registry/reg_key.h"
#include "platform/folders.h"
#include "test_env.h"

namespace foundation {
namespace {

using namespace platform;

constexpr const char* kQueue = "Software\\Zav Systems\\Picora\\Queue";
// Carries the parent's store folder to the second process. It also acts as the switch: without it
// the child test skips itself in an ordinary run.
constexpr const char* kChildStore = "PICORA_WATCH_CHILD_STORE";

std::atomic<int> g_calls{0};
std::atomic<int> g_lastData{0};
void Count(int userData) {
  // The data is stored before the count rises, so a test that sees the new count also sees the
  // data of that call.
  g_lastData = userData;
  ++g_calls;
}

// Polls every 5 ms and returns as soon as the condition holds; after about 10 seconds it gives up
// with false, so a missing callback fails the test and does not hang it.
bool Eventually(const std::function<bool()>& condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Runs in a second process (started by the test below): writes one command into the queue.
TEST(RegistryWatcherChild, WritesOneCommand) {
  const char* store = std::getenv(kChildStore);
  if (!store) GTEST_SKIP() << "runs only as the second process of RegistryWatcher tests";
  // Has to come before the key is opened, so that the child writes to the store the parent
  // watches.
  setenv("PICORA_CONFIG_DIR", store, 1);
  RegKey k;
  k.Open(HKEY_CURRENT_USER, kQueue);
  ASSERT_EQ(k.SetString("Command0", "/photos/a.jpg"), ERROR_SUCCESS);
}

TEST(RegistryWatcher, SeesChangeMadeByAnotherProcess) {
  {
    RegKey k;
    k.Open(HKEY_CURRENT_USER, kQueue);  // the key exists before the watch starts
  }
  g_calls = 0;
  RegistryWatcher watcher;
  // A null root or a null path is refused with 0, and the watcher can still be started afterwards.
  EXPECT_EQ(watcher.Start(nullptr, kQueue, &Count, 1), 0);
  EXPECT_EQ(watcher.Start(HKEY_CURRENT_USER, nullptr, &Count, 1), 0);
  ASSERT_EQ(watcher.Start(HKEY_CURRENT_USER, kQueue, &Count, 77), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the first watch arm

  const int child = picora::test::SpawnSelf("RegistryWatcherChild.WritesOneCommand",
                                            {std::string(kChildStore) + "=" + ConfigFolder()});
  ASSERT_GT(child, 0);
  // The child has ended before polling begins, so the value is already written and just the
  // notification may be outstanding.
  ASSERT_EQ(picora::test::WaitChild(child), 0);

  // More than one call is accepted, because one SetString need not mean exactly one notification.
  EXPECT_TRUE(Eventually([] { return g_calls > 0; }));
  EXPECT_EQ(g_lastData, 77);
  RegKey k;
  k.Open(HKEY_CURRENT_USER, kQueue);
  auto text = k.GetString("Command0", nullptr);
  ASSERT_TRUE(text);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.get()), "/photos/a.jpg");
  watcher.Stop();
  EXPECT_FALSE(watcher.IsRunning());
}

TEST(RegistryWatcher, DeletedKeyLeavesOnlyTheStop) {
  {
    RegKey k;
    k.Open(HKEY_CURRENT_USER, "Software\\Zav Systems\\Picora\\Gone");
  }
  g_calls = 0;
  RegistryWatcher watcher;
  ASSERT_EQ(watcher.Start(HKEY_CURRENT_USER, "Software\\Zav Systems\\Picora\\Gone", &Count, 0), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DeleteRegistryTree(HKEY_CURRENT_USER, "Software\\Zav Systems\\Picora\\Gone");
  // The deletion itself counts as one change. The check after Stop shows that the vanished key
  // brought no further calls.
  EXPECT_TRUE(Eventually([] { return g_calls == 1; }));
  watcher.Stop();  // returns although no key can be watched any more
  EXPECT_EQ(g_calls, 1);
}

TEST(PathPrefix, ContainsItselfAndAncestorsAtBoundaries) {
  // The trailing separator does not matter: "/photos/2004" and "/photos/2004/" are both contained.
  // An ancestor must end at a separator, so "/photos/20" is refused although it is a textual
  // prefix.
  PathPrefix p("/photos/2004/");
  struct Case {
    const char* other;
    bool contained;
  };
  const Case cases[] = {
      {"/photos/2004", true},    {"/photos/2004/", true},
      {"/photos", true},         {"/", true},
      {"/pho", false},           {"/photos/20", false},
      {"/Photos", false},  // file names keep their case
      {"/photos/2004/x", false}, {"", false},
      {nullptr, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(p.Contains(c.other), c.contained) << (c.other ? c.other : "null");
  EXPECT_FALSE(PathPrefix("/photos2").Contains("/photos"));
}

TEST(PathPrefix, WalksComponents) {
  struct Case {
    const char* path;
    BYTE flags;
    std::vector<std::string> components;
  };
  // The leading separator is a component of its own unless the flag says otherwise. Doubled and
  // trailing separators yield no empty components, so "rel//x/" gives just "rel" and "x".
  const Case cases[] = {
      {"/A/B", 0, {"/", "A", "B"}},
      {"/A/B", PathPrefix::kLeadingSeparatorIsOrdinary, {"A", "B"}},
      {"rel//x/", 0, {"rel", "x"}},
      {"/", 0, {"/"}},
      {"", 0, {}},
  };
  for (const auto& c : cases) {
    PathPrefix p(c.path);
    p.flags = c.flags;
    std::string component;
    EXPECT_FALSE(p.NextComponent(component));  // not rewound yet
    p.Rewind();
    std::vector<std::string> seen;
    while (p.NextComponent(component)) seen.push_back(component);
    EXPECT_EQ(seen, c.components) << c.path;
  }
}

}  // namespace
}  // namespace foundation
