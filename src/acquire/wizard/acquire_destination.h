#pragma once
// Where acquired pictures go: a location (a folder the user chose, the recent ones
// remembered) and a subfolder in it (today's date, or a name typed before), checked and made
// before the copy starts. The recent lists live beside the acquire options as lists of
// names, each ending in a zero, closed by one more zero.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace acquire {

inline constexpr const char* kRecentSubfoldersValue = "AcquireNewFolder";
inline constexpr const char* kRecentLocationsValue = "AcquireWithinFolder";
inline constexpr std::size_t kMaxRecentLocations = 8;

inline constexpr unsigned kStringBadSubfolderName = 619;
inline constexpr unsigned kStringLocationNotWritable = 622;
inline constexpr unsigned kStringNotEnoughSpace = 623;
// What a run needs beyond its pictures' bytes.
inline constexpr std::uint64_t kSpareBytes = 50000;

// Today's date as "yyyy-MM-dd", the default subfolder.
std::string DateSubfolderName(std::time_t now);

// A subfolder name holds none of \ / : * ? " < > | nor a control character.
bool IsValidSubfolderName(const std::string& name);

std::vector<std::string> ReadRecentList(HKEY root, const std::string& keyPath, const char* value);
// Nothing is written when the key cannot be opened.
void WriteRecentList(HKEY root, const std::string& keyPath, const char* value,
                     const std::vector<std::string>& names);

// The subfolder choices offered: today's date first, then the remembered names except one
// equal to it.
std::vector<std::string> SubfolderChoices(const std::string& today,
                                          const std::vector<std::string>& remembered);
// What is remembered: the name used, then every offered choice after the first that differs.
std::vector<std::string> SubfoldersToRemember(const std::string& used,
                                              const std::vector<std::string>& offered);

// Adds a location (at the top or at the end) unless it is there; at most eight are kept, the
// eighth giving way. Answers the index of the location in the list.
int AddLocation(std::vector<std::string>& locations, const std::string& path, bool atTop);
// What is remembered: the chosen location first, then the others in list order.
std::vector<std::string> LocationsToRemember(const std::vector<std::string>& locations, int chosen);

// Whether a file can be made in `folder` (one is made and removed again).
bool IsWritableFolder(const std::string& folder);

struct TargetRequest {
  std::string location;
  std::string subfolder;  // may be empty: the location itself
  // In a card synchronisation keeping the card's names, a run never mixes into an earlier
  // run's folder: "name-1", "name-2", ... is taken instead.
  bool numberExisting = false;
};

// The folder the run writes into, made when missing; 0, or the message that tells why not
// (the subfolder name, or a location that cannot be written or a folder that cannot be made).
// `created` is set when this call made the folder.
unsigned MakeTargetFolder(const TargetRequest& request, std::string& target, bool& created);

// Whether the folder's file system has room for `bytes` and the spare beyond them.
bool HasRoomFor(const std::string& folder, std::uint64_t bytes);

}  // namespace acquire
