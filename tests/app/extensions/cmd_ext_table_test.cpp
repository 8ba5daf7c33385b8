// The command table over real command plug-ins: which id each listed command gets (fixed ids
// for the well-known files, then the running range, never past it), the look-ups the menus
// use, and running a command: the item records, the progress window's Cancel, the plug-in's
// answers.
#include "app/extensions/cmd_ext_table.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <string>
#include <vector>

#include "foundation/util/message_box.h"
#include "host_doubles.h"
#include "plugins/image/image.h"
#include "plugins/plugin_strings.h"
#include "resources/strings.h"

namespace app::test {
namespace {

// The ids of the listed commands in list order.
std::vector<UINT> Ids(const CCmdExtTable& table) {
  std::vector<UINT> ids;
  for (size_t i = 0; i < table.GetCount(); ++i) ids.push_back(table.GetAt(i).id);
  return ids;
}

// A copy of cx_hostN lists N commands, so the eight known files give eight entries and the last
// two files add 2 + 3, making 13 in all. The running range starts at 2556: CX_Zz2 takes 2556 and
// 2557, CX_Zz3 takes 2558 to 2560.
TEST(CommandIds, KnownFilesKeepTheirIdsAndTheRestCountOn) {
  PlugInFolder folder;
  // The well-known names sort first; the e-mail plug-in's file is named in lower case.
  const char* known[] = {"CX_Albumly.apl", "CX_AlbumlyMobile.apl", "CX_Archive.apl",
                         "CX_DFinder.apl", "cx_email.apl",         "CX_HTML.apl",
                         "CX_Reelvue.apl", "CX_Tivo.apl"};
  for (const char* name : known) folder.Add("cx_host1", name);
  folder.Add("cx_host2", "CX_Zz2.apl");
  folder.Add("cx_host3", "CX_Zz3.apl");
  plugins::PlugInManager& manager = folder.Start(plugins::kCommand);

  CCmdExtTable table(&manager);
  table.Load();
  EXPECT_EQ(Ids(table), (std::vector<UINT>{2072, 2066, 2070, 2073, 2071, 2069, 2074, 2397, 2556,
                                           2557, 2558, 2559, 2560}));
  EXPECT_EQ(table.CountUnknown(), 5);
  // The look-up ignores case in the file name, but the command index must exist: the e-mail
  // plug-in has one command, so index 1 is not found.
  EXPECT_TRUE(table.FindCommand("CX_EMAIL.APL", 0));
  EXPECT_FALSE(table.FindCommand("cx_email.apl", 1));
  EXPECT_TRUE(table.FindCommand("cx_zz3.apl", 2));
  EXPECT_FALSE(table.FindCommand("CX_Printwise3.apl", 0));

  ASSERT_NE(table.FindById(2071), nullptr);
  EXPECT_TRUE(table.FindById(2071)->known);
  // The index counts within the plug-in, not within the table: 2559 is the second command of
  // CX_Zz3, hence 1.
  EXPECT_EQ(table.FindById(2559)->command, 1);
  EXPECT_EQ(table.FindById(2559)->iconIndex, 2);  // the descriptor's value
  EXPECT_EQ(table.FindById(2558)->kind, 2);       // its selection flags are 4
  EXPECT_EQ(table.FindById(2559)->kind, 1);       // no selection flags
  EXPECT_EQ(table.FindById(2561), nullptr);
  std::string name;
  table.FindById(2560)->GetName(name);
  EXPECT_EQ(name, "Command 2");
  ASSERT_NE(table.GetDescriptor(2557), nullptr);
  EXPECT_STREQ(table.GetDescriptor(2557)->name, "Command 1");
  EXPECT_EQ(table.GetDescriptor(2600), nullptr);
  EXPECT_EQ(table.GetMenuPositions(), (std::array<int, 4>{-1, -1, -1, -1}));
  // The three values fill the first three places and the fourth keeps its -1.
  table.SetMenuPositions(0, 3, 5);
  EXPECT_EQ(table.GetMenuPositions(), (std::array<int, 4>{0, 3, 5, -1}));

  // Loading again lists the same commands once.
  table.Load();
  EXPECT_EQ(table.GetCount(), 13u);
}

// CX_Many offers 60 commands but the range holds 53 ids, so its last 7 are left out and CX_More,
// which sorts after it, finds no id free.
TEST(CommandIds, CommandsStopAtTheEndOfTheRange) {
  PlugInFolder folder;
  folder.Add("cx_host60", "CX_Many.apl");
  folder.Add("cx_host1", "CX_More.apl");
  CCmdExtTable table(&folder.Start(plugins::kCommand));
  table.Load();
  const std::vector<UINT> ids = Ids(table);
  ASSERT_EQ(ids.size(), 53u);
  EXPECT_EQ(ids.front(), CMDEXT_START);
  EXPECT_EQ(ids.back(), CMDEXT_END);
  // The plug-in after the full range is left out too, not given a pane's id.
  EXPECT_FALSE(table.FindCommand("CX_More.apl", 0));
}

TEST(CommandIds, FixedIdsAndKinds) {
  for (const FixedCommand& row : FixedCommands())
    EXPECT_TRUE(CCmdExtTable::IsFixedCommandId(row.id));
  EXPECT_FALSE(CCmdExtTable::IsFixedCommandId(2548));
  // 2068 lies between the fixed ids 2066 and 2069, so the test for a fixed id has to look at the
  // table's rows; comparing with a lowest and highest id would accept it.
  EXPECT_FALSE(CCmdExtTable::IsFixedCommandId(2068));
  struct Case {
    uint32_t flags;
    uint8_t kind;
  };
  // Flag 4 gives kind 2, also together with 1, but adding 8 brings it back to kind 1. With no
  // flags the kind is 1, and 64 alone gives 0.
  const Case cases[] = {{0, 1},     {8, 1}, {16, 1}, {32, 1}, {4, 2},
                        {4 | 1, 2}, {1, 1}, {2, 1},  {64, 0}, {4 | 8, 1}};
  for (const Case& c : cases) EXPECT_EQ(CommandKind(c.flags), c.kind) << c.flags;
}

// ---------------------------------------------------------------- running

class RunCommand : public ::testing::Test {
 protected:
  // The plug-ins are opened here before the manager starts, so the test's own handles keep the
  // libraries and their counters loaded whatever the host unloads. The hook records each box as
  // caption, bar, text and answers OK, so no box waits for a user.
  void SetUp() override {
    folder_.Add("cx_host1", "CX_Test.apl");
    folder_.Add("cx_hostarc", "CX_Reader.apl");
    library_ = folder_.Open("CX_Test.apl");
    archiveReader_ = folder_.Open("CX_Reader.apl");
    table_ = std::make_unique<CCmdExtTable>(&folder_.Start(plugins::kCommand));
    table_->Load();
    previousHook_ = foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
      boxes_.push_back(r.caption + "|" + r.text);
      return foundation::IDOK;
    });
  }
  void TearDown() override {
    // Takes the test's function and context out of the plug-in. The library may be null here when
    // opening it failed in SetUp.
    if (library_) Export<void(void*, void*)>(library_, "TestSetAction")(nullptr, nullptr);
    // The hook captures this fixture, so it has to be replaced before the fixture is destroyed.
    foundation::SetMessageBoxHook(previousHook_);
  }

  // Returns the id of the file's first command, or 0 when none is listed. The name is compared
  // exactly, unlike in the table's own look-ups.
  UINT IdOf(const std::string& file) const {
    for (size_t i = 0; i < table_->GetCount(); ++i)
      if (table_->GetAt(i).plugIn->FileName() == file) return table_->GetAt(i).id;
    return 0;
  }
  // The tests compare totals, not differences, so they rely on a library whose counter starts at
  // zero.
  int Invocations(void* library) { return Export<int()>(library, "TestInvocations")(); }
  std::string LastPath(void* library, uint32_t i) {
    const char* path = Export<const char*(uint32_t)>(library, "TestLastItemPath")(i);
    // A null path becomes a readable marker, since building a string from a null pointer is
    // undefined.
    return path ? path : "<none>";
  }

  // Declared first so that it is destroyed last: the table refers to the manager this folder owns,
  // and the folder closes the library handles after dropping the manager.
  PlugInFolder folder_;
  void* library_ = nullptr;
  void* archiveReader_ = nullptr;
  std::unique_ptr<CCmdExtTable> table_;
  FakeBrowser browser_;
  QWidget owner_;
  foundation::MessageBoxHook previousHook_;
  std::vector<std::string> boxes_;
};

TEST_F(RunCommand, ItemRecordsCarryKindsFieldAndWholePaths) {
  ASSERT_TRUE(library_);
  auto plain = browser_.hub.Add("/photos/a.jpg");
  // Client field 3 is the record's CRC column.
  catalog::CDBAssetRec* rec = plain->LockRecord();
  rec->crc = 77;
  // The mask bit marks the column as present in the record, so it is set together with the value.
  rec->columnMask |= catalog::kAssetMaskCrc;
  plain->UnlockRecord();
  plain->readOnly = true;
  auto folder = browser_.hub.Add("/photos/sub");
  // A fake item starts out as a file and an image, so both are cleared for a folder.
  folder->file = folder->image = false;
  folder->folder = true;
  auto root = browser_.hub.Add("/mnt/share");
  root->file = root->image = false;
  root->folder = root->root = true;
  // An archive member arrives as its extracted copy; a long path arrives whole.
  auto member = browser_.hub.Add("/photos/a.zip/b.png");
  member->localPath = "/tmp/extracted/b.png";
  const std::string longPath = "/photos/" + std::string(600, 'x') + ".jpg";
  auto longItem = browser_.hub.Add(longPath);

  const CDirRefTable items{plain, folder, root, member, longItem};
  // The result is 0 because no action is set in the plug-in; with one set, its result word would
  // be 1.
  EXPECT_EQ(table_->RunCommand(&owner_, items, IdOf("CX_Test.apl"), &browser_), 0);
  ASSERT_EQ(Invocations(library_), 1);
  auto lastItem = Export<const CXP_ItemS*(uint32_t)>(library_, "TestLastItem");
  struct Expected {
    uint32_t properties;
    std::string path;
    uint32_t value;
  };
  const Expected expected[] = {
      {CXP_ITEM_FILE | CXP_ITEM_IMAGE | CXP_ITEM_READ_ONLY, "/photos/a.jpg", 77},
      {CXP_ITEM_FOLDER, "/photos/sub", 0},
      {CXP_ITEM_FOLDER | CXP_ITEM_ROOT, "/mnt/share", 0},
      {CXP_ITEM_FILE | CXP_ITEM_IMAGE, "/tmp/extracted/b.png", 0},
      {CXP_ITEM_FILE | CXP_ITEM_IMAGE, longPath, 0},
  };
  for (uint32_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(lastItem(i), nullptr);
    EXPECT_EQ(lastItem(i)->properties, expected[i].properties);
    EXPECT_EQ(lastItem(i)->value, expected[i].value);
    EXPECT_EQ(LastPath(library_, i), expected[i].path);
  }
  // The prefix of 8 characters, 600 of x and the 4 of the extension make 612, so nothing was cut
  // off on the way.
  EXPECT_EQ(LastPath(library_, 4).size(), 612u);
  // Comparing the whole list also proves that the path was asked for once.
  EXPECT_EQ(plain->extractAsked, std::vector<bool>{true});
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(RunCommand, APlugInReadingArchivesGetsTheMembersUnextracted) {
  ASSERT_TRUE(archiveReader_);
  auto member = browser_.hub.Add("/photos/a.zip/b.png");
  member->localPath = "/tmp/extracted/b.png";
  table_->RunByFileName(&owner_, {member}, "cx_reader.APL", &browser_);
  EXPECT_EQ(Invocations(archiveReader_), 1);
  // The fake returns the extracted copy's path in either case, so the check is on what the host
  // asked for, not on the path the plug-in received.
  EXPECT_EQ(member->extractAsked, std::vector<bool>{false});
}

TEST_F(RunCommand, CancelDuringExtractionRunsNothingAndShowsNothing) {
  ASSERT_TRUE(library_);
  auto first = browser_.hub.Add("/photos/a.zip/one.jpg");
  auto slow = browser_.hub.Add("/photos/a.zip/two.jpg");
  // Steps 0 to 2 report progress 1 to 3 of 50 and go on. At step 3 the button is clicked, the next
  // progress call returns false, and the fake gives up its path; the run then ends before the
  // third item is asked for.
  slow->extractionSteps = 50;
  // The user presses Cancel in the transfer window while the member is extracted.
  slow->onExtractStep = [](int step) {
    if (step != 3) return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->windowTitle().toStdString() != resources::LoadString(979)) continue;
      for (QPushButton* button : window->findChildren<QPushButton*>()) button->click();
    }
  };
  auto third = browser_.hub.Add("/photos/three.jpg");
  EXPECT_EQ(table_->RunCommand(&owner_, {first, slow, third}, IdOf("CX_Test.apl"), &browser_), 0);
  EXPECT_EQ(Invocations(library_), 0);
  EXPECT_TRUE(third->extractAsked.empty());
  EXPECT_TRUE(boxes_.empty());
  // The transfer window is gone and the owner usable again.
  for (QWidget* window : QApplication::topLevelWidgets())
    EXPECT_NE(window->windowTitle().toStdString(), resources::LoadString(979));
  EXPECT_TRUE(owner_.isEnabled());
}

// The context points to the answer the test wants the plug-in's command to return.
int32_t Answer(const CXP_InvocationS*, void* context) {
  return *static_cast<int32_t*>(context);
}

TEST_F(RunCommand, AnswersOfThePlugIn) {
  ASSERT_TRUE(library_);
  auto setAction =
      Export<void(int32_t(*)(const CXP_InvocationS*, void*), void*)>(library_, "TestSetAction");
  auto item = browser_.hub.Add("/photos/a.jpg");
  struct Case {
    int32_t answer;
    int result;
    unsigned shown;  // 0: no box
  };
  // The plug-in sets its result word to 1 when it has an action.
  const Case cases[] = {
      {0, 1, 0}, {CXP_ERR_DISABLED, 0, 0}, {CXP_ERR_CANCELLED, 0, 6757}, {-3, 0, 6745}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    boxes_.clear();
    // The plug-in keeps the address of this variable, so it has to live until RunCommand returns;
    // the next round sets a new address.
    int32_t answer = c.answer;
    setAction(Answer, &answer);
    EXPECT_EQ(table_->RunCommand(&owner_, {item}, IdOf("CX_Test.apl"), &browser_), c.result);
    if (c.shown)
      EXPECT_EQ(boxes_, std::vector<std::string>{plugins::PlugInString(978) + "|" +
                                                 plugins::PlugInString(c.shown)});
    else
      EXPECT_TRUE(boxes_.empty());
  }
  // No command of that id: nothing runs.
  EXPECT_EQ(table_->RunCommand(&owner_, {item}, 2599, &browser_), 0);
  EXPECT_EQ(table_->RunByFileName(&owner_, {item}, "CX_Printwise3.apl", &browser_), 0);
}

}  // namespace
}  // namespace app::test
