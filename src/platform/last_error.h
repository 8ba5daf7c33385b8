#pragma once
// The per-thread "last error" number that Win32-shaped calls leave behind: callers written
// against them test it after a failure (for example ERROR_ALREADY_EXISTS after creating a
// named mutex, ERROR_INVALID_NAME after a failed file operation).
#include "platform/wintypes.h"

namespace platform {

DWORD GetLastError();
void SetLastError(DWORD error);

// The error number that stands for a C library errno value.
DWORD ErrorFromErrno(int err);

// Sets the last error from errno and returns it.
DWORD SetLastErrorFromErrno();

}  // namespace platform
