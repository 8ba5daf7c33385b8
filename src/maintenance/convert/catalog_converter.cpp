/*
 * Walks an old catalog store and writes what it holds into the open catalog through the catalog's
 * services. Run converts the volumes of both groups, ConvertPhotoDisc one removable volume; both
 * open the store, count its entries for the percentages when there is a queue, prepare the
 * keywords value and then convert. A Place goes down the walk and tells each step which root,
 * folder and old path it writes to, while result codes come back up and end the run unless a step
 * tolerates them. The count and the conversion share visited_, so it has to be emptied between
 * them. The caches of file types, image types, keywords and made folders spare repeated service
 * calls.
 */
#include "maintenance/convert/catalog_converter.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "catalog/services/asset_interface.h"
#include "catalog/services/field_set_interface.h"
#include "catalog/services/file_type_interface.h"
#include "catalog/services/folder_interface.h"
#include "catalog/services/lookup_list_interface.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/temp_tables.h"
#include "foundation/util/code_page.h"
#include "platform/datetime.h"
#include "platform/utf8.h"
#include "resources/strings.h"

namespace maintenance::convert {
namespace {

using catalog::kDbEngineError;
using catalog::kDbExists;
using catalog::kDbInvalidArg;
using catalog::kDbNoCatalog;
using catalog::kDbNotOpen;
using catalog::kDbOk;

// Written straight into an asset's file type, with no look-up, so the catalog must hold its folder
// type and its type for names without a dot under these IDs.
constexpr std::int64_t kFolderFileType = 1;
constexpr std::int64_t kNoExtensionFileType = 2;

std::string Text(const std::string& oldBytes) {
  // The old code page keeps the ASCII range as it is: most names and every empty text need
  // no conversion.
  if (std::all_of(oldBytes.begin(), oldBytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return oldBytes;
  return foundation::ToUtf8From(oldBytes, kOldCatalogCodePage);
}

// Only ASCII letters change. Bytes of multi-byte UTF-8 characters stay whole, but accented letters
// keep their case, so keys that differ in such a letter remain different keys.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Both bits must be set; a test for a non-zero result would also take a node that has just one of
// them.
bool IsVolume(const DdfNode& node) {
  return (node.flags & (kDdfNodeInUse | kDdfNodeContainer)) == (kDdfNodeInUse | kDdfNodeContainer);
}

// A volume's root path without its last backslash and what follows ("C:\" gives "C:").
std::string WithoutLastPart(const std::string& path) {
  const size_t last = path.rfind('\\');
  return last == std::string::npos ? path : path.substr(0, last);
}

// Names the old system could not have given a file: empty, or a drive or stream name.
bool UsableName(const std::string& name) {
  // The search starts at the second character: "C:" and "a:b" are refused, while a colon in first
  // place is not looked at.
  return !name.empty() && name.find(':', 1) == std::string::npos;
}

// Whether `extension` is one of the items of an extension list ("JPG;JPEG" and the like).
bool ListsExtension(const std::string& list, const std::string& extension) {
  // `extension` must be upper-case already, as only the list is raised here. For "*.jpg;.jpeg" and
  // "JPEG" the items become "JPG" and then "JPEG", which matches. Whole items are compared, so
  // "JP" finds nothing in that list.
  size_t start = 0;
  const std::string upper = Upper(list);
  while (start <= upper.size()) {
    size_t end = upper.find_first_of(";, ", start);
    if (end == std::string::npos) end = upper.size();
    std::string item = upper.substr(start, end - start);
    if (!item.empty() && item.front() == '*') item.erase(0, 1);
    if (!item.empty() && item.front() == '.') item.erase(0, 1);
    if (item == extension) return true;
    start = end + 1;
  }
  return false;
}

// When the shift to local time fails, the time is kept as stored rather than lost.
catalog::DBDateTime FileTimeOf(uint64_t value, bool toLocal) {
  FILETIME ft = FILETIME::From(value);
  if (toLocal) {
    FILETIME local;
    if (platform::FileTimeToLocalFileTime(&ft, &local)) ft = local;
  }
  return catalog::DBDateTime(ft);
}

}  // namespace

// The indexes are the places the request's maker filled. Without a record all IDs stay 0, which
// the methods below take as "not given": no keywords, no image types, no field sets for new file
// types.
ConversionParams ConversionParams::From(const catalog::CDBConvertParamsRec* record) {
  ConversionParams p;
  if (!record) return p;
  p.keywordsField = record->fieldIds[12];
  p.keywordList = record->fieldIds[15];
  p.imageTypeList = record->fieldIds[16];
  p.categoryRoot = record->fieldIds[17];
  p.fieldSetDefinition1 = record->fieldIds[18];
  p.fieldSetDefinition2 = record->fieldIds[19];
  return p;
}

// No queue counts as success, so callers need not test for one.
bool PostConversionMessage(catalog::QueryResultQueue* queue, const std::string& text, int status,
                           int percent) {
  if (!queue) return true;
  std::unique_ptr<catalog::QueryTextsRecord> record;
  if (queue->DataType() == catalog::kQueueDataTexts) {
    record = std::make_unique<catalog::QueryTextsRecord>();
    record->text = text;
  }
  // The queue owns the record only once it has accepted it. After a refusal the unique_ptr still
  // holds the record and frees it, so release must come after this test.
  if (queue->Insert(record.get(), status, percent) == 0) return false;
  record.release();
  return true;
}

CatalogConverter::CatalogConverter(const catalog::ConversionJobArgs& args)
    : args_(args), params_(ConversionParams::From(args.params)) {
  // Both value sets must exist before PrepareFieldSets passes them to InitFields; they then live
  // as long as the converter and move in and out of the reused records.
  fileAsset_.fieldValues = std::make_unique<catalog::FieldValueSet>();
  folderAsset_.fieldValues = std::make_unique<catalog::FieldValueSet>();
}

CatalogConverter::CatalogConverter(const catalog::ConversionJobArgs& args,
                                   catalog::CDBAssetPathTempTable* registry)
    : CatalogConverter(args) {
  registry_ = registry;
  firstStage_ = true;
}

CatalogConverter::~CatalogConverter() {
  Close();
}

// A null folder or asset service does not make this fail. The callers test both pointers
// afterwards and turn a missing one into kDbNotOpen.
int CatalogConverter::Open() {
  if (store_.Open(args_.sourcePath) != 0) return kDbNoCatalog;
  // A store whose nodes loop is damaged: refused before anything is written, rather than
  // converted in part.
  if (store_.CheckTree() != 0) {
    // Callers close only after a successful Open, so a store refused here has to be closed here.
    store_.Close();
    return catalog::kDbDamaged;
  }
  folders_ = args_.core ? args_.core->GetFolderInterface() : nullptr;
  assets_ = args_.core ? args_.core->GetAssetInterface() : nullptr;
  // A folder listed here is taken as fully known by HasAsset, so entries of an earlier run must
  // not survive into this one.
  madeFolders_.clear();
  return kDbOk;
}

// May be called repeatedly: Run closes the store at its end and the destructor calls this again.
int CatalogConverter::Close() {
  if (store_.IsOpen()) store_.Close();
  return kDbOk;
}

void CatalogConverter::PrepareFieldSets() {
  // Without a keywords field (or one the catalog lacks) the files simply get no keywords.
  if (params_.keywordsField == 0) return;
  // Puts the keywords value into each set; SetKeywords later looks it up there and does nothing
  // when it is absent.
  assets_->InitFields(fileAsset_.fieldValues.get(), &params_.keywordsField, 1);
  assets_->InitFields(folderAsset_.fieldValues.get(), &params_.keywordsField, 1);
}

int CatalogConverter::Run() {
  int rc = Open();
  const bool opened = rc == kDbOk;
  if (opened && (!folders_ || !assets_)) rc = kDbNotOpen;
  visited_.clear();
  if (rc == kDbOk && args_.queue) {
    // The total serves only the percentages, so without a queue the store is spared this extra
    // walk.
    for (int type : {kDdfLocalGroup, kDdfRemoteGroup})
      if (const DdfNode* group = store_.GetRootNode(type)) Count(store_.GetNode(group->firstChild));
    PostConversionMessage(args_.queue, resources::LoadString(kTextConvertingCatalog), 0, 0);
  }
  // Count has marked the nodes it reached. Left in place, those marks would make ConvertFolder
  // stop at the first node of a chain, and no folder would be converted.
  visited_.clear();
  if (rc == kDbOk) {
    PrepareFieldSets();
    rc = ConvertGroup(kDdfLocalGroup);
  }
  if (rc == kDbOk) rc = ConvertGroup(kDdfRemoteGroup);
  // Reached after a failed Open too, so that a waiting queue still learns how the job ended.
  PostFinal(rc);
  if (opened) Close();
  return rc;
}

int CatalogConverter::ConvertPhotoDisc(const std::string& discId, const std::string& discName) {
  photoDisc_ = true;
  // The first seven characters, never half a character of a name in another script.
  const std::string key = std::string(platform::utf8::Left(discName, 7)) + " 0000-0000";
  int rc = Open();
  const bool opened = rc == kDbOk;
  if (opened && (!folders_ || !assets_)) rc = kDbNotOpen;
  const DdfNode* volume = nullptr;
  if (rc == kDbOk) {
    // The label is searched in the store's own code page. A disc named "Landscapes" is looked up
    // as "Landsca 0000-0000".
    volume = store_.FindRemovableByLabel(foundation::FromUtf8To(key, kOldCatalogCodePage));
    if (!volume) rc = kDbEngineError;
  }
  visited_.clear();
  if (rc == kDbOk && args_.queue) {
    Count(volume);
    args_.queue->Insert(nullptr, 0, 0);
  }
  Place disc;
  if (rc == kDbOk) {
    catalog::CDBFolderRootRec root;
    root.discId = discId;
    root.name = discName;
    root.systemPath = discName;
    root.rootType = "PhotoDisc";
    root.catalogRootPath = "PhotoDisc\\" + discName;
    // Any result but kDbOk ends the job here, an existing root included; ConvertGroup is more
    // lenient with its later volumes.
    rc = folders_->AddFolderRoot(&root, &disc.folderId);
    disc.rootId = root.id;
    disc.path = discName;
    // The subscript is there for its side effect: it enters the new folder with an empty set of
    // names, so HasAsset can answer for it from memory.
    if (rc == kDbOk) madeFolders_[disc.folderId];
  }
  if (rc == kDbOk) {
    PrepareFieldSets();
    // Only the volume's own list is read and its child nodes are not followed. Subfolders arise
    // here only from backslashes in the file names.
    rc = ConvertFiles(*volume, disc);
  }
  if (args_.queue) {
    const int percent = total_ > 0 ? static_cast<int>(done_ * 100 / total_) : 0;
    args_.queue->Insert(nullptr, rc == kDbOk ? catalog::kQueryStatusDone : rc,
                        rc == kDbOk ? 100 : percent);
  }
  if (opened) Close();
  return rc;
}

void CatalogConverter::Count(const DdfNode* first) {
  // An explicit stack instead of recursion: a damaged store may nest without end, and the
  // visited set ends every loop.
  std::vector<const DdfNode*> open{first};
  while (!open.empty()) {
    const DdfNode* node = open.back();
    open.pop_back();
    for (; node; node = store_.GetNode(node->nextSibling)) {
      // The rest of a chain behind a node already met was walked from that node, so the chain can
      // be left here.
      if (!visited_.insert(node->index).second) break;
      // One step for the node and one per file entry, to match the Progress calls for a volume
      // root, a folder asset and a file. Entries that are left out take no step.
      total_ += 1;
      if (DdfFolderFiles* files = store_.GetFolderFiles(node))
        total_ += static_cast<std::int64_t>(files->Count());
      if (const DdfNode* child = store_.GetNode(node->firstChild)) open.push_back(child);
    }
  }
}

void CatalogConverter::Progress() {
  if (!args_.queue) return;
  ++done_;
  const std::int64_t scale = firstStage_ ? 50 : 100;
  // Folders made from backslashes in file names can take steps that were never counted, so done_
  // may pass total_ and is capped. With 30 of 120 steps done this gives 25, or 12 in the first
  // stage, whose scale ends at 50.
  const int percent = total_ > 0 ? static_cast<int>(std::min(done_, total_) * scale / total_) : 0;
  args_.queue->Insert(nullptr, 0, percent);
}

void CatalogConverter::PostFinal(int code) {
  // As the first stage of the previous catalog's reader the job's end is the reader's to
  // post, whatever it was: the reader's queue gets one final message.
  if (!args_.queue || firstStage_) return;
  if (code == kDbOk) {
    std::string text;
    if (damaged_ > 0) {
      char line[256];
      // The string resource is itself the format and may hold no placeholder but one for an int. A
      // text longer than 255 bytes is cut.
      std::snprintf(line, sizeof line, resources::LoadString(kTextDamagedEntries).c_str(),
                    damaged_);
      text = line;
    }
    // With a line collector the final message goes through it; otherwise it is posted directly,
    // with an empty text when no entry was damaged.
    if (args_.lines)
      args_.lines->PostDone(args_.queue, text);
    else
      PostConversionMessage(args_.queue, text, catalog::kQueryStatusDone, 100);
    return;
  }
  // A failure reports the percentage reached so far. The scale is always 100 here, as the first
  // stage has returned above.
  const int percent = total_ > 0 ? static_cast<int>(std::min(done_, total_) * 100 / total_) : 0;
  args_.queue->Insert(nullptr, code, percent);
}

int CatalogConverter::ConvertGroup(int type) {
  const DdfNode* group = store_.GetRootNode(type);
  if (!group) return kDbOk;  // a group the store lacks is an empty one
  // Outlives the loop's single pass: a sibling that is not a volume goes into the volume met last
  // before it. Until a volume has been added the folder ID is 0 and such nodes are skipped.
  Place volume;
  bool first = true;
  // A sibling chain visits each node once at most: a longer walk is a loop of a damaged
  // store, and ends here.
  size_t steps = static_cast<size_t>(store_.NodeCount());
  for (const DdfNode* node = store_.GetNode(group->firstChild); node && steps-- > 0;
       node = store_.GetNode(node->nextSibling), first = false) {
    if (IsVolume(*node)) {
      Place added;
      const int rc = AddVolumeRoot(*node, &added);
      // An existing root is tolerated for later nodes, but ends the run when it belongs to the
      // group's first node.
      if (rc != kDbOk && (first || rc != kDbExists)) return rc;
      // A root of that name exists already: the service gives no IDs, so what this volume
      // holds has nowhere to go and is left out.
      volume = added;
    }
    if (volume.folderId <= 0) continue;
    // Child folders come before the volume's own files, for the reason given in ConvertFolder.
    if (const DdfNode* child = store_.GetNode(node->firstChild)) {
      const int rc = ConvertFolder(child, volume, 1);
      if (rc != kDbOk) return rc;
    }
    // The volume's own list is read once, also when a later sibling shares its node.
    if (!visited_.insert(node->index).second) continue;
    const int rc = ConvertFiles(*node, volume);
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

int CatalogConverter::AddVolumeRoot(const DdfNode& volume, Place* place) {
  catalog::CDBFolderRootRec root;
  char serial[16];
  // Eight hex digits with leading zeros: 0x1A2B3C becomes "001A2B3C".
  std::snprintf(serial, sizeof serial, "%08X", volume.serial);
  root.discId = serial;
  switch (volume.type) {
    case kDdfNetworkVolume:
      root.rootType = "Remote";
      root.name = "\\\\" + Text(volume.name);
      break;
    case kDdfLocalVolume:
    case kDdfRemovableVolume:
      root.rootType = volume.type == kDdfLocalVolume ? "Local" : "Removable";
      root.name = Text(WithoutLastPart(volume.rootPath));
      break;
    default:
      // A volume of another type keeps an empty name and system path; its own name appears only in
      // the catalog root path.
      root.rootType = "Local";
      break;
  }
  root.systemPath = root.name;
  root.catalogRootPath = root.rootType + "\\" + Text(volume.name);
  std::int64_t rootFolder = 0;
  const int rc = folders_->AddFolderRoot(&root, &rootFolder);
  if (rc == kDbOk) {
    place->rootId = root.id;
    place->folderId = rootFolder;
    madeFolders_[rootFolder];
  }
  // An existing root counts as a step too, since Count included its node. Its IDs stay 0, which is
  // how the caller knows to leave its contents out.
  if (rc == kDbOk || rc == kDbExists) {
    place->path = root.name;
    Progress();
  }
  return rc;
}

int CatalogConverter::ConvertFolder(const DdfNode* node, const Place& parent, int depth) {
  // Too deep a level is left out without an error, so the rest of the store is still converted.
  // The limit also bounds the recursion, which goes one call deeper per level.
  if (depth > kMaxFolderDepth) return kDbOk;
  // Each node of the chain gets its folder before any of them is entered, and the last one
  // is entered first: the order in which the old catalog's converter met them, which
  // decides which of two equal names below one folder wins. The chain is walked here, not
  // by recursion, so a long chain of siblings needs no stack.
  struct Added {
    const DdfNode* node;
    Place place;
  };
  std::vector<Added> chain;
  for (; node; node = store_.GetNode(node->nextSibling)) {
    if (!visited_.insert(node->index).second) break;
    if (!store_.GetFolderFiles(node)) break;  // this node and its later siblings are left out
    Place place;
    const int rc = AddFolderForNode(*node, parent, &place);
    // Only folders really added enter the chain. One that exists already or has no usable parent
    // is left out with everything below it, while its siblings go on; other failures end the run.
    if (rc == kDbOk) {
      chain.push_back({node, place});
    } else if (rc != kDbExists && rc != kDbInvalidArg) {
      return rc;
    }
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // Subfolders go before the node's files because adding them notes their names in this folder.
    // The folder's entry in the file list then meets HasAsset in ConvertFile and is not added a
    // second time as a file.
    if (const DdfNode* child = store_.GetNode(it->node->firstChild)) {
      const int rc = ConvertFolder(child, it->place, depth + 1);
      if (rc != kDbOk) return rc;
    }
    const int rc = ConvertFiles(*it->node, it->place);
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

int CatalogConverter::AddFolderForNode(const DdfNode& node, const Place& parent, Place* place) {
  const DdfNode* parentNode = store_.GetNode(node.parent);
  DdfFolderFiles* parentFiles = parentNode ? store_.GetFolderFiles(parentNode) : nullptr;
  if (!parentFiles) return kDbInvalidArg;
  // A slot no longer in use holds no folder: nothing below it has a place to go.
  if (!(node.flags & kDdfNodeInUse)) return kDbInvalidArg;
  catalog::CDBFolderRec folder;
  folder.rootId = parent.rootId;
  folder.name = Text(node.name);
  const int rc = folders_->AddFolder(parent.folderId, &folder);
  if (rc != kDbOk) return rc;
  madeFolders_[folder.id];
  place->rootId = parent.rootId;
  place->folderId = folder.id;
  place->path = parent.path + "\\" + folder.name;
  // The folder's own entry in its parent's list carries its texts and date.
  DdfFileRecord entry;
  // Looked up by the name in the store's own bytes, not by the converted one. The record starts
  // out with its defaults, and the call's result is not used.
  parentFiles->GetFileInfo(node.name, &entry);
  // Both halves of the time must be non-zero: 0x01BF000000000000 has an empty low half and counts
  // as no date.
  const bool dated = (entry.fileTime & 0xFFFFFFFFu) != 0 && (entry.fileTime >> 32) != 0;
  return AddFolderAsset(entry, folder.name, parent.folderId, dated);
}

int CatalogConverter::AddFolderAsset(const DdfFileRecord& entry, const std::string& name,
                                     std::int64_t parentFolder, bool dated) {
  // The folder itself stays in the catalog; it merely gets no asset.
  if (!UsableName(name)) return kDbOk;
  catalog::CDBAssetRec& a = folderAsset_;
  // The value set is taken out before the record is reset and put back afterwards. The reset
  // clears what the previous folder left, but would also destroy the set that SetKeywords needs
  // below.
  std::unique_ptr<catalog::FieldValueSet> values = std::move(a.fieldValues);
  a = catalog::CDBAssetRec();
  a.fieldValues = std::move(values);
  a.folderId = parentFolder;
  a.fileTypeId = kFolderFileType;
  a.name = name;
  a.caption = Text(entry.caption);
  a.notes = Text(entry.notes);
  a.author = Text(entry.author);
  // Folder dates are never shifted to local time, in the first stage either.
  if (dated) a.zavDate = FileTimeOf(entry.fileTime, false);

  int rc = SetKeywords(Text(entry.keywords), *a.fieldValues);
  if (rc == kDbOk) rc = assets_->AddAsset(&a);
  if (rc == kDbOk) NoteAdded(parentFolder, name);
  // On a photo disc these assets stand for folders made from file names, which are not counted as
  // steps.
  if (!photoDisc_) Progress();
  return rc;
}

// For a folder made in this run the noted names are the whole answer, compared byte for byte. For
// a folder that was there before, the catalog is asked.
bool CatalogConverter::HasAsset(std::int64_t folderId, const std::string& name) {
  const auto made = madeFolders_.find(folderId);
  if (made != madeFolders_.end()) return made->second.count(name) != 0;
  return assets_->AssetExists(folderId, name);
}

// A folder this run did not make must not get an entry here, or HasAsset would take the few noted
// names for its full contents and miss older assets.
void CatalogConverter::NoteAdded(std::int64_t folderId, const std::string& name) {
  if (auto made = madeFolders_.find(folderId); made != madeFolders_.end())
    made->second.insert(name);
}

int CatalogConverter::ConvertFiles(const DdfNode& node, const Place& folder) {
  DdfFolderFiles* files = store_.GetFolderFiles(&node);
  if (!files) return kDbOk;
  damaged_ += files->DamagedEntries();
  // The list keeps the position itself, so nothing called from this loop may start another walk
  // over the same list.
  for (const DdfFileRecord* f = files->First(); f; f = files->Next()) {
    const int rc = ConvertFile(*f, folder);
    if (rc != kDbOk) return rc;
  }
  return kDbOk;
}

int CatalogConverter::ConvertFile(const DdfFileRecord& file, const Place& folder) {
  // The name is made UTF-8 before it is split: a second byte of the old code page may be a
  // backslash.
  const std::string name = Text(file.name);
  if (!UsableName(name)) return kDbOk;
  std::int64_t folderId = folder.folderId;
  std::string last = name;
  // Leading parts of the name become folders: "Trip\Day1\a.jpg" goes through Trip and Day1 and
  // leaves "a.jpg". Empty parts from a leading or doubled backslash are passed over.
  for (size_t slash = last.find('\\'); slash != std::string::npos; slash = last.find('\\')) {
    const std::string part = last.substr(0, slash);
    last.erase(0, slash + 1);
    if (part.empty()) continue;
    bool created = false;
    std::int64_t sub = 0;
    int rc = folders_->GetFolderID(folder.rootId, folderId, part, true, false, &created, &sub);
    if (rc != kDbOk) return rc;
    if (created) {
      madeFolders_[sub];
      // folderId is still the level above, where the new folder's asset belongs; it moves down to
      // `sub` only afterwards.
      rc = AddFolderAsset(DdfFileRecord(), part, folderId, false);
      if (rc != kDbOk) return rc;
    }
    folderId = sub;
  }
  // Checked again because the name may have ended in a backslash and left nothing. Of two equal
  // names in one folder the first one wins, and the second is dropped without an error.
  if (!UsableName(last) || HasAsset(folderId, last)) return kDbOk;
  const size_t dot = last.rfind('.');
  // A name ending in a dot is left out. npos cannot equal size() - 1 here, since that would take
  // an empty name, which has been refused above.
  if (dot == last.size() - 1) return kDbOk;
  std::int64_t fileType = kNoExtensionFileType;
  if (dot != std::string::npos) {
    const std::string extension = Upper(last.substr(dot + 1));
    const int rc = GetFileTypeId(extension, &fileType);
    if (rc != kDbOk) return rc;
    // The old version's albums: the caller turns them into categories afterwards.
    if (extension == "AIS" && args_.lines && args_.lines->List())
      args_.lines->List()->push_back(folder.path + "\\" + last);
  }
  catalog::CDBAssetRec& a = fileAsset_;
  std::unique_ptr<catalog::FieldValueSet> values = std::move(a.fieldValues);
  a = catalog::CDBAssetRec();
  a.fieldValues = std::move(values);
  a.folderId = folderId;
  a.name = last;
  a.fileTypeId = fileType;
  a.sortOrder = (file.flags & 4) ? file.sortOrder : 0;
  a.imageType = file.imageType <= 2 ? 0 : GetImageTypeId(file.imageType);
  a.size = static_cast<double>(file.size);
  a.width = file.width;
  a.height = file.height;
  a.bpp = file.bitsPerPixel;
  a.numPages = file.pages;
  a.caption = Text(file.caption);
  a.notes = Text(file.notes);
  a.author = Text(file.author);
  a.attrs = (file.flags & 2) ? static_cast<std::int32_t>(file.attributes) : 0;
  // Only the first stage wants local time; otherwise the stored value is used as it is.
  if (file.fileTime != 0) a.zavDate = FileTimeOf(file.fileTime, firstStage_);
  int rc = SetKeywords(Text(file.keywords), *a.fieldValues);
  if (rc != kDbOk) return rc;
  rc = assets_->AddAsset(&a);
  if (rc == kDbOk) NoteAdded(folderId, last);
  Progress();
  // Must follow AddAsset, which gives the record its ID.
  if (rc == kDbOk && registry_) registry_->AddRecord(a.id, Upper(folder.path + "\\" + last));
  return rc;
}

int CatalogConverter::GetFileTypeId(const std::string& extension, std::int64_t* id) {
  // A cached 0 comes from a failed attempt and is not trusted, so the look-up is made again.
  const auto cached = fileTypes_.find(extension);
  if (cached != fileTypes_.end() && cached->second != 0) {
    *id = cached->second;
    return kDbOk;
  }
  catalog::CDBFileTypeInterface* types = args_.core->GetFileTypeInterface();
  catalog::CDBFieldSetInterface* fieldSets = args_.core->GetFieldSetInterface();
  if (!types || !fieldSets) return kDbNotOpen;
  foundation::CollectionClass<catalog::CDBFileTypeRec> list;
  int rc = types->GetFileTypeList(&list, extension);
  std::int64_t found = 0;
  // The service matches the text anywhere in a type's list; only a type that lists the
  // extension itself is its type.
  for (const auto* t = list.GetFirst(); rc == kDbOk && t && found == 0; t = list.GetNext())
    if (ListsExtension(t->extensions, extension)) found = t->id;
  // No type lists the extension, so one is made: "TIF" gives a type named "TIF Files" that lists
  // "TIF".
  if (rc == kDbOk && found == 0) {
    catalog::CDBFileTypeRec added;
    added.name = extension + " Files";
    added.extensions = extension;
    rc = types->AddFileType(&added);
    if (rc == kDbOk) found = added.id;
    // The new type gets the request's field sets. An ID of 0 means none was given, and after a
    // failure the remaining ones are passed over.
    for (std::int64_t defn : {params_.fieldSetDefinition1, params_.fieldSetDefinition2}) {
      if (rc != kDbOk || defn == 0) continue;
      std::int64_t join = 0;
      rc = fieldSets->AddFieldSetDefnToFileType(defn, found, &join);
    }
  }
  fileTypes_[extension] = found;
  *id = found;
  return rc;
}

// A missing list or a failed look-up is no error for the conversion: the asset just gets image
// type 0.
std::int64_t CatalogConverter::GetImageTypeId(int code) {
  const auto cached = imageTypes_.find(code);
  if (cached != imageTypes_.end()) return cached->second;
  catalog::CDBLookupListInterface* lists = args_.core->GetLookupListInterface();
  std::int64_t item = 0;
  if (!lists || params_.imageTypeList == 0 ||
      lists->GetLookupListItemIDByKey(params_.imageTypeList, std::to_string(code), &item) != kDbOk)
    return 0;
  // Misses are not remembered, so a code without an item is asked for again with the next file.
  if (item != 0) imageTypes_[code] = item;
  return item;
}

int CatalogConverter::LoadKeywords() {
  // Set before the load, so a failed load is not repeated; SetKeywords hands the failure up
  // instead.
  keywordsLoaded_ = true;
  catalog::CDBLookupListInterface* lists = args_.core->GetLookupListInterface();
  if (!lists) return kDbNotOpen;
  foundation::CollectionClass<catalog::CDBLookupListItemRec> items;
  const int rc = lists->GetLookupListItemList(params_.keywordList, &items);
  if (rc != kDbOk) return rc;
  // emplace keeps the first of several items whose values differ only in ASCII case.
  for (const auto* i = items.GetFirst(); i; i = items.GetNext())
    keywords_.emplace(Upper(i->value), i->id);
  return kDbOk;
}

int CatalogConverter::SetKeywords(const std::string& text, catalog::FieldValueSet& values) {
  auto* value = dynamic_cast<catalog::FieldValueIDList*>(values.Lookup(params_.keywordsField));
  if (!value || params_.keywordsField == 0) return kDbOk;
  catalog::CDBIDVector ids;
  std::set<std::int64_t> listed;
  size_t start = 0;
  while (start < text.size()) {
    // Without a further separator find_first_of gives npos, which min turns into the text's end.
    // "sun  beach" yields "sun", an empty word that is skipped, and "beach".
    const size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    // Semicolons and commas do not split words here: "beach,sea" becomes the single keyword
    // "beach_sea".
    for (char& c : word)
      if (c == ';' || c == ',') c = '_';
    // Loaded with the first real word, so a catalog whose files carry no keywords never reads the
    // list.
    if (!keywordsLoaded_) {
      if (const int rc = LoadKeywords(); rc != kDbOk) return rc;
    }
    std::int64_t id = 0;
    const std::string key = Upper(word);
    if (const auto known = keywords_.find(key); known != keywords_.end()) {
      id = known->second;
    } else {
      catalog::CDBLookupListItemRec item;
      item.lookupListId = params_.keywordList;
      item.value = word;
      item.key = word;
      catalog::CDBLookupListInterface* lists = args_.core->GetLookupListInterface();
      const int rc = lists ? lists->AddLookupListItem(&item) : kDbNotOpen;
      if (rc != kDbOk) return rc;
      id = item.id;
      // Remembering the new item lets later files with the same word reuse it instead of adding a
      // second one.
      keywords_.emplace(key, id);
    }
    // "Sun sun SUN" leads to one item three times, and its ID is listed once.
    if (listed.insert(id).second) ids.Add(id);
  }
  // Set even when the list is empty: the value object is reused, and the previous asset's keywords
  // would otherwise stay on this one.
  value->SetValue(ids);
  return kDbOk;
}

}  // namespace maintenance::convert
