#pragma once
// How the Batch Rename tool turns a template into a file's new name: '#' runs are the
// counter (digits, or letters A..Z in base 26), '*' the old name without its extension, '\'
// takes the next character literally, "<group:field>" tokens the item's metadata. Then the
// optional search and replace and the change of letter case. The same expansion feeds the
// wizard's preview and the run, so both show and do the same.
#include <cstddef>
#include <optional>
#include <string>

#include "model/item_fwd.h"

namespace batch {

// Letter case options, in the order of the wizard's case list.
enum RenameCase : int {
  kCaseUnchanged = 0,
  kCaseNameLower = 1,
  kCaseExtensionLower = 2,
  kCaseAllLower = 3,
  kCaseNameUpper = 4,
  kCaseExtensionUpper = 5,
  kCaseAllUpper = 6,
};

// The longest template the template box takes, in characters.
inline constexpr int kMaxTemplateChars = 260;

struct RenameExpansion {
  std::string templateText;
  long long counter = 0;  // start number + the file's position in the selection
  int nameCase = kCaseUnchanged;
  bool useNumbers = true;  // false: letters
  bool useSearchAndReplace = false;
  std::string searchFor;
  std::string replaceWith;
  bool caseSensitive = false;
};

// The new name of the file named `oldName` (its name part, with extension); `item` gives
// the metadata tokens their values (none without an item).
std::string ExpandTemplate(const std::string& oldName, const RenameExpansion& settings,
                           const DirEntryRefCountPtr& item);

struct DerivedTemplate {
  std::string templateText;
  long long startNumber = 0;
};
// A template proposed from a file name: its last run of digits before the extension becomes
// the counter ("IMG_0042.jpg": "IMG_####", 42); a name without digits gets "###".
DerivedTemplate DeriveTemplate(const std::string& fileName);

// The counter in letters, padded on the left with 'A' to `width`; as many letters as the
// number needs when that is more.
std::string FormatCounterLetters(int width, long long number);
// The number letters stand for; nothing for a run longer than kMaxCounterLetters or one whose
// value leaves the range of the number.
inline constexpr std::size_t kMaxCounterLetters = 13;  // 26^13 still fits a long long
std::optional<long long> ParseCounterLetters(const std::string& letters);

// Every occurrence of `search` replaced, letters compared without case.
std::string ReplaceNoCase(const std::string& text, const std::string& search,
                          const std::string& replace);
std::string ApplyNameCase(const std::string& name, int nameCase);

// True when exactly one name has an extension, or both have one and they differ (without
// case) while at least one is not empty.
bool ExtensionChanged(const std::string& oldName, const std::string& newName);

// A character the tool keeps out of names so that they stay portable to every file system:
// \ / : * ? " < > | and control characters.
bool IsRefusedNameChar(unsigned char c);
bool HasRefusedNameChar(const std::string& name);

}  // namespace batch
