// Another catalog's assets, folders and roots merged into this one: matched by name the
// second time, special folders landing on this user's, one replacement root for every root
// without a match, and the rescan list.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "../xbase/dbf_reader.h"
#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "folder_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Fills a source catalog with images, exports it into a fresh folder and imports that copy into
// other catalogs. Results are compared by root name, path and asset name and not by id, since the
// importing catalog gives out its own ids. Image builds the source rows, Places describes where
// the images ended up, and Live counts rows, so the two together show both misplaced and doubled
// entries. Out only names the folder; the export is what fills it.
std::string Out(const std::string& hint) {
  return picora::test::MakeTempDir(hint).string() + "/copy/";
}

struct Catalog : FolderCatalog {
  Catalog() : FolderCatalog(NewCatalog("import")) {}
  template <class T>
  T* Table(TableSlot slot) const {
    return static_cast<T*>(core.GetCatalog()->GetTable(slot));
  }
  int Live(TableSlot slot) const {
    int n = 0;
    // Returning true keeps the walk going; AnImageTypeItem returns false to stop at the first row.
    core.GetCatalog()->GetTable(slot)->ForEachWhere("", [&] {
      ++n;
      return true;
    });
    return n;
  }
  // An image with a keyword, a thumbnail and an image type, as a scan leaves it.
  std::int64_t Image(std::int64_t folder, const std::string& name) {
    const std::int64_t a = AddAsset(folder, name);
    CDBAssetTable* t = Assets();
    // The seek makes the asset the current row, the two setters change that row, and WriteRecord
    // stores it before UnlockAll lets go of the locks. The order matters because none of these
    // calls names the asset again.
    EXPECT_EQ(t->SeekAsset(a), kDbOk);
    EXPECT_EQ(t->SetInt64("FILE_TP_ID", 2), kDbOk);
    EXPECT_EQ(t->SetInt64("IMAGE_TYPE", AnImageTypeItem()), kDbOk);
    EXPECT_EQ(t->WriteRecord(), kDbOk);
    EXPECT_EQ(t->UnlockAll(kDbOk), kDbOk);
    CDBLookupValueItemRec value;
    value.fieldSetFieldId = Field(22).id;
    value.assetId = a;
    // The word is built from the asset's name, for example "kw-r1.jpg", so a test can tell which
    // image a keyword came from after the import has renumbered everything.
    value.lookupItemId = KeywordItem("kw-" + name);
    EXPECT_EQ(Values()->AddRecord(value), kDbOk);
    CDBThumbnailRec thumb;
    thumb.assetId = a;
    const std::string bytes = "jpeg " + name;
    thumb.SetData(bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_EQ(core.GetCatalog()->GetThumbTable(1)->AddRecord(thumb), kDbOk);
    return a;
  }
  // Takes the first lookup item it meets, whichever list that belongs to, or 0 when there are
  // none. The images only need a value that refers to an existing item.
  std::int64_t AnImageTypeItem() const {
    std::int64_t item = 0;
    Items()->ForEachWhere("", [&] {
      item = Items()->GetInt64("LLITEM_ID");
      return false;
    });
    return item;
  }
  // "<root name>:<stored path>/<asset name>" of every live asset that is not a folder.
  std::set<std::string> Places() const {
    std::set<std::string> out;
    // The assets are gathered first and their folders and roots looked up afterwards, so no lookup
    // runs in the middle of the walk.
    std::vector<std::pair<std::int64_t, std::string>> assets;
    Assets()->ForEachWhere("", [&] {
      if (Assets()->GetInt64("FILE_TP_ID") != CDBFolderTable::kFolderFileType)
        assets.emplace_back(Assets()->GetInt64("FOLDER_ID"), Assets()->GetString("NAME"));
      return true;
    });
    for (const auto& [folder, name] : assets) {
      CDBFolderRec f = Read(folder);
      CDBFolderRootRec root;
      root.id = f.rootId;
      EXPECT_EQ(Roots()->ReadByID(root), kDbOk);
      // Root "/", path "\Trips\Rome\" and name "r1.jpg" give "/:\Trips\Rome\r1.jpg". Because this
      // is a set, two assets at the same place appear once; only the row counts from Live reveal
      // such a double.
      out.insert(root.name + ":" + BuiltPath(folder) + name);
    }
    return out;
  }
  int Import(const std::string& from, int options, const ImportPlaces* places = nullptr) {
    return core.GetCatalog()->ImportFromCatalogPath(from, options, 0, nullptr, false, places);
  }
};

}  // namespace

TEST(CatalogImport, ASubsetImportedTwiceAddsNothingTheSecondTime) {
  Catalog a;
  const auto [local, top] = a.AddRoot("/");
  const std::int64_t rome = a.Path(local, "\\Trips\\Rome\\", true, false, a.Assets());
  const std::int64_t work = a.Path(local, "\\Work\\", true, false, a.Assets());
  a.Image(rome, "r1.jpg");
  a.Image(rome, "r2.jpg");
  a.Image(work, "w1.jpg");
  const std::string copy = Out("subset");
  const AssetSelection trips{2, {rome}};
  ASSERT_EQ(a.core.GetCatalog()->ExportCatalog(copy, ExportInfo{}, nullptr, &trips), kDbOk);

  Catalog b;
  ASSERT_EQ(b.Import(copy, 0), kDbOk);
  const std::set<std::string> expected{"/:\\Trips\\Rome\\r1.jpg", "/:\\Trips\\Rome\\r2.jpg"};
  EXPECT_EQ(b.Places(), expected);
  struct Count {
    TableSlot slot;
    int rows;
  };
  // The three folders are the top folder of the root, Trips and Rome: the parents come along so
  // that the path can be built, although they bring no asset rows.
  const Count counts[] = {
      {TableSlot::kFolderRoot, 1},
      {TableSlot::kFolder, 3},
      {TableSlot::kAsset,
       2},  // a folder selection takes the folder's assets, not its parents' placeholders
      {TableSlot::kLookupValueItem, 2},  // each image's keyword, under this catalog's IDs
  };
  // The first pass checks the import already made above; the second imports the same copy again
  // and expects the very same counts.
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 2) {
      ASSERT_EQ(b.Import(copy, 1), kDbOk);
    }
    for (const Count& c : counts) EXPECT_EQ(b.Live(c.slot), c.rows) << int(c.slot);
    EXPECT_EQ(b.Places(), expected);
  }
  // The keywords are this catalog's items with the words of the source.
  std::set<std::string> words;
  std::vector<std::int64_t> items;
  // The item ids are collected before any item is read, so the walk over the values is finished
  // when the lookups begin.
  b.Values()->ForEachWhere("", [&] {
    items.push_back(b.Values()->GetInt64("LLITEM_ID"));
    return true;
  });
  for (std::int64_t item : items) {
    CDBLookupListItemRec rec;
    ASSERT_EQ(b.Items()->ReadByID(item, rec), kDbOk);
    words.insert(rec.value);
  }
  EXPECT_EQ(words, (std::set<std::string>{"kw-r1.jpg", "kw-r2.jpg"}));
  // Every table of the merged catalog reads with an independent reader.
  for (const auto& e : std::filesystem::directory_iterator(b.folder)) {
    if (e.path().extension() != ".dbf") continue;
    // RunReader returns the reader's output as text. "Traceback" is how Python announces an
    // uncaught exception, so its absence means the table was read to the end without one.
    const std::string read = xbase::test::RunReader(e.path().string());
    EXPECT_EQ(read.find("Traceback"), std::string::npos) << e.path() << "\n" << read;
  }
}

TEST(CatalogImport, SpecialFoldersLandOnThisUsersFolders) {
  Catalog a;
  const auto [local, top] = a.AddRoot("/");
  const std::int64_t docs =
      a.Path(local, "\\home\\ann\\Documents\\trip\\", true, false, a.Assets());
  const std::int64_t desk = a.Path(local, "\\home\\ann\\Desktop\\", true, false, a.Assets());
  a.Image(docs, "d.jpg");
  a.Image(desk, "k.jpg");
  const std::string copy = Out("special");
  // The export records where the source user's documents and desktop folders are; without these
  // two paths the import could not recognise them among ordinary folders.
  ASSERT_EQ(a.core.GetCatalog()->ExportCatalog(
                copy, ExportInfo{"/home/ann/Documents", "/home/ann/Desktop"}, nullptr),
            kDbOk);
  Catalog b;
  // Gives the importing side's own places for the same two roles. Only the matching front part of
  // a path is exchanged, so "trip" below the documents folder survives, and the desktop is matched
  // although its folder has another name here.
  ImportPlaces mine;
  mine.myDocuments = "/home/bob/Docs";
  mine.desktop = "/home/bob/Schreibtisch";
  ASSERT_EQ(b.Import(copy, 0, &mine), kDbOk);
  EXPECT_EQ(b.Places(), (std::set<std::string>{"/:\\home\\bob\\Docs\\trip\\d.jpg",
                                               "/:\\home\\bob\\Schreibtisch\\k.jpg"}));
}

TEST(CatalogImport, OneReplacementRootServesEveryUnmatchedRoot) {
  Catalog a;
  // The space and the quotes are deliberate: the second import further down has to find this root
  // by its name.
  const auto [cardA, topA] = a.AddRoot("/media/card \"A\"", kRootTypeRemovable);
  const auto [cardB, topB] = a.AddRoot("/media/cardB", kRootTypeRemovable);
  a.Image(a.Path(cardA, "\\dcim\\"), "a.jpg");
  a.Image(a.Path(cardB, "\\dcim\\"), "b.jpg");
  // Lies in the top folder of its root, not in dcim, so it covers a path with no folder below the
  // root.
  a.Image(topB, "top.jpg");
  const std::string copy = Out("replace");
  ASSERT_EQ(a.core.GetCatalog()->ExportCatalog(copy, ExportInfo{}, nullptr), kDbOk);

  Catalog b;
  CDBFolderRootRec everything;
  everything.name = "/srv/cards";
  everything.rootType = kRootTypeLocal;
  ImportPlaces places;
  // Only a pointer is stored, so the record has to live until Import has returned.
  places.replacementRoot = &everything;
  ASSERT_EQ(b.Import(copy, 0, &places), kDbOk);
  EXPECT_EQ(b.Live(TableSlot::kFolderRoot), 1);
  // Both cards have a dcim folder, and under the shared root these become one path that holds
  // a.jpg and b.jpg side by side.
  EXPECT_EQ(b.Places(),
            (std::set<std::string>{"/srv/cards:\\dcim\\a.jpg", "/srv/cards:\\dcim\\b.jpg",
                                   "/srv/cards:\\top.jpg"}));

  // Without a replacement the roots come across as they are, and a second import matches
  // them by name and type, quotes and all.
  Catalog c;
  ASSERT_EQ(c.Import(copy, 0), kDbOk);
  ASSERT_EQ(c.Import(copy, 1), kDbOk);
  // Two roots after two imports: had the names not matched the second time, there would be more.
  EXPECT_EQ(c.Live(TableSlot::kFolderRoot), 2);
  EXPECT_EQ(c.Places(),
            (std::set<std::string>{"/media/card \"A\":\\dcim\\a.jpg", "/media/cardB:\\dcim\\b.jpg",
                                   "/media/cardB:\\top.jpg"}));
}

TEST(CatalogImport, ImagesOnLocalRootsAreListedForARescanWithOptionFour) {
  Catalog a;
  const auto [local, localTop] = a.AddRoot("/");
  const auto [card, cardTop] = a.AddRoot("/media/card", kRootTypeRemovable);
  a.Image(localTop, "here.jpg");
  a.Image(cardTop, "there.jpg");
  const std::string copy = Out("rescan");
  ASSERT_EQ(a.core.GetCatalog()->ExportCatalog(copy, ExportInfo{}, nullptr), kDbOk);
  // The same copy goes into a new catalog for each option, so a list left by one run cannot show
  // up in the other.
  for (int options : {0, 4}) {
    SCOPED_TRACE(options);
    Catalog b;
    ASSERT_EQ(b.Import(copy, options), kDbOk);
    // The caller takes over the list and frees it through the unique_ptr. It may be null, which
    // counts as an empty list here.
    std::unique_ptr<CDBIDVector> rescan = b.Assets()->TakeRescanList();
    std::set<std::string> names;
    if (rescan)
      for (std::int64_t id : rescan->Ids()) {
        CDBAssetRec rec;
        // Asks for the name column alone, since that is all the comparison needs.
        ASSERT_EQ(b.Assets()->GetRecord(id, asset_column::kName, nullptr, rec, true), kDbOk);
        names.insert(rec.name);
      }
    // With option 4 only here.jpg is listed; there.jpg was imported too but lies on a removable
    // root. With option 0 the set stays empty.
    EXPECT_EQ(names, options == 4 ? std::set<std::string>{"here.jpg"} : std::set<std::string>{});
  }
}
