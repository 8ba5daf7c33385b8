// The album's data file and the autorun files: data.js run by node gives back exactly the
// names it was written from, whatever quotes, markup, backslashes, line breaks or Chinese they
// hold, and keeps its fixed layout; Autorun.inf holds the launcher's line and nothing more.
#include "disc/wizard/album_data.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disc_fixture.h"

namespace {

namespace fs = std::filesystem;
using disc::AlbumDataEntry;
using disc::AlbumDataStyle;
using disc::EscapeJsString;
using disc::FormatAlbumData;

// Each test gets its own temporary folder, which holds the data.js that RunInNode writes and is
// removed with everything in it after the test.
class AlbumDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array and not a string literal, because mkdtemp puts the folder's real name over
    // the X's in place.
    char pattern[] = "/tmp/album_data_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Taken over only once mkdtemp has succeeded; after a failure dir_ stays empty and TearDown
    // finds nothing to remove.
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // What node makes of `script`: the album's variables as JSON.
  QJsonObject RunInNode(const std::string& script) {
    const fs::path data = dir_ / "data.js";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before node opens it.
    std::ofstream(data, std::ios::binary) << script;
    // The script's top-level variables become properties of the context object c, from where they
    // are copied into JSON. Reading as latin1 turns each byte into one character, so raw UTF-8 in
    // the script would come back garbled instead of being quietly decoded. Of the two metadata
    // arrays only the lengths are reported.
    const std::string reader =
        "const vm = require('vm'); const fs = require('fs');"
        "const c = {}; vm.runInNewContext(fs.readFileSync(process.argv[1], 'latin1'), c);"
        "process.stdout.write(JSON.stringify({subTitle: c.subTitle, URL: c.URL, rows: c.rows,"
        " columns: c.columns, title: c.title, thumbDB: c.thumbDB, imageDB: c.imageDB,"
        " thumbMeta: c.thumbMetadataDB.length, imageMeta: c.imageMetadataDB.length,"
        " thumbFontColor: c.thumbFontColor}));";
    int status = -1;
    const std::string out = disc_test::RunTool({"node", "-e", reader, data.string()}, &status);
    // ASSERT_EQ cannot be used in a function that returns a value. After a failed run the output
    // is normally no JSON, so the caller gets an empty object and its comparisons of names fail
    // too.
    EXPECT_EQ(status, 0) << script;
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
  }

  fs::path dir_;
};

// Keeps the array's order; an element that is not a string becomes an empty one and so shows up as
// a difference.
std::vector<std::string> Strings(const QJsonArray& array) {
  std::vector<std::string> out;
  for (const auto& value : array) out.push_back(value.toString().toStdString());
  return out;
}

// Covers the whole round trip: names go through FormatAlbumData, node evaluates the result, and
// the arrays must equal the vectors collected while the entries were built.
TEST_F(AlbumDataTest, NodeReadsBackThirtyHostileNamesExactly) {
  const std::vector<std::string> pieces = {"say \"cheese\"",
                                           "it's",
                                           "a<b",
                                           "R&D",
                                           "C:\\dir\\",
                                           "旅行照片",
                                           "</script><script>x()",
                                           "two\nlines",
                                           "tab\there",
                                           "\xF0\x9F\x93\xB7 camera"};
  std::vector<AlbumDataEntry> entries;
  std::vector<std::string> thumbs, images;
  for (int i = 0; i < 30; ++i) {
    // The ten pieces are used three times each, and the number keeps the names distinct: i = 13
    // takes pieces[3] and gives "R&D 13.jpg". A swapped or lost entry therefore cannot go
    // unnoticed.
    const std::string name = pieces[i % pieces.size()] + " " + std::to_string(i) + ".jpg";
    entries.push_back({"../Thumb_" + name, "../../Data/Trip/" + name});
    thumbs.push_back(entries.back().thumbnail);
    images.push_back(entries.back().image);
  }
  // The subtitle holds Chinese too, so the check for plain ASCII below covers the style's text as
  // well as the names.
  const AlbumDataStyle style{"Picora產生的投影片", disc::kAlbumHomeUrl};
  const std::string script = FormatAlbumData(style, entries);

  // Plain ASCII, so the page's encoding cannot change what the names read as, and no
  // markup that could end the script block it is loaded into.
  for (const char c : script) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_EQ(script.find('<'), std::string::npos);

  const QJsonObject album = RunInNode(script);
  EXPECT_EQ(Strings(album["thumbDB"].toArray()), thumbs);
  EXPECT_EQ(Strings(album["imageDB"].toArray()), images);
  EXPECT_EQ(album["subTitle"].toString().toStdString(), style.subTitle);
  EXPECT_EQ(album["URL"].toString().toStdString(), disc::kAlbumHomeUrl);
  // The counts are written as quoted strings. QJsonValue::toString gives an empty string for a
  // number, so a bare 30 in the script would fail here.
  EXPECT_EQ(album["rows"].toString(), "30");
  EXPECT_EQ(album["columns"].toString(), "1");
  EXPECT_EQ(album["title"].toString(), "");
  // Each entry has six metadata fields, so 30 entries make arrays of 180 elements.
  EXPECT_EQ(album["thumbMeta"].toInt(), 30 * 6);
  EXPECT_EQ(album["imageMeta"].toInt(), 30 * 6);
  EXPECT_EQ(album["thumbFontColor"].toString(), "color: #FFFFFF");
}

TEST_F(AlbumDataTest, FixedLayoutWithNoneAndOneEntry) {
  // The lines that do not depend on the entries, compared byte for byte: CRLF ends, and a
  // semicolon on just the thumbFontColor line and the last three.
  const std::string head =
      "var title = \"\"\r\n"
      "var subTitle = \"S\"\r\n"
      "var URL = \"U\"\r\n"
      "var BGCOLOR = \"#000000\"\r\n"
      "var TEXT = \"#FFFFFF\"\r\n"
      "var LINK = \"#000000\"\r\n"
      "var VLINK = \"#141414\"\r\n"
      "var ALINK = \"#141414\"\r\n"
      "var pageFontFamily = \"font-family: Arial;\"\r\n"
      "var pageFontSize = \"font-size: medium;\"\r\n"
      "var thumbFontFamily = \"font-family: Arial;\"\r\n"
      "var thumbFontSize = \"font-size: medium;\"\r\n"
      "var thumbFontColor = \"color: #FFFFFF\";\r\n"
      "var imageFontFamily = \"font-family: Arial;\"\r\n"
      "var imageFontSize = \"font-size: medium;\"\r\n"
      "var imageFontColor = \"color: #FFFFFF\";\r\n";
  const AlbumDataStyle style{"S", "U"};
  // With no entries the arrays are still written, opened and closed with nothing between. The
  // blank line follows thumbDB alone.
  EXPECT_EQ(FormatAlbumData(style, {}), head +
                                            "var rows = \"0\"\r\nvar columns = \"1\"\r\n"
                                            "var thumbDB = new Array(\r\n)\r\n\r\n"
                                            "var imageDB = new Array(\r\n)\r\n"
                                            "var thumbMetadataDB = new Array(\r\n)\r\n"
                                            "var imageMetadataDB = new Array(\r\n)\r\n");
  // Elements are parted by a comma and CRLF, with no comma after the last. Two entries give two
  // lines of six empty strings in each metadata array.
  EXPECT_EQ(FormatAlbumData(style, {{"../Thumb_a.jpg", "../../Data/a.jpg"},
                                    {"../../Data/Trip/b.jpg", "../b_01.jpg"}}),
            head +
                "var rows = \"2\"\r\nvar columns = \"1\"\r\n"
                "var thumbDB = new Array(\r\n\"../Thumb_a.jpg\",\r\n\"../../Data/Trip/b.jpg\"\r\n)"
                "\r\n\r\n"
                "var imageDB = new Array(\r\n\"../../Data/a.jpg\",\r\n\"../b_01.jpg\"\r\n)\r\n"
                "var thumbMetadataDB = new Array(\r\n\"\",\"\",\"\",\"\",\"\",\"\",\r\n"
                "\"\",\"\",\"\",\"\",\"\",\"\"\r\n)\r\n"
                "var imageMetadataDB = new Array(\r\n\"\",\"\",\"\",\"\",\"\",\"\",\r\n"
                "\"\",\"\",\"\",\"\",\"\",\"\"\r\n)\r\n");
}

TEST(AlbumDataEscape, EveryUnsafeCharacterBecomesAnEscape) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain name.jpg", "plain name.jpg"},
      {"\"'\\", "\\\"\\'\\\\"},
      {"</script>", "\\u003C/script\\u003E"},
      {"a&b", "a\\u0026b"},
      {"\r\n\t\x01\x7F", "\\r\\n\\t\\u0001\\u007F"},
      {"旅", "\\u65C5"},
      {"\xF0\x9F\x93\xB7", "\\uD83D\\uDCF7"},
      {"\xE2\x80\xA8", "\\u2028"},           // a line separator ends a literal in old engines
      {"bad\xFF\xC3", "bad\\uFFFD\\uFFFD"},  // broken UTF-8 cannot smuggle bytes through
      {"\xC0\xBC", "\\uFFFD\\uFFFD"},        // an overlong "<" stays harmless
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeJsString(c.in), c.out) << c.in;
}

TEST(AutorunText, LauncherLineWithoutFinalLineEnd) {
  EXPECT_EQ(disc::AlbumAutorunText(), "[autorun]\r\nOPEN=ShellExe.exe \"Slide show\\index.htm\"");
  // value_or turns a missing result into the text "none", so the comparison fails with a readable
  // message instead of an exception.
  EXPECT_EQ(disc::FileAutorunText("Slide Show.exe").value_or("none"),
            "[autorun]\r\nOPEN=ShellExe.exe \"Slide Show.exe\"");
  // A name that would split the launcher's arguments or its line gets no autorun file.
  for (const std::string bad : {"", "a\" evil.exe", "a\r\nOPEN=x.exe", "tab\t.exe"}) {
    // Refused are the empty name, a double quote, a line break and a tab; the space in "Slide
    // Show.exe" above is accepted, since the name stands in quotes.
    EXPECT_FALSE(disc::FileAutorunText(bad).has_value()) << bad;
  }
}

}  // namespace
