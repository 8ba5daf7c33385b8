// The catalog exchange file: assets with their folders, keywords and categories written and
// read into another catalog, the user's special folders moving with the user, removable
// roots described once and reused or renamed, and hostile files refused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/queue_progress.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/config_table.h"
#include "catalog/storage/tables/join_tables.h"
#include "folder_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Only the path is made here; the export or the test itself writes the file. The folder comes from
// a separate MakeTempDir call each time, so tests can share the name exchange.xml.
std::string TempFile(const std::string& hint) {
  return picora::test::MakeTempDir(hint).string() + "/exchange.xml";
}

// Binary mode keeps the bytes as written, which the CR LF count further down relies on. A file
// that cannot be opened reads as an empty string, so a missing export shows up as a failed text
// check and not as an error here.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One catalog in a folder of its own, with shortcuts to fill it and read it back. The helpers
// check with EXPECT, so a failed step is reported and the test runs on; callers that cannot go on
// without a result use ASSERT themselves.
struct Catalog : FolderCatalog {
  Catalog() : FolderCatalog(NewCatalog("exchange")) {}
  CDBCatalog* Cat() const { return core.GetCatalog(); }
  // The cast is unchecked: the slot and the table type named here have to belong together, and the
  // same goes for Links below.
  CDBCategoryTable* Cats() const {
    return static_cast<CDBCategoryTable*>(Cat()->GetTable(TableSlot::kCategory));
  }
  CDBJoinCategoryAssetTable* Links() const {
    return static_cast<CDBJoinCategoryAssetTable*>(Cat()->GetTable(TableSlot::kJoinCategoryAsset));
  }
  // Adds one asset with a fixed rating and file type and a caption built from its name, which the
  // round-trip tests look for afterwards. Keywords and category are optional and are joined to the
  // asset by rec.id, so the record has to be added first.
  std::int64_t Photo(std::int64_t folder, const std::string& name,
                     std::vector<std::string> words = {}, std::string category = {}) {
    CDBAssetRec rec;
    rec.folderId = folder;
    rec.fileTypeId = 2;
    rec.name = name;
    rec.rating = 3;
    rec.caption = "caption of " + name;
    // Names each column filled above; a column added to this helper needs its bit here as well.
    rec.columnMask = asset_column::kFolder | asset_column::kFileType | asset_column::kName |
                     asset_column::kRating | asset_column::kCaption;
    EXPECT_EQ(Assets()->AddRecord(rec), kDbOk) << name;
    if (!words.empty()) {
      // Field 22 is the one Words reads back, so the two must stay the same.
      CDBIDVector items;
      for (const std::string& w : words) items.Add(KeywordItem(w));
      EXPECT_EQ(Values()->ReplaceItems(rec.id, Field(22).id, items), kDbOk);
    }
    if (!category.empty()) {
      // Photos may share a category, so whether this call made the path or found it does not
      // matter and the flag is not looked at.
      bool created = false;
      std::int64_t cat = 0;
      EXPECT_EQ(Cats()->FindOrCreateByPath(category, true, 0, created, cat), kDbOk);
      EXPECT_EQ(Links()->AddAssetsToCategory(cat, &rec.id, 1), kDbOk);
    }
    return rec.id;
  }
  // The answer code is dropped on purpose: id starts at 0, and the tests read 0 as "no such asset"
  // and anything else as found.
  std::int64_t Find(std::int64_t folder, const std::string& name) const {
    std::int64_t id = 0;
    Assets()->FindByName(folder, name, id);
    return id;
  }
  // The keywords come back as a set of texts, not IDs, so the result can be compared between
  // catalogs whatever the order or numbering of their list items.
  std::set<std::string> Words(std::int64_t asset) const {
    CDBIDVector ids;
    EXPECT_EQ(Values()->GetItemIDs(asset, Field(22).id, ids), kDbOk);
    std::set<std::string> out;
    for (std::int64_t id : ids.Ids()) {
      CDBLookupListItemRec item;
      EXPECT_EQ(Items()->ReadByID(id, item), kDbOk);
      out.insert(item.value);
    }
    return out;
  }
  std::set<std::string> CategoryPaths(std::int64_t asset) const {
    foundation::CollectionClass<CDBJoinCategoryAssetRec> links;
    EXPECT_EQ(Links()->GetByAsset(asset, links), kDbOk);
    std::set<std::string> out;
    for (const auto* l = links.GetFirst(); l; l = links.GetNext()) {
      std::string path;
      EXPECT_EQ(Cats()->GetPath(l->categoryId, path), kDbOk);
      out.insert(path);
    }
    return out;
  }
  // Counts rows by visiting them. Folders have rows in the asset table too, so for that slot the
  // number is larger than the number of photos; it is meant for before-and-after comparison.
  int Live(TableSlot slot) const {
    int n = 0;
    Cat()->GetTable(slot)->ForEachWhere("", [&] {
      ++n;
      return true;
    });
    return n;
  }
  // The importing user's folders differ from the exporting user's, so a special folder that was
  // written as a plain path would land in the wrong place and be noticed.
  int Import(const std::string& path, const std::string& docs = "/home/bob/Docs") {
    return Cat()->ImportCatalogXml(path, 0, 0, docs, "/home/bob/Desk", nullptr);
  }
};

// A catalog of the exporting user: documents (and a look-alike folder), a card.
struct Ann : Catalog {
  std::int64_t local = 0, disc = 0, discTop = 0;
  Ann() {
    std::int64_t top = 0;
    std::tie(local, top) = AddRoot("/");
    CDBFolderRootRec rec;
    rec.name = "Disc 1";
    rec.discId = "D1";
    rec.rootType = kRootTypeRemovable;
    rec.systemPath = "/media/disc";
    rec.catalogRootPath = "Removable\\D1";
    EXPECT_EQ(Roots()->AddRecordWithRootFolder(Folders(), &rec, &discTop), kDbOk);
    // The root's ID is read from the record after the call, since the paths of the card below are
    // built on it.
    disc = rec.id;
    Photo(Path(local, "\\home\\ann\\Documents\\trip\\"), "d.jpg", {"sea", "sun"}, "Trips\\Rome");
    Photo(Path(local, "\\home\\ann\\Documents2\\"), "x.jpg");
    const std::int64_t y2004 = Path(disc, "\\2004\\");
    // Two assets on the same card, so that the test can tell one description per root from one per
    // asset.
    Photo(y2004, "c1.jpg", {"sea"});
    Photo(y2004, "c2.jpg");
  }
  std::string Export(const std::string& hint) {
    const std::string path = TempFile(hint);
    const ExportInfo special{"/home/ann/Documents", "/home/ann/Desktop"};
    EXPECT_EQ(Cat()->ExportCatalogXml(7, path, nullptr, nullptr, &special), kDbOk);
    return path;
  }
};

}  // namespace

TEST(CatalogExchangeFile, AssetsMoveWithTheirKeywordsCategoriesAndSpecialFolders) {
  Ann a;
  const std::string path = a.Export("roundtrip");
  const std::string text = ReadAll(path);
  // The result is 0 only if xmllint ran and accepted the file, so the check also fails on a
  // machine without that tool.
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  EXPECT_NE(text.find("<Folder>%MyDocuments%/trip/</Folder>"), std::string::npos) << text;
  // A folder whose name merely starts like the documents folder keeps its path.
  EXPECT_NE(text.find("<Folder>/home/ann/Documents2/</Folder>"), std::string::npos) << text;
  // A folder on a removable root is written as the root's name and a path with backslashes, while
  // local folders above are full paths with forward slashes.
  EXPECT_NE(text.find("<Folder>Disc 1\\2004\\</Folder>"), std::string::npos) << text;
  EXPECT_EQ(Occurrences(text, "<RemovableRoot>"), 1);

  Catalog b;
  ASSERT_EQ(b.Import(path), kDbOk);
  // Bob's documents folder did not exist: it is made for the import.
  std::int64_t trip = 0, docs2 = 0, y2004 = 0;
  bool created = false;
  ASSERT_EQ(
      b.Folders()->FindByFullPath("/home/bob/Docs/trip", false, false, created, trip, nullptr),
      kDbOk);
  ASSERT_EQ(
      b.Folders()->FindByFullPath("/home/ann/Documents2", false, false, created, docs2, nullptr),
      kDbOk);
  std::int64_t discRoot = 0;
  ASSERT_EQ(b.Roots()->FindByName("Disc 1", discRoot), kDbOk);
  y2004 = b.Path(discRoot, "\\2004\\", false);
  const std::int64_t d = b.Find(trip, "d.jpg");
  ASSERT_NE(d, 0);
  EXPECT_NE(b.Find(docs2, "x.jpg"), 0);
  EXPECT_NE(b.Find(y2004, "c1.jpg"), 0);
  EXPECT_NE(b.Find(y2004, "c2.jpg"), 0);
  EXPECT_EQ(b.Words(d), (std::set<std::string>{"sea", "sun"}));
  EXPECT_EQ(b.CategoryPaths(d), std::set<std::string>{"Trips\\Rome"});
  CDBAssetRec rec;
  ASSERT_EQ(b.Assets()->GetRecord(d, asset_column::kAllColumns, nullptr, rec, true), kDbOk);
  EXPECT_EQ(rec.caption, "caption of d.jpg");
  EXPECT_EQ(rec.rating, 3);
  // The file type of a new asset: the one the file names, here the unknown type.
  EXPECT_EQ(rec.fileTypeId, 2);
}

// The disc ID decides before the name: a root with ID D1 serves the import even though it is
// called "Card". If the name belongs to another disc, a number is added and raised until it is
// free, so with "Disc 1" and "Disc 1 (1)" taken the new root becomes "Disc 1 (2)".
TEST(CatalogExchangeFile, RemovableRootsAreReusedOrRenamed) {
  Ann a;
  const std::string path = a.Export("roots");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> existing;  // name, disc ID
    const char* servedBy;
  };
  const Case cases[] = {
      {"same disc", {{"Card", "D1"}}, "Card"},
      {"name of another disc", {{"Disc 1", "OTHER"}}, "Disc 1 (1)"},
      {"first new name taken too", {{"Disc 1", "OTHER"}, {"Disc 1 (1)", "X"}}, "Disc 1 (2)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case gets a new catalog, or the roots left by one case would change the names chosen in
    // the next.
    Catalog b;
    for (const auto& [name, discId] : k.existing) {
      CDBFolderRootRec rec;
      rec.name = name;
      rec.discId = discId;
      rec.rootType = kRootTypeRemovable;
      std::int64_t top = 0;
      ASSERT_EQ(b.Roots()->AddRecordWithRootFolder(b.Folders(), &rec, &top), kDbOk);
    }
    ASSERT_EQ(b.Import(path), kDbOk);
    std::int64_t root = 0;
    ASSERT_EQ(b.Roots()->FindByName(k.servedBy, root), kDbOk);
    EXPECT_NE(b.Find(b.Path(root, "\\2004\\", false), "c1.jpg"), 0);
  }
}

// The asset is matched by folder and name: the file's %MyDocuments%/trip/ becomes
// /home/bob/Docs/trip/ on import, which is where d.jpg is placed beforehand.
TEST(CatalogExchangeFile, AnExistingAssetIsEditedInPlace) {
  Ann a;
  const std::string path = a.Export("edit");
  Catalog b;
  std::int64_t local = 0, top = 0;
  std::tie(local, top) = b.AddRoot("/");
  const std::int64_t trip = b.Path(local, "\\home\\bob\\Docs\\trip\\");
  // The old keyword and category are there to be replaced: the exact sets compared below fail if
  // the import merges instead.
  const std::int64_t d = b.Photo(trip, "d.jpg", {"old"}, "Old\\Place");
  // Fixed by a scan here: the file's view does not replace them.
  ASSERT_EQ(b.Assets()->SeekAsset(d), kDbOk);
  // Both values go into the record found by the seek and are stored by WriteRecord; the locks are
  // released before the import needs the same record. The file says type 2, so 1 and 77 can only
  // survive if the import leaves them alone.
  ASSERT_EQ(b.Assets()->SetInt64("FILE_TP_ID", 1), kDbOk);
  ASSERT_EQ(b.Assets()->SetInt64("IMAGE_TYPE", 77), kDbOk);
  ASSERT_EQ(b.Assets()->WriteRecord(), kDbOk);
  ASSERT_EQ(b.Assets()->UnlockAll(kDbOk), kDbOk);
  // An excluded folder takes nothing in.
  const std::int64_t docs2 = b.Path(local, "\\home\\ann\\Documents2\\", true, true);
  ASSERT_EQ(b.Import(path), kDbOk);
  EXPECT_EQ(b.Words(d), (std::set<std::string>{"sea", "sun"}));
  EXPECT_EQ(b.CategoryPaths(d), std::set<std::string>{"Trips\\Rome"});
  CDBAssetRec rec;
  ASSERT_EQ(b.Assets()->GetRecord(d, asset_column::kAllColumns, nullptr, rec, true), kDbOk);
  EXPECT_EQ(rec.fileTypeId, 1);
  EXPECT_EQ(rec.imageType, 77);
  // The same ID means the row was edited, not deleted and added again.
  EXPECT_EQ(b.Find(trip, "d.jpg"), d);
  EXPECT_EQ(b.Find(docs2, "x.jpg"), 0);
}

TEST(CatalogExchangeFile, BadFilesAreRefusedBeforeAnythingIsWritten) {
  Ann a;
  const std::string good = ReadAll(a.Export("bad"));
  const std::string dir = picora::test::MakeTempDir("hostile").string() + "/";
  // Returns the path it wrote, so the files can be made inside the table of cases.
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + name, std::ios::binary) << text;
    return dir + name;
  };
  std::string otherVersion = good, blankVersion = good;
  // The 9 added to the position is the length of Version=" and leads to the first character of the
  // value, so 1.0.0 would become 9.0.0; the next line puts a blank in the same spot.
  otherVersion.replace(otherVersion.find("Version=\"") + 9, 1, "9");
  blankVersion.insert(blankVersion.find("Version=\"") + 9, " ");
  // The elements are never closed; what counts is that the reader gives up on the depth with an
  // error code instead of running out of stack.
  std::string nested = "<ZavDB Version=\"1.0.0\">";
  for (int i = 0; i < 10000; ++i) nested += "<a>";
  const std::string hugeText =
      "<ZavDB Version=\"1.0.0\"><AssetList><Asset><Name>" + std::string(100u << 20, 'x');
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"missing", dir + "none.xml"},
      {"another version", write("version.xml", otherVersion)},
      {"the version with a blank", write("blank.xml", blankVersion)},
      {"not well-formed", write("broken.xml", good.substr(0, good.size() / 2))},
      {"another document", write("other.xml", "<Catalog></Catalog>")},
      {"nested 10,000 deep", write("nested.xml", nested)},
      {"a 100 MB text", write("huge.xml", hugeText)},
  };
  // One catalog serves all cases, since none may change it. The counts are taken before the first
  // import, so a row left by any case is seen.
  Catalog b;
  const int assets = b.Live(TableSlot::kAsset), items = b.Live(TableSlot::kLookupListItem);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(b.Import(k.path), kDbBadInitFile);
    EXPECT_EQ(b.Live(TableSlot::kAsset), assets);
    EXPECT_EQ(b.Live(TableSlot::kLookupListItem), items);
  }
}

namespace {

// Each part is followed by a semicolon, the last one too: sea and sun give "sea;sun;", and no
// parts give an empty string. The set is sorted, so equal sets give equal text.
std::string Joined(const std::set<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += p + ";";
  return out;
}

// Every asset of the catalog as one line: root, folder and name, caption, rating, keywords
// and categories.
std::set<std::string> Rows(Catalog& c) {
  // The walk reads the table's current record and the lookups below use the same table, so the IDs
  // are gathered first and the records read once the walk is over.
  std::vector<std::pair<std::int64_t, std::int64_t>> ids;  // asset, folder
  c.Assets()->ForEachWhere("", [&] {
    // Folders are rows of the asset table as well, told apart by their file type, and are left
    // out.
    if (c.Assets()->GetInt64("FILE_TP_ID") != CDBFolderTable::kFolderFileType)
      ids.emplace_back(c.Assets()->GetInt64(CDBAssetTable::kIdColumn),
                       c.Assets()->GetInt64("FOLDER_ID"));
    return true;
  });
  std::set<std::string> rows;
  for (const auto& [id, folder] : ids) {
    CDBAssetRec rec;
    EXPECT_EQ(c.Assets()->GetRecord(id, asset_column::kAllColumns, nullptr, rec, true), kDbOk);
    CDBFolderRec f;
    f.id = folder;
    EXPECT_EQ(c.Folders()->ReadByID(f), kDbOk);
    CDBFolderRootRec root;
    root.id = f.rootId;
    EXPECT_EQ(c.Roots()->ReadByID(root), kDbOk);
    // No IDs go into the line, as they may differ between catalogs. Equal lines would fall
    // together in the set, so a caller that needs the number of assets has to compare the size as
    // well.
    rows.insert(root.name + "|" + c.BuiltPath(folder) + rec.name + "|" + rec.caption + "|" +
                std::to_string(rec.rating) + "|" + Joined(c.Words(id)) + "|" +
                Joined(c.CategoryPaths(id)));
  }
  return rows;
}

std::string Version(Catalog& c) {
  std::string v;
  EXPECT_EQ(c.Cat()->GetConfigTable()->GetVersionString(v), kDbOk);
  return v;
}

// Answers false wherever the export can ask whether to go on, which it takes as the user's cancel.
class RefusingProgress : public QueueProgress {
 public:
  void Start(int, int, int, int) override {}
  bool SetText(const std::string&) override { return false; }
  bool SetTextAndStep(const std::string&, int) override { return false; }
  bool Step(int) override { return false; }
  void Finish() override {}
};

// The file size limit of the process for one scope, a write past it failing with EFBIG
// rather than ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Ignored before the limit is lowered, because the signal's default action ends the process.
    // The limit covers any file the process writes in this scope, not just the export.
    old_ = signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
    // without privileges.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // Undone in reverse order: the limit goes back first, so no write can meet it with the
    // signal's old handling restored.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  void (*old_)(int) = nullptr;
};

}  // namespace

TEST(CatalogExchangeFile, FiveHundredAssetsMakeTheSameRowsInAFreshCatalog) {
  Catalog a;
  const auto [local, top] = a.AddRoot("/");
  (void)top;
  CDBFolderRootRec rec;
  rec.name = "Card";
  rec.discId = "C9";
  rec.rootType = kRootTypeRemovable;
  rec.systemPath = "/media/card";
  rec.catalogRootPath = "Removable\\C9";
  std::int64_t cardTop = 0;
  ASSERT_EQ(a.Roots()->AddRecordWithRootFolder(a.Folders(), &rec, &cardTop), kDbOk);
  for (int i = 0; i < 500; ++i) {
    const std::int64_t folder = i % 5 == 0
                                    ? a.Path(rec.id, "\\dcim\\" + std::to_string(i % 3) + "\\")
                                    : a.Path(local, "\\data\\set" + std::to_string(i % 7) + "\\");
    a.Photo(folder, "p" + std::to_string(i) + ".jpg",
            {"w" + std::to_string(i % 11), "common & <shared>"},
            i % 4 == 0 ? "" : "Tree " + std::to_string(i % 3) + "\\Leaf " + std::to_string(i % 2));
  }
  const std::string path = TempFile("five-hundred");
  // No asset lies in these folders, so local paths are written out in full and come back
  // unchanged.
  const ExportInfo special{"/nowhere/docs", "/nowhere/desk"};
  ASSERT_EQ(a.Cat()->ExportCatalogXml(7, path, nullptr, nullptr, &special), kDbOk);
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  const std::string text = ReadAll(path);
  EXPECT_EQ(text.find("<?xml"), std::string::npos) << "no declaration";
  EXPECT_EQ(Occurrences(text, "\n"), Occurrences(text, "\r\n")) << "every line ends in CR LF";
  EXPECT_LT(text.find("</AssetList>"), text.find("<RemovableRootList>"));

  Catalog b;
  ASSERT_EQ(b.Import(path, "/nowhere/docs"), kDbOk);
  const std::set<std::string> rows = Rows(a);
  // Checked before the comparison, since lines lost as duplicates would be missing on both sides
  // and go unnoticed.
  EXPECT_EQ(rows.size(), 500u);
  EXPECT_EQ(Rows(b), rows);
}

TEST(CatalogExchangeFile, AFileOfTheEarlierWriterImports) {
  Catalog b;
  // Byte for byte as the earlier writer made it: a declaration, the lists always written,
  // the removable roots before the assets, a Name child in each asset keyword and category.
  const std::string earlier =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZavDB Version=\"" + Version(b) +
      "\">\n<KeywordList></KeywordList>\n<CategoryList></CategoryList>\n<RemovableRootList>"
      "<RemovableRoot><Name>Disc 1</Name><DiscID>D1</DiscID><RootType>Removable</RootType>"
      "<SysPath>/media/disc</SysPath><DBRootPath>Removable\\D1</DBRootPath></RemovableRoot>\n"
      "</RemovableRootList>\n<AssetList><Asset><Name>d.jpg</Name><Folder>%MyDocuments%/trip/"
      "</Folder><FileType></FileType><ImageType></ImageType><Caption>sea &amp; &quot;sun&quot;"
      "</Caption><Rating>3</Rating><AssetKeywordList><AssetKeyword><Name>sea</Name>"
      "</AssetKeyword></AssetKeywordList><AssetCategoryList><AssetCategory><Name>Trips\\Rome"
      "</Name></AssetCategory></AssetCategoryList></Asset>\n<Asset><Name>c1.jpg</Name>"
      "<Folder>Disc 1\\2004\\</Folder><FileType></FileType><ImageType></ImageType>"
      "<Rating>0</Rating><AssetKeywordList></AssetKeywordList><AssetCategoryList>"
      "</AssetCategoryList></Asset>\n</AssetList>\n</ZavDB>\n";
  const std::string path = TempFile("earlier");
  std::ofstream(path, std::ios::binary) << earlier;
  ASSERT_EQ(b.Import(path), kDbOk);
  // The entities in the caption come back as plain characters. The second asset has no caption,
  // keywords or categories, so those parts of its line are empty, and its root is found although
  // the file names it only by "Disc 1".
  EXPECT_EQ(Rows(b), (std::set<std::string>{
                         "/|\\home\\bob\\Docs\\trip\\d.jpg|sea & \"sun\"|3|sea;|Trips\\Rome;",
                         "Disc 1|\\2004\\c1.jpg||0||"}));
}

// Three exports that must not succeed, by write error, cancel and bad argument, then one that
// must, into the same folder.
TEST(CatalogExchangeFile, AFailedOrCancelledExportLeavesNoCutFile) {
  Catalog a;
  const auto [local, top] = a.AddRoot("/");
  (void)top;
  for (int i = 0; i < 50; ++i) a.Photo(a.Path(local, "\\data\\"), "p" + std::to_string(i) + ".jpg");
  const std::string folder = picora::test::MakeTempDir("export-fails").string() + "/";
  const std::string path = folder + "exchange.xml";
  std::ofstream(path, std::ios::binary) << "earlier";
  {
    // The disc takes 4 KB of the file and no more, as a full disc would.
    FileSizeLimit limit(4096);
    // The limit ends with this block, so the last export can write the same path.
    EXPECT_EQ(a.Cat()->ExportCatalogXml(7, path, nullptr), kDbSystemError);
  }
  EXPECT_EQ(ReadAll(path), "earlier") << "the earlier file is as it was";
  EXPECT_EQ(FilesIn(folder), std::set<std::string>{"exchange.xml"})
      << "the part written is removed";

  RefusingProgress cancel;
  const std::string fresh = folder + "cancelled.xml";
  EXPECT_EQ(a.Cat()->ExportCatalogXml(4, fresh, &cancel), kDbCancelled);
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(a.Cat()->ExportCatalogXml(0, fresh, nullptr), kDbInvalidArg);
  EXPECT_FALSE(std::filesystem::exists(fresh));

  ASSERT_EQ(a.Cat()->ExportCatalogXml(4, path, nullptr), kDbOk);
  // The closing bracket keeps AssetList and AssetKeyword from being counted.
  EXPECT_EQ(Occurrences(ReadAll(path), "<Asset>"), 50);
  EXPECT_EQ(FilesIn(folder), std::set<std::string>{"exchange.xml"});
}
