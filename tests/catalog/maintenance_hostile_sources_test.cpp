// What the maintenance service imports is outside input: an exchange file or a catalog folder
// made anywhere. A file that is no exchange file and a folder whose tables are damaged are
// refused with a clear code, posted as the final message, and nothing is written; a table the
// engine can repair is read as far as its bytes prove. Well-formed sources cannot place an
// asset or a folder under a name that makes its path lead to another place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "catalog/storage/exchange_xml.h"
#include "catalog/storage/folder_path.h"
#include "catalog/storage/xml_grammar.h"
#include "maintenance_fixture.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;
namespace fs = std::filesystem;

namespace {

// The standard fixes the sequence of std::mt19937, so one seed gives the same bytes on each run
// and a failing case can be repeated. Each 32-bit draw is cut to one char, zero bytes included.
std::string Noise(std::size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = char(random());
  return bytes;
}

// Patches bytes inside an existing file. Opening with both in and out keeps the rest of the
// content, where out alone would empty the file first; the mode does not create a file either, so
// `path` has to exist. The length stays the same as long as `at` plus the patch ends within the
// file.
void Overwrite(const std::string& path, std::size_t at, const std::string& bytes) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(std::streamoff(at));
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

// An import through the service with a queue read on this thread: its answer, the final
// message's status and percent.
struct Outcome {
  // A status of 0 is what Finals treats as progress, so an Outcome whose status is still 0 had no
  // final message.
  int rc = 0, status = 0, percent = 0;
};
// RunReading joins its worker before it returns, so out.rc, which the worker writes through a
// reference, is settled when the caller reads it. With the default for `documents`, the import
// gets empty strings for both user folders.
Outcome Import(MaintenanceCatalog& target, int mode, const std::string& source,
               const std::string& documents = "") {
  QueryResultQueue queue(kQueueDataText);
  Outcome out;
  const auto messages = RunReading(
      queue,
      [&](QueryResultQueue* q) {
        return target.Maintenance()->ImportCatalog(mode, source.c_str(), 0, 0, documents.c_str(),
                                                   "", q);
      },
      out.rc);
  const auto finals = Finals(messages);
  // The reader must see one final message, no matter whether the import succeeded or was refused.
  // The callers compare its status with the returned code.
  EXPECT_EQ(finals.size(), 1u);
  if (!finals.empty()) out.status = finals.back().status, out.percent = finals.back().percent;
  return out;
}

// Every folder row and asset row of the catalog has a name that stands for one entry.
void ExpectOnlySingleNames(const MaintenanceCatalog& c) {
  c.Folders()->ForEachWhere("", [&] {
    const std::string name = c.Folders()->GetString("NAME");
    // A row with parent 0 has no folder above it and is exempt from the check. A row below it must
    // be a single name in the stored form.
    if (c.Folders()->GetInt64("PRNT_ID") != 0) {
      EXPECT_TRUE(folder_path::IsOneStoredName(name)) << "folder " << name;
    }
    return true;
  });
  c.AssetRows()->ForEachWhere("", [&] {
    const std::string name = c.AssetRows()->GetString("NAME");
    // Folder entries are rows of the asset table too, and they carry the stored name of their
    // folder, while a file's row carries a native name. The type of the row therefore picks the
    // check; one check for both would apply the wrong naming rule to one of them.
    const bool entry = c.AssetRows()->GetInt64("FILE_TP_ID") == CDBFolderTable::kFolderFileType;
    EXPECT_TRUE(entry ? folder_path::IsOneStoredName(name) : folder_path::IsOneNativeName(name))
        << "asset " << name;
    return true;
  });
}

// Leaves the root element open, so a caller that wants a well-formed file has to append
// "</ZavDB>". The version is the one the exporter writes, which keeps a test's refusal or
// acceptance down to the body it adds.
const char* const kExchangeHead = "<ZavDB Version=\"1.0.0\">";

// The arguments go into the XML as they are, without escaping. That lets a test pass markup and
// entity references in `more`, but a stray "<" or "&" in a name would make the whole file
// malformed instead of testing the name.
std::string ExchangeAsset(const std::string& name, const std::string& folder,
                          const std::string& more = "") {
  return "<Asset><Name>" + name + "</Name><Folder>" + folder +
         "</Folder><FileType></FileType><ImageType></ImageType>" + more + "</Asset>";
}

}  // namespace

TEST(CatalogMaintenanceHostileSources, FilesThatAreNoExchangeFileAreRefusedUnwritten) {
  const std::string dir = picora::test::MakeTempDir("hostile-xml").string() + "/";
  std::string good;
  {
    MaintenanceCatalog source;
    source.Root("/");
    source.NewAsset(source.FolderAt("/data/pics"), "a.jpg");
    good = dir + "good.xml";
    ASSERT_EQ(source.Maintenance()->ExportCatalog(kTransferExchangeFile, 0, 7, good.c_str(),
                                                  nullptr, 0, "", "", nullptr),
              kDbOk);
  }
  // The cut and version cases are made from a file the exporter really wrote, so each differs from
  // an ordinary exchange file in one respect only.
  const std::string text = picora::test::ReadFile(good);
  auto write = [&](const std::string& name, const std::string& bytes) {
    picora::test::WriteFile(dir + name, bytes);
    return dir + name;
  };
  std::string otherVersion = text;
  // The 15 characters replaced are exactly Version="1.0.0", quotes included. If the exporter
  // stopped writing that text, find would return npos and replace would throw std::out_of_range,
  // so the case cannot pass with an unchanged file.
  otherVersion.replace(otherVersion.find("Version=\"1.0.0\""), 15, "Version=\"1.1.0\"");
  const struct Case {
    const char* what;
    std::string path;
  } cases[] = {
      {"a missing file", dir + "none.xml"},
      {"an empty file", write("empty.xml", "")},
      {"64 KB of noise", write("noise.xml", Noise(64 << 10, 1))},
      {"a folder", dir},
      {"a file cut short", write("cut.xml", text.substr(0, text.size() / 2))},
      {"another document", write("other.xml", "<Catalog></Catalog>")},
      {"another catalog version", write("version.xml", otherVersion)},
      {"a text beyond the bound",
       write("huge.xml", std::string(kExchangeHead) + "<AssetList><Asset><Name>" +
                             std::string(xml::kMaxText + 1, 'x') + "</Name>")},
  };
  // One target serves all the cases because a refused import must leave it as it was; anything
  // written by one case shows up in that case's comparison.
  MaintenanceCatalog target;
  const ImageTypeMap map{{"jpg", 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto before = CatalogBytes(target.folder);
    // Attached again in each round, since even a refused import detaches the map. The snapshot is
    // taken before this call, so attaching the map must not change the files either.
    target.Maintenance()->SetImageTypeMap(&map);
    const Outcome out = Import(target, kTransferExchangeFile, k.path);
    EXPECT_EQ(out.rc, kDbBadInitFile);
    EXPECT_EQ(out.status, kDbBadInitFile);
    EXPECT_EQ(out.percent, 100);
    std::int64_t item = 0;
    EXPECT_EQ(target.AssetRows()->GetImageTypeItem("a.jpg", item), kDbOk);
    EXPECT_EQ(item, 0) << "the map is detached";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the bytes of both catalogs; only
    // the text given here appears.
    EXPECT_TRUE(CatalogBytes(target.folder) == before) << "nothing written";
  }
}

TEST(CatalogMaintenanceHostileSources, ExchangeFilesCannotPlaceAssetsElsewhere) {
  const std::string dir = picora::test::MakeTempDir("hostile-names").string() + "/";
  const std::string disc =
      "<RemovableRootList><RemovableRoot><Name>Disc 1</Name><DiscID>1234</DiscID>"
      "<RootType>Removable</RootType><SysPath>/media/d</SysPath><DBRootPath>x</DBRootPath>"
      "</RemovableRoot></RemovableRootList>";
  std::string assets;
  // Five names in one ordinary folder, of which only "ok.jpg" names a file. Each asset brings a
  // keyword built from its own name, such as "w-..", so a keyword left by a skipped asset can be
  // found afterwards.
  for (const char* name : {"ok.jpg", "a/b.jpg", "..", ".", ""})
    assets += ExchangeAsset(name, "/data/",
                            "<AssetKeywordList><AssetKeyword><Name>w-" + std::string(name) +
                                "</Name></AssetKeyword></AssetKeywordList>");
  // On a removable root the folder travels in the stored form, each name of it from the file.
  // A native folder may not step up out of the folder it names, a special folder's included.
  for (const char* folder : {"/data/../etc/", "%MyDocuments%/../x/", "/data/.."})
    assets += ExchangeAsset("native-up.jpg", folder);
  // "Disc 1" is the removable root declared above, and its folders are separated by backslashes.
  // The names below it try both plain and escaped spellings: %2E%2E stands for ".." and a%2Fb for
  // "a/b". Only the folder "r" is an ordinary name.
  assets += ExchangeAsset("up.jpg", "Disc 1\\..\\..\\up\\") +
            ExchangeAsset("slash.jpg", "Disc 1\\a/b\\") +
            ExchangeAsset("escaped.jpg", "Disc 1\\%2E%2E\\") +
            ExchangeAsset("slash2.jpg", "Disc 1\\a%2Fb\\") +
            ExchangeAsset("disc.jpg", "Disc 1\\r\\");
  const std::string file = dir + "names.xml";
  picora::test::WriteFile(
      file, std::string(kExchangeHead) + disc + "<AssetList>" + assets + "</AssetList></ZavDB>");
  MaintenanceCatalog target;
  const Outcome out = Import(target, kTransferExchangeFile, file, "/home/u/Documents");
  // Rows with unusable names are skipped one by one and the import still succeeds. Of the 13
  // assets in the file, 2 arrive.
  EXPECT_EQ(out.rc, kDbOk);
  EXPECT_EQ(out.status, kQueryStatusDone);
  EXPECT_EQ(target.Describe(),
            (std::set<std::string>{"/data/ok.jpg | w-ok.jpg |", "Disc 1/r/disc.jpg | |"}));
  ExpectOnlySingleNames(target);
  // An asset left out leaves no keyword behind.
  std::int64_t item = 0;
  EXPECT_EQ(target.Table<CDBLookupListItemTable>(TableSlot::kLookupListItem)
                ->FindByValue(target.KeywordField().lookupListId, "w-..", item),
            kDbNotFound);
}

// Where the previous test varies names, this one varies sizes and values. A file is either refused
// as a whole, leaving no asset, or imported with its one asset.
TEST(CatalogMaintenanceHostileSources, ExchangeTextsAreTakenAsTheyStandOrRefused) {
  const std::string dir = picora::test::MakeTempDir("hostile-texts").string() + "/";
  std::string words;
  for (int i = 0; i < 1000; ++i)
    words += "<AssetKeyword><Name>k" + std::to_string(i) + "</Name></AssetKeyword>";
  const struct Case {
    const char* what;
    std::string body;
    int code;
    std::size_t assets;
  } cases[] = {
      // The reader defines no entities: a reference it does not know refuses the file.
      {"entities a document type defines",
       "<!DOCTYPE z [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
           std::string(kExchangeHead) + "<AssetList>" +
           ExchangeAsset("a.jpg", "/data/", "<Caption>&b;&b;&b;</Caption>") +
           "</AssetList></ZavDB>",
       kDbBadInitFile, 0},
      {"a thousand keywords on one asset",
       std::string(kExchangeHead) + "<AssetList>" +
           ExchangeAsset("a.jpg", "/data/", "<AssetKeywordList>" + words + "</AssetKeywordList>") +
           "</AssetList></ZavDB>",
       kDbOk, 1},
      {"a caption of a megabyte",
       std::string(kExchangeHead) + "<AssetList>" +
           ExchangeAsset("a.jpg", "/data/",
                         "<Caption>" + std::string(1 << 20, 'c') + "</Caption>") +
           "</AssetList></ZavDB>",
       kDbOk, 1},
      {"numbers out of every range",
       std::string(kExchangeHead) + "<AssetList>" +
           ExchangeAsset("a.jpg", "/data/", "<Rating>99999999999999999999</Rating>") +
           "</AssetList></ZavDB>",
       kDbBadInitFile, 0},
      {"a date that is no date",
       std::string(kExchangeHead) + "<AssetList>" +
           ExchangeAsset("a.jpg", "/data/", "<DBDate>9999/99/99 99:99:99</DBDate>") +
           "</AssetList></ZavDB>",
       kDbOk, 1},
      {"a folder name wider than its column",
       std::string(kExchangeHead) + "<AssetList>" +
           ExchangeAsset("a.jpg", "/" + std::string(5000, 'f') + "/") + "</AssetList></ZavDB>",
       kDbFieldTooWide, 0},
  };
  // Each case gets a new target because some of them do import an asset, and the count below has
  // to start from nothing. The source file is written over in each round.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string file = dir + "texts.xml";
    picora::test::WriteFile(file, k.body);
    MaintenanceCatalog target;
    const Outcome out = Import(target, kTransferExchangeFile, file);
    EXPECT_EQ(out.rc, k.code);
    EXPECT_EQ(out.status, k.code == kDbOk ? kQueryStatusDone : k.code);
    EXPECT_EQ(target.Describe().size(), k.assets);
    // For a refused file no row matches, so the record keeps its empty caption and the two checks
    // on it still hold.
    CDBAssetRec rec;
    target.AssetRows()->ForEachWhere("", [&] {
      if (target.AssetRows()->GetString("NAME") == "a.jpg")
        target.AssetRows()->ReadColumns(rec, asset_column::kCaption | asset_column::kRating, 0);
      return true;
    });
    EXPECT_LE(rec.caption.size(), std::size_t(1) << 20);
    // Expanded, one "&b;" would be 8 times 10 letters and the caption 240 letters "a". The
    // megabyte caption is made of "c", so it cannot set this check off.
    EXPECT_EQ(rec.caption.find("aaaa"), std::string::npos) << "no entity expanded";
  }
}

namespace {

// A whole-catalog table copy of 20 assets with captions and keywords in /data/pics, each
// with its thumbnails, to be damaged.
struct CopySource {
  // Holds the undamaged export and the rows it should give back. Both are left alone after
  // construction; the cases work on copies made by Damaged, so no case sees the damage of another.
  std::string folder = picora::test::MakeTempDir("copy-source").string() + "/";
  std::set<std::string> rows;
  CopySource() {
    MaintenanceCatalog c;
    c.Root("/");
    const std::int64_t pics = c.FolderAt("/data/pics");
    for (int i = 0; i < 20; ++i) {
      CDBAssetRec rec;
      rec.folderId = pics;
      rec.fileTypeId = kUnknownFileType;
      rec.name = "IMG_" + std::to_string(i) + ".JPG";
      rec.caption = "caption " + std::to_string(i) + std::string(100, '.');
      EXPECT_EQ(c.Assets()->AddAsset(&rec), kDbOk);
      // Every asset has a keyword of its own, w0 to w19, so a description shows when a keyword has
      // ended up on the wrong asset after a repair.
      c.SetKeywords(rec.id, {c.KeywordItem("w" + std::to_string(i))});
      c.Thumbnails(rec.id);
    }
    rows = c.Describe();
    EXPECT_EQ(c.Maintenance()->ExportCatalog(kTransferTableCopy, 0, 0, folder.c_str(), nullptr, 0,
                                             "", "", nullptr),
              kDbOk);
  }
  // A copy of the copy, changed by `damage`.
  std::string Damaged(const std::function<void(const std::string&)>& damage) const {
    const std::string copy = picora::test::MakeTempDir("damaged").string() + "/";
    fs::copy(folder, copy, fs::copy_options::recursive);
    damage(copy);
    return copy;
  }
};

// The noise has the size of the file it replaces, so the length gives no hint and only the content
// can tell the table is damaged. The size is read before WriteFile is called, while the old file
// is still there.
void Replace(const std::string& path, unsigned seed) {
  picora::test::WriteFile(path, Noise(fs::file_size(path), seed));
}

// std::includes needs both ranges sorted by the same order, which std::set provides. Note the
// order of its arguments: the whole comes first.
bool Within(const std::set<std::string>& part, const std::set<std::string>& whole) {
  return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

}  // namespace

TEST(CatalogMaintenanceHostileSources, DamagedCatalogFoldersAreRefusedOrReadAsFarAsProven) {
  const CopySource source;
  ASSERT_EQ(source.rows.size(), 20u);
  const std::string elsewhere = picora::test::MakeTempDir("no-catalog").string() + "/";
  fs::create_directory(elsewhere + "empty");
  picora::test::WriteFile(elsewhere + "file", "x");
  // What is done to a copy of the source's folder.
  using Damage = std::function<void(const std::string& copy)>;
  // The returned function runs later, in the loop over the cases, so it captures by value;
  // references to these parameters would dangle by then.
  auto noise = [](const char* file, unsigned seed) -> Damage {
    return [=](const std::string& copy) { Replace(copy + file, seed); };
  };
  // The numbers in a dBASE header are little-endian: "\xff\xff\xff\x7f" at offset 4 is a record
  // count of 0x7fffffff, or 2147483647. The literals become strings through a char pointer, which
  // ends at the first zero byte, so a pattern containing one needs an explicit length.
  auto bytes = [](const char* file, std::size_t at, std::string with) -> Damage {
    return [=](const std::string& copy) { Overwrite(copy + file, at, with); };
  };
  // What must arrive: kRefused means no change to the target, kWhole all 20 described rows, kPart
  // at least one row but fewer than 20.
  enum Read { kRefused, kWhole, kPart };
  const struct Case {
    const char* what;
    std::string folder;  // empty: a damaged copy of the source
    Damage damage;
    int code;
    Read read;
  } cases[] = {
      {"a missing folder", elsewhere + "none/", nullptr, kDbNoCatalog, kRefused},
      {"an empty folder", elsewhere + "empty/", nullptr, kDbNoCatalog, kRefused},
      {"a file named as the folder", elsewhere + "file", nullptr, kDbNoCatalog, kRefused},
      {"no Config table", "", [](const std::string& copy) { fs::remove(copy + "Config.dbf"); },
       kDbNoCatalog, kRefused},
      {"an Asset table of noise", "", noise("Asset.dbf", 2), kDbDamaged, kRefused},
      {"an Asset header longer than the file", "", bytes("Asset.dbf", 8, "\xff\xff"), kDbDamaged,
       kRefused},
      {"a FolderRoot table of noise", "", noise("FolderRoot.dbf", 3), kDbDamaged, kRefused},
      {"a Folder table of noise", "", noise("Folder.dbf", 4), kDbDamaged, kRefused},
      // What the engine repairs from the bytes that are there.
      {"an Asset table cut in half", "",
       [](const std::string& copy) {
         fs::resize_file(copy + "Asset.dbf", fs::file_size(copy + "Asset.dbf") / 2);
       },
       kDbOk, kPart},
      {"an Asset record count of 2^31 - 1", "", bytes("Asset.dbf", 4, "\xff\xff\xff\x7f"), kDbOk,
       kWhole},
      {"an Asset record length of 65535", "", bytes("Asset.dbf", 10, "\xff\xff"), kDbOk, kWhole},
      {"memo blocks claiming 2 GB each", "",
       [](const std::string& copy) {
         const std::uintmax_t size = fs::file_size(copy + "Asset.fpt");
         // Starts after the 512-byte header of the memo file and visits each 64-byte boundary. A
         // memo block begins with a 4-byte type and a 4-byte big-endian length, so offset 4
         // receives 0x7fffffff. The loop bound keeps each write inside the file, which therefore
         // does not grow.
         for (std::uintmax_t at = 512; at + 8 <= size; at += 64)
           Overwrite(copy + "Asset.fpt", std::size_t(at) + 4, "\x7f\xff\xff\xff");
       },
       kDbOk, kWhole},
      {"a memo file of noise", "", noise("Asset.fpt", 6), kDbOk, kWhole},
      // A thumbnail table found damaged is made anew, empty: the pictures are made again.
      {"a thumbnail table of noise", "", noise("Thumb1.dbf", 5), kDbOk, kWhole},
      {"an Asset index of noise", "", noise("Asset.cdx", 7), kDbOk, kWhole},
  };
  // Shared by the refused cases, which must leave it unchanged. The cases that are read get a
  // fresh catalog, because an import merges into what is there and earlier rows would hide missing
  // ones.
  MaintenanceCatalog refusing;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The cases that name a folder have no damage function, and calling an empty std::function
    // would throw; the test on the folder keeps the two kinds apart.
    const std::string folder = k.folder.empty() ? source.Damaged(k.damage) : k.folder;
    std::optional<MaintenanceCatalog> fresh;
    if (k.read != kRefused) fresh.emplace();
    MaintenanceCatalog& target = fresh ? *fresh : refusing;
    const auto before = CatalogBytes(target.folder);
    const Outcome out = Import(target, kTransferTableCopy, folder);
    EXPECT_EQ(out.rc, k.code);
    EXPECT_EQ(out.status, k.code == kDbOk ? kQueryStatusDone : k.code);
    EXPECT_EQ(out.percent, 100);
    if (k.read == kRefused) {
      EXPECT_TRUE(CatalogBytes(target.folder) == before) << "nothing written";
      continue;
    }
    const std::set<std::string> got = target.Describe();
    if (k.read == kWhole) {
      // Describe covers paths, names, keywords and categories but not captions. A damaged memo
      // file may therefore cost caption text and the case still counts as whole.
      EXPECT_EQ(got, source.rows);
    } else {
      EXPECT_FALSE(got.empty());
      EXPECT_LT(got.size(), source.rows.size());
      // A row that survives the cut must equal a source row in full. A half-read name or a lost
      // keyword would make a row that the source does not have.
      EXPECT_TRUE(Within(got, source.rows));
    }
    // Whatever a damaged memo gave, a caption is never longer than the file that held it.
    target.AssetRows()->ForEachWhere("", [&] {
      CDBAssetRec rec;
      target.AssetRows()->ReadColumns(rec, asset_column::kCaption, 0);
      EXPECT_LE(rec.caption.size(), fs::file_size(folder + "Asset.fpt"));
      return true;
    });
  }
}

TEST(CatalogMaintenanceHostileSources, TableCopiesCannotPlaceAssetsOrFoldersElsewhere) {
  const std::string copy = picora::test::MakeTempDir("names-copy").string() + "/";
  {
    MaintenanceCatalog c;
    c.Root("/");
    const std::int64_t pics = c.FolderAt("/data/pics");
    for (const char* name : {"ok.jpg", "slash.jpg", "dots.jpg", "dot.jpg"}) c.NewAsset(pics, name);
    // These two files have ordinary names. They test the folders above them, which are renamed
    // below: one directly, the other one level further up.
    c.NewAsset(c.FolderAt("/data/pics/sub"), "in-sub.jpg");
    c.NewAsset(c.FolderAt("/data/other/deeper"), "deep.jpg");
    ASSERT_EQ(c.Maintenance()->ExportCatalog(kTransferTableCopy, 0, 0, copy.c_str(), nullptr, 0, "",
                                             "", nullptr),
              kDbOk);
  }
  {
    // The copy's rows renamed as a hostile maker would write them.
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(copy, kConnExclusive, false), kDbOk);
    // The folder entries of the renamed folders carry their names too.
    const std::map<std::string, std::string> assetNames = {{"slash.jpg", "../../etc/x.jpg"},
                                                           {"dots.jpg", ".."},
                                                           {"dot.jpg", "."},
                                                           {"sub", "a/b"},
                                                           {"other", "%2E%2E"}};
    const std::map<std::string, std::string> folderNames = {{"sub", "a/b"}, {"other", "%2E%2E"}};
    // A folder's name is stored in its Folder row and again in its entry in the asset table, so
    // both tables are rewritten with their own list of names.
    for (const auto& [slot, names] :
         {std::pair{TableSlot::kAsset, assetNames}, std::pair{TableSlot::kFolder, folderNames}}) {
      CDBTableBase* table = core.GetCatalog()->GetTable(slot);
      xbase::Table* t = table->GetDataHandle();
      for (int rc = t->Top(); rc == 0 && !t->Eof(); rc = t->Skip(1)) {
        // None of the new names is itself a key of the map, so a row met again after its renaming
        // would not be changed a second time.
        auto it = names.find(table->GetString("NAME"));
        if (it == names.end()) continue;
        // Assigned to the raw field and written at once, so the name goes into the row without
        // passing through the catalog's own operations for adding assets and folders.
        t->GetField("NAME")->AssignString(it->second);
        ASSERT_EQ(t->Write(), 0);
      }
    }
  }
  MaintenanceCatalog target;
  const Outcome out = Import(target, kTransferTableCopy, copy);
  EXPECT_EQ(out.rc, kDbOk);
  // The renamed folders go with everything below them; their entries go too.
  EXPECT_EQ(target.Describe(), std::set<std::string>{"/data/pics/ok.jpg | |"});
  ExpectOnlySingleNames(target);
}
