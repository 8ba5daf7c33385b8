// The batch rename's journal on its own: names of any bytes written and read back, each phase
// recovered the way it says (forward or back, a taken name set aside), and damaged journals
// read as none, moving nothing.
#include "model/rename_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using model::RenameJournal;
using model::RenameJournalEntry;
using model::RenamePhase;

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RenameJournal, NamesOfAnyBytesReadBack) {
  const fs::path folder = picora::test::MakeTempDir("journal");
  const std::vector<RenameJournalEntry> entries = {
      {"zavAAAAAA", "line\nbreak.jpg", "100%.jpg"},
      {"zavBBBBBB", "tab\there.jpg", std::string("bytes \xFF\r.jpg")},
      {"zavCCCCCC", "%41.jpg", "翻轉.jpg"},
  };
  for (const RenamePhase phase : {RenamePhase::kLeaving, RenamePhase::kArriving,
                                  RenamePhase::kReturning, RenamePhase::kRestoring}) {
    ASSERT_TRUE(RenameJournal::Write(folder.string(), phase, entries));
    RenamePhase read = RenamePhase::kLeaving;
    std::vector<RenameJournalEntry> back;
    ASSERT_TRUE(RenameJournal::Read(folder.string(), read, back));
    EXPECT_EQ(read, phase);
    ASSERT_EQ(back.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(back[i].temporary, entries[i].temporary);
      EXPECT_EQ(back[i].old, entries[i].old);
      EXPECT_EQ(back[i].target, entries[i].target);
    }
  }
  EXPECT_EQ(Names(folder), std::vector<std::string>{".picora-rename-journal"})
      << "no half-written journal beside it";
}

// Each phase from the files' places it allows: the way it goes, and a name taken by another
// file set aside under a numbered name rather than replaced.
TEST(RenameJournal, EachPhaseIsFinishedOrUndoneAsItSays) {
  const struct {
    const char* what;
    RenamePhase phase;
    std::vector<std::string> before;  // files there, each holding its own name as bytes
    std::vector<std::string> after;
    int finished, restored, aside;
  } cases[] = {
      {"leaving: back to the old names",
       RenamePhase::kLeaving,
       {"zav1", "b.jpg"},
       {"a.jpg", "b.jpg"},
       0,
       1,
       0},
      {"arriving: on to the new names",
       RenamePhase::kArriving,
       {"zav1", "zav2"},
       {"b.jpg", "c.jpg"},
       2,
       0,
       0},
      {"returning: new names back through the temporary ones",
       RenamePhase::kReturning,
       {"b.jpg", "zav2"},
       {"a.jpg", "b.jpg"},
       0,
       2,
       0},
      {"restoring: back to the old names",
       RenamePhase::kRestoring,
       {"zav1", "zav2"},
       {"a.jpg", "b.jpg"},
       0,
       2,
       0},
      {"a new name taken meanwhile",
       RenamePhase::kArriving,
       {"zav1", "zav2", "c.jpg"},
       {"b.jpg", "c.jpg", "c_1.jpg"},
       2,
       0,
       1},
  };
  // a.jpg -> b.jpg and b.jpg -> c.jpg: the second file's old name is the first one's new name.
  const std::vector<RenameJournalEntry> entries = {{"zav1", "a.jpg", "b.jpg"},
                                                   {"zav2", "b.jpg", "c.jpg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = picora::test::MakeTempDir("recover");
    for (const std::string& name : c.before) picora::test::WriteFile(folder / name, name);
    ASSERT_TRUE(RenameJournal::Write(folder.string(), c.phase, entries));
    ASSERT_TRUE(model::HasRenameJournal(folder.string()));
    const model::RenameRecovery r = model::RecoverRenameJournal(folder.string(), nullptr);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.finished, c.finished);
    EXPECT_EQ(r.restored, c.restored);
    EXPECT_EQ(r.renamedAside, c.aside);
    EXPECT_TRUE(r.stillTemporary.empty());
    EXPECT_EQ(Names(folder), c.after);
    EXPECT_FALSE(model::HasRenameJournal(folder.string()));
    EXPECT_FALSE(model::RenameRecoveryText(folder.string(), r).empty());
  }
}

// Journals cut short or garbled: read as none, and the recovery moves nothing and keeps them.
TEST(RenameJournal, DamagedJournalsMoveNothing) {
  const std::string good =
      "picora rename journal 1\nphase arriving\nentry zav1\ta.jpg\tb.jpg\nend 1\n";
  const std::string cases[] = {
      "",
      good.substr(0, good.size() - 7),                     // no end line
      "picora rename journal 2\nphase arriving\nend 0\n",  // another version
      "picora rename journal 1\nphase sideways\nend 0\n",  // no such phase
      "picora rename journal 1\nphase arriving\nentry zav1\ta.jpg\tb.jpg\nend 2\n",
      "picora rename journal 1\nphase arriving\nentry zav1\ta.jpg\nend 1\n",
      "picora rename journal 1\nphase arriving\nentry zav1\ta/b.jpg\tb.jpg\nend 1\n",
      "picora rename journal 1\nphase arriving\nentry zav1\t..\tb.jpg\nend 1\n",
      "picora rename journal 1\nphase arriving\nentry zav1\ta%4.jpg\tb.jpg\nend 1\n",
      "picora rename journal 1\nphase arriving\nentry zav1\t%2F\tb.jpg\nend 1\n",
      std::string("picora rename journal 1\nphase arriving\nentry zav1\0\ta\tb\nend 1\n", 52),
      "picora rename journal 1\nphase arriving\nentry " + std::string(1 << 16, 'x'),
  };
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.substr(0, 80));
    const fs::path folder = picora::test::MakeTempDir("damaged");
    picora::test::WriteFile(folder / "zav1", "picture");
    picora::test::WriteFile(RenameJournal::PathIn(folder.string()), text);
    RenamePhase phase;
    std::vector<RenameJournalEntry> entries;
    EXPECT_FALSE(RenameJournal::Read(folder.string(), phase, entries));
    const model::RenameRecovery r = model::RecoverRenameJournal(folder.string(), nullptr);
    EXPECT_TRUE(r.found) << "a journal is there, if not one whole";
    EXPECT_EQ(r.finished + r.restored, 0);
    EXPECT_TRUE(fs::exists(folder / "zav1"));
    EXPECT_TRUE(model::HasRenameJournal(folder.string()));
  }
}

}  // namespace
