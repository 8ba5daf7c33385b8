#include "model/photodisc/photo_disc_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "bundled_plugins.h"
#include "photo_disc_files.h"
#include "plugins/image/image.h"
#include "test_env.h"

namespace model {
namespace {

namespace fs = std::filesystem;
using namespace picora::test;

struct PhotoDiscIndexTest : BundledPlugInsSuite {
  fs::path dir = MakeTempDir("photodisc-index");
  std::string indexPath = (dir / "disc.idx").string();

  void Write(const std::string& index, std::optional<std::string> folders = std::nullopt) {
    WriteFile(indexPath, index);
    if (folders) WriteFile(dir / "disc.DFT", *folders);
  }
};

IndexLayout ThreeItems() {
  IndexLayout layout;
  layout.items.resize(3);
  layout.items[0].flags = 2;
  layout.items[0].number = 7;
  layout.items[0].width = 1600;
  layout.items[0].height = 1200;
  layout.items[0].texts[0] = "DCIM\\0007.jpg";
  layout.items[0].texts[1] = "second";
  layout.items[0].texts[2] = "third";
  layout.items[0].texts[3] = "fourth";
  // Three zero lengths: no texts at all.
  layout.items[1].flags = 0;
  // Flag bit 1 clear: the next item starts right after the third text.
  layout.items[2].flags = 1;
  layout.items[2].texts[0] = "b.jpg";
  layout.items[2].texts[3] = "never written";
  return layout;
}

TEST_F(PhotoDiscIndexTest, LoadsHeaderItemsAndFoldersAsWritten) {
  Write(IndexBytes(ThreeItems()),
        FolderFileBytes({{1, 1, 0, 0, "/media/cd", ""}, {2, 1, 1, 0, "DCIM", "/media/cd"}}));
  PhotoDiscIndex index;
  index.SetPath(indexPath);
  ASSERT_EQ(index.Load(PhotoDiscIndex::kHeaderPart | PhotoDiscIndex::kItemsPart), 0);
  EXPECT_TRUE(index.HeaderValid());
  EXPECT_TRUE(index.ItemsLoaded());
  EXPECT_EQ(index.Header().Kind(), kOtherCD);
  EXPECT_EQ(index.Header().Serial(), 0x1A2B3C4Du);
  EXPECT_EQ(index.Header().Label(), "PHOTOS");
  EXPECT_EQ(index.Header().DiscId(), "1A2B-3C4D");
  ASSERT_EQ(index.GetCount(), 3);

  const PictItem* first = index.GetAt(0);
  EXPECT_EQ(first->path, "DCIM\\0007.jpg");
  EXPECT_EQ(first->second, "second");
  EXPECT_EQ(first->third, "third");
  EXPECT_EQ(first->fourth, "fourth");
  EXPECT_EQ(first->PictureNumber(), 7);
  EXPECT_EQ(first->Width(), 1600);
  EXPECT_EQ(first->Height(), 1200);
  EXPECT_EQ(first->ThumbnailRecord(false), -1);

  const PictItem* empty = index.GetAt(1);
  EXPECT_FALSE(empty->path.has_value());
  EXPECT_FALSE(empty->second.has_value());
  EXPECT_FALSE(empty->third.has_value());

  const PictItem* third = index.GetAt(2);
  EXPECT_EQ(third->path, "b.jpg");
  EXPECT_FALSE(third->fourth.has_value());

  ASSERT_EQ(index.Folders().GetCount(), 2);
  const ImageFolder* dcim = index.Folders().GetAt(1);
  EXPECT_EQ(dcim->selected, 2);
  EXPECT_EQ(dcim->depth, 1);
  EXPECT_EQ(dcim->FullPath(), "/media/cd/DCIM");
  EXPECT_FALSE(index.Changed());
}

TEST_F(PhotoDiscIndexTest, RefusesAForeignMagicWhateverItsSize) {
  const std::string good = IndexBytes(ThreeItems());
  std::string lastByteB1 = good;
  lastByteB1[7] = '\xB1';
  const std::string cases[] = {"", std::string(kIndexMagic, 8), good.substr(0, 5647), lastByteB1,
                               std::string(good.size(), '\0')};
  for (const std::string& bytes : cases) {
    Write(bytes);
    PhotoDiscIndex index;
    index.SetPath(indexPath);
    EXPECT_EQ(index.Load(3), -1) << bytes.size() << " bytes";
    EXPECT_FALSE(index.HeaderValid());
    EXPECT_EQ(index.GetCount(), 0);
  }
  PhotoDiscIndex missing;
  missing.SetPath((dir / "none.idx").string());
  EXPECT_EQ(missing.Load(3), -1);
}

TEST_F(PhotoDiscIndexTest, KindThreeWithoutFolderFileFailsAfterTheItems) {
  Write(IndexBytes(ThreeItems()));
  PhotoDiscIndex index;
  index.SetPath(indexPath);
  // Items alone before any header counts as asking for both.
  EXPECT_EQ(index.Load(PhotoDiscIndex::kItemsPart), -1);
  EXPECT_TRUE(index.HeaderValid());
  EXPECT_TRUE(index.ItemsLoaded());
  EXPECT_EQ(index.GetCount(), 3);
}

TEST_F(PhotoDiscIndexTest, ShortItemsKeepWhatWasReadWithoutFailing) {
  IndexLayout layout = ThreeItems();
  layout.kind = 2;
  layout.itemCount = 5;  // two more than the file holds
  std::string bytes = IndexBytes(layout);
  Write(bytes);
  PhotoDiscIndex index;
  index.SetPath(indexPath);
  EXPECT_EQ(index.Load(3), 0);
  EXPECT_FALSE(index.ItemsLoaded());
  EXPECT_EQ(index.GetCount(), 3);

  // A text whose length runs past the end of the file ends the items there.
  layout.itemCount.reset();
  bytes = IndexBytes(layout);
  PutU16(bytes, 5648 + 228, 0xFFFF);
  Write(bytes);
  EXPECT_EQ(index.Load(3), 0);
  EXPECT_FALSE(index.ItemsLoaded());
  EXPECT_EQ(index.GetCount(), 0);
}

// Each damaged folder record makes the load fail; none is read past the bytes present or
// into more than a 260-byte field.
TEST_F(PhotoDiscIndexTest, FolderRecordsThatDoNotFitFailTheLoad) {
  const std::string longName(300, 'n');
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"name longer than its field", FolderFileBytes({{1, 1, 0, 0, longName, ""}})},
      {"parent path longer than its field",
       FolderFileBytes({{1, 1, 1, 0, "a", std::string(260, 'p')}})},
      {"name length past the end", FolderFileBytes({{1, 1, 0, 0, "abc", "", 200, std::nullopt}})},
      {"huge parent length", FolderFileBytes({{1, 1, 0, 0, "abc", "", std::nullopt, 0xFFFFFFF0}})},
      {"count beyond the records", FolderFileBytes({{1, 1, 0, 0, "root", ""}}, 0x7FFFFFFF)},
      {"truncated head", FolderFileBytes({{1, 1, 0, 0, "root", ""}}).substr(0, 20)},
      {"no count", std::string(kFolderMagic, 8)},
      {"index magic instead", std::string(kIndexMagic, 8) + std::string(4, '\0')},
  };
  for (const Case& c : cases) {
    Write(IndexBytes(ThreeItems()), c.bytes);
    PhotoDiscIndex index;
    index.SetPath(indexPath);
    EXPECT_EQ(index.Load(3), -1) << c.what;
    EXPECT_EQ(index.GetCount(), 3) << c.what;
  }
  // 259 bytes still fit.
  Write(IndexBytes(ThreeItems()), FolderFileBytes({{1, 1, 0, 0, std::string(259, 'n'), ""}}));
  PhotoDiscIndex index;
  index.SetPath(indexPath);
  EXPECT_EQ(index.Load(3), 0);
  EXPECT_EQ(index.Folders().GetAt(0)->name.size(), 259u);
}

// A missing thumbnail file is made with its magic. A file of that name that the program did
// not make (another program's, a folder) keeps every byte: the new file is made beside it, and
// found there again by the next open.
TEST_F(PhotoDiscIndexTest, ThumbnailFileIsCreatedWithItsMagicWhenMissingOrForeign) {
  Write(IndexBytes(ThreeItems()));
  const std::string foreign = "foreign bytes" + std::string(5000, 'x');
  const struct {
    const char* what;
    std::function<void()> stand;
    fs::path made;
  } cases[] = {
      {"missing", [] {}, dir / "disc.DTF"},
      {"a foreign file", [&] { WriteFile(dir / "disc.DTF", foreign); }, dir / "disc~1.DTF"},
      {"a folder", [&] { fs::create_directory(dir / "disc.DTF"); }, dir / "disc~1.DTF"},
      {"two foreign files",
       [&] {
         WriteFile(dir / "disc.DTF", foreign);
         WriteFile(dir / "disc~1.DTF", "short");
       },
       dir / "disc~2.DTF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"disc.DTF", "disc~1.DTF", "disc~2.DTF"}) fs::remove_all(dir / name);
    c.stand();
    std::map<fs::path, std::string> before;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file()) before[e.path()] = ReadFile(e.path());
    for (int open = 0; open < 2; ++open) {
      PhotoDiscIndex index;
      index.SetPath(indexPath);
      EXPECT_EQ(index.OpenThumbnails(), 0);
      EXPECT_TRUE(index.HasThumbnailFile());
    }
    const std::string bytes = ReadFile(c.made);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string(kThumbMagic, 8));
    for (const auto& [path, kept] : before) EXPECT_EQ(ReadFile(path), kept) << path;
    const auto thumbnailFiles = [&] {
      std::size_t n = 0;
      for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".DTF" && e.is_regular_file()) ++n;
      return n;
    };
    std::size_t foreignFiles = 0;
    for (const auto& [path, kept] : before) foreignFiles += path.extension() == ".DTF";
    EXPECT_EQ(thumbnailFiles(), foreignFiles + 1) << "one new file, made once";
  }
  PhotoDiscIndex nowhere;
  nowhere.SetPath((dir / "missing-folder" / "disc.idx").string());
  EXPECT_LT(nowhere.OpenThumbnails(), 0);
  EXPECT_FALSE(nowhere.HasThumbnailFile());
}

// Bitmap records whose row size times height passes every integer: refused from the record's
// bytes alone, before anything is allocated for them (the product would wrap).
TEST_F(PhotoDiscIndexTest, HostileBitmapSizesAreRefusedByDivision) {
  const struct {
    const char* what;
    std::int32_t width, height;
    std::uint16_t bits;
  } cases[] = {
      {"rows of 4 GiB, 2^31 of them top-down", 0x55555555, INT32_MIN, 24},
      {"widest and tallest", 0x7FFFFFFF, 0x7FFFFFFF, 24},
      {"widest, 8 bits, tallest top-down", 0x7FFFFFFF, INT32_MIN, 8},
      {"one row too many", 40, 31, 24},
  };
  std::vector<ThumbRecord> records;
  for (const auto& c : cases) {
    std::string dib = PackedDib24(40, 30, 0x00FF00);
    PutU32(dib, 4, std::uint32_t(c.width));
    PutU32(dib, 8, std::uint32_t(c.height));
    PutU16(dib, 14, c.bits);
    if (c.bits == 8) PutU32(dib, 32, 2);  // two colours
    records.push_back({1, dib});
  }
  records.push_back({1, PackedDib24(40, 30, 0x00FF00)});
  WriteFile(dir / "disc.DTF", ThumbnailFileBytes(records));
  IndexLayout layout = ThreeItems();
  layout.kind = 2;
  layout.items.resize(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) layout.items[i].smallThumb = int(i);
  Write(IndexBytes(layout));
  PhotoDiscIndex index;
  index.SetPath(indexPath);
  ASSERT_EQ(index.Load(3), 0);
  ASSERT_EQ(index.OpenThumbnails(), 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_FALSE(index.GetThumbnail(index.GetAt(int(i)), false, 1.0, 20, 20));
  }
  EXPECT_TRUE(index.GetThumbnail(index.GetAt(int(records.size() - 1)), false, 1.0, 20, 20))
      << "a whole record still reads";
}

TEST_F(PhotoDiscIndexTest, ThumbnailRecordsByType) {
  const std::string jpeg = (dir / "t.jpg").string();
  ASSERT_EQ(std::system(("convert -size 64x48 gradient:red-blue '" + jpeg + "'").c_str()), 0);
  std::string shortDib = PackedDib24(40, 30, 0x0000FF);
  shortDib.resize(shortDib.size() - 1);
  WriteFile(dir / "disc.DTF", ThumbnailFileBytes({{1, PackedDib24(40, 30, 0x0000FF)},
                                                  {2, ReadFile(jpeg)},
                                                  {3, "cleared"},
                                                  {1, shortDib}}));
  IndexLayout layout = ThreeItems();
  layout.kind = 2;
  layout.items[0].smallThumb = 0;
  layout.items[0].largeThumb = 1;
  layout.items[1].smallThumb = 2;
  layout.items[2].smallThumb = 3;
  layout.items[2].largeThumb = 99;
  Write(IndexBytes(layout));
  PhotoDiscIndex index;
  index.SetPath(indexPath);
  ASSERT_EQ(index.Load(3), 0);
  ASSERT_EQ(index.OpenThumbnails(), 0);

  // Type 1 fitted inside the box with its proportions; type 2 decoded from the record.
  auto small = index.GetThumbnail(index.GetAt(0), false, 1.0, 20, 20);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->GetWidth(), 20);
  EXPECT_EQ(small->GetHeight(), 15);
  BYTE bgr[3];
  imaging::Dib page;
  page.FromBitmap(small->GetPageBitmap());
  ASSERT_FALSE(page.IsEmpty());
  page.GetPixelColor(5, 5, bgr);
  EXPECT_EQ(bgr[2], 0);
  EXPECT_EQ(bgr[0], 0xFF);
  auto large = index.GetThumbnail(index.GetAt(0), true, 1.0, 64, 64);
  ASSERT_TRUE(large);
  EXPECT_EQ(large->GetFormatId(), PI_FORMAT_JPG);
  EXPECT_FALSE(index.Changed());

  // Type 3 clears the record number so that the file is not asked again.
  EXPECT_FALSE(index.GetThumbnail(index.GetAt(1), false, 1.0, 20, 20));
  EXPECT_EQ(index.GetAt(1)->ThumbnailRecord(false), -1);
  EXPECT_TRUE(index.Changed());
  // A bitmap record shorter than its header says gives nothing, and a missing record clears.
  EXPECT_FALSE(index.GetThumbnail(index.GetAt(2), false, 1.0, 20, 20));
  EXPECT_EQ(index.GetAt(2)->ThumbnailRecord(false), 3);
  EXPECT_FALSE(index.GetThumbnail(index.GetAt(2), true, 1.0, 20, 20));
  EXPECT_EQ(index.GetAt(2)->ThumbnailRecord(true), -1);
}

// A file rewritten in place many times: one descriptor, written again and cut only when it
// shrinks (cutting a file on a busy disc costs far more than writing it).
class RewrittenFile {
 public:
  explicit RewrittenFile(const fs::path& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {}
  ~RewrittenFile() { ::close(fd_); }
  void Set(const std::string& bytes) {
    if (bytes == last_) return;
    ASSERT_EQ(::pwrite(fd_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    if (bytes.size() < last_.size()) {
      ASSERT_EQ(::ftruncate(fd_, off_t(bytes.size())), 0);
    }
    last_ = bytes;
  }

 private:
  int fd_;
  std::string last_;
};

// 2,000 mutations of a valid index and folder file: bytes changed, files cut short or
// grown. Every load ends with 0 or -1 (run under AddressSanitizer for reads past the data).
TEST_F(PhotoDiscIndexTest, MutatedFilesLoadOrFailCleanly) {
  const std::string index = IndexBytes(ThreeItems());
  const std::string folders = FolderFileBytes(
      {{1, 1, 0, 0, "/media/cd", ""}, {1, 1, 1, 0, "DCIM", "/media/cd"}, {1, 0, 2, 1, "x", "y"}});
  RewrittenFile indexFile(indexPath), folderFile(dir / "disc.DFT");
  std::mt19937 random(87);
  for (int round = 0; round < 2000; ++round) {
    std::string a = index, b = folders;
    std::string& target = (round % 2) ? b : a;
    // Structure lies in the header's count, the items and the folder heads: aim there.
    const std::size_t from = &target == &a ? 60 : 0;
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = from + random() % (target.size() - from);
      target[at] = char(random() % 3 == 0 ? 0xFF : random());
    }
    if (random() % 4 == 0) target.resize(random() % target.size());
    if (random() % 8 == 0) target.append(random() % 64, char(random()));
    indexFile.Set(a);
    folderFile.Set(b);
    PhotoDiscIndex loaded;
    loaded.SetPath(indexPath);
    const int result = loaded.Load(3);
    EXPECT_TRUE(result == 0 || result == -1);
    for (int i = 0; i < loaded.Folders().GetCount(); ++i) {
      EXPECT_LE(loaded.Folders().GetAt(i)->name.size(), 259u);
      EXPECT_LE(loaded.Folders().GetAt(i)->parentPath.size(), 259u);
    }
  }
}

}  // namespace
}  // namespace model
