/*
 * Turns a catalog root and a folder path stored below it into a path on the mounted volumes, and
 * tells whether that folder exists. The RootPlace constructor matches the root against the given
 * mounts once, leaving base_ for a local root or shares_ for a remote one. LocalPath works from
 * that result alone, so a volume mounted later needs a new RootPlace. Presence asks the file
 * system about the path LocalPath returns.
 */
#include "maintenance/tools/folder_maintenance_places.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "model/catalog_ids.h"
#include "platform/text_case.h"
#include "platform/volumes.h"

namespace maintenance {

namespace {

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// `path` is `prefix` or lies below it, at a component boundary.
bool IsBelow(const std::string& path, const std::string& prefix) {
  if (prefix.empty() || prefix == "/") return path.starts_with('/');
  // Past the equality test a matching path is longer than the prefix, so the index stays in range;
  // "/a/bc" is not below "/a/b".
  return path == prefix || (path.starts_with(prefix) && path[prefix.size()] == '/');
}

// No separator is inserted, so `rest` has to bring its leading slash.
std::string Join(const std::string& base, const std::string& rest) {
  if (rest.empty() || rest == "/") return base;
  if (base == "/") return rest;
  return base + rest;
}

}  // namespace

bool AnswersWithin(const std::string& path, int ms) {
  struct Probe {
    std::mutex lock;
    std::condition_variable done;
    bool answered = false;
    bool ok = false;
  };
  // The detached thread can outlast this call when stat hangs on a dead mount, so it shares
  // ownership of the probe and copies the path.
  auto probe = std::make_shared<Probe>();
  try {
    std::thread([probe, path] {
      struct stat st {};
      const bool ok = ::stat(path.c_str(), &st) == 0;
      // Locked only after stat: wait_for must retake the lock on timeout and would otherwise hang
      // along with it.
      std::lock_guard hold(probe->lock);
      probe->answered = true;
      probe->ok = ok;
      probe->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  std::unique_lock hold(probe->lock);
  probe->done.wait_for(hold, std::chrono::milliseconds(ms), [&] { return probe->answered; });
  return probe->answered && probe->ok;
}

RootPlace::RootPlace(const catalog::CDBFolderRootRec& root,
                     const std::vector<platform::MountPoint>& mounts, int answerMs) {
  if (platform::EqualsNoCase(root.rootType, catalog_ids::kRootTypeLocal)) {
    base_ = WithoutTrailingSlash(root.systemPath);
    if (base_.empty() || !base_.starts_with('/')) return;
    // The root is a volume's mount point: without that volume mounted there, what the path
    // shows is the folder below it, not the volume.
    online_ = base_ == "/" || std::any_of(mounts.begin(), mounts.end(), [&](const auto& m) {
                return !m.pseudo && WithoutTrailingSlash(m.mountPoint) == base_;
              });
    return;
  }
  if (!platform::EqualsNoCase(root.rootType, catalog_ids::kRootTypeRemote)) return;
  remote_ = true;
  std::string server = root.systemPath;
  while (server.starts_with('/') || server.starts_with('\\')) server.erase(0, 1);
  server = platform::LowerCase(server);
  if (server.empty()) return;
  for (const platform::MountPoint& m : mounts) {
    if (m.pseudo || m.mountPoint.empty()) continue;
    platform::Volume volume;
    if (!platform::VolumeOfPath(m.mountPoint, {m}, volume) ||
        volume.type != platform::kVolumeRemote || volume.systemPath != "//" + server)
      continue;
    // Asked last, since each silent mount of this server costs the full answerMs.
    if (!AnswersWithin(m.mountPoint, answerMs)) continue;
    std::string share = volume.sharePath;
    std::replace(share.begin(), share.end(), '\\', '/');
    shares_.push_back({WithoutTrailingSlash(share), WithoutTrailingSlash(m.mountPoint)});
  }
  // Longest first, so the innermost share wins: with "/data" and "/data/photos" mounted,
  // "/data/photos/x" becomes "/x" below the second mount.
  std::sort(shares_.begin(), shares_.end(),
            [](const Share& a, const Share& b) { return a.path.size() > b.path.size(); });
  online_ = !shares_.empty();
}

std::string RootPlace::LocalPath(const std::string& stored) const {
  if (!online_) return {};
  if (!remote_) return Join(base_, stored);
  for (const Share& share : shares_)
    if (IsBelow(stored, share.path))
      return Join(share.mountPoint, stored.substr(share.path == "/" ? 0 : share.path.size()));
  return {};
}

FolderPresence RootPlace::Presence(const std::string& stored) const {
  const std::string path = LocalPath(stored);
  // Also reached when a remote folder lies under none of the mounted shares, which must not count
  // as missing.
  if (path.empty()) return FolderPresence::kOffline;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return FolderPresence::kPresent;
  // Only an answer that the folder is not there makes it missing; an error of the volume
  // (EIO, a share that went away meanwhile) says nothing about the folder.
  return errno == ENOENT || errno == ENOTDIR ? FolderPresence::kMissing : FolderPresence::kOffline;
}

}  // namespace maintenance
