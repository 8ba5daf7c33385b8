/*
 * Writes and reads a small profile file holding two folder paths. The writer builds the whole text
 * in memory and stores it in one call; the reader loads a bounded block, walks it line by line and
 * takes keys only inside the matching section. Both form the path by plain concatenation, so the
 * folder must end in its separator.
 */
#include "catalog/storage/export_info_ini.h"

#include <cstdio>
#include <string_view>

namespace catalog {
namespace {

constexpr std::size_t kMaxBytes = 64 * 1024;
constexpr std::string_view kSection = "ExportInfo";

// A value holding a line break would end its line early: it is cut there.
std::string OneLine(const std::string& v) {
  return v.substr(0, v.find_first_of("\r\n"));
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The CR goes too, because the reader splits lines at LF alone; files with CR LF and with bare
  // LF then read the same.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

bool WriteExportInfo(const std::string& folder, const ExportInfo& info) {
  const std::string text = "[ExportInfo]\r\nMyDocuments=" + OneLine(info.myDocuments) +
                           "\r\nDesktop=" + OneLine(info.desktop) + "\r\n";
  std::FILE* f = std::fopen((folder + kExportInfoFile).c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose runs first, so the file is closed even after a short write, and a failed final flush is
  // reported as well.
  return std::fclose(f) == 0 && written;
}

bool ReadExportInfo(const std::string& folder, ExportInfo& info) {
  std::FILE* f = std::fopen((folder + kExportInfoFile).c_str(), "rb");
  if (!f) return false;
  std::string text(kMaxBytes, '\0');
  text.resize(std::fread(text.data(), 1, kMaxBytes, f));
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return false;
  bool inSection = false;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = Trim(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      inSection = Trim(line.substr(1, line.size() - 2)) == kSection;
      continue;
    }
    // The first '=' divides the line: "Desktop=/a=b" gives the value "/a=b".
    const std::size_t eq = line.find('=');
    if (!inSection || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::string value(Trim(line.substr(eq + 1)));
    // A repeated key overwrites the earlier value; an absent one leaves the caller's field as it
    // was.
    if (key == "MyDocuments") info.myDocuments = value;
    if (key == "Desktop") info.desktop = value;
  }
  return true;
}

}  // namespace catalog
