#pragma once
// "kespa.data": the pictures the screen saver shows, with the header and footer text of each
// already worked out. All integers are 32-bit little-endian, texts UTF-8 without terminators:
//
//   version (100)
//   then, up to the end of the file, entries of
//     P, H, F       the byte lengths of the three texts
//     path          P bytes: the picture's full path
//     header        H bytes: the header text, metadata tags expanded (empty when off)
//     footer        F bytes: the footer text, likewise
//
// The screen-saver dialog writes it; the dialog reads the paths back to offer them again, and
// the slide-show player, run as the screen saver, plays it.
#include <cstdint>
#include <string>
#include <vector>

namespace create {

inline constexpr std::uint32_t kKespaDataVersion = 100;
inline constexpr const char* kKespaDataName = "kespa.data";
// More than any list of pictures a user gathers by hand; a larger file is not read.
inline constexpr std::uint64_t kKespaDataLimit = 64ull << 20;

struct KespaEntry {
  std::string path;
  std::string header;
  std::string footer;
  bool operator==(const KespaEntry&) const = default;
};

// The file in the program's data folder ($XDG_DATA_HOME/picora).
std::string KespaDataPath();

// The file's bytes for the entries.
std::string EncodeKespaData(const std::vector<KespaEntry>& entries);
// The entries of the bytes: false when the version is not 100 (nothing read). An entry whose
// texts run past the end ends the reading; the entries before it stay.
bool DecodeKespaData(const std::string& bytes, std::vector<KespaEntry>& entries);
// The file at `path` read and decoded, at most `limit` bytes of it; false when it cannot be
// opened, is larger than the limit or has another version.
bool ReadKespaData(const std::string& path, std::vector<KespaEntry>& entries,
                   std::uint64_t limit = kKespaDataLimit);
// Written under a temporary name in the file's folder (made when missing) and renamed over
// the old file once complete: 0, or the errno of the failure, with the old file as it was.
int WriteKespaData(const std::string& path, const std::vector<KespaEntry>& entries);

}  // namespace create
