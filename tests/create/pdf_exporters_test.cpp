// The picture document and the slide show as files: their objects in file order, the
// catalog's actions, the scripts' lines, the pages' transitions and their order, read from
// the bytes and checked by qpdf.
#include "create/pdf/pdf_exporters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "swf_fixtures.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace create;

// Three pictures told apart by their widths.
std::vector<PDFImageEntry> Pictures(int transitionTime = 2) {
  // The three arrays run in parallel, and the widths must stay distinct because the order test
  // recognises a page by the first size in its /MediaBox.
  const char* files[] = {"red_16x12.jpg", "green_12x8.jpg", "blue_8x8.jpg"};
  const int widths[] = {16, 12, 8}, heights[] = {12, 8, 8};
  std::vector<PDFImageEntry> entries;
  for (int i = 0; i < 3; ++i) {
    PDFImageEntry entry;
    entry.jpegPath = picora::test::DataPath(std::string("create/") + files[i]).string();
    entry.width = widths[i];
    entry.height = heights[i];
    entry.byteSize = static_cast<std::int32_t>(fs::file_size(entry.jpegPath));
    // Styles 3, 4, 5 and display times 4, 5, 6 go to the pictures in turn, so a /Dur value tells
    // which picture a page came from.
    entry.transitionStyle = i + 3;
    entry.transitionTime = transitionTime;
    entry.displayTime = 4 + i;
    entries.push_back(entry);
  }
  return entries;
}

// Gives the first group of each match, or the whole match when the pattern has no group, as with
// the /Trans line below. Matches come in file order, which the order tests rely on.
std::vector<std::string> All(const std::string& bytes, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), re); it != std::sregex_iterator();
       ++it)
    found.push_back(it->size() > 1 ? (*it)[1].str() : (*it)[0].str());
  return found;
}

// True only when qpdf printed its all-clear line, so a run that printed nothing counts as a
// failure.
bool QpdfClean(const fs::path& path) {
  return swf_test::CommandOutput({"/usr/bin/env", "qpdf", "--check", path.string()})
             .find("No syntax or stream encoding errors found") != std::string::npos;
}

fs::path Output() {
  // Makes a new folder at each call, so a test keeps the result in a variable instead of calling
  // again.
  return picora::test::MakeTempDir("pdf") / "out.pdf";
}

TEST(PDFSlideShow, OnePictureListsTheScriptsAfterTheCatalogAndOpensFullScreen) {
  PDFSlideShowExport show;
  show.AddEntry(Pictures()[0]);
  const fs::path path = Output();
  ASSERT_TRUE(show.Export(path.string())) << show.Error();
  const std::string bytes = swf_test::ReadBytes(path);
  // The numbers show creation order and their sequence shows file order: the scripts took 2 and 3
  // before the catalog took 4, yet are written after objects 4 and 5. The picture's content, page
  // and image follow as 6, 7 and 8.
  EXPECT_EQ(All(bytes, "(\\d+) 0 obj\r\n"),
            (std::vector<std::string>{"1", "4", "5", "2", "3", "6", "7", "8"}));
  // The catalog refers to the scripts by number: object 2 runs on opening and object 3 under /WC,
  // when the document is about to close.
  EXPECT_NE(bytes.find("/PageMode /FullScreen\r\n"
                       "/OpenAction <</Type /Action /S /JavaScript /JS 2 0 R >> \r\n"
                       "/AA <</WC <</Type /Action /S /JavaScript /JS 3 0 R>> >>\r\n"),
            std::string::npos);
  EXPECT_NE(bytes.find("/Title (Picora PDF Slide Show.)"), std::string::npos);
  // Style 3 of the first picture comes out as /Box, its transition time as /D 2 and its display
  // time as /Dur 4.
  EXPECT_EQ(All(bytes, "/Trans <<[^\r]*"),
            std::vector<std::string>{"/Trans <</Type /Trans /S /Box /D 2 /Dm /H /Di 0>>"});
  EXPECT_EQ(All(bytes, "/Dur (\\d+)"), std::vector<std::string>{"4"});
  // The opening script stores the reader's cursor setting in a global and the closing script puts
  // it back, so both must use the same name.
  EXPECT_NE(bytes.find("global.zav_sc = app.fs.cursor;\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("app.fs.cursor = global.zav_sc;\r\nendstream"), std::string::npos);
  EXPECT_TRUE(QpdfClean(path));
  // The list stays for the build to empty; the document does not.
  EXPECT_EQ(show.Images().size(), 1u);
}

// Manual paging drops /Dur but keeps the three transitions, while a transition time of 0 drops
// both even though the pictures still carry display times.
TEST(PDFSlideShow, TheOptionsShapeTheScriptAndThePages) {
  struct Row {
    const char* what;
    bool manual, loop;
    int red, green, blue;
    int transitionTime;
    const char* timer;
    // Colour parts are written as fractions of 255: 255 gives 1, 0 gives 0, and 128 / 255 =
    // 0.50196... gives 0.501961.
    const char* colour;
    const char* looping;
    std::vector<std::string> durations;
    std::size_t transitions;
  };
  const Row rows[] = {
      {"timed",
       false,
       false,
       0,
       0,
       0,
       2,
       "app.fs.useTimer = true;",
       "[\"RGB\", 0, 0, 0]",
       "app.fs.loop = false;",
       {"4", "5", "6"},
       3},
      {"manual, looping, coloured",
       true,
       true,
       255,
       0,
       128,
       2,
       "app.fs.useTimer = false;",
       "[\"RGB\", 1, 0, 0.501961]",
       "app.fs.loop = true;",
       {},
       3},
      {"no transition time",
       false,
       false,
       0,
       0,
       0,
       0,
       "app.fs.useTimer = true;",
       "[\"RGB\", 0, 0, 0]",
       "app.fs.loop = false;",
       {},
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PDFSlideShowExport show;
    show.manual = row.manual;
    show.loop = row.loop;
    show.red = row.red;
    show.green = row.green;
    show.blue = row.blue;
    for (const auto& entry : Pictures(row.transitionTime)) show.AddEntry(entry);
    const fs::path path = Output();
    ASSERT_TRUE(show.Export(path.string())) << show.Error();
    const std::string bytes = swf_test::ReadBytes(path);
    // Searched as one string, so the timer, colour and loop lines must follow each other directly
    // and end the script.
    EXPECT_NE(bytes.find(std::string(row.timer) + "\r\napp.fs.backgroundColor = " + row.colour +
                         ";\r\n" + row.looping + "\r\nendstream"),
              std::string::npos);
    EXPECT_EQ(All(bytes, "/Dur (\\d+)"), row.durations);
    EXPECT_EQ(All(bytes, "/Trans <<").size(), row.transitions);
    EXPECT_TRUE(QpdfClean(path));
  }
}

TEST(PDFSlideShow, PagesFollowTheChosenOrder) {
  // Takes the width from each page's /MediaBox: "[0 0 16 12]" gives "16".
  const auto widths = [](const std::string& bytes) {
    return All(bytes, "/MediaBox \\[0 0 (\\d+) ");
  };
  struct Row {
    std::vector<int> orders;            // SetOrder calls in turn
    std::vector<std::string> expected;  // empty: any permutation
  };
  // Order 0 keeps the pictures as added, 1 reverses them and 2 may give any arrangement.
  const Row rows[] = {
      {{0}, {"16", "12", "8"}},
      {{1}, {"8", "12", "16"}},
      {{1, 3}, {"8", "12", "16"}},  // 3 is no order: the previous one stays
      {{2}, {}},
  };
  for (const Row& row : rows) {
    PDFSlideShowExport show;
    for (const int order : row.orders) show.SetOrder(order);
    SCOPED_TRACE(show.GetOrder());
    for (const auto& entry : Pictures()) show.AddEntry(entry);
    const fs::path path = Output();
    ASSERT_TRUE(show.Export(path.string())) << show.Error();
    auto pages = widths(swf_test::ReadBytes(path));
    if (row.expected.empty()) {
      // The strings sort as text, so "8" comes after "16". This proves that no page was lost or
      // doubled, not that the order changed.
      std::sort(pages.begin(), pages.end());
      EXPECT_EQ(pages, (std::vector<std::string>{"12", "16", "8"}));
    } else {
      EXPECT_EQ(pages, row.expected);
    }
  }
}

// The pictures carry transition styles and display times here too, and none of them may reach the
// pages of a plain document.
TEST(PDFImageDocument, HasPlainPagesAndFullScreenOnlyWhenAsked) {
  for (const bool fullScreen : {false, true}) {
    SCOPED_TRACE(fullScreen);
    PDFImageExport document;
    document.fullScreen = fullScreen;
    for (const auto& entry : Pictures()) document.AddEntry(entry);
    const fs::path path = Output();
    ASSERT_TRUE(document.Export(path.string())) << document.Error();
    const std::string bytes = swf_test::ReadBytes(path);
    EXPECT_EQ(bytes.find("/PageMode /FullScreen") != std::string::npos, fullScreen);
    EXPECT_EQ(bytes.find("/OpenAction"), std::string::npos);
    EXPECT_EQ(bytes.find("/Trans"), std::string::npos);
    EXPECT_EQ(bytes.find("/Dur"), std::string::npos);
    // Info, catalog and page tree plus three objects for each of three pictures, 3 + 9 = 12, which
    // leaves no room for script objects.
    EXPECT_EQ(All(bytes, "(\\d+) 0 obj\r\n").size(), 12u);
    EXPECT_NE(bytes.find("/Title (Picora PDF Image.)"), std::string::npos);
    EXPECT_TRUE(QpdfClean(path));
  }
}

// Both exporters must refuse before they create an object or a file. The first number handed out
// afterwards shows the former, the absent path the latter.
TEST(PDFExporters, WithoutPicturesNoFileIsWritten) {
  const fs::path path = Output();
  PDFImageExport document;
  PDFSlideShowExport show;
  EXPECT_FALSE(document.Export(path.string()));
  EXPECT_FALSE(show.Export(path.string()));
  EXPECT_FALSE(fs::exists(path));
  // Nothing was numbered either.
  PDFInfo next;
  EXPECT_EQ(next.Number(), 1);
  // `next` used up number 1, so the counter is put back for later tests in the same process.
  PDFObject::ResetCounter();
}

}  // namespace
