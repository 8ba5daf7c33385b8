// The catalog's file types brought in line with the installed plug-ins: the bundled codec
// and archive files, a stand-in for the media decoder (known by its file name alone) and a
// test archive plug-in, over a real catalog made by the catalog client. Generic types of
// single extensions are taken over or superseded, and a second run changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <tuple>

#include "../catalog/client/request_fixture.h"
#include "../catalog/service_fixture.h"
#include "browse/metadata_manager.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/storage/tables/field_set_defn_tables.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/type_tables.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/file_type_registry.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace {

using namespace catalog;

constexpr const char* kJpegName = "JPEG File Interchange Format";
constexpr const char* kJpegExtensions = "jpg,jpeg,jpe,jfif";

// The plug-ins the window would find: the bundled files beside the program, the media
// decoder's stand-in and a test archive plug-in.
struct SyncPlugIns : test::RequestTest {
  static void SetUpTestSuite() {
    static plugins::MemorySettingsStore store;
    manager = new plugins::PlugInManager(&store);
    plugins::InitRecord record;
    record.applicationFolder = picora::test::ExecutableDir().string();
    record.quiet = true;
    manager->Initialize(record);
    manager->RegisterPlugIns(-1);
    const std::string dir = PICORA_MODEL_TEST_PLUGINS;
    ASSERT_TRUE(manager->RegisterPlugInFile(plugins::kDecoder, dir + "/model/DO_Vuzir.azu"));
    ASSERT_TRUE(manager->RegisterPlugInFile(plugins::kArchive, dir + "/am_fake.apl"));
  }
  static void TearDownTestSuite() {
    delete manager;
    manager = nullptr;
  }
  static inline plugins::PlugInManager* manager = nullptr;
};

struct FileTypeSync : SyncPlugIns {
  void SetUp() override {
    SyncPlugIns::SetUp();
    folder = test::NewCatalog("filetypes");
  }
  void TearDown() override {
    metadata.reset();
    session.reset();
    SyncPlugIns::TearDown();
  }
  // The window's manager made and joined as the hub makes it: its Init runs the sync.
  void OpenWindow() {
    session = std::make_unique<CDatabaseSession>(nullptr, nullptr, folder, nullptr, false);
    metadata = std::make_unique<CMetadataManager>(nullptr, session->GetHandle());
    CMetadataManager* raw = metadata.get();
    CDatabaseSession* s = session.get();
    metadata->SetFileTypeSync([s, raw] { s->SyncFileTypes(*raw, manager); });
    metadata->Init();
  }
  CLocalDatabase* Db() const { return session->GetHandle(); }
  std::vector<CDBFileTypeRec> Types() const {
    CDBFileTypeRec* rows = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(DBGetFileTypeList(Db(), "", &rows, &count), kClientOk);
    std::unique_ptr<CDBFileTypeRec[]> owned(rows);
    return rows ? std::vector<CDBFileTypeRec>(rows, rows + count) : std::vector<CDBFileTypeRec>{};
  }
  CDBFileTypeRec Type(const std::string& name) const {
    for (const CDBFileTypeRec& row : Types())
      if (row.name == name) return row;
    ADD_FAILURE() << "no file type " << name;
    return {};
  }
  std::vector<std::int64_t> FieldSets(std::int64_t fileTypeId) const {
    std::vector<std::int64_t> sets;
    session->GetFieldSetDefnListForFileType(fileTypeId, sets);
    return sets;
  }
  std::vector<std::int64_t> Groups(std::initializer_list<int> groups) const {
    std::vector<std::int64_t> ids;
    for (int group : groups) {
      std::int64_t id = 0;
      EXPECT_TRUE(metadata->GetGroupId(group, id));
      ids.push_back(id);
    }
    return ids;
  }
  std::vector<CDBAssetTypeRec> AssetTypes() const {
    std::vector<CDBAssetTypeRec> rows;
    EXPECT_TRUE(session->GetAssetTypeList(rows));
    return rows;
  }
  // The asset types a file type is linked to, by name.
  std::vector<std::string> AssetTypesOf(std::int64_t fileTypeId) const {
    test::ServiceCatalog direct(folder);
    auto* joins = direct.Table<CDBJoinAssetTypeFileTypeTable>(TableSlot::kJoinAssetTypeFileType);
    std::vector<std::string> names;
    for (const CDBAssetTypeRec& row : AssetTypes()) {
      bool linked = false;
      EXPECT_EQ(joins->Exists(fileTypeId, row.id, linked), kDbOk);
      if (linked) names.push_back(row.name);
    }
    return names;
  }
  std::vector<CDBLookupListItemRec> ImageTypes() const {
    std::int64_t list = 0;
    EXPECT_TRUE(metadata->GetLookupListId(0, 28, list));
    std::vector<CDBLookupListItemRec> items;
    EXPECT_TRUE(session->GetLookupListItemArray(list, items));
    return items;
  }

  std::string folder;
  std::unique_ptr<CDatabaseSession> session;
  std::unique_ptr<CMetadataManager> metadata;
};

TEST_F(FileTypeSync, EveryFormatBecomesATypeWithTheFieldSetsAndAssetTypeOfItsKind) {
  OpenWindow();
  const std::vector<std::int64_t> exif =
      Groups({1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
  const struct {
    const char* name;
    const char* extensions;
    std::vector<std::int64_t> sets;
    const char* assetType;
  } cases[] = {
      {kJpegName, kJpegExtensions, exif, "Image"},
      // Formats an encoder writes metadata into carry the EXIF groups as well.
      {"Portable Network Graphics", "png", exif, "Image"},
      {"WebP Image", "webp", exif, "Image"},
      {"Tagged Image File Format", "tif,tiff", exif, "Image"},
      {"Device Independent Bitmap", "bmp,dib,rle", Groups({1, 2, 3}), "Image"},
      {"Graphics Interchange Format", "gif", Groups({1, 2, 3}), "Image"},
      {"Test pictures", "tst,test", Groups({1, 2, 5, 3}), "Media"},  // the media decoder's
      {"ZIP archive", "zip", Groups({1, 2}), "Archive"},
      {"Tape archive", "tar,tgz,tbz,tbz2,txz", Groups({1, 2}), "Archive"},
      {"Fake archive", "fake", Groups({1, 2}), "Archive"},
  };
  for (const auto& c : cases) {
    const CDBFileTypeRec row = Type(c.name);
    EXPECT_EQ(row.extensions, c.extensions) << c.name;
    EXPECT_EQ(FieldSets(row.id), c.sets) << c.name;
    EXPECT_EQ(AssetTypesOf(row.id), std::vector<std::string>{c.assetType}) << c.name;
  }
  // The asset types are there once each, and the session knows their ids.
  std::map<std::string, int> assetTypes;
  for (const CDBAssetTypeRec& row : AssetTypes()) ++assetTypes[row.name];
  for (const char* name : {"Image", "Media", "Archive"}) EXPECT_EQ(assetTypes[name], 1) << name;
  EXPECT_GT(session->GetImageAssetTypeId(), 0);
  EXPECT_GT(session->GetMediaAssetTypeId(), 0);
  EXPECT_GT(session->GetArchiveAssetTypeId(), 0);
  // Every decoder format has its image-type item, keyed by the format id in decimal; the
  // manager has them cached after its Init.
  for (const char* key : {"JPG", "PNG", "WEBP", "MVID"}) {
    CDBLookupListItemRec item;
    EXPECT_TRUE(metadata->FindImageTypeItem(FormatKey(key), item)) << key;
  }
  // Folders and files without extension carry the base sets.
  const std::vector<std::int64_t> base = Groups({1, 2});
  for (std::int64_t id : {1, 2}) {
    const std::vector<std::int64_t> sets = FieldSets(id);
    for (std::int64_t set : base)
      EXPECT_NE(std::find(sets.begin(), sets.end(), set), sets.end()) << id;
  }
}

TEST_F(FileTypeSync, GenericTypesAreTakenOverAndTheirAssetsMoved) {
  std::int64_t jpgType = 0, jpegType = 0, psType = 0, jpgAsset = 0, jpegAsset = 0;
  {
    test::ServiceCatalog direct(folder);
    auto* types = direct.Table<CDBFileTypeTable>(TableSlot::kFileType);
    auto add = [&](const char* name, const char* extensions) {
      CDBFileTypeRec rec;
      rec.name = name;
      rec.extensions = extensions;
      EXPECT_EQ(types->AddRecord(rec), kDbOk);
      return rec.id;
    };
    jpgType = add("JPG Files", "JPG");
    jpegType = add("JPEG Files", "JPEG");
    psType = add("PS Files", "PS");
    CDBAssetTypeRec lower;
    lower.name = "image";
    lower.description = "made by hand";
    EXPECT_EQ(direct.Table<CDBAssetTypeTable>(TableSlot::kAssetType)->AddRecord(lower), kDbOk);
    const std::int64_t photos = direct.Folder(direct.Root(), "photos");
    auto asset = [&](const char* name, std::int64_t type) {
      CDBAssetRec rec;
      rec.folderId = photos;
      rec.fileTypeId = type;
      rec.name = name;
      EXPECT_EQ(direct.Assets()->AddAsset(&rec), kDbOk);
      return rec.id;
    };
    jpgAsset = asset("a.jpg", jpgType);
    jpegAsset = asset("b.jpeg", jpegType);
  }
  OpenWindow();

  // One generic type became the format's; the other one is gone, its asset moved.
  const CDBFileTypeRec jpeg = Type(kJpegName);
  EXPECT_TRUE(jpeg.id == jpgType || jpeg.id == jpegType) << jpeg.id;
  EXPECT_EQ(jpeg.extensions, kJpegExtensions);
  const std::int64_t gone = jpeg.id == jpgType ? jpegType : jpgType;
  bool goneLeft = false, psFilesLeft = false;
  for (const CDBFileTypeRec& row : Types()) {
    goneLeft |= row.id == gone;
    psFilesLeft |= row.id == psType && row.name == "PS Files";
  }
  EXPECT_FALSE(goneLeft);
  EXPECT_TRUE(psFilesLeft);  // no format names PS as a whole entry
  // The taken-over type got the EXIF sets it lacked, each once.
  std::vector<std::int64_t> sets = FieldSets(jpeg.id);
  std::sort(sets.begin(), sets.end());
  EXPECT_EQ(std::adjacent_find(sets.begin(), sets.end()), sets.end());
  EXPECT_EQ(sets.size(), 16u);

  CDBLookupListItemRec jpegItem;
  ASSERT_TRUE(metadata->FindImageTypeItem(FormatKey("JPG"), jpegItem));
  for (std::int64_t id : {jpgAsset, jpegAsset}) {
    CDBAssetRec rec;
    rec.id = id;
    RecordPtrVector<CDBAssetRec> records;
    records.Add(&rec);
    std::uint32_t mask = kAssetMaskFileTypeId | kAssetMaskImageType;
    ASSERT_TRUE(session->GetAssetInfo(records, mask, {}));
    EXPECT_EQ(rec.fileTypeId, jpeg.id) << id;
    EXPECT_EQ(rec.imageType, jpegItem.id) << id;
  }
  // The hand-made "image" counts as the Image asset type.
  int images = 0;
  for (const CDBAssetTypeRec& row : AssetTypes())
    images += platform::EqualsNoCase(row.name, "image");
  EXPECT_EQ(images, 1);
  EXPECT_EQ(AssetTypesOf(jpeg.id), std::vector<std::string>{"image"});
}

TEST_F(FileTypeSync, ASecondSyncChangesNoRow) {
  OpenWindow();
  auto snapshot = [&] {
    std::vector<std::tuple<std::int64_t, std::string, std::string, std::uint64_t,
                           std::vector<std::int64_t>>>
        rows;
    for (const CDBFileTypeRec& row : Types())
      rows.emplace_back(row.id, row.name, row.extensions, row.ts.Value(), FieldSets(row.id));
    return rows;
  };
  const auto types = snapshot();
  const std::size_t assetTypes = AssetTypes().size();
  const std::size_t imageTypes = ImageTypes().size();
  OpenWindow();
  EXPECT_EQ(snapshot(), types);
  EXPECT_EQ(AssetTypes().size(), assetTypes);
  EXPECT_EQ(ImageTypes().size(), imageTypes);
}

TEST_F(FileTypeSync, ATypeMadeWithoutTheMetadataGroupsLearnsThemOnce) {
  OpenWindow();
  const std::vector<std::int64_t> exif =
      Groups({1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
  const std::vector<std::int64_t> image = Groups({1, 2, 3});
  const std::int64_t png = Type("Portable Network Graphics").id;
  const std::int64_t bmp = Type("Device Independent Bitmap").id;
  // As an earlier catalog had it: PNG with the plain image groups only.
  ASSERT_EQ(DBRemoveAllFieldSetDefnForFileType(Db(), png), kClientOk);
  for (std::int64_t set : image) {
    std::int64_t join = 0;
    ASSERT_EQ(DBAddFieldSetDefnToFileType(Db(), set, png, &join), kClientOk);
  }
  OpenWindow();
  std::vector<std::int64_t> sets = FieldSets(png);
  std::sort(sets.begin(), sets.end());
  std::vector<std::int64_t> expected = exif;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sets, expected);  // each once
  EXPECT_EQ(FieldSets(bmp), image);
  OpenWindow();
  EXPECT_EQ(FieldSets(png).size(), exif.size());
}

TEST_F(FileTypeSync, ADisabledPlugInRegistersNothing) {
  plugins::PlugInTable archives;
  manager->GetArchivePlugIns(archives);
  plugins::PlugIn* fake = nullptr;
  for (plugins::PlugIn* p : archives)
    if (p->FileName() == "am_fake.apl") fake = p;
  ASSERT_NE(fake, nullptr);
  fake->flags &= std::uint16_t(~plugins::PlugIn::kEnabled);
  OpenWindow();
  fake->flags |= plugins::PlugIn::kEnabled;
  for (const CDBFileTypeRec& row : Types()) EXPECT_NE(row.name, "Fake archive");
}

// A table of the registration answers over the catalog's own rows: generic rows are taken
// over only by a format that lists their extension as a whole entry.
TEST_F(FileTypeSync, RegisterFileTypeMatchesWholeEntries) {
  OpenWindow();
  auto add = [&](const std::string& name, const std::string& extensions) {
    CDBFileTypeRec rec;
    rec.name = name;
    rec.extensions = extensions;
    EXPECT_EQ(DBAddFileType(Db(), &rec), kClientOk);
    return rec.id;
  };
  const std::int64_t ps = add("PS Files", "PS");
  const std::int64_t jpe = add("JPE Files", "JPE");
  const std::int64_t tif = add("TIF Files", "TIF");
  const std::int64_t tiff = add("tiff Files", "tiff");
  const std::int64_t odd = add("Odd", "ODD");  // not named as a generic type
  const struct {
    const char* name;
    const char* extensions;
    int answer;
    std::vector<std::int64_t> takenOver;
  } cases[] = {
      {"Encapsulated", "EPS,PSD", CDatabaseSession::kNewFileType, {}},
      {"Joint", "JPEG", CDatabaseSession::kNewFileType, {}},
      {"zip archive", "zip", CDatabaseSession::kFileTypeExists, {}},  // name without case
      {"Odd Format", "odd", CDatabaseSession::kNewFileType, {}},
      {"Tagged", "Tif,TIFF", CDatabaseSession::kFileTypeTakenOver, {tif, tiff}},
      {"Tagged", "tif", CDatabaseSession::kFileTypeExists, {}},  // renamed just now
      {"PostScript", "ps,eps", CDatabaseSession::kFileTypeTakenOver, {ps}},
      {"Joint Photographic", "jpeg,jpe", CDatabaseSession::kFileTypeTakenOver, {jpe}},
  };
  CDatabaseSession::FileTypeRegistration state;
  for (const auto& c : cases) {
    EXPECT_EQ(session->RegisterFileType(c.name, c.extensions, state), c.answer) << c.name;
    EXPECT_EQ(state.takenOver, c.takenOver) << c.name;
  }
  EXPECT_EQ(state.superseded, std::vector<std::int64_t>{tiff});
  bool oddKept = false;
  for (const CDBFileTypeRec& row : Types()) {
    if (row.id == tif) {
      EXPECT_EQ(row.name, "Tagged");
      EXPECT_EQ(row.extensions, "Tif,TIFF");
    }
    oddKept |= row.id == odd && row.name == "Odd";
  }
  EXPECT_TRUE(oddKept);
}

// A new catalog's image-type list filled from the decoders, the media decoder's formats last.
TEST_F(FileTypeSync, RegisterDecoderFormatsFillsAListWithTheMediaFormatsLast) {
  std::int64_t list = 0;
  {
    test::ServiceCatalog direct(folder);
    ASSERT_EQ(
        direct.Table<CDBLookupListTable>(TableSlot::kLookupList)->AddNamedList("Formats", list),
        kDbOk);
  }
  ASSERT_TRUE(CDatabaseSession::RegisterDecoderFormats(list, folder, manager));
  session = std::make_unique<CDatabaseSession>(nullptr, nullptr, folder, nullptr, false);
  std::vector<CDBLookupListItemRec> items;
  ASSERT_TRUE(session->GetLookupListItemArray(list, items));
  ASSERT_GE(items.size(), 7u);
  EXPECT_EQ(items.back().key, std::to_string(FormatKey("MVID")));
  EXPECT_EQ(items.back().value, "Test pictures");
  std::map<std::string, std::string> byKey;
  for (const auto& item : items) byKey[item.key] = item.value;
  EXPECT_EQ(byKey[std::to_string(FormatKey("JPG"))], kJpegName);
  EXPECT_EQ(byKey.count(std::to_string(FormatKey("ZIP"))), 0u) << "archives are no decoders";
  EXPECT_FALSE(CDatabaseSession::RegisterDecoderFormats(0, folder, manager));
}

// The entries the application fills: a window's hub over the catalog gets a manager joined
// with it (its file types synchronised with the process's plug-ins) and a registry.
TEST_F(FileTypeSync, AHubMadeWithTheInstalledEntriesGetsAJoinedManagerAndARegistry) {
  const DataManagerServiceTable saved = DataManagerServices();
  DataManagerHost* savedHost = DataManagerHostSlot();
  DataManagerHostSlot() = nullptr;
  FileTypeRegistry::InstallServices();
  InstallMetadataService();
  plugins::Image::SetPlugInManager(manager);
  {
    DataManager hub(folder);
    CMetadataManager* joined = MetadataManagerOf(&hub);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(MetadataManagerOf(&hub), joined);
    std::int64_t base = 0;
    ASSERT_TRUE(joined->GetGroupId(1, base));
    EXPECT_NE(base, 0);
    CDBLookupListItemRec media;
    EXPECT_TRUE(joined->FindImageTypeItem(FormatKey("MVID"), media));
    FileTypeTable* types = hub.GetFileTypeRegistry();
    ASSERT_NE(types, nullptr);
    const std::int64_t id = types->GetFileTypeId("XYZ");
    EXPECT_GT(id, 0);
    EXPECT_TRUE(types->HasFieldSet(id, base));
    EXPECT_EQ(types->GetFileTypeId("xyz"), id);
  }
  plugins::Image::SetPlugInManager(nullptr);
  DataManagerServices() = saved;
  DataManagerHostSlot() = savedHost;
}

TEST(FileTypeSyncParts, JoinExtensionListReadsUpToTheEmptyEntry) {
  const struct {
    std::string list;
    const char* joined;
  } cases[] = {
      {std::string("jpg\0jpeg\0\0", 10), "jpg,jpeg"},
      {std::string("\0png\0\0", 6), ""},  // an empty first entry: no extensions
      {std::string("tif\0\0gif\0\0", 10), "tif"},
      {std::string("raw", 3), "raw"},  // no terminator within the bytes given
      {std::string(), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CDatabaseSession::JoinExtensionList(c.list), c.joined);

  // Whatever bytes a plug-in hands over, the text stays within them and holds no NUL.
  std::mt19937 random(50);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(random() % 64, '\0');
    for (char& b : bytes) b = random() % 3 == 0 ? '\0' : char('a' + random() % 26);
    const std::string joined = CDatabaseSession::JoinExtensionList(bytes);
    EXPECT_LE(joined.size(), bytes.size());
    EXPECT_EQ(joined.find('\0'), std::string::npos);
  }

  const std::vector<CDBAssetTypeRec> rows = [] {
    std::vector<CDBAssetTypeRec> r(2);
    r[0].id = 7, r[0].name = "media";
    r[1].id = 9, r[1].name = "Image";
    return r;
  }();
  std::int64_t id = 0;
  EXPECT_TRUE(CDatabaseSession::FindAssetType(rows, "MEDIA", id));
  EXPECT_EQ(id, 7);
  EXPECT_TRUE(CDatabaseSession::FindAssetType(rows, "image", id));
  EXPECT_EQ(id, 9);
  EXPECT_FALSE(CDatabaseSession::FindAssetType(rows, "Archive", id));
}

}  // namespace
