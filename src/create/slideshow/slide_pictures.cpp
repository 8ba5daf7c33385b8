/*
 * Turns one page of a picture into 24-bit pixels and fills in the metadata tags of a slide's text.
 * The page is made current, decoded by the route its format needs, its pixels are taken out of the
 * image and the page is freed. Text expansion is separate and falls back to the unexpanded text
 * when there is nothing to read fields from.
 */
#include "create/slideshow/slide_pictures.h"

#include "batch/transform_and_save.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"

namespace create {

namespace {

// A TIFF page is decoded in bands of this many rows.
constexpr int kTiffBandRows = 100;

// Progress counts up to 10000, which ends the loop. Once the decode has begun, a failed or stalled
// band also passes through EndProgressiveDecode.
bool DecodeBandByBand(plugins::Image& image, const plugins::DecodeParams& params) {
  if (!image.BeginProgressiveDecode(params)) return false;
  bool ok = true;
  for (int progress = image.GetDecodeProgress(); ok && progress < 10000;) {
    ok = image.DecodeNextBands(kTiffBandRows);
    const int now = image.GetDecodeProgress();
    // A decoder that stops moving has failed, whatever it answers.
    if (ok && now <= progress) ok = false;
    progress = now;
  }
  // The flag is true when a band failed or progress stalled, for example at 4000 twice running.
  image.EndProgressiveDecode(!ok);
  return ok && image.IsPageDecoded();
}

}  // namespace

std::unique_ptr<imaging::Dib> DecodeSlidePage(plugins::Image& image, int page, int width,
                                              int height) {
  if (image.SetCurrentPage(page) != plugins::kImageOk) return nullptr;
  plugins::DecodeParams params;
  params.width = width;
  params.height = height;
  params.bitsPerPixel = 24;
  const bool decoded = image.GetFormatId() == kTiffFormatId ? DecodeBandByBand(image, params)
                                                            : image.DecodePage(params);
  if (!decoded) return nullptr;
  // The pixels have to be taken before FreePage gives up the page.
  std::unique_ptr<imaging::Dib> pixels = batch::TakePagePixels(image, page);
  image.FreePage(page);
  return pixels;
}

std::string ExpandSlideText(DataManager* hub, const std::string& text,
                            const DirEntryRefCountPtr& item) {
  if (text.empty()) return text;
  const CMetadataManager* manager = MetadataManagerOf(hub);
  if (!manager || !item) return text;
  std::string dateFormat, timeFormat;
  hub->GetCustomDateFormat(dateFormat);
  hub->GetCustomTimeFormat(timeFormat);
  // The reader holds item by reference, so it must not outlive this call.
  const auto read = [&item](int group, int code, MetadataValue& value) {
    return item->GetFieldValue(group, code, value, 0);
  };
  std::string out;
  CMetadataUtility::ExpandMetadataTemplate(*manager, text, out, read, nullptr, false,
                                           hub->IsCustomDateFormatSelected(), dateFormat,
                                           timeFormat);
  return out;
}

}  // namespace create
