/*
 * Summarises a selection in one pass and remembers which picture formats can be written. Compute
 * starts from Reset, where the all flags are 1 and the any flags 0, lets each item clear or set
 * them, and skips many questions once their answer can no longer change. For pictures it calls
 * IsPictureWritable, which asks the shared CIsEncodableMap by format id or extension. The map
 * searches its buckets under lock_ and turns to the plug-in manager only for a key it lacks,
 * storing the answer.
 */
#include "model/selection_properties.h"

#include <cstring>

#include "model/virtual_folder.h"
#include "platform/process_state.h"
#include "plugins/image/image.h"
#include "plugins/plugin_info.h"
#include "plugins/plugin_manager.h"

namespace {

// Drive kinds whose items are not asked about read-only or presence: asking would wake a
// disc or a network share for every selection change.
bool IsSlowDriveRoot(CDirEntry& item) {
  // Only the root itself is held back; a file or folder below it on the same drive is still asked.
  if (!item.IsRoot()) return false;
  const FolderPtr folder = item.GetFolder();
  if (!folder) return false;
  const int type = folder->GetDriveType();
  return type == 2 || type == 4 || type == 5;  // removable, remote, CD-ROM
}

// The extension of a path without the dot; empty when the name has none.
std::string ExtensionOf(const std::string& path) {
  // A dot before the last slash belongs to a folder: /a.b/c gives nothing, /a.b/c.tar.gz gives gz.
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

}  // namespace

bool IsPictureWritable(CDirEntry& item) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  CIsEncodableMap& map = CIsEncodableMap::Instance();
  std::int32_t formatId = 0;
  // A format id above 1 settles the answer, even a negative one; the extension is tried only
  // without such an id.
  if (item.GetImageTypeCode(formatId, 0) && formatId > 1)
    return map.IsTypeWritable(std::uint32_t(formatId), manager);
  const std::string extension = ExtensionOf(item.GetPath());
  if (extension.empty()) return false;
  return map.IsExtensionWritable(extension, manager);
}

// ------------------------------------------------------------------ CSelectionProperties

void CSelectionProperties::Reset() {
  const int owner = ownerValue;
  *this = CSelectionProperties(owner);
}

void CSelectionProperties::Init(int, int deletable, int movable, int copyable, int renamable,
                                int file, int folder, int pictures) {
  const int owner = ownerValue;
  const int from = source;
  *this = CSelectionProperties(owner);
  source = from;
  allDeletable = deletable;
  allMovable = movable;
  allCopyable = copyable;
  allRenamable = renamable;
  anyFile = file;
  anyFolder = folder;
  allPictures = pictures;
  allPresent = 1;
}

int CSelectionProperties::Compute(const CDirRefTable& items, int from) {
  Reset();
  source = from;
  itemCount = int(items.size());
  for (const DirEntryRefCountPtr& handle : items) {
    if (!handle) continue;
    CDirEntry& item = *handle;

    // Capabilities: asked while they can still change the summary.
    bool fileSystemKnown = false;
    bool fileSystem = false;
    // Once the four all flags tested here are 0 and a file system item was seen, the full question
    // is no longer needed; anyRenamable then has its own question below.
    if (allDeletable || allRenamable || allMovable || allCopyable || !anyFileSystem) {
      bool del = false, ren = false, mov = false, cop = false;
      item.GetCapabilities(&del, &ren, &mov, &cop, &fileSystem);
      fileSystemKnown = true;
      allDeletable &= int(del);
      allRenamable &= int(ren);
      allMovable &= int(mov);
      allCopyable &= int(cop);
      anyFileSystem |= int(fileSystem);
      anyRenamable |= int(ren);
    } else if (!anyRenamable) {
      anyRenamable = int(item.CanRename());
    }

    const bool picture = item.IsImage() && !item.IsAudio();
    allPictures &= int(picture);
    anyPicture |= int(picture);
    if (!anyMedia) anyMedia = int(item.IsMedia());

    anyRoot |= int(item.IsRoot());
    anyFile |= int(item.IsFile());
    anyFolder |= int(item.IsFolder());
    if (!anyExcluded) anyExcluded = int(item.IsExcluded());

    if (!anyFileOrValuedFolder) {
      // anyFile already includes this item. Otherwise the item counts when it has no folder object
      // or its folder's value is not unset.
      if (anyFile) {
        anyFileOrValuedFolder = 1;
      } else {
        const FolderPtr own = item.GetFolder();
        anyFileOrValuedFolder = int(!own || !own->IsFolderValueUnset());
      }
    }

    const bool slowRoot = (!anyReadOnly || allPresent) && IsSlowDriveRoot(item);
    if (!anyReadOnly && !slowRoot) anyReadOnly = int(item.IsReadOnly());
    if (allPresent && !slowRoot) {
      if (!fileSystemKnown) fileSystem = item.IsFileSystem();
      // Items outside the file system and slow roots are never tested, so they leave allPresent as
      // it is.
      if (fileSystem) allPresent = int(item.Exists(true));
    }

    // A writable picture sets one flag and any other item the other, so after one of each the
    // remaining items skip this lookup.
    if (!anyWritablePicture || !anyNonWritable) {
      if (!picture)
        anyNonWritable = 1;
      else if (IsPictureWritable(item))
        anyWritablePicture = 1;
      else
        anyNonWritable = 1;
    }

    if (!anyInArchive || !anyOffline) {
      const FolderPtr parent = item.GetParentFolder();
      if (!anyInArchive) anyInArchive = int(parent && parent->IsArchiveFolder());
      if (!anyOffline) anyOffline = int(parent && parent->IsOfflineMedia());
    }
    // A folder is never a picture format: asking would read its bytes, and the folder of a
    // disc that is not in a drive would ask for the disc.
    if (!anyExif && !item.IsFolder()) {
      bool exif = false;
      anyExif = int(item.IsExifFormat(exif, 0) && exif);
    }
  }
  // With no items the all flags would keep their starting 1 and enable commands that have nothing
  // to act on.
  if (itemCount == 0) {
    allDeletable = allMovable = allCopyable = allRenamable = 0;
    allPictures = anyMedia = allPresent = 0;
  }
  return itemCount;
}

// ------------------------------------------------------------------ CIsEncodableMap

CIsEncodableMap::CIsEncodableMap() : types_(kTypeBuckets), extensions_(kExtensionBuckets) {}

CIsEncodableMap& CIsEncodableMap::Instance() {
  return platform::ProcessState::Current().Get<CIsEncodableMap>();
}

std::size_t CIsEncodableMap::ExtensionBucket(const std::string& extension) {
  // The arithmetic wraps at 32 bits, so only the last four characters count; the signed cast gives
  // the same bucket whether char is signed or not. For the extension a: 33 * 97 = 3201, and 3201 %
  // 199 = 17.
  std::uint32_t h = 0;
  for (const char c : extension)
    h = h * 256u + 33u * std::uint32_t(std::int32_t(static_cast<signed char>(c)));
  return h % kExtensionBuckets;
}

bool CIsEncodableMap::LookupType(std::uint32_t formatId, bool& writable) {
  // lock_ is not recursive: each lookup or insert takes it for itself, so IsTypeWritable and
  // AddEncoders must not hold it when they call them.
  std::lock_guard guard(lock_);
  for (const TypeEntry& e : types_[formatId % kTypeBuckets])
    if (e.formatId == formatId) {
      writable = e.writable;
      return true;
    }
  writable = false;
  return false;
}

bool CIsEncodableMap::LookupExtension(const std::string& extension, bool& writable) {
  const std::string key = extension.substr(0, kMaxExtension);
  std::lock_guard guard(lock_);
  for (const ExtensionEntry& e : extensions_[ExtensionBucket(key)])
    if (e.extension == key) {
      writable = e.writable;
      return true;
    }
  writable = false;
  return false;
}

void CIsEncodableMap::AddType(std::uint32_t formatId, bool writable) {
  std::lock_guard guard(lock_);
  auto& bucket = types_[formatId % kTypeBuckets];
  bucket.insert(bucket.begin(), TypeEntry{formatId, writable});
  ++typeCount_;
}

void CIsEncodableMap::AddExtension(const std::string& extension, bool writable) {
  std::string key = extension.substr(0, kMaxExtension);
  std::lock_guard guard(lock_);
  auto& bucket = extensions_[ExtensionBucket(key)];
  bucket.insert(bucket.begin(), ExtensionEntry{std::move(key), writable});
  ++extensionCount_;
}

bool CIsEncodableMap::IsTypeWritable(std::uint32_t formatId, plugins::PlugInManager* manager) {
  bool writable = false;
  if (LookupType(formatId, writable)) return writable;
  if (!manager) return false;
  // Asked outside the lock: two threads may both ask and both store the same answer.
  writable = manager->FindEncoderById(formatId, nullptr) != nullptr;
  // A negative answer is stored too, so later calls for a format without an encoder do not search
  // again.
  AddType(formatId, writable);
  return writable;
}

bool CIsEncodableMap::IsExtensionWritable(const std::string& extension,
                                          plugins::PlugInManager* manager) {
  bool writable = false;
  if (LookupExtension(extension, writable)) return writable;
  if (!manager) return false;
  writable = manager->FindEncoderByExtension(extension, nullptr) != nullptr;
  AddExtension(extension, writable);
  return writable;
}

void CIsEncodableMap::AddEncoders(plugins::PlugInManager* manager) {
  if (!manager) return;
  std::vector<std::pair<std::uint32_t, std::string>> found;
  // The match only collects: every enabled encoder's entries are visited.
  manager->FindEntry(plugins::kEncoder, [&](const plugins::PlugInInfo& info, std::size_t i) {
    const IEP_FormatInfoS& entry = info.Encoder(i);
    // strnlen stops at the array's end, so an extension that fills the field without a closing NUL
    // is not read past it.
    const std::size_t n = strnlen(entry.defaultExtension, sizeof entry.defaultExtension);
    found.emplace_back(entry.formatId, std::string(entry.defaultExtension, n));
    return false;
  });
  for (const auto& [formatId, extension] : found) {
    bool known = false;
    // known only receives the stored flag; the return value tells whether the key exists. An entry
    // already there keeps its answer, even false.
    if (!LookupType(formatId, known)) AddType(formatId, true);
    if (!extension.empty() && !LookupExtension(extension, known)) AddExtension(extension, true);
  }
}

// Counts inserts, so a format stored twice by two threads counts twice.
std::size_t CIsEncodableMap::TypeCount() {
  std::lock_guard guard(lock_);
  return typeCount_;
}

std::size_t CIsEncodableMap::ExtensionCount() {
  std::lock_guard guard(lock_);
  return extensionCount_;
}
