/*
 * Turns the parts of a browse scope into byte strings and back. The encoders append fixed-width
 * numbers through PutNumber and the decoders read them with GetNumber, so both sides must agree on
 * widths and field order. Lists of equal-sized records are bounded by WholeRecords before their
 * loop; folder paths vary in length and are checked entry by entry. A null data pointer decodes to
 * an empty list.
 */
#include "browser/viewfilter/saved_scope.h"

#include <algorithm>

namespace saved_scope {

namespace {

constexpr std::size_t kSystemTimeSize = 16;

// Shifting fixes the byte order whatever the machine's own is: 0x0102 in 4 bytes becomes 02 01 00
// 00. Bits above `width` bytes are dropped.
void PutNumber(Bytes& out, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) out.push_back(BYTE(value >> (8 * i)));
}

std::uint64_t GetNumber(const BYTE* at, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t(at[i]) << (8 * i);
  return value;
}

// The number of whole records of `width` bytes the value holds, at most `count`.
std::size_t WholeRecords(std::size_t size, std::size_t count, std::size_t width) {
  // Dividing the size avoids a product of count and width that could overflow: 70 bytes hold 2
  // records of 32 bytes, however large `count` is.
  return std::min(count, size / width);
}

void PutSystemTime(Bytes& out, const SYSTEMTIME& st) {
  for (WORD field : {st.wYear, st.wMonth, st.wDayOfWeek, st.wDay, st.wHour, st.wMinute, st.wSecond,
                     st.wMilliseconds})
    PutNumber(out, field, 2);
}

SYSTEMTIME GetSystemTime(const BYTE* at) {
  SYSTEMTIME st;
  // The order must match the list in PutSystemTime, or the fields change places.
  WORD* fields[] = {&st.wYear, &st.wMonth,  &st.wDayOfWeek, &st.wDay,
                    &st.wHour, &st.wMinute, &st.wSecond,    &st.wMilliseconds};
  for (WORD* field : fields) {
    *field = WORD(GetNumber(at, 2));
    at += 2;
  }
  return st;
}

}  // namespace

Bytes EncodeFolderPaths(const std::vector<std::string>& paths) {
  Bytes out;
  for (const std::string& path : paths) {
    PutNumber(out, path.size(), 4);
    out.insert(out.end(), path.begin(), path.end());
  }
  return out;
}

std::vector<std::string> DecodeFolderPaths(const BYTE* data, std::size_t size, std::size_t count) {
  std::vector<std::string> paths;
  std::size_t at = 0;
  for (std::size_t i = 0; i < count && data; ++i) {
    // `at` never passes `size`, so this difference cannot wrap around. The length is likewise
    // compared with what is left, not added to `at`.
    if (size - at < 4) break;
    const std::uint64_t length = GetNumber(data + at, 4);
    at += 4;
    if (length > size - at) break;
    if (length > 0) paths.emplace_back(reinterpret_cast<const char*>(data + at), length);
    at += length;
  }
  return paths;
}

Bytes EncodeIds(const std::vector<std::int64_t>& ids) {
  Bytes out;
  for (std::int64_t id : ids) PutNumber(out, std::uint64_t(id), 8);
  return out;
}

std::vector<std::int64_t> DecodeIds(const BYTE* data, std::size_t size, std::size_t count) {
  std::vector<std::int64_t> ids;
  if (!data) return ids;
  for (std::size_t i = 0, n = WholeRecords(size, count, 8); i < n; ++i)
    ids.push_back(std::int64_t(GetNumber(data + 8 * i, 8)));
  return ids;
}

Bytes EncodeRatings(const std::vector<int>& ratings) {
  Bytes out;
  for (int rating : ratings) PutNumber(out, std::uint32_t(rating), 4);
  return out;
}

std::vector<int> DecodeRatings(const BYTE* data, std::size_t size, std::size_t count) {
  std::vector<int> ratings;
  if (!data) return ratings;
  // The cast through 32 signed bits restores negative values: -1 is stored as FF FF FF FF and
  // comes back as -1.
  for (std::size_t i = 0, n = WholeRecords(size, count, 4); i < n; ++i)
    ratings.push_back(int(std::int32_t(GetNumber(data + 4 * i, 4))));
  return ratings;
}

Bytes EncodeDateRanges(const std::vector<catalog::CCalendarDateRange>& ranges) {
  Bytes out;
  for (const catalog::CCalendarDateRange& range : ranges) {
    PutSystemTime(out, range.GetStart().ToSystemTime());
    PutSystemTime(out, range.GetEnd().ToSystemTime());
  }
  return out;
}

std::vector<catalog::CCalendarDateRange> DecodeDateRanges(const BYTE* data, std::size_t size,
                                                          std::size_t count) {
  std::vector<catalog::CCalendarDateRange> ranges;
  if (!data) return ranges;
  for (std::size_t i = 0, n = WholeRecords(size, count, 2 * kSystemTimeSize); i < n; ++i) {
    const BYTE* at = data + 2 * kSystemTimeSize * i;
    catalog::DBDateTime start, end;
    if (!start.FromSystemTime(GetSystemTime(at)) ||
        !end.FromSystemTime(GetSystemTime(at + kSystemTimeSize)))
      break;
    ranges.emplace_back(start, end);
  }
  return ranges;
}

}  // namespace saved_scope
