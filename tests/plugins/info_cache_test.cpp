// The information cache's byte format: what a value holds for each kind, and how damaged or
// older values are read.
#include <gtest/gtest.h>

#include <cstring>

#include "plugins/plugin_info.h"

namespace picora::test {
namespace {

using plugins::BlobReader;
using plugins::BlobWriter;

plugins::PlugInInfo DecoderInfo() {
  static const IDP_FormatInfoS formats[] = {
      {1, PI_FORMAT_ID('A', 0, 0, 0), "First", "A", "a\0aa\0", "TA", 0x112233, 7, nullptr},
      {0, PI_FORMAT_ID('B', 0, 0, 0), "Second", "B", "", "TB", 0, 0, "extra text"},
  };
  static const PI_PlugInInfoS info = {0, 0, "Decoders", 3, 2, formats};
  plugins::PlugInInfo copy;
  EXPECT_TRUE(plugins::CopyInfo(plugins::kDecoder, &info, copy));
  return copy;
}

TEST(InfoCache, DecoderEntriesRoundTripWithTheirTexts) {
  const plugins::PlugInInfo info = DecoderInfo();
  EXPECT_EQ(info.formats[0].text, std::string());  // a null text is copied as empty
  plugins::CacheHeader header;
  header.priority = 3;
  header.flags = 3;
  header.fileSize = 1234;
  const std::vector<uint8_t> value = plugins::EncodeCacheValue(header, &info);
  // Header chunk (2 + 18), information chunk (2 + 56), then the two entries field by field.
  const size_t first = 4 + 4 + 40 + 8 + 6 /* "a\0aa\0\0" */ + 8 + 4 + 4 + 1;
  const size_t second = 4 + 4 + 40 + 8 + 1 /* an empty list is its NUL */ + 8 + 4 + 4 + 11;
  EXPECT_EQ(value.size(), 20 + 58 + 2 + first + 2 + second);

  BlobReader reader(value.data(), value.size());
  plugins::CacheHeader read;
  ASSERT_TRUE(plugins::DecodeCacheHeader(reader, read));
  EXPECT_EQ(read.fileSize, 1234u);
  EXPECT_EQ(read.version, 100);
  plugins::PlugInInfo back;
  ASSERT_TRUE(plugins::DecodeCacheInfo(reader, plugins::kDecoder, back));
  EXPECT_EQ(back.Description(), "Decoders");
  EXPECT_EQ(back.IconIndex(), 3);
  ASSERT_EQ(back.formats.size(), 2u);
  EXPECT_EQ(back.formats[0].ExtensionList(), (std::vector<std::string>{"a", "aa"}));
  EXPECT_FALSE(back.formats[0].text.has_value());  // an empty text reads back as null
  EXPECT_EQ(back.formats[0].typeColor, 0x112233u);
  EXPECT_EQ(back.formats[0].field72, 7u);
  EXPECT_EQ(back.formats[1].text, std::string("extra text"));
  EXPECT_TRUE(back.formats[1].ExtensionList().empty());
}

TEST(InfoCache, DamagedValuesAreRefused) {
  const plugins::PlugInInfo info = DecoderInfo();
  plugins::CacheHeader header;
  const std::vector<uint8_t> value = plugins::EncodeCacheValue(header, &info);
  // Cut anywhere inside the information or an entry's length: the read fails.
  for (size_t cut : {size_t(10), size_t(30), size_t(79), value.size() - 1}) {
    BlobReader reader(value.data(), cut);
    plugins::CacheHeader h;
    plugins::PlugInInfo back;
    const bool ok = plugins::DecodeCacheHeader(reader, h) &&
                    plugins::DecodeCacheInfo(reader, plugins::kDecoder, back);
    EXPECT_FALSE(ok) << cut;
  }
}

TEST(InfoCache, LongerHeaderIsAcceptedAndFixedEntriesKeepTheirBytes) {
  BlobWriter w;
  w.Init(0);
  uint8_t header[24] = {};
  header[0] = 5;      // priority
  header[16] = 100;   // version
  header[22] = 0xEE;  // a later field this reader does not know
  w.AppendChunk(header, sizeof header);
  BlobReader reader(w.data().data(), w.data().size());
  plugins::CacheHeader h;
  ASSERT_TRUE(plugins::DecodeCacheHeader(reader, h));
  EXPECT_EQ(h.priority, 5);
  EXPECT_EQ(reader.remaining(), 0u);

  static const IEP_FormatInfoS encoders[] = {{1, 2, "Enc", "E", "e"}};
  static const PI_PlugInInfoS info = {0, 0, "Encoders", 0, 1, encoders};
  plugins::PlugInInfo copy;
  ASSERT_TRUE(plugins::CopyInfo(plugins::kEncoder, &info, copy));
  const std::vector<uint8_t> value = plugins::EncodeCacheValue(plugins::CacheHeader{}, &copy);
  EXPECT_EQ(value.size(), 20u + 58u + 2u + sizeof(IEP_FormatInfoS));
  EXPECT_EQ(std::memcmp(value.data() + 80, &encoders[0], sizeof(IEP_FormatInfoS)), 0);
}

TEST(BlobReader, StringsMustEndInsideTheData) {
  const char bytes[] = {'a', 'b', 0, 'c', 0, 0, 'x'};
  BlobReader reader(reinterpret_cast<const uint8_t*>(bytes), sizeof bytes);
  EXPECT_EQ(reader.ReadString(), std::string("ab"));
  EXPECT_EQ(reader.ReadStringList(), std::string("c\0\0", 3));
  EXPECT_FALSE(reader.ReadString().has_value());  // "x" has no NUL
  EXPECT_EQ(reader.remaining(), 1u);              // and the cursor stayed
  EXPECT_EQ(reader.PeekLength(), 0);
}

}  // namespace
}  // namespace picora::test
