// Shares (with hashed passwords), sync devices with their rules blob, thumbnail sizes.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "catalog/storage/tables/small_tables.h"
#include "catalog_fixture.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

struct Connected {
  std::string folder;
  CDBConnectionCore core{nullptr};
  // Passing the folder of a catalog that has been disconnected opens it again, which is how a test
  // sees what connecting does to existing data.
  explicit Connected(std::string f = NewCatalog("small3")) : folder(std::move(f)) {
    EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  }
  CDBShareDefinitionTable* Shares() {
    return static_cast<CDBShareDefinitionTable*>(
        core.GetCatalog()->GetTable(TableSlot::kShareDefinition));
  }
  CDBSyncDeviceTable* Devices() {
    return static_cast<CDBSyncDeviceTable*>(core.GetCatalog()->GetTable(TableSlot::kSyncDevice));
  }
  CDBThumbDefnTable* Thumbs() {
    return static_cast<CDBThumbDefnTable*>(core.GetCatalog()->GetTable(TableSlot::kThumbDefn));
  }
};

// Reads a table file with a separate Python script, so the check does not depend on the table
// classes under test. Error output is merged in and ends up in the failure messages that print the
// dump.
std::string RunReader(const std::string& dbf) {
  const std::string script = picora::test::DataPath("catalog/read_table.py").string();
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + dbf + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  // The failure comes back as text, which then fails the caller's searches for expected content.
  if (!p) return "popen failed";
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// Returns width and height in list order, and checks on the way that each row has the default
// quality and bitmap type.
std::vector<std::pair<int, int>> Sizes(CDBThumbDefnTable* t) {
  foundation::CollectionClass<CDBThumbDefnRec> list;
  EXPECT_EQ(t->GetList(list), kDbOk);
  std::vector<std::pair<int, int>> out;
  for (auto* r = list.GetFirst(); r; r = list.GetNext()) {
    EXPECT_EQ(r->quality, 70);
    EXPECT_EQ(r->dibType, 0);
    out.emplace_back(r->width, r->height);
  }
  return out;
}

}  // namespace

TEST(CatalogShares, PasswordsAreStoredOnlyAsHashes) {
  Connected c;
  CDBShareDefinitionRec open, locked;
  open.name = "Holiday";
  // newPassword has three states: unset leaves the stored password alone, empty means no password,
  // and other text is hashed and stored.
  open.newPassword = "";
  locked.name = "Family";
  locked.newPassword = "s3cret-Passw0rd";
  locked.htmlTitle = "Our photos";
  ASSERT_EQ(c.Shares()->AddRecord(open), kDbOk);
  ASSERT_EQ(c.Shares()->AddRecord(locked), kDbOk);
  EXPECT_FALSE(locked.newPassword) << "the clear text is dropped after the write";

  CDBShareDefinitionRec back;
  ASSERT_EQ(c.Shares()->ReadByID(open.id, back), kDbOk);
  EXPECT_FALSE(back.HasPassword());
  ASSERT_EQ(c.Shares()->ReadByID(locked.id, back), kDbOk);
  ASSERT_TRUE(back.HasPassword());
  EXPECT_EQ(back.htmlTitle, "Our photos");
  EXPECT_TRUE(VerifySharePassword(back.passwordHash, "s3cret-Passw0rd"));
  // Only the case of one letter differs, P against p.
  EXPECT_FALSE(VerifySharePassword(back.passwordHash, "s3cret-passw0rd"));

  // An edit without a new password keeps the old one; an empty new one removes it.
  back.name = "Family 2";
  ASSERT_EQ(c.Shares()->EditRecord(back), kDbOk);
  CDBShareDefinitionRec kept;
  ASSERT_EQ(c.Shares()->ReadByID(locked.id, kept), kDbOk);
  // Comparing the hashes shows that the stored one was left untouched; Argon2 hashing with a new
  // salt would give another string even for the same password.
  EXPECT_EQ(kept.passwordHash, back.passwordHash);
  kept.newPassword = "";
  ASSERT_EQ(c.Shares()->EditRecord(kept), kDbOk);
  ASSERT_EQ(c.Shares()->ReadByID(locked.id, kept), kDbOk);
  EXPECT_FALSE(kept.HasPassword());

  // The share has just lost its password, so another is set to give the dump below a hash to find.
  kept.newPassword = "another one";
  ASSERT_EQ(c.Shares()->EditRecord(kept), kDbOk);
  // The connection is closed before the outside reader opens the file.
  c.core.Disconnect(true);
  const std::string dump = RunReader(c.folder + "ShareDefinition.dbf");
  // This also proves that the reader worked: an empty dump would pass the two checks for absent
  // passwords.
  EXPECT_NE(dump.find("Family 2"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("another one"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("s3cret"), std::string::npos) << dump;
  EXPECT_NE(dump.find("$argon2id$"), std::string::npos) << dump;
}

TEST(CatalogSyncDevices, RulesBlobAndItsStoredSize) {
  Connected c;
  const struct {
    // The length is given because the text starts with a zero byte, where a plain literal would
    // end: three control bytes, a space and "rules" make 9. The other cases are an empty blob and
    // a long one.
    std::string blob;
  } cases[] = {{""}, {std::string("\0\x01\xFF rules", 9)}, {std::string(5000, 'r')}};
  for (const auto& cs : cases) {
    CDBSyncDeviceRec d;
    d.name = "Phone";
    d.identity = "id-1";
    d.SetSyncRules(cs.blob.data(), std::uint32_t(cs.blob.size()));
    ASSERT_EQ(c.Devices()->AddRecord(d), kDbOk);
    foundation::CollectionClass<CDBSyncDeviceRec> list;
    ASSERT_EQ(c.Devices()->GetList(list), kDbOk);
    // The devices share name and identity across the cases, so the new row is picked out by its
    // ID.
    ASSERT_TRUE(list.Lookup(d.id));
    EXPECT_EQ(list.Lookup(d.id)->SyncRules(), cs.blob);
  }
  // A stored size shorter than the memo reads that many bytes; a longer one the memo only.
  CDBSyncDeviceRec d;
  d.SetSyncRules("abcdef", 6);
  ASSERT_EQ(c.Devices()->AddRecord(d), kDbOk);
  // Only the size column is changed and the six memo bytes stay: 3 gives "abc", 600 is cut to the
  // 6 bytes there are, and -4 gives nothing.
  for (const auto& [size, expect] :
       {std::pair{3, std::string("abc")}, std::pair{600, std::string("abcdef")},
        std::pair{-4, std::string()}}) {
    bool found = false;
    ASSERT_EQ(c.Devices()->FindByID(d.id, found, true), kDbOk);
    // FindByID has put the table on the device's row, so RecNo names the row to lock before the
    // column is changed.
    ASSERT_EQ(c.Devices()->LockRecord(c.Devices()->GetDataHandle()->RecNo()), kDbOk);
    ASSERT_EQ(c.Devices()->SetInt("SYNC_RSIZE", size), kDbOk);
    ASSERT_EQ(c.Devices()->UnlockAll(kDbOk), kDbOk);
    CDBSyncDeviceRec back;
    // The table still stands on the row just edited, so no new search is needed.
    c.Devices()->ReadCurrent(back);
    EXPECT_EQ(back.SyncRules(), expect) << size;
  }
}

TEST(CatalogThumbDefn, NewAndEmptiedCatalogsGetTheTwoDefaultSizes) {
  Connected c;
  const std::vector<std::pair<int, int>> defaults = {{240, 240}, {120, 120}};
  EXPECT_EQ(Sizes(c.Thumbs()), defaults);
  EXPECT_EQ(c.core.GetCatalog()->ThumbDefinitions().size(), 2u);
  // Emptying the table does not bring the defaults back at once; connecting again does, hence the
  // disconnect and the second connection.
  ASSERT_EQ(c.Thumbs()->DeleteAllRecords(), kDbOk);
  c.core.Disconnect(true);
  Connected again(c.folder);
  EXPECT_EQ(Sizes(again.Thumbs()), defaults);
  again.core.Disconnect(true);
  // Had connecting added the defaults regardless, this third connection would show more than two
  // sizes.
  Connected third(c.folder);
  EXPECT_EQ(Sizes(third.Thumbs()).size(), 2u) << "defaults are added only to an empty list";
}
