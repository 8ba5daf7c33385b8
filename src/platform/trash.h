#pragma once
// The user's trash, laid out as every Linux desktop shares it, through GIO: a file on
// the home file system goes to the home trash ($XDG_DATA_HOME/Trash, made when missing), one on
// another file system to that file system's own trash ($topdir/.Trash/$uid or
// $topdir/.Trash-$uid), with its original path escaped in its ".trashinfo" so that any trash
// reader can put it back, whatever bytes its name holds.
#include <string>

namespace platform {

// Moves the file or folder at `path` (a byte path, UTF-8 or not) to the trash. False when it
// was not moved, with the reason in *reason (when given): the trash refused it (no trash on
// that file system, no right to make one, the item gone) and the item stands where it stood.
bool MoveToTrash(const std::string& path, std::string* reason = nullptr);

}  // namespace platform
