// How the catalog's asset and file types follow the installed plug-ins: every format of an
// enabled decoder or archive plug-in becomes a file type with the field sets its files can
// carry, generic types made earlier for single extensions are taken over by the format that
// now names them, and the image-type list learns every decoder format.

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "model/database_session.h"
#include "model/item_metadata.h"
#include "platform/text_case.h"
#include "plugins/image/file_operations.h"
#include "plugins/image/image.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_info.h"
#include "plugins/plugin_manager.h"

using namespace catalog;

namespace {

constexpr const char* kGenericSuffix = " Files";

bool Ok(int code) {
  return code == kClientOk;
}

// Field sets by kind of format, as group numbers of the metadata manager. EXIF formats leave
// out group 5 (the media fields); the media decoder's formats keep it.
constexpr int kExifGroups[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
constexpr int kImageGroups[] = {1, 2, 3};
constexpr int kMediaGroups[] = {1, 2, 5, 3};
constexpr int kBaseGroups[] = {1, 2};

template <std::size_t N>
std::vector<std::int64_t> GroupIds(const ItemMetadata& manager, const int (&groups)[N]) {
  std::vector<std::int64_t> ids;
  for (int group : groups) {
    std::int64_t id = 0;
    if (manager.GetGroupId(group, id) && id != 0) ids.push_back(id);
  }
  return ids;
}

// The format name of a plug-in's entry: its fixed text field, which need not end in a NUL.
std::string FormatName(const plugins::FormatEntry& entry) {
  return std::string(entry.description, strnlen(entry.description, sizeof entry.description));
}

bool IsMediaDecoder(const plugins::PlugIn& plugIn) {
  return plugins::IsVideoDecoderFile(plugIn.FileName());
}

bool IsEnabled(const plugins::PlugIn& plugIn) {
  return (plugIn.flags.load() & plugins::PlugIn::kEnabled) != 0;
}

// The enabled decoders in table order with the media decoder last; `mediaFrom` is the index
// of the first of its formats' plug-ins (the end when it is not installed).
std::vector<plugins::PlugIn*> DecodersInOrder(plugins::PlugInManager& plugIns,
                                              std::size_t& mediaFrom) {
  plugins::PlugInTable table;
  plugIns.GetDecoderPlugIns(table);
  std::vector<plugins::PlugIn*> ordered, media;
  for (plugins::PlugIn* plugIn : table) {
    if (!plugIn || !IsEnabled(*plugIn)) continue;
    (IsMediaDecoder(*plugIn) ? media : ordered).push_back(plugIn);
  }
  mediaFrom = ordered.size();
  ordered.insert(ordered.end(), media.begin(), media.end());
  return ordered;
}

// The formats whose files hold metadata: those known to carry EXIF data, and those an enabled
// encoder writes metadata into (its decoder reads it back), such as PNG and WebP.
std::set<std::uint32_t> MetadataFormats(plugins::PlugInManager& plugIns) {
  std::set<std::uint32_t> formats;
  plugins::PlugInTable encoders;
  plugIns.GetEncoderPlugIns(encoders);
  for (plugins::PlugIn* plugIn : encoders) {
    if (!plugIn || !IsEnabled(*plugIn)) continue;
    const auto info = plugIn->Info();
    if (!info) continue;
    for (std::size_t i = 0; i < info->EntryCount(); ++i)
      if (info->Encoder(i).formatFlags & IEP_FORMAT_SET_METADATA)
        formats.insert(info->Encoder(i).formatId);
  }
  return formats;
}

// The image-type list as read once, so an entry whose key is known is not added twice (the
// list refuses a second item of one key, and the update records need the item's id).
class ImageTypeList {
 public:
  ImageTypeList(CDatabaseSession& session, std::int64_t listId) : session_(session), id_(listId) {
    if (listId != 0) session.GetLookupListItemArray(listId, items_);
  }
  // The id of the entry with the format's key, added when missing; 0 when it cannot be had.
  std::int64_t Ensure(std::uint32_t formatId, const std::string& name) {
    if (id_ == 0) return 0;
    const std::string key = std::to_string(formatId);
    for (const CDBLookupListItemRec& item : items_)
      if (item.key == key) return item.id;
    CDBLookupListItemRec item;
    item.lookupListId = id_;
    item.key = key;
    item.value = name;
    if (!session_.AddLookupListItem(item)) return 0;
    items_.push_back(item);
    return item.id;
  }

 private:
  CDatabaseSession& session_;
  std::int64_t id_;
  std::vector<CDBLookupListItemRec> items_;
};

}  // namespace

bool CDatabaseSession::FindAssetType(const std::vector<CDBAssetTypeRec>& rows,
                                     const std::string& name, std::int64_t& id) {
  for (const CDBAssetTypeRec& row : rows)
    if (platform::EqualsNoCase(row.name, name)) {
      id = row.id;
      return true;
    }
  return false;
}

std::string CDatabaseSession::JoinExtensionList(const std::string& list) {
  std::string out;
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find('\0', start);
    if (end == std::string::npos) end = list.size();  // an unterminated last entry still counts
    if (end == start) break;                          // the empty entry ends the list
    if (!out.empty()) out += ',';
    out.append(list, start, end - start);
    start = end + 1;
  }
  return out;
}

std::int64_t CDatabaseSession::AddFileType(const std::string& name, const std::string& extensions,
                                           const std::int64_t* fieldSetIds, int count) {
  CDBFileTypeRec record;
  record.name = name;
  record.extensions = extensions;
  if (!Ok(DBAddFileType(handle_.get(), &record))) return 0;
  for (int i = 0; fieldSetIds && i < count; ++i) {
    std::int64_t joinId = 0;
    DBAddFieldSetDefnToFileType(handle_.get(), fieldSetIds[i], record.id, &joinId);
  }
  return record.id;
}

std::int64_t CDatabaseSession::AddFileTypeWithFieldSets(
    const std::string& name, const std::string& extensions,
    const std::vector<std::int64_t>& fieldSetIds) {
  return AddFileType(name, extensions, fieldSetIds.data(), int(fieldSetIds.size()));
}

void CDatabaseSession::EnsureBaseFieldSets(const std::int64_t* fieldSetIds, int count) {
  for (std::int64_t fileTypeId : {std::int64_t(1), std::int64_t(2)}) {
    std::vector<std::int64_t> present;
    if (!Ok(GetFieldSetDefnListForFileType(fileTypeId, present))) continue;
    for (int i = 0; fieldSetIds && i < count; ++i) {
      if (std::find(present.begin(), present.end(), fieldSetIds[i]) != present.end()) continue;
      std::int64_t joinId = 0;
      DBAddFieldSetDefnToFileType(handle_.get(), fieldSetIds[i], fileTypeId, &joinId);
    }
  }
}

int CDatabaseSession::RegisterFileType(const std::string& name, const std::string& extensions,
                                       FileTypeRegistration& state) {
  state.takenOver.clear();
  if (!state.rowsRead) {
    state.rowsRead = true;
    CDBFileTypeRec* array = nullptr;
    std::int32_t count = 0;
    const int code = DBGetFileTypeList(handle_.get(), "", &array, &count);
    std::unique_ptr<CDBFileTypeRec[]> owned(array);
    state.rowsOk = Ok(code);
    if (state.rowsOk && array && count > 0) state.rows.assign(array, array + count);
  }
  if (!state.rowsOk) return kNewFileType;
  for (const CDBFileTypeRec& row : state.rows)
    if (platform::EqualsNoCase(row.name, name)) return kFileTypeExists;

  int result = kNewFileType;
  for (CDBFileTypeRec& row : state.rows) {
    // A generic type names exactly one extension: it belongs to the format only when that
    // extension is a whole entry of the format's list ("PS" is none of "EPS,PSD").
    if (row.extensions.empty() || row.name != row.extensions + kGenericSuffix ||
        !ExtensionListHas(extensions, row.extensions))
      continue;
    if (result == kNewFileType) {
      row.name = name;
      row.extensions = extensions;
      DBEditFileType(handle_.get(), &row);
      state.takenOver.push_back(row.id);
      result = kFileTypeTakenOver;
    } else {
      state.takenOver.push_back(row.id);
      state.superseded.push_back(row.id);
    }
  }
  return result;
}

void CDatabaseSession::SyncFileTypes(ItemMetadata& manager, plugins::PlugInManager* plugIns) {
  if (!handle_) return;
  // 1. The asset types.
  std::vector<CDBAssetTypeRec> assetTypes;
  const bool assetTypesRead = GetAssetTypeList(assetTypes);
  auto ensureAssetType = [&](const char* name, const char* description) {
    std::int64_t id = 0;
    // Without the list nothing counts as missing: each window would add the types again.
    if (!FindAssetType(assetTypes, name, id) && assetTypesRead)
      id = AddAssetType(name, description);
    return id;
  };
  imageAssetTypeId_ = ensureAssetType("Image", "Image Assets");
  mediaAssetTypeId_ = ensureAssetType("Media", "Media Assets");
  archiveAssetTypeId_ = ensureAssetType("Archive", "Archive Assets");

  if (!plugIns) plugIns = plugins::Image::GetPlugInManager();
  const std::vector<std::int64_t> baseSets = GroupIds(manager, kBaseGroups);
  std::int64_t imageListId = 0;
  manager.GetLookupListId(0, 28, imageListId);
  ImageTypeList imageTypes(*this, imageListId);
  FileTypeRegistration state;
  FileTypeChangeMap changes;

  auto addMissingSets = [&](std::int64_t id, const std::vector<std::int64_t>& fieldSets) {
    std::vector<std::int64_t> present;
    GetFieldSetDefnListForFileType(id, present);
    for (std::int64_t set : fieldSets)
      if (std::find(present.begin(), present.end(), set) == present.end()) {
        std::int64_t joinId = 0;
        DBAddFieldSetDefnToFileType(handle_.get(), set, id, &joinId);
      }
  };
  // A type made before its format was known to hold metadata learns the metadata groups.
  auto upgradeExisting = [&](const std::string& name, const std::vector<std::int64_t>& fieldSets) {
    for (const CDBFileTypeRec& row : state.rows)
      if (platform::EqualsNoCase(row.name, name)) {
        addMissingSets(row.id, fieldSets);
        return;
      }
  };
  // The id of the format's file type after registration, with the kind's field sets; 0
  // when it could not be made or exists already (then, with `upgrade`, it learns the sets
  // it lacks).
  auto registerFormat = [&](const std::string& name, const std::string& extensions,
                            const std::vector<std::int64_t>& fieldSets,
                            bool upgrade = false) -> std::int64_t {
    const int result = RegisterFileType(name, extensions, state);
    if (result == kFileTypeExists) {
      if (upgrade) upgradeExisting(name, fieldSets);
      return 0;
    }
    if (result == kNewFileType) {
      const std::int64_t id = AddFileTypeWithFieldSets(name, extensions, fieldSets);
      if (id != 0) {
        CDBFileTypeRec row;
        row.id = id;
        row.name = name;
        row.extensions = extensions;
        state.rows.push_back(row);  // a later format of the same name finds it
      }
      return id;
    }
    // A taken-over generic type already carries some sets: only the missing ones are added.
    const std::int64_t id = state.takenOver.front();
    addMissingSets(id, fieldSets);
    return id;
  };
  auto collectChanges = [&](std::int64_t fileTypeId, std::int64_t imageTypeItemId) {
    for (std::int64_t old : state.takenOver)
      changes[old] = CDBAssetTable::FileTypeChange{old, fileTypeId, imageTypeItemId};
  };

  // 2 and 3. Decoder formats, the media decoder's last.
  if (plugIns) {
    const std::vector<std::int64_t> exifSets = GroupIds(manager, kExifGroups);
    const std::vector<std::int64_t> imageSets = GroupIds(manager, kImageGroups);
    const std::vector<std::int64_t> mediaSets = GroupIds(manager, kMediaGroups);
    const std::set<std::uint32_t> metadataFormats = MetadataFormats(*plugIns);
    std::size_t mediaFrom = 0;
    const std::vector<plugins::PlugIn*> decoders = DecodersInOrder(*plugIns, mediaFrom);
    for (std::size_t i = 0; i < decoders.size(); ++i) {
      const bool media = i >= mediaFrom;
      const auto info = decoders[i]->Info();
      if (!info) continue;
      for (const plugins::FormatEntry& entry : info->formats) {
        const std::string name = FormatName(entry);
        const bool exif = !media && ItemMetadata::IsExifFormat(entry.formatId);
        // Types of the EXIF formats had their groups from the start; the others may lack them.
        const bool learnt = !media && !exif && metadataFormats.count(entry.formatId) != 0;
        const std::vector<std::int64_t>& sets = media              ? mediaSets
                                                : (exif || learnt) ? exifSets
                                                                   : imageSets;
        const std::int64_t id =
            registerFormat(name, JoinExtensionList(entry.extensions), sets, learnt);
        if (id == 0) continue;
        DBAddFileTypeToAssetType(handle_.get(), id, media ? mediaAssetTypeId_ : imageAssetTypeId_);
        collectChanges(id, imageTypes.Ensure(entry.formatId, name));
      }
    }
  }
  // 4. The assets of taken-over types get their new type and image type.
  if (!changes.empty()) DBUpdateFileAndImageTypes(handle_.get(), &changes);

  // 5. Archive formats. Their taken-over types' assets move too (no image type), before the
  // superseded types go: an asset must never keep the id of a deleted type.
  changes.clear();
  if (plugIns) {
    plugins::PlugInTable archives;
    plugIns->GetArchivePlugIns(archives);
    for (plugins::PlugIn* plugIn : archives) {
      if (!plugIn || !IsEnabled(*plugIn)) continue;
      const auto info = plugIn->Info();
      if (!info) continue;
      for (const plugins::FormatEntry& entry : info->formats) {
        const std::int64_t id =
            registerFormat(FormatName(entry), JoinExtensionList(entry.extensions), baseSets);
        if (id == 0) continue;
        DBAddFileTypeToAssetType(handle_.get(), id, archiveAssetTypeId_);
        collectChanges(id, 0);
      }
    }
  }
  if (!changes.empty()) DBUpdateFileAndImageTypes(handle_.get(), &changes);

  // 6. Superseded generic types go.
  std::sort(state.superseded.begin(), state.superseded.end());
  state.superseded.erase(std::unique(state.superseded.begin(), state.superseded.end()),
                         state.superseded.end());
  for (std::int64_t id : state.superseded) {
    DBRemoveAllFieldSetDefnForFileType(handle_.get(), id);
    DBDeleteFileType(handle_.get(), id);
  }
  // 7. Folders and files without extension carry the base sets.
  EnsureBaseFieldSets(baseSets.data(), int(baseSets.size()));
}

bool CDatabaseSession::RegisterDecoderFormats(std::int64_t lookupListId,
                                              const std::string& catalogPath,
                                              plugins::PlugInManager* plugIns) {
  if (!plugIns) plugIns = plugins::Image::GetPlugInManager();
  if (!plugIns || lookupListId == 0 || catalogPath.empty()) return false;
  CLocalDatabase handle(catalogPath);
  std::size_t mediaFrom = 0;
  bool ok = true;
  for (plugins::PlugIn* plugIn : DecodersInOrder(*plugIns, mediaFrom)) {
    const auto info = plugIn->Info();
    if (!info) continue;
    for (const plugins::FormatEntry& entry : info->formats) {
      CDBLookupListItemRec item;
      item.lookupListId = lookupListId;
      item.key = std::to_string(entry.formatId);
      item.value = FormatName(entry);
      ok = Ok(DBAddLookupListItem(&handle, &item)) && ok;
    }
  }
  DBCloseIdleConnections(&handle);
  return ok;
}
