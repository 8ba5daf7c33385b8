// The album's carried files and the launcher as they land in the staging folder: the pages
// parse as HTML without a single error, the scripts run, the pictures have the sizes the
// pages give them, nothing is ever written over, and what the scripts put into the page is
// escaped markup whatever the pictures are called.
#include "disc/wizard/album_files.h"

#include <gtest/gtest.h>

#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "disc/wizard/album_data.h"
#include "disc_fixture.h"

namespace {

namespace fs = std::filesystem;
using disc_test::RunTool;

// html5lib lives with the system's Python.
constexpr const char* kPython = "/usr/bin/python3";

// Parses the HTML on stdin (a document, or with "fragment" a body fragment) and
// prints its errors, its script elements and the frames', images' and links' attributes.
constexpr const char* kHtmlReport = R"(
import html5lib, json, sys
parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=False)
data = sys.stdin.buffer.read()
tree = parser.parseFragment(data.decode('utf-8')) if sys.argv[1:] == ['fragment'] else parser.parse(data)
out = {'errors': [str(e) for e in parser.errors], 'scripts': len(tree.findall('.//script')),
       'frames': [[f.get('name'), f.get('src')] for f in tree.iter('frame')],
       'alts': [i.get('alt') for i in tree.iter('img') if i.get('class') in ('thumb', None) and i.get('alt') not in ('', 'Home', 'Previous', 'Next', 'Play', 'Stop')],
       'srcs': [i.get('src') for i in tree.iter('img')],
       'hrefs': [a.get('href') for a in tree.iter('a')]}
print(json.dumps(out))
)";

// Puts the HTML into a temporary file and has the Python script read it as standard input. With
// `fragment` the text is parsed as the content of a body, so a missing doctype or html element is
// no error.
QJsonObject HtmlReport(const std::string& html, bool fragment = false) {
  char pattern[] = "/tmp/album_html_XXXXXX";
  // mkstemp creates the file and opens it. Only the name is needed here, so the descriptor is
  // closed and the stream below opens the file again.
  const int fd = mkstemp(pattern);
  EXPECT_GE(fd, 0);
  ::close(fd);
  std::ofstream(pattern, std::ios::binary) << html;
  int status = -1;
  // The words after the command become $0 to $3: the interpreter, the script, the mode and the
  // input file. $2 stands unquoted so that an empty mode vanishes instead of being passed as an
  // empty argument.
  const std::string out = RunTool({"sh", "-c", std::string("exec \"$0\" -c \"$1\" $2 < \"$3\""),
                                   kPython, kHtmlReport, fragment ? "fragment" : "", pattern},
                                  &status);
  fs::remove(pattern);
  // This check matters to the callers: after a failed run the report is empty, and its absent
  // "errors" would read as an empty list, just like a page without errors.
  EXPECT_EQ(status, 0);
  return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

// A file that cannot be opened reads as an empty string, with no error of its own.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Anything but an array gives an empty list, and a null element, such as the alt of an image
// without one, becomes an empty string.
std::vector<std::string> Strings(const QJsonValue& value) {
  std::vector<std::string> out;
  for (const auto& item : value.toArray()) out.push_back(item.toString().toStdString());
  return out;
}

class AlbumFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/album_files_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(AlbumFilesTest, PagesParseWithoutErrorsAndNothingIsOverwritten) {
  ASSERT_TRUE(disc::WriteAlbumPages(dir_.string()));
  const fs::path data = dir_ / "Data";
  ASSERT_EQ(disc::AlbumDataFiles().size(), 13u);
  for (const std::string& name : disc::AlbumDataFiles()) {
    // file_size throws when the file is missing, which ends the test as failed; the comparison
    // itself catches empty files.
    EXPECT_GT(fs::file_size(data / name), 0u) << name;
  }
  for (const fs::path& page : {dir_ / "index.htm", data / "thumbs.htm", data / "page.htm"}) {
    const QJsonObject report = HtmlReport(ReadFile(page));
    EXPECT_TRUE(report["errors"].toArray().isEmpty())
        << page << QJsonDocument(report).toJson().toStdString();
  }
  // Each frame is reported as a pair of name and src, in document order.
  const QJsonArray frames = HtmlReport(ReadFile(dir_ / "index.htm"))["frames"].toArray();
  ASSERT_EQ(frames.size(), 2);
  EXPECT_EQ(frames[0].toArray()[0].toString(), "Left Frame");
  EXPECT_EQ(frames[0].toArray()[1].toString(), "Data/thumbs.htm");
  EXPECT_EQ(frames[1].toArray()[0].toString(), "Right Frame");
  EXPECT_EQ(frames[1].toArray()[1].toString(), "Data/page.htm");

  for (const char* script : {"theme.js", "common.js"}) {
    int status = -1;
    // --check only parses the script; the frames test further down is what runs them.
    RunTool({"node", "--check", (data / script).string()}, &status);
    EXPECT_EQ(status, 0) << script;
  }
  struct Picture {
    const char* name;
    int width, height;
  } pictures[] = {{"masthead.jpg", 306, 60},       {"home-button.gif", 33, 31},
                  {"next-button.gif", 33, 31},     {"play-button.gif", 33, 31},
                  {"previous-button.gif", 33, 31}, {"stop-button.gif", 33, 31}};
  for (const Picture& p : pictures) {
    // An unreadable picture gives an invalid size, which equals none of those in the table.
    EXPECT_EQ(QImageReader(QString::fromStdString((data / p.name).string())).size(),
              QSize(p.width, p.height))
        << p.name;
  }

  // A second album into the same folder fails and leaves the first as it was.
  const std::string before = ReadFile(dir_ / "index.htm");
  // Different content makes a rewrite visible: the same page written again over itself would leave
  // no trace.
  std::ofstream(data / "page.htm", std::ios::binary | std::ios::trunc) << "mine";
  EXPECT_FALSE(disc::WriteAlbumPages(dir_.string()));
  EXPECT_EQ(ReadFile(dir_ / "index.htm"), before);
  EXPECT_EQ(ReadFile(data / "page.htm"), "mine");
}

TEST_F(AlbumFilesTest, LauncherIsAWindowsProgramWrittenOnce) {
  ASSERT_TRUE(disc::WriteLauncher(dir_.string()));
  const std::string exe = ReadFile(dir_ / "ShellExe.exe");
  // The DOS header is 0x40 bytes long, so past this check the offset bytes at 0x3C can be read.
  ASSERT_GT(exe.size(), 0x40u);
  EXPECT_EQ(exe.substr(0, 2), "MZ");
  // The offset of the PE header is stored low byte first: bytes 80 00 mean 0x80. The casts to
  // unsigned char keep a byte of 0x80 or more from being sign-extended where char is signed.
  const auto peOffset = std::uint32_t(static_cast<unsigned char>(exe[0x3C])) |
                        std::uint32_t(static_cast<unsigned char>(exe[0x3D])) << 8;
  ASSERT_LT(peOffset + 4, exe.size());
  // The length is given because the literal holds zero bytes; without it the string would stop
  // after "PE".
  EXPECT_EQ(exe.substr(peOffset, 4), std::string("PE\0\0", 4));
  EXPECT_FALSE(disc::WriteLauncher(dir_.string()));
  EXPECT_EQ(ReadFile(dir_ / "ShellExe.exe"), exe);

  ASSERT_TRUE(disc::WriteTextFile((dir_ / "Autorun.inf").string(), "longer first text"));
  // Unlike the launcher and the pages, a text file may be written again, and the new text replaces
  // the old.
  ASSERT_TRUE(disc::WriteTextFile((dir_ / "Autorun.inf").string(), disc::AlbumAutorunText()));
  EXPECT_EQ(ReadFile(dir_ / "Autorun.inf"), disc::AlbumAutorunText());
}

// The two frames' scripts run by node over a data.js of hostile names, with just enough of a
// page for them: what they put into each frame is parsed as HTML.
TEST_F(AlbumFilesTest, FramesShowEscapedNamesAndNoInjectedMarkup) {
  // Must come first: it creates the Data folder, and the stream that writes data.js below would
  // not create one.
  ASSERT_TRUE(disc::WriteAlbumPages(dir_.string()));
  const fs::path data = dir_ / "Data";
  const std::vector<std::string> names = {"a\"b.jpg", "</script><script>x()</script>.jpg",
                                          "R&D <b>.jpg", "it's 旅行 #1 ?.jpg", "back\\slash.jpg"};
  std::vector<disc::AlbumDataEntry> entries;
  for (const std::string& name : names) entries.push_back({"../Thumb_" + name, "../" + name});
  std::ofstream(data / "data.js", std::ios::binary)
      << disc::FormatAlbumData({"Sub <i>title</i>", disc::kAlbumHomeUrl}, entries);

  // frame() loads the three scripts into a fresh context in the order theme, data, common, and
  // returns what they assign to innerHTML. A null search calls albumThumbs; '?3,1' calls albumPage
  // for the picture with index 3. The setTimeout and location.replace stubs do nothing, so no
  // timer or page change takes place.
  const std::string runner = R"(
const vm = require('vm'), fs = require('fs'), dir = process.argv[1];
function frame(search) {
  const into = {innerHTML: ''};
  const c = {window: {location: {search: search}, setTimeout: function () {}},
             document: {title: '', body: {style: {cssText: ''}},
                        head: {appendChild: function () {}},
                        createElement: function () { return {}; }}};
  c.window.location.replace = function () {};
  vm.createContext(c);
  for (const f of ['theme.js', 'data.js', 'common.js'])
    vm.runInContext(fs.readFileSync(dir + '/' + f, 'latin1'), c);
  c.into = into;
  vm.runInContext(search === null ? 'albumThumbs(into)' : 'albumPage(into)', c);
  return into.innerHTML;
}
process.stdout.write(JSON.stringify({thumbs: frame(null), page: frame('?3,1')}));
)";
  int status = -1;
  const std::string out = RunTool({"node", "-e", runner, data.string()}, &status);
  ASSERT_EQ(status, 0) << out;
  const QJsonObject frames = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();

  const QJsonObject thumbs = HtmlReport(frames["thumbs"].toString().toStdString(), true);
  EXPECT_TRUE(thumbs["errors"].toArray().isEmpty()) << frames["thumbs"].toString().toStdString();
  // The second name holds a complete script element, which would be counted here if it reached the
  // page unescaped.
  EXPECT_EQ(thumbs["scripts"].toInt(), 0);
  std::vector<std::string> thumbAlts;
  for (const auto& e : entries) thumbAlts.push_back(e.thumbnail);
  // The parser decodes the escapes in attributes, so the alt texts must equal the raw thumbnail
  // addresses, quotes and angle brackets included.
  EXPECT_EQ(Strings(thumbs["alts"]), thumbAlts);
  // Addresses keep "#" and "?" as part of the name.
  const std::vector<std::string> srcs = Strings(thumbs["srcs"]);
  // The address is percent-encoded from its UTF-8 bytes: 旅 becomes %E6%97%85, a space %20, "#" %23
  // and "?" %3F, while the slash and the apostrophe stay.
  EXPECT_NE(
      std::find(srcs.begin(), srcs.end(), "../Thumb_it's%20%E6%97%85%E8%A1%8C%20%231%20%3F.jpg"),
      srcs.end());

  const QJsonObject page = HtmlReport(frames["page"].toString().toStdString(), true);
  EXPECT_TRUE(page["errors"].toArray().isEmpty()) << frames["page"].toString().toStdString();
  EXPECT_EQ(page["scripts"].toInt(), 0);
  // Indexes count from 0, so 3 is the name with the apostrophe, the Chinese and the "#".
  EXPECT_EQ(Strings(page["alts"]), std::vector<std::string>{"../" + names[3]});
  // Index 3 of five pictures has a neighbour on both sides, so the first two links lead to 2 and
  // 4. The last two stay on 3 and differ only in the second number.
  EXPECT_EQ(Strings(page["hrefs"]), (std::vector<std::string>{"page.htm?2,0", "page.htm?4,0",
                                                              "page.htm?3,1", "page.htm?3,0"}));
}

}  // namespace
