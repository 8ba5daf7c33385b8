// Assets and removable roots in the catalog exchange file. A folder travels as a native path,
// with the user's documents and desktop folders as markers that the importing user's own
// folders replace; a folder on a removable root travels as the root's name and the stored
// path below it, the root's description following once in the removable-root list.
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/exchange_xml.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog/storage/tables/type_tables.h"

namespace catalog {
namespace {

using S = TableSlot;
// Both markers are part of the file format: the export writes them and the import looks for
// exactly the same text, so changing one makes older files unreadable in that place.
constexpr const char* kMyDocumentsMarker = "%MyDocuments%";
constexpr const char* kDesktopMarker = "%Desktop%";
// The file type of files no other type claims.
constexpr std::int64_t kUnknownFileType = 2;

// `path` without the whole-component prefix `folder` ("/home/u/Documents" is one of
// "/home/u/Documents/x/" but not of "/home/u/Documents2/"), or nothing.
std::optional<std::string> RestAfter(const std::string& path, std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // An empty folder is a prefix of every path, so it has to be refused here; a user without such a
  // folder then gets no marker.
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0) return std::nullopt;
  // The trimming above leaves "/" whole, and the separator test below would look one character too
  // far for it: in "/x/" the character at index 1 is "x", not a slash.
  if (folder == "/") return path.substr(1);
  if (path.size() > folder.size() && path[folder.size()] != '/') return std::nullopt;
  return path.substr(folder.size());
}

// Whether every name of a stored path read from the file stands for one folder.
bool OneNameEach(const std::string& storedPath) {
  // A path that splits into no names passes, as there is nothing to object to.
  for (const std::string& name : folder_path::SplitStored(storedPath))
    if (!folder_path::IsOneStoredName(name)) return false;
  return true;
}

// Whether a native folder text of the file names a ".." step: such a folder would lead out of
// the folder it names (a marker's folder included), so its assets are left out.
bool StepsUp(const std::string& nativeText) {
  // Whole components between slashes are compared, so "/a/../b" is caught at its third component
  // while "/a/..b" passes. Backslashes do not split here; the stored paths of removable roots go
  // through OneNameEach instead.
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = nativeText.find('/', start);
    if (nativeText.compare(start, slash == std::string::npos ? std::string::npos : slash - start,
                           "..") == 0)
      return true;
    if (slash == std::string::npos) return false;
    start = slash + 1;
  }
}

// Gives the text after the last dot with its case kept: "a.tar.gz" gives "gz", while "name" and
// "name." give an empty string.
std::string Extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 >= name.size()) return {};
  return name.substr(dot + 1);
}

}  // namespace

// ---------------------------------------------------------------- export

int CDBAssetTable::ExportExchange(int kind, const std::int64_t* ids, int count, xmlZavDB& doc,
                                  const std::string& myDocuments, const std::string& desktop) {
  // The export picks the asset rows first and then replaces their IDs with names, paths and keys,
  // because IDs have no meaning in another catalog. If a later look-up fails, `doc` keeps the
  // assets added up to then.
  if (!IsOpen()) return kDbNotOpen;
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(S::kFolder));
  auto* roots = static_cast<CDBFolderRootTable*>(Catalogued(S::kFolderRoot));
  auto* fileTypes = static_cast<CDBFileTypeTable*>(Catalogued(S::kFileType));
  auto* items = static_cast<CDBLookupListItemTable*>(Catalogued(S::kLookupListItem));
  auto* links = static_cast<CDBJoinCategoryAssetTable*>(Catalogued(S::kJoinCategoryAsset));
  auto* categories = static_cast<CDBCategoryTable*>(Catalogued(S::kCategory));
  CDBLookupValueItemTable* values = ValueItems();
  if (!folders || !roots || !fileTypes || !items || !links || !categories || !values)
    return kDbNoTable;
  // The same selection rules as in SelectionKeys. Kind 0 falls under `all` here, whereas
  // ExportSubset turns it into kind 1 first.
  const bool all = !ids || count <= 0 || kind < 1 || kind > 3;
  std::set<std::int64_t> keys;
  if (!all && kind == 1) {
    CDBIDVector expanded;
    if (const int rc = CollectFolderAssetIDsFromArray(ids, count, expanded); rc != kDbOk) return rc;
    keys.insert(expanded.Ids().begin(), expanded.Ids().end());
  } else if (!all && kind == 2) {
    keys.insert(ids, ids + count);
  } else if (!all && kind == 3) {
    const std::set<std::int64_t> rootIds(ids, ids + count);
    const int rc = folders->ForEachWhere("", [&] {
      if (rootIds.count(folders->GetInt64("FOLD_RT_ID")))
        keys.insert(folders->GetInt64("FOLDER_ID"));
      return true;
    });
    if (rc != kDbOk) return rc;
  }
  std::int64_t keywordField = 0;
  if (const int rc = KeywordFieldId(keywordField); rc != kDbOk) return rc;

  // The rows first, the look-ups after: each look-up moves another table's position only.
  std::vector<CDBAssetRec> rows;
  int rc = kDbOk;
  // Kind 1 has asset IDs in `keys`, kinds 2 and 3 have folder IDs. With `all` set the column is
  // not looked at.
  const char* keyColumn = kind == 1 ? kIdColumn : "FOLDER_ID";
  const int walk = ForEachWhere("", [&] {
    if (!all && !keys.count(GetInt64(keyColumn))) return true;
    CDBAssetRec rec;
    rc = ReadColumns(rec, asset_column::kAllColumns, 0);
    // Rows that stand for folders are left out, as folders travel only as the text in their
    // assets.
    if (rc == kDbOk && rec.fileTypeId != CDBFolderTable::kFolderFileType)
      rows.push_back(std::move(rec));
    return rc == kDbOk;
  });
  if (rc == kDbOk) rc = walk;
  if (rc != kDbOk) return rc;

  // Caches for the loop below, so that a folder, file type or image type shared by many assets is
  // looked up once.
  std::map<std::int64_t, std::string> folderText, fileTypeName, imageTypeKey;
  std::map<std::int64_t, CDBFolderRootRec> removableUsed;  // by root ID, in first use order
  // The map above sorts by root ID; this list is what keeps the order of first use for the
  // removable-root list.
  std::vector<std::int64_t> rootOrder;
  // Gives the folder text of an asset and notes the removable root it lies on. Only a successful
  // result is cached, and a folder, root or path that cannot be read ends the export.
  auto folderOf = [&](std::int64_t folderId, std::string& out) {
    if (auto it = folderText.find(folderId); it != folderText.end()) {
      out = it->second;
      return kDbOk;
    }
    CDBFolderRec folder;
    folder.id = folderId;
    if (const int r = folders->ReadByID(folder); r != kDbOk) return r;
    CDBFolderRootRec root;
    root.id = folder.rootId;
    if (const int r = roots->ReadByID(root); r != kDbOk) return r;
    std::string stored;
    if (const int r = folders->BuildPath(folderId, stored); r != kDbOk) return r;
    // A root "CARD" with the stored path "\Trip\" gives "CARD\Trip\". The import cuts this at the
    // first backslash and finds the root by the name before it.
    if (IsRemovableRootType(root.rootType)) {
      out = root.name + stored;
      if (!removableUsed.count(root.id)) {
        removableUsed.emplace(root.id, root);
        rootOrder.push_back(root.id);
      }
    } else {
      out = folder_path::NativeFromStored(root.name, stored);
      // With documents at "/home/u/Documents", the path "/home/u/Documents/Trip/" becomes
      // "%MyDocuments%/Trip/". Documents are tried before the desktop, so a path below both gets
      // the documents marker.
      if (auto rest = RestAfter(out, myDocuments); rest && !myDocuments.empty())
        out = kMyDocumentsMarker + *rest;
      else if (auto rest2 = RestAfter(out, desktop); rest2 && !desktop.empty())
        out = kDesktopMarker + *rest2;
    }
    folderText[folderId] = out;
    return kDbOk;
  };
  for (const CDBAssetRec& rec : rows) {
    auto asset = std::make_unique<xmlAsset>();
    asset->Name = rec.name;
    // This string hides the cache map of the same name inside the loop; folderOf still uses the
    // map, which it captured before.
    std::string folderText;
    if (const int r = folderOf(rec.folderId, folderText); r != kDbOk) return r;
    asset->Folder = std::move(folderText);
    if (rec.fileTypeId != 0) {
      auto it = fileTypeName.find(rec.fileTypeId);
      if (it == fileTypeName.end()) {
        CDBFileTypeRec type;
        std::string name;
        bool found = false;
        // A type that is not found is cached as an empty name. The import treats an empty type
        // like a missing one and goes by the file name's extension.
        if (fileTypes->FindByID(rec.fileTypeId, found, true) == kDbOk && found) {
          fileTypes->ReadCurrent(type);
          name = type.name;
        }
        it = fileTypeName.emplace(rec.fileTypeId, name).first;
      }
      asset->FileType = it->second;
    }
    if (rec.imageType != 0) {
      auto it = imageTypeKey.find(rec.imageType);
      if (it == imageTypeKey.end()) {
        CDBLookupListItemRec item;
        std::string key;
        // A failed look-up leaves the key empty, and the import then works out the image type from
        // the asset's name.
        if (items->ReadByID(rec.imageType, item) == kDbOk) key = item.key;
        it = imageTypeKey.emplace(rec.imageType, key).first;
      }
      asset->ImageType = it->second;
    }
    asset->SortOrder = rec.sortOrder;
    asset->CRC = rec.crc;
    asset->Rating = rec.rating;
    // Empty dates and texts are not written at all. The import changes only the fields it finds,
    // so an empty caption here does not clear one there.
    if (!rec.zavDate.IsEmpty()) asset->DBDate = rec.zavDate.Format();
    if (!rec.caption.empty()) asset->Caption = rec.caption;
    if (!rec.author.empty()) asset->Author = rec.author;
    if (!rec.notes.empty()) asset->Notes = rec.notes;
    foundation::CollectionClass<CDBJoinCategoryAssetRec> linked;
    if (const int r = links->GetByAsset(rec.id, linked); r != kDbOk) return r;
    for (const CDBJoinCategoryAssetRec* l = linked.GetFirst(); l; l = linked.GetNext()) {
      std::string path;
      if (categories->GetPath(l->categoryId, path) != kDbOk) break;
      auto element = std::make_unique<xmlAssetCategory>();
      element->Value = std::move(path);
      asset->AddAssetCategory(std::move(element));
    }
    CDBIDVector words;
    // Keywords go out as their text, which the import finds or adds in its own keyword list.
    if (const int r = values->GetItemIDs(rec.id, keywordField, words); r != kDbOk) return r;
    for (std::int64_t item : words.Ids()) {
      CDBLookupListItemRec word;
      if (const int r = items->ReadByID(item, word); r != kDbOk) return r;
      auto element = std::make_unique<xmlAssetKeyword>();
      element->Value = word.value;
      asset->AddAssetKeyword(std::move(element));
    }
    doc.AddAsset(std::move(asset));
  }
  for (std::int64_t id : rootOrder) {
    // The entry is sure to exist, because folderOf adds to the map and to the order list together.
    const CDBFolderRootRec& root = removableUsed[id];
    auto element = std::make_unique<xmlRemovableRoot>();
    element->Name = root.name;
    element->DiscID = root.discId;
    element->RootType = root.rootType;
    element->SysPath = root.systemPath;
    element->DBRootPath = root.catalogRootPath;
    doc.AddRemovableRoot(std::move(element));
  }
  return kDbOk;
}

// ---------------------------------------------------------------- import

int CDBFolderRootTable::ImportRemovableRoots(
    QueueProgress* progress, const std::vector<std::unique_ptr<xmlRemovableRoot>>& elements,
    std::map<std::string, std::int64_t>& rootIds) {
  // Fills `rootIds` with the catalog's root ID for each root name used in the file. ImportExchange
  // needs this map to place assets on removable roots, so this has to run first.
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(S::kFolder));
  if (!folders) return kDbNoTable;
  for (const auto& element : elements) {
    const std::string name = element->Name.value_or(std::string());
    const std::string discId = element->DiscID.value_or(std::string());
    const std::string rootType = element->RootType.value_or(std::string());
    // Cancelling stops between elements; roots already added are not taken back here.
    if (progress && !progress->Step(1)) return kDbCancelled;
    bool match = false, nameTaken = false;
    std::int64_t existing = 0;
    if (const int rc =
            FindRootMatch(name, discId.c_str(), rootType.c_str(), match, nameTaken, existing);
        rc != kDbOk)
      return rc;
    // A matching root is used as it stands, and the rest of the file's description is not applied
    // to it.
    if (match) {
      rootIds[name] = existing;
      continue;
    }
    CDBFolderRootRec rec;
    rec.name = name;
    rec.discId = discId;
    rec.rootType = rootType;
    rec.systemPath = element->SysPath.value_or(std::string());
    rec.catalogRootPath = element->DBRootPath.value_or(std::string());
    if (nameTaken) {
      // Another disc has the name: the first free "name (n)" up to 999; none free, no root.
      rec.name.clear();
      // With "CARD" and "CARD (1)" both taken, the first round finds a root and goes on, and the
      // second gets kDbNotFound, so the new root is called "CARD (2)". The filled name ends the
      // loop.
      for (int i = 1; i <= 999 && rec.name.empty(); ++i) {
        const std::string candidate = name + " (" + std::to_string(i) + ")";
        std::int64_t other = 0;
        const int rc = FindByName(candidate, other);
        if (rc == kDbNotFound)
          rec.name = candidate;
        else if (rc != kDbOk)
          return rc;
      }
      // Without an entry in `rootIds`, the assets on this root find no folder later and are left
      // out.
      if (rec.name.empty()) continue;
    }
    std::int64_t rootFolder = 0;
    if (const int rc = AddRecordWithRootFolder(folders, &rec, &rootFolder); rc != kDbOk) return rc;
    // The key is the name in the file, even if the root was added as "CARD (1)", because the
    // assets' folder texts still begin with "CARD".
    rootIds[name] = rec.id;
  }
  return kDbOk;
}

// Each asset is placed in a folder, then found there by name or made new, then written, and last
// given its keywords and categories. Nothing is rolled back here, so a cancel or an error leaves
// the assets imported so far.
int CDBAssetTable::ImportExchange(QueueProgress* progress,
                                  const std::vector<std::unique_ptr<xmlAsset>>& elements,
                                  int /*option: categories are found or made alike*/,
                                  const std::string& myDocuments, const std::string& desktop,
                                  const std::map<std::string, std::int64_t>& rootIds) {
  auto* folders = static_cast<CDBFolderTable*>(Catalogued(S::kFolder));
  auto* roots = static_cast<CDBFolderRootTable*>(Catalogued(S::kFolderRoot));
  auto* fileTypes = static_cast<CDBFileTypeTable*>(Catalogued(S::kFileType));
  auto* lists = static_cast<CDBLookupListTable*>(Catalogued(S::kLookupList));
  auto* items = static_cast<CDBLookupListItemTable*>(Catalogued(S::kLookupListItem));
  auto* links = static_cast<CDBJoinCategoryAssetTable*>(Catalogued(S::kJoinCategoryAsset));
  auto* categories = static_cast<CDBCategoryTable*>(Catalogued(S::kCategory));
  CDBLookupValueItemTable* values = ValueItems();
  if (!folders || !roots || !fileTypes || !lists || !items || !links || !categories || !values)
    return kDbNoTable;
  std::int64_t keywordField = 0;
  if (const int rc = KeywordFieldId(keywordField); rc != kDbOk) return rc;
  CDBLookupListRec keywordList, imageTypeList;
  // Both lists must be there before the first asset is touched; without one of them the import
  // ends with the look-up's code.
  if (const int rc = lists->FindByName("Keyword", keywordList); rc != kDbOk) return rc;
  if (const int rc = lists->FindByName("ImageType", imageTypeList); rc != kDbOk) return rc;
  // The key is the text after the markers are replaced, so a marker and the full path of the same
  // folder share an entry. A 0 is kept as well, which saves trying a hopeless folder again for
  // each asset.
  std::map<std::string, std::int64_t> folderOf;  // folder text → folder ID (0: none)

  for (const auto& element : elements) {
    const xmlAsset& e = *element;
    const std::string name = e.Name.value_or(std::string());
    const std::string fileType = e.FileType.value_or(std::string());
    const std::string imageType = e.ImageType.value_or(std::string());
    // Counted before the checks below, so that assets left out also move the progress on.
    if (progress && !progress->Step(1)) return kDbCancelled;
    // A name that is no single file name would make the asset's path lead elsewhere.
    if (!folder_path::IsOneNativeName(name)) continue;
    std::string text = e.Folder.value_or(std::string());
    // Tested on the file's own text, before the markers give way to this user's paths.
    if (StepsUp(text)) continue;
    // A find from the end limited to position 0 is a prefix test. "%Desktop%/Trip/" with the
    // desktop at "/home/v/Desktop" becomes "/home/v/Desktop/Trip/".
    if (text.rfind(kMyDocumentsMarker, 0) == 0)
      text = myDocuments + text.substr(std::strlen(kMyDocumentsMarker));
    else if (text.rfind(kDesktopMarker, 0) == 0)
      text = desktop + text.substr(std::strlen(kDesktopMarker));
    auto known = folderOf.find(text);
    if (known == folderOf.end()) {
      std::int64_t folderId = 0;
      bool created = false;
      if (!text.empty() && text.front() == '/') {
        // A native path: the root that holds it, or a "Local" root for "/".
        int rc = folders->FindByFullPath(text, true, false, created, folderId, nullptr);
        // No root holds the path, so a local root at "/" is added and the search is repeated once.
        // Later assets then find that root at the first try.
        if (rc == kDbNotFound) {
          CDBFolderRootRec top;
          top.name = "/";
          top.systemPath = "/";
          top.rootType = kRootTypeLocal;
          top.catalogRootPath = std::string(kRootTypeLocal) + "\\";
          std::int64_t rootFolder = 0;
          rc = roots->AddRecordWithRootFolder(folders, &top, &rootFolder);
          if (rc != kDbOk) return rc;
          rc = folders->FindByFullPath(text, true, false, created, folderId, nullptr);
        }
        // A path that is not found or not valid does not end the import; if the folder ID is still
        // 0, only the assets of that folder are left out.
        if (rc != kDbOk && rc != kDbNotFound && rc != kDbInvalidArg) return rc;
      } else {
        // "CARD\Trip\" splits into the root name "CARD" and the stored path "\Trip\". A text
        // without a backslash, an empty one included, names no folder.
        const std::size_t slash = text.find('\\');
        const std::string rootName = text.substr(0, slash);
        auto root = rootIds.find(rootName);
        if (root != rootIds.end() && slash != std::string::npos &&
            OneNameEach(text.substr(slash))) {
          const int rc = folders->FindByPath(root->second, text.substr(slash), true, false, created,
                                             folderId, nullptr);
          if (rc != kDbOk && rc != kDbNotFound) return rc;
        }
      }
      known = folderOf.emplace(text, folderId).first;
    }
    const std::int64_t folderId = known->second;
    // An asset whose folder has no place here is left out, its keywords with it.
    if (folderId == 0 || folders->IsExcluded(folderId)) continue;

    CDBAssetRec rec;
    std::int64_t existing = 0;
    int rc = FindByName(folderId, name, existing);
    if (rc == kDbOk) {
      rc = GetRecord(existing, asset_column::kAllColumns, nullptr, rec, true);
      if (rc != kDbOk) return rc;
      // Starts with no column marked for writing, so an existing asset keeps its file type, its
      // image type and whatever the file does not give.
      rec.columnMask = 0;
    } else if (rc == kDbNotFound) {
      rec.name = name;
      rec.folderId = folderId;
      CDBFileTypeRec type;
      if (!fileType.empty() && fileTypes->FindByName(fileType, type) == kDbOk) {
        rec.fileTypeId = type.id;
      } else {
        // The type of the name's extension, as a scan would give it.
        rec.fileTypeId = kUnknownFileType;
        const std::string ext = Extension(name);
        foundation::CollectionClass<CDBFileTypeRec> matches;
        // An extension claimed by several types takes the first in the list; one that nobody
        // claims stays with the unknown type set above.
        if (!ext.empty() && fileTypes->GetRecordList(ext, matches) == kDbOk)
          if (const CDBFileTypeRec* first = matches.GetFirst()) rec.fileTypeId = first->id;
      }
      if (imageType.empty()) {
        // No image type in the file means that the name decides. A key that is given but unknown
        // here ends as 0 instead, without a guess from the name.
        if (const int r = GetImageTypeItem(name, rec.imageType); r != kDbOk) return r;
      } else if (items->FindByKey(imageTypeList.id, imageType, rec.imageType) != kDbOk) {
        rec.imageType = 0;
      }
      // A new row needs its folder, name and types written too; the columns common to both cases
      // are added to the mask below.
      rec.columnMask = asset_column::kFolder | asset_column::kName | asset_column::kFileType |
                       asset_column::kImageType;
    } else {
      return rc;
    }
    namespace c = asset_column;
    rec.sortOrder = e.SortOrder;
    rec.crc = e.CRC;
    rec.rating = e.Rating;
    // These three are written for new and existing assets alike, so an import replaces a rating
    // already set here.
    rec.columnMask |= c::kSortOrder | c::kCrc | c::kRating;
    // A date that cannot be parsed leaves its column out of the mask and does not stop the asset.
    if (e.DBDate && rec.zavDate.Parse(*e.DBDate)) rec.columnMask |= c::kZavDate;
    if (e.Caption) rec.caption = *e.Caption, rec.columnMask |= c::kCaption;
    if (e.Author) rec.author = *e.Author, rec.columnMask |= c::kAuthor;
    if (e.Notes) rec.notes = *e.Notes, rec.columnMask |= c::kNotes;
    CDBIDVector words;
    for (const auto& keyword : e.AssetKeywordList()) {
      const std::string w = keyword->Value.value_or(std::string());
      std::int64_t item = 0;
      // Keywords are resolved before the asset is written, so a new word joins the keyword list
      // even if the asset itself then fails.
      int r = items->FindByValue(keywordList.id, w, item);
      if (r == kDbNotFound) {
        CDBLookupListItemRec add;
        add.lookupListId = keywordList.id;
        add.value = w;
        r = items->AddRecord(true, add);
        item = add.id;
      }
      if (r != kDbOk) return r;
      words.Add(item);
    }
    // A failed write leaves this asset out; the import goes on with the next.
    const int written = existing != 0 ? EditRecord(rec) : AddRecord(rec);
    if (written != kDbOk) continue;
    // An element with keywords replaces the asset's whole set; one without any leaves the present
    // keywords alone.
    if (!e.AssetKeywordList().empty()) {
      const int r = values->DeleteByAssetAndField(rec.id, keywordField);
      if (r != kDbOk) return r;
      if (const int r2 = values->ReplaceItems(rec.id, keywordField, words); r2 != kDbOk) return r2;
    }
    if (!e.AssetCategoryList().empty()) {
      // The old links go first, so the file's categories replace them rather than add to them.
      // kDbNotFound only means that the asset had none.
      const int r = links->DeleteByAsset(rec.id);
      if (r != kDbOk && r != kDbNotFound) return r;
      for (const auto& category : e.AssetCategoryList()) {
        const std::string path = category->Value.value_or(std::string());
        bool created = false;
        std::int64_t categoryId = 0;
        // Missing categories along the path are made. Unlike a failed asset write, an error here
        // ends the whole import.
        if (const int r2 = categories->FindOrCreateByPath(path, true, 0, created, categoryId);
            r2 != kDbOk)
          return r2;
        if (const int r3 = links->AddAssetsToCategory(categoryId, &rec.id, 1); r3 != kDbOk)
          return r3;
      }
    }
  }
  return kDbOk;
}

}  // namespace catalog
