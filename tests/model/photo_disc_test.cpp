/*
 * Runs the disc classes against ordinary folders that pose as mounted discs. A test lays out files
 * under a temporary root, registers that root with Insert in a substituted drive list, and gets a
 * disc object by detection or by a direct create call. The disc then fills an index header, scans
 * pictures into the index, and loads thumbnails or images through items. Items look their disc up
 * by the ID in the index header, so the header and the drive list must agree before an item is
 * created. Pictures and ISO images come from command-line tools, which have to be installed.
 */
#include "model/photodisc/photo_disc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bundled_plugins.h"
#include "model/photodisc/folder_selection.h"
#include "model/photodisc/info_key.h"
#include "photo_disc_files.h"
#include "platform/datetime.h"
#include "platform/disc_drives.h"
#include "platform/mounts.h"
#include "plugins/image/image.h"
#include "test_env.h"

namespace model {
namespace {

namespace fs = std::filesystem;
using namespace picora::test;

// True only for exit status 0, so a tool that is not installed counts as a failure too. Its output
// is discarded, which leaves the caller's assertion as the sole trace.
bool Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The assertion needs a void function and leaves just this helper when it fails; the calling test
// goes on without the picture.
void MakeJpeg(const fs::path& path, int width, int height) {
  fs::create_directories(path.parent_path());
  ASSERT_TRUE(Shell("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                    " gradient:orange-navy '" + path.string() + "'"));
}

// An ISO 9660 image of `folder` with the given volume id, made by xorriso.
fs::path MakeIso(const fs::path& folder, const std::string& volumeId) {
  // The image lies beside the folder rather than in it, so a scan of the folder does not meet it.
  const fs::path iso = folder.string() + ".iso";
  // The volume ID goes into the command unquoted and must be a single word. EXPECT is used because
  // ASSERT cannot return from a function that has a value to give.
  EXPECT_TRUE(Shell("xorriso -as mkisofs -quiet -V " + volumeId + " -o '" + iso.string() + "' '" +
                    folder.string() + "'"));
  return iso;
}

// The serial the test works out itself from the image's primary volume descriptor.
DWORD SerialFromDescriptorBytes(const fs::path& iso) {
  const std::string bytes = ReadFile(iso);
  EXPECT_GE(bytes.size(), 17u * 2048);
  // Byte i is added to lane i % 4, starting from sector 16 (offset 32768), where ISO 9660 puts its
  // first volume descriptor. The low byte of each sum forms the serial, lane 0 on top. A lane adds
  // 512 bytes, at most 130560, so it cannot overflow.
  unsigned lanes[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < 2048; ++i)
    lanes[i % 4] += static_cast<unsigned char>(bytes[16 * 2048 + i]);
  return DWORD((lanes[0] & 0xFF) << 24 | (lanes[1] & 0xFF) << 16 | (lanes[2] & 0xFF) << 8 |
               (lanes[3] & 0xFF));
}

// The serial must have at least 12 characters, because 12 are copied whatever its length. Calling
// this again for the same root replaces the file, which is how a test swaps the disc.
void WriteInfoPcd(const fs::path& root, int images, const std::string& serial = "SERIAL000001") {
  std::string bytes(2048, '\0');
  std::memcpy(bytes.data(), "PHOTO_CD", 8);
  std::memcpy(bytes.data() + 12, serial.data(), 12);
  const std::uint32_t created = 1000000000;  // 2001-09-09 01:46:40 UTC
  // Numbers in this file are stored high byte first, unlike those PutU32 writes: 1000000000
  // (0x3B9ACA00) becomes 3B 9A CA 00, and an image count of 2 becomes 00 02.
  for (int i = 0; i < 4; ++i) bytes[24 + std::size_t(i)] = char(created >> (24 - 8 * i));
  bytes[32] = char(images >> 8);
  bytes[33] = char(images);
  WriteFile(root / "PHOTO_CD" / "INFO.PCD", bytes);
}

struct PhotoDiscTest : BundledPlugInsSuite {
  fs::path dir = MakeTempDir("photodisc");
  std::vector<platform::DiscDrive> drives;

  void SetUp() override {
    // The lister reads drives anew at each call, so a test can change a serial or remove a drive
    // halfway and the next lookup sees it. The lambda holds this, so TearDown has to unset it
    // before the fixture goes.
    platform::SetDiscDriveLister([this] { return drives; });
  }
  void TearDown() override { platform::SetDiscDriveLister(nullptr); }

  // A folder laid out as a disc in a drive of its own, read from `device`.
  void Insert(const fs::path& root, const fs::path& device = {}, DWORD serial = 0,
              const std::string& label = "DISC") {
    // Registers the drive only; the files under root are the caller's to make. With a serial of 0
    // and an ISO image as device, the disc's identity can come from the image alone.
    drives.push_back({root.string(), device.string(), platform::DRIVE_CDROM, label, serial});
  }
};

// ---- detection ---------------------------------------------------------------------------

TEST_F(PhotoDiscTest, DetectionTriesPhotoCDThenPictureCDThenAnyDisc) {
  struct Case {
    const char* what;
    bool photoCD, badInfoPcd, infoCd, pictures;
    const char* discName;
    int kind;  // 0: no disc object
  } cases[] = {
      {"Photo CD with an Info.cd too", true, false, true, true, "KODAK PICTURE CD", kPhotoCD},
      {"unreadable INFO.PCD", true, true, true, true, "Kodak Picture CD", kPictureCD},
      {"Info.cd naming another disc", false, false, true, true, "SOME OTHER DISC", kOtherCD},
      {"Picture CD without Pictures", false, false, true, false, "KODAK PICTURE CD", kOtherCD},
      {"plain disc", false, false, false, false, "", kOtherCD},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Drives of earlier cases stay in the list, so each case needs a root of its own and detection
    // has to pick the drive by that root.
    const fs::path root = dir / ("disc" + std::to_string(n++));
    fs::create_directories(root);
    if (c.photoCD) {
      WriteInfoPcd(root, 1);
      WriteFile(root / "PHOTO_CD" / "OVERVIEW.PCD", std::string(2048, '\0'));
      // Overwrites the valid file, so the Photo CD folder and file names are all present and only
      // the content speaks against it. Detection must then fall through to the Picture CD check,
      // where the disc name matches in any letter case.
      if (c.badInfoPcd) WriteFile(root / "PHOTO_CD" / "INFO.PCD", "NOT A PHOTO CD");
    }
    if (c.infoCd)
      WriteFile(root / "Info.cd",
                std::string("Disc = ") + c.discName + "\r\nDate = 2003:07:15 10:20:30\r\n");
    if (c.pictures) fs::create_directories(root / "Pictures");
    Insert(root);
    const auto disc = DetectPhotoDisc(root.string());
    ASSERT_TRUE(disc) << c.what;
    EXPECT_EQ(disc->GetKind(), c.kind) << c.what;
    EXPECT_EQ(disc->Open(), 1) << c.what;
  }
  // An empty drive: nothing mounted at its root.
  EXPECT_FALSE(DetectPhotoDisc((dir / "empty-drive").string()));
}

// ---- Picture CD --------------------------------------------------------------------------

TEST_F(PhotoDiscTest, PictureCDRescanAddsOnlyNewPathsWhereverTheyAreListed) {
  const fs::path root = dir / "picturecd";
  WriteFile(root / "Info.cd", "disc = KODAK PICTURE CD\nDate = 2003:07:15 10:20:30\n");
  MakeJpeg(root / "Pictures" / "002.jpg", 64, 48);
  MakeJpeg(root / "Pictures" / "010.JPG", 48, 64);
  WriteFile(root / "Pictures" / "notes.txt", "not a picture");
  Insert(root, {}, 0x00012ABC, "PICTURES");
  auto disc = CreatePictureCDDisc(root.string());
  ASSERT_TRUE(disc);

  PhotoDiscIndex index;
  std::string label;
  ASSERT_EQ(disc->FillIndexHeader(index, &label), 1);
  EXPECT_EQ(index.Header().Kind(), kPictureCD);
  EXPECT_EQ(index.Header().DiscId(), "12AB-C");  // hex without leading zeros, cut after four
  EXPECT_EQ(index.Header().RootPath(), root.string());
  EXPECT_EQ(label, "PICTURES");
  FILETIME newest;
  ASSERT_EQ(disc->GetNewestTime(&newest), 1);
  SYSTEMTIME st;
  ASSERT_TRUE(platform::FileTimeToSystemTime(&newest, &st));
  // Packing year, month and day into one number compares them at once: 2003 * 10000 + 7 * 100 + 15
  // = 20030715. The time below works the same way.
  EXPECT_EQ(st.wYear * 10000 + st.wMonth * 100 + st.wDay, 20030715);
  EXPECT_EQ(st.wHour * 10000 + st.wMinute * 100 + st.wSecond, 102030);
  EXPECT_EQ(index.Header().Flags() & 1, 1u);

  // Only the two pictures count: the upper-case .JPG is accepted and notes.txt is passed over.
  EXPECT_EQ(disc->ScanDisc(index, nullptr, nullptr), 2);
  // A picture listed before the known ones appears on the disc.
  MakeJpeg(root / "Pictures" / "001.jpg", 32, 32);
  // The result is the number added, not the total. The new picture goes to the end although its
  // name sorts first, so known items keep their positions.
  EXPECT_EQ(disc->ScanDisc(index, nullptr, nullptr), 1);
  ASSERT_EQ(index.GetCount(), 3);
  EXPECT_EQ(index.Header().ItemCount(), 3u);
  EXPECT_EQ(index.GetAt(2)->path, "Pictures\\001.jpg");
  // The number comes from the digits of the file name read as decimal: 001 gives 1 and 010 gives
  // 10, not 8.
  EXPECT_EQ(index.GetAt(2)->PictureNumber(), 1);
  EXPECT_EQ(index.GetAt(1)->PictureNumber(), 10);
  EXPECT_EQ(index.GetAt(1)->Width(), 48);
  EXPECT_EQ(index.GetAt(1)->Height(), 64);
  EXPECT_EQ(index.GetAt(0)->FileSize(), fs::file_size(root / "Pictures" / "002.jpg"));
  EXPECT_EQ(index.GetAt(0)->Flags(), 0u);
  EXPECT_TRUE(index.Changed());
  EXPECT_EQ(disc->IsSameDisc(index), 0);  // the header's ID is neither the label nor the date
  index.Header().SetDiscId("PICTURES");
  EXPECT_EQ(disc->IsSameDisc(index), 1);

  // Thumbnails and images through the items, which find the disc by its ID.
  drives.back().serial = 0x12AB000C;  // FindDiscDrive compares the eight-digit form
  // The header has to follow the changed drive serial before the item is created, or the lookup by
  // ID would find no drive and the item no path.
  index.Header().SetDiscId(platform::FormatVolumeSerial(0x12AB000C));
  auto item = CreatePhotoItem(&index, index.GetAt(0));
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetFullPath(), (root / "Pictures" / "002.jpg").string());
  // A 64x48 picture fitted into a 32x32 box keeps its proportions: the width halves to 32 and the
  // height to 24.
  ASSERT_EQ(disc->LoadThumbnail(item.get(), 32, 32), 1);
  EXPECT_EQ(item->Bitmap().GetWidth(), 32);
  EXPECT_EQ(item->Bitmap().GetHeight(), 24);

  // The date changed: another disc in the drive.
  WriteFile(root / "Info.cd", "disc = KODAK PICTURE CD\nDate = 2004:01:01 00:00:00\n");
  // The disc object still stands for the disc dated 2003, so the same folder with a new date is
  // refused instead of being taken over.
  EXPECT_EQ(disc->Open(), 0);
  EXPECT_EQ(disc->IsAvailable(), 0);
}

// ---- other CD ----------------------------------------------------------------------------

struct Steps {
  // A stopAt of 0 lets the scan run to its end. Otherwise the first call whose number reaches
  // stopAt returns 0, which cancels: with 2, number 1 goes on and number 2 stops.
  int calls = 0, lastTotal = -1, stopAt = 0;
  std::vector<std::string> subTexts;
  static int Step(void* context, int number, int total, const std::string* subText) {
    auto* self = static_cast<Steps*>(context);
    ++self->calls;
    self->lastTotal = total;
    // The text pointer may be null, so it is checked before the copy is kept.
    if (subText) self->subTexts.push_back(*subText);
    return self->stopAt == 0 || number < self->stopAt;
  }
};

TEST_F(PhotoDiscTest, OtherCDScansTheSelectedFoldersAndCountsFlagOneOnly) {
  const fs::path root = dir / "othercd";
  MakeJpeg(root / "DCIM" / "100" / "0005.jpg", 40, 30);
  MakeJpeg(root / "DCIM" / "100" / "0006.jpg", 40, 30);
  fs::create_directories(root / "scans");
  // At 250 rows the picture needs two full bands of 100 and a last one of 50, so a partial band is
  // covered as well.
  ASSERT_TRUE(Shell("convert -size 30x250 gradient:white-black '" +
                    (root / "scans" / "p.tif").string() + "'"));
  MakeJpeg(root / "skipped" / "x.jpg", 10, 10);
  Insert(root, {}, 0xCAFE0001, "OTHER");
  auto disc = CreateGenericCDDisc(root.string());
  ASSERT_TRUE(disc);

  PhotoDiscIndex index;
  std::string label;
  ASSERT_EQ(disc->FillIndexHeader(index, &label), 1);
  EXPECT_EQ(index.Header().DiscId(), "CAFE-0001");
  EXPECT_EQ(disc->IsSameDisc(index), 1);
  // The folder table must exist before the scan, since the selection set on it below decides which
  // folders are read.
  BuildDiscFolderTable(root.string(), index);
  foundation::Table<ImageFolder>& folders = index.Folders();
  for (int i = 0; i < folders.GetCount(); ++i) {
    ImageFolder* f = folders.GetAt(i);
    // DCIM itself gets 0 while its subfolder "100" gets 1 and is still scanned, so a folder's
    // selection does not depend on its parent's.
    if (f->name == "100")
      f->selected = 1;
    else if (f->name == "scans")
      f->selected = 2;  // scanned, not counted in the total shown
    else
      f->selected = 0;
  }
  Steps steps;
  EXPECT_EQ(disc->ScanDisc(index, &Steps::Step, &steps), 3);
  EXPECT_EQ(steps.calls, 3);
  // Three pictures are reported but the total is 1: it counts the folder "100" and leaves out
  // "scans", whose flag is 2.
  EXPECT_EQ(steps.lastTotal, 1);
  // Three calls bring two texts, one for each scanned folder rather than one for each picture.
  ASSERT_EQ(steps.subTexts.size(), 2u);
  EXPECT_EQ(steps.subTexts[0], "資料夾: " + (root / "DCIM" / "100").string() + " (1/1)");
  ASSERT_EQ(index.GetCount(), 3);
  const PictItem* first = index.GetAt(0);
  EXPECT_EQ(first->path, "DCIM\\100\\0005.jpg");
  EXPECT_EQ(first->Flags(), DWORD(PictItem::kHasFourthText));
  EXPECT_EQ(first->FormatId(), PI_FORMAT_JPG);
  EXPECT_EQ(first->Width(), 40);
  EXPECT_EQ(first->BitsPerPixel(), 24);
  EXPECT_EQ(first->PageCount(), 1);
  EXPECT_EQ(index.Header().ItemCount(), 3u);

  // A TIFF is decoded in bands of 100 rows.
  auto tiff = CreatePhotoItem(&index, index.GetAt(2));
  ASSERT_EQ(*index.GetAt(2)->path, "scans\\p.tif");
  ASSERT_EQ(disc->LoadThumbnail(tiff.get(), 300, 300), 1);
  // The box of 300x300 is larger than the 30x250 picture, which keeps its size instead of being
  // enlarged.
  EXPECT_EQ(tiff->Bitmap().GetHeight(), 250);
  std::unique_ptr<plugins::Image> image;
  auto jpeg = CreatePhotoItem(&index, index.GetAt(0));
  ASSERT_EQ(disc->LoadImage(jpeg.get(), 20, 20, &image), 1);
  EXPECT_EQ(image->GetDecodedWidth(), 20);

  // Nothing new: nothing added; a cancelled scan keeps what it added.
  EXPECT_EQ(disc->ScanDisc(index, &Steps::Step, &steps), 0);
  // A new index is needed here, because the filled one has nothing left to add and a cancelled
  // scan could not be told from a finished one.
  PhotoDiscIndex fresh;
  disc->FillIndexHeader(fresh, &label);
  BuildDiscFolderTable(root.string(), fresh);
  Steps stop;
  stop.stopAt = 2;
  EXPECT_EQ(disc->ScanDisc(fresh, &Steps::Step, &stop), -1);
  EXPECT_EQ(fresh.GetCount(), 2);
}

// ---- disc identity -----------------------------------------------------------------------

TEST_F(PhotoDiscTest, DiscIdOfAnIsoImageIsItsDescriptorSerial) {
  // A bare primary descriptor: the lanes sum to 31, 74, 45 and 30.
  BYTE descriptor[2048] = {1, 'C', 'D', '0', '0', '1', 1};
  EXPECT_EQ(platform::FormatVolumeSerial(platform::IsoDescriptorSerial(descriptor)), "3174-4530");

  const fs::path root = dir / "isodisc";
  MakeJpeg(root / "a.jpg", 16, 16);
  const fs::path iso = MakeIso(root, "HOLIDAY_2026");
  const DWORD expected = SerialFromDescriptorBytes(iso);
  // Compares the program's serial with the one summed up independently above, so an error in
  // either shows.
  ASSERT_EQ(platform::IsoVolumeSerial(iso.string()), expected);
  Insert(root, iso, 0x11112222);  // the UUID serial gives way to the descriptor's
  auto disc = CreateGenericCDDisc(root.string());
  ASSERT_TRUE(disc);
  std::string id;
  disc->GetDiscID(&id);
  EXPECT_EQ(id, platform::FormatVolumeSerial(expected));
  EXPECT_NE(id, "1111-2222");
  std::string found;
  // The way back from ID to drive has to use the descriptor's serial as well, or an index written
  // for this disc would not find it again.
  ASSERT_EQ(FindDiscDrive(id, &found), 1);
  EXPECT_EQ(found, root.string());
  EXPECT_EQ(FindDiscDrive("0000-0000", &found), 0);
  // Not an ISO image: no descriptor serial.
  EXPECT_FALSE(platform::IsoVolumeSerial((root / "a.jpg").string()));
}

// Two discs hold the same relative path; each index's item opens its own disc's file.
TEST_F(PhotoDiscTest, ItemsOpenTheFileOfTheirOwnDisc) {
  const fs::path a = dir / "discA", b = dir / "discB";
  // The pictures differ in width, 64 against 24, so the width of an opened image tells which disc
  // it came from.
  MakeJpeg(a / "DCIM" / "001.jpg", 64, 48);
  MakeJpeg(b / "DCIM" / "001.jpg", 24, 18);
  const fs::path isoA = MakeIso(a, "DISC_A"), isoB = MakeIso(b, "DISC_B");
  ASSERT_NE(SerialFromDescriptorBytes(isoA), SerialFromDescriptorBytes(isoB));
  // Neither drive is given a serial, so the IDs can differ only through the ISO images.
  Insert(a, isoA);
  Insert(b, isoB);
  PhotoDiscIndex indexA, indexB;
  // These indexes are filled by hand, without a scan: kind, ID and one item are what the lookup
  // below works from. The release passes the item's ownership to the index.
  for (auto [index, iso] : {std::pair{&indexA, isoA}, std::pair{&indexB, isoB}}) {
    index->Header().SetKind(kOtherCD);
    index->Header().SetDiscId(platform::FormatVolumeSerial(SerialFromDescriptorBytes(iso)));
    auto item = std::make_unique<PictItem>();
    item->path = "DCIM\\001.jpg";
    index->Add(item.release());
  }
  // Disc B is in the second drive: its item must not open disc A's file.
  auto itemB = CreatePhotoItem(&indexB, indexB.GetAt(0));
  EXPECT_EQ(itemB->GetFullPath(), (b / "DCIM" / "001.jpg").string());
  EXPECT_EQ(itemB->OpenImage()->GetWidth(), 24);
  auto itemA = CreatePhotoItem(&indexA, indexA.GetAt(0));
  EXPECT_EQ(itemA->OpenImage()->GetWidth(), 64);

  // Disc A taken out: its item has no file rather than another disc's.
  drives.erase(drives.begin());
  auto gone = CreatePhotoItem(&indexA, indexA.GetAt(0));
  EXPECT_EQ(gone->GetFullPath(), "");
  // OpenImage returns an object even when the item has no file; a width of 0 marks it as empty, so
  // callers need to look at the size and not just at the pointer.
  auto image = gone->OpenImage();
  EXPECT_EQ(image->GetWidth(), 0);

  // For a kind outside those the discs use there is no item at all, unlike the missing disc above,
  // which still gives one with an empty path.
  indexA.Header().SetKind(7);
  EXPECT_FALSE(CreatePhotoItem(&indexA, indexA.GetAt(0)));
}

// ---- Info.cd -----------------------------------------------------------------------------

TEST_F(PhotoDiscTest, InfoKeysAreWholeLinesCutAtTheCallersMaximum) {
  // The 7 bytes of "Note = " and 250 of filler put the false "Date" at byte 257, past the first
  // 255. Reading the line in pieces of that size must not turn its tail into a line of its own.
  const fs::path info = dir / "Info.cd";
  // A line longer than 255 bytes whose tail looks like a "Date" line of its own.
  WriteFile(info, "Note = " + std::string(250, 'x') + "Date = 1999:01:01 00:00:00\r\n" +
                      "DISC = Kodak Picture CD\r\n" + "Date = 2003:07:15 10:20:30 and more\r\n");
  struct Case {
    // Keys match in any letter case. The maximum cuts the value: 19 characters are exactly the
    // date and time and drop " and more", while 5 leave "Kodak".
    const char* key;
    std::size_t max;
    const char* expected;
  } cases[] = {
      {"date", 19, "2003:07:15 10:20:30"},
      {"Disc", 259, "Kodak Picture CD"},
      {"Disc", 5, "Kodak"},
      {"Missing", 10, "unchanged"},
  };
  for (const Case& c : cases) {
    std::string value = "unchanged";
    // The result is 1 even for a key that is not there, and the value then stays as it was; 0
    // means the file could not be read. A caller therefore has to preset the value to notice a
    // missing key.
    EXPECT_EQ(ReadInfoKey(c.key, &value, c.max, info.string()), 1);
    EXPECT_EQ(value, c.expected) << c.key;
  }
  std::string value = "unchanged";
  EXPECT_EQ(ReadInfoKey("Date", &value, 19, (dir / "none.cd").string()), 0);
  EXPECT_EQ(value, "unchanged");
}

// ---- Photo CD ----------------------------------------------------------------------------

TEST_F(PhotoDiscTest, PhotoCDPacksAreIndexedAndDecoded) {
  const fs::path root = dir / "photocd";
  const fs::path images = root / "PHOTO_CD" / "IMAGES";
  MakeJpeg(dir / "source.jpg", 300, 200);
  fs::create_directories(images);
  if (!Shell("convert '" + (dir / "source.jpg").string() + "' '" +
             (images / "IMG0001.PCD").string() + "'"))
    GTEST_SKIP() << "ImageMagick here has no Photo CD writer";
  // Both packs hold the same picture, so every difference in size below comes from the orientation
  // byte.
  fs::copy_file(images / "IMG0001.PCD", images / "IMG0002.PCD");
  {
    // The second pack is turned: orientation 1 in its picture information.
    std::fstream pack(images / "IMG0002.PCD", std::ios::in | std::ios::out | std::ios::binary);
    // Opening for both input and output keeps the content, so one byte changes in place. The inner
    // block closes the stream, which gets the byte to the file before the scan reads it.
    pack.seekp(0x0E02);
    pack.put(char(1));
  }
  WriteInfoPcd(root, 2);
  WriteFile(root / "PHOTO_CD" / "OVERVIEW.PCD", std::string(4096, '\0'));
  Insert(root, {}, 0xABCD1234);

  auto disc = DetectPhotoDisc(root.string());
  ASSERT_TRUE(disc);
  ASSERT_EQ(disc->GetKind(), kPhotoCD);
  ASSERT_EQ(disc->Open(), 1);
  PhotoDiscIndex index;
  std::string label;
  ASSERT_EQ(disc->FillIndexHeader(index, &label), 1);
  EXPECT_EQ(index.Header().DiscId(), "ABCD-1234");
  EXPECT_EQ(disc->IsSameDisc(index), 1);
  EXPECT_EQ(disc->ScanDisc(index, nullptr, nullptr), 2);
  ASSERT_EQ(index.GetCount(), 2);
  EXPECT_EQ(index.GetAt(0)->path, "PHOTO_CD\\IMAGES\\IMG0001.PCD");
  // The indexed size is the pack's full 3072x2048, not the 300x200 of the source picture; the
  // turned pack has width and height exchanged.
  EXPECT_EQ(index.GetAt(0)->Width(), 3072);
  EXPECT_EQ(index.GetAt(1)->Width(), 2048);
  EXPECT_EQ(index.GetAt(1)->Height(), 3072);
  // The second item is IMG0002.PCD yet has number 1, so here the number is not taken from the file
  // name as it is on a Picture CD.
  EXPECT_EQ(index.GetAt(1)->PictureNumber(), 1);
  EXPECT_EQ(index.GetAt(1)->FormatId(), PI_FORMAT_ID('P', 'C', 'D', 0));
  EXPECT_EQ(disc->ScanDisc(index, nullptr, nullptr), 0);

  auto item = CreatePhotoItem(&index, index.GetAt(0));
  ASSERT_EQ(disc->LoadThumbnail(item.get(), 96, 96), 1);
  // The box asks for 96x96, but the pack's stored 192x128 picture comes back unscaled. Likewise
  // 800x600 below gives 768x512, and the turned pack gives 128x192.
  EXPECT_EQ(item->Bitmap().GetWidth(), 192);
  EXPECT_EQ(item->Bitmap().GetHeight(), 128);
  std::unique_ptr<plugins::Image> image;
  ASSERT_EQ(disc->LoadImage(item.get(), 800, 600, &image), 1);
  EXPECT_EQ(image->GetWidth(), 768);
  EXPECT_EQ(image->GetHeight(), 512);
  auto turned = CreatePhotoItem(&index, index.GetAt(1));
  ASSERT_EQ(disc->LoadThumbnail(turned.get(), 96, 96), 1);
  EXPECT_EQ(turned->Bitmap().GetWidth(), 128);
  EXPECT_EQ(turned->Bitmap().GetHeight(), 192);

  // Another disc with the same layout: the serial of INFO.PCD tells.
  EXPECT_EQ(disc->IsAvailable(), 1);
  // Layout, image count and drive serial stay the same, so the changed serial in the file is the
  // one sign of another disc.
  WriteInfoPcd(root, 2, "SERIAL000002");
  EXPECT_EQ(disc->IsAvailable(), 0);
}

}  // namespace
}  // namespace model
