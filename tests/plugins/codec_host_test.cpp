// The bundled codec file as the program meets it: found in the plug-in folder next to the
// executable, chosen for a mapped file by its extension, its metadata copied into the host's
// own containers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "picture_util.h"
#include "plugins/image/image.h"
#include "plugins/image/image_source.h"
#include "plugins/image/metadata.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace picora::test {
namespace {

class BundledCodec : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    manager_->Initialize(record);
    manager_->RegisterPlugIns(-1);
  }

  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
};

// A file opened the way the image object opens it: mapped, offered with its name and the
// source's read-more function.
struct OpenedFile {
  explicit OpenedFile(const std::string& path) : source(path.c_str()) {
    opened = source.Open();
    request.name = source.GetName(nullptr);
    request.data = source.data();
    request.size = source.size();
    request.readMore = plugins::ImageSourceReadMore;
    request.context = &source;
  }
  plugins::MappedFileImageSource source;
  int opened = 0;
  IDP_OpenRequestS request{};
};

TEST_F(BundledCodec, IsFoundAndKeptLoadedByName) {
  EXPECT_EQ(manager_->PrimaryFolder(), (ExecutableDir() / "apl").string() + "/");
  ASSERT_NE(manager_->FindDecoderByExtension("JPEG", nullptr), nullptr);
  EXPECT_EQ(manager_->LoadPlugInsByFileName("ide_zavstd.APL"), 0);
  EXPECT_NE(manager_->FindDecoderByExtension("jpg", nullptr)->module, nullptr);
  EXPECT_EQ(manager_->LoadPlugInsByFileName("nothing.apl"), -1);
  // Its icon comes from the file's icon export, a PNG in two sizes.
  plugins::PlugIn* codec = manager_->FindDecoderByExtension("jpg", nullptr);
  for (bool large : {true, false}) {
    const std::vector<uint8_t> png = codec->GetIcon(large);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  }
  const auto filters = manager_->OpenNameFilters(true);
  // The codec's six formats and the media plug-in's thirteen, sorted by short name.
  ASSERT_EQ(filters.size(), 19u);
  EXPECT_EQ(filters[3], "GIF Graphics Interchange Format (*.gif)");
}

TEST_F(BundledCodec, DecodesMappedFilesThroughTheChosenDecoder) {
  struct Case {
    const char* file;
    uint32_t formatId;
    const char* reference;
  };
  const Case cases[] = {
      {"photo.jpg", PI_FORMAT_JPG, "photo.jpg.ppm"},
      {"pages.tif", PI_FORMAT_ID('T', 'I', 'F', 0), "pages.tif.0.ppm"},
      {"palette.png", PI_FORMAT_ID('P', 'N', 'G', 0), "palette.png.ppm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OpenedFile f(DataPath(std::string("plugins/") + c.file).string());
    ASSERT_EQ(f.opened, 1);
    IDP_HIMAGE handle = nullptr;
    plugins::ID_PlugIn* decoder = manager_->FindDecoderForFile(&f.request, nullptr, &handle, true);
    ASSERT_NE(decoder, nullptr);
    IDP_ImageInfoS info{};
    ASSERT_EQ(decoder->GetImageInfo(handle, &info), 0);
    EXPECT_EQ(info.formatId, c.formatId);
    IDP_DecodeParamsS params{};
    IDP_PageOutputS output{};
    ASSERT_EQ(decoder->PageDecode(handle, &params, &output), 0);
    EXPECT_EQ(MaxDifference(DibToRgb(output.dib),
                            ReadPnm(DataPath(std::string("plugins/ref/") + c.reference))),
              0);
    manager_->HostInfo()->hostFree(output.dib);
    EXPECT_EQ(decoder->CloseImage(handle), 0);
  }
}

// The codec picks its reduced JPEG decode from the box by the fit rule the host then applies
// to the result: the reduction it picks is the smallest that still covers the fitted size, so
// the host only ever shrinks. Boxes sit on the rounding edges of a 320 x 240 page.
TEST_F(BundledCodec, CodecAndHostAgreeOnFitSizes) {
  const struct {
    int boxW, boxH;
    int fitW, fitH;        // what the image shows
    int decodeW, decodeH;  // what the codec decodes
  } cases[] = {
      {160, 0, 160, 120, 160, 120},     {0, 61, 81, 61, 120, 90},
      {81, 1000, 81, 61, 120, 90},      {120, 90, 120, 90, 120, 90},
      {0, 91, 121, 91, 160, 120},       {80, 60, 80, 60, 80, 60},
      {41, 31, 41, 31, 80, 60},         {39, 29, 39, 29, 40, 30},
      {40, 30, 40, 30, 40, 30},         {3, 1000, 3, 2, 40, 30},
      {1000, 1000, 320, 240, 320, 240}, {319, 240, 319, 239, 320, 240},
      {161, 121, 161, 121, 320, 240},
  };
  plugins::Image::SetPlugInManager(manager_.get());
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boxW << " x " << c.boxH);
    EXPECT_EQ(plugins::FitSize(c.boxW, c.boxH, 320, 240), (plugins::FittedSize{c.fitW, c.fitH}));

    OpenedFile f(DataPath("plugins/scaled.jpg").string());
    IDP_HIMAGE handle = nullptr;
    plugins::ID_PlugIn* decoder = manager_->FindDecoderForFile(&f.request, nullptr, &handle, true);
    ASSERT_NE(decoder, nullptr);
    IDP_DecodeParamsS params{};
    params.width = c.boxW;
    params.height = c.boxH;
    IDP_PageOutputS output{};
    ASSERT_EQ(decoder->PageDecode(handle, &params, &output), 0);
    const RgbPicture decoded = DibToRgb(output.dib);
    EXPECT_EQ(decoded.width, c.decodeW);
    EXPECT_EQ(decoded.height, c.decodeH);
    manager_->HostInfo()->hostFree(output.dib);
    decoder->CloseImage(handle);

    plugins::Image image(DataPath("plugins/scaled.jpg").c_str());
    plugins::DecodeParams fit;
    fit.width = c.boxW;
    fit.height = c.boxH;
    ASSERT_TRUE(image.DecodePage(fit));
    EXPECT_EQ(image.GetDecodedWidth(), c.fitW);
    EXPECT_EQ(image.GetDecodedHeight(), c.fitH);
  }
  plugins::Image::SetPlugInManager(nullptr);
}

TEST_F(BundledCodec, MetadataIsCopiedIntoTheHostsContainers) {
  OpenedFile f(DataPath("plugins/photo.jpg").string());
  IDP_HIMAGE handle = nullptr;
  plugins::ID_PlugIn* decoder = manager_->FindDecoderForFile(&f.request, nullptr, &handle, true);
  ASSERT_NE(decoder, nullptr);
  PI_MetadataItemS* chain = nullptr;
  ASSERT_EQ(decoder->GetMetadata(handle, 0, &chain), 0);
  const plugins::Metadata metadata(chain);
  decoder->FreeMetadata(chain);
  const plugins::MetadataItem* make = metadata.Find(271);
  ASSERT_NE(make, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(make->Data()), "TestMaker");
  EXPECT_EQ(metadata.Find(1), nullptr);
  decoder->CloseImage(handle);
}

TEST(Metadata, CopiesSortsAndChainsItems) {
  uint32_t longValues[2] = {10, 4};
  PI_MetadataItemS rational{};
  rational.tag = 282;
  rational.type = PI_TYPE_RATIONAL;
  rational.count = 1;
  rational.value.pointer = longValues;
  PI_MetadataItemS invalid{};
  invalid.tag = 9;
  invalid.type = 13;  // beyond the TIFF types
  invalid.count = 1;
  invalid.next = &rational;
  PI_MetadataItemS shortItem{};
  shortItem.tag = 274;
  shortItem.type = PI_TYPE_SHORT;
  shortItem.count = 1;
  shortItem.value.bytes[0] = 6;
  shortItem.next = &invalid;

  plugins::Metadata metadata(&shortItem);
  ASSERT_EQ(metadata.size(), 3u);
  const plugins::MetadataItem* empty = metadata.Find(0);
  ASSERT_NE(empty, nullptr);  // the invalid item became an all-zero one
  EXPECT_EQ(empty->type(), 0);
  longValues[0] = 99;  // the copy owns its values
  const plugins::MetadataItem* copied = metadata.Find(282);
  ASSERT_NE(copied, nullptr);
  uint32_t numerator = 0;
  std::memcpy(&numerator, copied->Data(), 4);
  EXPECT_EQ(numerator, 10u);
  PI_MetadataItemS* chain = metadata.Chain();
  std::vector<int> tags;
  for (; chain; chain = chain->next) tags.push_back(chain->tag);
  EXPECT_EQ(tags, (std::vector<int>{0, 274, 282}));
  EXPECT_EQ(plugins::Metadata().Chain(), nullptr);
}

TEST(Metadata, BlockListCopiesHeapAndInlineData) {
  char payload[] = "maker note bytes";
  PI_MetadataBlockS heap{};
  heap.id[0] = 2;
  heap.kind = PI_BLOCK_KIND_HEAP;
  heap.size = int32_t(sizeof payload);
  heap.data.pointer = payload;
  PI_MetadataBlockS inlineBlock{};
  const uint32_t id[4] = PI_BLOCK_ID_MAKERNOTE_OFFSET;
  std::memcpy(inlineBlock.id, id, sizeof id);
  inlineBlock.size = 4;
  inlineBlock.data.bytes[0] = 42;
  inlineBlock.next = &heap;

  plugins::MetadataBlockList blocks(&inlineBlock);
  payload[0] = 'X';
  const uint32_t heapId[4] = {2, 0, 0, 0};
  const PI_MetadataBlockS* found = blocks.Find(heapId);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(static_cast<const char*>(found->data.pointer), "maker note bytes");
  const PI_MetadataBlockS* offset = blocks.Find(id);
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->data.bytes[0], 42);
  EXPECT_EQ(blocks.Chain()->next, found);
}

}  // namespace
}  // namespace picora::test
