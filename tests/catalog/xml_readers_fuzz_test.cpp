// Mutated documents of the three catalog XML formats: whatever the bytes, a reader gives a
// tree or an error, never a crash, a hang or a read out of bounds (the sanitizer trees run
// these). The mutations are drawn from a fixed seed, so a failure repeats; the number per
// format is PICORA_XML_FUZZ_CASES (300 when unset), raised for a longer run by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "catalog/storage/db_init_xml.h"
#include "catalog/storage/exchange_xml.h"
#include "catalog/storage/table_dump_xml.h"
#include "test_env.h"

using namespace catalog;

namespace {

int Cases() {
  const char* n = std::getenv("PICORA_XML_FUZZ_CASES");
  return n && *n ? std::atoi(n) : 300;
}

const char* const kTokens[] = {"<",
                               ">",
                               "/>",
                               "</",
                               "&",
                               "&amp;",
                               "&nbsp;",
                               "&#65;",
                               "<![CDATA[",
                               "]]>",
                               "<!--",
                               "-->",
                               "<?",
                               "<!",
                               "\"",
                               "'",
                               "=",
                               "-",
                               "+",
                               "2147483648",
                               "9",
                               "\0",
                               " ",
                               "\r\n",
                               "<Category",
                               "<CategoryList>",
                               "<Field Name=\"X\">",
                               "<Record>",
                               "TRUE",
                               "Yes"};

// One document changed in one to four places.
std::string Mutate(std::string text, std::mt19937& random) {
  const int edits = 1 + int(random() % 4);
  for (int e = 0; e < edits; ++e) {
    const std::size_t at = text.empty() ? 0 : random() % text.size();
    switch (random() % 6) {
      case 0:  // a byte changed
        if (!text.empty()) text[at] = char(random() % 256);
        break;
      case 1: {  // a token put in
        const std::string token = kTokens[random() % std::size(kTokens)];
        text.insert(at, token.empty() ? std::string(1, '\0') : token);
        break;
      }
      case 2:  // a stretch taken out
        text.erase(at, random() % 64);
        break;
      case 3: {  // a stretch repeated
        const std::string part = text.substr(at, random() % 200);
        text.insert(at, part);
        break;
      }
      case 4:  // the end cut off
        text.resize(at);
        break;
      default:  // a digit run grown
        text.insert(at, std::string(1 + random() % 30, char('0' + random() % 10)));
        break;
    }
  }
  return text;
}

void Fuzz(const std::string& seed, const std::function<bool(foundation::xmlBContext&)>& read) {
  std::mt19937 random(20261228);
  const std::string path = picora::test::MakeTempDir("xml-fuzz").string() + "/doc.xml";
  int accepted = 0;
  for (int i = 0; i < Cases(); ++i) {
    const std::string text = Mutate(seed, random);
    picora::test::WriteFile(path, text);
    foundation::xmlBFileContext c;
    ASSERT_EQ(c.Open(path), 1);
    const bool ok = read(c);
    // A reader that gives no tree says why; one that gives a tree holds no error.
    EXPECT_EQ(ok, !c.HasError()) << i;
    if (!ok) {
      EXPECT_FALSE(c.GetErrorText().empty()) << i;
    }
    accepted += ok;
  }
  testing::Test::RecordProperty("accepted", accepted);
}

std::string ExchangeSeed() {
  xmlZavDB doc;
  doc.Version = "1.0.0";
  auto k = std::make_unique<xmlKeyword>();
  k->Name = "sea & sun";
  k->NewName = "sun";
  doc.AddKeyword(std::move(k));
  auto top = std::make_unique<xmlCategory>();
  top->Name = "Trips";
  top->Attributes = 2;
  top->IconID = 3;
  auto sub = std::make_unique<xmlCategory>();
  sub->Name = "Rome";
  top->AddCategory(std::move(sub));
  doc.AddCategory(std::move(top));
  auto a = std::make_unique<xmlAsset>();
  a->Name = "a.jpg";
  a->Folder = "/p/";
  a->SortOrder = 3;
  a->CRC = -7;
  a->Caption = "<c> & 'd'";
  a->Rating = 5;
  auto w = std::make_unique<xmlAssetKeyword>();
  w->Value = "sea";
  a->AddAssetKeyword(std::move(w));
  auto g = std::make_unique<xmlAssetCategory>();
  g->Value = "Trips\\Rome";
  a->AddAssetCategory(std::move(g));
  doc.AddAsset(std::move(a));
  auto r = std::make_unique<xmlRemovableRoot>();
  r->Name = "Disc";
  doc.AddRemovableRoot(std::move(r));
  foundation::xmlBStringBuffer out;
  doc.Write(out);
  return std::string("<!-- x --><![CDATA[ignored]]>") + out.GetData();
}

}  // namespace

TEST(CatalogXmlReadersFuzz, ExchangeFile) {
  Fuzz(ExchangeSeed(), [](foundation::xmlBContext& c) {
    return ZavDBAcceptor_::Instance().ReadDocument(c) != nullptr;
  });
}

TEST(CatalogXmlReadersFuzz, TableDump) {
  xmlCatalog doc;
  doc.Location = "/c/";
  auto t = std::make_unique<xmlTable>("Asset");
  auto r = std::make_unique<xmlRecord>();
  r->AddField("ASSET_ID", "1");
  r->AddField("NAME", "a & b");
  r->AddField("THUMB", "AAEC");
  t->AddRecord(std::move(r));
  doc.AddTable(std::move(t));
  foundation::xmlBStringBuffer out;
  doc.Write(out);
  Fuzz(out.GetData(), [](foundation::xmlBContext& c) {
    return CatalogAcceptor_::Instance().ReadDocument(c) != nullptr;
  });
}

TEST(CatalogXmlReadersFuzz, InitialLists) {
  xmlDBInit doc;
  doc.Version = "1.0";
  auto l = std::make_unique<xmlLookupList>();
  l->Name = "Colours";
  l->IsKeyHidden = 1;
  auto i = std::make_unique<xmlLookupListItem>();
  i->Key = "R";
  i->Value = "Red & warm";
  l->AddLookupListItem(std::move(i));
  doc.AddLookupList(std::move(l));
  foundation::xmlBStringBuffer out;
  doc.Write(out);
  Fuzz(out.GetData(), [](foundation::xmlBContext& c) {
    return DBInitAcceptor_::Instance().ReadDocument(c) != nullptr;
  });
}
