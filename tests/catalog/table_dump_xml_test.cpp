// The table dump's element classes: Base64 of binary memos, the writer's bytes, the reader's
// grammar and messages, and the fields one asset record gives.
#include "catalog/storage/table_dump_xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "catalog/storage/xml_grammar.h"
#include "folder_fixture.h"
#include "test_env.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// The length is passed on, so the result does not depend on a closing zero.
std::string Bytes(const foundation::xmlBBase& root) {
  foundation::xmlBStringBuffer out;
  root.Write(out);
  return std::string(out.GetData(), std::size_t(out.GetLength()));
}

// The document is null when reading fails, and the error then holds the reader's message.
struct Read {
  std::unique_ptr<xmlCatalog> doc;
  std::string error;
};

// The text goes through a file because the context opens a path. The error is copied before the
// context goes out of scope.
Read ReadText(const std::string& text) {
  const std::string path = picora::test::MakeTempDir("dump-xml").string() + "/dump.xml";
  picora::test::WriteFile(path, text);
  foundation::xmlBFileContext c;
  Read r;
  EXPECT_EQ(c.Open(path), 1);
  r.doc = CatalogAcceptor_::Instance().ReadDocument(c);
  r.error = c.GetErrorText();
  return r;
}

// Tells an absent value from an empty one: absent gives a dash, empty gives two quotes.
std::string Text(const std::optional<std::string>& t) {
  return t ? "\"" + *t + "\"" : "-";
}

// Puts a whole document on one line for comparison. A table T at location x, with one record whose
// field N has no value, gives L"x" T"T" ["N"=-;].
std::string Describe(const xmlCatalog& d) {
  std::string s = "L" + Text(d.Location);
  for (const auto& t : d.Tables()) {
    s += " T" + Text(t->Name);
    for (const auto& r : t->Records()) {
      s += " [";
      for (const auto& f : r->FieldList()) s += Text(f->Name) + "=" + Text(f->Value) + ";";
      s += "]";
    }
  }
  return s;
}

}  // namespace

TEST(CatalogTableDumpXml, Base64OfEachTail) {
  // The lengths 0, 1, 2, 3 and 6 cover each possible remainder of a division by three. The bytes
  // 00 10 83 split into the six-bit numbers 0, 1, 2 and 3, hence ABCD, while a single FF leaves
  // two bits over and needs two padding signs.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"", ""},
      {"\xff", "/w=="},
      {std::string("\xff\x00", 2), "/wA="},
      {std::string("\x00\x10\x83", 3), "ABCD"},
      {"Picora", "UGljb3Jh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Four characters more than needed, all filled with a mark, so that a closing zero or extra
    // output would show: ABCD must leave ABCD####.
    std::string out(c.text.size() + 4, '#');
    EXPECT_EQ(Base64Encode(out.data(), out.size(),
                           reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
              0);
    // Exactly four characters for each started group of three, and nothing after them.
    EXPECT_EQ(out, c.text + "####");
    EXPECT_EQ(Base64Text(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
              c.text);
  }
  char out[8] = "#######";
  const unsigned char in[3] = {1, 2, 3};
  // Either null pointer is refused before the first character is written, which the untouched
  // marks prove.
  EXPECT_EQ(Base64Encode(nullptr, 8, in, 3), kEPointer);
  EXPECT_EQ(Base64Encode(out, 8, nullptr, 3), kEPointer);
  EXPECT_STREQ(out, "#######") << "nothing written";
}

TEST(CatalogTableDumpXml, WriterBytesAndTheirReading) {
  xmlCatalog doc;
  doc.Location = "/home/u/catalog/";
  auto assets = std::make_unique<xmlTable>("Asset");
  for (const char* name : {"a & b.jpg", "<c>.jpg"}) {
    auto r = std::make_unique<xmlRecord>();
    // Both records have the same ID; the element classes hold text and do not check it for
    // duplicates.
    r->AddField("ASSET_ID", "1");
    r->AddField("NAME", name);
    assets->AddRecord(std::move(r));
  }
  doc.AddTable(std::move(assets));
  // A table without records is still written with an opening and a closing Records tag, and the
  // reader must accept that.
  doc.AddTable(std::make_unique<xmlTable>("Empty"));
  const std::string bytes = Bytes(doc);
  // The exact bytes matter, line breaks included: one follows each opening tag of a container, but
  // none stands between two fields or between neighbouring records or tables.
  EXPECT_EQ(bytes,
            "<Catalog>\r\n<Location>/home/u/catalog/</Location>\r\n<Tables>\r\n<Table>\r\n"
            "<Name>Asset</Name>\r\n<Records>\r\n<Record>\r\n<Field Name=\"ASSET_ID\">1</Field>"
            "<Field Name=\"NAME\">a &amp; b.jpg</Field></Record><Record>\r\n"
            "<Field Name=\"ASSET_ID\">1</Field><Field Name=\"NAME\">&lt;c&gt;.jpg</Field></Record>"
            "</Records>\r\n</Table><Table>\r\n<Name>Empty</Name>\r\n<Records>\r\n</Records>\r\n"
            "</Table></Tables>\r\n</Catalog>");
  const std::string path = picora::test::MakeTempDir("dump-lint").string() + "/dump.xml";
  ASSERT_TRUE(doc.WriteFile(path));
  EXPECT_EQ(picora::test::ReadFile(path), bytes);
  // A second, independent parser confirms that the file is well-formed, so xmllint must be
  // installed where the tests run.
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  const Read back = ReadText(bytes);
  ASSERT_NE(back.doc, nullptr) << back.error;
  EXPECT_EQ(Describe(*back.doc), Describe(doc));
}

TEST(CatalogTableDumpXml, ReaderGrammarAndMessages) {
  // Leaves Table, Tables and Catalog open; each case carries on from here.
  const std::string head = "<Catalog><Location>x</Location><Tables><Table><Name>T</Name>";
  // The expected text is the description where reading succeeds and the message where it fails.
  // Records may be empty, but Tables and Record need at least one child. Several inputs simply
  // stop, since the reader gives up at the first error and never gets to the absent closing tags.
  const struct {
    const char* what;
    std::string text;
    std::string expected;
  } cases[] = {
      {"a field closed by />",
       head + "<Records><Record><Field Name='N'/></Record></Records>"
              "</Table></Tables></Catalog>",
       "L\"x\" T\"T\" [\"N\"=-;]"},
      {"records closed by />", head + "<Records /></Table></Tables></Catalog>", "L\"x\" T\"T\""},
      {"empty Tables", "<Catalog><Location>x</Location><Tables></Tables></Catalog>",
       "At least one element expected in repetition"},
      {"a record without fields", head + "<Records><Record></Record></Records></Table></Tables>",
       "At least one element expected in repetition"},
      {"a field without Name", head + "<Records><Record><Field>1</Field>",
       "Mandatory attribute missing: Name in Field"},
      {"Name twice", head + "<Records><Record><Field Name=\"A\" Name=\"B\">",
       "Duplicate attribute: Name"},
      {"a longer Records name", head + "<RecordsX>", "White space expected after TAG"},
      {"no Location", "<Catalog><Tables>", "String expected: <Location\n"},
      {"a longer root name", "<Catalogue>", "White space expected after TAG"},
      {"the end inside a field", head + "<Records><Record><Field Name=\"A\">abc",
       "Unexpected end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = ReadText(c.text);
    // A failed read has no document, so the message is compared in its place.
    EXPECT_EQ(r.doc ? Describe(*r.doc) : r.error, c.expected);
  }
}

// One asset record: the ordinary columns first (an empty date or text left out), then the
// memo columns (an empty text memo left out), each named as the engine names its column.
TEST(CatalogTableDumpXml, AnAssetRecordsFields) {
  FolderCatalog c;
  const auto [root, top] = c.AddRoot("/");
  (void)top;
  CDBAssetRec rec;
  rec.folderId = c.Path(root, "\\pics\\");
  rec.fileTypeId = 2;
  rec.name = "a & b.jpg";
  rec.caption = "sea <sun>";
  // The mask names the columns set here. RATING and CRC are not among them but must still be
  // exported.
  rec.columnMask = asset_column::kFolder | asset_column::kFileType | asset_column::kName |
                   asset_column::kCaption;
  ASSERT_EQ(c.Assets()->AddRecord(rec), kDbOk);
  xmlCatalog doc;
  ASSERT_EQ(c.Assets()->ExportXml(&doc, 1, nullptr), kDbOk);
  ASSERT_EQ(doc.Tables().size(), 1u);
  EXPECT_EQ(doc.Tables()[0]->Name, "Asset");
  ASSERT_EQ(doc.Tables()[0]->Records().size(), 1u);
  std::vector<std::string> names;
  std::string caption;
  for (const auto& f : doc.Tables()[0]->Records()[0]->FieldList()) {
    names.push_back(f->GetName());
    if (f->GetName() == "CAPTION") caption = f->GetValue();
  }
  // A name that is not found gives the size of the list, the value kept in missing.
  const auto at = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  const auto missing = std::ptrdiff_t(names.size());
  // The value is unescaped here, as escaping happens only when the document is written.
  EXPECT_EQ(caption, "sea <sun>");
  EXPECT_EQ(names.back(), "CAPTION") << "the only memo that holds text comes last";
  // This also proves that the columns are present, because an absent one would have an index
  // beyond CAPTION.
  for (const char* ordinary : {"ASSET_ID", "FOLDER_ID", "NAME", "RATING", "CRC"})
    EXPECT_LT(at(ordinary), at("CAPTION")) << ordinary;
  for (const char* absent : {"AUTHOR", "NOTES", "FTMODIFIED", "EXIFDATE"})
    EXPECT_EQ(at(absent), missing) << absent;
  // Column names in this table format have at most ten characters; FTMODIFIED just fits.
  for (const std::string& n : names) EXPECT_LE(n.size(), 10u) << n;
}
