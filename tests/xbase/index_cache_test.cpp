// Tags far larger than the index page cache: memory stays bounded, and walking, seeking
// and changing them still gives the brute-force answer, in this handle and in another.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "test_env.h"
#include "xbase/table.h"

using namespace xbase;

namespace {

constexpr std::size_t kCachePages = 8;
constexpr int kPathWidth = 200;

const FieldList kFields = {
    {"ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
    {"PATH", kTypeText, kPathWidth},
};

// Long keys that agree far beyond their first 16 bytes, so that choosing a leaf has to
// look inside it; few entries fit a page, so a few thousand records make hundreds.
const TagList kTags = {
    {"PATH_TAG", "UPPER(PATH)", ".NOT. DELETED()", false},
    {"ID_TAG", "ID", "", true},
    {"PATH_DESC", "UPPER(PATH)", "", false, true},
};

std::string Path(const std::string& name) {
  return (picora::test::MakeTempDir("xbc") / name).string();
}

std::string RandomPath(std::mt19937& rng) {
  static const char* folders[] = {"Holiday", "holiday", "Work", "family"};
  return "/home/user/Pictures/archive/" + std::string(folders[rng() % 4]) + "/" +
         std::to_string(rng() % 700) + ".jpg";
}

Context& Configure(Context& ctx) {
  ctx.settings.indexCacheMemory = kCachePages * kIndexPageSize;
  return ctx;
}

struct Entry {
  std::string key;
  std::int64_t recno;
  bool operator<(const Entry& o) const { return key != o.key ? key < o.key : recno < o.recno; }
};

// PATH_TAG worked out from the records: upper-cased paths of the records not deleted;
// or PATH_DESC: those of every record, in falling order.
std::vector<Entry> BruteEntries(Table* t, bool descending = false) {
  std::vector<Entry> out;
  t->SelectTag("");
  for (int rc = t->Top(); rc == 0; rc = t->Skip()) {
    if (t->Deleted() && !descending) continue;
    std::string key = t->GetField("PATH")->AsString();
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (descending)
      for (char& c : key) c = char(~c);
    out.push_back({key, t->RecNo()});
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::int64_t> Recnos(const std::vector<Entry>& es) {
  std::vector<std::int64_t> out;
  for (const Entry& e : es) out.push_back(e.recno);
  return out;
}

std::vector<std::int64_t> TagOrder(Table* t, const char* tag, bool backwards = false) {
  std::vector<std::int64_t> out;
  EXPECT_EQ(t->SelectTag(tag), 0);
  if (backwards) {
    for (int rc = t->Bottom(); rc == 0; rc = t->Skip(-1)) out.push_back(t->RecNo());
    std::reverse(out.begin(), out.end());
  } else {
    for (int rc = t->Top(); rc == 0; rc = t->Skip()) out.push_back(t->RecNo());
  }
  return out;
}

// Both directions of both tags, seeks of whole and partial keys, and jumps by n, against
// the brute-force answer.
void ExpectTagsMatch(Table* t, std::mt19937& rng, const std::string& when) {
  const std::vector<Entry> brute = BruteEntries(t);
  const std::vector<std::int64_t> order = Recnos(brute);
  EXPECT_EQ(TagOrder(t, "PATH_TAG"), order) << when;
  EXPECT_EQ(TagOrder(t, "PATH_TAG", true), order) << when;
  std::vector<std::int64_t> ids(std::size_t(t->RecCount()));
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = std::int64_t(i) + 1;
  EXPECT_EQ(TagOrder(t, "ID_TAG"), ids) << when;
  EXPECT_EQ(TagOrder(t, "PATH_DESC"), Recnos(BruteEntries(t, true))) << when;
  EXPECT_LE(t->IndexPagesCached(), kCachePages) << when;
  if (brute.empty()) return;

  ASSERT_EQ(t->SelectTag("PATH_TAG"), 0);
  for (int i = 0; i < 60; ++i) {
    // A key of the tag, cut anywhere (a partial key), sometimes nudged past itself.
    std::string key = brute[rng() % brute.size()].key;
    key.resize(std::size_t(20 + rng() % 60));
    if (i % 3 == 0) key.back() = char(key.back() + 1);
    const auto it = std::lower_bound(brute.begin(), brute.end(), Entry{key, 0});
    const int rc = t->Seek(key);
    if (it == brute.end()) {
      EXPECT_EQ(rc, kEof) << when << " seek " << key;
      continue;
    }
    EXPECT_EQ(rc, it->key.compare(0, key.size(), key) == 0 ? 0 : kAfter) << when << " seek " << key;
    EXPECT_EQ(t->RecNo(), it->recno) << when << " seek " << key;
    // Jumps from there, forwards and back, across many leaves.
    const std::int64_t at = it - brute.begin();
    const std::int64_t n = std::int64_t(rng() % 200) - 100;
    const int skip = t->Skip(n);
    const std::int64_t to = at + n;
    if (to >= std::int64_t(brute.size())) {
      EXPECT_EQ(skip, kEof) << when;
    } else if (to < 0) {
      EXPECT_EQ(skip, kBof) << when;
    } else {
      EXPECT_EQ(skip, 0) << when;
      EXPECT_EQ(t->RecNo(), brute[std::size_t(to)].recno) << when << " skip " << n;
    }
  }
  EXPECT_LE(t->IndexPagesCached(), kCachePages) << when;
}

void AppendPaths(Table* t, std::mt19937& rng, int n) {
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(t->AppendStart(), 0);
    t->Blank();
    t->GetField("PATH")->AssignString(RandomPath(rng));
    ASSERT_EQ(t->Append(), 0);
  }
}

}  // namespace

// A full walk of a tag of hundreds of pages leaves no more than the cache's pages in
// memory, whether the pages were made by changes or read from the file.
TEST(XbaseIndexCache, WalkingALargeTagKeepsFewPagesInMemory) {
  const std::string path = Path("bounded");
  std::mt19937 rng(11);
  {
    Context ctx;
    Table* t = Configure(ctx).Create(path, kFields, kTags);
    ASSERT_NE(t, nullptr);
    AppendPaths(t, rng, 2500);
    EXPECT_LE(t->IndexPagesCached(), kCachePages);
    EXPECT_EQ(TagOrder(t, "PATH_TAG"), Recnos(BruteEntries(t)));
    EXPECT_LE(t->IndexPagesCached(), kCachePages);
  }
  // The tag spans far more pages than the cache holds.
  EXPECT_GT(std::filesystem::file_size(path + ".cdx") / kIndexPageSize, 20 * kCachePages);
  for (bool rebuilt : {false, true}) {
    Context ctx;
    Table* t = Configure(ctx).Open(path);
    ASSERT_NE(t, nullptr);
    if (rebuilt) {
      ASSERT_EQ(t->Reindex(), 0);
    }
    EXPECT_LE(t->IndexPagesCached(), kCachePages);
    EXPECT_EQ(TagOrder(t, "PATH_TAG"), Recnos(BruteEntries(t))) << rebuilt;
    EXPECT_EQ(TagOrder(t, "PATH_TAG", true), Recnos(BruteEntries(t))) << rebuilt;
    EXPECT_LE(t->IndexPagesCached(), kCachePages);
  }
}

// Seeks that keep coming back to a few pages of one tag keep them cached across a full walk
// of another tag many times the cache's size: the walk's pages pass through one slot instead of
// pushing the sought pages out. Seeking them again reads nothing from the file.
TEST(XbaseIndexCache, FullWalkDoesNotFloodTheCache) {
  const std::string path = Path("scan");
  std::mt19937 rng(5);
  {
    Context ctx;
    Table* t = Configure(ctx).Create(path, kFields, kTags);
    ASSERT_NE(t, nullptr);
    AppendPaths(t, rng, 2500);
  }
  Context ctx;
  Table* t = Configure(ctx).Open(path);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->SelectTag("ID_TAG"), 0);
  // Keys far apart: each on a leaf of its own, fewer leaves than the cache holds.
  const std::vector<double> hot = {100, 700, 1300, 1900};
  for (int pass = 0; pass < 3; ++pass)
    for (double id : hot) ASSERT_EQ(t->Seek(id), 0);
  const std::uint64_t before = t->IndexPagesRead();
  ASSERT_EQ(t->SelectTag("PATH_TAG"), 0);
  std::int64_t walked = 0;
  for (int rc = t->Top(); rc == 0; rc = t->Skip()) ++walked;
  EXPECT_EQ(walked, 2500);
  EXPECT_GT(t->IndexPagesRead() - before, 20 * kCachePages);  // the walk read the whole tag
  const std::uint64_t afterWalk = t->IndexPagesRead();
  ASSERT_EQ(t->SelectTag("ID_TAG"), 0);
  for (double id : hot) ASSERT_EQ(t->Seek(id), 0);
  EXPECT_EQ(t->IndexPagesRead(), afterWalk);
  EXPECT_LE(t->IndexPagesCached(), kCachePages);
}

// The cache of a table sized for its hot tags: room for their leaves and a quarter more,
// never below the default, never above a share of the memory or the cap.
TEST(XbaseIndexCache, SizeForHotPagesHasAFloorAShareAndACap) {
  constexpr std::size_t kMiB = std::size_t(1) << 20, kGiB = std::size_t(1) << 30;
  struct Case {
    std::size_t hotPages, floor, physical, expected;
  };
  const Case cases[] = {
      {100, 8 * kMiB, 16 * kGiB, 8 * kMiB},                // a small catalog
      {4000, 8 * kMiB, 16 * kGiB, 5000 * kIndexPageSize},  // its hot tags and a quarter
      {400000, 8 * kMiB, 4 * kGiB, 512 * kMiB},            // an eighth of the memory
      {4000000, 8 * kMiB, 64 * kGiB, kIndexCacheCap},      // the cap
      {4000000, 8 * kMiB, 0, kIndexCacheCap},              // memory unknown
      {SIZE_MAX, 8 * kMiB, 64 * kGiB, kIndexCacheCap},     // no overflow
      {4000000, 8 * kMiB, 32 * kMiB, 8 * kMiB},            // never below the floor
  };
  for (const Case& c : cases)
    EXPECT_EQ(IndexCacheForHotPages(c.hotPages, c.floor, c.physical), c.expected)
        << c.hotPages << " pages, " << c.physical << " bytes";
}

// A table whose ID tag is many times the default cache is sized to hold it: after one pass
// of seeks over every key, a second pass reads nothing from the file, and the memory held
// stays within the size chosen. Unknown tag names count nothing.
TEST(XbaseIndexCache, TableSizedForItsHotTagKeepsItsLeaves) {
  const std::string path = Path("sized");
  std::mt19937 rng(9);
  {
    Context ctx;
    Table* t = Configure(ctx).Create(path, kFields, kTags);
    ASSERT_NE(t, nullptr);
    AppendPaths(t, rng, 2500);
  }
  Context ctx;
  Table* t = Configure(ctx).Open(path);
  ASSERT_NE(t, nullptr);
  const std::size_t leaves = t->IndexLeafPages("PATH_TAG");
  ASSERT_GT(leaves, 4 * kCachePages);
  EXPECT_EQ(t->IndexLeafPages("NO_SUCH"), 0u);
  EXPECT_EQ(t->IndexCacheMemory(), kCachePages * kIndexPageSize);
  t->SizeIndexCacheFor({"PATH_TAG", "NO_SUCH"});
  EXPECT_EQ(t->IndexCacheMemory(), (leaves + leaves / 4) * kIndexPageSize);

  const std::vector<Entry> brute = BruteEntries(t);
  ASSERT_EQ(t->SelectTag("PATH_TAG"), 0);
  std::uint64_t firstPass = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const std::uint64_t before = t->IndexPagesRead();
    for (std::size_t i = 0; i < brute.size(); i += 7) {
      ASSERT_EQ(t->Seek(brute[i].key), 0);
      // Paths repeat: a seek lands on the first record of its key.
      ASSERT_EQ(t->RecNo(),
                std::lower_bound(brute.begin(), brute.end(), Entry{brute[i].key, 0})->recno);
    }
    if (pass == 0) {
      firstPass = t->IndexPagesRead() - before;
    } else {
      EXPECT_EQ(t->IndexPagesRead(), before) << "the second pass hit the cache";
    }
  }
  EXPECT_LE(firstPass, leaves);
  EXPECT_LE(t->IndexPagesCached(), t->IndexCacheMemory() / kIndexPageSize);
  EXPECT_EQ(TagOrder(t, "PATH_TAG"), Recnos(brute));
}

// Appends, key changes, deletions and recalls through one shared handle; both handles
// walk and seek the tags after every round, then the file is opened afresh (which checks
// every page) and again after a buffered bulk change that evicts changed pages early.
TEST(XbaseIndexCache, ChangesToATagLargerThanTheCacheMatchBruteForce) {
  const std::string path = Path("changes");
  std::mt19937 rng(12);
  {
    Context ctx;
    Table* t = Configure(ctx).Create(path, kFields, kTags);
    ASSERT_NE(t, nullptr);
    AppendPaths(t, rng, 1500);
  }
  Context a, b;
  Table* ta = Configure(a).Open(path);
  Table* tb = Configure(b).Open(path);
  ASSERT_TRUE(ta && tb);
  auto change = [&](Table* t, int n) {
    for (int i = 0; i < n; ++i) {
      const unsigned op = rng() % 4;
      if (op == 0) {
        AppendPaths(t, rng, 1);
        continue;
      }
      ASSERT_EQ(t->Go(std::int64_t(rng() % std::uint64_t(t->RecCount())) + 1), 0);
      if (op == 1) {
        ASSERT_EQ(t->Deleted() ? t->Recall() : t->Delete(), 0);
      } else {
        t->GetField("PATH")->AssignString(RandomPath(rng));
        ASSERT_EQ(t->Write(), 0);
      }
    }
  };
  for (int round = 0; round < 4; ++round) {
    change(round % 2 ? tb : ta, round == 2 ? 400 : 40);
    ExpectTagsMatch(ta, rng, "round " + std::to_string(round) + " a");
    ExpectTagsMatch(tb, rng, "round " + std::to_string(round) + " b");
  }
  // Many changes held back at once: pages leave the cache dirty and are written early.
  a.settings.writeBuffering = Buffering::kOn;
  ta->SetWriteBuffering(Buffering::kOn);
  ASSERT_EQ(ta->LockAll(), 0);
  ASSERT_EQ(a.StartBuffering(), 0);
  change(ta, 600);
  ExpectTagsMatch(ta, rng, "buffered, before writing");
  ASSERT_EQ(ta->Unlock(), 0);
  ExpectTagsMatch(tb, rng, "buffered, other handle");
  a.CloseAll();
  b.CloseAll();
  Context c;
  Table* tc = Configure(c).Open(path);
  ASSERT_NE(tc, nullptr);
  ExpectTagsMatch(tc, rng, "reopened");
}

// Keys added in order (PATH_TAG and ID_TAG here) leave full leaves behind them; keys added
// before all others (PATH_DESC) split leaves in halves. Keys added later in the midst of the
// full leaves, from this handle and another, still give the brute-force order.
TEST(XbaseIndexCache, KeysAddedInOrderFillTheirLeaves) {
  const std::string path = Path("in-order");
  Context ctx;
  Table* t = Configure(ctx).Create(path, kFields, kTags);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(t->AppendStart(), 0);
    t->Blank();
    const std::string n = std::to_string(100000 + i);
    t->GetField("PATH")->AssignString("/home/user/Pictures/archive/in-order/" + n + ".jpg");
    ASSERT_EQ(t->Append(), 0);
  }
  const std::size_t inOrder = t->IndexLeafPages("PATH_TAG");
  const std::size_t halves = t->IndexLeafPages("PATH_DESC");
  EXPECT_LT(inOrder * 3, halves * 2) << inOrder << " leaves in order, " << halves << " halved";
  std::mt19937 rng(21);
  AppendPaths(t, rng, 300);
  ExpectTagsMatch(t, rng, "added in the midst");
  Context other;
  Table* o = Configure(other).Open(path);
  ASSERT_NE(o, nullptr);
  AppendPaths(o, rng, 300);
  ExpectTagsMatch(o, rng, "another handle");
  ExpectTagsMatch(t, rng, "the first handle again");
}

// A tag filled in order leaves each full leaf behind for good: once written, those leaves
// leave the cache (of the default size, far more than the tags' leaves), so a handle that
// appends a large table holds the leaves of the keys added in the midst (PATH_DESC, each
// before all others), not every leaf; the leaves left are read back from the file.
TEST(XbaseIndexCache, LeavesLeftBehindByAppendsLeaveTheCache) {
  const std::string path = Path("appended");
  Context ctx;
  Table* t = ctx.Create(path, kFields, kTags);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(t->AppendStart(), 0);
    t->Blank();
    t->GetField("PATH")->AssignString("/home/user/Pictures/archive/" + std::to_string(10000 + i));
    ASSERT_EQ(t->Append(), 0);
  }
  const std::size_t inOrder = t->IndexLeafPages("PATH_TAG") + t->IndexLeafPages("ID_TAG");
  const std::size_t midst = t->IndexLeafPages("PATH_DESC");
  ASSERT_GT(inOrder, 150u);
  ASSERT_LT(inOrder + midst, t->IndexCacheMemory() / kIndexPageSize);
  EXPECT_LE(t->IndexPagesCached(), midst + 8) << inOrder << " leaves filled in order";
  std::vector<std::int64_t> ids(3000);
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = std::int64_t(i) + 1;
  EXPECT_EQ(TagOrder(t, "PATH_TAG"), ids);
  EXPECT_EQ(TagOrder(t, "ID_TAG"), ids);
  ASSERT_EQ(t->SelectTag("PATH_TAG"), 0);
  ASSERT_EQ(t->Seek("/HOME/USER/PICTURES/ARCHIVE/10007"), 0);
  EXPECT_EQ(t->RecNo(), 8);
}

// A leaf whose page no longer holds what the tag knows of it (cut short on disk after the
// index was opened) is found when it is first read into the cache: moving reports the
// damage instead of yielding wrong records, and a reindex mends it.
TEST(XbaseIndexCache, PageDamagedAfterOpenIsReportedWhenRead) {
  const std::string path = Path("late");
  std::mt19937 rng(13);
  {
    Context ctx;
    Table* t = Configure(ctx).Create(path, kFields, kTags);
    ASSERT_NE(t, nullptr);
    AppendPaths(t, rng, 1500);
  }
  for (bool exclusive : {false, true}) {
    Context ctx;
    if (exclusive) ctx.settings.sharing = Sharing::kExclusive;
    Table* t = Configure(ctx).Open(path);
    ASSERT_NE(t, nullptr);
    // Every leaf page of the file loses an entry from its count.
    const int fd = ::open((path + ".cdx").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    const std::string good = picora::test::ReadFile(path + ".cdx");
    for (std::size_t at = 0; at + kIndexPageSize <= good.size(); at += kIndexPageSize) {
      if (good.compare(at, 4, "LEAF") != 0 && good.compare(at, 4, "FAEL") != 0) continue;
      const char c = char(good[at + 13] - 1);
      ASSERT_EQ(::pwrite(fd, &c, 1, off_t(at + 13)), 1);
    }
    ::close(fd);
    ASSERT_EQ(t->SelectTag("PATH_TAG"), 0);
    int rc = t->Top();
    for (int moves = 0; rc == 0 && moves < 5000; ++moves) rc = t->Skip();
    EXPECT_EQ(rc, kErrIndex) << exclusive;
    ctx.ClearError();
    ASSERT_EQ(t->Reindex(), 0) << exclusive;
    EXPECT_EQ(TagOrder(t, "PATH_TAG"), Recnos(BruteEntries(t))) << exclusive;
  }
}
