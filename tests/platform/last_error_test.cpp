#include "platform/last_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

#include "platform/files.h"
#include "test_env.h"

namespace {

using namespace platform;

bool IsGeneric(const std::string& text) {
  return text.find("unexpected error") != std::string::npos;
}

// Every errno the kernel and the C library know (1 .. EHWPOISON) becomes a number that has a
// text of its own, and the kept errno gives the system's exact text.
TEST(LastError, EveryErrnoGivesANumberWithItsOwnText) {
  for (int err = 1; err <= EHWPOISON; ++err) {
    if (!strerrordesc_np(err)) continue;  // a gap in the numbering: never produced
    SCOPED_TRACE(err);
    const DWORD error = SetLastErrorFromErrno(err);
    EXPECT_EQ(GetLastError(), error);
    EXPECT_EQ(GetLastErrno(), err);
    EXPECT_NE(error, ERROR_SUCCESS);
    const std::string own = ErrorText(error);
    EXPECT_FALSE(own.empty());
    EXPECT_FALSE(IsGeneric(own)) << own;
    EXPECT_EQ(ErrorText(error, err), std::string(strerrordesc_np(err)) + ".");
  }
  SetLastError(ERROR_DISK_FULL);  // a number set on its own keeps no errno
  EXPECT_EQ(GetLastErrno(), 0);
}

// The numbers the program's own calls set, each with a distinct text.
TEST(LastError, EveryNumberHasADistinctText) {
  const DWORD numbers[] = {
      ERROR_FILE_NOT_FOUND,
      ERROR_PATH_NOT_FOUND,
      ERROR_TOO_MANY_OPEN_FILES,
      ERROR_ACCESS_DENIED,
      ERROR_INVALID_HANDLE,
      ERROR_NOT_ENOUGH_MEMORY,
      ERROR_NO_MORE_FILES,
      ERROR_NOT_SAME_DEVICE,
      ERROR_WRITE_PROTECT,
      ERROR_NOT_READY,
      ERROR_GEN_FAILURE,
      ERROR_SHARING_VIOLATION,
      ERROR_LOCK_VIOLATION,
      ERROR_FILE_EXISTS,
      ERROR_INVALID_PARAMETER,
      ERROR_DISK_FULL,
      ERROR_INSUFFICIENT_BUFFER,
      ERROR_INVALID_NAME,
      ERROR_MOD_NOT_FOUND,
      ERROR_PROC_NOT_FOUND,
      ERROR_DIR_NOT_EMPTY,
      ERROR_BAD_PATHNAME,
      ERROR_BUSY,
      ERROR_ALREADY_EXISTS,
      ERROR_FILENAME_EXCED_RANGE,
      ERROR_MORE_DATA,
      ERROR_NO_MORE_ITEMS,
      WAIT_TIMEOUT,
      ERROR_NOT_OWNER,
      ERROR_TOO_MANY_POSTS,
      ERROR_CANTWRITE,
      ERROR_BADKEY,
      ERROR_KEY_DELETED,
      ERROR_INVALID_WINDOW_HANDLE,
  };
  std::set<std::string> seen;
  for (DWORD error : numbers) {
    const std::string text = ErrorText(error);
    EXPECT_FALSE(IsGeneric(text)) << error;
    EXPECT_TRUE(seen.insert(text).second) << error << ": " << text;
  }
  struct Case {
    DWORD error;
    const char* words;
  };
  for (const Case& c :
       {Case{ERROR_DISK_FULL, "not enough space"}, Case{ERROR_WRITE_PROTECT, "read-only"},
        Case{ERROR_FILENAME_EXCED_RANGE, "too long"},
        Case{ERROR_TOO_MANY_OPEN_FILES, "too many files"}, Case{ERROR_BUSY, "in use"}}) {
    EXPECT_NE(ErrorText(c.error).find(c.words), std::string::npos) << ErrorText(c.error);
  }
  // The last resort names the number; success has nothing to report.
  EXPECT_EQ(ErrorText(0xFFFF), "An unexpected error occurred (error 65535).");
  EXPECT_EQ(ErrorText(ERROR_SUCCESS), "");
}

TEST(LastError, FailedFileCallsKeepTheirErrno) {
  const std::string folder = picora::test::MakeTempDir("errors").string();
  struct Case {
    std::string path;
    DWORD error;
    int err;
  };
  const Case cases[] = {
      {folder + "/" + std::string(300, 'n'), ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
      {folder, ERROR_ALREADY_EXISTS, EEXIST},
      {folder + "/missing/child", ERROR_PATH_NOT_FOUND, ENOENT},
  };
  for (const Case& c : cases) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CreateDirectory(c.path));
    EXPECT_EQ(GetLastError(), c.error) << c.path;
    EXPECT_EQ(GetLastErrno(), c.err) << c.path;
    EXPECT_EQ(ErrorText(GetLastError(), GetLastErrno()), std::string(strerrordesc_np(c.err)) + ".");
  }
}

}  // namespace
