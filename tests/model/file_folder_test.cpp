// The file-system folder over a real directory: what it lists and with which facts, its
// capability answers, its writability test, the special folders and the stream source.
#include "model/file_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <cstring>
#include <filesystem>
#include <map>

#include "model/folder_factory.h"
#include "platform/datetime.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

struct FileFolderTest : ::testing::Test {
  void SetUp() override {
    // The factory is static state shared by the whole process. It has to be initialised before
    // Folder() can ask it for anything, and each test pairs this with Exit().
    FolderFactory::Init();
    dir = picora::test::MakeTempDir("filefolder");
  }
  void TearDown() override {
    // A test may have taken rights away from the folder. They are added back, leaving the other
    // bits alone, so that it can be deleted afterwards.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    FolderFactory::Exit();
  }
  // Gives null both when the factory finds no folder and when it returns one of another class, so
  // callers that are not sure of the path check the result.
  std::shared_ptr<CFileFolder> Folder(const fs::path& p) {
    return std::dynamic_pointer_cast<CFileFolder>(
        FolderFactory::GetFolder(p.string(), nullptr, nullptr, {}));
  }
  fs::path dir;
};

// stat follows links, so the time expected for link.jpg is that of the picture it points to. The
// conversion goes through the same file time type that the records use.
std::uint64_t StatWrite(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return platform::FileTimeFromTimespec(st.st_mtim).Value();
}

TEST_F(FileFolderTest, ListsEveryEntryWithItsFacts) {
  picora::test::WriteFile(dir / ".hidden.jpg", "h");
  picora::test::WriteFile(dir / "read only.png", "12345");
  fs::permissions(dir / "read only.png", fs::perms::owner_read);
  picora::test::WriteFile(dir / "照片 ü.jpg", "abc");
  // A name made only of blanks is legal on Linux and must not be trimmed away or skipped.
  picora::test::WriteFile(dir / "  ", "blank");
  picora::test::WriteFile(dir / "empty", "");
  fs::create_directory(dir / "sub");
  fs::create_symlink(dir / "照片 ü.jpg", dir / "link.jpg");
  fs::create_symlink(dir / "nowhere", dir / "dangling");

  auto folder = Folder(dir);
  ASSERT_TRUE(folder);
  std::vector<std::unique_ptr<catalog::CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  ASSERT_TRUE(folder->EnumerateItems(records, lists, nullptr, 0));
  ASSERT_EQ(records.size(), lists.size());
  // The map holds bare pointers into records, so it may be used only until records is cleared for
  // the second listing below.
  std::map<std::string, const catalog::CDBAssetRec*> byName;
  for (std::size_t i = 0; i < records.size(); ++i) {
    byName[records[i]->name] = records[i].get();
    // Records and id lists are matched by position. An id list that cannot be turned back into a
    // path gives an empty string and fails the comparison.
    EXPECT_EQ(foundation::PidlToPath(lists[i].Get()).value_or(""), records[i]->fullPath);
    EXPECT_EQ(records[i]->fullPath, (dir / records[i]->name).string());
  }
  EXPECT_FALSE(byName.count(".")) << "no . or ..";
  EXPECT_FALSE(byName.count(".."));
  // In the flag columns 1 marks a fact that holds and 255 one that does not, so a plain test for
  // non-zero would be wrong. Sizes are those of the contents: "blank" gives 5, and link.jpg gives
  // the 3 bytes of its target.
  struct Expected {
    const char* name;
    std::uint8_t hidden, readOnly;
    double size;
  };
  const Expected expected[] = {
      {".hidden.jpg", 1, 255, 1}, {"read only.png", 255, 1, 5}, {"照片 ü.jpg", 255, 255, 3},
      {"  ", 255, 255, 5},        {"empty", 255, 255, 0},       {"link.jpg", 255, 255, 3},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(byName.count(e.name));
    const catalog::CDBAssetRec& rec = *byName[e.name];
    EXPECT_EQ(rec.isHidden, e.hidden);
    EXPECT_EQ(rec.isReadOnly, e.readOnly);
    EXPECT_EQ(rec.size, e.size);
    // UTC as the file system keeps it: the catalog's columns hold UTC.
    EXPECT_EQ(rec.ftModified.Value(), StatWrite(dir / e.name));
    // The mask tells which columns of a record were filled in; a time without its bit would count
    // as not read.
    EXPECT_TRUE(rec.columnMask & catalog::kAssetMaskFtModified);
  }
  ASSERT_TRUE(byName.count("sub"));
  EXPECT_TRUE(folder->HasChildren(nullptr, false));
  EXPECT_TRUE(folder->HasSubfolders(nullptr, 0, 0));

  auto sub = Folder(dir / "sub");
  ASSERT_TRUE(sub);
  records.clear();
  lists.clear();
  EXPECT_TRUE(sub->EnumerateItems(records, lists, nullptr, 0)) << "an empty folder lists fine";
  EXPECT_TRUE(records.empty());
  // Even with hidden entries counted the new folder is empty, so the later true answer can come
  // only from the .dot file.
  EXPECT_FALSE(sub->HasChildren(nullptr, true));
  EXPECT_FALSE(sub->HasSubfolders(nullptr, 1, 1));
  picora::test::WriteFile(dir / "sub/.dot", "");
  EXPECT_FALSE(sub->HasChildren(nullptr, false)) << "hidden entries only when asked";
  EXPECT_TRUE(sub->HasChildren(nullptr, true));
}

TEST_F(FileFolderTest, FolderItemsAndLinks) {
  fs::create_directory(dir / "d");
  picora::test::WriteFile(dir / "f.zip", "PK");
  fs::create_directory_symlink(dir / "d", dir / "dl");
  auto folder = Folder(dir);
  // Builds the id list for a name in the test folder. An item is named by path and id list
  // together, and the check with an empty list shows that the path alone is not enough.
  auto listOf = [&](const char* name) {
    PidlHolder h;
    h.Set(foundation::PathToPidl((dir / name).string()), true);
    return h;
  };
  EXPECT_TRUE(folder->IsFolderItem((dir / "d").string(), listOf("d"), nullptr));
  // A link to a folder is a folder item and a link item at once; the two answers do not exclude
  // each other.
  EXPECT_TRUE(folder->IsFolderItem((dir / "dl").string(), listOf("dl"), nullptr));
  EXPECT_FALSE(folder->IsFolderItem((dir / "f.zip").string(), listOf("f.zip"), nullptr))
      << "an archive file is no folder item";
  EXPECT_FALSE(folder->IsFolderItem((dir / "d").string(), PidlHolder(), nullptr))
      << "without an id list";
  const PidlHolder link = listOf("dl"), plain = listOf("d");
  EXPECT_TRUE(folder->IsLinkItem(&link));
  EXPECT_FALSE(folder->IsLinkItem(&plain));
  // All five start as false, so each true below must have been written by the call.
  bool del = false, ren = false, mov = false, cpy = false, fsys = false;
  folder->GetCapabilities((dir / "d").string(), plain, &del, &ren, &mov, &cpy, &fsys);
  EXPECT_TRUE(del && ren && mov && cpy && fsys);
  EXPECT_EQ(folder->GetDropEffects(), CVirtualFolder::kDropEffectAll);
}

TEST_F(FileFolderTest, CheckWritableOnAReadOnlyFolderTestsOnce) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  fs::create_directory(dir / "ro");
  auto folder = Folder(dir / "ro");
  // Read and execute rights still let the folder be listed and entered, but no file can be created
  // in it, which is what the writability test runs into.
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  std::string first, second;
  EXPECT_FALSE(folder->CheckWritable(&first));
  EXPECT_EQ(first, std::strerror(EACCES));
  // The folder is now really writable, yet the same object repeats its first answer and message.
  // Code that needs a fresh answer has to ask for another folder object.
  fs::permissions(dir / "ro", fs::perms::owner_all);
  EXPECT_FALSE(folder->CheckWritable(&second)) << "the answer is kept per folder object";
  EXPECT_EQ(second, first);
  EXPECT_TRUE(fs::is_empty(dir / "ro"));
}

TEST_F(FileFolderTest, CheckWritableLeavesNothingBehind) {
  auto folder = Folder(dir);
  std::string message = "untouched";
  EXPECT_TRUE(folder->CheckWritable(&message));
  // On success the message is not written, so callers must go by the return value and not by
  // whether the text is empty.
  EXPECT_EQ(message, "untouched");
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(FileFolderTest, SpecialFoldersByName) {
  std::string path;
  PidlHolder list;
  ASSERT_TRUE(CFileFolder::ResolveSpecialFolderName("my computer", path, &list));
  EXPECT_EQ(path, "/");
  EXPECT_TRUE(list.IsValid());
  // The id list argument may be left out, and a name without a counterpart here is refused.
  EXPECT_FALSE(CFileFolder::ResolveSpecialFolderName("Network", path));
  auto root = Folder("/");
  EXPECT_TRUE(root->IsMyComputer());
  EXPECT_TRUE(root->IsSpecialShellFolder());
  // The root answers without a hub, so a null one is allowed in this call.
  EXPECT_FALSE(root->IsExcluded(nullptr, false)) << "the computer is never excluded";
  EXPECT_FALSE(root->IsFolderValueUnset());
  EXPECT_TRUE(Folder(dir)->IsInMyComputer());
  EXPECT_FALSE(Folder(dir)->IsSpecialShellFolder());
}

// The source trusts the device rather than the caller: a claimed 2^40 bytes over a buffer of 1000
// gives a size of 1000. Nothing is read until EnsureAvailable asks for it.
TEST(StreamImageSource, ReadsOnDemandAndBoundsTheClaimedSize) {
  QByteArray bytes(1000, 'x');
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(bytes);
  // The buffer must be open before it is handed over, because ownership moves into the source and
  // the test can no longer reach it.
  buffer->open(QIODevice::ReadOnly);
  // A claimed size far beyond the bytes there: bounded by the device, nothing huge made.
  StreamImageSource source(std::move(buffer), 1ull << 40);
  EXPECT_EQ(source.size(), 1000u);
  EXPECT_EQ(source.available(), 0u);
  EXPECT_EQ(source.EnsureAvailable(10), 1);
  // At least, not exactly, 10: the source may read a larger block than was asked for.
  EXPECT_GE(source.available(), 10u);
  // Asking for 5000 of 1000 bytes still succeeds, so callers must look at available() to learn how
  // much there really is.
  EXPECT_EQ(source.EnsureAvailable(5000), 1) << "asking past the end reads up to the end";
  EXPECT_EQ(source.available(), 1000u);
  EXPECT_EQ(source.data()[999], 'x');
}

}  // namespace
