/*
 * Moves share, sync-device and thumbnail-size records to and from their catalog rows, and makes
 * and checks the password hashes of shares with libsodium. For each table the same column names
 * appear in Columns, ReadCurrent and the write path, so a column has to be changed in all of them
 * together. The list, add and edit methods hand those mappings as callbacks to helpers of the
 * table base. A new share password passes through HashSharePassword on its way into the row, and
 * VerifySharePassword later tests a typed one against the stored text.
 */
#include "catalog/storage/tables/small_tables.h"

#include <sodium.h>

#include <algorithm>

#include "catalog/storage/queue_progress.h"
#include "catalog/storage/result_codes.h"
#include "xbase/table.h"

namespace catalog {

// An empty result has two meanings, an empty password or a failed hash, so a caller has to compare
// it with `clear` to tell them apart, as CDBShareDefinitionTable::WriteColumns does.
std::string HashSharePassword(const std::string& clear) {
  if (clear.empty()) return {};
  // Repeated calls are allowed: libsodium answers 1 when it is already initialised, so only a
  // negative value is a failure.
  if (sodium_init() < 0) return {};
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, clear.data(), clear.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    return {};
  // The library ends the text with a NUL, which lets the array convert straight to a string.
  return out;
}

bool IsSharePasswordHash(const std::string& text) {
  // With the library unavailable a real hash is reported as none, and WriteColumns then refuses
  // the record with kDbInvalidArg.
  if (sodium_init() < 0) return false;
  // -1 names a text that is no hash of this kind at all; 1 one made with other costs.
  return crypto_pwhash_str_needs_rehash(text.c_str(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != -1;
}

// The salt and the costs are read from `hash` itself, so hashes made with other cost settings
// still verify.
bool VerifySharePassword(const std::string& hash, const std::string& clear) {
  if (hash.empty()) return true;
  if (sodium_init() < 0) return false;
  return crypto_pwhash_str_verify(hash.c_str(), clear.data(), clear.size()) == 0;
}

// ---------------------------------------------------------------- ShareDefinition

xbase::FieldList CDBShareDefinitionTable::Columns() {
  // A hash cut short by the column could not be verified again, so a larger library constant has
  // to stop the build here.
  static_assert(crypto_pwhash_STRBYTES <= kPasswordWidth);
  return {
      {"NAME", xbase::kTypeText, 80},          {"PASSWORD", xbase::kTypeText, kPasswordWidth},
      {"SHARE_TYPE", xbase::kTypeInteger, 10}, {"EN_FRES_DL", xbase::kTypeInteger, 4},
      {"IS_RECURSV", xbase::kTypeInteger, 4},  {"HTML_TITLE", xbase::kTypeText, 128},
  };
}

void CDBShareDefinitionTable::ReadCurrent(CDBShareDefinitionRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.name = GetString("NAME");
  rec.passwordHash = GetString("PASSWORD");
  // A record object may be reused for several reads; a pending password left in it would be hashed
  // into the row by the next edit.
  rec.newPassword.reset();
  rec.shareType = GetInt("SHARE_TYPE");
  rec.fullResolutionDownload = std::uint8_t(GetInt("EN_FRES_DL"));
  rec.recursive = std::uint8_t(GetInt("IS_RECURSV"));
  rec.htmlTitle = GetString("HTML_TITLE");
  GetDateTime(rec.ts);
}

int CDBShareDefinitionTable::ReadByID(std::int64_t id, CDBShareDefinitionRec& out) {
  return ReadLiveRow(id, [&] { ReadCurrent(out); });
}

int CDBShareDefinitionTable::GetList(foundation::CollectionClass<CDBShareDefinitionRec>& out) {
  return CollectWhere("", out, [this](CDBShareDefinitionRec& rec) { ReadCurrent(rec); });
}

// All password checks come before the first Set call, so a refused password leaves the columns
// untouched. The record is not const because the new hash is also stored back into it.
int CDBShareDefinitionTable::WriteColumns(CDBShareDefinitionRec& rec) {
  // Being set is what counts, not being filled: a `newPassword` of "" stores an empty hash and so
  // removes the share's password.
  if (rec.newPassword) {
    std::string hash = HashSharePassword(*rec.newPassword);
    // Without this test a failed hash would be stored as "", and the share would then accept any
    // password.
    if (hash.empty() && !rec.newPassword->empty()) return kDbSystemError;
    rec.passwordHash = std::move(hash);
  } else if (!rec.passwordHash.empty() && !IsSharePasswordHash(rec.passwordHash)) {
    return kDbInvalidArg;  // a clear text would be stored as it stands
  }
  int rc = SetString("NAME", rec.name);
  if (rc == kDbOk) rc = SetString("PASSWORD", rec.passwordHash);
  if (rc == kDbOk) rc = SetInt("SHARE_TYPE", rec.shareType);
  if (rc == kDbOk) rc = SetInt("EN_FRES_DL", rec.fullResolutionDownload);
  if (rc == kDbOk) rc = SetInt("IS_RECURSV", rec.recursive);
  if (rc == kDbOk) rc = SetString("HTML_TITLE", rec.htmlTitle);
  return rc;
}

int CDBShareDefinitionTable::AddRecord(CDBShareDefinitionRec& rec) {
  return AddRecordRow(
      rec, kIdColumn, [&] { return WriteColumns(rec); }, [&] { rec.newPassword.reset(); });
}

// An edit with no new password also overwrites the caller's `passwordHash` with the row's. That
// value still passes the check in WriteColumns, so a row holding something other than a hash gives
// kDbInvalidArg until a new password is set.
int CDBShareDefinitionTable::EditRecord(CDBShareDefinitionRec& rec) {
  return EditRecordRow(
      rec,
      [&] {
        // Without a new password the row's own hash stays, whatever the record carries.
        if (!rec.newPassword) rec.passwordHash = GetString("PASSWORD");
        return WriteColumns(rec);
      },
      [&] { rec.newPassword.reset(); });
}

// ---------------------------------------------------------------- SyncDevice

xbase::FieldList CDBSyncDeviceTable::Columns() {
  return {
      {"NAME", xbase::kTypeText, 80},          {"DEV_IDENT", xbase::kTypeText, 40},
      {"IS_PUSH", xbase::kTypeInteger, 4},     {"IS_PULL", xbase::kTypeInteger, 4},
      {"LSYNC_INFO", xbase::kTypeText, 40},    {"SYNC_RULES", xbase::kTypeBinaryMemo, 4},
      {"SYNC_RSIZE", xbase::kTypeInteger, 10},
  };
}

xbase::TagList CDBSyncDeviceTable::OwnTags() {
  return {{"SYD_IF_TAG", "DEV_IDENT", "", false, false}};
}

void CDBSyncDeviceTable::ReadCurrent(CDBSyncDeviceRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.name = GetString("NAME");
  rec.identity = GetString("DEV_IDENT");
  rec.push = std::uint8_t(GetInt("IS_PUSH"));
  rec.pull = std::uint8_t(GetInt("IS_PULL"));
  rec.lastSync = GetString("LSYNC_INFO");
  const std::string blob = GetMemo("SYNC_RULES");
  // A negative size has to become 0 first, because converted to std::size_t it would be huge and
  // let the whole memo through. For a memo of 10 bytes, a size of 6 gives 6 bytes, 20 gives 10 and
  // -1 gives 0.
  const std::int32_t size = std::max(0, GetInt("SYNC_RSIZE"));
  rec.SetSyncRules(blob.data(), std::uint32_t(std::min<std::size_t>(blob.size(), size)));
  GetDateTime(rec.ts);
}

int CDBSyncDeviceTable::GetList(foundation::CollectionClass<CDBSyncDeviceRec>& out) {
  return CollectWhere("", out, [this](CDBSyncDeviceRec& rec) { ReadCurrent(rec); });
}

int CDBSyncDeviceTable::WriteColumns(const CDBSyncDeviceRec& rec) {
  int rc = SetString("NAME", rec.name);
  if (rc == kDbOk) rc = SetString("DEV_IDENT", rec.identity);
  if (rc == kDbOk) rc = SetInt("IS_PUSH", rec.push);
  if (rc == kDbOk) rc = SetInt("IS_PULL", rec.pull);
  if (rc == kDbOk) rc = SetString("LSYNC_INFO", rec.lastSync);
  // Size and memo are written from the same blob, since ReadCurrent cuts the memo to this number;
  // changing one alone would shorten the rules on the next read.
  if (rc == kDbOk) rc = SetInt("SYNC_RSIZE", std::int32_t(rec.SyncRules().size()));
  if (rc == kDbOk) rc = SetMemo("SYNC_RULES", rec.SyncRules());
  return rc;
}

int CDBSyncDeviceTable::AddRecord(CDBSyncDeviceRec& rec) {
  return AddRecordRow(rec, kIdColumn, [&] { return WriteColumns(rec); });
}

int CDBSyncDeviceTable::EditRecord(CDBSyncDeviceRec& rec) {
  return EditRecordRow(rec, [&] { return WriteColumns(rec); });
}

// ---------------------------------------------------------------- ThumbDefn

xbase::FieldList CDBThumbDefnTable::Columns() {
  return {
      {"WIDTH", xbase::kTypeInteger, 10},
      {"HEIGHT", xbase::kTypeInteger, 10},
      {"QUALITY", xbase::kTypeInteger, 10},
      {"DIB_TYPE", xbase::kTypeInteger, 10},
  };
}

void CDBThumbDefnTable::ReadCurrent(CDBThumbDefnRec& rec) const {
  rec.id = GetInt64(kIdColumn);
  rec.width = GetInt("WIDTH");
  rec.height = GetInt("HEIGHT");
  rec.quality = GetInt("QUALITY");
  rec.dibType = GetInt("DIB_TYPE");
  GetDateTime(rec.ts);
}

int CDBThumbDefnTable::GetList(foundation::CollectionClass<CDBThumbDefnRec>& out) {
  return CollectWhere("", out, [this](CDBThumbDefnRec& rec) { ReadCurrent(rec); });
}

int CDBThumbDefnTable::AddRecord(CDBThumbDefnRec& rec) {
  return AddRecordRow(rec, kIdColumn, [&] {
    int rc = kDbOk;
    // After the first failure the loop still runs to its end but sets nothing more, so `rc` keeps
    // the first error.
    for (auto [column, value] :
         {std::pair{"WIDTH", rec.width}, std::pair{"HEIGHT", rec.height},
          std::pair{"QUALITY", rec.quality}, std::pair{"DIB_TYPE", rec.dibType}})
      if (rc == kDbOk) rc = SetInt(column, value);
    return rc;
  });
}

// Goes through AddRecord, so the table must be ready for appending. A failure on the second size
// returns without removing the first row here.
int CDBThumbDefnTable::CreateDefaultRecords() {
  for (int size : {240, 120}) {
    CDBThumbDefnRec rec;
    rec.width = rec.height = size;
    rec.quality = 70;
    rec.dibType = 0;
    if (const int rc = AddRecord(rec); rc != kDbOk) return rc;
  }
  return kDbOk;
}

}  // namespace catalog
