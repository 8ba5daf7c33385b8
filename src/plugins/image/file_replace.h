#pragma once
// Rewriting a file safely: the new content is written completely to a temporary file in the
// same folder (so the rename stays on one file system) and then takes the old file's place
// in one rename(2). Until that rename, and whenever it fails, the old file stays as it was;
// at any moment the name holds either the whole old file or the whole new one.
#include <string>

namespace plugins {

// A new unused name in the folder of `target`, starting with `prefix` and ending with
// `suffix`; no file is left under it, so a writer creates it new. Empty when the folder
// refuses new files.
std::string MakeTempNameBeside(const std::string& target, const char* prefix,
                               const std::string& suffix = {});

// As MakeTempNameBeside, ending with the extension of `target`: for a file that is read or
// written again by its name before it takes the target's place, since readers and writers
// choose the format by the extension.
std::string MakeTempNameLike(const std::string& target, const char* prefix);

// Flushes `temp` to disk, gives it the mode of `target` (and its owner where we may; a file
// without write bits stays read-only), renames it onto `target` and flushes the folder. True
// on success; on failure `target` is untouched and `temp` is left for the caller to delete.
// A missing `target` is created with the mode new files get.
bool ReplaceFileWith(const std::string& temp, const std::string& target);

// As ReplaceFileWith for a target that must not exist yet: the file takes the name only where
// nothing stands (false with errno EEXIST when something does), with the mode new files get.
bool PlaceNewFileWith(const std::string& temp, const std::string& target);

// The rename used by ReplaceFileWith and PlaceNewFileWith; tests put a failing one here (null
// restores the system's).
using RenameFn = int (*)(const char* from, const char* to);
void SetReplaceRenameForTesting(RenameFn rename);

}  // namespace plugins
