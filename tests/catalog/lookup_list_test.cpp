// Lookup lists and their items: the built-in lists, keys and values, quoting, the keyword
// exchange and the initial items file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "catalog/storage/db_init_xml.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Every test builds its own Connected, so no list or item carries over from one test to another.
// The folder is declared before the core because the constructor body connects the core to that
// folder. A failed connect is recorded with EXPECT, since gtest's ASSERT macros contain a return
// that a constructor does not allow.
struct Connected {
  std::string folder = NewCatalog("lists");
  CDBConnectionCore core{nullptr};
  Connected() { EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk); }
  // The cast is unchecked: the slot and the table class named here must be changed together. The
  // pointer belongs to the connection's catalog and is of use only while this object lives.
  CDBLookupListTable* Lists() {
    return static_cast<CDBLookupListTable*>(core.GetCatalog()->GetTable(TableSlot::kLookupList));
  }
  CDBLookupListItemTable* Items() {
    return static_cast<CDBLookupListItemTable*>(
        core.GetCatalog()->GetTable(TableSlot::kLookupListItem));
  }
  // Keeps the order in which ListItems delivers the rows, so a comparison with the result checks
  // the sequence as well as the contents. A list without items gives an empty vector.
  std::vector<std::pair<std::string, std::string>> ItemsOf(std::int64_t list) {
    foundation::CollectionClass<CDBLookupListItemRec> items;
    EXPECT_EQ(Items()->ListItems(list, items), kDbOk);
    std::vector<std::pair<std::string, std::string>> out;
    // The collection holds the position itself: GetFirst starts the walk and GetNext moves on
    // until it returns null, so only one walk can be under way at a time.
    for (auto* r = items.GetFirst(); r; r = items.GetNext()) out.emplace_back(r->key, r->value);
    return out;
  }
};

// Lets a test fix how many steps an import may take before it is told to stop. The text calls
// always agree to go on; only the step calls use up the budget.
class CountingProgress : public QueueProgress {
 public:
  explicit CountingProgress(int allowed) : allowed_(allowed) {}
  void Start(int, int, int, int) override {}
  bool SetText(const std::string&) override { return true; }
  // The step size is ignored and the call counts as one step, so both ways of stepping draw on the
  // same budget.
  bool SetTextAndStep(const std::string&, int) override { return Step(1); }
  // The comparison uses the count before it drops. With 1 allowed, the first call tests 1 > 0 and
  // returns true, and the second tests 0 > 0 and returns false.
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
  // The pairs are compared in order, so the six ratings must come back from "0" to "5". The keys
  // are texts, not numbers.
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
    // The two flags are compared as the stored bytes, not as true or false: 1 and 255 are
    // different expected values, and Rating's pair 1, 255 must not turn into Keyword's 1, 1.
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
    // The column captions derive from the list's name: "Lens" gives "LensKey" and "LensValue".
    EXPECT_EQ(rec.keyName, std::string(l.name) + "Key");
    EXPECT_EQ(rec.valueName, std::string(l.name) + "Value");
    EXPECT_EQ(rec.keyHidden, l.hidden);
    EXPECT_EQ(rec.keyAutomatic, l.automatic);
  }
  CDBLookupListRec rec;
  // "Lens" is searched by name because one list bears it. "Rating" would not do here: the
  // catalog's own list and the one added above share that name, so a search would not single out
  // the new ID.
  ASSERT_EQ(c.Lists()->FindByName("Lens", rec), kDbOk);
  EXPECT_EQ(rec.id, named);
  // List names are matched with regard to case, so "rating" does not find "Rating".
  EXPECT_EQ(c.Lists()->FindByName("rating", rec), kDbNotFound);
  // HasItems answers through its result code: kDbReferenced for a list that has items, kDbOk for
  // one that is empty. The rating list was created with its items, the keyword list without any.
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
  // The blanks on both sides go: the add turns "  P1 " into "P1" and writes the trimmed key back
  // into the caller's record.
  a.key = "  P1 ";
  a.value = "Paris";
  ASSERT_EQ(c.Items()->AddRecord(false, a), kDbOk);
  EXPECT_EQ(a.key, "P1");
  CDBLookupListItemRec dup = a;
  dup.key = "P1";
  // The list and the key together must be unique. "P1" is taken in this list, although it was
  // passed in with blanks the first time, because the trimmed form is what counts.
  EXPECT_EQ(c.Items()->AddRecord(false, dup), kDbExists);
  dup.lookupListId = other;
  EXPECT_EQ(c.Items()->AddRecord(false, dup), kDbOk) << "keys are unique per list only";
  // No list has this ID. The key is changed as well, so that the absent list is the one reason
  // left for the refusal.
  dup.lookupListId = 4242;
  dup.key = "new";
  EXPECT_EQ(c.Items()->AddRecord(false, dup), kDbNoReference);

  CDBLookupListItemRec automatic;
  automatic.lookupListId = list;
  // With true as the first argument the caller's key is dropped and the new row's ID takes its
  // place as decimal text: an item with ID 17 gets the key "17".
  automatic.key = "ignored";
  automatic.value = "Rome";
  ASSERT_EQ(c.Items()->AddRecord(true, automatic), kDbOk);
  EXPECT_EQ(automatic.key, std::to_string(automatic.id));
  CDBLookupListItemRec back;
  // The record in memory could carry the new key while the row does not, so the row is read back
  // to check what was stored.
  ASSERT_EQ(c.Items()->ReadByID(automatic.id, back), kDbOk);
  EXPECT_EQ(back.key, std::to_string(automatic.id));
  // No value check on this path: the same value twice is two items.
  ASSERT_EQ(c.Items()->AddRecord(true, automatic), kDbOk);
  // The three are "P1" and the two items with the value "Rome", whose keys differ because each has
  // its own ID. The refused adds left no row behind.
  EXPECT_EQ(c.ItemsOf(list).size(), 3u);

  std::int64_t id = 0;
  // Keys match as a whole and with regard to case: "p1" differs in case and "P" is only the
  // beginning, so both are missed. Values, looked up below, ignore case, so "PARIS" finds "Paris".
  EXPECT_EQ(c.Items()->FindByKey(list, "P1", id), kDbOk);
  EXPECT_EQ(id, a.id);
  EXPECT_EQ(c.Items()->FindByKey(list, "p1", id), kDbNotFound);
  EXPECT_EQ(c.Items()->FindByKey(list, "P", id), kDbNotFound);
  EXPECT_EQ(c.Items()->FindByValue(list, "PARIS", id), kDbOk);
  EXPECT_EQ(id, a.id);
  bool found = false;
  // This look-up reports a miss through `found` and still returns kDbOk, unlike FindByValue, so
  // the result code alone does not tell whether there was a match.
  ASSERT_EQ(c.Items()->FindByValueLower(list, "pArIs", found, id), kDbOk);
  EXPECT_TRUE(found);
  ASSERT_EQ(c.Items()->FindByValueLower(list, "Pari", found, id), kDbOk);
  EXPECT_FALSE(found);
}

// Each text serves as list name, key and value at once, so all three kinds of look-up must take
// quotes and operator words as plain characters. A new list for each text keeps the items apart.
TEST(CatalogLookupLists, QuotesInKeysValuesAndNames) {
  Connected c;
  // Double quotes and apostrophes both occur in the set, so putting one fixed kind of quote around
  // a text would not fit all of them.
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
    // The counter-check: with one more character the key must be missing. Without it, a search
    // that matches everything would pass the checks above.
    ASSERT_EQ(c.Items()->KeyExists(list, std::string(t) + "x", exists), kDbOk);
    EXPECT_FALSE(exists);
  }
  CDBLookupListRec rec;
  // No list bears this name as literal text. A hit would mean that part of it had been evaluated
  // as a condition instead of being compared.
  EXPECT_EQ(c.Lists()->FindByName("\" .OR. .T. .OR. \"", rec), kDbNotFound);
}

TEST(CatalogLookupLists, KeywordExchange) {
  Connected c;
  std::int64_t list = 0;
  ASSERT_EQ(c.Lists()->AddKeywordList(list), kDbOk);
  // The second field is empty for a plain import and holds the new name for a rename. "beach"
  // differs from "Beach" only in case and counts as the same keyword, and the spelling that came
  // first stays.
  const std::vector<CDBLookupListItemTable::Keyword> words = {
      {"Beach", ""}, {"Sunset", ""}, {"beach", ""}};
  // One object serves both imports and the three renames below, so they share its 100 steps.
  CountingProgress progress(100);
  ASSERT_EQ(c.Items()->ImportKeywordsXml(&progress, words, 0, list), kDbOk);
  // The same words again must add nothing: the export after it still has two names for the three
  // words passed in twice.
  ASSERT_EQ(c.Items()->ImportKeywordsXml(&progress, words, 0, list), kDbOk);
  std::vector<std::string> names;
  ASSERT_EQ(c.Items()->ExportKeywordsXml(names, list), kDbOk);
  EXPECT_EQ(names, (std::vector<std::string>{"Beach", "Sunset"}));

  // A rename applies unless the new name is taken or the option keeps old names.
  const struct {
    // The rows run in order on one list, each starting from the result of the one before. "sunset"
    // means "Sunset" whatever the case; "BEACH" is refused because "Beach" holds that name; only
    // the last row changes the list.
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
  // A single step is allowed, so the import is told to stop on the second word. What was stored
  // before the stop stays: "Beach", "Dusk" and one new word make the three names counted below.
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
    // A new catalog for each file, so that items loaded from one cannot appear in the checks of
    // the next.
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
      // A failed load must leave the list empty. This holds for the unreadable files and also for
      // the one that names an unknown list, which has a result code of its own.
      EXPECT_TRUE(c.ItemsOf(colours).empty()) << cs.file;
      continue;
    }
    EXPECT_EQ(c.ItemsOf(colours), (std::vector<std::pair<std::string, std::string>>{
                                      {"R", "Red & warm"}, {"G", "綠色"}}));
    const auto words = c.ItemsOf(keyword);
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(words[0].second, "Holiday");
    // The test asks only that the keyword has some key, since it does not fix which one the load
    // gives it.
    EXPECT_NE(words[0].first, "");
  }
}

TEST(CatalogLookupLists, HostileInitFilesAreRefused) {
  const std::string dir = picora::test::MakeTempDir("dbinit").string() + "/";
  const std::string deep = std::string(5000, '<') + "a>";
  std::string nested;
  for (int i = 0; i < 200; ++i) nested += "<a>";
  // The last text is built with a length because a plain C string would end at its first zero
  // byte. The tag has 22 characters, three zeros are written out and the literal's own terminator
  // is the fourth: 26 bytes.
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
    std::string error;
    // A refused file gives a null document together with a message. The text is cut to 40
    // characters for the failure output, as one of the cases is more than 5000 long.
    EXPECT_EQ(ReadDBInitFile(dir + "f.xml", error), nullptr) << text.substr(0, 40);
    EXPECT_FALSE(error.empty());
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
  // Adds an item with a key of its own and returns the ID that AddRecord wrote into the record.
  // The look-ups below are compared with these IDs.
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
  // The byte 0x01 is lower than a blank (0x20), so this text sorts before "P1" filled up with
  // blanks although it is longer. It must neither be taken for "P1" nor hide it.
  const std::int64_t control = add(first, std::string("P1\x01", 3), std::string("Paris\x01", 6));
  const std::int64_t elsewhere = add(second, "P1", "PARIS");
  const std::int64_t accented = add(first, "E", "\xc3\x89lan");  // "Élan"
  // Added and deleted before any look-up, so neither its key nor its value may be found any more.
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
    // Reset before each look-up, so that an ID left over from the one before cannot pass for a
    // result.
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
    // Blanks after a key do not count: "P1  " exists because "P1" does. For the rows that expect
    // no item the answer must stay false with the blanks too.
    ASSERT_EQ(c.Items()->KeyExists(k.list, k.key + "  ", exists), kDbOk);
    EXPECT_EQ(exists, k.id != 0) << k.key;
  }

  // Upper and lower case fold every letter, by the one rule of the engine's UPPER and LOWER.
  struct Folded {
    // In UTF-8, c3 a9 is é and c3 89 is É. Against the stored "Élan" the first row differs in
    // every letter's case, the second in the plain letters only, and the third not at all.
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
  // The second connection opens the same folder while the first stays connected, so the edit
  // reaches the first one only through the shared files.
  ASSERT_EQ(other.Connect(c.folder, kConnNormal, false), kDbOk);
  auto* otherItems = static_cast<CDBLookupListItemTable*>(
      other.GetCatalog()->GetTable(TableSlot::kLookupListItem));
  CDBLookupListItemRec rec;
  ASSERT_EQ(otherItems->ReadByID(paris, rec), kDbOk);
  rec.value = "Lutetia";
  ASSERT_EQ(otherItems->EditRecord(rec), kDbOk);
  std::int64_t id = 0;
  // No reopening or refresh stands between the other connection's edit and this look-up, which
  // must see the new value and no longer the old one.
  EXPECT_EQ(c.Items()->FindByValue(first, "lutetia", id), kDbOk);
  EXPECT_EQ(id, paris);
  EXPECT_EQ(c.Items()->FindByValue(first, "Paris", id), kDbNotFound);
}

// The combined key of a list value is the field and item zero-filled to 17 digits each, as
// "%017lld%017lld" writes them, for the IDs a catalog hands out and for any other.
TEST(CatalogLookupLists, FieldItemKeyIsTheTwoIdsZeroFilled) {
  // The width of 17 is a minimum and the sign counts towards it. 22 and 3 give "00000000000000022"
  // and "00000000000000003", -5 gives "-0000000000000005", and a number of 18 digits is written in
  // full, which makes the key longer than 34 characters.
  const std::int64_t cases[][2] = {{0, 0},
                                   {22, 3},
                                   {1, 99999999999999999},
                                   {99999999999999999, 100000000000000000},
                                   {-5, 7},
                                   {INT64_MAX, INT64_MIN}};
  for (const auto& [field, item] : cases) {
    // The longest case needs 19 characters for INT64_MAX and 20 for INT64_MIN, so 39 and the
    // terminator fit.
    char expected[64];
    std::snprintf(expected, sizeof expected, "%017lld%017lld", static_cast<long long>(field),
                  static_cast<long long>(item));
    EXPECT_EQ(CDBLookupValueItemTable::FieldItemKey(field, item), expected) << field << " " << item;
  }
}

namespace {

// The arguments go into the text as they are, without escaping. The grammar cases rely on this:
// one passes closing and opening tags in `hidden` to put a child element out of place.
std::string List(const std::string& name, const std::string& items,
                 const std::string& hidden = "TRUE", const std::string& automatic = "FALSE") {
  return "<LookupList><Name>" + name + "</Name><IsKeyHidden>" + hidden +
         "</IsKeyHidden><IsKeyAuto>" + automatic + "</IsKeyAuto><LookupListItems>" + items +
         "</LookupListItems></LookupList>";
}

// An empty argument still writes its element, as in "<Key></Key>"; the element itself is never
// left out.
std::string Item(const std::string& key, const std::string& value) {
  return "<LookupListItem><Key>" + key + "</Key><Value>" + value + "</Value></LookupListItem>";
}

// With no lists the whole LookupListInit element is left out, so the case of an empty one has to
// be written by hand.
std::string Init(const std::string& lists, const std::string& version = "1.0") {
  return "<DBInit Version=\"" + version + "\">" +
         (lists.empty() ? "" : "<LookupListInit>" + lists + "</LookupListInit>") + "</DBInit>";
}

}  // namespace

TEST(CatalogLookupLists, InitialListsFileBytes) {
  xmlDBInit doc;
  doc.Version = "1.0";
  auto list = std::make_unique<xmlLookupList>();
  list->Name = "Colours";
  // IsKeyAuto is not set, and the expected text shows that its initial value is written as FALSE.
  list->IsKeyHidden = 1;
  auto item = std::make_unique<xmlLookupListItem>();
  item->Key = "R";
  item->Value = "Red & warm";
  // The list takes over the item here, and the document takes over the list in the next step, so
  // each is filled before it is moved.
  list->AddLookupListItem(std::move(item));
  doc.AddLookupList(std::move(list));
  foundation::xmlBStringBuffer out;
  doc.Write(out);
  // The text must match byte for byte. Line ends are CR LF, yet some closing tags follow each
  // other with no line end between them, and the ampersand is written as "&amp;".
  EXPECT_EQ(
      std::string(out.GetData()),
      "<DBInit Version=\"1.0\">\r\n<LookupListInit>\r\n<LookupList>\r\n<Name>Colours</Name>\r\n"
      "<IsKeyHidden>TRUE</IsKeyHidden>\r\n<IsKeyAuto>FALSE</IsKeyAuto>\r\n"
      "<LookupListItems>\r\n<LookupListItem>\r\n<Key>R</Key>\r\n"
      "<Value>Red &amp; warm</Value>\r\n</LookupListItem></LookupListItems>\r\n"
      "</LookupList></LookupListInit>\r\n</DBInit>");
  const std::string path = picora::test::MakeTempDir("dbinit-bytes").string() + "/dbinit.xml";
  picora::test::WriteFile(path, out.GetData());
  // The outside tool judges whether the text is well-formed XML; exit code 0 means yes. The test
  // therefore needs xmllint on the path and fails without it.
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  std::string error;
  auto back = ReadDBInitFile(path, error);
  ASSERT_NE(back, nullptr) << error;
  ASSERT_EQ(back->LookupListInit().size(), 1u);
  EXPECT_EQ(back->LookupListInit()[0]->IsKeyHidden, 1);
  // Reading turns "&amp;" back into "&", so the value makes the round trip unchanged.
  EXPECT_EQ(back->LookupListInit()[0]->LookupListItems()[0]->Value, "Red & warm");
}

TEST(CatalogLookupLists, InitialListsGrammarAndLoading) {
  using Items = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* what;
    std::string text;
    // What LoadInitialItems returns, judged apart from the reader. Version "1.00" reads without an
    // error and is refused only by the loading, which shows that the version is compared as text
    // and not as a number.
    int rc;
    std::string error;  // the reader's first error, "" when it reads
    // What both lists hold after the load, also after a failed one. Items stored before the
    // failure stay: where the second of three lists is unknown, "Colours" keeps its item and
    // "Sizes" gets none.
    Items colours, sizes;
  } cases[] = {
      {"no LookupListInit", Init(""), kDbOk, "", {}, {}},
      {"a closed root", "<DBInit Version='1.0'/>", kDbOk, "", {}, {}},
      {"Version 1.00", Init(List("Colours", Item("R", "Red")), "1.00"), kDbBadInitFile, "", {}, {}},
      {"Version with a blank",
       Init(List("Colours", Item("R", "Red")), "1.0 "),
       kDbBadInitFile,
       "",
       {},
       {}},
      {"no Version",
       "<DBInit/>",
       kDbBadInitFile,
       "Mandatory attribute missing: Version in DBInit",
       {},
       {}},
      {"yes and YES read as 1",
       Init(List("Colours", Item("R", "Red"), "yes", "YES") + List("Sizes", Item("S", "Small"))),
       kDbOk,
       "",
       {{"R", "Red"}},
       {{"S", "Small"}}},
      {"Yes reads only its Y",
       Init(List("Colours", Item("R", "Red"), "Yes")),
       kDbBadInitFile,
       "String expected: </IsKeyHidden>\n",
       {},
       {}},
      {"FaLSE",
       Init(List("Colours", Item("R", "Red"), "TRUE", "FaLSE")),
       kDbBadInitFile,
       "String expected: lse\n",
       {},
       {}},
      {"a child out of place",
       Init(List("Colours", Item("R", "Red"), "TRUE</IsKeyHidden><IsKeyHiddenX>1")),
       kDbBadInitFile,
       "String expected: <IsKeyAuto\n",
       {},
       {}},
      {"no items",
       Init(List("Colours", "")),
       kDbBadInitFile,
       "At least one element expected in repetition",
       {},
       {}},
      {"an empty list of lists",
       "<DBInit Version=\"1.0\"><LookupListInit></LookupListInit></DBInit>",
       kDbBadInitFile,
       "At least one element expected in repetition",
       {},
       {}},
      {"a list the catalog lacks stops loading",
       Init(List("Colours", Item("R", "Red")) + List("Nowhere", Item("N", "No")) +
            List("Sizes", Item("S", "Small"))),
       kDbNotFound,
       "",
       {{"R", "Red"}},
       {}},
      {"a failing item in the middle does not stop its list",
       Init(List("Colours", Item("R", "Red") + Item("R", "Again") + Item("G", "Green")) +
            List("Sizes", Item("S", "Small"))),
       kDbOk,
       "",
       {{"R", "Red"}, {"G", "Green"}},
       {{"S", "Small"}}},
      {"a failing last item ends loading with its result",
       Init(List("Colours", Item("R", "Red") + Item("G", "Green") + Item("R", "Again")) +
            List("Sizes", Item("S", "Small"))),
       kDbExists,
       "",
       {{"R", "Red"}, {"G", "Green"}},
       {}},
      {"absent key and value count as empty texts",
       Init(List("Colours", Item("", ""))),
       kDbOk,
       "",
       {{"", ""}},
       {}},
  };
  const std::string dir = picora::test::MakeTempDir("dbinit-cases").string() + "/";
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    const std::string path = dir + "dbinit.xml";
    picora::test::WriteFile(path, cs.text);
    std::string error;
    const bool read = ReadDBInitFile(path, error) != nullptr;
    // The message ends with a position after " at ", which is cut off. Searching from the end
    // keeps an earlier " at " in the message, and a message without one is compared whole.
    EXPECT_EQ(read ? "" : error.substr(0, error.rfind(" at ")), cs.error);
    Connected c;
    std::int64_t colours = 0, sizes = 0;
    // Both lists are made before the load because loading fills existing lists and does not create
    // them; the case with the list "Nowhere" depends on this.
    ASSERT_EQ(c.Lists()->AddNamedList("Colours", colours), kDbOk);
    ASSERT_EQ(c.Lists()->AddNamedList("Sizes", sizes), kDbOk);
    EXPECT_EQ(c.Items()->LoadInitialItems(path), cs.rc);
    EXPECT_EQ(c.ItemsOf(colours), cs.colours);
    EXPECT_EQ(c.ItemsOf(sizes), cs.sizes);
  }
}

// The file the program ships fills the lists of every new catalog.
TEST(CatalogLookupLists, TheShippedInitialListsFillTheNewCatalog) {
  std::string error;
  // The file is read on its own first, so that a file that cannot be read is reported with the
  // reader's message and not merely as an item that is absent.
  auto doc = ReadDBInitFile(CDBLookupListItemTable::InitialListsPath(), error);
  ASSERT_NE(doc, nullptr) << error;
  EXPECT_EQ(doc->Version, "1.0");
  Connected c;
  CDBLookupListRec imageTypes;
  ASSERT_EQ(c.Lists()->FindByName("ImageType", imageTypes), kDbOk);
  const auto items = c.ItemsOf(imageTypes.id);
  // Looks for the exact pair of key and value anywhere in the list, so the order and the other
  // items of the file may change freely.
  EXPECT_NE(
      std::find(items.begin(), items.end(), std::pair<std::string, std::string>{"4673610", "JPEG"}),
      items.end());
}
