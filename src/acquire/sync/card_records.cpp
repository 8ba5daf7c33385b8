/*
 * Keeps what the catalog knows of a memory card and the files already taken from it, through a
 * session the caller owns. Lookups fetch the whole device list and walk it, so each call sees the
 * catalog as it is then and nothing is cached between calls. The card ID from a lookup or from
 * adding a card is the key for the taken-file records. A null session is accepted throughout and
 * gives the same result as a failed catalog call. ReadCardFile supplies the name and time that are
 * later stored and compared.
 */
#include "acquire/sync/card_records.h"

#include <sys/stat.h>

#include "catalog/storage/records.h"
#include "model/database_session.h"
#include "platform/datetime.h"

namespace acquire {
namespace {

// A device record counts as a card's only when both push and pull hold this value. Taken-file
// records carry it too, in their deleted field.
constexpr std::uint8_t kCardFlag = 255;
// File times count 100-nanosecond ticks, so 10000 of them make a millisecond.
constexpr std::uint64_t kTicksPerMillisecond = 10000;

// Empty rules rule a record out here, before anyone tries to parse them.
bool IsCardRecord(const catalog::CDBSyncDeviceRec& record) {
  return record.push == kCardFlag && record.pull == kCardFlag && record.SyncRulesSize() > 0;
}

// The serial is written as a signed number: 0xFFFFFFFF becomes "-1", not "4294967295". Lookup and
// insertion both go through here, since identities are compared as text and another format would
// make known cards look new.
std::string IdentityOf(DWORD serial) {
  return std::to_string(static_cast<std::int32_t>(serial));
}

}  // namespace

std::optional<KnownCard> FindSyncDevice(CDatabaseSession* session, DWORD serial) {
  catalog::CollectionClass<catalog::CDBSyncDeviceRec> devices;
  if (!session || !session->GetSyncDeviceList(devices)) return std::nullopt;
  const std::string identity = IdentityOf(serial);
  for (catalog::CDBSyncDeviceRec* d = devices.GetFirst(); d; d = devices.GetNext()) {
    if (d->identity != identity || !IsCardRecord(*d)) continue;
    // Unreadable rules do not end the search: a later record with the same identity can still be
    // the match.
    if (std::optional<SyncRules> rules = SyncRules::FromBlob(d->SyncRules()))
      return KnownCard{d->id, d->name, std::move(*rules)};
  }
  return std::nullopt;
}

std::optional<KnownCard> FindSyncDeviceById(CDatabaseSession* session, std::int64_t id) {
  catalog::CollectionClass<catalog::CDBSyncDeviceRec> devices;
  if (!session || !session->GetSyncDeviceList(devices)) return std::nullopt;
  for (catalog::CDBSyncDeviceRec* d = devices.GetFirst(); d; d = devices.GetNext()) {
    if (d->id != id || !IsCardRecord(*d)) continue;
    if (std::optional<SyncRules> rules = SyncRules::FromBlob(d->SyncRules()))
      return KnownCard{d->id, d->name, std::move(*rules)};
  }
  return std::nullopt;
}

std::vector<std::string> SyncDeviceNames(CDatabaseSession* session) {
  std::vector<std::string> names;
  catalog::CollectionClass<catalog::CDBSyncDeviceRec> devices;
  if (!session || !session->GetSyncDeviceList(devices)) return names;
  for (catalog::CDBSyncDeviceRec* d = devices.GetFirst(); d; d = devices.GetNext())
    names.push_back(d->name);
  return names;
}

std::optional<std::int64_t> AddSyncDevice(CDatabaseSession* session, const std::string& name,
                                          DWORD serial, const SyncRules& rules) {
  if (!session) return std::nullopt;
  catalog::CDBSyncDeviceRec record;
  record.name = name;
  record.identity = IdentityOf(serial);
  record.push = kCardFlag;
  record.pull = kCardFlag;
  const std::string blob = rules.ToBlob();
  record.SetSyncRules(blob.data(), std::uint32_t(blob.size()));
  if (!session->AddSyncDevice(record)) return std::nullopt;
  // The ID is taken from the record only after the add has succeeded; before that it names nothing
  // in the catalog.
  return record.id;
}

bool SaveSyncRules(CDatabaseSession* session, std::int64_t id, const SyncRules& rules) {
  catalog::CollectionClass<catalog::CDBSyncDeviceRec> devices;
  if (!session || !session->GetSyncDeviceList(devices)) return false;
  for (catalog::CDBSyncDeviceRec* d = devices.GetFirst(); d; d = devices.GetNext()) {
    // Only the two flags are tested, not the size of the rules, so a card record whose rules are
    // empty can still be given new ones, though the lookups above pass over it.
    if (d->id != id || d->push != kCardFlag || d->pull != kCardFlag) continue;
    const std::string blob = rules.ToBlob();
    d->SetSyncRules(blob.data(), std::uint32_t(blob.size()));
    return session->EditSyncDevice(*d);
  }
  return false;
}

// An empty result can mean no records, no session or a failed read; callers cannot tell these
// apart.
std::vector<TakenFileRecord> ReadTakenFiles(CDatabaseSession* session, std::int64_t cardId) {
  std::vector<TakenFileRecord> taken;
  catalog::CollectionClass<catalog::CDBJoinSyncDeviceAssetRec> records;
  if (!session || !session->GetJoinSyncDeviceAssetListBySyncDevice(cardId, 0, records))
    return taken;
  for (catalog::CDBJoinSyncDeviceAssetRec* r = records.GetFirst(); r; r = records.GetNext())
    if (r->syncDeviceId == cardId) taken.push_back({r->id, r->devicePath, r->deviceDate.Value()});
  return taken;
}

// The name and time come from a CardFile filled by ReadCardFile, so the stored time is already cut
// to the millisecond.
void RecordTakenFile(CDatabaseSession* session, std::int64_t cardId, const CardFile& file) {
  if (!session) return;
  catalog::CDBJoinSyncDeviceAssetRec record;
  record.syncDeviceId = cardId;
  record.assetId = 0;
  record.deleted = kCardFlag;
  record.devicePath = file.name;
  record.deviceDate = catalog::DBDateTime::FromValue(file.lastWrite);
  session->AddJoinSyncDeviceAsset(record);  // a failure only makes the file new next time
}

void DropTakenRecords(CDatabaseSession* session, const std::vector<std::int64_t>& ids) {
  if (!session) return;
  for (const std::int64_t id : ids) session->DeleteJoinSyncDeviceAsset(id);
}

void ForgetTakenFiles(CDatabaseSession* session, std::int64_t cardId) {
  std::vector<std::int64_t> ids;
  // The IDs are gathered from a finished copy of the list, so no record is deleted while the list
  // is being walked.
  for (const TakenFileRecord& r : ReadTakenFiles(session, cardId)) ids.push_back(r.id);
  DropTakenRecords(session, ids);
}

bool ReadCardFile(const std::string& path, const std::string& name, CardFile& out) {
  struct stat info {};
  // Directories and other non-regular files are refused as well as missing ones. On false, `out`
  // is left untouched.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  out.name = name;
  out.size = std::uint64_t(info.st_size);
  // The catalog keeps a time to the millisecond: the time is taken at that precision, or a
  // file read back from its record would never match itself.
  const std::uint64_t ticks = platform::FileTimeFromTimespec(info.st_mtim).Value();
  // Drops the part below a millisecond: 123456789 ticks become 123450000.
  out.lastWrite = ticks - ticks % kTicksPerMillisecond;
  return true;
}

}  // namespace acquire
