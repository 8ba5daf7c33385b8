#pragma once
// The ICC profiles the colour page offers: every ".icc" or ".icm" file (any case) below the
// desktop's colour folders, sub-folders included, and what lcms2 reads of each (class,
// colour space, rendering intent, the description texts) for the details report.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ColorProfileFile {
  std::string path;     // full path; what the settings store
  std::string display;  // the path relative to the colour folder it was found in
};

// The folders searched, in order: /usr/share/color/icc, /usr/local/share/color/icc and
// ~/.local/share/icc ($XDG_DATA_HOME/icc when set).
std::vector<std::string> ColorProfileDirectories();

// Every profile file below `directories`, sorted by full path without regard to case (ties
// keep the order found). Folders that are missing or unreadable add nothing; links to
// folders are not followed, so a loop of links cannot make the walk endless.
std::vector<ColorProfileFile> GatherColorProfiles(const std::vector<std::string>& directories);

// True when the file name of `path` ends in ".icc" or ".icm", any case.
bool IsColorProfileName(const std::string& path);

// The file-name part of a path.
std::string ProfileFileName(const std::string& path);

// What the details report shows of one profile. Texts are UTF-8 as lcms2 reads them (v2
// 'desc' and v4 'mluc' alike); absent tags are empty with their flag false.
struct ColorProfileInfo {
  std::uint32_t deviceClass = 0;  // 'scnr', 'mntr', ...
  std::uint32_t colorSpace = 0;   // 'RGB ', 'CMYK', ...
  std::uint32_t intent = 0;       // header rendering intent
  bool hasDescription = false, hasManufacturer = false, hasModel = false;
  std::string description, manufacturer, model;
};

// Reads a profile file (bounded in size); empty when it is no profile lcms2 accepts.
std::optional<ColorProfileInfo> ReadColorProfileInfo(const std::string& path);
// The same from bytes in memory.
std::optional<ColorProfileInfo> ReadColorProfileInfo(const void* data, std::size_t size);

// The report of every profile that opens: the folders searched, then one block per profile
// (file, name, description, intent, class, colour space), for the read-only text box.
std::string ColorProfileReport(const std::vector<std::string>& directories,
                               const std::vector<ColorProfileFile>& profiles);

}  // namespace app
