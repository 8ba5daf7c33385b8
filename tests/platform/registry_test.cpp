/*
 * Exercises the registry calls against the SQLite-backed store: values, names, enumeration,
 * deletion, access rights, change notification, batches and use by several processes. The fixture
 * gives a test its own key under the current user, named after the test, and its static helpers
 * turn raw calls into strings and lists that can be compared. The notification tests arm a request
 * on a key, make a change and then wait on an event, so arming has to come before the change.
 * Tests with a second process meet through the shared store and agree on timing by a channel or by
 * a marker value.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "platform/folders.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "test_env.h"

namespace {

using namespace platform;
using platform_test::Channel;
using platform_test::ChildProcess;

// Environment variables that carry the queue's key path and the store's folder to the spawned
// watcher. Their absence is how the child test knows that it was started in an ordinary run.
constexpr const char* kWatchChildQueue = "PICORA_NOTIFY_CHILD_QUEUE";
constexpr const char* kWatchChildStore = "PICORA_NOTIFY_CHILD_STORE";

// Each test works below a key of its own, removed afterwards.
class Registry : public testing::Test {
 protected:
  // Builds the key path from the running test's name, so tests with different names do not see
  // each other's values.
  void SetUp() override {
    path_ = std::string("Software\\Zav Systems\\Test\\") +
            testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
  }
  // Deletes by path from the root rather than through the handle. The handle closed here is
  // whatever the test left in the member, so a test that swaps it must leave an open one.
  void TearDown() override {
    RegCloseKey(key);
    RegDeleteTree(HKEY_CURRENT_USER, path_.c_str());
  }
  const char* path() const { return path_.c_str(); }

  // Stores the text with its terminating NUL, so the data size is one more than the length:
  // "Picora" takes 7 bytes.
  static DWORD SetString(HKEY k, const char* name, const std::string& text) {
    return RegSetValueEx(k, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                         DWORD(text.size() + 1));
  }
  // Gives "<missing>" for a failed query of whatever cause, including a value larger than the
  // 512-byte buffer. The zeroed buffer ends text that was stored without a NUL, as long as it is
  // shorter than the buffer.
  static std::string GetString(HKEY k, const char* name) {
    char buffer[512] = {};
    DWORD size = sizeof buffer;
    return RegQueryValueEx(k, name, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
                   ERROR_SUCCESS
               ? buffer
               : "<missing>";
  }
  // Walks the indexes upwards until the first call that does not succeed, normally the one past
  // the last key.
  static std::vector<std::string> SubKeys(HKEY k) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
      // The size goes in as the buffer's capacity and comes back as the name's length without the
      // NUL, so it must be set again before the next call. Otherwise a short name would shrink the
      // room for the following one.
      DWORD size = sizeof name;
      if (RegEnumKeyEx(k, i, name, &size) != ERROR_SUCCESS) break;
      names.emplace_back(name, size);
    }
    return names;
  }
  static std::vector<std::string> ValueNames(HKEY k) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
      DWORD size = sizeof name;
      // The null arguments leave out the value's type and data; just the name is wanted.
      if (RegEnumValue(k, i, name, &size, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name, size);
    }
    return names;
  }

  // Open handle to the test's key with full access. Tests may close and replace it, as the
  // notification loop does.
  HKEY key = nullptr;

 private:
  std::string path_;
};

TEST_F(Registry, ValuesKeepTheirTypeAndBytes) {
  struct Case {
    const char* name;
    DWORD type;
    std::string bytes;
  };
  // The strings with embedded or trailing NULs are built with an explicit length, because the
  // plain constructor would stop at the first NUL. "/home/u/catalog" is 15 characters, so 16 keeps
  // its terminator. The cases also cover zero-length data, the empty name and a name outside
  // ASCII.
  const Case cases[] = {
      {"DBPath", REG_SZ, std::string("/home/u/catalog\0", 16)},
      {"NoNul", REG_SZ, "abc"},  // stored as given: no NUL added
      {"Expand", REG_EXPAND_SZ, std::string("%HOME%\\x\0", 9)},
      {"ShowTrayIcon", REG_DWORD, std::string("\x01\x00\x00\x00", 4)},
      {"Placement", REG_BINARY, std::string("\x2c\x00\x00\x00\xff\x00", 6)},
      {"Empty", REG_BINARY, ""},
      {"List", REG_MULTI_SZ, std::string("a\0bc\0\0", 6)},
      {"Big", REG_QWORD, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
      {"", REG_SZ, std::string("default\0", 8)},
      {"\xE8\xB3\x87\xE6\x96\x99", REG_SZ, std::string("\xE4\xB8\xAD\0", 4)},
  };
  // Writes the whole set before reading it back, so a value that overwrote another would show up
  // in the second loop.
  for (const Case& c : cases)
    ASSERT_EQ(RegSetValueEx(key, c.name, c.type, reinterpret_cast<const BYTE*>(c.bytes.data()),
                            DWORD(c.bytes.size())),
              ERROR_SUCCESS)
        << c.name;
  for (const Case& c : cases) {
    // The type starts at a value that no case uses, so a query that failed to fill it in would not
    // match by chance.
    DWORD type = 99, size = 0;
    ASSERT_EQ(RegQueryValueEx(key, c.name, &type, nullptr, &size), ERROR_SUCCESS) << c.name;
    EXPECT_EQ(type, c.type) << c.name;
    ASSERT_EQ(size, c.bytes.size()) << c.name;
    // A first query with no buffer gives the size, and the second reads into a string of just that
    // size. The filler character makes bytes that were not written visible in the comparison.
    std::string data(size, '?');
    EXPECT_EQ(RegQueryValueEx(key, c.name, nullptr, reinterpret_cast<BYTE*>(data.data()), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(data, c.bytes) << c.name;
  }
  // A null name and the empty name address the same value, so the size is that of "default" plus
  // its NUL, 8 bytes.
  DWORD size = 4;
  EXPECT_EQ(RegQueryValueEx(key, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS)
      << "null name: default value";
  EXPECT_EQ(size, 8u);
}

TEST_F(Registry, ShortBufferGivesMoreDataAndTheNeededSize) {
  ASSERT_EQ(SetString(key, "Name", "Picora"), ERROR_SUCCESS);  // 7 bytes with NUL
  struct Case {
    DWORD bufferSize;
    bool withBuffer;
    DWORD expected;
  };
  // The value needs 7 bytes: 6 is one too few, 7 fits exactly, and a null buffer asks for the size
  // and succeeds even with a size of 0.
  for (const Case c : {Case{0, false, ERROR_SUCCESS}, Case{6, true, ERROR_MORE_DATA},
                       Case{4, true, ERROR_MORE_DATA}, Case{7, true, ERROR_SUCCESS},
                       Case{100, true, ERROR_SUCCESS}}) {
    BYTE buffer[100];
    DWORD size = c.bufferSize;
    EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, c.withBuffer ? buffer : nullptr, &size),
              c.expected)
        << c.bufferSize;
    EXPECT_EQ(size, 7u) << "the size is the value's in every case";
  }
  DWORD dword = 0, size = sizeof dword;
  // The width matters here, not the number: 5 would fit into a DWORD, but the stored data is 8
  // bytes long and is refused rather than cut.
  const UINT64 eight = 5;
  ASSERT_EQ(RegSetValueEx(key, "Eight", REG_BINARY, reinterpret_cast<const BYTE*>(&eight), 8),
            ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueEx(key, "Eight", nullptr, reinterpret_cast<BYTE*>(&dword), &size),
            ERROR_MORE_DATA)
      << "an 8-byte value read into a DWORD";
  BYTE b;
  // A buffer without a size is refused, since the call could not tell how much it may write.
  EXPECT_EQ(RegQueryValueEx(key, "Name", nullptr, &b, nullptr), ERROR_INVALID_PARAMETER);
  size = 4;
  EXPECT_EQ(RegQueryValueEx(key, "Missing", nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, NamesCompareWithoutCaseAndKeepTheirCase) {
  HKEY sub = nullptr;
  DWORD disposition = 0;
  // One call creates both levels of the path. The disposition tells about the last one, which is
  // new here.
  ASSERT_EQ(RegCreateKeyEx(key, "Columns\\Details", 0, KEY_ALL_ACCESS, &sub, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
  ASSERT_EQ(SetString(sub, "ShowTrayIcon", "1"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(sub, "Other", "x"), ERROR_SUCCESS);
  RegCloseKey(sub);

  // The same path in other case must open the existing key, not create a second one beside it.
  ASSERT_EQ(RegCreateKeyEx(key, "COLUMNS\\details", 0, KEY_ALL_ACCESS, &sub, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
  EXPECT_EQ(GetString(sub, "showtrayicon"), "1");
  EXPECT_EQ(SetString(sub, "SHOWTRAYICON", "0"), ERROR_SUCCESS);
  EXPECT_EQ(GetString(sub, "ShowTrayIcon"), "0");
  // The write under "SHOWTRAYICON" changed the data and nothing else: the name keeps its first
  // spelling and stays ahead of "Other".
  EXPECT_EQ(ValueNames(sub), (std::vector<std::string>{"ShowTrayIcon", "Other"}))
      << "overwriting keeps the first spelling and the place";
  RegCloseKey(sub);

  EXPECT_EQ(SubKeys(key), std::vector<std::string>{"Columns"});
  HKEY viaOtherCase = nullptr;
  const std::string upper = std::string(path()) + "\\columns";
  std::string shouted = upper;
  // Upper-cases the complete path, so the comparison without case is tested for the keys above the
  // test's own as well. The cast to unsigned char is needed because toupper is undefined for
  // negative values other than EOF.
  for (char& c : shouted) c = char(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, shouted.c_str(), KEY_READ, &viaOtherCase),
            ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(viaOtherCase), std::vector<std::string>{"Details"});
  RegCloseKey(viaOtherCase);
}

TEST_F(Registry, EnumeratesSubKeysByNameAndValuesInCreationOrder) {
  // Created out of order and in mixed case on purpose. Sorting by bytes would give Alpha, Delta,
  // beta, gamma; the expected order ignores case and puts beta second.
  for (const char* name : {"beta", "Alpha", "gamma", "Delta"}) {
    HKEY sub;
    ASSERT_EQ(RegCreateKeyEx(key, name, 0, KEY_ALL_ACCESS, &sub), ERROR_SUCCESS);
    RegCloseKey(sub);
  }
  for (const char* name : {"z", "a", "m"}) ASSERT_EQ(SetString(key, name, name), ERROR_SUCCESS);
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));
  EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"z", "a", "m"}));

  char small[3];
  DWORD size = sizeof small;
  EXPECT_EQ(RegEnumKeyEx(key, 0, small, &size), ERROR_MORE_DATA)
      << "\"Alpha\" does not fit in 3 bytes";
  size = sizeof small;
  // With four sub-keys the valid indexes are 0 to 3. Index 4 reports the end even though the
  // buffer is too small for these names.
  EXPECT_EQ(RegEnumKeyEx(key, 4, small, &size), ERROR_NO_MORE_ITEMS);

  // Name lengths are counted without the NUL, data sizes with it: "Alpha" gives 5, the one-letter
  // value names give 1, and their data, a letter and a NUL, gives 2.
  DWORD subKeys = 0, maxSub = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKey(key, &subKeys, &maxSub, &values, &maxName, &maxData), ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 4u);
  EXPECT_EQ(maxSub, 5u);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(maxName, 1u);
  EXPECT_EQ(maxData, 2u);
}

TEST_F(Registry, DeletingKeysAndSubTrees) {
  HKEY leaf;
  ASSERT_EQ(RegCreateKeyEx(key, "ADE\\Inner\\Leaf", 0, KEY_ALL_ACCESS, &leaf), ERROR_SUCCESS);
  ASSERT_EQ(SetString(leaf, "1234", "[cmd-line()]"), ERROR_SUCCESS);

  // Deleting a single key is refused while it has sub-keys, and the tree below it stays. Deleting
  // the whole tree is a call of its own.
  EXPECT_EQ(RegDeleteKey(key, "ADE"), ERROR_ACCESS_DENIED) << "a key with sub-keys";
  EXPECT_EQ(RegDeleteKey(key, "Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTree(key, "ADE"), ERROR_SUCCESS);
  HKEY gone;
  EXPECT_EQ(RegOpenKeyEx(key, "ADE", KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegOpenKeyEx(key, "ade\\inner\\leaf", KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
  // The handle outlives its key: writing through it reports the deletion, yet it still has to be
  // closed and closes normally.
  EXPECT_EQ(SetString(leaf, "x", "y"), ERROR_KEY_DELETED) << "a handle to a deleted key";
  EXPECT_EQ(RegCloseKey(leaf), ERROR_SUCCESS);

  // Re-creating the path gives a fresh, empty key.
  ASSERT_EQ(RegCreateKeyEx(key, "ADE\\Inner\\Leaf", 0, KEY_ALL_ACCESS, &leaf), ERROR_SUCCESS);
  // The value written before the deletion must not reappear when the same path is created again.
  EXPECT_EQ(GetString(leaf, "1234"), "<missing>");
  RegCloseKey(leaf);

  // A null sub-key empties the key but keeps it.
  ASSERT_EQ(SetString(key, "v", "1"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTree(key, nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(SubKeys(key).empty());
  EXPECT_TRUE(ValueNames(key).empty());
  // The handle still works after the emptying, which shows that the key itself was kept.
  EXPECT_EQ(SetString(key, "still", "here"), ERROR_SUCCESS);

  // Deletion finds the value without regard to case, so the second attempt under the original
  // spelling finds nothing.
  EXPECT_EQ(RegDeleteValue(key, "STILL"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValue(key, "still"), ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, RootsAreSeparateAndCannotBeDeleted) {
  HKEY machine;
  // Uses the same path under the other root, so that a store which mixed up the two roots would
  // return the wrong text.
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path(), 0, KEY_ALL_ACCESS, &machine), ERROR_SUCCESS);
  ASSERT_EQ(SetString(machine, "Where", "machine"), ERROR_SUCCESS);
  ASSERT_EQ(SetString(key, "Where", "user"), ERROR_SUCCESS);
  EXPECT_EQ(GetString(machine, "Where"), "machine");
  EXPECT_EQ(GetString(key, "Where"), "user");
  RegCloseKey(machine);
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, path()), ERROR_SUCCESS);
  // Deleting the machine's tree leaves the user's key of the same path alone.
  EXPECT_EQ(GetString(key, "Where"), "user");
  // An empty sub-key name would mean the root itself.
  EXPECT_EQ(RegDeleteKey(HKEY_CURRENT_USER, ""), ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, AccessRightsAreEnforced) {
  ASSERT_EQ(SetString(key, "v", "1"), ERROR_SUCCESS);
  HKEY readOnly;
  // The access asked for at opening belongs to the handle. The key is writable, and the test's own
  // handle wrote to it, but this handle may just read.
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path(), KEY_READ, &readOnly), ERROR_SUCCESS);
  EXPECT_EQ(GetString(readOnly, "v"), "1");
  EXPECT_EQ(SetString(readOnly, "v", "2"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteValue(readOnly, "v"), ERROR_ACCESS_DENIED);
  RegCloseKey(readOnly);

  // A machine root the user may not write: reads work, creating and writing are refused.
  HKEY machine;
  ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path(), 0, KEY_ALL_ACCESS, &machine), ERROR_SUCCESS);
  ASSERT_EQ(SetString(machine, "v", "m"), ERROR_SUCCESS);
  // The value has to be stored before the root is closed to writing, or there would be nothing for
  // the later reads to find.
  SetRegistryRootWritable(HKEY_LOCAL_MACHINE, false);
  EXPECT_EQ(SetString(machine, "v", "x"), ERROR_ACCESS_DENIED)
      << "also through a handle opened before";
  HKEY h;
  // The key exists already, so this would merely open it; asking for write access is enough for
  // the refusal.
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, path(), 0, KEY_READ | KEY_WRITE, &h),
            ERROR_ACCESS_DENIED);
  const std::string child = std::string(path()) + "\\New";
  // The reverse case: read access alone is asked for, but the key is missing, and creating it is
  // itself a write to the root.
  EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, child.c_str(), 0, KEY_READ, &h),
            ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, path(), KEY_WRITE, &h), ERROR_ACCESS_DENIED);
  ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, path(), KEY_READ, &h), ERROR_SUCCESS);
  EXPECT_EQ(GetString(h, "v"), "m");
  RegCloseKey(h);
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, path()), ERROR_ACCESS_DENIED);
  // Writing is allowed again before the clean-up, because the tree below this root was just shown
  // to refuse deletion, and the fixture removes only the current user's key.
  SetRegistryRootWritable(HKEY_LOCAL_MACHINE, true);
  RegCloseKey(machine);
  EXPECT_EQ(RegDeleteTree(HKEY_LOCAL_MACHINE, path()), ERROR_SUCCESS);
}

TEST_F(Registry, BadPathsAndHandles) {
  HKEY h;
  // A leading backslash and a doubled one both leave an empty component in the path. A single
  // trailing backslash, tried next, is accepted.
  for (const char* bad : {"\\Software", "a\\\\b"})
    EXPECT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, bad, 0, KEY_ALL_ACCESS, &h), ERROR_BAD_PATHNAME)
        << bad;
  const std::string trailing = std::string(path()) + "\\";
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, trailing.c_str(), KEY_READ, &h), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE) << "closed twice";
  BYTE b;
  DWORD size = 1;
  EXPECT_EQ(RegQueryValueEx(h, "x", nullptr, &b, &size), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS) << "roots need no closing";
}

TEST_F(Registry, StoreIsAWalDatabaseInTheConfigFolder) {
  ASSERT_EQ(SetString(key, "v", "1"), ERROR_SUCCESS);
  EXPECT_EQ(RegistryStorePath(), ConfigFolder() + "/registry.db");
  sqlite3* db = nullptr;
  // Opens the store with a connection of its own, read-only, so the journal mode is read from the
  // database and not from the registry code. WAL mode is recorded in the file, so a new connection
  // sees it.
  ASSERT_EQ(sqlite3_open_v2(RegistryStorePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

// ---------------------------------------------------------------------------------------
// Change notification

class RegistryNotify : public Registry {
 protected:
  // Whether the event fired within a short time.
  static bool Fired(Event& e, DWORD ms = 2000) { return e.Wait(ms) == WAIT_OBJECT_0; }
};

TEST_F(RegistryNotify, ReportsChangesByFilterAndDepth) {
  HKEY child;
  ASSERT_EQ(RegCreateKeyEx(key, "Child", 0, KEY_ALL_ACCESS, &child), ERROR_SUCCESS);
  struct Case {
    const char* what;
    bool subtree;
    DWORD filter;
    std::function<void()> change;
    bool fires;
  };
  // Gives created sub-keys fresh names, New0 and then New1. Opening an existing key would be no
  // change, and the case that expects silence would prove nothing.
  int n = 0;
  // The cases run in order and build on each other: "value deleted" removes the value written by
  // the first, and the last one deletes the key "Deep" made two cases earlier. The lambdas capture
  // by reference because the fixture's handle is replaced after each case.
  const std::vector<Case> cases = {
      {"value of the key", false, REG_NOTIFY_CHANGE_LAST_SET, [&] { SetString(key, "v", "1"); },
       true},
      {"value of a sub-key, key only", false, REG_NOTIFY_CHANGE_LAST_SET,
       [&] { SetString(child, "v", "1"); }, false},
      {"value of a sub-key, subtree", true, REG_NOTIFY_CHANGE_LAST_SET,
       [&] { SetString(child, "v", "2"); }, true},
      {"new sub-key, names", false, REG_NOTIFY_CHANGE_NAME,
       [&] {
         HKEY k;
         RegCreateKeyEx(key, ("New" + std::to_string(n++)).c_str(), 0, KEY_ALL_ACCESS, &k);
         RegCloseKey(k);
       },
       true},
      {"new sub-key, values only", false, REG_NOTIFY_CHANGE_LAST_SET,
       [&] {
         HKEY k;
         RegCreateKeyEx(key, ("New" + std::to_string(n++)).c_str(), 0, KEY_ALL_ACCESS, &k);
         RegCloseKey(k);
       },
       false},
      {"value deleted", false, REG_NOTIFY_CHANGE_LAST_SET, [&] { RegDeleteValue(key, "v"); }, true},
      {"deep sub-key created, subtree", true, REG_NOTIFY_CHANGE_NAME,
       [&] {
         HKEY k;
         RegCreateKeyEx(child, "Deep", 0, KEY_ALL_ACCESS, &k);
         RegCloseKey(k);
       },
       true},
      {"sub-key's values emptied, names", true, REG_NOTIFY_CHANGE_NAME,
       [&] {
         SetString(child, "w", "1");
         RegDeleteValue(child, "w");
       },
       false},
      {"deep sub-key deleted, subtree", true, REG_NOTIFY_CHANGE_NAME,
       [&] { RegDeleteTree(child, nullptr); }, true},
  };
  for (const Case& c : cases) {
    Event event(true);
    ASSERT_EQ(RegNotifyChangeKeyValue(key, c.subtree, c.filter, &event, true), ERROR_SUCCESS);
    c.change();
    // A signal that should come may take up to 2 seconds and ends the wait early; silence is
    // accepted after 100 ms, which keeps the negative cases short.
    EXPECT_EQ(Fired(event, c.fires ? 2000 : 100), c.fires) << c.what;
    event.Reset();
    // Drop a request that did not fire, so it cannot spill into the next case.
    HKEY again;
    // A null sub-key opens the same key again. The new handle is opened before the old one is
    // closed, and this happens while the event still exists, since a pending request refers to it.
    RegOpenKeyEx(key, nullptr, KEY_ALL_ACCESS, &again);
    RegCloseKey(key);
    key = again;
  }
  RegCloseKey(child);
}

// A request is used up by its first signal. A watcher has to ask again, and has to read the key
// after asking if it must not miss changes made in between.
TEST_F(RegistryNotify, OneRequestOneSignal) {
  Event event(true);
  ASSERT_EQ(RegNotifyChangeKeyValue(key, true, REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_NAME,
                                    &event, true),
            ERROR_SUCCESS);
  // Matches the filter, so this write uses up the request; the write of "b" then finds none armed.
  SetString(key, "a", "1");
  ASSERT_TRUE(Fired(event));
  event.Reset();
  SetString(key, "b", "1");
  EXPECT_FALSE(Fired(event, 100)) << "not re-armed";
  ASSERT_EQ(RegNotifyChangeKeyValue(key, true, REG_NOTIFY_CHANGE_LAST_SET, &event, true),
            ERROR_SUCCESS);
  EXPECT_FALSE(Fired(event, 100)) << "changes before the request do not count";
  SetString(key, "c", "1");
  EXPECT_TRUE(Fired(event));
}

TEST_F(RegistryNotify, DeletingOrClosingTheWatchedKeySignals) {
  HKEY watched;
  ASSERT_EQ(RegCreateKeyEx(key, "Watched", 0, KEY_ALL_ACCESS, &watched), ERROR_SUCCESS);
  Event deleted(true);
  // The filter names value changes only, yet the deletion of the watched key itself must signal
  // too, so that a waiter is not left hanging.
  ASSERT_EQ(RegNotifyChangeKeyValue(watched, false, REG_NOTIFY_CHANGE_LAST_SET, &deleted, true),
            ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteTree(key, "Watched"), ERROR_SUCCESS);
  EXPECT_TRUE(Fired(deleted));
  EXPECT_EQ(RegNotifyChangeKeyValue(watched, false, REG_NOTIFY_CHANGE_LAST_SET, &deleted, true),
            ERROR_KEY_DELETED);
  RegCloseKey(watched);

  ASSERT_EQ(RegCreateKeyEx(key, "Watched", 0, KEY_ALL_ACCESS, &watched), ERROR_SUCCESS);
  std::thread waiter([&] {
    // A synchronous request returns when the handle is closed.
    RegNotifyChangeKeyValue(watched, false, REG_NOTIFY_CHANGE_LAST_SET, nullptr, false);
  });
  // Gives the thread time to enter the blocking call before the handle is closed under it. If
  // closing did not release it, the join would never return.
  Sleep(50);
  RegCloseKey(watched);
  waiter.join();
}

// The second-instance hand-over: one process watches the queue key, another writes into it.
TEST_F(RegistryNotify, SeesWritesOfAnotherProcess) {
  HKEY queue;
  ASSERT_EQ(RegCreateKeyEx(key, "ADE", 0, KEY_ALL_ACCESS, &queue), ERROR_SUCCESS);
  const std::string queuePath = std::string(path()) + "\\ADE";
  // The writer is forked before the watch starts its thread: a thread caught inside the
  // allocator at the fork leaves the child a lock nobody releases (the sanitizer's allocator
  // takes no care of forks), and the child hangs. It writes once the watch is armed.
  ChildProcess second([&](Channel& channel) {
    // Waits up to a minute for the go-ahead. The child reports by exit code: 2 for no signal, 1
    // for a failed open, otherwise the result of the write, where success is 0.
    if (channel.Receive(60000) != 'w') return 2;
    HKEY k;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, queuePath.c_str(), KEY_WRITE, &k) != ERROR_SUCCESS)
      return 1;
    const std::string command = "[cmd-line(/v)]";
    return int(RegSetValueEx(k, "123456", REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                             DWORD(command.size() + 1)));
  });
  Event changed(true);
  ASSERT_EQ(RegNotifyChangeKeyValue(
                queue, true, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET, &changed, true),
            ERROR_SUCCESS);
  // Sent after the request is armed, since earlier changes would not count.
  second.channel().Send('w');
  EXPECT_EQ(second.Wait(), 0);
  ASSERT_TRUE(Fired(changed, 5000));
  EXPECT_EQ(GetString(queue, "123456"), "[cmd-line(/v)]");

  // And the other way round: a second program watches, this one writes. Not a fork: the
  // watch starts a thread, which a forked copy of this threaded process may not.
  const int watcher =
      picora::test::SpawnSelf("RegistryNotifyChild.WatchesTheQueue",
                              {std::string(kWatchChildQueue) + "=" + queuePath,
                               std::string(kWatchChildStore) + "=" + ConfigFolder()});
  ASSERT_GT(watcher, 0);
  // The watcher announces itself through the value "armed", polled here for at most 10 seconds.
  // Deleting the queue's value before that could go unnoticed and fail the watcher.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (GetString(key, "armed") != "1" && std::chrono::steady_clock::now() < limit) Sleep(5);
  ASSERT_EQ(GetString(key, "armed"), "1");
  // Removing a value counts as a change of values, which is the one thing the watcher's filter
  // asks for.
  EXPECT_EQ(RegDeleteValue(queue, "123456"), ERROR_SUCCESS);
  EXPECT_EQ(picora::test::WaitChild(watcher), 0);
  RegCloseKey(queue);
}

// Runs as the watching program of SeesWritesOfAnotherProcess: watches the queue key, says
// so in the key above it, and passes when a change arrives within five seconds.
TEST(RegistryNotifyChild, WatchesTheQueue) {
  const char* queuePath = std::getenv(kWatchChildQueue);
  const char* store = std::getenv(kWatchChildStore);
  if (!queuePath || !store) GTEST_SKIP() << "runs only as the second process of RegistryNotify";
  // Must come before the first registry call, so that this process opens the parent's store.
  setenv("PICORA_CONFIG_DIR", store, 1);
  HKEY k, parent;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, queuePath, KEY_READ, &k), ERROR_SUCCESS);
  // Cuts the path at its last backslash, which turns "...\ADE" into the key above it.
  const std::string parentPath(queuePath, std::strrchr(queuePath, '\\') - queuePath);
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, parentPath.c_str(), KEY_WRITE, &parent), ERROR_SUCCESS);
  Event changed(true);
  ASSERT_EQ(RegNotifyChangeKeyValue(k, false, REG_NOTIFY_CHANGE_LAST_SET, &changed, true),
            ERROR_SUCCESS);
  // Written after the watch is armed, and into the key above the queue, so the marker does not set
  // off the watch itself. The size of 2 covers the digit and its NUL.
  ASSERT_EQ(RegSetValueEx(parent, "armed", REG_SZ, reinterpret_cast<const BYTE*>("1"), 2),
            ERROR_SUCCESS);
  EXPECT_EQ(changed.Wait(5000), WAIT_OBJECT_0);
  RegCloseKey(parent);
  RegCloseKey(k);
}

// Two child processes and this one each write 100 values with their own prefix, a, b or p, into
// one key. No name occurs twice, so a count below 300 means a lost write.
TEST_F(Registry, ProcessesWritingAtOnceLoseNothing) {
  constexpr int kEach = 100;
  auto writer = [&](const char* prefix) {
    // The prefix is captured by value because the returned function runs after this call's
    // parameter is gone.
    return [this, prefix](Channel&) {
      HKEY k;
      if (RegOpenKeyEx(HKEY_CURRENT_USER, path(), KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return 1;
      for (int i = 0; i < kEach; ++i) {
        const DWORD v = DWORD(i);
        const std::string name = prefix + std::to_string(i);
        if (RegSetValueEx(k, name.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4) !=
            ERROR_SUCCESS)
          return 2;
      }
      return 0;
    };
  };
  {
    // Both children are started before the parent's own loop, so that the three can write at the
    // same time.
    ChildProcess a(writer("a")), b(writer("b"));
    for (int i = 0; i < kEach; ++i) {
      const DWORD v = DWORD(i);
      ASSERT_EQ(RegSetValueEx(key, ("p" + std::to_string(i)).c_str(), REG_DWORD,
                              reinterpret_cast<const BYTE*>(&v), 4),
                ERROR_SUCCESS);
    }
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);
  }
  DWORD values = 0;
  ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, &values, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(values, DWORD(3 * kEach));
}

}  // namespace

namespace {

// A walk by index goes on from the last name; keys made or deleted between two calls must
// not make it skip or repeat one, nor must another process's.
TEST_F(Registry, EnumerationByIndexSeesKeysChangedBetweenCalls) {
  for (const char* name : {"b", "d", "f"}) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(key, name, 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    RegCloseKey(k);
  }
  char name[64];
  DWORD size = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(key, 0, name, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "b");
  HKEY k = nullptr;
  // Sorts before "b" and moves the others up by one. A walk that merely went on from the last name
  // returned would now give "d" for index 1.
  ASSERT_EQ(RegCreateKeyEx(key, "a", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  RegCloseKey(k);
  size = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(key, 1, name, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "b");  // index 1 of a, b, d, f
  // The list is b, d, f again, so index 2 is "f"; counting on from the stale position would go
  // wrong here too.
  ASSERT_EQ(RegDeleteKey(key, "a"), ERROR_SUCCESS);
  size = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(key, 2, name, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "f");
  size = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(key, 0, name, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "b");
  // The same shift, but made by another process, so a position remembered in this one has to
  // notice changes that it did not make itself.
  ChildProcess other([this](Channel&) {
    HKEY c = nullptr;
    return RegCreateKeyEx(HKEY_CURRENT_USER, (std::string(path()) + "\\a").c_str(), 0,
                          KEY_ALL_ACCESS, &c) == ERROR_SUCCESS
               ? 0
               : 1;
  });
  ASSERT_EQ(other.Wait(), 0);
  size = sizeof name;
  ASSERT_EQ(RegEnumKeyEx(key, 1, name, &size), ERROR_SUCCESS);
  EXPECT_STREQ(name, "b");  // a, b, d, f
  EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"a", "b", "d", "f"}));
}

// A batch's calls land together; another thread's call waits for the batch and then sees
// all of them.
TEST_F(Registry, ABatchCommitsItsCallsTogetherWhileOtherThreadsWait) {
  std::atomic<bool> started{false}, read{false};
  std::string seen;
  // Declared outside the batch's block because it is joined after the batch ends. Joining inside
  // would deadlock, as the reader waits for the batch.
  std::thread reader;
  {
    RegistryBatch batch;
    {
      // The end of the inner batch must not let other threads in; the outer one still holds them
      // off.
      RegistryBatch nested;
      ASSERT_EQ(SetString(key, "one", "1"), ERROR_SUCCESS);
    }
    reader = std::thread([&] {
      started = true;
      seen = GetString(key, "two");
      read = true;
    });
    ASSERT_TRUE(picora::test::WaitUntil([&] { return started.load(); }));
    // Written after the reader has started. Had the reader not waited for the batch, it would have
    // found "<missing>" instead of "2".
    ASSERT_EQ(SetString(key, "two", "2"), ERROR_SUCCESS);
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyEx(key, "sub\\deeper", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
    RegCloseKey(k);
    // The batch's own thread sees its writes before they are committed.
    EXPECT_EQ(GetString(key, "one"), "1");
    EXPECT_FALSE(read);
  }
  reader.join();
  EXPECT_EQ(seen, "2");
  EXPECT_EQ(SubKeys(key), std::vector<std::string>{"sub"});
}

}  // namespace
