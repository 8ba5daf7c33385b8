/*
 * Names the pages of a contact sheet, tests whether a page's file can be created, and writes the
 * HTML image map that links areas of the sheet to files. The map is built in memory and written to
 * a temporary file first, so a failed write leaves an existing map untouched.
 */
#include "print/contact_sheet_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/markup.h"
#include "platform/percent_encoding.h"
#include "plugins/image/file_replace.h"

namespace print {
namespace {

constexpr const char* kMapName = "PicoraImageMap";
constexpr const char* kLineEnd = "\r\n";

std::string FileNameOf(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

}  // namespace

// The number goes before the last dot: page 2 of "sheet.jpg" is "sheet2.jpg", while page 1 keeps
// the plain name.
std::string ContactSheetPageName(const std::string& name, int page) {
  if (page < 2) return name;
  // Only a dot in the file's own name starts an extension; one in a folder name does not.
  const std::size_t slash = name.find_last_of('/');
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot) + std::to_string(page) + name.substr(dot);
}

int TestOutputFile(const std::string& name, int page, int pageCount) {
  if (page > pageCount) return kOutputFilePastEnd;
  const std::string path = ContactSheetPageName(name, page);
  // O_EXCL makes the test and the creation one step, so an existing file is neither opened nor
  // changed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? kOutputFileExists : (errno ? errno : EIO);
  ::close(fd);
  // Only what this test created goes again; the writer makes the file anew.
  ::unlink(path.c_str());
  return kOutputFileNew;
}

std::string RelativeUrl(const std::string& fileName) {
  return platform::PercentEncode(fileName);
}

std::string ContactSheetImageMapText(const std::string& imageFileName,
                                     const std::vector<ImageMapArea>& areas) {
  // The name is percent-encoded as a URL first and then escaped for the attribute that holds it.
  std::string text = "<img src=\"" + platform::EscapeMarkup(RelativeUrl(imageFileName)) +
                     "\" border=\"0\" usemap=\"#" + kMapName + "\">" + kLineEnd + kLineEnd;
  text += std::string("<map name=\"") + kMapName + "\">" + kLineEnd + kLineEnd;
  for (const ImageMapArea& area : areas) {
    // Four ints of at most 11 characters, three commas and the end mark need 48 bytes.
    char coords[64];
    std::snprintf(coords, sizeof coords, "%d,%d,%d,%d", area.left, area.top, area.right,
                  area.bottom);
    text += "<area shape=\"rect\" href=\"" + platform::EscapeMarkup(RelativeUrl(area.fileName)) +
            "\" coords=\"" + coords + "\">" + kLineEnd;
  }
  text += kLineEnd;
  text += "</map>";
  return text;
}

bool WriteContactSheetImageMap(const std::string& mapPath, const std::string& imagePath,
                               const std::vector<ImageMapArea>& areas) {
  // Only the file name is written, so the image is looked for beside the map.
  const std::string text = ContactSheetImageMapText(FileNameOf(imagePath), areas);
  const std::string temp = plugins::MakeTempNameBeside(mapPath, "zav", ".tmp");
  if (temp.empty()) return false;
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Closed even after a failed write. fclose flushes the last bytes, so a full disk may show only
  // here.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || !plugins::ReplaceFileWith(temp, mapPath)) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace print
