/*
 * Turns a picture's properties and metadata into a line of tab-separated values, and marks in RTF
 * where such lines differ. BuildTabbedItemText makes the line, and MarkDifferences splits lines
 * again and compares them position by position, so the tab is the contract between the two. The
 * settings that choose the values are copied to and from the application's options through tables
 * of member pointers, which lets the image and thumbnail records share one pair of routines.
 */
#include "viewer/comparator/compare_text.h"

#include "app/settings/viewer_options.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "catalog/storage/db_datetime.h"
#include "foundation/util/format_helpers.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "platform/utf8.h"
#include "resources/strings.h"

namespace viewer {

namespace {

// Values are read from the catalog, else from the file.
constexpr int kReadMode = 0;
constexpr UINT kBytesString = 664;

// Removes only the first occurrence, wherever it stands, and leaves the text alone if there is
// none.
void EraseFirst(std::string& text, std::string_view what) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.erase(at, what.size());
}

// A size that can't be read gives an empty string, not a zero, so no false value gets into the
// comparison.
std::string SizeText(CDirEntry& item) {
  double size = 0;
  if (!item.GetFileSize(size, kReadMode)) return {};
  return foundation::FormatNumber64(static_cast<std::int64_t>(size)) + " " +
         resources::LoadString(kBytesString);
}

std::string DateText(CDirEntry& item) {
  catalog::DBDateTime modified;
  if (!item.GetModifiedTime(modified, kReadMode) || modified.IsEmpty()) return {};
  // As the time stands in the record: no conversion to the local zone.
  return foundation::FormatDateTime(modified.ToSystemTime(), true, true);
}

}  // namespace

// Gives an empty string when there is no metadata manager or the template is empty. The hub is
// used only after that test, for the custom date and time formats. The callback reads one field at
// a time from the item, which it holds by reference, so it must not be kept beyond this call.
std::string ExpandItemMetadata(CDirEntry& item, const CompareTextSettings& settings,
                               DataManager* hub, const char* separator) {
  const CMetadataManager* manager = MetadataManagerOf(hub);
  if (!manager || settings.metadataTemplate.empty()) return {};
  std::string date, time;
  hub->GetCustomDateFormat(date);
  hub->GetCustomTimeFormat(time);
  const auto read = [&item](int group, int code, MetadataValue& value) {
    return item.GetFieldValue(group, code, value, kReadMode);
  };
  std::string out;
  CMetadataUtility::ExpandMetadataTemplate(*manager, settings.metadataTemplate, out, read,
                                           separator, settings.includeFieldNames != 0,
                                           hub->IsCustomDateFormatSelected(), date, time);
  return out;
}

namespace {

std::string MetadataPart(CDirEntry& item, const CompareTextSettings& settings, DataManager* hub) {
  // The tab is the character SplitCompareTokens cuts at, so separated metadata values are compared
  // one by one.
  return ExpandItemMetadata(item, settings, hub, "\t");
}

}  // namespace

namespace {

using app::CCompareOptions;

// Where one record stands in the option group: its template and its flags, in the order of
// kFlags.
struct TextFields {
  std::string CCompareOptions::*metadataTemplate;
  int CCompareOptions::*flags[7];
};

// Index i here and index i in a TextFields table must mean the same switch: 2 joins showDimensions
// with imageShowDims or thumbShowDims. A new switch needs the same position in all three tables
// and a larger array size. A slot left empty would be a null member pointer, and copying through
// it is undefined.
constexpr int CompareTextSettings::*kFlags[7] = {
    &CompareTextSettings::showName,       &CompareTextSettings::showSize,
    &CompareTextSettings::showDimensions, &CompareTextSettings::showType,
    &CompareTextSettings::showDate,       &CompareTextSettings::includeFieldNames,
    &CompareTextSettings::showMetadata};

constexpr TextFields kImageFields{
    &CCompareOptions::imageMetaDataFields,
    {&CCompareOptions::imageShowFileName, &CCompareOptions::imageShowFileSize,
     &CCompareOptions::imageShowDims, &CCompareOptions::imageShowType,
     &CCompareOptions::imageShowDate, &CCompareOptions::imageFieldNames,
     &CCompareOptions::imageShowMetaData}};

constexpr TextFields kThumbFields{
    &CCompareOptions::thumbMetaDataFields,
    {&CCompareOptions::thumbShowFileName, &CCompareOptions::thumbShowFileSize,
     &CCompareOptions::thumbShowDims, &CCompareOptions::thumbShowType,
     &CCompareOptions::thumbShowDate, &CCompareOptions::thumbFieldNames,
     &CCompareOptions::thumbShowMetaData}};

CompareTextSettings SettingsAt(const CCompareOptions& o, const TextFields& fields) {
  CompareTextSettings s;
  s.metadataTemplate = o.*fields.metadataTemplate;
  for (std::size_t i = 0; i < std::size(kFlags); ++i) s.*kFlags[i] = o.*fields.flags[i];
  return s;
}

// Writes only the fields named in the table, so storing the image record leaves the thumbnail
// record as it was, and the other way round.
void StoreAt(CCompareOptions& o, const TextFields& fields, const CompareTextSettings& s) {
  o.*fields.metadataTemplate = s.metadataTemplate;
  for (std::size_t i = 0; i < std::size(kFlags); ++i) o.*fields.flags[i] = s.*kFlags[i];
}

}  // namespace

CompareTextSettings ImageTextSettingsOf(const CCompareOptions& o) {
  return SettingsAt(o, kImageFields);
}

CompareTextSettings ThumbTextSettingsOf(const CCompareOptions& o) {
  return SettingsAt(o, kThumbFields);
}

void StoreImageTextSettings(CCompareOptions& o, const CompareTextSettings& s) {
  StoreAt(o, kImageFields, s);
}

void StoreThumbTextSettings(CCompareOptions& o, const CompareTextSettings& s) {
  StoreAt(o, kThumbFields, s);
}

// Shortens the type name by fixed pieces of text, so "JPEG Image" becomes "JPEG"; names without
// them come back unchanged.
std::string CompareTypeName(std::string typeName) {
  EraseFirst(typeName, "Picora ");
  EraseFirst(typeName, " Image");
  return typeName;
}

std::string BuildTabbedItemText(CDirEntry& item, const CompareTextSettings& settings,
                                DataManager* hub) {
  std::string dimensions;
  if (settings.showDimensions) item.GetDimensionsText(dimensions, kReadMode);
  const std::string values[] = {
      settings.showName ? item.GetDisplayName() : std::string(),
      dimensions,
      settings.showType ? CompareTypeName(item.GetTypeName()) : std::string(),
      settings.showSize ? SizeText(item) : std::string(),
      settings.showDate ? DateText(item) : std::string(),
  };
  std::string text;
  // Each of the five values gets its tab even when it is empty. With only the name switched on,
  // the line is the name followed by five tabs.
  for (const std::string& value : values) text += value + '\t';
  if (settings.showMetadata) text += MetadataPart(item, settings, hub);
  // The limit applies to the finished line, so an overlong text loses its end first, which is the
  // metadata if that is shown.
  return std::string(platform::utf8::Left(text, kMaxCompareTextChars));
}

// Empty values yield no token: "a.jpg", two tabs and "JPEG" give two tokens, not three. The last
// token needs no tab after it, because a failed search is brought down to the text's length, and
// the next start then lies past the end and stops the loop.
std::vector<std::string> SplitCompareTokens(std::string_view text) {
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\t', at), text.size());
    if (end > at) tokens.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return tokens;
}

// Backslash and braces are RTF syntax, so a file name such as "a{1}.jpg" would break the
// document's groups without the added backslash. Other bytes pass through unchanged.
std::string EscapeRtfValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (const char c : value) {
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += c;
  }
  return out;
}

// A value is marked as soon as one other line has a different token at the same position.
// Positions beyond the end of another line are not compared with it, so with no other lines
// nothing is marked. For own values "a.jpg" and "10" against "a.jpg" and "12", only "10" turns
// bold.
std::string MarkDifferences(std::string_view own, const std::vector<std::string>& others) {
  const std::vector<std::string> mine = SplitCompareTokens(own);
  std::vector<int> marks(mine.size(), 0);
  for (const std::string& other : others) {
    const std::vector<std::string> theirs = SplitCompareTokens(other);
    const std::size_t common = std::min(mine.size(), theirs.size());
    for (std::size_t k = 0; k < common; ++k)
      if (mine[k] != theirs[k]) ++marks[k];
  }
  std::string out;
  for (std::size_t k = 0; k < mine.size(); ++k) {
    // Escaping comes after the comparison and before the bold codes are added, so those codes stay
    // working RTF.
    const std::string value = EscapeRtfValue(mine[k]);
    out += ' ';
    out += marks[k] ? "\\b " + value + " \\b0" : value;
    out += ' ';
  }
  return out;
}

// The space after the header word ends it, so the first value can't be read as part of it.
std::string CompareRichText(std::string_view own, const std::vector<std::string>& others) {
  return "{\\rtf1 " + MarkDifferences(own, others) + " }";
}

}  // namespace viewer
