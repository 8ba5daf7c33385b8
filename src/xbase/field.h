#pragma once
// A column of an open table, read from and assigned to the table's current record.
// Conversions between types follow the column: text assigned to a double column is
// parsed, a number read from a text column is parsed from its text, and so on.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/utf8.h"
#include "xbase/datetime.h"
#include "xbase/dbf_format.h"

namespace xbase {

class Table;

class Field {
 public:
  Field(Table* table, const DbfField& def, int index) : table_(table), def_(def), index_(index) {}

  const std::string& Name() const { return def_.info.name; }
  int Type() const { return def_.info.type; }  // 'C', 'B', 'I', 'M', 'X' or 55
  int Length() const { return def_.info.length; }
  int Decimals() const { return def_.info.decimals; }
  int Attribute() const { return def_.info.attribute; }
  bool IsMemo() const { return Type() == kTypeMemo || Type() == kTypeBinaryMemo; }
  const FieldInfo& Info() const { return def_.info; }
  Table& table() const { return *table_; }
  int Index() const { return index_; }
  int Offset() const { return def_.offset; }

  // The column's bytes in the current record (for a memo, its block reference).
  std::string_view Raw() const;

  double AsDouble() const;
  std::int32_t AsInt() const;
  // Text of the column: a text column at full width, numbers in shortest decimal form,
  // a date-time as "YYYYMMDDhh:mm:ss.fff" (empty when empty), a memo's content.
  std::string AsString() const;
  std::string Trimmed() const;  // AsString without trailing blanks
  DateTime AsDateTime() const;
  std::string Memo() const;  // memo and binary memo content

  // Assignments change the current record; Table::Write stores it. They return 0 or a
  // raised error (text that is not a date-time for a date-time column, say).
  int AssignDouble(double v);
  int AssignInt(std::int32_t v);
  int AssignString(std::string_view v);
  int AssignDateTime(const DateTime& v);
  int AssignMemo(std::string_view bytes);
  int AssignField(const Field& source);
  void Blank();

 private:
  friend class Table;
  char* Mutable();  // marks the record changed
  const char* Bytes() const;

  Table* table_;
  DbfField def_;
  int index_;
};

// Cuts UTF-8 text to at most `maxBytes` without splitting a character.
inline std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
  return platform::utf8::Cut(text, maxBytes);
}

// Shortest decimal text that reads back as the same double ("12" for 12.0).
std::string FormatNumber(double v);

}  // namespace xbase
