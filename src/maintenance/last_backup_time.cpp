/*
 * Keeps the time of the last backup in the current user's registry and reads the reminder's
 * interval. Callers deal in Unix seconds; both directions pass through FILETIME to the stored
 * SYSTEMTIME, so an impossible date is dropped on the way in or out.
 */
#include "maintenance/last_backup_time.h"

#include <cstring>
#include <memory>

#include "foundation/registry/reg_key.h"
#include "platform/datetime.h"
#include "platform/registry.h"

namespace maintenance {

bool ReadLastBackupTime(const std::string& registryRoot, std::int64_t& utcSeconds) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, registryRoot.c_str());
  DWORD size = 0;
  const std::unique_ptr<BYTE[]> data = key.GetData(kLastBackupValue, &size);
  SYSTEMTIME st;
  // The size is checked before the copy, so a shorter value is not read past its end.
  if (!data || size != sizeof st) return false;
  std::memcpy(&st, data.get(), sizeof st);
  FILETIME ft;
  // utcSeconds is assigned only after this conversion succeeds; on failure the caller's value
  // stays.
  if (!platform::SystemTimeToFileTime(&st, &ft)) return false;
  utcSeconds = platform::UnixSecondsFromFileTime(ft);
  return true;
}

void WriteLastBackupTime(const std::string& registryRoot, std::int64_t utcSeconds) {
  const FILETIME ft = platform::FileTimeFromUnix(utcSeconds);
  SYSTEMTIME st;
  // A time with no calendar form leaves the stored value as it was.
  if (!platform::FileTimeToSystemTime(&ft, &st)) return;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, registryRoot.c_str());
  key.SetBinary(kLastBackupValue, reinterpret_cast<const BYTE*>(&st), sizeof st);
}

DWORD ReadBackupInterval(const std::string& registryRoot) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, registryRoot.c_str());
  return key.GetDWORD(kBackupIntervalValue, kDefaultBackupInterval);
}

}  // namespace maintenance
