#pragma once
// Inside the engine only: the bytes of a table's ".dbf" that its locks take.
#include <chrono>
#include <cstdint>

namespace xbase {

// Where the locks of a table live: far beyond any data, so they never touch file content.
// Record n is the byte kRecordLockBase + n; a whole-table lock covers the append byte and
// every record byte; the open byte carries the sharing mode of each open handle.
inline constexpr std::int64_t kRecordLockBase = std::int64_t(1) << 40;
inline constexpr std::int64_t kAppendLockByte = kRecordLockBase - 1;
inline constexpr std::int64_t kOpenLockByte = kRecordLockBase - 2;
inline constexpr std::int64_t kIndexLockByte = kRecordLockBase - 3;  // index changes
inline constexpr std::int64_t kTableLockStart = kAppendLockByte;
inline constexpr std::int64_t kTableLockLength = (std::int64_t(1) << 32) + 2;

// A whole-table lock is held for one short step (an append with its test, the catalog's
// name lock): an open that must read the count under the append byte waits it out for up
// to this long, where the few tries of a record lock would refuse it.
inline constexpr std::chrono::milliseconds kAppendHoldWait{20000};

}  // namespace xbase
