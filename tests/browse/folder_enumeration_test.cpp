// Listing folders as items: the three enumerators over folders made by ImageMagick and
// exiftool, the rule that chooses between them, the first-four-images listing of folder
// thumbnails, cancellation, unreadable folders (which must fail, so that a comparison with
// an earlier listing reports nothing removed) and links that lead back up the tree.
#include "browse/folder_enumeration.h"

#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "bundled_plugins.h"
#include "model/data_manager.h"
#include "model/file_folder.h"
#include "model/folder_factory.h"
#include "platform/last_error.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

// A disk that fails part-way through a folder: while a folder's inode is armed, every
// listing of it gives two entries and then a read error (EIO). Other folders read as usual.
namespace failing_disk {
// Zero means that no folder is armed. It is atomic because the replaced readdir reads it before
// taking the lock.
std::atomic<ino_t> armed{0};
std::mutex lock;
// How many entries each open stream of the armed folder has been asked for, guarded by lock.
// Counting per stream lets two listings of the same folder each get their own two entries.
std::map<DIR*, int> given;
}  // namespace failing_disk

// Defined in the test program under the C library's own name, so that calls bound dynamically to
// readdir arrive here first. The code under test then meets the failure through its ordinary
// directory calls and needs no hook for it.
extern "C" struct dirent* readdir(DIR* dir) {
  using Real = struct dirent* (*)(DIR*);
  // RTLD_NEXT looks past this definition to the following one; an ordinary lookup could find this
  // function again and recurse without end. Being static, the pointer is looked up once.
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "readdir"));
  const ino_t armed = failing_disk::armed.load();
  struct stat st {};
  // The open stream is asked for its inode, so the folder is recognised whatever path it was
  // opened by. With nothing armed the fstat call is skipped.
  if (armed != 0 && ::fstat(::dirfd(dir), &st) == 0 && st.st_ino == armed) {
    std::lock_guard hold(failing_disk::lock);
    // The value before the increment is tested: the first two calls see 0 and 1 and go on to the
    // real readdir, the third sees 2 and fails. "." and ".." count as entries here, like any other
    // the directory returns.
    if (failing_disk::given[dir]++ == 2) {
      // Dropping the count lets a later stream that gets the same address start from zero.
      failing_disk::given.erase(dir);
      // A null return from readdir means either the end of the folder or an error, and only errno
      // tells them apart. It is set after the erase so that nothing done there can overwrite it.
      errno = EIO;
      return nullptr;
    }
  }
  return real(dir);
}

namespace fs = std::filesystem;
using browse::EnumerationJob;
using browse::FolderEnumerator;

namespace {

// A failed assertion returns from this helper only; the calling test is marked as failed but runs
// on.
void Run(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// Single quotes make the shell take spaces and other special characters literally. The path itself
// must hold no single quote, since that would end the quoting.
std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// A small picture of the format its suffix names, written by ImageMagick.
void MakeImage(const fs::path& path) {
  Run("convert -size 12x8 gradient:red-blue " + Quote(path));
}

// A copy of a picture with a comment written into it by exiftool.
void TagCopy(const fs::path& from, const fs::path& to) {
  // With -o the tagged picture goes to a new file and the source stays as it was.
  Run("exiftool -q -Comment=listed -o " + Quote(to) + " " + Quote(from));
}

// The order of the table is kept, so a test that depends on listing order can compare the result
// directly, and one that does not must sort it first.
std::vector<std::string> Names(const CDirRefTable& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item->GetName());
  return names;
}

// The size counts only when the record's mask says that it was loaded. Otherwise the result is the
// largest 64-bit value, which no file in these tests has, so an unknown size cannot pass for a
// real one. The value is copied out before the record is unlocked.
std::uint64_t SizeOf(const DirEntryRefCountPtr& item) {
  catalog::CDBAssetRec* rec = item->LockRecord();
  const bool known = rec && (rec->columnMask & catalog::kAssetMaskSize);
  const auto size = known ? std::uint64_t(rec->size) : ~std::uint64_t(0);
  item->UnlockRecord();
  return size;
}

// A job cancelled once the table it fills holds `limit` items; never cancelled by default.
class LimitJob : public EnumerationJob {
 public:
  // Without a table the limit is ignored. With a table and a limit of 0 the job is cancelled from
  // the start, because an empty table already satisfies 0 >= 0.
  explicit LimitJob(const CDirRefTable* table = nullptr, std::size_t limit = 0, bool window = true)
      : table_(table), limit_(limit), window_(window) {}
  // The size is read afresh at each call, so the job becomes cancelled in the middle of the
  // listing that fills the table. With a limit of 2, the checks at sizes 0 and 1 let the listing
  // go on and the check at size 2 ends it.
  bool IsCancelled() override { return table_ && table_->size() >= limit_; }
  bool IsWindowJob() const override { return window_; }
  void SetScanType(int type) override { scanType = type; }
  // Starts at 1, so a test can tell a listing that asked for type 2 from one that left the type
  // alone.
  int scanType = 1;

 private:
  const CDirRefTable* table_;
  std::size_t limit_;
  bool window_;
};

// A folder that states what the choice asks of it, and whose own listing gives the
// records it is told to (an empty name stands for a null record).
class StatedFolder : public CVirtualFolder {
 public:
  // The path need not exist for tests that only ask which enumerator is chosen. Tests that list
  // the folder pass a real directory.
  StatedFolder(std::string path, int kind) : CVirtualFolder({}, std::move(path), "stated", kind) {}
  bool IsSpecialShellFolder() const override { return special; }
  bool IsDesktop() const override { return desktop; }
  bool IsLinkItem(const PidlHolder*) override { return link; }
  bool IsInNetwork() const override { return network; }
  bool IsUnderMyDocuments() const override { return inDocuments; }
  std::string GetShellFolder() const override { return shellFolder; }
  bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                      std::vector<PidlHolder>& lists, ItemHub*, int flags) override {
    // Recorded before the failure check, so the flags are known even for a listing that is told to
    // fail.
    askedFlags = flags;
    if (!lists_) return false;
    for (const std::string& name : children) {
      if (name.empty()) {
        // The null takes a place in the records, so that tests can see whether an enumerator stops
        // at it or passes over it.
        records.push_back(nullptr);
        continue;
      }
      auto rec = std::make_unique<catalog::CDBAssetRec>();
      rec->fullPath = GetPath() + "/" + name;
      rec->name = name;
      rec->size = 7;
      // Without the mask bit the size of 7 would count as not loaded, and SizeOf would report it
      // as unknown.
      rec->MarkLoaded(catalog::kAssetMaskSize);
      records.push_back(std::move(rec));
    }
    // The index runs over children with empty names included, so id list i belongs to record i. A
    // listCount below the number of children leaves the later records without a list.
    for (std::size_t i = 0; i < listCount && i < children.size(); ++i) {
      PidlHolder list;
      list.Set(foundation::PathToPidl(GetPath() + "/" + children[i]), true);
      lists.push_back(std::move(list));
    }
    return true;
  }

  bool special = false, desktop = false, link = false, network = false, inDocuments = false;
  bool lists_ = true;  // false: the listing fails
  std::string shellFolder;
  std::vector<std::string> children;
  // The largest value sets no limit, so by default there is one id list for each child.
  std::size_t listCount = ~std::size_t(0);
  // Stays at -1 until the folder's own listing is asked for; the tests expect 0 for a window job
  // and 1 for any other.
  int askedFlags = -1;
};

// The bundled decoders, so that items know which of them are images.
struct FolderEnumerationTest : picora::test::BundledPlugInsSuite {
  void SetUp() override {
    FolderFactory::Init();
    dir = picora::test::MakeTempDir("enum");
  }
  void TearDown() override {
    // The hook outlives a single test. Clearing it here covers a test that ended on a failed
    // assertion before mending what it broke, which would otherwise make later folder openings
    // fail.
    browse::FolderOpenFaultHook() = nullptr;
    FolderFactory::Exit();
    // Give back what a test took away, so the temporary tree can be removed.
    std::error_code ec;
    // The body runs before the iterator steps into an entry, so a folder without permissions gets
    // them back before it is opened. Links to directories are not followed by default, so a link
    // up the tree cannot make this loop endless.
    for (const auto& entry :
         fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  FolderPtr Folder(const fs::path& path) { return hub.GetFolder(path.string(), nullptr, {}); }

  fs::path dir;
  DataManager hub{""};
};

// ---------------------------------------------------------------- the listings

TEST_F(FolderEnumerationTest, EveryChildBecomesAnItemAndDotEntriesNever) {
  MakeImage(dir / "photo.jpg");
  TagCopy(dir / "photo.jpg", dir / ".hidden.jpg");
  fs::create_directory(dir / "sub");
  FolderPtr folder = Folder(dir);
  ASSERT_TRUE(folder);

  struct Case {
    const char* name;
    // Both listings are called through one signature. The file system one takes a further
    // argument, so a lambda without captures fixes it to false, meaning every child and not just
    // the first images.
    bool (*list)(EnumerationJob&, DataManager&, const FolderPtr&, CDirRefTable&);
  };
  const Case cases[] = {
      {"file system",
       [](EnumerationJob& j, DataManager& h, const FolderPtr& f, CDirRefTable& out) {
         return browse::EnumerateFileSystemFolder(j, h, f, out, false);
       }},
      {"shell", browse::EnumerateShellFolder},
  };
  // Filled by the first case and then compared with the second. For the first case itself the
  // comparison holds trivially.
  CDirRefTable first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LimitJob job;
    CDirRefTable items;
    ASSERT_TRUE(c.list(job, hub, folder, items));
    std::vector<std::string> names = Names(items);
    // A directory returns its entries in no set order, so the names are sorted before they are
    // compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".hidden.jpg", "photo.jpg", "sub"}));
    for (const auto& item : items) {
      EXPECT_EQ(item->GetParentFolder().get(), folder.get());
      if (item->GetName() == ".hidden.jpg") {
        EXPECT_TRUE(item->IsHidden());
        EXPECT_EQ(SizeOf(item), fs::file_size(dir / ".hidden.jpg")) << "from the find data";
      }
      if (item->GetName() == "sub") {
        EXPECT_TRUE(item->IsFolder());
      }
    }
    // One item per path: the second listing gives the same items.
    if (first.empty()) first = items;
    for (const auto& item : items)
      EXPECT_NE(std::find(first.begin(), first.end(), item), first.end()) << item->GetName();
  }
}

// The names are numbered so that text files fall between the pictures: 02 and 05 are passed over
// without using up a place, and 07 and 08 come after the fourth image. The result is not sorted
// here, because the order is part of what is checked. Stopping at four images is a success, not a
// cancellation, so the call returns true.
TEST_F(FolderEnumerationTest, AFolderThumbnailTakesTheFirstFourImagesInListingOrder) {
  picora::test::WriteFile(dir / "02 notes.txt", "text");
  picora::test::WriteFile(dir / "05 more.txt", "text");
  for (const char* name : {"01.jpg", "03.png", "04.jpg", "06.png", "07.jpg", "08.png"})
    MakeImage(dir / name);
  FolderPtr folder = Folder(dir);
  ASSERT_TRUE(folder);
  LimitJob job;
  CDirRefTable items;
  ASSERT_TRUE(browse::EnumerateFileSystemFolder(job, hub, folder, items, true));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"01.jpg", "03.png", "04.jpg", "06.png"}));

  // Fewer than four images: all of them, and nothing else.
  const fs::path few = dir / "few";
  // Created only after the first listing, so it plays no part in it.
  fs::create_directory(few);
  picora::test::WriteFile(few / "a.txt", "text");
  MakeImage(few / "b.jpg");
  items.clear();
  ASSERT_TRUE(browse::EnumerateFileSystemFolder(job, hub, Folder(few), items, true));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"b.jpg"}));
}

// The two files hold 5 and 3 bytes while the folder's own records state 7, so the size shows where
// an item's values came from: 5 is the directory's find data. B.JPG and c.jpg do not match the
// spelling of any file, yet both still become items.
TEST_F(FolderEnumerationTest, AShellChildTakesFindDataOnlyUnderItsExactPath) {
  picora::test::WriteFile(dir / "a.jpg", "12345");
  picora::test::WriteFile(dir / "b.jpg", "123");
  auto folder = std::make_shared<StatedFolder>(dir.string(), CVirtualFolder::kFileSystemFolder);
  folder->shellFolder = dir.string();
  // The folder names one child as the directory spells it and one in other letters.
  folder->children = {"a.jpg", "B.JPG", "", "c.jpg"};
  LimitJob job;
  CDirRefTable items;
  ASSERT_TRUE(browse::EnumerateShellFolder(job, hub, folder, items));
  // The null record holds no name and is passed over; the shell listing reads every record.
  ASSERT_EQ(Names(items), (std::vector<std::string>{"a.jpg", "B.JPG", "c.jpg"}));
  EXPECT_EQ(SizeOf(items[0]), 5u) << "made from the directory's find data";
  EXPECT_NE(SizeOf(items[1]), 3u) << "a key differing in case is no match";
  EXPECT_EQ(items[1]->GetPath(), (dir / "B.JPG").string());
  EXPECT_EQ(folder->askedFlags, 0) << "a window job";

  // A folder without a shell folder, or whose own listing fails, cannot be listed so.
  folder->shellFolder.clear();
  // Emptied first, so that the final check proves neither failed call added anything.
  items.clear();
  EXPECT_FALSE(browse::EnumerateShellFolder(job, hub, folder, items));
  folder->shellFolder = dir.string();
  folder->lists_ = false;
  EXPECT_FALSE(browse::EnumerateShellFolder(job, hub, folder, items));
  EXPECT_TRUE(items.empty());
}

// Each file holds 6 bytes and each record states 7, so a size of 7 can only come from the record.
// The null in third place ends the listing before the last name, whereas the shell listing goes on
// past a null. Only the first record has an id list; two.jpg is listed all the same.
TEST_F(FolderEnumerationTest, AFolderOwnListingGivesItsRecordsWithTheirIdLists) {
  // An archive-like folder over a directory, so that its members' id lists parse.
  for (const char* name : {"one.jpg", "two.jpg"}) picora::test::WriteFile(dir / name, "member");
  auto folder = std::make_shared<StatedFolder>(dir.string(), CVirtualFolder::kArchiveFolder);
  folder->children = {"one.jpg", "two.jpg", "", "after-the-end.jpg"};
  folder->listCount = 1;  // the id lists run short
  // No table, so it is never cancelled; the last argument makes it something other than a window
  // job.
  LimitJob job(nullptr, 0, false);
  CDirRefTable items;
  ASSERT_TRUE(browse::EnumerateVirtualFolder(job, hub, folder, items));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"one.jpg", "two.jpg"}))
      << "a null record ends the records";
  EXPECT_EQ(SizeOf(items[0]), 7u) << "the record's own values";
  EXPECT_TRUE(items[0]->GetIDList().IsValid());
  EXPECT_EQ(folder->askedFlags, 1) << "not a window job";
  EXPECT_EQ(job.scanType, 1);

  // Below the documents folder the catalogue only updates what changed.
  folder->inDocuments = true;
  items.clear();
  ASSERT_TRUE(browse::EnumerateVirtualFolder(job, hub, folder, items));
  EXPECT_EQ(job.scanType, 2);

  folder->lists_ = false;
  items.clear();
  EXPECT_FALSE(browse::EnumerateVirtualFolder(job, hub, folder, items));
  EXPECT_TRUE(items.empty());
}

// Four children and limits of 1 to 3 leave at least one child unlisted each time, so the check
// between children has something to stop. Each job must watch the table of its own listing, or it
// would be cancelled by the progress of another. A cancelled listing returns false but keeps its
// items, so callers cannot take false to mean an empty table.
TEST_F(FolderEnumerationTest, ACancelledJobEndsEachListingAtTheNextChild) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) MakeImage(dir / name);
  FolderPtr real = Folder(dir);
  auto own = std::make_shared<StatedFolder>(dir.string(), CVirtualFolder::kArchiveFolder);
  own->children = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
  for (std::size_t limit = 1; limit <= 3; ++limit) {
    SCOPED_TRACE(limit);
    CDirRefTable fsItems, fourItems, shellItems, ownItems;
    LimitJob fsJob(&fsItems, limit), fourJob(&fourItems, limit), shellJob(&shellItems, limit),
        ownJob(&ownItems, limit);
    EXPECT_FALSE(browse::EnumerateFileSystemFolder(fsJob, hub, real, fsItems, false));
    EXPECT_FALSE(browse::EnumerateFileSystemFolder(fourJob, hub, real, fourItems, true));
    EXPECT_FALSE(browse::EnumerateShellFolder(shellJob, hub, real, shellItems));
    EXPECT_FALSE(browse::EnumerateVirtualFolder(ownJob, hub, own, ownItems));
    for (const CDirRefTable* items : {&fsItems, &fourItems, &shellItems, &ownItems})
      EXPECT_EQ(items->size(), limit) << "what was listed before the check stays";
  }
  browse::FindDataMap map;
  CDirRefTable none;
  // Cancelled from the start, since its table is empty and stays so. The single entry in the map
  // shows that the check comes after an entry is stored, not before.
  LimitJob cancelled(&none, 0);
  EXPECT_FALSE(browse::CollectFindData(cancelled, map, dir.string()));
  EXPECT_EQ(map.size(), 1u) << "the first entry, then the check";
}

TEST_F(FolderEnumerationTest, FindDataIsKeyedByTheFolderPathAndName) {
  MakeImage(dir / "x.jpg");
  fs::create_directory(dir / "inner");
  // Names are bytes: a stray byte that is no UTF-8 and a line break stay as they are.
  const std::string odd[] = {"\xff\xfe.jpg", "line\nbreak.txt"};
  for (const std::string& name : odd) picora::test::WriteFile(dir / name, "odd");
  // The same folder with and without a closing slash must give the same keys, with one slash
  // before the name; otherwise a lookup by an item's path would miss.
  for (const std::string& folderPath : {dir.string(), dir.string() + "/"}) {
    SCOPED_TRACE(folderPath);
    browse::FindDataMap map;
    LimitJob job;
    ASSERT_TRUE(browse::CollectFindData(job, map, folderPath));
    // The picture, the inner folder and the two odd names; "." and ".." are left out.
    ASSERT_EQ(map.size(), 4u);
    for (const std::string& name : odd) EXPECT_EQ(map.count(dir.string() + "/" + name), 1u);
    const auto x = map.find((dir / "x.jpg").string());
    ASSERT_NE(x, map.end());
    EXPECT_EQ(x->second.size, fs::file_size(dir / "x.jpg"));
    EXPECT_TRUE(map.at((dir / "inner").string()).IsDirectory());
  }
  // The odd names must also pass unchanged through the hub into the items, not only into the map.
  LimitJob job;
  CDirRefTable items;
  ASSERT_TRUE(browse::EnumerateFileSystemFolder(job, hub, Folder(dir), items, false));
  std::set<std::string> names;
  for (const auto& item : items) names.insert(item->GetName());
  for (const std::string& name : odd) EXPECT_EQ(names.count(name), 1u);
}

// ---------------------------------------------------------------- the choice

TEST(FolderEnumeratorChoice, FirstMatchingRuleWins) {
  using E = FolderEnumerator;
  constexpr int kFs = CVirtualFolder::kFileSystemFolder;
  constexpr int kArc = CVirtualFolder::kArchiveFolder;
  struct Case {
    const char* name;
    int kind;
    bool special, desktop, link, network, throughShell;
    E expected;
  };
  // Several rows satisfy more than one rule, which pins down the order. The desktop reached by a
  // tree is special but is not sent to the shell for that, and ends at the file system; make it a
  // link as well and the link rule sends it to the shell. Being on a network matters only for a
  // file system folder: an archive there keeps its own listing.
  const Case cases[] = {
      {"documents, computer, network", kFs, true, false, false, false, false, E::kShell},
      {"the desktop a browse names", kFs, true, true, false, false, true, E::kShell},
      {"the desktop a tree reaches", kFs, true, true, false, false, false, E::kFileSystem},
      {"a tree's desktop that is a link", kFs, true, true, true, false, false, E::kShell},
      {"a link to a folder", kFs, false, false, true, false, true, E::kShell},
      {"a network folder of the file system", kFs, false, false, false, true, true, E::kShell},
      {"a network folder of another kind", kArc, false, false, false, true, true, E::kOwn},
      {"an ordinary folder", kFs, false, false, false, false, true, E::kFileSystem},
      {"an archive", kArc, false, false, false, false, true, E::kOwn},
      {"a photo disc", CVirtualFolder::kPhotoDiscFolder, false, false, false, false, true, E::kOwn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatedFolder folder("/f", c.kind);
    folder.special = c.special;
    folder.desktop = c.desktop;
    folder.link = c.link;
    folder.network = c.network;
    EXPECT_EQ(browse::ChooseFolderEnumerator(folder, nullptr, c.throughShell), c.expected);
  }
}

TEST_F(FolderEnumerationTest, TheUsersFoldersAndLinksChooseTheShell) {
  const fs::path desktop = dir / "Desktop", documents = dir / "Documents";
  fs::create_directories(desktop);
  fs::create_directories(documents / "letters");
  fs::create_directory_symlink(documents / "letters", dir / "linked");
  ::setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
  // Called after the variables are set, so that the special folders become those of this test's
  // tree.
  CFileFolder::InitSpecialFolders();
  struct Case {
    fs::path path;
    bool throughShell;
    FolderEnumerator expected;
  };
  // The desktop depends on throughShell, while the documents folder goes to the shell even without
  // it. A folder below the documents is an ordinary one. The link leads to that same folder but
  // chooses the shell, so it is the path that decides and not the directory it ends at.
  const Case cases[] = {
      {desktop, true, FolderEnumerator::kShell},
      {desktop, false, FolderEnumerator::kFileSystem},
      {documents, false, FolderEnumerator::kShell},
      {documents / "letters", true, FolderEnumerator::kFileSystem},
      {dir / "linked", true, FolderEnumerator::kShell},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string() + (c.throughShell ? " through the shell" : ""));
    FolderPtr folder = Folder(c.path);
    ASSERT_TRUE(folder);
    EXPECT_EQ(browse::ChooseFolderEnumerator(*folder, nullptr, c.throughShell), c.expected);
  }
  ::unsetenv("XDG_DESKTOP_DIR");
  ::unsetenv("XDG_DOCUMENTS_DIR");
  // Run again once the variables are gone, so that later tests do not take folders of this
  // temporary tree for the user's own.
  CFileFolder::InitSpecialFolders();
}

// ---------------------------------------------------------------- folders that cannot be read

ino_t InodeOf(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Lists a folder for the hub as the browse manager does.
int ListForHub(DataManager& hub, CBrowseAndScanManager*, const std::string& path,
               const PidlHolder* list, CDirRefTable& out, const EnumerateFolderArgs& args) {
  FolderPtr folder = hub.GetFolder(path, list, args.parentHint);
  if (!folder) return -1;
  browse::QuitFlagJob job(args.quit);
  return browse::EnumerateFolderItems(job, hub, folder, list, out, true) ? 0 : -1;
}

TEST_F(FolderEnumerationTest, AFolderThatCannotBeReadFailsAndLosesNothing) {
  // The service table is shared, so it is copied here and put back at the end of the test.
  const DataManagerServiceTable saved = DataManagerServices();
  DataManagerServices().enumerateFolder = ListForHub;
  const fs::path shown = dir / "shown";
  fs::create_directory(shown);
  MakeImage(shown / "kept.jpg");
  TagCopy(shown / "kept.jpg", shown / "tagged.jpg");
  DirEntryRefCountPtr folderItem = hub.GetItem(shown.string());
  CDirRefTable before;
  // The listing made while the folder is still readable; every later comparison is against these
  // two pictures.
  ASSERT_EQ(hub.EnumerateFolder(shown.string(), nullptr, before, EnumerateFolderArgs{}), 0);
  ASSERT_EQ(before.size(), 2u);
  // Taken before anything is broken, so the listings below are given a valid folder and fail at
  // reading the directory, not at finding it.
  FolderPtr folder = Folder(shown);
  ASSERT_TRUE(folder);

  struct Case {
    const char* name;
    bool byPermissions;  // root opens every folder whatever its permissions
    int err;             // the errno the listing reports
    void (*breakIt)(const fs::path&);
    void (*mendIt)(const fs::path&);
  };
  const Case cases[] = {
      {"no permission", true, EACCES,
       [](const fs::path& p) { fs::permissions(p, fs::perms::none); },
       [](const fs::path& p) { fs::permissions(p, fs::perms::owner_all); }},
      {"the system refuses to open it", false, EACCES,
       [](const fs::path&) {
         browse::FolderOpenFaultHook() = [](const std::string&) { return EACCES; };
       },
       [](const fs::path&) { browse::FolderOpenFaultHook() = nullptr; }},
      {"its volume went away", false, EIO,
       [](const fs::path&) {
         browse::FolderOpenFaultHook() = [](const std::string&) { return EIO; };
       },
       [](const fs::path&) { browse::FolderOpenFaultHook() = nullptr; }},
      {"a read fails part-way", false, EIO,
       [](const fs::path& p) { failing_disk::armed = InodeOf(p); },
       [](const fs::path&) {
         // Disarmed before the counts are cleared, so that a stream opened afterwards is not
         // counted again.
         failing_disk::armed = 0;
         std::lock_guard hold(failing_disk::lock);
         failing_disk::given.clear();
       }},
      {"it was removed", false, ENOENT,
       [](const fs::path& p) { fs::rename(p, p.string() + ".away"); },
       [](const fs::path& p) { fs::rename(p.string() + ".away", p); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The injected refusal stands in for permissions when the tests run as root.
    if (c.byPermissions && ::geteuid() == 0) continue;
    c.breakIt(shown);
    LimitJob job;
    CDirRefTable items;
    EXPECT_FALSE(browse::EnumerateFileSystemFolder(job, hub, folder, items, false));
    // Checked directly after the first listing, before the following calls can replace the stored
    // error.
    EXPECT_EQ(platform::GetLastErrno(), c.err);
    EXPECT_FALSE(browse::EnumerateFileSystemFolder(job, hub, folder, items, true));
    EXPECT_FALSE(browse::EnumerateShellFolder(job, hub, folder, items));
    browse::FindDataMap map;
    EXPECT_FALSE(browse::CollectFindData(job, map, shown.string()));
    // This matters most for the read that fails part-way: two entries had already been given, yet
    // no partial listing may come out. A short table taken for the whole folder would make the
    // other pictures look removed.
    EXPECT_TRUE(items.empty());
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(hub.EnumerateFolder(shown.string(), nullptr, items, EnumerateFolderArgs{}), -1);

    // What the window shows stays: nothing was removed, nothing added.
    CDirRefTable added;
    std::vector<std::string> removed;
    // The hub lists the folder again and compares the result with before. If the failure passed
    // for an empty folder, both kept.jpg and tagged.jpg would be reported as removed.
    hub.DiffFolderContents(folderItem, before, added, removed, false);
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(added.empty());
    c.mendIt(shown);
  }
  // Readable again, the same comparison sees the folder as it is.
  fs::remove(shown / "tagged.jpg");
  CDirRefTable added;
  std::vector<std::string> removed;
  hub.DiffFolderContents(folderItem, before, added, removed, false);
  EXPECT_EQ(removed, (std::vector<std::string>{(shown / "tagged.jpg").string()}));
  DataManagerServices() = saved;
}

// The counterpart of the failure test: both cases leave the table empty, so only the returned
// value tells them apart.
TEST_F(FolderEnumerationTest, AnEmptyFolderIsAnEmptyListingNotAFailure) {
  fs::create_directory(dir / "empty");
  FolderPtr folder = Folder(dir / "empty");
  LimitJob job;
  CDirRefTable items;
  EXPECT_TRUE(browse::EnumerateFileSystemFolder(job, hub, folder, items, false));
  EXPECT_TRUE(browse::EnumerateShellFolder(job, hub, folder, items));
  EXPECT_TRUE(items.empty());
}

// ---------------------------------------------------------------- links up the tree

// Lists a tree as the catalogue's recursion does, recording each folder listed.
void Walk(EnumerationJob& job, DataManager& hub, const FolderPtr& folder,
          browse::FolderAncestry& ancestry, std::vector<std::string>& listed) {
  // A bound for the recursion, so that a loop of links fails the test instead of running on until
  // the stack is used up.
  ASSERT_LT(ancestry.Depth(), 20u) << "the walk went round";
  // A refused folder returns without Leave, because only an Enter that succeeded has to be undone.
  if (!ancestry.Enter(*folder)) return;
  listed.push_back(folder->GetPath());
  CDirRefTable items;
  // The result is not looked at, so a folder that cannot be listed adds no children and the walk
  // goes on with its siblings. The last argument is true only for the folder the walk began with.
  browse::EnumerateFolderItems(job, hub, folder, nullptr, items, ancestry.Depth() == 1);
  for (const auto& item : items) {
    // Links that lead back into the tree are dropped by path before a folder is made for them.
    if (!item->IsFolder() || ancestry.LinksInside(item->GetPath())) continue;
    FolderPtr sub = hub.GetFolder(item->GetPath(), &item->GetIDList(), folder);
    if (sub) Walk(job, hub, sub, ancestry, listed);
  }
  // Pairs with the Enter above and must come after the children, which count their depth from this
  // folder.
  ancestry.Leave();
}

// The links cover three cases: up leads to an ancestor, self to the folder that holds it, and
// beside to a folder that is not above it. Comparing with the ancestors alone would catch the
// first two but list a/b a second time as beside.
TEST_F(FolderEnumerationTest, AFolderReachedAgainThroughALinkIsNotListedAgain) {
  const fs::path top = dir / "top";
  fs::create_directories(top / "a" / "b");
  MakeImage(top / "a" / "b" / "deep.jpg");
  fs::create_directory_symlink(top, top / "a" / "b" / "up");  // back to the top
  fs::create_directory_symlink(top / "a" / "b", top / "a" / "b" / "self");
  fs::create_directory_symlink(top / "a" / "b", top / "beside");  // not an ancestor
  LimitJob job;
  browse::FolderAncestry ancestry;
  std::vector<std::string> listed;
  Walk(job, hub, Folder(top), ancestry, listed);
  // Back at zero, so each Enter that succeeded was matched by a Leave.
  EXPECT_EQ(ancestry.Depth(), 0u);
  std::sort(listed.begin(), listed.end());
  const std::string t = top.string();
  EXPECT_EQ(listed, (std::vector<std::string>{t, t + "/a", t + "/a/b"}))
      << "a folder reached again, on its own path or beside it, is not listed again";

  // A link out of the tree is followed once, however many links lead there.
  const fs::path outside = dir / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, top / "out1");
  fs::create_directory_symlink(outside, top / "a" / "out2");
  // A new ancestry, so the second walk starts with no folder remembered from the first.
  browse::FolderAncestry again;
  listed.clear();
  Walk(job, hub, Folder(top), again, listed);
  // Which of the two links is reached first depends on the listing order, so the test counts them
  // together. The total of four is top, a, a/b and one of the links.
  std::size_t outsideListed = 0;
  for (const std::string& path : listed)
    outsideListed += path == t + "/out1" || path == t + "/a/out2";
  EXPECT_EQ(outsideListed, 1u);
  EXPECT_EQ(listed.size(), 4u);
}

}  // namespace
