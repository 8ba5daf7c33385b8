// The older catalog store converted into a new catalog: its volumes become folder roots and
// its folder nodes folders, read back through the catalog client.
#include "maintenance/convert/catalog_converter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser_window_fixture.h"
#include "catalog/client/connection_manager.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/local_protocols.h"
#include "catalog/services/catalog_converters.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "ddf_fixture.h"
#include "foundation/util/code_page.h"
#include "maintenance/convert/converter_jobs.h"
#include "maintenance/convert/schema_upgrader.h"
#include "model/database_session.h"
#include "old_catalog_fixture.h"
#include "resources/strings.h"
#include "test_env.h"
#include "xbase/context.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace ddf_fixture;
using maintenance::convert::CatalogConverter;

// Old stores are written into dir_ and converted into the catalog that the base fixture opens. The
// reading helpers below make a fresh client handle for every call, so what they return comes from
// the catalog and not from the handle that did the conversion.
class CatalogConverterTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    // The registered converters are shared by the whole process, so the set found here is kept and
    // TearDown puts it back for the tests that follow.
    saved_ = catalog::RegisteredCatalogConverters();
    // The program's own installation, as start-up makes it.
    maintenance::convert::InstallCatalogConverters();
    dir_ = picora::test::MakeTempDir("convert-store");
  }
  void TearDown() override {
    catalog::RegisterCatalogConverters(saved_);
    BrowserWindowFixture::TearDown();
  }

  // Runs a conversion to its end on the calling thread and returns its result code. The number
  // after the handle names the kind of source: 1 is the old store, as here, 2 the store with its
  // extended database, and 3 the folder of an earlier catalog.
  int Convert(const fs::path& store, const catalog::CDBConvertParamsRec& params = {},
              std::vector<std::string>* collected = nullptr) {
    catalog::CLocalDatabase db(catalogFolder);
    std::string* lines = nullptr;
    std::int32_t count = 0;
    const int rc =
        db.GetProtocols()->ConvertDatabaseEx(&db, 1, store.c_str(), "", &params, &lines, &count);
    // The lines have to be copied before the array is released, which is this caller's duty. The
    // pointer stays null if none were handed over, and delete[] accepts that.
    if (collected && lines) collected->assign(lines, lines + count);
    delete[] lines;
    return rc;
  }

  // What a conversion through request 110 tells its reader.
  struct Reported {
    std::vector<int> percents;
    std::vector<std::string> texts;
    std::vector<std::string> lines;
    int code = 0;
    // Atomic because the conversion may report from another thread than the one that waits for it.
    std::atomic<bool> done{false};
  };

  // A static function, since the request takes a plain function pointer; the Reported object
  // travels as the context. It gathers every report, and the code is overwritten each time, so the
  // last one stands.
  static std::int32_t OnConversion(void* context, const catalog::AsyncQueryStatus* status,
                                   void* payload, std::int32_t count, const char* text,
                                   std::int32_t done) {
    auto* r = static_cast<Reported*>(context);
    auto* lines = static_cast<std::string*>(payload);
    if (lines) r->lines.assign(lines, lines + count);
    // The array belongs to the receiver of the callback, so it is released here after its lines
    // have been copied.
    delete[] lines;
    r->percents.push_back(status->progress);
    if (text && *text) r->texts.push_back(text);
    r->code = status->code;
    // Set last: once the waiting thread sees it, the lists and the code are complete and can be
    // read without a lock.
    if (done) r->done = true;
    return 0;
  }

  // Request 110 on an exclusive connection, as the conversion wizard sends it; with a disc
  // name request 113, the photo-disc form.
  void ConvertAsync(const fs::path& store, const catalog::CDBConvertParamsRec& params,
                    Reported& reported, const std::string& discName = "") {
    // This handle only opens and closes the exclusive connection. The conversion runs on a second
    // handle that carries the same ticket, which is what admits it to the catalog while others are
    // kept out.
    catalog::CLocalDatabase exclusive(catalogFolder);
    std::int32_t ticket = 0;
    ASSERT_EQ(catalog::DBOpenExclusiveConnection(&exclusive, &ticket), catalog::kClientOk);
    if (discName.empty()) {
      // The posted request takes the handle it is sent on.
      auto* converter = new catalog::CLocalDatabase(catalogFolder);
      converter->SetTicket(ticket);
      EXPECT_EQ(catalog::DBAsyncConvertDatabase(converter, &OnConversion, &reported, 1,
                                                store.c_str(), "", &params),
                catalog::kClientOk);
    } else {
      // The protocol's own form runs on this thread and leaves the handle the caller's.
      catalog::CLocalDatabase converter(catalogFolder);
      converter.SetTicket(ticket);
      converter.GetProtocols()->AsyncConvertPhotoDisc(&converter, &OnConversion, &reported,
                                                      "0C0FFEE0", discName.c_str(), store.c_str(),
                                                      &params);
    }
    // The callback writes into the caller's object, so the helper must not return before the last
    // report. For the photo-disc form, which runs on this thread, the flag is already set and the
    // wait ends at once.
    EXPECT_TRUE(
        picora::test::WaitUntil([&] { return reported.done.load(); }, std::chrono::seconds(60)));
    // The closing call needs the ticket to know which exclusive connection it ends, and it comes
    // only after the conversion has finished with it.
    exclusive.SetTicket(ticket);
    catalog::DBCloseExclusiveConnection(&exclusive);
  }

  // The catalog's keywords field, keyword list and image-type list, where the wizard puts
  // them.
  catalog::CDBConvertParamsRec Params() {
    // Looks the IDs up in the catalog's own field list, so that no test depends on fixed numbers.
    // Place 12 takes the keywords field, 15 that field's lookup list and 16 the lookup list of the
    // image type.
    catalog::CLocalDatabase db(catalogFolder);
    catalog::CDBFieldSetFieldRec* rows = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(db.GetProtocols()->GetFieldSetFieldList(&db, 0, &rows, &count), catalog::kClientOk);
    catalog::CDBConvertParamsRec params;
    for (int i = 0; i < count; ++i) {
      // The keywords field is known by its displayed title, so the type is tested as well; a field
      // of another type with the same title is passed over.
      if (rows[i].displayName == resources::LoadString(22654) &&
          rows[i].dataType == catalog::kFieldIDList) {
        params.fieldIds[12] = rows[i].id;
        params.fieldIds[15] = rows[i].lookupListId;
      }
      if (rows[i].columnName == "IMAGE_TYPE") params.fieldIds[16] = rows[i].lookupListId;
    }
    delete[] rows;
    // A place still at zero means the loop met no such field, and the conversion would then run
    // without keywords or image types.
    EXPECT_NE(params.fieldIds[12], 0);
    EXPECT_NE(params.fieldIds[15], 0);
    EXPECT_NE(params.fieldIds[16], 0);
    return params;
  }

  // The assets of the folders, read whole with their keywords field.
  std::vector<catalog::CDBAssetRec> AssetsIn(const std::vector<std::int64_t>& folders,
                                             std::int64_t keywordsField) {
    // Works in two steps: the first request lists everything in the given folders, and the second
    // reads the rows again by ID, because only that one can be asked for the keywords field.
    catalog::CLocalDatabase db(catalogFolder);
    foundation::CollectionClass<catalog::CDBAssetRec> listed;
    EXPECT_EQ(catalog::DBGetAssetList(&db, "*", folders.data(), std::int32_t(folders.size()),
                                      nullptr, 0, nullptr, 0, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                      0, 0, nullptr, 0, nullptr, &listed),
              catalog::kClientOk);
    std::vector<std::int64_t> ids;
    for (auto* a = listed.GetFirst(); a; a = listed.GetNext()) ids.push_back(a->id);
    // With nothing listed there is nothing to ask for, so the second request is not sent with an
    // empty ID array.
    if (ids.empty()) return {};
    foundation::CollectionClass<catalog::CDBAssetRec> rows;
    // A variable is needed because the request takes the mask by address. A keywordsField of 0
    // asks for no extra field, by way of a count of 0.
    std::uint32_t mask = catalog::kAssetMaskAllColumns;
    EXPECT_EQ(db.GetProtocols()->GetAssetInfoListByFields(&db, ids.data(), std::int32_t(ids.size()),
                                                          &keywordsField, keywordsField ? 1 : 0,
                                                          &mask, &rows),
              catalog::kClientOk);
    std::vector<catalog::CDBAssetRec> out;
    for (auto* a = rows.GetFirst(); a; a = rows.GetNext()) out.push_back(*a);
    return out;
  }

  std::map<std::int64_t, std::string> ListItems(std::int64_t listId) {
    catalog::CLocalDatabase db(catalogFolder);
    foundation::CollectionClass<catalog::CDBLookupListItemRec> items;
    EXPECT_EQ(db.GetProtocols()->GetLookupListItemList(&db, listId, &items), catalog::kClientOk);
    std::map<std::int64_t, std::string> out;
    for (auto* i = items.GetFirst(); i; i = items.GetNext()) out[i->id] = i->value;
    return out;
  }

  std::vector<catalog::CDBFileTypeRec> FileTypes() {
    catalog::CLocalDatabase db(catalogFolder);
    catalog::CDBFileTypeRec* rows = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(db.GetProtocols()->GetFileTypeList(&db, "", &rows, &count), catalog::kClientOk);
    // Copied first and released after: the client hands the rows over as an array that the caller
    // must free with delete[].
    std::vector<catalog::CDBFileTypeRec> out(rows, rows + count);
    delete[] rows;
    return out;
  }

  std::vector<catalog::CDBFolderRootRec> Roots() {
    catalog::CLocalDatabase db(catalogFolder);
    catalog::CDBFolderRootRec* rows = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(catalog::DBGetFolderRootList(&db, &rows, &count), catalog::kClientOk);
    std::vector<catalog::CDBFolderRootRec> out(rows, rows + count);
    delete[] rows;
    return out;
  }

  // Every folder below the root's folder, as "\a\b" paths.
  std::set<std::string> Folders(std::int64_t rootId) {
    // FolderIds lists the root's own folder under the empty path. It is left out here, so the
    // result can be compared with the folders below the root alone.
    std::set<std::string> out;
    for (const auto& [path, id] : FolderIds(rootId))
      if (!path.empty()) out.insert(path);
    return out;
  }

  // The root's folder ("") and every folder below it by path.
  std::map<std::string, std::int64_t> FolderIds(std::int64_t rootId) {
    catalog::CLocalDatabase db(catalogFolder);
    std::int32_t created = 0;
    std::int64_t top = 0;
    EXPECT_EQ(catalog::DBGetFolderIDByPath(&db, rootId, "\\", 0, 0, &created, &top),
              catalog::kClientOk);
    std::map<std::string, std::int64_t> out{{"", top}};
    // Folders still to be opened wait on this list, so the walk needs no recursion, even for the
    // very deep chain one test builds. Their order does not matter, as the result is a map sorted
    // by path.
    std::vector<std::pair<std::int64_t, std::string>> open{{top, ""}};
    while (!open.empty()) {
      // The entry is copied, not referred to, because the next line removes it from the list.
      const auto [id, path] = open.back();
      open.pop_back();
      foundation::CollectionClass<catalog::CDBFolderRec> children;
      EXPECT_EQ(catalog::DBGetChildList(&db, id, &children), catalog::kClientOk);
      for (auto* c = children.GetFirst(); c; c = children.GetNext()) {
        // Each folder also carries its root's ID, which has to agree with the root the walk
        // started from.
        EXPECT_EQ(c->rootId, rootId) << c->name;
        // Paths grow by a backslash and a name: the root's folder is "", its child Photos is
        // \Photos, and Trip 2003 below that is \Photos\Trip 2003.
        out[path + "\\" + c->name] = c->id;
        open.push_back({c->id, path + "\\" + c->name});
      }
    }
    return out;
  }

  catalog::CatalogConverters saved_;
  fs::path dir_;
};

// Three volumes (two local, one network) with their folders, a removable disc left alone, a
// folder named in the old code page, and a folder without its file list whose later siblings
// go with it.
TEST_F(CatalogConverterTest, VolumesBecomeRootsAndFolderNodesFolders) {
  SampleTree s = MakeSampleTree();
  Tree& t = s.tree;
  // Node names in the old store are bytes of its code page, so the test writes them that way. The
  // two characters take four bytes here and six in UTF-8, which is how the next line knows that
  // the conversion took place.
  const std::string pictures = foundation::FromUtf8To("相片", "CP950");
  ASSERT_EQ(pictures.size(), 4u) << "the old code page holds each character in two bytes";
  const uint32_t container = kDdfNodeInUse | kDdfNodeContainer;
  const int volumeD =
      t.Add(s.local, {container, -1, -1, -1, -1, "Data", "D:\\", "", kDdfLocalVolume, 0xAB12});
  const int work = t.Add(volumeD, {kDdfNodeInUse, -1, -1, -1, -1, pictures, "", "", 0, 0});
  // This node and the one after it are absent from the lists written below, which is what makes
  // them nodes without a file list.
  const int noList = t.Add(volumeD, {kDdfNodeInUse, -1, -1, -1, -1, "NoList", "", "", 0, 0});
  t.Add(volumeD, {kDdfNodeInUse, -1, -1, -1, -1, "AfterNoList", "", "", 0, 0});
  // The flags are 0, but the slot does get a file list below, so only the missing in-use flag can
  // keep it out of the catalog.
  const int unused = t.Add(work, {0, -1, -1, -1, -1, "Unused", "", "", 0, 0});
  const int shared = t.Add(s.server, {kDdfNodeInUse, -1, -1, -1, -1, "Shared", "", "", 0, 0});
  std::vector<std::pair<int, std::vector<uint8_t>>> lists;
  for (int n :
       {s.volumeC, s.photos, s.trip, s.empty, s.server, s.disc, volumeD, work, unused, shared})
    lists.push_back({n, FileList(0, {})});
  (void)noList;
  const fs::path store = dir_ / "ImageDB.ddf";
  WriteStore(store, t, lists);
  const std::vector<uint8_t> before = ReadBytes(store);

  ASSERT_EQ(Convert(store), catalog::kClientOk);

  // Kept by name, so the expectations do not depend on the order in which the roots come back.
  std::map<std::string, catalog::CDBFolderRootRec> roots;
  for (const auto& r : Roots()) roots[r.name] = r;
  ASSERT_EQ(roots.size(), 3u) << "the removable group is not converted";
  const std::string network = "\\\\server\\share";
  ASSERT_TRUE(roots.count("C:") && roots.count("D:") && roots.count(network));
  EXPECT_EQ(roots["C:"].rootType, "Local");
  EXPECT_EQ(roots["C:"].discId, "00000007");
  EXPECT_EQ(roots["C:"].catalogRootPath, "Local\\C");
  EXPECT_EQ(roots["C:"].systemPath, "C:");
  EXPECT_EQ(roots["D:"].discId, "0000AB12");
  EXPECT_EQ(roots["D:"].catalogRootPath, "Local\\Data");
  EXPECT_EQ(roots[network].rootType, "Remote");
  EXPECT_EQ(roots[network].catalogRootPath, "Remote\\server\\share");

  EXPECT_EQ(Folders(roots["C:"].id),
            (std::set<std::string>{"\\Photos", "\\Photos\\Trip 2003", "\\Photos\\Empty"}));
  EXPECT_EQ(Folders(roots["D:"].id), (std::set<std::string>{"\\相片"}))
      << "no folder for a node without its list, its later siblings, or a slot not in use";
  EXPECT_EQ(Folders(roots[network].id), (std::set<std::string>{"\\Shared"}));
  EXPECT_EQ(ReadBytes(store), before) << "the old catalog is only read";

  // A second run meets the first volume's root and stops there, adding nothing.
  EXPECT_EQ(Convert(store), catalog::kDbExists);
  EXPECT_EQ(Roots().size(), 3u);
  EXPECT_EQ(Folders(roots["C:"].id).size(), 3u);
}

// A chain of folders deeper than any path of the old system: the walk stops at its bound
// instead of following the damaged store down.
// The photo-disc import fills the conversion's IDs from the window's metadata: each lands in
// the place the converters read it from.
TEST_F(CatalogConverterTest, TheImportsConversionIdsAreWhereTheConvertersReadThem) {
  // The same IDs are found in two independent ways, from the window's metadata and by Params from
  // the catalog, and compared place by place. A number put in the wrong place by either one shows
  // up as a difference.
  const catalog::CDBConvertParamsRec made =
      CDatabaseSession::MakeConversionInfo(hub->GetMetadataManager());
  const catalog::CDBConvertParamsRec catalogs = Params();
  EXPECT_EQ(made.fieldIds[0], 0);
  EXPECT_EQ(made.fieldIds[12], catalogs.fieldIds[12]) << "the keywords field";
  EXPECT_EQ(made.fieldIds[15], catalogs.fieldIds[15]) << "the keyword list";
  EXPECT_EQ(made.fieldIds[16], catalogs.fieldIds[16]) << "the image-type list";
  EXPECT_EQ(made.fieldIds[17], 0) << "no category root of its own";
  EXPECT_NE(made.fieldIds[18], 0) << "the first field-set definition";
}

// The chain goes twenty levels past kMaxFolderDepth and every level has its own list, so nothing
// but the bound can end the walk. With a bound of 10, thirty folders would be written and ten
// converted, and Photos would make eleven.
TEST_F(CatalogConverterTest, DeepFolderChainStopsAtItsBound) {
  SampleTree s = MakeSampleTree();
  Tree& t = s.tree;
  std::vector<std::pair<int, std::vector<uint8_t>>> lists{{s.volumeC, FileList(0, {})},
                                                          {s.photos, FileList(0, {})}};
  int parent = s.volumeC;
  for (int level = 0; level < maintenance::convert::kMaxFolderDepth + 20; ++level) {
    parent = t.Add(parent, {kDdfNodeInUse, -1, -1, -1, -1, "f", "", "", 0, 0});
    lists.push_back({parent, FileList(0, {})});
  }
  const fs::path store = dir_ / "deep.ddf";
  WriteStore(store, t, lists);
  ASSERT_EQ(Convert(store), catalog::kClientOk);
  std::int64_t volume = 0;
  for (const auto& r : Roots())
    if (r.name == "C:") volume = r.id;
  // Zero means that no root named C: was found, and the folder count below would then say nothing.
  ASSERT_GT(volume, 0);
  // "Photos" (its own folders have no lists) beside the chain's first levels.
  EXPECT_EQ(Folders(volume).size(), size_t(maintenance::convert::kMaxFolderDepth) + 1);
}

// A store that cannot be opened adds nothing and answers that there is no catalog there; one
// whose nodes loop is refused as damaged before anything is written.
TEST_F(CatalogConverterTest, StoreThatCannotBeOpenedIsNoCatalog) {
  const fs::path good = dir_ / "good.ddf";
  WriteStore(good, MakeSampleTree().tree, {});
  std::vector<uint8_t> wrong = ReadBytes(good);
  // Flipping all bits of the first byte is certain to change it, whatever its value was.
  wrong[0] ^= 0xFF;
  const fs::path badSignature = dir_ / "signature.ddf";
  WriteBytes(badSignature, wrong);
  const fs::path truncated = dir_ / "truncated.ddf";
  // This store has both a wrong first byte and too few bytes. The one cut from the good store
  // below begins correctly, so there the length alone is the reason for the refusal.
  WriteBytes(truncated, std::vector<uint8_t>(wrong.begin(), wrong.begin() + 100));
  const fs::path truncatedGood = dir_ / "truncated-good.ddf";
  const std::vector<uint8_t> goodBytes = ReadBytes(good);
  WriteBytes(truncatedGood, std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 200));
  // The second volume of "Local" names the first as its next sibling: the chain loops.
  SampleTree looping = MakeSampleTree();
  const int second = looping.tree.Add(looping.local, {kDdfNodeInUse | kDdfNodeContainer, -1, -1, -1,
                                                      -1, "D", "D:\\", "", kDdfLocalVolume, 8});
  looping.tree.nodes[static_cast<size_t>(second)].nextSibling = looping.volumeC;
  const fs::path cyclic = dir_ / "cyclic.ddf";
  // Both volumes hold a file, so a converter that began writing before it noticed the loop would
  // leave a root behind, and the last check would find it.
  WriteStore(cyclic, looping.tree,
             {{looping.volumeC, FileList(0, {FileEntry(Named("a.jpg"))})},
              {second, FileList(0, {FileEntry(Named("b.jpg"))})}});
  const struct {
    fs::path store;
    int code;
  } cases[] = {
      {dir_ / "missing.ddf", catalog::kDbNoCatalog},
      {badSignature, catalog::kDbNoCatalog},
      {truncated, catalog::kDbNoCatalog},
      {truncatedGood, catalog::kDbNoCatalog},
      {cyclic, catalog::kDbDamaged},
  };
  for (const auto& c : cases) {
    // The bytes are compared around each attempt, since a refused store has to stay as it was too.
    const std::vector<uint8_t> before = ReadBytes(c.store);
    EXPECT_EQ(Convert(c.store, Params()), c.code) << c.store;
    EXPECT_EQ(ReadBytes(c.store), before) << c.store;
  }
  // All the cases ran against the same catalog, so this one check covers every one of them.
  EXPECT_TRUE(Roots().empty());
}

// An entry whose caption claims more bytes than the entry holds is left out and counted in
// the final message; the entries beside it come across.
TEST_F(CatalogConverterTest, EntryWithTextPastItsEndIsSkippedAndCounted) {
  SampleTree s = MakeSampleTree();
  std::vector<uint8_t> damaged = FileEntry(Named("broken.jpg"));
  // The offset fits a name of ten characters such as broken.jpg; a name of another length would
  // move the caption's length to another place. 100000 is far more than the entry holds.
  PutInt(damaged, 56 + 4 + 10, 100000);  // the caption's length, after the 10-byte name
  const fs::path store = dir_ / "damaged.ddf";
  // The damaged entry lies between two good ones, so also.jpg arrives only if the reader finds the
  // start of the next entry after giving this one up.
  WriteStore(store, s.tree,
             {{s.volumeC, FileList(0, {FileEntry(Named("kept.jpg")), damaged,
                                       FileEntry(Named("also.jpg"))})}});
  Reported reported;
  const catalog::CDBConvertParamsRec params = Params();
  ConvertAsync(store, params, reported);
  EXPECT_EQ(reported.code, catalog::kClientOk);
  char expected[256];
  // The expected text is made from the program's own message with a count of 1, so it holds in
  // whatever wording the resources have.
  std::snprintf(expected, sizeof expected, resources::LoadString(22625).c_str(), 1);
  EXPECT_NE(std::find(reported.texts.begin(), reported.texts.end(), expected),
            reported.texts.end());
  std::int64_t volume = 0;
  for (const auto& r : Roots())
    if (r.name == "C:") volume = r.id;
  std::set<std::string> names;
  // The empty path stands for the root's own folder, where the files listed for the volume node
  // belong.
  for (const auto& a : AssetsIn({FolderIds(volume)[""]}, params.fieldIds[12])) names.insert(a.name);
  EXPECT_EQ(names, (std::set<std::string>{"kept.jpg", "also.jpg"}));
}

// Three volumes, forty folders and five hundred files with keywords, texts, sizes and dates,
// converted through request 110 as the conversion wizard sends it.
TEST_F(CatalogConverterTest, FilesBecomeAssetsWithTypesAndKeywords) {
  Tree t;
  const uint32_t container = kDdfNodeInUse | kDdfNodeContainer;
  t.root = t.Add(-1, {container, -1, -1, -1, -1, "Root", "", "", kDdfRootNode, 0});
  const int local = t.Add(t.root, {container, -1, -1, -1, -1, "Local", "", "", kDdfLocalGroup, 0});
  const int remote =
      t.Add(t.root, {container, -1, -1, -1, -1, "Remote", "", "", kDdfRemoteGroup, 0});
  t.Add(t.root, {container, -1, -1, -1, -1, "Removable", "", "", kDdfRemovableGroup, 0});
  const int volumes[3] = {
      t.Add(local, {container, -1, -1, -1, -1, "C", "C:\\", "", kDdfLocalVolume, 1}),
      t.Add(local, {container, -1, -1, -1, -1, "Data", "D:\\", "", kDdfLocalVolume, 2}),
      t.Add(remote, {container, -1, -1, -1, -1, "server\\share", "\\\\server\\share", "",
                     kDdfNetworkVolume, 3})};
  const std::string rootNames[3] = {"C:", "D:", "\\\\server\\share"};
  // These three describe the store by node number: the entries for each node's file list, the path
  // expected for it in the catalog, and which of the three volumes it lies on.
  std::map<int, std::vector<std::vector<uint8_t>>> entries;
  std::map<int, std::string> pathOf;
  std::map<int, int> volumeOf;
  for (int v = 0; v < 3; ++v) {
    pathOf[volumes[v]] = "";
    volumeOf[volumes[v]] = v;
  }
  const std::string chinese = foundation::FromUtf8To("旅行", "CP950");
  const uint64_t folderTime = 0x01C3000012345678ull;
  std::vector<int> folders;
  std::set<std::string> expectedFolders[3];
  for (int i = 0; i < 40; ++i) {
    // Folders 0 to 2 hang on the three volumes and every later one on the folder three before it,
    // which gives three chains. Folder 3 lies in folder 0 and folder 39 in folder 36, so the first
    // chain is 14 levels deep and the other two 13.
    const int parent = i < 3 ? volumes[i] : folders[static_cast<size_t>(i - 3)];
    // Folder 5 is the second in the third chain, so the name in the old code page also occurs in
    // the middle of the paths of 8, 11 and the others below it.
    const std::string name = i == 5 ? chinese : "F" + std::to_string(i);
    const int node = t.Add(parent, {kDdfNodeInUse, -1, -1, -1, -1, name, "", "", 0, 0});
    folders.push_back(node);
    // The parent was always made earlier, so its path is known. The name goes back from the old
    // code page to UTF-8, the form in which the catalog returns it.
    pathOf[node] = pathOf[parent] + "\\" + foundation::ToUtf8From(name, "CP950");
    volumeOf[node] = volumeOf[parent];
    expectedFolders[volumeOf[node]].insert(pathOf[node]);
    // The folder's own entry in its parent's list: its texts and date.
    FileSpec e = Named(name);
    e.caption = "folder " + std::to_string(i);
    e.keywords = "trip";
    e.fileTime = folderTime;
    // A folder appears twice in the store, as a node and as an entry in its parent's list. The
    // entry's texts and date are expected on the folder's asset.
    entries[parent].push_back(FileEntry(e));
  }
  struct Expected {
    int node;
    uint64_t size;
    int width;
    std::vector<std::string> keywords;
    std::int64_t fileType;  // 0: the new "OLDX Files" type
    std::string caption;
    uint64_t fileTime;
  };
  std::map<std::string, Expected> expected;  // by name
  const uint64_t baseTime = 0x01C4000000000000ull;
  for (int k = 0; k < 500; ++k) {
    // The first 480 files go twelve to each of the forty folders, and the last twenty go round the
    // three volumes, so files directly in a root are covered too.
    const int node = k < 480 ? folders[static_cast<size_t>(k / 12)] : volumes[(k - 480) % 3];
    // Even and odd files differ in the case of name and extension, img_2.oldx against IMG_1.OLDX,
    // and both have to end up with the same file type.
    std::string name = (k % 2 ? "IMG_" : "img_") + std::to_string(k) + (k % 2 ? ".OLDX" : ".oldx");
    // Ten files, 7, 57 and so on up to 457, have no extension; they are expected with file type 2.
    if (k % 50 == 7) name = "notes_" + std::to_string(k);
    if (k == 499) name = "bad.";
    FileSpec f = Named(name);
    // The sizes are beyond 32 bits, so a size cut short would be noticed. They are also small
    // enough for a double to hold exactly, which the comparison below relies on.
    f.size = 1000000000000ull + static_cast<uint64_t>(k);
    f.width = static_cast<uint16_t>(k % 640);
    f.height = 480;
    f.bits = 24;
    // Every file gets a time of its own, so a date given to the wrong asset does not pass.
    f.fileTime = baseTime + static_cast<uint64_t>(k) * 10000000ull;
    f.imageType = k % 4;  // the image-type list has no items: every code gives 0
    // Blanks, tabs and line ends part the words, and a semicolon inside a word becomes an
    // underscore: "sea sky;sun sea" gives sea and sky_sun, with the second sea dropped. Every
    // third file has no keywords.
    f.keywords = k % 3 == 0 ? "sea sky;sun sea" : k % 3 == 1 ? "mountain\tSea\r\n" : "";
    f.caption = k == 100 ? foundation::FromUtf8To("海邊的相片", "CP950") : "";
    entries[node].push_back(FileEntry(f));
    // The entry is in the store but not among the expected files, since a name ending in a dot is
    // left out by the conversion.
    if (k == 499) continue;
    std::vector<std::string> words;
    if (k % 3 == 0) words = {"sea", "sky_sun"};
    if (k % 3 == 1) words = {"mountain", "sea"};
    expected[name] = {
        node,      f.size, f.width, words, k % 50 == 7 ? 2 : 0, k == 100 ? "海邊的相片" : "",
        f.fileTime};
  }
  std::vector<std::pair<int, std::vector<uint8_t>>> lists;
  for (int v : volumes) lists.push_back({v, FileList(0, entries[v])});
  for (int f : folders) lists.push_back({f, FileList(0, entries[f])});
  const fs::path store = dir_ / "ImageDB.ddf";
  WriteStore(store, t, lists);
  const std::vector<uint8_t> before = ReadBytes(store);

  const catalog::CDBConvertParamsRec params = Params();
  Reported reported;
  ConvertAsync(store, params, reported);
  ASSERT_EQ(reported.code, catalog::kClientOk);
  ASSERT_FALSE(reported.texts.empty());
  EXPECT_EQ(reported.texts.front(), resources::LoadString(22624));
  // Progress may stand still but never go back.
  EXPECT_TRUE(std::is_sorted(reported.percents.begin(), reported.percents.end()));
  EXPECT_EQ(reported.percents.back(), 100);
  EXPECT_GT(reported.percents.size(), 500u) << "progress after every root, folder and file";
  EXPECT_EQ(ReadBytes(store), before) << "the old catalog is only read";

  // The checks start from the roots and collect every folder ID with its volume and path, so that
  // an asset, which knows only its folder's ID, can be traced to the place its file had in the
  // store.
  std::map<std::string, catalog::CDBFolderRootRec> roots;
  for (const auto& r : Roots()) roots[r.name] = r;
  ASSERT_EQ(roots.size(), 3u);
  std::map<std::int64_t, std::string> folderPath;  // folder ID -> "root|path"
  std::vector<std::int64_t> folderIds;
  for (int v = 0; v < 3; ++v) {
    ASSERT_TRUE(roots.count(rootNames[v])) << rootNames[v];
    EXPECT_EQ(Folders(roots[rootNames[v]].id), expectedFolders[v]);
    for (const auto& [path, id] : FolderIds(roots[rootNames[v]].id)) {
      folderPath[id] = std::to_string(v) + "|" + path;
      folderIds.push_back(id);
    }
  }
  const std::int64_t keywordsField = params.fieldIds[12];
  const std::map<std::int64_t, std::string> keywordItems = ListItems(params.fieldIds[15]);
  std::set<std::string> keywordValues;
  // The case is evened out because the test does not fix which spelling an item keeps when the
  // store has both sea and Sea.
  for (const auto& [id, value] : keywordItems) {
    std::string upper = value;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    keywordValues.insert(upper);
  }
  EXPECT_EQ(keywordValues, (std::set<std::string>{"SEA", "SKY_SUN", "MOUNTAIN", "TRIP"}))
      << "words that differ in case share one item";
  // The set above would hide two items that differ only in case. Five items with sea and Sea would
  // still give four values, so the items are counted as well.
  EXPECT_EQ(keywordItems.size(), 4u);

  std::int64_t oldxType = 0;
  // Counted, not just looked up, so that a second type made for the other spelling of the
  // extension is caught.
  int oldxTypes = 0;
  for (const auto& type : FileTypes())
    if (type.name == "OLDX Files") {
      oldxType = type.id;
      ++oldxTypes;
      EXPECT_EQ(type.extensions, "OLDX");
    }
  EXPECT_EQ(oldxTypes, 1) << "jpg and JPG alike share one type";

  int fileAssets = 0, folderAssets = 0;
  for (const auto& a : AssetsIn(folderIds, keywordsField)) {
    std::vector<std::string> words;
    // An asset without keywords may have no field values at all; its word list then stays empty,
    // as expected for every third file.
    if (a.fieldValues)
      if (auto* v = dynamic_cast<catalog::FieldValueIDList*>(a.fieldValues->Lookup(keywordsField)))
        for (std::int64_t id : v->Ids().Ids()) {
          // An ID that is not in the keyword list makes at() throw, so a dangling keyword fails
          // the test.
          std::string word = keywordItems.at(id);
          for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
          words.push_back(word);
        }
    // File type 1 marks the asset of a folder. Such assets are checked against the folder entries
    // and do not count as files.
    if (a.fileTypeId == 1) {
      ++folderAssets;
      EXPECT_EQ(a.caption.rfind("folder ", 0), 0u) << a.name;
      EXPECT_TRUE(a.zavDate == catalog::DBDateTime::FromValue(folderTime)) << a.name;
      EXPECT_EQ(words, std::vector<std::string>{"trip"}) << a.name;
      continue;
    }
    ++fileAssets;
    // Tested before the lookup, because operator[] would otherwise add an empty entry for an
    // unexpected name.
    ASSERT_TRUE(expected.count(a.name)) << a.name;
    const Expected& e = expected[a.name];
    // Volume and path together give the place: the folder with the Chinese name is 2|\F2\旅行.
    EXPECT_EQ(folderPath[a.folderId], std::to_string(volumeOf[e.node]) + "|" + pathOf[e.node])
        << a.name;
    EXPECT_EQ(a.size, static_cast<double>(e.size)) << a.name;
    EXPECT_EQ(a.width, e.width) << a.name;
    EXPECT_EQ(a.height, 480) << a.name;
    EXPECT_EQ(a.bpp, 24) << a.name;
    EXPECT_EQ(a.imageType, 0) << a.name;
    // A zero stands for the type the conversion added, whose ID is known only after the run.
    EXPECT_EQ(a.fileTypeId, e.fileType ? e.fileType : oldxType) << a.name;
    EXPECT_EQ(a.caption, e.caption) << a.name;
    EXPECT_TRUE(a.zavDate == catalog::DBDateTime::FromValue(e.fileTime))
        << a.name << ": the entry's time as it stands";
    // The order counts too: keywords come back in the order in which they stood in the entry.
    EXPECT_EQ(words, e.keywords) << a.name;
  }
  EXPECT_EQ(folderAssets, 40);
  EXPECT_EQ(fileAssets, 499) << "every file but the one whose name ends in a dot";
}

// A file named with subfolders lands in folders made for them, each with its folder asset;
// an album file's full path reaches the caller; an image-type code finds its item by key.
TEST_F(CatalogConverterTest, SubfolderNamesAlbumsAndImageTypes) {
  SampleTree s = MakeSampleTree();
  const catalog::CDBConvertParamsRec params = Params();
  catalog::CLocalDatabase db(catalogFolder);
  // The item's key is the text "7", which is what the number 7 in a file entry has to match. The
  // call below fills in its ID, which the test compares later.
  catalog::CDBLookupListItemRec seven;
  seven.lookupListId = params.fieldIds[16];
  seven.key = "7";
  seven.value = "Seven";
  ASSERT_EQ(db.GetProtocols()->AddLookupListItem(&db, &seven), catalog::kClientOk);
  FileSpec typed = Named("Trip\\Day1\\a.jpg");
  typed.imageType = 7;
  // No item has the key 2, so this file's image type has to come out as 0.
  FileSpec low = Named("b.jpg");
  low.imageType = 2;
  const fs::path store = dir_ / "sub.ddf";
  WriteStore(store, s.tree,
             {{s.volumeC,
               FileList(0, {FileEntry(typed), FileEntry(low), FileEntry(Named("Holiday.AiS"))})}});
  std::vector<std::string> lines;
  ASSERT_EQ(Convert(store, params, &lines), catalog::kClientOk);
  // The two pictures are not reported, only the album, and with the volume's drive in front. The
  // album becomes an asset all the same, as the root's contents show below.
  EXPECT_EQ(lines, std::vector<std::string>{"C:\\Holiday.AiS"});
  std::int64_t volume = 0;
  for (const auto& r : Roots())
    if (r.name == "C:") volume = r.id;
  std::map<std::string, std::int64_t> ids = FolderIds(volume);
  // Without this check, a missing folder would be added by operator[] with ID 0, and the lists
  // below would be read for that.
  ASSERT_TRUE(ids.count("\\Trip\\Day1"));
  std::map<std::string, std::int64_t> typeOf;
  for (const auto& a : AssetsIn({ids["\\Trip\\Day1"]}, 0)) typeOf[a.name] = a.imageType;
  EXPECT_EQ(typeOf, (std::map<std::string, std::int64_t>{{"a.jpg", seven.id}}));
  std::set<std::string> atRoot, inTrip;
  for (const auto& a : AssetsIn({ids[""]}, 0)) {
    atRoot.insert(a.name);
    if (a.name == "b.jpg") {
      EXPECT_EQ(a.imageType, 0);
    }
  }
  for (const auto& a : AssetsIn({ids["\\Trip"]}, 0)) inTrip.insert(a.name);
  // Trip and Day1 appear as assets in the folder above them, though the store had no nodes for
  // them; the file's name alone made them.
  EXPECT_EQ(atRoot, (std::set<std::string>{"Trip", "b.jpg", "Holiday.AiS"}));
  EXPECT_EQ(inTrip, (std::set<std::string>{"Day1"}));
}

// A photo disc's volume, found by the label key made from the disc's name, becomes a
// "PhotoDisc" root holding the volume's own files; its subfolder nodes stay out.
TEST_F(CatalogConverterTest, PhotoDiscVolumeBecomesPhotoDiscRoot) {
  SampleTree s = MakeSampleTree();
  Tree& t = s.tree;
  t.nodes[static_cast<size_t>(s.disc)].label = "HOLIDAY 0000-0000";
  const int inner = t.Add(s.disc, {kDdfNodeInUse, -1, -1, -1, -1, "Inner", "", "", 0, 0});
  const fs::path store = dir_ / "disc.ddf";
  // Volume C: has a file as well, so the single root found below shows that only the disc's volume
  // was converted.
  WriteStore(store, t,
             {{s.disc, FileList(0, {FileEntry(Named("p1.jpg")), FileEntry(Named("p2.jpg"))})},
              {inner, FileList(0, {FileEntry(Named("deep.jpg"))})},
              {s.volumeC, FileList(0, {FileEntry(Named("c.jpg"))})}});
  Reported reported;
  ConvertAsync(store, Params(), reported, "HOLIDAY 2003");
  ASSERT_EQ(reported.code, catalog::kClientOk);
  const std::vector<catalog::CDBFolderRootRec> roots = Roots();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].rootType, "PhotoDisc");
  // Name and disc ID come from the request, not from the store: the volume's label is different,
  // and the ID is the one ConvertAsync passes.
  EXPECT_EQ(roots[0].name, "HOLIDAY 2003");
  EXPECT_EQ(roots[0].discId, "0C0FFEE0");
  EXPECT_EQ(roots[0].catalogRootPath, "PhotoDisc\\HOLIDAY 2003");
  std::map<std::string, std::int64_t> ids = FolderIds(roots[0].id);
  EXPECT_EQ(ids.size(), 1u) << "no folder for the disc's subfolder node";
  std::set<std::string> names;
  for (const auto& a : AssetsIn({ids[""]}, 0)) names.insert(a.name);
  EXPECT_EQ(names, (std::set<std::string>{"p1.jpg", "p2.jpg"}));

  // A disc name whose key no volume carries: nothing is added.
  Reported missing;
  // The catalog still has the root of the first import, so the count stays at one.
  ConvertAsync(store, Params(), missing, "SUMMER 2004");
  EXPECT_EQ(missing.code, catalog::kDbEngineError);
  EXPECT_EQ(Roots().size(), 1u);
}

namespace patch_test {

// A catalog of the current version whose Config row reads patch level -1, with its Asset
// rows and field marks as the patch meets them; the patch runs through the upgrade request
// on an upgrade connection.
class SchemaPatchTest : public CatalogConverterTest {
 protected:
  void SetUp() override {
    CatalogConverterTest::SetUp();
    // The patch gets a catalog of its own, apart from the one the base fixture has open. The
    // closing slash matters, because file names are appended to this text directly.
    folder_ = picora::test::MakeTempDir("patch-catalog").string() + "/";
    catalog::CLocalDatabase db(folder_);
    ASSERT_EQ(catalog::DBCreateCatalog(&db), catalog::kClientOk);
    xbase::Context ctx;
    xbase::Table* config = ctx.Open(folder_ + "Config.dbf");
    ASSERT_NE(config, nullptr);
    // The last Config row is the one in force: the patch adds a row and leaves the earlier ones,
    // so the level has to be set back in the bottom row.
    ASSERT_EQ(config->Bottom(), 0);
    ASSERT_EQ(config->GetField("PATCH_VER")->AssignInt(-1), 0);
    ASSERT_EQ(config->Write(), 0);
    ctx.Close(config);
    xbase::Table* assets = ctx.Open(folder_ + "Asset.dbf");
    ASSERT_NE(assets, nullptr);
    // The names differ in case, so the test can tell whether the rebuilt index still finds them
    // without regard to it.
    for (const char* name : {"Mixed.JPG", "lower.png", "UPPER.TIF"}) {
      ASSERT_EQ(assets->AppendStart(), 0);
      assets->Blank();
      ASSERT_EQ(assets->GetField("NAME")->AssignString(name), 0);
      // Folder 5 is also the one that the closing GetAssetID call asks about.
      ASSERT_EQ(assets->GetField("FOLDER_ID")->AssignInt(5), 0);
      ASSERT_EQ(assets->GetField("FILE_TP_ID")->AssignInt(2), 0);
      ASSERT_EQ(assets->Append(), 0);
    }
    // The index as it was before the patch, kept for the test in which the rebuild fails.
    tagsBefore_ = assets->TagInfos();
    ctx.Close(assets);
  }
  void TearDown() override {
    fs::remove_all(folder_);
    CatalogConverterTest::TearDown();
  }

  int Upgrade() {
    // The patch runs only on a connection opened for upgrading, and the handle shows by its ticket
    // that it belongs to it. The connection is closed whatever the result, so the tests can open
    // the tables themselves afterwards.
    catalog::CConnectionManager& manager = catalog::CConnectionManager::Instance();
    std::int32_t ticket = 0;
    EXPECT_EQ(manager.OpenExclusiveConnection(folder_, ticket, catalog::kConnUpgrade),
              catalog::kClientOk);
    catalog::CLocalDatabase db(folder_);
    db.SetTicket(ticket);
    const int rc = db.GetProtocols()->UpgradeDatabase(&db);
    manager.CloseExclusiveConnection(folder_, ticket);
    return rc;
  }

  // COL_NAME -> IS_INDEXED of every field row.
  std::map<std::string, int> Marks() {
    xbase::Context ctx;
    std::map<std::string, int> out;
    xbase::Table* fields = ctx.Open(folder_ + "FieldSetField.dbf");
    EXPECT_NE(fields, nullptr);
    if (!fields) return out;
    // Top and Skip give 0 as long as there is a row, so an empty table ends the loop before its
    // first turn.
    for (int rc = fields->Top(); rc == 0; rc = fields->Skip())
      out[fields->GetField("COL_NAME")->Trimmed()] = fields->GetField("IS_INDEXED")->AsInt();
    ctx.Close(fields);
    return out;
  }

  // Every Config row as (MAJOR_VER, MINOR_VER, PATCH_VER, BKUP_N_DYS).
  std::vector<std::vector<int>> ConfigRows() {
    xbase::Context ctx;
    std::vector<std::vector<int>> out;
    xbase::Table* config = ctx.Open(folder_ + "Config.dbf");
    EXPECT_NE(config, nullptr);
    if (!config) return out;
    for (int rc = config->Top(); rc == 0; rc = config->Skip()) {
      std::vector<int> row;
      for (const char* c : {"MAJOR_VER", "MINOR_VER", "PATCH_VER", "BKUP_N_DYS"})
        row.push_back(config->GetField(c)->AsInt());
      out.push_back(row);
    }
    ctx.Close(config);
    return out;
  }

  std::string folder_;
  xbase::TagList tagsBefore_;
};

TEST_F(SchemaPatchTest, AssetIndexRebuiltMarksClearedPatchLevelRecorded) {
  const std::map<std::string, int> marksBefore = Marks();
  // Both columns start with mark 1. If they did not, the changes expected below would prove
  // nothing.
  ASSERT_EQ(marksBefore.at("FTCREATED"), 1) << "an indexed column the patch drops";
  ASSERT_EQ(marksBefore.at("ZAVDATE"), 1) << "an indexed column the patch keeps";
  const std::vector<std::vector<int>> configBefore = ConfigRows();

  ASSERT_EQ(Upgrade(), catalog::kClientOk);

  xbase::Context ctx;
  xbase::Table* assets = ctx.Open(folder_ + "Asset.dbf");
  ASSERT_NE(assets, nullptr);
  std::map<std::string, xbase::TagInfo> tags;
  for (const xbase::TagInfo& t : assets->TagInfos()) tags[t.name] = t;
  std::set<std::string> names;
  for (const auto& [name, t] : tags) names.insert(name);
  // The whole set is compared, so a dropped index such as FTCREATED must be gone and no other may
  // be left over.
  EXPECT_EQ(names, (std::set<std::string>{"NAME_TAG", "F_ID_TAG", "FTYPID_TAG", "ID_TAG",
                                          "ID_ND_TAG", "FTMODIFIED", "ZAVDATE", "EXIFDATE"}));
  EXPECT_TRUE(tags["ID_TAG"].unique);
  EXPECT_TRUE(tags["ID_ND_TAG"].unique);
  EXPECT_EQ(tags["ID_ND_TAG"].filter, ".NOT. DELETED()");
  EXPECT_EQ(tags["F_ID_TAG"].expression, "FOLDER_ID");
  // Names are still found by the catalog's own key, whatever their case.
  ASSERT_EQ(assets->SelectTag("NAME_TAG"), 0);
  // Each name is sought in another case than the one it was stored in: Mixed.JPG as mixed.jpg,
  // lower.png as LOWER.PNG.
  for (const char* name : {"mixed.jpg", "LOWER.PNG", "upper.tif"})
    EXPECT_EQ(assets->Seek(catalog::CDBAssetTable::NameKey(name)), 0) << name;
  ctx.Close(assets);

  // The expectation is worked out from the state before: a mark of 1 turns to 255 unless the
  // column is one of the three that keep their index, and every other mark stays. FTCREATED goes
  // from 1 to 255, ZAVDATE stays at 1.
  std::map<std::string, int> expected = marksBefore;
  for (auto& [column, mark] : expected)
    if (mark == 1 && column != "FTMODIFIED" && column != "ZAVDATE" && column != "EXIFDATE")
      mark = 255;
  EXPECT_EQ(Marks(), expected);
  EXPECT_EQ(Marks().at("FTCREATED"), 255);
  EXPECT_EQ(Marks().at("ZAVDATE"), 1);

  std::vector<std::vector<int>> configAfter = ConfigRows();
  // The new level is recorded in an added row. It repeats the previous last row except for its
  // third value, PATCH_VER, which goes from -1 to 1, so the other settings carry over.
  ASSERT_EQ(configAfter.size(), configBefore.size() + 1);
  std::vector<int> last = configBefore.back();
  last[2] = 1;
  EXPECT_EQ(configAfter.back(), last);

  // The patched catalog opens and answers as before.
  catalog::CLocalDatabase db(folder_);
  std::int64_t found = 0;
  EXPECT_EQ(db.GetProtocols()->GetAssetID(&db, 5, "Mixed.JPG", &found), catalog::kClientOk);
  EXPECT_GT(found, 0);
}

// The new index cannot be written (its place is taken): the table keeps its old index, and
// neither the marks nor the patch level change.
TEST_F(SchemaPatchTest, FailedIndexBuildLeavesTheCatalogAsItWas) {
  const std::map<std::string, int> marksBefore = Marks();
  const std::vector<std::vector<int>> configBefore = ConfigRows();
  const std::vector<uint8_t> indexBefore = ReadBytes(folder_ + "Asset.cdx");
  // This is the name under which the new index is first written, made unique by the process ID. It
  // works because the patch runs in the test's own process.
  const fs::path blocker = folder_ + "Asset.cdx.tmp" + std::to_string(::getpid());
  fs::create_directory(blocker);
  // The folder inside keeps the blocker from being removed by a plain delete, which would succeed
  // on an empty folder.
  fs::create_directory(blocker / "inside");

  EXPECT_NE(Upgrade(), catalog::kClientOk);
  // Removed once the upgrade has failed, so the checks meet the catalog's own files.
  fs::remove_all(blocker);

  // The old index has to be the same byte for byte, not merely readable.
  EXPECT_EQ(ReadBytes(folder_ + "Asset.cdx"), indexBefore);
  xbase::Context ctx;
  xbase::Table* assets = ctx.Open(folder_ + "Asset.dbf");
  ASSERT_NE(assets, nullptr) << "the table opens with its old index";
  EXPECT_EQ(assets->TagInfos(), tagsBefore_);
  ctx.Close(assets);
  EXPECT_EQ(Marks(), marksBefore);
  EXPECT_EQ(ConfigRows(), configBefore);
}

}  // namespace patch_test

namespace upgrade_test {

using namespace ::upgrade_test;

class SchemaUpgraderTest : public CatalogConverterTest {
 protected:
  // As Convert, but with kind 3, where the source is a whole catalog folder in place of a single
  // store file.
  int Upgrade(const fs::path& folder, const catalog::CDBConvertParamsRec& params) {
    catalog::CLocalDatabase db(catalogFolder);
    std::string* lines = nullptr;
    std::int32_t count = 0;
    const int rc =
        db.GetProtocols()->ConvertDatabaseEx(&db, 3, folder.c_str(), "", &params, &lines, &count);
    delete[] lines;
    return rc;
  }
};

TEST_F(SchemaUpgraderTest, RowsKeepTheirIdsAndNestedSetsBecomeParents) {
  catalog::CDBConvertParamsRec params = Params();
  // The added keyword rows must point at the list the new catalog uses, so its ID is read first
  // and written into the old tables.
  const std::int64_t keywordList = params.fieldIds[15];
  std::map<std::string, OldTable> old = OldCatalog(0);
  // Two keyword items that differ only in a space against a comma become one.
  for (const auto& row : std::vector<std::vector<std::string>>{
           {"300", std::to_string(keywordList), "300", "Sea View"},
           {"301", std::to_string(keywordList), "301", "Sea,View"},
           {"302", std::to_string(keywordList), "302", "Beach"},
           {"200", "2", "7", "JPEG image"}})
    old["LookupListItem"].rows.push_back(row);
  const fs::path folder = dir_ / "previous";
  WriteOldCatalog(folder, old);
  // Reads every file in the folder by name, so a changed file, an added one and a removed one
  // would each make the two snapshots differ.
  const auto bytesBefore = [&] {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::directory_iterator(folder))
      out[e.path().filename().string()] = ReadBytes(e.path());
    return out;
  };
  const auto before = bytesBefore();

  ASSERT_EQ(Upgrade(folder, params), catalog::kClientOk);
  EXPECT_EQ(bytesBefore(), before) << "the old catalog is only read";

  const std::vector<catalog::CDBFolderRootRec> roots = Roots();
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(roots[0].id, 7);
  EXPECT_EQ(roots[0].discId, "0000ABCD");
  EXPECT_EQ(FolderIds(7),
            (std::map<std::string, std::int64_t>{
                {"", 100}, {"\\Photos", 101}, {"\\Photos\\Trip", 102}, {"\\Photos\\Other", 103}}))
      << "the smallest enclosing folder is the parent";

  const std::int64_t keywordsField = params.fieldIds[12];
  // Both spellings become Sea_View when the blank and the comma turn into underscores. The row
  // with ID 300 stays, and 301 disappears into it.
  EXPECT_EQ(ListItems(keywordList),
            (std::map<std::int64_t, std::string>{{300, "Sea_View"}, {302, "Beach"}}));
  std::map<std::string, catalog::CDBAssetRec> assets;
  for (const auto& a : AssetsIn({101, 102}, keywordsField)) assets[a.name] = a;
  ASSERT_EQ(assets.size(), 2u);
  const catalog::CDBAssetRec& a = assets["a.jpg"];
  EXPECT_EQ(a.id, 500);
  EXPECT_EQ(a.folderId, 102);
  EXPECT_EQ(a.fileTypeId, 50);
  EXPECT_EQ(a.size, 1234.0);
  EXPECT_EQ(a.width, 640);
  EXPECT_EQ(a.isReadOnly, 1);
  EXPECT_EQ(a.isHidden, 255);
  EXPECT_EQ(a.caption, "Beach at noon");
  EXPECT_EQ(a.author, "Ann");
  EXPECT_EQ(a.rating, 4);
  EXPECT_EQ(a.imageType, 200) << "from the old image-type value";
  EXPECT_EQ(a.zavDate.Format(), "20030406 08:00:00.000");
  EXPECT_EQ(a.ftModified.Format(), "20030405 10:11:12.000");
  EXPECT_TRUE(a.lastScanComplete == a.ftModified);
  EXPECT_EQ(assets["b.jpg"].imageType, 0) << "no old image-type value";
  auto keywordsOf = [&](const catalog::CDBAssetRec& r) {
    std::vector<std::int64_t> ids;
    if (r.fieldValues)
      if (auto* v = dynamic_cast<catalog::FieldValueIDList*>(r.fieldValues->Lookup(keywordsField)))
        ids = v->Ids().Ids();
    return ids;
  };
  EXPECT_EQ(keywordsOf(a), std::vector<std::int64_t>{300}) << "the duplicate's value moved over";
  EXPECT_EQ(keywordsOf(assets["b.jpg"]), std::vector<std::int64_t>{302});

  // The categories below the root's top category, with their old IDs and parents.
  catalog::CLocalDatabase db(catalogFolder);
  std::int64_t top = 0;
  ASSERT_EQ(db.GetProtocols()->GetCategoryIDByRootID(&db, 10, &top), catalog::kClientOk);
  foundation::CollectionClass<catalog::CDBCategoryRec> tree;
  ASSERT_EQ(db.GetProtocols()->GetCategoryTree(&db, 0, top, 0, &tree), catalog::kClientOk);
  std::map<std::int64_t, std::pair<std::string, std::int64_t>> categories;
  // Kept by ID, since the point is that the old numbers survive; each entry pairs a name with its
  // parent's ID.
  for (auto* c = tree.GetFirst(); c; c = tree.GetNext()) categories[c->id] = {c->name, c->parentId};
  EXPECT_EQ(categories.at(601), (std::pair<std::string, std::int64_t>{"Summer", top}));
  EXPECT_EQ(categories.at(602), (std::pair<std::string, std::int64_t>{"Beach day", 601}));
  catalog::CDBIDVector members, in;
  members.Add(500);
  members.Add(501);
  in.Add(602);
  // Filled with -1, so a place the call did not write cannot be taken for a yes or a no.
  std::int32_t flags[2] = {-1, -1};
  EXPECT_EQ(catalog::DBAreAssetsInCategories(&db, &members, flags, &in, 0), catalog::kClientOk);
  // One answer for each member in order: asset 500 is in category 602 and 501 is not.
  EXPECT_EQ(std::vector<std::int32_t>(flags, flags + 2), (std::vector<std::int32_t>{1, 0}));
}

// Old catalogs the upgrade refuses before anything is written: another generation, and
// nested sets that are no tree.
TEST_F(SchemaUpgraderTest, OtherVersionsAndBrokenWalksAreRefused) {
  const catalog::CDBConvertParamsRec params = Params();
  // Takes a catalog that is otherwise in order and replaces only its folder rows, so a refusal can
  // come only from them.
  auto withFolders = [](std::vector<std::vector<std::string>> rows) {
    std::map<std::string, OldTable> old = OldCatalog(0);
    old["Folder"].rows = std::move(rows);
    return old;
  };
  // The last two columns are where a folder's walk starts and ends. Level 1 runs from 2 to 99999
  // and level 2 from 3 to 99998, each strictly inside the one before, so the numbers are in order
  // and only the depth exceeds kMaxNestedDepth.
  std::vector<std::vector<std::string>> deep{{"100", "\\", "7", "0", "F", "1", "100000"}};
  for (int level = 1; level <= maintenance::convert::kMaxNestedDepth + 5; ++level)
    deep.push_back({std::to_string(100 + level), "d", "7", "0", "F", std::to_string(1 + level),
                    std::to_string(100000 - level)});
  // In the overlapping case, 2 to 6 and 4 to 8 share a stretch but neither encloses the other, so
  // no parent can be told from them.
  const struct {
    const char* what;
    std::map<std::string, OldTable> old;
    int code;
  } cases[] = {
      {"newer generation", OldCatalog(1), catalog::kDbNewerVersion},
      {"older generation", OldCatalog(-1), catalog::kDbOlderVersion},
      {"walks that overlap",
       withFolders({{"100", "\\", "7", "0", "F", "1", "10"},
                    {"101", "A", "7", "0", "F", "2", "6"},
                    {"102", "B", "7", "0", "F", "4", "8"}}),
       catalog::kDbDamaged},
      {"a walk that ends before it starts",
       withFolders(
           {{"100", "\\", "7", "0", "F", "1", "10"}, {"101", "A", "7", "0", "F", "6", "3"}}),
       catalog::kDbDamaged},
      {"two rows at one place",
       withFolders({{"100", "\\", "7", "0", "F", "1", "10"},
                    {"101", "A", "7", "0", "F", "2", "5"},
                    {"102", "B", "7", "0", "F", "2", "5"}}),
       catalog::kDbDamaged},
      {"nested past any real tree", withFolders(deep), catalog::kDbDamaged},
  };
  int n = 0;
  // Each case has its own source folder, but all aim at the same catalog, so a root left by one
  // would also show in the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / ("old" + std::to_string(n++));
    WriteOldCatalog(folder, c.old);
    EXPECT_EQ(Upgrade(folder, params), c.code);
    EXPECT_TRUE(Roots().empty()) << "nothing added";
  }
  // A missing table is one the upgrade cannot open.
  const fs::path partial = dir_ / "partial";
  std::map<std::string, OldTable> old = OldCatalog(0);
  old.erase("Category");
  WriteOldCatalog(partial, old);
  EXPECT_EQ(Upgrade(partial, params), catalog::kDbNoTable);
  EXPECT_TRUE(Roots().empty());
}

// The previous version's store with its extended database: the store's files become assets,
// then the categories of the composite keys come across below one new category, with the
// files' memberships and dates.
TEST_F(SchemaUpgraderTest, PreviousVersionCategoriesMembershipsAndDates) {
  SampleTree s = MakeSampleTree();
  const fs::path store = dir_ / "five" / "ImageDB.ddf";
  fs::create_directories(store.parent_path());
  WriteStore(store, s.tree,
             {{s.volumeC, FileList(0, {})},
              {s.photos, FileList(0, {FileEntry(Named("a.jpg")), FileEntry(Named("b.jpg")),
                                      FileEntry(Named("c.jpg"))})}});
  const fs::path extended = store.parent_path() / "ExtendedDB";
  const auto chars = [](const char* name, int width) { return Chars(name, width); };
  // The composite key is four category numbers of nine digits each, from the top down. The first
  // reads 5, then 6, so Beach lies below Trips; the second holds just the 5, so Trips is at the
  // top.
  const std::string child = "000000005000000006000000000000000000";
  const std::string top = "000000005000000000000000000000000000";
  // The tables are linked by number: path 1 with a.jpg is file 11, which CATFILE puts in
  // categories 6 and 5. Path 2 and its x.jpg have no counterpart in the store, so their rows lead
  // to no asset.
  WriteOldCatalog(
      extended,
      {{"PATHID.DBP",
        {{chars("PPATHNAME", 200), chars("PPATHID", 9)},
         {{"C:\\Photos\\", "000000001"}, {"D:\\Gone\\", "000000002"}}}},
       {"FILEID.DBD",
        {{chars("FPATHID", 9), chars("FFILENAME", 100), chars("FFILEID", 9)},
         {{"000000001", "a.jpg", "000000011"},
          {"000000001", "b.jpg", "000000012"},
          {"000000002", "x.jpg", "000000013"},
          {"000000001", "c.jpg", "000000014"}}}},
       {"CATID.DB1",
        {{chars("CCATNAME", 40), chars("CCATID", 9)},
         {{"Trips", "000000005"}, {"Beach", "000000006"}}}},
       {"CATPATH.DB2",
        {{chars("CCATCOMP", 36), chars("CCATPID", 9)}, {{child, "000000006"}, {top, "000000005"}}}},
       {"CATFILE.DB3",
        {{chars("C1T", 9), chars("C2T", 9), chars("CFILEID", 9)},
         {{"000000006", "", "000000011"},
          {"000000005", "", "000000011"},
          {"000000005", "", "000000012"}}}},
       {"TIMELINE.DBT",
        {{chars("DDATE", 20), chars("DSFLD", 1), chars("DFILEID", 9)},
         {{"2004010213:14:15", "1", "000000011"}, {"1999010100:00:00", "0", "000000012"}}}}});
  {
    // The memberships are found through their tag on the file number.
    xbase::Context ctx;
    xbase::Table* t = ctx.Open((extended / "CATFILE.DB3").string());
    ASSERT_NE(t, nullptr);
    // The tag is added while the table still has its .dbf ending; the index file this makes,
    // CATFILE.DB3.cdx, is renamed after the tables below.
    ASSERT_EQ(t->AddTags({{"CCATTAGFC", "CFILEID", "", false, false}}), 0);
    ctx.Close(t);
  }
  // The tables under their own names, as the older version named them; the index beside
  // its table under the table's name without its extension.
  for (const char* name :
       {"PATHID.DBP", "FILEID.DBD", "CATID.DB1", "CATPATH.DB2", "CATFILE.DB3", "TIMELINE.DBT"})
    fs::rename(extended / (std::string(name) + ".dbf"), extended / name);
  fs::rename(extended / "CATFILE.DB3.cdx", extended / "CATFILE.cdx");

  catalog::CDBConvertParamsRec params = Params();
  catalog::CLocalDatabase db(catalogFolder);
  // The categories need a place to go: the new root's ID goes into place 17 of the params, and
  // otherTop receives its top category, where the test looks for them.
  catalog::CDBCategoryRootRec other;
  other.name = "Other";
  std::int64_t otherTop = 0;
  ASSERT_EQ(db.GetProtocols()->AddCategoryRoot(&db, &other, &otherTop, 1), catalog::kClientOk);
  params.fieldIds[17] = other.id;
  std::string* lines = nullptr;
  std::int32_t count = 0;
  ASSERT_EQ(db.GetProtocols()->ConvertDatabaseEx(&db, 2, store.c_str(), extended.c_str(), &params,
                                                 &lines, &count),
            catalog::kClientOk);
  delete[] lines;

  foundation::CollectionClass<catalog::CDBCategoryRec> tree;
  ASSERT_EQ(db.GetProtocols()->GetCategoryTree(&db, 0, otherTop, 0, &tree), catalog::kClientOk);
  std::map<std::string, catalog::CDBCategoryRec> byName;
  for (auto* c = tree.GetFirst(); c; c = tree.GetNext()) byName[c->name] = *c;
  // Checked before the names are used, as operator[] would add an empty record for a missing one
  // and compare its zeros.
  ASSERT_TRUE(byName.count("Picora 5.x") && byName.count("Trips") && byName.count("Beach"));
  EXPECT_EQ(byName["Picora 5.x"].parentId, otherTop);
  EXPECT_EQ(byName["Trips"].parentId, byName["Picora 5.x"].id);
  EXPECT_EQ(byName["Beach"].parentId, byName["Trips"].id)
      << "a child listed before its parent still lands below it";

  std::int64_t volume = 0;
  for (const auto& r : Roots())
    if (r.name == "C:") volume = r.id;
  std::map<std::string, catalog::CDBAssetRec> assets;
  for (const auto& a : AssetsIn({FolderIds(volume)["\\Photos"]}, 0)) assets[a.name] = a;
  ASSERT_EQ(assets.size(), 3u);
  // The stored text 2004010213:14:15 is the date and the time run together without a gap.
  EXPECT_EQ(assets["a.jpg"].exifDate.Format(), "20040102 13:14:15.000");
  EXPECT_TRUE(assets["b.jpg"].exifDate.IsEmpty()) << "only the date marked 1 is taken";
  // Asks about all three files at once and returns one flag for each, in the order a, b, c.
  auto inCategory = [&](const char* name) {
    catalog::CDBIDVector members, in;
    for (const char* file : {"a.jpg", "b.jpg", "c.jpg"}) members.Add(assets[file].id);
    in.Add(byName[name].id);
    std::int32_t flags[3] = {-1, -1, -1};
    EXPECT_EQ(catalog::DBAreAssetsInCategories(&db, &members, flags, &in, 0), catalog::kClientOk);
    return std::vector<std::int32_t>(flags, flags + 3);
  };
  EXPECT_EQ(inCategory("Beach"), (std::vector<std::int32_t>{1, 0, 0}));
  // Files 11 and 12 are listed under category 5, so a.jpg and b.jpg are in Trips, while c.jpg has
  // no membership row and stays out.
  EXPECT_EQ(inCategory("Trips"), (std::vector<std::int32_t>{1, 1, 0}));
}

}  // namespace upgrade_test

}  // namespace
