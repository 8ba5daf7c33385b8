#pragma once
// The per-thread "last error" number that Win32-shaped calls leave behind: callers written
// against them test it after a failure (for example ERROR_ALREADY_EXISTS after creating a
// named mutex, ERROR_INVALID_NAME after a failed file operation). A failure that came from
// the C library keeps its errno beside the number: the number is coarse (ENOSPC and EDQUOT
// are both ERROR_DISK_FULL), the errno says exactly what the system refused.
#include <string>

#include "platform/wintypes.h"

namespace platform {

DWORD GetLastError();
// Sets the number; no errno is kept beside it.
void SetLastError(DWORD error);
// Sets the number and keeps the errno it came from.
void SetLastError(DWORD error, int err);
// The errno kept beside the last error; 0 when the number was set without one.
int GetLastErrno();

// The error number that stands for a C library errno value.
DWORD ErrorFromErrno(int err);

// Sets the last error from errno (or from the given errno) and returns it.
DWORD SetLastErrorFromErrno();
DWORD SetLastErrorFromErrno(int err);

// The text of an error number: the system's text of `err` when one is given, else the text
// of the number, else a generic text naming the number. Empty only for ERROR_SUCCESS.
std::string ErrorText(DWORD error, int err = 0);

}  // namespace platform
