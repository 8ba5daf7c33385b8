#include "batch/time_stamp_tool.h"

#include <cstring>
#include <limits>

#include "batch/batch_run.h"
#include "batch/int_settings.h"
#include "catalog/storage/db_datetime.h"
#include "foundation/registry/reg_key.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace batch {

namespace {

constexpr UINT kCaption = 4067;
constexpr UINT kStringInternalError = 4038;
constexpr UINT kStringReadOnlyQuestion = 4081, kStringReadOnlyCaption = 4175;
constexpr UINT kStringNoExifDate = 4084, kStringNoDatabaseDate = 4235;
constexpr UINT kStringModifiedFailed = 4110, kStringCreatedFailed = 4111, kStringExifFailed = 4112,
               kStringExcluded = 4203;
constexpr UINT kStringNoReference = 27400;
// Catalog reads of the item (mode 1) and a read of the file that also updates the record.
constexpr int kCatalogMode = 1, kFileAndWriteMode = 4, kWriteMode = 0;

constexpr IntSetting<BatchToolTimeStamp> kIntRows[] = {
    {"BatchTimeStampSource", &BatchToolTimeStamp::StampToChange},
    {"BatchTimeStampDestination", &BatchToolTimeStamp::NewTimeMode},
    {"BatchTimeStampSyncTo", &BatchToolTimeStamp::SyncTo},
    {"BatchTimeStampDirection", &BatchToolTimeStamp::ShiftBackward},
    {"BatchTimeStampHours", &BatchToolTimeStamp::ShiftHours},
    {"BatchTimeStampSkipOptions", &BatchToolTimeStamp::SkipOptions},
    {"BatchTimeStampAutoClose", &BatchToolTimeStamp::AutoClose},
};
constexpr const char* kChosenTimeValue = "BatchTimeStampSavedFileTime";

FILETIME ToLocal(const FILETIME& utc) {
  FILETIME local = utc;
  if (!platform::FileTimeToLocalFileTime(&utc, &local)) local = utc;
  return local;
}

FILETIME ToUtc(const FILETIME& local) {
  FILETIME utc = local;
  if (!platform::LocalFileTimeToFileTime(&local, &utc)) utc = local;
  return utc;
}

// `base` moved by `delta` ticks; false when it leaves the range of file times.
bool Offset(const FILETIME& base, long long delta, FILETIME& out) {
  const auto value = static_cast<long long>(base.Value());
  if (value < 0) return false;
  if (delta > 0 && value > std::numeric_limits<long long>::max() - delta) return false;
  if (value + delta <= 0) return false;
  out = FILETIME::From(std::uint64_t(value + delta));
  return true;
}

}  // namespace

// ---------------------------------------------------------------- settings

void BatchToolTimeStamp::ReadSettings(const std::string& keyPath) {
  RegistryKeyPath = keyPath;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  ReadIntSettings(key, *this, kIntRows);
  DWORD size = 0;
  std::unique_ptr<BYTE[]> data = key.GetData(kChosenTimeValue, &size);
  if (data && size == sizeof(std::uint64_t)) {
    std::uint64_t value = 0;
    std::memcpy(&value, data.get(), sizeof value);
    ChosenTime = FILETIME::From(value);
  }
  // Values another version stored out of range fall back to the defaults.
  if (StampToChange < kStampModified || StampToChange > kStampDatabase) StampToChange = 0;
  if (NewTimeMode < kModeSync || NewTimeMode > kModeShift) NewTimeMode = 0;
  if (SyncTo < kSyncCreated || SyncTo > kSyncDatabase) SyncTo = 0;
  if (ShiftHours < 1) ShiftHours = 1;
  SaveSettings = 1;
}

void BatchToolTimeStamp::WriteSettings() const {
  if (!SaveSettings) return;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, RegistryKeyPath.c_str());
  WriteIntSettings(key, *this, kIntRows);
  const std::uint64_t value = ChosenTime.Value();
  BYTE bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  key.SetBinary(kChosenTimeValue, bytes, DWORD(sizeof bytes));
}

bool BatchToolTimeStamp::CanSetCreated() const {
  return Data && Data->GetDatabase() != nullptr;
}

// ---------------------------------------------------------------- stamps

int BatchToolTimeStamp::GetStamp(int index, int kind, FILETIME& out) {
  out = FILETIME{};
  const std::string& path = SourcePathOf(index);
  const DirEntryRefCountPtr item = GetItem(index);
  catalog::DBDateTime held;
  switch (kind) {
    case kStampModified:
      return platform::GetFileTimes(path, nullptr, nullptr, &out) ? kStampOk : kStampNoFile;
    case kStampCreated:
      // The catalog's creation time where one was set; else the file system's birth time.
      if (item && item->GetCreatedTime(held, kCatalogMode) && !held.IsEmpty()) {
        out = held.ToFileTime();
        return kStampOk;
      }
      return platform::GetFileTimes(path, &out, nullptr, nullptr) ? kStampOk : kStampNoFile;
    case kStampExif:
      if (!item || !item->GetExifTime(held, kFileAndWriteMode) || held.IsEmpty())
        return kStampNoExifDate;
      out = held.ToFileTime();
      return kStampOk;
    case kStampDatabase:
      // The catalog keeps its date in UTC; the tool works in local time.
      if (!item || !item->GetDatabaseTime(held, kCatalogMode) || held.IsEmpty())
        return kStampNoDatabaseDate;
      out = ToLocal(held.ToFileTime());
      return kStampOk;
    default:
      return kStampNoFile;
  }
}

int BatchToolTimeStamp::ComputeNewTime(int index, FILETIME& out, int mode,
                                       const FILETIME& reference) {
  if (!haveNow_) {
    FILETIME utc{};
    platform::GetSystemTimeAsFileTime(&utc);
    now_ = ToLocal(utc);
    haveNow_ = true;
  }
  FILETIME present{};
  switch (mode) {
    case kModeSync:
      switch (SyncTo) {
        case kSyncCreated:
          return GetStamp(index, kStampCreated, out);
        case kSyncModified:
          return GetStamp(index, kStampModified, out);
        case kSyncNow:
          out = now_;
          return kStampOk;
        case kSyncExif:
          return GetStamp(index, kStampExif, out);
        default:
          return GetStamp(index, kStampDatabase, out);
      }
    case kModeChosen:
      out = ChosenTime;
      return kStampOk;
    case kModeSpread: {
      if (const int r = GetStamp(index, StampToChange, present); r != kStampOk) return r;
      const long long delta =
          static_cast<long long>(present.Value()) - static_cast<long long>(reference.Value());
      if (delta == 0) {
        out = ChosenTime;
        return kStampOk;
      }
      return Offset(ChosenTime, delta, out) ? kStampOk : kStampNoFile;
    }
    default: {
      if (const int r = GetStamp(index, StampToChange, present); r != kStampOk) return r;
      const long long delta = static_cast<long long>(ShiftHours) * kFileTimeHour;
      return Offset(present, ShiftBackward ? -delta : delta, out) ? kStampOk : kStampNoFile;
    }
  }
}

// ---------------------------------------------------------------- the run

void BatchToolTimeStamp::PrepareRun() {
  TakeSourcePaths();
  haveNow_ = false;
  haveReference_ = false;
  Declined = false;
}

bool BatchToolTimeStamp::IsReadOnlyFile(int index) const {
  const DWORD attributes = platform::GetFileAttributes(SourcePathOf(index));
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_READONLY) != 0;
}

int BatchToolTimeStamp::Ask(BatchRun* run, UINT textId, UINT captionId, UINT type) {
  QWidget* owner = PromptOwner;
  const auto question = [owner, textId, captionId, type] {
    return ui::MessageBox(owner, textId, captionId, type);
  };
  return run ? run->Ask(question, ui::IDNO) : question();
}

bool BatchToolTimeStamp::ExamineFiles(BatchRun* run) {
  int readOnly = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (run && run->IsCancelled()) return false;
    if (IsReadOnlyFile(i)) ++readOnly;
  }
  if (readOnly > 0 && Ask(run, kStringReadOnlyQuestion, kStringReadOnlyCaption,
                          ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES) {
    Declined = true;
    return false;
  }
  if (NewTimeMode != kModeSpread) return true;
  // The earliest present value among the files that will be changed: read-only ones are
  // changed too once the user agreed, and a file without the stamp is left alone.
  haveReference_ = false;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (run && run->IsCancelled()) return false;
    FILETIME value{};
    if (GetStamp(i, StampToChange, value) != kStampOk) continue;
    if (!haveReference_ || platform::CompareFileTime(&value, &reference_) < 0) reference_ = value;
    haveReference_ = true;
  }
  if (!haveReference_) {
    Ask(run, kStringNoReference, kCaption, ui::MB_OK | ui::MB_ICONINFORMATION);
    Declined = true;
    return false;
  }
  return true;
}

bool BatchToolTimeStamp::SetStamp(int index, const FILETIME& value) {
  const DirEntryRefCountPtr item = GetItem(index);
  const std::string& path = SourcePathOf(index);
  const catalog::DBDateTime date(value);
  switch (StampToChange) {
    case kStampModified:
      if (item) return item->SetModifiedTime(date, kWriteMode);
      return platform::SetFileTimes(path, nullptr, nullptr, &value);
    case kStampCreated:
      // Linux cannot set a birth time: the catalog keeps the creation date.
      if (!item || item->IsExcluded() || !CanSetCreated()) return false;
      return item->SetCreatedTime(date, kCatalogMode);
    case kStampExif:
      return item && item->SetExifTime(date, kWriteMode);
    default:
      return item && item->SetDatabaseTime(catalog::DBDateTime(ToUtc(value)), kWriteMode);
  }
}

bool BatchToolTimeStamp::StampFile(int index, BatchRun* run) {
  if (run && run->IsCancelled()) return false;
  const std::string& path = SourcePathOf(index);
  const DirEntryRefCountPtr item = GetItem(index);
  if (path.empty() || platform::GetFileAttributes(path) == platform::INVALID_FILE_ATTRIBUTES) {
    AddResultLine(index, path.empty() && item ? item->GetName() : path,
                  resources::LoadString(kStringInternalError));
    return false;
  }
  if (StampToChange == kStampDatabase && (!item || item->IsExcluded())) {
    AddResultLine(index, path, resources::LoadString(kStringExcluded));
    return false;
  }
  FILETIME value{};
  const int computed = ComputeNewTime(index, value, NewTimeMode, reference_);
  if (computed != kStampOk) {
    const UINT message = computed == kStampNoExifDate       ? kStringNoExifDate
                         : computed == kStampNoDatabaseDate ? kStringNoDatabaseDate
                                                            : kStringInternalError;
    AddResultLine(index, path, resources::LoadString(message));
    return false;
  }
  if (NewTimeMode != kModeShift) {
    const bool valueIsUtc =
        NewTimeMode == kModeSync && (SyncTo == kSyncCreated || SyncTo == kSyncModified);
    const bool targetIsUtc = StampToChange == kStampModified || StampToChange == kStampCreated;
    if (valueIsUtc && !targetIsUtc) value = ToLocal(value);
    if (!valueIsUtc && targetIsUtc) value = ToUtc(value);
  }
  // A read-only file is writable for the time of the change only.
  const DWORD attributes = platform::GetFileAttributes(path);
  const bool readOnly = (attributes & platform::FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) platform::SetFileAttributes(path, attributes & ~platform::FILE_ATTRIBUTE_READONLY);
  const bool set = SetStamp(index, value);
  if (readOnly) platform::SetFileAttributes(path, attributes);
  if (!set) {
    static constexpr UINT kFailed[] = {kStringModifiedFailed, kStringCreatedFailed,
                                       kStringExifFailed, kStringInternalError};
    AddResultLine(index, path, resources::LoadString(kFailed[StampToChange & 3]));
    return false;
  }
  const auto record = [this, path] {
    if (ChangedFiles) ChangedFiles->push_front(path);
  };
  if (run)
    run->Post(record);
  else
    record();
  return true;
}

void BatchToolTimeStamp::StampFiles() {
  PrepareRun();
  if (!ExamineFiles(nullptr)) return;
  for (int i = 0; i < GetItemCount(); ++i) StampFile(i, nullptr);
  CollectResultLines();
}

}  // namespace batch
