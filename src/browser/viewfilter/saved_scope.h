#pragma once
// The binary forms in which a browser window leaves its scope in the settings for the next
// window: folder paths (per folder a 4-byte length, then that many bytes of its UTF-8 path),
// catalog ids (8 bytes each), ratings (4 bytes each) and date ranges (32 bytes each: start
// and end as 16-byte SYSTEMTIME records), every number little-endian.
//
// The settings store is shared with every other window and program version that writes it,
// so decoding trusts no count or length: only whole records that are there are read, and the
// walk ends at the first entry that is not whole (or names no date), keeping what came before.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/storage/calendar_date_range.h"
#include "platform/wintypes.h"

namespace saved_scope {

using Bytes = std::vector<BYTE>;

Bytes EncodeFolderPaths(const std::vector<std::string>& paths);
// At most `count` entries; an entry of length 0 (a folder without a path) is passed over.
std::vector<std::string> DecodeFolderPaths(const BYTE* data, std::size_t size, std::size_t count);

Bytes EncodeIds(const std::vector<std::int64_t>& ids);
std::vector<std::int64_t> DecodeIds(const BYTE* data, std::size_t size, std::size_t count);

Bytes EncodeRatings(const std::vector<int>& ratings);
std::vector<int> DecodeRatings(const BYTE* data, std::size_t size, std::size_t count);

Bytes EncodeDateRanges(const std::vector<catalog::CCalendarDateRange>& ranges);
std::vector<catalog::CCalendarDateRange> DecodeDateRanges(const BYTE* data, std::size_t size,
                                                          std::size_t count);

}  // namespace saved_scope
