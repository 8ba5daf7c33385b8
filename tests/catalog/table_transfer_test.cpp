// Tables leaving and entering a catalog: file copies read back by an independent reader,
// the XML dump checked by xmllint and made back into a table byte for byte, the restore of
// a table refused whole while another process holds it, and "ExportInfo.ini".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../xbase/dbf_reader.h"
#include "asset_fixture.h"
#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/table_dump_xml.h"
#include "catalog/storage/tables/small_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "xbase/context.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Binary mode keeps "\r\n" as it stands, which the byte comparisons here need. A file that cannot
// be opened reads as an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Bytes of every value, as thumbnails and sync rules hold.
std::string AllBytes() {
  // The sequence 0 to 255 twice gives 512 bytes, which is 3 * 170 + 2, so a base64 encoder also
  // has to pad the last group.
  std::string b;
  for (int i = 0; i < 256; ++i) b += char(i);
  return b + b;
}

struct TransferCatalog : AssetCatalog {
  TransferCatalog() : AssetCatalog(NewCatalog("transfer")) {}
  // GetTable returns a general table pointer and static_cast checks nothing at run time, so slot
  // and class must name the same table. The same holds for Shares().
  CDBSyncDeviceTable* Devices() const {
    return static_cast<CDBSyncDeviceTable*>(core.GetCatalog()->GetTable(TableSlot::kSyncDevice));
  }
  CDBShareDefinitionTable* Shares() const {
    return static_cast<CDBShareDefinitionTable*>(
        core.GetCatalog()->GetTable(TableSlot::kShareDefinition));
  }
  CDBThumbTable* Thumbs() const { return core.GetCatalog()->GetThumbTable(1); }
  // Keeps the copies in a folder of their own below the catalog. The trailing slash matters, as
  // callers append bare file names; a folder already present is no error, so tests call this
  // repeatedly.
  std::string Out() const {
    const std::string out = folder + "out/";
    std::filesystem::create_directories(out);
    return out;
  }
  // Identity is derived from the name, so devices with different names differ in both. The ID
  // returned is the one AddRecord left in the record. EXPECT is used because ASSERT can only
  // return from a void function.
  std::int64_t AddDevice(const std::string& name, const std::string& rules) {
    CDBSyncDeviceRec d;
    d.name = name;
    d.identity = "dev-" + name;
    d.SetSyncRules(rules.data(), std::uint32_t(rules.size()));
    EXPECT_EQ(Devices()->AddRecord(d), kDbOk);
    return d.id;
  }
};

}  // namespace

TEST(CatalogTableTransfer, CopiesOfEmptyAndFilledTables) {
  TransferCatalog c;
  const std::string out = c.Out();
  // Without a name the copy takes the table's own, hence "SyncDevice.dbf" below. The last argument
  // chooses structure only (true) or rows as well (false).
  ASSERT_EQ(c.Devices()->ExportTable(out, nullptr, nullptr, false), kDbOk);
  xbase::Context* ctx = c.Devices()->GetCodeBase();
  int rc = 0;
  xbase::Table* copy = ctx->Open(out + "SyncDevice.dbf", &rc);
  ASSERT_NE(copy, nullptr) << rc;
  EXPECT_EQ(copy->RecCount(), 0);
  // Even a table without rows has to carry its index tags and fields into the copy.
  EXPECT_EQ(copy->TagInfos(), c.Devices()->GetDataHandle()->TagInfos());
  // Reduces each field to "name:type", so order, names and types are compared while the other
  // field attributes are not.
  auto names = [](const xbase::FieldList& fields) {
    std::vector<std::string> n;
    for (const auto& f : fields) n.push_back(f.name + ":" + char(f.type));
    return n;
  };
  EXPECT_EQ(names(copy->FieldInfos()), names(c.Devices()->GetDataHandle()->FieldInfos()));
  ctx->Close(copy);

  c.AddDevice("Phone", "rules");
  c.AddDevice("Tablet", "");
  ASSERT_EQ(c.Devices()->ExportTable(out, "Devices", nullptr, false), kDbOk);
  // Goes through the separate reader rather than xbase::Table, so a mistake made alike in writing
  // and reading would still show.
  const std::string read = xbase::test::RunReader(out + "Devices.dbf");
  EXPECT_NE(read.find("Phone"), std::string::npos) << read;
  EXPECT_NE(read.find("Tablet"), std::string::npos) << read;
  // The file holds two rows from the export above. Exporting the structure over it must end with
  // none, which shows both the replacement and the flag at work.
  ASSERT_EQ(c.Devices()->ExportTable(out, "Devices", nullptr, true), kDbOk)
      << "an existing copy is replaced";
  copy = ctx->Open(out + "Devices.dbf", &rc);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->RecCount(), 0) << "the structure only";
  ctx->Close(copy);
}

TEST(CatalogTableTransfer, XmlDumpLeavesOutBlanksAndKeepsBytes) {
  TransferCatalog c;
  const std::string rules = AllBytes();
  // "&", "<" and ">" would break the markup unless the writer escapes them.
  c.AddDevice("Phone & <Co>", rules);
  c.AddDevice("Plain", "");
  CDBShareDefinitionRec share;
  share.name = "Family";
  // Set as plain text here; further down neither this word nor the column of its hash may appear
  // in the dump.
  share.newPassword = "secret";
  ASSERT_EQ(c.Shares()->AddRecord(share), kDbOk);
  const std::int64_t asset = c.AddAsset(1, "a.jpg");
  CDBThumbnailRec thumb;
  thumb.assetId = asset;
  thumb.width = 160;
  thumb.height = 120;
  thumb.SetData(rules.data(), std::uint32_t(rules.size()));
  ASSERT_EQ(c.Thumbs()->AddRecord(thumb), kDbOk);

  xmlCatalog dump;
  // The qualified call runs the base class's export even if the table class has a version of its
  // own. Three tables are collected in one xmlCatalog before it is written, so the file also tests
  // that they can be told apart by name.
  ASSERT_EQ(c.Devices()->CDBTableBase::ExportXml(&dump, 1, nullptr), kDbOk);
  ASSERT_EQ(c.Shares()->CDBTableBase::ExportXml(&dump, 1, nullptr), kDbOk);
  ASSERT_EQ(c.Thumbs()->CDBTableBase::ExportXml(&dump, 1, nullptr), kDbOk);
  const std::string path = c.Out() + "dump.xml";
  ASSERT_TRUE(dump.WriteFile(path));
  // Only the exit code counts: 0 means well formed. The tool must be installed, and the single
  // quotes keep the shell from splitting the path.
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  const std::string text = Slurp(path);
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(text.find("PASSWORD"), std::string::npos) << "the hash never leaves the catalog";

  // The second device's blank text column is left out.
  std::vector<std::unique_ptr<xmlRecord>> devices;
  std::string error;
  // Picks one table out of the dump by name. The records stay owned by the vector of unique_ptr,
  // which has to outlive the bare pointers handed to ImportXml.
  ASSERT_TRUE(ReadDumpTable(path, "SyncDevice", devices, error)) << error;
  ASSERT_EQ(devices.size(), 2u);
  auto fieldNames = [](const xmlRecord& r) {
    std::set<std::string> n;
    for (const xmlField* f : r.Fields()) n.insert(f->GetName());
    return n;
  };
  // Records come in the order the devices were added, so index 1 is "Plain". AddDevice sets
  // neither LSYNC_INFO nor TS, yet TS is written: it is blank text that is dropped, not whatever
  // the caller left unset.
  EXPECT_FALSE(fieldNames(*devices[1]).count("LSYNC_INFO")) << "blank text left out";
  EXPECT_TRUE(fieldNames(*devices[1]).count("TS"));

  // Made back into tables, the bytes are the same.
  std::vector<xmlRecord*> records;
  for (auto& r : devices) records.push_back(r.get());
  // ImportXml takes a path without extension and makes the table there; the test adds ".dbf" to
  // open it.
  const std::string devicesCopy = c.Out() + "SyncDeviceBack";
  ASSERT_EQ(c.Devices()->CDBTableBase::ImportXml(devicesCopy, records, 1, nullptr), kDbOk);
  xbase::Context* ctx = c.Devices()->GetCodeBase();
  int rc = 0;
  xbase::Table* back = ctx->Open(devicesCopy + ".dbf", &rc);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->RecCount(), 2);
  // Record numbers start at 1, so this is "Phone & <Co>", the row with all byte values.
  ASSERT_EQ(back->Go(1), 0);
  // std::string compares by length, so the zero bytes within the rules do not cut the comparison
  // short.
  EXPECT_EQ(back->GetField("SYNC_RULES")->Memo(), rules);
  EXPECT_EQ(back->GetField("NAME")->Trimmed(), "Phone & <Co>");
  ctx->Close(back);

  std::vector<std::unique_ptr<xmlRecord>> thumbs;
  // The definition number is part of the table's name: GetThumbTable(1) is dumped as "Thumb1".
  ASSERT_TRUE(ReadDumpTable(path, "Thumb1", thumbs, error)) << error;
  ASSERT_EQ(thumbs.size(), 1u);
  const std::string thumbsCopy = c.Out() + "ThumbBack";
  ASSERT_EQ(c.Thumbs()->CDBTableBase::ImportXml(thumbsCopy, {thumbs[0].get()}, 1, nullptr), kDbOk);
  back = ctx->Open(thumbsCopy + ".dbf", &rc);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Go(1), 0);
  EXPECT_EQ(back->GetField("THUMBNAIL")->Memo(), rules);
  ctx->Close(back);
}

// A dump keeps a text's bytes as they are, those XML itself has no room for included: a
// conforming parser would refuse the control character and the bytes that are not UTF-8
// (a Linux file name may hold both) and turn "\r\n" into "\n".
TEST(CatalogTableTransfer, XmlDumpKeepsTextBytesXmlHasNoRoomFor) {
  TransferCatalog c;
  // The blank after \xfe is needed: a hex escape takes every hex digit that follows, so "\xfeend"
  // would swallow the "e". The text ends in a letter, so Trimmed() below cannot remove part of it
  // along with the field's padding.
  const std::string name = "line\r\nnext \x01 \xff\xfe end";
  c.AddDevice(name, "");
  xmlCatalog dump;
  ASSERT_EQ(c.Devices()->CDBTableBase::ExportXml(&dump, 1, nullptr), kDbOk);
  const std::string path = c.Out() + "bytes.xml";
  ASSERT_TRUE(dump.WriteFile(path));
  std::vector<std::unique_ptr<xmlRecord>> devices;
  std::string error;
  ASSERT_TRUE(ReadDumpTable(path, "SyncDevice", devices, error)) << error;
  ASSERT_EQ(devices.size(), 1u);
  const std::string copy = c.Out() + "SyncDeviceBytes";
  ASSERT_EQ(c.Devices()->CDBTableBase::ImportXml(copy, {devices[0].get()}, 1, nullptr), kDbOk);
  xbase::Context* ctx = c.Devices()->GetCodeBase();
  int rc = 0;
  xbase::Table* back = ctx->Open(copy + ".dbf", &rc);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->Go(1), 0);
  EXPECT_EQ(back->GetField("NAME")->Trimmed(), name);
  ctx->Close(back);
}

TEST(CatalogTableTransfer, DumpsLargerThanTheReadWindow) {
  // A file is read through a window of a few pages; with the padding swept over one record's
  // length, the window's edge meets every character of a record (names, attributes, white
  // space, end tags) in one of the files.
  const std::string record =
      "<Record>\n  <Field Name=\"NAME\">a &amp; b</Field> <Field Name=\"ID\">12</Field></Record>\n";
  const std::string dir = picora::test::MakeTempDir("window").string() + "/";
  for (std::size_t pad = 0; pad <= record.size(); ++pad) {
    SCOPED_TRACE(pad);
    std::string text = "<Catalog><Location></Location><Tables><Table><Name>T</Name><Records>" +
                       std::string(pad, ' ');
    for (int i = 0; i < 1200; ++i) text += record;
    text += "</Records></Table></Tables></Catalog>\n";
    const std::string path = dir + "dump.xml";
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before it is read. Each round truncates the previous file.
    std::ofstream(path, std::ios::binary) << text;
    std::vector<std::unique_ptr<xmlRecord>> records;
    std::string error;
    ASSERT_TRUE(ReadDumpTable(path, "T", records, error)) << error;
    ASSERT_EQ(records.size(), 1200u);
    // The last record is right only if the reader kept its place across all the edges before it;
    // "a & b" shows the entity was decoded too.
    const std::vector<const xmlField*> last = records.back()->Fields();
    ASSERT_EQ(last.size(), 2u);
    EXPECT_EQ(last[0]->GetValue(), "a & b");
    EXPECT_EQ(last[1]->GetName(), "ID");
  }
}

TEST(CatalogTableTransfer, InvalidBase64FailsItsRecordOnly) {
  TransferCatalog c;
  // Only the SYNC_RULES text changes between cases. Empty text is valid and stands for no bytes;
  // base64 comes in groups of four characters, so a lone group of three is refused.
  const struct {
    const char* rules;
    int rc;
  } cases[] = {
      {"AAEC", kDbOk},
      {"", kDbOk},
      {"not base64!", kDbInvalidArg},
      {"AAE", kDbInvalidArg},  // cut short
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.rules);
    // The good record goes first: one row left after a failed import then shows that it was kept
    // although the call returned an error.
    xmlRecord good, bad;
    good.AddField("SYNCDEV_ID", "1");
    good.AddField("NAME", "good");
    bad.AddField("SYNCDEV_ID", "2");
    bad.AddField("NAME", "bad");
    bad.AddField("SYNC_RULES", cs.rules);
    // Each round imports to the same path, so a count of 1 after a round that left 2 also shows
    // that the earlier file was replaced. The table is closed at the end of the round before it is
    // made again.
    const std::string path = c.Out() + "dev";
    const int rc = c.Devices()->CDBTableBase::ImportXml(path, {&good, &bad}, 1, nullptr);
    EXPECT_EQ(rc, cs.rc);
    xbase::Context* ctx = c.Devices()->GetCodeBase();
    int orc = 0;
    xbase::Table* back = ctx->Open(path + ".dbf", &orc);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->RecCount(), cs.rc == kDbOk ? 2 : 1) << "nothing of the bad record";
    ctx->Close(back);
  }
}

TEST(CatalogTableTransfer, RestoreFromAnotherTable) {
  TransferCatalog c;
  c.AddDevice("one", "1");
  c.AddDevice("two", "2");
  // An empty source leaves an empty table that numbers from 1 again.
  TransferCatalog empty;
  // Restoring replaces the rows rather than adding to them: the two devices are gone, and the
  // counter falls back to 1 as well.
  ASSERT_EQ(c.Devices()->RestoreFrom(empty.Devices(), 1, nullptr), kDbOk);
  EXPECT_EQ(c.Devices()->GetDataHandle()->RecCount(), 0);
  EXPECT_EQ(c.Devices()->GetDataHandle()->NextAutoValue(), 1);

  // A source of two live rows and a deleted one.
  TransferCatalog source;
  source.AddDevice("a", "A");
  // The deleted row lies between the live ones, so the copy has to skip it and still go on to "c".
  const std::int64_t gone = source.AddDevice("b", "B");
  source.AddDevice("c", "C");
  ASSERT_EQ(source.Devices()->DeleteByID(gone), kDbOk);
  ASSERT_EQ(c.Devices()->RestoreFrom(source.Devices(), 1, nullptr), kDbOk);
  foundation::CollectionClass<CDBSyncDeviceRec> list;
  ASSERT_EQ(c.Devices()->GetList(list), kDbOk);
  std::vector<std::string> names;
  for (auto* d = list.GetFirst(); d; d = list.GetNext()) names.push_back(d->name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "c"}));
}

TEST(CatalogTableTransfer, RestoreRefusedWholeWhileAnotherProcessHoldsTheTable) {
  TransferCatalog c;
  c.AddDevice("kept", "k");
  TransferCatalog source;
  source.AddDevice("new", "n");
  const std::string folder = c.folder;
  // Two one-way pipes set the order: the child reports on ready that it is connected, then waits
  // on release. It is woken by a byte, since its own inherited copy of release[1] would keep an
  // end of file from arriving.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = SpawnChild([&] {
    // Never deleted, so the connection stays open until the child process ends. Being connected is
    // enough to hold the table; the child does not touch the devices.
    auto* other = new CDBConnectionCore(nullptr);
    if (other->Connect(folder, kConnNormal, false) != kDbOk) return 1;
    (void)!write(ready[1], "r", 1);
    char ch;
    (void)!read(release[0], &ch, 1);
    return 0;
  });
  char ch = 0;
  ASSERT_EQ(read(ready[0], &ch, 1), 1);
  // The lock has to be noticed before the first row is removed, or "kept" would be missing below.
  EXPECT_EQ(c.Devices()->RestoreFrom(source.Devices(), 1, nullptr), kDbLocked);
  (void)!write(release[1], "x", 1);
  // Exit code 0 confirms that the child really was connected while the restore was tried.
  EXPECT_EQ(WaitChild(child), 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
  foundation::CollectionClass<CDBSyncDeviceRec> list;
  ASSERT_EQ(c.Devices()->GetList(list), kDbOk);
  ASSERT_EQ(list.GetCount(), 1) << "no row changed";
  EXPECT_EQ(list.GetFirst()->name, "kept");
}

TEST(CatalogTableTransfer, ExportInfoFile) {
  const std::string folder = picora::test::MakeTempDir("info").string() + "/";
  // The second path contains a line break. Written unchanged it would add a line "X=1" to the
  // file, so the value has to end at the break.
  ASSERT_TRUE(WriteExportInfo(folder, {"/home/me/Documents", "/home/me/Desktop\nX=1"}));
  EXPECT_EQ(Slurp(folder + "ExportInfo.ini"),
            "[ExportInfo]\r\nMyDocuments=/home/me/Documents\r\nDesktop=/home/me/Desktop\r\n");
  ExportInfo info;
  ASSERT_TRUE(ReadExportInfo(folder, info));
  EXPECT_EQ(info.myDocuments, "/home/me/Documents");
  EXPECT_EQ(info.desktop, "/home/me/Desktop");

  // Other sections and stray lines are ignored; a missing file is refused.
  std::ofstream(folder + "ExportInfo.ini")
      << "[Other]\nDesktop=/wrong\n[ExportInfo]\njunk\n Desktop = /right \n";
  // A fresh struct, so nothing from the first read can satisfy the checks. The file has plain "\n"
  // line ends this time, and blanks around the key and the value.
  ExportInfo read;
  ASSERT_TRUE(ReadExportInfo(folder, read));
  // "/wrong" stands under [Other] and is passed over; " Desktop = /right " yields "/right" without
  // its blanks. A key that is absent leaves its field empty and the read still succeeds.
  EXPECT_EQ(read.desktop, "/right");
  EXPECT_EQ(read.myDocuments, "");
  EXPECT_FALSE(ReadExportInfo(folder + "missing/", read));
}
