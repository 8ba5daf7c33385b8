// The image object: lazy opening and its page table against a decoder in the test process,
// and every decode mode against the bundled codec file and its fixture pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "../picture_util.h"
#include "decoded_bitmap.h"
#include "imaging/gamma.h"
#include "imaging/pixel_format.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "scripted_decoder.h"
#include "test_env.h"

namespace picora::test {
namespace {

using plugins::DecodeParams;
using plugins::Image;

// Largest channel difference between a decoded page and a reference picture of its size.
int DifferenceFromReference(imaging::HBITMAP bitmap, const RgbPicture& reference) {
  // A size mismatch gives -1, which no real difference can be, since those start at 0. It also
  // keeps the loops from indexing past the rows of a bitmap smaller than the reference.
  if (SectionWidth(bitmap) != reference.width || SectionHeight(bitmap) != reference.height)
    return -1;
  int worst = 0;
  for (int y = 0; y < reference.height; ++y)
    for (int x = 0; x < reference.width; ++x) {
      // SectionPixel answers blue, green, red while the reference samples run red, green, blue, so
      // p[2] is held against rgb[0]. With a 48 wide reference, pixel (2, 1) starts at sample (48 +
      // 2) * 3 = 150.
      const auto p = SectionPixel(bitmap, x, y);
      const uint32_t* rgb =
          &reference.samples[(size_t(y) * size_t(reference.width) + size_t(x)) * 3];
      worst = std::max({worst, std::abs(p[2] - int(rgb[0])), std::abs(p[1] - int(rgb[1])),
                        std::abs(p[0] - int(rgb[2]))});
    }
  return worst;
}

std::string Fixture(const std::string& name) {
  return DataPath("plugins/" + name).string();
}
RgbPicture Reference(const std::string& name) {
  return ReadPnm(DataPath("plugins/ref/" + name));
}

// ---- against a scripted decoder ----------------------------------------------------------

// A source that can be told to fail, counting how often it is asked to open.
class CountingSource : public plugins::MemoryImageSource {
 public:
  CountingSource(const void* data, uint64_t size, bool fail)
      : MemoryImageSource(data, size, ""), fail_(fail) {}
  // The count goes up before the failure is decided, so refused attempts are counted too. A 0
  // tells the image that the source could not be opened.
  int Open() override {
    ++opens;
    return fail_ ? 0 : MemoryImageSource::Open();
  }
  int opens = 0;

 private:
  bool fail_;
};

// Puts a single scripted decoder behind Image. Image finds its manager, and the decoder its
// script, through pointers shared by the whole process, so the constructor sets both and the
// destructor clears them before the members they point to are gone.
class ScriptedImage : public ::testing::Test {
 protected:
  ScriptedImage() : manager_(&store_) {
    plugins::InitRecord record;
    record.applicationFolder = MakeTempDir("app").string();
    record.quiet = true;
    manager_.Initialize(record);
    manager_.AddPlugIn(std::make_unique<ScriptedDecoder>(&manager_));
    Image::SetPlugInManager(&manager_);
    SetDecoderScript(&script_);
  }
  ~ScriptedImage() override {
    Image::SetPlugInManager(nullptr);
    SetDecoderScript(nullptr);
  }

  // An image of a nameless block, which every enabled decoder is offered.
  std::unique_ptr<Image> MakeImage(bool failingSource = false) {
    // The image takes ownership through the unique_ptr; source_ is only a view for reading the
    // open count. It is valid while that image lives, and the next MakeImage overwrites it.
    source_ = new CountingSource(bytes_, sizeof bytes_, failingSource);
    return std::make_unique<Image>(std::unique_ptr<plugins::ImageSource>(source_));
  }

  // Drives a progressive decode until the image itself leaves the decoding state. The cap of
  // 100000 rounds turns a decode that never ends into a false result instead of a hanging test; a
  // failing band call gives false at once.
  static bool RunBands(Image& image, int steps = 1) {
    for (int i = 0; i < 100000 && image.IsDecoding(); ++i)
      if (!image.DecodeNextBands(steps)) return false;
    return !image.IsDecoding();
  }

  // Declared before manager_, which is constructed with its address, so the store exists first and
  // is destroyed last.
  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_;
  DecoderScript script_;
  const uint8_t bytes_[4] = {1, 2, 3, 4};
  CountingSource* source_ = nullptr;
};

// Reading info() opens nothing; the first getter that needs a value does, and the image closes the
// decoder again by itself. The figures 8, 6 and 24 are the script's defaults.
TEST_F(ScriptedImage, InformationOpensTheDecoderOnceAndClosesIt) {
  auto image = MakeImage();
  EXPECT_EQ(image->info().formatId, PI_FORMAT_UNKNOWN);  // nothing read yet
  EXPECT_EQ(image->GetWidth(), 8);
  EXPECT_EQ(script_.opens, 1);
  EXPECT_EQ(script_.closes, 1);
  EXPECT_FALSE(image->IsOpen());
  EXPECT_EQ(image->GetHeight(), 6);
  EXPECT_EQ(image->GetFormatId(), PI_FORMAT_ID('T', 'S', 'T', 0));
  EXPECT_EQ(image->GetBitsPerPixel(), 24);
  EXPECT_EQ(script_.opens, 1);  // asked again: not reopened
  // EnsureOpen really opens again, unlike the getters that answer from what was read before, yet
  // it too leaves the image closed afterwards.
  EXPECT_TRUE(image->EnsureOpen());
  EXPECT_EQ(script_.opens, 2);
  EXPECT_FALSE(image->IsOpen());
}

// A failed open is remembered: four getters ask in turn, each answers with an empty value, and the
// source is still opened just once.
TEST_F(ScriptedImage, UnreadableSourceIsNotRetried) {
  auto image = MakeImage(true);
  EXPECT_EQ(image->GetWidth(), 0);
  EXPECT_EQ(image->GetLastError(), plugins::kImageSourceFailed);
  EXPECT_EQ(image->GetFormatId(), 0u);
  EXPECT_EQ(image->GetPageCount(), 0);
  EXPECT_EQ(source_->opens, 1);
  image->Reset(true);  // forgetting allows a new try
  EXPECT_EQ(image->GetWidth(), 0);
  EXPECT_EQ(source_->opens, 2);
}

TEST_F(ScriptedImage, PagesAndTheCurrentPage) {
  script_.pageCount = 2;
  script_.imageFlags = IDP_IMAGE_MULTIPAGE;
  // One entry for each page: page 0 has no flags, page 1 has sound, a profile and grey content, so
  // the answers below must change with the current page.
  script_.pageFlags = {0, IDP_PAGE_AUDIO | IDP_PAGE_PROFILE | IDP_PAGE_GRAY};
  auto image = MakeImage();
  EXPECT_TRUE(image->IsMultiPage());
  EXPECT_EQ(image->GetPageCount(), 2);
  // Pages count from 0, so with two pages 2 is the first number out of range. The refused call
  // must leave the current page where it was.
  EXPECT_EQ(image->SetCurrentPage(2), plugins::kImageNoPage);
  EXPECT_EQ(image->GetCurrentPage(), 0);
  EXPECT_FALSE(image->IsOpen());
  EXPECT_FALSE(image->HasAudio());  // several pages: the current page's flag
  EXPECT_EQ(image->SetCurrentPage(1), 0);
  EXPECT_TRUE(image->HasAudio());
  EXPECT_TRUE(image->HasColorProfile());
  EXPECT_TRUE(image->IsGrayscale());
  EXPECT_FALSE(image->IsOpen());
  EXPECT_EQ(script_.opens, script_.closes);
}

// The counterpart of the test above: with one page the image's flags decide. The sound set only on
// the image is seen, the profile set only on the page is not.
TEST_F(ScriptedImage, SinglePageReadsTheImageFlags) {
  script_.imageFlags = IDP_IMAGE_AUDIO;
  script_.pageFlags = {IDP_PAGE_PROFILE};
  auto image = MakeImage();
  EXPECT_TRUE(image->HasAudio());
  EXPECT_FALSE(image->HasColorProfile());
}

TEST_F(ScriptedImage, DecodingEveryFrameOfAnAnimation) {
  script_.pageCount = 3;
  script_.imageFlags = IDP_IMAGE_ANIMATION;
  auto image = MakeImage();
  DecodeParams params;
  params.allPages = 1;
  // The 8 x 6 page is fitted into 4 x 4 with its proportions kept: the smaller of 4/8 and 4/6 is
  // 0.5, which gives 4 x 3.
  params.width = 4;
  params.height = 4;
  ASSERT_TRUE(image->DecodePage(params)) << image->GetLastError();
  EXPECT_EQ(image->GetLastError(), 0);  // the page after the last is no failure
  EXPECT_EQ(image->GetPageCount(), 3);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NE(image->GetPage(n), nullptr);
    EXPECT_NE(image->GetPageBitmap(n), nullptr);
    EXPECT_TRUE(image->GetPage(n)->flags & plugins::kPageComplete);
    EXPECT_EQ(image->GetDecodedWidth(n), 4);
    EXPECT_EQ(image->GetDecodedHeight(n), 3);
    EXPECT_DOUBLE_EQ(image->GetDecodedScale(n), 0.5);
  }
  EXPECT_FALSE(image->IsOpen());
  // One decode for each frame; the attempt that finds no further page is not counted as one.
  EXPECT_EQ(script_.pageDecodes, 3);
}

TEST_F(ScriptedImage, ProgressiveDecodeShowsTheGrowingPage) {
  script_.width = 8;
  script_.height = 40;
  auto image = MakeImage();
  DecodeParams params;
  ASSERT_TRUE(image->BeginProgressiveDecode(params));
  EXPECT_TRUE(image->IsDecoding());
  EXPECT_EQ(image->GetDecodeTime(), 0);
  // The bitmap exists as soon as the decode begins, before any row has arrived. Its handle is kept
  // to check that the finished page is this same bitmap and not a copy.
  imaging::HBITMAP growing = image->GetPageBitmap();
  ASSERT_NE(growing, nullptr);
  EXPECT_EQ(image->DetachPageBitmap(), nullptr);  // the decode still owns it
  int last = 0;
  while (image->IsDecoding() && !image->IsDecodeComplete()) {
    // ASSERT rather than EXPECT, because a failing call that left the image in its decoding state
    // would keep this loop running.
    ASSERT_TRUE(image->DecodeNextBands(7));
    EXPECT_GE(image->GetDecodeProgress(), last);
    last = image->GetDecodeProgress();
    // Progress counts in ten-thousandths of the page. The first 7 of 40 rows give 7 * 10000 / 40 =
    // 1750, and 1750 * 40 / 10000 leads back to row 7. The sixth call has only 5 rows left and
    // ends at 10000 and row 40.
    EXPECT_EQ(image->GetDecodedRect().bottom, std::min(40, last * 40 / 10000));
  }
  EXPECT_EQ(image->GetDecodeProgress(), 10000);
  EXPECT_EQ(image->EndProgressiveDecode(false), 1);
  EXPECT_FALSE(image->IsOpen());
  EXPECT_EQ(image->GetPageBitmap(), growing);
  EXPECT_TRUE(image->IsPageDecoded());
  EXPECT_TRUE(image->IsPageAtFullSize());
  // Row 39 is the last to arrive, so a right colour here shows that the page was filled to its
  // end.
  EXPECT_EQ(SectionPixel(growing, 3, 39),
            (std::array<int, 3>{script_.Blue(3, 39), script_.Green(3, 39), script_.Red(3, 39)}));
}

TEST_F(ScriptedImage, AbandoningAtAnyPointKeepsAPartialPage) {
  // Out of 40 rows: none at all, the first, half of them, and all but the last.
  for (const int steps : {0, 1, 20, 39}) {
    SCOPED_TRACE(steps);
    // A fresh script sets the stop counter back to 0 for each round. The assignment keeps script_
    // at its address, so the pointer given to SetDecoderScript stays valid.
    script_ = DecoderScript{};
    script_.height = 40;
    auto image = MakeImage();
    ASSERT_TRUE(image->BeginProgressiveDecode(DecodeParams{}));
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(image->DecodeNextBands(1));
    EXPECT_EQ(image->GetDecodedRect().Height(), steps);
    EXPECT_EQ(image->EndProgressiveDecode(true), 1);
    EXPECT_FALSE(image->IsDecoding());
    EXPECT_FALSE(image->IsOpen());
    // Abandoning has to reach the decoder as exactly one stop. Afterwards the progress reads 0
    // again although the rows that arrived are kept.
    EXPECT_EQ(script_.stops, 1);
    EXPECT_FALSE(image->IsPageDecoded());
    EXPECT_FALSE(image->IsDecodeComplete());
    EXPECT_EQ(image->GetDecodeProgress(), 0);
    EXPECT_NE(image->DetachPageBitmap(), nullptr);  // the partial page is the image's now
    imaging::DeleteObject(image->GetPageBitmap());
  }
  // Without a decode under way there is nothing to end, even for an image that was never opened,
  // and the answer is an error code instead of 1.
  EXPECT_EQ(MakeImage()->EndProgressiveDecode(true), plugins::kImageWrongState);
}

TEST_F(ScriptedImage, DecoderFailingMidBand) {
  // Bands count from 0, so two calls succeed and the third one fails.
  script_.failAtBand = 2;
  script_.failCode = -1234;
  auto image = MakeImage();
  ASSERT_TRUE(image->BeginProgressiveDecode(DecodeParams{}));
  EXPECT_TRUE(image->DecodeNextBands(1));
  EXPECT_TRUE(image->DecodeNextBands(1));
  EXPECT_FALSE(image->DecodeNextBands(1));
  // The decoder's own code comes through unchanged. The failure does not end the decode:
  // EndProgressiveDecode is still called, succeeds, and leaves the partial bitmap with the page.
  EXPECT_EQ(image->GetLastError(), -1234);
  EXPECT_EQ(image->EndProgressiveDecode(true), 1);
  EXPECT_FALSE(image->IsPageDecoded());
  EXPECT_NE(image->GetPageBitmap(), nullptr);
}

TEST_F(ScriptedImage, ProgressiveDecodeOfAllPagesEndsAtTheLastPageThatExists) {
  script_.pageCount = 3;  // the information promises three pages; two exist
  script_.realPages = 2;
  script_.imageFlags = IDP_IMAGE_MULTIPAGE;
  auto image = MakeImage();
  DecodeParams params;
  params.allPages = 1;
  ASSERT_TRUE(image->BeginProgressiveDecode(params));
  // No EndProgressiveDecode follows: running into the missing third page finishes the decode,
  // closes the image and corrects the page count from 3 to 2, without leaving an error.
  ASSERT_TRUE(RunBands(*image, 2));
  EXPECT_EQ(image->GetLastError(), 0);
  EXPECT_EQ(image->GetPageCount(), 2);
  EXPECT_EQ(image->GetCurrentPage(), 1);
  EXPECT_NE(image->GetPageBitmap(0), nullptr);
  EXPECT_NE(image->GetPageBitmap(1), nullptr);
  EXPECT_EQ(image->GetPage(2), nullptr);
  EXPECT_TRUE(image->IsDecodeComplete());
  EXPECT_FALSE(image->IsOpen());
}

TEST_F(ScriptedImage, VectorPagesAndTheirAreaLimit) {
  script_.width = 20;
  script_.height = 10;
  script_.svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' height='10' "
      "fill='#0000ff'/></svg>";
  auto image = MakeImage();
  DecodeParams params;
  // The page covers 20 * 10 = 200, and 800 is four times that, so each side doubles.
  params.areaLimit = 800;  // grows the page to 40 x 20
  ASSERT_TRUE(image->DecodePage(params));
  EXPECT_EQ(image->GetDecodedWidth(), 40);
  EXPECT_EQ(image->GetDecodedHeight(), 20);
  ASSERT_NE(image->GetPageMetafile(), nullptr);
  EXPECT_TRUE(image->GetPage()->flags & plugins::kPageVector);
  // Index 0 is blue, the colour the drawing is filled with. The bound of 200 leaves room for the
  // renderer's rounding.
  EXPECT_GT(SectionPixel(image->GetPageBitmap(), 20, 10)[0], 200);
  // With rendering off, the second decode replaces the page's result: the bitmap of the first
  // decode is gone and only the drawing remains.
  params.renderVector = 0;
  ASSERT_TRUE(image->DecodePage(params));
  EXPECT_EQ(image->GetPageBitmap(), nullptr);
  EXPECT_NE(image->GetPageMetafile(), nullptr);
}

// ---- pages built in memory ------------------------------------------------------------

TEST(ImageFromDib, DeepPicturesShowTheirDisplayForm) {
  // The page refers to this very object, as the GetPageDib check shows, so it is declared before
  // the image and outlives it.
  imaging::Dib deep;
  deep.Create(6, 4, 64);
  ASSERT_FALSE(deep.IsEmpty());
  // Every byte 0xff makes each 16-bit channel 65535, full scale, which must become 255 in the
  // 24-bit display form.
  std::memset(deep.bits, 0xff, size_t(deep.GetImageSize()));
  Image image;
  EXPECT_FALSE(image.SetPageFromDib(nullptr));
  ASSERT_TRUE(image.SetPageFromDib(&deep));
  EXPECT_EQ(image.GetFormatId(), PI_FORMAT_IN_MEMORY);
  EXPECT_EQ(image.GetPageCount(), 1);
  EXPECT_EQ(image.GetPageDib(), &deep);
  EXPECT_EQ(SectionBits(image.GetPageBitmap()), 24);
  EXPECT_EQ(SectionPixel(image.GetPageBitmap(), 5, 3), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ(image.DetachPageDib(), nullptr);  // the caller's, never the page's
  EXPECT_TRUE(image.IsPageDecoded());
}

TEST(ImageFromDib, RotationTurnsTheBitmapAndItsSize) {
  imaging::Dib picture;
  picture.Create(300, 200, 24);
  std::memset(picture.bits, 0, size_t(picture.GetImageSize()));
  picture.SetPixel24(0, 0, 0xff0000);  // top-left red
  Image image;
  // The size of the page the picture was taken from. 300 of 600 and 200 of 400 both give the scale
  // 0.5.
  const SIZE original{600, 400};
  ASSERT_TRUE(image.SetPageFromDib(&picture, &original));
  EXPECT_DOUBLE_EQ(image.GetDecodedScale(), 0.5);
  ASSERT_TRUE(image.RotatePage(90));
  EXPECT_EQ(image.GetDecodedWidth(), 200);
  EXPECT_EQ(image.GetDecodedHeight(), 300);
  EXPECT_EQ(image.GetRotation(), 90);
  EXPECT_DOUBLE_EQ(image.GetDecodedScale(), 0.5);  // still half the page, turned
  // A positive angle turns clockwise: the top-left pixel of the 300 x 200 picture moves to the
  // right end of the top row, x = 200 - 1 = 199. Red reads as {0, 0, 255} because blue comes
  // first.
  EXPECT_EQ(SectionPixel(image.GetPageBitmap(), 199, 0),
            (std::array<int, 3>{0, 0, 255}));  // now top-right
  ASSERT_TRUE(image.RotatePage(-90));
  EXPECT_EQ(image.GetRotation(), 0);
  EXPECT_EQ(image.GetDecodedWidth(), 300);
  // Only a refused angle is tested here; the page itself stays in place until FreePage, after
  // which even a right angle is refused because there is nothing to turn.
  EXPECT_FALSE(image.RotatePage(45));
  image.FreePage();
  EXPECT_FALSE(image.RotatePage(90));
  EXPECT_EQ(image.GetRotation(), 0);
}

// ---- against the bundled codec file --------------------------------------------------

class CodecImage : public ::testing::Test {
 protected:
  // The application folder is the test program's own, not an empty temporary one as in
  // ScriptedImage, because RegisterPlugIns has to find real decoders there.
  CodecImage() : manager_(&store_) {
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager_.Initialize(record);
    manager_.RegisterPlugIns(-1);
    Image::SetPlugInManager(&manager_);
  }
  ~CodecImage() override { Image::SetPlugInManager(nullptr); }

  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_;
};

TEST_F(CodecImage, FitBoxesGiveThePageAtTheFittedSize) {
  // A box of 0 x 0 sets no limit and gives the full size. The depth defaults to 24, so only the
  // grey picture has to name its own.
  struct Case {
    const char* file;
    int boxWidth, boxHeight;
    int width, height;
    const char* reference;  // at the decoded size, or null
    int tolerance;
    int bits = 24;
  };
  // scaled.jpg is 320 x 240. In a 160 x 200 box the width decides, as 160/320 is less than
  // 200/240, and the page becomes 160 x 120; a 100 x 100 box gives 100 x 75 the same way.
  const Case cases[] = {
      {"photo.jpg", 0, 0, 48, 32, "photo.jpg.ppm", 0},
      {"grey.jpg", 0, 0, 48, 32, "grey.jpg.pgm", 0, 8},          // its grey table comes along
      {"scaled.jpg", 40, 40, 40, 30, "scaled.jpg.1of8.ppm", 0},  // the decoder's own scaling
      {"scaled.jpg", 160, 200, 160, 120, "scaled.jpg.1of2.ppm", 0},
      {"scaled.jpg", 100, 100, 100, 75, nullptr, 0},
      {"palette.png", 24, 24, 24, 16, nullptr, 0},
      {"photo.jpg", 480, 320, 48, 32, "photo.jpg.ppm", 0},  // never enlarged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " in " << c.boxWidth << "x" << c.boxHeight);
    Image image(Fixture(c.file).c_str());
    DecodeParams params;
    params.width = c.boxWidth;
    params.height = c.boxHeight;
    ASSERT_TRUE(image.DecodePage(params)) << image.GetLastError();
    EXPECT_EQ(image.GetDecodedWidth(), c.width);
    EXPECT_EQ(image.GetDecodedHeight(), c.height);
    EXPECT_EQ(image.GetDecodedBits(), c.bits);
    EXPECT_EQ(SectionWidth(image.GetPageBitmap()), c.width);
    // Where no reference picture is given, only the size and the depth are checked.
    if (c.reference) {
      EXPECT_LE(DifferenceFromReference(image.GetPageBitmap(), Reference(c.reference)),
                c.tolerance);
    }
    EXPECT_FALSE(image.IsOpen());
  }
}

TEST_F(CodecImage, BandDecodeMatchesTheOneCallDecode) {
  // 0 is the full size and 80 is a quarter of the 320 pixel width; for both, the two ways must
  // agree exactly. 50 is no such simple fraction and is judged by its average difference.
  for (const int box : {0, 80, 50}) {
    SCOPED_TRACE(box);
    DecodeParams params;
    params.width = params.height = box;
    Image whole(Fixture("scaled.jpg").c_str());
    ASSERT_TRUE(whole.DecodePage(params));
    Image bands(Fixture("scaled.jpg").c_str());
    ASSERT_TRUE(bands.BeginProgressiveDecode(params));
    while (bands.IsDecoding() && !bands.IsDecodeComplete()) ASSERT_TRUE(bands.DecodeNextBands(16));
    EXPECT_EQ(bands.EndProgressiveDecode(false), 1);
    // The sizes have to agree first, because the loops below use the whole decode's width and
    // height to read both bitmaps.
    ASSERT_EQ(SectionWidth(bands.GetPageBitmap()), SectionWidth(whole.GetPageBitmap()));
    ASSERT_EQ(SectionHeight(bands.GetPageBitmap()), SectionHeight(whole.GetPageBitmap()));
    int worst = 0;
    double sum = 0;
    const int w = SectionWidth(whole.GetPageBitmap()), h = SectionHeight(whole.GetPageBitmap());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = 0; k < 3; ++k) {
          const int d = std::abs(SectionPixel(bands.GetPageBitmap(), x, y)[k] -
                                 SectionPixel(whole.GetPageBitmap(), x, y)[k]);
          worst = std::max(worst, d);
          sum += d;
        }
    if (box == 50) {
      // No exact scale of the decoder's: the host shrinks and sharpens, line by line from the
      // top in one case and the whole page from the bottom in the other, so the two place
      // their samples a fraction of a line apart; a page turned over or mixed up would be far
      // off on this vertical gradient.
      EXPECT_LT(sum / (w * h * 3), 12);
    } else {
      EXPECT_EQ(worst, 0);
    }
  }
}

TEST_F(CodecImage, AbandonedBandDecodeKeepsWhatArrived) {
  // The picture has 240 rows: the first only, some part of them, and all but the last. After 37
  // rows the progress is 37 * 10000 / 240 = 1541, rounded down.
  for (const int steps : {1, 37, 239}) {
    SCOPED_TRACE(steps);
    Image image(Fixture("scaled.jpg").c_str());
    ASSERT_TRUE(image.BeginProgressiveDecode(DecodeParams{}));
    for (int i = 0; i < steps; ++i) ASSERT_TRUE(image.DecodeNextBands(1));
    EXPECT_EQ(image.GetDecodeProgress(), steps * 10000 / 240);
    EXPECT_EQ(image.GetDecodedRect(), (RECT{0, 0, 320, steps}));
    EXPECT_EQ(image.EndProgressiveDecode(true), 1);
    EXPECT_FALSE(image.IsOpen());
    EXPECT_FALSE(image.IsPageDecoded());
    // The rows that arrived are those of the whole decode.
    Image whole(Fixture("scaled.jpg").c_str());
    ASSERT_TRUE(whole.DecodePage(DecodeParams{}));
    // Every ninth row is enough to notice shifted or swapped rows. Rows from steps on never
    // arrived and are not compared.
    for (int y = 0; y < steps; y += 9)
      ASSERT_EQ(SectionPixel(image.GetPageBitmap(), 100, y),
                SectionPixel(whole.GetPageBitmap(), 100, y))
          << y;
  }
}

TEST_F(CodecImage, DepthsDitheringAndGamma) {
  Image plain(Fixture("photo.jpg").c_str());
  ASSERT_TRUE(plain.DecodePage(DecodeParams{}));
  imaging::GammaTable table;
  // The same gamma is applied by hand to the plain decode, channel by channel, to get the expected
  // pixels. Both sides keep the order blue, green, red, so nothing is swapped.
  table.SetGamma(1.8);
  {
    Image image(Fixture("photo.jpg").c_str());
    DecodeParams params;
    params.gamma = 1.8;
    ASSERT_TRUE(image.DecodePage(params));
    for (int y = 0; y < 32; y += 5)
      for (int x = 0; x < 48; x += 7) {
        const auto p = SectionPixel(plain.GetPageBitmap(), x, y);
        ASSERT_EQ(SectionPixel(image.GetPageBitmap(), x, y),
                  (std::array<int, 3>{table.table8[p[0]], table.table8[p[1]], table.table8[p[2]]}));
      }
  }
  for (const int dither : {0, 1, 2, 3}) {
    SCOPED_TRACE(dither);
    Image image(Fixture("photo.jpg").c_str());
    DecodeParams params;
    params.bitsPerPixel = 8;
    params.ditherMode = dither;
    ASSERT_TRUE(image.DecodePage(params));
    EXPECT_EQ(image.GetDecodedBits(), 8);
    ASSERT_NE(image.GetPagePalette(), nullptr);
    EXPECT_NE(image.GetPage()->palette, nullptr);  // the page's own
    // The palette's size depends on the dither mode: mode 3 gives 236 colours, the others 240.
    EXPECT_EQ(imaging::GetPaletteSize(image.GetPagePalette()), dither == 3 ? 236 : 240);
    double sum = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        const auto a = SectionPixel(image.GetPageBitmap(), x, y),
                   b = SectionPixel(plain.GetPageBitmap(), x, y);
        sum += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
      }
    // The average error for one channel of one pixel. Dithering spreads errors over neighbouring
    // pixels, so no single pixel is judged. SectionPixel looks each index up in the colour table,
    // which lets 8-bit and 24-bit pages be compared as colours.
    EXPECT_LT(sum / (48 * 32 * 3), dither == 3 ? 8 : 24);
  }
}

TEST_F(CodecImage, MultiPageTiff) {
  Image image(Fixture("pages.tif").c_str());
  EXPECT_TRUE(image.IsMultiPage());
  EXPECT_EQ(image.GetPageCount(), 3);
  // 0 is success here. It fills in the sizes of all pages without decoding them, and they differ,
  // so an answer taken from the wrong page would show.
  EXPECT_EQ(image.ReadAllPageInfo(), 0);
  EXPECT_EQ(image.GetWidth(1), 32);
  EXPECT_EQ(image.GetHeight(1), 48);
  EXPECT_EQ(image.GetWidth(2), 16);
  DecodeParams params;
  params.allPages = 1;
  ASSERT_TRUE(image.DecodePage(params)) << image.GetLastError();
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(DifferenceFromReference(image.GetPageBitmap(n),
                                      Reference("pages.tif." + std::to_string(n) + ".ppm")),
              0);
  }
  EXPECT_EQ(image.SetCurrentPage(3), plugins::kImageNoPage);
  ASSERT_EQ(image.SetCurrentPage(1), 0);
  // Without allPages only the current page is decoded anew, here page 1 with its width of 32.
  ASSERT_TRUE(image.DecodePage(DecodeParams{}));
  EXPECT_EQ(image.GetDecodedWidth(), 32);
  EXPECT_NE(image.GetPageBitmap(0), nullptr);  // other pages keep their decode
}

TEST_F(CodecImage, AnimatedGifFrames) {
  Image image(Fixture("anim.gif").c_str());
  EXPECT_TRUE(image.IsAnimated());
  DecodeParams params;
  params.allPages = 1;
  ASSERT_TRUE(image.DecodePage(params)) << image.GetLastError();
  ASSERT_EQ(image.GetPageCount(), 3);
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    // Each frame is compared as a complete picture of the reference's size, not as the part of it
    // that changed.
    EXPECT_EQ(DifferenceFromReference(image.GetPageBitmap(n),
                                      Reference("anim.gif." + std::to_string(n) + ".ppm")),
              0);
    EXPECT_EQ(image.GetPage(n)->pageInfo.frameDelay, 200);
  }
}

TEST_F(CodecImage, MetadataAndColourProfile) {
  Image image(Fixture("photo.jpg").c_str());
  plugins::Metadata* metadata = image.GetMetadata(0);
  ASSERT_NE(metadata, nullptr);
  EXPECT_FALSE(image.IsOpen());
  const plugins::MetadataItem* make = metadata->Find(271);
  ASSERT_NE(make, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(make->Data()), "TestMaker");
  EXPECT_EQ(image.GetMetadata(0), metadata);  // cached
  // Detaching hands the object to the caller, which must delete it; the unique_ptr does. It stays
  // alive while the next one is read, so the two cannot share an address.
  std::unique_ptr<plugins::Metadata> detached(image.DetachMetadata(0));
  EXPECT_EQ(detached.get(), metadata);
  std::unique_ptr<plugins::Metadata> fresh(image.DetachMetadata(0));
  EXPECT_NE(fresh, nullptr);  // read anew once handed over
  EXPECT_EQ(image.GetMetadata(5), nullptr);

  EXPECT_TRUE(image.HasColorProfile());
  const std::string path = (MakeTempDir("profile") / "photo.icc").string();
  ASSERT_TRUE(image.ExtractColorProfile(path.c_str())) << image.GetLastError();
  std::ifstream in(path, std::ios::binary);
  const std::string profile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An ICC profile begins with a header of 128 bytes that carries the signature "acsp" at offset
  // 36. The size is asserted first because substr throws when it starts past the end.
  ASSERT_GT(profile.size(), 128u);
  EXPECT_EQ(profile.substr(36, 4), "acsp");
  EXPECT_FALSE(image.ExtractAudio((path + ".wav").c_str()));
  EXPECT_EQ(image.GetLastError(), plugins::kImageNoAudio);
  EXPECT_FALSE(image.IsOpen());

  Image plain(Fixture("palette.png").c_str());
  EXPECT_FALSE(plain.HasColorProfile());
  EXPECT_FALSE(plain.ExtractColorProfile(path.c_str()));
  EXPECT_EQ(plain.GetLastError(), plugins::kImageNoProfile);
}

TEST_F(CodecImage, DeepPagesKeepFullPrecision) {
  Image image(Fixture("rgb16.png").c_str());
  EXPECT_TRUE(image.IsHighPrecision());
  DecodeParams params;
  // Raw keeps the 64-bit pixels as they were decoded and makes no display bitmap, so GetPageBitmap
  // stays null until EnsurePageBitmap derives a 24-bit one.
  params.raw = 1;
  ASSERT_TRUE(image.DecodePage(params)) << image.GetLastError();
  ASSERT_NE(image.GetPageDib(), nullptr);
  EXPECT_EQ(image.GetPageDib()->GetPixelFormat(), imaging::kFormatRgb64);
  EXPECT_EQ(image.GetPageBitmap(), nullptr);
  EXPECT_EQ(image.GetDecodedBits(), 64);
  ASSERT_TRUE(image.EnsurePageBitmap());
  EXPECT_EQ(SectionBits(image.GetPageBitmap()), 24);
  // The result tells whether a bitmap was made by this call, so false here is no error.
  EXPECT_FALSE(image.EnsurePageBitmap());  // it has one now
  // This Dib belongs to the page, unlike one given to SetPageFromDib, so it can be handed over,
  // once; the unique_ptr then deletes it.
  std::unique_ptr<imaging::Dib> dib(image.DetachPageDib());
  EXPECT_NE(dib, nullptr);
  EXPECT_EQ(image.DetachPageDib(), nullptr);
}

TEST_F(CodecImage, ErrorsAreReportedCleanly) {
  struct Case {
    std::string file;
    int error;
  };
  const Case cases[] = {
      {(MakeTempDir("none") / "missing.jpg").string(), plugins::kImageSourceFailed},
      // An empty file is no picture to any decoder: their answer, never an inner fault.
      {Fixture("empty.jpg"), plugins::kImageNoDecoder},
      {Fixture("text.png"), plugins::kImageNoDecoder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Image image(c.file.c_str());
    // Opening and decoding run into the same obstacle and must report the same code, so a caller
    // may try either one first.
    EXPECT_FALSE(image.EnsureOpen());
    EXPECT_EQ(image.GetLastError(), c.error);
    EXPECT_FALSE(image.DecodePage(DecodeParams{}));
    EXPECT_EQ(image.GetLastError(), c.error);
    EXPECT_FALSE(image.GetErrorText().empty());
    EXPECT_EQ(image.GetPageBitmap(), nullptr);
    EXPECT_FALSE(image.IsOpen());
  }
  // Damaged files may give a page or fail. What is fixed is that a failure carries a negative
  // code, and that the image ends closed and idle either way.
  for (const char* broken : {"truncated.jpg", "truncated.png", "truncated.gif", "lying.bmp"}) {
    SCOPED_TRACE(broken);
    Image image(Fixture(broken).c_str());
    const bool decoded = image.DecodePage(DecodeParams{});
    if (!decoded) {
      EXPECT_LT(image.GetLastError(), 0);
    }
    EXPECT_FALSE(image.IsOpen());
    EXPECT_FALSE(image.IsDecoding());
  }
}

TEST_F(CodecImage, CancellingFromTheProgressFunction) {
  struct Counter {
    int calls = 0;
    int stopAt = 0;
  };
  for (const int stopAt : {1, 2, 3}) {
    SCOPED_TRACE(stopAt);
    Counter counter{0, stopAt};
    Image image(Fixture("scaled.jpg").c_str());
    DecodeParams params;
    params.progressContext = &counter;
    // A lambda without captures can serve as a plain function pointer, so the counter travels
    // through the context pointer. 1 means go on and 0 means cancel: with stopAt 3 the calls
    // answer 1, 1, 0.
    params.progress = [](void* context, int32_t, int32_t) -> int32_t {
      auto* c = static_cast<Counter*>(context);
      return ++c->calls < c->stopAt ? 1 : 0;
    };
    EXPECT_FALSE(image.DecodePage(params));
    EXPECT_EQ(image.GetLastError(), IDP_ERR_CANCELLED);
    // Equality also shows that the function is not called again after it has asked to stop.
    EXPECT_EQ(counter.calls, stopAt);
    EXPECT_FALSE(image.IsPageDecoded(0) && image.GetPageBitmap());
  }
}

TEST_F(CodecImage, NamesAndSources) {
  Image a(Fixture("photo.jpg").c_str());
  Image b(Fixture("photo.jpg").c_str());
  Image c(Fixture("grey.jpg").c_str());
  EXPECT_TRUE(a.HasSameSource(b));
  EXPECT_FALSE(a.HasSameSource(c));
  // The order matters: asking for the name does not open the file, while asking for the id does,
  // and only then is the name known.
  EXPECT_EQ(a.GetFormatName(), "Unknown");  // nothing read yet
  EXPECT_EQ(a.GetFormatId(), PI_FORMAT_JPG);
  EXPECT_EQ(a.GetFormatName(), "JPG");
  // The case of the extension does not count. A file named just "jpg" has no dot and therefore no
  // extension, whatever its name spells.
  EXPECT_TRUE(Image::CanDecodeExtension("/some/where/picture.TIFF"));
  EXPECT_FALSE(Image::CanDecodeExtension("/some/where/notes.txt"));
  EXPECT_FALSE(Image::CanDecodeExtension("/some/where/jpg"));
  EXPECT_TRUE(c.IsGrayscale());
}

}  // namespace
}  // namespace picora::test
