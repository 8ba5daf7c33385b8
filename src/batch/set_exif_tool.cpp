#include "batch/set_exif_tool.h"

#include <QString>
#include <charconv>

#include "batch/batch_run.h"
#include "browse/metadata_import.h"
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
constexpr UINT kStringSetFailed = 4197;
constexpr const char* kAutoCloseValue = "BatchSetExifAutoClose";
// Values are read as the catalog holds them (or from the file when it has none); the catalog
// record takes a value the file has taken (mode 1: the record only).
constexpr int kReadMode = 0, kRecordMode = 1;

struct EntryRow {
  int group;
  int code;
  UINT control;
  SetExifKind kind;
};
constexpr EntryRow kEntries[kSetExifFieldCount] = {
    {7, 46, 4347, SetExifKind::kDate},   {8, 61, 4348, SetExifKind::kDate},
    {8, 62, 4349, SetExifKind::kDate},   {8, 82, 4335, SetExifKind::kNumber},
    {8, 83, 4337, SetExifKind::kNumber}, {7, 40, 4338, SetExifKind::kText},
    {7, 39, 4339, SetExifKind::kText},   {8, 38, 4340, SetExifKind::kText},
    {8, 47, 4341, SetExifKind::kText},   {8, 53, 4342, SetExifKind::kText},
    {8, 76, 4343, SetExifKind::kText},
};

std::string TextOf(const MetadataValue& value) {
  std::string text;
  if (!value.GetString(text)) value.FormatExifValue(text);
  return text;
}

bool SameTime(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond;
}

bool SameText(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

bool IsReadOnly(const std::string& path) {
  const DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace

BatchToolSetExif::BatchToolSetExif(IBrowser* owner, std::list<std::string>* changedFiles,
                                   std::list<std::string>* newFiles,
                                   std::list<std::string>* removedFiles, std::string helpFile)
    : BatchTool(owner, changedFiles, newFiles, removedFiles, std::move(helpFile)) {
  ResetFields();
}

BatchToolSetExif::~BatchToolSetExif() = default;

void BatchToolSetExif::ReadSettings(const std::string& keyPath) {
  RegistryKeyPath = keyPath;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  AutoClose = int(key.GetDWORD(kAutoCloseValue, DWORD(AutoClose)));
}

void BatchToolSetExif::WriteSettings() const {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, RegistryKeyPath.c_str());
  key.SetDWORD(kAutoCloseValue, DWORD(AutoClose));
}

void BatchToolSetExif::ResetFields() {
  for (int i = 0; i < kSetExifFieldCount; ++i) {
    SetExifField& entry = Fields[std::size_t(i)];
    entry = SetExifField{};
    entry.Group = kEntries[i].group;
    entry.Code = kEntries[i].code;
    entry.Control = kEntries[i].control;
    entry.Kind = kEntries[i].kind;
    entry.IsNumber = entry.Kind == SetExifKind::kNumber;
  }
}

CMetadataManager* BatchToolSetExif::Manager() {
  if (CMetadataManager* manager = MetadataManagerOf(Data)) return manager;
  if (!ownManager_) ownManager_ = std::make_unique<CMetadataManager>();
  return ownManager_.get();
}

void BatchToolSetExif::ReadValues(const std::string& multipleText) {
  const int count = GetItemCount();
  for (SetExifField& entry : Fields) {
    if (entry.Changed) continue;
    entry.MultipleValues = false;
    const auto valueOf = [&](int index, SYSTEMTIME& time, std::string& text) {
      time = SYSTEMTIME{};
      text.clear();
      const DirEntryRefCountPtr item = GetItem(index);
      MetadataValue value;
      if (!item || !item->GetFieldValue(entry.Group, entry.Code, value, kReadMode) ||
          !value.IsSet())
        return;
      if (entry.Kind == SetExifKind::kDate) {
        FILETIME date{};
        if (value.GetDateTime(date) && date.Value() != 0)
          platform::FileTimeToSystemTime(&date, &time);
      } else {
        text = TextOf(value);
      }
    };
    if (count == 0) continue;
    valueOf(0, entry.Time, entry.Text);
    for (int i = 1; i < count; ++i) {
      SYSTEMTIME time{};
      std::string text;
      valueOf(i, time, text);
      const bool differs = entry.Kind == SetExifKind::kDate ? !SameTime(time, entry.Time)
                                                            : !SameText(text, entry.Text);
      if (differs) {
        entry.MultipleValues = true;
        if (entry.Kind != SetExifKind::kDate) entry.Text = multipleText;
        break;
      }
    }
  }
}

bool BatchToolSetExif::ParseNumber(const std::string& text, std::uint32_t& out) {
  std::size_t first = text.find_first_not_of(' ');
  std::size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  std::uint32_t value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) return false;
  out = value;
  return true;
}

int BatchToolSetExif::FindInvalidField() const {
  for (int i = 0; i < kSetExifFieldCount; ++i) {
    const SetExifField& entry = Fields[std::size_t(i)];
    if (!entry.Changed) continue;
    if (entry.Kind == SetExifKind::kNumber) {
      std::uint32_t value = 0;
      if (!ParseNumber(entry.Text, value)) return i;
    } else if (entry.Kind == SetExifKind::kDate) {
      FILETIME time{};
      if (entry.Time.wYear < 1900 || entry.Time.wYear > 9999 ||
          !platform::SystemTimeToFileTime(&entry.Time, &time))
        return i;
    }
  }
  return -1;
}

bool BatchToolSetExif::BuildValue(const SetExifField& entry, MetadataValue& out) {
  const MetadataField* field = Manager()->GetField(entry.Group, entry.Code);
  if (!field) return false;
  switch (entry.Kind) {
    case SetExifKind::kDate: {
      // EXIF dates are local: the picked time is stored as it is.
      FILETIME time{};
      if (entry.Time.wYear < 1900 || entry.Time.wYear > 9999 ||
          !platform::SystemTimeToFileTime(&entry.Time, &time))
        return false;
      out = MetadataValue(time, field);
      return true;
    }
    case SetExifKind::kNumber: {
      std::uint32_t value = 0;
      if (!ParseNumber(entry.Text, value)) return false;
      out = MetadataValue(std::to_string(value), field);
      if (field->type == kMetaInt) out = MetadataValue(std::int32_t(value), field);
      return true;
    }
    default:
      out = MetadataValue(entry.Text, field);
      return true;
  }
}

// ---------------------------------------------------------------- the run

void BatchToolSetExif::PrepareRun() {
  TakeSourcePaths();
  Aborted = false;
}

void BatchToolSetExif::PrepareRunForPaths(std::vector<std::string> paths) {
  UseSourcePaths(std::move(paths));
  Aborted = false;
}

bool BatchToolSetExif::ConfirmReadOnly(BatchRun* run) {
  for (int i = 0; i < SourceCount(); ++i) {
    if (run && run->IsCancelled()) return false;
    if (!IsReadOnly(SourcePathOf(i))) continue;
    QWidget* owner = PromptOwner;
    const auto question = [owner] {
      return ui::MessageBox(owner, kStringReadOnlyQuestion, kStringReadOnlyCaption,
                            ui::MB_YESNO | ui::MB_ICONQUESTION);
    };
    if ((run ? run->Ask(question, ui::IDNO) : question()) == ui::IDYES) return true;
    Aborted = true;
    return false;
  }
  return true;
}

bool BatchToolSetExif::SetValues(int index, BatchRun* run) {
  if (run && run->IsCancelled()) return false;
  const std::string& path = SourcePathOf(index);
  std::vector<int> codes;
  std::vector<MetadataValue> values;
  std::vector<const SetExifField*> entries;
  bool built = true;
  for (const SetExifField& entry : Fields) {
    if (!entry.Changed) continue;
    MetadataValue value;
    built = BuildValue(entry, value) && built;
    codes.push_back(entry.Code);
    values.push_back(std::move(value));
    entries.push_back(&entry);
  }
  if (entries.empty()) return false;
  const bool readOnly = IsReadOnly(path);
  const DWORD attributes = platform::GetFileAttributes(path);
  if (readOnly) platform::SetFileAttributes(path, attributes & ~platform::FILE_ATTRIBUTE_READONLY);
  // Every changed field in one rewrite of the file.
  const bool written =
      built && !path.empty() &&
      WriteMetadataToImage(path, codes.data(), values.data(), int(codes.size()), Manager());
  if (readOnly) platform::SetFileAttributes(path, attributes);
  if (!written) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      AddResultLine(index, path, resources::LoadString(kStringSetFailed));
    return false;
  }
  const DirEntryRefCountPtr item = GetItem(index);
  const auto record = [this, item, path, codes, values, entries] {
    if (ChangedFiles) ChangedFiles->push_front(path);
    if (!item) return;
    // The record takes what the file now holds.
    for (std::size_t i = 0; i < entries.size(); ++i)
      item->SetFieldValue(entries[i]->Group, codes[i], values[i], kRecordMode);
    RegisterChangedFile(item, false, true);
  };
  if (run)
    run->Post(record);
  else
    record();
  return true;
}

void BatchToolSetExif::SetAllValues() {
  if (!ConfirmReadOnly(nullptr)) return;
  for (int i = 0; i < SourceCount(); ++i) SetValues(i, nullptr);
  CollectResultLines();
  StartPendingScans();
}

}  // namespace batch
