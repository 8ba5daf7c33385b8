/*
 * Defines the boundary between code that asks for catalog work and the class that carries it out:
 * a caller works through CDBProtocolsBase, and a derived protocol overrides the requests it can
 * run. Synchronous requests return a code and put results into pointer arguments, while
 * asynchronous ones return nothing and report through a callback with an AsyncQueryStatus. The
 * base bodies read no argument and write no output, so a caller must check the code before it
 * looks at a result. The base class has no data members; what a request works on comes in through
 * its arguments.
 */
#pragma once
// The request protocol: one virtual operation per catalog request, each taking the database
// handle first. CDBProtocolsBase answers every request with 512 (not supported) and runs no
// asynchronous request; CLocalProtocols runs the requests in this process against the
// catalog of the handle's folder, through a pooled or ticketed connection of the connection
// manager. The order of the operations is the protocol's own and is kept as it stands.
//
// Row arrays handed out by list requests are made with array new of the row class and
// belong to the caller, who releases them with array delete.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalog/client/client_codes.h"
#include "catalog/storage/records.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "foundation/containers/collection.h"

namespace catalog {

// Declaring the name is enough while just pointers to the handle pass through. A derived protocol
// that looks inside the handle has to include the full definition.
class CLocalDatabase;
class CNotificationHandlers;

// Rows and arguments of requests whose families come later; only pointers to them pass here.
class CDBAssetLookupRec;
// As an incomplete type it can be pointed to but not indexed, since its size is unknown here. Code
// that walks the pairs given to AddFieldSetFields needs the definition first.
struct FieldSetFieldPair;
// AsyncGetAssetList takes this by const reference, so a caller needs a real object and cannot pass
// null for an unrestricted query.
struct AssetListQueryArgs;

using foundation::CollectionClass;
using ImageTypeMap = std::map<std::string, int>;
using RatingStatusMap = std::map<int, int>;
// Asset ID → its new file type and image type.
using FileTypeChangeMap = std::map<std::int64_t, CDBAssetTable::FileTypeChange>;

// One row of a category status list: how many of the listed assets the category holds.
struct CategoryStatusEntry {
  // An entry of 42 with status 3 says that category 42 holds three of the listed assets. Both
  // members start at 0, so rows fresh from array new have defined values before they are filled
  // in.
  std::int64_t categoryId = 0;
  std::int32_t status = 0;
};

// The status record handed to an asynchronous request's callback.
struct AsyncQueryStatus {
  // Starts at 0, not at 513, so whoever fills the record must set the code even when all is well.
  // A callback that compares with 513 would take an untouched record for a failure.
  std::int32_t code = 0;  // 513 while well; else the failure that ended the request
  std::int32_t reserved1 = 0;
  std::int32_t reserved2 = 0;
  std::int32_t progress = 0;  // percent of the last message read
};

// The asset list's callback: the batch (or null) becomes the callback's; answering 1 stops
// the query.
using AssetListCallback = std::int32_t (*)(void* context, const AsyncQueryStatus* status,
                                           CollectionClass<CDBAssetRec>* batch, std::int32_t last);
// The maintenance requests' callback, once per message read: `payload` is the pass's row
// array (count rows), array of strings (count strings) or data object, each the callback's
// to free (array delete; a data object through its virtual destructor); `text` is the
// request's progress text, valid during the call. `done` is 1 on the last call; answering
// 1 cancels the request.
using AsyncProgressCallback = std::int32_t (*)(void* context, const AsyncQueryStatus* status,
                                               void* payload, std::int32_t count, const char* text,
                                               std::int32_t done);

// Each operation has a body, so a derived protocol can implement part of the set and still be
// created. An override must repeat the parameter types exactly, or it becomes a separate function
// and the base answer stays in force; the override keyword lets the compiler catch this. With the
// usual virtual tables a slot follows from the place of the declaration, so inserting or moving an
// operation breaks callers that were not rebuilt.
class CDBProtocolsBase {
 public:
  // Has to be spelled out, because declaring the copy constructor below, even as deleted, stops
  // the compiler from supplying a default constructor.
  CDBProtocolsBase() = default;
  // Deleting the copy also leaves the class without a move, so a protocol stays one object that is
  // passed by pointer or reference and cannot be sliced to its base.
  CDBProtocolsBase(const CDBProtocolsBase&) = delete;
  CDBProtocolsBase& operator=(const CDBProtocolsBase&) = delete;
  // Virtual so that deleting a derived protocol through a base pointer runs the derived destructor
  // too.
  virtual ~CDBProtocolsBase() = default;

  // The base drops the pointer. Inside this class and those derived from it the member hides the
  // namespace function of the same name, so an override that wants to register the handlers there
  // must write catalog::SetNotificationHandlers.
  virtual void SetNotificationHandlers(CNotificationHandlers* /*handlers*/) {}
  virtual int Unsupported(CLocalDatabase*) { return kClientNoHandle; }

  // ----- Connection requests.
  virtual int CreateCatalog(CLocalDatabase*) { return kClientNoHandle; }
  // The return value is the request's code and the ticket comes back through the pointer. The base
  // leaves the ticket as it was, so it means nothing after a 512.
  virtual int OpenExclusiveConnection(CLocalDatabase*, std::int32_t* /*ticket*/) {
    return kClientNoHandle;
  }
  virtual int OpenOptimizedConnection(CLocalDatabase*, std::uint32_t /*flags*/,
                                      std::int32_t* /*ticket*/) {
    return kClientNoHandle;
  }
  // Takes no ticket although the opening request gives one out, so an override has to learn from
  // the handle which connection is to be closed. The optimized pair works the same way.
  virtual int CloseExclusiveConnection(CLocalDatabase*) { return kClientNoHandle; }
  virtual int CloseOptimizedConnection(CLocalDatabase*) { return kClientNoHandle; }
  virtual int DeleteCatalog(CLocalDatabase*) { return kClientNoHandle; }
  // Takes a path where the other requests take a database handle, so it can be called without one.
  virtual int CloseIdleConnections(const char* /*path*/) { return kClientNoHandle; }

  // ----- Asset requests.
  virtual int GetAssetInfo(CLocalDatabase*, RecordPtrVector<CDBAssetRec>* /*records*/,
                           std::uint32_t* /*mask*/, CDBIDVector* /*fieldIds*/) {
    return kClientNoHandle;
  }
  // Fields are chosen by one field-set definition, and the rows come back as a new array. The base
  // sets neither rows nor rowCount; a caller that releases the array whatever the code was should
  // start them at null and 0, since array delete of null does nothing.
  virtual int GetAssetInfoListByFieldSet(CLocalDatabase*, const std::int64_t* /*ids*/,
                                         std::int32_t /*count*/, std::int64_t /*defnId*/,
                                         std::int32_t /*longValues*/, std::int32_t /*unread*/,
                                         CDBAssetRec** /*rows*/, std::int32_t* /*rowCount*/) {
    return kClientNoHandle;
  }
  // Gives rows in the same way as the request above, but the fields are listed by ID with a count
  // of their own. Two ID arrays of the same type stand side by side, and the compiler will not
  // notice if they are exchanged.
  virtual int GetAssetListByFolder(CLocalDatabase*, const std::int64_t* /*ids*/,
                                   std::int32_t /*count*/, const std::int64_t* /*fieldIds*/,
                                   std::int32_t /*fieldCount*/, std::int32_t /*unread*/,
                                   CDBAssetRec** /*rows*/, std::int32_t* /*rowCount*/) {
    return kClientNoHandle;
  }
  // Puts the records into a collection the caller already has, so there is no row array to release
  // afterwards. The mask is passed by pointer and can be changed by the request.
  virtual int GetAssetInfoListByFields(CLocalDatabase*, const std::int64_t* /*ids*/,
                                       std::int32_t /*count*/, const std::int64_t* /*fieldIds*/,
                                       std::int32_t /*fieldCount*/, std::uint32_t* /*mask*/,
                                       CollectionClass<CDBAssetRec>* /*out*/) {
    return kClientNoHandle;
  }
  // Works on a single asset and writes into a record the caller provides, so nothing is allocated
  // for the caller to free.
  virtual int GetAssetInfoByID(CLocalDatabase*, std::int64_t /*id*/,
                               const std::int64_t* /*fieldIds*/, std::int32_t /*fieldCount*/,
                               CDBAssetRec* /*record*/, std::uint32_t* /*mask*/) {
    return kClientNoHandle;
  }
  // The rows are CDBAssetBasicRec, not CDBAssetRec. The array has to be deleted through that same
  // type, because array delete through a pointer to another class is undefined.
  virtual int GetAssetBasicInfo(CLocalDatabase*, const std::int64_t* /*ids*/,
                                std::int32_t /*count*/, const std::int64_t* /*fieldIds*/,
                                std::int32_t /*fieldCount*/, CDBAssetBasicRec** /*rows*/,
                                std::int32_t* /*rowCount*/) {
    return kClientNoHandle;
  }
  // There is no separate output for a new ID, as AddFolderRoot has; the record is passed writable,
  // so anything the request has to tell about the new asset must go there.
  virtual int AddAsset(CLocalDatabase*, CDBAssetRec*) { return kClientNoHandle; }
  virtual int EditAsset(CLocalDatabase*, CDBAssetRec*) { return kClientNoHandle; }
  virtual int NoOp(CLocalDatabase*, std::int32_t, std::int32_t) { return kClientNoHandle; }
  // One count serves both arrays, so ids and sortOrders must each have at least count elements.
  virtual int UpdateAssetsByIDs(CLocalDatabase*, std::int32_t, std::int32_t,
                                const std::int64_t* /*ids*/, const std::int32_t* /*sortOrders*/,
                                std::int32_t /*count*/) {
    return kClientNoHandle;
  }
  // Here records is a plain array, not a vector of pointers: with a count of 3 the request may
  // touch records[0] to records[2]. The array is writable.
  virtual int UpdateAssets(CLocalDatabase*, CDBAssetRec* /*records*/, std::int32_t /*count*/,
                           std::int32_t* /*missing*/, std::int32_t /*addMissing*/) {
    return kClientNoHandle;
  }
  virtual int DeleteAsset(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  // Both IDs are plain 64-bit integers, so a swapped pair compiles without a warning. The asset
  // comes first, then the folder.
  virtual int SetAssetFolder(CLocalDatabase*, std::int64_t /*assetId*/, std::int64_t /*folderId*/) {
    return kClientNoHandle;
  }
  virtual int InitFieldsByFieldSet(CLocalDatabase*, std::int64_t /*defnId*/,
                                   std::int32_t /*longValues*/, FieldValueSet*) {
    return kClientNoHandle;
  }
  virtual int InitFieldsByFieldArray(CLocalDatabase*, const std::int64_t* /*fieldIds*/,
                                     std::int32_t /*count*/, FieldValueSet*) {
    return kClientNoHandle;
  }
  // The source is named by ID and the result goes into the caller's record in copy, which is a
  // separate argument so that the source needs no record at all.
  virtual int CopyAsset(CLocalDatabase*, std::int64_t /*sourceId*/, std::int64_t /*folderId*/,
                        const char* /*name*/, CDBAssetRec* /*copy*/) {
    return kClientNoHandle;
  }
  // The count belongs to the ids here, whereas in UpdateAssets it belongs to the records. The
  // pattern has no length argument of its own.
  virtual int UpdateAssetsAndNotify(CLocalDatabase*, const std::int64_t* /*ids*/,
                                    std::int32_t /*count*/, CDBAssetRec* /*pattern*/) {
    return kClientNoHandle;
  }
  // Begins with the arguments of GetAssetInfo and adds five integers of one type. Their order is
  // the sole thing that tells them apart, so check a call against this list.
  virtual int GetScanInfo(CLocalDatabase*, RecordPtrVector<CDBAssetRec>* /*records*/,
                          std::uint32_t* /*mask*/, CDBIDVector* /*fieldIds*/,
                          std::int32_t /*checkThumbnail*/, std::int32_t /*thumbnailSize*/,
                          std::int32_t /*thumbnailFormat*/, std::int32_t /*width*/,
                          std::int32_t /*height*/) {
    return kClientNoHandle;
  }
  virtual int GetRatingStatusList(CLocalDatabase*, const std::int64_t* /*ids*/,
                                  std::int32_t /*count*/, RatingStatusMap*) {
    return kClientNoHandle;
  }
  // A map holds an asset ID once, so a request cannot carry two changes for the same asset; a
  // second one has to replace the first before the call. The map is const and stays as the caller
  // built it.
  virtual int UpdateFileAndImageTypes(CLocalDatabase*, const FileTypeChangeMap*) {
    return kClientNoHandle;
  }

  // ----- The asynchronous asset list. The arrays stay the caller's.
  virtual void AsyncGetAssetList(CLocalDatabase*, AssetListCallback, void* /*context*/,
                                 const AssetListQueryArgs& /*query*/) {}

  // ----- Query requests.
  virtual int GetAssetList(CLocalDatabase*, const char* /*fileMask*/,
                           const std::int64_t* /*folders*/, std::int32_t,
                           const std::int64_t* /*categories*/, std::int32_t,
                           const CDBDateRangeRec* /*ranges*/, std::int32_t,
                           std::int64_t /*dateFieldId*/, const CDBQueryPhraseRec*, std::int32_t,
                           const char* const* /*words*/, std::int32_t,
                           const std::int64_t* /*textFields*/, std::int32_t,
                           std::int64_t /*lookupFieldId*/, std::int16_t /*searchFlags*/,
                           const std::int64_t* /*resultFields*/, std::int32_t,
                           std::int32_t* /*recordMask*/, CollectionClass<CDBAssetRec>*) {
    // The collection and the record mask stay as the caller passed them. An empty collection after
    // this answer therefore does not mean that no asset matched.
    return kClientNoHandle;
  }
  // The ID found goes to assetId; the return value is the request's code and must not be taken for
  // an ID.
  virtual int GetAssetID(CLocalDatabase*, std::int64_t /*folderId*/, const char* /*name*/,
                         std::int64_t* /*assetId*/) {
    return kClientNoHandle;
  }
  // The date limits are passed by value, so unlike pointer arguments they cannot be left out with
  // null. The unit stands between the limits and the asset types, a place that GetDateRange does
  // not have.
  virtual int GetDateCount(CLocalDatabase*, std::int64_t /*dateField*/,
                           std::int64_t /*filterField*/, std::int32_t /*filterValue*/,
                           std::int64_t /*ignored*/, DBDateTime /*from*/, DBDateTime /*to*/,
                           std::int32_t /*unit*/, const std::int64_t* /*assetTypes*/, std::int32_t,
                           CDBDateCountRec** /*rows*/, std::int32_t* /*rowCount*/) {
    return kClientNoHandle;
  }
  // The arguments up to the second limit match those of GetDateCount, but the answer is two dates
  // written to the caller's variables, so there is no array to free.
  virtual int GetDateRange(CLocalDatabase*, std::int64_t /*dateField*/,
                           std::int64_t /*filterField*/, std::int32_t /*filterValue*/,
                           std::int64_t /*ignored*/, DBDateTime /*from*/, DBDateTime /*to*/,
                           const std::int64_t* /*assetTypes*/, std::int32_t, DBDateTime* /*first*/,
                           DBDateTime* /*last*/) {
    return kClientNoHandle;
  }
  // The date to start from is a value and the answer goes through out, so a caller can step on by
  // passing the last answer as the next start. It must check the code first, as the base leaves
  // out unchanged.
  virtual int GetNextDate(CLocalDatabase*, std::int64_t /*dateField*/, std::int64_t /*filterField*/,
                          std::int32_t /*filterValue*/, std::int64_t /*ignored*/,
                          const std::int64_t* /*assetTypes*/, std::int32_t, DBDateTime /*start*/,
                          DBDateTime* /*out*/) {
    return kClientNoHandle;
  }
  virtual int GetPreviousDate(CLocalDatabase*, std::int64_t /*dateField*/,
                              std::int64_t /*filterField*/, std::int32_t /*filterValue*/,
                              std::int64_t /*ignored*/, const std::int64_t* /*assetTypes*/,
                              std::int32_t, DBDateTime /*start*/, DBDateTime* /*out*/) {
    return kClientNoHandle;
  }
  // No argument but the lookup records can carry the IDs back, so the array is passed writable and
  // the caller has to keep it until the call returns.
  virtual int GetAssetIDList(CLocalDatabase*, CDBAssetLookupRec*, std::int32_t /*count*/,
                             std::int32_t /*create*/) {
    return kClientNoHandle;
  }
  // Takes the same kind of lookup records as GetAssetIDList but also hands out a row array with
  // its own rowCount. Do not assume that rowCount equals the count passed in.
  virtual int GetBrowseInfo(CLocalDatabase*, CDBAssetLookupRec*, std::int32_t /*count*/,
                            const std::int64_t* /*fieldIds*/, std::int32_t /*fieldCount*/,
                            std::int32_t /*flags*/, CDBAssetBasicRec** /*rows*/,
                            std::int32_t* /*rowCount*/) {
    return kClientNoHandle;
  }
  // The results pointer comes without a length. The caller has to provide enough room for what the
  // two ID vectors call for, since the request has no argument to check it against.
  virtual int AreAssetsInCategories(CLocalDatabase*, CDBIDVector* /*assets*/,
                                    std::int32_t* /*results*/, CDBIDVector* /*categories*/,
                                    std::int32_t /*flags*/) {
    return kClientNoHandle;
  }

  // ----- Field-set requests.
  virtual int GetFieldSetDefnList(CLocalDatabase*, CDBFieldSetDefnRec**, std::int32_t*) {
    return kClientNoHandle;
  }
  virtual int GetFieldSetDefnIDsOrderByClientID(CLocalDatabase*, CDBIDVector*) {
    return kClientNoHandle;
  }
  virtual int AddFieldSetDefn(CLocalDatabase*, CDBFieldSetDefnRec*) { return kClientNoHandle; }
  virtual int EditFieldSetDefn(CLocalDatabase*, CDBFieldSetDefnRec*) { return kClientNoHandle; }
  // The force argument is an integer used as a switch, as in DeleteFolder and DeleteCategory.
  virtual int DeleteFieldSetDefn(CLocalDatabase*, std::int64_t, std::int32_t /*force*/) {
    return kClientNoHandle;
  }
  // Gives back the ID of the new link in joinId, apart from the two IDs it connects. The removal
  // that follows takes a single ID, not the pair.
  virtual int AddFieldSetDefnToFileType(CLocalDatabase*, std::int64_t /*defnId*/,
                                        std::int64_t /*fileTypeId*/, std::int64_t* /*joinId*/) {
    return kClientNoHandle;
  }
  virtual int RemoveFieldSetDefnFromFileType(CLocalDatabase*, std::int64_t) {
    return kClientNoHandle;
  }
  // The array handed out holds bare 64-bit integers where the neighbouring lists give row records,
  // so it is to be deleted as an array of std::int64_t.
  virtual int GetFieldSetDefnListForFileType(CLocalDatabase*, std::int64_t, std::int64_t**,
                                             std::int32_t*) {
    return kClientNoHandle;
  }
  virtual int GetFieldSetFieldList(CLocalDatabase*, std::int64_t, CDBFieldSetFieldRec**,
                                   std::int32_t*) {
    return kClientNoHandle;
  }
  // Fills two containers in one call, both the caller's own; neither has a count argument because
  // the containers know their size.
  virtual int GetFieldSetFieldIDsOrderByClientID(CLocalDatabase*, ClientFieldMap*,
                                                 ClientListPairs*) {
    return kClientNoHandle;
  }
  virtual int GetFieldSetFieldInfo(CLocalDatabase*, std::int64_t, CDBFieldSetFieldRec*) {
    return kClientNoHandle;
  }
  virtual int DeleteFieldSetFields(CLocalDatabase*, const std::int64_t*, std::int32_t) {
    return kClientNoHandle;
  }
  // Both inputs are 64-bit IDs, the field first and the definition second. The ID of the link
  // comes back through joinId, and RemoveFieldFromDefn again takes just one ID.
  virtual int AddFieldToFieldDefn(CLocalDatabase*, std::int64_t /*fieldId*/,
                                  std::int64_t /*defnId*/, std::int64_t* /*joinId*/) {
    return kClientNoHandle;
  }
  virtual int RemoveFieldFromDefn(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  // Two arrays with a count each: the first count goes with the records, the second with the
  // pairs. The two lengths are independent of each other.
  virtual int AddFieldSetFields(CLocalDatabase*, CDBFieldSetFieldRec*, std::int32_t,
                                const FieldSetFieldPair* /*pairs*/, std::int32_t) {
    return kClientNoHandle;
  }
  virtual int RemoveAllFieldSetDefnForFileType(CLocalDatabase*, std::int64_t) {
    return kClientNoHandle;
  }

  // ----- Thumbnail requests.
  virtual int GetThumbDefnList(CLocalDatabase*, CDBThumbDefnRec**, std::uint32_t*) {
    // The row count of this list is unsigned, while the other row lists use std::int32_t. An
    // override written with the signed type would not replace this function.
    return kClientNoHandle;
  }
  virtual int AddThumbDefn(CLocalDatabase*, CDBThumbDefnRec*) { return kClientNoHandle; }
  virtual int EditThumbDefn(CLocalDatabase*, CDBThumbDefnRec*) { return kClientNoHandle; }
  virtual int DeleteThumbDefn(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  // Finds the asset by folder and name, where GetThumbnailInfo takes the asset's ID. Both write
  // into one record of the caller's.
  virtual int GetThumbnailInfoByFolder(CLocalDatabase*, std::int64_t /*defnId*/,
                                       std::int64_t /*folderId*/, const char* /*name*/,
                                       CDBThumbnailRec*) {
    return kClientNoHandle;
  }
  virtual int GetThumbnailInfo(CLocalDatabase*, std::int64_t /*defnId*/, std::int64_t /*assetId*/,
                               CDBThumbnailRec*) {
    return kClientNoHandle;
  }
  virtual int GetThumbnailInfoUnsupported(CLocalDatabase*, std::int64_t, CDBThumbnailRec*) {
    return kClientNoHandle;
  }
  virtual int AddThumbnail(CLocalDatabase*, CDBThumbnailRec*) { return kClientNoHandle; }
  virtual int EditThumbnail(CLocalDatabase*, CDBThumbnailRec*) { return kClientNoHandle; }
  // Needs the definition as well as the thumbnail's own ID, in that order, so a caller that knows
  // just the thumbnail ID cannot use it.
  virtual int DeleteThumbnail(CLocalDatabase*, std::int64_t /*defnId*/,
                              std::int64_t /*thumbnailId*/) {
    return kClientNoHandle;
  }
  // The yes or no goes into exists, and the return value just tells whether the question could be
  // answered. Testing the return value as a boolean would read 512 as a yes.
  virtual int DoesThumbnailExist(CLocalDatabase*, std::int64_t /*defnId*/, std::int64_t /*assetId*/,
                                 std::int32_t* /*exists*/) {
    return kClientNoHandle;
  }
  virtual int GetThumbnailBatch(CLocalDatabase*, std::int64_t, CDBThumbnailRec*, std::int32_t) {
    return kClientNoHandle;
  }
  virtual int SetThumbnailInfo(CLocalDatabase*, CDBThumbnailRec*) { return kClientNoHandle; }
  // The answer pointer stands before the last integer, not at the end of the list as in
  // DoesThumbnailExist. GetThumbnailCount has the same order.
  virtual int DoAnyThumbnailsExistInFolder(CLocalDatabase*, std::int64_t, std::int32_t*,
                                           std::int32_t) {
    return kClientNoHandle;
  }
  virtual int DeleteThumbnailsInFolder(CLocalDatabase*, std::int64_t, std::int32_t) {
    return kClientNoHandle;
  }
  virtual int GetThumbnailCount(CLocalDatabase*, std::int32_t*, std::int32_t) {
    return kClientNoHandle;
  }

  // ----- Folder requests.
  virtual int GetFolderRootList(CLocalDatabase*, CDBFolderRootRec**, std::int32_t*) {
    return kClientNoHandle;
  }
  // The record describes the root, and the new ID is also given out on its own through the last
  // pointer.
  virtual int AddFolderRoot(CLocalDatabase*, CDBFolderRootRec*, std::int64_t* /*id*/) {
    return kClientNoHandle;
  }
  virtual int EditFolderRoot(CLocalDatabase*, CDBFolderRootRec*) { return kClientNoHandle; }
  virtual int DeleteFolderRoot(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  // With create set, a lookup may also add what is missing, so this is not always a plain read;
  // created tells the caller which of the two happened. The path is taken relative to the
  // arguments given here, so the root ID is needed too.
  virtual int GetFolderIDByPath(CLocalDatabase*, std::int64_t /*rootId*/, const char* /*path*/,
                                std::int32_t /*create*/, std::int32_t /*inherit*/,
                                std::int32_t* /*created*/, std::int64_t* /*folderId*/) {
    return kClientNoHandle;
  }
  // Takes the arguments of GetFolderIDByPath but fills a whole folder record, which spares the
  // caller a second request when it needs more than the ID.
  virtual int GetFolderInfoByPath(CLocalDatabase*, std::int64_t /*rootId*/, const char* /*path*/,
                                  std::int32_t /*create*/, std::int32_t /*inherit*/,
                                  std::int32_t* /*created*/, CDBFolderRec*) {
    return kClientNoHandle;
  }
  // Looks for one name under a given parent instead of following a path, hence the extra parent ID
  // after the root.
  virtual int GetFolderInfoByName(CLocalDatabase*, std::int64_t /*rootId*/,
                                  std::int64_t /*parentId*/, const char* /*name*/,
                                  std::int32_t /*create*/, std::int32_t /*inherit*/,
                                  std::int32_t* /*created*/, CDBFolderRec*) {
    return kClientNoHandle;
  }
  virtual int GetFolderInfo(CLocalDatabase*, std::int64_t, CDBFolderRec*) {
    return kClientNoHandle;
  }
  virtual int GetFolderPath(CLocalDatabase*, std::int64_t, std::string*) { return kClientNoHandle; }
  // The parent is an argument of its own, so a caller states it here and does not rely on what the
  // record says.
  virtual int AddFolder(CLocalDatabase*, std::int64_t /*parentId*/, CDBFolderRec*) {
    return kClientNoHandle;
  }
  virtual int EditFolder(CLocalDatabase*, CDBFolderRec*) { return kClientNoHandle; }
  virtual int DeleteFolder(CLocalDatabase*, std::int64_t, std::int32_t /*force*/) {
    return kClientNoHandle;
  }
  virtual int GetFolderTree(CLocalDatabase*, std::int64_t /*rootId*/, std::int64_t /*folderId*/,
                            std::int32_t /*unread*/, CollectionClass<CDBFolderRec>*) {
    return kClientNoHandle;
  }
  // Three IDs of one type in a row: the folder to move, then the root and the parent it goes to.
  // Exchanging the last two still compiles.
  virtual int MoveFolderTree(CLocalDatabase*, std::int64_t /*folderId*/, std::int64_t /*rootId*/,
                             std::int64_t /*parentId*/) {
    return kClientNoHandle;
  }
  // The counterpart of GetFolderInfoByName that gives just the ID. It stands apart from its
  // relatives because of the fixed order of operations, so search for it here.
  virtual int GetFolderIDByName(CLocalDatabase*, std::int64_t /*rootId*/, std::int64_t /*parentId*/,
                                const char* /*name*/, std::int32_t /*create*/,
                                std::int32_t /*inherit*/, std::int32_t* /*created*/,
                                std::int64_t* /*folderId*/) {
    return kClientNoHandle;
  }
  virtual int SetFolderExclusionState(CLocalDatabase*, std::int64_t, std::int32_t) {
    return kClientNoHandle;
  }
  virtual int GetChildList(CLocalDatabase*, std::int64_t, CollectionClass<CDBFolderRec>*) {
    return kClientNoHandle;
  }
  virtual int GetExclusionPaths(CLocalDatabase*, std::int64_t, std::vector<std::string>*) {
    return kClientNoHandle;
  }
  virtual int RebindFolder(CLocalDatabase*, std::int64_t /*folderId*/, std::int64_t /*rootId*/,
                           const char* /*path*/) {
    return kClientNoHandle;
  }

  // ----- File-type and asset-type requests.
  virtual int GetFileTypeList(CLocalDatabase*, const char* /*filter*/, CDBFileTypeRec**,
                              std::int32_t*) {
    return kClientNoHandle;
  }
  virtual int AddFileType(CLocalDatabase*, CDBFileTypeRec*) { return kClientNoHandle; }
  virtual int EditFileType(CLocalDatabase*, CDBFileTypeRec*) { return kClientNoHandle; }
  virtual int DeleteFileType(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  virtual int GetAssetTypeList(CLocalDatabase*, CDBAssetTypeRec**, std::int32_t*) {
    return kClientNoHandle;
  }
  virtual int AddAssetType(CLocalDatabase*, CDBAssetTypeRec*) { return kClientNoHandle; }
  virtual int EditAssetType(CLocalDatabase*, CDBAssetTypeRec*) { return kClientNoHandle; }
  virtual int DeleteAssetType(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  // No link ID comes back here. The removal below therefore names the link by two IDs, unlike the
  // field-set links, which are removed by one.
  virtual int AddFileTypeToAssetType(CLocalDatabase*, std::int64_t /*fileTypeId*/,
                                     std::int64_t /*assetTypeId*/) {
    return kClientNoHandle;
  }
  virtual int RemoveFileTypeFromAssetType(CLocalDatabase*, std::int64_t, std::int64_t) {
    return kClientNoHandle;
  }
  virtual int GetFileTypeListForAssetType(CLocalDatabase*, std::int64_t, CDBFileTypeRec**,
                                          std::int32_t*) {
    return kClientNoHandle;
  }

  // ----- Category requests.
  virtual int GetCategoryRootList(CLocalDatabase*, CDBCategoryRootRec**, std::int32_t*) {
    return kClientNoHandle;
  }
  // The ID handed out is that of a category, not of the root. For a root that exists already,
  // GetCategoryIDByRootID gives the category's ID.
  virtual int AddCategoryRoot(CLocalDatabase*, CDBCategoryRootRec*, std::int64_t* /*categoryId*/,
                              std::int32_t /*createTop*/) {
    return kClientNoHandle;
  }
  virtual int EditCategoryRoot(CLocalDatabase*, CDBCategoryRootRec*) { return kClientNoHandle; }
  virtual int DeleteCategoryRoot(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  virtual int GetCategoryIDByRootID(CLocalDatabase*, std::int64_t, std::int64_t*) {
    return kClientNoHandle;
  }
  virtual int GetCategoryInfo(CLocalDatabase*, std::int64_t, CDBCategoryRec*) {
    return kClientNoHandle;
  }
  // The third argument is marked as ignored; it keeps its place so that the signature stays the
  // same. A value passed there must not be expected to have an effect.
  virtual int AddCategory(CLocalDatabase*, std::int64_t /*parentId*/, std::int64_t /*ignored*/,
                          CDBCategoryRec*) {
    return kClientNoHandle;
  }
  virtual int EditCategory(CLocalDatabase*, CDBCategoryRec*) { return kClientNoHandle; }
  virtual int DeleteCategory(CLocalDatabase*, std::int64_t, std::int32_t /*force*/) {
    return kClientNoHandle;
  }
  // Two arguments are marked as ignored, one on each side of the category ID. Passing the category
  // ID as the first number would put it in an ignored place.
  virtual int GetCategoryTree(CLocalDatabase*, std::int64_t /*ignored*/,
                              std::int64_t /*categoryId*/, std::int32_t /*ignored*/,
                              CollectionClass<CDBCategoryRec>*) {
    return kClientNoHandle;
  }
  // The category to move comes first, then its new root and parent. Unlike CopyCategoryTree there
  // is no ID to give back, as the request names an existing category.
  virtual int MoveCategoryTree(CLocalDatabase*, std::int64_t /*categoryId*/,
                               std::int64_t /*rootId*/, std::int64_t /*parentId*/,
                               std::int64_t /*ignored*/) {
    return kClientNoHandle;
  }
  virtual int AddAssetsToCategory(CLocalDatabase*, std::int64_t, const std::int64_t*,
                                  std::int32_t) {
    return kClientNoHandle;
  }
  virtual int RemoveAssetsFromCategory(CLocalDatabase*, std::int64_t, const std::int64_t*,
                                       std::int32_t) {
    return kClientNoHandle;
  }
  // The category comes before the asset in both this request and SetSortOrder; in the setter the
  // order is passed by value, here it is written through the pointer.
  virtual int GetSortOrder(CLocalDatabase*, std::int64_t /*categoryId*/, std::int64_t /*assetId*/,
                           std::int32_t*) {
    return kClientNoHandle;
  }
  virtual int SetSortOrder(CLocalDatabase*, std::int64_t /*categoryId*/, std::int64_t /*assetId*/,
                           std::int32_t) {
    return kClientNoHandle;
  }
  virtual int GetCategoryStatusList(CLocalDatabase*, std::int64_t /*ignored*/,
                                    const std::int64_t* /*ids*/, std::int32_t /*count*/,
                                    CategoryStatusEntry** /*rows*/, std::int32_t* /*rowCount*/) {
    return kClientNoHandle;
  }
  // The result is the ID in newId, which the base leaves untouched, so it must not be used as a
  // parent for further requests before the code has been checked.
  virtual int CopyCategoryTree(CLocalDatabase*, std::int64_t /*sourceId*/, std::int64_t /*rootId*/,
                               std::int64_t /*parentId*/, std::int64_t /*ignored*/,
                               std::int64_t* /*newId*/) {
    return kClientNoHandle;
  }
  // The first ID is the source and the second the target, and both have the same type. A swapped
  // call would merge in the opposite direction without any complaint from the compiler.
  virtual int MergeCategories(CLocalDatabase*, std::int64_t /*sourceId*/,
                              std::int64_t /*targetId*/) {
    return kClientNoHandle;
  }
  // The count stands last, after the flags, and not directly behind the ids as in
  // UncategorizeAssets.
  virtual int IsAssetCategorized(CLocalDatabase*, const std::int64_t*, std::int32_t* /*flags*/,
                                 std::int32_t) {
    return kClientNoHandle;
  }
  virtual int UncategorizeAssets(CLocalDatabase*, const std::int64_t*, std::int32_t) {
    return kClientNoHandle;
  }

  // ----- Lookup-list requests.
  virtual int GetLookupListList(CLocalDatabase*, CDBLookupListRec**, std::int32_t*) {
    return kClientNoHandle;
  }
  virtual int AddLookupList(CLocalDatabase*, CDBLookupListRec*) { return kClientNoHandle; }
  virtual int EditLookupList(CLocalDatabase*, CDBLookupListRec*) { return kClientNoHandle; }
  virtual int DeleteLookupList(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  virtual int GetLookupListItemArray(CLocalDatabase*, std::int64_t, CDBLookupListItemRec**,
                                     std::int32_t*) {
    return kClientNoHandle;
  }
  // Reads into the caller's collection, while GetLookupListItemArray hands out a new array that
  // must be released. Pick one by who is to own the rows.
  virtual int GetLookupListItemList(CLocalDatabase*, std::int64_t,
                                    CollectionClass<CDBLookupListItemRec>*) {
    return kClientNoHandle;
  }
  virtual int GetLookupListItemInfo(CLocalDatabase*, std::int64_t, CDBLookupListItemRec*) {
    return kClientNoHandle;
  }
  virtual int AddLookupListItem(CLocalDatabase*, CDBLookupListItemRec*) { return kClientNoHandle; }
  virtual int EditLookupListItem(CLocalDatabase*, CDBLookupListItemRec*) { return kClientNoHandle; }
  virtual int DeleteLookupListItem(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }

  // ----- Asynchronous maintenance requests. Texts and arrays stay the caller's.
  virtual void AsyncGetOrphanAssetCheckRecMap(CLocalDatabase*, AsyncProgressCallback, void*) {}
  virtual void AsyncRestoreGenerateRestoreRecs(CLocalDatabase*, AsyncProgressCallback, void*,
                                               const char* /*path*/, std::int32_t) {}
  // Returns nothing, so a failure can reach the caller just through the status given to the
  // callback. The base does not call it even once, so nobody should wait for a last call from a
  // protocol that lacks this request.
  virtual void AsyncOptimizeDB(CLocalDatabase*, AsyncProgressCallback, void*,
                               std::int32_t /*options*/) {}
  // After the callback and its context come the arguments of ExportCatalog in the same order. The
  // count belongs to the ids.
  virtual void AsyncExportCatalog(CLocalDatabase*, AsyncProgressCallback, void*,
                                  std::int32_t /*form*/, std::int32_t /*value*/,
                                  std::int16_t /*options*/, const char* /*target*/,
                                  const std::int64_t* /*ids*/, std::int32_t /*count*/,
                                  const char* /*folder1*/, const char* /*folder2*/) {}
  // Here options comes before value; in the export it is the other way round. The two integer
  // types convert into each other silently, and 70000 put into the 16-bit options usually arrives
  // as 4464, that is 70000 less 65536.
  virtual void AsyncImportCatalog(CLocalDatabase*, AsyncProgressCallback, void*,
                                  std::int32_t /*form*/, const char* /*source*/,
                                  std::int16_t /*options*/, std::int32_t /*value*/,
                                  const char* /*folder1*/, const char* /*folder2*/) {}
  // Its arguments follow those of BackupCatalogFiles, with a unit ID and a folder, and not those
  // of BackupCatalog, which starts with a path.
  virtual void AsyncBackupCatalog(CLocalDatabase*, AsyncProgressCallback, void*,
                                  std::int64_t /*unitId*/, const char* /*folder*/,
                                  std::int32_t /*flag*/) {}
  virtual void AsyncRestoreCatalog(CLocalDatabase*, AsyncProgressCallback, void*,
                                   const char* /*path*/, std::int32_t) {}
  // Of the two texts the signature tells no more than their order. Problems can be reported while
  // the request runs, where ConvertDatabaseEx returns its messages as one array at the end.
  virtual void AsyncConvertDatabase(CLocalDatabase*, AsyncProgressCallback, void*,
                                    std::int32_t /*kind*/, const char* /*first*/,
                                    const char* /*second*/, const CDBConvertParamsRec*) {}
  // The source is given by both a text and a ticket, next to the handle of the catalog that makes
  // the request. The ticket is the source's, not one belonging to that handle.
  virtual void AsyncImportCatalogFromConnection(CLocalDatabase*, AsyncProgressCallback, void*,
                                                std::int16_t /*options*/, const char* /*source*/,
                                                std::int32_t /*sourceTicket*/) {}
  // The last two numbers differ in width, 32 bits and then 64, as in BackupGenerateBackupRecs.
  // That request gives its rows through pointers; here they can come just through the callback's
  // payload.
  virtual void AsyncBackupGenerateBackupRecs(CLocalDatabase*, AsyncProgressCallback, void*,
                                             const char* /*path*/, std::int32_t, std::int64_t) {}
  virtual void AsyncConvertPhotoDisc(CLocalDatabase*, AsyncProgressCallback, void*, const char*,
                                     const char*, const char*, const CDBConvertParamsRec*) {}

  // ----- Further query and maintenance requests.
  // The vector of assets to rescan (null when none) becomes the caller's.
  virtual int GetReScanVector(CLocalDatabase*, CDBIDVector** /*out*/) { return kClientNoHandle; }
  virtual int SetImageTypeMap(CLocalDatabase*, const ImageTypeMap*) { return kClientNoHandle; }
  // The output pointer comes before the input folder, against the habit of most requests here.
  virtual int GetPhotoDiscVersion(CLocalDatabase*, std::int32_t* /*version*/,
                                  const char* /*folder*/) {
    return kClientNoHandle;
  }
  // The target stands before the source. Both are plain C strings, so a call with the two
  // exchanged compiles.
  virtual int ConvertDatabase(CLocalDatabase*, std::int32_t /*kind*/, const char* /*target*/,
                              const char* /*source*/) {
    return kClientNoHandle;
  }
  // Hands out a ticket, while BackupUninit takes none and gets just a close switch, so the handle
  // has to lead an override back to the connection.
  virtual int BackupInit(CLocalDatabase*, std::int32_t* /*ticket*/) { return kClientNoHandle; }
  virtual int BackupUninit(CLocalDatabase*, std::int32_t /*close*/) { return kClientNoHandle; }
  virtual int BackupCatalogFiles(CLocalDatabase*, std::int64_t /*unitId*/, const char* /*folder*/,
                                 std::int32_t) {
    return kClientNoHandle;
  }
  virtual int BackupCatalog(CLocalDatabase*, const char* /*path*/, std::int32_t /*options*/,
                            std::int32_t, std::int32_t) {
    return kClientNoHandle;
  }
  virtual int ExportCatalog(CLocalDatabase*, std::int32_t /*form*/, std::int32_t /*value*/,
                            std::int16_t /*options*/, const char* /*target*/,
                            const std::int64_t* /*ids*/, std::int32_t, const char*, const char*) {
    return kClientNoHandle;
  }
  virtual int BackupAddAssetBackupRecs(CLocalDatabase*, CDBBackupAssetRec*, std::int32_t) {
    return kClientNoHandle;
  }
  // The array and its count come back through the last two pointers, and the base sets neither.
  // BackupAddAssetBackupRecs takes records of the same class, but there the array stays an
  // argument of the caller's.
  virtual int BackupGenerateBackupRecs(CLocalDatabase*, const char* /*path*/, std::int32_t,
                                       std::int64_t, CDBBackupAssetRec**, std::int32_t*) {
    return kClientNoHandle;
  }
  virtual int GetLastFullBackupInfo(CLocalDatabase*, std::int64_t*, std::int32_t) {
    return kClientNoHandle;
  }
  virtual int GetLastIncrementalBackupInfo(CLocalDatabase*, std::int64_t*, std::int32_t) {
    return kClientNoHandle;
  }
  virtual int OptimizeDB(CLocalDatabase*, std::int32_t /*options*/) { return kClientNoHandle; }
  // Two ID arrays, each followed by its own count. They have the same type, so only their position
  // says which is which.
  virtual int RemoveOrphans(CLocalDatabase*, const std::int64_t*, std::int32_t, const std::int64_t*,
                            std::int32_t) {
    return kClientNoHandle;
  }
  virtual int RestoreCatalog(CLocalDatabase*, const char* /*folder*/) { return kClientNoHandle; }
  virtual int RestoreCatalogSimple(CLocalDatabase*, const char* /*path*/, std::int32_t) {
    return kClientNoHandle;
  }
  virtual int ImportCatalog(CLocalDatabase*, std::int32_t /*form*/, const char* /*source*/,
                            std::int16_t /*options*/, std::int32_t, const char*, const char*) {
    return kClientNoHandle;
  }
  // Unlike ConvertDatabase it takes a parameter record and gives out an array of strings with its
  // length in count. An array that was made with array new must be released with array delete, or
  // just the first string would be destroyed properly.
  virtual int ConvertDatabaseEx(CLocalDatabase*, std::int32_t /*kind*/, const char*, const char*,
                                const CDBConvertParamsRec*, std::string** /*messages*/,
                                std::int32_t* /*count*/) {
    return kClientNoHandle;
  }
  virtual int ImportCatalogFromCD(CLocalDatabase*, const char* /*source*/, CDBFolderRootRec*,
                                  std::int32_t) {
    return kClientNoHandle;
  }
  virtual int RemoveFolderContents(CLocalDatabase*, const std::int64_t*, std::int32_t) {
    return kClientNoHandle;
  }
  virtual int UpgradeDatabase(CLocalDatabase*) { return kClientNoHandle; }
  // Four outputs in a row, three of them double pointers that the compiler cannot tell apart. All
  // are left unchanged by the base, so set them before the call if they are shown regardless of
  // the code.
  virtual int GetBackupSize(CLocalDatabase*, const CDBBackupRec*, double*, double*, double*,
                            std::int32_t*) {
    return kClientNoHandle;
  }
  virtual int GetBackupList(CLocalDatabase*, std::vector<CDBBackupRec>*) { return kClientNoHandle; }
  virtual int AddBackupUnit(CLocalDatabase*, std::int64_t, CDBBackupRec*) {
    return kClientNoHandle;
  }
  virtual int RemoveBackupUnit(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  virtual int GetBackupAssets(CLocalDatabase*, std::int64_t, std::vector<CDBJoinBackupAssetRec>*) {
    return kClientNoHandle;
  }
  // Takes the same kind of vector that GetBackupAssets fills, here const, so a list read for one
  // unit can be passed on for another without a conversion.
  virtual int AddBackupAssetInfo(CLocalDatabase*, std::int64_t,
                                 const std::vector<CDBJoinBackupAssetRec>*) {
    return kClientNoHandle;
  }
  // Takes several units at once through an ID vector, where GetBackupAssets takes one ID.
  virtual int GetRestoreAssets(CLocalDatabase*, const CDBIDVector* /*unitIds*/,
                               std::vector<CDBJoinBackupAssetRec>*) {
    return kClientNoHandle;
  }
  virtual int AddBackupSpanDiscID(CLocalDatabase*, std::int64_t /*unitId*/,
                                  std::int64_t /*discId*/) {
    return kClientNoHandle;
  }
  // The serial is 32 bits wide, the unit ID 64. Exchanging them would cut the ID down to its low
  // half on the usual compilers.
  virtual int SetBackupUnitSerial(CLocalDatabase*, std::int64_t /*unitId*/,
                                  std::int32_t /*serial*/) {
    return kClientNoHandle;
  }
  virtual int RebindSpecialFolder(CLocalDatabase*, const char*, const char*) {
    return kClientNoHandle;
  }

  // ----- Sync-device requests.
  virtual int GetSyncDeviceList(CLocalDatabase*, CollectionClass<CDBSyncDeviceRec>*) {
    return kClientNoHandle;
  }
  virtual int AddSyncDevice(CLocalDatabase*, CDBSyncDeviceRec*) { return kClientNoHandle; }
  virtual int EditSyncDevice(CLocalDatabase*, CDBSyncDeviceRec*) { return kClientNoHandle; }
  virtual int DeleteSyncDevice(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  // With deletedOnly the caller asks for a part of the device's records. The result goes to a
  // collection, so there is no array to release.
  virtual int GetJoinSyncDeviceAssetListBySyncDevice(CLocalDatabase*, std::int64_t,
                                                     std::int32_t /*deletedOnly*/,
                                                     CollectionClass<CDBJoinSyncDeviceAssetRec>*) {
    return kClientNoHandle;
  }
  virtual int GetJoinSyncDeviceAssetInfo(CLocalDatabase*, std::int64_t,
                                         CDBJoinSyncDeviceAssetRec*) {
    return kClientNoHandle;
  }
  virtual int AddJoinSyncDeviceAsset(CLocalDatabase*, CDBJoinSyncDeviceAssetRec*) {
    return kClientNoHandle;
  }
  virtual int EditJoinSyncDeviceAsset(CLocalDatabase*, CDBJoinSyncDeviceAssetRec*) {
    return kClientNoHandle;
  }
  virtual int DeleteJoinSyncDeviceAsset(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  virtual int DeleteJoinRecsMarkedForDeletion(CLocalDatabase*, std::int64_t) {
    return kClientNoHandle;
  }

  // ----- Photo-share requests.
  virtual int GetShareDefinitionList(CLocalDatabase*, CollectionClass<CDBShareDefinitionRec>*) {
    return kClientNoHandle;
  }
  virtual int AddShareDefinition(CLocalDatabase*, CDBShareDefinitionRec*) {
    return kClientNoHandle;
  }
  virtual int EditShareDefinition(CLocalDatabase*, CDBShareDefinitionRec*) {
    return kClientNoHandle;
  }
  virtual int DeleteShareDefinition(CLocalDatabase*, std::int64_t) { return kClientNoHandle; }
  // The folder ID goes to the last pointer; GetShareDefinitionCategoryID has the same signature,
  // so mixing up the two names compiles and yields an ID of the wrong kind.
  virtual int GetShareDefinitionFolderID(CLocalDatabase*, std::int64_t, std::int64_t*) {
    return kClientNoHandle;
  }
  virtual int GetShareDefinitionCategoryID(CLocalDatabase*, std::int64_t, std::int64_t*) {
    return kClientNoHandle;
  }

  // Nothing calls these; they release nothing here, since texts arrive as views.
  virtual int UnsupportedStringCall(CLocalDatabase*, std::string) { return 0; }
  // Answers 0 where the other base requests answer 512, so the result does not show that nothing
  // was done. The string is taken by value, and the copy is destroyed when the call ends.
  virtual int UnsupportedStringCall2(CLocalDatabase*, std::string) { return 0; }

  // ----- Pool tests and the second no-op.
  // Keeps a connection for ten seconds with the manager's state traced around it.
  virtual int CreatePooledConnectionHeld(CLocalDatabase*) { return kClientNoHandle; }
  virtual int CreatePooledExclusiveConnection(CLocalDatabase*) { return kClientNoHandle; }
  virtual int CreatePooledConnectionOnce(CLocalDatabase*) { return kClientNoHandle; }
  // Has the signature of NoOp but a slot of its own, so overriding one leaves the other with the
  // base answer.
  virtual int NoOp2(CLocalDatabase*, std::int32_t, std::int32_t) { return kClientNoHandle; }
  virtual int CreatePooledConnectionChecked(CLocalDatabase*) { return kClientNoHandle; }
};

}  // namespace catalog
