// The task pane's states file: every lexical rule and error of the format as a table of small
// files, the whole file refused on any error, files larger than the reader's window and larger
// than its limit, the program's own file with its 41 states, the canonical writing, and a
// check against xmllint that every well-formed file we accept is XML.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "panes/taskpane/picora_states.h"
#include "panes/taskpane/state_manager.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using taskpane::ParseStatesFile;
using taskpane::xmlCommand;
using taskpane::xmlState;
using taskpane::xmlStateCollection;

// Writes the bytes unchanged into a file in a temporary directory and returns its path. The stream
// is a temporary that closes at the end of its statement, so the content is on disk before a
// caller opens the path. Binary mode matters for the tests that count bytes or use zero bytes and
// values above 127.
fs::path WriteFixture(const std::string& bytes, const std::string& name = "states.xml") {
  const fs::path path = picora::test::MakeTempDir("states") / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Asks the xmllint program for a verdict through the shell and discards its output; exit status 0
// means well-formed. Where xmllint is not installed the shell's own failure status also gives
// false, so the tests that call this fail instead of being skipped.
bool XmlLintAccepts(const fs::path& path) {
  // The path stands between single quotes, so blanks in it do no harm, but a path with a single
  // quote in it would end the argument early.
  const std::string command = "xmllint --noout '" + path.string() + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// A state with its commands, as "Name: A+ B- C+" (+ shown, - hidden), one per state.
std::vector<std::string> Describe(const xmlStateCollection& root) {
  std::vector<std::string> out;
  for (const auto& child : root.GetChildren()) {
    // The cast is to a reference, so a child of another type throws std::bad_cast and fails the
    // test instead of being passed over.
    const auto& state = dynamic_cast<const xmlState&>(*child);
    // A missing name shows as "?", which differs from the expected lines of the tests. A state
    // without commands ends at its colon, as in "a:".
    std::string line = state.Name.value_or("?") + ":";
    for (const auto& c : state.GetChildren()) {
      const auto& command = dynamic_cast<const xmlCommand&>(*c);
      // An absent Visible reads as hidden here. Visible='no' on EDIT_SEARCH adds " EDIT_SEARCH-",
      // and Visible='yes' adds " EDIT_SEARCH+".
      line += " " + command.Name.value_or("?") + (command.Visible.value_or(false) ? "+" : "-");
    }
    out.push_back(line);
  }
  return out;
}

// The content goes in as it stands, without escaping, so that a test can place broken markup
// inside a valid root.
std::string Root(const std::string& content) {
  return "<StateCollection Version=\"1\">" + content + "</StateCollection>";
}

// Name and commands are pasted in unescaped, and the name stands in double quotes. A test that
// needs a double quote in the name, a Dialog attribute or a damaged tag writes the element out
// itself.
std::string State(const std::string& name, const std::string& commands) {
  return "<PicoraState Name=\"" + name + "\"><Commands>" + commands + "</Commands></PicoraState>";
}

// One small file with its expected outcome. The error text decides which other fields count: with
// an error given, states and wellFormedXml are not looked at, so refused rows leave them at their
// defaults.
struct Case {
  const char* name;
  std::string text;
  std::string error;                     // empty: accepted
  std::vector<std::string> states = {};  // when accepted
  bool wellFormedXml = true;             // when accepted: xmllint must agree
};

// The texts are compared exactly, down to the line break that ends "Char expected" and "String
// expected". The rows also fix which error wins where several would fit: a command with neither
// attribute reports Name, and a state that repeats Name reports that before the bad truth value
// further on.
TEST(StatesFile, EveryLexicalRuleAndErrorText) {
  const std::string search = "<Command Name=\"EDIT_SEARCH\" Visible=\"1\"/>";
  const Case cases[] = {
      {"minimal", Root(State("SearchPane", search)), "", {"SearchPane: EDIT_SEARCH+"}},
      {"empty root form", "<StateCollection Version=\"7.0\"/>", "", {}},
      {"root of comments only",
       "<?xml version=\"1.0\"?><!-- a --><StateCollection Version=\"1\"><!-- b "
       "--></StateCollection>",
       "",
       {}},
      {"declaration with nested brackets", "<!DOCTYPE s [ <!ENTITY e \"x\"> ]>" + Root(""), "", {}},
      {"text after the root is ignored", Root("") + " <<< not xml", "", {}, false},
      {"blank before = in Version", "<StateCollection Version =\"1\"/>",
       "Mandatory attribute missing: Version in xmlStateCollection"},
      {"blank after = in Name", Root("<PicoraState Name= \"SearchPane\"><Commands/></PicoraState>"),
       "Quote expected"},
      {"comments between attributes",
       Root("<PicoraState Name=\"SearchPane\"<!-- c -->Dialog=\"d\"><Commands>"
            "<Command Visible='no'<!-- x -->Name='EDIT_SEARCH'/></Commands></PicoraState>"),
       "",
       {"SearchPane: EDIT_SEARCH-"},
       false},
      {"no blank between attributes",
       Root(State("SearchPane", "<Command Name=\"EDIT_SEARCH\"Visible=\"yes\"/>")),
       "",
       {"SearchPane: EDIT_SEARCH+"},
       false},
      {"bytes of 128 and above are blanks",
       "<StateCollection\xA0Version=\"1\"\xFF>\x80" + State("SearchPane", search) +
           "\xC2\xA0</StateCollection>",
       "",
       {"SearchPane: EDIT_SEARCH+"},
       false},
      {"values byte for byte",
       Root(State(" SearchPane", "<Command Name=\"A&amp;B\" Visible=\"TRUE\"/>")),
       "",
       {" SearchPane: A&amp;B+"}},
      {"single quotes, the other quote inside",
       Root("<PicoraState Name='Search\"Pane'><Commands/></PicoraState>"),
       "",
       {"Search\"Pane:"}},
      {"truth words",
       Root(State("S",
                  "<Command Name='a' Visible='Y'/><Command Name='b' Visible='YE'/>"
                  "<Command Name='c' Visible='YES'/><Command Name='d' Visible='On'/>"
                  "<Command Name='e' Visible='off'/><Command Name='f' Visible='N'/>"
                  "<Command Name='g' Visible='False'/><Command Name='h' Visible='0'/>")),
       "",
       {"S: a+ b+ c+ d+ e- f- g- h-"}},
      {"\"Yes\" refused", Root(State("S", "<Command Name='a' Visible='Yes'/>")),
       "Boolean value expected"},
      {"empty truth value", Root(State("S", "<Command Name='a' Visible=''/>")),
       "Boolean value expected"},
      {"missing Version", "<StateCollection></StateCollection>",
       "Mandatory attribute missing: Version in xmlStateCollection"},
      {"Version twice", "<StateCollection Version=\"1\" Version=\"2\"/>",
       "Duplicate attribute: Version"},
      {"another root attribute", "<StateCollection Version=\"1\" Other=\"x\"/>",
       "Char expected: >\n"},
      {"Version not a number", "<StateCollection Version=\"abc\"/>", "Char expected: \"\n"},
      {"Version a bare sign", "<StateCollection Version=\"-\"/>", "Number expected"},
      {"Version forms", "<StateCollection Version='-2.5e3'/>", "", {}},
      {"state Name twice", Root("<PicoraState Name='a' Name='b'><Commands/></PicoraState>"),
       "Duplicate attribute: Name"},
      {"state Dialog twice",
       Root("<PicoraState Dialog='a' Name='x' Dialog='b'><Commands/></PicoraState>"),
       "Duplicate attribute: Dialog"},
      {"state without Name", Root("<PicoraState Dialog='a'><Commands/></PicoraState>"),
       "Mandatory attribute missing: Name in xmlState"},
      {"state in the empty form", Root("<PicoraState Name='SearchPane'/>"), "Char expected: >\n"},
      {"state without Commands", Root("<PicoraState Name='SearchPane'></PicoraState>"),
       "String expected: <Commands\n"},
      {"Commands with a longer name", Root("<PicoraState Name='S'><CommandsX/></PicoraState>"),
       "White space expected after TAG"},
      {"root with a longer name", "<StateCollectionX Version='1'/>",
       "White space expected after TAG"},
      {"empty Commands, both forms",
       Root("<PicoraState Name='a'><Commands/></PicoraState>"
            "<PicoraState Name='b'><Commands></Commands></PicoraState>"),
       "",
       {"a:", "b:"}},
      {"command Name twice", Root(State("S", "<Command Name='a' Name='b' Visible='1'/>")),
       "Duplicate attribute: Name"},
      {"command Visible twice", Root(State("S", "<Command Visible='1' Name='a' Visible='1'/>")),
       "Duplicate attribute: Visible"},
      {"command without Name, then without Visible: Name first", Root(State("S", "<Command/>")),
       "Mandatory attribute missing: Name in xmlCommand"},
      {"command without Visible", Root(State("S", "<Command Name='a'/>")),
       "Mandatory attribute missing: Visible in xmlCommand"},
      {"command with an end tag",
       Root(State("S", "<Command Name='a' Visible='1'> </Command>")),
       "",
       {"S: a+"}},
      {"an element below a command",
       Root(State("S", "<Command Name='a' Visible='1'><X/></Command>")),
       "String expected: </Command>\n"},
      {"an element in a state", Root("<PicoraState Name='S'><Other/><Commands/></PicoraState>"),
       "String expected: <Commands\n"},
      {"comment never closed", "<StateCollection Version='1'><!-- never closed",
       "Unexpected end of file"},
      {"value never closed", "<StateCollection Version='1'><PicoraState Name='Sea",
       "Unexpected end of file"},
      {"declaration never closed", "<!DOCTYPE x [ <!ENTITY e 'x'", "Unexpected end of file"},
      {"root never closed", "<StateCollection Version='1'>" + State("S", ""),
       "String expected: </StateCollection>\n"},
      {"several errors: the first counts",
       Root("<PicoraState Name='a' Name='b'><Commands><Command Visible='Yes'/>"),
       "Duplicate attribute: Name"},
      {"empty file", "", "String expected: <StateCollection\n"},
  };
  // The rows are independent: each has its own file and its own error string, so one failing row
  // does not disturb the next, and SCOPED_TRACE puts the row's name into the failure message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = WriteFixture(c.text);
    std::string error;
    const auto root = ParseStatesFile(path.string(), &error);
    // Checked for accepted files too, where the error must stay empty.
    EXPECT_EQ(error, c.error);
    // Result and error must agree: a null root comes with a text, a root with none. A parser that
    // reported an error and still handed back a partial tree would fail here.
    EXPECT_EQ(root != nullptr, c.error.empty());
    if (!root) continue;
    EXPECT_EQ(Describe(*root), c.states);
    // The format is looser than XML. Text after the root, comments inside a tag, attributes
    // without a blank between them and raw bytes from 128 up are accepted though they are not
    // well-formed, so those rows turn the check off. For them nothing is asked of xmllint, not
    // even that it refuses.
    if (c.wellFormedXml) {
      EXPECT_TRUE(XmlLintAccepts(path)) << "xmllint refuses what we accept";
    }
  }
}

TEST(StatesFile, VersionIsReadAndWrittenInItsCanonicalForm) {
  // Input text, the number it must give, and the text written back. The written form has at least
  // one decimal, no plus sign and no exponent: "-2.5e3" is read as -2500 and written "-2500.0",
  // "1E2" becomes "100.0".
  const struct {
    const char* text;
    double value;
    const char* written;
  } rows[] = {{"1", 1, "1.0"},
              {"7.0", 7, "7.0"},
              {"2.5", 2.5, "2.5"},
              {"-2.5e3", -2500, "-2500.0"},
              {"+0.125", 0.125, "0.125"},
              {"1E2", 100, "100.0"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const auto root = ParseStatesFile(
        WriteFixture(std::string("<StateCollection Version='") + row.text + "'/>").string());
    // A fatal check, because the lines after it dereference the root.
    ASSERT_TRUE(root);
    // Compares with a tolerance of a few units in the last place, while the written text below
    // must match to the character.
    EXPECT_DOUBLE_EQ(root->Version, row.value);
    EXPECT_EQ(taskpane::FormatVersion(root->Version), row.written);
  }
}

TEST(StatesFile, ElementsWriteTheCanonicalForm) {
  // The input differs from the canonical form on purpose: Dialog before Name, Visible before Name,
  // lower-case truth words, a command with an end tag and an empty Commands in its short form.
  // Input that was already canonical could not show that writing normalises it.
  const auto root = ParseStatesFile(
      WriteFixture("<StateCollection Version='2.5'><PicoraState Dialog='d' Name='S'><Commands>"
                   "<Command Visible='no' Name='A'/><Command Name='B' Visible='on'></Command>"
                   "</Commands></PicoraState><PicoraState Name='T'><Commands/></PicoraState>"
                   "</StateCollection>")
          .string());
  ASSERT_TRUE(root);
  foundation::xmlBStringBuffer out;
  root->Write(out);
  // Writing puts Name first, turns truth words into TRUE and FALSE, shortens each command to the
  // empty form and opens an empty Commands into two tags. A state without Dialog gets no Dialog
  // attribute, and no line break follows the root's end tag. The text is taken as a
  // zero-terminated string.
  EXPECT_EQ(std::string(out.GetData()),
            "<StateCollection Version=\"2.5\">\n"
            "<PicoraState Name=\"S\" Dialog=\"d\">\n<Commands>\n"
            "<Command Name=\"A\" Visible=\"FALSE\"/>\n<Command Name=\"B\" Visible=\"TRUE\"/>\n"
            "</Commands>\n</PicoraState>\n"
            "<PicoraState Name=\"T\">\n<Commands>\n</Commands>\n</PicoraState>\n"
            "</StateCollection>");
}

TEST(StatesFile, MissingUnreadableAndHugeFilesGiveNothingQuickly) {
  std::string error;
  EXPECT_FALSE(
      ParseStatesFile((picora::test::MakeTempDir("none") / "nothing.xml").string(), &error));
  EXPECT_EQ(error, "Cannot open file");
  // A folder exists but is no file to read, and it must give the same text as a missing file.
  EXPECT_FALSE(ParseStatesFile(picora::test::MakeTempDir("a-folder").string(), &error));
  EXPECT_EQ(error, "Cannot open file");

  // One byte over the limit: refused before it is read, however valid.
  std::string big = Root(State("SearchPane", ""));
  // Blanks go in just before the root's end tag, where the format allows them, so size is the one
  // thing wrong with the file. Both arguments are worked out before the insertion changes the
  // size, so the result is the limit plus one byte.
  big.insert(big.size() - std::string("</StateCollection>").size(),
             std::string(taskpane::kMaxStatesFileBytes + 1 - big.size(), ' '));
  // Guards the arithmetic above: with another size the two checks that follow would no longer test
  // the edge of the limit.
  ASSERT_EQ(big.size(), taskpane::kMaxStatesFileBytes + 1);
  EXPECT_FALSE(ParseStatesFile(WriteFixture(big).string(), &error));
  EXPECT_EQ(error, "File too large");
  // At the limit it reads.
  big.erase(big.size() - 20, 1);
  // The byte removed lies in the padding, since the end tag takes the last 18 and the cut is 20
  // from the end. The file now has exactly kMaxStatesFileBytes, which shows that the limit itself
  // is allowed.
  EXPECT_TRUE(ParseStatesFile(WriteFixture(big).string(), &error)) << error;

  // Nesting of any depth ends in the format's first error, never in the stack (nor in time
  // that grows with the square of the depth, which the test's time limit would meet).
  const std::string deepDeclaration = "<!" + std::string(500000, '<');
  // Half a million opening brackets inside one declaration, none of them closed: the reader has to
  // run to the end of the file before it can tell.
  EXPECT_FALSE(ParseStatesFile(WriteFixture(deepDeclaration).string(), &error));
  EXPECT_EQ(error, "Unexpected end of file");
  std::string deepElements = "<StateCollection Version='1'>";
  // 20000 repeats of 32 characters, about 640 KB. Commands may hold commands or its end tag but no
  // state, so the second PicoraState is already the error and the expected text asks for
  // </Commands>.
  for (int i = 0; i < 20000; ++i) deepElements += "<PicoraState Name='S'><Commands>";
  EXPECT_FALSE(ParseStatesFile(WriteFixture(deepElements).string(), &error));
  EXPECT_EQ(error, "String expected: </Commands>\n");
}

TEST(StatesFile, AFileLongerThanTheReadWindowReadsWhole) {
  // Blanks and comments that run across the reader's 16 KB pages: a window edge inside a run
  // of blanks, a tag, a value or a truth word must never read as the end of the file.
  std::string text = "<StateCollection Version='1'>";
  std::vector<std::string> expected;
  // The lengths of the three fillers repeat after 13, 31 and 7 rounds, so the page edges fall at
  // changing places in the markup. 200000 bytes span a little over twelve pages of 16 KB. Two or
  // more dashes inside a comment are not well-formed XML, though this reader takes them, so
  // xmllint has no part in this test.
  for (int i = 0; text.size() < 200000; ++i) {
    const std::string name = "S" + std::to_string(i);
    text += std::string(std::size_t(97 + i % 13), ' ') + "<!--" +
            std::string(std::size_t(i % 31), '-') + "x-->" + "<PicoraState Name='" + name +
            "'>\n <Commands>";
    text += "<Command Name='C" + std::to_string(i) + "' Visible='" + (i % 2 ? "true" : "OFF") +
            "'/>" + std::string(std::size_t(i % 7), '\t') + "</Commands></PicoraState>";
    // Round 0 gives "S0: C0-" from OFF, round 1 gives "S1: C1+" from true. A state lost or cut at
    // a page edge shows up as a difference in this list.
    expected.push_back(name + ": C" + std::to_string(i) + (i % 2 ? "+" : "-"));
  }
  text += "</StateCollection>";
  std::string error;
  const auto root = ParseStatesFile(WriteFixture(text).string(), &error);
  ASSERT_TRUE(root) << error;
  EXPECT_EQ(Describe(*root), expected);
}

// The program's own file: well-formed, all 41 states, known command names only, and the
// canonical writing gives a file that reads back the same.
TEST(StatesFile, TheProgramsOwnFileHoldsEveryState) {
  // The file is looked for beside the running test program. applicationDirPath needs a living
  // application object, so one must exist before this test runs.
  const fs::path own =
      fs::path(QCoreApplication::applicationDirPath().toStdString()) / "PicoraStates.xml";
  ASSERT_TRUE(fs::exists(own));
  EXPECT_TRUE(XmlLintAccepts(own));
  std::string error;
  const auto root = ParseStatesFile(own.string(), &error);
  ASSERT_TRUE(root) << error;
  std::map<std::string, int> seen;
  const std::vector<std::string> commands = CStateManager::CommandNames();
  for (const auto& child : root->GetChildren()) {
    const auto& state = dynamic_cast<const xmlState&>(*child);
    // Dereferencing Name without a check relies on the parser, which refuses a state that has
    // none. The same holds for the command names below.
    ++seen[*state.Name];
    EXPECT_TRUE(CStateManager::StateNumber(*state.Name)) << *state.Name;
    for (const auto& c : state.GetChildren()) {
      const std::string& name = *dynamic_cast<const xmlCommand&>(*c).Name;
      EXPECT_NE(std::find(commands.begin(), commands.end(), name), commands.end()) << name;
    }
  }
  // Works together with the counts below: 41 distinct names, each seen once, means 41 states
  // without a duplicate. Either check alone would let a repeated state through.
  EXPECT_EQ(seen.size(), 41u);
  for (const auto& [name, count] : seen) EXPECT_EQ(count, 1) << name;

  foundation::xmlBStringBuffer written;
  root->Write(written);
  // Uses the buffer's length instead of relying on a terminator, so the copy holds all that was
  // written.
  const fs::path copy =
      WriteFixture(std::string(written.GetData(), std::size_t(written.GetLength())));
  EXPECT_TRUE(XmlLintAccepts(copy));
  const auto again = ParseStatesFile(copy.string(), &error);
  ASSERT_TRUE(again) << error;
  // Describe covers the names, their order and the visibility; Version and Dialog do not appear in
  // it.
  EXPECT_EQ(Describe(*again), Describe(*root));
}

// Cut and damaged copies of the program's file: each one either reads or gives an error, and
// a cut copy reads only when nothing but the trailing text after the root was cut.
TEST(StatesFile, CutAndDamagedFilesGiveAnErrorNeverACrash) {
  const fs::path own =
      fs::path(QCoreApplication::applicationDirPath().toStdString()) / "PicoraStates.xml";
  std::ifstream in(own, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 1000u);
  // 18 is the length of "</StateCollection>", so rootEnd is the position just after the root. A
  // cut at exactly rootEnd still keeps the whole root and must read.
  const std::size_t rootEnd = whole.rfind("</StateCollection>") + 18;
  std::string error;
  // Starts at 0, the empty file. The step of 97 samples the file instead of trying every length,
  // as each round writes and parses a file of its own.
  for (std::size_t cut = 0; cut < whole.size(); cut += 97) {
    const bool read =
        ParseStatesFile(WriteFixture(whole.substr(0, cut)).string(), &error) != nullptr;
    EXPECT_EQ(read, cut >= rootEnd) << cut;
    if (!read) {
      EXPECT_FALSE(error.empty()) << cut;
    }
  }
  // A fixed seed makes mt19937 give the same sequence on each run, so a failing round can be
  // repeated from its number.
  std::mt19937 random(138);
  // Characters with a meaning in the format, plus a zero byte, a byte above 127 that counts as a
  // blank, and a plain letter.
  const char bytes[] = {'<', '>', '/', '"', '\'', '=', '-', '!', '?', ' ', '\0', '\xFF', 'x'};
  for (int round = 0; round < 300; ++round) {
    std::string damaged = whole;
    // Up to three bytes change: a position may come up twice, or already hold the byte drawn. The
    // right side of the assignment is evaluated first, so the replacement is drawn before the
    // position; swapping the two would change all the damaged files.
    for (int k = 0; k < 3; ++k) damaged[random() % damaged.size()] = bytes[random() % sizeof bytes];
    // Reading is no failure here, since damage to a blank, a comment or a value can leave the file
    // valid. Only a refusal without a text is wrong.
    if (!ParseStatesFile(WriteFixture(damaged).string(), &error)) {
      EXPECT_FALSE(error.empty()) << round;
    }
  }
}

}  // namespace
