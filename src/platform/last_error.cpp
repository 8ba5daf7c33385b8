/*
 * Keeps a Win32-style error number and the errno behind it for each thread, and turns both into
 * text. A failing call stores the pair through SetLastError or SetLastErrorFromErrno, which
 * translates errno by ErrorFromErrno. The two values are written together, so the errno read back
 * belongs to the number beside it. ErrorText does not read the stored pair; the caller passes in
 * the values it wants described.
 */
#include "platform/last_error.h"

#include <cerrno>
#include <cstring>

namespace platform {
namespace {
// One pair per thread, so a failure in one thread does not overwrite what another is about to
// read. A thread starts with no error.
thread_local DWORD t_lastError = ERROR_SUCCESS;
thread_local int t_lastErrno = 0;

// Every number the program's calls produce, with the text a user reads in a message box.
struct NumberText {
  DWORD error;
  const char* text;
};
// ErrorText searches this table from the top and takes the first match, so the order has no
// meaning as long as each number appears once. A number without a row still gets the generic text.
constexpr NumberText kTexts[] = {
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file: too many files are open."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory is available to complete this operation."},
    {ERROR_NOT_SAME_DEVICE, "The file cannot be moved to a different file system."},
    {ERROR_NO_MORE_FILES, "There are no more files."},
    {ERROR_WRITE_PROTECT, "The file system is read-only."},
    {ERROR_NOT_READY, "The device is not ready."},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     "The process cannot access the file because another process has locked a portion of the "
     "file."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_DISK_FULL, "There is not enough space on the disk."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, "The file name, folder name or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_DIR_NOT_EMPTY, "The folder is not empty."},
    {ERROR_BAD_PATHNAME, "The specified path is invalid."},
    {ERROR_BUSY, "The requested resource is in use."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, "The file name or extension is too long."},
    {ERROR_MORE_DATA, "More data is available."},
    {WAIT_TIMEOUT, "The wait operation timed out."},
    {ERROR_NO_MORE_ITEMS, "No more data is available."},
    {ERROR_NOT_OWNER, "Attempt to release a mutex not owned by the caller."},
    {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore."},
    {ERROR_BADKEY, "The configuration registry key is invalid."},
    {ERROR_CANTWRITE, "The configuration registry key could not be written."},
    {ERROR_KEY_DELETED,
     "Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle."},
};

}  // namespace

DWORD GetLastError() {
  return t_lastError;
}
void SetLastError(DWORD error) {
  t_lastError = error;
  // Clearing the errno matters: one left over from an earlier failure would otherwise be taken as
  // the cause of this number.
  t_lastErrno = 0;
}
void SetLastError(DWORD error, int err) {
  t_lastError = error;
  t_lastErrno = err;
}
int GetLastErrno() {
  return t_lastErrno;
}

// Several errno values share one number, so the way back is not possible; SetLastErrorFromErrno
// therefore stores the errno as well.
DWORD ErrorFromErrno(int err) {
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    // Opening a folder for writing fails with EISDIR, which is reported as a refused access.
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case EBUSY:
      return ERROR_BUSY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    // On Linux EAGAIN has the same value as EWOULDBLOCK, so a separate case for it would not
    // compile. Non-blocking lock calls such as flock report a lock held elsewhere this way.
    case EWOULDBLOCK:
      return ERROR_LOCK_VIOLATION;
    case ETIMEDOUT:
      return WAIT_TIMEOUT;
    // Values without a case, such as EIO, end up here; the errno kept beside the number still
    // tells them apart.
    default:
      return ERROR_GEN_FAILURE;
  }
}

DWORD SetLastErrorFromErrno() {
  // errno is read at this moment, so the call must come right after the failed one. A close or
  // another library call in between may change it; save errno first and use the other overload
  // then.
  return SetLastErrorFromErrno(errno);
}

DWORD SetLastErrorFromErrno(int err) {
  const DWORD e = ErrorFromErrno(err);
  SetLastError(e, err);
  return e;
}

std::string ErrorText(DWORD error, int err) {
  // Success gives an empty text even when an errno is passed along.
  if (error == ERROR_SUCCESS) return {};
  // The errno text goes first because it is more exact. ERROR_DISK_FULL with EDQUOT speaks of the
  // quota, while the table would only speak of missing space.
  if (err > 0) {
    char buffer[256];
    // The GNU strerror_r gives a text for every number ("Unknown error N" at worst).
    const char* text = strerror_r(err, buffer, sizeof buffer);
    // The GNU variant may return a fixed string and leave `buffer` untouched, so only the returned
    // pointer is used. It is copied into the result before `buffer` goes out of scope.
    if (text && *text) return std::string(text) + ".";
  }
  for (const NumberText& t : kTexts)
    if (t.error == error) return t.text;
  return "An unexpected error occurred (error " + std::to_string(error) + ").";
}

}  // namespace platform
