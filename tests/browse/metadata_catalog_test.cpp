// The manager joined with a real catalog made by the catalog client (with the program's
// initial lookup lists), and with a catalog that cannot be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../catalog/client/request_fixture.h"
#include "browse/metadata_manager.h"
#include "model/metadata_value.h"
#include "resources/strings.h"

namespace {

using namespace catalog;
using catalog::test::RequestTest;

using MetadataCatalog = RequestTest;

TEST_F(MetadataCatalog, InitJoinsTypesFieldSetsAndLookupLists) {
  const std::string folder = test::NewCatalog("meta");
  CLocalDatabase db(folder);
  CMetadataManager m(nullptr, &db);
  m.Init();

  // Every group has its own field-set definition.
  std::set<std::int64_t> defns;
  for (int group = 1; group < 18; ++group) {
    std::int64_t id = 0;
    ASSERT_TRUE(m.GetGroupId(group, id));
    EXPECT_NE(id, 0) << group;
    defns.insert(id);
  }
  EXPECT_EQ(defns.size(), 17u);

  // Types as the catalog stores the fields; computed fields keep their text type.
  const std::pair<int, int> types[] = {{8, kMetaReal},        {10, kMetaDateTime}, {13, kMetaBool},
                                       {19, kMetaLongText},   {21, kMetaInt},      {22, kMetaList},
                                       {28, kMetaCachedList}, {29, kMetaInt},      {9, kMetaText},
                                       {31, kMetaText}};
  for (auto [code, type] : types) EXPECT_EQ(m.GetFieldType(0, code), type) << code;
  EXPECT_EQ(m.GetField(0, 10)->editorKind, kEditorDateTime);
  EXPECT_EQ(m.GetField(0, 8)->maxTextLength, 0);
  std::int64_t fieldId = 0;
  ASSERT_TRUE(m.GetFieldSetFieldId(0, 19, fieldId));
  EXPECT_NE(fieldId, 0);
  EXPECT_EQ(m.GetField(0, 19)->fieldSetFieldId, fieldId);
  ASSERT_TRUE(m.GetFieldSetFieldId(0, 9, fieldId));
  EXPECT_EQ(fieldId, 0);  // computed, stored nowhere

  // The image types keep their items; the keyword and rating lists do not.
  EXPECT_TRUE(m.GetField(0, 28)->HasLookupCache());
  EXPECT_FALSE(m.GetField(0, 22)->HasLookupCache());
  EXPECT_FALSE(m.GetField(0, 21)->HasLookupCache());
  std::int64_t list = 0;
  ASSERT_TRUE(m.GetLookupListId(0, 22, list));
  EXPECT_NE(list, 0);
  CDBLookupListItemRec jpeg;
  ASSERT_TRUE(m.FindImageTypeItemByNumber(FormatKey("JPG"), jpeg));
  EXPECT_EQ(jpeg.value, "JPEG");
  CDBLookupListItemRec byId;
  ASSERT_TRUE(m.GetImageTypeItem(jpeg.id, byId));
  EXPECT_EQ(byId.key, std::to_string(FormatKey("JPG")));
  EXPECT_FALSE(m.FindImageTypeItemByNumber(FormatKey("ZZZ"), byId));
}

TEST_F(MetadataCatalog, KeywordsAddedByNameAndByAValueReachTheCatalog) {
  const std::string folder = test::NewCatalog("keywords");
  CLocalDatabase db(folder);
  CMetadataManager m(nullptr, &db);
  m.Init();
  std::int64_t id = 0;
  ASSERT_TRUE(m.AddKeyword("Harbour", &id));
  EXPECT_GT(id, 0);

  // A keyword typed into a value is new until the record's writer adds it.
  MetadataValue value;
  ASSERT_TRUE(value.SetListFromText(m.GetField(2, 22), "Lighthouse"));
  LookupListValue items;
  ASSERT_TRUE(value.GetList(items));
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, 0);
  ASSERT_TRUE(m.AddNewListItems(items));
  EXPECT_GT(items[0].id, id);
  std::vector<CDBLookupListItemRec> listed;
  ASSERT_TRUE(m.GetKeywordItems(listed));
  // The keyword list numbers its keys; the keyword is the item's value.
  auto lighthouse = std::find_if(listed.begin(), listed.end(),
                                 [](const auto& item) { return item.value == "Lighthouse"; });
  ASSERT_NE(lighthouse, listed.end());
  EXPECT_EQ(lighthouse->id, items[0].id);
  std::vector<std::string> names;
  ASSERT_TRUE(m.GetKeywordList(names));
  EXPECT_EQ(names.size(), listed.size());
  EXPECT_NE(std::find(names.begin(), names.end(), "Harbour"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Lighthouse"), names.end());

  // An item that already has an id is left alone; one without a list cannot be added.
  std::vector<CDBLookupListItemRec> known = {items[0]};
  EXPECT_TRUE(m.AddNewListItems(known));
  EXPECT_EQ(known[0].id, items[0].id);
  std::vector<CDBLookupListItemRec> orphan(1);
  orphan[0].key = "nowhere";
  EXPECT_FALSE(m.AddNewListItems(orphan));
}

TEST_F(MetadataCatalog, ImageTypesAddedByTheFileTypeSyncAreCached) {
  const std::string folder = test::NewCatalog("imagetypes");
  CLocalDatabase db(folder);
  CMetadataManager m(nullptr, &db);
  bool synced = false;
  m.SetFileTypeSync([&] {
    std::int64_t list = 0;
    ASSERT_TRUE(m.GetLookupListId(0, 28, list));
    CDBLookupListItemRec item;
    item.lookupListId = list;
    item.key = std::to_string(FormatKey("NEF"));
    item.value = "NEF";
    ASSERT_EQ(DBAddLookupListItem(&db, &item), kClientOk);
    synced = true;
  });
  m.Init();
  EXPECT_TRUE(synced);
  CDBLookupListItemRec item;
  ASSERT_TRUE(m.FindImageTypeItem(FormatKey("NEF"), item));
  EXPECT_EQ(item.value, "NEF");
}

TEST_F(MetadataCatalog, AGroupListWithoutTheExifGroupHangsItsChildrenFromTheRoot) {
  const std::string folder = test::NewCatalog("tree");
  CLocalDatabase db(folder);
  CMetadataManager m(nullptr, &db);
  m.Init();
  std::vector<std::int64_t> ids;
  for (int group = 1; group < 18; ++group) {
    std::int64_t id = 0;
    m.GetGroupId(group, id);
    if (group != 4) ids.push_back(id);
  }
  MetadataFieldTree tree;
  m.BuildFieldTree(tree, 0x02, ids.data(), int(ids.size()));
  for (int group : {6, 7, 8, 9, 12, 17}) {
    const auto* node = tree.FindTable(group);
    ASSERT_NE(node, nullptr) << group;
    EXPECT_EQ(node->parent, tree.GetRoot()) << group;
  }
  EXPECT_EQ(tree.FindTable(4), nullptr);
  EXPECT_NE(tree.FindTable(1), nullptr);
  EXPECT_NE(tree.FindTable(1)->parent, tree.GetRoot());  // below the root group's node
}

TEST_F(MetadataCatalog, AnUnopenableCatalogLeavesTheBuiltFields) {
  CLocalDatabase db("/nonexistent/picora/catalog/");
  CMetadataManager m(nullptr, &db);
  m.Init();
  for (int code : {4, 8, 22, 28, 61, 235}) {
    EXPECT_EQ(m.GetFieldType(0, code), kMetaText) << code;
    EXPECT_EQ(m.GetField(0, code)->fieldSetFieldId, 0) << code;
    EXPECT_FALSE(m.GetField(0, code)->HasLookupCache()) << code;
  }
  std::string name;
  ASSERT_TRUE(m.GetFieldName(0, 4, name));
  EXPECT_EQ(name, resources::LoadString(1172));
  browse::ColumnInfoTable columns;
  columns.ownsItems = 1;  // the caller owns the records made for it
  m.BuildDefaultColumns(columns);
  EXPECT_EQ(columns.GetCount(), 7);
  std::vector<std::string> keywords = {"stale"};
  EXPECT_TRUE(m.GetKeywordList(keywords));  // no keyword list: nothing to list
  EXPECT_TRUE(keywords.empty());
  EXPECT_FALSE(m.AddKeyword("x", nullptr));
  CDBLookupListItemRec item;
  EXPECT_FALSE(m.FindImageTypeItemByNumber(FormatKey("JPG"), item));
}

}  // namespace
