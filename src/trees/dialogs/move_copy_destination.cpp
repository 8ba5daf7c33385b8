/*
 * Treats paths as whole components, not as text. ResolveDestination is purely lexical,
 * IsSameOrInside resolves both paths on the disk before it walks them side by side, and
 * IsNetworkPath climbs to an existing parent and asks what is mounted there.
 */
#include "trees/dialogs/move_copy_destination.h"

#include <QStorageInfo>
#include <QString>
#include <filesystem>
#include <system_error>

namespace trees {
namespace {

namespace fs = std::filesystem;

// The canonical form as far as the path exists, the rest appended lexically.
fs::path Canonical(const std::string& path) {
  std::error_code error;
  fs::path canonical = fs::weakly_canonical(fs::path(path), error);
  if (error) canonical = fs::path(path).lexically_normal();
  return canonical;
}

// "/a/b/" and "/a/b" name the same folder: the empty last component of a trailing
// separator is not compared.
fs::path WithoutTrailingSeparator(fs::path path) {
  // The root "/" has no relative part and stays as it is.
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

}  // namespace

std::string ResolveDestination(const std::string& text, const std::string& baseFolder) {
  fs::path path(text);
  if (path.is_relative() && !baseFolder.empty()) path = fs::path(baseFolder) / path;
  return WithoutTrailingSeparator(path.lexically_normal()).string();
}

bool IsSameOrInside(const std::string& destination, const std::string& folder) {
  if (destination.empty() || folder.empty()) return false;
  const fs::path inner = WithoutTrailingSeparator(Canonical(destination));
  const fs::path outer = WithoutTrailingSeparator(Canonical(folder));
  auto i = inner.begin();
  // When outer runs out with every component equal, inner is that folder or lies below it.
  // "/a/b/c" against "/a/b" gives true; swapped, inner ends before "c" and gives false.
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i)
    if (i == inner.end() || *i != *o) return false;
  return true;
}

bool IsNetworkPath(const std::string& path) {
  fs::path existing = fs::path(path).lexically_normal();
  std::error_code error;
  while (!existing.empty() && !fs::exists(existing, error)) {
    // The root is its own parent: without this stop the climb would not end.
    if (existing == existing.parent_path()) return false;
    existing = existing.parent_path();
  }
  if (existing.empty()) return false;
  const QStorageInfo storage(QString::fromStdString(existing.string()));
  if (!storage.isValid()) return false;
  const QByteArray type = storage.fileSystemType();
  for (const char* network : {"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs"})
    if (type == network) return true;
  return false;
}

}  // namespace trees
