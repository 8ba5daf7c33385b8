// The standard codec plug-in, driven through its exported entries exactly as a host loads it,
// and checked against independent decodes of the same files (djpeg, ImageMagick).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "picture_util.h"
#include "plugins/plugin_abi.h"
#include "test_env.h"

namespace picora::test {
namespace {

// The codec file, loaded once per test process.
class CodecFile {
 public:
  static CodecFile& Get() {
    static CodecFile file;
    return file;
  }

  template <typename Fn>
  Fn* Entry(const char* name) const {
    return reinterpret_cast<Fn*>(dlsym(module_, name));
  }

  decltype(&IDP_OpenImage) open = nullptr;
  decltype(&IDP_CloseImage) close = nullptr;
  decltype(&IDP_GetImageInfo) imageInfo = nullptr;
  decltype(&IDP_GetPageInfo) pageInfo = nullptr;
  decltype(&IDP_PageDecode) decode = nullptr;
  decltype(&IDP_PageDecodeInto) decodeInto = nullptr;
  decltype(&IDP_PageDecodeStart) start = nullptr;
  decltype(&IDP_PageDecodeStep) step = nullptr;
  decltype(&IDP_PageDecodeStop) stop = nullptr;
  decltype(&IDP_GetMetadata) metadata = nullptr;
  decltype(&IDP_FreeMetadata) freeMetadata = nullptr;
  decltype(&IDP_GetEmbeddeddata) embedded = nullptr;
  decltype(&IDP_FreeEmbeddeddata) freeEmbedded = nullptr;
  decltype(&IDP_GetColorProfile) profile = nullptr;
  decltype(&IDP_GetPlugInInfo) info = nullptr;

 private:
  CodecFile() {
    const std::string path = (ExecutableDir() / "apl" / "IDE_ZavStd.apl").string();
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) throw std::runtime_error(std::string("cannot load the codec file: ") + dlerror());
    open = Entry<std::remove_pointer_t<decltype(open)>>("IDP_OpenImage");
    close = Entry<std::remove_pointer_t<decltype(close)>>("IDP_CloseImage");
    imageInfo = Entry<std::remove_pointer_t<decltype(imageInfo)>>("IDP_GetImageInfo");
    pageInfo = Entry<std::remove_pointer_t<decltype(pageInfo)>>("IDP_GetPageInfo");
    decode = Entry<std::remove_pointer_t<decltype(decode)>>("IDP_PageDecode");
    decodeInto = Entry<std::remove_pointer_t<decltype(decodeInto)>>("IDP_PageDecodeInto");
    start = Entry<std::remove_pointer_t<decltype(start)>>("IDP_PageDecodeStart");
    step = Entry<std::remove_pointer_t<decltype(step)>>("IDP_PageDecodeStep");
    stop = Entry<std::remove_pointer_t<decltype(stop)>>("IDP_PageDecodeStop");
    metadata = Entry<std::remove_pointer_t<decltype(metadata)>>("IDP_GetMetadata");
    freeMetadata = Entry<std::remove_pointer_t<decltype(freeMetadata)>>("IDP_FreeMetadata");
    embedded = Entry<std::remove_pointer_t<decltype(embedded)>>("IDP_GetEmbeddeddata");
    freeEmbedded = Entry<std::remove_pointer_t<decltype(freeEmbedded)>>("IDP_FreeEmbeddeddata");
    profile = Entry<std::remove_pointer_t<decltype(profile)>>("IDP_GetColorProfile");
    info = Entry<std::remove_pointer_t<decltype(info)>>("IDP_GetPlugInInfo");
    host_.hostAlloc = [](size_t n) { return std::malloc(n); };
    host_.hostFree = [](void* p) { std::free(p); };
    std::strcpy(host_.companyName, "Zav Systems");
    std::strcpy(host_.productName, "Picora");
    auto init = Entry<std::remove_pointer_t<decltype(&IDP_Init)>>("IDP_Init");
    if (!init || init(&host_) != 0) throw std::runtime_error("codec Init failed");
  }

  void* module_ = nullptr;
  PI_HostInfoS host_{};
};

// One picture file opened in the codec, closed at the end of the scope.
class OpenFile {
 public:
  explicit OpenFile(const std::string& name, bool withName = true) {
    bytes_ = ReadFile(DataPath("plugins/" + name));
    path_ = DataPath("plugins/" + name).string();
    request_.name = withName ? path_.c_str() : nullptr;
    request_.data = reinterpret_cast<const uint8_t*>(bytes_.data());
    request_.size = bytes_.size();
    result_ = Codec().open(&request_, &handle_);
  }
  ~OpenFile() {
    if (handle_) Codec().close(handle_);
  }
  static CodecFile& Codec() { return CodecFile::Get(); }
  int result() const { return result_; }
  IDP_HIMAGE handle() const { return handle_; }

  // Decodes a page into RGB; the code when the decoder fails.
  int Decode(RgbPicture& out, int page = 0, int width = 0, int height = 0, uint32_t flags = 0,
             PI_ProgressFn progress = nullptr, void* context = nullptr) const {
    IDP_DecodeParamsS params{};
    params.flags = flags;
    params.page = page;
    params.width = width;
    params.height = height;
    params.hint = 1;
    params.progress = progress;
    params.progressContext = context;
    IDP_PageOutputS output{};
    const int rc = Codec().decode(handle_, &params, &output);
    if (rc != 0) return rc;
    out = DibToRgb(output.dib);
    std::free(output.dib);
    return 0;
  }

 private:
  std::string bytes_;
  std::string path_;
  IDP_OpenRequestS request_{};
  IDP_HIMAGE handle_ = nullptr;
  int result_ = -1;
};

RgbPicture Reference(const std::string& name) {
  return ReadPnm(DataPath("plugins/ref/" + name));
}

TEST(CodecPlugin, ListsEveryBundledFormatWithExtensions) {
  const PI_PlugInInfoS* info = nullptr;
  ASSERT_EQ(CodecFile::Get().info(reinterpret_cast<const void**>(&info)), 0);
  ASSERT_EQ(info->formatCount, 6);
  const auto* formats = static_cast<const IDP_FormatInfoS*>(info->formats);
  std::vector<std::string> shortNames;
  for (int i = 0; i < info->formatCount; ++i) {
    shortNames.push_back(formats[i].shortName);
    ASSERT_NE(formats[i].extensions, nullptr);
    EXPECT_NE(formats[i].extensions[0], '\0') << formats[i].shortName;
  }
  EXPECT_EQ(shortNames, (std::vector<std::string>{"JPG", "PNG", "TIF", "GIF", "BMP", "WEBP"}));
  EXPECT_EQ(formats[0].formatId, 4673610u);  // J, P, G
  EXPECT_STREQ(formats[0].extensions + 4, "jpeg");
}

// Every format and variant against a decode by another tool.
TEST(CodecPlugin, DecodesLikeIndependentDecoders) {
  struct Case {
    const char* file;
    int page;
    const char* reference;
    int tolerance;  // libraries that share the decoder agree exactly
  };
  const Case cases[] = {
      {"photo.jpg", 0, "photo.jpg.ppm", 0},
      {"grey.jpg", 0, "grey.jpg.pgm", 0},
      {"progressive.jpg", 0, "progressive.jpg.ppm", 0},
      {"cmyk.jpg", 0, "cmyk.jpg.ppm", 3},
      {"rgb.png", 0, "base.ppm", 0},
      {"palette.png", 0, "palette.png.ppm", 0},
      {"alpha.png", 0, "alpha.png.ppm", 1},
      {"interlaced.png", 0, "base.ppm", 0},
      {"rgb16.png", 0, "rgb16.png.8bit.ppm", 1},
      {"pages.tif", 0, "pages.tif.0.ppm", 0},
      {"pages.tif", 1, "pages.tif.1.ppm", 0},
      {"pages.tif", 2, "pages.tif.2.ppm", 0},
      {"tiled.tif", 0, "pages.tif.0.ppm", 0},
      {"palette.tif", 0, "palette.tif.ppm", 1},  // 16-bit colour map: rounding to 8 bits differs
      {"single.gif", 0, "single.gif.ppm", 0},
      {"interlaced.gif", 0, "interlaced.gif.ppm", 0},
      {"anim.gif", 0, "anim.gif.0.ppm", 0},
      {"anim.gif", 1, "anim.gif.1.ppm", 0},
      {"anim.gif", 2, "anim.gif.2.ppm", 0},
      {"bmp24.bmp", 0, "base.ppm", 0},
      {"topdown.bmp", 0, "base.ppm", 0},
      {"bmp8.bmp", 0, "bmp8.bmp.ppm", 0},
      {"bmp4.bmp", 0, "bmp4.bmp.ppm", 0},
      {"bmp1.bmp", 0, "bmp1.bmp.ppm", 0},
      {"rle8.bmp", 0, "rle8.bmp.ppm", 0},
      {"bmp565.bmp", 0, "bmp565.bmp.ppm", 1},
      {"bmp32.bmp", 0, "base.ppm", 0},
      {"bmpalpha.bmp", 0, "bmpalpha.bmp.ppm", 1},  // over white, as the other formats
      // Complete pictures without their last bytes decode what is there.
      {"notrailer.gif", 0, "anim.gif.0.ppm", 0},
      {"notrailer.gif", 2, "anim.gif.2.ppm", 0},
      {"notrailer1.gif", 0, "single.gif.ppm", 0},
      {"noend.png", 0, "base.ppm", 0},
      {"noeoi.jpg", 0, "photo.jpg.ppm", 0},
      {"lossy.webp", 0, "lossy.webp.ppm", 1},
      {"lossless.webp", 0, "lossless.webp.ppm", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " page " + std::to_string(c.page));
    OpenFile f(c.file);
    ASSERT_EQ(f.result(), 0);
    RgbPicture decoded;
    ASSERT_EQ(f.Decode(decoded, c.page), 0);
    const RgbPicture expected = Reference(c.reference);
    const int difference = MaxDifference(decoded, expected);
    EXPECT_GE(difference, 0) << "size " << decoded.width << "x" << decoded.height << " instead of "
                             << expected.width << "x" << expected.height;
    EXPECT_LE(difference, c.tolerance);
  }
}

// A fit box lets the JPEG decoder use DCT scaling: the result is what djpeg -scale gives, at
// the smallest scale of 1/8 to 4/8 that still covers the fitted size; a size above half is
// decoded whole (the library's 5/8 to 7/8 cost more than its full size).
TEST(CodecPlugin, JpegFitBoxChoosesDctScale) {
  struct Case {
    int boxWidth, boxHeight;
    const char* reference;  // nullptr: the full-size page
  };
  const Case cases[] = {
      {40, 30, "scaled.jpg.1of8.ppm"}, {80, 60, "scaled.jpg.1of4.ppm"},
      {70, 50, "scaled.jpg.1of4.ppm"}, {100, 0, "scaled.jpg.3of8.ppm"},
      {0, 90, "scaled.jpg.3of8.ppm"},  {121, 0, "scaled.jpg.1of2.ppm"},
      {0, 120, "scaled.jpg.1of2.ppm"}, {200, 200, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.boxWidth) + "x" + std::to_string(c.boxHeight));
    OpenFile f("scaled.jpg");
    RgbPicture decoded;
    ASSERT_EQ(f.Decode(decoded, 0, c.boxWidth, c.boxHeight), 0);
    if (c.reference) {
      EXPECT_EQ(MaxDifference(decoded, Reference(c.reference)), 0);
    } else {
      EXPECT_EQ(decoded.width, 320);
      EXPECT_EQ(decoded.height, 240);
    }
  }
  // A raw request keeps the page's own size whatever the box.
  OpenFile f("scaled.jpg");
  RgbPicture raw;
  ASSERT_EQ(f.Decode(raw, 0, 40, 30, IDP_DECODE_RAW), 0);
  EXPECT_EQ(raw.width, 320);
}

TEST(CodecPlugin, RawRequestKeepsSixteenBitSamples) {
  struct Case {
    const char* file;
    const char* reference;
  };
  const Case cases[] = {{"rgb16.png", "rgb16.png.ppm"},
                        {"grey16.png", "grey16.png.pgm"},
                        {"rgb16.tif", "rgb16.tif.ppm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenFile f(c.file);
    RgbPicture decoded;
    ASSERT_EQ(f.Decode(decoded, 0, 0, 0, IDP_DECODE_RAW), 0);
    EXPECT_EQ(decoded.maxValue, 65535);
    EXPECT_EQ(MaxDifference(decoded, Reference(c.reference)), 0);
  }
}

// Dropping 16-bit samples to 8 rounds once: every sample is the nearest 8-bit value of the
// 16-bit sample an independent decoder reads, composited over white (at 16 bits) where
// there is alpha.
TEST(CodecPlugin, DeepSamplesRoundToEightBits) {
  struct Case {
    const char* file;
    const char* colour;  // the 16-bit reference
    const char* alpha;   // its alpha, or null
  };
  const Case cases[] = {
      {"deep16.png", "deep16.ppm", nullptr},
      {"deepgrey16.png", "deepgrey16.pgm", nullptr},
      {"deep16.tif", "deep16.ppm", nullptr},
      {"deepalpha16.png", "deepalpha16.ppm", "deepalpha16.alpha.pgm"},
      {"deepalpha16.tif", "deepalpha16.ppm", "deepalpha16.alpha.pgm"},
      {"deepgreyalpha16.png", "deepgreyalpha16.pgm", "deepgreyalpha16.alpha.pgm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenFile f(c.file);
    ASSERT_EQ(f.result(), 0);
    RgbPicture decoded;
    ASSERT_EQ(f.Decode(decoded), 0);
    RgbPicture expected = Reference(c.colour);
    ASSERT_EQ(expected.maxValue, 65535);
    const RgbPicture alpha = c.alpha ? Reference(c.alpha) : RgbPicture{};
    for (size_t i = 0; i < expected.samples.size(); ++i) {
      const double value = expected.samples[i] / 65535.0;
      const double a = c.alpha ? alpha.samples[i] / 65535.0 : 1.0;
      expected.samples[i] = uint32_t(std::lround((value * a + (1 - a)) * 255));
    }
    expected.maxValue = 255;
    EXPECT_EQ(decoded.maxValue, 255);
    EXPECT_EQ(MaxDifference(decoded, expected), 0);
  }
}

// CMYK TIFF becomes RGB by the rounded rule of the JPEG path, from the inks an independent
// decoder reads; the result is within one step of that decoder's own conversion.
TEST(CodecPlugin, CmykTiffRoundsLikeJpeg) {
  OpenFile f("cmyk.tif");
  ASSERT_EQ(f.result(), 0);
  RgbPicture decoded;
  ASSERT_EQ(f.Decode(decoded), 0);
  const RgbPicture inks = Reference("cmyk.tif.inks.pgm");  // C M Y K as four grey samples
  ASSERT_EQ(inks.width, decoded.width * 4);
  RgbPicture expected = decoded;
  for (size_t p = 0; p < size_t(decoded.width) * decoded.height; ++p) {
    const uint32_t k = 255 - inks.samples[(4 * p + 3) * 3];
    for (size_t ch = 0; ch < 3; ++ch) {
      const uint32_t ink = 255 - inks.samples[(4 * p + ch) * 3];
      expected.samples[3 * p + ch] = (ink * k + 127) / 255;
    }
  }
  EXPECT_EQ(MaxDifference(decoded, expected), 0);
  EXPECT_LE(MaxDifference(decoded, Reference("cmyk.tif.ppm")), 1);
}

// A file cut anywhere reports "truncated" (at open or at decode), never "not recognised" or
// "corrupt"; a cut that only loses a trailer may decode what is there.
TEST(CodecPlugin, CutFilesReportTruncated) {
  for (const char* name :
       {"photo.jpg", "progressive.jpg", "rgb.png", "interlaced.png", "pages.tif", "tiled.tif",
        "anim.gif", "single.gif", "bmp24.bmp", "rle8.bmp", "lossy.webp", "lossless.webp"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFile(DataPath(std::string("plugins/") + name));
    const size_t step = std::max<size_t>(1, bytes.size() / 150);
    for (size_t length = 1; length < bytes.size(); length += length < 64 ? 1 : step) {
      IDP_OpenRequestS request{};
      request.data = reinterpret_cast<const uint8_t*>(bytes.data());
      request.size = length;
      IDP_HIMAGE handle = nullptr;
      int rc = CodecFile::Get().open(&request, &handle);
      if (rc == 0) {
        IDP_DecodeParamsS params{};
        IDP_PageOutputS output{};
        rc = CodecFile::Get().decode(handle, &params, &output);
        std::free(output.dib);
        CodecFile::Get().close(handle);
      }
      EXPECT_TRUE(rc == IDP_ERR_TRUNCATED || rc == 0) << "cut at " << length << ": " << rc;
    }
  }
}

// Damaged bytes anywhere in a file end in a clean code, never a fault: a fixed series of
// random changes to files of every format, checked under the sanitizers.
TEST(CodecPlugin, DamagedBytesGiveCleanCodes) {
  std::mt19937 random(20);
  for (const char* name : {"bmpalpha.bmp", "rle8.bmp", "bmp565.bmp", "notrailer.gif", "anim.gif",
                           "cmyk.tif", "deepalpha16.tif", "palette.tif", "deepalpha16.png",
                           "interlaced.png", "photo.jpg", "noeoi.jpg"}) {
    SCOPED_TRACE(name);
    const std::string original = ReadFile(DataPath(std::string("plugins/") + name));
    for (int round = 0; round < 200; ++round) {
      std::string bytes = original;
      const int changes = 1 + int(random() % 4);
      for (int i = 0; i < changes; ++i) bytes[random() % bytes.size()] = char(random());
      if (round % 5 == 0) bytes.resize(random() % bytes.size() + 1);
      IDP_OpenRequestS request{};
      request.data = reinterpret_cast<const uint8_t*>(bytes.data());
      request.size = bytes.size();
      IDP_HIMAGE handle = nullptr;
      int rc = CodecFile::Get().open(&request, &handle);
      if (rc == 0) {
        IDP_DecodeParamsS params{};
        IDP_PageOutputS output{};
        rc = CodecFile::Get().decode(handle, &params, &output);
        std::free(output.dib);
        CodecFile::Get().close(handle);
      }
      EXPECT_TRUE(rc == 0 || (rc <= IDP_ERR_TRUNCATED && rc >= IDP_ERR_TOO_LARGE))
          << "round " << round << ": " << rc;
    }
  }
}

// Bands put together give the whole-page decode, for pages the library streams row by row
// (JPEG, PNG with and without alpha, RGB TIFF strips of 8 and 16 bits) and for pages served
// from a whole decode (tiled and palette TIFF, interlaced PNG).
TEST(CodecPlugin, BandsAddUpToTheWholePage) {
  for (const char* name :
       {"photo.jpg", "pages.tif", "rgb16.tif", "deep16.tif", "tiled.tif", "palette.tif",
        "palette.png", "alpha.png", "grey16.png", "interlaced.png"}) {
    SCOPED_TRACE(name);
    OpenFile f(name);
    RgbPicture whole;
    ASSERT_EQ(f.Decode(whole), 0);
    IDP_DecodeParamsS params{};
    IDP_BandLayoutS layout{};
    ASSERT_EQ(OpenFile::Codec().start(f.handle(), &params, &layout), 0);
    ASSERT_EQ(layout.flags, uint32_t(IDP_BAND_TOP_DOWN));
    ASSERT_EQ(layout.width, whole.width);
    ASSERT_EQ(layout.height, whole.height);
    RgbPicture banded = whole;
    std::fill(banded.samples.begin(), banded.samples.end(), 0);
    for (int y = 0; y < layout.height; ++y) {
      IDP_BandS band{};
      ASSERT_EQ(OpenFile::Codec().step(f.handle(), &band), 0);
      ASSERT_EQ(band.top, y);
      ASSERT_EQ(band.bottom, y + 1);
      ASSERT_EQ(band.rowsDone, y + 1);
      ASSERT_EQ(band.rowsTotal, layout.height);
      const auto* px = static_cast<const uint8_t*>(band.pixels);
      for (int x = 0; x < layout.width; ++x) {
        uint32_t* out = &banded.samples[(size_t(y) * layout.width + x) * 3];
        if (layout.bitsPerPixel == 8) {
          const PI_RGBQUAD& q = layout.palette[px[x]];
          out[0] = q.rgbRed, out[1] = q.rgbGreen, out[2] = q.rgbBlue;
        } else {
          out[0] = px[3 * x + 2], out[1] = px[3 * x + 1], out[2] = px[3 * x];
        }
      }
    }
    IDP_BandS past{};
    EXPECT_NE(OpenFile::Codec().step(f.handle(), &past), 0);
    EXPECT_EQ(OpenFile::Codec().stop(f.handle()), 0);
    EXPECT_EQ(MaxDifference(banded, whole), 0);
  }
}

// Damaged or foreign files end in a clean code, at open or at the latest at decode.
TEST(CodecPlugin, BadFilesGiveCleanErrors) {
  struct Case {
    const char* file;
    int code;
  };
  const Case cases[] = {
      {"truncated.jpg", IDP_ERR_TRUNCATED},  {"truncated.png", IDP_ERR_TRUNCATED},
      {"truncated.tif", IDP_ERR_TRUNCATED},  {"truncated.gif", IDP_ERR_TRUNCATED},
      {"truncated.webp", IDP_ERR_TRUNCATED}, {"lying.bmp", IDP_ERR_TRUNCATED},
      {"empty.jpg", IDP_ERR_FORMAT},         {"text.png", IDP_ERR_FORMAT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenFile f(c.file);
    int rc = f.result();
    RgbPicture ignored;
    if (rc == 0) rc = f.Decode(ignored);
    EXPECT_EQ(rc, c.code);
    if (f.result() != 0) continue;
    // Band by band the damage shows at the start or at some step, with the same code.
    IDP_DecodeParamsS params{};
    IDP_BandLayoutS layout{};
    int bandResult = OpenFile::Codec().start(f.handle(), &params, &layout);
    for (int step = 0; bandResult == 0 && step <= layout.height; ++step) {
      IDP_BandS band{};
      bandResult = OpenFile::Codec().step(f.handle(), &band);
    }
    EXPECT_EQ(bandResult, c.code);
    OpenFile::Codec().stop(f.handle());
  }
}

TEST(CodecPlugin, SourceThatCannotDeliverItsBytesIsTruncated) {
  const std::string bytes = ReadFile(DataPath("plugins/photo.jpg"));
  IDP_OpenRequestS request{};
  request.data = reinterpret_cast<const uint8_t*>(bytes.data());
  request.size = bytes.size() + 100;  // the source promises more than it has
  request.readMore = [](void*, uint64_t, uint64_t*) -> int32_t { return 0; };
  IDP_HIMAGE handle = nullptr;
  EXPECT_EQ(CodecFile::Get().open(&request, &handle), IDP_ERR_TRUNCATED);
  EXPECT_EQ(handle, nullptr);
}

TEST(CodecPlugin, ReportsPagesFramesAndDelays) {
  struct Case {
    const char* file;
    int pages;
    uint32_t imageFlags;
    int lastPageWidth;
    int frameDelay;
  };
  const Case cases[] = {
      {"pages.tif", 3, IDP_IMAGE_MULTIPAGE, 16, 0},
      {"anim.gif", 3, IDP_IMAGE_MULTIPAGE | IDP_IMAGE_ANIMATION, 48, 200},
      {"anim.webp", 2, IDP_IMAGE_MULTIPAGE | IDP_IMAGE_ANIMATION, 48, 200},
      {"photo.jpg", 1, IDP_IMAGE_PROFILE, 48, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenFile f(c.file);
    ASSERT_EQ(f.result(), 0);
    IDP_ImageInfoS info{};
    ASSERT_EQ(OpenFile::Codec().imageInfo(f.handle(), &info), 0);
    EXPECT_EQ(info.pageCount, c.pages);
    EXPECT_EQ(info.flags, c.imageFlags);
    IDP_PageInfoS page{};
    ASSERT_EQ(OpenFile::Codec().pageInfo(f.handle(), c.pages - 1, &page), 0);
    EXPECT_EQ(page.width, c.lastPageWidth);
    EXPECT_EQ(page.frameDelay, c.frameDelay);
    EXPECT_EQ(OpenFile::Codec().pageInfo(f.handle(), c.pages, &page), IDP_ERR_NO_PAGE);
    RgbPicture ignored;
    EXPECT_EQ(f.Decode(ignored, c.pages), IDP_ERR_NO_PAGE);
  }
  // The second frame of the animation is the negative of the first.
  OpenFile anim("anim.webp");
  RgbPicture first, second;
  ASSERT_EQ(anim.Decode(first, 0), 0);
  ASSERT_EQ(anim.Decode(second, 1), 0);
  EXPECT_NEAR(int(first.samples[0]) + int(second.samples[0]), 255, 16);
}

// A single-page format has one page with the image's own facts; only a grey picture's page
// says it is grey.
TEST(CodecPlugin, SinglePageFormatsDescribeTheirOnePage) {
  struct Case {
    const char* file;
    bool grey;
  };
  const Case cases[] = {{"grey16.png", true},   {"deepgrey16.png", true}, {"rgb.png", false},
                        {"palette.png", false}, {"bmp24.bmp", false},     {"bmp8.bmp", false},
                        {"grey.jpg", true},     {"photo.jpg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenFile f(c.file);
    ASSERT_EQ(f.result(), 0);
    IDP_ImageInfoS info{};
    ASSERT_EQ(OpenFile::Codec().imageInfo(f.handle(), &info), 0);
    IDP_PageInfoS page{};
    ASSERT_EQ(OpenFile::Codec().pageInfo(f.handle(), 0, &page), 0);
    EXPECT_EQ(page.width, info.width);
    EXPECT_EQ(page.height, info.height);
    EXPECT_EQ((page.flags & IDP_PAGE_GRAY) != 0, c.grey);
    EXPECT_EQ(OpenFile::Codec().pageInfo(f.handle(), 1, &page), IDP_ERR_NO_PAGE);
  }
}

const PI_MetadataItemS* FindItem(const PI_MetadataItemS* list, uint16_t tag) {
  for (; list; list = list->next)
    if (list->tag == tag) return list;
  return nullptr;
}

TEST(CodecPlugin, HandsOutExifGpsXmpAndProfile) {
  OpenFile f("photo.jpg");
  ASSERT_EQ(f.result(), 0);
  IDP_PageInfoS page{};
  ASSERT_EQ(OpenFile::Codec().pageInfo(f.handle(), 0, &page), 0);
  EXPECT_EQ(page.flags & (IDP_PAGE_METADATA | IDP_PAGE_PROFILE),
            uint32_t(IDP_PAGE_METADATA | IDP_PAGE_PROFILE));

  PI_MetadataItemS* list = nullptr;
  ASSERT_EQ(OpenFile::Codec().metadata(f.handle(), 0, &list), 0);
  ASSERT_NE(list, nullptr);
  const PI_MetadataItemS* make = FindItem(list, 271);
  ASSERT_NE(make, nullptr);
  EXPECT_EQ(make->type, PI_TYPE_ASCII);
  EXPECT_STREQ(static_cast<const char*>(make->value.pointer), "TestMaker");
  const PI_MetadataItemS* date = FindItem(list, 36867);
  ASSERT_NE(date, nullptr);
  EXPECT_STREQ(static_cast<const char*>(date->value.pointer), "2004:10:06 12:34:56");
  const PI_MetadataItemS* latitude = FindItem(list, 45056 + 2);
  ASSERT_NE(latitude, nullptr);
  ASSERT_EQ(latitude->type, PI_TYPE_RATIONAL);
  ASSERT_EQ(latitude->count, 3u);
  const auto* r = static_cast<const uint32_t*>(latitude->value.pointer);
  EXPECT_EQ(double(r[0]) / r[1] + double(r[2]) / r[3] / 60, 35.5);
  const PI_MetadataItemS* ref = FindItem(list, 45056 + 1);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->value.bytes[0], 'N');  // two bytes with the NUL: held in place
  const PI_MetadataItemS* xmp = FindItem(list, 700);
  ASSERT_NE(xmp, nullptr);
  const std::string packet(static_cast<const char*>(xmp->value.pointer), xmp->count);
  EXPECT_NE(packet.find("Sample"), std::string::npos);
  OpenFile::Codec().freeMetadata(list);

  const std::string out = (MakeTempDir("icc") / "profile.icc").string();
  const IDP_ExtractRequestS request{IDP_EXTRACT_PROFILE, out.c_str(), 0};
  ASSERT_EQ(OpenFile::Codec().profile(f.handle(), &request), 0);
  const std::string icc = ReadFile(out);
  ASSERT_GT(icc.size(), 128u);
  EXPECT_EQ(icc.substr(36, 4), "acsp");
}

TEST(CodecPlugin, ProfileFromTiffAndNoneWhereAbsent) {
  const std::string dir = MakeTempDir("icc").string();
  struct Case {
    const char* file;
    int expected;
  };
  for (const Case& c : {Case{"icc.tif", 0}, Case{"rgb.png", IDP_ERR_NOT_IMPLEMENTED}}) {
    SCOPED_TRACE(c.file);
    OpenFile f(c.file);
    const std::string out = dir + "/" + c.file + ".icc";
    const IDP_ExtractRequestS request{IDP_EXTRACT_PROFILE, out.c_str(), 0};
    EXPECT_EQ(OpenFile::Codec().profile(f.handle(), &request), c.expected);
    PI_MetadataItemS* list = reinterpret_cast<PI_MetadataItemS*>(1);
    EXPECT_EQ(OpenFile::Codec().metadata(f.handle(), 0, &list), 0);
    OpenFile::Codec().freeMetadata(list);
  }
}

int32_t CountingProgress(void* context, int32_t done, int32_t total) {
  auto* calls = static_cast<std::vector<int>*>(context);
  calls->push_back(done);
  EXPECT_EQ(total, 10000);
  return calls->size() < 2 ? 1 : 0;  // ask to stop on the second report
}

TEST(CodecPlugin, ProgressReportsAndCancels) {
  OpenFile f("scaled.jpg");
  std::vector<int> calls;
  RgbPicture ignored;
  EXPECT_EQ(f.Decode(ignored, 0, 0, 0, 0, CountingProgress, &calls), IDP_ERR_CANCELLED);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_GT(calls[0], 0);
  EXPECT_LT(calls[0], calls[1]);
}

// Handles are independent: several threads decode at once and all get the same picture.
TEST(CodecPlugin, HandlesDecodeConcurrently) {
  const RgbPicture expected = Reference("photo.jpg.ppm");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i) {
        OpenFile f(i % 2 ? "photo.jpg" : "pages.tif");
        RgbPicture decoded;
        IDP_PageInfoS page{};
        if (f.result() != 0 || OpenFile::Codec().pageInfo(f.handle(), 0, &page) != 0 ||
            f.Decode(decoded) != 0)
          ++failures;
        else if (i % 2 && MaxDifference(decoded, expected) != 0)
          ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

// Rows a host prepares for a decode straight into them: bottom-up (a negative step, as the
// program's bitmaps) or top-down, every byte poisoned first, with padding after each row that
// the decoder must leave alone.
class HostRows {
 public:
  static constexpr uint8_t kPoison = 0xCD;
  static constexpr size_t kPadding = 5;

  explicit HostRows(bool bottomUp, bool refuse = false) : bottomUp_(bottomUp), refuse_(refuse) {
    target.prepare = &HostRows::Prepare;
    target.context = this;
  }

  static uint8_t* Prepare(void* context, const IDP_BandLayoutS* layout, int64_t* rowStep) {
    auto* self = static_cast<HostRows*>(context);
    ++self->prepareCalls;
    if (self->refuse_) return nullptr;
    self->used_ = (size_t(layout->width) * size_t(layout->bitsPerPixel) + 7) / 8;
    self->stride_ = self->used_ + kPadding;
    self->rows_.assign(self->stride_ * size_t(layout->height), kPoison);
    const int64_t step = int64_t(self->stride_);
    *rowStep = self->bottomUp_ ? -step : step;
    return self->bottomUp_ ? self->rows_.data() + self->stride_ * size_t(layout->height - 1)
                           : self->rows_.data();
  }

  const uint8_t* Row(int y) const {
    const int stored = bottomUp_ ? target.layout.height - 1 - y : y;
    return rows_.data() + stride_ * size_t(stored);
  }

  RgbPicture Picture() const {
    const IDP_BandLayoutS& l = target.layout;
    RgbPicture out;
    out.width = l.width;
    out.height = l.height;
    out.samples.resize(size_t(l.width) * size_t(l.height) * 3);
    for (int y = 0; y < l.height; ++y) {
      const uint8_t* px = Row(y);
      for (int x = 0; x < l.width; ++x) {
        uint32_t* o = &out.samples[(size_t(y) * size_t(l.width) + size_t(x)) * 3];
        if (l.bitsPerPixel == 8) {
          const PI_RGBQUAD& q = l.palette[px[x]];
          o[0] = q.rgbRed, o[1] = q.rgbGreen, o[2] = q.rgbBlue;
        } else {
          o[0] = px[3 * x + 2], o[1] = px[3 * x + 1], o[2] = px[3 * x];
        }
      }
    }
    return out;
  }

  bool PaddingUntouched() const {
    for (int y = 0; y < target.layout.height; ++y)
      for (size_t i = used_; i < stride_; ++i)
        if (Row(y)[i] != kPoison) return false;
    return true;
  }

  // A row still all poison: memory the decoder neither decoded nor cleared.
  bool AnyRowLeftUnwritten() const {
    for (int y = 0; y < target.layout.height; ++y)
      if (std::all_of(Row(y), Row(y) + used_, [](uint8_t b) { return b == kPoison; })) return true;
    return false;
  }

  IDP_RowTargetS target{};
  int prepareCalls = 0;

 private:
  bool bottomUp_;
  bool refuse_;
  size_t used_ = 0, stride_ = 0;
  std::vector<uint8_t> rows_;
};

// A JPEG decodes straight into the host's rows in either order, equal to the packed decode
// (DCT scaling included), writing no padding; formats decoded whole answer "not implemented"
// so that the host asks for the packed page instead.
TEST(CodecPlugin, DecodesStraightIntoTheHostsRows) {
  struct Case {
    const char* file;
    int boxWidth, boxHeight;
    int decodeInto;  // the entry's answer
  };
  const Case cases[] = {
      {"photo.jpg", 0, 0, 0},
      {"grey.jpg", 0, 0, 0},
      {"progressive.jpg", 0, 0, 0},
      {"cmyk.jpg", 0, 0, 0},
      {"noeoi.jpg", 0, 0, 0},
      {"scaled.jpg", 80, 60, 0},
      {"rgb.png", 0, 0, IDP_ERR_NOT_IMPLEMENTED},
      {"pages.tif", 0, 0, IDP_ERR_NOT_IMPLEMENTED},
  };
  ASSERT_NE(CodecFile::Get().decodeInto, nullptr);
  for (const Case& c : cases) {
    for (bool bottomUp : {true, false}) {
      SCOPED_TRACE(std::string(c.file) + (bottomUp ? " bottom-up" : " top-down"));
      OpenFile f(c.file);
      RgbPicture packed;
      ASSERT_EQ(f.Decode(packed, 0, c.boxWidth, c.boxHeight), 0);
      IDP_DecodeParamsS params{};
      params.width = c.boxWidth;
      params.height = c.boxHeight;
      HostRows rows(bottomUp);
      ASSERT_EQ(CodecFile::Get().decodeInto(f.handle(), &params, &rows.target), c.decodeInto);
      if (c.decodeInto != 0) {
        EXPECT_EQ(rows.prepareCalls, 0);
        continue;
      }
      EXPECT_EQ(rows.prepareCalls, 1);
      EXPECT_EQ(rows.target.layout.flags, uint32_t(IDP_BAND_TOP_DOWN));
      EXPECT_EQ(MaxDifference(rows.Picture(), packed), 0);
      EXPECT_TRUE(rows.PaddingUntouched());
    }
  }
}

// Rows are not cleared before a decode, so a cut, damaged or cancelled one clears what it did
// not decode instead of leaving the host's old memory; a host that refuses the rows gets an
// error and nothing written.
TEST(CodecPlugin, DecodeIntoRowsLeavesNoRowUnwritten) {
  const std::string original = ReadFile(DataPath("plugins/photo.jpg"));
  std::mt19937 random(21);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string bytes = original;
    if (round % 2 == 0) {
      bytes.resize(bytes.size() / 3 + random() % (bytes.size() / 2));
    } else {
      for (int i = 0; i < 3; ++i) bytes[200 + random() % (bytes.size() - 200)] = char(random());
    }
    IDP_OpenRequestS request{};
    request.data = reinterpret_cast<const uint8_t*>(bytes.data());
    request.size = bytes.size();
    IDP_HIMAGE handle = nullptr;
    if (CodecFile::Get().open(&request, &handle) != 0) continue;
    IDP_DecodeParamsS params{};
    HostRows rows(true);
    const int rc = CodecFile::Get().decodeInto(handle, &params, &rows.target);
    CodecFile::Get().close(handle);
    EXPECT_TRUE(rc == 0 || (rc <= IDP_ERR_TRUNCATED && rc >= IDP_ERR_TOO_LARGE)) << rc;
    if (rows.prepareCalls > 0) {
      EXPECT_FALSE(rows.AnyRowLeftUnwritten()) << rc;
      EXPECT_TRUE(rows.PaddingUntouched());
    }
  }

  OpenFile cancelled("scaled.jpg");
  IDP_DecodeParamsS params{};
  std::vector<int> calls;
  params.progress = CountingProgress;
  params.progressContext = &calls;
  HostRows rows(false);
  EXPECT_EQ(CodecFile::Get().decodeInto(cancelled.handle(), &params, &rows.target),
            IDP_ERR_CANCELLED);
  EXPECT_FALSE(rows.AnyRowLeftUnwritten());

  OpenFile refused("photo.jpg");
  HostRows none(true, true);
  params = IDP_DecodeParamsS{};
  EXPECT_NE(CodecFile::Get().decodeInto(refused.handle(), &params, &none.target), 0);
  EXPECT_EQ(none.prepareCalls, 1);
}

// The upright picture of the orientation fixtures: red, green over blue, yellow quarters.
void ExpectUprightQuarters(const RgbPicture& p, const std::string& how) {
  SCOPED_TRACE(how);
  ASSERT_EQ(p.width * 3, p.height * 4) << p.width << "x" << p.height;  // landscape, 4:3
  struct Quarter {
    int x, y;
    uint32_t r, g, b;
  };
  const Quarter quarters[] = {{p.width / 4, p.height / 4, 255, 0, 0},
                              {3 * p.width / 4, p.height / 4, 0, 255, 0},
                              {p.width / 4, 3 * p.height / 4, 0, 0, 255},
                              {3 * p.width / 4, 3 * p.height / 4, 255, 255, 0}};
  for (const Quarter& q : quarters) {
    const uint32_t* s = &p.samples[(size_t(q.y) * size_t(p.width) + size_t(q.x)) * 3];
    const auto near = [](uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) <= 40; };
    EXPECT_TRUE(near(s[0], q.r) && near(s[1], q.g) && near(s[2], q.b))
        << "at " << q.x << "," << q.y << ": " << s[0] << " " << s[1] << " " << s[2];
  }
}

// The page the bands of a decode make up, in RGB.
RgbPicture BandedPage(const OpenFile& f, int page) {
  IDP_DecodeParamsS params{};
  params.page = page;
  IDP_BandLayoutS layout{};
  RgbPicture out;
  if (OpenFile::Codec().start(f.handle(), &params, &layout) != 0) return out;
  out.width = layout.width;
  out.height = layout.height;
  out.samples.assign(size_t(layout.width) * size_t(layout.height) * 3, 0);
  IDP_BandS band{};
  while (OpenFile::Codec().step(f.handle(), &band) == 0) {
    const auto* px = static_cast<const uint8_t*>(band.pixels);
    for (int x = 0; x < layout.width; ++x) {
      uint32_t* o = &out.samples[(size_t(band.top) * size_t(layout.width) + size_t(x)) * 3];
      o[0] = px[3 * x + 2], o[1] = px[3 * x + 1], o[2] = px[3 * x];
    }
  }
  OpenFile::Codec().stop(f.handle());
  return out;
}

// Pages stand upright by their orientation tag: one picture stored in each of the eight
// orientations (exiftool wrote the tags), and a TIFF whose pages carry tags of their own,
// decode to the upright picture at its upright size whichever way the host asks for the
// pixels (whole, reduced, into its rows, in bands); the metadata still reports the tag.
TEST(CodecPlugin, PagesStandUprightByTheirOrientation) {
  struct Case {
    std::string file;
    int page, tag;
  };
  std::vector<Case> cases;
  for (int o = 1; o <= 8; ++o)
    cases.push_back({"orientation/o" + std::to_string(o) + ".jpg", 0, o});
  cases.push_back({"orientation/pages.tif", 0, 6});
  cases.push_back({"orientation/pages.tif", 1, 3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " page " + std::to_string(c.page));
    OpenFile f(c.file);
    ASSERT_EQ(f.result(), 0);
    IDP_ImageInfoS info{};
    ASSERT_EQ(OpenFile::Codec().imageInfo(f.handle(), &info), 0);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    IDP_PageInfoS pageInfo{};
    ASSERT_EQ(OpenFile::Codec().pageInfo(f.handle(), c.page, &pageInfo), 0);
    EXPECT_EQ(pageInfo.width, 64);
    EXPECT_EQ(pageInfo.height, 48);

    RgbPicture whole;
    ASSERT_EQ(f.Decode(whole, c.page), 0);
    ExpectUprightQuarters(whole, "whole page");
    RgbPicture reduced;
    ASSERT_EQ(f.Decode(reduced, c.page, 32, 24), 0);
    ExpectUprightQuarters(reduced, "reduced");
    EXPECT_EQ(MaxDifference(BandedPage(f, c.page), whole), 0);
    HostRows rows(true);
    IDP_DecodeParamsS params{};
    params.page = c.page;
    const int into = CodecFile::Get().decodeInto(f.handle(), &params, &rows.target);
    if (into == 0) {
      EXPECT_EQ(MaxDifference(rows.Picture(), whole), 0);
    }

    if (c.page == 0) {
      PI_MetadataItemS* list = nullptr;
      ASSERT_EQ(OpenFile::Codec().metadata(f.handle(), 0, &list), 0);
      const PI_MetadataItemS* orientation = FindItem(list, 274);
      ASSERT_NE(orientation, nullptr);
      uint16_t value = 0;
      std::memcpy(&value, orientation->value.bytes, sizeof value);
      EXPECT_EQ(value, c.tag);
      OpenFile::Codec().freeMetadata(list);
    }
  }
}

}  // namespace
}  // namespace picora::test
