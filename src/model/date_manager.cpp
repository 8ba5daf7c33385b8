/*
 * Answers calendar-style questions about one date field of the catalog: counts, first and last
 * date, next date and previous date. Each query opens its own handle on the catalog path, turns
 * the window's display settings into a scope of asset types plus a hidden-flag field, and passes
 * both to a client entry point. A scope with nothing to ask for returns success before the catalog
 * is queried. The hub supplies only the metadata manager and the session that the scope's ids come
 * from, and it reaches this code through a factory that has to be installed first.
 */
#include "model/date_manager.h"

#include <chrono>
#include <memory>

#include "catalog/client/db_entry_points.h"
#include "catalog/storage/result_codes.h"
#include "model/data_manager.h"
#include "model/data_manager_host.h"
#include "model/database_session.h"
#include "model/function_time.h"
#include "model/hub_services.h"
#include "model/hub_window.h"
#include "model/item_metadata.h"
#include "model/metadata_field.h"

namespace {

// Group and code by which BuildScope finds the hidden flag's field in the metadata manager.
constexpr int kHiddenGroup = 1;
constexpr int kHiddenCode = 14;
// The hidden flag's column leaves out the rows where it is set.
constexpr std::int32_t kLeaveOutSet = 1;

// Adds the time of one catalog query to the hub's timing log when it ends.
class QueryTiming {
 public:
  // Keeps the name as a bare pointer, so it must outlive the object; the callers pass string
  // literals.
  QueryTiming(FunctionTimeTable* table, const char* name)
      : table_(table), name_(name), start_(std::chrono::steady_clock::now()) {}
  // Runs on every way out of the query, so failed queries are timed too. A null table turns the
  // logging off.
  ~QueryTiming() {
    if (!table_) return;
    const auto spent = std::chrono::steady_clock::now() - start_;
    table_->Add(name_, std::chrono::duration_cast<std::chrono::nanoseconds>(spent).count());
  }
  // A copy would log the same query a second time when it ends.
  QueryTiming(const QueryTiming&) = delete;
  QueryTiming& operator=(const QueryTiming&) = delete;

 private:
  FunctionTimeTable* table_;
  const char* name_;
  std::chrono::steady_clock::time_point start_;
};

// Without a host or a window the defaults apply: all files shown, hidden ones left out.
HubDisplaySettings SettingsOf(HubWindow* window) {
  DataManagerHost* host = DataManagerHostSlot();
  if (!host || !window) return {};
  return host->ReadDisplaySettings(window->GetOptions());
}

// The pointer leads into the scope's own vector, so the scope must stay alive and unchanged during
// the client call. Null goes with a count of 0 when no types are listed.
const std::int64_t* TypesOf(const CDateManager::Scope& scope) {
  return scope.assetTypes.empty() ? nullptr : scope.assetTypes.data();
}

}  // namespace

// Hub and timing table are borrowed and must outlive the manager; the path is its own copy.
CDateManager::CDateManager(DataManager* hub, FunctionTimeTable* timing, std::string catalogPath)
    : hub_(hub), timing_(timing), catalogPath_(std::move(catalogPath)) {}

CDateManager::~CDateManager() = default;

void CDateManager::InstallServices() {
  DataManagerServices().dateManager = [](DataManager& hub, FunctionTimeTable& timing,
                                         const std::string& catalogPath) {
    return std::make_shared<CDateManager>(&hub, &timing, catalogPath);
  };
}

CDateManager::Scope CDateManager::BuildScope(bool allKinds, HubWindow* window) {
  const HubDisplaySettings settings = SettingsOf(window);
  // The metadata manager's start brings the session's asset types in line with the catalog.
  ItemMetadata* metadata = hub_ ? hub_->GetMetadataManager() : nullptr;
  // Fetch the session's ids only after the metadata manager, which is asked for even when hidden
  // files are shown and no field is looked up.
  CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
  // Listing the asset types is done for its side effect, learning the folder type's id; the rows
  // are dropped. It is skipped once the id is known or when folders will not be listed.
  if (session && !allKinds && !settings.showAllFiles && settings.showFolders &&
      session->GetFolderAssetTypeId() == 0) {
    std::vector<catalog::CDBAssetTypeRec> rows;
    session->GetAssetTypeList(rows);
  }
  // Without a session each id reads as 0, so the list keeps its length.
  const auto id = [&](std::int64_t (CDatabaseSession::*get)() const) {
    return session ? (session->*get)() : 0;
  };
  Scope scope;
  // This ignores the window's kind switches and leaves scope.empty unset. Example: with only
  // images and folders switched on, allKinds gives {image, media}, otherwise the list is {image,
  // folder}. With only folders on, the list is {folder} but the scope counts as empty.
  if (allKinds) {
    scope.assetTypes = {id(&CDatabaseSession::GetImageAssetTypeId),
                        id(&CDatabaseSession::GetMediaAssetTypeId)};
  } else if (!settings.showAllFiles) {
    if (settings.showImageFiles)
      scope.assetTypes.push_back(id(&CDatabaseSession::GetImageAssetTypeId));
    if (settings.showFolders)
      scope.assetTypes.push_back(id(&CDatabaseSession::GetFolderAssetTypeId));
    if (settings.showMediaFiles)
      scope.assetTypes.push_back(id(&CDatabaseSession::GetMediaAssetTypeId));
    if (settings.showArchiveFiles)
      scope.assetTypes.push_back(id(&CDatabaseSession::GetArchiveAssetTypeId));
    // Folders carry no dates of their own: with nothing else shown there is nothing to ask.
    scope.empty =
        !settings.showArchiveFiles && !settings.showImageFiles && !settings.showMediaFiles;
  }
  // Applies to allKinds as well: hidden items stay out unless the window shows them.
  if (!settings.showHiddenFiles) {
    if (metadata)
      if (const MetadataField* hidden = metadata->GetField(kHiddenGroup, kHiddenCode))
        scope.hiddenField = hidden->fieldSetFieldId;
  }
  return scope;
}

// The hidden field travels as the query's filter column (rows where it is set are left
// out): the protocol's own slot for it is not read by the catalog's services.

BOOL CDateManager::GetDateCount(std::int64_t dateField, const catalog::DBDateTime& from,
                                const catalog::DBDateTime& to, std::int32_t unit,
                                catalog::CDBDateCountRec** rows, std::int32_t* count, bool allKinds,
                                HubWindow* window) {
  catalog::CLocalDatabase db(catalogPath_);
  const Scope scope = BuildScope(allKinds, window);
  if (scope.empty) {
    if (rows) *rows = nullptr;
    if (count) *count = 0;
    return TRUE_;
  }
  // Declared after the handle and the scope, so it is destroyed before them and measures the
  // client call alone.
  const QueryTiming timing(timing_, "GetDateCount");
  return catalog::DBGetDateCount(&db, dateField, scope.hiddenField, kLeaveOutSet, from, to, unit,
                                 TypesOf(scope), std::int32_t(scope.assetTypes.size()), rows, count,
                                 scope.hiddenField) == catalog::kClientOk
             ? TRUE_
             : FALSE_;
}

BOOL CDateManager::GetDateRange(std::int64_t dateField, const catalog::DBDateTime& from,
                                const catalog::DBDateTime& to, catalog::DBDateTime* first,
                                catalog::DBDateTime* last, bool allKinds, HubWindow* window) {
  catalog::CLocalDatabase db(catalogPath_);
  const Scope scope = BuildScope(allKinds, window);
  // Success here leaves both bounds as the caller passed them.
  if (scope.empty) return TRUE_;
  const QueryTiming timing(timing_, "GetDateRange");
  const int rc = catalog::DBGetDateRange(&db, dateField, scope.hiddenField, kLeaveOutSet, from, to,
                                         TypesOf(scope), std::int32_t(scope.assetTypes.size()),
                                         first, last, scope.hiddenField);
  // No dated item is an answer (both bounds empty), not a failure: a calendar must learn that
  // the last dated item went, rather than keep the span it had.
  return rc == catalog::kClientOk || rc == catalog::kDbNotFound ? TRUE_ : FALSE_;
}

BOOL CDateManager::GetNextDate(std::int64_t dateField, const catalog::DBDateTime& start,
                               catalog::DBDateTime* next, bool allKinds, HubWindow* window) {
  catalog::CLocalDatabase db(catalogPath_);
  const Scope scope = BuildScope(allKinds, window);
  if (scope.empty) return TRUE_;
  const QueryTiming timing(timing_, "GetNextDate");
  // Only kClientOk gives TRUE_; unlike in GetDateRange, kDbNotFound counts as FALSE_. The asset
  // types also come before the start date here, while the count and range calls take the dates
  // first.
  return catalog::DBGetNextDate(&db, dateField, scope.hiddenField, kLeaveOutSet, TypesOf(scope),
                                std::int32_t(scope.assetTypes.size()), start, next,
                                scope.hiddenField) == catalog::kClientOk
             ? TRUE_
             : FALSE_;
}

BOOL CDateManager::GetPreviousDate(std::int64_t dateField, const catalog::DBDateTime& start,
                                   catalog::DBDateTime* previous, bool allKinds,
                                   HubWindow* window) {
  catalog::CLocalDatabase db(catalogPath_);
  const Scope scope = BuildScope(allKinds, window);
  if (scope.empty) return TRUE_;
  const QueryTiming timing(timing_, "GetPreviousDate");
  // Mirrors GetNextDate in argument order and in how the status is read; an empty scope likewise
  // returns TRUE_ without writing the result.
  return catalog::DBGetPreviousDate(&db, dateField, scope.hiddenField, kLeaveOutSet, TypesOf(scope),
                                    std::int32_t(scope.assetTypes.size()), start, previous,
                                    scope.hiddenField) == catalog::kClientOk
             ? TRUE_
             : FALSE_;
}
