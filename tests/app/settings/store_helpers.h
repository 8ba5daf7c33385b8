#pragma once
// Reading the registry store the way another program would, to see what the groups wrote.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/settings/options_template.h"
#include "foundation/registry/reg_key.h"
#include "platform/registry.h"

namespace app::test {

struct StoredValue {
  std::string name;
  DWORD type = 0;
  std::vector<BYTE> data;
};

// Every value of a key in the order the store received them.
inline std::vector<StoredValue> ReadAll(const std::string& path = kRegistryRoot) {
  std::vector<StoredValue> out;
  HKEY key = nullptr;
  if (platform::RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), platform::KEY_READ, &key) !=
      ERROR_SUCCESS)
    return out;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof name;
    BYTE data[4096];
    DWORD dataSize = sizeof data;
    StoredValue value;
    if (platform::RegEnumValue(key, i, name, &nameSize, &value.type, data, &dataSize) !=
        ERROR_SUCCESS)
      break;
    value.name = name;
    value.data.assign(data, data + dataSize);
    out.push_back(std::move(value));
  }
  platform::RegCloseKey(key);
  return out;
}

inline std::vector<std::string> Names(const std::vector<StoredValue>& values) {
  std::vector<std::string> names;
  for (const StoredValue& v : values) names.push_back(v.name);
  return names;
}

inline void PutDWORD(const char* name, DWORD value, const std::string& path = kRegistryRoot) {
  foundation::RegKey key;
  key.Open(HKEY_CURRENT_USER, path.c_str());
  key.SetDWORD(name, value);
}

inline void PutString(const char* name, const std::string& text,
                      const std::string& path = kRegistryRoot) {
  foundation::RegKey key;
  key.Open(HKEY_CURRENT_USER, path.c_str());
  key.SetString(name, text);
}

inline void PutBinary(const char* name, const void* data, DWORD size,
                      const std::string& path = kRegistryRoot) {
  foundation::RegKey key;
  key.Open(HKEY_CURRENT_USER, path.c_str());
  key.SetBinary(name, static_cast<const BYTE*>(data), size);
}

// The number a value holds, or `missing` when it is absent or not 4 bytes.
inline DWORD GetDWORD(const char* name, DWORD missing = 0xDEADBEEF,
                      const std::string& path = kRegistryRoot) {
  foundation::RegKey key;
  key.OpenRead(HKEY_CURRENT_USER, path.c_str());
  return key.GetDWORD(name, missing);
}

inline bool Has(const char* name, const std::string& path = kRegistryRoot) {
  foundation::RegKey key;
  key.OpenRead(HKEY_CURRENT_USER, path.c_str());
  DWORD size = 0;
  return key.QueryValue(name, nullptr, nullptr, &size) == ERROR_SUCCESS;
}

// Every test starts and ends without the program's key.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot); }
  void TearDown() override { foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot); }
};

// Each group: the values a new user gets, every stored value read into its own member, and
// the reset values; the documented defaults are spelled out here, apart from the code's
// tables, so a wrong entry in a table cannot agree with itself.
template <class Group>
struct Expect {
  const char* name;
  int Group::*field;
  int loadDefault;
  int reset;  // -1: left as it is
};

template <class Group>
void CheckNumbers(std::initializer_list<Expect<Group>> cases) {
  foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
  {
    Group group;
    for (const auto& c : cases) EXPECT_EQ(group.*c.field, c.loadDefault) << c.name;
  }
  foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
  int stored = 1000;
  for (const auto& c : cases) PutDWORD(c.name, static_cast<DWORD>(++stored));
  Group group;
  stored = 1000;
  for (const auto& c : cases) {
    ++stored;
    if (std::string(c.name) == "ViewerPanLock")
      EXPECT_EQ(group.*c.field, 0) << "never read";
    else
      EXPECT_EQ(group.*c.field, stored) << c.name;
  }
  group.SetDefaults();
  stored = 1000;
  for (const auto& c : cases) {
    ++stored;
    if (std::string(c.name) == "ViewerPanLock") continue;
    EXPECT_EQ(group.*c.field, c.reset == -1 ? stored : c.reset) << c.name;
  }
}

}  // namespace app::test
