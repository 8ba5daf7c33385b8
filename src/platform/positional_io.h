#pragma once
// Whole reads and writes at an offset of a file descriptor: as many pread/pwrite calls as the
// length takes (each moves at most 1 GiB, below what one call may move), an interrupted call
// retried. The descriptor's own position is left alone.
#include <cstdint>

namespace platform {

// The bytes read, fewer than `length` only where the file ends; -1 on an error (errno tells).
std::int64_t ReadAt(int fd, void* data, std::uint64_t length, std::uint64_t offset);

// Whether all of `length` was written; on false errno tells (ENOSPC when a write made no
// progress).
bool WriteAt(int fd, const void* data, std::uint64_t length, std::uint64_t offset);

}  // namespace platform
