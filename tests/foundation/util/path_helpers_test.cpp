/*
 * Checks the path helpers in two layers: pure text work such as joining, splitting and extensions,
 * and work on a real disk such as creating, deleting, unique names and temporary files. The disk
 * tests build their trees under MakeTempDir, and several plant symbolic links to prove that a
 * helper acts on the link and not on its target. Helpers that report to the user are run with a
 * MessageRecorder in place, so their boxes are counted and compared instead of shown. Error
 * reports depend on the last error, which has to be set directly before the call.
 */
#include "foundation/util/path_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "foundation/util/message_box.h"
#include "foundation/util/mount_points.h"
#include "message_recorder.h"
#include "platform/last_error.h"
#include "resources/strings.h"
#include "test_env.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::WriteFile;

TEST(PathHelpers, JoinAndSplit) {
  struct Case {
    std::string folder, name, combined;
  };
  // Exactly one separator ends up between folder and name, whichever side brings it. An empty name
  // leaves the folder without its trailing slash, an empty folder leaves the name relative, and
  // the root does not double its slash.
  const Case combine[] = {
      {"/dir/", "", "/dir"},
      {"/dir/", "/x.jpg", "/dir/x.jpg"},
      {"/dir", "x.jpg", "/dir/x.jpg"},
      {"", "x.jpg", "x.jpg"},
      {"/", "x", "/x"},
  };
  for (const auto& c : combine)
    EXPECT_EQ(CombinePath(c.folder, c.name), c.combined) << c.folder << "+" << c.name;

  std::string p = "/a";
  AppendPathComponent(p, "b");
  // Appending an empty component changes nothing, not even by a trailing slash.
  AppendPathComponent(p, "");
  EXPECT_EQ(p, "/a/b");
  SetTrailingBackslash(p, true);
  // Asked for twice to show that a separator already there is not doubled. Despite the name, the
  // character added is a forward slash.
  SetTrailingBackslash(p, true);
  EXPECT_EQ(p, "/a/b/");
  SetTrailingBackslash(p, false);
  EXPECT_EQ(p, "/a/b");

  EXPECT_EQ(GetFileNamePart("/a/b.jpg"), "b.jpg");
  EXPECT_EQ(GetFileNamePart("b.jpg"), "b.jpg");
  EXPECT_EQ(GetFileNamePart("/a/"), "");
  struct Folder {
    std::string path, folder;
  };
  // The text is cut at the last slash without a look at the disk, so "/a/b/" gives "/a/b" with an
  // empty file name. A file directly below the root keeps the slash as its folder.
  const Folder folders[] = {
      {"/a/b.jpg", "/a"}, {"/b.jpg", "/"}, {"b.jpg", ""}, {"/a/b/", "/a/b"}, {"a/b", "a"},
  };
  for (const auto& c : folders) EXPECT_EQ(GetFolderPart(c.path), c.folder) << c.path;

  struct Split {
    std::string path;
    int mode;
    std::string folder, name;
  };
  // Mode 0 cuts at the last slash and mode -1 at the one before it, so "/a/b/c" becomes "/a" and
  // "b/c". With a single slash, mode -1 cuts there. With none, mode 0 treats the text as a name
  // and mode -1 treats it as a folder.
  const Split splits[] = {
      {"/a/b/c", 0, "/a/b", "c"}, {"/a/b/c", -1, "/a", "b/c"}, {"a/b", -1, "a", "b"},
      {"name", 0, "", "name"},    {"name", -1, "name", ""},
  };
  for (const auto& s : splits) {
    // Both start with text in them, so an output that should become empty but is left alone is
    // noticed.
    std::string folder = "x", name = "y";
    SplitPath(s.path, folder, name, s.mode);
    EXPECT_EQ(folder, s.folder) << s.path << " mode " << s.mode;
    EXPECT_EQ(name, s.name) << s.path << " mode " << s.mode;
  }
  std::string folder = "kept", name;
  // False means there was no separator: the name is still set, but the folder keeps its former
  // value. Callers can thus preset a default folder.
  EXPECT_FALSE(SplitPathString("plain", folder, name));
  EXPECT_EQ(folder, "kept");
  EXPECT_EQ(name, "plain");
  EXPECT_TRUE(SplitPathString("/x/y", folder, name));
  EXPECT_EQ(folder, "/x");
  EXPECT_EQ(name, "y");
}

// Two spellings of one place compare equal once canonical: the paste and drop guards rely
// on it to tell a folder from itself.
TEST(PathHelpers, CanonicalPathNamesOnePlaceOneWay) {
  // The base is resolved first, because the temporary folder may itself lie behind a link and the
  // expected paths are built from it.
  const fs::path dir = fs::canonical(MakeTempDir("canonical"));
  fs::create_directories(dir / "a" / "b");
  fs::create_directory_symlink(dir / "a", dir / "link");
  struct Case {
    std::string path;
    std::string expected;
  };
  // Links and dots are resolved even where the path does not exist: "a/./missing/../gone" loses
  // the missing step and keeps "gone". The empty path stays empty rather than becoming the current
  // folder.
  const Case cases[] = {
      {(dir / "a/").string(), (dir / "a").string()},
      {(dir / "a/b/..").string(), (dir / "a").string()},
      {(dir / "link/b").string(), (dir / "a/b").string()},
      {(dir / "a/./missing/../gone").string(), (dir / "a/gone").string()},
      {"/", "/"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CanonicalPath(c.path), c.expected) << c.path;
  // One name being the beginning of another does not make them the same place.
  EXPECT_NE(CanonicalPath((dir / "a").string()), CanonicalPath((dir / "ab").string()));
}

TEST(PathHelpers, Extensions) {
  struct Case {
    std::string path, extension, replaced;
  };
  // Only the part after the last dot is replaced, so "photo.tar.gz" keeps "tar". An empty
  // extension removes the dot too.
  const Case cases[] = {
      {"/a.b/file", "jpg", "/a.b/file.jpg"},  // a dot in a folder name is no extension
      {"/x/photo.jpg", "", "/x/photo"},
      {"/x/photo.jpg", "png", "/x/photo.png"},
      {"photo.tar.gz", "zip", "photo.tar.zip"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReplaceExtension(c.path, c.extension), c.replaced) << c.path;

  // Letter case and a leading dot in the wanted extension make no difference. An empty extension
  // asks whether the name has none.
  EXPECT_TRUE(HasExtension("/x/Photo.JPG", "jpg"));
  EXPECT_TRUE(HasExtension("/x/photo.jpg", ".JPG"));
  EXPECT_FALSE(HasExtension("/x/photo.jpeg", "jpg"));
  EXPECT_FALSE(HasExtension("/x/photo", "jpg"));
  EXPECT_TRUE(HasExtension("/x/photo", ""));
}

TEST(PathHelpers, FoldersParentsAndRoots) {
  EXPECT_EQ(ParentPathOf("/a/b.jpg"), "/a");
  // A trailing slash is ignored here, so the answer is "/a", whereas GetFolderPart gives "/a/b"
  // for the same text.
  EXPECT_EQ(ParentPathOf("/a/b/"), "/a");
  EXPECT_EQ(ParentPathOf("/b.jpg"), "/");
  // The root has no parent, and the empty result tells it apart from "/b.jpg", whose parent is the
  // root.
  EXPECT_EQ(ParentPathOf("/"), "");
  EXPECT_EQ(ParentPathOf("b.jpg"), "");
  std::string folder;
  // The path is made absolute and its dot-dot steps are worked out before the file name is taken
  // off, so "/a/b/../c/file.jpg" gives "/a/c".
  EXPECT_TRUE(GetFolderOfPath("/a/b/../c/file.jpg", folder));
  EXPECT_EQ(folder, "/a/c");
  EXPECT_TRUE(GetFolderOfPath("/file.jpg", folder));
  EXPECT_EQ(folder, "/");
  // A path that ends in a slash has no file name to remove. The call fails, yet the output holds
  // the path itself.
  EXPECT_FALSE(GetFolderOfPath("/a/b/", folder));
  EXPECT_EQ(folder, "/a/b/");
  EXPECT_TRUE(GetFolderOfPath("rel.jpg", folder));
  EXPECT_EQ(folder, fs::current_path().string());

  struct Parent {
    std::string path;
    bool ok;
    std::string parent;
  };
  // The path is shortened in place. Where there is no parent, as for the root or a bare name, it
  // returns false and leaves the text as it was.
  const Parent parents[] = {
      {"/a/b/", true, "/a"}, {"/a", true, "/"}, {"/", false, "/"}, {"name", false, "name"}};
  for (const auto& c : parents) {
    std::string p = c.path;
    EXPECT_EQ(GetParentPath(p), c.ok) << c.path;
    EXPECT_EQ(p, c.parent) << c.path;
  }

  EXPECT_TRUE(IsRootPath("/"));
  EXPECT_FALSE(IsRootPath(""));
  EXPECT_FALSE(IsRootPath("/definitely-not-a-mount/"));
  std::string root = "relative/x";
  EXPECT_FALSE(GetPathRoot(root));
  root = "";
  EXPECT_FALSE(GetPathRoot(root));
  // Every mount point is a root when written with its separator, and not without it.
  for (const std::string& point : MountPoints()) {
    // Mount points are listed with their closing slash, which is why the check below can drop one
    // character to get the form that is not a root.
    EXPECT_TRUE(IsRootPath(point)) << point;
    if (point != "/") {
      EXPECT_FALSE(IsRootPath(point.substr(0, point.size() - 1))) << point;
      // The path need not exist: its root is found by comparing it with the mount points, and the
      // string is cut back to that root in place.
      std::string below = point + "some/file.jpg";
      ASSERT_TRUE(GetPathRoot(below));
      EXPECT_EQ(below, point);
      std::string parent = point + "x";
      EXPECT_TRUE(GetParentPath(parent));
      EXPECT_EQ(parent, point);  // the parent of a folder on a mount is the mount's root
    }
  }
  UINT64 freeBytes = 0, total = 0;
  EXPECT_TRUE(GetDiskFreeSpace64(MakeTempDir().string(), &freeBytes, &total));
  // The real figures depend on the machine, so only their relation can be checked.
  EXPECT_GT(total, 0u);
  EXPECT_LE(freeBytes, total);
}

TEST(PathHelpers, CreatesFolderChainsAndStopsAtFiles) {
  const fs::path base = MakeTempDir("create");
  EXPECT_TRUE(CreateDirectoryPath((base / "new/sub/deeper").string()));
  EXPECT_TRUE(fs::is_directory(base / "new/sub/deeper"));
  EXPECT_TRUE(CreateDirectoryPath((base / "new/sub").string()));  // all there already
  WriteFile(base / "file", "x");
  // A regular file stands where a folder is needed, so the chain cannot continue below it.
  EXPECT_FALSE(CreateDirectoryPath((base / "file/sub").string()));

  CreateDirectoryChain((base / "chain/a/b/").string(), 0700);
  EXPECT_TRUE(fs::is_directory(base / "chain/a/b"));

  test::MessageRecorder boxes;
  // The last argument asks for silence. The failure is returned either way, but a box appears only
  // when it is false.
  EXPECT_FALSE(CreateDirectoryPathOrReport((base / "file/x").string(), true));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_FALSE(CreateDirectoryPathOrReport((base / "file/x").string(), false));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].caption, "New Folder Failed");
  EXPECT_EQ(boxes.boxes[0].type, MB_ICONINFORMATION);
}

// Deleting a tree that holds links must remove the links, never what they point to.
TEST(PathHelpers, DeleteFolderTreeNeverFollowsLinks) {
  const fs::path base = MakeTempDir("tree");
  const fs::path outside = MakeTempDir("outside");
  WriteFile(outside / "keep.jpg", "precious");
  // No folders are made beforehand for these files; the links below rely on WriteFile having
  // created "tree/a".
  WriteFile(base / "tree/a/b/file.jpg", "x");
  WriteFile(base / "tree/top.jpg", "x");
  fs::create_directory_symlink(outside, base / "tree/a/link-to-folder");
  fs::create_symlink(outside / "keep.jpg", base / "tree/link-to-file");
  // On POSIX systems removing a file needs write permission on its folder, not on the file, so
  // this one must not stop the deletion.
  fs::permissions(base / "tree/top.jpg", fs::perms::owner_read);  // read-only files go too

  EXPECT_TRUE(DeleteFolderTree((base / "tree").string()));
  EXPECT_FALSE(fs::exists(base / "tree"));
  EXPECT_EQ(picora::test::ReadFile(outside / "keep.jpg"), "precious");
  // A tree that is not there counts as deleted, so callers need no check of their own.
  EXPECT_TRUE(DeleteFolderTree((base / "missing").string()));

  // Here the root of the tree is itself a link. Going through it would empty the outside folder,
  // so only the link may go.
  fs::create_directory_symlink(outside, base / "linked-root");
  EXPECT_TRUE(DeleteFolderTree((base / "linked-root").string()));
  // symlink_status looks at the link itself. A plain exists would follow it and also report false
  // for a link left behind with its target gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(base / "linked-root")));
  EXPECT_TRUE(fs::exists(outside / "keep.jpg"));
}

TEST(PathHelpers, ANameIsTakenByALinkWhateverItPointsAt) {
  const fs::path dir = MakeTempDir();
  WriteFile(dir / "file.jpg", "x");
  fs::create_directory(dir / "folder");
  // The target is never created. A check that follows links would call this name free, although
  // the folder already has an entry by that name.
  fs::create_symlink(dir / "gone.jpg", dir / "dangling.jpg");
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"file.jpg", true}, {"folder", true}, {"dangling.jpg", true}, {"free.jpg", false}};
  for (const auto& c : cases) EXPECT_EQ(PathExists((dir / c.name).string()), c.taken) << c.name;
  fs::remove_all(dir);
}

TEST(PathHelpers, UniqueNamesCountUp) {
  // The dot in the folder name is deliberate: a search for the extension over the whole path would
  // find it for "readme".
  const fs::path base = MakeTempDir("my.photos");
  struct Case {
    std::vector<std::string> existing;
    std::string wanted;
    char separator;
    std::string expected;
  };
  // A free name is returned unchanged. Otherwise "_2" is added before the extension and counted up
  // until the name is free, or an existing "_5" goes on to "_6". A bare trailing "_" receives 1.
  // Digits with no separator before them, as in "5.jpg", are part of the name and give "5_2.jpg".
  // Separator 0 stands for the underscore.
  const Case cases[] = {
      {{}, "free.jpg", 0, "free.jpg"},
      {{"readme"}, "readme", 0, "readme_2"},  // a dot in the folder name is not an extension
      {{"photo.jpg", "photo_2.jpg"}, "photo.jpg", 0, "photo_3.jpg"},
      {{"img_5.jpg"}, "img_5.jpg", 0, "img_6.jpg"},
      {{"a_.jpg"}, "a_.jpg", 0, "a_1.jpg"},
      {{"5.jpg"}, "5.jpg", 0, "5_2.jpg"},
      {{"x.jpg"}, "x.jpg", '-', "x-2.jpg"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path dir = base / std::to_string(n++);
    fs::create_directories(dir);
    for (const auto& e : c.existing) WriteFile(dir / e, "");
    EXPECT_EQ(MakeUniqueFileName((dir / c.wanted).string(), c.separator),
              (dir / c.expected).string());
  }
  const fs::path dir = base / "prefix";
  WriteFile(dir / "scan.jpg.bak", "");
  // The last argument widens what counts as taken. With true, "scan.jpg.bak" blocks "scan.jpg"
  // because it begins with that name; with false, only the exact name matters.
  EXPECT_EQ(MakeUniqueFileName((dir / "scan.jpg").string(), 0, false), (dir / "scan.jpg").string());
  EXPECT_EQ(MakeUniqueFileName((dir / "scan.jpg").string(), 0, true),
            (dir / "scan_2.jpg").string());
}

TEST(PathHelpers, TempFolderRefusesASquattedLink) {
  // Another user replaced our folder with a link to a folder everyone may write to: our
  // temporary files must not land there.
  const std::string folder = TempFolder();
  // This first call reveals which path the helper uses, so that the link can be planted at that
  // very place.
  ASSERT_FALSE(folder.empty());
  fs::remove_all(folder);
  const fs::path open = MakeTempDir("world-writable");
  fs::permissions(open, fs::perms::all);
  fs::create_directory_symlink(open, folder);

  const std::string fresh = TempFolder();
  EXPECT_NE(fresh, folder);
  struct stat st {};
  // lstat does not follow links, so a link in place of the folder would fail the S_ISDIR check
  // instead of passing as its target.
  ASSERT_EQ(lstat(fresh.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Only the owner may enter, and the owner must be the current user; a folder open to others
  // would let them swap or read temporary files.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  std::string temp;
  // File names must come from the replacement folder too, not from a path remembered before the
  // link appeared.
  ASSERT_TRUE(MakeTempFileName(temp, "sq"));
  EXPECT_EQ(fs::path(temp).parent_path().string(), fresh);
  EXPECT_TRUE(fs::is_empty(open)) << "nothing is written through the link";
  // Removes the link and not its target, so that later calls do not find it at the usual place.
  fs::remove(folder);
}

TEST(PathHelpers, TemporaryFilesAndFileFacts) {
  std::string temp = "stale";
  // Only the first three characters of the prefix are used, counted as characters and not as
  // bytes: "照片a" is three characters but seven bytes. The old content of the output string is
  // replaced.
  ASSERT_TRUE(MakeTempFileName(temp, "照片abc"));
  EXPECT_EQ(fs::path(temp).parent_path().string(), TempFolder());
  EXPECT_EQ(fs::path(temp).filename().string().rfind("照片a", 0), 0u);
  EXPECT_TRUE(fs::is_regular_file(temp));
  EXPECT_EQ(fs::status(TempFolder()).permissions() & fs::perms::all, fs::perms::owner_all);

  const fs::path dir = MakeTempDir("facts");
  WriteFile(dir / "f.bin", std::string(1234, 'x'));
  FILETIME written{};
  UINT64 size = 0;
  ASSERT_TRUE(GetFileTimeAndSize((dir / "f.bin").string(), &written, &size));
  EXPECT_EQ(size, 1234u);
  struct stat st {};
  stat((dir / "f.bin").c_str(), &st);
  // A FILETIME counts steps of 100 nanoseconds from 1601. Taking off the distance to 1970 and
  // dividing by ten million gives Unix seconds, which also drops the fraction that st_mtime does
  // not hold.
  EXPECT_EQ((written.Value() - 116444736000000000ull) / 10000000ull, UINT64(st.st_mtime));
  EXPECT_FALSE(GetFileTimeAndSize((dir / "missing").string(), nullptr, nullptr));
  EXPECT_TRUE(IsFolderWritable(dir.string()));
  EXPECT_FALSE(IsFolderWritable((dir / "missing").string()));
  // The folder still holds just f.bin, so testing whether it is writable leaves no probe file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  std::string longName;
  ASSERT_TRUE(GetLongFileName((dir / "f.bin").string(), longName));
  EXPECT_EQ(longName, (dir / "f.bin").string());
  // A name with a wildcard comes back as written, although no file is literally called that. A
  // plain name that is not on the disk fails.
  ASSERT_TRUE(GetLongFileName((dir / "*.bin").string(), longName));
  EXPECT_EQ(longName, (dir / "*.bin").string());
  EXPECT_FALSE(GetLongFileName((dir / "none.bin").string(), longName));
}

TEST(PathHelpers, ValidateFileNameRefusesInOrder) {
  struct Case {
    std::string name;
    UINT refusal;  // 0: accepted
  };
  // The refusals are tried in order: blank names (1118), then forbidden characters (1119), then
  // reserved or overlong names (604). Surrounding blanks are ignored for the check, so " .. " is
  // refused like "..". The limit counts bytes: 255 letters pass and 256 do not, and 86 three-byte
  // characters make 258 bytes where 85 would just fit.
  const Case cases[] = {
      {"  ", 1118},
      {"", 1118},
      {"a?b", 1119},
      {"a/b", 1119},
      {"a\\b", 1119},
      {"x\"y", 1119},
      {"..", 604},
      {" .. ", 604},
      {".", 604},
      {" a ", 0},
      {"照片.jpg", 0},
      // A NUL would end the name early; no file system here holds more than 255 bytes, so
      // 86 characters of three bytes each are too long.
      {std::string("a\0b", 3), 1119},
      {std::string(255, 'x'), 0},
      {std::string(256, 'x'), 604},
      {[] {
         std::string s;
         for (int i = 0; i < 86; ++i) s += "照";
         return s;
       }(),
       604},
  };
  // Any non-null value serves as the owner, because the recorder's hook answers in place of a
  // window. It matters only that it is not null, which turns the messages on.
  HWND owner = reinterpret_cast<HWND>(1);
  for (const auto& c : cases) {
    test::MessageRecorder boxes;
    EXPECT_EQ(ValidateFileName(owner, c.name), c.refusal == 0) << "'" << c.name << "'";
    if (c.refusal) {
      ASSERT_EQ(boxes.boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes.boxes[0].text, resources::LoadString(c.refusal));
      EXPECT_EQ(boxes.boxes[0].caption, "項目無法更名。");
      EXPECT_EQ(boxes.boxes[0].type, MB_ICONWARNING);
    }
    // This recorder takes over from the one above while both exist. They are destroyed in reverse
    // order, so each puts back the hook it found.
    test::MessageRecorder quiet;
    ValidateFileName(nullptr, c.name);  // no owner: nothing shown
    EXPECT_TRUE(quiet.boxes.empty());
  }
}

TEST(PathHelpers, ReportFileErrorPrefersInvalidNameText) {
  test::MessageRecorder boxes;
  // The report reads the last error, so each value is set immediately before its call. An invalid
  // name gets the program's own string 3002 instead of the system's text.
  platform::SetLastError(ERROR_INVALID_NAME);
  EXPECT_TRUE(ReportFileError(nullptr, kStringNewFolderFailed));
  platform::SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(ReportFileError(nullptr, kStringNewFolderFailed));
  // 0xFFFF is 65535 in decimal, the form in which the generic text names it.
  platform::SetLastError(0xFFFF);  // no text of its own: a generic one naming it
  EXPECT_TRUE(ReportFileError(nullptr, kStringNewFolderFailed));
  platform::SetLastError(ERROR_SUCCESS);  // nothing failed: nothing shown
  // The result tells whether something was reported; the count of three below confirms that this
  // call added no box.
  EXPECT_FALSE(ReportFileError(nullptr, kStringNewFolderFailed));
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[0].text, resources::LoadString(3002));
  EXPECT_EQ(boxes.boxes[0].caption, "新增資料夾失敗");
  EXPECT_EQ(boxes.boxes[1].text, SystemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(boxes.boxes[1].text.empty());
  EXPECT_NE(boxes.boxes[2].text.find("65535"), std::string::npos);
}

// The failures users meet most each show a text: from the errno kept beside the number when
// the call left one, else the number's own text.
TEST(PathHelpers, LastErrorMessageShowsEveryFailure) {
  struct Case {
    DWORD error;
    int err;  // 0: set without an errno
    const char* expected;
  };
  // Several errno values share one error number: ENOSPC and EDQUOT both become ERROR_DISK_FULL.
  // The kept errno is what lets the message say whether the disk or the quota is full.
  const Case cases[] = {
      {ERROR_DISK_FULL, ENOSPC, "No space left on device."},
      {ERROR_DISK_FULL, EDQUOT, "Disk quota exceeded."},
      {ERROR_DISK_FULL, 0, "There is not enough space on the disk."},
      {ERROR_WRITE_PROTECT, EROFS, "Read-only file system."},
      {ERROR_WRITE_PROTECT, 0, "The file system is read-only."},
      {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, "File name too long."},
      {ERROR_TOO_MANY_OPEN_FILES, EMFILE, "Too many open files."},
      {ERROR_BUSY, EBUSY, "Device or resource busy."},
      {ERROR_GEN_FAILURE, EIO, "Input/output error."},
  };
  for (const Case& c : cases) {
    test::MessageRecorder boxes;
    if (c.err) {
      platform::SetLastErrorFromErrno(c.err);
    } else {
      platform::SetLastError(c.error);
    }
    // Confirms that the errno was mapped to the number in the table; otherwise the text check
    // would test a different error.
    ASSERT_EQ(platform::GetLastError(), c.error);
    EXPECT_TRUE(ShowLastErrorMessage(nullptr, "Copy Failed"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, c.expected);
    EXPECT_EQ(boxes.boxes[0].type, MB_ICONINFORMATION);
  }
  // The errno belongs to the last error only: another number gets its own text.
  platform::SetLastErrorFromErrno(EDQUOT);
  // EDQUOT is still remembered here, but it was stored with ERROR_DISK_FULL. Asking about
  // ERROR_BUSY must therefore not return the quota text.
  EXPECT_EQ(SystemErrorText(ERROR_BUSY), "The requested resource is in use.");
}

}  // namespace
}  // namespace foundation
