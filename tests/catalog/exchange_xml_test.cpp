// The exchange file's element classes on their own: the bytes the writer gives, the grammar
// the reader takes with its first-error messages, and hostile documents.
#include "catalog/storage/exchange_xml.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "catalog/storage/xml_grammar.h"
#include "test_env.h"

using namespace catalog;

namespace {

// Writes the tree into a memory buffer and copies it out by explicit length, so a zero byte in the
// output would not cut the string short.
std::string Bytes(const foundation::xmlBBase& root) {
  foundation::xmlBStringBuffer out;
  root.Write(out);
  return std::string(out.GetData(), std::size_t(out.GetLength()));
}

// Keeps an absent text apart from a present but empty one: no value gives a bare dash, an empty
// string gives a pair of quotes. The expected trees rely on this, for example an empty Name
// element must read as absent and so show as a dash.
std::string Text(const std::optional<std::string>& t) {
  return t ? "\"" + *t + "\"" : "-";
}

// Recurses into the subcategories before closing the parenthesis, so nesting is visible in the
// result. The tree built in WriterBytes starts as c("Trips",2,7,"Journeys" c("Rome", with both
// parentheses closed at the end.
std::string Describe(const xmlCategory& c) {
  std::string s = "c(" + Text(c.Name) + "," + std::to_string(c.Attributes) + "," +
                  std::to_string(c.IconID) + "," + Text(c.NewName);
  for (const auto& sub : c.CategoryList()) s += " " + Describe(*sub);
  return s + ")";
}

// The whole tree read, compactly: absent texts as "-", present ones quoted.
std::string Describe(const xmlZavDB& d) {
  // The lists are printed in a fixed order (keywords, categories, assets, removable roots)
  // whatever their order in the document. That is why a file with its roots before its assets is
  // still expected as a(...) followed by r(...).
  std::string s = "V" + Text(d.Version);
  for (const auto& k : d.KeywordList()) s += " k(" + Text(k->Name) + "," + Text(k->NewName) + ")";
  for (const auto& c : d.CategoryList()) s += " " + Describe(*c);
  for (const auto& a : d.AssetList()) {
    // The first four members are the ones kAsset sets, and kNoAsset ends right after them.
    // Reordering the members here breaks the expected strings of the grammar table.
    s += " a(" + Text(a->Name) + "," + Text(a->Folder) + "," + Text(a->FileType) + "," +
         Text(a->ImageType) + "," + std::to_string(a->SortOrder) + "," + std::to_string(a->CRC) +
         "," + Text(a->DBDate) + "," + Text(a->Caption) + "," + Text(a->Author) + "," +
         Text(a->Notes) + "," + std::to_string(a->Rating);
    // Keywords (w) and categories (g) go inside the asset's parenthesis, so a value attached to
    // the wrong asset would change the string.
    for (const auto& k : a->AssetKeywordList()) s += " w" + Text(k->Value);
    for (const auto& c : a->AssetCategoryList()) s += " g" + Text(c->Value);
    s += ")";
  }
  for (const auto& r : d.RemovableRootList())
    s += " r(" + Text(r->Name) + "," + Text(r->DiscID) + "," + Text(r->RootType) + "," +
         Text(r->SysPath) + "," + Text(r->DBRootPath) + ")";
  return s;
}

// Result of one read. A null doc means the document was refused, and error then holds the first
// message. The position stays at -1 when the file could not even be opened.
struct Read {
  std::unique_ptr<xmlZavDB> doc;
  std::string error;
  int position = -1;
};

// Sends the text through a real file, because the reader's context opens a path. The context is
// destroyed on return, so callers examine the tree after its source is gone.
Read ReadText(const std::string& text) {
  const std::string path = picora::test::MakeTempDir("exchange-xml").string() + "/doc.xml";
  picora::test::WriteFile(path, text);
  foundation::xmlBFileContext c;
  Read r;
  if (!c.Open(path)) {
    r.error = "cannot open";
    return r;
  }
  r.doc = ZavDBAcceptor_::Instance().ReadDocument(c);
  // Fetched after a successful read too: the grammar test expects an empty error text next to a
  // tree.
  r.error = c.GetErrorText();
  r.position = c.GetErrorPosition();
  return r;
}

// Asks an independent parser, so that a mistake shared by the writer and the reader does not go
// unnoticed. It needs xmllint on the path: a missing tool gives a non-zero status and so counts as
// not well formed. The single quotes protect the path from the shell as long as it contains none
// itself.
bool WellFormed(const std::string& bytes) {
  const std::string path = picora::test::MakeTempDir("exchange-lint").string() + "/doc.xml";
  picora::test::WriteFile(path, bytes);
  return std::system(("xmllint --noout '" + path + "'").c_str()) == 0;
}

// Leaves the Asset element open so that WithAsset can append further members. The empty ImageType
// is expected to read as absent, which is the dash at the end of kNoAsset.
const std::string kAsset =
    "<Asset><Name>a.jpg</Name><Folder>/p/</Folder><FileType>JPEG</FileType>"
    "<ImageType></ImageType>";

// Puts the members after ImageType and closes the elements. The root's start tag is exactly 19
// characters long, and the document type case removes it with substr(19) to supply its own, so
// changing this tag means changing that number too.
std::string WithAsset(const std::string& members) {
  return "<ZavDB Version=\"1\"><AssetList>" + kAsset + members + "</Asset></AssetList></ZavDB>";
}

// The description of kAsset up to ImageType. A case appends SortOrder, CRC, DBDate, Caption,
// Author, Notes and Rating, so an asset with no further members ends in 0,0,-,-,-,-,0 and the
// parenthesis.
const std::string kNoAsset = "a(\"a.jpg\",\"/p/\",\"JPEG\",-,";

}  // namespace

// Builds three trees, compares the writer's output byte for byte, then has it checked by xmllint
// and read back. The byte comparison pins the layout, and the read back shows that escaping and
// unescaping undo each other.
TEST(CatalogExchangeXml, WriterBytes) {
  xmlZavDB keywords;
  keywords.Version = "1.2.3";
  // The ampersand in the first name forces an escape, while the second name passes through
  // unchanged.
  for (const char* name : {"sea & sun", "mountains"}) {
    auto k = std::make_unique<xmlKeyword>();
    k->Name = name;
    keywords.AddKeyword(std::move(k));
  }

  xmlZavDB categories;
  categories.Version = "1.0.0";
  auto trips = std::make_unique<xmlCategory>();
  trips->Name = "Trips";
  trips->Attributes = 2;
  trips->IconID = 7;
  trips->NewName = "Journeys";
  auto rome = std::make_unique<xmlCategory>();
  rome->Name = "Rome";
  // Rome has to be attached before trips is moved into the document, because trips is null after
  // that move.
  trips->AddCategory(std::move(rome));
  categories.AddCategory(std::move(trips));

  xmlZavDB asset;
  asset.Version = "1.0.0";
  auto a = std::make_unique<xmlAsset>();
  // Both kinds of quote are expected as entities even though element text does not require it.
  a->Name = "a \"b\" 'c'.jpg";
  a->Folder = "%MyDocuments%/trip/";
  // ImageType is left unset here, yet the expected bytes contain an empty ImageType element. An
  // unset NewName, as on the keywords above, produces no element at all.
  a->FileType = "JPEG";
  a->SortOrder = -4;
  a->CRC = 123456;
  a->DBDate = "20040102 03:04:05.006";
  a->Caption = "<sea> & sun";
  a->Author = "Ann";
  // The carriage return and line feed must both survive the round trip. A parser that follows the
  // XML standard would hand back a single line feed, so this reader must not be given that
  // normalisation.
  a->Notes = "line\r\nnext";
  a->Rating = 5;
  for (const char* w : {"sea", "sun"}) {
    auto k = std::make_unique<xmlAssetKeyword>();
    k->Value = w;
    a->AddAssetKeyword(std::move(k));
  }
  auto g = std::make_unique<xmlAssetCategory>();
  g->Value = "Trips\\Rome";
  a->AddAssetCategory(std::move(g));
  asset.AddAsset(std::move(a));
  auto r = std::make_unique<xmlRemovableRoot>();
  r->Name = "Disc 1";
  r->DiscID = "D1";
  r->RootType = "Removable";
  r->SysPath = "/media/disc";
  r->DBRootPath = "Removable\\D1";
  asset.AddRemovableRoot(std::move(r));
  // A list exists only once something was added to it.
  EXPECT_TRUE(asset.KeywordList().empty());

  // The doc member is a reference, so the three trees must outlive the array and stay unchanged
  // while it is used. In the expected bytes a line break follows each simple member, but none
  // stands between siblings in a list or after the root's end tag.
  const struct {
    const char* what;
    const xmlZavDB& doc;
    std::string bytes;
  } cases[] = {
      {"two keywords", keywords,
       "<ZavDB Version=\"1.2.3\">\r\n<KeywordList>\r\n<Keyword>\r\n<Name>sea &amp; sun</Name>\r\n"
       "</Keyword><Keyword>\r\n<Name>mountains</Name>\r\n</Keyword></KeywordList>\r\n</ZavDB>"},
      {"a category tree", categories,
       "<ZavDB Version=\"1.0.0\">\r\n<CategoryList>\r\n<Category>\r\n<Name>Trips</Name>\r\n"
       "<Attributes>2</Attributes>\r\n<IconID>7</IconID>\r\n<NewName>Journeys</NewName>\r\n"
       "<CategoryList>\r\n<Category>\r\n<Name>Rome</Name>\r\n<Attributes>0</Attributes>\r\n"
       "</Category></CategoryList>\r\n</Category></CategoryList>\r\n</ZavDB>"},
      {"an asset with every member", asset,
       "<ZavDB Version=\"1.0.0\">\r\n<AssetList>\r\n<Asset>\r\n"
       "<Name>a &quot;b&quot; &apos;c&apos;.jpg</Name>\r\n<Folder>%MyDocuments%/trip/</Folder>\r\n"
       "<FileType>JPEG</FileType>\r\n<ImageType></ImageType>\r\n<SortOrder>-4</SortOrder>\r\n"
       "<CRC>123456</CRC>\r\n<DBDate>20040102 03:04:05.006</DBDate>\r\n"
       "<Caption>&lt;sea&gt; &amp; sun</Caption>\r\n<Author>Ann</Author>\r\n"
       "<Notes>line\r\nnext</Notes>\r\n<Rating>5</Rating>\r\n<AssetKeywordList>\r\n"
       "<AssetKeyword>sea</AssetKeyword><AssetKeyword>sun</AssetKeyword></AssetKeywordList>\r\n"
       "<AssetCategoryList>\r\n<AssetCategory>Trips\\Rome</AssetCategory></AssetCategoryList>\r\n"
       "</Asset></AssetList>\r\n<RemovableRootList>\r\n<RemovableRoot>\r\n<Name>Disc 1</Name>\r\n"
       "<DiscID>D1</DiscID>\r\n<RootType>Removable</RootType>\r\n<SysPath>/media/disc</SysPath>\r\n"
       "<DBRootPath>Removable\\D1</DBRootPath>\r\n</RemovableRoot></RemovableRootList>\r\n"
       "</ZavDB>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = Bytes(c.doc);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_TRUE(WellFormed(bytes));
    // What is written reads back to the same tree.
    Read back = ReadText(bytes);
    // Stops the test when the read failed, since the next line dereferences the tree.
    ASSERT_NE(back.doc, nullptr) << back.error;
    EXPECT_EQ(Describe(*back.doc), Describe(c.doc));
  }
}

// Each row is a whole document with either the tree it must give or the first error it must stop
// at. Messages are compared exactly, including the line feed that some of them end with. Among the
// accepted forms is an asset keyword whose text is wrapped in a Name element, which must give the
// same value as the plain form.
TEST(CatalogExchangeXml, ReaderGrammarAndFirstErrors) {
  const struct {
    const char* what;
    std::string text;
    std::string expected;  // the tree read, or the first error
    std::string at = {};   // where the error stands: the text from there
  } cases[] = {
      {"declaration and comments first",
       "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n  <?pi x?><ZavDB Version=\"1\"/>",
       "V\"1\""},
      {"single quotes and />", "<ZavDB Version='1.0.0'/>", "V\"1.0.0\""},
      {"a second attribute", "<ZavDB Version=\"1\" Other=\"2\">", "Char expected: >\n", "Other"},
      {"Version twice", "<ZavDB Version=\"1\" Version=\"2\"/>", "Duplicate attribute: Version"},
      {"no Version", "<ZavDB >", "Mandatory attribute missing: Version in ZavDB"},
      {"unquoted Version", "<ZavDB Version=1/>", "Quote expected", "1/>"},
      {"a longer root name", "<ZavDBs Version=\"1\"/>", "White space expected after TAG", "s "},
      {"another root", "<Catalog/>", "String expected: <ZavDB\n", "<Catalog"},
      {"an empty keyword list", "<ZavDB Version=\"1\"><KeywordList></KeywordList></ZavDB>",
       "At least one element expected in repetition", "</KeywordList>"},
      {"an empty category list", "<ZavDB Version=\"1\"><CategoryList> </CategoryList></ZavDB>",
       "At least one element expected in repetition"},
      {"empty asset lists",
       "<ZavDB Version=\"1\"><AssetList /><RemovableRootList></RemovableRootList></ZavDB>",
       "V\"1\""},
      {"absent and spaced names",
       "<ZavDB Version=\"1\"><KeywordList><Keyword><Name></Name></Keyword>"
       "<Keyword>\r\n<Name> a  b </Name><NewName>c</NewName></Keyword></KeywordList></ZavDB>",
       "V\"1\" k(-,-) k(\" a  b \",\"c\")"},
      {"a keyword without Name",
       "<ZavDB Version=\"1\"><KeywordList><Keyword><NewName>c</NewName></Keyword></KeywordList>"
       "</ZavDB>",
       "String expected: <Name\n", "<NewName"},
      {"a longer child name",
       "<ZavDB Version=\"1\"><KeywordList><Keyword><Names>c</Names></Keyword></KeywordList>"
       "</ZavDB>",
       "White space expected after TAG", "s>c"},
      {"entities", WithAsset("<Caption>&amp;&nbsp;&lt;&gt;&quot;&apos;</Caption>"),
       "V\"1\" " + kNoAsset + "0,0,-,\"& <>\"'\",-,-,0)"},
      {"a numeric reference", WithAsset("<Caption>&#65;</Caption>"),
       "Other character expected (146)", "#65"},
      {"&a followed by neither m nor p", WithAsset("<Caption>&ax;</Caption>"),
       "Other character expected (145)"},
      {"a misspelt &amp;", WithAsset("<Caption>&amx;</Caption>"), "String expected: p;\n"},
      {"a misspelt &apos;", WithAsset("<Caption>&apox;</Caption>"), "String expected: os;\n"},
      {"a misspelt &lt;", WithAsset("<Caption>&lx;</Caption>"), "String expected: t;\n"},
      {"a misspelt &quot;", WithAsset("<Caption>&quo;</Caption>"), "String expected: uot;\n"},
      {"CDATA with markup, then text", WithAsset("<Notes><![CDATA[<b>&amp;</b>]]> more</Notes>"),
       "V\"1\" " + kNoAsset + "0,0,-,-,-,\"<b>&amp;</b> more\",0)"},
      {"integers with spaces and signs",
       WithAsset("<SortOrder> +7 </SortOrder><CRC>-2147483648</CRC><Rating>\n-3\n</Rating>"),
       "V\"1\" " + kNoAsset + "7,-2147483648,-,-,-,-,-3)"},
      {"no digits", WithAsset("<Rating></Rating>"), "V\"1\" " + kNoAsset + "0,0,-,-,-,-,0)"},
      {"a letter after the digits", WithAsset("<Rating>5x</Rating>"),
       "String expected: </Rating>\n", "x<"},
      {"a number beyond 32 bits", WithAsset("<CRC>2147483648</CRC>"), "Number out of range"},
      {"a long run of digits", WithAsset("<CRC>-99999999999999999999999</CRC>"),
       "Number out of range"},
      {"members out of order", WithAsset("<Rating>1</Rating><Caption>c</Caption>"),
       "String expected: </Asset>\n", "<Caption"},
      {"a category without Attributes",
       "<ZavDB Version=\"1\"><CategoryList><Category><Name>x</Name><IconID>1</IconID>"
       "</Category></CategoryList></ZavDB>",
       "String expected: <Attributes\n", "<IconID"},
      {"removable roots before assets, the earlier order",
       "<ZavDB Version=\"1\"><RemovableRootList><RemovableRoot><Name>D</Name><DiscID>1</DiscID>"
       "<RootType>R</RootType><SysPath>/m</SysPath><DBRootPath>x</DBRootPath></RemovableRoot>"
       "</RemovableRootList><AssetList>" +
           kAsset + "</Asset></AssetList></ZavDB>",
       "V\"1\" " + kNoAsset + "0,0,-,-,-,-,0) r(\"D\",\"1\",\"R\",\"/m\",\"x\")"},
      {"the earlier writer's form",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZavDB Version=\"1.0.0\">\n<KeywordList>"
       "</KeywordList>\n<CategoryList></CategoryList>\n<RemovableRootList></RemovableRootList>\n"
       "<AssetList>" +
           kAsset +
           "<Rating>0</Rating><AssetKeywordList><AssetKeyword><Name>sea</Name></AssetKeyword>"
           "</AssetKeywordList><AssetCategoryList><AssetCategory><Name>T\\R</Name>"
           "</AssetCategory></AssetCategoryList></Asset>\n</AssetList>\n</ZavDB>\n",
       "V\"1.0.0\" " + kNoAsset + "0,0,-,-,-,-,0 w\"sea\" g\"T\\R\")"},
      {"the end inside a text", "<ZavDB Version=\"1\"><KeywordList><Keyword><Name>abc",
       "Unexpected end of file"},
      {"the end inside the Version", "<ZavDB Version=\"1", "Unexpected end of file"},
      {"the end inside a comment", "<ZavDB Version=\"1\"><!-- c", "Unexpected end of file"},
      {"the end inside CDATA", WithAsset("<Notes><![CDATA[x"), "Unexpected end of file"},
      {"an empty file", "", "Unexpected end of file"},
      {"the end inside a tag name", "<ZavDB Version=\"1\"><KeywordList><Keyw",
       "Unexpected end of file"},
      {"the end before an end tag", "<ZavDB Version=\"1\"><AssetList>", "Unexpected end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = ReadText(c.text);
    // No flag tells the two kinds of row apart. A tree's description begins with V, so a document
    // that is read although an error was expected fails the comparison, and so does the reverse.
    if (r.doc) {
      EXPECT_EQ(Describe(*r.doc), c.expected);
      EXPECT_EQ(r.error, "");
      continue;
    }
    EXPECT_EQ(r.error, c.expected);
    // Rows without a marker leave the position unchecked.
    if (!c.at.empty()) {
      // The position is a byte offset into the file, and find gives the first occurrence, so a
      // marker must not appear earlier in the text. For the unquoted Version the marker 1/> is
      // first found at offset 15, just after the equals sign.
      EXPECT_EQ(r.position, int(c.text.find(c.at)));
    }
  }
}

// Each document must end in one definite error and no tree, however large or deep it is. The
// expected limits are part of the messages, so raising a limit in the reader means changing the
// rows here.
TEST(CatalogExchangeXml, HostileDocumentsAreRefusedWithinBounds) {
  std::string nested = "<ZavDB Version=\"1\"><CategoryList>";
  // Each level adds 64 characters, about 6.4 million in all, and no category is ever closed. The
  // expected error is the depth one and not the end of the file, so the reader has to give up
  // while descending. Without such a limit, recursion over the levels could exhaust the stack.
  for (int i = 0; i < 100000; ++i)
    nested += "<Category><Name>x</Name><Attributes>0</Attributes><CategoryList>";
  // 20u << 20 is 20,971,520 characters, above the limit of 16,777,216. The message names
  // 16,777,217, so reading stops at the first character too many, in plain text and in CDATA
  // alike. The entities declared in the document type are not expanded: their use gives the same
  // error as an unknown reference. Cutting at 88 characters ends the last document inside the
  // FileType text, after JPE.
  const struct {
    const char* what;
    std::string text;
    std::string error;
  } cases[] = {
      {"entities a document type defines",
       "<!DOCTYPE z [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
       "<ZavDB Version=\"1\">" +
           WithAsset("<Caption>&b;&b;&b;</Caption>").substr(19),
       "Other character expected (146)"},
      {"100,000 nested categories", nested, "Elements nested too deeply"},
      {"a 20 MB text", WithAsset("<Notes>" + std::string(20u << 20, 'n') + "</Notes>"),
       "Maximum text length exceeded:  16777217 > 16777216\n"},
      {"a 20 MB CDATA section",
       WithAsset("<Notes><![CDATA[" + std::string(20u << 20, 'n') + "]]></Notes>"),
       "Maximum text length exceeded:  16777217 > 16777216\n"},
      {"a long Version", "<ZavDB Version=\"" + std::string(10000, 'v') + "\"/>",
       "Maximum attribute length exceeded:  4097 > 4096\n"},
      {"a truncated file", WithAsset("<Caption>c</Caption>").substr(0, 88),
       "Unexpected end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = ReadText(c.text);
    // A refused document must not hand back the part that was read before the error.
    EXPECT_EQ(r.doc, nullptr);
    EXPECT_EQ(r.error, c.error);
  }
}

// A text far longer than the reader's window of pages, with entities and CDATA standing
// across the pages' edges, reads back byte for byte.
TEST(CatalogExchangeXml, TextsAcrossTheReadWindow) {
  std::string notes;
  // The pieces vary in length with the digits of i and the two remainders, so the special
  // characters fall at many different offsets.
  for (int i = 0; i < 20000; ++i) {
    // The letters stand in a literal of their own because directly after \xff the compiler would
    // take a to f as further hex digits. The bytes 0x01 and 0xff are not valid in an XML document
    // encoded as UTF-8, so the reader is expected to pass bytes through unjudged, and this output
    // is not given to WellFormed.
    const std::string piece = std::to_string(i) + (i % 7 == 0 ? "&<>" : " \t") +
                              (i % 13 == 0 ? "\x01\xff" : "") + "abcdefgh";
    notes += piece;
  }
  xmlZavDB doc;
  doc.Version = "1";
  auto a = std::make_unique<xmlAsset>();
  a->Name = "a.jpg";
  a->Notes = notes;
  // 49,157 characters without a single escape, five more than a multiple of 16,384.
  a->Caption = std::string(3 * 16384 + 5, 'c');
  doc.AddAsset(std::move(a));
  // Puts 0, 5,000 and 10,000 blanks in front of the root, which moves the whole document relative
  // to the page edges. It also requires the reader to accept white space before the root.
  for (int shift = 0; shift < 3; ++shift) {
    SCOPED_TRACE(shift);
    const std::string bytes = std::string(std::size_t(shift) * 5000, ' ') + Bytes(doc);
    const Read back = ReadText(bytes);
    ASSERT_NE(back.doc, nullptr) << back.error;
    EXPECT_EQ(back.doc->AssetList()[0]->Notes, notes);
    EXPECT_EQ(back.doc->AssetList()[0]->Caption, std::string(3 * 16384 + 5, 'c'));
  }
  // The same through CDATA sections.
  const std::string cdata = WithAsset("<Notes><![CDATA[" + notes + "]]>&amp;<![CDATA[x]]></Notes>");
  const Read back = ReadText(cdata);
  ASSERT_NE(back.doc, nullptr) << back.error;
  EXPECT_EQ(back.doc->AssetList()[0]->Notes, notes + "&x");
}
