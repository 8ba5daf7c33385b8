#pragma once
// The path rules of a copy or move destination typed by the user: where a relative text
// points, whether it lies in a folder being copied or moved, and whether it lies on a
// network file system. The process's current directory is never read or changed: the
// browse, scan and thumbnail workers resolve their own paths while a dialog is open.
#include <string>

namespace trees {

// The destination text as a full path: an absolute text as it stands, a relative one
// joined to `baseFolder` (empty when there is none: the text then stays relative). The
// result is lexically normal ("." and ".." folded, no trailing separator).
std::string ResolveDestination(const std::string& text, const std::string& baseFolder);

// True when `destination` is `folder` itself or lies below it, compared by whole path
// components of the canonical forms (symbolic links and ".." resolved as far as the
// paths exist), so "/p/Photos2" is not inside "/p/Photos".
bool IsSameOrInside(const std::string& destination, const std::string& folder);

// True when the nearest existing folder of the path lies on a network file system (nfs,
// nfs4, cifs, smb3, sshfs, fuse.sshfs): a folder there is not created from this dialog.
bool IsNetworkPath(const std::string& path);

}  // namespace trees
