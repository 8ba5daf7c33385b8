/*
 * Packs a set's wizard-page facts into the spare words of a catalog backup record, groups a flat
 * list of units into sets, and picks the texts that describe a set. The accessors hide which word
 * holds what, and the grouping writes its results through them. The text functions read flag bits
 * alone and return string ids, which ScopeText turns into the text shown.
 */
#include "maintenance/backup/backup_set.h"

#include <algorithm>

#include "resources/strings.h"

namespace maintenance {

// The record's unnamed words: words[0] default; moreWords[0] master, [1] and [2] the first
// date's low and high halves; flag the update number. Its five texts are the special folders.

FILETIME FirstDate(const CDBBackupRec& set) {
  // The halves are stored as signed words but cast back bit for bit, so a low half of 0x80000001,
  // negative in the record, returns unchanged.
  return FILETIME{DWORD(set.moreWords[1]), DWORD(set.moreWords[2])};
}

void SetFirstDate(CDBBackupRec& set, const FILETIME& date) {
  set.moreWords[1] = std::int32_t(date.dwLowDateTime);
  set.moreWords[2] = std::int32_t(date.dwHighDateTime);
}

bool IsDefault(const CDBBackupRec& set) {
  return set.words[0] != 0;
}

void SetDefault(CDBBackupRec& set, bool on) {
  set.words[0] = on ? 1 : 0;
}

bool IsMaster(const CDBBackupRec& set) {
  return set.moreWords[0] != 0;
}

void SetMaster(CDBBackupRec& set, bool on) {
  set.moreWords[0] = on ? 1 : 0;
}

std::int32_t UpdateNumber(const CDBBackupRec& set) {
  return set.flag;
}

void SetUpdateNumber(CDBBackupRec& set, std::int32_t number) {
  set.flag = number;
}

// The enumerator's value is the index, so reordering SpecialFolder would make stored texts answer
// for other folders. The reference points into the record and must not outlive it.
const std::string& SpecialFolderText(const CDBBackupRec& set, SpecialFolder folder) {
  return set.texts[int(folder)];
}

void SetSpecialFolderText(CDBBackupRec& set, SpecialFolder folder, const std::string& text) {
  set.texts[int(folder)] = text;
}

bool CompareBackupRecsByUnit(const CDBBackupRec& a, const CDBBackupRec& b) {
  return catalog::CompareBackupRecsByIDs(a, b);
}

// One pass over the sorted units compares each with the one before. With unit IDs 5, 6, 7, 8 of
// one set and spans 0, 5, 5, 0, unit 6 names unit 5, so unit 5 gets span 5; unit 8 then breaks the
// run and unit 7 becomes master.
void SortAndGroupBackupRecs(std::vector<CDBBackupRec>& units) {
  std::sort(units.begin(), units.end(), CompareBackupRecsByUnit);
  std::int64_t setId = 0, previousSpan = 0;
  std::int32_t counter = 1;
  FILETIME firstDate;
  for (std::size_t i = 0; i < units.size(); ++i) {
    CDBBackupRec& unit = units[i];
    CDBBackupRec* previous = i > 0 ? &units[i - 1] : nullptr;
    if (unit.setId != setId) {
      setId = unit.setId;
      firstDate = unit.unitDate.ToFileTime();
      counter = 1;
      if (previousSpan > 0 && previous) SetMaster(*previous, true);
      // Taking over the new set's span keeps the comparison below from treating the set boundary
      // as a second change.
      previousSpan = unit.span;
    }
    SetFirstDate(unit, firstDate);
    SetUpdateNumber(unit, counter++);
    if (unit.span != previousSpan && previous) {
      if (previousSpan > 0)
        SetMaster(*previous, true);
      else if (unit.span > 0 && unit.span != unit.unitId && unit.span == previous->unitId)
        previous->span = previous->unitId;
    }
    previousSpan = unit.span;
  }
}

unsigned ThumbnailTextId(std::int32_t flags) {
  if (flags & BackupSetFlags::kNoThumbnails) return 6211;
  if (flags & BackupSetFlags::kAllThumbnails) return 6306;
  return 6213;
}

unsigned FileTypesTextId(std::int32_t flags) {
  const bool images = flags & BackupSetFlags::kImageFiles;
  const bool media = flags & BackupSetFlags::kMediaFiles;
  const bool archives = flags & BackupSetFlags::kArchiveFiles;
  // The fullest combination is tested first, because the pair and single tests below would match
  // it too.
  if (images && media && archives) return 6317;
  if (images && media) return 6315;
  if (images && archives) return 6316;
  if (media && archives) return 6314;
  if (images) return 6311;
  if (media) return 6308;
  if (archives) return 6309;
  return 6312;
}

unsigned ScopeTextId(std::int32_t flags) {
  if (flags & BackupSetFlags::kCatalogOnly) return 0;
  if (flags & BackupSetFlags::kLocalDisks) return 6248;
  if (flags & BackupSetFlags::kLocalAndNetwork) return 6250;
  return kScopeIsFolder;
}

std::string ScopeText(const CDBBackupRec& set) {
  const unsigned id = ScopeTextId(set.setType);
  if (id == 0) return {};
  // The marker is no string id, so it must be caught before the table is asked.
  if (id == kScopeIsFolder) return set.setFolder;
  return resources::LoadString(id);
}

}  // namespace maintenance
