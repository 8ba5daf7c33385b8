#pragma once
// The remote form of a path on a network mount, which the folder rebind dialog shows for a
// catalogued folder: a path on an NFS or SMB mount becomes "//server/share/...", the form
// that names the same place from any machine; other paths stay as they are.
#include <string>

#include "platform/mounts.h"

namespace maintenance {

// The remote form of `path` on `mount`; `path` itself when the mount is no network mount or
// does not hold it.
std::string RemotePathOnMount(const std::string& path, const platform::MountPoint& mount);

// The remote form of `path` by this process's mount table. True when it lies on a network
// mount and `remote` received its remote form; else `remote` is the path itself.
bool GetMappedDriveRemotePath(const std::string& path, std::string& remote);

}  // namespace maintenance
