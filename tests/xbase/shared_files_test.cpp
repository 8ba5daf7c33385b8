// Handles of one process on one table, as the catalog's pooled connections hold them: each
// keeps a records file of its own (its locks live there), and they share the index and memo
// files. What one handle reads, writes or closes never disturbs the others, a read-only
// handle never hands its descriptor to a writer, and a table whose files were replaced is
// read from the new files by the handles opened after.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "test_env.h"
#include "xbase/table.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

const FieldList kFields = {{"NAME", kTypeText, 20}, {"NOTE", kTypeMemo, 4}};
const TagList kTags = {{"NAME_TAG", "NAME", "", false, false}};

// How many descriptors of the process name each of the table's files, by extension.
std::map<std::string, int> OpenOf(const std::string& base) {
  std::map<std::string, int> open;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec)) {
    const std::string target = fs::read_symlink(entry.path(), ec).string();
    if (!ec && target.rfind(base + ".", 0) == 0) ++open[target.substr(base.size() + 1)];
  }
  return open;
}

void AddRow(Table& t, const std::string& name) {
  ASSERT_EQ(t.AppendStart(), 0);
  t.Blank();
  t.GetField("NAME")->AssignString(name);
  t.GetField("NOTE")->AssignMemo("memo of " + name);
  ASSERT_EQ(t.Append(), 0) << t.context().ErrorMessage();
}

// The memo of the record whose name is `name`, found through the index; "" when not found.
std::string MemoOf(Table& t, const std::string& name) {
  if (t.SelectTag("NAME_TAG") != 0 || t.Seek(name) != 0) return "";
  return t.GetField("NOTE")->Memo();
}

std::string MakeTable(const std::string& folder, const std::string& name,
                      std::initializer_list<const char*> rows) {
  const std::string base = (picora::test::MakeTempDir(folder) / name).string();
  Context ctx;
  Table* t = ctx.Create(base, kFields, kTags);
  EXPECT_NE(t, nullptr) << ctx.ErrorMessage();
  if (t)
    for (const char* row : rows) AddRow(*t, row);
  return base;
}

TEST(XbaseSharedFiles, HandlesShareIndexAndMemoFilesAndKeepEachOthersReadsAndWrites) {
  const std::string base = MakeTable("xbsharedfiles", "shared", {"alpha", "beta"});
  // A read-only handle first: a writer opened after it must not get its descriptor.
  Context reader, a, b;
  reader.settings.readOnly = true;
  Table* r = reader.Open(base);
  Table* ta = a.Open(base);
  Table* tb = b.Open(base);
  ASSERT_TRUE(r && ta && tb);
  const std::map<std::string, int> open = OpenOf(base);
  EXPECT_EQ(open.at("dbf"), 3);
  EXPECT_EQ(open.at("cdx"), 2) << "one for reading, one for writing";
  EXPECT_EQ(open.at("fpt"), 2);

  AddRow(*ta, "gamma");
  EXPECT_EQ(MemoOf(*tb, "gamma"), "memo of gamma");
  EXPECT_EQ(MemoOf(*r, "gamma"), "memo of gamma");
  // The first handle gone, the others still read and write the files it shared.
  ASSERT_EQ(a.Close(ta), 0);
  AddRow(*tb, "delta");
  ASSERT_EQ(tb->Go(1), 0);
  tb->GetField("NOTE")->AssignMemo(std::string(3000, 'x'));  // longer: new memo blocks
  ASSERT_EQ(tb->Write(), 0) << b.ErrorMessage();
  EXPECT_EQ(MemoOf(*r, "delta"), "memo of delta");
  EXPECT_EQ(MemoOf(*r, "alpha"), std::string(3000, 'x'));
  EXPECT_EQ(MemoOf(*tb, "beta"), "memo of beta");
  ASSERT_EQ(b.Close(tb), 0);
  ASSERT_EQ(reader.Close(r), 0);
  EXPECT_TRUE(OpenOf(base).empty()) << "the last user closes what was shared";
}

TEST(XbaseSharedFiles, AHandleOpenedAfterTheFilesWereReplacedReadsTheNewOnes) {
  const std::string base = MakeTable("xbreplaced", "table", {"old one", "old two"});
  const std::string other = MakeTable("xbreplacement", "table", {"new one"});
  Context first;
  Table* before = first.Open(base);
  ASSERT_NE(before, nullptr);
  // Another program puts a whole other table in its place while this handle is open.
  for (const char* ext : {".fpt", ".cdx", ".dbf"})
    ASSERT_EQ(std::rename((other + ext).c_str(), (base + ext).c_str()), 0) << ext;
  Context second;
  Table* after = second.Open(base);
  ASSERT_NE(after, nullptr) << second.ErrorMessage();
  EXPECT_EQ(after->RecCount(), 1);
  EXPECT_EQ(MemoOf(*after, "new one"), "memo of new one");
  EXPECT_EQ(MemoOf(*after, "old two"), "");
  // The handle opened before goes on with the files it opened.
  EXPECT_EQ(MemoOf(*before, "old two"), "memo of old two");
}

// A handle maps the records file a little past its end: records another handle appends
// are read from the pages that come into the file, and from a new mapping once the table
// outgrows it (1 MiB of 200-byte records and more here).
TEST(XbaseSharedFiles, AReaderFollowsATableGrowingPastItsMapping) {
  const std::string base = (picora::test::MakeTempDir("xbgrowing") / "grows").string();
  const FieldList fields = {{"NAME", kTypeText, 200}};
  const TagList tags = {{"NAME_TAG", "NAME", "", false, false}};
  Context writer, reader;
  Table* w = writer.Create(base, fields, tags);
  ASSERT_NE(w, nullptr) << writer.ErrorMessage();
  Table* r = reader.Open(base);
  ASSERT_NE(r, nullptr);
  auto name = [](int i) { return "row " + std::to_string(i) + std::string(150, '.'); };
  constexpr int kRows = 6000;
  for (int i = 0; i < kRows; ++i) {
    ASSERT_EQ(w->AppendStart(), 0);
    w->Blank();
    w->GetField("NAME")->AssignString(name(i));
    ASSERT_EQ(w->Append(), 0) << writer.ErrorMessage();
    if (i % 499 != 0 && i != kRows - 1) continue;
    SCOPED_TRACE(i);
    ASSERT_EQ(r->SelectTag("NAME_TAG"), 0);
    ASSERT_EQ(r->Seek(name(i)), 0);
    EXPECT_EQ(r->GetField("NAME")->Trimmed(), name(i));
    ASSERT_EQ(r->Go(i + 1), 0);
    EXPECT_EQ(r->GetField("NAME")->Trimmed(), name(i));
  }
  EXPECT_EQ(r->RecCount(), kRows);
}

}  // namespace
