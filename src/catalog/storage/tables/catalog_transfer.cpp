// Whole catalogs leaving and entering: the export of every table into a folder, the
// backup copy of the record tables, and the import of another catalog table by table, in
// orders that let every table find the remaps of the tables it refers to.
#include <errno.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/exchange_xml.h"
#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/config_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "catalog/storage/xml_grammar.h"
#include "resources/strings.h"
#include "xbase/context.h"

namespace catalog {
namespace {

using S = TableSlot;

// The steps of a whole-catalog export or backup besides its thumbnail tables.
constexpr int kCatalogSteps = 34;
// The steps of an import besides its thumbnail tables.
constexpr int kImportSteps = 26;

// Memo compression asked of the engine while a copy is made; put back on every path.
class MemoCompression {
 public:
  // Reads the old setting before overwriting it, so the destructor gives back exactly what was
  // there, on early returns too. With a null context neither of the two touches anything.
  explicit MemoCompression(xbase::Context* ctx) : ctx_(ctx) {
    if (ctx_) {
      saved_ = ctx_->settings.memoCompress;
      ctx_->settings.memoCompress = true;
    }
  }
  ~MemoCompression() {
    if (ctx_) ctx_->settings.memoCompress = saved_;
  }
  MemoCompression(const MemoCompression&) = delete;
  MemoCompression& operator=(const MemoCompression&) = delete;

 private:
  xbase::Context* ctx_;
  bool saved_ = false;
};

// The folder made with every missing parent; `folder` ends in '/'.
int MakeFolder(CDBConnectionCore* core, const std::string& folder) {
  // The error code overloads turn a failure into a result instead of an exception, and a folder
  // that already exists is no error. The is_directory test settles that the path really is a
  // folder; when it says no without an error code, ENOTDIR is reported.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec && std::filesystem::is_directory(folder, ec)) return kDbOk;
  errno = ec ? ec.value() : ENOTDIR;
  return core->ReportSystemError();
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// One table of the catalog exported, whole or empty; a slot without a table is skipped.
int Export(const CDBCatalog& catalog, S slot, const std::string& folder, QueueProgress* progress,
           bool empty = false) {
  // An absent or closed table counts as success, so the copy just goes without it and the caller
  // gets no sign of that.
  CDBTableBase* t = catalog.GetTable(slot);
  if (!t || !t->IsOpen()) return kDbOk;
  return t->ExportTable(folder, nullptr, progress, empty);
}

}  // namespace

// Writes the asset table first and then every open side table. The name goes to the asset table
// alone; the side tables are exported without one. The first failure ends the copy, and nothing
// here removes the files written up to then.
int CDBAssetTable::CopyToFolder(const std::string& folder, const char* name,
                                QueueProgress* progress) {
  if (const int rc = ExportTable(folder, name, progress, false); rc != kDbOk) return rc;
  for (auto& [id, side] : sideTables_)
    if (side->IsOpen())
      if (const int rc = side->ExportTable(folder, nullptr, progress, false); rc != kDbOk)
        return rc;
  return kDbOk;
}

int CDBCatalog::ExportCatalog(const std::string& target, const ExportInfo& info,
                              QueueProgress* progress, const AssetSelection* selection) {
  // A selection without IDs means the same as none: the whole catalog is exported, not an empty
  // one.
  const bool whole = !selection || selection->ids.empty();
  const std::string folder = WithSlash(target);
  // With 3 thumbnail tables the run announces 3 + 34 = 37 steps.
  if (progress) progress->Start(0, 0, int(thumbTables_.size()) + kCatalogSteps, 1);
  if (const int rc = MakeFolder(core_, folder); rc != kDbOk) return rc;
  // Shared by all the steps below through the lambda. After the first failure every later step
  // does nothing, and control still reaches the export info at the end instead of returning from
  // the middle.
  int rc = kDbOk;
  {
    // The block ends the compression before the export info is written. A new table step belongs
    // inside it.
    MemoCompression compress(core_->GetCodeBase());
    auto step = [&](S slot, bool empty = false) {
      if (rc == kDbOk) rc = Export(*this, slot, folder, progress, empty);
    };
    // A selection brings its own folders, roots, thumbnails, links and list values.
    for (S slot : {S::kConfig, S::kCategoryRoot, S::kCategory}) step(slot);
    if (whole)
      for (S slot : {S::kFolderRoot, S::kFolder}) step(slot);
    step(S::kThumbDefn);
    if (whole)
      for (const auto& [id, thumbs] : thumbTables_)
        if (rc == kDbOk && thumbs->IsOpen())
          rc = thumbs->ExportTable(folder, nullptr, progress, false);
    for (S slot : {S::kFileType, S::kAssetType}) step(slot);
    if (whole) step(S::kJoinCategoryAsset);
    // Devices and shares belong to this computer's catalog: the copy gets their tables empty.
    for (S slot : {S::kJoinSyncDeviceAsset, S::kSyncDevice, S::kShareDefinition}) step(slot, true);
    for (S slot : {S::kJoinAssetTypeFileType, S::kFieldSetField, S::kLookupList, S::kLookupListItem,
                   S::kJoinFieldDefn, S::kFieldSetDefn, S::kJoinFieldSetFileType})
      step(slot);
    if (whole) step(S::kLookupValueItem);
    step(S::kFieldSetTable);
    for (S slot : {S::kBackupRoot, S::kBackupUnit, S::kJoinBackupAsset}) step(slot, true);
    if (rc == kDbOk) {
      // The cast relies on the asset slot holding a CDBAssetTable. A null slot stays null through
      // it, so the test after it is enough. The assets come last of the tables, and a closed asset
      // table is passed over without an error.
      auto* assets = static_cast<CDBAssetTable*>(GetTable(S::kAsset));
      if (assets && assets->IsOpen())
        rc = whole ? assets->CopyToFolder(folder, nullptr, progress)
                   : assets->ExportSubset(folder, selection->kind, selection->ids.data(),
                                          int(selection->ids.size()), progress);
    }
  }
  // The special folders travel with the copy whatever became of the tables: an import of a
  // partial copy still moves its roots.
  if (!WriteExportInfo(folder, info) && rc == kDbOk) rc = core_->ReportSystemError();
  // A table error wins over a failure to write the info file: the system error is taken only while
  // rc is still kDbOk.
  return rc;
}

// Differs from ExportCatalog in that the category tables are told which root to leave out, and
// that no step here names the folder roots, folders, thumbnail tables, category links or list
// values. No export info is written.
int CDBCatalog::BackupTables(const std::string& target, int flags, std::int64_t excludedRootId,
                             QueueProgress* progress) {
  const std::string folder = WithSlash(target);
  if (progress) progress->Start(0, 0, int(thumbTables_.size()) + kCatalogSteps, 1);
  if (const int rc = MakeFolder(core_, folder); rc != kDbOk) return rc;
  MemoCompression compress(core_->GetCodeBase());
  int rc = kDbOk;
  auto step = [&](S slot, bool empty = false) {
    if (rc == kDbOk) rc = Export(*this, slot, folder, progress, empty);
  };
  step(S::kConfig);
  for (S slot : {S::kCategoryRoot, S::kCategory}) {
    // The dynamic_cast also gives null for a table that does not implement the transfer interface;
    // such a table is skipped and the backup goes on.
    auto* t = dynamic_cast<CategoryTransfer*>(GetTable(slot));
    if (rc == kDbOk && t)
      rc = t->ExportTableExcludingRoot(folder, flags, excludedRootId, "", progress);
  }
  for (S slot : {S::kThumbDefn, S::kFileType, S::kAssetType}) step(slot);
  for (S slot : {S::kJoinSyncDeviceAsset, S::kSyncDevice, S::kShareDefinition}) step(slot, true);
  for (S slot : {S::kJoinAssetTypeFileType, S::kFieldSetField, S::kLookupList, S::kLookupListItem,
                 S::kJoinFieldDefn, S::kFieldSetDefn, S::kJoinFieldSetFileType, S::kFieldSetTable})
    step(slot);
  for (S slot : {S::kBackupRoot, S::kBackupUnit, S::kJoinBackupAsset}) step(slot, true);
  if (rc == kDbOk) {
    auto* assets = static_cast<CDBAssetTable*>(GetTable(S::kAsset));
    // An open relocation table decides the way: with it ExportRelocated gets the flags and the
    // excluded root, without it the assets are copied whole and neither value reaches them.
    CDBTableBase* relocation = GetTable(S::kRelocation);
    if (assets && assets->IsOpen())
      rc = relocation && relocation->IsOpen()
               ? assets->ExportRelocated(folder, flags, excludedRootId, nullptr, progress)
               : assets->CopyToFolder(folder, nullptr, progress);
  }
  return rc;
}

// Works on a source that is already connected; connecting and disconnecting are up to the caller,
// as in ImportFromCatalogPath. The first failing table ends the import, and the tables merged
// before it are not taken back here.
int CDBCatalog::ImportFromCatalog(CDBConnectionCore* source, int options, int firstStep,
                                  QueueProgress* progress, const ImportPlaces* places) {
  const ImportPlaces none;
  if (!places) places = &none;
  CDBCatalog* from = source ? source->GetCatalog() : nullptr;
  if (!from) return kDbNotOpen;
  // firstStep lets the import go on from steps the caller has already counted. With firstStep 10
  // and 2 thumbnail tables it starts at 10 and the total is 2 + 10 + 26 = 38.
  if (progress)
    progress->Start(firstStep, 0, int(thumbTables_.size()) + firstStep + kImportSteps, 1);
  // The two sides are treated differently: a table this catalog lacks has nowhere to put rows and
  // is skipped, while one the source lacks ends the import with kDbNoTable.
  auto import = [&](CDBTableBase* to, CDBTableBase* of) {
    if (!to || !to->IsOpen()) return kDbOk;
    if (!of || !of->IsOpen()) return kDbNoTable;
    return to->ImportFromTable(of, options, progress);
  };
  // The order matters: tables come before the ones that point to them, for instance asset types
  // and file types before the join between them, and category roots before categories. Moving a
  // slot forward can leave its rows without the new IDs of their targets.
  for (S slot :
       {S::kConfig, S::kThumbDefn, S::kAssetType, S::kFileType, S::kJoinAssetTypeFileType,
        S::kFieldSetDefn, S::kJoinFieldSetFileType, S::kLookupList, S::kLookupListItem,
        S::kFieldSetField, S::kFieldSetTable, S::kJoinFieldDefn, S::kCategoryRoot, S::kCategory})
    if (const int rc = import(GetTable(slot), from->GetTable(slot)); rc != kDbOk) return rc;
  // Roots and folders merge by name; the assets then find their folders through the remaps.
  {
    // Unlike the tables above, all four must be there, or the import stops with kDbNoTable. They
    // are called directly and not through the lambda because they take extra arguments: the
    // replacement root, and the document and desktop folders.
    auto* roots = static_cast<CDBFolderRootTable*>(GetTable(S::kFolderRoot));
    auto* folders = static_cast<CDBFolderTable*>(GetTable(S::kFolder));
    CDBTableBase* theirRoots = from->GetTable(S::kFolderRoot);
    CDBTableBase* theirFolders = from->GetTable(S::kFolder);
    if (!roots || !folders || !theirRoots || !theirFolders) return kDbNoTable;
    if (const int rc = roots->Import(theirRoots, options, places->replacementRoot, progress);
        rc != kDbOk)
      return rc;
    if (const int rc = folders->ImportMerge(theirFolders, options, places->myDocuments,
                                            places->desktop, progress);
        rc != kDbOk)
      return rc;
  }
  if (const int rc = import(GetTable(S::kAsset), from->GetTable(S::kAsset)); rc != kDbOk) return rc;
  // Each thumbnail size from the source's table of the same definition: a size the source
  // does not keep has nothing to give.
  for (const auto& [id, thumbs] : thumbTables_) {
    CDBThumbTable* of = from->GetThumbTable(id);
    if (!of) continue;
    if (const int rc = import(thumbs.get(), of); rc != kDbOk) return rc;
  }
  for (S slot :
       {S::kSyncDevice, S::kJoinSyncDeviceAsset, S::kShareDefinition, S::kJoinCategoryAsset,
        S::kLookupValueItem, S::kBackupRoot, S::kBackupUnit, S::kJoinBackupAsset})
    if (const int rc = import(GetTable(slot), from->GetTable(slot)); rc != kDbOk) return rc;
  return kDbOk;
}

int CDBCatalog::ImportFromCatalogPath(const std::string& folder, int options, int firstStep,
                                      QueueProgress* progress, bool allowDisc,
                                      const ImportPlaces* places) {
  if (!allowDisc && IsDiscCatalog(folder)) return kDbDiscCatalog;
  CDBConnectionCore source(nullptr);
  // The source is held alone while it is read: nothing changes under the import.
  if (const int rc = source.Connect(WithSlash(folder), kConnExclusive, false); rc != kDbOk)
    return rc;
  // The result is held until the source is disconnected, so a failed import releases the source as
  // well.
  const int rc = ImportFromCatalog(&source, options, firstStep, progress, places);
  source.Disconnect(false);
  return rc;
}

}  // namespace catalog

namespace catalog {

// Builds the whole document in memory and writes it in one go at the end. A missing table, a
// failing read or a cancel before that leaves the target file untouched, though its folder may
// have been made already.
int CDBCatalog::ExportCatalogXml(int flags, const std::string& path, QueueProgress* progress,
                                 const AssetSelection* selection, const ExportInfo* special) {
  // Bits to be combined: flags 5 means categories and image info, which makes 2 parts for the
  // progress. Other bits are ignored as long as at least one of these three is set.
  constexpr int kCategories = 1, kKeywords = 2, kImageInfo = 4;
  if ((flags & (kCategories | kKeywords | kImageInfo)) == 0) return kDbInvalidArg;
  const int parts = ((flags & kCategories) ? 1 : 0) + ((flags & kKeywords) ? 1 : 0) +
                    ((flags & kImageInfo) ? 1 : 0);
  if (progress) progress->Start(0, 0, parts, 1);
  // "/out/cat.xml" gives "/out/". Without a '/' rfind returns npos, and npos + 1 wraps to 0, so
  // the folder is empty and none is made.
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  if (!folder.empty())
    if (const int rc = MakeFolder(core_, folder); rc != kDbOk) return rc;
  xmlZavDB doc;
  auto* configTable = GetConfigTable();
  if (!configTable) return kDbNoTable;
  std::string version;
  if (const int rc = configTable->GetVersionString(version); rc != kDbOk) return rc;
  doc.Version = version;
  // False means the run was cancelled; without a reporter the answer is true and the text is not
  // even loaded.
  auto step = [&](unsigned textId) {
    return !progress || progress->SetTextAndStep(resources::LoadString(textId), 1);
  };
  if (flags & kKeywords) {
    if (!step(kTextExportingKeywords)) return kDbCancelled;
    auto* lists = static_cast<CDBLookupListTable*>(GetTable(S::kLookupList));
    auto* items = static_cast<CDBLookupListItemTable*>(GetTable(S::kLookupListItem));
    if (!lists || !items) return kDbNoTable;
    CDBLookupListRec keywordList;
    if (const int rc = lists->FindByName("Keyword", keywordList); rc != kDbOk) return rc;
    std::vector<std::string> names;
    if (const int rc = items->ExportKeywordsXml(names, keywordList.id); rc != kDbOk) return rc;
    for (std::string& n : names) {
      auto k = std::make_unique<xmlKeyword>();
      k->Name = std::move(n);
      doc.AddKeyword(std::move(k));
    }
  }
  if (flags & kCategories) {
    if (!step(kTextExportingCategories)) return kDbCancelled;
    auto* cats = static_cast<CDBCategoryTable*>(GetTable(S::kCategory));
    if (!cats) return kDbNoTable;
    if (const int rc = cats->ExportCategoriesXml(doc); rc != kDbOk) return rc;
  }
  if (flags & kImageInfo) {
    if (!step(kTextExportingImages)) return kDbCancelled;
    auto* assets = static_cast<CDBAssetTable*>(GetTable(S::kAsset));
    if (!assets) return kDbNoTable;
    const ExportInfo none;
    if (!special) special = &none;
    const int kind = selection ? selection->kind : 0;
    const std::int64_t* ids = selection ? selection->ids.data() : nullptr;
    const int count = selection ? int(selection->ids.size()) : 0;
    if (const int rc =
            assets->ExportExchange(kind, ids, count, doc, special->myDocuments, special->desktop);
        rc != kDbOk)
      return rc;
  }
  // Written beside the target and renamed over it when whole: a full disc or a failing
  // write leaves the earlier file as it was, never a cut one reported as written.
  switch (xml::WriteDocumentFile(doc, path)) {
    case xml::FileWrite::kWritten:
      return kDbOk;
    // A file that cannot be created is blamed on the path, so the caller gets kDbInvalidArg; a
    // write that fails later is reported as a system error below.
    case xml::FileWrite::kCannotCreate:
      return kDbInvalidArg;
    case xml::FileWrite::kFailed:
      break;
  }
  return core_->ReportSystemError();
}

}  // namespace catalog

namespace catalog {

// The version, the five tables and the keyword list are checked before the first import call, so a
// refused file changes nothing. After that a cancel or a failure ends the import with the earlier
// stages left as they are: nothing here takes them back.
int CDBCatalog::ImportCatalogXml(const std::string& path, int listOption, int assetOption,
                                 const std::string& myDocuments, const std::string& desktop,
                                 QueueProgress* progress) {
  std::string error;
  std::unique_ptr<xmlZavDB> doc = ReadExchangeFile(path, error);
  if (!doc) return kDbBadInitFile;
  auto* configTable = GetConfigTable();
  if (!configTable) return kDbNoTable;
  std::string version;
  if (const int rc = configTable->GetVersionString(version); rc != kDbOk) return rc;
  // Another catalog version, even by a blank: its columns may mean other things.
  if (doc->Version != version) return kDbBadInitFile;
  auto* lists = static_cast<CDBLookupListTable*>(GetTable(S::kLookupList));
  auto* items = static_cast<CDBLookupListItemTable*>(GetTable(S::kLookupListItem));
  auto* cats = static_cast<CDBCategoryTable*>(GetTable(S::kCategory));
  auto* roots = static_cast<CDBFolderRootTable*>(GetTable(S::kFolderRoot));
  auto* assets = static_cast<CDBAssetTable*>(GetTable(S::kAsset));
  if (!lists || !items || !cats || !roots || !assets) return kDbNoTable;
  CDBLookupListRec keywordList;
  if (const int rc = lists->FindByName("Keyword", keywordList); rc != kDbOk) return rc;
  // All four lists share one scale: 10 keywords, 3 categories, 1 root and 20 assets give a total
  // of 34.
  const int total = int(doc->KeywordList().size() + doc->CategoryList().size() +
                        doc->RemovableRootList().size() + doc->AssetList().size());
  if (progress) progress->Start(0, 0, total, 1);
  auto announce = [&](unsigned textId) {
    return !progress || progress->SetText(resources::LoadString(textId));
  };
  std::vector<CDBLookupListItemTable::Keyword> keywords;
  for (const auto& k : doc->KeywordList())
    keywords.push_back({k->Name.value_or(std::string()), k->NewName.value_or(std::string())});
  if (!announce(kTextImportingKeywords)) return kDbCancelled;
  if (const int rc = items->ImportKeywordsXml(progress, keywords, listOption, keywordList.id);
      rc != kDbOk)
    return rc;
  if (!announce(kTextImportingCategories)) return kDbCancelled;
  if (const int rc = cats->ImportCategoriesXml(progress, doc->CategoryList(), listOption);
      rc != kDbOk)
    return rc;
  // Filled by ImportRemovableRoots and read by ImportExchange, so the roots have to be imported
  // before the assets.
  std::map<std::string, std::int64_t> rootIds;
  if (!announce(kTextImportingRoots)) return kDbCancelled;
  if (const int rc = roots->ImportRemovableRoots(progress, doc->RemovableRootList(), rootIds);
      rc != kDbOk)
    return rc;
  if (!announce(kTextImportingImages)) return kDbCancelled;
  return assets->ImportExchange(progress, doc->AssetList(), assetOption, myDocuments, desktop,
                                rootIds);
}

}  // namespace catalog
