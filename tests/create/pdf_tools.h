#pragma once
// The PDF tools the tests read documents back with: qpdf, pdfinfo, pdftoppm (and ImageMagick
// for the pixel pdftoppm drew).
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "swf_fixtures.h"

namespace pdf_test {

namespace fs = std::filesystem;

// The first group of every match of `pattern`.
inline std::vector<std::string> All(const std::string& bytes, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), re); it != std::sregex_iterator();
       ++it)
    found.push_back((*it)[1].str());
  return found;
}

inline std::string Tool(const std::vector<std::string>& argv) {
  std::vector<std::string> command = {"/usr/bin/env"};
  command.insert(command.end(), argv.begin(), argv.end());
  return swf_test::CommandOutput(command);
}

inline bool QpdfClean(const fs::path& path) {
  return Tool({"qpdf", "--check", path.string()}).find("No syntax or stream encoding errors") !=
         std::string::npos;
}

inline int PageCount(const fs::path& path) {
  std::smatch match;
  const std::string info = Tool({"pdfinfo", path.string()});
  return std::regex_search(info, match, std::regex("Pages:\\s+(\\d+)")) ? std::stoi(match[1]) : -1;
}

// A channel of a pure colour after JPEG: "0" or "255", else the value itself.
inline std::string Level(const std::string& value) {
  const int level = std::stoi(value);
  return level < 16 ? "0" : level > 239 ? "255" : value;
}

// The middle pixel of page `page` (from 1) as pdftoppm draws it, "r g b".
inline std::string MiddlePixel(const fs::path& pdf, int page) {
  const fs::path stem = pdf.parent_path() / ("page" + std::to_string(page));
  Tool({"pdftoppm", "-r", "30", "-f", std::to_string(page), "-l", std::to_string(page),
        "-singlefile", pdf.string(), stem.string()});
  const std::string ppm = Tool({"convert", stem.string() + ".ppm", "-gravity", "center", "-crop",
                                "1x1+0+0", "-depth", "8", "txt:-"});
  std::smatch match;
  return std::regex_search(ppm, match, std::regex("\\((\\d+),(\\d+),(\\d+)\\)"))
             ? Level(match[1]) + " " + Level(match[2]) + " " + Level(match[3])
             : ppm;
}

}  // namespace pdf_test
