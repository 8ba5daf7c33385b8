/*
 * Builds and expands metadata templates, and copies a catalog record for a newly written file.
 * Expansion marks the brackets, cuts the text at them and handles the pieces in order: a token is
 * resolved through the manager to a group and field code, the caller's reader supplies the value,
 * and the formatted result is appended like the literal text. The functions keep no state between
 * calls.
 */
#include "browse/metadata_utility.h"

#include <algorithm>

#include "browse/metadata_manager.h"
#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/util/format_helpers.h"
#include "model/virtual_folder.h"
#include "platform/datetime.h"

namespace {

// A date or time text is cut to what the formatting buffer always held.
constexpr std::size_t kMaxDateText = 260;

std::string Limited(std::string text) {
  if (text.size() <= kMaxDateText) return text;
  // The byte at the cut is the first one dropped. If a two-byte character fills bytes 259 and 260,
  // the cut moves back to 259 and the character goes entirely.
  std::size_t cut = kMaxDateText;
  while (cut > 0 && (std::uint8_t(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
  text.resize(cut);
  return text;
}

// Builds a second string in one pass, so `to` may itself contain `from`, as "<|" does, without
// being replaced again.
void ReplaceAll(std::string& text, char from, const char* to) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (c == from)
      out += to;
    else
      out += c;
  }
  text = std::move(out);
}

// The pieces between the brackets; runs of brackets are one break.
std::vector<std::string> SplitAtBrackets(const std::string& text) {
  std::vector<std::string> pieces;
  std::string piece;
  for (char c : text) {
    if (c == '<' || c == '>') {
      // Empty pieces are never stored; the expander relies on this when it calls front() and
      // back().
      if (!piece.empty()) pieces.push_back(std::move(piece));
      // A moved-from string has unspecified content, so it is emptied before reuse.
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

// Holds references only: both format strings must outlive the style.
struct DateStyle {
  bool custom;
  const std::string& dateFormat;
  const std::string& timeFormat;
};

// The date and time of a non-zero file time, one blank between them.
std::string DateText(const FILETIME& value, const DateStyle& style) {
  SYSTEMTIME time{};
  if (!platform::FileTimeToSystemTime(&value, &time)) return {};
  const std::string date =
      Limited(style.custom ? foundation::FormatDateWithPicture(time, style.dateFormat)
                           : foundation::FormatDateTime(time, true, false));
  const std::string clock =
      Limited(style.custom ? foundation::FormatTimeWithPicture(time, style.timeFormat)
                           : foundation::FormatDateTime(time, false, true));
  // The blank is added only between two non-empty halves.
  if (!date.empty() && !clock.empty()) return date + " " + clock;
  return date + clock;
}

}  // namespace

std::string CMetadataUtility::BuildTemplateToken(const CMetadataManager& manager, int group,
                                                 int code) {
  std::string groupName, fieldName;
  manager.GetGroupName(group, groupName);
  manager.GetFieldName(group, code, fieldName);
  return "<" + groupName + ":" + fieldName + ">";
}

std::string CMetadataUtility::BuildTemplateTokens(const CMetadataManager& manager,
                                                  const std::vector<int>& groups,
                                                  const std::vector<int>& codes) {
  std::string out;
  const std::size_t count = std::min(groups.size(), codes.size());
  for (std::size_t i = 0; i < count; ++i) out += BuildTemplateToken(manager, groups[i], codes[i]);
  return out;
}

// With label "Width", value "100" and separator " " this appends "Width: 100 ". The separator also
// follows the last piece; a null one adds nothing.
void CMetadataUtility::AppendTemplatePiece(const std::string& label, const std::string& value,
                                           std::string& out, const char* separator,
                                           bool withLabel) {
  if (withLabel) {
    out += label;
    out += ':';
    if (separator) out += separator;
  }
  out += value;
  if (separator) out += separator;
}

void CMetadataUtility::ExpandMetadataTemplate(const CMetadataManager& manager, std::string tmpl,
                                              std::string& out, const FieldValueReader& read,
                                              const char* separator, bool withLabels,
                                              bool useCustomFormats, std::string dateFormat,
                                              std::string timeFormat) {
  // Marking each bracket's inner side tells a token ("|...|") from the text around a stray
  // bracket once the text is cut at the brackets.
  ReplaceAll(tmpl, '<', "<|");
  // "a<G:F>b" is now "a<|G:F|>b" and splits into "a", "|G:F|" and "b"; a stray bracket as in "a<b"
  // gives "a" and "|b".
  ReplaceAll(tmpl, '>', "|>");
  const DateStyle style{useCustomFormats, dateFormat, timeFormat};
  std::string result;
  for (std::string& piece : SplitAtBrackets(tmpl)) {
    const bool opens = piece.front() == '|';
    // The size test keeps a lone "|" from counting as both the opening and the closing mark.
    if (opens && piece.size() >= 2 && piece.back() == '|') {
      piece.pop_back();
      // The last colon divides the names: "A:B:C" means group "A:B", field "C".
      const std::size_t colon = piece.rfind(':');
      // Index 0 is the mark, so a colon at index 1 means an empty group name.
      if (colon == std::string::npos || colon <= 1) continue;
      const std::string groupName = piece.substr(1, colon - 1);
      const std::string fieldName = piece.substr(colon + 1);
      const int group = manager.FindGroupByDisplayName(groupName);
      const int code = manager.FindFieldByDisplayNames(groupName, fieldName);
      if (code < 0) continue;
      MetadataValue value;
      // Calling an empty std::function would throw, hence the test before the call.
      if (!read || !read(group, code, value)) continue;
      std::string text;
      // A value read but not set still yields its label and separators, whereas a failed read
      // leaves no trace.
      if (!value.IsSet()) {
        AppendTemplatePiece(fieldName, text, result, separator, withLabels);
      } else if (value.GetType() == kMetaDateTime) {
        FILETIME time{};
        // A zero time counts as no date and drops the whole piece, label included.
        if (!value.GetDateTime(time) || time.Value() == 0) continue;
        AppendTemplatePiece(fieldName, DateText(time, style), result, separator, withLabels);
      } else if (value.FormatExifValue(text)) {
        AppendTemplatePiece(fieldName, text, result, separator, withLabels);
      }
    } else if (opens) {
      AppendTemplatePiece({}, piece.substr(1), result, separator, false);
    } else {
      // Text before a stray '>' carries the mark at its end: "a>b" gives "a|" and "b".
      if (piece.size() >= 2 && piece.back() == '|') piece.pop_back();
      AppendTemplatePiece({}, piece, result, separator, false);
    }
  }
  // Assigned only at the end, so `out` keeps its old content until the expansion is complete.
  out = std::move(result);
}

bool CMetadataUtility::CopyCatalogRecordToNewFile(catalog::CLocalDatabase* db,
                                                  const DirEntryRefCountPtr& source,
                                                  const DirEntryRefCountPtr& target) {
  if (!db || !source || !target || source->IsExcluded() || target->IsExcluded()) return false;
  const FolderPtr folder = target->GetParentFolder();
  std::int64_t folderId = 0, folderAssetId = 0;
  if (!folder || !folder->GetFolderRecord(folderId, folderAssetId, target->GetHub(), false))
    return false;
  const std::int64_t assetId = source->GetAssetId(1);
  // Without a positive asset id there is no source record to copy.
  if (assetId <= 0) return false;
  catalog::CDBAssetRec copy;
  return catalog::DBCopyAsset(db, assetId, folderId, target->GetName().c_str(), &copy) ==
         catalog::kClientOk;
}
