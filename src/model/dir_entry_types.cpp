// The item's type tests, image type, capabilities, read-only and hidden state, type colour.
#include <cstdlib>

#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "model/item_hub.h"
#include "model/item_metadata.h"
#include "model/media_formats.h"
#include "model/metadata_field.h"
#include "plugins/image/image.h"
#include "plugins/plugin_info.h"
#include "plugins/plugin_manager.h"

using namespace model_detail;
using catalog::CDBLookupListItemRec;

namespace {

std::atomic<COLORREF> g_windowColor{RGB(255, 255, 255)};

TriState Tri(bool yes) {
  return yes ? TriState::kYes : TriState::kNo;
}

plugins::PlugInManager* Manager() {
  return plugins::Image::GetPlugInManager();
}

std::uint32_t KeyOf(const CDBLookupListItemRec& item) {
  return std::uint32_t(std::strtoul(item.key.c_str(), nullptr, 10));
}

}  // namespace

void CDirEntry::SetWindowColor(COLORREF colour) {
  g_windowColor = colour;
}

COLORREF CDirEntry::GetWindowColor() {
  return g_windowColor;
}

bool CDirEntry::IsFolder(bool archivesToo, bool follow) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target && target->IsFolder(archivesToo, false);
  }
  if (folderState_ == TriState::kUnknown) {
    if (!parentFolder_) {
      // Only the top item has no folder; it is the folder of everything.
      if (GetPath() == kRootItemPath) return true;
    } else {
      const PidlHolder& list = GetIDList();
      folderState_ = Tri(parentFolder_->IsFolderItem(GetPath(), list, hub_));
    }
  }
  return folderState_ == TriState::kYes || (archivesToo && IsArchive());
}

bool CDirEntry::IsFile(bool follow) {
  return !IsFolder(false, follow);
}

bool CDirEntry::IsNotFolder(bool refresh) {
  if (nonFolderState_ == TriState::kUnknown || refresh) nonFolderState_ = Tri(!IsFolder());
  return nonFolderState_ == TriState::kYes;
}

bool CDirEntry::IsArchive() {
  if (archiveState_ == TriState::kUnknown) {
    plugins::PlugInManager* manager = Manager();
    archiveState_ = Tri(manager && manager->IsArchiveFile(GetName()));
  }
  return archiveState_ == TriState::kYes;
}

namespace {

// The decoder's flag word for the format of a file name; nullopt without such a decoder.
std::optional<std::uint32_t> DecoderFormatFlags(const std::string& name) {
  plugins::PlugInManager* manager = Manager();
  if (!manager) return std::nullopt;
  const std::uint32_t key = manager->GetDecoderFormatForFile(name);
  const auto found = manager->FindEntry(
      plugins::kDecoder,
      [&](const plugins::PlugInInfo& info, size_t i) { return info.formats[i].formatId == key; });
  if (!found.info || found.index < 0) return std::nullopt;
  return found.info->formats[size_t(found.index)].formatFlags;
}

constexpr std::uint32_t kVideoFormatFlag = 4;
constexpr std::uint32_t kAudioFormatFlag = 8;

}  // namespace

bool CDirEntry::IsMedia() {
  if (mediaState_ == TriState::kUnknown) {
    const auto flags = DecoderFormatFlags(GetName());
    videoState_ = Tri(flags && (*flags & kVideoFormatFlag));
    audioState_ = Tri(flags && (*flags & kAudioFormatFlag));
    mediaState_ = Tri(flags && (*flags & (kVideoFormatFlag | kAudioFormatFlag)));
  }
  return mediaState_ == TriState::kYes;
}

bool CDirEntry::IsVideo() {
  IsMedia();
  return videoState_ == TriState::kYes;
}

bool CDirEntry::IsAudio() {
  IsMedia();
  return audioState_ == TriState::kYes;
}

bool CDirEntry::IsImage() {
  if (imageState_ == TriState::kUnknown) {
    bool loaded;
    {
      std::lock_guard lock(recordLock_);
      loaded = asset_->columnMask & catalog::kAssetMaskImageType;
    }
    bool image = false;
    if (loaded) {
      std::int32_t key = 0;
      image = GetImageTypeCode(key, kModeCatalogOrFile) && key != 0 && key != 1;
    } else {
      plugins::PlugInManager* manager = Manager();
      const std::string name = GetName();
      const std::size_t dot = name.rfind('.');
      image = manager && dot != std::string::npos &&
              manager->FindDecoderByExtension(name.substr(dot + 1), nullptr) != nullptr;
    }
    imageState_ = Tri(image);
  }
  return imageState_ == TriState::kYes;
}

void CDirEntry::SetFormatFlagsFromItem(const CDBLookupListItemRec& item) {
  if (item.id == 0) {
    exifFormatState_ = mediaPluginState_ = TriState::kNo;
    return;
  }
  const std::uint32_t key = KeyOf(item);
  exifFormatState_ = Tri(ItemMetadata::IsExifFormat(key));
  mediaPluginState_ = Tri(::IsMediaPluginFormat(key));
}

void CDirEntry::ReadImageTypeFromFile() {
  std::lock_guard lock(recordLock_);
  plugins::Image* image = OpenCachedImage();
  ItemMetadata* metadata = hub_ ? hub_->GetMetadataManager() : nullptr;
  asset_->imageType = 0;
  if (image) {
    CDBLookupListItemRec item;
    if (metadata && metadata->FindImageTypeItem(image->GetFormatId(), item)) {
      asset_->imageType = item.id;
      SetFormatFlagsFromItem(item);
    } else {
      exifFormatState_ = mediaPluginState_ = TriState::kNo;
    }
  }
  MarkColumns(catalog::kAssetMaskImageType);
}

bool CDirEntry::EnsureImageType(int mode, CDBLookupListItemRec* out) {
  if (mode < 0 || mode > kModeFileOnly) return false;
  std::lock_guard lock(recordLock_);
  bool fetched = false;
  switch (mode) {
    case kModeReload:
      if (IsExcluded() || !LoadColumns(catalog::kAssetMaskImageType)) return false;
      fetched = true;
      break;
    case kModeHeld:
      break;
    case kModeCatalogOrFile:
    case kModeCatalogOnly: {
      const bool loaded = asset_->columnMask & catalog::kAssetMaskImageType;
      bool have = loaded && IsCatalogued();
      if (!loaded && !IsExcluded()) {
        have = LoadColumns(catalog::kAssetMaskImageType);
        fetched = have;
      }
      if (!have) {
        if (mode == kModeCatalogOnly) return false;
        mode = kModeFileOnly;
      }
      break;
    }
    default:
      break;
  }
  if (mode == kModeFileAndWrite || mode == kModeFileOnly) {
    ReadImageTypeFromFile();
    if (mode == kModeFileAndWrite && !IsExcluded()) WriteAssetRecord(false);
    fetched = true;
  }
  CDBLookupListItemRec item;
  ItemMetadata* metadata = hub_ ? hub_->GetMetadataManager() : nullptr;
  const bool found = metadata && metadata->GetImageTypeItem(asset_->imageType, item);
  if (fetched) {
    if (found)
      SetFormatFlagsFromItem(item);
    else if (asset_->imageType == 0)
      exifFormatState_ = mediaPluginState_ = TriState::kNo;
  }
  if (found && out) *out = item;
  return found;
}

void CDirEntry::ComputeImageTypeFlags() {
  std::lock_guard lock(recordLock_);
  ItemMetadata* metadata = hub_ ? hub_->GetMetadataManager() : nullptr;
  CDBLookupListItemRec item;
  if (metadata && metadata->GetImageTypeItem(asset_->imageType, item)) SetFormatFlagsFromItem(item);
}

bool CDirEntry::GetImageTypeCode(std::int32_t& out, int mode) {
  std::lock_guard lock(recordLock_);
  CDBLookupListItemRec item;
  if (!EnsureImageType(mode, &item)) return false;
  out = std::int32_t(KeyOf(item));
  return true;
}

void CDirEntry::SetImageType(std::uint32_t formatKey, int mode) {
  if (mode < 0 || mode > 2) return;
  std::lock_guard lock(recordLock_);
  ItemMetadata* metadata = hub_ ? hub_->GetMetadataManager() : nullptr;
  CDBLookupListItemRec item;
  if (!metadata || !metadata->FindImageTypeItem(formatKey, item)) return;
  asset_->imageType = item.id;
  if (item.id == 0) {
    exifFormatState_ = mediaPluginState_ = TriState::kNo;
  } else {
    exifFormatState_ = Tri(ItemMetadata::IsExifFormat(formatKey));
    mediaPluginState_ = Tri(::IsMediaPluginFormat(formatKey));
  }
  MarkColumns(catalog::kAssetMaskImageType);
  if (mode != kModeReload && !IsExcluded()) WriteAssetRecord(false);
}

bool CDirEntry::IsExifFormat(bool& out, int mode) {
  std::lock_guard lock(recordLock_);
  bool result = true;
  if (mode != kModeHeld && exifFormatState_ == TriState::kUnknown) result = EnsureImageType(mode);
  out = exifFormatState_ == TriState::kYes;
  return result;
}

bool CDirEntry::IsMetadataType() {
  ItemMetadata* metadata = hub_ ? hub_->GetMetadataManager() : nullptr;
  FileTypeTable* types = hub_ ? hub_->GetFileTypeTable() : nullptr;
  const std::int64_t fileType = metadata && types ? GetFileTypeId(true) : 0;
  if (fileType == 0) {
    bool exif = false;
    return IsExifFormat(exif, kModeCatalogOrFile) && exif;
  }
  // The groups whose fields live in the file; the catalog gives each its own field set.
  for (int group = 0; group < kMetadataGroupCount; ++group) {
    std::int64_t set = 0;
    if (ItemMetadata::IsFixedField(group) && metadata->GetGroupId(group, set) && set != 0 &&
        types->HasFieldSet(fileType, set))
      return true;
  }
  return false;
}

bool CDirEntry::IsMediaPluginFormat(bool& out, int mode) {
  std::lock_guard lock(recordLock_);
  bool result = true;
  if (mode != kModeHeld && mediaPluginState_ == TriState::kUnknown) result = EnsureImageType(mode);
  out = mediaPluginState_ == TriState::kYes;
  return result;
}

bool CDirEntry::IsExcluded() {
  FolderPtr folder = GetFolder();
  if (!folder) folder = parentFolder_;
  return folder && folder->IsExcluded(hub_);
}

bool CDirEntry::IsOffline() {
  std::lock_guard lock(recordLock_);
  return parentFolder_ && (parentFolder_->IsPhotoDisc() ||
                           parentFolder_->GetKind() == CVirtualFolder::kOfflineMediaFolder);
}

bool CDirEntry::IsRealLocation() {
  const PidlHolder& list = GetIDList();
  if (list.IsValid()) {
    if (IsTopLevelList(list.Get())) return false;
    std::lock_guard lock(recordLock_);
    return asset_->fullPath != (held_ ? held_->displayName : std::string());
  }
  return parentFolder_ && (parentFolder_->IsArchiveFolder() ||
                           parentFolder_->GetKind() == CVirtualFolder::kOfflineMediaFolder);
}

bool CDirEntry::IsFileSystem() {
  FolderPtr own = GetFolder(false, true);
  if (own && !own->IsArchiveFolder()) {
    if (own->IsUnderDesktop() || own->IsUnderMyDocuments()) return true;
    return own->GetKind() != CVirtualFolder::kOfflineMediaFolder;
  }
  return parentFolder_ && parentFolder_->IsFileSystem(GetPath(), GetIDList());
}

namespace {

// The folder that answers for the item: its own for a folder, else the one holding it.
template <class Ask>
bool AskFolder(CDirEntry& item, const FolderPtr& parent, Ask ask) {
  if (item.IsFolder()) {
    FolderPtr own = item.GetFolder();
    return own && ask(*own);
  }
  return parent && ask(*parent);
}

}  // namespace

bool CDirEntry::CanDelete() {
  const std::string path = GetPath();
  const PidlHolder& list = GetIDList();
  return AskFolder(*this, parentFolder_,
                   [&](CVirtualFolder& f) { return f.CanDelete(path, list); });
}

bool CDirEntry::CanRename() {
  const std::string path = GetPath();
  const PidlHolder& list = GetIDList();
  return AskFolder(*this, parentFolder_,
                   [&](CVirtualFolder& f) { return f.CanRename(path, list); });
}

bool CDirEntry::CanCopy() {
  const std::string path = GetPath();
  const PidlHolder& list = GetIDList();
  return AskFolder(*this, parentFolder_, [&](CVirtualFolder& f) { return f.CanCopy(path, list); });
}

bool CDirEntry::CanMove() {
  const std::string path = GetPath();
  const PidlHolder& list = GetIDList();
  return AskFolder(*this, parentFolder_, [&](CVirtualFolder& f) { return f.CanMove(path, list); });
}

bool CDirEntry::AcceptsDrop() {
  FolderPtr own = GetFolder();
  return own && own->AcceptsDrop();
}

bool CDirEntry::HasSubfolders(int a, int b) {
  FolderPtr own = GetFolder();
  return own && own->HasSubfolders(hub_, a, b);
}

void CDirEntry::GetCapabilities(bool* canDelete, bool* canRename, bool* canMove, bool* canCopy,
                                bool* fileSystem) {
  FolderPtr own = GetFolder(false, true);
  if (parentFolder_)
    parentFolder_->GetCapabilities(GetPath(), GetIDList(), canDelete, canRename, canMove, canCopy,
                                   fileSystem);
  if (own && !own->IsArchiveFolder() && fileSystem) *fileSystem = IsFileSystem();
}

bool CDirEntry::GetFolderFlag(bool follow) {
  if (follow && IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target && target->GetFolderFlag();
  }
  if (IsExcluded() || IsArchive()) return false;
  std::lock_guard lock(recordLock_);
  FolderPtr own = GetFolder();
  return own && own->GetFolderRecordFlag(hub_);
}

std::int32_t CDirEntry::GetFolderMarker() {
  FolderPtr own;
  {
    std::lock_guard lock(recordLock_);
    own = ownFolder_;
  }
  return own ? own->GetMarker() : 0;
}

bool CDirEntry::IsReadOnly() {
  std::lock_guard lock(recordLock_);
  if (!(asset_->columnMask & catalog::kAssetMaskReadOnly) && !ReadFileData() && !IsExcluded())
    LoadColumns(catalog::kAssetMaskReadOnly);
  return asset_->isReadOnly == 1;
}

bool CDirEntry::IsHidden() {
  std::lock_guard lock(recordLock_);
  if (!(asset_->columnMask & catalog::kAssetMaskHidden) && !ReadFileData() && !IsExcluded())
    LoadColumns(catalog::kAssetMaskHidden);
  return asset_->isHidden == 1;
}

void CDirEntry::SetReadOnly(bool value, int mode) {
  if (mode < 0 || mode > 2) return;
  std::lock_guard lock(recordLock_);
  if (mode == kModeCatalogOrFile) {
    const DWORD attributes = platform::GetFileAttributes(asset_->fullPath);
    if (attributes == platform::INVALID_FILE_ATTRIBUTES) return;
    const bool now = attributes & platform::FILE_ATTRIBUTE_READONLY;
    if (now == value) return;
    const DWORD wanted = value ? (attributes | platform::FILE_ATTRIBUTE_READONLY)
                               : (attributes & ~DWORD(platform::FILE_ATTRIBUTE_READONLY));
    if (!platform::SetFileAttributes(asset_->fullPath, wanted)) return;
  }
  asset_->isReadOnly = value ? 1 : catalog::kFlagUnset;
  MarkColumns(catalog::kAssetMaskReadOnly);
  if (mode == kModeReload || IsExcluded()) return;
  if (mode == kModeCatalogOrFile || asset_->id != 0) WriteAssetRecord(false);
}

void CDirEntry::SetHidden(bool value, int mode) {
  if (mode < 0 || mode > 2) return;
  // A leading dot is what hides a file here: that takes a rename, which is no attribute
  // change, so the file itself is never changed and nothing is stored for it.
  if (mode == kModeCatalogOrFile) return;
  std::lock_guard lock(recordLock_);
  asset_->isHidden = value ? 1 : catalog::kFlagUnset;
  MarkColumns(catalog::kAssetMaskHidden);
  if (mode == kModeCatalogOnly && !IsExcluded() && asset_->id != 0) WriteAssetRecord(false);
}

bool CDirEntry::GetTypeColor(COLORREF& out) {
  std::lock_guard lock(recordLock_);
  if (typeColor_ == -1 && IsImage()) {
    plugins::PlugInManager* manager = Manager();
    const std::uint32_t key = manager ? manager->GetDecoderFormatForFile(GetName()) : 0;
    if (key != 0) {
      std::int64_t colour = manager->GetDecoderFormatColor(key);
      if (colour == -1 || colour == 0xFFFFFFFF) colour = 0x00FFFF;
      const COLORREF window = GetWindowColor();
      const COLORREF c = COLORREF(colour);
      typeColor_ = RGB(BYTE((GetRValue(c) + GetRValue(window)) / 2),
                       BYTE((GetGValue(c) + GetGValue(window)) / 2),
                       BYTE((GetBValue(c) + GetBValue(window)) / 2));
    }
  }
  const std::int64_t colour = typeColor_;
  out = colour == -1 ? COLORREF(-1) : COLORREF(colour);
  return colour != -1;
}
