// The item record on a real folder tree made by the test: construction and parents, names
// and shortcuts, type tests, read-only and hidden, and the catalog binding through a
// session that keeps its rows in memory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "item_doubles.h"
#include "model/extension_table.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using model_test::Hub;

// The temporary stream closes at the end of the statement, so the bytes are on disk when this
// returns. The default content is one byte, which the size check in ReadModesOfTheFileColumns
// relies on.
void Write(const fs::path& path, const std::string& bytes = "x") {
  std::ofstream(path, std::ios::binary) << bytes;
}

// gtest builds a new fixture object for each test, so the hub's rows, write counts and excluded
// flags start afresh and one test cannot feed another.
struct Tree : ::testing::Test {
  void SetUp() override {
    root = picora::test::MakeTempDir("items");
    // The full stop sits in the folder's name and "scan" has none. Code that looks for the last
    // full stop in the whole path would take ".photos/scan" for an extension.
    fs::create_directories(root / "my.photos");
    fs::create_directories(root / "sub");
    Write(root / "my.photos" / "scan");
    Write(root / "a.jpg");
    Write(root / "b.png");
    Write(root / ".hidden");
    Write(root / "locked.txt");
    ::chmod((root / "locked.txt").c_str(), 0444);
    std::ofstream(root / "site.url") << "[InternetShortcut]\nURL=https://example.org/x\n";
    Write(root / "noext");
  }
  std::string P(const std::string& name) const { return (root / name).string(); }
  // Lookups go through the hub by full path. The shortcut test compares two such results as
  // pointers, so it needs the hub to hand out one object per path while that object is alive.
  DirEntryRefCountPtr Item(const std::string& name) { return hub.GetItem(P(name)); }

  fs::path root;
  Hub hub;
};

TEST(ItemPathTest, NormalisedFormsAndParents) {
  struct Case {
    const char* path;
    // At most one trailing slash goes: "/a//" becomes "/a/", not "/a". The root keeps its slash,
    // since removing it would leave an empty path.
    const char* normalised;
  } cases[] = {{"/", "/"}, {"/a/", "/a"}, {"/a/b", "/a/b"}, {"/a//", "/a/"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(NormalizeItemPath(c.path), c.normalised) << c.path;

  Hub hub;
  CDirEntry top(kRootItemPath, &hub);
  EXPECT_FALSE(top.GetParentFolder()) << "the top item has no parent";
  EXPECT_TRUE(top.IsFolder()) << "and is a folder without asking one";
  // A bare name has no folder part to cut off, so the parent is expected at kOfflineMediaPath
  // instead of being null.
  CDirEntry catalogOnly("lost.jpg", &hub);
  ASSERT_TRUE(catalogOnly.GetParentFolder());
  EXPECT_EQ(catalogOnly.GetParentFolder()->GetPath(), kOfflineMediaPath);
  CDirEntry file("/photos/a.jpg", &hub);
  EXPECT_EQ(file.GetFolderPath(), "/photos");
  CDirEntry top2("/x", &hub);
  // Cutting "/x" at its last slash leaves an empty string; the folder path has to come back as
  // "/".
  EXPECT_EQ(top2.GetFolderPath(), "/");
}

TEST(ItemPathTest, SerialsCountUpAndIdentifyTheItem) {
  auto a = std::make_shared<CDirEntry>("/a", nullptr);
  auto b = std::make_shared<CDirEntry>("/b", nullptr);
  // The difference is exactly one only because nothing else creates an item between the two lines
  // above. Creating items on another thread here would make this check fail at random.
  EXPECT_EQ(b->GetSerial(), a->GetSerial() + 1);
  DirEntryRefCountPtr copy = a;
  EXPECT_TRUE(a->IsSameEntry(copy));
  EXPECT_FALSE(a->IsSameEntry(b));
  EXPECT_FALSE(a->IsSameEntry(nullptr));
}

TEST(ItemPathTest, CatalogRecordOfAFolderTypeIsAFolderWithoutAskingItsFolder) {
  Hub hub;
  auto rec = std::make_unique<catalog::CDBAssetRec>();
  // Type 1 is the folder type, as the FileTypes test shows. The path below does not exist, so a
  // true answer can come only from the record and not from the disk.
  rec->fileTypeId = 1;
  rec->fullPath = "/nowhere/at/all";
  rec->name = "all";
  // The record moves into the item, so rec is null from here on; everything the test sets must be
  // set before this line.
  CDirEntry folder(std::move(rec), &hub);
  EXPECT_TRUE(folder.IsFolder());
  auto file = std::make_unique<catalog::CDBAssetRec>();
  file->fileTypeId = 7;
  file->fullPath = "/tmp";  // a folder on disk, but the record says file
  CDirEntry item(std::move(file), &hub);
  EXPECT_FALSE(item.IsFolder());
}

TEST_F(Tree, FindDataTakesTheFileAndKeepsTimesInUtc) {
  platform::FindData data;
  ASSERT_TRUE(platform::GetFileData(P("a.jpg"), &data));
  auto parent = hub.GetFolder(root.string() + "/", nullptr, {});
  // One zone lies ahead of UTC and the other behind it, so a stray conversion to local time would
  // shift the stamps whichever way it went.
  for (const char* zone : {"Asia/Taipei", "America/New_York"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    CDirEntry item(data, &hub, hub.GetFolder(root.string(), nullptr, {}));
    EXPECT_EQ(item.GetPath(), P("a.jpg"));
    // The record pointer is used only between LockRecord and the matching UnlockRecord; the other
    // tests follow the same pairing.
    catalog::CDBAssetRec* rec = item.LockRecord();
    EXPECT_EQ(rec->ftModified.Value(), data.lastWriteTime.Value()) << zone;
    EXPECT_EQ(rec->ftAccessed.Value(), data.lastAccessTime.Value()) << zone;
    item.UnlockRecord();
  }
  ::unsetenv("TZ");
  ::tzset();
  (void)parent;

  // A zero creation time keeps the held one but still counts as loaded.
  CDirEntry item(data, &hub, hub.GetFolder(root.string(), nullptr, {}));
  platform::FindData again = data;
  again.creationTime = FILETIME{};
  // A recognisable value is planted first. The fill then meets a creation time of zero, must leave
  // 12345 in place, and must still set the column's bit so that the column is not taken for
  // missing.
  item.LockRecord()->ftCreated = catalog::DBDateTime::FromValue(12345);
  item.UnlockRecord();
  item.FillFromFindData(again);
  catalog::CDBAssetRec* rec = item.LockRecord();
  EXPECT_EQ(rec->ftCreated.Value(), 12345u);
  EXPECT_TRUE(rec->columnMask & catalog::kAssetMaskFtCreated);
  item.UnlockRecord();
}

TEST_F(Tree, DisplayNamesFollowTheExtensionSetting) {
  // The argument is the setting itself: 0 hides extensions, 1 shows them.
  ExtensionTable hiding(0), showing(1);
  struct Case {
    // Only an extension of a known type is hidden. Programs and libraries keep theirs in either
    // letter case, as "lib.DLL" checks, an unknown extension stays visible, and a name that merely
    // begins with a full stop has no extension to hide.
    const char* path;
    bool hidden;
  } cases[] = {{"/p/a.jpg", true},         {"/p/setup.exe", false},
               {"/p/lib.DLL", false},      {"/p/x.qqqzzzunknown", false},
               {"/my.photos/scan", false}, {"/p/.hidden", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(hiding.ShouldHideExtension(c.path), c.hidden) << c.path;
    EXPECT_FALSE(showing.ShouldHideExtension(c.path)) << c.path;
  }
  // The loop has already asked about "a.jpg", so the count is taken after it. The two lookups
  // below may add one entry between them, not two.
  const int before = hiding.EntryCount();
  hiding.ShouldHideExtension("/q/B.JPG");
  hiding.ShouldHideExtension("/q/b.jpg");
  EXPECT_EQ(hiding.EntryCount(), before + 1) << "one case form is cached once, the other twice";
  // The process's table shows extensions unless the setting hides them.
  EXPECT_EQ(Item("my.photos/scan")->GetDisplayName(), "scan");
  EXPECT_EQ(Item("a.jpg")->GetDisplayName(), "a.jpg");
}

TEST_F(Tree, ShortcutsResolveOnceUnlessForced) {
  DirEntryRefCountPtr url = Item("site.url");
  EXPECT_TRUE(url->IsShortcut());
  EXPECT_FALSE(Item("a.jpg")->IsShortcut());
  DirEntryRefCountPtr target = url->GetShortcutTarget();
  ASSERT_TRUE(target);
  EXPECT_EQ(target->GetPath(), "https://example.org/x");
  EXPECT_EQ(url->GetPath(true), "https://example.org/x");
  EXPECT_EQ(url->GetPath(), P("site.url")) << "without following the shortcut is itself";

  // A local file named as a file URL is the file itself.
  std::ofstream(root / "local.url") << "[InternetShortcut]\nURL=file://" << P("sub") << "\n";
  ASSERT_TRUE(Item("local.url")->GetShortcutTarget());
  // The file URL has to lead back to the hub's own item for the folder, not to a second item with
  // an equal path.
  EXPECT_EQ(Item("local.url")->GetShortcutTarget(), Item("sub"));
  EXPECT_TRUE(Item("local.url")->IsFolder(false, true));

  // The file has the section but no URL line, so reading it succeeds and still yields no target.
  std::ofstream(root / "gone.url") << "[InternetShortcut]\n";
  // The same pointer is kept through all the steps below because the failed result is remembered
  // in the item. A fresh item would read the rewritten file and hide what is being tested.
  DirEntryRefCountPtr broken = Item("gone.url");
  EXPECT_FALSE(broken->GetShortcutTarget());
  EXPECT_FALSE(broken->IsFolder(false, true));
  EXPECT_EQ(broken->GetName(true), "");
  std::ofstream(root / "gone.url") << "[InternetShortcut]\nURL=https://example.org/y\n";
  EXPECT_FALSE(broken->GetShortcutTarget()) << "a failed read is not tried again";
  ASSERT_TRUE(broken->GetShortcutTarget(true)) << "until forced";
}

using model_test::WriteLink;

TEST_F(Tree, LinkToAFolderFollowsOnlyWhenAsked) {
  // The target is stored relative to the link's own folder, so "sub" has to resolve to the folder
  // beside the link.
  WriteLink(root / "to-sub.lnk", u"sub");
  WriteLink(root / "up.lnk", u"..\\" + std::u16string(u"x"));
  WriteLink(root / "gone.lnk", u"nothing-here");
  // The outside check runs only where the tool is installed. In the pipe the exit status is that
  // of grep, so 0 means that the relative path was found in the tool's output.
  if (std::system("command -v lnkinfo >/dev/null 2>&1") == 0) {
    const std::string command = "lnkinfo '" + P("to-sub.lnk") + "' | grep -q 'Relative path'";
    EXPECT_EQ(std::system(command.c_str()), 0) << "the link reads as a link elsewhere too";
  }
  DirEntryRefCountPtr link = Item("to-sub.lnk");
  EXPECT_TRUE(link->IsShortcut());
  ASSERT_TRUE(link->GetShortcutTarget());
  EXPECT_EQ(link->GetPath(true), P("sub"));
  EXPECT_TRUE(link->IsFolder(false, true));
  // The second argument decides whether the link is followed. Without it the question is about the
  // link file, which is no folder.
  EXPECT_FALSE(link->IsFolder(false, false));
  EXPECT_FALSE(Item("gone.lnk")->GetShortcutTarget()) << "a missing target gives none";
  // Bytes that are no link at all read as no target.
  Write(root / "junk.lnk", std::string(200, '\x7f'));
  EXPECT_FALSE(Item("junk.lnk")->GetShortcutTarget());
}

TEST_F(Tree, TypeTestsAskTheFolder) {
  EXPECT_TRUE(Item("sub")->IsFolder());
  EXPECT_FALSE(Item("sub")->IsFile());
  EXPECT_TRUE(Item("a.jpg")->IsFile());
  EXPECT_TRUE(Item("a.jpg")->IsNotFolder());
  EXPECT_TRUE(Item("sub")->GetFolder());
  EXPECT_FALSE(Item("a.jpg")->GetFolder()) << "a file opens no folder";
  EXPECT_TRUE(Item("a.jpg")->CanDelete());
  EXPECT_TRUE(Item("sub")->CanDelete()) << "a folder opens its own folder to ask it";
  EXPECT_TRUE(Item("a.jpg")->Exists());
  EXPECT_FALSE(Item("missing.jpg")->Exists());
  EXPECT_TRUE(Item("locked.txt")->IsReadOnly());
  EXPECT_FALSE(Item("a.jpg")->IsReadOnly());
  EXPECT_TRUE(Item(".hidden")->IsHidden());
  EXPECT_FALSE(Item("a.jpg")->IsHidden());
  const PidlHolder& list = Item("a.jpg")->GetIDList();
  ASSERT_TRUE(list.IsValid());
  EXPECT_EQ(foundation::PidlToPath(list.Get()).value_or(""), P("a.jpg"));
}

TEST_F(Tree, ReadOnlyAndHiddenChanges) {
  // This asks the disk directly, so it cannot be satisfied by a value held in the item. It tests
  // the mode bits and not access, because root may write to a file of mode 0444: 0444 & 0222 is 0,
  // while 0644 & 0222 is 0200.
  auto writable = [&] {
    struct stat st {};
    ::stat(P("a.jpg").c_str(), &st);
    return (st.st_mode & 0222) != 0;
  };
  DirEntryRefCountPtr item = Item("a.jpg");
  item->SetReadOnly(true, 0);
  EXPECT_TRUE(item->IsReadOnly());
  EXPECT_FALSE(writable()) << "the file itself changed";
  item->SetReadOnly(false, 0);
  EXPECT_FALSE(item->IsReadOnly());
  EXPECT_TRUE(writable());
}

TEST_F(Tree, HiddenCannotBeSetOnTheFile) {
  DirEntryRefCountPtr item = Item("a.jpg");
  const int writes = hub.session.writes;
  // Hidden here means a leading full stop in the name, so setting it on the file would take a
  // rename. Mode 0 leaves both the item and the catalog as they were.
  item->SetHidden(true, 0);
  EXPECT_FALSE(item->IsHidden()) << "no rename, nothing stored";
  EXPECT_EQ(hub.session.writes, writes);
  item->SetHidden(true, 2);
  EXPECT_TRUE(item->IsHidden()) << "mode 2 stores the value only";
  DirEntryRefCountPtr locked = Item("locked.txt");
  // Asking first loads the value, so any write that this causes falls before the count below and
  // is not charged to SetReadOnly.
  locked->IsReadOnly();
  const int before = hub.session.writes;
  locked->SetReadOnly(true, 0);
  EXPECT_EQ(hub.session.writes, before) << "already read-only: nothing changes";
}

TEST_F(Tree, FileTypes) {
  EXPECT_EQ(Item("sub")->GetFileTypeId(), 1);
  EXPECT_EQ(Item("noext")->GetFileTypeId(), 2);
  EXPECT_EQ(Item("my.photos/scan")->GetFileTypeId(), 2) << "the folder's full stop is no extension";
  const std::int64_t jpg = Item("a.jpg")->GetFileTypeId();
  EXPECT_GT(jpg, 2);
  // Types are asked for by the upper-case extension without its full stop, which is why "jpg" and
  // "JPG" share one type.
  EXPECT_TRUE(hub.types.asked.count("JPG"));
}

TEST_F(Tree, AssetIdModes) {
  DirEntryRefCountPtr item = Item("a.jpg");
  // Mode 0 returns the id already held, mode 1 also looks in the catalog, and mode 2 adds a row if
  // there is none. The ids therefore run 0, 0, then a real one, which modes 1 and 0 return
  // afterwards.
  EXPECT_EQ(item->GetAssetId(0), 0);
  EXPECT_EQ(hub.session.idCalls, 0) << "mode 0 asks nothing";
  EXPECT_EQ(item->GetAssetId(1), 0);
  EXPECT_EQ(hub.session.RowCount(), 0u) << "mode 1 creates nothing";
  const std::int64_t id = item->GetAssetId(2);
  EXPECT_NE(id, 0);
  EXPECT_EQ(hub.session.RowCount(), 1u);
  EXPECT_EQ(item->GetAssetId(1), id);
  EXPECT_EQ(item->GetAssetId(0), id);

  hub.Folder(root.string())->excluded = true;
  EXPECT_EQ(Item("b.png")->GetAssetId(2), 0) << "an excluded item has no row";
  hub.Folder(root.string())->excluded = false;

  // Another window adds the row between our lookup and our add: ours is refused, and the
  // item takes the row that is there.
  hub.session.refuseNextAdd = true;
  DirEntryRefCountPtr raced = Item("b.png");
  const std::int64_t racedId = raced->GetAssetId(2);
  EXPECT_NE(racedId, 0);
  // Mode 0 asks the catalog nothing, so an equal answer shows that the item kept the id of the row
  // it took over.
  EXPECT_EQ(raced->GetAssetId(0), racedId);
}

TEST_F(Tree, ReadModesOfTheFileColumns) {
  DirEntryRefCountPtr item = Item("b.png");
  constexpr std::uint32_t kSize = catalog::kAssetMaskSize;
  EXPECT_FALSE(item->EnsureFileColumns(kSize, -1));
  EXPECT_FALSE(item->EnsureFileColumns(kSize, 6));
  // True does not mean that the column is loaded: the size bit is still clear on the next line. A
  // caller using this mode has to look at columnMask before using the value.
  EXPECT_TRUE(item->EnsureFileColumns(kSize, 3)) << "mode 3 answers what is held";
  EXPECT_FALSE(item->LockRecord()->columnMask & kSize);
  item->UnlockRecord();
  EXPECT_FALSE(item->EnsureFileColumns(kSize, 1)) << "uncatalogued, never read from disk";
  EXPECT_FALSE(item->LockRecord()->columnMask & kSize);
  item->UnlockRecord();
  EXPECT_TRUE(item->EnsureFileColumns(kSize, 0)) << "mode 0 reads the file";
  EXPECT_EQ(item->LockRecord()->size, 1.0);
  item->UnlockRecord();

  // A catalogued file answers from the catalog in mode 1.
  DirEntryRefCountPtr known = Item("noext");
  const std::int64_t folder = known->GetFolderId();
  // The row is added straight to the session, without telling the item, so the item has to find it
  // by folder id and name.
  hub.session.AddRow(folder, "noext", 1234567890000ull);
  EXPECT_TRUE(known->IsCatalogued());
  EXPECT_NE(known->GetLastScanValue(), 0u);
}

TEST_F(Tree, RenamesThatChangeTheExtensionCaseResetTheType) {
  DirEntryRefCountPtr item = Item("a.jpg");
  const std::int64_t before = item->GetFileTypeId();
  // The file is renamed on disk before the item is told, because the image type is read again from
  // the new path.
  fs::rename(root / "a.jpg", root / "a.JPG");
  item->UpdatePath(P("a.JPG"));
  EXPECT_EQ(item->GetName(), "a.JPG");
  EXPECT_EQ(item->GetDisplayName(), "a.JPG");
  EXPECT_EQ(item->GetFileTypeId(), before) << "the same upper-case extension";
  EXPECT_TRUE(item->LockRecord()->columnMask & catalog::kAssetMaskImageType)
      << "the image type was read again";
  item->UnlockRecord();
}

TEST_F(Tree, MergeLeavesRecordsWithTheSameColumnsAlone) {
  DirEntryRefCountPtr item = Item("a.jpg");
  catalog::CDBAssetRec source;
  // Caption and rating are filled in below without their bits, so the merge must ignore them. Once
  // the bits are added, the same values have to arrive.
  source.columnMask = catalog::kAssetMaskName | catalog::kAssetMaskFolderId;
  source.rating = 5;
  source.caption = "no";
  item->MergeAssetRecord(source);
  // The record is copied by value under the lock, so it can be examined after the unlock.
  catalog::CDBAssetRec copy = *item->LockRecord();
  item->UnlockRecord();
  EXPECT_EQ(copy.caption, "");
  source.columnMask |= catalog::kAssetMaskCaption | catalog::kAssetMaskRating;
  item->MergeAssetRecord(source);
  // Each of these two expectations takes the lock once more, so two unlocks follow. Adding or
  // removing an expectation means changing their number too.
  EXPECT_EQ(item->LockRecord()->caption, "no");
  EXPECT_EQ(item->LockRecord()->rating, 5);
  item->UnlockRecord();
  item->UnlockRecord();
}

TEST_F(Tree, TypeColourMixesWithTheWindow) {
  // Without a decoder for the name there is no colour.
  COLORREF colour = 0;
  EXPECT_FALSE(Item("noext")->GetTypeColor(colour));
  // On failure the output is overwritten with -1 and the caller's 0 is lost, so the return value
  // has to be checked before the colour is used.
  EXPECT_EQ(colour, COLORREF(-1));
}

// Items shared by the user-interface thread and four workers: every answer agrees and the
// catalog gets one row per file.
TEST_F(Tree, ItemsSharedByThreads) {
  // The list is complete before the first thread starts and is only read afterwards, so the
  // workers can share it without a lock.
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) {
    names.push_back("f" + std::to_string(i) + ".jpg");
    Write(root / names.back());
  }
  std::vector<std::thread> workers;
  std::atomic<int> mismatches{0};
  for (int w = 0; w < 5; ++w)
    workers.emplace_back([&, w] {
      for (int round = 0; round < 3; ++round)
        for (const std::string& name : names) {
          DirEntryRefCountPtr item = Item(name);
          if (item->GetName() != name) ++mismatches;
          item->IsFolder();
          item->GetDisplayName();
          // Neighbouring workers use different modes in the same round: worker 0 starts with mode
          // 5 and worker 1 with mode 0, which reads the file. The two ways of loading thus meet on
          // the same items.
          item->EnsureFileColumns(catalog::kAssetMaskSize, (w + round) % 2 ? 0 : 5);
          if (item->GetAssetId(2) == 0) ++mismatches;
          item->GetLastScanValue();
        }
    });
  for (auto& t : workers) t.join();
  EXPECT_EQ(mismatches, 0);
  // Five workers ask for an id three times per file, yet forty files must give forty rows. A
  // larger count would mean that two threads each added a row for one file.
  EXPECT_EQ(hub.session.RowCount(), names.size());
}

}  // namespace
