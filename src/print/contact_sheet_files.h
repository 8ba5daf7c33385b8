#pragma once
// The contact sheet written as image files, one per page, each optionally with an HTML page
// whose image map links every thumbnail to its picture. Page n (n >= 2) of a name gets the
// number n before the extension; the image and the map of one page share that number.
#include <string>
#include <vector>

namespace print {

// What TestOutputFile answers besides the system's error codes.
inline constexpr int kOutputFileNew = 0;
inline constexpr int kOutputFileExists = 183;  // ERROR_ALREADY_EXISTS
inline constexpr int kOutputFilePastEnd = -1;

// The file name of page `page` (1-based): the name itself for page 1, else the number before
// the dot that starts the file name's extension (a name without one is left as it is).
std::string ContactSheetPageName(const std::string& name, int page);

// Whether page `page`'s file can be written: kOutputFilePastEnd beyond `pageCount`,
// kOutputFileExists when the file is there, kOutputFileNew when a new file can be created,
// else the system's error (errno). The test creates the file only to learn that it can and
// removes it again at once, so an abandoned job leaves nothing behind.
int TestOutputFile(const std::string& name, int page, int pageCount);

// One thumbnail of a page: its item's file name (without folder) and where its picture lies
// in the output image's pixels.
struct ImageMapArea {
  std::string fileName;
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A file name as a relative link: UTF-8 with every byte outside the unreserved characters
// percent-encoded, so that quotes, angle brackets, '&', '#', '%' and blanks can neither end
// the attribute nor break the link.
std::string RelativeUrl(const std::string& fileName);

// The HTML text of a page's image map (CR LF lines, no break after "</map>").
std::string ContactSheetImageMapText(const std::string& imageFileName,
                                     const std::vector<ImageMapArea>& areas);

// Writes the text beside whatever was there (through a temporary file and a rename, so a
// failed write leaves an older file whole); false when the file cannot be written.
bool WriteContactSheetImageMap(const std::string& mapPath, const std::string& imagePath,
                               const std::vector<ImageMapArea>& areas);

}  // namespace print
