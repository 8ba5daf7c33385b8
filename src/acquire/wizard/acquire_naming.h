#pragma once
// The names acquired pictures are written under: a name template ("<group:field>" tokens for
// the item's metadata, runs of "#" for the sequence number) expanded into a file name that
// never leaves its folder, and the rule for a name already taken at the destination (numbered,
// skipped or replaced, the user's answer kept for the rest of the run).
#include <functional>
#include <string>

#include "browse/metadata_utility.h"
#include "model/dir_entry.h"

class CMetadataManager;

namespace acquire {

inline constexpr unsigned kStringNameUnavailable = 692;
// The longest name an expansion gives, in bytes: room is left for an extension and for a
// " (N)" of a clash within the 255 bytes a file name may have.
inline constexpr std::size_t kMaxAcquireStemBytes = 230;

// The default template: the token of the date taken followed by "_####".
std::string DefaultAcquireNameTemplate(const CMetadataManager& manager);

// What the template gives once its tokens are replaced: every character a file name must not
// hold (\ / : * ? " < > | and control characters) becomes "-", per character, so a value in
// any script stays whole; every run of "#" becomes `sequence`, zero-padded to the run's length
// and never cut. Leading dots are dropped (no hidden or relative names). When nothing but
// replaced characters, dots and spaces is left, the name is `fallback`.
std::string FinishAcquireName(const std::string& expanded, int sequence,
                              const std::string& fallback);

// The whole expansion with a field reader of one's own (what the wizard's sample and the
// tests use).
std::string ExpandAcquireName(const CMetadataManager& manager, const std::string& tmpl,
                              const CMetadataUtility::FieldValueReader& read, bool customDate,
                              const std::string& dateFormat, const std::string& timeFormat,
                              int sequence, const std::string& fallback);

// The template expanded for `item` through its hub's metadata manager and date formats:
// 1; 0 without an item (the text is then the "unavailable" text).
int ExpandAcquireNameTemplate(const std::string& tmpl, std::string& out,
                              const DirEntryRefCountPtr& item, int sequence,
                              const std::string& fallback);

// The answers of the duplicate-name question; kAskDuplicate until it was asked.
enum DuplicateChoice : int {
  kAskDuplicate = -1,
  kUniqueName = 0,
  kSkipReceived = 1,
  kReplaceExisting = 2,
};
// Asks the user once; answers the choice, or kAskDuplicate when the question was cancelled.
using DuplicateQuestion = std::function<int()>;

// When `path` is taken: asks when `choice` is still kAskDuplicate (the answer is kept in
// `choice` for the run), then numbers the path, sets `skip`, or removes the existing file
// (read-only or not; a folder is never removed). True to go on; false when the question was
// cancelled (`cancel` set), the existing file could not be removed or no free number was left.
bool ResolveDuplicateFileName(int& choice, std::string& path, const DuplicateQuestion& ask,
                              bool& cancel, bool& skip);

}  // namespace acquire
