// The disk steps of a restore on real files: archives written by Python's zipfile (among
// them the hostile ones a damaged or planted backup brings), thumbnail tables, files put back
// at recorded places with links planted on the way, and the error log.
#include "maintenance/restore/restore_steps.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QStandardPaths>
#include <optional>

#include "maintenance_fixture.h"

namespace {

using maintenance_test::Bytes;
using maintenance_test::Shell;
namespace fs = std::filesystem;

// Keeps every range, position and icon it is given, in order, so that a test can look at the last
// one a step reported.
class Progress : public maintenance::RestoreProgress {
 public:
  void SetRange(int lower, int upper) override { range = {lower, upper}; }
  bool SetPos(int position) override {
    // The position is stored before the cancel is decided, so the one that cancels is in the list
    // too.
    positions.push_back(position);
    if (cancelAt >= 0 && position >= cancelAt) return false;
    return true;
  }
  void DisableSheetCancel() override {}
  void SetStepIcon(int control, int icon) override { icons.push_back({control, icon}); }

  std::pair<int, int> range{};
  std::vector<int> positions;
  std::vector<std::pair<int, int>> icons;
  int cancelAt = -1;
};

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file below `folder`, links included, as relative paths.
std::set<std::string> Tree(const fs::path& folder) {
  // Folders are left out, so an empty set means that no file or link exists, though empty folders
  // may. `is_directory` follows links, which is why a link to a folder needs the second test to be
  // listed.
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (!e.is_directory() || e.is_symlink()) out.insert(fs::relative(e.path(), folder).string());
  return out;
}

class RestoreSteps : public maintenance_test::MaintenanceFixture {
 protected:
  void SetUp() override {
    // The override hides the base fixture's own set-up, so it has to be called here.
    MaintenanceFixture::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test's body, so `Unzip` is not reached
    // with a null plug-in.
    ASSERT_TRUE(maintenance::FindZipArchivePlugIn(&plugIn, &format));
    work = picora::test::MakeTempDir("restore-steps");
  }
  // An archive made by Python's zipfile from a script's body (`z` is the open ZipFile).
  fs::path Zip(const std::string& body) {
    // The name is fixed: each call replaces the archive of the call before, and a path returned
    // earlier then leads to the new one.
    const fs::path archive = work / "PicoraDB.zip";
    fs::remove(archive);
    const fs::path script = work / "make.py";
    // The temporary stream is closed at the end of this statement, so the script is complete when
    // Python starts.
    std::ofstream(script) << "import zipfile,sys\n"
                          << "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                          << body << "\nz.close()\n";
    // Python's error output is joined to its normal output, so a faulty script body fails here
    // with its traceback shown.
    EXPECT_EQ(Shell("python3 '" + script.string() + "' '" + archive.string() + "' 2>&1"), "");
    return archive;
  }
  // 6353 is the control whose icon the unpacking sets; the tests look for it in `progress.icons`.
  // `free` can be replaced to pretend a given amount of free space.
  unsigned Unzip(const fs::path& archive, const fs::path& folder, Progress& progress,
                 bool& cancelled,
                 const maintenance::FreeSpaceQuery& free = maintenance::FreeBytesOf) {
    return maintenance::UnzipCatalogArchive(plugIn, archive.string(), folder.string(), &progress,
                                            6353, cancelled, free);
  }

  plugins::AM_PlugIn* plugIn = nullptr;
  std::uint32_t format = 0;
  fs::path work;
};

TEST_F(RestoreSteps, RestoreFoldersAreNumberedBesideTheCatalog) {
  // Restore folders are made in Data, the catalog's parent. The trailing slash of the second call
  // must not change that, and a plain file named Restore2 uses up its number, so the third call
  // gives Restore3.
  const fs::path catalog = work / "Data" / "Catalog";
  fs::create_directories(catalog);
  EXPECT_EQ(maintenance::CreateRestoreFolder(catalog.string()), (work / "Data/Restore").string());
  EXPECT_EQ(maintenance::CreateRestoreFolder(catalog.string() + "/"),
            (work / "Data/Restore1").string());
  Write(work / "Data/Restore2", "a file in the way");
  EXPECT_EQ(maintenance::CreateRestoreFolder(catalog.string()), (work / "Data/Restore3").string());
  EXPECT_EQ(maintenance::CreateRestoreFolder(""), "");

  // Deleting one removes its files, never what a link in it points to.
  const fs::path folder = work / "Data/Restore";
  Write(folder / "a.dbf", "table");
  Write(work / "keep.txt", "kept");
  // The link is removed along with the folder, while keep.txt, which lies outside it, must keep
  // its content.
  fs::create_symlink(work / "keep.txt", folder / "link.dbf");
  maintenance::DeleteRestoreFolder(folder.string());
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(Bytes(work / "keep.txt"), "kept");
}

TEST_F(RestoreSteps, TheCatalogArchiveUnpacksOnlyBareTableFiles) {
  struct Case {
    const char* name;
    std::string body;
    unsigned expected;  // ~0u: refused or skipped, either way nothing of it written
  };
  // The two tables come first in each archive with a bad entry, so an empty tree after a refusal
  // shows that nothing of the good entries was left behind either.
  const std::string good =
      "z.writestr('Assets.dbf', b'A'*5000)\nz.writestr('Assets.cdx', b'B'*300)\n";
  // System 3 is Unix, and the upper half of the attributes holds the file mode, here that of a
  // symbolic link whose content is its target. From Data/Restore, `../../outside.dbf` would be
  // outside.dbf in `work`, which is looked for below.
  const std::string link =
      "i=zipfile.ZipInfo('Links.dbf')\ni.create_system=3\ni.external_attr=(0o120777<<16)\n"
      "z.writestr(i,'../../outside.dbf')\n";
  // In the backslash case C++ and then Python each halve the backslashes, so the four written here
  // leave one in the entry's name.
  const Case cases[] = {
      {"a good archive", good, 0},
      {"a parent step", good + "z.writestr('../x.dbf', b'evil')\n",
       maintenance::kStringArchiveUnreadable},
      {"an absolute name", good + "z.writestr('/x.dbf', b'evil')\n",
       maintenance::kStringArchiveUnreadable},
      {"a folder in the name", good + "z.writestr('a/b.dbf', b'evil')\n",
       maintenance::kStringArchiveUnreadable},
      {"a backslash folder", good + "z.writestr('a\\\\b.dbf', b'evil')\n",
       maintenance::kStringArchiveUnreadable},
      {"a folder entry", good + "z.writestr('sub/', b'')\n", maintenance::kStringArchiveUnreadable},
      {"a link entry", good + link, ~0u},
      {"no entry at all", "", maintenance::kStringArchiveUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path archive = Zip(c.body);
    const fs::path folder = work / "Data" / "Restore";
    // Data is removed whole, not just Restore, so a file that one case let out into Data cannot be
    // counted against the next.
    fs::remove_all(work / "Data");
    fs::create_directories(folder);
    Progress progress;
    bool cancelled = false;
    const unsigned rc = Unzip(archive, folder, progress, cancelled);
    // The link case may end either way; the branch below then follows the actual result and checks
    // what was written for it.
    if (c.expected != ~0u) {
      EXPECT_EQ(rc, c.expected);
    }
    EXPECT_FALSE(cancelled);
    // The tree is taken from Data, one level above the target folder, so `../x.dbf` written to
    // Data/x.dbf would show up in it.
    const std::set<std::string> tree = Tree(work / "Data");
    if (rc == 0) {
      EXPECT_EQ(Bytes(folder / "Assets.dbf"), std::string(5000, 'A'));
      EXPECT_EQ(tree, (std::set<std::string>{"Restore/Assets.cdx", "Restore/Assets.dbf"}));
      // The last position equals the upper end of the range, so the bar is full after a success.
      EXPECT_EQ(progress.positions.back(), progress.range.second);
    } else {
      EXPECT_EQ(tree, std::set<std::string>{});
      EXPECT_EQ(progress.icons.back(), (std::pair{6353, maintenance::kIconFailed}));
    }
    EXPECT_FALSE(fs::exists(work / "x.dbf"));
    EXPECT_FALSE(fs::exists("/x.dbf"));
    EXPECT_FALSE(fs::exists(work / "outside.dbf"));
  }

  // A truncated archive, and bytes that are no archive.
  const fs::path archive = Zip(good);
  // The bytes are read before the loop because its first `Write` replaces the archive.
  const std::string whole = Bytes(archive);
  // A zip file keeps its directory at the end, so the first half has entries but no directory. The
  // other bytes begin with the signature of an entry and have nothing valid after it.
  for (const std::string& bytes : {whole.substr(0, whole.size() / 2), std::string("PK\3\4junk")}) {
    Write(archive, bytes);
    const fs::path folder = work / "Data" / "Restore";
    fs::remove_all(work / "Data");
    fs::create_directories(folder);
    Progress progress;
    bool cancelled = false;
    EXPECT_EQ(Unzip(archive, folder, progress, cancelled), maintenance::kStringArchiveUnreadable);
  }
}

TEST_F(RestoreSteps, FreeSpaceAndCancelDuringTheUnpacking) {
  const fs::path archive =
      Zip("z.writestr('Assets.dbf', b'A'*5000)\nz.writestr('Assets.cdx', b'B'*300)\n");
  struct Case {
    const char* name;
    std::optional<std::uint64_t> free;
    int cancelAt;
    unsigned expected;
    bool cancelled;
  };
  // The space needed is the unpacked size, 5000 + 300 = 5300 bytes, not the much smaller size of
  // the archive: 5299 is refused and 5300 is enough. Unknown free space counts as too little. A
  // cancel returns 0, like a success, and only the flag differs.
  const Case cases[] = {
      {"one byte short", 5299, -1, maintenance::kStringNoFreeSpace, false},
      {"exactly enough", 5300, -1, 0, false},
      {"free space unknown", std::nullopt, -1, maintenance::kStringNoFreeSpace, false},
      {"cancel after the first entry", 5300, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = work / "R";
    fs::remove_all(folder);
    fs::create_directories(folder);
    Progress progress;
    // With 0 the first position reported already gets the answer false; -1 lets the unpacking run
    // to its end.
    progress.cancelAt = c.cancelAt;
    bool cancelled = false;
    EXPECT_EQ(
        Unzip(archive, folder, progress, cancelled, [&](const std::string&) { return c.free; }),
        c.expected);
    EXPECT_EQ(cancelled, c.cancelled);
  }
}

TEST_F(RestoreSteps, ThumbnailTablesAreCopiedOnlyAsWholeSets) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool ok;
    std::set<std::string> copied;
  };
  // A table is whole with its dbf, cdx and fpt files. When Thumb1.cdx is missing, the two files
  // that are there are not copied either. ThumbDefn.dbf is never copied, despite its similar name,
  // and a backup without thumbnail tables is a success with nothing to do.
  const Case cases[] = {
      {"one table and the definition table",
       {"Thumb1.dbf", "Thumb1.cdx", "Thumb1.fpt", "ThumbDefn.dbf", "Other.dbf"},
       true,
       {"Thumb1.cdx", "Thumb1.dbf", "Thumb1.fpt"}},
      {"a file of the set missing", {"Thumb1.dbf", "Thumb1.fpt", "ThumbDefn.dbf"}, false, {}},
      {"no thumbnail table", {"ThumbDefn.dbf", "Assets.dbf"}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path backup = work / "backup", restore = work / "restore";
    fs::remove_all(backup);
    fs::remove_all(restore);
    fs::create_directories(restore);
    // The name at the end makes each file's content different, so files swapped in copying would
    // be noticed.
    for (const std::string& f : c.files) Write(backup / f, std::string(3000, 'x') + f);
    Progress progress;
    bool cancelled = false;
    EXPECT_EQ(maintenance::RestoreThumbnailTables(backup.string(), restore.string(), &progress,
                                                  6355, cancelled),
              c.ok);
    EXPECT_EQ(Tree(restore), c.copied);
    for (const std::string& f : c.copied) EXPECT_EQ(Bytes(restore / f), Bytes(backup / f));
    // The last icon follows the result, so a step with nothing to copy still ends as done.
    EXPECT_EQ(progress.icons.back().second,
              c.ok ? maintenance::kIconDone : maintenance::kIconFailed);
  }
}

TEST_F(RestoreSteps, FilesGoBackOnlyToSafeRecordedPlaces) {
  const fs::path source = work / "unit" / "copy.jpg";
  Write(source, "the backed-up picture");
  const fs::path elsewhere = work / "elsewhere";
  fs::create_directories(elsewhere);
  Write(work / "victim.txt", "untouched");
  fs::create_directories(work / "pics");
  // One link stands for a folder on the way and the other for the file itself. Both targets lie
  // outside pics, and the checks after the loop show whether anything was written through them.
  fs::create_symlink(elsewhere, work / "pics" / "linked");
  fs::create_symlink(work / "victim.txt", work / "pics" / "planted.jpg");
  Write(work / "pics" / "old.jpg", "an older picture");

  struct Case {
    const char* name;
    std::string destination;
    bool readOnly;
    int expected;
  };
  const std::string at = work.string();
  // The result is 0 or an errno value: EINVAL for a place whose text is refused, being relative or
  // having a dot or parent step, and ELOOP for a link met on the disk. The parent-step case would
  // resolve to victim.txt, so writing it would change that file.
  const Case cases[] = {
      {"new folders on the way", at + "/pics/new/deeper/a.jpg", false, 0},
      {"replacing a file, read-only", at + "/pics/old.jpg", true, 0},
      {"a relative place", "pics/b.jpg", false, EINVAL},
      {"a parent step", at + "/pics/../victim.txt", false, EINVAL},
      {"a dot step", at + "/pics/./c.jpg", false, EINVAL},
      {"a link folder on the way", at + "/pics/linked/d.jpg", false, ELOOP},
      {"a link in the file's place", at + "/pics/planted.jpg", false, ELOOP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(maintenance::RestoreOneFile(source.string(), c.destination, c.readOnly), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(Bytes(c.destination), "the backed-up picture");
      struct stat st {};
      // `lstat` does not follow links, so the mode is that of the entry at the destination itself.
      ASSERT_EQ(::lstat(c.destination.c_str(), &st), 0);
      // This checks both ways: a read-only file must lack the owner's write bit and any other must
      // have it.
      EXPECT_EQ((st.st_mode & S_IWUSR) == 0, c.readOnly);
    }
  }
  EXPECT_EQ(Bytes(work / "victim.txt"), "untouched");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  // The link is refused and left in place, not replaced by the restored file.
  EXPECT_TRUE(fs::is_symlink(work / "pics" / "planted.jpg"));
  // No temporary copy stayed behind.
  for (const auto& e : fs::recursive_directory_iterator(work / "pics"))
    EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
  // A missing source fails without making anything.
  EXPECT_EQ(maintenance::RestoreOneFile((work / "none.jpg").string(), at + "/pics/e.jpg", false),
            ENOENT);
  EXPECT_FALSE(fs::exists(work / "pics" / "e.jpg"));

  struct CopyCase {
    std::string location;
    std::optional<std::string> expected;
  };
  // The slash ending the unit's folder and the one starting the location become one, and
  // backslashes become slashes, so `home\pics\a.jpg` gives /b/u1/home/pics/a.jpg. A location that
  // climbs out with parent steps, or an empty one, gives no path.
  const CopyCase copies[] = {
      {"/PicoraFiles/a.jpg", "/b/u1/PicoraFiles/a.jpg"},
      {"home\\pics\\a.jpg", "/b/u1/home/pics/a.jpg"},
      {"/../../etc/passwd", std::nullopt},
      {"", std::nullopt},
  };
  for (const CopyCase& c : copies)
    EXPECT_EQ(maintenance::BackupCopyPath("/b/u1/", c.location), c.expected) << c.location;
}

TEST_F(RestoreSteps, TheErrorLogIsANewFileEachTime) {
  maintenance::RestoreErrorLog log;
  EXPECT_FALSE(log.HasErrors());
  log.AddFile("/pics/a.jpg");
  // The thumbnail failure is added between two files, so the text has to hold entries of both
  // kinds.
  log.AddThumbnailFailure();
  log.AddFile("/pics/b.jpg");
  ASSERT_TRUE(log.HasErrors());
  const fs::path folder = work / "cache";
  fs::create_directories(folder);
  Write(work / "victim.txt", "untouched");
  // A link already has the log's plain name, so a write that opened that name would end up in
  // victim.txt.
  fs::create_symlink(work / "victim.txt", folder / "RestoreErrorLog.txt");
  // Writing does not use up the log: the second call makes another file under a different name.
  const std::string first = log.Write(folder.string()), second = log.Write(folder.string());
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second);
  EXPECT_EQ(Bytes(work / "victim.txt"), "untouched");
  const std::string text = Bytes(first);
  EXPECT_EQ(text, resources::LoadString(maintenance::kStringErrorLogHeading) + log.Text());
  // An entry is the path, a space and a line end, so the space belongs to the expected text.
  EXPECT_NE(text.find("/pics/a.jpg \n"), std::string::npos);
  EXPECT_NE(text.find(resources::LoadString(maintenance::kStringThumbnailsFailed)),
            std::string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(first.c_str(), &st), 0);
  // The mask 077 covers the group's and others' bits, so only the owner may have access to the
  // log.
  EXPECT_EQ(st.st_mode & 077, 0u);
  // Without a folder it goes to the program's own cache folder.
  const std::string cached = log.Write();
  ASSERT_FALSE(cached.empty());
  EXPECT_EQ(
      fs::path(cached).parent_path(),
      fs::path(QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString()));
  // This log lies outside the test's temporary folder, so it is removed here.
  fs::remove(cached);
}

}  // namespace
