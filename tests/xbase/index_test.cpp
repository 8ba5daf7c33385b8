#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <tuple>
#include <utility>

#include "test_env.h"
#include "xbase/relation.h"
#include "xbase/restructure.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

std::string Path(const std::string& name) {
  return (picora::test::MakeTempDir("xbi") / name).string();
}

const FieldList kFields = {
    {"ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
    {"TS", kTypeDateTime, 8, 0, kAttrAutoTimeStamp},
    {"NAME", kTypeText, 12},
    {"A", kTypeDouble, 8},
    {"B", kTypeInteger, 4},
};

const TagList kTags = {
    {"ID_TAG", "ID", "", true},
    {"ID_ND_TAG", "ID", ".NOT. DELETED()", true},
    {"NAME_TAG", "UPPER(LEFT(NAME, 8))", "", false},
    {"AB_TAG", "STRZERO(A, 10) + STRZERO(B, 10)", ".NOT. DELETED()", false},
    {"B_DESC", "B", "", false, true},
    {"NAME_DESC", "UPPER(NAME)", "", false, true},
};

// A table made afresh at `path` and open in two contexts, as two programs have it; nulls
// when either open failed.
std::pair<Table*, Table*> OpenTwice(const std::string& path, Context& a, Context& b) {
  if (!a.Create(path, kFields, kTags)) return {nullptr, nullptr};
  a.CloseAll();
  return {a.Open(path), b.Open(path)};
}

// The record numbers a tag yields from top to bottom.
std::vector<std::int64_t> TagOrder(Table* t, const std::string& tag) {
  std::vector<std::int64_t> out;
  EXPECT_EQ(t->SelectTag(tag), 0);
  for (int rc = t->Top(); rc == 0; rc = t->Skip()) out.push_back(t->RecNo());
  t->SelectTag("");
  return out;
}

// The same order worked out from the records themselves.
std::vector<std::int64_t> BruteOrder(Table* t, const std::string& tag) {
  struct E {
    std::string key;
    std::int64_t recno;
  };
  std::vector<E> es;
  t->SelectTag("");
  for (int rc = t->Top(); rc == 0; rc = t->Skip()) {
    const std::string name = t->GetField("NAME")->Trimmed();
    const double a = t->GetField("A")->AsDouble();
    const int b = t->GetField("B")->AsInt();
    const bool del = t->Deleted();
    char buf[64];
    std::string key;
    if (tag == "ID_ND_TAG" || tag == "ID_TAG") {
      if (tag == "ID_ND_TAG" && del) continue;
      std::snprintf(buf, sizeof buf, "%020.0f", t->GetField("ID")->AsDouble());
      key = buf;
    } else if (tag == "NAME_TAG") {
      key = name.substr(0, 8);
      for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
      key.resize(8, ' ');
    } else if (tag == "AB_TAG") {
      if (del) continue;
      std::snprintf(buf, sizeof buf, "%010.0f%010d", a, b);
      key = buf;
    } else if (tag == "NAME_DESC") {
      key = t->GetField("NAME")->AsString();
      for (char& ch : key) ch = char(~std::toupper(static_cast<unsigned char>(ch)));  // descending
    } else {
      std::snprintf(buf, sizeof buf, "%011d", 2000000000 - b);  // descending
      key = buf;
    }
    es.push_back({key, t->RecNo()});
  }
  std::stable_sort(es.begin(), es.end(), [](const E& x, const E& y) { return x.key < y.key; });
  std::vector<std::int64_t> out;
  for (const E& e : es) out.push_back(e.recno);
  return out;
}

void ExpectTagsCurrent(Table* t, const char* when) {
  for (const char* tag : {"ID_TAG", "ID_ND_TAG", "NAME_TAG", "AB_TAG", "B_DESC", "NAME_DESC"})
    EXPECT_EQ(TagOrder(t, tag), BruteOrder(t, tag)) << tag << " after " << when;
}

TEST(XbaseIndex, TagsStayCurrentThroughEveryChange) {
  const std::string path = Path("tags");
  std::mt19937 rng(7);
  auto name = [&] {
    static const char* words[] = {"beach", "Bergen",  "cat",   "Dog",
                                  "apple", "BEACHES", "zebra", "ant"};
    return std::string(words[rng() % 8]) + std::to_string(rng() % 5);
  };
  {
    Context ctx;
    int rc = 0;
    Table* t = ctx.Create(path, kFields, kTags, &rc);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    for (int i = 0; i < 300; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString(name());
      t->GetField("A")->AssignDouble(rng() % 20);
      t->GetField("B")->AssignInt(int(rng() % 1000) - 500);
      ASSERT_EQ(t->Append(), 0) << ctx.ErrorMessage();
    }
    ExpectTagsCurrent(t, "append");
    for (int i = 0; i < 200; ++i) {  // changes through a tag: the walk must stay sound
      ASSERT_EQ(t->Go(std::int64_t(rng() % 300) + 1), 0);
      t->GetField("NAME")->AssignString(name());
      t->GetField("B")->AssignInt(int(rng() % 1000));
      ASSERT_EQ(t->Write(), 0);
    }
    ExpectTagsCurrent(t, "change");
    for (int i = 0; i < 80; ++i) {
      ASSERT_EQ(t->Go(std::int64_t(rng() % 300) + 1), 0);
      ASSERT_EQ(t->Delete(), 0);
    }
    ExpectTagsCurrent(t, "delete");
    for (int i = 0; i < 20; ++i) {
      ASSERT_EQ(t->Go(std::int64_t(rng() % 300) + 1), 0);
      ASSERT_EQ(t->Recall(), 0);
    }
    ExpectTagsCurrent(t, "recall");
  }
  Context ctx;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr);
  ExpectTagsCurrent(t, "reopen");
  EXPECT_EQ(t->TagInfos(), kTags);
  const std::int64_t live = std::int64_t(TagOrder(t, "ID_ND_TAG").size());
  ASSERT_EQ(t->Pack(), 0);
  EXPECT_EQ(t->RecCount(), live);
  ExpectTagsCurrent(t, "pack");
}

// Random moves through a tag spanning many leaves (the first of them emptied) agree with
// the same moves over the order worked out by hand.
TEST(XbaseIndex, RandomMovesMatchTheTagOrder) {
  Context ctx;
  Table* t = ctx.Create(Path("moves"), kFields, kTags);
  ASSERT_NE(t, nullptr);
  std::mt19937 rng(9);
  for (int i = 0; i < 3000; ++i) {
    t->AppendStart();
    t->Blank();
    t->GetField("B")->AssignInt(int(rng() % 500));
    ASSERT_EQ(t->Append(), 0);
  }
  for (int r = 1; r <= 700; ++r) {  // empties the first leaves of ID_ND_TAG
    ASSERT_EQ(t->Go(r), 0);
    ASSERT_EQ(t->Delete(), 0);
  }
  for (const char* tag : {"ID_ND_TAG", "B_DESC"}) {
    const std::vector<std::int64_t> order = BruteOrder(t, tag);
    const std::int64_t n = std::int64_t(order.size());
    ASSERT_EQ(t->SelectTag(tag), 0);
    std::int64_t pos = 0;  // index into order; n = end
    ASSERT_EQ(t->Top(), 0);
    for (int step = 0; step < 3000; ++step) {
      const unsigned op = rng() % 10;
      int rc;
      int expect = 0;
      if (op == 0) {
        rc = t->Top();
        pos = 0;
      } else if (op == 1) {
        rc = t->Bottom();
        pos = n - 1;
      } else {
        const std::int64_t k = std::int64_t(rng() % 801) - 400;
        rc = t->Skip(k);
        const std::int64_t from = pos;
        pos = from + k;
        if (from == n && k < 0) pos = n + k;
        if (from == n && k >= 0) pos = n;
        if (pos >= n) {
          pos = n;
          expect = kEof;
        } else if (pos < 0) {
          pos = 0;
          expect = kBof;
        }
      }
      ASSERT_EQ(rc, expect) << tag << " step " << step;
      if (pos < n)
        ASSERT_EQ(t->RecNo(), order[std::size_t(pos)]) << tag << " step " << step;
      else
        ASSERT_TRUE(t->Eof());
    }
  }
}

// Deleting each record while walking a tag that leaves deleted records out reaches them
// all: the walk goes on from where the record stood.
TEST(XbaseIndex, WalkGoesOnWhenTheRecordLeavesTheTag) {
  Context ctx;
  Table* t = ctx.Create(Path("walkdel"), kFields, kTags);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 600; ++i) {  // several leaves
    t->AppendStart();
    t->Blank();
    t->GetField("B")->AssignInt(i % 7);
    ASSERT_EQ(t->Append(), 0);
  }
  for (const char* tag : {"ID_ND_TAG", "AB_TAG"}) {
    ASSERT_EQ(t->SelectTag(tag), 0);
    int visited = 0;
    for (int rc = t->Top(); rc == 0; rc = t->Skip(), ++visited) {
      if (t->Deleted()) continue;
      ASSERT_EQ(t->Delete(), 0);
    }
    EXPECT_EQ(TagOrder(t, tag).size(), 0u) << tag;
    EXPECT_EQ(visited, 600) << tag;
    for (int r = 1; r <= 600; ++r) {
      ASSERT_EQ(t->Go(r), 0);
      ASSERT_EQ(t->Recall(), 0);
    }
  }
  // Stepping back from a record that left the tag lands on the entry before its place.
  ASSERT_EQ(t->SelectTag("ID_ND_TAG"), 0);
  ASSERT_EQ(t->Go(300), 0);
  ASSERT_EQ(t->Delete(), 0);
  ASSERT_EQ(t->Skip(-1), 0);
  EXPECT_EQ(t->RecNo(), 299);
  ASSERT_EQ(t->Go(300), 0);
  ASSERT_EQ(t->Skip(1), 0);
  EXPECT_EQ(t->RecNo(), 301);
}

TEST(XbaseIndex, SeekFindsKeysPartialKeysAndReportsWhereItStopped) {
  Context ctx;
  Table* t = ctx.Create(Path("seek"), kFields, kTags);
  ASSERT_NE(t, nullptr);
  for (const char* n : {"beach", "bergen", "cat", "dog"}) {
    t->AppendStart();
    t->Blank();
    t->GetField("NAME")->AssignString(n);
    ASSERT_EQ(t->Append(), 0);
  }
  EXPECT_EQ(t->Seek("X"), kNoTag);
  ASSERT_EQ(t->SelectTag("NAME_TAG"), 0);
  EXPECT_EQ(t->SelectTag("NOPE"), kNoTag);
  struct Case {
    const char* key;
    int rc;
    const char* at;  // NAME of the record then current ("" at the end)
  };
  const Case cases[] = {
      {"CAT", 0, "cat"},      {"BE", 0, "beach"},           {"BER", 0, "bergen"},
      {"BEACH", 0, "beach"},  {"BEACHX", kAfter, "bergen"}, {"C", 0, "cat"},
      {"A", kAfter, "beach"}, {"CB", kAfter, "dog"},        {"Z", kEof, ""},
      {"", 0, "beach"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t->Seek(c.key), c.rc) << c.key;
    EXPECT_EQ(t->GetField("NAME")->Trimmed(), c.at) << c.key;
  }
  // Numeric tags take a number, or the number's text.
  ASSERT_EQ(t->SelectTag("ID_TAG"), 0);
  EXPECT_EQ(t->Seek(3.0), 0);
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_EQ(t->Seek(2.5), kAfter);
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_EQ(t->Seek(9.0), kEof);
  EXPECT_TRUE(t->Eof());
  // A look-up leaves the table where it stands.
  ASSERT_EQ(t->Go(2), 0);
  EXPECT_EQ(t->Lookup("ID_ND_TAG", "4"), 0);
  EXPECT_EQ(t->Lookup("ID_ND_TAG", "5"), kEof);
  EXPECT_EQ(t->Lookup("ID_ND_TAG", "0"), kAfter);
  EXPECT_EQ(t->Lookup("NOPE", "1"), kNoTag);
  EXPECT_EQ(t->RecNo(), 2);
  ASSERT_EQ(t->Delete(), 0);
  EXPECT_EQ(t->Lookup("ID_ND_TAG", "2"), kAfter);  // deleted records leave the filtered tag
  EXPECT_EQ(t->Lookup("ID_TAG", "2"), 0);
}

TEST(XbaseIndex, UniqueTagRefusesDuplicateKeys) {
  Context ctx;
  Table* t = ctx.Create(Path("unique"), kFields, kTags);
  ASSERT_NE(t, nullptr);
  t->SetAutoIncrement(false);
  for (double id : {5.0, 6.0}) {
    t->AppendStart();
    t->Blank();
    t->GetField("ID")->AssignDouble(id);
    ASSERT_EQ(t->Append(), 0);
  }
  // The last key of the tag is refused as well as one before it.
  for (double id : {6.0, 5.0}) {
    t->AppendStart();
    t->Blank();
    t->GetField("ID")->AssignDouble(id);
    EXPECT_EQ(t->Append(), kUnique) << id;
  }
  EXPECT_EQ(t->Go(1), 0);  // the refused append is dropped when moving
  EXPECT_EQ(t->RecCount(), 2);
  // A change to a duplicate is refused too: it can be mended, and is dropped on moving.
  ASSERT_EQ(t->Go(2), 0);
  t->GetField("ID")->AssignDouble(5);
  EXPECT_EQ(t->Write(), kUnique);
  t->GetField("ID")->AssignDouble(6);
  EXPECT_EQ(t->Write(), 0);
  t->GetField("ID")->AssignDouble(5);
  EXPECT_EQ(t->Write(), kUnique);
  EXPECT_EQ(t->Go(1), 0);
  EXPECT_EQ(t->Go(2), 0);
  EXPECT_EQ(t->GetField("ID")->AsDouble(), 6);
  // A deleted record still holds its key in ID_TAG, not in ID_ND_TAG.
  ASSERT_EQ(t->Go(1), 0);
  ASSERT_EQ(t->Delete(), 0);
  t->AppendStart();
  t->Blank();
  t->GetField("ID")->AssignDouble(5);
  EXPECT_EQ(t->Append(), kUnique);
  // Accepting duplicates keeps the first record of the key in the tag.
  t->GetTag("ID_TAG")->SetAcceptDuplicates(true);
  t->GetTag("ID_ND_TAG")->SetAcceptDuplicates(true);
  EXPECT_EQ(t->Append(), 0);
  EXPECT_EQ(TagOrder(t, "ID_TAG"), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(TagOrder(t, "ID_ND_TAG"), (std::vector<std::int64_t>{3, 2}));
  // Numbers given while numbering was off are never handed out afterwards.
  t->SetAutoIncrement(true);
  t->AppendStart();
  t->Blank();
  ASSERT_EQ(t->Append(), 0);
  EXPECT_EQ(t->GetField("ID")->AsDouble(), 7);
}

TEST(XbaseIndex, DamageIsFoundOnOpenAndReindexMendsIt) {
  const std::string path = Path("damage");
  {
    Context ctx;
    Table* t = ctx.Create(path, kFields, kTags);
    for (int i = 0; i < 50; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("B")->AssignInt(i);
      t->Append();
    }
  }
  const std::string cdx = path + ".cdx";
  const std::string good = picora::test::ReadFile(cdx);
  struct Damage {
    const char* what;
    std::function<void(std::string&)> change;
  };
  const std::vector<Damage> damages = {
      {"missing", [](std::string& s) { s.clear(); }},
      {"journal", [](std::string& s) { s[kIndexPageSize + 30] ^= 0x55; }},
      {"leaf byte", [](std::string& s) { s[2 * kIndexPageSize + 30] ^= 0x55; }},
      {"leaf chain", [](std::string& s) { s[2 * kIndexPageSize + 11] ^= 0x7; }},
      {"header", [](std::string& s) { s[0] = 'Q'; }},
      {"directory", [](std::string& s) { s[70] ^= 1; }},
      // Cut inside the first leaf: the pages past the last one are room kept for growth.
      {"truncated", [](std::string& s) { s.resize(2 * kIndexPageSize + 100); }},
  };
  for (const Damage& d : damages) {
    std::string bytes = good;
    d.change(bytes);
    if (bytes.empty())
      fs::remove(cdx);
    else
      picora::test::WriteFile(cdx, bytes);
    Context ctx;
    int rc = 0;
    EXPECT_EQ(ctx.Open(path, &rc), nullptr) << d.what;
    EXPECT_EQ(rc, kNoOpen) << d.what;
    EXPECT_EQ(ctx.Error(), 0) << d.what;  // reported, not raised
    ctx.settings.autoOpenIndex = false;
    Table* t = ctx.Open(path, &rc);
    ASSERT_NE(t, nullptr) << d.what;
    ASSERT_EQ(t->CreateIndex(kTags), 0) << d.what;
    ctx.Close(t);
    ctx.settings.autoOpenIndex = true;
    t = ctx.Open(path, &rc);
    ASSERT_NE(t, nullptr) << d.what;
    EXPECT_EQ(TagOrder(t, "B_DESC").front(), 50) << d.what;
  }
  // An index left behind by changes made without it is caught by its record count.
  {
    Context ctx;
    ctx.settings.autoOpenIndex = false;
    Table* t = ctx.Open(path);
    t->AppendStart();
    ASSERT_EQ(t->Append(), 0);
  }
  Context ctx;
  int rc = 0;
  EXPECT_EQ(ctx.Open(path, &rc), nullptr);
  EXPECT_EQ(rc, kNoOpen);
}

// Rebuilding the index of a shared table keeps every handle on the same index.
TEST(XbaseIndex, SharedReindexKeepsOtherHandlesCurrent) {
  const std::string path = Path("sharedreindex");
  Context a, b;
  Table* ta = a.Create(path, kFields, kTags);
  ASSERT_NE(ta, nullptr);
  a.CloseAll();
  ta = a.Open(path);
  Table* tb = b.Open(path);
  ASSERT_TRUE(ta && tb);
  for (Table* t : {ta, tb, ta}) {
    t->AppendStart();
    t->Blank();
    ASSERT_EQ(t->Append(), 0);
  }
  ASSERT_EQ(ta->Reindex(), 0);
  tb->AppendStart();
  tb->Blank();
  ASSERT_EQ(tb->Append(), 0);
  EXPECT_EQ(TagOrder(ta, "ID_TAG"), (std::vector<std::int64_t>{1, 2, 3, 4}));
  // A pack cuts the file: refused while the other handle has it open.
  EXPECT_EQ(ta->Pack(), kBusy);
  EXPECT_EQ(TagOrder(tb, "ID_TAG"), (std::vector<std::int64_t>{1, 2, 3, 4}));
  b.CloseAll();
  ASSERT_EQ(ta->Pack(), 0);
  tb = b.Open(path);
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(TagOrder(tb, "ID_TAG"), (std::vector<std::int64_t>{1, 2, 3, 4}));
  b.CloseAll();
  a.CloseAll();
  EXPECT_NE(a.Open(path), nullptr);  // and the file is whole for the next open
}

// Two handles change one table in turns; each must see the other's changes in every tag,
// whether it catches up through the journal or has to read every leaf again.
TEST(XbaseIndex, SharedHandlesFollowEachOthersChanges) {
  const std::string path = Path("follow");
  Context a, b;
  Table *ta = nullptr, *tb = nullptr;
  std::tie(ta, tb) = OpenTwice(path, a, b);
  ASSERT_TRUE(ta && tb);
  std::mt19937 rng(3);
  auto change = [&](Table* t, int n) {
    for (int i = 0; i < n; ++i) {
      const std::int64_t count = t->RecCount();
      const unsigned op = count < 20 ? 0 : rng() % 4;
      if (op <= 1) {
        t->AppendStart();
        t->Blank();
        t->GetField("NAME")->AssignString(std::string("k").append(std::to_string(rng() % 100000)));
        t->GetField("A")->AssignDouble(rng() % 50);
        t->GetField("B")->AssignInt(int(rng() % 100000));
        ASSERT_EQ(t->Append(), 0);
      } else {
        ASSERT_EQ(t->Go(std::int64_t(rng() % std::uint64_t(count)) + 1), 0);
        if (op == 2) {
          ASSERT_EQ(t->Deleted() ? t->Recall() : t->Delete(), 0);
        } else {
          t->GetField("NAME")->AssignString(
              std::string("c").append(std::to_string(rng() % 100000)));
          ASSERT_EQ(t->Write(), 0);
        }
      }
    }
  };
  for (int round = 0; round < 12; ++round) {
    change(round % 2 ? tb : ta, round % 3 == 0 ? 150 : 12);  // many changes, or a few
    ExpectTagsCurrent(ta, "a round");
    ExpectTagsCurrent(tb, "b round");
  }
  // One write of many pages at once leaves the journal behind the other handle.
  a.settings.writeBuffering = Buffering::kOn;
  ta->SetWriteBuffering(Buffering::kOn);
  ASSERT_EQ(ta->LockAll(), 0);
  ASSERT_EQ(a.StartBuffering(), 0);
  change(ta, 3000);
  ASSERT_EQ(ta->Unlock(), 0);
  ExpectTagsCurrent(tb, "a bulk change");
}

// A handle following another's changes catches up from where it was, reading the pages
// written since: rounds of appends far longer than the journal has slots (the same last
// leaves written over and over, as a catalogue filling a folder writes them), keys moved
// into the middle of the tags (leaves split there), runs of records leaving a filtered tag
// (leaves emptied and gone from the chain). Every tag stays as the records say, and no
// round makes it read every leaf again; after the writer rebuilds the index it follows
// the rewrite, and catches up again from there.
TEST(XbaseIndex, AFollowerCatchesUpWithoutReadingEveryLeaf) {
  const std::string path = Path("catchup");
  Context a, b;
  Table *ta = nullptr, *tb = nullptr;
  std::tie(ta, tb) = OpenTwice(path, a, b);
  ASSERT_TRUE(ta && tb);
  std::mt19937 rng(11);
  int made = 0;
  auto append = [&](int n) {
    for (int i = 0; i < n; ++i, ++made) {
      ta->AppendStart();
      ta->Blank();
      char name[16];
      std::snprintf(name, sizeof name, "f%07d", made);
      ta->GetField("NAME")->AssignString(name);
      ta->GetField("A")->AssignDouble(0);
      ta->GetField("B")->AssignInt(made);  // A and B in record order: deletions stay local
      ASSERT_EQ(ta->Append(), 0);
    }
  };
  auto moveKeys = [&](int n) {  // into the middle of the name tags
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(ta->Go(std::int64_t(rng() % std::uint64_t(ta->RecCount())) + 1), 0);
      ta->GetField("NAME")->AssignString("f" + std::to_string(rng() % 10000000));
      ASSERT_EQ(ta->Write(), 0);
    }
  };
  auto removeRun = [&](std::int64_t first, std::int64_t last) {  // out of the filtered tags
    for (std::int64_t r = first; r <= last; ++r) {
      ASSERT_EQ(ta->Go(r), 0);
      ASSERT_EQ(ta->Delete(), 0);
    }
  };
  ExpectTagsCurrent(tb, "the start");
  const std::uint64_t wholeReads = tb->IndexWholeReads();
  const std::vector<std::pair<const char*, std::function<void()>>> rounds = {
      {"appends", [&] { append(700); }},
      {"more appends", [&] { append(900); }},
      {"keys moved", [&] { moveKeys(30); }},
      {"a run deleted", [&] { removeRun(200, 900); }},
      {"appends after the run", [&] { append(500); }},
      {"keys moved again", [&] { moveKeys(30); }},
      {"another run deleted", [&] { removeRun(1000, 1400); }},
  };
  for (const auto& [what, change] : rounds) {
    change();
    ExpectTagsCurrent(tb, what);
    EXPECT_EQ(tb->IndexWholeReads(), wholeReads) << "read every leaf after " << what;
  }
  ASSERT_EQ(ta->Reindex(), 0);
  ExpectTagsCurrent(tb, "the rebuild");
  const std::uint64_t afterRebuild = tb->IndexWholeReads();
  for (const auto& [what, change] : rounds) {
    change();
    ExpectTagsCurrent(tb, what);
    EXPECT_EQ(tb->IndexWholeReads(), afterRebuild) << "read every leaf after " << what;
  }
  // And the writer's own view, from its changes alone, agrees.
  ExpectTagsCurrent(ta, "every round");
}

// A walk over the records of one key (Seek, then SeekNext) steps from the pages a handle
// has cached: after another handle's appends, deletions and key changes it must find
// exactly the records that have the key now, never the ones its cached pages held.
TEST(XbaseIndex, KeyWalkFollowsAnotherHandlesChanges) {
  const std::string path = Path("keywalk");
  Context a, b;
  Table *ta = nullptr, *tb = nullptr;
  std::tie(ta, tb) = OpenTwice(path, a, b);
  ASSERT_TRUE(ta && tb);
  auto add = [&](const std::string& name, int n) {
    for (int i = 0; i < n; ++i) {
      ta->AppendStart();
      ta->Blank();
      ta->GetField("NAME")->AssignString(name + std::to_string(i));
      ASSERT_EQ(ta->Append(), 0);
    }
  };
  // The records whose key begins "KEEP", walked as a folder list walks its key.
  auto walk = [&] {
    std::vector<std::int64_t> found;
    EXPECT_EQ(tb->SelectTag("NAME_TAG"), 0);
    for (int rc = tb->Seek("KEEP"); rc == 0; rc = tb->SeekNext("KEEP"))
      found.push_back(tb->RecNo());
    std::sort(found.begin(), found.end());
    return found;
  };
  auto brute = [&] {
    std::vector<std::int64_t> found;
    for (std::int64_t r = 1; r <= tb->RecCount(); ++r) {
      EXPECT_EQ(tb->Go(r), 0);
      if (tb->GetField("NAME")->AsString().rfind("keep", 0) == 0) found.push_back(r);
    }
    return found;
  };
  add("keep", 400);
  add("other", 400);
  ASSERT_EQ(walk().size(), 400u);
  add("keep", 300);  // more entries of the key, on pages b holds and on new ones
  EXPECT_EQ(walk(), brute()) << "after appends";
  for (std::int64_t r = 5; r <= 700; r += 7) {  // some leave the key, some change within it
    ASSERT_EQ(ta->Go(r), 0);
    ta->GetField("NAME")->AssignString(r % 2 ? "gone" : "keepx");
    ASSERT_EQ(ta->Write(), 0);
  }
  EXPECT_EQ(walk(), brute()) << "after key changes";
}

TEST(XbaseIndex, ZapAndMemoPackKeepTheRest) {
  Context ctx;
  ctx.settings.memoBlockSize = 64;
  const std::string path = Path("maint");
  Table* t =
      ctx.Create(path, {{"N", kTypeInteger, 4}, {"NOTE", kTypeMemo, 4}}, {{"N_TAG", "N", ""}});
  for (int i = 1; i <= 10; ++i) {
    t->AppendStart();
    t->Blank();
    t->GetField("N")->AssignInt(i);
    t->GetField("NOTE")->AssignMemo(std::string(100 + i, char('a' + i)));
    ASSERT_EQ(t->Append(), 0);
  }
  for (int i = 1; i <= 10; i += 2) {  // grow odd memos: their old blocks die
    ASSERT_EQ(t->Go(i), 0);
    t->GetField("NOTE")->AssignMemo(std::string(500, char('A' + i)));
    ASSERT_EQ(t->Write(), 0);
  }
  const auto before = fs::file_size(path + ".fpt");
  ASSERT_EQ(t->PackMemo(), 0);
  EXPECT_LT(fs::file_size(path + ".fpt"), before);
  ASSERT_EQ(t->Zap(3, 5), 0);
  EXPECT_EQ(t->RecCount(), 7);
  std::vector<int> ns;
  ASSERT_EQ(t->SelectTag("N_TAG"), 0);
  for (int rc = t->Top(); rc == 0; rc = t->Skip()) {
    const int n = t->GetField("N")->AsInt();
    ns.push_back(n);
    EXPECT_EQ(t->GetField("NOTE")->Memo(),
              n % 2 ? std::string(500, char('A' + n)) : std::string(100 + n, char('a' + n)));
  }
  EXPECT_EQ(ns, (std::vector<int>{1, 2, 6, 7, 8, 9, 10}));
  ASSERT_EQ(t->Zap(1, 1000000000), 0);
  EXPECT_EQ(t->RecCount(), 0);
  EXPECT_EQ(t->Top(), kEof);
}

// A pack of a table far larger than one write of moved records keeps exactly the live
// records, in their order and with their bytes, and the tags find them at their new places,
// whichever records were deleted: the first, the last, runs, or scattered ones.
TEST(XbaseIndex, PackOfManyRecordsKeepsTheLiveOnesInOrder) {
  constexpr int kRecords = 9000;  // about 4.5 MB of records
  const std::string filler(480, 'x');
  struct Case {
    const char* name;
    bool (*deleted)(int n);  // records numbered from 1
  };
  const Case cases[] = {
      {"first only", [](int n) { return n == 1; }},
      {"last only", [](int n) { return n == kRecords; }},
      {"every third", [](int n) { return n % 3 == 0; }},
      {"first half", [](int n) { return n <= kRecords / 2; }},
      {"a run in the middle", [](int n) { return n > 3000 && n <= 6100; }},
      {"all but the last", [](int n) { return n != kRecords; }},
      {"none", [](int) { return false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Context ctx;
    Table* t = ctx.Create(Path("bigpack"), {{"N", kTypeInteger, 4}, {"PAD", kTypeText, 480}},
                          {{"N_TAG", "N", ""}, {"N_DESC", "N", "", false, true}});
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    ASSERT_EQ(t->LockAll(), 0);
    for (int n = 1; n <= kRecords; ++n) {
      t->AppendStart();
      t->Blank();
      t->GetField("N")->AssignInt(n);
      t->GetField("PAD")->AssignString(filler.substr(0, std::size_t(n % 480)));
      ASSERT_EQ(t->Append(), 0);
    }
    ASSERT_EQ(t->Unlock(), 0);
    std::vector<int> live;
    for (int n = 1; n <= kRecords; ++n) {
      if (!c.deleted(n)) {
        live.push_back(n);
        continue;
      }
      ASSERT_EQ(t->Go(n), 0);
      ASSERT_EQ(t->Delete(), 0);
    }
    ASSERT_EQ(t->Pack(), 0) << ctx.ErrorMessage();
    ASSERT_EQ(t->RecCount(), std::int64_t(live.size()));
    for (std::size_t i = 0; i < live.size(); ++i) {
      ASSERT_EQ(t->Go(std::int64_t(i) + 1), 0);
      ASSERT_FALSE(t->Deleted());
      ASSERT_EQ(t->GetField("N")->AsInt(), live[i]) << "record " << i + 1;
      ASSERT_EQ(t->GetField("PAD")->Trimmed(), filler.substr(0, std::size_t(live[i] % 480)));
    }
    // The tags hold the records where they are now.
    std::vector<std::int64_t> inOrder(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) inOrder[i] = std::int64_t(i) + 1;
    EXPECT_EQ(TagOrder(t, "N_TAG"), inOrder);
    std::reverse(inOrder.begin(), inOrder.end());
    EXPECT_EQ(TagOrder(t, "N_DESC"), inOrder);
    for (int probe : {live.empty() ? 0 : live.front(), live.empty() ? 0 : live.back()}) {
      if (probe == 0) continue;
      ASSERT_EQ(t->SelectTag("N_TAG"), 0);
      ASSERT_EQ(t->Seek(double(probe)), 0);
      EXPECT_EQ(t->GetField("N")->AsInt(), probe);
    }
    ctx.CloseAll();
  }
}

// Relations against the answer worked out by hand over random data.
TEST(XbaseRelation, QueryAndSortMatchBruteForce) {
  Context ctx;
  const std::string dir = picora::test::MakeTempDir("rel").string();
  Table* m =
      ctx.Create(dir + "/master",
                 {{"MID", kTypeDouble, 8}, {"FOLDER", kTypeDouble, 8}, {"NAME", kTypeText, 8}},
                 {{"MID_TAG", "MID", ""}});
  Table* s = ctx.Create(dir + "/slave", {{"MID", kTypeDouble, 8}, {"VAL", kTypeInteger, 4}},
                        {{"S_MID", "MID", ""}});
  Table* ids = ctx.Create("", {{"TEMPID", kTypeDouble, 8}}, {{"TEMPID_TAG", "TEMPID", ""}});
  ASSERT_TRUE(m && s && ids);
  std::mt19937 rng(11);
  std::multimap<int, int> slaveVals;
  for (int i = 1; i <= 200; ++i) {
    m->AppendStart();
    m->GetField("MID")->AssignDouble(i);
    m->GetField("FOLDER")->AssignDouble(rng() % 5);
    m->GetField("NAME")->AssignString(std::string("n").append(std::to_string(rng() % 50)));
    ASSERT_EQ(m->Append(), 0);
    const int k = int(rng() % 4);  // 0..3 slave rows
    for (int j = 0; j < k; ++j) {
      const int v = int(rng() % 10);
      s->AppendStart();
      s->GetField("MID")->AssignDouble(i);
      s->GetField("VAL")->AssignInt(v);
      ASSERT_EQ(s->Append(), 0);
      slaveVals.emplace(i, v);
    }
    if (rng() % 2) {
      ids->AppendStart();
      ids->GetField("TEMPID")->AssignDouble(i);
      ASSERT_EQ(ids->Append(), 0);
    }
  }
  auto inIds = [&](int mid) { return ids->Lookup("TEMPID_TAG", std::to_string(mid)) == 0; };

  // Scan relation, skip when missing, filtered to the ID table, query over both tables,
  // sorted by the slave's value then the master's ID.
  {
    Relation rel(*m);
    const int sv =
        rel.AddSlave(-1, *s, "MID", "S_MID", RelationType::kScan, RelationMissing::kSkip);
    ASSERT_GE(sv, 0);
    ASSERT_GE(rel.AddSlave(-1, *ids, "MID", "TEMPID_TAG"), 0);
    ASSERT_EQ(rel.SetQuery("slave->VAL > 3 .AND. FOLDER <> 2"), 0);
    ASSERT_EQ(rel.SetSort("STR(slave->VAL, 3) + STR(MID, 5)"), 0);
    std::vector<std::pair<int, int>> got, want;
    for (int rc = rel.Top(); rc == 0; rc = rel.Skip())
      got.emplace_back(s->GetField("VAL")->AsInt(), int(m->GetField("MID")->AsDouble()));
    for (int r = m->Top(); r == 0; r = m->Skip()) {
      const int mid = int(m->GetField("MID")->AsDouble());
      if (m->GetField("FOLDER")->AsDouble() == 2 || !inIds(mid)) continue;
      auto range = slaveVals.equal_range(mid);
      for (auto it = range.first; it != range.second; ++it)
        if (it->second > 3) want.emplace_back(it->second, mid);
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    EXPECT_EQ(rel.Count(), std::int64_t(want.size()));
  }
  // Exact relation with blank action: every master row once; a missing slave reads blank.
  {
    Relation rel(*m);
    ASSERT_GE(rel.AddSlave(-1, *s, "MID", "S_MID", RelationType::kExact, RelationMissing::kBlank),
              0);
    ASSERT_EQ(rel.SetQuery("slave->MID = 0"), 0);
    ASSERT_EQ(m->SelectTag("MID_TAG"), 0);
    std::vector<int> got, want;
    for (int rc = rel.Top(); rc == 0; rc = rel.Skip()) {
      EXPECT_EQ(s->GetField("VAL")->AsInt(), 0);
      got.push_back(int(m->GetField("MID")->AsDouble()));
    }
    for (int i = 1; i <= 200; ++i)
      if (slaveVals.count(i) == 0) want.push_back(i);
    EXPECT_EQ(got, want);
    EXPECT_EQ(rel.Skip(), kEof);
    EXPECT_TRUE(rel.Eof());
  }
  // A set kept between calls over an ID table emptied and filled anew finds the new rows.
  {
    Relation rel(*ids);
    ASSERT_GE(rel.AddSlave(-1, *m, "TEMPID", "MID_TAG"), 0);
    auto walk = [&] {
      std::vector<int> got;
      for (int rc = rel.Top(); rc == 0; rc = rel.Skip())
        got.push_back(int(m->GetField("MID")->AsDouble()));
      return got;
    };
    EXPECT_EQ(std::int64_t(walk().size()), ids->RecCount());
    ASSERT_EQ(ids->Zap(1, 1000000000), 0);
    for (int id : {7, 3, 999}) {  // 999 has no master row: skipped
      ids->AppendStart();
      ids->GetField("TEMPID")->AssignDouble(id);
      ASSERT_EQ(ids->Append(), 0);
    }
    EXPECT_EQ(rel.Count(), 2);
    EXPECT_EQ(walk(), (std::vector<int>{7, 3}));
  }
  // A master driven by an ID table through its tag gives the rows the full walk with the
  // ID table as a slave gives, and follows the ID table when it changes.
  {
    const auto rows = [&](bool driven) {
      Relation rel(*m);
      EXPECT_GE(rel.AddSlave(-1, *s, "MID", "S_MID", RelationType::kScan, RelationMissing::kSkip),
                0);
      EXPECT_GE(rel.AddSlave(-1, *ids, "MID", "TEMPID_TAG"), 0);
      if (driven) {
        EXPECT_EQ(rel.SetMasterDriver(*ids, "TEMPID", "MID_TAG"), 0);
      }
      EXPECT_EQ(rel.SetQuery("slave->VAL > 3"), 0);
      EXPECT_EQ(rel.SetSort("STR(MID, 5) + STR(slave->VAL, 3)"), 0);
      std::vector<std::pair<int, int>> got;
      for (int rc = rel.Top(); rc == 0; rc = rel.Skip())
        got.emplace_back(int(m->GetField("MID")->AsDouble()), s->GetField("VAL")->AsInt());
      return got;
    };
    ASSERT_EQ(ids->SelectTag("TEMPID_TAG"), 0);
    for (int id : {150, 20, 3})  // 999 above has no master row
      if (ids->Lookup("TEMPID_TAG", std::to_string(id)) != 0) {
        ids->AppendStart();
        ids->GetField("TEMPID")->AssignDouble(id);
        ASSERT_EQ(ids->Append(), 0);
      }
    EXPECT_EQ(rows(true), rows(false));
    EXPECT_FALSE(rows(true).empty());
    Relation none(*m);
    EXPECT_EQ(none.SetMasterDriver(*ids, "TEMPID", "NOPE"), kErrTagName);
    EXPECT_EQ(none.SetMasterDriver(*ids, "TEMPID +", "MID_TAG"), kErrExpression);
  }
  // Errors in the set's expressions come back as the engine's errors.
  Relation bad(*m);
  EXPECT_EQ(bad.AddSlave(-1, *s, "MID", "NOPE"), kErrTagName);
  EXPECT_EQ(bad.SetQuery("MID +"), kErrExpression);
  EXPECT_EQ(bad.SetQuery("MID"), kErrExprType);
}

// A master walked through key ranges of a tag yields each record in one of the ranges once,
// whatever the ranges' overlaps, open ends and order, on ascending and descending tags and
// on text prefixes; a query still applies.
TEST(XbaseRelation, MasterRangesYieldEachRecordInRangeOnce) {
  Context ctx;
  Table* t = ctx.Create(
      Path("ranges"), {{"N", kTypeDouble, 8}, {"NAME", kTypeText, 12}},
      {{"N_TAG", "N", ""}, {"N_DESC", "N", "", false, true}, {"NAME_TAG", "UPPER(NAME)", ""}});
  ASSERT_NE(t, nullptr);
  const char* const kNames[] = {"abc", "ABD", "ab", "b", "abz", "Zed"};
  for (int i = 0; i < 300; ++i) {
    t->AppendStart();
    t->GetField("N")->AssignDouble(i % 37);
    t->GetField("NAME")->AssignString(std::string(kNames[i % 6]) + std::to_string(i));
    ASSERT_EQ(t->Append(), 0);
  }
  const auto number = [](double v) {
    Value out;
    out.type = ValueType::kNumber;
    out.number = v;
    return std::optional<Value>(out);
  };
  const auto text = [](const char* v) {
    Value out;
    out.type = ValueType::kText;
    out.text = v;
    return std::optional<Value>(out);
  };
  const std::optional<Value> open;
  using Ranges = std::vector<Relation::KeyRange>;
  struct Case {
    const char* name;
    Ranges ranges;
    std::function<bool()> in;  // on the current record
  };
  const auto n = [&] { return t->GetField("N")->AsDouble(); };
  const std::vector<Case> cases = {
      {"one", {{number(5), number(9)}}, [&] { return n() >= 5 && n() <= 9; }},
      {"overlapping, out of order",
       {{number(20), number(30)}, {number(3), number(8)}, {number(6), number(22)}},
       [&] { return n() >= 3 && n() <= 30; }},
      {"open ends and an empty one",
       {{open, number(2)}, {number(35), open}, {number(12), number(10)}},
       [&] { return n() <= 2 || n() >= 35; }},
      {"nested and touching",
       {{number(10), number(20)}, {number(12), number(14)}, {number(20), number(21)}},
       [&] { return n() >= 10 && n() <= 21; }},
      {"everything", {{open, open}, {number(4), number(5)}}, [] { return true; }},
      {"none", {}, [] { return false; }},
  };
  for (const char* tag : {"N_TAG", "N_DESC"})
    for (const Case& c : cases) {
      Relation rel(*t);
      ASSERT_EQ(rel.SetMasterRanges(c.ranges, tag), 0);
      ASSERT_EQ(rel.SetQuery("N <> 7"), 0);
      std::vector<std::int64_t> got, want;
      ASSERT_EQ(rel.Stream([&] {
        got.push_back(t->RecNo());
        return true;
      }),
                0);
      t->SelectTag("");
      for (int rc = t->Top(); rc == 0; rc = t->Skip())
        if (c.in() && n() != 7) want.push_back(t->RecNo());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want) << c.name << " on " << tag;
    }
  // A text end is a prefix, folded as the tag folds.
  Relation rel(*t);
  ASSERT_EQ(rel.SetMasterRanges({{text("AB"), text("ABC")}, {text("ZE"), text("ZE")}}, "NAME_TAG"),
            0);
  std::vector<std::string> got;
  for (int rc = rel.Top(); rc == 0; rc = rel.Skip()) got.push_back(t->GetField("NAME")->Trimmed());
  std::size_t want = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string name = kNames[i % 6];
    want += name == "ab" || name == "abc" || name == "Zed";
  }
  EXPECT_EQ(got.size(), want);
  for (const std::string& name : got)
    EXPECT_TRUE(name.starts_with("abc") || name.starts_with("Zed") ||
                (name.starts_with("ab") && std::isdigit(static_cast<unsigned char>(name[2]))))
        << name;
  EXPECT_TRUE(
      std::is_sorted(got.begin(), got.end(), [](const std::string& a, const std::string& b) {
        return std::toupper(static_cast<unsigned char>(a[0])) <
               std::toupper(static_cast<unsigned char>(b[0]));
      }));
  EXPECT_EQ(rel.SetMasterRanges({}, "NOPE"), kErrTagName);
}

}  // namespace

namespace {

TEST(XbaseRestructure, AddsAndDropsColumnsKeepingRecordsAndFittingTags) {
  const std::string path = Path("restructure");
  {
    Context ctx;
    Table* t = ctx.Create(path,
                          {{"ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
                           {"NAME", kTypeText, 10},
                           {"OLD", kTypeInteger, 4},
                           {"COUNT", kTypeInteger, 4},
                           {"NOTE", kTypeMemo, 4}},
                          {{"ID_TAG", "ID", "", true},
                           {"OLD_TAG", "OLD", ""},
                           {"NAME_TAG", "UPPER(NAME)", ".NOT. DELETED()"}});
    ASSERT_NE(t, nullptr);
    for (int i = 1; i <= 5; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString("name" + std::to_string(i));
      t->GetField("OLD")->AssignInt(i * 10);
      t->GetField("COUNT")->AssignInt(i);
      t->GetField("NOTE")->AssignMemo("note " + std::to_string(i));
      ASSERT_EQ(t->Append(), 0);
    }
    ASSERT_EQ(t->Go(2), 0);
    ASSERT_EQ(t->Delete(), 0);
  }
  Context ctx;
  int hookCalls = 0;
  ctx.SetErrorHook([&](Context&, int, int, std::string_view, std::string_view, std::string_view) {
    ++hookCalls;
  });
  ASSERT_EQ(RestructureTable(ctx, path,
                             {{"ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
                              {"NAME", kTypeText, 20},
                              {"COUNT", kTypeDouble, 8},
                              {"NOTE", kTypeMemo, 4},
                              {"ADDED", kTypeText, 5}}),
            0)
      << ctx.ErrorMessage();
  EXPECT_EQ(hookCalls, 0);
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  EXPECT_EQ(t->GetField("OLD"), nullptr);
  EXPECT_EQ(t->GetField("COUNT")->Type(), kTypeDouble);
  std::vector<std::string> tagNames;
  for (Tag* tag : t->Tags()) tagNames.push_back(tag->Name());
  EXPECT_EQ(tagNames, (std::vector<std::string>{"ID_TAG", "NAME_TAG"}));
  ASSERT_EQ(t->RecCount(), 5);
  for (int r = 1; r <= 5; ++r) {
    ASSERT_EQ(t->Go(r), 0);
    EXPECT_EQ(t->GetField("ID")->AsDouble(), r);
    EXPECT_EQ(t->GetField("NAME")->Trimmed(), "name" + std::to_string(r));
    EXPECT_EQ(t->GetField("COUNT")->AsDouble(), r);
    EXPECT_EQ(t->GetField("NOTE")->Memo(), "note " + std::to_string(r));
    EXPECT_EQ(t->GetField("ADDED")->Trimmed(), "");
    EXPECT_EQ(t->Deleted(), r == 2);
  }
  EXPECT_EQ(TagOrder(t, "NAME_TAG"), (std::vector<std::int64_t>{1, 3, 4, 5}));
  t->AppendStart();
  t->Blank();
  ASSERT_EQ(t->Append(), 0);
  EXPECT_EQ(t->GetField("ID")->AsDouble(), 6);
}

}  // namespace

namespace {

TEST(XbaseRestructure, AnEarlierUnrelatedErrorDoesNotFailTheChange) {
  Context ctx;
  const std::string path = Path("stale");
  Table* t = ctx.Create(path, {{"N", kTypeInteger, 4}}, {});
  ASSERT_NE(t, nullptr);
  t->AppendStart();
  t->GetField("N")->AssignInt(7);
  ASSERT_EQ(t->Append(), 0);
  ASSERT_EQ(ctx.Close(t), 0);
  // Something else failed on this context before and its error is still stored.
  EXPECT_EQ(ctx.Open(Path("no such table")), nullptr);
  const int stale = ctx.Error();
  ASSERT_LT(stale, 0);
  ASSERT_EQ(RestructureTable(ctx, path, {{"N", kTypeInteger, 4}, {"M", kTypeText, 3}}), 0);
  EXPECT_EQ(ctx.Error(), stale);
  t = ctx.Open(path);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Go(1), 0);
  EXPECT_EQ(t->GetField("N")->AsInt(), 7);
  EXPECT_NE(t->GetField("M"), nullptr);
}

TEST(XbaseCopy, CopyCarriesRecordsMemosAndIndex) {
  Context ctx;
  const std::string dir = picora::test::MakeTempDir("copy").string();
  Table* t = ctx.Create("", {{"N", kTypeInteger, 4}, {"NOTE", kTypeMemo, 4}},
                        {{"N_DESC", "N", "", false, true}});
  ASSERT_NE(t, nullptr);
  for (int i = 1; i <= 3; ++i) {
    t->AppendStart();
    t->GetField("N")->AssignInt(i);
    t->GetField("NOTE")->AssignMemo("memo " + std::to_string(i));
    ASSERT_EQ(t->Append(), 0);
  }
  ASSERT_EQ(t->CopyTo(dir + "/copy"), 0);
  EXPECT_EQ(t->CopyTo(dir + "/copy.dbf"), kErrExists);  // safety keeps what is there
  ctx.ClearError();
  Table* c = ctx.Open(dir + "/copy");
  ASSERT_NE(c, nullptr) << ctx.ErrorMessage();
  ASSERT_EQ(c->SelectTag("N_DESC"), 0);
  std::string seen;
  for (int rc = c->Top(); rc == 0; rc = c->Skip()) seen += c->GetField("NOTE")->Memo() + ";";
  EXPECT_EQ(seen, "memo 3;memo 2;memo 1;");
}

}  // namespace

namespace {

// The open table's own handle changes its columns and tags and stays usable.
TEST(XbaseRestructure, OpenTableAddsAndDropsColumnsInPlace) {
  Context ctx;
  const std::string path = Path("inplace");
  Table* t = ctx.Create(path, kFields, kTags);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 4; ++i) {
    t->AppendStart();
    t->Blank();
    t->GetField("NAME")->AssignString(std::string("x").append(std::to_string(i)));
    ASSERT_EQ(t->Append(), 0);
  }
  ASSERT_EQ(t->SelectTag("NAME_TAG"), 0);
  ASSERT_EQ(t->AddFields({{"COL00001", kTypeText, 10}, {"COL00002", kTypeDouble, 8}}), 0)
      << ctx.ErrorMessage();
  ASSERT_NE(t->GetField("COL00001"), nullptr);
  EXPECT_EQ(t->SelectedTag()->Name(), "NAME_TAG");
  ASSERT_EQ(t->Go(3), 0);
  EXPECT_EQ(t->GetField("NAME")->Trimmed(), "x2");
  t->GetField("COL00001")->AssignString("value");
  ASSERT_EQ(t->Write(), 0);
  ASSERT_EQ(t->AddTags({{"COL00001", "COL00001", ""}}), 0);
  ASSERT_EQ(t->SelectTag("COL00001"), 0);
  EXPECT_EQ(t->Seek("value"), 0);
  EXPECT_EQ(t->RecNo(), 3);
  // Dropping a column drops the tags built on it.
  ASSERT_EQ(t->DropFields({"col00001", "A"}), 0);
  EXPECT_EQ(t->GetField("COL00001"), nullptr);
  EXPECT_EQ(t->GetField("A"), nullptr);
  EXPECT_EQ(t->GetTag("COL00001"), nullptr);
  EXPECT_EQ(t->GetTag("AB_TAG"), nullptr);
  EXPECT_NE(t->GetTag("NAME_TAG"), nullptr);
  EXPECT_EQ(t->RecCount(), 4);
  Table* temp = ctx.Create("", {{"N", kTypeInteger, 4}}, {});
  EXPECT_EQ(temp->AddFields({{"M", kTypeInteger, 4}}), kErrState);
}

}  // namespace

// Changed pages the index file already holds are stored through a mapping of it, pages past
// its end are written; an index that grows far past its first mapping (keys in random
// order, so that pages split everywhere) is read by another handle as it grows, and the
// next open checks every page and finds every key.
TEST(XbaseIndex, AnIndexGrowingPastItsMappingStaysWholeForOtherHandles) {
  constexpr int kRecords = 5000;
  const std::string path = Path("grown");
  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[std::size_t(i)] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  auto key = [](int n) { return "K" + std::to_string(100000 + n) + std::string(150, 'k'); };
  {
    Context writerCtx, readerCtx;
    Table* w = writerCtx.Create(path, {{"K", kTypeText, 200}, {"N", kTypeInteger, 4}},
                                {{"K_TAG", "K", ""}});
    ASSERT_NE(w, nullptr) << writerCtx.ErrorMessage();
    Table* r = readerCtx.Open(path);
    ASSERT_NE(r, nullptr) << readerCtx.ErrorMessage();
    ASSERT_EQ(r->SelectTag("K_TAG"), 0);
    for (int i = 0; i < kRecords; ++i) {
      w->AppendStart();
      w->Blank();
      w->GetField("K")->AssignString(key(order[std::size_t(i)]));
      w->GetField("N")->AssignInt(order[std::size_t(i)]);
      ASSERT_EQ(w->Append(), 0) << writerCtx.ErrorMessage();
      if (i % 500 != 499) continue;
      // What the writer stored so far, as the other handle finds it.
      for (int k = 0; k <= i; k += 37) {
        const int n = order[std::size_t(k)];
        ASSERT_EQ(r->Seek(key(n)), 0) << "after " << i + 1 << " appends, key of " << n;
        ASSERT_EQ(r->GetField("N")->AsInt(), n);
      }
    }
  }
  Context ctx;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  ASSERT_EQ(t->SelectTag("K_TAG"), 0);
  int seen = 0, last = -1;
  for (int rc = t->Top(); rc == 0 && !t->Eof(); rc = t->Skip()) {
    const int n = t->GetField("N")->AsInt();
    ASSERT_GT(n, last) << "keys out of order";
    last = n;
    ++seen;
  }
  EXPECT_EQ(seen, kRecords);
  EXPECT_GT(std::filesystem::file_size(path + ".cdx"), std::uintmax_t(262 * 4096))
      << "the index grew past the first mapping";
}

// An index rebuilt in place while another handle has it open and mapped never gets shorter
// under it: that handle's next look (which finds the index rewritten) touches no page past
// the file's end, and the rebuilt index holds the keys.
TEST(XbaseIndex, AnIndexRebuiltInPlaceIsNeverCutUnderAnotherHandle) {
  const std::string path = Path("rebuilt");
  Context ca, cb;
  auto [a, b] = OpenTwice(path, ca, cb);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(a->LockAll(), 0);
  for (int i = 1; i <= 3000; ++i) {
    a->AppendStart();
    a->Blank();
    a->GetField("NAME")->AssignString("N" + std::to_string(100000 + i));
    a->GetField("A")->AssignDouble(i);
    ASSERT_EQ(a->Append(), 0);
  }
  ASSERT_EQ(a->Unlock(), 0);
  ASSERT_EQ(b->SelectTag("ID_ND_TAG"), 0);
  ASSERT_EQ(b->Seek(2999.0), 0);
  // Most records go: the rebuilt filtered tag needs far fewer pages.
  ASSERT_EQ(a->DeleteRange(1, 2900), 0);
  const auto before = std::filesystem::file_size(path + ".cdx");
  ASSERT_EQ(a->Reindex(), 0) << ca.ErrorMessage();
  EXPECT_GE(std::filesystem::file_size(path + ".cdx"), before);
  b->Seek(2999.0);  // whatever it answers, it reads within the file
  ASSERT_EQ(a->SelectTag("ID_ND_TAG"), 0);
  EXPECT_EQ(a->Seek(2999.0), 0);
  EXPECT_EQ(a->Seek(5.0), kAfter) << "a deleted record's key left the filtered tag";
  EXPECT_EQ(TagOrder(a, "ID_ND_TAG").size(), 100u);
  Context fresh;
  Table* t = fresh.Open(path);
  ASSERT_NE(t, nullptr) << fresh.ErrorMessage();
  EXPECT_EQ(TagOrder(t, "ID_ND_TAG").size(), 100u);
}

// A handle still holding keys back when its thread ends writes them while that thread's
// own objects are being ended: the context here outlives every one the engine may keep for
// the thread (it is made first), as a connection kept in a thread's or the program's
// statics does. The keys reach the file whole; the write touches nothing already freed
// (which the sanitizer runs would report).
TEST(XbaseIndex, KeysHeldBackAreWrittenWhenTheThreadEnds) {
  const std::string path = Path("thread-end");
  std::thread([&] {
    thread_local std::unique_ptr<Context> late;
    late = std::make_unique<Context>();
    Table* t = late->Create(path, kFields, kTags);
    if (!t || t->LockAll() != 0) return;
    for (int i = 1; i <= 400; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString("late" + std::to_string(i));
      t->GetField("A")->AssignDouble(i);
      if (t->Append() != 0) return;
    }
    // Neither unlocked nor closed: the context's end does both.
  }).join();
  Context ctx;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  EXPECT_EQ(t->RecCount(), 400);
  ExpectTagsCurrent(t, "the thread's end");
}
