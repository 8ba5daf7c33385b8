#pragma once
// The time of the last backup, kept for the reminder: "ZavDBWizLastBackup" below the
// application's root key, a 16-byte SYSTEMTIME in UTC. A backup writes it when it succeeds;
// the reminder writes it when it asks.
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace maintenance {

inline constexpr const char* kLastBackupValue = "ZavDBWizLastBackup";
inline constexpr const char* kBackupIntervalValue = "BackupTimeInterval";
inline constexpr DWORD kDefaultBackupInterval = 2;  // one month

// False when the value is missing, of another size, or no calendar time.
bool ReadLastBackupTime(const std::string& registryRoot, std::int64_t& utcSeconds);
void WriteLastBackupTime(const std::string& registryRoot, std::int64_t utcSeconds);
// "BackupTimeInterval": 0 one week ... 6 one year, other values never.
DWORD ReadBackupInterval(const std::string& registryRoot);

}  // namespace maintenance
