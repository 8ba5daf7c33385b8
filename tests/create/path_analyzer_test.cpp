// The output-folder check: the folder of a path, whether a file can be made there (without
// ever touching a user's file), the room on its disk; the messages of its failures; and the
// folder picker.
#include "create/slideshow/path_analyzer.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/util/path_helpers.h"
#include "slide_show_fixtures.h"
#include "test_env.h"
#include "ui/common_dialogs.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using create::CPathAnalyzer;
using create::CPathAnalyzerException;

// Keeps a memory filesystem mounted at a folder while the object lives. A failed mount does not
// throw: Mounted() answers false and Error() holds the system's reason, so a test can skip where
// mounting is not allowed.
class Tmpfs {
 public:
  Tmpfs(const fs::path& at, const char* options, unsigned long flags = 0) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", flags, options) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~Tmpfs() {
    // MNT_DETACH takes the mount out of the tree at once, so a file still open inside does not
    // make the call fail as busy.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string error_;
};

// Sorted, because directory_iterator gives entries in no fixed order and the result is compared
// with a whole list.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(PathAnalyzer, AWritableFolderIsKeptWithOneSeparatorAndNothingIsLeftInIt) {
  const fs::path folder = picora::test::MakeTempDir("out");
  // A user's own "Test.tst" (the name an older check wrote over) stays as it was.
  picora::test::WriteFile(folder / "Test.tst", "the user's own file");
  CPathAnalyzer analyzer((folder / "movie.swf").string(), true);
  EXPECT_TRUE(analyzer.IsWritable());
  EXPECT_EQ(analyzer.GetFolder(), folder.string() + "/");
  EXPECT_EQ(picora::test::ReadFile(folder / "Test.tst"), "the user's own file");
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"Test.tst"});
  EXPECT_EQ(CPathAnalyzer::AddBackslash("/a/b"), "/a/b/");
  EXPECT_EQ(CPathAnalyzer::AddBackslash("/a/b/"), "/a/b/");
}

TEST(PathAnalyzer, AFolderThatCannotTakeAFileFailsWithItsCode) {
  const fs::path base = picora::test::MakeTempDir("checks");
  // A read-only mount refuses new files even to root, which plain permission bits would not.
  Tmpfs readOnly(base / "ro", "size=1m", MS_RDONLY);
  picora::test::WriteFile(base / "file", "a file");
  struct Row {
    const char* what;
    fs::path path;
    int code;
    bool needsMount;
  };
  const Row rows[] = {
      {"the folder is missing", base / "missing" / "movie.swf", CPathAnalyzerException::kNotFolder,
       false},
      {"the folder is a file", base / "file" / "movie.swf", CPathAnalyzerException::kNotFolder,
       false},
      {"the folder is read-only", base / "ro" / "movie.swf", CPathAnalyzerException::kNotWritable,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Without the mount, ro is a plain folder that takes files, and the row would fail for the
    // wrong reason. The other rows still run.
    if (row.needsMount && !readOnly.Mounted()) {
      std::printf("[ SKIPPED  ] %s: no tmpfs here: %s\n", row.what, readOnly.Error().c_str());
      continue;
    }
    // Quiet, the check answers false; throwing, it says why.
    CPathAnalyzer quiet(row.path.string(), false);
    EXPECT_FALSE(quiet.IsWritable());
    try {
      // The throw is expected from the constructor itself, so no call to IsWritable() is needed to
      // learn the code.
      CPathAnalyzer loud(row.path.string(), true);
      ADD_FAILURE() << "no exception";
    } catch (const CPathAnalyzerException& e) {
      EXPECT_EQ(e.GetCode(), row.code);
    }
  }
  // Each code has its message, shown in a box with an OK button.
  std::vector<std::pair<std::string, UINT>> shown;
  // Answers the boxes without showing them. The hook holds a reference to shown, so the previous
  // hook has to be back before shown goes out of scope.
  const auto previous = ui::SetMessageBoxHook([&shown](const ui::MessageBoxRequest& r) {
    shown.emplace_back(r.text, r.type);
    return ui::IDOK;
  });
  // -1 and 42 have no message of their own and share the unknown-error text; the five calls must
  // match the five expected rows in order.
  for (const int code : {1, 2, 3, -1, 42}) create::ReportPathError(code);
  ui::SetMessageBoxHook(previous);
  const std::vector<std::pair<std::string, UINT>> expected = {
      {"磁盤空間不足以完成操作。", ui::MB_OK},
      {"寫入目標檔案失敗，存取被拒。", ui::MB_OK},
      {"您輸入的路徑或檔案名稱是無效的。拒絕存取。", ui::MB_OK},
      {"檔案操作期間發生一個未知錯誤。", ui::MB_OK},
      {"檔案操作期間發生一個未知錯誤。", ui::MB_OK},
  };
  EXPECT_EQ(shown, expected);
}

TEST(PathAnalyzer, FreeSpaceIsEnoughOnlyWhenMoreIsFreeThanNeeded) {
  const fs::path base = picora::test::MakeTempDir("space");
  // tmpfs sizes are promises: 8 GiB costs nothing until written.
  Tmpfs disk(base / "fs", "size=8g");
  if (!disk.Mounted()) GTEST_SKIP() << "no tmpfs here: " << disk.Error();
  const fs::path file = base / "fs" / "movie.swf";
  UINT64 free = 0, total = 0;
  ASSERT_TRUE(foundation::GetDiskFreeSpace64((base / "fs").string(), &free, &total));
  // 8 GiB is 0x200000000, whose low 32 bits are all zero: a free size cut to 32 bits would look
  // like a full disk. The guard makes sure the next check really covers a size above that range.
  ASSERT_GT(free, UINT64(0xFFFFFFFF));
  CPathAnalyzer big(file.string(), true);
  EXPECT_TRUE(big.HasFreeSpace(0xFFFFFFFE)) << "more than 4 GB free is never short below 4 GB";

  Tmpfs small(base / "small", "size=64k");
  ASSERT_TRUE(small.Mounted());
  ASSERT_TRUE(foundation::GetDiskFreeSpace64((base / "small").string(), &free, &total));
  CPathAnalyzer quiet((base / "small" / "movie.swf").string(), true);
  // With 65536 bytes free, asking for 65536 answers false without a throw, 65535 answers true and
  // 65537 throws kNoFreeSpace. free was read before the analyzer was built, so these exact limits
  // also need the writability check to give back any room it used.
  EXPECT_FALSE(quiet.HasFreeSpace(std::uint32_t(free))) << "exactly what is free is not enough";
  EXPECT_TRUE(quiet.HasFreeSpace(std::uint32_t(free - 1)));
  try {
    quiet.HasFreeSpace(std::uint32_t(free + 1));
    ADD_FAILURE() << "no exception";
  } catch (const CPathAnalyzerException& e) {
    EXPECT_EQ(e.GetCode(), CPathAnalyzerException::kNoFreeSpace);
  }
}

TEST(DirDialog, ThePickerStartsAtTheInitialFolderAndAnswersTheChosenOne) {
  const fs::path folder = picora::test::MakeTempDir("pick");
  std::optional<ui::FolderPickerRequest> asked;
  std::optional<std::string> answer = folder.string();
  // Both locals are captured by reference, so resetting answer later turns the same hook into a
  // user who cancels.
  const auto previous = ui::SetFolderPickerHook([&](const ui::FolderPickerRequest& request) {
    asked = request;
    return answer;
  });
  create::CDirDialog dialog;
  dialog.m_strInitialPath = folder.string();
  EXPECT_TRUE(dialog.DoBrowse());
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->initialFolder, folder.string());
  EXPECT_EQ(asked->title, "Open") << "an empty title shows Open";
  EXPECT_EQ(dialog.m_strPath, folder.string());

  dialog.m_strTitle = "輸出資料夾";
  answer.reset();
  EXPECT_FALSE(dialog.DoBrowse()) << "cancelled";
  EXPECT_EQ(asked->title, "輸出資料夾");
  // A root that is no folder opens no picker.
  dialog.m_strSelDir = (folder / "missing").string();
  // Still holds the request of the cancelled call, which would pass for a new one.
  asked.reset();
  EXPECT_FALSE(dialog.DoBrowse());
  EXPECT_FALSE(asked);
  ui::SetFolderPickerHook(previous);
}

}  // namespace
