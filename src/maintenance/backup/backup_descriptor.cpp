/*
 * Turns a backup record into key::value text and back. Writing goes from DescriptorText, which
 * fixes the order of the lines, into a temporary file that takes the descriptor's name by a
 * rename. Reading goes from a size-checked file through ParseDescriptorText to
 * ParseDescriptorLine, which puts one value at a time into the caller's record. Both directions
 * must agree on the key names, so a key changed in DescriptorText has to change in
 * ParseDescriptorLine as well.
 */
#include "maintenance/backup/backup_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <string_view>

#include "maintenance/backup/backup_set.h"
#include "maintenance/maintenance_utilities.h"
#include "platform/file_copy.h"
#include "platform/folders.h"

namespace maintenance {
namespace {

// The value goes out unescaped. The parser splits at the first "::", so a key must not contain
// one, while a value may.
void Line(std::string& text, const char* key, const std::string& value) {
  text += key;
  text += "::";
  text += value;
  text += '\n';
}

// ParseDescriptorLine compares with "TRUE" exactly, so these spellings belong to the file format.
std::string Bool(bool on) {
  return on ? "TRUE" : "FALSE";
}

// A decimal number as the C library's conversions read it: white space, a sign, the digits
// up to the first other character; none gives 0. A value beyond the type's range stops at its
// limit.
std::int64_t ReadNumber(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r'))) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Unsigned, because the size of the lowest negative number, 9223372036854775808, is one more
  // than a signed 64-bit value can hold.
  std::uint64_t value = 0;
  bool overflow = false;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    const unsigned digit = unsigned(text[at] - '0');
    // Tested before the multiplication, so value stays at or below 2^63. With 922337203685477580
    // read so far, a next digit 8 still passes and a 9 sets overflow; the remaining digits are
    // then only stepped over.
    if (value > (std::uint64_t(INT64_MAX) + 1 - digit) / 10) overflow = true;
    if (!overflow) value = value * 10 + digit;
  }
  if (overflow) return negative ? INT64_MIN : INT64_MAX;
  // INT64_MIN cannot be reached by negating a positive 64-bit number, so a size beyond INT64_MAX
  // returns it directly.
  if (negative) return value > std::uint64_t(INT64_MAX) ? INT64_MIN : -std::int64_t(value);
  return value > std::uint64_t(INT64_MAX) ? INT64_MAX : std::int64_t(value);
}

std::int32_t ReadNumber32(std::string_view text) {
  const std::int64_t v = ReadNumber(text);
  // Clamped, not cut: 5000000000 gives 2147483647, where a plain cast would keep the low 32 bits,
  // 705032704.
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : std::int32_t(v);
}

// The date: one 64-bit number, written unsigned.
std::uint64_t ReadDate(std::string_view text) {
  return std::uint64_t(ReadNumber(text));
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  // One call may take fewer bytes than asked or be interrupted by a signal, so the loop goes on
  // from where the last write stopped. A result of 0 counts as a failure, or the loop could spin
  // forever.
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= std::size_t(n);
  }
  return true;
}

}  // namespace

DescriptorFolders CurrentDescriptorFolders() {
  DescriptorFolders f;
  GetDesktopDisplayName(f.desktop);
  GetMyDocumentsDisplayName(f.myDocuments);
  GetSpecialFolderPath(f.myPictures, CSIDL_MYPICTURES);
  GetSpecialFolderPath(f.myVideo, CSIDL_MYVIDEO);
  GetSpecialFolderPath(f.myMusic, CSIDL_MYMUSIC);
  return f;
}

std::string DescriptorText(const CDBBackupRec& set, const DescriptorFolders& folders) {
  std::string text;
  Line(text, "Name", set.setName);
  Line(text, "Date", std::to_string(set.unitDate.Value()));
  Line(text, "RootID", std::to_string(set.setId));
  Line(text, "UnitID", std::to_string(set.unitId));
  Line(text, "SpanID", std::to_string(set.span));
  Line(text, "RootFolderID", std::to_string(set.rootFolderId));
  Line(text, "RootFlags", std::to_string(set.setType));
  Line(text, "RootFolder", set.setFolder);
  Line(text, "BackupPath", set.location);
  Line(text, "Default", Bool(IsDefault(set)));
  Line(text, "SerialNumber", std::to_string(set.serial));
  Line(text, "Desktop", folders.desktop);
  Line(text, "My Documents", folders.myDocuments);
  if (!folders.myPictures.empty()) Line(text, "My Pictures", folders.myPictures);
  if (!folders.myVideo.empty()) Line(text, "My Video", folders.myVideo);
  if (!folders.myMusic.empty()) Line(text, "My Music", folders.myMusic);
  Line(text, "Label", set.label);
  Line(text, "Update No", std::to_string(UpdateNumber(set)));
  Line(text, "Master", Bool(IsMaster(set)));
  return text;
}

int WriteDescriptorFile(const std::string& folder, const CDBBackupRec& set,
                        const DescriptorFolders& folders) {
  std::string bytes = DescriptorText(set, folders);
  // The closing NUL is where ParseDescriptorText stops reading.
  bytes.push_back('\0');
  const std::string target = (folder.ends_with('/') ? folder : folder + "/") + kDescriptorName;
  // Written beside its place and renamed over it once whole: a link planted at the name is
  // replaced, never followed, and a failed write leaves no half descriptor.
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return 0;
  // The data is forced to the disk before the rename; otherwise a crash could leave the final name
  // on a file whose content never arrived.
  bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // close stands first in the expression so that it runs even when the write has failed.
  ok = ::close(fd) == 0 && ok;
  // mkstemp creates the file readable by its owner alone; a descriptor is to be readable by other
  // users too.
  ok = ok && ::chmod(temporary.c_str(), 0644) == 0;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok ? 1 : 0;
}

int ParseDescriptorLine(const std::string& line, CDBBackupRec& rec) {
  // Only the first "::" separates: "BackupPath::/mnt/a::b" gives the key "BackupPath" and the
  // value "/mnt/a::b".
  const std::size_t colons = line.find("::");
  if (colons == std::string::npos) return 0;
  const std::string key = line.substr(0, colons);
  const std::string value = line.substr(colons + 2);
  if (key == "Name") {
    rec.setName = value;
  } else if (key == "Date") {
    rec.unitDate = DBDateTime::FromValue(ReadDate(value));
  } else if (key == "RootID") {
    rec.setId = ReadNumber(value);
  } else if (key == "UnitID") {
    rec.unitId = ReadNumber(value);
  } else if (key == "SpanID") {
    rec.span = ReadNumber(value);
  } else if (key == "RootFolderID") {
    rec.rootFolderId = ReadNumber(value);
  } else if (key == "RootFlags") {
    rec.setType = ReadNumber32(value);
  } else if (key == "UnitFlags") {
    // DescriptorText does not write this key. It is accepted as a numeric form of the master flag,
    // and a "Master" line further down overrides it.
    SetMaster(rec, ReadNumber32(value) != 0);
  } else if (key == "RootFolder") {
    rec.setFolder = value;
  } else if (key == "BackupPath") {
    rec.location = value;
  } else if (key == "Label") {
    rec.label = value;
  } else if (key == "Default") {
    SetDefault(rec, value == "TRUE");
  } else if (key == "SerialNumber") {
    rec.serial = ReadNumber32(value);
  } else if (key == "Desktop") {
    SetSpecialFolderText(rec, SpecialFolder::kDesktop, value);
  } else if (key == "My Documents") {
    SetSpecialFolderText(rec, SpecialFolder::kMyDocuments, value);
  } else if (key == "My Pictures") {
    SetSpecialFolderText(rec, SpecialFolder::kMyPictures, value);
  } else if (key == "My Video") {
    SetSpecialFolderText(rec, SpecialFolder::kMyVideo, value);
  } else if (key == "My Music") {
    SetSpecialFolderText(rec, SpecialFolder::kMyMusic, value);
  } else if (key == "Update No") {
    SetUpdateNumber(rec, ReadNumber32(value));
  } else if (key == "Master") {
    SetMaster(rec, value == "TRUE");
  }
  return 1;
}

int ParseDescriptorText(const std::string& bytes, CDBBackupRec& rec) {
  // Without a NUL, find returns npos, the largest size there is, and the minimum falls back to the
  // whole text.
  const std::string_view text(bytes.data(), std::min(bytes.size(), bytes.find('\0')));
  bool anyLine = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Empty lines are passed over and do not count as lines, so a text of nothing but line ends
    // gives 0.
    if (end > start) {
      anyLine = true;
      if (!ParseDescriptorLine(std::string(text.substr(start, end - start)), rec)) return 0;
    }
    start = end + 1;
  }
  return anyLine ? 1 : 0;
}

int ReadDescriptorFile(const std::string& path, CDBBackupRec& rec) {
  // O_NONBLOCK keeps the open from hanging when the path names a pipe without a writer; the file
  // type is checked just below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return 0;
  struct stat st {};
  // Asked of the open file, not of the path, so the file examined is the one that is read.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 ||
      std::uint64_t(st.st_size) > kMaxDescriptorBytes) {
    ::close(fd);
    return 0;
  }
  std::string bytes(std::size_t(st.st_size), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  // Fewer bytes may have come than the size promised, for example when the file was shortened
  // meanwhile; the unread rest must not be parsed.
  bytes.resize(got);
  return ParseDescriptorText(bytes, rec);
}

}  // namespace maintenance
