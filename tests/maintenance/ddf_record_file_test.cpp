// The paged record file of the older catalogs' store: records written by its own writer and
// read back after a reopen, the free list and its reuse, a second index chunk, the cache's
// use counts and growth, read-only opens that leave the file as it was, and hand-made
// damaged files that each give their code instead of a crash or a loop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ddf_fixture.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance::convert;
using ddf_fixture::PutInt;
using ddf_fixture::ReadBytes;
using ddf_fixture::WriteBytes;

// Byte i is (index * 31 + i) mod 256, so record 1 starts 31, 32, 33. Indices less than 256 apart
// start with different bytes, which shows up a record returned in place of another even when the
// lengths agree.
std::vector<uint8_t> Payload(int index, int length) {
  std::vector<uint8_t> b(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(index * 31 + i);
  return b;
}

// `index` only picks the payload. The slot is chosen by the file and returned, or an error code
// instead, so callers compare the result.
int Add(DdfRecordFile& file, int index, int length, int type = 2) {
  const auto b = Payload(index, length);
  return file.AddRecord(b.data(), type, length);
}

// `index` is the slot and `payload` the number its bytes were made from; they differ once a freed
// slot is reused. The bytes are compared before the release, while the record is still held. A
// failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectRecord(DdfRecordFile& file, int index, int payload, int length, int type = 2) {
  const uint8_t* data = nullptr;
  int gotType = 0;
  int gotLength = 0;
  ASSERT_EQ(file.ReadRecord(index, &data, &gotType, &gotLength), 0) << index;
  EXPECT_EQ(gotType, type);
  ASSERT_EQ(gotLength, length);
  EXPECT_EQ(std::vector<uint8_t>(data, data + length), Payload(payload, length)) << index;
  file.ReleaseRecord(index, false);
}

class DdfRecordFileTest : public ::testing::Test {
 protected:
  fs::path dir_ = picora::test::MakeTempDir("ddf-record");
  // Built from dir_, so it has to stay declared after it: members are initialized in order of
  // declaration.
  fs::path path_ = dir_ / "ImageDB.ddf";
  void TearDown() override { fs::remove_all(dir_); }

  // A file of `n` records of growing lengths, closed.
  void MakeFile(int n, int entriesPerChunk = 200) {
    DdfRecordFile file;
    file.SetSignature(kDdfSignature);
    file.SetEntriesPerChunk(entriesPerChunk);
    ASSERT_EQ(file.Create(path_.string(), 256), 0) << file.ErrorText();
    // Record i must land in slot i with 10 + i bytes; the tests below work out lengths and file
    // offsets from this.
    for (int i = 0; i < n; ++i) ASSERT_EQ(Add(file, i, 10 + i), i) << file.ErrorText();
    ASSERT_EQ(file.Close(), 0);
  }
};

// Slots 0 to 199 and 200 to 399 fill two chunks and record 400 sits alone in the third. The
// indices read below include both sides of each boundary.
TEST_F(DdfRecordFileTest, RecordsAcrossChunksReadBackAfterReopen) {
  MakeFile(401);  // three chunks of 200 slots
  DdfRecordFile file;
  file.SetSignature(kDdfSignature);
  ASSERT_EQ(file.Open(path_.string(), 3), 0) << file.ErrorText();
  EXPECT_EQ(file.EntryCount(), 401);
  // Out of order, so the chunk chain is walked again from its start.
  for (int i : {400, 0, 199, 200, 201, 57, 399, 1}) ExpectRecord(file, i, i, 10 + i);
  const uint8_t* data = nullptr;
  int type = 0;
  int length = 0;
  // 401 equals the count, so it is the first index past the last record. It and -1 must give an
  // error code.
  EXPECT_EQ(file.ReadRecord(401, &data, &type, &length), DdfRecordFile::kIoError);
  EXPECT_EQ(file.ReadRecord(-1, &data, &type, &length), DdfRecordFile::kIoError);
}

TEST_F(DdfRecordFileTest, SecondChunkLiesAtTheEndOffsetBeforeItsRecord) {
  MakeFile(3, 2);
  const auto bytes = ReadBytes(path_);
  // The file header takes 260 bytes and the user header 256, so the first chunk starts at 516.
  const size_t firstChunk = 260 + 256;
  // A chunk is 16 bytes plus 20 per slot, and a record takes 32 bytes beyond its payload. Records
  // 0 and 1 fill the first chunk, so the second starts at 516 + 16 + 40 + 42 + 43 = 657.
  const size_t secondChunk = firstChunk + 16 + 2 * 20 + (32 + 10) + (32 + 11);
  auto at = [&](size_t o) {
    return static_cast<int32_t>(bytes[o] | bytes[o + 1] << 8 | bytes[o + 2] << 16 |
                                bytes[o + 3] << 24);
  };
  EXPECT_EQ(at(firstChunk + 12), static_cast<int32_t>(secondChunk));             // next chunk
  EXPECT_EQ(at(secondChunk), 2);                                                 // its slots
  EXPECT_EQ(at(secondChunk + 4), 2);                                             // first slot
  EXPECT_EQ(at(secondChunk + 8), 2);                                             // last in use
  // Record 2 starts right behind its chunk at 657 + 56 = 713 and takes 32 + 12 bytes, so the file
  // ends at 757.
  EXPECT_EQ(at(secondChunk + 16), static_cast<int32_t>(secondChunk + 16 + 40));  // record 2
  EXPECT_EQ(at(24), static_cast<int32_t>(bytes.size()));                         // end offset
}

TEST_F(DdfRecordFileTest, FreedRecordsGoToTheFreeListAndAreReused) {
  DdfRecordFile file;
  file.SetSignature(kDdfSignature);
  ASSERT_EQ(file.Create(path_.string(), 256), 0);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Add(file, i, 100), i);
  EXPECT_EQ(file.FreeRecord(4), 0);  // the last index shrinks the count
  EXPECT_EQ(file.EntryCount(), 4);
  EXPECT_EQ(file.FreeListHead(), -1);
  // Freeing inside the range keeps the count and puts the slot at the head of the list, so after 1
  // and 2 the list runs 2 -> 1.
  EXPECT_EQ(file.FreeRecord(1), 0);
  EXPECT_EQ(file.FreeRecord(2), 0);
  EXPECT_EQ(file.FreeListHead(), 2);
  // Both an already free slot and an index past the count are refused, so a slot cannot enter the
  // list twice.
  EXPECT_EQ(file.FreeRecord(2), DdfRecordFile::kNoRecord);
  EXPECT_EQ(file.FreeRecord(9), DdfRecordFile::kNoRecord);
  EXPECT_EQ(Add(file, 50, 150), 4);  // fits no free room: appended
  EXPECT_EQ(Add(file, 51, 60), 2);   // the head of the list first
  // Slot 2 has left the list although only 60 of its 100 bytes are used, so this record gets slot
  // 1. The list is then empty, and even a single byte is appended as record 5.
  EXPECT_EQ(Add(file, 52, 100), 1);
  EXPECT_EQ(file.FreeListHead(), -1);
  EXPECT_EQ(Add(file, 53, 1), 5);
  ASSERT_EQ(file.Close(), 0);

  // The same object is opened again, so the reused slots are now checked from what was written to
  // disk.
  ASSERT_EQ(file.Open(path_.string(), 3), 0);
  ExpectRecord(file, 0, 0, 100);
  ExpectRecord(file, 1, 52, 100);
  ExpectRecord(file, 2, 51, 60);
  ExpectRecord(file, 3, 3, 100);
  ExpectRecord(file, 4, 50, 150);
  ExpectRecord(file, 5, 53, 1);
}

TEST_F(DdfRecordFileTest, UseCountsKeepRecordsCachedAndWriteBackReachesTheFile) {
  MakeFile(3);
  DdfRecordFile file;
  file.SetSignature(kDdfSignature);
  ASSERT_EQ(file.Open(path_.string(), 2), 0);
  const uint8_t* data = nullptr;
  int type = 0;
  int length = 0;
  ASSERT_EQ(file.ReadRecord(1, &data, &type, &length), 0);
  // A second read of a held record adds a use, so two releases are needed to bring the count back
  // to 0.
  ASSERT_EQ(file.ReadRecord(1, &data, &type, &length), 0);
  EXPECT_EQ(file.UseCount(1), 2);
  file.ReleaseRecord(1, false);
  EXPECT_EQ(file.UseCount(1), 1);
  // The read hands out a const pointer, and the cast changes the held bytes in place. Byte 0 was
  // 31 (0x1F), so finding 0xEE after the reopen proves that the change was written.
  const_cast<uint8_t*>(data)[0] = 0xEE;
  // Called while one use is still held, before the last release.
  file.WriteBack(1);
  file.ReleaseRecord(1, false);
  EXPECT_EQ(file.UseCount(1), 0);  // released, still cached under the budget
  ASSERT_EQ(file.Close(), 0);
  ASSERT_EQ(file.Open(path_.string(), 3), 0);
  ASSERT_EQ(file.ReadRecord(1, &data, &type, &length), 0);
  EXPECT_EQ(data[0], 0xEE);
}

// Nine tenths of 2729 buckets is 2456.1, so holding 2458 records must push the cache to its next
// size.
TEST_F(DdfRecordFileTest, CacheGrowsPastNineTenthsOfItsBuckets) {
  MakeFile(2460);
  DdfRecordFile file;
  file.SetSignature(kDdfSignature);
  ASSERT_EQ(file.Open(path_.string(), 3), 0);
  EXPECT_EQ(file.CacheBuckets(), 2729u);
  const uint8_t* data = nullptr;
  int type = 0;
  int length = 0;
  // None of these reads is released, so the records stay in use and the cache has to grow to keep
  // them.
  for (int i = 0; i < 2458; ++i) ASSERT_EQ(file.ReadRecord(i, &data, &type, &length), 0);
  EXPECT_EQ(file.CacheBuckets(), 5471u);
  // Records cached before the growth must still be found with their bytes intact.
  for (int i : {0, 1, 1361, 2457}) ExpectRecord(file, i, i, 10 + i);
}

TEST_F(DdfRecordFileTest, ReadOnlyOpenRefusesWritesAndLeavesTheFileAsItWas) {
  MakeFile(5);
  const auto before = ReadBytes(path_);
  DdfRecordFile file;
  file.SetSignature(kDdfSignature);
  ASSERT_EQ(file.Open(path_.string(), 3), 0);
  uint8_t* user = nullptr;
  int size = 0;
  ASSERT_EQ(file.GetUserHeader(&user, &size), 0);
  ASSERT_EQ(size, 256);
  // The change is made in memory only; neither Flush nor Close may carry it to the file, which the
  // byte comparison at the end shows.
  user[0] = 0x55;
  EXPECT_EQ(Add(file, 9, 10), DdfRecordFile::kReadOnly);
  EXPECT_EQ(file.FreeRecord(0), DdfRecordFile::kReadOnly);
  // Reading must still work after the refused add and free.
  ExpectRecord(file, 3, 3, 13);
  file.Flush();
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(ReadBytes(path_), before);
}

// The file carries kDdfSignature while this object keeps its default. Mode 3 refuses the mismatch
// and mode 1 opens the same file.
TEST_F(DdfRecordFileTest, SignatureIsCheckedOnlyWhenAsked) {
  MakeFile(2);
  DdfRecordFile file;  // expects its default signature
  EXPECT_EQ(file.Open(path_.string(), 3), DdfRecordFile::kBadSignature);
  EXPECT_EQ(file.Open(path_.string(), 1), 0);
  ExpectRecord(file, 1, 1, 11);
  // The object still has the good file open here, and a failed open must report its own code all
  // the same.
  EXPECT_EQ(file.Open((dir_ / "missing.ddf").string(), 1), DdfRecordFile::kCannotOpen);
  // Neither a folder nor a FIFO (which would block a plain open) is taken for the file.
  EXPECT_EQ(file.Open(dir_.string(), 1), DdfRecordFile::kCannotOpen);
  const fs::path fifo = dir_ / "fifo.ddf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(file.Open(fifo.string(), 1), DdfRecordFile::kCannotOpen);
}

// Hand-made damage, each at one place of a good file of 3 records in chunks of 2 slots.
TEST_F(DdfRecordFileTest, DamagedFilesGiveTheirCodes) {
  MakeFile(3, 2);
  const auto good = ReadBytes(path_);
  // With records of 10, 11 and 12 bytes in chunks of two slots, chunk1 is 516, record0 is 572 and
  // chunk2 is 657.
  const size_t chunk1 = 260 + 256;
  const size_t record0 = chunk1 + 16 + 40;
  const size_t chunk2 = record0 + 42 + 43;
  // Each row overwrites integers at byte offsets and names the expected codes. Damage to the
  // header, the first chunk's own fields or record 0 is refused by Open. Damage to record 1 or to
  // the chain behind the first chunk passes Open and shows only when that record is read, so those
  // rows expect 0 and then a read code. In a slot, offset 0 holds the record's position and offset
  // 8 its length, where 0 marks it free: chunk1 + 44 is the length in slot 1 (16 + 20 + 8).
  struct Case {
    const char* what;
    size_t cut;  // 0: keep the whole file
    std::vector<std::pair<size_t, int32_t>> ints;
    int mode;
    int openCode;
    int readIndex;  // -1: none
    int readCode;
  } cases[] = {
      {"bad signature", 0, {{0, 0x12345678}}, 3, DdfRecordFile::kBadSignature, -1, 0},
      {"cut header", 100, {}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"cut user header", 300, {}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"user header past the end", 0, {{28, 0x7FFFFF00}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"negative user header", 0, {{28, -5}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"user header elsewhere", 0, {{32, 300}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"huge count", 0, {{8, 0x7FFFFFFF}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"end offset past the end", 0, {{24, 0x7FFFFFFF}}, 2, DdfRecordFile::kDamaged, -1, 0},
      {"chunk of no slots", 0, {{chunk1, 0}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"chunk of huge slots", 0, {{chunk1, 0x40000000}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"first chunk not at 0", 0, {{chunk1 + 4, 5}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"last in use past slots", 0, {{chunk1 + 8, 9}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"record 0 past the end", 0, {{chunk1 + 16, 0x7FFFFF00}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"record 0 longer than room", 0, {{chunk1 + 24, 500}}, 3, DdfRecordFile::kDamaged, -1, 0},
      {"next chunk past the end", 0, {{chunk1 + 12, 0x7FFFFF00}}, 3, 0, 2, DdfRecordFile::kDamaged},
      {"next chunk inside the header", 0, {{chunk1 + 12, 20}}, 3, 0, 2, DdfRecordFile::kDamaged},
      {"chunk chain loops",
       0,
       {{chunk1 + 12, static_cast<int32_t>(chunk1)}, {chunk1 + 8, 1}},
       3,
       0,
       2,
       DdfRecordFile::kDamaged},
      {"chain ends early", 0, {{chunk1 + 12, 0}}, 3, 0, 2, DdfRecordFile::kIoError},
      {"chunks out of order",
       0,
       {{chunk2 + 4, 5}, {chunk2 + 8, 5}},
       3,
       0,
       2,
       DdfRecordFile::kDamaged},
      {"record past the end", 0, {{chunk1 + 36, 0x7FFFFFF0}}, 3, 0, 1, DdfRecordFile::kDamaged},
      {"negative record length", 0, {{chunk1 + 44, -8}}, 3, 0, 1, DdfRecordFile::kDamaged},
      {"free record", 0, {{chunk1 + 44, 0}}, 3, 0, 1, DdfRecordFile::kNoRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto bytes = good;
    // The cut comes before the integers, so a row using both would need offsets inside the
    // shortened file, as PutInt does not check them.
    if (c.cut) bytes.resize(c.cut);
    for (const auto& [at, value] : c.ints) PutInt(bytes, at, value);
    WriteBytes(path_, bytes);
    // A new object for each row keeps cached records and error text from one row out of the next.
    DdfRecordFile file;
    file.SetSignature(kDdfSignature);
    EXPECT_EQ(file.Open(path_.string(), c.mode), c.openCode) << file.ErrorText();
    // A refused file has nothing to read, so those rows carry -1 as their read index.
    if (c.openCode != 0) continue;
    if (c.readIndex >= 0) {
      const uint8_t* data = nullptr;
      int type = 0;
      int length = 0;
      EXPECT_EQ(file.ReadRecord(c.readIndex, &data, &type, &length), c.readCode);
      EXPECT_FALSE(file.ErrorText().empty());
    }
  }
}

// A free list whose links loop, met by the writer looking for room.
TEST_F(DdfRecordFileTest, LoopingFreeListIsRefusedByTheWriter) {
  DdfRecordFile file;
  file.SetSignature(kDdfSignature);
  ASSERT_EQ(file.Create(path_.string(), 256), 0);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Add(file, i, 20), i);
  ASSERT_EQ(file.FreeRecord(1), 0);
  ASSERT_EQ(file.FreeRecord(2), 0);  // list: 2 -> 1
  ASSERT_EQ(file.Close(), 0);
  auto bytes = ReadBytes(path_);
  // Slot 1 lies behind the 16 byte chunk header and slot 0, at 516 + 16 + 20 = 552. Its link to
  // the next free slot is 12 bytes in, at 564.
  const size_t slot1 = 260 + 256 + 16 + 20;
  PutInt(bytes, slot1 + 12, 2);  // 1 -> 2 again
  WriteBytes(path_, bytes);
  // Opening succeeds because the loop is met only when the list is walked.
  ASSERT_EQ(file.Open(path_.string(), 2), 0);
  // 500 bytes fit neither freed room of 20, so the search has to follow the links 2 -> 1 -> 2 and
  // must notice the loop. A record of 20 bytes or less would take slot 2 at once and never reach
  // it.
  EXPECT_EQ(Add(file, 9, 500), DdfRecordFile::kDamaged);
}

}  // namespace
