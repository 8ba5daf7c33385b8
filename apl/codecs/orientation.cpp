// Pages presented upright: a page whose orientation tag says it was stored mirrored or turned
// is decoded as stored and then turned, so that every reader of the plug-in (thumbnails, the
// viewer, rewrites) gets the picture the camera saw. Sizes are the upright ones throughout;
// the page's metadata keeps the tag as the file has it.
#include <algorithm>
#include <cstring>
#include <utility>

#include "codec.h"

namespace codecs {
namespace {

constexpr uint16_t kOrientationTag = 274;

bool Known(int orientation) {
  return orientation >= 1 && orientation <= 8;
}

// The stored pixel that lands on upright pixel (x, y) of a page stored `w` x `h`.
struct SourceOf {
  int orientation, w, h;
  std::pair<int, int> operator()(int x, int y) const {
    switch (orientation) {
      case 2:
        return {w - 1 - x, y};
      case 3:
        return {w - 1 - x, h - 1 - y};
      case 4:
        return {x, h - 1 - y};
      case 5:
        return {y, x};
      case 6:
        return {y, h - 1 - x};
      case 7:
        return {w - 1 - y, h - 1 - x};
      case 8:
        return {w - 1 - y, x};
      default:
        return {x, y};
    }
  }
};

template <int Bytes>
void TurnRows(const Raster& from, Raster& to, int orientation) {
  const SourceOf source{orientation, from.width, from.height};
  for (int y = 0; y < to.height; ++y) {
    uint8_t* row = to.Row(y);
    for (int x = 0; x < to.width; ++x) {
      const auto [sx, sy] = source(x, y);
      std::memcpy(row + size_t(x) * Bytes, from.Row(sy) + size_t(sx) * Bytes, Bytes);
    }
  }
}

// Writes `from` turned into `to`, which has the upright size and the same depth; false for
// a depth of no whole bytes.
bool Turn(const Raster& from, Raster& to, int orientation) {
  using TurnFn = void (*)(const Raster&, Raster&, int);
  static constexpr std::pair<int, TurnFn> kDepths[] = {{8, &TurnRows<1>},
                                                       {16, &TurnRows<2>},
                                                       {24, &TurnRows<3>},
                                                       {32, &TurnRows<4>},
                                                       {64, &TurnRows<8>}};
  for (const auto& [bits, turn] : kDepths) {
    if (bits != from.bitsPerPixel) continue;
    turn(from, to, orientation);
    return true;
  }
  return false;
}

class UprightImage final : public CodecImage {
 public:
  UprightImage(std::unique_ptr<CodecImage> stored, std::vector<int> orientations)
      : CodecImage(stored->data(), stored->size()),
        stored_(std::move(stored)),
        orientations_(std::move(orientations)) {
    facts_ = stored_->Facts();
    if (OrientationTransposes(OrientationOfPage(0))) std::swap(facts_.width, facts_.height);
  }

  uint32_t FormatId() const override { return stored_->FormatId(); }
  const ImageFacts& Facts() const override { return facts_; }

  int GetPageFacts(int page, PageFacts& out) override {
    const int rc = stored_->GetPageFacts(page, out);
    if (rc == IDP_OK && OrientationTransposes(OrientationOfPage(page)))
      std::swap(out.width, out.height);
    return rc;
  }

  int Decode(const DecodeRequest& request, Raster& out) override {
    const int orientation = OrientationOfPage(request.page);
    if (orientation == 1) return stored_->Decode(request, out);
    DecodeRequest asStored = request;
    if (OrientationTransposes(orientation)) std::swap(asStored.wantWidth, asStored.wantHeight);
    Raster stored;
    const int rc = stored_->Decode(asStored, stored);
    if (stored.width <= 0 || stored.height <= 0) return rc == IDP_OK ? IDP_ERR_NO_BITMAP : rc;
    const bool transposed = OrientationTransposes(orientation);
    if (!out.Allocate(transposed ? stored.height : stored.width,
                      transposed ? stored.width : stored.height, stored.bitsPerPixel,
                      stored.compression))
      return IDP_ERR_TOO_LARGE;
    out.palette = stored.palette;
    if (!Turn(stored, out, orientation)) return IDP_ERR_NOT_IMPLEMENTED;
    return rc;
  }

  // Turned pages reach the output only through its rows, and the others are the stored
  // image's own decode: the stored image's answer holds for both.
  bool DecodesIntoRows() const override { return stored_->DecodesIntoRows(); }

  int StartBands(const DecodeRequest& request, IDP_BandLayoutS& layout) override {
    StopBands();
    if (OrientationOfPage(request.page) != 1) return CodecImage::StartBands(request, layout);
    storedBands_ = true;
    return stored_->StartBands(request, layout);
  }
  int NextBand(IDP_BandS& band) override {
    return storedBands_ ? stored_->NextBand(band) : CodecImage::NextBand(band);
  }
  void StopBands() override {
    if (storedBands_) stored_->StopBands();
    storedBands_ = false;
    CodecImage::StopBands();
  }

  std::vector<uint8_t> OwnColorProfile(int page) override { return stored_->OwnColorProfile(page); }

 private:
  int OrientationOfPage(int page) const {
    if (page < 0 || size_t(page) >= orientations_.size()) return 1;
    return orientations_[size_t(page)];
  }

  std::unique_ptr<CodecImage> stored_;
  std::vector<int> orientations_;
  ImageFacts facts_;
  bool storedBands_ = false;
};

}  // namespace

bool OrientationTransposes(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

int OrientationOf(const PI_MetadataItemS* chain) {
  for (const PI_MetadataItemS* item = chain; item; item = item->next) {
    if (item->tag != kOrientationTag || item->count < 1) continue;
    int value = 0;
    if (item->type == PI_TYPE_SHORT) {
      uint16_t v = 0;
      std::memcpy(&v, item->value.bytes, sizeof v);
      value = v;
    } else if (item->type == PI_TYPE_LONG) {
      uint32_t v = 0;
      std::memcpy(&v, item->value.bytes, sizeof v);
      value = v <= 8 ? int(v) : 0;
    }
    return Known(value) ? value : 1;
  }
  return 1;
}

std::unique_ptr<CodecImage> PresentUpright(std::unique_ptr<CodecImage> image,
                                           std::vector<int> orientations) {
  for (int& orientation : orientations)
    if (!Known(orientation)) orientation = 1;
  const bool turned =
      std::any_of(orientations.begin(), orientations.end(), [](int o) { return o != 1; });
  if (!image || !turned) return image;
  return std::make_unique<UprightImage>(std::move(image), std::move(orientations));
}

}  // namespace codecs
