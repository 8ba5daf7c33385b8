/*
 * Opens a catalog connection in the constructor and keeps it for the life of the object; the
 * accessors look up their table through it and cast it to its own class. The row helpers check
 * their steps with EXPECT, so a failure is reported and the helper still returns a value. The
 * process functions form a pair: one forks a child, the other waits and turns its end into a
 * number.
 */
#pragma once
// A connected new catalog with its Asset table, and helpers that make asset rows and find
// fields by client code.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"
#include "catalog_fixture.h"
#include "xbase/table.h"

namespace catalog::test {

struct AssetCatalog {
  std::string folder;
  CDBConnectionCore core{nullptr};
  explicit AssetCatalog(std::string f = NewCatalog("asset")) : folder(std::move(f)) {
    EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  }
  CDBAssetTable* Assets() const {
    return static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset));
  }
  CDBFieldSetFieldTable* Fields() const {
    return static_cast<CDBFieldSetFieldTable*>(
        core.GetCatalog()->GetTable(TableSlot::kFieldSetField));
  }
  CDBLookupValueItemTable* Values() const {
    return static_cast<CDBLookupValueItemTable*>(
        core.GetCatalog()->GetTable(TableSlot::kLookupValueItem));
  }
  CDBLookupListTable* Lists() const {
    return static_cast<CDBLookupListTable*>(core.GetCatalog()->GetTable(TableSlot::kLookupList));
  }
  CDBLookupListItemTable* Items() const {
    return static_cast<CDBLookupListItemTable*>(
        core.GetCatalog()->GetTable(TableSlot::kLookupListItem));
  }
  // The field row of a client code.
  CDBFieldSetFieldRec Field(std::int32_t client) const {
    ClientFieldMap map;
    ClientListPairs lists;
    EXPECT_EQ(Fields()->GetIDsByClientID(map, lists), kDbOk);
    CDBFieldSetFieldRec rec;
    EXPECT_TRUE(map.count(client)) << client;
    // Indexing the map with an unknown code would insert an entry, so an unknown code skips the
    // read and yields a default record.
    if (map.count(client)) {
      EXPECT_EQ(Fields()->GetRecord(map[client].first, rec), kDbOk);
    }
    return rec;
  }
  // A new asset row; it stays the table's current row.
  std::int64_t AddAsset(std::int64_t folderId, const std::string& name) const {
    CDBAssetTable* t = Assets();
    xbase::Table* h = t->GetDataHandle();
    // The fields are filled between AppendStart and Append; ASSET_ID is not set here but read back
    // from the appended row.
    EXPECT_EQ(h->AppendStart(), 0);
    h->Blank();
    EXPECT_EQ(t->SetInt64("FOLDER_ID", folderId), kDbOk);
    EXPECT_EQ(t->SetString("NAME", name), kDbOk);
    EXPECT_EQ(h->Append(), 0);
    const std::int64_t id = t->GetInt64("ASSET_ID");
    EXPECT_EQ(t->UnlockAll(kDbOk), kDbOk);
    return id;
  }
  std::int64_t KeywordItem(const std::string& word) const {
    CDBLookupListRec list;
    EXPECT_EQ(Lists()->FindByName("Keyword", list), kDbOk);
    CDBLookupListItemRec item;
    item.lookupListId = list.id;
    item.value = word;
    EXPECT_EQ(Items()->AddRecord(true, item), kDbOk);
    return item.id;
  }
};

// A child process running `body`; its exit status is its result.
template <class F>
pid_t SpawnChild(F body) {
  const pid_t pid = fork();
  // _exit skips the exit handlers and stream buffers inherited from the test process. Only the low
  // eight bits reach the parent, so 256 would arrive as 0.
  if (pid == 0) _exit(body());
  return pid;
}

inline int WaitChild(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // 100 marks a child that did not exit normally, for example after a signal; a body returning 100
  // looks the same.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

}  // namespace catalog::test
