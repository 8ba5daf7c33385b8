// Lookup lists and their items: the built-in lists, keys and values, quoting, the keyword
// exchange and the initial items file.
#include <gtest/gtest.h>

#include <cstdio>

#include "catalog/storage/db_init_xml.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

struct Connected {
  std::string folder = NewCatalog("lists");
  CDBConnectionCore core{nullptr};
  Connected() { EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk); }
  CDBLookupListTable* Lists() {
    return static_cast<CDBLookupListTable*>(core.GetCatalog()->GetTable(TableSlot::kLookupList));
  }
  CDBLookupListItemTable* Items() {
    return static_cast<CDBLookupListItemTable*>(
        core.GetCatalog()->GetTable(TableSlot::kLookupListItem));
  }
  std::vector<std::pair<std::string, std::string>> ItemsOf(std::int64_t list) {
    foundation::CollectionClass<CDBLookupListItemRec> items;
    EXPECT_EQ(Items()->ListItems(list, items), kDbOk);
    std::vector<std::pair<std::string, std::string>> out;
    for (auto* r = items.GetFirst(); r; r = items.GetNext()) out.emplace_back(r->key, r->value);
    return out;
  }
};

class CountingProgress : public QueueProgress {
 public:
  explicit CountingProgress(int allowed) : allowed_(allowed) {}
  void Start(int, int, int, int) override {}
  bool SetText(const std::string&) override { return true; }
  bool SetTextAndStep(const std::string&, int) override { return Step(1); }
  bool Step(int) override { return allowed_-- > 0; }
  void Finish() override {}

 private:
  int allowed_;
};

}  // namespace

TEST(CatalogLookupLists, BuiltInListsAndTheSixRatings) {
  Connected c;
  std::int64_t rating = 0, keyword = 0, image = 0, named = 0;
  ASSERT_EQ(c.Lists()->AddRatingList(rating), kDbOk);
  ASSERT_EQ(c.Lists()->AddKeywordList(keyword), kDbOk);
  ASSERT_EQ(c.Lists()->AddImageTypeList(image), kDbOk);
  ASSERT_EQ(c.Lists()->AddNamedList("Lens", named), kDbOk);
  EXPECT_EQ(c.ItemsOf(rating),
            (std::vector<std::pair<std::string, std::string>>{{"0", "Unrated"},
                                                              {"1", "Rating 1"},
                                                              {"2", "Rating 2"},
                                                              {"3", "Rating 3"},
                                                              {"4", "Rating 4"},
                                                              {"5", "Rating 5"}}));
  const struct {
    std::int64_t id;
    const char* name;
    std::uint8_t hidden, automatic;
  } lists[] = {{rating, "Rating", 1, 255},
               {keyword, "Keyword", 1, 1},
               {image, "ImageType", 255, 255},
               {named, "Lens", 1, 255}};
  for (const auto& l : lists) {
    // A new catalog has lists of these names already: each is read by its own ID.
    CDBLookupListRec rec;
    ASSERT_EQ(c.Lists()->ReadByID(l.id, rec), kDbOk);
    EXPECT_EQ(rec.name, l.name);
    EXPECT_EQ(rec.keyName, std::string(l.name) + "Key");
    EXPECT_EQ(rec.valueName, std::string(l.name) + "Value");
    EXPECT_EQ(rec.keyHidden, l.hidden);
    EXPECT_EQ(rec.keyAutomatic, l.automatic);
  }
  CDBLookupListRec rec;
  ASSERT_EQ(c.Lists()->FindByName("Lens", rec), kDbOk);
  EXPECT_EQ(rec.id, named);
  EXPECT_EQ(c.Lists()->FindByName("rating", rec), kDbNotFound);
  EXPECT_EQ(c.Items()->HasItems(rating), kDbReferenced);
  EXPECT_EQ(c.Items()->HasItems(keyword), kDbOk);
  // A second rating list is a list of its own with its own items.
  std::int64_t again = 0;
  ASSERT_EQ(c.Lists()->AddRatingList(again), kDbOk);
  EXPECT_NE(again, rating);
  EXPECT_EQ(c.ItemsOf(again).size(), 6u);
}

TEST(CatalogLookupLists, KeysValuesAndTheAutomaticKey) {
  Connected c;
  std::int64_t list = 0, other = 0;
  ASSERT_EQ(c.Lists()->AddNamedList("Places", list), kDbOk);
  ASSERT_EQ(c.Lists()->AddNamedList("Other", other), kDbOk);
  CDBLookupListItemRec a;
  a.lookupListId = list;
  a.key = "  P1 ";
  a.value = "Paris";
  ASSERT_EQ(c.Items()->AddRecord(false, a), kDbOk);
  EXPECT_EQ(a.key, "P1");
  CDBLookupListItemRec dup = a;
  dup.key = "P1";
  EXPECT_EQ(c.Items()->AddRecord(false, dup), kDbExists);
  dup.lookupListId = other;
  EXPECT_EQ(c.Items()->AddRecord(false, dup), kDbOk) << "keys are unique per list only";
  dup.lookupListId = 4242;
  dup.key = "new";
  EXPECT_EQ(c.Items()->AddRecord(false, dup), kDbNoReference);

  CDBLookupListItemRec automatic;
  automatic.lookupListId = list;
  automatic.key = "ignored";
  automatic.value = "Rome";
  ASSERT_EQ(c.Items()->AddRecord(true, automatic), kDbOk);
  EXPECT_EQ(automatic.key, std::to_string(automatic.id));
  CDBLookupListItemRec back;
  ASSERT_EQ(c.Items()->ReadByID(automatic.id, back), kDbOk);
  EXPECT_EQ(back.key, std::to_string(automatic.id));
  // No value check on this path: the same value twice is two items.
  ASSERT_EQ(c.Items()->AddRecord(true, automatic), kDbOk);
  EXPECT_EQ(c.ItemsOf(list).size(), 3u);

  std::int64_t id = 0;
  EXPECT_EQ(c.Items()->FindByKey(list, "P1", id), kDbOk);
  EXPECT_EQ(id, a.id);
  EXPECT_EQ(c.Items()->FindByKey(list, "p1", id), kDbNotFound);
  EXPECT_EQ(c.Items()->FindByKey(list, "P", id), kDbNotFound);
  EXPECT_EQ(c.Items()->FindByValue(list, "PARIS", id), kDbOk);
  EXPECT_EQ(id, a.id);
  bool found = false;
  ASSERT_EQ(c.Items()->FindByValueLower(list, "pArIs", found, id), kDbOk);
  EXPECT_TRUE(found);
  ASSERT_EQ(c.Items()->FindByValueLower(list, "Pari", found, id), kDbOk);
  EXPECT_FALSE(found);
}

TEST(CatalogLookupLists, QuotesInKeysValuesAndNames) {
  Connected c;
  const char* texts[] = {"say \"hi\"", "it's", ".OR.", "\") .OR. .T. .OR. (\"", "a' .OR. 'b"};
  for (const char* t : texts) {
    std::int64_t list = 0;
    ASSERT_EQ(c.Lists()->AddNamedList(t, list), kDbOk);
    CDBLookupListItemRec item;
    item.lookupListId = list;
    item.key = t;
    item.value = t;
    ASSERT_EQ(c.Items()->AddRecord(false, item), kDbOk) << t;
    CDBLookupListRec rec;
    ASSERT_EQ(c.Lists()->FindByName(t, rec), kDbOk) << t;
    EXPECT_EQ(rec.id, list);
    std::int64_t id = 0;
    EXPECT_EQ(c.Items()->FindByKey(list, t, id), kDbOk) << t;
    EXPECT_EQ(c.Items()->FindByValue(list, t, id), kDbOk) << t;
    bool exists = false;
    ASSERT_EQ(c.Items()->KeyExists(list, t, exists), kDbOk);
    EXPECT_TRUE(exists);
    ASSERT_EQ(c.Items()->KeyExists(list, std::string(t) + "x", exists), kDbOk);
    EXPECT_FALSE(exists);
  }
  CDBLookupListRec rec;
  EXPECT_EQ(c.Lists()->FindByName("\" .OR. .T. .OR. \"", rec), kDbNotFound);
}

TEST(CatalogLookupLists, KeywordExchange) {
  Connected c;
  std::int64_t list = 0;
  ASSERT_EQ(c.Lists()->AddKeywordList(list), kDbOk);
  const std::vector<CDBLookupListItemTable::Keyword> words = {
      {"Beach", ""}, {"Sunset", ""}, {"beach", ""}};
  CountingProgress progress(100);
  ASSERT_EQ(c.Items()->ImportKeywordsXml(&progress, words, 0, list), kDbOk);
  ASSERT_EQ(c.Items()->ImportKeywordsXml(&progress, words, 0, list), kDbOk);
  std::vector<std::string> names;
  ASSERT_EQ(c.Items()->ExportKeywordsXml(names, list), kDbOk);
  EXPECT_EQ(names, (std::vector<std::string>{"Beach", "Sunset"}));

  // A rename applies unless the new name is taken or the option keeps old names.
  const struct {
    CDBLookupListItemTable::Keyword word;
    int options;
    std::vector<std::string> after;
  } renames[] = {{{"sunset", "Dusk"}, 1, {"Beach", "Sunset"}},
                 {{"sunset", "BEACH"}, 0, {"Beach", "Sunset"}},
                 {{"sunset", "Dusk"}, 0, {"Beach", "Dusk"}}};
  for (const auto& r : renames) {
    ASSERT_EQ(c.Items()->ImportKeywordsXml(&progress, {r.word}, r.options, list), kDbOk);
    names.clear();
    ASSERT_EQ(c.Items()->ExportKeywordsXml(names, list), kDbOk);
    EXPECT_EQ(names, r.after);
  }
  CountingProgress cancelled(1);
  EXPECT_EQ(c.Items()->ImportKeywordsXml(&cancelled, {{"One", ""}, {"Two", ""}}, 0, list),
            kDbCancelled);
  names.clear();
  ASSERT_EQ(c.Items()->ExportKeywordsXml(names, list), kDbOk);
  EXPECT_EQ(names.size(), 3u);
}

TEST(CatalogLookupLists, InitialItemsFile) {
  const struct {
    const char* file;
    int rc;
  } cases[] = {{"missing.xml", kDbBadInitFile},   {"version2.xml", kDbBadInitFile},
               {"cut.xml", kDbBadInitFile},       {"other_root.xml", kDbBadInitFile},
               {"unknown_list.xml", kDbNotFound}, {"good.xml", kDbOk}};
  for (const auto& cs : cases) {
    Connected c;
    std::int64_t colours = 0;
    ASSERT_EQ(c.Lists()->AddNamedList("Colours", colours), kDbOk);
    // Every catalog has its keyword list from its creation.
    CDBLookupListRec keywords;
    ASSERT_EQ(c.Lists()->FindByName("Keyword", keywords), kDbOk);
    const std::int64_t keyword = keywords.id;
    const std::string path = picora::test::DataPath("catalog/dbinit/").string() + cs.file;
    EXPECT_EQ(c.Items()->LoadInitialItems(path), cs.rc) << cs.file;
    if (cs.rc != kDbOk) {
      EXPECT_TRUE(c.ItemsOf(colours).empty()) << cs.file;
      continue;
    }
    EXPECT_EQ(c.ItemsOf(colours), (std::vector<std::pair<std::string, std::string>>{
                                      {"R", "Red & warm"}, {"G", "綠色"}}));
    const auto words = c.ItemsOf(keyword);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].second, "Holiday");
    EXPECT_NE(words[0].first, "");
  }
}

TEST(CatalogLookupLists, HostileInitFilesAreRefused) {
  const std::string dir = picora::test::MakeTempDir("dbinit").string() + "/";
  const std::string deep = std::string(5000, '<') + "a>";
  std::string nested;
  for (int i = 0; i < 200; ++i) nested += "<a>";
  const std::string cases[] = {
      "",
      deep,
      nested,
      "<DBInit Version=\"1.0\"><LookupListInit></Wrong></DBInit>",
      "<DBInit Version=\"1.0",
      "<DBInit Version='1.0'><![CDATA[x",
      std::string("<DBInit Version=\"1.0\">\0\0\0", 26),
  };
  for (const std::string& text : cases) {
    picora::test::WriteFile(dir + "f.xml", text);
    xmlDBInit doc;
    EXPECT_FALSE(doc.Open(dir + "f.xml") && doc.GetVersion() == "1.0" && !doc.GetLists().empty())
        << text.substr(0, 40);
  }
}

// Look-ups seek in the key and value tags: texts that share a beginning, the same value in
// two lists, a deleted item and an edit made through another connection must all resolve
// as a walk of the list would.
TEST(CatalogLookupLists, SeekingLookupsAgreeWithTheList) {
  Connected c;
  std::int64_t first = 0, second = 0;
  ASSERT_EQ(c.Lists()->AddNamedList("First", first), kDbOk);
  ASSERT_EQ(c.Lists()->AddNamedList("Second", second), kDbOk);
  auto add = [&](std::int64_t list, const std::string& key, const std::string& value) {
    CDBLookupListItemRec r;
    r.lookupListId = list;
    r.key = key;
    r.value = value;
    EXPECT_EQ(c.Items()->AddRecord(false, r), kDbOk) << key;
    return r.id;
  };
  const std::int64_t parisLong = add(first, "P10", "Paris 10e");
  const std::int64_t paris = add(first, "P1", "Paris");
  const std::int64_t control = add(first, std::string("P1\x01", 3), std::string("Paris\x01", 6));
  const std::int64_t elsewhere = add(second, "P1", "PARIS");
  const std::int64_t accented = add(first, "E", "\xc3\x89lan");  // "Élan"
  const std::int64_t gone = add(first, "G", "Gone");
  ASSERT_EQ(c.Items()->DeleteByID(gone), kDbOk);

  struct Case {
    std::int64_t list;
    std::string key, value;
    std::int64_t id;  // 0: not found
  } cases[] = {
      {first, "P1", "paris", paris},
      {first, "P10", "PARIS 10E", parisLong},
      {first, std::string("P1\x01", 3), std::string("PARIS\x01", 6), control},
      {second, "P1", "Paris", elsewhere},
      {first, "P", "Pari", 0},
      {first, "G", "Gone", 0},
      {second, "P10", "Paris 10e", 0},
  };
  for (const Case& k : cases) {
    std::int64_t id = -1;
    EXPECT_EQ(c.Items()->FindByKey(k.list, k.key, id), k.id ? kDbOk : kDbNotFound) << k.key;
    if (k.id) {
      EXPECT_EQ(id, k.id) << k.key;
    }
    id = -1;
    EXPECT_EQ(c.Items()->FindByValue(k.list, k.value, id), k.id ? kDbOk : kDbNotFound) << k.value;
    if (k.id) {
      EXPECT_EQ(id, k.id) << k.value;
    }
    bool exists = false;
    ASSERT_EQ(c.Items()->KeyExists(k.list, k.key + "  ", exists), kDbOk);
    EXPECT_EQ(exists, k.id != 0) << k.key;
  }

  // Upper and lower case fold every letter, by the one rule of the engine's UPPER and LOWER.
  struct Folded {
    std::string value;
    bool byValue, byLower;
  } folded[] = {
      {"\xc3\xa9LAN", true, true}, {"\xc3\x89LAN", true, true}, {"\xc3\x89lan", true, true}};
  for (const Folded& f : folded) {
    std::int64_t id = 0;
    EXPECT_EQ(c.Items()->FindByValue(first, f.value, id) == kDbOk, f.byValue) << f.value;
    bool found = false;
    ASSERT_EQ(c.Items()->FindByValueLower(first, f.value, found, id), kDbOk);
    EXPECT_EQ(found, f.byLower) << f.value;
    if (found) {
      EXPECT_EQ(id, accented);
    }
  }

  // Another connection renames an item: this one finds it by its new value only.
  CDBConnectionCore other{nullptr};
  ASSERT_EQ(other.Connect(c.folder, kConnNormal, false), kDbOk);
  auto* otherItems = static_cast<CDBLookupListItemTable*>(
      other.GetCatalog()->GetTable(TableSlot::kLookupListItem));
  CDBLookupListItemRec rec;
  ASSERT_EQ(otherItems->ReadByID(paris, rec), kDbOk);
  rec.value = "Lutetia";
  ASSERT_EQ(otherItems->EditRecord(rec), kDbOk);
  std::int64_t id = 0;
  EXPECT_EQ(c.Items()->FindByValue(first, "lutetia", id), kDbOk);
  EXPECT_EQ(id, paris);
  EXPECT_EQ(c.Items()->FindByValue(first, "Paris", id), kDbNotFound);
}

// The combined key of a list value is the field and item zero-filled to 17 digits each, as
// "%017lld%017lld" writes them, for the IDs a catalog hands out and for any other.
TEST(CatalogLookupLists, FieldItemKeyIsTheTwoIdsZeroFilled) {
  const std::int64_t cases[][2] = {{0, 0},
                                   {22, 3},
                                   {1, 99999999999999999},
                                   {99999999999999999, 100000000000000000},
                                   {-5, 7},
                                   {INT64_MAX, INT64_MIN}};
  for (const auto& [field, item] : cases) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%017lld%017lld", static_cast<long long>(field),
                  static_cast<long long>(item));
    EXPECT_EQ(CDBLookupValueItemTable::FieldItemKey(field, item), expected) << field << " " << item;
  }
}
