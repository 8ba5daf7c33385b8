// The item record's client-field writer over a real catalog reached through the client:
// keywords typed as text join the keyword list before the record stores their ids, the
// columns the item carries itself follow their write modes, and fields without a place are
// refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "browse/metadata_import.h"
#include "foundation/util/format_helpers.h"
#include "item_fixture.h"
#include "model/image_metadata_io.h"
#include "model/item_sort.h"
#include "model/metadata_value.h"
#include "plugins/image/image.h"

namespace {

namespace fs = std::filesystem;
using catalog::CDBAssetRec;
using catalog::CDBLookupListItemRec;
using model_test::Hub;

struct ItemFields : model_test::PlugInSuite {
  void SetUp() override {
    root = picora::test::MakeTempDir("itemfields");
    model_test::WritePicture(root / "a.jpg", 32, 24);
    model_test::WritePicture(root / "b.png", 20, 10);
    store = std::make_unique<model_test::ClientCatalog>(root.string());
    store->Bind(hub);
  }
  void TearDown() override { store.reset(); }

  DirEntryRefCountPtr Item(const std::string& name) { return hub.GetItem((root / name).string()); }
  DirEntryRefCountPtr Catalogued(const std::string& name) {
    DirEntryRefCountPtr item = Item(name);
    EXPECT_TRUE(item->ReadFileData());
    EXPECT_NE(item->GetAssetId(2), 0);
    return item;
  }
  CMetadataManager& Manager() { return *store->imageTypes; }
  // The asset as the catalog holds it now, with the ID-list values of `listFieldIds`.
  CDBAssetRec Stored(std::int64_t assetId, std::uint32_t mask,
                     const std::vector<std::int64_t>& listFieldIds = {}) {
    CDBAssetRec rec;
    rec.id = assetId;
    // The reader fills the values the record brings, each of its field's kind.
    rec.fieldValues = std::make_unique<catalog::FieldValueSet>();
    for (std::int64_t id : listFieldIds)
      rec.fieldValues->Add(std::make_unique<catalog::FieldValueIDList>(id));
    const std::vector<std::int64_t>& fieldIds = listFieldIds;
    catalog::RecordPtrVector<CDBAssetRec> records;
    records.Add(&rec);
    EXPECT_TRUE(store->session->GetAssetInfo(records, mask, fieldIds));
    return rec;
  }

  fs::path root;
  Hub hub;
  std::unique_ptr<model_test::ClientCatalog> store;
};

TEST_F(ItemFields, AKeywordTypedAsTextReachesTheCatalogUnderItsText) {
  DirEntryRefCountPtr item = Catalogued("a.jpg");
  const MetadataField* keywords = Manager().GetField(2, 22);
  ASSERT_NE(keywords, nullptr);
  ASSERT_NE(keywords->fieldSetFieldId, 0);
  std::int64_t harbour = 0;
  ASSERT_TRUE(Manager().AddKeyword("Harbour", &harbour));

  // One keyword chosen from the list, one typed: the typed one has no id yet.
  MetadataValue typed;
  ASSERT_TRUE(typed.SetListFromText(keywords, "Lighthouse"));
  LookupListValue items;
  ASSERT_TRUE(typed.GetList(items));
  CDBLookupListItemRec chosen;
  chosen.id = harbour;
  chosen.lookupListId = keywords->lookupListId;
  chosen.key = chosen.value = "Harbour";
  items.insert(items.begin(), chosen);
  MetadataValue value;
  ASSERT_TRUE(value.SetList(keywords, items));
  ASSERT_TRUE(item->SetFieldValue(2, 22, value, 1));

  const CDBAssetRec rec = Stored(item->GetAssetId(0), 0, {keywords->fieldSetFieldId});
  ASSERT_TRUE(rec.fieldValues);
  auto* stored =
      dynamic_cast<catalog::FieldValueIDList*>(rec.fieldValues->Lookup(keywords->fieldSetFieldId));
  ASSERT_NE(stored, nullptr);
  const std::vector<std::int64_t> ids = stored->Ids().Ids();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0], harbour);
  EXPECT_NE(ids[1], 0);
  EXPECT_NE(ids[1], keywords->lookupListId) << "never the list's own id";
  CDBLookupListItemRec added;
  ASSERT_EQ(catalog::DBGetLookupListItemInfo(store->db.get(), ids[1], &added), catalog::kClientOk);
  EXPECT_EQ(added.value, "Lighthouse");
  EXPECT_EQ(added.lookupListId, keywords->lookupListId);
  std::vector<std::string> names;
  ASSERT_TRUE(Manager().GetKeywordList(names));
  EXPECT_EQ(std::count(names.begin(), names.end(), "Lighthouse"), 1);
}

TEST_F(ItemFields, ColumnsFollowTheirWriteModes) {
  DirEntryRefCountPtr item = Catalogued("a.jpg");
  const std::int64_t id = item->GetAssetId(0);
  CMetadataManager& m = Manager();
  // The catalog keeps dates to the millisecond.
  const FILETIME when = FILETIME::From(130604389499160000ull);
  const struct {
    int code;
    MetadataValue value;
    std::uint32_t column;
  } cases[] = {
      {19, MetadataValue(std::string("Quay at dusk"), m.GetField(2, 19)),
       catalog::kAssetMaskCaption},
      {17, MetadataValue(std::string("Mei"), m.GetField(2, 17)), catalog::kAssetMaskAuthor},
      {20, MetadataValue(std::string("tripod"), m.GetField(2, 20)), catalog::kAssetMaskNotes},
      {21, MetadataValue(std::int32_t(4), m.GetField(2, 21)), catalog::kAssetMaskRating},
      {18, MetadataValue(when, m.GetField(2, 18)), catalog::kAssetMaskZavDate},
      {29, MetadataValue(std::int32_t(1234), m.GetField(3, 29)), catalog::kAssetMaskWidth},
  };
  for (const auto& c : cases) EXPECT_TRUE(item->SetFieldValue(0, c.code, c.value, 1)) << c.code;
  std::uint32_t all = 0;
  for (const auto& c : cases) all |= c.column;
  const CDBAssetRec rec = Stored(id, all);
  EXPECT_EQ(rec.caption, "Quay at dusk");
  EXPECT_EQ(rec.author, "Mei");
  EXPECT_EQ(rec.notes, "tripod");
  EXPECT_EQ(rec.rating, 4);
  EXPECT_EQ(rec.zavDate.Value(), when.Value());
  EXPECT_EQ(rec.width, 1234);

  // Mode 2 changes the record in memory only.
  ASSERT_TRUE(
      item->SetFieldValue(0, 19, MetadataValue(std::string("draft"), m.GetField(2, 19)), 2));
  EXPECT_EQ(item->LockRecord()->caption, "draft");
  item->UnlockRecord();
  EXPECT_EQ(Stored(id, catalog::kAssetMaskCaption).caption, "Quay at dusk");

  // Names and texts worked out from other columns are not written, yet answer true.
  const std::string name = item->GetName();
  EXPECT_TRUE(item->SetFieldValue(0, 4, MetadataValue(std::string("x.jpg"), m.GetField(1, 4)), 1));
  EXPECT_EQ(item->GetName(), name);
  // An unset value clears the column.
  EXPECT_TRUE(item->SetFieldValue(0, 20, MetadataValue(), 1));
  EXPECT_EQ(Stored(id, catalog::kAssetMaskNotes).notes, "");
}

TEST_F(ItemFields, RatingAFileCataloguesItACaptionDoesNot) {
  DirEntryRefCountPtr png = Item("b.png");
  ASSERT_TRUE(png->ReadFileData());
  CMetadataManager& m = Manager();
  ASSERT_TRUE(png->SetFieldValue(0, 19, MetadataValue(std::string("kept"), m.GetField(2, 19)), 1));
  EXPECT_EQ(png->GetAssetId(1), 0);
  ASSERT_TRUE(png->SetFieldValue(0, 21, MetadataValue(std::int32_t(2), m.GetField(2, 21)), 1));
  const std::int64_t id = png->GetAssetId(1);
  ASSERT_NE(id, 0);
  EXPECT_EQ(Stored(id, catalog::kAssetMaskRating).rating, 2);
}

// What a plug-in reads and writes by name reaches the catalog's own columns and keyword list.
TEST_F(ItemFields, ThePlugInHostsFieldsAreTheCatalogs) {
  DirEntryRefCountPtr item = Catalogued("a.jpg");
  const std::int64_t id = item->GetAssetId(0);
  const FILETIME when = FILETIME::From(130604389499160000ull);
  EXPECT_TRUE(item->SetCaption(std::string("Quay")));
  EXPECT_TRUE(item->SetAuthor(std::string("Mei")));
  EXPECT_TRUE(item->SetNotes(std::string("tripod")));
  EXPECT_TRUE(item->SetRating(3));
  EXPECT_FALSE(item->SetRating(6));
  EXPECT_TRUE(item->SetDatabaseTime(when));
  EXPECT_TRUE(item->SetKeywords({"Sea", "Pier"}));
  const CDBAssetRec rec =
      Stored(id, catalog::kAssetMaskCaption | catalog::kAssetMaskAuthor | catalog::kAssetMaskNotes |
                     catalog::kAssetMaskRating | catalog::kAssetMaskZavDate);
  EXPECT_EQ(rec.caption, "Quay");
  EXPECT_EQ(rec.author, "Mei");
  EXPECT_EQ(rec.notes, "tripod");
  EXPECT_EQ(rec.rating, 3);
  EXPECT_EQ(rec.zavDate.Value(), when.Value());
  std::vector<std::string> names;
  ASSERT_TRUE(Manager().GetKeywordList(names));
  EXPECT_EQ(std::count(names.begin(), names.end(), "Pier"), 1) << "new keywords join the list";

  // A second look at the same file, through a fresh hub, reads what the catalog holds.
  Hub other;
  store->Bind(other);
  DirEntryRefCountPtr again = other.GetItem((root / "a.jpg").string());
  EXPECT_EQ(again->GetCaption(), "Quay");
  EXPECT_EQ(again->GetAuthor(), "Mei");
  EXPECT_EQ(again->GetNotes(), "tripod");
  EXPECT_EQ(again->GetRating(), 3);
  FILETIME read{};
  EXPECT_TRUE(again->GetDatabaseTime(read));
  EXPECT_EQ(read.Value(), when.Value());
  EXPECT_EQ(again->GetKeywords(), (std::vector<std::string>{"Sea", "Pier"}));

  // A file that is not catalogued keeps no text or keywords; a rating catalogues it.
  DirEntryRefCountPtr png = Item("b.png");
  ASSERT_TRUE(png->ReadFileData());
  EXPECT_FALSE(png->SetCaption(std::string("kept")));
  EXPECT_FALSE(png->SetKeywords({"Sea"}));
  EXPECT_FALSE(png->SetDatabaseTime(when));
  EXPECT_TRUE(png->GetKeywords().empty());
  EXPECT_TRUE(png->SetRating(2));
  EXPECT_NE(png->GetAssetId(1), 0);
}

TEST_F(ItemFields, TheImageTypeBecomesTheChosenItem) {
  DirEntryRefCountPtr item = Catalogued("a.jpg");
  CDBLookupListItemRec png;
  ASSERT_TRUE(Manager().FindImageTypeItem(FormatKey("PNG"), png));
  MetadataValue value;
  ASSERT_TRUE(value.SetList(Manager().GetField(3, 28), {png}));
  ASSERT_TRUE(item->SetFieldValue(3, 28, value, 2));
  EXPECT_EQ(item->LockRecord()->imageType, png.id);
  item->UnlockRecord();
}

TEST_F(ItemFields, FieldsWithoutAPlaceAreRefused) {
  DirEntryRefCountPtr item = Catalogued("a.jpg");
  const MetadataValue text(std::string("x"), Manager().GetField(2, 19));
  const struct {
    int group, code, mode;
  } cases[] = {{2, 236, 1}, {2, -1, 1}, {2, 19, 3}, {2, 19, -1}};
  for (const auto& c : cases)
    EXPECT_FALSE(item->SetFieldValue(c.group, c.code, text, c.mode)) << c.code << " " << c.mode;
}

// The text a field shows for the item, or "(none)" when it answers false.
std::string FieldText(const DirEntryRefCountPtr& item, int group, int code, int mode) {
  MetadataValue value;
  std::string text;
  if (!item->GetFieldValue(group, code, value, mode)) return "(none)";
  value.FormatExifValue(text);
  return text;
}

TEST_F(ItemFields, FieldsAnswerByCodeFormatAndMode) {
  DirEntryRefCountPtr jpeg = Catalogued("a.jpg"), png = Item("b.png");
  const struct {
    const char* what;
    DirEntryRefCountPtr item;
    int group, code, mode;
    std::string text;
  } cases[] = {
      {"a media field of a JPEG", jpeg, 5, 150, 0, "(none)"},
      {"the last media field of a JPEG", jpeg, 5, 165, 0, "(none)"},
      {"an EXIF field of a PNG", png, 1, 39, 0, "(none)"},
      {"a code without a field", png, 2, 500, 0, "(none)"},
      {"the width", jpeg, 3, 29, 0, "32"},
      {"the dimensions", jpeg, 3, 31, 0, "32x24x24b"},
      {"the pixel size", png, 3, 33, 0, "20x10"},
      {"the name without extension", png, 1, 5, 3, "b"},
      {"the file size text", png, 1, 9, 0,
       foundation::FormatNumber64(std::int64_t((fs::file_size(root / "b.png") + 1023) / 1024)) +
           " KB"},
      {"an unrated file's rating", png, 2, 21, 0, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FieldText(c.item, c.group, c.code, c.mode), c.text) << c.what;
}

// What the command plug-ins are given: integer fields from what the item holds.
TEST_F(ItemFields, IntegerFieldsAnswerFromTheHeldValues) {
  DirEntryRefCountPtr jpeg = Catalogued("a.jpg"), png = Item("b.png");
  jpeg->SetRating(4, 1);
  jpeg->SetCaption("Harbour", 1);
  ASSERT_TRUE(jpeg->ReadImageAttributes());
  ASSERT_TRUE(png->ReadFileData());
  catalog::CDBAssetRec* rec = png->LockRecord();
  rec->crc = -5;
  rec->columnMask |= catalog::kAssetMaskCrc;
  png->UnlockRecord();
  const struct {
    const char* what;
    DirEntryRefCountPtr item;
    int code;
    std::int32_t value;
  } cases[] = {
      {"a rating", jpeg, 21, 4},
      {"an unrated file", png, 21, 0},
      {"a size", png, 8, std::int32_t(fs::file_size(root / "b.png"))},
      {"a width", jpeg, 29, 32},
      {"a text field", jpeg, 19, 0},
      {"the CRC column", png, 3, -5},
      {"the CRC column not loaded", jpeg, 3, 0},
      {"a code without a field", png, 500, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.item->GetFieldInt(c.code), c.value) << c.what;
}

// The list sorted by a field of each kind the comparison knows, with the hub's field types.
TEST_F(ItemFields, ListsSortByTheValueOfAnyField) {
  for (const char* name : {"c.jpg", "d.jpg"}) model_test::WritePicture(root / name, 8, 8);
  const char* names[] = {"a.jpg", "b.png", "c.jpg", "d.jpg"};
  const int ratings[] = {3, 1, 4, 2};
  const char* captions[] = {"delta", "Alpha", "charlie", "Bravo"};
  const int hours[] = {30, 10, 40, 20};
  const auto day = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  CDirRefTable table;
  for (int i = 0; i < 4; ++i) {
    fs::last_write_time(root / names[i], day + std::chrono::hours(hours[i]));
    DirEntryRefCountPtr item = Catalogued(names[i]);
    item->SetRating(ratings[i], 1);
    item->SetCaption(captions[i], 1);
    table.push_back(item);
  }
  const struct {
    const char* kind;
    int group, code, type;
    std::vector<std::string> ascending;
  } cases[] = {
      {"number", 2, 21, kSortTypeInteger, {"b.png", "d.jpg", "a.jpg", "c.jpg"}},
      {"long text", 2, 19, 6, {"b.png", "d.jpg", "c.jpg", "a.jpg"}},
      {"date", 1, 10, kSortTypeDate, {"b.png", "d.jpg", "a.jpg", "c.jpg"}},
      {"text of a list", 3, 28, 8, {"a.jpg", "c.jpg", "d.jpg", "b.png"}},  // JPEG before PNG
  };
  for (const auto& c : cases) {
    for (bool descending : {false, true}) {
      SortItems(table, &hub, c.group, c.code, descending, false, false, false);
      EXPECT_EQ(LastItemSortParams().valueType, c.type) << c.kind;
      std::vector<std::string> shown;
      for (const auto& item : table) shown.push_back(item->GetName());
      std::vector<std::string> expected = c.ascending;
      if (descending) std::reverse(expected.begin(), expected.end());
      EXPECT_EQ(shown, expected) << c.kind << (descending ? " descending" : "");
    }
  }
}

// The view's sort runs on the browse thread while the window sorts and rates the same items
// on its own: each sort reads the items' field values under their locks and keeps what it
// records of its parameters to itself (run under the thread checker).
TEST_F(ItemFields, SortsOnTwoThreadsReadTheFieldsTheOtherChanges) {
  const char* names[] = {"a.jpg", "b.png", "c.jpg", "d.jpg"};
  for (const char* name : {"c.jpg", "d.jpg"}) model_test::WritePicture(root / name, 16, 16);
  CDirRefTable items;
  for (int i = 0; i < 4; ++i) {
    DirEntryRefCountPtr item = Catalogued(names[i]);
    item->SetRating(i + 1, 1);
    items.push_back(item);
  }
  std::atomic<bool> done{false};
  std::thread browse([&] {
    for (int round = 0; round < 200; ++round) {
      CDirRefTable copy = items;
      SortItems(copy, &hub, 2, 21, false, false, false, false);  // by rating
      ASSERT_EQ(copy.size(), 4u);
    }
    done = true;
  });
  for (int round = 0; !done; ++round) {
    items[std::size_t(round % 4)]->SetRating((round % 5) + 1, 0);
    CDirRefTable copy = items;
    SortItems(copy, &hub, 1, kSortFieldName, round % 2 != 0, false, false, false);
    EXPECT_EQ(copy.size(), 4u);
  }
  browse.join();
  // Settled ratings give the order they say.
  for (int i = 0; i < 4; ++i) items[std::size_t(i)]->SetRating(4 - i, 0);
  SortItems(items, &hub, 2, 21, false, false, false, false);
  std::vector<std::string> shown;
  for (const auto& item : items) shown.push_back(item->GetName());
  EXPECT_EQ(shown, (std::vector<std::string>{"d.jpg", "c.jpg", "b.png", "a.jpg"}));
  EXPECT_EQ(LastItemSortParams().field, 21);
}

TEST_F(ItemFields, ModeThreeTouchesNeitherTheCatalogNorTheFile) {
  // A hub whose catalog counts its calls, with the real catalog's field types.
  Hub counted;
  counted.metadata = &Manager();
  DirEntryRefCountPtr item = counted.GetItem((root / "a.jpg").string());
  const std::uint64_t opens = plugins::Image::OpensBegun();
  MetadataValue value;
  for (int code = 4; code <= 33; ++code) item->GetFieldValue(1, code, value, 3);
  for (int code : {39, 61, 150}) item->GetFieldValue(1, code, value, 3);
  EXPECT_EQ(counted.session.infoCalls, 0);
  EXPECT_EQ(counted.session.idCalls, 0);
  EXPECT_EQ(counted.session.writes, 0);
  EXPECT_EQ(plugins::Image::OpensBegun(), opens);
}

TEST_F(ItemFields, AScannedFileIsReadAgainOnlyInTheFileModes) {
  ASSERT_EQ(std::system(("exiftool -q -overwrite_original -Make=Kodak '" +
                         (root / "a.jpg").string() + "' >/dev/null 2>&1")
                            .c_str()),
            0);
  ImageMetadataReaderSlot() = [](plugins::Image* image, const DirEntryRefCountPtr& item, int group,
                                 int code, ItemMetadata* metadata) {
    return ReadImageMetadataIntoItem(image, item, group, code,
                                     dynamic_cast<CMetadataManager*>(metadata), 4, 2);
  };
  DirEntryRefCountPtr item = Catalogued("a.jpg");
  ASSERT_NE(Manager().GetField(1, 39)->fieldSetFieldId, 0);
  // The catalog knows the file was scanned with its metadata, and holds no make for it.
  item->MarkScanComplete();
  item->SetExifScanned(1);
  item->UpdateAssetRecord(false);
  const std::uint64_t opens = plugins::Image::OpensBegun();
  EXPECT_EQ(FieldText(item, 1, 39, 0), "(none)");
  EXPECT_EQ(plugins::Image::OpensBegun(), opens) << "a scanned file is not read again in mode 0";

  EXPECT_EQ(FieldText(item, 1, 39, 5), "Kodak");
  EXPECT_EQ(FieldText(item, 1, 39, 4), "Kodak");
  // Mode 4 wrote what it read: a window that never saw the file reads it from the catalog.
  Hub other;
  store->Bind(other);
  EXPECT_EQ(FieldText(other.GetItem((root / "a.jpg").string()), 1, 39, 1), "Kodak");
  ImageMetadataReaderSlot() = nullptr;
}

}  // namespace
