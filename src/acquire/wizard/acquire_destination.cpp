/*
 * Prepares the folder that acquired pictures are copied into and keeps the recent names offered
 * for it. The list functions work in pairs around a form: stored names are read and turned into
 * choices, then put in a new order and written back. MakeTargetFolder checks the name and the
 * location before it makes anything; HasRoomFor is asked separately, about a folder that is
 * already there.
 */
#include "acquire/wizard/acquire_destination.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/registry/reg_key.h"

namespace acquire {
namespace {

// Numbered folders tried before a free one is given up on.
constexpr int kMostNumberedFolders = 10000;

// lstat does not follow links, so a link whose target is gone still counts as a taken name.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (name.empty()) return folder;
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

std::string DateSubfolderName(std::time_t now) {
  std::tm local{};
  if (!::localtime_r(&now, &local)) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) return {};
  return text;
}

// An empty name passes, since it stands for the location itself. Bytes from 0x80 up pass too, so
// UTF-8 names work; as a signed char they would be negative and fall below 0x20.
bool IsValidSubfolderName(const std::string& name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) return false;
  }
  // "." and ".." would name the location or its parent.
  return name != "." && name != "..";
}

std::vector<std::string> ReadRecentList(HKEY root, const std::string& keyPath, const char* value) {
  foundation::RegKey key;
  std::vector<std::string> names;
  if (key.OpenRead(root, keyPath.c_str()) != ERROR_SUCCESS) return names;
  foundation::Table<std::string> table;
  if (key.GetStringList(value, table) != ERROR_SUCCESS) return names;
  for (int i = 0; i < table.GetCount(); ++i) names.push_back(*table.GetAt(i));
  return names;
}

void WriteRecentList(HKEY root, const std::string& keyPath, const char* value,
                     const std::vector<std::string>& names) {
  foundation::RegKey key;
  if (key.CreateWrite(root, keyPath.c_str()) != ERROR_SUCCESS) return;
  // {"A", "B"} becomes A 0 B 0 0, five bytes. A name is cut at a zero inside it, which would
  // otherwise split it in two.
  std::string block;
  for (const std::string& name : names) {
    block += name.substr(0, name.find('\0'));
    block += '\0';
  }
  block += '\0';
  key.SetBinary(value, reinterpret_cast<const BYTE*>(block.data()), DWORD(block.size()));
}

std::vector<std::string> SubfolderChoices(const std::string& today,
                                          const std::vector<std::string>& remembered) {
  std::vector<std::string> choices{today};
  for (const std::string& name : remembered)
    if (name != today) choices.push_back(name);
  return choices;
}

std::vector<std::string> SubfoldersToRemember(const std::string& used,
                                              const std::vector<std::string>& offered) {
  std::vector<std::string> names{used};
  // Entry 0 is the day's date, worked out afresh each time. Offered {today, Trip, Home} with Home
  // used gives {Home, Trip}.
  for (std::size_t i = 1; i < offered.size(); ++i)
    if (offered[i] != used) names.push_back(offered[i]);
  return names;
}

int AddLocation(std::vector<std::string>& locations, const std::string& path, bool atTop) {
  const auto found = std::find(locations.begin(), locations.end(), path);
  // A path already listed keeps its place, even with atTop set.
  if (found != locations.end()) return int(found - locations.begin());
  if (locations.size() >= kMaxRecentLocations) locations.erase(locations.begin() + 7);
  if (atTop) {
    locations.insert(locations.begin(), path);
    return 0;
  }
  locations.push_back(path);
  return int(locations.size()) - 1;
}

std::vector<std::string> LocationsToRemember(const std::vector<std::string>& locations,
                                             int chosen) {
  std::vector<std::string> kept;
  // An index out of range, such as -1, leaves the order as it was; {A, B, C} with 2 chosen gives
  // {C, A, B}.
  if (chosen >= 0 && chosen < int(locations.size())) kept.push_back(locations[chosen]);
  for (int i = 0; i < int(locations.size()); ++i)
    if (i != chosen) kept.push_back(locations[i]);
  return kept;
}

bool IsWritableFolder(const std::string& folder) {
  std::string probe = Join(folder, "ZavXXXXXX");
  // mkstemp writes the name it chose over the X's in probe, so the unlink below removes that very
  // file.
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

unsigned MakeTargetFolder(const TargetRequest& request, std::string& target, bool& created) {
  created = false;
  if (!IsValidSubfolderName(request.subfolder)) return kStringBadSubfolderName;
  if (!IsWritableFolder(request.location)) return kStringLocationNotWritable;
  target = Join(request.location, request.subfolder);
  if (request.numberExisting && !request.subfolder.empty()) {
    const std::string base = target;
    // With "Trip" and "Trip-1" present this ends at "Trip-2". The number goes on base, not on
    // target, or suffixes would pile up as "Trip-1-2".
    for (int n = 1; Exists(target); ++n) {
      if (n > kMostNumberedFolders) return kStringLocationNotWritable;
      target = base + "-" + std::to_string(n);
    }
  }
  struct stat info {};
  // An existing folder is used as it is and created stays false; anything else by that name is
  // refused.
  if (::stat(target.c_str(), &info) == 0)
    return S_ISDIR(info.st_mode) ? 0 : kStringLocationNotWritable;
  if (::mkdir(target.c_str(), 0777) != 0) return kStringLocationNotWritable;
  created = true;
  return 0;
}

bool HasRoomFor(const std::string& folder, std::uint64_t bytes) {
  struct statvfs space {};
  if (::statvfs(folder.c_str(), &space) != 0) return false;
  const std::uint64_t available = std::uint64_t(space.f_bavail) * space.f_frsize;
  return available >= bytes + kSpareBytes;
}

}  // namespace acquire
