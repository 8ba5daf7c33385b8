// The map of which formats and extensions an encoder writes: its buckets, the newest entry
// of a key winning, and the plug-in manager asked once per key with the bundled encoders.
#include <gtest/gtest.h>

#include <string>

#include "bundled_plugins.h"
#include "model/selection_properties.h"
#include "plugins/plugin_abi.h"

namespace {

TEST(IsEncodableMap, ExtensionBucketsFollowTheSignedByteHash) {
  struct Case {
    std::string extension;
    std::size_t bucket;
  };
  // h = h * 256 + 33 * c over signed bytes, 32-bit wrap-around, then unsigned modulo 199.
  const auto expected = [](const std::string& text) {
    std::uint32_t h = 0;
    for (const char c : text) h = h * 256u + 33u * std::uint32_t(int(static_cast<signed char>(c)));
    return std::size_t(h % 199u);
  };
  for (const std::string& text : {std::string("jpg"), std::string("tiff"), std::string(""),
                                  std::string("\xE5\x9C\x96"), std::string("averylongextension")}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(CIsEncodableMap::ExtensionBucket(text), expected(text));
  }
  EXPECT_EQ(CIsEncodableMap::ExtensionBucket("a"), std::size_t(33 * 97 % 199));
}

TEST(IsEncodableMap, LookupsAnswerTheNewestEntryAndKeepCase) {
  CIsEncodableMap map;
  bool writable = true;
  EXPECT_FALSE(map.LookupType(7, writable));
  EXPECT_FALSE(writable);
  map.AddType(7, true);
  map.AddType(7 + 97, false);  // the same bucket, another key
  ASSERT_TRUE(map.LookupType(7, writable));
  EXPECT_TRUE(writable);
  map.AddType(7, false);  // shadows the first
  ASSERT_TRUE(map.LookupType(7, writable));
  EXPECT_FALSE(writable);
  EXPECT_EQ(map.TypeCount(), 3u);

  map.AddExtension("jpg", true);
  ASSERT_TRUE(map.LookupExtension("jpg", writable));
  EXPECT_TRUE(writable);
  EXPECT_FALSE(map.LookupExtension("JPG", writable));
  // An extension longer than a file name allows is kept at that length.
  map.AddExtension(std::string(400, 'x'), true);
  EXPECT_TRUE(map.LookupExtension(std::string(CIsEncodableMap::kMaxExtension, 'x'), writable));
}

class IsEncodableWithPlugIns : public picora::test::BundledPlugInsSuite {};

TEST_F(IsEncodableWithPlugIns, TheManagerIsAskedOncePerKey) {
  CIsEncodableMap map;
  EXPECT_TRUE(map.IsTypeWritable(PI_FORMAT_JPG, manager));
  EXPECT_TRUE(map.IsTypeWritable(PI_FORMAT_JPG, manager));
  EXPECT_EQ(map.TypeCount(), 1u);
  const std::uint32_t unknown = PI_FORMAT_ID('Q', 'Q', 'Q', 0);
  EXPECT_FALSE(map.IsTypeWritable(unknown, manager));
  EXPECT_FALSE(map.IsTypeWritable(unknown, manager));
  EXPECT_EQ(map.TypeCount(), 2u);
  EXPECT_TRUE(map.IsExtensionWritable("png", manager));
  EXPECT_FALSE(map.IsExtensionWritable("txt", manager));
  EXPECT_EQ(map.ExtensionCount(), 2u);
  // Without a manager nothing is known and nothing remembered.
  EXPECT_FALSE(map.IsExtensionWritable("webp", nullptr));
  EXPECT_EQ(map.ExtensionCount(), 2u);

  CIsEncodableMap filled;
  filled.AddEncoders(manager);
  bool writable = false;
  EXPECT_TRUE(filled.LookupType(PI_FORMAT_JPG, writable) && writable);
  EXPECT_TRUE(filled.LookupExtension("jpg", writable) && writable);
  EXPECT_GE(filled.TypeCount(), 6u);
}

}  // namespace
