// The maintenance service's transfers over real catalogs: the exchange file and the table
// copy round trips, the argument and connection rules of every operation, the converters
// installed from above, and the schema upgrade by catalog version.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "catalog/services/catalog_converters.h"
#include "catalog/storage/tables/config_table.h"
#include "maintenance_fixture.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// For exchange files, where an export of no content at all is refused. The table copies in these
// tests pass 0 instead.
constexpr std::int16_t kEverything = kExportCategories | kExportKeywords | kExportAssets;

// The image-type item of "*.jpg" the asset table finds: nonzero while a map is attached.
std::int64_t JpegImageType(const ServiceCatalog& c) {
  std::int64_t item = 0;
  EXPECT_EQ(c.AssetRows()->GetImageTypeItem("a.jpg", item), kDbOk);
  return item;
}

// Gives the catalog an image-type item of key "7" and attaches a map that names it for
// "*.jpg".
void AttachJpegMap(const ServiceCatalog& c) {
  // Static storage keeps the address handed to the service valid after this function has returned.
  static const ImageTypeMap map{{"jpg", 7}};
  auto* items = c.Table<CDBLookupListItemTable>(TableSlot::kLookupListItem);
  std::int64_t id = 0;
  // The item is added only when it is missing, so the function can be called repeatedly on one
  // catalog, as the conversion test does for each kind, without making duplicates.
  if (items->FindByKey(1, "7", id) != kDbOk) {
    CDBLookupListItemRec item;
    item.lookupListId = 1;
    item.key = "7";
    item.value = "JPEG";
    EXPECT_EQ(items->AddRecord(false, item), kDbOk);
  }
  c.conn.GetMaintenanceInterface()->SetImageTypeMap(&map);
  // Proves the map is in effect before the operation runs. Without this, a later check for 0 would
  // also pass on a catalog where the map never worked.
  EXPECT_NE(JpegImageType(c), 0);
}

// A catalog of `count` assets spread over a folder in the user's documents, one on the
// desktop, one beside the documents folder whose name merely starts like it, and one
// elsewhere; each with a keyword, every third in a category.
struct SourceCatalog : MaintenanceCatalog {
  // In order of creation: ids[i] belongs to the asset named IMG_ followed by 1000 + i, which lets
  // a test pick assets by index and recognise them by name.
  std::vector<std::int64_t> ids;
  SourceCatalog(const TestUser& user, int count) {
    Root("/");
    // Asset i goes to folder i % 4. The third folder, Documents2, shares its first letters with
    // the documents folder but must not be taken for a part of it.
    const std::int64_t folders[] = {
        FolderAt(TestUser::Documents() + "/trip"),
        FolderAt(TestUser::Desktop() + "/shots"),
        FolderAt(user.Home() + "/Documents2"),
        FolderAt(user.Home() + "/elsewhere/deep"),
    };
    std::vector<std::int64_t> words;
    for (int w = 0; w < 20; ++w) words.push_back(KeywordItem("word" + std::to_string(w)));
    const std::int64_t cats[] = {Category("Trips"), Category("Family"), Category("Work")};
    for (int i = 0; i < count; ++i) {
      const std::int64_t id = NewAsset(folders[i % 4], "IMG_" + std::to_string(1000 + i) + ".JPG");
      SetKeywords(id, {words[std::size_t(i % 20)]});
      // The index runs through the three categories in turn: i = 0 gives Trips, 3 gives Family, 6
      // gives Work and 9 gives Trips again. Asset 12 is in Family, since 12 % 9 / 3 is 1; asset 7
      // is in none.
      if (i % 3 == 0) Link(id, cats[i % 9 / 3]);
      ids.push_back(id);
    }
  }
};

}  // namespace

// The file is written under one user's folders and read under another's. Assets in the documents
// and desktop folders must follow the new user, while the other two folders keep their full paths.
TEST(CatalogMaintenanceTransfer, ExchangeFileCarriesAssetsKeywordsAndLinksToAnotherUser) {
  std::string file, docsA, desktopA, homeA;
  std::set<std::string> exported;
  {
    // Declared before the catalog because SourceCatalog asks for the current documents and desktop
    // folders while it is built. The block ends this user's settings before the second user's
    // begin.
    TestUser ann("ann");
    SourceCatalog source(ann, 500);
    // Copied now, because the same call answers with the second user's folder later, and the
    // expected rows need both.
    docsA = TestUser::Documents();
    desktopA = TestUser::Desktop();
    homeA = ann.Home();
    exported = source.Describe();
    ASSERT_EQ(exported.size(), 500u);
    file = picora::test::MakeTempDir("xchg").string() + "/catalog.xml";
    QueryResultQueue queue(kQueueDataText);
    int rc = 0;
    const auto messages = RunReading(
        queue,
        [&](QueryResultQueue* q) {
          return source.Maintenance()->ExportCatalog(kTransferExchangeFile, 0, kEverything,
                                                     file.c_str(), nullptr, 0, docsA.c_str(),
                                                     desktopA.c_str(), q);
        },
        rc);
    ASSERT_EQ(rc, kDbOk);
    ASSERT_EQ(Finals(messages).size(), 1u);
    EXPECT_EQ(Finals(messages)[0].status, kQueryStatusDone);
    EXPECT_EQ(Finals(messages)[0].percent, 100);
  }
  const std::string text = picora::test::ReadFile(file);
  EXPECT_NE(text.find("<Folder>%MyDocuments%/trip/</Folder>"), std::string::npos);
  EXPECT_NE(text.find("<Folder>%Desktop%/shots/</Folder>"), std::string::npos);
  // Markers stand for whole folders only.
  EXPECT_EQ(text.find("%MyDocuments%2"), std::string::npos);
  // A plain comparison of leading characters would have turned this folder into "%MyDocuments%2/";
  // it must stay a full path instead.
  EXPECT_NE(text.find("<Folder>" + homeA + "/Documents2/</Folder>"), std::string::npos);

  TestUser bob("bob");
  MaintenanceCatalog target;
  target.Root("/");
  // Attached before the import so that the check for 0 afterwards shows a change. The import must
  // detach the map on success just as it does on failure.
  AttachJpegMap(target);
  int rc = 0;
  const std::uint32_t mask = NotifiedMask(target.Catalog(), [&] {
    rc = target.Maintenance()->ImportCatalog(kTransferExchangeFile, file.c_str(), 0, 0,
                                             TestUser::Documents().c_str(),
                                             TestUser::Desktop().c_str(), nullptr);
  });
  ASSERT_EQ(rc, kDbOk);
  EXPECT_EQ(mask, kChangedEverything);
  EXPECT_EQ(JpegImageType(target), 0) << "a successful import detaches the map too";
  std::set<std::string> expected;
  // A described row starts with its path, so MovedPlace can work on the whole row. A row under the
  // first user's documents is moved by the inner call and one under the desktop by the outer; rows
  // in Documents2 and elsewhere pass through both unchanged.
  for (const std::string& row : exported)
    expected.insert(
        MovedPlace(MovedPlace(row, docsA, TestUser::Documents()), desktopA, TestUser::Desktop()));
  EXPECT_EQ(target.Describe(), expected);
}

TEST(CatalogMaintenanceTransfer, TableCopyOfASelectionTakesOnlyWhatBelongsToIt) {
  TestUser ann("ann");
  SourceCatalog source(ann, 30);
  // Chosen to differ in what belongs to them: assets 0 and 12 lie in the documents folder and have
  // a category, asset 7 lies in the "elsewhere" folder and has none. Each has one keyword.
  const std::int64_t chosen[] = {source.ids[0], source.ids[7], source.ids[12]};
  std::set<std::string> wanted;
  for (const std::string& row : source.Describe())
    for (const char* name : {"IMG_1000.JPG |", "IMG_1007.JPG |", "IMG_1012.JPG |"})
      if (row.find(name) != std::string::npos) wanted.insert(row);
  ASSERT_EQ(wanted.size(), 3u);

  const std::string copy = picora::test::MakeTempDir("copy").string() + "/";
  ASSERT_EQ(source.Maintenance()->ExportCatalog(kTransferTableCopy, 1, 0, copy.c_str(), chosen, 3,
                                                TestUser::Documents().c_str(),
                                                TestUser::Desktop().c_str(), nullptr),
            kDbOk);
  {
    // The copy is opened as a catalog in its own right, which shows that the exported folder is
    // complete enough to use without an import.
    MaintenanceCatalog c(copy, kConnNormal);
    EXPECT_EQ(c.Describe(), wanted);
    // Nothing of the other assets came along: one keyword each, links of the first only.
    auto live = [&](TableSlot slot) {
      // Counts the rows of a table itself, not what the assets lead to. A keyword or category link
      // copied for an asset that was not chosen would not appear in Describe, but it raises this
      // number.
      int n = 0;
      c.Catalog()->GetTable(slot)->ForEachWhere("", [&] {
        ++n;
        return true;
      });
      return n;
    };
    EXPECT_EQ(live(TableSlot::kLookupValueItem), 3);
    EXPECT_EQ(live(TableSlot::kJoinCategoryAsset), 2) << "assets 0 and 12 are linked";
  }

  // The whole catalog, merged into another one as a catalog folder.
  const std::string whole = picora::test::MakeTempDir("whole").string() + "/";
  ASSERT_EQ(source.Maintenance()->ExportCatalog(kTransferTableCopy, 0, 0, whole.c_str(), nullptr, 0,
                                                TestUser::Documents().c_str(),
                                                TestUser::Desktop().c_str(), nullptr),
            kDbOk);
  // Unlike the exchange test, this one makes no "/" root in the target beforehand, so the merge
  // has to supply the root along with the folders.
  MaintenanceCatalog target;
  ASSERT_EQ(target.Maintenance()->ImportCatalog(kTransferTableCopy, whole.c_str(), 0, 0,
                                                TestUser::Documents().c_str(),
                                                TestUser::Desktop().c_str(), nullptr),
            kDbOk);
  // The same user is in force for export and import, so the paths are expected back without any
  // change.
  EXPECT_EQ(target.Describe(), source.Describe());
}

namespace {

// A catalog with an image-type item of key "7" and the exchange file of it.
struct ArgumentCatalog {
  // The folder outlives the connection that the constructor opens on it, so each case can open the
  // catalog again with the connection type it needs.
  std::string folder = NewCatalog("args");
  std::string exchange;
  ArgumentCatalog() {
    MaintenanceCatalog c(folder);
    CDBLookupListItemRec item;
    item.lookupListId = 1;
    item.key = "7";
    item.value = "JPEG";
    EXPECT_EQ(c.Table<CDBLookupListItemTable>(TableSlot::kLookupListItem)->AddRecord(false, item),
              kDbOk);
    // A real exchange file, so the import cases for mode 2 and for a read-only connection are
    // refused for that reason and not because of the file.
    exchange = picora::test::MakeTempDir("args").string() + "/x.xml";
    EXPECT_EQ(c.Maintenance()->ExportCatalog(0, 0, kEverything, exchange.c_str(), nullptr, 0, "",
                                             "", nullptr),
              kDbOk);
  }
};

}  // namespace

// Runs each operation with one thing wrong and checks the code, the final message, the image-type
// map and the files. The refusals come before any work, so paths such as /old/store.ddf need not
// exist.
TEST(CatalogMaintenanceTransfer, ArgumentsAndConnectionTypesOfEveryOperation) {
  ArgumentCatalog setup;
  const std::string out = picora::test::MakeTempDir("out").string() + "/";
  const std::string xml = setup.exchange;
  CDBConvertParamsRec params;
  const struct Case {
    const char* name;
    int type;
    std::function<int(CDBMaintenanceInterface&, QueryResultQueue*)> op;
    int code;
    // The imports and conversions detach the map even when they are refused at once. Export,
    // optimising, orphan handling, folder cleaning and upgrade leave it attached.
    bool detaches;       // the image-type map is gone afterwards
    // False for operations that are given no queue. Their reader sees only the end of the
    // producer, and the checks on messages are skipped.
    bool queued = true;  // the operation takes a queue
  } cases[] = {
      {"export without a target", kConnExclusive,
       [&](auto& m, auto* q) { return m.ExportCatalog(0, 0, 7, nullptr, nullptr, 0, "", "", q); },
       kDbInvalidArg, false},
      {"export on a normal connection", kConnNormal,
       [&](auto& m, auto* q) {
         return m.ExportCatalog(0, 0, 7, (out + "n.xml").c_str(), nullptr, 0, "", "", q);
       },
       kDbNeedsExclusive, false},
      {"export of no content", kConnExclusive,
       [&](auto& m, auto* q) {
         return m.ExportCatalog(0, 0, 0, (out + "e.xml").c_str(), nullptr, 0, "", "", q);
       },
       kDbInvalidArg, false},
      {"export in mode 2", kConnExclusive,
       [&](auto& m, auto* q) {
         return m.ExportCatalog(2, 0, 7, out.c_str(), nullptr, 0, "", "", q);
       },
       kDbInvalidArg, false},
      {"import in mode 2", kConnExclusive,
       [&](auto& m, auto* q) { return m.ImportCatalog(2, xml.c_str(), 0, 0, "", "", q); },
       kDbInvalidArg, true},
      {"import on a read-only connection", kConnReadOnly,
       [&](auto& m, auto* q) { return m.ImportCatalog(0, xml.c_str(), 0, 0, "", "", q); },
       kDbReadOnly, true},
      {"import of a missing exchange file", kConnNormal,
       [&](auto& m, auto* q) {
         // The connection is a normal one and the answer is still about the file: an import does
         // not ask for exclusive use, as an export does.
         return m.ImportCatalog(0, (out + "none.xml").c_str(), 0, 0, "", "", q);
       },
       kDbBadInitFile, true},
      {"import from no connection", kConnExclusive,
       [&](auto& m, auto* q) { return m.ImportCatalogFromConnection(nullptr, 0, q); },
       kDbInvalidArg, true},
      {"disc import without a root", kConnExclusive,
       [&](auto& m, auto* q) { return m.ImportCatalogFromCD(out.c_str(), nullptr, 0, q); },
       kDbInvalidArg, true},
      {"conversion of kind 4", kConnExclusive,
       [&](auto& m, auto* q) {
         CDBConvertRequest r;
         r.kind = 4;
         r.queue = q;
         return m.ConvertDatabase(&r);
       },
       kDbNoCatalog, true},
      {"conversion of kind 2 without its second path", kConnExclusive,
       [&](auto& m, auto* q) {
         // Kind 2 reads from two places. The second path is left unset here, and the request is
         // refused although the first is given.
         CDBConvertRequest r;
         r.kind = 2;
         r.sourcePath = "/old/store.ddf";
         r.queue = q;
         return m.ConvertDatabase(&r);
       },
       kDbInvalidArg, true},
      {"conversion on a normal connection", kConnNormal,
       [&](auto& m, auto* q) {
         CDBConvertRequest r;
         r.kind = 1;
         r.sourcePath = "/old/store.ddf";
         r.queue = q;
         return m.ConvertDatabase(&r);
       },
       kDbNeedsExclusive, true},
      {"photo disc without its name", kConnNormal,
       [&](auto& m, auto* q) {
         // The connection is of the wrong type as well, yet the answer is kDbInvalidArg: arguments
         // are checked before the connection type. With the name filled in, the same call gives
         // kDbNeedsExclusive.
         return m.ConvertPhotoDisc("0001", nullptr, 0, "/disc/store.ddf", &params, q);
       },
       kDbInvalidArg, true},
      {"photo disc without its settings", kConnExclusive,
       [&](auto& m, auto* q) {
         return m.ConvertPhotoDisc("0001", "DISC", 0, "/disc/store.ddf", nullptr, q);
       },
       kDbInvalidArg, true},
      {"photo disc on a normal connection", kConnNormal,
       [&](auto& m, auto* q) {
         return m.ConvertPhotoDisc("0001", "DISC", 0, "/disc/store.ddf", &params, q);
       },
       kDbNeedsExclusive, true},
      {"optimising memos without packing", kConnExclusive,
       [&](auto& m, auto* q) { return m.OptimizeDB(kOptimizeCompact, q); }, kDbInvalidArg, false},
      {"optimising on a normal connection", kConnNormal,
       [&](auto& m, auto* q) { return m.OptimizeDB(7, q); }, kDbNeedsExclusive, false},
      {"removing orphans on a normal connection", kConnNormal,
       [&](auto& m, auto*) { return m.RemoveOrphans(nullptr, 0, nullptr, 0); }, kDbNeedsExclusive,
       false, false},
      {"cleaning folders on a normal connection", kConnNormal,
       [&](auto& m, auto*) { return m.RemoveFolderContents(nullptr, 0); }, kDbNeedsExclusive, false,
       false},
      {"upgrade on a normal connection", kConnNormal,
       [&](auto& m, auto*) { return m.UpgradeDatabase(); }, kDbNeedsUpgrade, false, false},
      {"orphan map without map or queue", kConnNormal,
       [&](auto& m, auto*) { return m.GetOrphanAssetCheckRecMap(nullptr, nullptr); }, kDbInvalidArg,
       false, false},
  };
  const ImageTypeMap map{{"jpg", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceCatalog conn(setup.folder, c.type);
    CDBMaintenanceInterface* m = conn.conn.GetMaintenanceInterface();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->SetImageTypeMap(&map), kDbOk);
    // The map has to be working before the operation runs, otherwise the comparison with
    // `detaches` below would mean nothing.
    ASSERT_NE(JpegImageType(conn), 0);
    const auto before = CatalogBytes(setup.folder);
    QueryResultQueue queue(kQueueDataText);
    int rc = 0;
    const auto messages = RunReading(
        queue, [&](QueryResultQueue* q) { return c.op(*m, q); }, rc);
    EXPECT_EQ(rc, c.code);
    if (c.queued) {
      ASSERT_EQ(messages.size(), 1u) << "only the final message";
      EXPECT_EQ(messages[0].status, c.code);
      EXPECT_EQ(messages[0].percent, 100);
    }
    // Compared in both directions: an operation that should keep the map fails here if it drops
    // it, and the reverse.
    EXPECT_EQ(JpegImageType(conn) == 0, c.detaches);
    m->SetImageTypeMap(nullptr);
    EXPECT_EQ(CatalogBytes(setup.folder), before) << "nothing written";
  }
}

TEST(CatalogMaintenanceTransfer, UpgradeDecidesByTheCatalogVersion) {
  int patches = 0;
  std::string patchedFolder;
  int patchAnswer = 0;
  // The registered converters are shared by the whole process. They are saved here and put back at
  // the end, so later tests do not call a patch function whose captured variables are gone.
  const CatalogConverters previous = RegisteredCatalogConverters();
  const struct Case {
    const char* name;
    int major, minor, patch;
    // Tells a missing patch function from one that answers 0. With none installed, a catalog that
    // needs the patch gets kDbNotSupported; an answer of -1 becomes kDbSystemError.
    std::optional<int> patchAnswer;  // none: no patch installed
    int code;
    int patchesRun;
  } cases[] = {
      {"the current version", 1, 0, 0, 0, kDbOk, 0},
      {"an older major version", 0, 9, 3, 0, kDbOk, 0},
      {"a newer minor version", 1, 1, 0, 0, kDbNewerVersion, 0},
      {"a newer patch level", 1, 0, 2, 0, kDbNewerVersion, 0},
      {"a newer major version", 2, 0, 0, 0, kDbNewerVersion, 0},
      {"a negative patch level", 1, 0, -1, 0, kDbOk, 1},
      {"a patch that fails", 1, 0, -1, -1, kDbSystemError, 1},
      {"a patch nobody installed", 1, 0, -1, std::nullopt, kDbNotSupported, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatalogConverters installed;
    if (c.patchAnswer) {
      // Captures by reference, which holds because the variables outside the loop outlive each
      // upgrade. `patchAnswer` here is the outer variable, set from the case before the upgrade
      // starts.
      installed.patchDatabaseSchema = [&](const std::string& folder, xbase::Context* context,
                                          CDBAssetTable* assets) {
        ++patches;
        patchedFolder = folder;
        EXPECT_NE(context, nullptr);
        EXPECT_NE(assets, nullptr);
        return patchAnswer;
      };
    }
    RegisterCatalogConverters(installed);
    patches = 0;
    patchAnswer = c.patchAnswer.value_or(0);
    const std::string folder = NewCatalog("upgrade");
    {
      CDBConnectionCore core(nullptr);
      ASSERT_EQ(core.Connect(folder, kConnExclusive, false), kDbOk);
      xbase::Table* t = core.GetCatalog()->GetConfigTable()->GetDataHandle();
      // The version is written into the last row of the configuration table. The block then ends,
      // so this connection is gone before the upgrade opens the folder.
      ASSERT_EQ(t->Bottom(), 0);
      t->GetField("MAJOR_VER")->AssignInt(c.major);
      t->GetField("MINOR_VER")->AssignInt(c.minor);
      t->GetField("PATCH_VER")->AssignInt(c.patch);
      ASSERT_EQ(t->Write(), 0);
    }
    // Removed before the snapshot, so a version file found afterwards was written by the upgrade.
    // Where the upgrade is refused, the final comparison fails if the file has come back.
    std::filesystem::remove(folder + "ver.bin");
    const auto before = CatalogBytes(folder);

    ServiceCatalog upgrade(folder, kConnUpgrade);
    EXPECT_EQ(upgrade.conn.GetMaintenanceInterface()->UpgradeDatabase(), c.code);
    // Disconnected before the files are read, so the comparison sees the catalog as the connection
    // leaves it on closing.
    upgrade.conn.Disconnect();
    EXPECT_EQ(patches, c.patchesRun);
    if (c.patchesRun) {
      EXPECT_EQ(patchedFolder, folder);
    }
    auto after = CatalogBytes(folder);
    if (c.code == kDbOk) {
      ASSERT_TRUE(after.count("ver.bin"));
      // The length is given because the text contains zero bytes and would otherwise end after the
      // first one. Each accepted case expects the same 12 bytes, the catalog with major version 0
      // included.
      EXPECT_EQ(after["ver.bin"], std::string("\1\0\0\0\0\0\0\0\0\0\0\0", 12));
      after.erase("ver.bin");
    }
    EXPECT_EQ(after, before) << "only the version file is written";
  }
  RegisterCatalogConverters(previous);
}

namespace {

// Converters that record what reached them; each collects one line and, with a queue,
// posts its final message carrying the lines.
struct RecordingConverters {
  struct Call {
    int kind = 0;
    std::string source, second, discId, discName;
    // Kept as a pointer only so that a test can check that the caller's own settings object
    // arrived; it is compared by address and not read.
    const CDBConvertParamsRec* params = nullptr;
    bool ownList = false;
  };
  std::vector<Call> calls;
  // Initialised before the constructor body installs the recording converters, so it holds the
  // earlier set, which the destructor registers again.
  CatalogConverters previous = RegisteredCatalogConverters();

  class Job : public CatalogConversionJob {
   public:
    Job(RecordingConverters& owner, int kind, const ConversionJobArgs& args)
        : owner_(owner), kind_(kind), args_(args) {}
    int Run() override {
      owner_.calls.push_back({kind_, args_.sourcePath, args_.secondSourcePath, args_.discId,
                              args_.discName, args_.params, args_.lines->OwnsList()});
      // There is no list when the caller gave neither a queue nor a list of its own, as in the
      // photo disc test, and then the line is dropped.
      if (auto* list = args_.lines->List()) list->push_back("found-" + std::to_string(kind_));
      // PostDone answers false when the queue no longer takes messages, for example after the
      // reader closed it. The job reports that as kDbCancelled, and the service passes the code
      // on.
      if (args_.queue && !args_.lines->PostDone(args_.queue, "converted")) return kDbCancelled;
      return kDbOk;
    }

   private:
    RecordingConverters& owner_;
    int kind_;
    ConversionJobArgs args_;
  };

  RecordingConverters() {
    // Builds one factory for each kind. The factories hold `this`, so the recording object must
    // stay in place as long as they are registered.
    auto maker = [this](int kind) {
      return [this, kind](const ConversionJobArgs& args) {
        return std::unique_ptr<CatalogConversionJob>(new Job(*this, kind, args));
      };
    };
    CatalogConverters installed;
    installed.catalogConverter = maker(1);
    installed.previousCatalogReader = maker(2);
    installed.schemaUpgrader = maker(3);
    // The photo disc conversion has no kind number in a request; 9 is just this recorder's mark
    // for it, distinct from 1 to 3.
    installed.photoDiscConverter = maker(9);
    RegisterCatalogConverters(installed);
  }
  ~RecordingConverters() { RegisterCatalogConverters(previous); }
};

// Takes a conversion's final payload: the lines it carries, once.
struct Received {
  std::vector<std::vector<std::string>> lists;
  TakeData Taker() {
    return [this](QueueMessage& m, void* data) {
      // The cast fits only a queue made with kQueueDataTexts; the default reader would treat the
      // same payload as a std::string. The unique_ptr frees the record on each path, and the lines
      // are copied out before that.
      std::unique_ptr<QueryTextsRecord> record(static_cast<QueryTextsRecord*>(data));
      if (!record) return;
      m.text = record->text;
      lists.push_back(record->texts ? *record->texts : std::vector<std::string>{});
    };
  }
};

}  // namespace

TEST(CatalogMaintenanceTransfer, ConversionRunsTheInstalledConverterOfItsKind) {
  RecordingConverters recording;
  MaintenanceCatalog c;
  CDBConvertParamsRec params;
  params.fieldIds[0] = 22;
  for (int kind : {1, 2, 3}) {
    SCOPED_TRACE(kind);
    recording.calls.clear();
    QueryResultQueue queue(kQueueDataTexts);
    Received received;
    int rc = 0;
    std::vector<QueueMessage> messages;
    // Needed in each round because the previous conversion detached the map.
    AttachJpegMap(c);
    // The notifications are collected around the whole of RunReading, which joins the worker
    // before it returns, so those sent from the worker thread fall inside.
    const std::uint32_t mask = NotifiedMask(c.Catalog(), [&] {
      messages = RunReading(
          queue,
          [&](QueryResultQueue* q) {
            CDBConvertRequest r;
            r.kind = kind;
            r.sourcePath = "/old/store.ddf";
            r.secondSourcePath = "/old/ExtendedDB";
            r.params = &params;
            r.queue = q;
            return c.Maintenance()->ConvertDatabase(&r);
          },
          rc, received.Taker());
    });
    EXPECT_EQ(rc, kDbOk);
    ASSERT_EQ(recording.calls.size(), 1u);
    EXPECT_EQ(recording.calls[0].kind, kind);
    EXPECT_EQ(recording.calls[0].source, "/old/store.ddf");
    EXPECT_EQ(recording.calls[0].second, "/old/ExtendedDB");
    // Compared by address: the converter must receive the caller's settings object itself.
    EXPECT_EQ(recording.calls[0].params, &params);
    EXPECT_TRUE(recording.calls[0].ownList) << "a queue gets a list of the service's own";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].status, kQueryStatusDone);
    EXPECT_EQ(messages[0].text, "converted");
    ASSERT_EQ(received.lists.size(), 1u) << "the lines reach the reader once";
    EXPECT_EQ(received.lists[0], std::vector<std::string>{"found-" + std::to_string(kind)});
    EXPECT_EQ(mask, kChangedEverything);
    EXPECT_EQ(JpegImageType(c), 0) << "a conversion detaches the map";
  }

  // Without a queue the lines go into the caller's list.
  std::vector<std::string> lines;
  CDBConvertRequest r;
  r.kind = 1;
  r.sourcePath = "/old/store.ddf";
  r.messages = &lines;
  EXPECT_EQ(c.Maintenance()->ConvertDatabase(&r), kDbOk);
  EXPECT_EQ(lines, std::vector<std::string>{"found-1"});

  // A reader that closed the queue before the end: the lines are freed once, by the service.
  QueryResultQueue closed(kQueueDataTexts);
  // Closed before the conversion starts, so the recorded job still runs but its final post fails.
  // The list made for the queue then has no reader to take it over.
  closed.Close();
  r.messages = nullptr;
  r.queue = &closed;
  EXPECT_EQ(c.Maintenance()->ConvertDatabase(&r), kDbCancelled);
}

TEST(CatalogMaintenanceTransfer, PhotoDiscSourcesAndThePhotoDiscConverter) {
  RecordingConverters recording;
  const std::string disc = NewCatalog("disc");
  {
    ServiceCatalog d(disc, kConnExclusive);
    // This root is the one thing added to the new catalog, and with it both the conversion and the
    // folder import below answer kDbDiscCatalog.
    d.Root("CD 0001");
  }
  MaintenanceCatalog c;
  CDBConvertParamsRec params;
  CDBConvertRequest r;
  r.kind = 3;
  r.sourcePath = disc.c_str();
  r.params = &params;
  EXPECT_EQ(c.Maintenance()->ConvertDatabase(&r), kDbDiscCatalog);
  // The refusal comes before the converter is run. Only the permission flag changes for the next
  // call, and the same request is then carried out.
  EXPECT_TRUE(recording.calls.empty());
  r.allowPhotoDisc = true;
  EXPECT_EQ(c.Maintenance()->ConvertDatabase(&r), kDbOk);
  ASSERT_EQ(recording.calls.size(), 1u);

  EXPECT_EQ(
      c.Maintenance()->ConvertPhotoDisc("0001", "DISC", 3, "/disc/store.ddf", &params, nullptr),
      kDbOk);
  ASSERT_EQ(recording.calls.size(), 2u);
  EXPECT_EQ(recording.calls[1].kind, 9);
  EXPECT_EQ(recording.calls[1].discId, "0001");
  EXPECT_EQ(recording.calls[1].discName, "DISC");
  EXPECT_EQ(recording.calls[1].source, "/disc/store.ddf");
  EXPECT_EQ(recording.calls[1].params, &params);

  // The disc catalog itself: refused by the folder import, taken by the disc import.
  EXPECT_EQ(c.Maintenance()->ImportCatalog(kTransferTableCopy, disc.c_str(), 0, 0, "", "", nullptr),
            kDbDiscCatalog);
  CDBFolderRootRec root;
  root.name = "/media/disc";
  root.rootType = kRootTypePhotoDisc;
  // Attached here and not earlier, because the conversions and the refused import above would
  // already have detached it.
  AttachJpegMap(c);
  int rc = 0;
  const std::uint32_t mask = NotifiedMask(c.Catalog(), [&] {
    // The disc import takes a description of the root to place the assets under. The folder
    // refused by ImportCatalog just above is accepted through this call.
    rc = c.Maintenance()->ImportCatalogFromCD(disc.c_str(), &root, 0, nullptr);
  });
  EXPECT_EQ(rc, kDbOk);
  EXPECT_EQ(mask, kChangedEverything);
  EXPECT_EQ(JpegImageType(c), 0) << "the disc import detaches the map as every import does";
}

TEST(CatalogMaintenanceTransfer, AnotherProcessHoldingTheCatalogKeepsEveryWholeCatalogJobOut) {
  const std::string held = NewCatalog("held");
  {
    MaintenanceCatalog c(held);
    c.Root("/");
    c.NewAsset(c.FolderAt("/data/pics"), "a.jpg");
  }
  // Two one-way channels: the child reports on `ready` that it holds the catalog, and the parent
  // tells it on `release` to let go. Waiting on pipes makes the order certain without any
  // sleeping.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  // A separate process is needed, since a second connection in this one would not show that
  // another program's hold is respected.
  const pid_t child = fork();
  if (child == 0) {
    CDBConnectionCore core(nullptr);
    const char state = core.Connect(held, kConnNormal, true) == kDbOk ? 'y' : 'n';
    if (write(ready[1], &state, 1) != 1) _exit(2);
    char go = 0;
    // Blocks here with the connection still open, which holds the catalog for the length of the
    // parent's checks. The child leaves through _exit, so it does not run on into the rest of the
    // test program or its exit handlers.
    if (read(release[0], &go, 1) != 1) _exit(3);
    _exit(0);
  }
  char state = 0;
  // The parent goes on only after the child has tried to connect; a "y" means the catalog is held
  // from here on.
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'y');
  const auto before = CatalogBytes(held);

  CDBConnection exclusive;
  EXPECT_EQ(exclusive.Connect(held, kConnExclusive), kDbCannotOpen);
  // Merging the held catalog opens it alone: refused with the same code, nothing merged.
  {
    MaintenanceCatalog target;
    const auto targetBefore = CatalogBytes(target.folder);
    EXPECT_EQ(target.Maintenance()->ImportCatalog(kTransferTableCopy, held.c_str(), 0, 0, "", "",
                                                  nullptr),
              kDbCannotOpen);
    EXPECT_EQ(CatalogBytes(target.folder), targetBefore);
  }
  // What the other process allows, a shared connection, runs none of them.
  {
    MaintenanceCatalog shared(held, kConnNormal);
    CDBMaintenanceInterface* m = shared.Maintenance();
    const std::string out = picora::test::MakeTempDir("out").string() + "/";
    // A placeholder id: the connection type decides before any row is looked up, so it need not
    // exist.
    const std::int64_t one = 1;
    CDBConvertRequest convert;
    convert.kind = 1;
    convert.sourcePath = "/old/store.ddf";
    CDBConvertParamsRec params;
    EXPECT_EQ(m->ExportCatalog(1, 0, 0, out.c_str(), nullptr, 0, "", "", nullptr),
              kDbNeedsExclusive);
    EXPECT_EQ(m->OptimizeDB(7, nullptr), kDbNeedsExclusive);
    EXPECT_EQ(m->RemoveOrphans(&one, 1, &one, 1), kDbNeedsExclusive);
    EXPECT_EQ(m->RemoveFolderContents(&one, 1), kDbNeedsExclusive);
    EXPECT_EQ(m->ConvertDatabase(&convert), kDbNeedsExclusive);
    EXPECT_EQ(m->ConvertPhotoDisc("1", "D", 0, "/d.ddf", &params, nullptr), kDbNeedsExclusive);
  }
  // Compared while the child still holds the catalog, so the result covers the refused jobs alone
  // and nothing the child may do on leaving.
  EXPECT_EQ(CatalogBytes(held), before) << "nothing changed";
  ASSERT_EQ(write(release[1], "x", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  // Exit code 2 would mean the child could not report its state, and 3 that the release never
  // reached it.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}
