/*
 * Checks RecordCacheFile against files built byte by byte, so the on-disk layout is fixed here
 * independently of the code that writes it. Put32 and CraftedCache build an image in memory,
 * WriteFile puts it on disk, and DataOf reads a record back through GetRecord. CraftedCache keeps
 * the offsets of its blocks, entries and records, which lets a test damage one field or inspect
 * one record's bytes after the cache is closed. Each test works in its own temporary folder.
 */
#include "foundation/util/record_cache_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "test_env.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::ReadFile;
using picora::test::WriteFile;

// Stores v with the lowest byte first, whatever the host's byte order: 0x12345678 becomes 78 56 34
// 12. A buffer that ends before at + 4 is grown with zeros first, so a write past the end extends
// the image.
void Put32(std::string& bytes, std::size_t at, std::uint32_t v) {
  if (bytes.size() < at + 4) bytes.resize(at + 4, '\0');
  for (int i = 0; i < 4; ++i) bytes[at + std::size_t(i)] = char(v >> (8 * i));
}

// A cache file as the disc index leaves it: header, directory blocks chained as given, and
// records whose data is a short text. `records[i]` goes into block i / 200.
struct CraftedCache {
  std::string bytes;
  std::vector<std::size_t> blocks, entries, recordOffsets;

  // blockCount must cover recordCount at 200 records a block, or blocks[r / 200] below runs past
  // the vector. 201 records need two blocks.
  explicit CraftedCache(int recordCount, int blockCount = 1) {
    bytes.assign(RecordCacheFile::kHeaderSize, '\0');
    std::memcpy(bytes.data(), RecordCacheFile::kDefaultMagic, 8);
    Put32(bytes, 8, std::uint32_t(recordCount));
    // The first block follows the header directly, and the reader finds it through this offset.
    Put32(bytes, 12, RecordCacheFile::kHeaderSize);
    Put32(bytes, 32, RecordCacheFile::kHeaderSize);
    for (int b = 0; b < blockCount; ++b) {
      const std::size_t at = bytes.size();
      blocks.push_back(at);
      bytes.resize(at + RecordCacheFile::kBlockSize, '\0');
      // Both ends are inclusive record numbers. With 201 records, block 0 covers 0 to 199 and
      // block 1 covers 200 to 200.
      const int first = b * 200, last = std::min(recordCount, first + 200) - 1;
      Put32(bytes, at, 200);
      Put32(bytes, at + 4, std::uint32_t(first));
      Put32(bytes, at + 8, std::uint32_t(last));
      // The link is the fourth field of the previous block, filled in once this block's offset is
      // known. The last block keeps the zero from resize, which ends the chain.
      if (b > 0) Put32(bytes, blocks[std::size_t(b) - 1] + 12, std::uint32_t(at));
    }
    for (int r = 0; r < recordCount; ++r) {
      const std::string data = "record " + std::to_string(r);
      const std::size_t at = bytes.size();
      recordOffsets.push_back(at);
      // The zero fill also leaves the eight bytes at offset 4 of the record at zero, so a later
      // access stamp there can be told from an untouched record.
      bytes.resize(at + RecordCacheFile::kRecordHeaderSize + data.size(), '\0');
      Put32(bytes, at, 1);
      std::memcpy(bytes.data() + at + RecordCacheFile::kRecordHeaderSize, data.data(), data.size());
      // Entries are 20 bytes each after the block's 16-byte head. Record 199 has its entry at 16 +
      // 199 * 20 = 3996 in block 0, and record 200 at 16 in block 1.
      const std::size_t entry = blocks[std::size_t(r / 200)] + 16 + std::size_t(r % 200) * 20;
      entries.push_back(entry);
      Put32(bytes, entry, std::uint32_t(at));
      Put32(bytes, entry + 8, std::uint32_t(data.size()));
    }
  }
};

// Copies the data out using the returned length, since it has no terminator. A failure gives an
// empty string, so a caller that must tell it from an empty record passes rc.
std::string DataOf(RecordCacheFile& f, int n, int* rc = nullptr) {
  const BYTE* data = nullptr;
  int kind = 0, length = 0;
  const int result = f.GetRecord(n, &data, &kind, &length);
  if (rc) *rc = result;
  return result == 0 ? std::string(reinterpret_cast<const char*>(data), std::size_t(length))
                     : std::string();
}

TEST(RecordCacheFile, CreatedFileIsEmptyAndReopensWithMagic) {
  const fs::path path = MakeTempDir("cache") / "index.cache";
  RecordCacheFile f;
  EXPECT_EQ(f.GetRecord(0, nullptr, nullptr, nullptr), RecordCacheFile::kNotOpen);
  ASSERT_EQ(f.Create(path.string(), 0), 0);
  EXPECT_EQ(fs::file_size(path), 4276u);
  EXPECT_EQ(f.GetRecord(0, nullptr, nullptr, nullptr), RecordCacheFile::kNoRecord);
  f.Close();
  EXPECT_EQ(f.Open(path.string(), RecordCacheFile::kCheckMagic), 0);
  // Only one opener at a time.
  RecordCacheFile other;
  EXPECT_EQ(other.Open(path.string(), 0), RecordCacheFile::kOpenFailed);
  // Released before the magic checks, otherwise the next open would fail because of the other
  // opener and prove nothing about the magic.
  f.Close();

  const BYTE otherMagic[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  RecordCacheFile strict;
  strict.SetMagic(otherMagic);
  EXPECT_EQ(strict.Open(path.string(), RecordCacheFile::kCheckMagic), RecordCacheFile::kOpenFailed);
  EXPECT_FALSE(strict.IsOpen());
  // Without kCheckMagic the differing magic does not matter, so the same object now opens the same
  // file.
  EXPECT_EQ(strict.Open(path.string(), 0), 0);
  EXPECT_EQ(strict.Open((path.parent_path() / "missing").string(), 0),
            RecordCacheFile::kOpenFailed);
}

TEST(RecordCacheFile, FindsRecordsAcrossBlocksAndStampsAccess) {
  const fs::path path = MakeTempDir("cache") / "two-blocks.cache";
  // 201 is the smallest count that spills into a second block.
  CraftedCache crafted(201, 2);
  WriteFile(path, crafted.bytes);
  {
    RecordCacheFile f;
    ASSERT_EQ(f.Open(path.string(), RecordCacheFile::kReadOnly | RecordCacheFile::kCheckMagic), 0);
    EXPECT_EQ(DataOf(f, 0), "record 0");
    EXPECT_EQ(DataOf(f, 199), "record 199");
    EXPECT_EQ(DataOf(f, 200), "record 200");  // in the second block
    int rc = 0;
    DataOf(f, 201, &rc);
    EXPECT_EQ(rc, RecordCacheFile::kNoRecord);
    DataOf(f, -1, &rc);
    EXPECT_EQ(rc, RecordCacheFile::kNoRecord);
  }
  EXPECT_EQ(ReadFile(path), crafted.bytes);  // read-only: untouched
  {
    RecordCacheFile f;
    ASSERT_EQ(f.Open(path.string(), 0), 0);
    EXPECT_EQ(DataOf(f, 5), "record 5");
  }
  // Read after the scope above has destroyed the cache object, so its stamp is in the file by now.
  const std::string after = ReadFile(path);
  EXPECT_NE(after.substr(crafted.recordOffsets[5] + 4, 8),
            std::string(8, '\0'));  // last access set
  EXPECT_EQ(after.substr(crafted.recordOffsets[6] + 4, 8), std::string(8, '\0'));
}

// Every offset, length and link read from the file is checked: a damaged file gives an error,
// never a read or write outside the mapping, and a looping chain ends the walk.
TEST(RecordCacheFile, DamagedFilesGiveErrorsNotWildPointers) {
  struct Damage {
    const char* what;
    void (*apply)(CraftedCache&);
  };
  // Each case breaks one field on the way to record 1, the record the loop asks for. The values
  // near the top of the 32-bit range also catch checks that add a size to an offset and wrap:
  // 0xFFFFFF00 plus a whole block exceeds 32 bits.
  const Damage damages[] = {
      {"record offset past the end",
       [](CraftedCache& c) { Put32(c.bytes, c.entries[1], 0x7FFFFFF0u); }},
      {"data length past the end",
       [](CraftedCache& c) { Put32(c.bytes, c.entries[1] + 8, 0x7FFFFFF0u); }},
      {"record offset inside the header", [](CraftedCache& c) { Put32(c.bytes, c.entries[1], 4); }},
      {"first block past the end", [](CraftedCache& c) { Put32(c.bytes, 12, 0xFFFFFF00u); }},
      {"next block past the end",
       [](CraftedCache& c) {
         Put32(c.bytes, c.blocks[0] + 8, 0);  // record 1 must be looked for further on
         Put32(c.bytes, c.blocks[0] + 12, 0x10000000u);
       }},
      {"chain loops back",
       [](CraftedCache& c) {
         // With the block's last number at 0, record 1 lies outside it and the walk follows the
         // link, which leads back to the same block. A walk without a loop check would hang here.
         Put32(c.bytes, c.blocks[0] + 8, 0);
         Put32(c.bytes, c.blocks[0] + 12, std::uint32_t(c.blocks[0]));
       }},
      {"first record number beyond the entry",
       [](CraftedCache& c) { Put32(c.bytes, c.blocks[0] + 4, 0x80000000u); }},
  };
  for (const auto& d : damages) {
    CraftedCache crafted(3);
    d.apply(crafted);
    const fs::path path = MakeTempDir("bad") / "bad.cache";
    WriteFile(path, crafted.bytes);
    RecordCacheFile f;
    // Opening succeeds even for a damaged file; the damage shows when a record is looked up.
    ASSERT_EQ(f.Open(path.string(), 0), 0) << d.what;
    int rc = 0;
    DataOf(f, 1, &rc);
    EXPECT_EQ(rc, RecordCacheFile::kNoRecord) << d.what;
  }
  // A file too short for its header opens (no magic check) but holds nothing.
  const fs::path tiny = MakeTempDir("tiny") / "tiny.cache";
  WriteFile(tiny, "abc");
  RecordCacheFile f;
  ASSERT_EQ(f.Open(tiny.string(), 0), 0);
  EXPECT_EQ(f.GetRecord(0, nullptr, nullptr, nullptr), RecordCacheFile::kNoRecord);
  EXPECT_EQ(f.Open(tiny.string(), RecordCacheFile::kCheckMagic), RecordCacheFile::kOpenFailed);
}

}  // namespace
}  // namespace foundation
