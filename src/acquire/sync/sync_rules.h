#pragma once
// What a memory card's synchronisation keeps in the catalog: its rules, one fixed 864-byte
// record in the card's sync-device record (little-endian 32-bit numbers, then three texts
// each ending inside its field). The layout is what earlier runs stored, so it never moves.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace acquire {

inline constexpr std::size_t kSyncRulesSize = 864;
inline constexpr std::size_t kSyncTemplateBytes = 256;
inline constexpr std::size_t kSyncFolderBytes = 256;
inline constexpr std::size_t kSyncSubfolderBytes = 300;

enum SyncCopyChoice : std::int32_t { kCopyNewAutomatically = 0, kAskWhichToCopy = 1 };
enum SyncNamingChoice : std::int32_t {
  kNamingAsk = 0,
  kKeepNamesInSubfolder = 1,
  kNamingCustom = 2
};
enum SyncStorageChoice : std::int32_t { kStorageAsk = 0, kRemoveAfterCopy = 1, kStorageCustom = 2 };
enum SyncRemovalOption : std::int32_t {
  kDoNotRemove = 0,
  kAskWhichToRemove = 1,
  kRemoveAll = 2,
  kRemoveAutomatically = 3,
};
enum SyncAutomaticMode : std::int32_t {
  kKeepFreePercentage = 0,
  kRoomForImages = 1,
  kOlderThan = 2
};
enum SyncAgeUnit : std::int32_t { kDays = 0, kWeeks = 1, kMonths = 2, kYears = 3 };
enum SyncSubfolderChoice : std::int32_t { kTodaysDate = 0, kNoSubfolder = 1, kNamedSubfolder = 2 };

struct SyncRules {
  std::int32_t rename = 0;  // 1: copies are named by the template
  std::int32_t rotate = 1;  // 1: copies are turned upright by their orientation
  std::int32_t keywordsPrompt = 0;
  std::int32_t copyChoice = kCopyNewAutomatically;
  std::int32_t namingChoice = kKeepNamesInSubfolder;
  std::int32_t storageChoice = kRemoveAfterCopy;
  std::int32_t removalOption = kRemoveAll;
  std::int32_t automaticMode = kKeepFreePercentage;
  std::int32_t ageUnit = kWeeks;
  std::int32_t subfolderChoice = kTodaysDate;
  std::int32_t freePercentage = 80;
  std::int32_t roomForImages = 100;
  std::int32_t age = 1;
  std::string nameTemplate;
  std::string destinationFolder;
  std::string subfolderName;

  // The rules of a card seen for the first time: copies go to `picturesFolder`.
  static SyncRules NewCard(const std::string& picturesFolder);

  // The stored record; a text longer than its field is cut (never inside a character) so
  // that its terminator fits.
  std::string ToBlob() const;
  // None unless `blob` is exactly one record whose three texts each end inside their field.
  static std::optional<SyncRules> FromBlob(std::string_view blob);

  friend bool operator==(const SyncRules&, const SyncRules&) = default;
};

}  // namespace acquire
