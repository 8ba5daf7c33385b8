#pragma once
// The names of a table's files: "<base>.dbf" (records), "<base>.fpt" (memos), "<base>.cdx"
// (index). A caller may name a table with or without its ".dbf", in any case.
#include <string>

namespace xbase {

// The path without a ".dbf" extension (matched without regard to case).
std::string TableBase(const std::string& path);
// The records file: the path as given when it ends in ".dbf" (any case), else with ".dbf".
std::string DbfPath(const std::string& path);
// The table's alias: its file name without the extension, upper case.
std::string TableAlias(const std::string& path);

}  // namespace xbase
