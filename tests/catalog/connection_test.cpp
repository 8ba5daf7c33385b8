// The connection facade on real catalogs in a temporary folder, and the service frame's
// helpers.
#include "catalog/services/connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "catalog/services/interfaces.h"
#include "catalog/storage/function_timer.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Every service getter, in the order the core creates the objects.
std::vector<const void*> Services(const CDBConnection& c) {
  return {c.GetFileTypeInterface(),   c.GetFolderInterface(),     c.GetThumbnailInterface(),
          c.GetSyncDeviceInterface(), c.GetPhotoShareInterface(), c.GetAssetInterface(),
          c.GetFieldSetInterface(),   c.GetQueryInterface(),      c.GetLookupListInterface(),
          c.GetCategoryInterface(),   c.GetMaintenanceInterface()};
}

bool AllNull(const std::vector<const void*>& v) {
  return std::all_of(v.begin(), v.end(), [](const void* p) { return p == nullptr; });
}
bool NoneNull(const std::vector<const void*>& v) {
  return std::none_of(v.begin(), v.end(), [](const void* p) { return p == nullptr; });
}

}  // namespace

TEST(CatalogConnection, ServicesLiveWhileConnected) {
  const std::string folder = NewCatalog();
  CDBConnection c;
  EXPECT_TRUE(AllNull(Services(c)));
  EXPECT_FALSE(c.IsConnected());
  ASSERT_EQ(c.Connect(folder, kConnNormal), kDbOk);
  EXPECT_TRUE(c.IsConnected());
  EXPECT_EQ(c.GetType(), kConnNormal);
  EXPECT_EQ(std::string(c.GetDBPath()), folder);
  EXPECT_TRUE(NoneNull(Services(c)));
  EXPECT_EQ(c.GetAssetInterface()->Core(), c.Core());

  ASSERT_EQ(c.Disconnect(), kDbOk);
  EXPECT_TRUE(AllNull(Services(c)));
  EXPECT_EQ(c.Disconnect(), kDbOk) << "also when not connected";
  ASSERT_EQ(c.Connect(folder, kConnReadOnly), kDbOk);
  EXPECT_TRUE(NoneNull(Services(c)));
  EXPECT_EQ(c.GetType(), kConnReadOnly);
}

TEST(CatalogConnection, ConnectAnswersForFolderAndFile) {
  const std::string empty = picora::test::MakeTempDir("empty").string();
  const std::string file = picora::test::MakeTempDir("file").string() + "/plain";
  picora::test::WriteFile(file, "x");
  const struct {
    std::string path;
    int code;
  } cases[] = {{empty, kDbNoCatalog}, {empty + "/missing", kDbNoCatalog}, {file, kDbNotFolder}};
  for (const auto& c : cases) {
    CDBConnection conn;
    EXPECT_EQ(conn.Connect(c.path, kConnNormal), c.code) << c.path;
    EXPECT_FALSE(conn.IsConnected()) << c.path;
    EXPECT_TRUE(AllNull(Services(conn))) << c.path;
  }
  CDBConnection made;
  const std::string fresh = picora::test::MakeTempDir("made").string() + "/new";
  ASSERT_EQ(made.CreateCatalog(fresh, true, false), kDbOk);
  EXPECT_TRUE(NoneNull(Services(made)));
  EXPECT_EQ(made.CreateCatalog(fresh, false, false), kDbCatalogExists);
  EXPECT_TRUE(AllNull(Services(made)));
}

TEST(CatalogConnection, OptimisationBrackets) {
  const std::string folder = NewCatalog();
  {
    CDBConnection exclusive;
    ASSERT_EQ(exclusive.Connect(folder, kConnExclusive), kDbOk);
    EXPECT_EQ(exclusive.StartOptimization(kOptimizeAssets), kDbOk);
    EXPECT_FALSE(exclusive.IsOptimizing()) << "a no-op on an exclusive connection";
    EXPECT_EQ(exclusive.EndOptimization(), kDbOk);
  }
  CDBConnection c;
  ASSERT_EQ(c.Connect(folder, kConnNormal), kDbOk);
  EXPECT_EQ(c.StartOptimization(0), kDbInvalidArg);
  EXPECT_EQ(c.StartOptimization(kOptimizeNoLock), kDbInvalidArg);
  EXPECT_FALSE(c.IsOptimizing());
  ASSERT_EQ(c.StartOptimization(kOptimizeAssets | kOptimizeFolders), kDbOk);
  EXPECT_TRUE(c.IsOptimizing());
  EXPECT_EQ(c.StartOptimization(kOptimizeAssets), kDbOptimizing);
  EXPECT_EQ(c.EndOptimization(), kDbOk);
  EXPECT_FALSE(c.IsOptimizing());
}

TEST(CatalogConnection, DeleteCatalogNeedsExclusive) {
  const std::string folder = NewCatalog();
  const auto before = FilesIn(folder);
  ASSERT_FALSE(before.empty());
  {
    CDBConnection normal;
    ASSERT_EQ(normal.Connect(folder, kConnNormal), kDbOk);
    EXPECT_EQ(normal.DeleteCatalog(nullptr), kDbNeedsExclusive);
    EXPECT_TRUE(normal.IsConnected());
  }
  EXPECT_EQ(FilesIn(folder), before);

  CDBConnection exclusive;
  ASSERT_EQ(exclusive.Connect(folder, kConnExclusive), kDbOk);
  EXPECT_EQ(exclusive.DeleteCatalog(nullptr), kDbOk);
  EXPECT_FALSE(exclusive.IsConnected());
  EXPECT_TRUE(AllNull(Services(exclusive)));
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST(CatalogConnection, MissingCoreAnswersOutOfMemory) {
  CDBConnection c([](CDBConnection*) { return std::unique_ptr<CDBConnectionCore>(); });
  EXPECT_EQ(c.Core(), nullptr);
  const std::string folder = NewCatalog();
  EXPECT_EQ(c.Connect(folder, kConnNormal), kDbOutOfMemory);
  EXPECT_EQ(c.CreateCatalog(folder, true, true), kDbOutOfMemory);
  EXPECT_EQ(c.DeleteCatalog(folder.c_str()), kDbOutOfMemory);
  EXPECT_EQ(c.StartOptimization(kOptimizeAssets), kDbOutOfMemory);
  EXPECT_EQ(c.EndOptimization(), kDbOutOfMemory);
  EXPECT_EQ(c.Disconnect(), kDbOutOfMemory);
  EXPECT_FALSE(c.IsConnected());
  EXPECT_FALSE(c.IsOptimizing());
  EXPECT_EQ(c.GetType(), -1);
  EXPECT_STREQ(c.GetDBPath(), "");
  EXPECT_TRUE(AllNull(Services(c)));
  EXPECT_FALSE(FilesIn(folder).empty()) << "the catalog is untouched";
}

TEST(CatalogConnection, FrameHelpers) {
  const std::string folder = NewCatalog();
  CDBConnection c;
  ASSERT_EQ(c.Connect(folder, kConnReadOnly), kDbOk);
  CDBInterfaceBase* service = c.GetFolderInterface();
  EXPECT_EQ(service->CheckWritable(), kDbReadOnly);
  CDBTableBase* config = nullptr;
  EXPECT_EQ(service->GetTable(TableSlot::kConfig, config), kDbOk);
  EXPECT_NE(config, nullptr);

  struct Check {
    int code;
    int expected;
  };
  for (const Check& k :
       {Check{CDBInterfaceBase::CheckPointer(nullptr), kDbInvalidArg},
        Check{CDBInterfaceBase::CheckPointer(folder.c_str()), kDbOk},
        Check{CDBInterfaceBase::CheckID(0), kDbInvalidArg},
        Check{CDBInterfaceBase::CheckID(-4), kDbOk},
        Check{CDBInterfaceBase::CheckName(""), kDbInvalidArg},
        Check{CDBInterfaceBase::CheckName(static_cast<const char*>(nullptr)), kDbInvalidArg},
        Check{CDBInterfaceBase::CheckName("a"), kDbOk},
        Check{CDBInterfaceBase::CheckCount(2, 3), kDbInvalidArg},
        Check{CDBInterfaceBase::FinishResult(c.Core(), kDbNotFound, "X::Y", {kDbNotFound}),
              kDbNotFound}})
    EXPECT_EQ(k.code, k.expected);

  ASSERT_EQ(c.Connect(folder, kConnNormal), kDbOk);
  EXPECT_EQ(c.GetFolderInterface()->CheckWritable(), kDbOk);
}

TEST(CatalogConnection, SizeClassTexts) {
  const struct {
    std::int32_t count;
    const char* text;
  } cases[] = {
      {-5, "GetAssetInfo(<=10)"},
      {0, "GetAssetInfo(<=10)"},
      {1, "GetAssetInfo(==1)"},
      {2, "GetAssetInfo(<=10)"},
      {10, "GetAssetInfo(<=10)"},
      {11, "GetAssetInfo(<=100)"},
      {750, "GetAssetInfo(<=750)"},
      {751, "GetAssetInfo(<=1000)"},
      {4000, "GetAssetInfo(<=4000)"},
      {4001, "GetAssetInfo(4001)"},
      {INT32_MAX, "GetAssetInfo(2147483647)"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeClassText("GetAssetInfo", c.count), c.text) << c.count;
  const FunctionTimer timer = MethodTimer(SizeClassText("GetAssetInfo", 4001));
  EXPECT_EQ(ServiceTimingLog().GetCount(), 0) << "timers write nothing";
  EXPECT_EQ(ClientTimingLog().GetCount() + LocalServerTimingLog().GetCount() +
                CommunicationTimingLog().GetCount(),
            0);
}

// The catalog's upper case and the engine's UPPER agree beyond ASCII: a look-up by value,
// which seeks the folded text in an UPPER(VALUE) tag, finds accented and CJK values.
TEST(CatalogConnection, UpperCaseAgreesWithTheEngine) {
  const std::string folder = NewCatalog();
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  auto* lists =
      static_cast<CDBLookupListTable*>(core.GetCatalog()->GetTable(TableSlot::kLookupList));
  auto* items =
      static_cast<CDBLookupListItemTable*>(core.GetCatalog()->GetTable(TableSlot::kLookupListItem));
  std::int64_t list = 0;
  ASSERT_EQ(lists->AddNamedList("Places", list), kDbOk);
  const struct {
    const char* stored;
    const char* sought;
  } cases[] = {{"Évora", "éVORA"}, {"Zürich", "ZÜRICH"}, {"台北 café", "台北 CAFÉ"}};
  for (const auto& c : cases) {
    CDBLookupListItemRec item;
    item.lookupListId = list;
    item.value = c.stored;
    ASSERT_EQ(items->AddRecord(true, item), kDbOk);
    std::int64_t id = 0;
    EXPECT_EQ(items->FindByValue(list, c.sought, id), kDbOk) << c.stored;
    EXPECT_EQ(id, item.id) << c.stored;
  }
}
