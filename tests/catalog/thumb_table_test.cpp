// The thumbnail tables: one live thumbnail per asset (also between processes), the size
// checks, the tables recreated at connect, and the rebuild that swaps the files, refused
// while shared, undone on failure and complete whenever it is killed.
#include "catalog/storage/tables/thumb_table.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "asset_fixture.h"
#include "catalog/storage/error_log.h"
#include "catalog/storage/queue_progress.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// A progress sink that counts steps and can slow down or cancel the work reporting to it.
// SetTextAndStep goes through the virtual Step, so a subclass that overrides Step alone sees both
// kinds of call.
class TestProgress : public QueueProgress {
 public:
  void Start(int, int, int, int) override {}
  bool SetText(const std::string&) override { return true; }
  bool SetTextAndStep(const std::string&, int n) override { return Step(n); }
  bool Step(int n) override {
    // Counted before the comparison: with cancelAt 3 and single steps the answers are true, true,
    // false, and they stay false after that. The default of -1 never cancels.
    steps += n;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    return cancelAt < 0 || steps < cancelAt;
  }
  void Finish() override {}
  int steps = 0;
  int cancelAt = -1;  // the step whose answer is "cancelled"
  std::chrono::microseconds delay{0};
};

// Bytes derived from the asset ID, so a thumbnail filed under the wrong asset shows. For asset 1
// they run 31, 32 and so on, wrapping to 0 at index 225; the data thus contains zero bytes.
std::string Image(std::int64_t assetId, std::size_t size = 300) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = char((assetId * 31 + std::int64_t(i)) & 0xff);
  return bytes;
}

// The image depends on the asset alone, not on the size. Two records for one asset hold the same
// bytes, and tests tell them apart by width. The record's id and ts are left as constructed.
CDBThumbnailRec Thumb(std::int64_t assetId, int width = 160, int height = 120) {
  CDBThumbnailRec rec;
  rec.assetId = assetId;
  rec.width = width;
  rec.height = height;
  rec.quality = 80;
  rec.crc = int(assetId);
  const std::string bytes = Image(assetId);
  rec.SetData(bytes.data(), std::uint32_t(bytes.size()));
  return rec;
}

struct ThumbCatalog : AssetCatalog {
  ThumbCatalog() : AssetCatalog(NewCatalog("thumb")) {}
  CDBThumbTable* Thumbs(std::int64_t def = 1) const {
    return core.GetCatalog()->GetThumbTable(def);
  }
  // Asset ID → (thumbnail bytes) of every live row, and the number of live rows.
  std::map<std::int64_t, std::string> Live(int* rows = nullptr) const {
    std::map<std::int64_t, std::string> out;
    int n = 0;
    CDBThumbTable* t = Thumbs();
    // The empty condition selects all live rows, and the callback returns true to go on to the
    // next.
    t->ForEachWhere("", [&] {
      CDBThumbnailRec r;
      t->ReadRecord(r);
      // emplace keeps the first entry of an asset, so a second live row does not enlarge the map.
      // It shows up only as a row count greater than the map's size.
      out.emplace(r.assetId, r.GetData());
      ++n;
      return true;
    });
    if (rows) *rows = n;
    return out;
  }
  // Joins the bytes of the table, its index and its memo file, so comparing two results detects a
  // change in any of the three.
  std::string Files(const std::string& base) const {
    std::string all;
    for (const char* ext : {".dbf", ".cdx", ".fpt"})
      all += picora::test::ReadFile(folder + base + ext) + "|";
    return all;
  }
};

}  // namespace

TEST(CatalogThumbs, OneLiveThumbnailPerAsset) {
  ThumbCatalog c;
  ASSERT_NE(c.Thumbs(1), nullptr);
  ASSERT_NE(c.Thumbs(2), nullptr);
  EXPECT_EQ(c.Thumbs(1)->DefinitionId(), 1);
  EXPECT_EQ(c.Thumbs(1)->CheckEmpty(), kDbOk);
  const std::int64_t a = c.AddAsset(1, "a.jpg");
  CDBThumbnailRec first = Thumb(a);
  ASSERT_EQ(c.Thumbs()->AddRecord(first), kDbOk);
  // AddRecord writes the new ID and the definition of the table back into the caller's record.
  EXPECT_GT(first.id, 0);
  EXPECT_EQ(first.thumbDefnId, 1);
  CDBThumbnailRec second = Thumb(a, 10, 10);
  EXPECT_EQ(c.Thumbs()->AddRecord(second), kDbExists);
  int rows = 0;
  EXPECT_EQ(c.Live(&rows).at(a), Image(a));
  EXPECT_EQ(rows, 1);

  EXPECT_EQ(c.Thumbs()->DeleteByAsset(a), kDbOk);
  EXPECT_EQ(c.Thumbs()->DeleteByAsset(a), kDbNotFound);
  // Only deleted rows: no thumbnail to find, yet the table is not empty.
  EXPECT_EQ(c.Thumbs()->CheckEmpty(), kDbReferenced);
  CDBThumbnailRec none;
  EXPECT_EQ(c.Thumbs()->GetByAssetID(a, none), kDbNotFound);
  // The record refused above goes in now: a deleted row no longer takes up its asset's place.
  EXPECT_EQ(c.Thumbs()->AddRecord(second), kDbOk);
  CDBThumbnailRec back;
  ASSERT_EQ(c.Thumbs()->GetByAssetID(a, back), kDbOk);
  // Width 10 shows that the lookup passes over the deleted row of width 160 and finds the live
  // one.
  EXPECT_EQ(back.width, 10);
  EXPECT_EQ(back.id, second.id);
}

TEST(CatalogThumbs, EditAndUpdate) {
  ThumbCatalog c;
  const std::int64_t a = c.AddAsset(1, "a.jpg");
  CDBThumbnailRec rec = Thumb(a);
  ASSERT_EQ(c.Thumbs()->AddRecord(rec), kDbOk);
  // EditRecord accepts a record only if its ts is that of the stored row. A blank one counts as
  // changed by somebody else, and width 1 is not written.
  CDBThumbnailRec stale = rec;
  stale.ts = DBDateTime();
  stale.width = 1;
  EXPECT_EQ(c.Thumbs()->EditRecord(stale), kDbChanged);
  rec.width = 200;
  EXPECT_EQ(c.Thumbs()->EditRecord(rec), kDbOk);
  // Copied after the successful edit, so its ts is current and the unknown asset is the one thing
  // wrong with it.
  CDBThumbnailRec unknown = rec;
  unknown.assetId = 9999;
  EXPECT_EQ(c.Thumbs()->EditRecord(unknown), kDbNoReference);

  // UpdateRecord finds the row by asset. ID 0 leaves the row's ID open, a given ID has to be that
  // of the row. Thumb() sets no ts, so unlike EditRecord this call does not ask for a current one.
  const struct {
    std::int64_t id;
    int width;
    int expected;
  } updates[] = {{0, 77, kDbOk}, {rec.id, 88, kDbOk}, {rec.id + 100, 99, kDbNotFound}};
  for (const auto& u : updates) {
    CDBThumbnailRec up = Thumb(a, u.width, 5);
    up.id = u.id;
    EXPECT_EQ(c.Thumbs()->UpdateRecord(up), u.expected) << u.id;
    CDBThumbnailRec back;
    ASSERT_EQ(c.Thumbs()->GetByAssetID(a, back), kDbOk);
    if (u.expected == kDbOk) {
      EXPECT_EQ(back.width, u.width);
      // The row is changed in place: its ID survives the update.
      EXPECT_EQ(back.id, rec.id);
    }
  }
}

TEST(CatalogThumbs, BatchAndSizeChecks) {
  ThumbCatalog c;
  const std::int64_t a = c.AddAsset(1, "a.jpg"), b = c.AddAsset(1, "b.jpg");
  CDBThumbnailRec rec = Thumb(a, 160, 120);
  ASSERT_EQ(c.Thumbs()->AddRecord(rec), kDbOk);

  // The records for b and 12345 arrive with 300 bytes of data but have no row in the table.
  // GetBatch must empty them, and a missing thumbnail does not make the call fail.
  CDBThumbnailRec batch[3] = {Thumb(b), Thumb(a), Thumb(12345)};
  // Emptied first, so the bytes checked below can only have come from the table.
  batch[1].FreeData();
  EXPECT_EQ(c.Thumbs()->GetBatch(batch, 3), kDbOk);
  EXPECT_EQ(batch[0].GetSize(), 0);
  EXPECT_EQ(batch[1].GetData(), Image(a));
  EXPECT_EQ(batch[1].width, 160);
  EXPECT_EQ(batch[2].GetSize(), 0);

  // The stored thumbnail is 160x120. One equal side is enough, as in 160x1 and 1x120, and a side
  // of 0 asks for nothing. 200x150 agrees in neither. For b there is no thumbnail: exists is false
  // while fits ends as true.
  const struct {
    std::int64_t asset;
    std::uint32_t w, h;
    bool exists, fits;
  } match[] = {{a, 0, 999, true, true},
               {a, 160, 1, true, true},
               {a, 1, 120, true, true},
               {a, 200, 150, true, false},
               {b, 200, 150, false, true}};
  for (const auto& m : match) {
    bool exists = false, fits = true;
    EXPECT_EQ(c.Thumbs()->CheckThumbnailMatch(m.asset, m.w, m.h, exists, fits), kDbOk);
    EXPECT_EQ(exists, m.exists);
    EXPECT_EQ(fits, m.fits) << m.w << "x" << m.h;
  }
  // Again one side is enough: 160 covers the width of 150x150, 120 the height of 200x100. 200x150
  // exceeds both sides and is refused under a maximum of 1600x1200, yet accepted when the maximum
  // is 200x150 itself.
  const struct {
    std::uint32_t w, h, maxW, maxH;
    bool fits;
  } large[] = {{200, 150, 1600, 1200, false},
               {200, 150, 200, 150, true},
               {0, 150, 1600, 1200, true},
               {150, 150, 1600, 1200, true},
               {200, 100, 1600, 1200, true}};
  for (const auto& l : large) {
    // fits starts as the wrong answer, so a call that left it untouched would fail the check.
    bool exists = false, fits = !l.fits;
    EXPECT_EQ(c.Thumbs()->CheckThumbnailLargeEnough(a, l.w, l.h, l.maxW, l.maxH, exists, fits),
              kDbOk);
    EXPECT_TRUE(exists);
    EXPECT_EQ(fits, l.fits) << l.w << "x" << l.h << " of " << l.maxW << "x" << l.maxH;
  }
}

TEST(CatalogThumbs, TwoProcessesAddingTheSameAssetLeaveOneRow) {
  ThumbCatalog c;
  std::vector<std::int64_t> assets;
  for (int i = 0; i < 40; ++i) assets.push_back(c.AddAsset(1, "t" + std::to_string(i)));
  // Disconnected before the children start, so they do not inherit an open connection; each makes
  // its own.
  c.core.Disconnect(true);
  std::vector<pid_t> children;
  for (int k = 0; k < 2; ++k) {
    children.push_back(SpawnChild([&] {
      CDBConnectionCore core(nullptr);
      if (core.Connect(c.folder, kConnNormal, false) != kDbOk) return 1;
      for (std::int64_t a : assets) {
        CDBThumbnailRec rec = Thumb(a);
        const int rc = core.GetCatalog()->GetThumbTable(1)->AddRecord(rec);
        // Both results are right: for each asset one process adds the row and the other may be
        // told that it exists.
        if (rc != kDbOk && rc != kDbExists) return 2;
      }
      core.Disconnect(true);
      return 0;
    }));
  }
  for (pid_t p : children) EXPECT_EQ(WaitChild(p), 0);
  ASSERT_EQ(c.core.Connect(c.folder, kConnNormal, false), kDbOk);
  int rows = 0;
  // The map counts distinct assets and rows counts live rows. Both being 40 means that none was
  // lost and none was doubled.
  EXPECT_EQ(c.Live(&rows).size(), assets.size());
  EXPECT_EQ(rows, int(assets.size()));
}

TEST(CatalogThumbs, ConnectRecreatesAMissingOrDamagedTable) {
  // The log may not exist yet, which counts as size 0. Only what was added after a remembered size
  // is examined, because earlier entries may already be in the file.
  const auto logSize = [] {
    return std::filesystem::exists(ErrorLogPath()) ? picora::test::ReadFile(ErrorLogPath()).size()
                                                   : std::size_t(0);
  };
  // Taken before the catalog is created, so that anything logged during creation falls into the
  // part examined.
  const std::size_t start = logSize();
  ThumbCatalog c;
  const std::string created =
      logSize() > start ? picora::test::ReadFile(ErrorLogPath()).substr(start) : "";
  EXPECT_EQ(created.find("Thumbnail Table"), std::string::npos);  // a new catalog logs nothing
  const std::int64_t a = c.AddAsset(1, "a.jpg");
  CDBThumbnailRec rec = Thumb(a);
  ASSERT_EQ(c.Thumbs()->AddRecord(rec), kDbOk);
  c.core.Disconnect(true);

  const struct {
    bool remove;
    const char* text;
  } cases[] = {{true,
                "Thumbnail Table Thumb1 is missing; it has been recreated as an empty table. "
                "All thumbnails in this table have been lost."},
               {false,
                "Thumbnail Table Thumb1 is corrupted; it has been recreated as an empty "
                "table. All thumbnails in this table have been lost."}};
  for (const auto& cs : cases) {
    if (cs.remove) {
      for (const char* ext : {".dbf", ".cdx", ".fpt"})
        std::filesystem::remove(c.folder + "Thumb1" + ext);
    } else {
      // Only the .dbf is overwritten; the index and memo files stay beside it, and connecting has
      // to replace the table all the same.
      picora::test::WriteFile(c.folder + "Thumb1.dbf", "not a table at all");
    }
    const std::size_t before = logSize();
    ASSERT_EQ(c.core.Connect(c.folder, kConnNormal, false), kDbOk);
    const std::string added = picora::test::ReadFile(ErrorLogPath()).substr(before);
    EXPECT_NE(added.find(cs.text), std::string::npos) << added;
    // The expected text itself begins with "Thumbnail Table", so searching from one character past
    // its start finds a second message but not the first. Each damage is reported once.
    EXPECT_EQ(added.find("Thumbnail Table", added.find(cs.text) + 1), std::string::npos);
    EXPECT_NE(added.find("Error Type: 1055"), std::string::npos);
    EXPECT_EQ(c.Thumbs()->CheckEmpty(), kDbOk);
    EXPECT_EQ(c.Thumbs(2)->CheckEmpty(), kDbOk);
    // Releases the files before the next case damages them.
    c.core.Disconnect(true);
  }
}

TEST(CatalogThumbs, ImportFollowsTheAssetMap) {
  ThumbCatalog source, target;
  const std::int64_t kept = source.AddAsset(1, "k.jpg"), left = source.AddAsset(1, "l.jpg");
  for (std::int64_t a : {kept, left}) {
    CDBThumbnailRec rec = Thumb(a);
    ASSERT_EQ(source.Thumbs()->AddRecord(rec), kDbOk);
  }
  // Uses up the target's first asset ID, so kept and mapped are different numbers and an import
  // that carried the old ID over would be noticed.
  target.AddAsset(1, "filler");
  const std::int64_t mapped = target.AddAsset(1, "k.jpg");
  // The map belongs to the target's asset table and leads from source IDs to target IDs; -1
  // excludes the asset from the import.
  target.Assets()->SetRemappedID(kept, mapped);
  target.Assets()->SetRemappedID(left, -1);
  CDBThumbTable* src = source.Thumbs();
  // ImportMatch and ImportAdd work on the source table's current row. The lookup is made for its
  // side effect of moving there, so it has to come before them.
  auto position = [&](std::int64_t asset) {
    CDBThumbnailRec r;
    ASSERT_EQ(src->GetByAssetID(asset, r), kDbOk);
  };
  position(kept);
  std::int64_t match = -1, added = 0;
  EXPECT_EQ(target.Thumbs()->ImportMatch(src, match), kDbOk);
  // kDbOk with a match of 0 means that the asset is mapped but has no thumbnail in the target yet.
  // After the add, the same call gives the new row's ID.
  EXPECT_EQ(match, 0);
  ASSERT_EQ(target.Thumbs()->ImportAdd(src, added), kDbOk);
  EXPECT_EQ(target.Thumbs()->ImportMatch(src, match), kDbOk);
  EXPECT_EQ(match, added);
  EXPECT_EQ(target.Live().at(mapped), Image(kept));
  position(left);
  EXPECT_EQ(target.Thumbs()->ImportMatch(src, match), kDbRemapExcluded);
  EXPECT_EQ(target.Thumbs()->ImportAdd(src, added), kDbRemapExcluded);
  EXPECT_EQ(target.Live().size(), 1u);
}

TEST(CatalogThumbs, RebuildKeepsTheFirstLiveRowOfEachCataloguedAsset) {
  ThumbCatalog c;
  const std::int64_t a = c.AddAsset(2, "a.jpg"), b = c.AddAsset(1, "b.jpg"),
                     gone = c.AddAsset(1, "gone.jpg"), none = c.AddAsset(1, "none.jpg");
  (void)none;
  CDBThumbnailRec rec = Thumb(a);
  // AppendRecord adds without the check for an existing thumbnail, which is how the test gets
  // duplicates and a row for asset 999 into the table.
  ASSERT_EQ(c.Thumbs()->AppendRecord(rec), kDbOk);
  ASSERT_EQ(c.Thumbs()->AppendRecord(Thumb(a, 1, 1)), kDbOk);  // a second live row
  for (std::int64_t id : {b, gone, std::int64_t(999)})
    ASSERT_EQ(c.Thumbs()->AppendRecord(Thumb(id)), kDbOk);
  ASSERT_EQ(c.Thumbs()->AppendRecord(Thumb(b, 3, 3)), kDbOk);
  // Deletes both rows b has so far, 160x120 and 3x3. The 4x4 row appended next is then the first
  // live one, hence the width of 4 below.
  ASSERT_EQ(c.Thumbs()->DeleteByAsset(b), kDbOk);
  ASSERT_EQ(c.Thumbs()->AppendRecord(Thumb(b, 4, 4)), kDbOk);
  ASSERT_EQ(c.Assets()->DeleteRecord(gone), kDbOk);

  TestProgress progress;
  // A progress object is required; null is refused.
  EXPECT_EQ(c.Thumbs()->Rebuild(0, nullptr), kDbInvalidArg);
  ASSERT_EQ(c.Thumbs()->Rebuild(0, &progress), kDbOk);
  EXPECT_GE(progress.steps, 2);
  EXPECT_EQ(c.Thumbs()->DefinitionId(), 1);
  int rows = 0;
  const auto live = c.Live(&rows);
  // Of seven rows, one each for a and b remain. The second row of a, the two deleted rows of b,
  // and those of gone and 999 are dropped.
  EXPECT_EQ(rows, 2);
  ASSERT_EQ(live.size(), 2u);
  CDBThumbnailRec ra, rb;
  ASSERT_EQ(c.Thumbs()->GetByAssetID(a, ra), kDbOk);
  ASSERT_EQ(c.Thumbs()->GetByAssetID(b, rb), kDbOk);
  EXPECT_EQ(ra.width, 160);
  EXPECT_EQ(rb.width, 4);
  // Folder order: b (folder 1) before a (folder 2), numbered afresh.
  EXPECT_EQ(rb.id, 1);
  EXPECT_EQ(ra.id, 2);
  EXPECT_EQ(c.Thumbs()->CheckEmpty(), kDbReferenced);
  EXPECT_FALSE(std::filesystem::exists(c.folder + "TempThumb1.dbf"));
  EXPECT_FALSE(std::filesystem::exists(c.folder + "OldThumb1.dbf"));
}

TEST(CatalogThumbs, RebuildStoppedAtAnyStepKeepsTheOldTable) {
  ThumbCatalog c;
  for (int i = 0; i < 5; ++i) {
    CDBThumbnailRec rec = Thumb(c.AddAsset(1, "f" + std::to_string(i)));
    ASSERT_EQ(c.Thumbs()->AddRecord(rec), kDbOk);
  }
  const std::string before = c.Files("Thumb1");
  // Five thumbnails, the walk's end, the reindex and the synced new files: a cancel at any
  // of them stops the rebuild before the swap.
  for (int step = 1; step <= 8; ++step) {
    TestProgress progress;
    progress.cancelAt = step;
    // The bytes of all three files are compared after each cancel, as the old table must not be
    // touched before the swap. It also has to be open again for Live() and for the next round.
    EXPECT_EQ(c.Thumbs()->Rebuild(0, &progress), kDbCancelled) << step;
    EXPECT_EQ(c.Files("Thumb1"), before) << step;
    EXPECT_FALSE(std::filesystem::exists(c.folder + "TempThumb1.dbf"));
    EXPECT_EQ(c.Live().size(), 5u);
  }
  // A swap whose first moves fail is moved back.
  std::filesystem::create_directories(c.folder + "OldThumb1.fpt/blocked");
  // The directory now standing at OldThumb1.fpt is not empty, so the old memo file cannot be moved
  // to that name. Files moved before it have to go back, which the byte comparison below confirms.
  TestProgress progress;
  EXPECT_EQ(c.Thumbs()->Rebuild(0, &progress), kDbSystemError);
  std::filesystem::remove_all(c.folder + "OldThumb1.fpt");
  EXPECT_EQ(c.Files("Thumb1"), before);
  EXPECT_EQ(c.Live().size(), 5u);
}

TEST(CatalogThumbs, RebuildRefusedWhileAnotherProcessHasTheTable) {
  ThumbCatalog c;
  CDBThumbnailRec rec = Thumb(c.AddAsset(1, "a.jpg"));
  ASSERT_EQ(c.Thumbs()->AddRecord(rec), kDbOk);
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = SpawnChild([&] {
    close(release[1]);  // else the release never comes: this end would stay open here
    CDBConnectionCore core(nullptr);
    const int rc = core.Connect(c.folder, kConnNormal, false);
    // Sent whether or not the connection succeeded, so the parent gets an answer either way and
    // does not wait for a child that failed.
    char byte = rc == kDbOk ? 1 : 0;
    if (write(ready[1], &byte, 1) != 1) return 3;
    // Blocks until the parent closes release[1]; the result 0 is the end of file, not a byte.
    const ssize_t released = read(release[0], &byte, 1);
    return rc == kDbOk && released == 0 ? 0 : 1;
  });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 1);
  const std::string before = c.Files("Thumb1");
  TestProgress progress;
  EXPECT_EQ(c.Thumbs()->Rebuild(0, &progress), kDbLocked);
  EXPECT_EQ(c.Files("Thumb1"), before);
  EXPECT_EQ(c.Live().size(), 1u);  // still open here
  // Ends the child's wait. This end is therefore missing from the list closed below, since closing
  // it twice could hit a descriptor reused in the meantime.
  close(release[1]);
  EXPECT_EQ(WaitChild(child), 0);
  for (int fd : {ready[0], ready[1], release[0]}) close(fd);
  // The refusal leaves nothing behind: the same call succeeds once the other process is gone.
  EXPECT_EQ(c.Thumbs()->Rebuild(0, &progress), kDbOk);
}

TEST(CatalogThumbs, RebuildKilledAtAnyMomentLeavesACompleteTable) {
  ThumbCatalog c;
  std::map<std::int64_t, std::string> expected;
  for (int i = 0; i < 6; ++i) {
    CDBThumbnailRec rec = Thumb(c.AddAsset(1, "k" + std::to_string(i)));
    ASSERT_EQ(c.Thumbs()->AddRecord(rec), kDbOk);
    expected[rec.assetId] = rec.GetData();
  }
  // A full rebuild to learn the number of steps. The loop relies on later rebuilds of the same six
  // thumbnails reporting as many.
  TestProgress counted;
  ASSERT_EQ(c.Thumbs()->Rebuild(0, &counted), kDbOk);
  // A rebuild is refused while another process has the table, so the parent must be disconnected
  // whenever a child runs.
  c.core.Disconnect(true);
  // The child dies at each step in turn (between every two file moves of the swap too),
  // then at random moments of a slowed rebuild.
  std::mt19937 random(35);
  // Each step of a slowed rebuild sleeps 2 ms, so a delay of 0 to 2 * steps milliseconds spreads
  // the kills over about its whole length.
  std::uniform_int_distribution<int> delayMs(0, 2 * counted.steps);
  for (int round = 1; round <= counted.steps + 6; ++round) {
    const bool atStep = round <= counted.steps;
    const pid_t child = SpawnChild([&] {
      CDBConnectionCore core(nullptr);
      if (core.Connect(c.folder, kConnNormal, false) != kDbOk) return 1;
      struct Dying : TestProgress {
        int dieAt = 0;
        bool Step(int n) override {
          // Dies before the step is counted: with dieAt 3 and single steps, the third call finds 2
          // + 1 >= 3. SIGKILL cannot be caught, so no destructor or clean-up code runs. dieAt 0
          // switches this off.
          if (steps + n >= dieAt && dieAt > 0) raise(SIGKILL);
          return TestProgress::Step(n);
        }
      } progress;
      progress.dieAt = atStep ? round : 0;
      progress.delay = std::chrono::milliseconds(atStep ? 0 : 2);
      return core.GetCatalog()->GetThumbTable(1)->Rebuild(0, &progress) == kDbOk ? 0 : 2;
    });
    if (!atStep) {
      // The kill may come before the child has connected or after its rebuild has ended; the table
      // has to be complete in either case.
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
      kill(child, SIGKILL);
    }
    const int status = WaitChild(child);
    // A step round has to end in the kill, so only 100 passes there. In a random round the child
    // may have finished first, which is the 0 allowed.
    EXPECT_TRUE(status == 100 || (!atStep && status == 0)) << round << ": " << status;
    // Connecting has to settle whatever the killed swap left: afterwards the thumbnails are all
    // there, each once, and no OldThumb1.dbf remains.
    ASSERT_EQ(c.core.Connect(c.folder, kConnNormal, false), kDbOk) << round;
    int rows = 0;
    EXPECT_EQ(c.Live(&rows), expected) << round;
    EXPECT_EQ(rows, int(expected.size())) << round;
    EXPECT_FALSE(std::filesystem::exists(c.folder + "OldThumb1.dbf")) << round;
    c.core.Disconnect(true);
  }
}
