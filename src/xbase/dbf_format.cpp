#include "xbase/dbf_format.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <set>

namespace xbase {

void StoreLE32(BYTE* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}
std::uint32_t LoadLE32(const BYTE* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
void StoreLE16(BYTE* p, std::uint16_t v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}
std::uint16_t LoadLE16(const BYTE* p) {
  return std::uint16_t(p[0] | p[1] << 8);
}

int StoredLength(const FieldInfo& f) {
  switch (f.type) {
    case kTypeDouble:
    case kTypeDateTime:
      return 8;
    case kTypeInteger:
    case kTypeMemo:
    case kTypeBinaryMemo:
      return 4;
    default:
      return f.length;
  }
}

char DiskType(int type) {
  return type == kTypeDateTime ? 'T' : char(type);
}

int ApiType(char diskType) {
  switch (diskType) {
    case 'C':
      return kTypeText;
    case 'B':
      return kTypeDouble;
    case 'I':
      return kTypeInteger;
    case 'M':
      return kTypeMemo;
    case 'X':
      return kTypeBinaryMemo;
    case 'T':
      return kTypeDateTime;
    default:
      return 0;
  }
}

namespace {
// A letter, then letters, digits, '_' or '-'. A '-' lets a pair of columns carry one value
// ("COL00042-N" and "COL00042-D", numerator and denominator); such names are read by name
// and never written in an expression, where '-' subtracts.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 10) return false;
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  return true;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::string LayoutFields(const FieldList& in, std::vector<DbfField>& out, int& recordLength) {
  out.clear();
  if (in.empty()) return "a table needs at least one column";
  std::set<std::string> names;
  int offset = 1;
  for (const FieldInfo& f : in) {
    DbfField d;
    d.info = f;
    d.info.name = Upper(f.name);
    if (!ValidName(d.info.name)) return "invalid column name '" + f.name + "'";
    if (!names.insert(d.info.name).second) return "duplicate column name '" + d.info.name + "'";
    if (ApiType(DiskType(f.type)) == 0) return "unknown type of column '" + d.info.name + "'";
    if (f.type == kTypeText && (f.length < 1 || f.length > 65535))
      return "invalid length of column '" + d.info.name + "'";
    if (f.attribute == kAttrAutoIncrement && f.type != kTypeDouble && f.type != kTypeInteger)
      return "auto-increment needs a numeric column: '" + d.info.name + "'";
    if (f.attribute == kAttrAutoTimeStamp && f.type != kTypeDateTime)
      return "auto time stamp needs a date-time column: '" + d.info.name + "'";
    d.info.length = StoredLength(f);
    if (f.type != kTypeText && f.type != kTypeDouble) d.info.decimals = 0;
    if (f.type == kTypeText) d.info.decimals = 0;
    d.offset = offset;
    d.descriptorIndex = int(out.size());
    offset += d.info.length;
    if (offset > 65535) return "record too long";
    out.push_back(std::move(d));
  }
  recordLength = offset;
  return {};
}

std::string BuildHeaderBlock(const DbfHeader& h) {
  const std::size_t size =
      kDbfHeaderSize + kDbfDescriptorSize * h.fields.size() + 1 + kDbfBacklinkSize;
  std::string block(size, '\0');
  auto* p = reinterpret_cast<BYTE*>(block.data());
  p[0] = h.version;
  std::memcpy(p + 1, h.updated, 3);
  StoreLE32(p + 4, h.recordCount);
  StoreLE16(p + 8, std::uint16_t(size));
  StoreLE16(p + 10, h.recordLength);
  p[kDbfFlagsOffset] = h.flags;
  for (std::size_t i = 0; i < h.fields.size(); ++i) {
    const DbfField& f = h.fields[i];
    BYTE* d = p + kDbfHeaderSize + i * kDbfDescriptorSize;
    std::memcpy(d, f.info.name.data(), std::min<std::size_t>(f.info.name.size(), 10));
    d[11] = BYTE(DiskType(f.info.type));
    StoreLE32(d + 12, std::uint32_t(f.offset));
    // Text columns wider than 255 keep the high byte of the width in the decimals byte.
    d[16] = BYTE(f.info.length & 0xFF);
    d[17] = f.info.type == kTypeText ? BYTE(f.info.length >> 8) : BYTE(f.info.decimals);
    BYTE flags = 0;
    if (f.info.attribute == kAttrAutoIncrement) flags |= kDescAutoIncrement;
    if (f.info.attribute == kAttrAutoTimeStamp) flags |= kDescAutoTimeStamp;
    if (f.info.type == kTypeBinaryMemo) flags |= 0x04;  // binary: no code page translation
    d[18] = flags;
    if (f.info.attribute == kAttrAutoIncrement) {
      const std::string v = AutoValueBytes(f.nextAutoValue);
      std::memcpy(d + kAutoValueOffsetInDescriptor, v.data(), v.size());
    }
  }
  p[kDbfHeaderSize + kDbfDescriptorSize * h.fields.size()] = BYTE(kDbfTerminator);
  return block;
}

std::string AutoValueBytes(std::int64_t next) {
  std::string v(13, '\0');
  auto* p = reinterpret_cast<BYTE*>(v.data());
  StoreLE32(p, std::uint32_t(next));
  p[4] = 1;  // step
  StoreLE32(p + 5, std::uint32_t(std::uint64_t(next)));
  StoreLE32(p + 9, std::uint32_t(std::uint64_t(next) >> 32));
  return v;
}

std::optional<DbfHeader> ParseHeaderBlock(const std::string& block, std::string& why) {
  if (block.size() < kDbfHeaderSize + 1) {
    why = "header too short";
    return std::nullopt;
  }
  const auto* p = reinterpret_cast<const BYTE*>(block.data());
  DbfHeader h;
  h.version = p[0];
  std::memcpy(h.updated, p + 1, 3);
  h.recordCount = LoadLE32(p + 4);
  h.headerLength = LoadLE16(p + 8);
  h.recordLength = LoadLE16(p + 10);
  h.flags = p[kDbfFlagsOffset];
  if (h.recordLength == 0 || h.headerLength < kDbfHeaderSize + 1 || h.headerLength > block.size()) {
    why = "header or record length out of range";
    return std::nullopt;
  }
  int expectedOffset = 1;
  for (std::size_t pos = kDbfHeaderSize; pos < h.headerLength; pos += kDbfDescriptorSize) {
    if (p[pos] == BYTE(kDbfTerminator)) {
      if (expectedOffset != h.recordLength) {
        why = "record length does not match the columns";
        return std::nullopt;
      }
      return h;
    }
    if (pos + kDbfDescriptorSize > h.headerLength) break;
    const BYTE* d = p + pos;
    DbfField f;
    f.descriptorIndex = int(h.fields.size());
    f.info.name.assign(reinterpret_cast<const char*>(d),
                       strnlen(reinterpret_cast<const char*>(d), 11));
    f.info.type = ApiType(char(d[11]));
    if (f.info.type == 0) {
      why = "unknown column type in '" + f.info.name + "'";
      return std::nullopt;
    }
    f.offset = int(LoadLE32(d + 12));
    f.info.length = d[16];
    f.info.decimals = d[17];
    if (f.info.type == kTypeText) {
      f.info.length |= d[17] << 8;
      f.info.decimals = 0;
    }
    if (d[18] & kDescAutoTimeStamp) f.info.attribute = kAttrAutoTimeStamp;
    if ((d[18] & kDescAutoIncrement) == kDescAutoIncrement) {
      f.info.attribute = kAttrAutoIncrement;
      const std::int64_t lo = LoadLE32(d + 24), hi = LoadLE32(d + 28);
      f.nextAutoValue = std::int64_t(std::uint64_t(hi) << 32 | std::uint64_t(lo));
    }
    if (f.offset != expectedOffset || f.info.length != StoredLength(f.info) || f.info.length == 0) {
      why = "column '" + f.info.name + "' does not fit the record";
      return std::nullopt;
    }
    expectedOffset += f.info.length;
    h.fields.push_back(std::move(f));
  }
  why = "column descriptors are not terminated";
  return std::nullopt;
}

}  // namespace xbase
