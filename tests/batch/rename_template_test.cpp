// The rename template as the Batch Rename wizard expands it: counters with their width in
// digits and letters, the old name and its extension, escapes, search and replace with and
// without case, the seven letter cases, the templates proposed from a name, and a run of
// '#' far longer than any name.
#include "batch/rename_template.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using batch::RenameExpansion;

// Drives the rename template functions through tables of literal names, with no files or windows
// involved. Each row of the first test is copied into a RenameExpansion, expanded against the
// row's old name and compared with the full new name. The second test turns a name into a template
// and start number, then feeds one proposal back through the expansion to get the same name again.
// The last one pairs the letter formatter with its parser and checks when a new name counts as a
// change of extension. The tests share no state, so rows can be added or reordered freely.
struct ExpandCase {
  const char* name;
  const char* oldName;
  // Owns its text because some rows build it with std::string(300, '#'); a pointer into that
  // temporary would dangle once the table is initialised.
  std::string templateText;
  // The number for this very file, not a start value to which an index is added.
  long long counter;
  int nameCase;
  // Letters count in base 26 with A as zero. 27 is 1*26 + 1, so "BB"; 700 is 1*676 + 0*26 + 24, so
  // "BAY", one letter more than its run of two. 26 gives "BA", not "AA" as in spreadsheet columns.
  bool letters;
  const char* search;
  const char* replace;
  bool caseSensitive;
  std::string expected;
};

TEST(RenameTemplate, ExpandsEveryKindOfToken) {
  // A template without a dot of its own keeps the old extension; a dot written in the template
  // replaces it, even with nothing after it. Dots that arrive through '*' do not count: "a.b.c"
  // with "*_x" gives "a.b_x.c". An escaped '*' is literal, and as a file name may not hold it, it
  // ends as a dash.
  const ExpandCase cases[] = {
      {"counter at its width", "IMG_0042.jpg", "IMG_####", 42, 0, false, "", "", false,
       "IMG_0042.jpg"},
      {"the next file counts on", "IMG_0042.jpg", "IMG_####", 43, 0, false, "", "", false,
       "IMG_0043.jpg"},
      {"a number wider than its run", "a.jpg", "Trip_##", 1234, 0, false, "", "", false,
       "Trip_1234.jpg"},
      {"letters at their width", "x.jpg", "##", 27, 0, true, "", "", false, "BB.jpg"},
      {"letter zero", "x.jpg", "##", 0, 0, true, "", "", false, "AA.jpg"},
      {"letters wider than the run", "x.jpg", "##", 700, 0, true, "", "", false, "BAY.jpg"},
      {"letters roll over", "x.jpg", "#", 26, 0, true, "", "", false, "BA.jpg"},
      {"the old name alone", "photo.jpg", "*", 0, 0, false, "", "", false, "photo.jpg"},
      {"the old name keeps inner dots", "a.b.c", "*_x", 0, 0, false, "", "", false, "a.b_x.c"},
      {"a trailing dot drops the extension", "photo.jpg", "abc.", 0, 0, false, "", "", false,
       "abc"},
      {"a new extension", "photo.jpg", "*.png", 0, 0, false, "", "", false, "photo.png"},
      {"escapes are literal", "photo.jpg", "\\#*", 0, 0, false, "", "", false, "#photo.jpg"},
      {"a trailing escape stands for nothing", "p.jpg", "a\\", 0, 0, false, "", "", false, "a.jpg"},
      {"an escaped wide character", "p.jpg", "\\照片", 0, 0, false, "", "", false, "照片.jpg"},
      {"separators and wildcards become dashes", "p.jpg", "a/b:c\\*", 0, 0, false, "", "", false,
       "a-b-c-.jpg"},
      {"no extension to keep", "README", "doc_#", 3, 0, false, "", "", false, "doc_3"},
      {"search without case", "IMG_1.jpg", "*", 0, 0, false, "img", "pic", false, "pic_1.jpg"},
      {"search with case misses", "IMG_1.jpg", "*", 0, 0, false, "img", "pic", true, "IMG_1.jpg"},
      {"search with case hits", "IMG_1.jpg", "*", 0, 0, false, "IMG", "pic", true, "pic_1.jpg"},
      {"search reaches the extension", "a.JPEG", "*", 0, 0, false, "jpeg", "jpg", false, "a.jpg"},
      {"search in wide text without case", "Ä_1.jpg", "*", 0, 0, false, "ä", "ae", false,
       "ae_1.jpg"},
      {"name lower", "Photo.JPG", "*", 0, batch::kCaseNameLower, false, "", "", false, "photo.JPG"},
      {"extension lower", "Photo.JPG", "*", 0, batch::kCaseExtensionLower, false, "", "", false,
       "Photo.jpg"},
      {"all lower", "Photo.JPG", "*", 0, batch::kCaseAllLower, false, "", "", false, "photo.jpg"},
      {"name upper", "Photo.jpg", "*", 0, batch::kCaseNameUpper, false, "", "", false, "PHOTO.jpg"},
      {"extension upper", "Photo.jpg", "*", 0, batch::kCaseExtensionUpper, false, "", "", false,
       "Photo.JPG"},
      {"all upper", "Photo.jpg", "*", 0, batch::kCaseAllUpper, false, "", "", false, "PHOTO.JPG"},
      {"upper without an extension", "readme", "*", 0, batch::kCaseNameUpper, false, "", "", false,
       "README"},
      {"wide letters change case", "straße_é.jpg", "*", 0, batch::kCaseAllUpper, false, "", "",
       false, "STRASSE_É.JPG"},
      // 300 letters: far past any fixed buffer; the counter 5 is the last letter.
      {"a run of 300 letters", "p.jpg", std::string(300, '#'), 5, 0, true, "", "", false,
       std::string(299, 'A') + "F.jpg"},
      {"a run of 300 digits", "p.jpg", std::string(300, '#'), 5, 0, false, "", "", false,
       std::string(299, '0') + "5.jpg"},
  };
  for (const ExpandCase& c : cases) {
    SCOPED_TRACE(c.name);
    RenameExpansion e;
    e.templateText = c.templateText;
    e.counter = c.counter;
    e.nameCase = c.nameCase;
    e.useNumbers = !c.letters;
    // An empty search text in a row means that the replacement step is switched off, not that it
    // searches for nothing.
    e.useSearchAndReplace = *c.search != '\0';
    e.searchFor = c.search;
    e.replaceWith = c.replace;
    e.caseSensitive = c.caseSensitive;
    EXPECT_EQ(batch::ExpandTemplate(c.oldName, e, {}), c.expected);
  }
}

// The last run of digits before the extension becomes the counter: "2024-05-01 trip" keeps 2024
// and 05 and counts from 1. A name without digits gets "###" appended and starts at 0. A run of 23
// nines keeps its 23 places, but the start number stops at 999999999.
TEST(RenameTemplate, ProposesATemplateFromAName) {
  const struct {
    const char* name;
    const char* templateText;
    long long start;
  } cases[] = {
      {"IMG_0042.jpg", "IMG_####", 42},
      {"holiday.jpg", "holiday###", 0},
      {"2024-05-01 trip.jpg", "2024-05-## trip", 1},
      {"a1b22", "a1b##", 22},
      {"v2.tar.gz", "v#.tar", 2},
      {"99999999999999999999999.jpg", "#######################", 999999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const batch::DerivedTemplate d = batch::DeriveTemplate(c.name);
    EXPECT_EQ(d.templateText, c.templateText);
    EXPECT_EQ(d.startNumber, c.start);
  }
  // The proposal gives the file its own name back.
  RenameExpansion e;
  // Only the template and counter are set here, so the result also rests on the defaults of
  // RenameExpansion: digits, no change of case, no search.
  const batch::DerivedTemplate d = batch::DeriveTemplate("IMG_0042.jpg");
  e.templateText = d.templateText;
  e.counter = d.startNumber;
  EXPECT_EQ(batch::ExpandTemplate("IMG_0042.jpg", e, {}), "IMG_0042.jpg");
}

TEST(RenameTemplate, LetterCountersReadBackAndExtensionChangesAreSeen) {
  // The values sit at the steps in length: 25 is the last single letter, 26 the first pair, 700
  // takes three letters and 123456 four. Width 1 makes the text grow, width 6 pads it with A,
  // which is zero and so does not alter the value read back.
  for (const long long n : {0LL, 1LL, 25LL, 26LL, 700LL, 123456LL}) {
    EXPECT_EQ(batch::ParseCounterLetters(batch::FormatCounterLetters(1, n)), n) << n;
    EXPECT_EQ(batch::ParseCounterLetters(batch::FormatCounterLetters(6, n)), n) << n;
  }
  // A negative counter is shown as zero at the full width.
  EXPECT_EQ(batch::FormatCounterLetters(3, -4), "AAA");
  // Runs past what a number holds are refused, whatever their letters; other characters count
  // by the same formula but never take the value out of range unnoticed.
  const struct {
    std::string letters;
    // Empty optional means refused, which differs from the 0 of an empty text. Fourteen 'A' would
    // be worth 0 and are still refused, so length alone decides there. Thirteen '\xFF' must be
    // read as unsigned: 190 each gives about 1.9e19, past a long long, while a signed reading of
    // -66 each would fit and slip through.
    std::optional<long long> value;
  } bounds[] = {
      {std::string(13, 'Z'), 2481152873203736575LL},  // 26^13 - 1
      {std::string(14, 'A'), std::nullopt},
      {std::string(40, 'Z'), std::nullopt},
      {std::string(13, 'z'), 5657028550904519391LL},  // 57 for each, still in range
      {std::string(13, '\xFF'), std::nullopt},
      {"z", 'z' - 'A'},
      {"0", '0' - 'A'},
      {"", 0},
  };
  for (const auto& b : bounds)
    EXPECT_EQ(batch::ParseCounterLetters(b.letters), b.value) << b.letters;

  // Extensions are compared without case, and a name ending in a dot counts as having none: "a."
  // to "b." is no change, "a." to "b.x" is one.
  const struct {
    const char* oldName;
    const char* newName;
    bool changed;
  } cases[] = {{"a.jpg", "b.png", true}, {"a.jpg", "b.JPG", false}, {"a", "a.jpg", true},
               {"a.jpg", "a", true},     {"a", "b", false},         {"a.", "b.", false},
               {"a.", "b.x", true}};
  for (const auto& c : cases)
    EXPECT_EQ(batch::ExtensionChanged(c.oldName, c.newName), c.changed)
        << c.oldName << " -> " << c.newName;
}

}  // namespace
