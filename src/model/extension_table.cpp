/*
 * Decides whether a file name is shown without its extension, and remembers the answer for each
 * extension. A query takes the extension from the path, looks it up in a hash table of linked
 * chains, and asks the MIME database only on a miss. One lock covers the lookup and the insertion.
 */
#include "model/extension_table.h"

#include <strings.h>

#include <QMimeDatabase>

#include "foundation/containers/int_hash_map.h"
#include "foundation/util/path_helpers.h"
#include "platform/registry.h"

namespace {

constexpr const char* kSettingsKey = "Software\\Zav Systems\\Picora\\70";
constexpr const char* kShowExtensionsValue = "ShowExtensions";

// Answers 1 (show) unless a DWORD value of zero is stored; a missing key, a failed read or another
// value type counts as 1.
int ReadShowExtensions() {
  HKEY key = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, kSettingsKey, platform::KEY_READ, &key) !=
      ERROR_SUCCESS)
    return 1;
  DWORD value = 1, size = sizeof value, type = 0;
  const DWORD rc = platform::RegQueryValueEx(key, kShowExtensionsValue, &type,
                                             reinterpret_cast<BYTE*>(&value), &size);
  platform::RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != platform::REG_DWORD) return 1;
  return value ? 1 : 0;
}

// A type is known for the extension: what a class key of the extension says elsewhere.
bool HasKnownType(const std::string& extension) {
  static const QMimeDatabase database;
  // The lookup goes by name pattern, so an invented file name is enough and no file is opened.
  const QString name = QStringLiteral("x.") + QString::fromStdString(extension);
  return !database.mimeTypesForFileName(name).isEmpty();
}

}  // namespace

ExtensionTable::ExtensionTable(int showExtensions)
    : showExtensions_(showExtensions),
      buckets_(std::make_unique<std::unique_ptr<Ext>[]>(kBucketCount)) {}

ExtensionTable::~ExtensionTable() {
  // Unlinks each chain iteratively so a long chain cannot exhaust the stack.
  for (std::uint32_t i = 0; i < kBucketCount; ++i) {
    // Each step takes the next entry out before the old one is deleted, so an entry dies with an
    // empty next.
    std::unique_ptr<Ext> entry = std::move(buckets_[i]);
    while (entry) entry = std::move(entry->next);
  }
}

ExtensionTable& ExtensionTable::Instance() {
  // The setting is read once, at the first call; a later change in the registry does not reach
  // this table.
  static ExtensionTable table(ReadShowExtensions());
  return table;
}

std::string ExtensionTable::ExtensionOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  // A '/' after the last dot means the dot belongs to a folder: "/a.b/c" has no extension, and
  // "/a/b.tar.gz" gives "gz".
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return {};
  std::string extension = path.substr(dot + 1);
  if (extension.size() > kMaxExtension) return {};
  return extension;
}

// The caller must hold lock_, as ShouldHideExtension does.
ExtensionTable::Ext* ExtensionTable::Find(const std::string& extension) const {
  const std::uint32_t bucket = foundation::HashString(extension.c_str(), kBucketCount);
  for (Ext* e = buckets_[bucket].get(); e; e = e->next.get())
    if (::strcasecmp(e->extension.c_str(), extension.c_str()) == 0) return e;
  return nullptr;
}

void ExtensionTable::Insert(std::unique_ptr<Ext> entry) {
  const std::uint32_t bucket = foundation::HashString(entry->extension.c_str(), kBucketCount);
  // The old chain has to move behind the new entry before the bucket is overwritten. Duplicates
  // are not looked for, so callers try Find first.
  entry->next = std::move(buckets_[bucket]);
  buckets_[bucket] = std::move(entry);
  ++count_;
}

int ExtensionTable::EntryCount() const {
  std::lock_guard lock(lock_);
  return count_;
}

bool ExtensionTable::ShouldHideExtension(const std::string& path) {
  if (showExtensions_) return false;
  // Held until the return, so two threads cannot both miss and insert the same extension.
  std::lock_guard lock(lock_);
  if (foundation::HasExtension(path, "exe") || foundation::HasExtension(path, "dll")) return false;
  const std::string extension = ExtensionOf(path);
  if (extension.empty()) return false;
  if (const Ext* cached = Find(extension)) return cached->hide != 0;
  auto entry = std::make_unique<Ext>();
  entry->extension = extension;
  entry->hide = HasKnownType(extension) ? 1 : 0;
  // Read before the move, which leaves entry empty.
  const bool hide = entry->hide != 0;
  Insert(std::move(entry));
  return hide;
}
