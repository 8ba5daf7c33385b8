// Texts and lists as plug-ins hand them in, read only within the size they state, and the
// blocks the host hands out.
#include "app/extensions/property_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace app::test {
namespace {

constexpr int32_t kOwnSize = INT32_MIN;  // a case's size: the bytes' own

// The bytes in a block of exactly their size, so that a read past them shows under asan.
std::unique_ptr<char[]> Exact(const std::string& bytes) {
  auto block = std::make_unique<char[]>(bytes.size() ? bytes.size() : 1);
  std::memcpy(block.get(), bytes.data(), bytes.size());
  return block;
}

TEST(PlugInRecords, Texts) {
  struct Case {
    std::string bytes;
    int32_t size;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {std::string("abc\0", 4), kOwnSize, "abc"},
      {"abc", kOwnSize, "abc"},
      {std::string("\0", 1), kOwnSize, ""},
      {"", 0, ""},
      {std::string("ab\0cd", 5), kOwnSize, std::nullopt},
      {std::string("abc\0", 4), 1 << 30, std::nullopt},
      {"abc", -7, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    auto block = Exact(c.bytes);
    EXPECT_EQ(ReadPlugInText(block.get(), c.size == kOwnSize ? int32_t(c.bytes.size()) : c.size),
              c.text);
  }
  EXPECT_EQ(ReadPlugInText(nullptr, 4), std::nullopt);
}

TEST(PlugInRecords, Lists) {
  using List = std::vector<std::string>;
  struct Case {
    std::string bytes;
    int32_t size;
    std::optional<List> list;
  };
  const Case cases[] = {
      {std::string("a\0bc\0\0", 6), kOwnSize, List{"a", "bc"}},
      {std::string("\0", 1), kOwnSize, List{}},
      {std::string("a\0bc", 4), kOwnSize, std::nullopt},       // the last text has no zero
      {std::string("a\0bc\0", 5), kOwnSize, std::nullopt},     // no closing empty text
      {std::string("a\0\0b\0\0", 6), kOwnSize, std::nullopt},  // the list ends before its size
      {std::string("a\0\0", 3), 1 << 30, std::nullopt},        // a size far past the data
      {std::string("a\0\0", 3), 2, std::nullopt},              // a size short of the data
      {"", 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    auto block = Exact(c.bytes);
    EXPECT_EQ(ReadPlugInList(block.get(), c.size == kOwnSize ? int32_t(c.bytes.size()) : c.size),
              c.list);
  }
}

TEST(PlugInRecords, HostBlocks) {
  int32_t size = 0;
  char* text = HostText("Pier", &size);
  EXPECT_EQ(size, 5);
  EXPECT_STREQ(text, "Pier");
  HostFree(text);

  char* list = HostList({"a", "", "bc"}, &size);
  EXPECT_EQ(std::string(list, size_t(size)), std::string("a\0bc\0\0", 6));
  EXPECT_EQ(ReadPlugInList(list, size), (std::vector<std::string>{"a", "bc"}));
  HostFree(list);

  char* none = HostList({}, &size);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(none[0], '\0');
  HostFree(none);
}

}  // namespace
}  // namespace app::test
