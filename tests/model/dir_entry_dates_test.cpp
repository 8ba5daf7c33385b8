// The item's dates, sizes and dimensions over real files made by ImageMagick, exiftool and
// sox, with the image types of a real catalog: the texts the lists show for them, the caches
// those texts keep, the date taken read from the file only when the mode allows, and file
// times that stay one instant whatever the time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "browse/metadata_import.h"
#include "foundation/util/format_helpers.h"
#include "item_fixture.h"
#include "model/image_metadata_io.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "plugins/image/image.h"
#include "resources/strings.h"

namespace {

namespace fs = std::filesystem;
using catalog::DBDateTime;

void Tool(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// The file time of a UTC wall-clock moment.
std::uint64_t FileTimeOf(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME st{};
  st.wYear = WORD(year), st.wMonth = WORD(month), st.wDay = WORD(day);
  st.wHour = WORD(hour), st.wMinute = WORD(minute), st.wSecond = WORD(second);
  FILETIME ft{};
  EXPECT_TRUE(platform::SystemTimeToFileTime(&st, &ft));
  return ft.Value();
}

// The item tests' hub over a real catalog's image types, with the decoders of the bundled
// plug-ins and of test videos, and the metadata reader the browse layer installs.
struct ItemDates : model_test::PlugInSuite {
  static void SetUpTestSuite() {
    PlugInSuite::SetUpTestSuite();
    manager->RegisterPlugInFile(plugins::kDecoder, PICORA_MODEL_VIDEO_DECODER);
  }
  void SetUp() override {
    root = picora::test::MakeTempDir("itemdates");
    store = std::make_unique<model_test::ClientCatalog>(root.string());
    store->Bind(hub);
    ImageMetadataReaderSlot() = [](plugins::Image* image, const DirEntryRefCountPtr& item,
                                   int group, int code, ItemMetadata* metadata) {
      return ReadImageMetadataIntoItem(image, item, group, code,
                                       dynamic_cast<CMetadataManager*>(metadata), 4, 2);
    };
  }
  void TearDown() override {
    ImageMetadataReaderSlot() = nullptr;
    store.reset();
  }
  DirEntryRefCountPtr Item(const std::string& name) { return hub.GetItem((root / name).string()); }

  fs::path root;
  model_test::Hub hub;
  std::unique_ptr<model_test::ClientCatalog> store;
};

TEST_F(ItemDates, SizesAndDimensionsShowAsTheirTexts) {
  picora::test::WriteFile(root / "s1500.bin", std::string(1500, 'x'));
  picora::test::WriteFile(root / "s0.bin", "");
  picora::test::WriteFile(root / "s1024.bin", std::string(1024, 'x'));
  Tool("convert -size 640x480 gradient:red-blue -colors 200 PNG8:" + Quoted(root / "p8.png"));
  Tool("convert -size 640x480 gradient:red-blue -quality 90 " + Quoted(root / "t24.jpg"));
  Tool("convert -size 640x480 xc:red xc:green xc:blue -type TrueColor -depth 8 " +
       Quoted(root / "three.tif"));
  Tool("convert -size 100x100 xc:orange -depth 8 PNG24:" + Quoted(root / "square.png"));
  Tool("sox -n -r 8000 -c 1 " + Quoted(root / "tone.wav") + " synth 0.2 sine 440");
  // A test video: its decoder reads a 64 x 48 grey first frame.
  picora::test::WriteFile(root / "clip.vid", std::string("VID1") + char(64) + char(48));

  const std::string portrait = resources::LoadString(1403), landscape = resources::LoadString(1401);
  auto kb = [](std::int64_t n) { return foundation::FormatNumber64(n) + " KB"; };
  struct Case {
    std::string name, sizeText;
    bool picture;  // has a width and the texts made from it
    std::string dimensions, orientation, uncompressed;
  };
  const Case cases[] = {
      {"s1500.bin", "2 KB", false, "", "", ""},
      {"s0.bin", "0 KB", false, "", "", ""},
      {"s1024.bin", "1 KB", false, "", "", ""},
      {"p8.png", "", true, "640x480x256", landscape, kb(300)},
      {"t24.jpg", "", true, "640x480x24b", landscape, kb(900)},
      {"three.tif", "", true, "3@640x480x24b", landscape, kb(2700)},
      {"square.png", "", true, "100x100x24b", portrait, kb(30)},
      {"tone.wav", "", false, "", "", ""},
      {"clip.vid", "", true, "64x48x256", landscape, kb(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirEntryRefCountPtr item = Item(c.name);
    std::string text;
    double size = -1;
    ASSERT_TRUE(item->GetFileSize(size, 0));
    EXPECT_EQ(size, double(fs::file_size(root / c.name)));
    ASSERT_TRUE(item->GetFileSizeText(text, 0));
    if (!c.sizeText.empty()) {
      EXPECT_EQ(text, c.sizeText);
    }
    std::int32_t width = -1;
    EXPECT_EQ(item->GetWidth(width, 0), c.picture);
    EXPECT_EQ(item->GetDimensionsText(text, 0), c.picture);
    EXPECT_EQ(text, c.dimensions);
    EXPECT_EQ(item->GetOrientationText(text, 0), c.picture);
    EXPECT_EQ(text, c.orientation);
    EXPECT_EQ(item->GetUncompressedSizeText(text, 0), c.picture);
    EXPECT_EQ(text, c.uncompressed);
  }
}

TEST_F(ItemDates, OnlyASetterWithAnotherValueEmptiesTheTexts) {
  Tool("convert -size 640x480 xc:navy " + Quoted(root / "t.jpg"));
  DirEntryRefCountPtr item = Item("t.jpg");
  std::string pixels, dimensions;
  ASSERT_TRUE(item->GetPixelSizeText(pixels, 0));
  ASSERT_TRUE(item->GetDimensionsText(dimensions, 0));
  ASSERT_EQ(pixels, "640x480");
  // The height changes behind the texts' back: a setter with the held width keeps them.
  item->LockRecord()->height = 10;
  item->UnlockRecord();
  ASSERT_TRUE(item->SetWidth(640, 2));
  item->GetPixelSizeText(pixels, 3);
  item->GetDimensionsText(dimensions, 3);
  EXPECT_EQ(pixels, "640x480");
  EXPECT_EQ(dimensions, "640x480x24b");
  // Another width makes them anew from the record.
  ASSERT_TRUE(item->SetWidth(800, 2));
  item->GetPixelSizeText(pixels, 3);
  item->GetDimensionsText(dimensions, 3);
  EXPECT_EQ(pixels, "800x10");
  EXPECT_EQ(dimensions, "800x10x24b");
}

TEST_F(ItemDates, TheDateTakenIsReadFromTheFileOnlyWhenTheModeAllows) {
  Tool("convert -size 64x48 xc:red " + Quoted(root / "shot.jpg"));
  Tool("exiftool -q -overwrite_original -DateTimeOriginal='2021:05:04 03:02:01' " +
       Quoted(root / "shot.jpg"));
  Tool("convert -size 64x48 xc:red " + Quoted(root / "plain.png"));
  DirEntryRefCountPtr jpeg = Item("shot.jpg"), png = Item("plain.png");
  DBDateTime taken;
  const std::uint64_t opens = plugins::Image::OpensBegun();
  EXPECT_FALSE(png->GetExifTime(taken, 1));
  EXPECT_FALSE(jpeg->GetExifTime(taken, 1)) << "not catalogued: mode 1 has no date";
  EXPECT_EQ(plugins::Image::OpensBegun(), opens) << "mode 1 never opens a file";
  EXPECT_TRUE(taken.IsEmpty());

  ASSERT_TRUE(jpeg->GetExifTime(taken, 0));
  EXPECT_EQ(taken.Value(), FileTimeOf(2021, 5, 4, 3, 2, 1)) << "the camera's wall clock as it is";
  EXPECT_FALSE(png->GetExifTime(taken, 0)) << "a PNG carries no EXIF date";
  // The date now held answers from memory.
  const std::uint64_t held = plugins::Image::OpensBegun();
  EXPECT_TRUE(jpeg->GetExifTime(taken, 3));
  EXPECT_EQ(taken.Value(), FileTimeOf(2021, 5, 4, 3, 2, 1));
  EXPECT_EQ(plugins::Image::OpensBegun(), held);
}

TEST_F(ItemDates, AModifiedTimeIsTheSameInstantInEveryTimeZone) {
  picora::test::WriteFile(root / "a.txt", "x");
  Tool("touch -d '2024-07-01 12:00:00 UTC' " + Quoted(root / "a.txt"));
  const char* before = std::getenv("TZ");
  const std::string saved = before ? before : "";
  std::vector<std::string> shown;
  for (const char* zone : {"America/New_York", "Asia/Taipei"}) {
    SCOPED_TRACE(zone);
    ::setenv("TZ", zone, 1);
    ::tzset();
    model_test::Hub other;
    store->Bind(other);
    DirEntryRefCountPtr item = other.GetItem((root / "a.txt").string());
    DBDateTime modified;
    ASSERT_TRUE(item->GetModifiedTime(modified, 0));
    EXPECT_EQ(modified.Value(), FileTimeOf(2024, 7, 1, 12, 0, 0));
    // Only what shows the time converts it to the zone's wall clock.
    MetadataValue value;
    ASSERT_TRUE(item->GetFieldValue(1, 10, value, 3));
    std::string text;
    ASSERT_TRUE(value.FormatExifValue(text));
    shown.push_back(text);
  }
  if (before)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0], shown[1]) << "twelve hours apart on the wall clock";
}

TEST_F(ItemDates, FileTimesAreSetOnTheFileExceptTheBirthTime) {
  picora::test::WriteFile(root / "b.txt", "x");
  DirEntryRefCountPtr item = Item("b.txt");
  const DBDateTime when = DBDateTime::FromValue(FileTimeOf(2020, 2, 29, 8, 30, 0));
  ASSERT_TRUE(item->SetModifiedTime(when, 0));
  platform::FindData data;
  ASSERT_TRUE(platform::GetFileData((root / "b.txt").string(), &data));
  EXPECT_EQ(data.lastWriteTime.Value(), when.Value());
  // A birth time cannot be set here: the record takes it, the answer says the file did not.
  EXPECT_FALSE(item->SetCreatedTime(when, 0));
  DBDateTime created;
  item->GetCreatedTime(created, 3);
  EXPECT_EQ(created.Value(), when.Value());
  // A file that cannot take the time keeps the record as it was.
  fs::remove(root / "b.txt");
  EXPECT_FALSE(item->SetModifiedTime(DBDateTime::FromValue(when.Value() + 10000000), 0));
  DBDateTime modified;
  item->GetModifiedTime(modified, 3);
  EXPECT_EQ(modified.Value(), when.Value());
}

}  // namespace
