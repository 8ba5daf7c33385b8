#pragma once
// The ".dbf" layout: a 32-byte header (version, date of last update, record count, header
// length, record length, flags), one 32-byte descriptor per column, a 0x0D terminator and
// a 263-byte back-link area, then fixed-length records each led by a deletion flag byte
// (' ' live, '*' deleted), then a 0x1A end marker.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "xbase/field_info.h"

namespace xbase {

inline constexpr BYTE kDbfVersion = 0x30;
inline constexpr BYTE kDbfFlagHasIndex = 0x01;
inline constexpr BYTE kDbfFlagHasMemo = 0x02;
inline constexpr std::size_t kDbfHeaderSize = 32;
inline constexpr std::size_t kDbfDescriptorSize = 32;
inline constexpr std::size_t kDbfBacklinkSize = 263;
inline constexpr char kDbfTerminator = 0x0D;
inline constexpr char kDbfEndMarker = 0x1A;

// Offsets within the header.
inline constexpr std::size_t kDbfCountOffset = 4;
inline constexpr std::size_t kDbfFlagsOffset = 28;

// Descriptor flag bits: the auto-increment bits are FoxPro's; the time-stamp bit is ours.
inline constexpr BYTE kDescAutoIncrement = 0x0C;
inline constexpr BYTE kDescAutoTimeStamp = 0x80;

// One column as the file describes it.
struct DbfField {
  FieldInfo info;
  int offset = 0;                  // within the record (the deletion flag is byte 0)
  std::int64_t nextAutoValue = 1;  // auto-increment columns only
  int descriptorIndex = 0;
};

struct DbfHeader {
  BYTE version = kDbfVersion;
  BYTE updated[3] = {0, 0, 0};
  std::uint32_t recordCount = 0;
  std::uint16_t headerLength = 0;
  std::uint16_t recordLength = 0;
  BYTE flags = 0;
  std::vector<DbfField> fields;
};

// Width a column of this type takes in the record (text columns: their own length).
int StoredLength(const FieldInfo& f);
char DiskType(int type);     // 55 -> 'T'
int ApiType(char diskType);  // 'T' -> 55; 0 for types the engine does not know

// Checks names, types and lengths; fills offsets and the lengths. Empty string on success,
// else the reason.
std::string LayoutFields(const FieldList& in, std::vector<DbfField>& out, int& recordLength);

// Serialises the header block (header, descriptors, terminator, back-link area).
std::string BuildHeaderBlock(const DbfHeader& h);

// Parses a header block; nothing when it is not one of ours or is damaged.
std::optional<DbfHeader> ParseHeaderBlock(const std::string& block, std::string& why);

// Bytes 19..31 of a descriptor: FoxPro's 32-bit next value and step, then our 64-bit one.
std::string AutoValueBytes(std::int64_t next);
inline constexpr std::size_t kAutoValueOffsetInDescriptor = 19;

void StoreLE32(BYTE* p, std::uint32_t v);
std::uint32_t LoadLE32(const BYTE* p);
void StoreLE16(BYTE* p, std::uint16_t v);
std::uint16_t LoadLE16(const BYTE* p);

}  // namespace xbase
