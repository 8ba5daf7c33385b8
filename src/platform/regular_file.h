#pragma once
// Opening a user's file for reading without ever waiting in the kernel: a folder may hold a
// FIFO, a socket or a device under a picture's name, and a plain open(2) of a FIFO waits for
// a writer that never comes. Every reader of user files (decoders, metadata, thumbnails,
// hashing, copies) opens through here and so takes only regular files.
#include <sys/stat.h>

#include <string>

namespace platform {

// A descriptor open for reading (close-on-exec, blocking reads) when `path` names a regular
// file, links followed; -1 otherwise, with errno: the open's own error, EISDIR for a folder,
// or EINVAL for anything else that is not a regular file (FIFO, socket, device).
int OpenRegularFile(const std::string& path);
// The same, filling `facts` with the open file's status (a caller that needs it asks once).
int OpenRegularFile(const std::string& path, struct stat* facts);

// A descriptor open for writing (and reading, with `alsoRead`) when `path` names a regular
// file, or names nothing and `create` is set (then the file is made, mode 0666 less the umask);
// with `create` an existing file is emptied, but only once it is known to be a regular one.
// -1 otherwise, with errno as above: a FIFO without a reader answers the open's ENXIO, one
// with a reader, a socket or a device EINVAL, so that no write waits on anything but a disk.
int OpenRegularFileForWriting(const std::string& path, bool create, bool alsoRead);

// Whether `path` (links followed) names a regular file, asked without opening it.
bool IsRegularFile(const std::string& path);

}  // namespace platform
