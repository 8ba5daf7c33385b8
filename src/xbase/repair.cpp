#include "xbase/repair.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <optional>

#include "xbase/context.h"
#include "xbase/dbf_format.h"
#include "xbase/raw_file.h"
#include "xbase/table_files.h"

namespace xbase {

namespace {
constexpr int kLocRepair = 300;

// The header and record lengths the column descriptors and their terminator prove, with
// the columns checked as an open checks them; nothing when they cannot be derived.
struct Derived {
  std::uint16_t headerLength = 0, recordLength = 0;
  bool hasMemo = false;
};

std::optional<Derived> DeriveLengths(RawFile& raw, std::int64_t fileLength, const BYTE* head,
                                     std::string& why) {
  // Descriptors are read up to the most a header can hold, never past the file.
  const std::int64_t most = std::min<std::int64_t>(fileLength, 0xFFFF);
  std::string block(std::size_t(std::max<std::int64_t>(most, 0)), '\0');
  const std::int64_t got = block.empty() ? 0 : raw.Read(0, block.data(), block.size());
  if (got < std::int64_t(kDbfHeaderSize) + 1) {
    why = "header unreadable";
    return std::nullopt;
  }
  block.resize(std::size_t(got));
  std::size_t terminator = 0;
  int recordLength = 1;
  for (std::size_t pos = kDbfHeaderSize; pos < block.size(); pos += kDbfDescriptorSize) {
    if (block[pos] == kDbfTerminator) {
      terminator = pos;
      break;
    }
    if (pos + kDbfDescriptorSize > block.size()) break;
    const auto* d = reinterpret_cast<const BYTE*>(block.data() + pos);
    FieldInfo f;
    f.type = ApiType(char(d[11]));
    f.length = f.type == kTypeText ? (d[16] | d[17] << 8) : d[16];
    if (f.type == 0 || f.length == 0 || f.length != StoredLength(f)) {
      why = "a column descriptor is damaged";
      return std::nullopt;
    }
    recordLength += f.length;
  }
  if (terminator == 0) {
    why = "column descriptors are not terminated";
    return std::nullopt;
  }
  if (terminator == kDbfHeaderSize) {
    why = "no columns";
    return std::nullopt;
  }
  const std::size_t headerLength = terminator + 1 + kDbfBacklinkSize;
  if (headerLength > block.size() || recordLength > 0xFFFF) {
    why = "header longer than the file";
    return std::nullopt;
  }
  // The columns as an open checks them (offsets, names, types), with the lengths derived.
  block.resize(headerLength);
  auto* p = reinterpret_cast<BYTE*>(block.data());
  std::copy(head, head + kDbfHeaderSize, p);
  StoreLE16(p + 8, std::uint16_t(headerLength));
  StoreLE16(p + 10, std::uint16_t(recordLength));
  const std::optional<DbfHeader> parsed = ParseHeaderBlock(block, why);
  if (!parsed) return std::nullopt;
  bool hasMemo = false;
  for (const DbfField& f : parsed->fields)
    hasMemo |= f.info.type == kTypeMemo || f.info.type == kTypeBinaryMemo;
  return Derived{std::uint16_t(headerLength), std::uint16_t(recordLength), hasMemo};
}
// The facts of a wiped header that the lengths and count do not give: the version, the date
// of this change, and the flags the columns and the index file beside the table prove.
void RebuildWipedHeader(BYTE* head, const Derived& derived, const std::string& path) {
  head[0] = kDbfVersion;
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  head[1] = BYTE(std::min(tm.tm_year, 255));
  head[2] = BYTE(tm.tm_mon + 1);
  head[3] = BYTE(tm.tm_mday);
  const bool hasIndex = ::access((TableBase(path) + ".cdx").c_str(), F_OK) == 0;
  head[kDbfFlagsOffset] =
      BYTE((derived.hasMemo ? kDbfFlagHasMemo : 0) | (hasIndex ? kDbfFlagHasIndex : 0));
}

}  // namespace

int RepairDbfHeader(Context& ctx, const std::string& path, HeaderRepairReport* report) {
  HeaderRepairReport local;
  HeaderRepairReport& r = report ? *report : local;
  r = HeaderRepairReport{};
  int rc = 0;
  auto raw = ctx.OpenRaw(path, &rc);
  if (!raw) return rc;
  BYTE head[kDbfHeaderSize];
  const std::int64_t got = raw->Read(0, head, sizeof head);
  if (got < 0) return int(got);
  if (got < std::int64_t(sizeof head))
    return ctx.Raise(kErrData, kLocRepair, path, "header unreadable");
  r.storedCount = LoadLE32(head + kDbfCountOffset);
  r.headerLength = LoadLE16(head + 8);
  r.recordLength = LoadLE16(head + 10);
  r.fileLength = raw->Length();
  if (r.fileLength < 0) return int(r.fileLength);
  // A header wiped whole is made again from the descriptors below it; a record length of 0
  // in a header otherwise standing is no table header at all: the caller reports the damage.
  r.headerWiped = head[0] == 0 && r.headerLength == 0 && r.recordLength == 0;
  if (r.recordLength == 0 && !r.headerWiped)
    return ctx.Raise(kErrData, kLocRepair, path, "record length 0");
  std::string why;
  const auto derived = DeriveLengths(*raw, r.fileLength, head, why);
  if (!derived) return ctx.Raise(kErrData, kLocRepair, path, why);
  r.derivedHeaderLength = derived->headerLength;
  r.derivedRecordLength = derived->recordLength;
  // The count the bytes there hold; at most a partial record at the end is cut.
  const std::int64_t recordBytes = r.fileLength - derived->headerLength;
  r.computedCount = recordBytes / derived->recordLength;
  if (r.computedCount > std::int64_t(0xFFFFFFFFu))
    return ctx.Raise(kErrData, kLocRepair, path, "more records than a header can count");
  if (recordBytes % derived->recordLength == 1) {
    char marker = 0;
    r.endIntact = raw->Read(r.fileLength - 1, &marker, 1) == 1 && marker == kDbfEndMarker;
  }
  if (r.headerWiped) RebuildWipedHeader(head, *derived, path);
  if (r.headerWiped || r.computedCount != std::int64_t(r.storedCount) ||
      derived->headerLength != r.headerLength || derived->recordLength != r.recordLength) {
    StoreLE32(head + kDbfCountOffset, std::uint32_t(r.computedCount));
    StoreLE16(head + 8, derived->headerLength);
    StoreLE16(head + 10, derived->recordLength);
    if (const int w = raw->Write(0, head, sizeof head)) return w;
    if (const int s =
            raw->SetLength(r.computedCount * derived->recordLength + derived->headerLength))
      return s;
    r.rewritten = true;
  }
  return raw->Close();
}

}  // namespace xbase
