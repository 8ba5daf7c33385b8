// The writer's output against an independent XML reader, and the reader against damaged
// presets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "editor/document/command_document.h"
#include "test_env.h"

namespace editor {
namespace {

// Characters of generated texts: markup characters, quotes, tabs, inner spaces and
// multi-byte UTF-8. Leading and trailing spaces and line ends are left out, since reading
// trims them.
const std::vector<std::string>& Alphabet() {
  static const std::vector<std::string> a = {"a",  "Z",  "0",  "9", "&", "<",     ">",
                                             "\"", "'",  "\t", " ", "=", "/",     "?",
                                             ";",  "翻", "轉", "é", "😀", "&amp;", "\r\n"};
  return a;
}

std::string RandomText(std::mt19937& random, bool identifier) {
  static const std::string idChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
  const int length = 1 + int(random() % 12);
  std::string s;
  for (int i = 0; i < length; ++i) {
    if (identifier) {
      s += idChars[random() % idChars.size()];
    } else {
      s += Alphabet()[random() % Alphabet().size()];
    }
  }
  if (!identifier) s = "[" + s + "]";  // no blank at either end
  return s;
}

void RandomDocument(std::mt19937& random, CommandDocument* document) {
  document->Create(RandomText(random, false));
  const int count = int(random() % 21);
  for (int i = 0; i < count; ++i) {
    const std::string id = RandomText(random, true);
    switch (random() % 3) {
      case 0:
        document->SetIntParameter(id, int(random()));
        break;
      case 1:
        document->SetFloatParameter(id, double(int(random() % 2000001) - 1000000) / 64.0);
        break;
      default:
        document->SetStringParameter(id, RandomText(random, false).c_str());
    }
  }
}

void ExpectEqualTrees(const XmlElement& a, const XmlElement& b) {
  ASSERT_EQ(a.name, b.name);
  ASSERT_EQ(a.isDeclaration, b.isDeclaration);
  ASSERT_EQ(std::string(a.GetText() ? a.GetText() : ""),
            std::string(b.GetText() ? b.GetText() : ""));
  ASSERT_EQ(a.Attributes().size(), b.Attributes().size());
  for (std::size_t i = 0; i < a.Attributes().size(); ++i) {
    ASSERT_EQ(a.Attributes()[i]->name, b.Attributes()[i]->name);
    ASSERT_EQ(a.Attributes()[i]->value, b.Attributes()[i]->value);
  }
  ASSERT_EQ(a.Children().size(), b.Children().size());
  for (std::size_t i = 0; i < a.Children().size(); ++i)
    ExpectEqualTrees(*a.Children()[i], *b.Children()[i]);
}

// 10,000 seeded documents of up to 20 parameters: each is well-formed for xmllint (libxml2)
// and reads back into an equal tree.
TEST(XmlDocumentTest, RandomDocumentsAreWellFormedAndReadBack) {
  const auto folder = picora::test::MakeTempDir("documents");
  std::mt19937 random(20261215);
  std::string arguments;
  int files = 0;
  const auto runXmllint = [&] {
    if (arguments.empty()) return;
    const std::string command = "xmllint --noout" + arguments + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "xmllint refused a document";
    arguments.clear();
  };
  for (int n = 0; n < 10000; ++n) {
    CommandDocument document;
    RandomDocument(random, &document);
    std::string text;
    ASSERT_EQ(document.Write(&text), 1);
    CommandDocument read;
    ASSERT_EQ(read.Parse(text), 1) << text;
    ASSERT_NO_FATAL_FAILURE(ExpectEqualTrees(*document.GetRoot(), *read.GetRoot())) << text;
    const auto path = folder / (std::to_string(n) + ".xml");
    picora::test::WriteFile(path, text);
    arguments += " '" + path.string() + "'";
    if (++files % 1000 == 0) runXmllint();
  }
  runXmllint();
}

// Mutated presets (bytes flipped, dropped, repeated, spliced from another preset, cut) never
// crash the reader; whatever reads and writes out reads again into the same tree. Run under
// asan.
TEST(XmlDocumentTest, MutatedPresetsNeverFault) {
  std::mt19937 random(140);
  std::vector<std::string> seeds;
  for (int i = 0; i < 8; ++i) {
    CommandDocument document;
    RandomDocument(random, &document);
    std::string text;
    document.Write(&text);
    seeds.push_back(text);
  }
  seeds.push_back(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><command><name>x</name>"
      "<parameters><int id=\"a\">1</int></parameters></command>");
  static const char kSpecial[] = "<>/?=\" \r\n&;\t";
  int parsed = 0;
  for (int n = 0; n < 60000; ++n) {
    std::string text = seeds[random() % seeds.size()];
    const int edits = 1 + int(random() % 6);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      switch (random() % 6) {
        case 0:
          text[at] = char(random() % 256);
          break;
        case 1:
          text[at] = kSpecial[random() % (sizeof kSpecial - 1)];
          break;
        case 2:
          text.erase(at, 1 + random() % 8);
          break;
        case 3:
          text.insert(at, text.substr(at, 1 + random() % 16));
          break;
        case 4: {
          const std::string& other = seeds[random() % seeds.size()];
          const std::size_t from = random() % other.size();
          text.insert(at, other.substr(from, 1 + random() % 40));
          break;
        }
        default:
          text.resize(at);
      }
    }
    CommandDocument document;
    if (document.Parse(text) != 1) {
      ASSERT_EQ(document.GetRoot(), nullptr);
      continue;
    }
    ++parsed;
    int i = 0;
    double d = 0;
    char s[8];
    document.GetIntParameter("a", &i);
    document.GetFloatParameter("a", &d);
    document.GetStringParameter("a", s, sizeof s);
    // Whatever is written reads back into the same tree.
    std::string written;
    if (document.Write(&written)) {
      CommandDocument again;
      ASSERT_EQ(again.Parse(written), 1) << written;
      ASSERT_NO_FATAL_FAILURE(ExpectEqualTrees(*document.GetRoot(), *again.GetRoot()))
          << text << "\n"
          << written;
    }
  }
  EXPECT_GT(parsed, 1000) << "the mutations should leave many texts readable";
  // Deep nesting and long texts end quickly.
  CommandDocument document;
  EXPECT_EQ(document.Parse(std::string(1 << 19, '<')), 0);
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_EQ(document.Parse(deep), 0);
}

}  // namespace
}  // namespace editor
