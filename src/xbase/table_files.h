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

// New table files are made whole under names of their own, hidden files beside the table's
// (the same file system, so that they move by name; a look for a folder's tables passes
// hidden files over), and take the table's names only then (PlaceFile, the ".dbf" last).
// The base of such names for the table at `finalBase`, marked with this process.
std::string StagingBase(const std::string& finalBase);
// Removes the files a making of `finalBase` left under its own names when its process died
// part way, and those of a table that process made under one of those names (those of a
// process still running are left: it may be making them now).
void RemoveStagingLeftovers(const std::string& finalBase);

}  // namespace xbase
