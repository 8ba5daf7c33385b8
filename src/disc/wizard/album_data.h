#pragma once
// The texts of an album disc that are made rather than copied: the album's data file
// "data.js", which the album's pages read for their title, colours, fonts and the lists of
// thumbnails and images, and the "Autorun.inf" files that start the album or a prepared file
// through the launcher.
//
// Every value written into data.js is a JavaScript string literal that stays one literal
// whatever the name holds: quotes, backslashes, control characters and line breaks are
// escaped, "<" becomes \u003C (so "</script>" cannot end a script block) and every character
// outside ASCII is written as \uXXXX, which keeps the file plain ASCII and so readable the
// same by every page encoding.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace disc {

// `text` (UTF-8) as the inside of a double-quoted JavaScript string literal. Bytes that are
// not valid UTF-8 become U+FFFD.
std::string EscapeJsString(std::string_view text);

// One album image: the address of its thumbnail and of its image, relative to the album's
// "Data" folder, as the pages load them.
struct AlbumDataEntry {
  std::string thumbnail;
  std::string image;
};

// The values of data.js that are not the entries.
struct AlbumDataStyle {
  std::string subTitle;
  std::string url;
};

// The whole of data.js, CRLF lines: the page variables, then one thumbnail and one image
// entry and one empty metadata line of each kind per entry, in the entries' order.
std::string FormatAlbumData(const AlbumDataStyle& style,
                            const std::vector<AlbumDataEntry>& entries);

// The web address data.js gives the album's home link.
extern const char* const kAlbumHomeUrl;

// "Autorun.inf" of an album disc: the launcher opens "Slide show\index.htm".
std::string AlbumAutorunText();
// "Autorun.inf" of a single-file disc: the launcher opens `fileName` (the file-name part of
// the prepared file), quoted. None for a name that a quote or a control character would
// split into other arguments of the launcher.
std::optional<std::string> FileAutorunText(const std::string& fileName);

// The launcher's file name at the disc root.
extern const char* const kLauncherFileName;
extern const char* const kAutorunFileName;

}  // namespace disc
