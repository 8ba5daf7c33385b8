// Archives browsed as folders through the folder factory and the bundled archive plug-in:
// archives made by zip, 7z, bsdtar and Python's zipfile (for names no tool writes) are
// listed with their sub-folders, their members read and extracted, their passwords asked
// and remembered; hostile member names never write outside the archive's private folder.
#include "model/archive_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bundled_plugins.h"
#include "catalog/storage/records.h"
#include "model/folder_factory.h"
#include "platform/folders.h"
#include "plugins/image/image.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using catalog::CDBAssetRec;

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string Quote(const fs::path& p) {
  return "'" + p.string() + "'";
}

// Writes a zip with Python's zipfile: `members` maps each name, as stored, to its bytes.
void PythonZip(const fs::path& zip,
               const std::vector<std::pair<std::string, std::string>>& members) {
  std::string script = "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n";
  for (const auto& [name, bytes] : members) {
    std::string escaped;
    for (char c : name) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    script += "z.writestr(zipfile.ZipInfo('" + escaped + "',(2021,3,4,5,6,8)),b'" + bytes + "')\n";
  }
  script += "z.close()\n";
  const fs::path py = zip.parent_path() / (zip.filename().string() + ".py");
  picora::test::WriteFile(py, script);
  ASSERT_EQ(Shell("python3 " + Quote(py) + " " + Quote(zip)), 0);
  fs::remove(py);
}

// Every entry below `root` (links not followed), with sizes: what a test compares before and
// after to see that nothing was written.
std::map<std::string, std::uintmax_t> Snapshot(const fs::path& root) {
  std::map<std::string, std::uintmax_t> out;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error)) {
    const bool file = it->is_regular_file(error) && !it->is_symlink(error);
    out[it->path().string()] = file ? it->file_size(error) : 0;
  }
  return out;
}

class ArchiveFolderTest : public picora::test::BundledPlugInsSuite {
 protected:
  void SetUp() override {
    FolderFactory::Init();
    dir = picora::test::MakeTempDir("archives");
    ArchivePromptSlot() = {};
  }
  void TearDown() override {
    ArchivePromptSlot() = {};
    FolderFactory::Exit();
  }
  static FolderPtr Get(const fs::path& path, const FolderPtr& parent = {}) {
    return FolderFactory::GetFolder(path.string(), nullptr, nullptr, parent);
  }
  // The names a folder lists, each with "/" after a sub-folder.
  static std::set<std::string> Listing(const FolderPtr& folder) {
    std::vector<std::unique_ptr<CDBAssetRec>> records;
    std::vector<PidlHolder> lists;
    std::set<std::string> names;
    if (!folder || !folder->EnumerateItems(records, lists, nullptr, 0)) return {"<fails>"};
    for (const auto& r : records)
      names.insert(r->name + (folder->IsFolderItem(r->fullPath, PidlHolder(), nullptr) ? "/" : ""));
    return names;
  }
  // A JPEG of one colour made by ImageMagick.
  static std::string Jpeg(const fs::path& at, const char* colour) {
    EXPECT_EQ(Shell("convert -size 32x24 xc:'" + std::string(colour) + "' " + Quote(at)), 0);
    return at.string();
  }
  fs::path dir;
};

TEST_F(ArchiveFolderTest, AnArchiveFileAndThePathsInsideItBecomeArchiveFolders) {
  const fs::path zip = dir / "pics.zip";
  PythonZip(zip, {{"a/b/c.jpg", "x"}});
  const FolderPtr top = Get(zip);
  ASSERT_TRUE(top);
  EXPECT_TRUE(top->IsArchiveFolder());
  EXPECT_EQ(top->GetParent(), Get(dir));
  EXPECT_EQ(top->GetDisplayName(), "pics.zip");
  // A path inside it, asked for without a parent, brings the folders above it.
  const FolderPtr b = Get(zip / "a" / "b");
  ASSERT_TRUE(b && b->IsArchiveFolder());
  EXPECT_EQ(b->GetParent(), Get(zip / "a", top));
  EXPECT_EQ(b->GetParent()->GetParent(), top);
  EXPECT_EQ(Listing(b), (std::set<std::string>{"c.jpg"}));
  // The same name of size 0 is no archive; neither is a folder of that name.
  const fs::path empty = dir / "empty.zip";
  picora::test::WriteFile(empty, "");
  EXPECT_FALSE(Get(empty)->IsArchiveFolder());
  fs::create_directories(dir / "folder.zip");
  EXPECT_EQ(Get(dir / "folder.zip")->GetKind(), CVirtualFolder::kFileSystemFolder);
}

// The listing of each folder of one archive: sub-folders made from member paths without
// directory entries, a trailing backslash making a directory, sub-folders named in several
// letter cases listed once.
TEST_F(ArchiveFolderTest, MemberPathsGiveTheFoldersOfTheListing) {
  const fs::path zip = dir / "tree.zip";
  PythonZip(zip, {{"a/b/c.jpg", "c"},
                  {"Sub/x.jpg", "x"},
                  {"sub/y.jpg", "y"},
                  {"SUB/deeper/z.jpg", "z"},
                  {"dir\\", ""},
                  {"top.jpg", "t"}});
  const FolderPtr top = Get(zip);
  struct Case {
    std::string inner;
    std::set<std::string> names;
  };
  const Case cases[] = {
      // The first of the names in name order names the sub-folder.
      {"", {"a/", "SUB/", "dir/", "top.jpg"}},
      {"a", {"b/"}},
      {"a/b", {"c.jpg"}},
      {"SUB", {"x.jpg", "y.jpg", "deeper/"}},
      {"SUB/deeper", {"z.jpg"}},
      {"dir", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    FolderPtr folder = top;
    fs::path path = zip;
    if (!c.inner.empty()) {
      for (const auto& part : fs::path(c.inner)) folder = Get(path /= part, folder);
    }
    EXPECT_EQ(Listing(folder), c.names);
  }
  EXPECT_TRUE(top->IsFolderItem((zip / "a").string(), PidlHolder(), nullptr));
  EXPECT_TRUE(top->IsFolderItem((zip / "a/b").string(), PidlHolder(), nullptr));
  EXPECT_FALSE(top->IsFolderItem((zip / "a/b/c.jpg").string(), PidlHolder(), nullptr));
  EXPECT_TRUE(top->HasSubfolders(nullptr, 0, 0));
  EXPECT_FALSE(Get(zip / "a/b", Get(zip / "a", top))->HasSubfolders(nullptr, 0, 0));
}

// Extraction with its flags and marks: only the path (0x4) makes nothing; a temporary member
// (1) goes when the archive's own folder closes, a kept one (255) stays; closing a folder
// inside the archive closes nothing.
TEST_F(ArchiveFolderTest, ExtractedMembersLiveAsTheirMarksSay) {
  const fs::path zip = dir / "marks.zip";
  PythonZip(zip, {{"in/temp.jpg", "temporary"}, {"in/kept.jpg", "kept"}});
  const FolderPtr top = Get(zip);
  auto* archive = dynamic_cast<CArchiveFolder*>(top.get());
  ASSERT_TRUE(archive);
  const FolderPtr inner = Get(zip / "in", top);
  ASSERT_TRUE(archive->GetContents(false, false, false));
  const std::size_t openBefore = CArchiveFolder::OpenArchiveCount();

  std::string pathOnly;
  ASSERT_TRUE(archive->ExtractMember(1, pathOnly, CArchiveFolder::kExtractPathOnly, nullptr, 0));
  EXPECT_FALSE(fs::exists(pathOnly));
  std::string temp, kept;
  ASSERT_TRUE(inner->GetLocalPath((zip / "in/temp.jpg").string(), temp, true, nullptr, 0));
  EXPECT_EQ(picora::test::ReadFile(temp), "temporary");
  // The name-sorted table: in\kept.jpg before in\temp.jpg.
  ASSERT_TRUE(archive->ExtractMember(0, kept, CArchiveFolder::kExtractKeep, nullptr, 0));
  EXPECT_EQ(picora::test::ReadFile(kept), "kept");
  EXPECT_TRUE(fs::path(temp).string().starts_with(platform::GetTempPath()));

  // Asked again, the member's own file is handed out again.
  std::string again;
  ASSERT_TRUE(inner->GetLocalPath((zip / "in/temp.jpg").string(), again, true, nullptr, 0));
  EXPECT_EQ(again, temp);

  inner->Close();
  EXPECT_EQ(CArchiveFolder::OpenArchiveCount(), openBefore);
  EXPECT_TRUE(fs::exists(temp));
  top->Close();
  EXPECT_EQ(CArchiveFolder::OpenArchiveCount(), openBefore - 1);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(kept));
}

// A file planted where a member would go is never taken for the member: the archive
// extracts into a fresh private folder of its own.
TEST_F(ArchiveFolderTest, APlantedFileNeverStandsInForAMember) {
  const fs::path zip = dir / "plant.zip";
  PythonZip(zip, {{"m.jpg", "real bytes"}});
  const FolderPtr top = Get(zip);
  std::string first;
  ASSERT_TRUE(top->GetLocalPath((zip / "m.jpg").string(), first, true, nullptr, 0));
  top->Close();
  // Planted at the old place, with the member's size.
  picora::test::WriteFile(first, "fake bytes");
  std::string second;
  ASSERT_TRUE(top->GetLocalPath((zip / "m.jpg").string(), second, true, nullptr, 0));
  EXPECT_EQ(picora::test::ReadFile(second), "real bytes");
  fs::remove(first);
}

// Hostile member names: "..", absolute, drive-qualified and a path through a link the
// archive itself makes. Each is listed or skipped; extracting any of them writes nothing
// outside the archive's private folder (the parent folders are listed before and after).
TEST_F(ArchiveFolderTest, HostileMemberNamesWriteNothingOutsideThePrivateFolder) {
  const fs::path outside = picora::test::MakeTempDir("outside");
  const std::string absolute = (outside / "abs.jpg").string();
  const fs::path zip = dir / "evil.zip";
  PythonZip(zip, {{"../evil.jpg", "e"},
                  {absolute, "a"},
                  {"a/../../y.jpg", "y"},
                  {"C:\\z.jpg", "z"},
                  {"..\\..\\w.jpg", "w"},
                  {"fine.jpg", "f"}});
  // A link member pointing outside, then a member through it.
  const fs::path tarSource = picora::test::MakeTempDir("tarsrc");
  fs::create_directory_symlink(outside, tarSource / "lnk");
  const fs::path tar = dir / "link.tar";
  ASSERT_EQ(Shell("cd " + Quote(tarSource) + " && bsdtar -cf " + Quote(tar) + " lnk"), 0);
  fs::remove(tarSource / "lnk");
  fs::create_directories(tarSource / "lnk");
  picora::test::WriteFile(tarSource / "lnk/payload.jpg", "p");
  ASSERT_EQ(Shell("cd " + Quote(tarSource) + " && bsdtar -rf " + Quote(tar) + " lnk/payload.jpg"),
            0);

  const fs::path temp = platform::GetTempPath();
  const std::vector<fs::path> watched = {dir, outside, temp.parent_path(),
                                         temp.parent_path().parent_path()};
  std::vector<std::map<std::string, std::uintmax_t>> before;
  for (const fs::path& w : watched) before.push_back(Snapshot(w));

  for (const fs::path& archivePath : {zip, tar}) {
    SCOPED_TRACE(archivePath.filename().string());
    const FolderPtr top = Get(archivePath);
    ASSERT_TRUE(top && top->IsArchiveFolder());
    // Every member's item path, as the listing (recursively) gives it.
    std::vector<std::string> items;
    std::vector<FolderPtr> pending = {top};
    while (!pending.empty()) {
      const FolderPtr folder = pending.back();
      pending.pop_back();
      std::vector<std::unique_ptr<CDBAssetRec>> records;
      std::vector<PidlHolder> lists;
      ASSERT_TRUE(folder->EnumerateItems(records, lists, nullptr, 0));
      for (const auto& r : records) {
        items.push_back(r->fullPath);
        if (folder->IsFolderItem(r->fullPath, PidlHolder(), nullptr) && pending.size() < 20)
          pending.push_back(Get(r->fullPath, folder));
      }
    }
    EXPECT_FALSE(items.empty());
    for (const std::string& item : items) {
      EXPECT_TRUE(item.starts_with(archivePath.string() + "/")) << item;
      std::string out;
      const FolderPtr parent = Get(fs::path(item).parent_path());
      if (parent && parent->GetLocalPath(item, out, true, nullptr, 0)) {
        EXPECT_TRUE(out.starts_with(temp.string())) << item << " went to " << out;
      }
    }
    // Every member straight, in name order (the link before the member through it).
    auto* archive = dynamic_cast<CArchiveFolder*>(top.get());
    for (std::size_t i = 0; i < 10; ++i) {
      std::string out;
      if (archive->ExtractMember(i, out, 0, nullptr, 0)) {
        EXPECT_TRUE(out.starts_with(temp.string())) << i << " went to " << out;
      }
    }
    top->Close();
  }
  EXPECT_FALSE(fs::exists(absolute));
  for (std::size_t i = 0; i < watched.size(); ++i) {
    // The private folder itself is below temp.parent_path(): gone again after the close.
    EXPECT_EQ(Snapshot(watched[i]), before[i]) << watched[i];
  }
}

// A member that claims more than memory allows is never read into memory: its image is
// taken from an extracted file, and a claim its data does not bear out gives no image.
TEST_F(ArchiveFolderTest, AHugeDeclaredSizeIsNeverAllocated) {
  const fs::path zip = dir / "huge.zip";
  PythonZip(zip, {{"big.jpg", "tiny"}});
  // Both headers' uncompressed size (local at 22, central at 24 past its signature) claim
  // 4 GiB - 16.
  const std::string script =
      "import sys,struct\nb=bytearray(open(sys.argv[1],'rb').read())\n"
      "b[22:26]=struct.pack('<I',0xFFFFFFF0)\n"
      "c=b.find(b'PK\\x01\\x02')\nb[c+24:c+28]=struct.pack('<I',0xFFFFFFF0)\n"
      "open(sys.argv[1],'wb').write(b)\n";
  picora::test::WriteFile(dir / "patch.py", script);
  ASSERT_EQ(Shell("python3 " + Quote(dir / "patch.py") + " " + Quote(zip)), 0);
  const FolderPtr top = Get(zip);
  ASSERT_TRUE(top && top->IsArchiveFolder());
  std::unique_ptr<plugins::Image> image(top->OpenImage((zip / "big.jpg").string(), 0));
  if (image) {
    EXPECT_FALSE(image->EnsureOpen());
  }
  top->Close();
}

// The archive file gets a new name on disk and its folder the new path: the open contents
// are found under the new name and still read.
TEST_F(ArchiveFolderTest, ARenamedArchiveIsFoundUnderItsNewName) {
  const fs::path zip = dir / "old.zip";
  PythonZip(zip, {{"p/q.jpg", "bytes"}});
  const FolderPtr top = Get(zip);
  auto* archive = dynamic_cast<CArchiveFolder*>(top.get());
  const FolderPtr p = Get(zip / "p", top);
  ASSERT_EQ(Listing(p), (std::set<std::string>{"q.jpg"}));
  const fs::path renamed = dir / "new.zip";
  fs::rename(zip, renamed);
  FolderFactory::RenameFolder(top, renamed.string());
  EXPECT_EQ(archive->GetArchiveFilePath(), renamed.string());
  EXPECT_TRUE(archive->GetContents(true, false, false)) << "the entry moved with the file";
  EXPECT_EQ(p->GetPath(), (renamed / "p").string());
  EXPECT_EQ(Listing(p), (std::set<std::string>{"q.jpg"}));
  std::string out;
  ASSERT_TRUE(p->GetLocalPath((renamed / "p/q.jpg").string(), out, true, nullptr, 0));
  EXPECT_EQ(picora::test::ReadFile(out), "bytes");
}

// A zip inside a 7z: both levels browse, and the inner archive's temporary copy goes when
// the outer archive's folder closes.
TEST_F(ArchiveFolderTest, AZipInsideA7zBrowsesBothLevels) {
  const fs::path src = picora::test::MakeTempDir("nestsrc");
  Jpeg(src / "red.jpg", "#ff0000");
  ASSERT_EQ(Shell("cd " + Quote(src) + " && zip -q inner.zip red.jpg"), 0);
  ASSERT_EQ(Shell("cd " + Quote(src) + " && 7z a -bd " + Quote(dir / "outer.7z") + " inner.zip"),
            0);
  const FolderPtr outer = Get(dir / "outer.7z");
  ASSERT_TRUE(outer && outer->IsArchiveFolder());
  EXPECT_EQ(Listing(outer), (std::set<std::string>{"inner.zip/"}));
  const FolderPtr inner = Get(dir / "outer.7z/inner.zip", outer);
  ASSERT_TRUE(inner && inner->IsArchiveFolder());
  auto* nested = dynamic_cast<CArchiveFolder*>(inner.get());
  ASSERT_TRUE(nested->IsNested());
  const std::string copy = nested->GetArchiveFilePath();
  EXPECT_TRUE(copy.starts_with(platform::GetTempPath()));
  EXPECT_EQ(Listing(inner), (std::set<std::string>{"red.jpg"}));
  std::unique_ptr<plugins::Image> image(
      inner->OpenImage((dir / "outer.7z/inner.zip/red.jpg").string(), 0));
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->EnsureOpen());
  // Asked for by path alone, the inner folder is found through the outer one.
  EXPECT_EQ(Get(dir / "outer.7z/inner.zip"), inner);
  image.reset();
  ASSERT_TRUE(fs::exists(copy));
  outer->Close();
  EXPECT_FALSE(fs::exists(copy));
}

// Passwords: a wrong one is refused at open, the retry question asked, the right one
// remembered for the archive's other members and after it closed; a cancelled question is
// not asked again until the archive is listed anew.
TEST_F(ArchiveFolderTest, APasswordIsAskedUntilRightAndRemembered) {
  const fs::path src = picora::test::MakeTempDir("pwsrc");
  picora::test::WriteFile(src / "one.jpg", std::string(600, 'a'));
  picora::test::WriteFile(src / "two.jpg", std::string(700, 'b'));
  // Classic zip encryption checks a password by one byte: the archive is made until "wrong"
  // fails that check for both members.
  const fs::path zip = dir / "locked.zip";
  for (int attempt = 0; attempt < 50; ++attempt) {
    fs::remove(zip);
    ASSERT_EQ(Shell("cd " + Quote(src) + " && zip -q -P right " + Quote(zip) + " one.jpg two.jpg"),
              0);
    if (Shell("unzip -t -P wrong " + Quote(zip) + " | grep -q 'OK'") != 0) break;
  }
  std::vector<std::string> answers = {"wrong", "right"};
  int asked = 0, retries = 0;
  ArchivePromptSlot().askPassword = [&](const std::string&, std::string& password) {
    if (std::size_t(asked) >= answers.size() || answers[std::size_t(asked)].empty()) {
      ++asked;
      return false;
    }
    password = answers[std::size_t(asked++)];
    return true;
  };
  ArchivePromptSlot().askRetry = [&] {
    ++retries;
    return true;
  };
  const FolderPtr top = Get(zip);
  EXPECT_EQ(Listing(top), (std::set<std::string>{"one.jpg", "two.jpg"}));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(retries, 1);
  std::vector<std::uint8_t> bytes;
  auto* archive = dynamic_cast<CArchiveFolder*>(top.get());
  ASSERT_TRUE(archive->ReadMember((zip / "two.jpg").string(), bytes, true));
  EXPECT_EQ(bytes.size(), 700u);
  top->Close();
  EXPECT_EQ(Listing(top), (std::set<std::string>{"one.jpg", "two.jpg"}));
  EXPECT_EQ(asked, 2) << "remembered until the program ends";

  // Another archive, cancelled: no image, no second question, until it is listed again.
  const fs::path other = dir / "other.zip";
  ASSERT_EQ(Shell("cd " + Quote(src) + " && zip -q -P right " + Quote(other) + " one.jpg"), 0);
  answers = {""};
  asked = 0;
  const FolderPtr cancelled = Get(other);
  EXPECT_EQ(Listing(cancelled), (std::set<std::string>{"<fails>"}));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(cancelled->OpenImage((other / "one.jpg").string(), 0), nullptr);
  EXPECT_FALSE(cancelled->IsFolderItem((other / "one.jpg").string(), PidlHolder(), nullptr));
  EXPECT_EQ(asked, 1) << "not asked again while browsing";
  answers = {"", "right"};
  EXPECT_EQ(Listing(cancelled), (std::set<std::string>{"one.jpg"}));
  EXPECT_EQ(asked, 2);
}

// 7z's own encryption: the plug-in's library reads no encrypted 7z data; the archive gives
// no items and no image, and nothing hangs or asks forever.
TEST_F(ArchiveFolderTest, AnEncrypted7zIsRefusedQuietly) {
  const fs::path src = picora::test::MakeTempDir("7zsrc");
  Jpeg(src / "blue.jpg", "#0000ff");
  const fs::path archive = dir / "locked.7z";
  ASSERT_EQ(Shell("cd " + Quote(src) + " && 7z a -bd -psecret " + Quote(archive) + " blue.jpg"), 0);
  int asked = 0;
  ArchivePromptSlot().askPassword = [&](const std::string&, std::string& password) {
    password = "secret";
    return ++asked < 5;
  };
  ArchivePromptSlot().askRetry = [] { return true; };
  const FolderPtr top = Get(archive);
  ASSERT_TRUE(top && top->IsArchiveFolder());
  std::vector<std::unique_ptr<CDBAssetRec>> records;
  std::vector<PidlHolder> lists;
  if (top->EnumerateItems(records, lists, nullptr, 0)) {
    std::unique_ptr<plugins::Image> image(top->OpenImage((archive / "blue.jpg").string(), 0));
    EXPECT_TRUE(!image || !image->EnsureOpen());
  }
  EXPECT_LE(asked, 5);
}

// Eight threads list one encrypted archive while its password question is open on the GUI
// thread: one question, every thread gets the listing.
TEST_F(ArchiveFolderTest, EightThreadsWaitForOneQuestion) {
  const fs::path src = picora::test::MakeTempDir("threadsrc");
  picora::test::WriteFile(src / "m.jpg", std::string(900, 'm'));
  const fs::path zip = dir / "shared.zip";
  ASSERT_EQ(Shell("cd " + Quote(src) + " && zip -q -P pw " + Quote(zip) + " m.jpg"), 0);
  std::atomic<int> asked{0};
  ArchivePromptSlot().askPassword = [&](const std::string&, std::string& password) {
    ++asked;
    // The question stays open a while; the workers wait meanwhile.
    picora::test::PumpUntil([] { return false; }, 200);
    password = "pw";
    return true;
  };
  const FolderPtr top = Get(zip);
  std::atomic<int> listed{0}, finished{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      std::vector<std::unique_ptr<CDBAssetRec>> records;
      std::vector<PidlHolder> lists;
      if (top->EnumerateItems(records, lists, nullptr, 0) && records.size() == 1) ++listed;
      ++finished;
    });
  }
  EXPECT_TRUE(picora::test::PumpUntil([&] { return finished == 8; }, 20000));
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(listed, 8);
  EXPECT_EQ(asked, 1);
}

}  // namespace
