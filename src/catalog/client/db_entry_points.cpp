/*
 * Adapts the catalog's plain function calls to the two ways a request can run. The synchronous
 * ones here reorder their arguments for the handle's protocol and return its answer. The
 * asynchronous ones pack their arguments into a struct on the stack and post it with the handle to
 * the request service. The maintenance requests share one struct and are told apart by their code,
 * so what a field of it means depends on that code. Posted then settles who deletes the handle.
 */
#include "catalog/client/db_entry_points.h"

#include <memory>

#include "catalog/client/async_request_manager.h"

namespace catalog {

// Only the path is handed on, not the handle. The text from c_str() has to last just for the call,
// which holds even if GetPath returns a temporary, as that lives to the end of the full
// expression.
int DBCloseIdleConnections(CLocalDatabase* db) {
  return db ? ProtocolOf(*db).CloseIdleConnections(db->GetPath().c_str()) : kClientNoHandle;
}

// The unread flag is last here but goes before the two outputs in the protocol's call.
int DBGetAssetListByFolder(CLocalDatabase* db, const std::int64_t* ids, std::int32_t count,
                           const std::int64_t* fieldIds, std::int32_t fieldCount,
                           CDBAssetRec** rows, std::int32_t* rowCount, std::int32_t unread) {
  return db ? ProtocolOf(*db).GetAssetListByFolder(db, ids, count, fieldIds, fieldCount, unread,
                                                   rows, rowCount)
            : kClientNoHandle;
}

// The ignored word moves from the end to the place right after filterValue. dateField and
// filterField have the same type, so swapping them would compile without complaint.
int DBGetDateCount(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                   std::int32_t filterValue, DBDateTime from, DBDateTime to, std::int32_t unit,
                   const std::int64_t* assetTypes, std::int32_t assetTypeCount,
                   CDBDateCountRec** rows, std::int32_t* rowCount, std::int64_t ignored) {
  return db ? ProtocolOf(*db).GetDateCount(db, dateField, filterField, filterValue, ignored, from,
                                           to, unit, assetTypes, assetTypeCount, rows, rowCount)
            : kClientNoHandle;
}

// Takes the arguments of the date count without the unit, and delivers two dates through first and
// last instead of rows.
int DBGetDateRange(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                   std::int32_t filterValue, DBDateTime from, DBDateTime to,
                   const std::int64_t* assetTypes, std::int32_t assetTypeCount, DBDateTime* first,
                   DBDateTime* last, std::int64_t ignored) {
  return db ? ProtocolOf(*db).GetDateRange(db, dateField, filterField, filterValue, ignored, from,
                                           to, assetTypes, assetTypeCount, first, last)
            : kClientNoHandle;
}

// The start date and the output follow the asset types here, while the ignored word again moves up
// behind filterValue.
int DBGetNextDate(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                  std::int32_t filterValue, const std::int64_t* assetTypes,
                  std::int32_t assetTypeCount, DBDateTime start, DBDateTime* out,
                  std::int64_t ignored) {
  return db ? ProtocolOf(*db).GetNextDate(db, dateField, filterField, filterValue, ignored,
                                          assetTypes, assetTypeCount, start, out)
            : kClientNoHandle;
}

// Has the same parameters and the same reordering as DBGetNextDate; only the operation called
// differs, so a change to one signature usually concerns both.
int DBGetPreviousDate(CLocalDatabase* db, std::int64_t dateField, std::int64_t filterField,
                      std::int32_t filterValue, const std::int64_t* assetTypes,
                      std::int32_t assetTypeCount, DBDateTime start, DBDateTime* out,
                      std::int64_t ignored) {
  return db ? ProtocolOf(*db).GetPreviousDate(db, dateField, filterField, filterValue, ignored,
                                              assetTypes, assetTypeCount, start, out)
            : kClientNoHandle;
}

// ----- Asynchronous entry points.

namespace {

CAsyncDatabaseRequestManager& RequestService() {
  return CDBCommunicationLayer::Instance().RequestService();
}

// The handle is the request's when a worker took it; otherwise it goes here.
int Posted(CLocalDatabase* db, int answer) {
  // Every answer but 513 deletes the handle, including the 0 of a service that is not running.
  // After 513 it must not be touched here: the worker may already have finished the request and
  // deleted it.
  if (answer != kClientOk) delete db;
  return answer;
}

// The argument struct lives on the entry point's stack and is passed by reference. That works
// because posting returns only after a worker has copied the arguments or the request was refused.
int PostMaintenance(int code, CLocalDatabase* db, const AsyncMaintenanceArgs& args) {
  // Tested here once for all maintenance entry points, which fill their struct first; that only
  // stores values and pointers and never reads through the handle. With null there is nothing to
  // delete.
  if (!db) return kClientNoHandle;
  return Posted(db, RequestService().PostMaintenance(code, db, args));
}

}  // namespace

int DBAsyncGetAssetList(CLocalDatabase* db, AssetListCallback callback, void* context,
                        const char* fileMask, const std::int64_t* folders, std::int32_t folderCount,
                        const std::int64_t* categories, std::int32_t categoryCount,
                        const CDBDateRangeRec* ranges, std::int32_t rangeCount,
                        std::int64_t dateFieldId, const CDBQueryPhraseRec* phrases,
                        std::int32_t phraseCount, const char* const* words, std::int32_t wordCount,
                        const std::int64_t* textFields, std::int32_t textFieldCount,
                        std::int64_t lookupFieldId, std::int16_t searchFlags,
                        const std::int64_t* resultFields, std::int32_t resultFieldCount,
                        const std::int32_t* recordMask) {
  if (!db) return kClientNoHandle;
  AsyncGetAssetListArgs args;
  args.callback = callback;
  args.context = context;
  // The list is positional and must follow the field order of the query struct. Neighbours of the
  // same kind, such as the folder and category arrays with their counts, could be swapped without
  // a compile error.
  args.query = {fileMask,    folders,      folderCount,      categories,     categoryCount,
                ranges,      rangeCount,   dateFieldId,      phrases,        phraseCount,
                words,       wordCount,    textFields,       textFieldCount, lookupFieldId,
                searchFlags, resultFields, resultFieldCount, recordMask};
  return Posted(db, RequestService().PostGetAssetList(db, args));
}

// Needs no more than the callback and its context; the other fields keep what the struct starts
// with.
int DBAsyncGetOrphanAssetCheckRecMap(CLocalDatabase* db, AsyncProgressCallback callback,
                                     void* context) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  return PostMaintenance(kAsyncGetOrphanAssetCheckRecMap, db, args);
}

int DBAsyncOptimizeDB(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                      std::int32_t options) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  // The options travel in value1 here, not in the options field that export and import fill.
  args.value1 = options;
  return PostMaintenance(kAsyncOptimizeDB, db, args);
}

// The form goes to value1 and the value to value2. The ids are passed as pointer and count, and
// the array must stay valid until the call returns.
int DBAsyncExportCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                         std::int32_t form, std::int32_t value, std::int16_t options,
                         const char* target, const std::int64_t* ids, std::int32_t count,
                         const char* folder1, const char* folder2) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.value1 = form;
  args.value2 = value;
  args.options = options;
  args.text1 = target;
  args.ids = ids;
  args.idCount = count;
  args.text2 = folder1;
  args.text3 = folder2;
  return PostMaintenance(kAsyncExportCatalog, db, args);
}

// Uses the same fields as the export for form, value, options and the two folders, although the
// parameters come in another order. text1 holds the source here and the target there, and no ids
// are set.
int DBAsyncImportCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                         std::int32_t form, const char* source, std::int16_t options,
                         std::int32_t value, const char* folder1, const char* folder2) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.value1 = form;
  args.text1 = source;
  args.options = options;
  args.value2 = value;
  args.text2 = folder1;
  args.text3 = folder2;
  return PostMaintenance(kAsyncImportCatalog, db, args);
}

int DBAsyncBackupCatalog(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                         std::int64_t unitId, const char* folder, std::int32_t flag) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  // The unit id has 64 bits and goes into the wide field; value1 and value2 carry 32-bit arguments
  // in these entry points.
  args.wide = unitId;
  args.text1 = folder;
  args.value1 = flag;
  return PostMaintenance(kAsyncBackupCatalog, db, args);
}

int DBAsyncConvertDatabase(CLocalDatabase* db, AsyncProgressCallback callback, void* context,
                           std::int32_t kind, const char* first, const char* second,
                           const CDBConvertParamsRec* params) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.value1 = kind;
  args.text1 = first;
  args.text2 = second;
  // Only the pointer is stored, so the record it points to must stay valid until the call returns.
  args.params = params;
  return PostMaintenance(kAsyncConvertDatabase, db, args);
}

int DBAsyncImportCatalogFromConnection(CLocalDatabase* db, AsyncProgressCallback callback,
                                       void* context, std::int16_t options, const char* source,
                                       std::int32_t sourceTicket) {
  AsyncMaintenanceArgs args;
  args.callback = callback;
  args.context = context;
  args.options = options;
  args.text1 = source;
  // The source's ticket takes the field that holds the form in an ordinary import. The two
  // requests have separate codes, and the code decides how value1 is to be read.
  args.value1 = sourceTicket;
  return PostMaintenance(kAsyncImportCatalogFromConnection, db, args);
}

}  // namespace catalog
