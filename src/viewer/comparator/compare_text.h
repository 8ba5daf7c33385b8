#pragma once
// The comparison texts of the comparator's panes: what a pane's strip says about its item
// (name, dimensions, type, size, date and chosen metadata values, separated by tabs) and the
// rich text made from it, in which every value that differs from the value at the same place
// in another shown pane is bold. The settings record says what the text holds; one record is
// the panes', one the list's thumbnails'.
#include <string>
#include <string_view>
#include <vector>

#include "model/item_fwd.h"

class DataManager;
namespace app {
class CCompareOptions;
}  // namespace app

namespace viewer {

struct CompareTextSettings {
  std::string metadataTemplate;
  int showName = 1;
  int showSize = 1;
  int showDimensions = 1;
  int showType = 1;
  int showDate = 1;
  int includeFieldNames = 0;
  int showMetadata = 1;

  bool operator==(const CompareTextSettings&) const = default;
};

// The panes' and the thumbnails' records as the option group keeps them.
CompareTextSettings ImageTextSettingsOf(const app::CCompareOptions& options);
CompareTextSettings ThumbTextSettingsOf(const app::CCompareOptions& options);
void StoreImageTextSettings(app::CCompareOptions& options, const CompareTextSettings& settings);
void StoreThumbTextSettings(app::CCompareOptions& options, const CompareTextSettings& settings);

// A text is cut to this many characters before it is compared.
inline constexpr std::size_t kMaxCompareTextChars = 1024;

// The shell's type name as the strip shows it: the first "Picora " and then the first
// " Image" taken out ("Picora JPEG Image" reads "JPEG").
std::string CompareTypeName(std::string typeName);

// The tabbed text of an item: name, dimensions, type, size and date, each followed by a tab
// (also when empty), then the metadata part with tabs between its values; cut to
// kMaxCompareTextChars characters. The values are plain text, not yet rich text.
std::string BuildTabbedItemText(CDirEntry& item, const CompareTextSettings& settings,
                                DataManager* hub);

// The item's values of the settings' metadata template, `separator` between them; empty
// without a template or a metadata manager.
std::string ExpandItemMetadata(CDirEntry& item, const CompareTextSettings& settings,
                               DataManager* hub, const char* separator);

// The non-empty values of a tabbed text (runs of tabs count as one separator).
std::vector<std::string> SplitCompareTokens(std::string_view text);

// The marked token text of `own` against the texts of the other shown panes: every token
// with a space before and after it, a token that differs from the token at the same place
// in any other text set in bold ("\b " ... " \b0"). Every value is escaped for rich text
// (backslashes and braces), so a file name never toggles bold or breaks the text.
std::string MarkDifferences(std::string_view own, const std::vector<std::string>& others);

// The rich text of a strip: "{\rtf1 " + the marked tokens + " }".
std::string CompareRichText(std::string_view own, const std::vector<std::string>& others);

// A value written into rich text: "\", "{" and "}" escaped with a backslash.
std::string EscapeRtfValue(std::string_view value);

}  // namespace viewer
