/*
 * Writes small XML documents to temporary files and reads them back through two hand-written
 * element classes, then tries the file context's reading calls one by one. Control passes down the
 * tree: whoever matches an element's opening keyword hands the context to that element's Parse,
 * which consumes the text up to the element's own end. The context holds the position and the
 * first error. The parse loops stop on that error, so a caller learns of a failure from the
 * context and not from the tree.
 */
#include "foundation/xml/xml_binding.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "test_env.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::WriteFile;

// Works one character at a time, so the ampersand of an inserted entity is not escaped again:
// a"b&c becomes a&quot;b&amp;c. Only these two characters are replaced, since Write puts the
// result between double quotes. Bytes of UTF-8 sequences pass through unchanged.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s)
    out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
  return out;
}

// A small format of the kind the element classes are generated for:
// <states><state name="..." value="n"/>...</states>
class State : public xmlBBase {
 public:
  State() : xmlBBase(7802) {}
  void Write(xmlBBuffer& out) const override {
    out.Append("<state name=\"" + Escape(name) + "\" value=\"" + std::to_string(value) + "\"/>");
  }
  // Starts just after "<state", which ParseChildren has consumed, and returns once "/>" is taken.
  // Attributes may come in either order. A repeated one overwrites the earlier value, and a
  // missing one leaves the member's default.
  void Parse(xmlBContext& c) override {
    while (!c.HasError()) {
      c.SkipMisc();
      if (c.Match2('/', '>')) return;
      if (c.MatchString("name")) {
        c.SkipMisc();
        c.ExpectChar('=');
        c.SkipMisc();
        // Remembers which quote opened the value, so that a value in double quotes may contain an
        // apostrophe and the other way round.
        const char q = c.ExpectQuote();
        // ReadUntil has to take the closing quote as well, because the next pass looks at once for
        // another attribute or "/>". If the quote never comes, the name is left empty and the
        // error ends the loop.
        name = c.ReadUntil(std::string(1, q), true).value_or("");
      } else if (c.MatchString("value")) {
        c.ExpectChar('=');
        const char q = c.ExpectQuote();
        value = c.ParseInt();
        // ParseInt stops at the first character that is not part of the number, so the closing
        // quote is still there to be consumed.
        c.ExpectChar(q);
      } else {
        // Nothing was consumed on this path, so the error is also what ends the loop; without it
        // the same text would be tried again for ever.
        c.SetError("Unknown attribute");
      }
    }
  }
  std::string name;
  int value = 0;
};

class States : public xmlBBase {
 public:
  States() : xmlBBase(7801) {}
  void Write(xmlBBuffer& out) const override {
    out.Append("<states>");
    WriteChildren(out);
    out.Append("</states>");
  }
  // Entered after "<states". The element takes no attributes, so '>' must follow. If a child
  // failed, the end tag is still asked for, but that cannot hide the child's error because the
  // context keeps the first one.
  void Parse(xmlBContext& c) override {
    c.SkipMisc();
    c.ExpectChar('>');
    ParseChildren(c);
    c.ExpectString("</states>");
  }
  void ParseChildren(xmlBContext& c) override {
    while (!c.HasError()) {
      c.SkipMisc();
      // A keyword must be followed by a delimiter, so "<states" is not taken for "<state" here. At
      // "</states>" the match fails without moving the position, which leaves the end tag for
      // States::Parse.
      if (!c.MatchKeyword("<state")) return;
      auto child = std::make_unique<State>();
      child->Parse(c);
      // The child is added even when its Parse failed, so after an error the tree may end in a
      // half-filled State.
      AddChild(std::move(child));
    }
  }
};

// Null means only that the file could not be opened. A wrong root or an error further down still
// returns a tree, perhaps an empty or partial one, so callers must ask the context about errors
// before relying on it.
std::unique_ptr<States> ParseFile(xmlBFileContext& c, const fs::path& path) {
  if (!c.Open(path.string())) return nullptr;
  c.SkipMisc();
  auto root = std::make_unique<States>();
  if (!c.MatchKeyword("<states")) {
    c.SetError("Root expected");
    return root;
  }
  root->Parse(c);
  return root;
}

TEST(XmlBinding, RoundTripThroughFile) {
  States doc;
  for (auto [name, value] :
       {std::pair<const char*, int>{"Search", -42}, {"Calendar", 7}, {"照片", 0}}) {
    auto s = std::make_unique<State>();
    s->name = name;
    s->value = value;
    doc.AddChild(std::move(s));
  }
  xmlBStringBuffer text;
  doc.Write(text);
  const fs::path path = MakeTempDir("xml") / "state.xml";
  // SkipMisc has to pass all of this before the root is matched. The entity value contains "<b>",
  // so a skip that ended the DOCTYPE at the first '>' would stop inside the declaration.
  WriteFile(path,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE states [<!ENTITY a \"<b>\">]>\n"
            "<!-- saved state -->\n" +
                std::string(text.GetData()));

  xmlBFileContext c;
  auto parsed = ParseFile(c, path);
  ASSERT_TRUE(parsed);
  ASSERT_FALSE(c.HasError()) << c.GetErrorText() << " at " << c.GetErrorPosition();
  ASSERT_EQ(parsed->GetChildren().size(), 3u);
  // The cast needs no check, because ParseChildren adds nothing but State objects.
  const auto* first = static_cast<const State*>(parsed->GetChildren()[0].get());
  EXPECT_EQ(first->name, "Search");
  EXPECT_EQ(first->value, -42);
  EXPECT_EQ(static_cast<const State*>(parsed->GetChildren()[2].get())->name, "照片");
  // The sibling chain puts the latest child first.
  EXPECT_EQ(parsed->GetFirstChild(), parsed->GetChildren()[2].get());
  EXPECT_EQ(parsed->GetFirstChild()->GetNextSibling(), parsed->GetChildren()[1].get());
  EXPECT_EQ(parsed->GetFirstChild()->GetParent(), parsed.get());
  // Short documents sit in the first page; the stream is closed after that load.
  EXPECT_FALSE(c.IsStreamOpen());
  // The first page holds the whole file, byte for byte, and the second was never filled.
  EXPECT_EQ(c.PageCount(0), int(fs::file_size(path)));
  EXPECT_EQ(c.PageCount(1), 0);
}

TEST(XmlBinding, KeepsFirstErrorWithItsPosition) {
  const fs::path path = MakeTempDir("xml") / "bad.xml";
  WriteFile(path, "<states>\n<state name=\"a\" value=\"1\"/>\n<state bogus=\"2\"/></states>");
  xmlBFileContext c;
  auto parsed = ParseFile(c, path);
  ASSERT_TRUE(c.HasError());
  EXPECT_EQ(c.GetErrorText(), "Unknown attribute");
  const int firstPosition = c.GetErrorPosition();
  // The position is a byte offset from the start of the file: 9 for the first line, 28 for the
  // second and 7 for "<state " make 44, the 'b' of "bogus". The attribute names tried before the
  // error did not move it.
  EXPECT_EQ(firstPosition,
            int(std::string("<states>\n<state name=\"a\" value=\"1\"/>\n<state ").size()));
  // Neither an explicit error nor a failed expectation (the next character is 'b', not '#') may
  // replace the first text or its position.
  c.SetError("Second");
  c.ExpectChar('#');
  EXPECT_EQ(c.GetErrorText(), "Unknown attribute");
  EXPECT_EQ(c.GetErrorPosition(), firstPosition);

  const fs::path cut = MakeTempDir("xml") / "cut.xml";
  WriteFile(cut, "<states><state name=\"a");
  xmlBFileContext c2;
  // The file ends inside the attribute value, so the search for the closing quote runs out of
  // data. The returned tree is dropped, as the error stays in the context.
  ParseFile(c2, cut);
  EXPECT_EQ(c2.GetErrorText(), "Unexpected end of file");

  xmlBFileContext c3;
  EXPECT_EQ(c3.Open((cut.parent_path() / "missing.xml").string()), 0);
}

// A read error of the file comes back as an error of the parse; the program goes on.
TEST(XmlBinding, ReadErrorIsReportedNotFatal) {
  const fs::path folder = MakeTempDir("not-a-file");
  const fs::path fifo = folder / "states.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Reading a folder fails; opening a FIFO that no one writes would wait for ever.
  for (const fs::path& path : {folder, fifo}) {
    xmlBFileContext c;
    EXPECT_EQ(c.Open(path.string()), 0) << path;
    EXPECT_TRUE(c.HasError()) << path;
    EXPECT_EQ(c.GetErrorText(), "Read error") << path;
  }
}

TEST(XmlBinding, WindowSlidesOverLargeFiles) {
  // 100 KB of comment, then the root: needs several slides of the three-page window.
  std::string big = "<!--" + std::string(100000, 'x') + "-->\n<states>";
  // The name and value count upwards, so a lost or repeated element at a page border would change
  // the number of children or the last value.
  for (int i = 0; i < 3000; ++i)
    big += "<state name=\"n" + std::to_string(i) + "\" value=\"" + std::to_string(i) + "\"/>";
  big += "</states>";
  const fs::path path = MakeTempDir("xml") / "big.xml";
  WriteFile(path, big);
  xmlBFileContext c;
  auto parsed = ParseFile(c, path);
  ASSERT_FALSE(c.HasError()) << c.GetErrorText() << " at " << c.GetErrorPosition();
  ASSERT_EQ(parsed->GetChildren().size(), 3000u);
  EXPECT_EQ(static_cast<const State*>(parsed->GetChildren()[2999].get())->value, 2999);
}

TEST(XmlBinding, ContextPrimitives) {
  const fs::path path = MakeTempDir("xml") / "p.xml";
  WriteFile(path, "-42x <abc> keyword> tail");
  xmlBFileContext c;
  ASSERT_EQ(c.Open(path.string()), 1);
  // The number ends at offset 3, on the 'x'. Advance and SkipMisc then pass the 'x' and the space,
  // which gives the 5 checked below.
  EXPECT_EQ(c.ParseInt(), -42);
  EXPECT_EQ(c.Peek(), 'x');
  c.Advance();
  c.SkipMisc();
  EXPECT_EQ(c.MatchString("<abd"), 0);  // fails in the middle: position kept
  EXPECT_EQ(c.GetPosition(), 5);
  EXPECT_EQ(c.MatchString("<abc>"), 1);
  c.SkipMisc();
  EXPECT_EQ(c.MatchKeyword("key"), 0);  // not followed by a delimiter
  EXPECT_EQ(c.MatchKeyword("keyword"), 1);
  EXPECT_EQ(c.ReadUntil("ta", true).value_or("?"), "> ");
  // Positions are absolute, so text already consumed can be fetched again while it is still in the
  // window.
  EXPECT_EQ(c.Substring(0, 3), "-42");
  // The failed matches above set no error: the Match calls only probe, while the Expect calls
  // report.
  EXPECT_FALSE(c.HasError());

  xmlBStringBuffer b;
  b.Append(std::string(3000, 'a'));
  EXPECT_EQ(b.GetCapacity(), 4096);
  EXPECT_EQ(b.GetLength(), 3000);
  b.AppendChar('z');
  EXPECT_EQ(std::string(b.GetData()).back(), 'z');
  // Removes the 3000 letters and the 'z'. The emptied buffer gives up its storage, yet GetData
  // must still return an empty string and not null.
  for (int i = 0; i < 3001; ++i) b.RemoveLast();
  EXPECT_EQ(b.GetCapacity(), 0);
  EXPECT_STREQ(b.GetData(), "");
}

// Values longer than the three-page read window come back whole; a range that has left the
// window is an error, never text padded with NUL bytes.
TEST(XmlBinding, ValuesLongerThanTheWindow) {
  const fs::path folder = MakeTempDir("xml");
  // The markup around the name takes 43 bytes, so the first file is 57 bytes short of three pages
  // and fits the window whole. The second name alone is one byte longer than the window, and the
  // third needs several slides.
  for (int length : {3 * xmlBPage::kSize - 100, 3 * xmlBPage::kSize + 1, 200000}) {
    SCOPED_TRACE(length);
    const std::string name(std::size_t(length), 'v');
    const fs::path path = folder / "long.xml";
    WriteFile(path, "<states><state name=\"" + name + "\" value=\"5\"/></states>");
    xmlBFileContext c;
    auto parsed = ParseFile(c, path);
    ASSERT_FALSE(c.HasError()) << c.GetErrorText() << " at " << c.GetErrorPosition();
    ASSERT_EQ(parsed->GetChildren().size(), 1u);
    const auto* state = static_cast<const State*>(parsed->GetChildren()[0].get());
    EXPECT_EQ(state->name.size(), name.size());
    // The right size alone would not reveal a gap that had been filled with NUL bytes.
    EXPECT_EQ(state->name.find('\0'), std::string::npos);
    EXPECT_EQ(state->value, 5);
  }

  const fs::path path = folder / "slid.xml";
  WriteFile(path, std::string(5 * xmlBPage::kSize, 'x'));
  xmlBFileContext c;
  ASSERT_EQ(c.Open(path.string()), 1);
  // This is the first offset beyond the three pages, so the data can be had only by giving up the
  // earliest ones.
  c.SetPosition(3 * xmlBPage::kSize);
  ASSERT_TRUE(c.EnsureData());  // the window slides past the start of the file
  EXPECT_EQ(c.Substring(10, 20), "");
  EXPECT_EQ(c.GetErrorText(), "Value longer than the read window");
  xmlBFileContext past;
  ASSERT_EQ(past.Open(path.string()), 1);
  // The range starts two bytes before the end of the file and asks for four.
  EXPECT_EQ(past.Substring(5 * xmlBPage::kSize - 2, 4), "");
  EXPECT_EQ(past.GetErrorText(), "Unexpected end of file");
}

// Numbers wrap modulo 2^32 like the stored 32-bit values, the lowest one included.
TEST(XmlBinding, ParseIntWrapsWithoutOverflow) {
  struct Case {
    const char* text;
    int value;
  };
  // 2147483648 is one more than the highest int and wraps to the lowest. 99999999999 less 23 x
  // 4294967296 leaves 1215752191.
  const Case cases[] = {
      {"-2147483648", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"2147483648", INT32_MIN},
      {"-2147483649", INT32_MAX},
      {"4294967295", -1},
      {"+17", 17},
      {"-0", 0},
      {"99999999999", 1215752191},
  };
  const fs::path path = MakeTempDir("xml") / "n.xml";
  for (const Case& c : cases) {
    WriteFile(path, std::string(c.text) + "x");
    xmlBFileContext context;
    ASSERT_EQ(context.Open(path.string()), 1);
    EXPECT_EQ(context.ParseInt(), c.value) << c.text;
    // The 'x' must be next, which shows that the digits were consumed to the last even after the
    // value had wrapped.
    EXPECT_EQ(context.Peek(), 'x') << c.text;
  }
}

}  // namespace
}  // namespace foundation

namespace foundation {
namespace {

// A context over `text` followed by "<" (the caller's end tag), for the value readers.
struct Over {
  xmlBFileContext context;
  explicit Over(const std::string& text) {
    const fs::path path = MakeTempDir("xml-values") / "v.xml";
    WriteFile(path, text + "<");
    // EXPECT is used because the fatal ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_EQ(context.Open(path.string()), 1);
  }
};

// Truth words are read only as far as the word needs; what follows is left for the end tag.
TEST(XmlBinding, ReadBooleanWordsAndMessages) {
  struct Case {
    const char* text;
    int value;
    const char* error;  // "" for none
    const char* rest;   // what the reader leaves
  };
  // The first letter picks the word and its case decides which spellings may follow. "yes" is read
  // whole, but in "Yes" the small 'e' does not continue the capital 'Y', so the reader stops there
  // and leaves "es<".
  const Case cases[] = {
      {"0", 0, "", "<"},
      {"1", 1, "", "<"},
      {"TRUE", 1, "", "<"},
      {"True", 1, "", "<"},
      {"true", 1, "", "<"},
      {"FALSE", 0, "", "<"},
      {"False", 0, "", "<"},
      {"false", 0, "", "<"},
      {"Y", 1, "", "<"},
      {"YE", 1, "", "<"},
      {"YES", 1, "", "<"},
      {"yes", 1, "", "<"},
      {"Yes", 1, "", "es<"},  // only "Y" is the word
      {"N", 0, "", "<"},
      {"NO", 0, "", "<"},
      {"no", 0, "", "<"},
      {"ON", 1, "", "<"},
      {"On", 1, "", "<"},
      {"on", 1, "", "<"},
      {"OFF", 0, "", "<"},
      {"Off", 0, "", "<"},
      {"off", 0, "", "<"},
      {"Tx", 0, "Other character expected (122)", ""},
      {"TRue", 0, "String expected: UE\n", ""},
      {"Fx", 0, "Other character expected (134)", ""},
      {"FaLSE", 0, "String expected: lse\n", ""},
      {"tRUE", 0, "String expected: rue\n", ""},
      {"fALSE", 0, "String expected: alse\n", ""},
      {"Ox", 0, "Other character expected (128)", ""},
      {"OFf", 0, "Char expected: F\n", ""},
      {"ox", 0, "Other character expected (113)", ""},
      {"ofx", 0, "Char expected: f\n", ""},
      {"maybe", 0, "Other character expected (137)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Over o(c.text);
    EXPECT_EQ(o.context.ReadBoolean(), c.value);
    EXPECT_EQ(o.context.GetErrorText(), c.error);
    if (!*c.error) {
      // The length comes from the expected rest, so the range ends with the file; a longer one
      // would itself set an error.
      EXPECT_EQ(o.context.Substring(o.context.GetPosition(), int(std::strlen(c.rest))), c.rest);
    }
  }
}

// The bounded reader refuses what does not fit in 32 bits rather than wrapping into another
// number; ParseInt keeps wrapping for the formats that store 32-bit values so.
TEST(XmlBinding, ReadIntegerRefusesNumbersOutOfRange) {
  struct Case {
    const char* text;
    int value;
    bool error;
  };
  // Text without digits gives 0 and no error. The long "42" shows that leading zeros do not count
  // towards the limit, so the check cannot be one of length. The last number exceeds even 64 bits,
  // so the range has to be tested while the digits are read and not afterwards.
  const Case cases[] = {
      {"2147483647", INT32_MAX, false},
      {"-2147483648", INT32_MIN, false},
      {"+12", 12, false},
      {"", 0, false},
      {"-", 0, false},
      {"2147483648", 0, true},
      {"-2147483649", 0, true},
      {"00000000000000000000042", 42, false},
      {"99999999999999999999", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Over o(c.text);
    EXPECT_EQ(o.context.ReadInteger(), c.value);
    EXPECT_EQ(o.context.GetErrorText(), c.error ? "Number out of range" : "");
  }
}

}  // namespace
}  // namespace foundation
