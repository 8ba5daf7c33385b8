/*
 * Copies one metadata field into another, item by item, with the settings held as public members
 * that the wizard pages also read and write. An id is turned into a group and code through
 * kFields, the source value is read from the record or the file, reshaped into a date, a keyword
 * list or plain text, and set on the item. A run goes PrepareRun, ConfirmReadOnly, then CopyField
 * for each index. CopyFields does this on the calling thread with a null run, while the progress
 * page passes a BatchRun. Read and write failures become result lines and do not stop the other
 * items.
 */
#include "batch/copy_exif_tool.h"

#include <algorithm>

#include "batch/batch_run.h"
#include "batch/int_settings.h"
#include "browse/metadata_manager.h"
#include "foundation/registry/reg_key.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace batch {

namespace {

constexpr UINT kStringReadOnlyQuestion = 4081, kStringReadOnlyCaption = 4175;
constexpr UINT kStringReadFailed = 4196, kStringSetFailed = 4197;
constexpr int kCatalogGroup = 2;
// These codes are compared together with kCatalogGroup, since a code names a field only within its
// group.
constexpr int kNotesCode = 20, kKeywordsCode = 22;
// Reads: catalog fields from the record, EXIF fields from the file itself. Writes: mode 0
// (the file first for EXIF fields, then the record).
constexpr int kCatalogRead = 1, kFileRead = 5, kWriteMode = 0;

// The date flag decides whether CopyField builds the destination value from a FILETIME or from
// text.
struct FieldRow {
  int id;
  int group;
  int code;
  bool date;
};
constexpr FieldRow kFields[] = {
    {1188, 2, 18, true},   {1189, 2, 19, false},  {1190, 2, 20, false}, {1191, 2, 17, false},
    {1192, 2, 21, false},  {1193, 2, 22, false},  {1496, 2, 23, false}, {35005, 8, 38, false},
    {35006, 7, 39, false}, {35007, 7, 40, false}, {35013, 7, 46, true}, {35014, 8, 47, false},
    {35020, 8, 53, false}, {35028, 8, 61, true},  {35029, 8, 62, true}, {35043, 8, 76, false},
};

// Null for an id without a row. That includes 0, the value the settings use for no field.
const FieldRow* RowOf(int id) {
  for (const FieldRow& row : kFields)
    if (row.id == id) return &row;
  return nullptr;
}

// One table serves reading and writing, so both use the same value names. SaveSettings has no row
// and is therefore not stored.
constexpr IntSetting<BatchToolCopyExif> kIntRows[] = {
    {"BatchCopyExifCopyFromExif", &BatchToolCopyExif::CopyFromExif},
    {"BatchCopyExifAppendData", &BatchToolCopyExif::AppendData},
    {"BatchCopyExifSrcFieldNameId", &BatchToolCopyExif::SourceFieldId},
    {"BatchCopyExifDstFieldNameId", &BatchToolCopyExif::DestinationFieldId},
    {"BatchCopyExifSkipOptions", &BatchToolCopyExif::SkipOptions},
    {"BatchCopyExifAutoClose", &BatchToolCopyExif::AutoClose},
};

// Values that do not yield a string, such as numbers or dates, go through the EXIF formatter. The
// text may still come back empty.
std::string TextOf(const MetadataValue& value) {
  std::string text;
  if (!value.GetString(text)) value.FormatExifValue(text);
  return text;
}

// EXIF dates are written with four-digit years from 1900 on.
bool IsExifYear(const FILETIME& local) {
  SYSTEMTIME time{};
  // A time that cannot be converted counts as out of range.
  return platform::FileTimeToSystemTime(&local, &time) && time.wYear >= 1900 && time.wYear <= 9999;
}

}  // namespace

// ---------------------------------------------------------------- settings

void BatchToolCopyExif::ReadSettings(const std::string& keyPath) {
  RegistryKeyPath = keyPath;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  ReadIntSettings(key, *this, kIntRows);
  // A field id another version stored that is not in the table means none.
  if (!RowOf(SourceFieldId)) SourceFieldId = 0;
  if (!RowOf(DestinationFieldId)) DestinationFieldId = 0;
  // Not stored in the registry, so turning saving off lasts only until the settings are read
  // again.
  SaveSettings = 1;
}

// Writes to the key path that ReadSettings remembered, so a read has to come first.
void BatchToolCopyExif::WriteSettings() const {
  if (!SaveSettings) return;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, RegistryKeyPath.c_str());
  WriteIntSettings(key, *this, kIntRows);
}

// ---------------------------------------------------------------- the fields

bool BatchToolCopyExif::MapFieldId(int id, int& group, int& code) {
  const FieldRow* row = RowOf(id);
  if (!row) return false;
  group = row->group;
  code = row->code;
  return true;
}

bool BatchToolCopyExif::IsDateField(int id) {
  const FieldRow* row = RowOf(id);
  return row && row->date;
}

// Also false for 0 and unknown ids, so false alone does not prove an EXIF field; ConfirmReadOnly
// tests for 0 separately.
bool BatchToolCopyExif::IsCatalogField(int id) {
  const FieldRow* row = RowOf(id);
  return row && row->group == kCatalogGroup;
}

// Each id listed needs a row in kFields, or CopyField gives up on it without a result line.
std::vector<int> BatchToolCopyExif::SourceFields(bool fromExif) {
  if (fromExif) return {35005, 35014, 35020, 35043, 35006, 35007, 35028, 35029, 35013};
  return {1189, 1191, 1190, 1188, 1193, 1192, 1496};
}

// Date destinations are offered only for date sources, while a date source may also go into text
// fields, where it arrives formatted. Keywords (1193) are offered for text sources only.
std::vector<int> BatchToolCopyExif::DestinationFields(int sourceId) {
  switch (sourceId) {
    case 1188:
      return {35013, 35028, 35029, 35006, 35007, 35043, 35005, 35014, 35020};
    case 1189:
    case 1190:
    case 1191:
    case 1192:
    case 1193:
    case 1496:
      return {35006, 35007, 35043, 35005, 35014, 35020};
    case 35005:
    case 35006:
    case 35007:
    case 35014:
    case 35020:
    case 35043:
      return {1189, 1190, 1191, 1193};
    case 35013:
    case 35028:
    case 35029:
      return {1188, 1189, 1190, 1191};
    default:
      return {};
  }
}

std::string BatchToolCopyExif::JoinNoteLines(const std::string& text) {
  std::string joined;
  std::size_t start = 0;
  // The bound includes text.size(), so the piece after a final line feed is visited as an empty
  // line and skipped. "a\r\n\r\nb" yields "a", an empty line and "b", joined as "a b".
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // Only a real carriage return goes; a line ended by a bare line feed keeps every character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      if (!joined.empty()) joined += ' ';
      joined += line;
    }
    start = end + 1;
  }
  return joined;
}

std::vector<std::string> BatchToolCopyExif::SplitKeywords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of(",; ", start);
    const std::string word =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Adjacent separators give empty pieces, which are dropped. "sea, sun;sea" splits into "sea",
    // "", "sun" and "sea" and returns sea, sun. The comparison is exact, so case matters.
    if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end())
      words.push_back(word);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return words;
}

// Resolves each word to its record in the master list. The output is assigned only at the end and
// stays untouched when the result is false.
bool BatchToolCopyExif::BuildKeywordValue(MetadataValue& out, const std::string& text) {
  CMetadataManager* manager = MetadataManagerOf(Data);
  if (!manager) return false;
  std::vector<catalog::CDBLookupListItemRec> master;
  if (!manager->GetKeywordItems(master)) return false;
  LookupListValue chosen;
  for (const std::string& word : SplitKeywords(text)) {
    auto found =
        std::find_if(master.begin(), master.end(),
                     [&](const catalog::CDBLookupListItemRec& k) { return k.value == word; });
    if (found == master.end()) {
      std::int64_t id = 0;
      // Refilling master invalidates the old iterator, so the new record is looked up again, this
      // time by the id AddKeyword gave.
      if (!manager->AddKeyword(word, &id) || !manager->GetKeywordItems(master)) return false;
      found = std::find_if(master.begin(), master.end(),
                           [&](const catalog::CDBLookupListItemRec& k) { return k.id == id; });
      if (found == master.end()) return false;
    }
    const std::int64_t id = found->id;
    // SplitKeywords removes equal words; this check compares ids, so two words that resolve to one
    // record give one entry.
    if (std::none_of(chosen.begin(), chosen.end(),
                     [id](const catalog::CDBLookupListItemRec& k) { return k.id == id; }))
      chosen.push_back(*found);
  }
  out = MetadataValue(chosen, manager->GetField(kCatalogGroup, kKeywordsCode));
  return true;
}

// ---------------------------------------------------------------- the run

void BatchToolCopyExif::PrepareRun() {
  TakeSourcePaths();
  // A refusal in an earlier run must not carry over into this one.
  Aborted = false;
}

bool BatchToolCopyExif::ConfirmReadOnly(BatchRun* run) {
  // A catalog destination leaves the files alone; without fields nothing is copied.
  if (IsCatalogField(DestinationFieldId) || SourceFieldId == 0 || DestinationFieldId == 0)
    return true;
  bool any = false;
  // Stops at the first read-only file, as one answer covers the whole run.
  for (int i = 0; i < GetItemCount() && !any; ++i) {
    // Cancelling leaves Aborted false, which keeps it distinct from the user saying No.
    if (run && run->IsCancelled()) return false;
    const DWORD attributes = platform::GetFileAttributes(SourcePathOf(i));
    // INVALID_FILE_ATTRIBUTES has all bits set, so without this test a missing file would look
    // read-only.
    any = attributes != platform::INVALID_FILE_ATTRIBUTES &&
          (attributes & platform::FILE_ATTRIBUTE_READONLY);
  }
  if (!any) return true;
  QWidget* owner = PromptOwner;
  const auto question = [owner] {
    return ui::MessageBox(owner, kStringReadOnlyQuestion, kStringReadOnlyCaption,
                          ui::MB_YESNO | ui::MB_ICONQUESTION);
  };
  if ((run ? run->Ask(question, ui::IDNO) : question()) == ui::IDYES) return true;
  Aborted = true;
  return false;
}

bool BatchToolCopyExif::CopyField(int index, BatchRun* run) {
  if (run && run->IsCancelled()) return false;
  int sourceGroup = 0, sourceCode = 0, destGroup = 0, destCode = 0;
  if (!MapFieldId(SourceFieldId, sourceGroup, sourceCode) ||
      !MapFieldId(DestinationFieldId, destGroup, destCode))
    return false;
  const DirEntryRefCountPtr item = GetItem(index);
  const std::string& path = SourcePathOf(index);
  ItemMetadata* manager = Data ? Data->GetMetadataManager() : nullptr;
  const MetadataField* destField = manager ? manager->GetField(destGroup, destCode) : nullptr;
  MetadataValue value;
  // The source alone decides where the value is read; the destination has its own mode further
  // down.
  const int readMode = IsCatalogField(SourceFieldId) ? kCatalogRead : kFileRead;
  if (!item || !destField || !item->GetFieldValue(sourceGroup, sourceCode, value, readMode) ||
      !value.IsSet()) {
    AddResultLine(index, path, resources::LoadString(kStringReadFailed));
    return false;
  }
  std::string text = TextOf(value);
  // Notes can span several lines, which are flattened before they go into another field.
  if (sourceCode == kNotesCode && sourceGroup == kCatalogGroup) text = JoinNoteLines(text);

  // The value the destination takes, in its own kind.
  MetadataValue result;
  bool built = true;
  if (IsDateField(DestinationFieldId)) {
    FILETIME date{};
    // A zero FILETIME counts as no date. A catalog destination takes any other date, an EXIF one
    // only years 1900 to 9999, so a catalog date in 1850 ends in the set-failed line.
    built = value.GetDateTime(date) && date.Value() != 0 &&
            (IsCatalogField(DestinationFieldId) || IsExifYear(date));
    if (built) result = MetadataValue(date, destField);
  } else {
    if (AppendData) {
      MetadataValue present;
      const int presentMode = IsCatalogField(DestinationFieldId) ? kCatalogRead : kFileRead;
      // Present keywords come from the item as a list and are joined with spaces for
      // BuildKeywordValue to split again. With "sea sun" present and "sun surf" copied, the text
      // "sea sun sun surf" gives sea, sun, surf.
      if (destCode == kKeywordsCode && destGroup == kCatalogGroup) {
        std::string words;
        for (const std::string& keyword : item->GetKeywords())
          words += (words.empty() ? "" : " ") + keyword;
        if (!words.empty()) text = words + " " + text;
      } else if (item->GetFieldValue(destGroup, destCode, present, presentMode) &&
                 present.IsSet()) {
        const std::string existing = TextOf(present);
        // The old text goes first: "Old" and "New" give "Old New". An empty old text adds no
        // leading space.
        if (!existing.empty()) text = existing + " " + text;
      }
    }
    if (destCode == kKeywordsCode && destGroup == kCatalogGroup)
      built = BuildKeywordValue(result, text);
    else
      result = MetadataValue(text, destField);
  }

  bool set = false;
  if (built) {
    const DWORD attributes = platform::GetFileAttributes(path);
    // A catalog destination leaves the file's attributes alone. For an EXIF one the flag is lifted
    // just around the write.
    const bool readOnly = !IsCatalogField(DestinationFieldId) &&
                          attributes != platform::INVALID_FILE_ATTRIBUTES &&
                          (attributes & platform::FILE_ATTRIBUTE_READONLY);
    if (readOnly)
      platform::SetFileAttributes(path, attributes & ~platform::FILE_ATTRIBUTE_READONLY);
    set = item->SetFieldValue(destGroup, destCode, result, kWriteMode);
    // Puts the original attributes back whether or not the write succeeded.
    if (readOnly) platform::SetFileAttributes(path, attributes);
  }
  // Reached both when no value could be built and when the item refused it.
  if (!set) {
    AddResultLine(index, path, resources::LoadString(kStringSetFailed));
    return false;
  }
  const bool fileWritten = !IsCatalogField(DestinationFieldId);
  // Captures copies of the item and path, because a posted record may run after this call has
  // returned.
  const auto record = [this, item, path, fileWritten] {
    if (ChangedFiles) ChangedFiles->push_front(path);
    if (fileWritten) RegisterChangedFile(item, false, true);
  };
  if (run)
    run->Post(record);
  else
    record();
  return true;
}

void BatchToolCopyExif::CopyFields() {
  if (SourceFieldId == 0 || DestinationFieldId == 0) return;
  PrepareRun();
  if (!ConfirmReadOnly(nullptr)) return;
  // The result is ignored on purpose: a failed item has left its line and the next one still gets
  // its turn.
  for (int i = 0; i < GetItemCount(); ++i) CopyField(i, nullptr);
  CollectResultLines();
  StartPendingScans();
}

}  // namespace batch
