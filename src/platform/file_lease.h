#pragma once
// Whether another process still writes a file, for code that must not pick up a file that a
// camera import, a download or an editor is still producing.
#include <string>

namespace platform {

// True while some process holds `path` open for writing. Asked by taking a read lease on a
// read-only descriptor: the kernel refuses it (EAGAIN) exactly while a writer has the file
// open. Only the file's owner may take a lease, so a file of another user, a file system
// without leases and a file that cannot be opened all count as closed: the answer only ever
// holds a file back, it never hides one for good. The first question sets SIGIO (the lease
// break notice) to be ignored when the program has left it at its default, which would end
// the process.
bool IsFileOpenForWriting(const std::string& path);

}  // namespace platform
