#pragma once
// Column and tag descriptions as callers pass them to create a table and read them back.
#include <string>
#include <vector>

namespace xbase {

// Column types. Text, double, 32-bit integer, memo and binary memo are their letters;
// the date-time with milliseconds is 55 (stored in the FoxPro 'T' layout).
inline constexpr int kTypeText = 'C';
inline constexpr int kTypeDouble = 'B';
inline constexpr int kTypeInteger = 'I';
inline constexpr int kTypeMemo = 'M';
inline constexpr int kTypeBinaryMemo = 'X';
inline constexpr int kTypeDateTime = 55;

// Column attributes.
inline constexpr int kAttrNone = 0;
inline constexpr int kAttrAutoIncrement = 195;  // appending numbers the record
inline constexpr int kAttrAutoTimeStamp = 200;  // appending or writing stamps the time

struct FieldInfo {
  std::string name;  // at most 10 characters; stored upper case
  int type = kTypeText;
  int length = 0;  // bytes ('C' up to 65,535; fixed sizes of the other types are enforced)
  int decimals = 0;
  int attribute = kAttrNone;
  friend bool operator==(const FieldInfo&, const FieldInfo&) = default;
};

struct TagInfo {
  std::string name;        // at most 10 characters; stored upper case
  std::string expression;  // key expression
  std::string filter;      // empty: every record
  bool unique = false;
  bool descending = false;
  friend bool operator==(const TagInfo&, const TagInfo&) = default;
};

using FieldList = std::vector<FieldInfo>;
using TagList = std::vector<TagInfo>;

}  // namespace xbase
