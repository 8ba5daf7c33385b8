#pragma once
// Copying one file's bytes as the file operations need it: the data goes to a file without a
// name in the target's folder (or, to replace a target or where the file system has no such
// files, a hidden temporary name beside it) and takes the target's name only once it is
// complete, so a copy that fails (a full disk, a cancel) leaves whatever stood at the target
// untouched and nothing of its own. Mode and times of the source are kept.
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Told after each chunk: bytes copied so far and the file's size. False cancels the copy.
using CopyProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Copies `source` (a regular file) to `target`. With `replace` an existing target is
// replaced; without it an existing target fails with EEXIST. Returns 0 or the errno of the
// failure (ECANCELED when the progress answered false); nothing is left behind on failure.
int CopyFileContents(const std::string& source, const std::string& target, bool replace,
                     const CopyProgress& progress);

// Tests make copies fail as a full or refused disk would: the hook is asked before a copy
// with its target and answers the errno the copy then fails with (0: the copy goes ahead).
// Answers the hook it replaces.
using CopyFaultHook = std::function<int(const std::string& target)>;
CopyFaultHook SetCopyFaultHook(CopyFaultHook hook);

// Renames without ever replacing what stands at `target` (EEXIST then). Returns 0 or errno.
// A file system without the no-replace form falls back to a check and a plain rename.
int RenameNoReplace(const std::string& source, const std::string& target);

}  // namespace platform
