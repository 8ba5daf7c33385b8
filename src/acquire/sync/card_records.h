#pragma once
// A memory card's records in the catalog: the card's own record (its volume serial as the
// identity, both direction flags 255 and its rules) and one record per file taken from it
// (its name on the card and its last-write time). Catalog calls that fail leave a run going:
// an unreadable list means nothing was taken before.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquire/sync/card_sync.h"
#include "acquire/sync/sync_rules.h"
#include "platform/wintypes.h"

class CDatabaseSession;

namespace acquire {

struct KnownCard {
  std::int64_t id = 0;
  std::string name;
  SyncRules rules;
};

// The first card record with the serial's identity ("%d") whose rules can be read; none when
// the card is new (a record whose rules are damaged does not count).
std::optional<KnownCard> FindSyncDevice(CDatabaseSession* session, DWORD serial);
// The card record `id`, when it is one whose rules can be read.
std::optional<KnownCard> FindSyncDeviceById(CDatabaseSession* session, std::int64_t id);
// The names of every sync record, cards and folders alike; none when the list is unreadable.
std::vector<std::string> SyncDeviceNames(CDatabaseSession* session);
// Adds the card's record; its catalog ID, or none.
std::optional<std::int64_t> AddSyncDevice(CDatabaseSession* session, const std::string& name,
                                          DWORD serial, const SyncRules& rules);
// Writes new rules into the card record `id` for good; false when there is no such card
// record or the catalog refused.
bool SaveSyncRules(CDatabaseSession* session, std::int64_t id, const SyncRules& rules);

std::vector<TakenFileRecord> ReadTakenFiles(CDatabaseSession* session, std::int64_t cardId);
void RecordTakenFile(CDatabaseSession* session, std::int64_t cardId, const CardFile& file);
void DropTakenRecords(CDatabaseSession* session, const std::vector<std::int64_t>& ids);
// Forgets every file taken from the card: its next synchronisation takes them all again.
void ForgetTakenFiles(CDatabaseSession* session, std::int64_t cardId);

// A file on the card as the rules see it: `name`, its size and its modification time (to the
// millisecond, as the catalog keeps it); false
// when it cannot be looked at.
bool ReadCardFile(const std::string& path, const std::string& name, CardFile& out);

}  // namespace acquire
