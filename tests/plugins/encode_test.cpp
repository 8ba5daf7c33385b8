// Saving through encoders: the bundled encoders read back by the bundled decoders and by
// independent tools (ImageMagick, libtiff's tiffinfo, exiftool, libjpeg's jpegtran and djpeg),
// multi-page rewrites of existing files, and every way a save can fail leaving the old file
// byte for byte as it was.
#include "plugins/image/encode.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "foundation/util/message_box.h"
#include "imaging/pixel_format.h"
#include "picture_util.h"
#include "plugins/image/encode_session.h"
#include "plugins/image/image.h"
#include "plugins/image/metadata.h"
#include "plugins/metadata_types.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using imaging::Dib;
using plugins::EncodeSession;

constexpr uint32_t kJpg = PI_FORMAT_JPG;
constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kTif = PI_FORMAT_ID('T', 'I', 'F', 0);
constexpr uint32_t kGif = PI_FORMAT_ID('G', 'I', 'F', 0);
constexpr uint32_t kBmp = PI_FORMAT_ID('B', 'M', 'P', 0);
constexpr uint32_t kWebp = PI_FORMAT_ID('W', 'E', 'B', 'P');
constexpr uint32_t kSingle = PI_FORMAT_ID('T', 'S', 'E', '1');
constexpr uint32_t kMulti = PI_FORMAT_ID('T', 'S', 'E', '2');

using Rgb16 = std::array<uint16_t, 3>;  // red, green, blue at 16 bits

// A test picture of one pixel format: every pixel different where the depth allows, so a
// swapped channel, a flipped row or a lost low byte shows.
Dib MakePicture(int format, int width, int height, uint32_t seed = 1) {
  Dib dib;
  std::mt19937 random(seed);
  const int bits = format & 0x3F;
  const bool palette = format != 80 && (format & (64 | 128));
  if (palette) {
    const int colours = 1 << bits;
    std::vector<imaging::RGBQUAD> table(static_cast<size_t>(colours));
    for (int i = 0; i < colours; ++i) {
      if (format & 64) {
        const auto v = BYTE(i * 255 / (colours - 1));
        table[size_t(i)] = {v, v, v, 0};
      } else {
        table[size_t(i)] = {BYTE(random()), BYTE(random()), BYTE(random()), 0};
      }
    }
    dib.Create(width, height, bits, colours, table.data());
  } else {
    dib.Create(width, height,
               format == 48   ? 64
               : format == 80 ? 16
                              : 24,
               0, nullptr, nullptr, format == 80);
  }
  for (int y = 0; y < height; ++y) {
    BYTE* row = dib.RowFromTop(y);
    const int stride = dib.GetStride();
    for (int i = 0; i < stride; ++i) row[i] = BYTE(random());
  }
  return dib;
}

// The colours of a picture in the imaging library's layout, top row first.
std::vector<Rgb16> Colours(const Dib& dib) {
  std::vector<Rgb16> out;
  const int w = dib.GetWidth(), h = dib.GetHeight(), bpp = dib.GetBitCount();
  const imaging::RGBQUAD* table = dib.GetPalette();
  for (int y = 0; y < h; ++y) {
    const BYTE* row = dib.RowFromTop(y);
    for (int x = 0; x < w; ++x) {
      auto word = [&](int i) { return uint16_t(row[i] | (row[i + 1] << 8)); };
      if (bpp <= 8) {
        int index = bpp == 8   ? row[x]
                    : bpp == 4 ? (x & 1 ? row[x / 2] & 15 : row[x / 2] >> 4)
                               : (row[x / 8] >> (7 - x % 8)) & 1;
        const imaging::RGBQUAD& c = table[index];
        out.push_back(
            {uint16_t(c.rgbRed * 257), uint16_t(c.rgbGreen * 257), uint16_t(c.rgbBlue * 257)});
      } else if (bpp == 16) {
        const uint16_t v = word(x * 2);
        out.push_back({v, v, v});
      } else if (bpp == 24) {
        out.push_back({uint16_t(row[x * 3 + 2] * 257), uint16_t(row[x * 3 + 1] * 257),
                       uint16_t(row[x * 3] * 257)});
      } else {
        out.push_back({word(x * 8), word(x * 8 + 2), word(x * 8 + 4)});
      }
    }
  }
  return out;
}

// Page `page` of a file as its decoder delivers it at its own depth, and its pixel format.
std::vector<Rgb16> ReadBack(const fs::path& path, int page = 0, int* format = nullptr) {
  plugins::Image image(path.c_str());
  if (image.SetCurrentPage(page) != plugins::kImageOk) return {};
  plugins::DecodeParams params;
  params.raw = 1;
  if (!image.DecodePage(params)) return {};
  plugins::ImagePage* p = image.GetPage();
  Dib copy;
  const Dib* pixels = p->FullPrecision();
  if (!pixels) {
    copy.FromBitmap(p->bitmap.get());
    pixels = &copy;
  }
  if (format) *format = pixels->GetPixelFormat();
  return Colours(*pixels);
}

// Pixels of a `w` x `h` picture turned a quarter clockwise (as Orientation 6 shows them).
std::vector<Rgb16> QuarterTurned(const std::vector<Rgb16>& pixels, int w, int h) {
  std::vector<Rgb16> turned(pixels.size());
  if (pixels.size() != size_t(w) * size_t(h)) return {};
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < h; ++x) turned[size_t(y) * h + x] = pixels[size_t(h - 1 - x) * w + y];
  return turned;
}

double Psnr(const std::vector<Rgb16>& a, const std::vector<Rgb16>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      const double d = (a[i][size_t(c)] >> 8) - (b[i][size_t(c)] >> 8);
      sum += d * d;
    }
  const double mse = sum / double(a.size() * 3);
  return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The exit status of a shell command (its output dropped).
int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

// What a command prints.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Orientation 6, an original date and a GPS latitude, as a decoder hands them out.
class SampleMetadata {
 public:
  SampleMetadata() {
    items_[0] = Item(274, PI_TYPE_SHORT, 1);
    const uint16_t six = 6;
    std::memcpy(items_[0].value.bytes, &six, 2);
    items_[1] = Item(36867, PI_TYPE_ASCII, uint32_t(sizeof date_));
    items_[1].value.pointer = date_;
    items_[2] = Item(45056 + 1, PI_TYPE_ASCII, 2);
    std::memcpy(items_[2].value.bytes, "N", 2);
    items_[3] = Item(45056 + 2, PI_TYPE_RATIONAL, 3);
    items_[3].value.pointer = latitude_;
    for (int i = 0; i < 3; ++i) items_[i].next = &items_[i + 1];
  }
  const PI_MetadataItemS* Chain() const { return items_; }

 private:
  static PI_MetadataItemS Item(uint16_t tag, uint16_t type, uint32_t count) {
    PI_MetadataItemS item{};
    item.tag = tag;
    item.type = type;
    item.count = count;
    return item;
  }
  PI_MetadataItemS items_[4];
  char date_[20] = "2004:10:06 12:34:56";
  uint32_t latitude_[6] = {35, 1, 30, 1, 0, 1};
};

// What exiftool reads of the sample's items in a file, with the orientation expected.
void ExpectSampleMetadata(const fs::path& file, int orientation = 6) {
  const std::string out = Output(
      "exiftool -s -s -s -n -Orientation -DateTimeOriginal -GPSLatitude '" + file.string() + "'");
  EXPECT_EQ(out, std::to_string(orientation) + "\n2004:10:06 12:34:56\n35.5\n") << file;
}

IEP_PageS RecordOf(const Dib& dib) {
  IEP_PageS record{};
  record.header = reinterpret_cast<const PI_BITMAPINFOHEADER*>(dib.header);
  record.bits = dib.bits;
  return record;
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class Saving : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager_->Initialize(record);
    manager_->RegisterPlugIns(-1);
    manager_->ScanFolder(plugins::kEncoder,
                         (fs::path(PICORA_TEST_PLUGIN_DIR) / "encoders").string());
    plugins::Image::SetPlugInManager(manager_.get());
    dir_ = MakeTempDir("saving");
  }
  void TearDown() override {
    EncodeSession::SetRenameForTesting(nullptr);
    unsetenv("PICORA_TEST_ENCODER_FAIL");
    unsetenv("PICORA_TEST_ENCODER_PARAMS");
    foundation::SetMessageBoxHook(nullptr);
    plugins::Image::SetPlugInManager(nullptr);
  }

  // A file made by the bundled encoder.
  fs::path Save(const Dib& dib, uint32_t formatId, const std::string& name,
                const void* params = nullptr) {
    const fs::path path = dir_ / name;
    EXPECT_EQ(plugins::EncodeDibToFile(dib, formatId, params, path.c_str(), nullptr, nullptr), 0)
        << name;
    return path;
  }

  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
  fs::path dir_;
};

TEST_F(Saving, LosslessFormatsGiveBackEveryPixelAtEveryDepth) {
  const int depths[] = {129, 132, 136, 72, 40, 80, 48};
  struct Case {
    uint32_t formatId;
    const char* extension;
    std::vector<int> stores;  // the depths the format keeps as they are
  };
  const Case cases[] = {
      {kPng, "png", {129, 132, 136, 72, 40, 80, 48}},
      {kTif, "tif", {129, 132, 136, 72, 40, 80, 48}},
      {kBmp, "bmp", {129, 132, 136, 72, 40}},
      {kGif, "gif", {129, 132, 136, 72}},
  };
  for (const Case& c : cases) {
    for (int depth : depths) {
      if (std::find(c.stores.begin(), c.stores.end(), depth) == c.stores.end()) continue;
      SCOPED_TRACE(testing::Message() << c.extension << " depth " << depth);
      const Dib picture = MakePicture(depth, 37, 23, uint32_t(depth));
      const fs::path file =
          Save(picture, c.formatId, "round" + std::to_string(depth) + "." + c.extension);
      EXPECT_EQ(ReadBack(file), Colours(picture));
      EXPECT_EQ(Shell("identify '" + file.string() + "'"), 0);
      if (c.formatId == kTif) {
        EXPECT_EQ(Shell("tiffinfo '" + file.string() + "'"), 0);
      }
    }
  }
  // WebP keeps 24-bit pixels exactly when lossless.
  const Dib picture = MakePicture(40, 37, 23);
  const uint32_t lossless[4] = {16, 0, 1, 80};
  const fs::path webp = Save(picture, kWebp, "lossless.webp", lossless);
  EXPECT_EQ(ReadBack(webp), Colours(picture));
}

// 64-bit pages arrive in the library's red-first order, so its conversions and the
// encoders' turn back both see the colours the file holds.
TEST_F(Saving, DeepPagesReadInTheLibrarysChannelOrder) {
  for (const char* name : {"rgb16.png", "rgb16.tif"}) {
    SCOPED_TRACE(name);
    const RgbPicture reference = ReadPnm(DataPath(std::string("plugins/ref/") + name + ".ppm"));
    std::vector<Rgb16> expected;
    for (size_t i = 0; i + 2 < reference.samples.size(); i += 3)
      expected.push_back({uint16_t(reference.samples[i]), uint16_t(reference.samples[i + 1]),
                          uint16_t(reference.samples[i + 2])});
    int format = 0;
    EXPECT_EQ(ReadBack(DataPath(std::string("plugins/") + name), 0, &format), expected);
    EXPECT_EQ(format, 48);

    plugins::Image image(DataPath(std::string("plugins/") + name).c_str());
    plugins::DecodeParams raw;
    raw.raw = 1;
    ASSERT_TRUE(image.DecodePage(raw));
    ASSERT_TRUE(image.EnsurePageBitmap());
    Dib shown;
    shown.FromBitmap(image.GetPageBitmap());
    const std::vector<Rgb16> eight = Colours(shown);
    ASSERT_EQ(eight.size(), expected.size());
    for (size_t i = 0; i < eight.size(); ++i)
      for (size_t c = 0; c < 3; ++c) ASSERT_EQ(eight[i][c] >> 8, expected[i][c] >> 8) << i;
  }
}

TEST_F(Saving, JpegAtQualityNinetyStaysCloseToTheSource) {
  // A smooth picture, as photographs are: noise would measure the quantiser, not the encoder.
  Dib picture;
  picture.Create(64, 48, 24);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) picture.SetPixel24(x, y, DWORD((x * 4) << 16 | (y * 5) << 8 | 90));
  for (int subsampling : {0, 1, 2}) {
    for (int progressive : {0, 1}) {
      SCOPED_TRACE(testing::Message() << subsampling << " " << progressive);
      const int32_t options[5] = {20, 0, 90, progressive, subsampling};
      const fs::path file = Save(picture, kJpg, "q90.jpg", options);
      EXPECT_GE(Psnr(ReadBack(file), Colours(picture)), 40.0);
      EXPECT_EQ(Shell("identify '" + file.string() + "'"), 0);
      const std::string sampling =
          Output("identify -format '%[jpeg:sampling-factor]' '" + file.string() + "'");
      EXPECT_EQ(sampling, subsampling == 0   ? "2x2,1x1,1x1"
                          : subsampling == 1 ? "2x1,1x1,1x1"
                                             : "1x1,1x1,1x1");
    }
  }
}

TEST_F(Saving, MetadataWrittenByEncodersAndInPlaceIsReadByExiftool) {
  const SampleMetadata metadata;
  const Dib picture = MakePicture(40, 32, 16);
  for (uint32_t formatId : {kJpg, kPng, kTif, kWebp}) {
    std::string ext;
    ASSERT_TRUE(manager_->GetEncoderExtension(formatId, &ext));
    SCOPED_TRACE(ext);
    const fs::path file = dir_ / ("tagged." + ext);
    EncodeSession session;
    ASSERT_EQ(session.Open(formatId, file.c_str()), 0);
    IEP_PageS record = RecordOf(picture);
    record.metadata = metadata.Chain();
    ASSERT_EQ(session.AddPage(0, 1, &record, nullptr, nullptr, nullptr, false), 0);
    ASSERT_EQ(session.Finish(nullptr, nullptr), 0);
    // Encoded pixels stand upright, and the file says so whatever the page's tag was.
    ExpectSampleMetadata(file, 1);

    // Written in place into a file that had none: its pixels stay as they were, and the
    // orientation now written turns them a quarter clockwise when read.
    const fs::path plain = Save(picture, formatId, "plain." + ext);
    const std::vector<Rgb16> before = ReadBack(plain);
    EXPECT_EQ(plugins::CanWriteMetadata(plain.c_str()), 1);
    plugins::Metadata host(metadata.Chain());
    EXPECT_EQ(plugins::WriteMetadataToFile(plain.c_str(), 0, &host, nullptr, nullptr), 0);
    ExpectSampleMetadata(plain);
    EXPECT_EQ(ReadBack(plain), QuarterTurned(before, 32, 16));
  }
}

// Metadata items that describe pixels (MinSampleValue, MaxSampleValue and their sample-format
// forms), carried with another type or count than a three-sample page has: never written,
// by the encoder or in place, so the TIFF still decodes to its pixels; the other items go in.
TEST_F(Saving, PixelDescribingItemsNeverReachATiff) {
  const Dib picture = MakePicture(40, 24, 16, 3);
  char text[4] = "abc";
  uint32_t rational[2] = {255, 1};
  uint16_t seven[7] = {1, 2, 3, 4, 5, 6, 7};
  std::vector<PI_MetadataItemS> items(5);
  const auto item = [&](std::size_t i, uint16_t tag, uint16_t type, uint32_t count, void* data) {
    items[i].tag = tag;
    items[i].type = type;
    items[i].count = count;
    if (count * plugins::MetadataTypeSize(type) <= 4)
      std::memcpy(items[i].value.bytes, data, count * plugins::MetadataTypeSize(type));
    else
      items[i].value.pointer = data;
    if (i > 0) items[i - 1].next = &items[i];
  };
  item(0, 280, PI_TYPE_ASCII, 4, text);
  item(1, 281, PI_TYPE_RATIONAL, 1, rational);
  item(2, 340, PI_TYPE_SHORT, 7, seven);
  item(3, 341, PI_TYPE_ASCII, 4, text);
  char artist[] = "Mara Olsen";
  item(4, 315, PI_TYPE_ASCII, uint32_t(sizeof artist), artist);

  const fs::path encoded = dir_ / "encoded.tif";
  {
    EncodeSession session;
    ASSERT_EQ(session.Open(kTif, encoded.c_str()), 0);
    IEP_PageS record = RecordOf(picture);
    record.metadata = items.data();
    ASSERT_EQ(session.AddPage(0, 1, &record, nullptr, nullptr, nullptr, false), 0);
    ASSERT_EQ(session.Finish(nullptr, nullptr), 0);
  }
  const fs::path plain = Save(picture, kTif, "plain.tif");
  const std::vector<Rgb16> pixels = ReadBack(plain);
  plugins::Metadata host(items.data());
  EXPECT_EQ(plugins::WriteMetadataToFile(plain.c_str(), 0, &host, nullptr, nullptr), 0);
  for (const fs::path& file : {encoded, plain}) {
    SCOPED_TRACE(file.filename().string());
    EXPECT_EQ(ReadBack(file), pixels) << "the file still decodes to its pixels";
    const std::string dump = Output("tiffdump '" + file.string() + "'");
    for (const char* tag : {"(280)", "(281)", "(340)", "(341)"})
      EXPECT_EQ(dump.find(tag), std::string::npos) << tag << "\n" << dump;
    EXPECT_EQ(Output("exiftool -s -s -s -Artist '" + file.string() + "'"), "Mara Olsen\n");
    EXPECT_EQ(Output("tiffinfo '" + file.string() + "' 2>&1 >/dev/null"), "") << "no complaint";
  }
}

TEST_F(Saving, InPlaceWritesAnswerForFilesTheyCannotServe) {
  const fs::path bmp = Save(MakePicture(40, 8, 8), kBmp, "plain.bmp");
  const fs::path missing = dir_ / "missing.jpg";
  EXPECT_EQ(plugins::CanWriteMetadata((dir_ / "noextension").c_str()), 0);
  EXPECT_EQ(plugins::CanWriteMetadata(bmp.c_str()), 0);  // BMP carries no metadata
  EXPECT_EQ(plugins::CanWriteMetadata(missing.c_str()), 0);
  EXPECT_EQ(plugins::CanWriteAudio(bmp.c_str()), 0);  // no bundled format carries audio

  EXPECT_EQ(plugins::WriteMetadataToFile(nullptr, 0, nullptr, nullptr, nullptr), -7);
  EXPECT_EQ(
      plugins::WriteMetadataToFile((dir_ / "noextension").c_str(), 0, nullptr, nullptr, nullptr),
      -3);
  EXPECT_EQ(
      plugins::WriteMetadataToFile((dir_ / "x.unknown").c_str(), 0, nullptr, nullptr, nullptr), -3);
  EXPECT_EQ(plugins::WriteMetadataToFile(bmp.c_str(), 0, nullptr, nullptr, nullptr), -5);
  EXPECT_EQ(plugins::WriteMetadataToFile(missing.c_str(), 0, nullptr, nullptr, nullptr), -1);
  EXPECT_FALSE(fs::exists(missing));
  EXPECT_EQ(plugins::WriteAudioToFile(bmp.c_str(), 0, nullptr, nullptr, nullptr), -5);
}

// Three pages of different depths, the first with metadata.
fs::path MakeThreePageTiff(const fs::path& path, const SampleMetadata& metadata) {
  const Dib deep = MakePicture(48, 30, 20, 11), rgb = MakePicture(40, 20, 30, 12),
            grey = MakePicture(80, 16, 16, 13);
  EncodeSession session;
  EXPECT_EQ(session.Open(kTif, path.c_str()), 0);
  IEP_PageS first = RecordOf(deep);
  first.metadata = metadata.Chain();
  EXPECT_EQ(session.AddPage(0, 1, &first, nullptr, nullptr, nullptr, false), 0);
  IEP_PageS second = RecordOf(rgb), third = RecordOf(grey);
  EXPECT_EQ(session.AddPage(1, 1, &second, nullptr, nullptr, nullptr, false), 0);
  EXPECT_EQ(session.AddPage(2, 1, &third, nullptr, nullptr, nullptr, false), 0);
  EXPECT_EQ(session.Finish(nullptr, nullptr), 0);
  return path;
}

TEST_F(Saving, ReplacingOnePageKeepsTheOthersAtFullDepthWithTheirTags) {
  const SampleMetadata metadata;
  const fs::path file = MakeThreePageTiff(dir_ / "pages.tif", metadata);
  int format0 = 0, format2 = 0;
  const std::vector<Rgb16> page0 = ReadBack(file, 0, &format0);
  const std::vector<Rgb16> page2 = ReadBack(file, 2, &format2);
  ASSERT_EQ(format0, 48);
  ASSERT_EQ(format2, 80);
  EXPECT_EQ(page0, Colours(MakePicture(48, 30, 20, 11)));
  fs::permissions(file, fs::perms(0640));

  const Dib replacement = MakePicture(40, 25, 25, 99);
  EncodeSession session;
  ASSERT_EQ(session.Open(kTif, file.c_str()), 0);
  IEP_PageS record = RecordOf(replacement);
  ASSERT_EQ(session.AddPage(1, 0, &record, nullptr, nullptr, nullptr, false), 0);
  ASSERT_EQ(session.Finish(nullptr, nullptr), 0);
  EXPECT_EQ(session.Abort(), -6);  // after Finish there is nothing to abort

  int format = 0;
  EXPECT_EQ(ReadBack(file, 0, &format), page0);
  EXPECT_EQ(format, 48);
  EXPECT_EQ(ReadBack(file, 1), Colours(replacement));
  EXPECT_EQ(ReadBack(file, 2, &format), page2);
  EXPECT_EQ(format, 80);
  EXPECT_EQ(Shell("tiffinfo '" + file.string() + "'"), 0);
  EXPECT_EQ(Output("identify '" + file.string() + "' | wc -l"), "3\n");
  ExpectSampleMetadata(file, 1);
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"pages.tif"});  // no temporary file left
}

// Page `page` of an existing TIFF replaced through an encode session.
void ReplacePage(const fs::path& file, int page, const Dib& dib) {
  EncodeSession session;
  ASSERT_EQ(session.Open(kTif, file.c_str()), 0);
  IEP_PageS record = RecordOf(dib);
  ASSERT_EQ(session.AddPage(page, 0, &record, nullptr, nullptr, nullptr, false), 0);
  ASSERT_EQ(session.Finish(nullptr, nullptr), 0);
}

// A later page's own texts go into its own directory, come back from the decoder for that
// page, and stay through a rewrite of another page.
TEST_F(Saving, LaterPagesKeepTheirOwnTextsThroughARewrite) {
  char artist[] = "Third page";
  char description[] = "a grey strip";
  PI_MetadataItemS texts[2]{};
  texts[0].tag = 315;
  texts[0].type = PI_TYPE_ASCII;
  texts[0].count = sizeof artist;
  texts[0].value.pointer = artist;
  texts[0].next = &texts[1];
  texts[1].tag = 270;
  texts[1].type = PI_TYPE_ASCII;
  texts[1].count = sizeof description;
  texts[1].value.pointer = description;
  const fs::path file = dir_ / "texts.tif";
  const Dib first = MakePicture(40, 24, 20, 1), second = MakePicture(40, 24, 20, 2),
            third = MakePicture(40, 24, 20, 3);
  {
    EncodeSession session;
    ASSERT_EQ(session.Open(kTif, file.c_str()), 0);
    IEP_PageS a = RecordOf(first), b = RecordOf(second), c = RecordOf(third);
    c.metadata = texts;
    ASSERT_EQ(session.AddPage(0, 1, &a, nullptr, nullptr, nullptr, false), 0);
    ASSERT_EQ(session.AddPage(1, 1, &b, nullptr, nullptr, nullptr, false), 0);
    ASSERT_EQ(session.AddPage(2, 1, &c, nullptr, nullptr, nullptr, false), 0);
    ASSERT_EQ(session.Finish(nullptr, nullptr), 0);
  }
  const std::string command =
      "exiftool -s -s -s -IFD2:Artist -IFD2:ImageDescription '" + file.string() + "'";
  ASSERT_EQ(Output(command), "Third page\na grey strip\n");
  {
    plugins::Image image(file.c_str());
    plugins::Metadata* metadata = image.GetMetadata(2);
    ASSERT_NE(metadata, nullptr);
    EXPECT_NE(metadata->Find(315), nullptr);
  }
  const Dib replacement = MakePicture(40, 24, 20, 9);
  ReplacePage(file, 1, replacement);
  EXPECT_EQ(Output(command), "Third page\na grey strip\n");
  EXPECT_EQ(ReadBack(file, 1), Colours(replacement));
  EXPECT_EQ(ReadBack(file, 2), Colours(third));
}

// Replacing one page of a TIFF another program wrote (Deflate, where the encoder writes LZW)
// copies the other pages' stored data as it is: they keep their compression and pixels.
TEST_F(Saving, UntouchedPagesKeepTheirStoredData) {
  const fs::path file = dir_ / "zip.tif";
  ASSERT_EQ(Shell("convert -size 40x24 gradient:red-blue -size 40x24 xc:orange -seed 3 "
                  "-size 40x24 plasma:fractal -compress zip '" +
                  file.string() + "'"),
            0);
  const std::string compressions = "identify -format '%C\\n' '" + file.string() + "'";
  ASSERT_EQ(Output(compressions), "Zip\nZip\nZip\n");
  const std::vector<Rgb16> page0 = ReadBack(file, 0), page2 = ReadBack(file, 2);

  const Dib replacement = MakePicture(40, 24, 20, 5);
  ReplacePage(file, 1, replacement);

  EXPECT_EQ(Output(compressions), "Zip\nLZW\nZip\n");
  EXPECT_EQ(ReadBack(file, 0), page0);
  EXPECT_EQ(ReadBack(file, 1), Colours(replacement));
  EXPECT_EQ(ReadBack(file, 2), page2);
  EXPECT_EQ(Shell("tiffinfo '" + file.string() + "'"), 0);
}

// A page another program stored on its side with its own tag 6 (ImageMagick, tiffset) is
// copied as it is stored when another page is replaced: its tag goes with its stored data,
// so it still stands upright, for the decoder and for ImageMagick alike.
TEST_F(Saving, AnUntouchedPageStoredTurnedKeepsItsOrientation) {
  const fs::path file = dir_ / "turned.tif";
  fs::copy_file(DataPath("plugins/orientation/pages.tif"), file);
  const std::vector<Rgb16> upright = ReadBack(file, 0);
  ASSERT_FALSE(upright.empty());

  ReplacePage(file, 1, MakePicture(24, 64, 48, 5));

  EXPECT_EQ(Output("exiftool -s -s -s -n -IFD0:Orientation '" + file.string() + "'"), "6\n");
  EXPECT_EQ(ReadBack(file, 0), upright);
  plugins::Image image(file.c_str());
  EXPECT_EQ(image.GetWidth(), 64);
  EXPECT_EQ(image.GetHeight(), 48);
  // ImageMagick's own reading: the red, green over blue, yellow quarters in their places.
  EXPECT_EQ(Output("convert '" + file.string() +
                   "[0]' -auto-orient -crop 2x2@ +repage -scale 1x1 -depth 8 txt:- | "
                   "grep -o '#[0-9A-F]\\{6\\}'"),
            "#FF0000\n#00FF00\n#0000FF\n#FFFF00\n");
}

TEST_F(Saving, AnEncoderOfOnePagePerFileTakesOnePage) {
  const Dib picture = MakePicture(40, 8, 8);
  const fs::path file = dir_ / "one.tse";
  EncodeSession session;
  ASSERT_EQ(session.Open(kSingle, file.c_str()), 0);
  IEP_PageS record = RecordOf(picture);
  EXPECT_EQ(session.AddPage(0, 1, &record, nullptr, nullptr, nullptr, false), 0);
  EXPECT_EQ(session.AddPage(1, 1, &record, nullptr, nullptr, nullptr, false), -2);
  EXPECT_EQ(session.AddPage(5, 1, &record, nullptr, nullptr, nullptr, false), -6);
  EXPECT_EQ(session.AddPage(1, 1, nullptr, nullptr, nullptr, nullptr, false), -7);
  EXPECT_EQ(session.Finish(nullptr, nullptr), 0);
  EXPECT_TRUE(fs::exists(file));

  EncodeSession unknown;
  EXPECT_EQ(unknown.Open(PI_FORMAT_ID('N', 'O', 'N', 'E'), file.c_str()), -1);
  EXPECT_EQ(unknown.Open(kSingle, nullptr), -7);
  EXPECT_EQ(unknown.Finish(nullptr, nullptr), -6);
}

int FailingRename(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

// A new picture gets the mode the user's mask gives new files; one written over keeps its own.
TEST_F(Saving, ANewFileTakesTheUsersMaskAndARewriteKeepsTheMode) {
  struct MaskGuard {
    mode_t previous = ::umask(027);
    ~MaskGuard() { ::umask(previous); }
  } mask;
  const Dib picture = MakePicture(24, 40, 30, 3);
  for (const uint32_t format : {kJpg, kPng, kTif}) {
    const std::string name = "mode." + std::to_string(format);
    SCOPED_TRACE(name);
    const fs::path file = Save(picture, format, name);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));
    fs::permissions(file, fs::perms(0604));
    Save(picture, format, name);
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0604));
  }
  EXPECT_EQ(FilesIn(dir_).size(), 3u) << "no temporary file is left";
}

TEST_F(Saving, AFailedSaveLeavesTheOldFileByteForByte) {
  const Dib old = MakePicture(40, 40, 40, 5), replacement = MakePicture(40, 40, 40, 6);
  const fs::path file = Save(old, kPng, "old.png");
  const std::string bytes = ReadFile(file);
  IEP_PageS record = RecordOf(replacement);
  struct Case {
    const char* name;
    const char* failure;  // injected into the test encoder
    bool rename;          // the final rename fails
    bool abort;           // the caller gives up before Finish
    int addResult;
    int finishResult;
  };
  const Case cases[] = {
      {"abort before finish", nullptr, false, true, 0, 0},
      {"write error", "write", false, false, -5, 0},
      {"cancelled", "cancel", false, false, -5, 0},
      {"rename fails", nullptr, true, false, 0, -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.failure)
      setenv("PICORA_TEST_ENCODER_FAIL", c.failure, 1);
    else
      unsetenv("PICORA_TEST_ENCODER_FAIL");
    EncodeSession::SetRenameForTesting(c.rename ? FailingRename : nullptr);
    EncodeSession session;
    ASSERT_EQ(session.Open(kMulti, file.c_str()), 0);
    EXPECT_EQ(session.AddPage(0, 0, &record, nullptr, nullptr, nullptr, false), c.addResult);
    if (c.addResult != 0) {
      EXPECT_EQ(session.lastError(), c.failure == std::string("write") ? -5 : -7);
    }
    if (c.abort || c.addResult != 0)
      EXPECT_EQ(session.Abort(), 0);
    else
      EXPECT_EQ(session.Finish(nullptr, nullptr), c.finishResult);
    EXPECT_EQ(ReadFile(file), bytes);
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"old.png"});
  }
}

// The chunk types of a PNG file in order, "" for a chunk whose CRC is wrong or that runs past
// the end.
std::vector<std::string> PngChunks(const std::string& file) {
  const auto crc = [](const unsigned char* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
  };
  const auto be32 = [](const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  };
  std::vector<std::string> types;
  const auto* b = reinterpret_cast<const unsigned char*>(file.data());
  for (size_t at = 8; at + 12 <= file.size();) {
    const size_t length = be32(b + at);
    if (at + 12 + length > file.size()) return types.push_back(""), types;
    const bool good = crc(b + at + 4, length + 4) == be32(b + at + 8 + length);
    types.push_back(good ? file.substr(at + 4, 4) : "");
    at += 12 + length;
  }
  return types;
}

// A PNG goes to disk as it is encoded: the metadata chunks right after the header, every chunk
// whole, the picture and its items read back; a write that fails part way (here the file-size
// limit) leaves the old file byte for byte and no temporary file.
TEST_F(Saving, APngIsWrittenAsItIsEncoded) {
  const SampleMetadata metadata;
  const Dib picture = MakePicture(40, 333, 211, 9);  // noise: the file is many slices long
  const fs::path file = dir_ / "streamed.png";
  {
    EncodeSession session;
    ASSERT_EQ(session.Open(kPng, file.c_str()), 0);
    IEP_PageS record = RecordOf(picture);
    record.metadata = metadata.Chain();
    ASSERT_EQ(session.AddPage(0, 1, &record, nullptr, nullptr, nullptr, false), 0);
    ASSERT_EQ(session.Finish(nullptr, nullptr), 0);
  }
  const std::vector<std::string> chunks = PngChunks(ReadFile(file));
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks.front(), "IHDR");
  EXPECT_EQ(chunks.back(), "IEND");
  const auto firstData = std::find(chunks.begin(), chunks.end(), "IDAT");
  ASSERT_NE(firstData, chunks.end());
  EXPECT_GT(firstData - chunks.begin(), 1) << "the metadata comes before the pixels";
  for (auto it = chunks.begin() + 1; it != chunks.end() - 1; ++it)
    EXPECT_TRUE(it < firstData ? *it != "IDAT" && !it->empty() : *it == "IDAT") << *it;
  EXPECT_EQ(ReadBack(file), Colours(picture));
  ExpectSampleMetadata(file, 1);

  const fs::path old = Save(MakePicture(40, 16, 16, 2), kPng, "old.png");
  const std::string bytes = ReadFile(old);
  ASSERT_LT(bytes.size(), 64u << 10);
  const auto previous = signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limit = saved;
  limit.rlim_cur = 64u << 10;
  setrlimit(RLIMIT_FSIZE, &limit);
  const int rc = plugins::EncodeDibToFile(MakePicture(40, 512, 512, 3), kPng, nullptr, old.c_str(),
                                          nullptr, nullptr);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  EXPECT_EQ(rc, IEP_ERR_WRITE);
  EXPECT_EQ(ReadFile(old), bytes);
  EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"old.png", "streamed.png"}));
}

TEST_F(Saving, AnUnwritableFolderFailsTheOpen) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
  const fs::path file = Save(MakePicture(40, 8, 8), kPng, "old.png");
  const std::string bytes = ReadFile(file);
  fs::permissions(dir_, fs::perms(0555));
  EncodeSession session;
  EXPECT_EQ(session.Open(kPng, file.c_str()), -5);
  EXPECT_EQ(session.Abort(), 0);
  fs::permissions(dir_, fs::perms(0755));
  EXPECT_EQ(ReadFile(file), bytes);
}

// A child rewriting the file again and again is killed at random moments: the file is always
// one of the two complete versions, never missing or cut.
TEST_F(Saving, AKilledSaveLeavesTheOldOrTheNewFile) {
  const Dib a = MakePicture(40, 300, 200, 1), b = MakePicture(40, 300, 200, 2);
  const fs::path file = Save(a, kPng, "photo.png");
  const std::vector<Rgb16> colours[2] = {Colours(a), Colours(b)};
  std::mt19937 random(7);
  for (int round = 0; round < 6; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) {
        EncodeSession session;
        IEP_PageS record = RecordOf(i % 2 ? a : b);
        if (session.Open(kPng, file.c_str()) != 0 ||
            session.AddPage(0, 0, &record, nullptr, nullptr, nullptr, false) != 0 ||
            session.Finish(nullptr, nullptr) != 0)
          _exit(1);
      }
    }
    usleep(useconds_t(20000 + random() % 60000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself";
    const std::vector<Rgb16> now = ReadBack(file);
    EXPECT_TRUE(now == colours[0] || now == colours[1]) << "round " << round;
  }
}

TEST_F(Saving, SixteenBitPagesIntoAnEightBitFormatAskOncePerPage) {
  const Dib deep = MakePicture(80, 8, 8);
  IEP_PageS record = RecordOf(deep);
  int asked = 0;
  int answer = foundation::IDCANCEL;
  foundation::SetMessageBoxHook([&](const foundation::MessageBoxRequest& request) {
    ++asked;
    EXPECT_EQ(request.type, foundation::MB_OKCANCEL | foundation::MB_ICONWARNING);
    EXPECT_FALSE(request.text.empty());
    return answer;
  });
  EncodeSession session;
  ASSERT_EQ(session.Open(kGif, (dir_ / "frames.gif").c_str()), 0);
  EXPECT_EQ(session.AddPage(0, 1, &record, nullptr, nullptr, nullptr, true), -3);
  EXPECT_EQ(asked, 1);
  answer = foundation::IDOK;
  EXPECT_EQ(session.AddPage(0, 1, &record, nullptr, nullptr, nullptr, true), 0);
  EXPECT_EQ(session.AddPage(1, 1, &record, nullptr, nullptr, nullptr, true), 0);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(session.Finish(nullptr, nullptr), 0);
  // A format that keeps 16 bits does not ask; nor does a caller that passes no warn.
  EncodeSession png;
  ASSERT_EQ(png.Open(kPng, (dir_ / "deep.png").c_str()), 0);
  EXPECT_EQ(png.AddPage(0, 1, &record, nullptr, nullptr, nullptr, true), 0);
  EXPECT_EQ(png.Finish(nullptr, nullptr), 0);
  EXPECT_EQ(asked, 3);
}

struct ProgressLog {
  std::vector<double> fractions;
  int stopAfter = -1;  // answer 0 after this many reports
  static int32_t Report(void* context, int32_t done, int32_t total) {
    auto* log = static_cast<ProgressLog*>(context);
    log->fractions.push_back(total > 0 ? double(done) / total : -1);
    return log->stopAfter < 0 || int(log->fractions.size()) <= log->stopAfter;
  }
};

TEST_F(Saving, ProgressIsOneRangeOverConversionAndEncoding) {
  const Dib picture = MakePicture(40, 64, 256);  // GIF takes it through a palette conversion
  ProgressLog log;
  ASSERT_EQ(plugins::EncodeDibToFile(picture, kGif, nullptr, (dir_ / "p.gif").c_str(),
                                     ProgressLog::Report, &log),
            0);
  ASSERT_GE(log.fractions.size(), 4u);
  EXPECT_TRUE(std::is_sorted(log.fractions.begin(), log.fractions.end()));
  EXPECT_GE(log.fractions.front(), 0.0);
  EXPECT_LE(log.fractions.front(), 0.5);
  EXPECT_GT(log.fractions.back(), 0.5);
  EXPECT_LE(log.fractions.back(), 1.0);

  ProgressLog stop;
  stop.stopAfter = 0;
  EXPECT_EQ(plugins::EncodeDibToFile(picture, kPng, nullptr, (dir_ / "stopped.png").c_str(),
                                     ProgressLog::Report, &stop),
            IEP_ERR_CANCELLED);
  EXPECT_FALSE(fs::exists(dir_ / "stopped.png"));
}

// A JPEG encode stopped from its progress callback, early and after its output grew past its
// first buffer, ends cleanly (this freed the output twice before), leaves no file, and the
// encoder still writes the next picture.
TEST_F(Saving, AJpegEncodeStoppedFromItsCallbackEndsCleanly) {
  const Dib picture = MakePicture(40, 1024, 768, 7);  // noise: the output outgrows 64 KiB
  for (int stopAfter : {0, 2, 6, 11}) {
    SCOPED_TRACE(stopAfter);
    ProgressLog stop;
    stop.stopAfter = stopAfter;
    const fs::path path = dir_ / "stopped.jpg";
    EXPECT_EQ(
        plugins::EncodeDibToFile(picture, kJpg, nullptr, path.c_str(), ProgressLog::Report, &stop),
        IEP_ERR_CANCELLED);
    EXPECT_FALSE(fs::exists(path));
  }
  const fs::path whole = Save(picture, kJpg, "whole.jpg");
  EXPECT_GT(fs::file_size(whole), 64u * 1024u);
}

TEST_F(Saving, JpegTurnsAreLosslessAndRefuseOrTrimPartialBlocks) {
  int index = -1;
  plugins::IE_PlugIn* encoder = manager_->FindEncoderById(kJpg, &index);
  ASSERT_NE(encoder, nullptr);
  auto turn = encoder->JpegTransform();
  ASSERT_NE(turn, nullptr);
  const fs::path photo = DataPath("plugins/photo.jpg");  // 48 x 32: whole 16 x 16 blocks
  const fs::path ours = dir_ / "ours.jpg", theirs = dir_ / "theirs.jpg";
  // The operations of the IJG transform set, each as jpegtran does it.
  const std::pair<int, const char*> operations[] = {
      {1, "-flip horizontal"}, {2, "-flip vertical"}, {3, "-transpose"}, {4, "-transverse"},
      {5, "-rotate 90"},       {6, "-rotate 180"},    {7, "-rotate 270"}};
  for (const auto& [op, theirArgs] : operations) {
    SCOPED_TRACE(theirArgs);
    ASSERT_EQ(turn(photo.c_str(), ours.c_str(), op, nullptr, nullptr, 0), 1);
    ASSERT_EQ(Shell(std::string("jpegtran ") + theirArgs + " -perfect -copy all -outfile '" +
                    theirs.string() + "' '" + photo.string() + "'"),
              0);
    const std::string ourPixels = Output("djpeg -pnm '" + ours.string() + "'");
    EXPECT_FALSE(ourPixels.empty());
    EXPECT_EQ(ourPixels, Output("djpeg -pnm '" + theirs.string() + "'"));
    EXPECT_EQ(Output("exiftool -s -s -s -DateTimeOriginal '" + ours.string() + "'"),
              "2004:10:06 12:34:56\n");
  }
  EXPECT_EQ(turn(photo.c_str(), (dir_ / "t.jpg").c_str(), 0, nullptr, nullptr, 0), 1);
  EXPECT_EQ(turn(photo.c_str(), (dir_ / "t.jpg").c_str(), 8, nullptr, nullptr, 0), 0);

  // 50 x 30 does not fill its last blocks: refused, nothing written.
  const fs::path odd = Save(MakePicture(40, 50, 30), kJpg, "odd.jpg");
  const fs::path out = dir_ / "odd-turned.jpg";
  char message[PI_JPEGTRANS_ERROR_BYTES] = "unchanged";
  EXPECT_EQ(turn(odd.c_str(), out.c_str(), 5, nullptr, nullptr, message), 0);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_NE(std::string(message), "unchanged") << "the refusal is explained";
  EXPECT_NE(std::string(message), "");
  // Allowed to trim, the partial edge blocks go, as with jpegtran -trim.
  ASSERT_EQ(turn(odd.c_str(), out.c_str(), 5 | PI_JPEGTRANS_TRIM, nullptr, nullptr, message), 1);
  ASSERT_EQ(Shell("jpegtran -rotate 90 -trim -copy all -outfile '" + theirs.string() + "' '" +
                  odd.string() + "'"),
            0);
  EXPECT_EQ(Output("djpeg -pnm '" + out.string() + "'"),
            Output("djpeg -pnm '" + theirs.string() + "'"));
}

TEST_F(Saving, OptionsBlocksOfAnySizeAreRefusedNotTrusted) {
  int index = -1;
  plugins::IE_PlugIn* test = manager_->FindEncoderById(kMulti, &index);
  ASSERT_NE(test, nullptr);
  const struct {
    const char* said;
    int result;
    size_t size;
  } cases[] = {
      {"16", 0, 16},
      {"0", 0, 0},
      {"4", IEP_ERR_PARAM_SIZE, 0},
      {"65537", IEP_ERR_PARAM_SIZE, 0},
      {"4294967295", IEP_ERR_PARAM_SIZE, 0},
  };
  for (const auto& c : cases) {
    setenv("PICORA_TEST_ENCODER_PARAMS", c.said, 1);
    std::vector<uint8_t> block;
    EXPECT_EQ(plugins::GetDefaultEncodeParams(test, kMulti, block), c.result) << c.said;
    EXPECT_EQ(block.size(), c.size) << c.said;
  }

  // The bundled encoders take only blocks of their own size, whatever the bytes say.
  const Dib picture = MakePicture(40, 8, 8);
  std::mt19937 random(3);
  for (uint32_t formatId : {kJpg, kPng, kTif, kGif, kWebp}) {
    plugins::IE_PlugIn* codec = manager_->FindEncoderById(formatId, &index);
    std::vector<uint8_t> defaults;
    ASSERT_EQ(plugins::GetDefaultEncodeParams(codec, formatId, defaults), 0);
    for (int round = 0; round < 40; ++round) {
      std::vector<uint8_t> block(8 + random() % 40);
      for (auto& byte : block) byte = uint8_t(random());
      const uint32_t size = round % 2 ? uint32_t(block.size()) : uint32_t(random());
      std::memcpy(block.data(), &size, 4);
      const int rc = plugins::EncodeDibToFile(picture, formatId, block.data(),
                                              (dir_ / "fuzz").c_str(), nullptr, nullptr);
      if (size != defaults.size()) {
        EXPECT_EQ(rc, IEP_ERR_PARAM_SIZE) << size;
      }
    }
  }
}

// Damaged files met by the in-place writers and the JPEG turn: an answer every time, and a
// file that could not be rewritten is left exactly as it was.
TEST_F(Saving, DamagedFilesAreRefusedOrRewrittenNeverTruncated) {
  int index = -1;
  auto turn = manager_->FindEncoderById(kJpg, &index)->JpegTransform();
  ASSERT_NE(turn, nullptr);
  const SampleMetadata sample;
  plugins::Metadata metadata(sample.Chain());
  std::mt19937 random(11);
  for (const char* name : {"photo.jpg", "rgb.png", "pages.tif", "lossy.webp"}) {
    const std::string whole = ReadFile(DataPath(std::string("plugins/") + name));
    const fs::path file = dir_ / name;
    for (int round = 0; round < 30; ++round) {
      std::string damaged = whole;
      if (round % 2) {
        damaged.resize(random() % whole.size());
      } else {
        for (int k = 0; k < 8; ++k) damaged[random() % damaged.size()] = char(random());
      }
      WriteFile(file, damaged);
      const int rc = plugins::WriteMetadataToFile(file.c_str(), 0, &metadata, nullptr, nullptr);
      if (rc != 0) {
        EXPECT_EQ(ReadFile(file), damaged) << name << " round " << round;
      }
      if (std::string(name) == "photo.jpg") {
        const fs::path out = dir_ / "turned.jpg";
        fs::remove(out);
        if (turn(file.c_str(), out.c_str(), 5, nullptr, nullptr, 0) == 0) {
          EXPECT_FALSE(fs::exists(out));
        }
      }
    }
  }
  for (const std::string& left : FilesIn(dir_))
    EXPECT_NE(left.rfind(".zav", 0), 0u) << "a temporary file stayed: " << left;
}

// The options dialog edits the caller's block in place, and only when confirmed.
TEST_F(Saving, OptionsDialogsEditTheBlockOnlyWhenConfirmed) {
  int index = -1;
  plugins::IE_PlugIn* codec = manager_->FindEncoderById(kTif, &index);
  ASSERT_NE(codec, nullptr);
  std::vector<uint8_t> block;
  ASSERT_EQ(plugins::GetDefaultEncodeParams(codec, kTif, block), 0);
  const std::vector<uint8_t> defaults = block;
  for (bool confirm : {false, true}) {
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      dialog->findChild<QComboBox*>("compression")->setCurrentIndex(3);
      dialog->findChild<QSpinBox*>("jpegQuality")->setValue(55);
      dialog->findChild<QCheckBox*>("remember")->setChecked(true);
      confirm ? dialog->accept() : dialog->reject();
    });
    EXPECT_EQ(codec->ShowEncodeParamsDialog(kTif, nullptr, block.data()), 0);
    if (!confirm) {
      EXPECT_EQ(block, defaults);
    }
  }
  int32_t fields[5];
  std::memcpy(fields, block.data(), sizeof fields);
  EXPECT_EQ(fields[1], IEP_PARAMS_REMEMBER);
  EXPECT_EQ(fields[2], 3);   // JPEG compression
  EXPECT_EQ(fields[3], 55);  // its quality
  // With these options the encoder writes only what JPEG compression can hold.
  const Dib deep = MakePicture(80, 16, 16);
  const fs::path file = Save(deep, kTif, "jpeg.tif", block.data());
  EXPECT_EQ(Output("tiffinfo '" + file.string() + "' | grep -c 'Compression Scheme: JPEG'"), "1\n");
  EXPECT_EQ(codec->ShowEncodeParamsDialog(kTif, nullptr, nullptr), IEP_ERR_PARAM);
  uint32_t wrongSize[2] = {12, 0};
  EXPECT_EQ(codec->ShowEncodeParamsDialog(kTif, nullptr, wrongSize), IEP_ERR_PARAM_SIZE);
}

}  // namespace
}  // namespace picora::test
