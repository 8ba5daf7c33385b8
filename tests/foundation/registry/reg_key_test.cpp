/*
 * Drives RegKey against the platform registry in two arrangements: one key that serves both reads
 * and writes, and separate keys for the machine and the user with a fallback for each role. Values
 * written through one RegKey are read back through the same or a second one, which shows which
 * root they landed in. Tests share the fixture's path under both roots and the writable flag of
 * the machine root, so a value has to be put there before the flag is cleared.
 */
#include "foundation/registry/reg_key.h"

#include <gtest/gtest.h>

#include <cstring>

namespace foundation {
namespace {

using namespace platform;

// Each test works below its own key and leaves the machine root writable again.
class RegKeyTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The flag outlives the test that cleared it, so it is restored before the machine tree is
    // deleted. Results of the deletions are ignored because a test may have used one root only,
    // and a missing tree reports ERROR_FILE_NOT_FOUND.
    SetRegistryRootWritable(HKEY_LOCAL_MACHINE, true);
    DeleteRegistryTree(HKEY_CURRENT_USER, kPath);
    DeleteRegistryTree(HKEY_LOCAL_MACHINE, kPath);
  }
  // Stores the value in one chosen root, with no fallback involved. A failed ASSERT returns from
  // this helper only; the calling test goes on.
  static void Put(HKEY root, const char* name, DWORD value) {
    RegKey k;
    k.Open(root, kPath);
    ASSERT_EQ(k.SetDWORD(name, value), ERROR_SUCCESS);
  }
  // Looks in a single root, without the fallback read, so a copy in the other root cannot make it
  // true. A key that could not be opened counts as not having the value.
  static bool Has(HKEY root, const char* name) {
    RegKey k;
    k.OpenRead(root, kPath);
    DWORD size = 0;
    return k.ReadKey() &&
           RegQueryValueEx(k.ReadKey(), name, nullptr, nullptr, &size) == ERROR_SUCCESS;
  }
  // The application-wide arrangement: write machine, fallback write user, read user,
  // fallback read machine.
  static void OpenAppWide(RegKey& k) {
    k.CreateWrite(HKEY_LOCAL_MACHINE, kPath);
    k.CreateFallbackWrite(HKEY_CURRENT_USER, kPath);
    k.OpenRead(HKEY_CURRENT_USER, kPath);
    k.OpenFallbackRead(HKEY_LOCAL_MACHINE, kPath);
  }
  static constexpr const char* kPath = "Software\\Zav Systems\\Test";
};

TEST_F(RegKeyTest, OneRootReadsWritesAndTypes) {
  RegKey k;
  k.Open(HKEY_CURRENT_USER, kPath);
  ASSERT_TRUE(k.WriteKey());
  // With a single root both roles share one handle, unlike the application-wide arrangement.
  EXPECT_EQ(k.ReadKey(), k.WriteKey());
  EXPECT_EQ(*k.SubKey(), kPath);
  EXPECT_EQ(k.SetDWORD("Count", 7), ERROR_SUCCESS);
  EXPECT_EQ(k.GetDWORD("count", 0), 7u);  // names compare without case
  EXPECT_EQ(k.GetDWORD("Missing", 99), 99u);
  // On a little-endian machine the first four bytes would read as 1, so getting 5 shows that the
  // value is refused and not cut short.
  const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  k.SetBinary("Wide", eight, 8);
  EXPECT_EQ(k.GetDWORD("Wide", 5), 5u);  // more than 4 bytes: the default
  k.SetString("Path", "/home/照片");
  DWORD size = 0;
  auto text = k.GetString("Path", &size);
  ASSERT_TRUE(text);
  // Sizes count bytes, not characters, and include the closing NUL: 6 for "/home/", 6 for the two
  // three-byte characters and 1 for the NUL make 13.
  EXPECT_EQ(size, std::strlen("/home/照片") + 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.get()), "/home/照片");
  EXPECT_FALSE(k.GetData("Missing", &size));
  EXPECT_EQ(size, 0u);

  BYTE small[2];
  // The size goes in as the capacity of the buffer; 2 bytes cannot hold the 13 of the string.
  DWORD smallSize = sizeof small;
  EXPECT_EQ(k.QueryValue("Path", nullptr, small, &smallSize), ERROR_MORE_DATA);
  DWORD needed = 0, type = 0;
  // Without a buffer the query succeeds and reports just type and size, so a caller can measure
  // before allocating.
  EXPECT_EQ(k.QueryValue("Path", &type, nullptr, &needed), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(k.DeleteValue("Path"), ERROR_SUCCESS);
  EXPECT_EQ(k.QueryValue("Path", nullptr, nullptr, &needed), ERROR_FILE_NOT_FOUND);
  k.Close();
  EXPECT_FALSE(k.ReadKey());
  EXPECT_FALSE(k.SubKey());
}

TEST_F(RegKeyTest, OneRootWithoutRightsStillReads) {
  Put(HKEY_LOCAL_MACHINE, "Shared", 3);
  SetRegistryRootWritable(HKEY_LOCAL_MACHINE, false);
  RegKey k;
  k.Open(HKEY_LOCAL_MACHINE, kPath);
  // Open does not fail as a whole when writing is refused: the write role stays empty and the read
  // role is still filled.
  EXPECT_FALSE(k.WriteKey());
  ASSERT_TRUE(k.ReadKey());
  EXPECT_EQ(k.GetDWORD("Shared", 0), 3u);
  EXPECT_EQ(k.SetDWORD("Shared", 4), ERROR_CANTWRITE);
}

TEST_F(RegKeyTest, ApplicationWideReadsUserCopyFirst) {
  Put(HKEY_CURRENT_USER, "UserOnly", 1);
  Put(HKEY_CURRENT_USER, "Both", 2);
  Put(HKEY_LOCAL_MACHINE, "Both", 20);
  Put(HKEY_LOCAL_MACHINE, "MachineOnly", 30);
  RegKey k;
  OpenAppWide(k);
  EXPECT_EQ(k.GetDWORD("UserOnly", 0), 1u);
  EXPECT_EQ(k.GetDWORD("Both", 0), 2u);
  EXPECT_EQ(k.GetDWORD("MachineOnly", 0), 30u);
  // A value the read key holds is never taken from the fallback, even when too long.
  BYTE one[1];
  // One byte of room against the four of a DWORD.
  DWORD size = 1;
  EXPECT_EQ(k.QueryValue("Both", nullptr, one, &size), ERROR_MORE_DATA);
}

TEST_F(RegKeyTest, WritesFallBackOrClearStaleCopies) {
  Put(HKEY_CURRENT_USER, "Value", 1);  // a stale user copy
  {
    // The scope closes these keys before both roots are inspected separately.
    RegKey k;
    OpenAppWide(k);
    EXPECT_EQ(k.SetDWORD("Value", 5), ERROR_SUCCESS);  // lands in the machine key
  }
  // Reads prefer the user's copy, so the old 1 would hide the new 5 if the successful machine
  // write left it in place.
  EXPECT_FALSE(Has(HKEY_CURRENT_USER, "Value"));
  EXPECT_TRUE(Has(HKEY_LOCAL_MACHINE, "Value"));

  // The flag has to change before the keys are opened, so that the arrangement is built without
  // rights to the machine root.
  SetRegistryRootWritable(HKEY_LOCAL_MACHINE, false);
  RegKey k;
  OpenAppWide(k);
  EXPECT_EQ(k.SetDWORD("Other", 6), ERROR_SUCCESS);  // refused by the machine key: the user's
  EXPECT_TRUE(Has(HKEY_CURRENT_USER, "Other"));
  EXPECT_EQ(k.GetDWORD("Other", 0), 6u);
  // A RegKey with no key opened has nowhere to write and reports this as an error code.
  RegKey none;
  EXPECT_EQ(none.SetDWORD("X", 1), ERROR_CANTWRITE);
}

TEST_F(RegKeyTest, StringListsAndValueNames) {
  RegKey k;
  k.Open(HKEY_CURRENT_USER, kPath);
  Table<std::string> list;
  list.ownsItems = 1;
  EXPECT_EQ(k.SetStringList("Empty", list), ERROR_SUCCESS);
  DWORD size = 0;
  auto raw = k.GetData("Empty", &size);
  ASSERT_TRUE(raw);
  // An empty list is stored as a lone closing NUL, which keeps it distinct from a missing value.
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(raw[0], 0);
  Table<std::string> read;
  // An old entry shows that reading replaces the contents of the table and does not append to
  // them.
  read.Add(new std::string("left over"));
  read.ownsItems = 1;
  EXPECT_EQ(k.GetStringList("Empty", read), ERROR_SUCCESS);
  EXPECT_EQ(read.GetCount(), 0);

  for (const char* s : {"jpg", "照片", "tif"}) list.Add(new std::string(s));
  EXPECT_EQ(k.SetStringList("Types", list), ERROR_SUCCESS);
  raw = k.GetData("Types", &size);
  // The strings take 4, 7 and 4 bytes with their NULs, and one more NUL closes the list: 16 in
  // total. The explicit length keeps std::string from stopping at the first NUL.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.get()), size),
            std::string("jpg\0照片\0tif\0\0", 16));
  EXPECT_EQ(k.GetStringList("Types", read), ERROR_SUCCESS);
  ASSERT_EQ(read.GetCount(), 3);
  EXPECT_EQ(*read.GetAt(1), "照片");
  EXPECT_EQ(read.ownsItems, 1);
  // A failed read also empties the table, so the three strings read before are gone.
  EXPECT_NE(k.GetStringList("Missing", read), ERROR_SUCCESS);
  EXPECT_EQ(read.GetCount(), 0);

  // A list value whose data lacks the closing NULs ends at the end of the data.
  const char unterminated[] = {'a', 0, 'b'};
  k.SetBinary("Raw", reinterpret_cast<const BYTE*>(unterminated), 3);
  EXPECT_EQ(k.GetStringList("Raw", read), ERROR_SUCCESS);
  ASSERT_EQ(read.GetCount(), 2);
  EXPECT_EQ(*read.GetAt(1), "b");

  // Value names come from the read key alone when it has any.
  Put(HKEY_LOCAL_MACHINE, "M1", 1);
  Put(HKEY_LOCAL_MACHINE, "M2", 1);
  Put(HKEY_LOCAL_MACHINE, "M3", 1);
  RegKey two;
  // OpenRead does not create the key, so the read role stays empty here and the names have to come
  // from the fallback.
  two.OpenRead(HKEY_CURRENT_USER, "Software\\Zav Systems\\Test\\Sub");
  two.OpenFallbackRead(HKEY_LOCAL_MACHINE, kPath);
  Table<std::string> names;
  names.ownsItems = 1;
  two.GetValueNames(names);
  EXPECT_EQ(names.GetCount(), 3);  // the read key is missing: the fallback's names
  RegKey sub;
  sub.Open(HKEY_CURRENT_USER, "Software\\Zav Systems\\Test\\Sub");
  sub.SetDWORD("Only", 1);
  // The key exists by now; opening it again fills the read role that was empty before.
  two.OpenRead(HKEY_CURRENT_USER, "Software\\Zav Systems\\Test\\Sub");
  names.RemoveAll();
  two.GetValueNames(names);
  // One name and not four: the names of the two keys are not merged.
  ASSERT_EQ(names.GetCount(), 1);
  EXPECT_EQ(*names.GetAt(0), "Only");
}

TEST_F(RegKeyTest, ChildrenRepeatTheArrangement) {
  Put(HKEY_LOCAL_MACHINE, "x", 0);
  RegKey machineChild;
  // Width is stored below the machine root only, so finding 80 later shows that the lookup got
  // that far.
  machineChild.Open(HKEY_LOCAL_MACHINE, "Software\\Zav Systems\\Test\\Columns");
  machineChild.SetDWORD("Width", 80);

  RegKey app;
  OpenAppWide(app);
  RegKey child;
  child.OpenChild(app, "Columns");
  EXPECT_TRUE(child.WriteKey());
  EXPECT_TRUE(child.FallbackWriteKey());
  EXPECT_NE(child.ReadKey(), child.WriteKey());  // the parent's roles were separate keys
  EXPECT_EQ(child.GetDWORD("Width", 0), 80u);    // from the machine through the fallback read

  RegKey one;
  one.Open(HKEY_CURRENT_USER, kPath);
  RegKey oneChild;
  oneChild.OpenChild(one, "Editors");
  // A child of a one-root parent again shares one handle for both roles and gains no fallback that
  // the parent lacked.
  EXPECT_EQ(oneChild.ReadKey(), oneChild.WriteKey());
  EXPECT_FALSE(oneChild.FallbackReadKey());
  EXPECT_EQ(oneChild.SetDWORD("N", 2), ERROR_SUCCESS);
  EXPECT_EQ(oneChild.GetDWORD("N", 0), 2u);

  RegKey four;
  four.OpenFourRoots(HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER,
                     "Software\\Zav Systems\\Test\\Columns");
  EXPECT_EQ(four.GetDWORD("Width", 0), 80u);
}

TEST_F(RegKeyTest, DeleteTreeRemovesEverythingBelow) {
  RegKey k;
  // Opening the deepest path also creates the levels above it, which gives the deletion a nested
  // tree to work through.
  k.Open(HKEY_CURRENT_USER, "Software\\Zav Systems\\Test\\A\\B\\C");
  k.SetDWORD("v", 1);
  k.Close();
  EXPECT_EQ(DeleteRegistryTree(HKEY_CURRENT_USER, "Software\\Zav Systems\\Test\\A"), ERROR_SUCCESS);
  HKEY gone = nullptr;
  EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Zav Systems\\Test\\A", KEY_READ, &gone),
            ERROR_FILE_NOT_FOUND);
  // Deleting a tree that does not exist is reported as an error, not as success.
  EXPECT_EQ(DeleteRegistryTree(HKEY_CURRENT_USER, "Software\\Zav Systems\\Test\\Missing"),
            ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace foundation
