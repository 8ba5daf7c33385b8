#include "editor/document/command_document.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "editor/document/settings_blob.h"
#include "foundation/registry/reg_key.h"
#include "test_env.h"

namespace editor {
namespace {

std::string Written(const XmlDocument& document) {
  std::string text;
  EXPECT_EQ(document.Write(&text), 1);
  return text;
}

constexpr const char* kHead = "<?xml version=\"1.0\"?><command><name>Curves</name>";

// Operations on a new document named "Curves", and the exact text it writes; each text also
// reads back into a document that writes the same text again.
TEST(CommandDocumentTest, WritesTheOneLineForm) {
  struct Case {
    const char* what;
    std::function<void(CommandDocument&)> operations;
    std::string text;
  };
  const std::string head = kHead;
  const Case cases[] = {
      {"int", [](CommandDocument& d) { d.SetIntParameter("NumRedNodes", 2); },
       head + "<parameters><int id=\"NumRedNodes\">2</int></parameters></command>"},
      {"no parameters", [](CommandDocument&) {}, head + "<parameters /></command>"},
      {"same id twice",
       [](CommandDocument& d) {
         d.SetIntParameter("a", 1);
         d.SetIntParameter("a", -12);
       },
       head + "<parameters><int id=\"a\">-12</int></parameters></command>"},
      {"one id, two types",
       [](CommandDocument& d) {
         d.SetIntParameter("a", 1);
         d.SetFloatParameter("a", 1.5);
       },
       head + "<parameters><int id=\"a\">1</int><float id=\"a\">1.500000</float></parameters>" +
           "</command>"},
      {"float", [](CommandDocument& d) { d.SetFloatParameter("f", 0.5); },
       head + "<parameters><float id=\"f\">0.500000</float></parameters></command>"},
      {"escaped", [](CommandDocument& d) { d.SetStringParameter("s", "a<b&c>d \"q\" 'a'"); },
       head + "<parameters><string id=\"s\">a&lt;b&amp;c&gt;d \"q\" 'a'</string></parameters>" +
           "</command>"},
      {"CJK", [](CommandDocument& d) { d.SetStringParameter("s", "翻轉 90°"); },
       head + "<parameters><string id=\"s\">翻轉 90°</string></parameters></command>"},
      {"empty string", [](CommandDocument& d) { d.SetStringParameter("s", ""); },
       head + "<parameters><string id=\"s\" /></parameters></command>"},
      {"blanks and line breaks",
       [](CommandDocument& d) { d.SetStringParameter("s", "  a b\r\nc "); },
       head + "<parameters><string id=\"s\">&#32;&#32;a b&#13;&#10;c&#32;</string></parameters>" +
           "</command>"},
      {"order of creation",
       [](CommandDocument& d) {
         d.SetStringParameter("z", "x");
         d.SetIntParameter("b", INT_MIN);
         d.SetFloatParameter("a", -1e20);
       },
       head + "<parameters><string id=\"z\">x</string><int id=\"b\">-2147483648</int>" +
           "<float id=\"a\">-100000000000000000000.000000</float></parameters></command>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandDocument document;
    ASSERT_EQ(document.Create("Curves"), 1);
    c.operations(document);
    EXPECT_EQ(Written(document), c.text);
    EXPECT_EQ(document.IsUtf8(), 0) << "a new document is not declared UTF-8";
    CommandDocument read;
    ASSERT_EQ(read.Parse(c.text.c_str()), 1);
    EXPECT_EQ(Written(read), c.text);
  }
}

// A decimal comma in the C locale changes neither the written nor the read form.
TEST(CommandDocumentTest, NumbersIgnoreTheLocale) {
  ASSERT_TRUE(picora::test::UseGermanLocale());
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  ASSERT_STREQ(probe, "0,5") << "the decimal comma is in force";
  CommandDocument document;
  document.Create("Levels");
  document.SetFloatParameter("Gamma", 0.5);
  const std::string text = Written(document);
  EXPECT_NE(text.find(">0.500000<"), std::string::npos) << text;
  CommandDocument read;
  ASSERT_EQ(read.Parse(text.c_str()), 1);
  double gamma = 0;
  EXPECT_EQ(read.GetFloatParameter("Gamma", &gamma), 1);
  EXPECT_DOUBLE_EQ(gamma, 0.5);
  std::setlocale(LC_ALL, "C");
}

void ReadValue(CommandDocument& document, const char* type, const char* value) {
  const std::string text = std::string(kHead) + "<parameters><" + type + " id=\"v\">" + value +
                           "</" + type + "></parameters></command>";
  EXPECT_EQ(document.Parse(text.c_str()), 1) << text;
}

TEST(CommandDocumentTest, ReadsNumbersFromTheirLeadingCharacters) {
  const struct {
    const char* text;
    int value;
  } ints[] = {
      {"2", 2},
      {"-12", -12},
      {"+7", 7},
      {"\t42abc", 42},
      {"abc", 0},
      {"- 3", 0},
      {"2147483647", INT_MAX},
      {"99999999999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(c.text);
    CommandDocument document;
    ReadValue(document, "int", c.text);
    int value = 12345;
    EXPECT_EQ(document.GetIntParameter("v", &value), 1);
    EXPECT_EQ(value, c.value);
  }
  const struct {
    const char* text;
    double value;
  } floats[] = {{"0.5", 0.5}, {"-1.25e2", -125.0}, {"+3", 3.0}, {"1,5", 1.0}, {"x", 0.0}};
  for (const auto& c : floats) {
    SCOPED_TRACE(c.text);
    CommandDocument document;
    ReadValue(document, "float", c.text);
    double value = 99;
    EXPECT_EQ(document.GetFloatParameter("v", &value), 1);
    EXPECT_DOUBLE_EQ(value, c.value);
  }
  // Absent parameters (also an id under another type) answer 0 and leave the value alone.
  CommandDocument document;
  ReadValue(document, "int", "5");
  int i = 77;
  double d = 7.5;
  char s[8] = "keep";
  EXPECT_EQ(document.GetIntParameter("w", &i), 0);
  EXPECT_EQ(document.GetFloatParameter("v", &d), 0);
  EXPECT_EQ(document.GetStringParameter("v", s, sizeof s), 0);
  EXPECT_EQ(i, 77);
  EXPECT_EQ(d, 7.5);
  EXPECT_STREQ(s, "keep");
  // An element without text: an int reads as 0, a string leaves the buffer alone.
  CommandDocument bare;
  ASSERT_EQ(bare.Parse(std::string(kHead) + "<parameters><int id=\"n\" /><string id=\"s\">" +
                       "</string></parameters></command>"),
            1);
  EXPECT_EQ(bare.GetIntParameter("n", &i), 1);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(bare.GetStringParameter("s", s, sizeof s), 1);
  EXPECT_STREQ(s, "keep");
}

// Buffers one byte short of the value, exactly its size and one byte more: always
// terminated, never cut inside a character, 0 when the value did not fit.
TEST(CommandDocumentTest, StringsAreCutToTheBufferAndTerminated) {
  struct Case {
    const char* value;
    int size;
    const char* copied;
    int answer;
  };
  const Case cases[] = {
      {"abcdef", 6, "abcde", 0},  // size - 1 of the value's 7 bytes with its NUL
      {"abcdef", 7, "abcdef", 1}, {"abcdef", 8, "abcdef", 1},
      {"ab翻", 5, "ab", 0},  // the CJK character takes bytes 3 to 5
      {"ab翻", 6, "ab翻", 1},     {"ab翻", 7, "ab翻", 1},
      {"ab翻", 4, "ab", 0},       {"abc", 1, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " in " + std::to_string(c.size));
    CommandDocument document;
    document.Create("Text");
    document.SetStringParameter("s", c.value);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(document.GetStringParameter("s", buffer, c.size), c.answer);
    EXPECT_STREQ(buffer, c.copied);
    for (int i = c.size; i < int(sizeof buffer); ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i;
  }
  CommandDocument document;
  document.Create("Text");
  document.SetStringParameter("s", "abc");
  char untouched[4] = "xyz";
  EXPECT_EQ(document.GetStringParameter("s", untouched, 0), 0);
  EXPECT_STREQ(untouched, "xyz");
}

// The value xmllint (libxml2) reads from the text of the parameter "s".
std::string IndependentValue(const std::string& document) {
  const auto path = picora::test::MakeTempDir("independent") / "d.xml";
  picora::test::WriteFile(path, document);
  const std::string command =
      "xmllint --xpath 'string(//string[@id=\"s\"])' '" + path.string() + "' 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();  // the line xmllint ends with
  return out;
}

// String values come back exactly as they were set, blanks and line breaks at either end and
// blank-only values included, from this reader and from an independent one; the document
// stays one line. (An empty value is written as an element without text, which reads back as
// none.)
TEST(CommandDocumentTest, StringValuesRoundTripExactly) {
  const std::string values[] = {" lead", "trail ", "   ",      " ",         "\n",
                                "\r\n",  "a\nb",   "\n x \n",  "\t tab \t", "&#32;",
                                "&amp;", "& ;",    "<a> &lt;", " 翻轉 ",    "\r"};
  for (const std::string& value : values) {
    SCOPED_TRACE("[" + value + "]");
    CommandDocument document;
    document.Create("Text");
    ASSERT_EQ(document.SetStringParameter("s", value.c_str()), 1);
    const std::string text = Written(document);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    CommandDocument read;
    ASSERT_EQ(read.Parse(text), 1) << text;
    char out[64] = "untouched";
    EXPECT_EQ(read.GetStringParameter("s", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), value) << text;
    EXPECT_EQ(Written(read), text);
    EXPECT_EQ(IndependentValue(text), value) << text;
  }
}

// Names and ids that could not be read back as they stand: a damaged document that holds
// them reads, but is not written back; a page cannot add such a parameter.
TEST(CommandDocumentTest, NamesThatCannotBeWrittenAreRefused) {
  const std::string damaged[] = {
      "<command><parameters><int id=\"a&b\">1</int></parameters></command>",
      "<command><parameters><int id=\"a<b\">1</int></parameters></command>",
      "<command><parameters><in\"t id=\"a\">1</in\"t></parameters></command>",
      "<command><parameters><a<b>1</a<b></parameters></command>",
      "<command><parameters><int =\"a\">1</int></parameters></command>",
      "<command><parameters><int i&d=\"a\">1</int></parameters></command>",
      "<command><parameters><int id=\"a\tb\">1</int></parameters></command>",
      "<command><pa?rameters /></command>",
      "<command><1st /></command>",
  };
  for (const std::string& text : damaged) {
    SCOPED_TRACE(text);
    CommandDocument document;
    ASSERT_EQ(document.Parse(text), 1);
    std::string out = "stale";
    EXPECT_EQ(document.Write(&out), 0);
    EXPECT_TRUE(out.empty());
  }
  for (const char* id : {"a\"b", "a b", "a<b", "a>b", "a&b", "a\nb", "a\tb"}) {
    SCOPED_TRACE(id);
    CommandDocument document;
    document.Create("Text");
    EXPECT_EQ(document.SetIntParameter(id, 1), 0);
    EXPECT_EQ(document.SetStringParameter(id, "x"), 0);
    EXPECT_EQ(document.FindParameter(id, "int", 1), nullptr);
    EXPECT_EQ(Written(document),
              "<?xml version=\"1.0\"?><command><name>Text</name><parameters />"
              "</command>");
  }
  CommandDocument fine;
  fine.Create("Text");
  EXPECT_EQ(fine.SetIntParameter("Gamma_2.5-x", 1), 1) << "ordinary ids stay writable";
}

// What the reader trims and keeps, empty elements, and the encoding a document declares.
TEST(CommandDocumentTest, ReadsTheTolerantForm) {
  CommandDocument document;
  ASSERT_EQ(document.Parse("<?xml version=\"1.0\"?>\r\n<command>\n  <name> \r\n Curves \n"
                           "</name>\n<parameters><string id=\"t\">\ta b\t</string>"
                           "<string id=\"e\">x &amp;lt; &quot; &amp; &</string></parameters>"
                           "</command> trailing text"),
            1);
  XmlElement* root = document.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->name, "xml");
  EXPECT_EQ(root->isDeclaration, 1);
  XmlElement* command = root->FindChild("command");
  ASSERT_NE(command, nullptr);
  EXPECT_STREQ(command->FindChild("name")->GetText(), "Curves");
  char text[32];
  EXPECT_EQ(document.GetStringParameter("t", text, sizeof text), 1);
  EXPECT_STREQ(text, "\ta b\t") << "tabs are not trimmed";
  EXPECT_EQ(document.GetStringParameter("e", text, sizeof text), 1);
  EXPECT_STREQ(text, "x &lt; &quot; & &");
  EXPECT_EQ(document.IsUtf8(), 0);

  CommandDocument empty;
  ASSERT_EQ(empty.Parse("<?xml version=\"1.0\"?><command><name>C</name><parameters />"
                        "</command>"),
            1);
  XmlElement* parameters = empty.GetRoot()->FindChild("command")->FindChild("parameters");
  ASSERT_NE(parameters, nullptr);
  EXPECT_TRUE(parameters->Children().empty());
  EXPECT_EQ(parameters->GetText(), nullptr);

  // Declared UTF-8 (any case): read so, and written back with the same declaration.
  const std::string utf8 =
      "<?xml version=\"1.0\" encoding=\"Utf-8\"?><command><name>曲線</name><parameters>"
      "<string id=\"s\">翻轉</string></parameters></command>";
  CommandDocument declared;
  ASSERT_EQ(declared.Parse(utf8), 1);
  EXPECT_EQ(declared.IsUtf8(), 1);
  EXPECT_EQ(Written(declared), utf8);
  // A command element as the root serves as well as one below the declaration.
  CommandDocument bare;
  ASSERT_EQ(bare.Parse("<command><parameters><int id=\"n\">3</int></parameters></command>"), 1);
  int n = 0;
  EXPECT_EQ(bare.GetIntParameter("n", &n), 1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(bare.SetIntParameter("m", 4), 1);
  CommandDocument none;
  EXPECT_EQ(none.SetIntParameter("m", 4), 0) << "no command element";
}

// A search by name fills the element's match list; its cursor walks the matches in order and
// a new search starts it again.
TEST(CommandDocumentTest, MatchListsWalkTheMatchesInOrder) {
  CommandDocument document;
  document.Create("Curves");
  document.SetIntParameter("a", 1);
  document.SetFloatParameter("a", 2);
  document.SetIntParameter("b", 3);
  XmlElement* parameters = document.FindParameter("a", "int", 0)
                               ? document.GetRoot()->FindChild("command")->FindChild("parameters")
                               : nullptr;
  ASSERT_NE(parameters, nullptr);
  XmlMatchList<XmlElement>& ints = parameters->FindChildren("int");
  EXPECT_EQ(ints.Count(), 2u);
  EXPECT_EQ(ints.Next()->FindAttribute("id")->value, "a");
  EXPECT_EQ(ints.Next()->FindAttribute("id")->value, "b");
  EXPECT_EQ(ints.Next(), nullptr);
  EXPECT_EQ(parameters->FindChildren("float").Cursor(), 0u);
  EXPECT_EQ(parameters->FindChildren("float").Next()->FindAttribute("id")->value, "a");
  XmlElement* first = parameters->FindChild("int");
  EXPECT_EQ(first->FindAttributes("id").Count(), 1u);
  EXPECT_EQ(first->FindAttributes("name").Next(), nullptr);
}

// Each failure answers 0 and keeps no root, also not the root of an earlier parse.
TEST(CommandDocumentTest, ParseFailuresKeepNoRoot) {
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"text outside every element", "stray<command></command>"},
      {"'<' without '>'", "<?xml version=\"1.0\"?><command"},
      {"empty tag", "<command><></command>"},
      {"closing tag with nothing open", "<a/></a>"},
      {"'=' without whitespace", "<command id=\"1\"><int=\"2\"></int></command>"},
      {"nesting deeper than 256",
       [] {
         std::string s;
         for (int i = 0; i < 257; ++i) s += "<a>";
         return s;
       }()},
      {"above 1 MiB",
       "<command><name>" + std::string(XmlDocument::kMaxParseBytes, 'x') + "</name></command>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandDocument document;
    document.Create("Previous");
    EXPECT_EQ(document.Parse(c.text), 0);
    EXPECT_EQ(document.GetRoot(), nullptr);
  }
  std::string deepest;
  for (int i = 0; i < 256; ++i) deepest += "<a>";
  CommandDocument document;
  EXPECT_EQ(document.Parse(deepest), 1) << "256 open elements are allowed";
  EXPECT_EQ(document.Parse(static_cast<const char*>(nullptr)), 0);
  // The text ends at its first NUL, also inside a longer view.
  const std::string withNul = std::string("<a>x</a>\0<", 10);
  EXPECT_EQ(document.Parse(withNul), 1);
}

TEST(SettingsBlobTest, CopiesComparesAndFrees) {
  SettingsBlob a, b;
  EXPECT_EQ(a.Equals(b), 0) << "no data on either side";
  a.SetData(4, "abc");
  a.SetName("上次使用");
  b.SetData(4, "abc");
  EXPECT_EQ(a.Equals(b), 1);
  b.SetData(3, "abc");
  EXPECT_EQ(a.Equals(b), 0);
  b.SetData(4, "abd");
  EXPECT_EQ(a.Equals(b), 0);
  b.Assign(a);
  EXPECT_EQ(b.Equals(a), 1);
  EXPECT_STREQ(b.GetName(), "上次使用");
  int size = -1;
  EXPECT_STREQ(b.GetData(&size), "abc");
  EXPECT_EQ(size, 4);
  a.Free();
  EXPECT_EQ(a.GetData(&size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(a.GetName(), nullptr);
  b.Assign(a);
  EXPECT_EQ(b.GetData(), nullptr);
  EXPECT_EQ(b.GetName(), nullptr);
}

// A preset goes to the settings store as the blob's bytes (REG_BINARY) and comes back as a
// document; a value edited there without its NUL still reads within its bytes.
TEST(SettingsBlobTest, PresetsTravelThroughTheSettingsStore) {
  CommandDocument document;
  document.Create("Curves");
  document.SetIntParameter("NumRedNodes", 2);
  const std::string text = Written(document);
  SettingsBlob preset;
  preset.SetData(int(text.size()) + 1, text.c_str());
  int size = 0;
  const char* data = preset.GetData(&size);
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, "Software\\Zav Systems\\ReziZiz\\Presets\\Curves");
  ASSERT_EQ(key.SetBinary("Preset 1", reinterpret_cast<const BYTE*>(data), DWORD(size)), 0u);
  ASSERT_EQ(key.SetBinary("Edited", reinterpret_cast<const BYTE*>(data), DWORD(text.size())), 0u);

  DWORD stored = 0;
  auto bytes = key.GetData("Preset 1", &stored);
  ASSERT_TRUE(bytes);
  SettingsBlob back;
  back.SetData(int(stored), bytes.get());
  EXPECT_EQ(back.Equals(preset), 1);
  CommandDocument read;
  ASSERT_EQ(read.Parse(std::string_view(back.GetData(), std::size_t(stored))), 1);
  int nodes = 0;
  EXPECT_EQ(read.GetIntParameter("NumRedNodes", &nodes), 1);
  EXPECT_EQ(nodes, 2);

  bytes = key.GetData("Edited", &stored);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(read.Parse(std::string_view(reinterpret_cast<const char*>(bytes.get()), stored)), 1);
  EXPECT_EQ(read.GetIntParameter("NumRedNodes", &nodes), 1);
}

}  // namespace
}  // namespace editor
