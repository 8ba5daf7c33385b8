#pragma once
// Where the folders of a catalog root lie on this machine now, for the folder maintenance's
// missing-folder test. A folder is missing only when its volume is there and the folder is
// not: the folders of a local volume that is not mounted, or of a server that is not mounted
// or does not answer, are offline and never taken for orphans. Removable roots are never
// tested.
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "platform/mounts.h"

namespace maintenance {

enum class FolderPresence { kPresent, kMissing, kOffline };

class RootPlace {
 public:
  // The place of `root` on the mounts; a server's mounts are asked whether they answer,
  // each for at most `answerMs`.
  RootPlace(const catalog::CDBFolderRootRec& root, const std::vector<platform::MountPoint>& mounts,
            int answerMs = 2000);

  // False for a removable root and for one whose volume or server is not reachable now.
  bool Online() const { return online_; }
  // The local path of a folder stored below the root as "/a/b" ("/" the root's top); empty
  // when the root is offline or no mount of its server holds the folder.
  std::string LocalPath(const std::string& stored) const;
  // The folder's state on disk.
  FolderPresence Presence(const std::string& stored) const;

 private:
  struct Share {
    std::string path;  // the share's path on its server, "" for its whole file system
    std::string mountPoint;
  };
  bool online_ = false;
  bool remote_ = false;
  std::string base_;           // a local root's mount point
  std::vector<Share> shares_;  // a server's answering mounts, longest share first
};

// True when a stat of `path` comes back within `ms` (a hard-mounted share whose server is
// gone never comes back: that stat is left to itself).
bool AnswersWithin(const std::string& path, int ms);

}  // namespace maintenance
