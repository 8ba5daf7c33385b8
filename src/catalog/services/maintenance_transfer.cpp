// The maintenance service's whole-catalog transfers: export, import, conversion of older
// catalogs, the schema upgrade and the image-type map of conversions.
#include <memory>
#include <optional>
#include <string>

#include "catalog/services/asset_interface.h"
#include "catalog/services/catalog_converters.h"
#include "catalog/services/connection.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/catalog.h"
#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/tables/config_table.h"

namespace catalog {
namespace {

std::string TextOf(const char* text) {
  return text ? std::string(text) : std::string();
}

bool Given(const char* text) {
  return text && *text;
}

// The final message of an operation: 100 percent with kQueryStatusDone or the failure. A
// refused post changes nothing: the operation has ended either way.
void PostFinal(QueryResultQueue* queue, int code) {
  if (queue) queue->Insert(nullptr, code == kDbOk ? kQueryStatusDone : code, 100);
}

// The final status the step reporter posts as it goes out of scope.
void SetFinal(ResultQueueProgress& report, int code) {
  report.SetFinalStatus(code == kDbOk ? kQueryStatusDone : code);
}

// The arguments each conversion kind needs; any other kind passes and is refused later.
bool ConversionArgumentsGiven(const CDBConvertRequest& r) {
  switch (r.kind) {
    case 1:
      return Given(r.sourcePath);
    case 2:
      return Given(r.sourcePath) && Given(r.secondSourcePath);
    case 3:
      return r.params != nullptr;
    default:
      return true;
  }
}

const ConversionJobFactory* FactoryOfKind(const CatalogConverters& installed, int kind) {
  switch (kind) {
    case 1:
      return &installed.catalogConverter;
    case 2:
      return &installed.previousCatalogReader;
    case 3:
      return &installed.schemaUpgrader;
    default:
      return nullptr;
  }
}

// Makes the job and runs it once; a job that cannot be made posts its failure here.
int RunJob(const ConversionJobFactory& factory, const ConversionJobArgs& args) {
  if (!factory) {
    PostFinal(args.queue, kDbNotSupported);
    return kDbNotSupported;
  }
  std::unique_ptr<CatalogConversionJob> job = factory(args);
  if (!job) {
    PostFinal(args.queue, kDbOutOfMemory);
    return kDbOutOfMemory;
  }
  return job->Run();
}

}  // namespace

int CDBMaintenanceInterface::CheckExclusive() const {
  return core_ && core_->GetType() == kConnExclusive ? kDbOk : kDbNeedsExclusive;
}

void CDBMaintenanceInterface::DetachImageTypeMap() {
  if (CDBAssetInterface* assets = core_ ? core_->GetAssetInterface() : nullptr)
    assets->ClearImageTypeMap();
}

void CDBMaintenanceInterface::Notify(std::uint32_t mask) {
  if (CDBCatalog* catalog = GetCatalog()) catalog->FireChangeNotification(mask);
}

// ---------------------------------------------------------------- export

int CDBMaintenanceInterface::ExportCatalog(std::int32_t mode, std::int32_t selectedOnly,
                                           std::int16_t contentFlags, const char* target,
                                           const std::int64_t* assetIds, std::int32_t count,
                                           const char* documents, const char* desktop,
                                           QueryResultQueue* queue) {
  ResultQueueProgress report(queue);
  int rc = CheckName(target);
  if (rc == kDbOk) rc = CheckExclusive();
  if (rc == kDbOk && count > 0) rc = CheckPointer(assetIds);
  CDBCatalog* catalog = GetCatalog();
  if (rc == kDbOk && !catalog) rc = kDbNotOpen;
  if (rc == kDbOk) {
    AssetSelection selection;
    selection.kind = selectedOnly;
    if (count > 0) selection.ids.assign(assetIds, assetIds + count);
    const ExportInfo special{TextOf(documents), TextOf(desktop)};
    if (mode == kTransferExchangeFile)
      rc = catalog->ExportCatalogXml(contentFlags, target, &report, &selection, &special);
    else if (mode == kTransferTableCopy)
      rc = catalog->ExportCatalog(target, special, &report, &selection);
    else
      rc = kDbInvalidArg;
  }
  SetFinal(report, rc);
  return FinishResult(core_, rc, "ExportCatalog");
}

// ---------------------------------------------------------------- import

int CDBMaintenanceInterface::ImportCatalog(std::int32_t mode, const char* source,
                                           std::int32_t option, std::int32_t value,
                                           const char* documents, const char* desktop,
                                           QueryResultQueue* queue) {
  int rc = CheckWritable();
  {
    ResultQueueProgress report(queue);
    if (rc == kDbOk) rc = CheckName(source);
    CDBCatalog* catalog = GetCatalog();
    if (rc == kDbOk && !catalog) rc = kDbNotOpen;
    if (rc == kDbOk) {
      if (mode == kTransferExchangeFile) {
        rc = catalog->ImportCatalogXml(source, option, value, TextOf(documents), TextOf(desktop),
                                       &report);
      } else if (mode == kTransferTableCopy) {
        ImportPlaces places;
        places.myDocuments = TextOf(documents);
        places.desktop = TextOf(desktop);
        rc = catalog->ImportFromCatalogPath(source, option, 0, &report, false, &places);
      } else {
        rc = kDbInvalidArg;
      }
    }
    DetachImageTypeMap();
    SetFinal(report, rc);
  }
  if (rc == kDbOk) Notify(kChangedEverything);
  return FinishResult(core_, rc, "ImportCatalog");
}

int CDBMaintenanceInterface::ImportCatalogFromConnection(CDBConnection* source, std::int32_t option,
                                                         QueryResultQueue* queue) {
  int rc = CheckPointer(source ? source->Core() : nullptr);
  {
    ResultQueueProgress report(queue);
    if (rc == kDbOk) rc = CheckWritable();
    CDBCatalog* catalog = GetCatalog();
    if (rc == kDbOk && !catalog) rc = kDbNotOpen;
    if (rc == kDbOk) rc = catalog->ImportFromCatalog(source->Core(), option, 0, &report);
    DetachImageTypeMap();
    SetFinal(report, rc);
  }
  if (rc == kDbOk) Notify(kChangedEverything);
  return FinishResult(core_, rc, "ImportCatalogFromConnection");
}

int CDBMaintenanceInterface::ImportCatalogFromCD(const char* folder, const CDBFolderRootRec* root,
                                                 std::int32_t option, QueryResultQueue* queue) {
  int rc = CheckPointer(root);
  {
    ResultQueueProgress report(queue);
    if (rc == kDbOk) rc = CheckName(folder);
    if (rc == kDbOk) rc = CheckWritable();
    CDBCatalog* catalog = GetCatalog();
    if (rc == kDbOk && !catalog) rc = kDbNotOpen;
    if (rc == kDbOk) {
      ImportPlaces places;
      places.replacementRoot = root;
      rc = catalog->ImportFromCatalogPath(folder, option, 0, &report, true, &places);
    }
    // The caller's map must not stay behind in the Asset table whatever the import gave:
    // the caller may free it as soon as this returns.
    DetachImageTypeMap();
    SetFinal(report, rc);
  }
  if (rc == kDbOk) Notify(kChangedEverything);
  return FinishResult(core_, rc, "ImportCatalogFromCD");
}

// ---------------------------------------------------------------- conversion

int CDBMaintenanceInterface::ConvertDatabase(const CDBConvertRequest* request) {
  if (!request) return FinishResult(core_, kDbInvalidArg, "ConvertDatabase");
  const CDBConvertRequest& r = *request;
  int rc = CheckArgument(ConversionArgumentsGiven(r));
  if (rc == kDbOk) rc = CheckExclusive();
  if (rc == kDbOk && r.kind == 3 && !r.allowPhotoDisc &&
      CDBCatalog::IsDiscCatalog(TextOf(r.sourcePath)))
    rc = kDbDiscCatalog;
  if (rc == kDbOk)
    rc = RunConversion(r);
  else
    PostFinal(r.queue, rc);
  DetachImageTypeMap();
  if (rc == kDbOk) Notify(kChangedEverything);
  return FinishResult(core_, rc, "ConvertDatabase");
}

int CDBMaintenanceInterface::RunConversion(const CDBConvertRequest& r) {
  const CatalogConverters installed = RegisteredCatalogConverters();
  const ConversionJobFactory* factory = FactoryOfKind(installed, r.kind);
  if (!factory) {
    PostFinal(r.queue, kDbNoCatalog);
    return kDbNoCatalog;
  }
  // With a queue the lines are the job's to hand to the reader; without one they go into
  // the caller's list. Whatever is not handed over is freed here.
  std::optional<ConversionLines> lines;
  if (r.queue)
    lines.emplace();
  else
    lines.emplace(r.messages);
  ConversionJobArgs args;
  args.core = core_;
  args.sourcePath = TextOf(r.sourcePath);
  args.secondSourcePath = TextOf(r.secondSourcePath);
  args.params = r.params;
  args.queue = r.queue;
  args.lines = &*lines;
  return RunJob(*factory, args);
}

int CDBMaintenanceInterface::ConvertPhotoDisc(const char* discId, const char* discName,
                                              std::int32_t value, const char* storePath,
                                              const CDBConvertParamsRec* params,
                                              QueryResultQueue* queue) {
  // Every argument but the value is needed: a converter must never receive a missing one.
  int rc = CheckArgument(Given(discId) && Given(discName) && Given(storePath) && params);
  if (rc == kDbOk) rc = CheckExclusive();
  if (rc == kDbOk) {
    ConversionLines noLines(nullptr);
    ConversionJobArgs args;
    args.core = core_;
    args.sourcePath = storePath;
    args.params = params;
    args.discId = discId;
    args.discName = discName;
    args.discValue = value;
    args.queue = queue;
    args.lines = &noLines;
    rc = RunJob(RegisteredCatalogConverters().photoDiscConverter, args);
  } else {
    PostFinal(queue, rc);
  }
  DetachImageTypeMap();
  if (rc == kDbOk) Notify(kChangedEverything);
  return FinishResult(core_, rc, "ConvertPhotoDisc");
}

// ---------------------------------------------------------------- upgrade

int CDBMaintenanceInterface::UpgradeDatabase() {
  const FunctionTimer timer = MethodTimer("CDBMaintenanceInterface::UpgradeDatabase");
  int rc = core_ && core_->GetType() == kConnUpgrade ? kDbOk : kDbNeedsUpgrade;
  CDBCatalog* catalog = GetCatalog();
  CDBConfigTable* config = catalog ? catalog->GetConfigTable() : nullptr;
  if (rc == kDbOk && !config) rc = kDbNoTable;
  CDBConfigRec version;
  if (rc == kDbOk) {
    // An upgrade connection opens no table: the Config table is read and closed here.
    rc = config->Open(false);
    if (rc == kDbOk) rc = config->GetRecord(version);
    const int closed = config->Close();
    if (rc == kDbOk) rc = closed;
  }
  if (rc == kDbOk) {
    const int major = version.majorVersion, minor = version.minorVersion,
              patch = version.patchVersion;
    if (major >= 2 || (major == 1 && minor > 0) || (major == 1 && minor == 0 && patch > 0)) {
      rc = kDbNewerVersion;
    } else if (major == 1 && minor == 0 && patch < 0) {
      const SchemaPatchFunction patchSchema = RegisteredCatalogConverters().patchDatabaseSchema;
      if (!patchSchema) {
        rc = kDbNotSupported;
      } else {
        auto* assets = static_cast<CDBAssetTable*>(catalog->GetTable(TableSlot::kAsset));
        if (patchSchema(core_->GetFolder(), core_->GetCodeBase(), assets) < 0)
          rc = core_->ReportSystemError();
      }
    }
  }
  if (rc == kDbOk) rc = catalog->WriteVersionFile(nullptr);
  return FinishResult(core_, rc, "UpgradeDatabase");
}

int CDBMaintenanceInterface::SetImageTypeMap(const ImageTypeMap* map) {
  if (CDBAssetInterface* assets = core_ ? core_->GetAssetInterface() : nullptr)
    assets->SetImageTypeMap(map);
  return kDbOk;
}

}  // namespace catalog
