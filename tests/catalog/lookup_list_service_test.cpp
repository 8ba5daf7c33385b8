// The lookup-list service: lists, items with their keys, value rows, the quoting of keys in
// the look-up, and value rows added by two processes at once.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "service_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

CDBLookupListInterface* Lists(const ServiceCatalog& c) {
  return c.conn.GetLookupListInterface();
}

std::int64_t NewList(const ServiceCatalog& c, const std::string& name, bool automatic) {
  CDBLookupListRec rec;
  rec.name = name;
  rec.keyName = "Key";
  rec.valueName = "Value";
  rec.keyHidden = 255;
  // These flags hold 1 for yes and 255 for no, so a test of the form "not zero" would take both
  // for yes.
  rec.keyAutomatic = automatic ? 1 : 255;
  // EXPECT is used because ASSERT needs a function that returns void. The call fills in rec.id,
  // which the caller gets back.
  EXPECT_EQ(Lists(c)->AddLookupList(&rec), kDbOk);
  return rec.id;
}

// Returns the record as the service left it, with its id and the key actually stored. A test that
// wants a refusal passes the code it expects.
CDBLookupListItemRec NewItem(const ServiceCatalog& c, std::int64_t list, const std::string& key,
                             const std::string& value, int expected = kDbOk) {
  CDBLookupListItemRec rec;
  rec.lookupListId = list;
  rec.key = key;
  rec.value = value;
  EXPECT_EQ(Lists(c)->AddLookupListItem(&rec), expected) << key;
  return rec;
}

// The count isn't tied to an asset or item, so most tests compare it before and after a change.
// The callback answers true to go on to the next row.
int ValueRows(const ServiceCatalog& c) {
  int n = 0;
  c.Table<CDBLookupValueItemTable>(TableSlot::kLookupValueItem)->ForEachWhere("", [&] {
    ++n;
    return true;
  });
  return n;
}

}  // namespace

TEST(LookupListService, ItemsKeysAndTheirChecks) {
  ServiceCatalog c;
  const std::int64_t plain = NewList(c, "Places", false);
  const std::int64_t numbered = NewList(c, "Numbered", true);
  const CDBLookupListItemRec paris = NewItem(c, plain, "  paris ", "Paris");
  EXPECT_EQ(paris.key, "paris") << "keys are trimmed";
  // The spaces differ from the first key's, but both trim to "paris". The duplicate check
  // therefore has to work on the trimmed key.
  NewItem(c, plain, " paris  ", "Again", kDbExists);
  NewItem(c, 4242, "x", "x", kDbNotFound);  // the list is read first
  const CDBLookupListItemRec auto1 = NewItem(c, numbered, "ignored", "one");
  // In an automatic list the caller's key is discarded and the item's id in decimal takes its
  // place.
  EXPECT_EQ(auto1.key, std::to_string(auto1.id));

  foundation::CollectionClass<CDBLookupListItemRec> items;
  ASSERT_EQ(Lists(c)->GetLookupListItemList(plain, &items), kDbOk);
  // One item, not two: the refused duplicate left no row, and the item of the other list isn't
  // reported.
  EXPECT_EQ(items.GetCount(), 1);
  CDBLookupListItemRec read;
  ASSERT_EQ(Lists(c)->GetLookupListItemInfo(paris.id, &read), kDbOk);
  EXPECT_EQ(read.value, "Paris");

  // Edits test the stamp.
  CDBLookupListItemRec stale = read;
  // The pause lets the clock move on, so that the edit gets a stamp different from the one the
  // stale copy holds. Without it both could be equal and the conflict would go unseen.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  read.value = "Paris, France";
  ASSERT_EQ(Lists(c)->EditLookupListItem(&read), kDbOk);
  stale.value = "Lutetia";
  // The stale copy still carries the stamp from before the first edit, so it is refused and can't
  // overwrite "Paris, France".
  EXPECT_EQ(Lists(c)->EditLookupListItem(&stale), kDbChanged);
  CDBLookupListRec list;
  foundation::CollectionClass<CDBLookupListRec> all;
  ASSERT_EQ(Lists(c)->GetLookupListList(&all), kDbOk);
  ASSERT_TRUE(all.Lookup(plain));
  // The record is copied out of the collection, as two independent versions of it are needed: one
  // to save first and one to go stale.
  list = *all.Lookup(plain);
  CDBLookupListRec staleList = list;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  list.name = "Cities";
  ASSERT_EQ(Lists(c)->EditLookupList(&list), kDbOk);
  staleList.name = "Towns";
  EXPECT_EQ(Lists(c)->EditLookupList(&staleList), kDbChanged);

  CDBLookupListItemRec direct;
  direct.lookupListId = plain;
  direct.key = "rome";
  direct.value = "Rome";
  ASSERT_EQ(Lists(c)->AddLookupListItemRec(&direct), kDbOk);
  EXPECT_EQ(direct.key, "rome");
}

TEST(LookupListService, KeysAreFoundExactlyWhateverTheyHold) {
  ServiceCatalog c;
  const std::int64_t list = NewList(c, "Tricky", false);
  // The last two keys would close a quoted string early and turn a filter into one that is true
  // for each row. Plain quotes of both kinds are there because doubling or swapping just one kind
  // wouldn't be enough.
  const std::string keys[] = {"plain", "say \"hi\"", "it's", "\") .OR. .T. .OR. (\"",
                              "') .OR. .T. .OR. ('"};
  std::map<std::string, std::int64_t> ids;
  for (const std::string& k : keys) ids[k] = NewItem(c, list, k, "v").id;
  for (const std::string& k : keys) {
    std::int64_t id = 0;
    ASSERT_EQ(Lists(c)->GetLookupListItemIDByKey(list, k, &id), kDbOk) << k;
    // The result code alone proves little: a filter true for each row would also answer kDbOk, but
    // with the id of some other item.
    EXPECT_EQ(id, ids[k]) << k;
  }
  // Near misses: another case, a key cut short by its last quote, and one with a character too
  // many. None may match, so the comparison is exact in case and length.
  const std::string absent[] = {"PLAIN", "say \"hi", "\") .OR. .T. .OR. (\"x", "x\" .OR. .T."};
  for (const std::string& k : absent) {
    std::int64_t id = 0;
    EXPECT_EQ(Lists(c)->GetLookupListItemIDByKey(list, k, &id), kDbNotFound) << k;
  }
  std::int64_t id = 0;
  // List 0 is rejected as an argument, which callers can tell apart from a key that isn't there.
  EXPECT_EQ(Lists(c)->GetLookupListItemIDByKey(0, "plain", &id), kDbInvalidArg);
  const std::int64_t other = NewList(c, "Other", false);
  EXPECT_EQ(Lists(c)->GetLookupListItemIDByKey(other, "plain", &id), kDbNotFound)
      << "keys of another list";
}

TEST(LookupListService, DeletesRefuseListsInUseAndTakeValueRows) {
  ServiceCatalog c;
  const std::int64_t list = NewList(c, "Places", false);
  const CDBLookupListItemRec item = NewItem(c, list, "paris", "Paris");
  // The one item is enough to hold the list. The same call succeeds further down, once the item is
  // deleted.
  EXPECT_EQ(Lists(c)->DeleteLookupList(list), kDbReferenced);

  // A value row of the item goes with it.
  const std::int64_t asset = c.NewAsset(c.Root(), "a.jpg");
  CDBLookupValueItemRec value;
  value.assetId = asset;
  // The item comes from "Places", not from the keyword field's own list, and the add still accepts
  // it.
  value.fieldSetFieldId = c.KeywordField().id;
  value.lookupItemId = item.id;
  ASSERT_EQ(Lists(c)->AddLookupValueItem(&value), kDbOk);
  const int rows = ValueRows(c);
  ASSERT_EQ(Lists(c)->DeleteLookupListItem(item.id), kDbOk);
  EXPECT_EQ(ValueRows(c), rows - 1);
  EXPECT_EQ(Lists(c)->DeleteLookupListItem(item.id), kDbNotFound);
  ASSERT_EQ(Lists(c)->DeleteLookupList(list), kDbOk);
  EXPECT_EQ(Lists(c)->DeleteLookupList(list), kDbNotFound);

  // A list a field names stays.
  EXPECT_EQ(Lists(c)->DeleteLookupList(c.KeywordField().lookupListId), kDbReferenced);
}

TEST(LookupListService, ValueItemsAreAddedOnce) {
  ServiceCatalog c;
  const std::int64_t asset = c.NewAsset(c.Root(), "a.jpg");
  CDBLookupValueItemRec value;
  value.assetId = asset;
  value.fieldSetFieldId = c.KeywordField().id;
  value.lookupItemId = c.KeywordItem("sea");
  ASSERT_EQ(Lists(c)->AddLookupValueItem(&value), kDbOk);
  const int rows = ValueRows(c);
  CDBLookupValueItemRec again = value;
  // With the id cleared the record asks for a new row. The same asset, field and item are already
  // stored, so the service answers kDbOk and adds nothing.
  again.id = 0;
  EXPECT_EQ(Lists(c)->AddLookupValueItem(&again), kDbOk);
  EXPECT_EQ(ValueRows(c), rows);
  CDBLookupValueItemRec dangling = value;
  // No item has this id. The add checks it and refuses, so no value row can point at nothing.
  dangling.lookupItemId = 4242;
  EXPECT_EQ(Lists(c)->AddLookupValueItem(&dangling), kDbNoReference);
}

TEST(LookupListService, TwoProcessesAddingTheSameValuesLeaveOneRowEach) {
  const std::string folder = NewCatalog("values");
  std::int64_t asset = 0, field = 0, item = 0;
  {
    // This connection closes before the children are started, so they don't inherit an open
    // catalog; each makes its own.
    ServiceCatalog c(folder);
    asset = c.NewAsset(c.Root(), "a.jpg");
    field = c.KeywordField().id;
    item = c.KeywordItem("first");
  }
  constexpr int kTimes = 1000;
  // Checks made in a child don't reach this process's test result, so the outcome travels as an
  // exit code: 1 for a failed connect, 2 for a failed add, 0 for success.
  auto adder = [&] {
    CDBConnection conn;
    if (conn.Connect(folder, kConnNormal) != kDbOk) return 1;
    for (int i = 0; i < kTimes; ++i) {
      CDBLookupValueItemRec rec;
      rec.assetId = asset;
      rec.fieldSetFieldId = field;
      rec.lookupItemId = item;
      if (conn.GetLookupListInterface()->AddLookupValueItem(&rec) != kDbOk) return 2;
    }
    return 0;
  };
  const pid_t a = SpawnChild(adder);
  // Both children are started before either is waited for; waiting in between would run them one
  // after the other and test nothing.
  const pid_t b = SpawnChild(adder);
  EXPECT_EQ(WaitChild(a), 0);
  EXPECT_EQ(WaitChild(b), 0);
  ServiceCatalog c(folder);
  // Of 2000 successful adds exactly one leaves a row, so the look for an existing row and the
  // write have to be one step across processes.
  EXPECT_EQ(ValueRows(c), 1);
}

TEST(LookupListService, EveryChangeOnAReadOnlyConnectionAnswers1060AndWritesNothing) {
  const std::string folder = NewCatalog("ro");
  std::int64_t list = 0, asset = 0, field = 0;
  CDBLookupListItemRec item;
  {
    ServiceCatalog c(folder);
    list = NewList(c, "Places", false);
    item = NewItem(c, list, "paris", "Paris");
    asset = c.NewAsset(c.Root(), "a.jpg");
    field = c.KeywordField().id;
  }
  // The bytes are read after the writing connection has closed, so nothing it still had to write
  // can show up later as a difference.
  const auto before = CatalogBytes(folder);
  {
    ServiceCatalog c(folder, kConnReadOnly);
    CDBLookupListInterface* l = Lists(c);
    CDBLookupListRec rec;
    rec.name = "New";
    EXPECT_EQ(l->AddLookupList(&rec), kDbReadOnly);
    // The record has no id, yet the answer is kDbReadOnly: the connection is checked before the
    // record is looked up. The delete below likewise doesn't get as far as kDbReferenced.
    EXPECT_EQ(l->EditLookupList(&rec), kDbReadOnly);
    EXPECT_EQ(l->DeleteLookupList(list), kDbReadOnly);
    CDBLookupListItemRec added;
    added.lookupListId = list;
    added.key = "rome";
    EXPECT_EQ(l->AddLookupListItem(&added), kDbReadOnly);
    EXPECT_EQ(l->AddLookupListItemRec(&added), kDbReadOnly);
    EXPECT_EQ(l->EditLookupListItem(&item), kDbReadOnly);
    EXPECT_EQ(l->DeleteLookupListItem(item.id), kDbReadOnly);
    EXPECT_EQ(l->DeleteAllLookupListItemsItems(), kDbReadOnly);
    CDBLookupValueItemRec value;
    value.assetId = asset;
    value.fieldSetFieldId = field;
    value.lookupItemId = item.id;
    EXPECT_EQ(l->AddLookupValueItem(&value), kDbReadOnly);
    EXPECT_TRUE(c.conn.IsConnected());
  }
  // Compared after the read-only connection has closed, so that a write made on closing would be
  // noticed too.
  EXPECT_EQ(CatalogBytes(folder), before);
}
