// The catalog session's stored thumbnails on a real catalog: the small thumbnail fitted to
// the cell, the bytes as an outside tool reads them, reading back through the decoder
// plug-ins, deleting, rebuilding the small one, and packed bitmaps from the catalog that lie
// about their size.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog_hub.h"
#include "imaging/dib.h"
#include "item_fixture.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/thumbnail_cache.h"

namespace {

namespace fs = std::filesystem;
using namespace catalog;

// Releases a holder at the end of a test.
struct Held {
  imaging::SharedDib* dib = nullptr;
  // Gives up one reference when the scope ends, including when an ASSERT leaves the test early. A
  // null pointer means that nothing was received.
  ~Held() {
    if (dib) dib->Release();
  }
  // Hands out the pointer itself, so a call that fills it passes its reference to this struct.
  // Nothing is released here first: a test that reuses a filled Held has to release it and set it
  // to null.
  imaging::SharedDib*& out() { return dib; }
};

// A 24-bit picture with a gradient, so that the encoders have something to compress.
imaging::SharedDib* Picture(int width, int height) {
  // The result is a new holder that the caller must release, which the tests do by putting it
  // straight into a Held.
  imaging::Dib dib;
  dib.Create(width, height, 24);
  // One ramp runs along x in bits 16 to 23 and one along y in bits 8 to 15, with the low byte
  // fixed at 0x40. A picture read back flipped or cut would therefore show different colours in
  // its corners.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      dib.SetPixel24(x, y, DWORD((x * 255 / width) << 16 | (y * 255 / height) << 8 | 0x40));
  return new imaging::SharedDib(dib);
}

// What ImageMagick's identify says of bytes: "format width height quality".
std::string Identify(const std::string& bytes) {
  // The tool is given a path, so the bytes go to a file in a fresh folder first.
  const fs::path file = picora::test::MakeTempDir("identify") / "thumb";
  picora::test::WriteFile(file, bytes);
  const std::string command = "identify -format '%m %w %h %Q' '" + file.string() + "' 2>/dev/null";
  std::string out;
  // Error output is discarded and a pipe that fails to open leaves the result empty, so a missing
  // tool or unreadable bytes show up as a failed comparison with the expected text.
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
    ::pclose(pipe);
  }
  return out;
}

// Records what the window's cache is given.
struct RecordingCache : CThumbnailCache {
  // Reports a miss for each lookup, so no picture in these tests can come from the cache.
  bool GetThumbnail(const std::shared_ptr<CDirEntry>&, imaging::SharedDib&, int, int) override {
    return false;
  }
  // Notes the size at the time of the call, so the picture need not outlive it.
  bool Put(const std::shared_ptr<CDirEntry>& item, const imaging::SharedDib& dib, int value,
           int) override {
    puts.push_back({item.get(), dib.dib.GetWidth(), dib.dib.GetHeight(), value});
    return true;
  }
  void Remove(const std::shared_ptr<CDirEntry>&) override {}
  struct Entry {
    // Held without ownership and meant for comparing identity; the test keeps the item itself
    // alive.
    CDirEntry* item;
    int width, height, value;
  };
  std::vector<Entry> puts;
};

struct ThumbnailHub : model_test::CatalogHub {
  using CatalogHub::CatalogHub;
  // Puts the recording cache in place of the hub's own, so that what the session hands to the
  // cache can be checked through hub->cache.
  CThumbnailCache* GetThumbnailCache() override { return &cache; }
  RecordingCache cache;
};

struct SessionThumbnails : model_test::CatalogHubTest<ThumbnailHub> {
  // Uses the plug-in suite's setup and teardown for the whole suite, because stored thumbnails are
  // read back through decoder plug-ins.
  static void SetUpTestSuite() { model_test::PlugInSuite::SetUpTestSuite(); }
  static void TearDownTestSuite() { model_test::PlugInSuite::TearDownTestSuite(); }
  void SetUp() override {
    CatalogHubTest::SetUp();
    // The line has the layout of Linux's mountinfo: an ext4 file system from /dev/sda2, device
    // 8:2, mounted at the root, so the test folder lies on a known volume.
    Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
    fs::create_directories(t / "photos");
  }
  CDatabaseSession& session() { return hub->session; }
  // The item of a new file in the catalogued folder, with its asset made.
  DirEntryRefCountPtr Catalogued(const std::string& name, std::int64_t& assetId) {
    const fs::path file = t / "photos" / name;
    // The file is written before the lookup, so that the item stands for a picture that exists on
    // disk.
    model_test::WritePicture(file, 8, 8);
    DirEntryRefCountPtr item = hub->LookupItem(file.string());
    // A failed lookup gives asset 0, so the one check below catches both a missing item and a
    // missing asset. That check does not stop the test, and the item returned may then be null.
    assetId = item ? item->GetAssetId(2) : 0;
    EXPECT_GT(assetId, 0) << name;
    return item;
  }
  // Expects the record to exist and reports a failure if it does not, though it still returns the
  // record. Where absence is a legitimate answer, use Has instead.
  CDBThumbnailRec Stored(std::int64_t assetId, int definition) {
    CDBThumbnailRec record;
    EXPECT_EQ(DBGetThumbnailInfo(session().GetHandle(), definition, assetId, &record), kClientOk)
        << "definition " << definition;
    return record;
  }
  bool Has(std::int64_t assetId, int definition) {
    CDBThumbnailRec record;
    return DBGetThumbnailInfo(session().GetHandle(), definition, assetId, &record) == kClientOk;
  }
};

// ---------------------------------------------------------------- fitting

TEST(SmallThumbnailFit, LongerSideFillsTheCellAndNoSideIsZero) {
  struct Case {
    int width, height, newWidth, newHeight;
  };
  const Case cases[] = {
      {300, 400, 56, 75},   // portrait: 300 / 400 x 75 = 56.25
      {400, 300, 100, 75},  // landscape
      {60, 40, 60, 40},     // smaller than the cell on both sides: unchanged
      {100, 75, 100, 75},   // the cell's own size
      {1, 1000, 1, 75},     // 1 / 1000 x 75 truncates to 0: at least 1
      {1000, 1, 100, 1},   {640, 480, 100, 75},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    // The last two cases by numbers: 640 x 480 has the cell's own 4:3 shape and fills it exactly,
    // while 1000 x 1 is scaled by 100 / 1000, which makes its height 0.1 and has to be raised to
    // 1.
    CDatabaseSession::FitSmallThumbnail(c.width, c.height, 100, 75, w, h);
    EXPECT_EQ(w, c.newWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.newHeight) << c.width << "x" << c.height;
  }
}

// ---------------------------------------------------------------- storing and reading

TEST_F(SessionThumbnails, BothDefinitionsAreJpegQuality90AndTheSmallOneFitsTheCell) {
  struct Case {
    int width, height, smallWidth, smallHeight;
  };
  const Case cases[] = {
      {300, 400, 56, 75},
      {400, 300, 100, 75},
      {1, 1000, 1, 75},
      {60, 40, 60, 40},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::int64_t assetId = 0;
    // A new file for each case gives it an asset of its own, so a thumbnail left by an earlier
    // case cannot satisfy a later check.
    Catalogued("p" + std::to_string(n++) + ".jpg", assetId);
    Held large{Picture(c.width, c.height)};
    Held small;
    ASSERT_TRUE(session().StoreThumbnails(assetId, large.dib, small.out()));
    ASSERT_NE(small.dib, nullptr);
    const std::string size = std::to_string(c.width) + " " + std::to_string(c.height);
    // Definition 1 keeps the size of the picture passed in, while definition 2 has the size fitted
    // to the cell.
    EXPECT_EQ(Identify(Stored(assetId, 1).GetData()), "JPEG " + size + " 90");
    EXPECT_EQ(Identify(Stored(assetId, 2).GetData()),
              "JPEG " + std::to_string(c.smallWidth) + " " + std::to_string(c.smallHeight) + " 90")
        << size;
    const CDBThumbnailRec smallRecord = Stored(assetId, 2);
    EXPECT_EQ(smallRecord.width, c.smallWidth) << size;
    EXPECT_EQ(smallRecord.height, c.smallHeight) << size;
    // The record carries the mark of thumbnails made of upright pages, not the JPEG quality.
    EXPECT_EQ(smallRecord.quality, CDatabaseSession::kStoredThumbnailMark);
    EXPECT_EQ(small.dib->dib.GetWidth(), smallRecord.width) << "the caller gets the small one";
  }
}

TEST_F(SessionThumbnails, ReadBackByAssetAndByFolderAndName) {
  std::int64_t assetId = 0;
  DirEntryRefCountPtr item = Catalogued("read.jpg", assetId);
  Held large{Picture(300, 400)}, small;
  ASSERT_TRUE(session().StoreThumbnails(assetId, large.dib, small.out()));

  Held byAsset, smallByAsset, byName;
  ASSERT_TRUE(session().GetThumbnail(assetId, byAsset.out(), false));
  EXPECT_EQ(byAsset.dib->dib.GetWidth(), 300);
  EXPECT_EQ(byAsset.dib->dib.GetHeight(), 400);
  ASSERT_TRUE(session().GetThumbnail(assetId, smallByAsset.out(), true));
  EXPECT_EQ(smallByAsset.dib->dib.GetWidth(), 56);
  // The colours survive the round trip within JPEG's loss.
  BYTE bgr[3];
  // The far corner is the brightest point of both ramps: 299 * 255 / 300 and 399 * 255 / 400 both
  // truncate to 254. A mirrored picture would give a value near 0 in one of the channels. The
  // bytes come in blue, green, red order, so index 2 holds the x ramp.
  byAsset.dib->dib.GetPixelColor(299, 399, bgr);
  EXPECT_NEAR(bgr[2], 254, 12);
  EXPECT_NEAR(bgr[1], 254, 12);

  const std::int64_t folderId = item->GetFolderId();
  ASSERT_GT(folderId, 0);
  // The name is the bare file name, since the folder id already stands for the rest of the path.
  ASSERT_TRUE(session().GetThumbnailByFolder(folderId, "read.jpg", byName.out(), false));
  EXPECT_EQ(byName.dib->dib.GetWidth(), 300);
  // The items' names for the same reads.
  Held viaItemName;
  EXPECT_TRUE(session().ReadStoredThumbnail(assetId, viaItemName.out(), 2));
  EXPECT_EQ(viaItemName.dib->dib.GetWidth(), 56);

  // Nothing is found for asset 0 or an asset without thumbnails, nor by folder 0, no name
  // or another name.
  for (const std::int64_t id : {std::int64_t(0), assetId + 1000}) {
    // A fresh holder for each lookup shows that a failed read leaves the pointer null, so a caller
    // has nothing to release.
    Held out;
    EXPECT_FALSE(session().GetThumbnail(id, out.out(), false)) << id;
    EXPECT_EQ(out.dib, nullptr) << id;
  }
  // Each pair spoils one half of the key and keeps the other half valid, so a lookup that ignored
  // either half would wrongly find the picture.
  const std::pair<std::int64_t, const char*> names[] = {
      {0, "read.jpg"}, {folderId, ""}, {folderId, "other.jpg"}};
  for (const auto& [folder, name] : names) {
    Held out;
    EXPECT_FALSE(session().GetThumbnailByFolder(folder, name, out.out(), false)) << name;
    EXPECT_EQ(out.dib, nullptr) << name;
  }
}

TEST_F(SessionThumbnails, NothingIsStoredWithoutAPictureOrWhenTheCatalogRefusesTheWrite) {
  std::int64_t assetId = 0;
  Catalogued("refused.jpg", assetId);
  // This holder exists but its bitmap has no pixels, which is a different case from the null
  // holder passed first.
  Held empty{new imaging::SharedDib(imaging::Dib())}, small;
  EXPECT_FALSE(session().StoreThumbnails(assetId, nullptr, small.out()));
  EXPECT_FALSE(session().StoreThumbnails(assetId, empty.dib, small.out())) << "nothing to encode";
  EXPECT_FALSE(session().StoreThumbnails(0, empty.dib, small.out()));
  EXPECT_EQ(small.dib, nullptr);
  EXPECT_FALSE(Has(assetId, 1));
  EXPECT_FALSE(Has(assetId, 2));

  // A session whose catalog cannot be written: a failure, not a stored thumbnail.
  Held large{Picture(40, 30)};
  // The catalog path names a folder that was not created, so encoding can succeed and the failure
  // comes from the write.
  CDatabaseSession gone(nullptr, nullptr, (t / "no-catalog").string() + "/", nullptr, false);
  EXPECT_FALSE(gone.StoreThumbnails(assetId, large.dib, small.out()));
  EXPECT_EQ(small.dib, nullptr) << "no picture for a thumbnail that was not stored";
  // The failing path has to drop any reference it took. At 40 x 30 the picture is already smaller
  // than the cell and needs no scaling.
  EXPECT_EQ(large.dib->count.load(), 1) << "no reference kept";
}

TEST_F(SessionThumbnails, DeletingRemovesWhatIsThereAndOnlyThat) {
  std::int64_t onlyLarge = 0, both = 0, untouched = 0;
  Catalogued("large-only.jpg", onlyLarge);
  Catalogued("both.jpg", both);
  Catalogued("untouched.jpg", untouched);
  Held picture{Picture(40, 30)}, small;
  for (std::int64_t id : {both, untouched}) {
    ASSERT_TRUE(session().StoreThumbnails(id, picture.dib, small.out()));
    // The same Held receives a picture on both passes, so the first one is released by hand.
    // Setting it to null keeps the destructor from releasing it a second time.
    small.dib->Release();
    small.dib = nullptr;
  }
  // Definition 1 alone, as another program may have left it.
  CDBThumbnailRec record = Stored(both, 1);
  // The record read for one asset becomes a record for another: with its id zeroed it no longer
  // names the row it was read from, while the picture bytes and size stay as they were.
  record.id = 0;
  record.assetId = onlyLarge;
  ASSERT_EQ(DBSetThumbnailInfo(session().GetHandle(), &record), kClientOk);
  ASSERT_FALSE(Has(onlyLarge, 2));

  EXPECT_TRUE(session().DeleteThumbnails(onlyLarge));
  EXPECT_FALSE(Has(onlyLarge, 1));
  EXPECT_TRUE(session().DeleteStoredThumbnails(both)) << "the items' name for it";
  EXPECT_FALSE(Has(both, 1));
  EXPECT_FALSE(Has(both, 2));
  EXPECT_TRUE(Has(untouched, 1) && Has(untouched, 2)) << "another asset's thumbnails stay";
  // Deleting can be repeated: an asset with no thumbnails left is a success, whereas asset 0 is
  // refused because it names no asset.
  EXPECT_TRUE(session().DeleteThumbnails(onlyLarge)) << "nothing left counts as done";
  EXPECT_FALSE(session().DeleteThumbnails(0));
}

TEST_F(SessionThumbnails, RebuildingTheSmallOneFromTheLargeOneFeedsTheCache) {
  std::int64_t assetId = 0;
  DirEntryRefCountPtr item = Catalogued("rebuild.jpg", assetId);
  Held large{Picture(300, 400)}, small;
  ASSERT_TRUE(session().StoreThumbnails(assetId, large.dib, small.out()));
  const CDBThumbnailRec old = Stored(assetId, 2);
  // The row is removed through the catalog's own call and by its record id, which leaves the large
  // thumbnail as the source for the rebuild.
  ASSERT_EQ(DBDeleteThumbnail(session().GetHandle(), 2, old.id), kClientOk);

  ASSERT_TRUE(session().RebuildSmallThumbnail(item));
  EXPECT_EQ(Identify(Stored(assetId, 2).GetData()), "JPEG 56 75 90");
  // One entry after both a store and a rebuild shows that the rebuild feeds the cache, while
  // StoreThumbnails leaves the small picture to its caller.
  ASSERT_EQ(hub->cache.puts.size(), 1u);
  EXPECT_EQ(hub->cache.puts[0].item, item.get());
  EXPECT_EQ(hub->cache.puts[0].width, 56);
  EXPECT_EQ(hub->cache.puts[0].height, 75);
  EXPECT_EQ(hub->cache.puts[0].value, 1);

  // Nothing to rebuild from: no large thumbnail, or no asset at all.
  std::int64_t bare = 0;
  DirEntryRefCountPtr without = Catalogued("bare.jpg", bare);
  EXPECT_FALSE(session().RebuildSmallThumbnail(without));
  EXPECT_FALSE(Has(bare, 2));
  EXPECT_FALSE(session().RebuildSmallThumbnail(nullptr));
  // The count is unchanged, so the failed rebuilds passed nothing to the cache.
  EXPECT_EQ(hub->cache.puts.size(), 1u);
}

// ---------------------------------------------------------------- encodings

// Counts the decoder lookups the session makes.
struct CountingSession : CDatabaseSession {
  // Encoding and decoding need no catalog, so the session is built without one.
  CountingSession() : CDatabaseSession(nullptr, nullptr, "", nullptr, false) {}
  // Counts the request and then passes it on, so the real decoder still does the work.
  plugins::ID_PlugIn* FindThumbnailDecoder(std::uint32_t formatId) override {
    ++lookups;
    lastFormat = formatId;
    return CDatabaseSession::FindThumbnailDecoder(formatId);
  }
  int lookups = 0;
  std::uint32_t lastFormat = 0;
};

// Needs the plug-ins but no hub or catalog, so it derives from the plug-in suite directly.
struct Encodings : model_test::PlugInSuite {};

TEST_F(Encodings, EachEncodingReadsBackThroughItsDecoder) {
  struct Case {
    int encoding;
    const char* identified;  // null: no file format of its own
    std::uint32_t decoder;   // 0: no decoder is asked
  };
  // For JPEG the encoding number is the quality itself, as the 90 and 50 cases show. The PNG text
  // stops after the size, and since only that many characters are compared, the quality reported
  // for PNG does not matter.
  const Case cases[] = {
      {CDatabaseSession::kPngEncoding, "PNG 30 20 ", CDatabaseSession::kPngFormatId},
      {90, "JPEG 30 20 90", CDatabaseSession::kJpegFormatId},
      {50, "JPEG 30 20 50", CDatabaseSession::kJpegFormatId},
      {CDatabaseSession::kPackedDibEncoding, nullptr, 0},
  };
  Held picture{Picture(30, 20)};
  for (const Case& c : cases) {
    // A new session for each case starts the counters at 0, so the lookups checked below belong to
    // this case alone.
    CountingSession session;
    std::string bytes;
    ASSERT_TRUE(session.EncodeThumbnail(picture.dib, bytes, c.encoding)) << c.encoding;
    if (c.identified) {
      EXPECT_EQ(Identify(bytes).substr(0, std::strlen(c.identified)), c.identified);
    }
    Held back;
    ASSERT_TRUE(session.DecodeThumbnail(bytes.data(), bytes.size(), back.out(), c.encoding))
        << c.encoding;
    EXPECT_EQ(back.dib->dib.GetWidth(), 30);
    EXPECT_EQ(back.dib->dib.GetHeight(), 20);
    EXPECT_EQ(session.lookups, c.decoder ? 1 : 0);
    EXPECT_EQ(session.lastFormat, c.decoder);
  }
  // The packed form is the header, no colour table and the padded rows.
  CountingSession session;
  std::string packed;
  ASSERT_TRUE(session.EncodeThumbnail(picture.dib, packed, 0));
  // A row of 30 pixels takes 90 bytes and is padded to a multiple of four, 92. With 20 rows and
  // the 40-byte header that makes 1880 bytes.
  EXPECT_EQ(packed.size(), 40u + 20u * 92u);
}

TEST_F(Encodings, NothingToEncodeOrDecodeIsAFailureWithoutADecoder) {
  CountingSession session;
  std::string bytes = "old";
  EXPECT_FALSE(session.EncodeThumbnail(nullptr, bytes, 90));
  // The output is cleared even on failure, so a caller that ignores the result cannot store the
  // bytes of an earlier picture.
  EXPECT_TRUE(bytes.empty());
  Held empty{new imaging::SharedDib(imaging::Dib())};
  for (int encoding : {90, -1, 0})
    EXPECT_FALSE(session.EncodeThumbnail(empty.dib, bytes, encoding));

  const char some[] = "\xff\xd8\xff";
  for (int encoding : {90, -1, 0}) {
    Held out;
    // Length and pointer are spoiled one at a time, so each needs its own check, and both checks
    // must come before a decoder is looked up.
    EXPECT_FALSE(session.DecodeThumbnail(some, 0, out.out(), encoding)) << "length 0";
    EXPECT_FALSE(session.DecodeThumbnail(nullptr, 3, out.out(), encoding)) << "no bytes";
    EXPECT_EQ(out.dib, nullptr);
  }
  EXPECT_EQ(session.lookups, 0) << "no decoder for no bytes";
  // Bytes that are no JPEG: the decoder is asked and refuses.
  Held out;
  EXPECT_FALSE(session.DecodeThumbnail(some, 3, out.out(), 90));
  EXPECT_EQ(out.dib, nullptr);
  EXPECT_EQ(session.lookups, 1);
}

// A packed bitmap of the given header fields followed by `extra` bytes of rows.
std::string Packed(LONG width, LONG height, WORD bitCount, DWORD colorsUsed, DWORD headerSize,
                   std::size_t extra) {
  // Zeroed first, so the fields not set below are 0; for the compression field that means plain
  // uncompressed rows.
  imaging::BITMAPINFOHEADER header{};
  header.biSize = headerSize;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = bitCount;
  header.biClrUsed = colorsUsed;
  // The full header structure is copied whatever headerSize claims, so a case can state a size
  // that disagrees with the bytes present.
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  // The same filler serves for the colour table and the rows, as the cases test sizes and not
  // colours.
  bytes.append(extra, '\x7f');
  return bytes;
}

TEST_F(Encodings, PackedBitmapsThatClaimMoreThanTheirBytesAreRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  };
  // At 24 bits a row of 4 pixels is exactly 12 bytes, so two rows need 24 and 23 are refused. At 8
  // bits a colour count of 0 means the full table of 256 entries, 1024 bytes, followed by rows of
  // 2 pixels padded to 4. The huge values need arithmetic wider than 32 bits: 0x7fffffff pixels at
  // 24 bits are over 51 thousand million bits. The most negative height has no positive
  // counterpart in 32 bits, so it cannot simply be negated as the -2 of the top-down case can.
  const Case cases[] = {
      {"whole: 4 x 2 at 24 bits", Packed(4, 2, 24, 0, 40, 2 * 12), true},
      {"top-down rows", Packed(4, -2, 24, 0, 40, 2 * 12), true},
      {"8 bits with its table", Packed(2, 2, 8, 0, 40, 256 * 4 + 2 * 4), true},
      {"one row byte short", Packed(4, 2, 24, 0, 40, 2 * 12 - 1), false},
      {"table missing", Packed(2, 2, 8, 0, 40, 2 * 4), false},
      {"table count beyond the bytes", Packed(2, 2, 8, 0x7fffffff, 40, 64), false},
      {"huge width", Packed(0x7fffffff, 1, 24, 0, 40, 64), false},
      {"huge height", Packed(1, 0x7fffffff, 24, 0, 40, 64), false},
      {"most negative height", Packed(1, LONG(0x80000000), 24, 0, 40, 64), false},
      {"zero width", Packed(0, 2, 24, 0, 40, 64), false},
      {"odd bit count", Packed(4, 2, 7, 0, 40, 64), false},
      {"header size too small", Packed(4, 2, 24, 0, 12, 2 * 12), false},
      {"header size past the bytes", Packed(4, 2, 24, 0, 0xffffffff, 2 * 12), false},
      {"header cut short", Packed(4, 2, 24, 0, 40, 0).substr(0, 39), false},
  };
  CountingSession session;
  for (const Case& c : cases) {
    Held out;
    EXPECT_EQ(session.DecodeThumbnail(c.bytes.data(), c.bytes.size(), out.out(), 0), c.accepted)
        << c.what;
    // The holder is filled exactly when the call succeeds, so a refused bitmap leaves the caller
    // nothing to release.
    EXPECT_EQ(out.dib != nullptr, c.accepted) << c.what;
    if (out.dib) {
      EXPECT_FALSE(out.dib->dib.IsEmpty()) << c.what;
    }
  }
  // Packed bitmaps are unpacked by the session itself, so neither the accepted nor the refused
  // ones lead to a decoder lookup.
  EXPECT_EQ(session.lookups, 0);
}

}  // namespace
