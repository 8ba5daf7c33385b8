#pragma once
// The program's fixed tables of client fields: the built-in fields, the EXIF and media tag
// table, the camera maker-note tables and the groups. Only types, field-set ids and lookup
// lists come from the catalog.
#include <cstdint>
#include <span>

// A built-in field (codes 0 to 33). Order -1 takes the running order number.
struct BuiltInFieldRow {
  int code;
  unsigned nameId;
  int group;  // -1 for the internal codes 0 to 3
  int flags;
  int order;
  int editorKind;
  int readOnly;
  int columnFlag;
  int itemMask;
  int forcedType;  // -1 for none
};

// A row of the EXIF and media tag table (codes 34 to 165).
struct ExifTagRow {
  std::int32_t code;
  std::uint16_t tag;
  std::int32_t listedWhenEmpty;
  std::int32_t readOnly;
  std::uint16_t nameId;
  std::uint16_t tagClass;  // 0 to 7; 5 = multimedia
};

// A row of a camera maker-note table.
struct MakerNoteRow {
  std::int32_t code;
  std::uint16_t nameId;
  std::int32_t listedWhenEmpty;
  std::int32_t readOnly;
};

// A group's fixed description.
struct GroupRow {
  int group;
  unsigned nameId;  // 0 for the root
  unsigned icon;
  int kind;
};

constexpr int kExifTableRows = 132;
constexpr int kFirstExifCode = 34;
constexpr int kFirstMakerCode = 166;

std::span<const BuiltInFieldRow> BuiltInFieldRows();
std::span<const ExifTagRow> ExifTagRows();
std::span<const GroupRow> GroupRows();

enum class Maker { kCanon, kCasio, kOlympus, kNikon, kFujifilm };
std::span<const MakerNoteRow> MakerNoteRows(Maker maker);
// The group of a maker's fields.
int MakerGroup(Maker maker);

// The group of an EXIF-table class.
int GroupOfExifClass(int tagClass);
// Whether the tag's values are codes of an enumeration (only the properties pane shows them).
bool IsEnumeratedExifTag(std::uint16_t tag);
// The EXIF-table row of the tag, through an index sorted once; null when none.
const ExifTagRow* FindExifTagRow(std::uint16_t tag);
