#pragma once
// "ExportInfo.ini" of an exported catalog: the exporting user's documents and desktop
// folders, which an import uses to move the special roots. The file is a profile file of
// its own small form, "[ExportInfo]" then "key=value" lines ending in CR LF; values are
// taken as they stand (no quoting), so a folder name round-trips whatever it holds but a
// line break.
#include <string>

namespace catalog {

struct ExportInfo {
  std::string myDocuments, desktop;
};

inline constexpr const char* kExportInfoFile = "ExportInfo.ini";

// Writes "<folder>ExportInfo.ini" (replacing it); false when it cannot be written whole.
bool WriteExportInfo(const std::string& folder, const ExportInfo& info);
// Reads the keys of the [ExportInfo] section; absent keys stay empty. False when the file
// cannot be read. Only the first 64 KB are looked at: the file holds two short lines.
bool ReadExportInfo(const std::string& folder, ExportInfo& info);

}  // namespace catalog
