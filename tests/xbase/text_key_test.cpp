// Text keys as the catalog uses them: names with Chinese and accented letters through
// seek, seek-next, look-up and UPPER tags; keys cut at a character boundary; an index
// rebuilt when its keys may not fit the records or the case rule.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_env.h"
#include "xbase/raw_file.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

std::string Path(const std::string& name) {
  return (picora::test::MakeTempDir("xbt") / name).string();
}

// 239 ASCII bytes, then a three-byte character across byte 240, as a long file name may.
const std::string kLong = std::string(239, 'a') + "漢" + "字.jpg";

const std::vector<std::string> kNames = {
    "海灘.jpg", "Été à Nice", "海灘.jpg", "été", "zebra", kLong, "海灘.jpg.bak", "ÉTÉ",
};

// NAME holds 240 bytes (the long name is cut before its character across byte 240);
// LONG_TAG keys all of it, UPPER_TAG its upper case.
Table* MakeNames(Context& ctx, const std::string& path) {
  Table* t = ctx.Create(path, {{"ID", kTypeInteger, 4}, {"NAME", kTypeText, 240}},
                        {{"LONG_TAG", "NAME", "", false, false},
                         {"UPPER_TAG", "UPPER(NAME)", "", false, false},
                         {"ID_TAG", "ID", "", true, false}});
  EXPECT_NE(t, nullptr) << ctx.ErrorMessage();
  int id = 0;
  for (const std::string& n : kNames) {
    t->AppendStart();
    t->GetField("ID")->AssignInt(++id);
    t->GetField("NAME")->AssignString(n);
    EXPECT_EQ(t->Append(), 0);
  }
  return t;
}

// Every record a seek and its seek-nexts walk, by record number.
std::vector<std::int64_t> Walk(Table* t, const std::string& key) {
  std::vector<std::int64_t> out;
  int rc = t->Seek(key);
  while (rc == 0) {
    out.push_back(t->RecNo());
    rc = t->SeekNext(key);
  }
  return out;
}

TEST(XbaseTextKeys, SeekAndSeekNextWalkOneKey) {
  struct Case {
    const char* tag;
    std::string key;
    std::vector<std::int64_t> found;
  };
  const Case cases[] = {
      {"LONG_TAG", "海灘.jpg", {1, 3, 7}},  // a partial key also finds the longer name
      {"LONG_TAG", "海灘.jpg.bak", {7}},
      {"LONG_TAG", "Été à Nice", {2}},
      {"LONG_TAG", "été", {4}},
      {"LONG_TAG", "ÉTÉ", {8}},
      {"LONG_TAG", "海", {1, 3, 7}},
      {"LONG_TAG", kLong, {6}},  // the whole long name: cut where its key is cut
      {"LONG_TAG", "missing", {}},
      {"UPPER_TAG", "海灘.JPG", {1, 3, 7}},
      {"UPPER_TAG", "ZEBRA", {5}},
      {"UPPER_TAG", std::string(239, 'A') + "漢字.JPG", {6}},
  };
  Context ctx;
  Table* t = MakeNames(ctx, Path("walk"));
  ASSERT_NE(t, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " / " + c.key.substr(0, 20));
    ASSERT_EQ(t->SelectTag(c.tag), 0);
    EXPECT_EQ(Walk(t, c.key), c.found);
  }
  EXPECT_EQ(ctx.Error(), 0) << ctx.ErrorMessage();
}

// A look-up in another tag leaves the selected tag (and, unless asked, the record) alone;
// asked to position, the record found becomes current and moving goes on in the
// selected tag's order from there.
TEST(XbaseTextKeys, LookupLeavesTheSelectedTag) {
  struct Case {
    std::string key;
    bool position;
    int result;
    std::int64_t recnoAfter;
  };
  const Case cases[] = {
      {"海灘.jpg.bak", false, 0, 5}, {"海灘.jpg.bak", true, 0, 7},
      {"ÉTÉ", true, 0, 8},           {"a", true, 0, 6},      // partial: the long name
      {"nothing", true, kAfter, 5},  {"龘", true, kEof, 5},  // sorts after every name
  };
  Context ctx;
  Table* t = MakeNames(ctx, Path("lookup"));
  ASSERT_NE(t, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(t->SelectTag("ID_TAG"), 0);
    ASSERT_EQ(t->Seek(5.0), 0);
    EXPECT_EQ(t->Lookup("LONG_TAG", c.key, c.position), c.result);
    EXPECT_EQ(t->SelectedTag()->Name(), "ID_TAG");
    EXPECT_EQ(t->RecNo(), c.recnoAfter);
    if (c.recnoAfter != 5 && c.recnoAfter < 8) {
      ASSERT_EQ(t->Skip(), 0);  // in ID order
      EXPECT_EQ(t->RecNo(), c.recnoAfter + 1);
    }
  }
  EXPECT_EQ(t->Lookup("NO_TAG", "x", true), kNoTag);
}

// Byte offsets of the index header fields the engine keeps besides the tags.
constexpr std::int64_t kCaseRuleAt = 40, kPendingAt = 44;

void Poke32(const std::string& file, std::int64_t at, std::uint32_t v) {
  Context ctx;
  auto raw = ctx.OpenRaw(file);
  ASSERT_NE(raw, nullptr);
  unsigned char b[4];
  for (int i = 0; i < 4; ++i) b[i] = (unsigned char)(v >> (8 * i));
  ASSERT_EQ(raw->Write(at, b, 4), 0);
}

std::uint32_t Peek32(const std::string& file, std::int64_t at) {
  Context ctx;
  auto raw = ctx.OpenRaw(file);
  unsigned char b[4] = {};
  raw->Read(at, b, 4);
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

// Record 3's name changed on disk behind its index (as a writer killed between the record
// and its keys leaves it): with the pending mark on, or keys of an older case rule, the
// next open rebuilds the tags; without either it has no cause to, and trusts them.
TEST(XbaseTextKeys, OpenRebuildsTagsThatMayBeBehind) {
  struct Case {
    const char* name;
    std::uint32_t caseRule;
    std::uint32_t pending;
    bool rebuilt;
  };
  const Case cases[] = {
      {"sound", kCaseRuleVersion, 0, false},
      {"writer died with keys pending", kCaseRuleVersion, 1, true},
      {"keys of an older case rule", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("behind");
    {
      Context ctx;
      ASSERT_NE(MakeNames(ctx, path), nullptr);
    }
    {
      // The record changes, the index does not.
      Context ctx;
      ctx.settings.autoOpenIndex = false;
      Table* t = ctx.Open(path);
      ASSERT_NE(t, nullptr);
      ASSERT_EQ(t->Go(3), 0);
      t->GetField("NAME")->AssignString("renamed");
      ASSERT_EQ(t->Write(), 0);
    }
    Poke32(path + ".cdx", kCaseRuleAt, c.caseRule);
    Poke32(path + ".cdx", kPendingAt, c.pending);
    Context ctx;
    int hookCalls = 0;
    ctx.SetErrorHook([&](Context&, int, int, std::string_view, std::string_view, std::string_view) {
      ++hookCalls;
    });
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->SelectTag("LONG_TAG"), 0);
    EXPECT_EQ(Walk(t, "renamed"),
              c.rebuilt ? std::vector<std::int64_t>{3} : std::vector<std::int64_t>{});
    EXPECT_EQ(Walk(t, "海灘.jpg").size(), c.rebuilt ? 2u : 3u);
    EXPECT_EQ(hookCalls, 0);
    ctx.CloseAll();
    EXPECT_EQ(Peek32(path + ".cdx", kCaseRuleAt), kCaseRuleVersion);
    EXPECT_EQ(Peek32(path + ".cdx", kPendingAt), c.rebuilt ? 0u : c.pending);
  }
}

// A change of keys marks the index while its keys are unwritten and clears the mark once
// they are; held back in a buffering bracket, the mark stays until the bracket ends.
TEST(XbaseTextKeys, PendingMarkSpansUnwrittenKeysOnly) {
  const std::string path = Path("mark");
  Context ctx;
  Table* t = MakeNames(ctx, path);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Go(2), 0);
  t->GetField("NAME")->AssignString("moved");
  ASSERT_EQ(t->Write(), 0);
  EXPECT_EQ(Peek32(path + ".cdx", kPendingAt), 0u);

  ctx.settings.writeBuffering = Buffering::kOn;
  t->SetWriteBuffering(Buffering::kOn);
  ASSERT_EQ(t->LockAll(), 0);
  ASSERT_EQ(ctx.StartBuffering(), 0);
  ASSERT_EQ(t->Go(4), 0);
  t->GetField("NAME")->AssignString("moved too");
  ASSERT_EQ(t->Write(), 0);
  EXPECT_EQ(Peek32(path + ".cdx", kPendingAt), 1u);
  {
    // Another handle opening meanwhile sees a live writer and keeps the index.
    Context other;
    other.settings.lockAttempts = 1;
    Table* o = other.Open(path);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Peek32(path + ".cdx", kPendingAt), 1u);
  }
  ASSERT_EQ(ctx.SuspendBuffering(), 0);
  ASSERT_EQ(t->Unlock(), 0);
  EXPECT_EQ(Peek32(path + ".cdx", kPendingAt), 0u);
  ASSERT_EQ(t->SelectTag("LONG_TAG"), 0);
  EXPECT_EQ(Walk(t, "moved"), (std::vector<std::int64_t>{2, 4}));
}

}  // namespace
