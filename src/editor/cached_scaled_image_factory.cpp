/*
 * Scales one source image to requested sizes and keeps the results in a short list ordered by last
 * use. GetScaled searches the list, and on a miss Make picks the scaler from the source's format
 * and the new entry goes to the front. Entries made from a 24-bit conversion are marked, because
 * they may not answer a request for the source's own depth.
 */
#include "editor/cached_scaled_image_factory.h"

#include <algorithm>

#include "imaging/pixel_format.h"
#include "imaging/resize.h"
#include "imaging/scaled_draw.h"

namespace editor {
namespace {

// The smooth 24-bit scaler: area averaging when reducing.
std::shared_ptr<imaging::Dib> Smooth24(const imaging::Dib* source, int width, int height) {
  // ScaleDibTo24 hands its result out through a raw pointer; the shared_ptr takes ownership of it
  // here.
  imaging::Dib* out = nullptr;
  if (!imaging::ScaleDibTo24(source, &out, width, height)) return nullptr;
  return std::shared_ptr<imaging::Dib>(out);
}

}  // namespace

CCachedScaledImageFactory::CCachedScaledImageFactory(const imaging::Dib* source, int capacity)
    : source_(source), capacity_(capacity) {}

CCachedScaledImageFactory::~CCachedScaledImageFactory() = default;

CCachedScaledImageFactory::Entry CCachedScaledImageFactory::Make(int width, int height,
                                                                 int for8bit) const {
  Entry entry{nullptr, width, height, 0};
  // The entry keeps the requested size even without an image, so GetScaled can store the failure
  // and find it again.
  if (!source_ || source_->IsEmpty() || width <= 0 || height <= 0) return entry;
  const int format = source_->GetPixelFormat();
  if (for8bit && (format == imaging::kFormatRgb64 || format == imaging::kFormatGrey16Bit)) {
    const std::unique_ptr<imaging::Dib> wide(format == imaging::kFormatRgb64
                                                 ? source_->ConvertRgb64To24()
                                                 : source_->ConvertGray16To24());
    if (wide) entry.image = Smooth24(wide.get(), width, height);
    // Set even when the conversion failed, so that a cached failure of this route is not returned
    // to a caller without for8bit.
    entry.converted = 1;
    return entry;
  }
  if (source_->GetBitCount() == 24) {
    entry.image = Smooth24(source_, width, height);
  } else {
    entry.image.reset(imaging::ResizeDib(
        source_, width, height, highQuality_ ? imaging::kResizeFiltered : imaging::kResizeNearest));
  }
  return entry;
}

std::shared_ptr<imaging::Dib> CCachedScaledImageFactory::GetScaled(int width, int height,
                                                                   int for8bit) {
  const auto hit = std::find_if(cache_.begin(), cache_.end(), [&](const Entry& e) {
    return e.width == width && e.height == height && (!e.converted || for8bit);
  });
  if (hit != cache_.end()) {
    // Moves the hit to the front and shifts the ones before it back by one: A, B, C with a hit on
    // C becomes C, A, B.
    std::rotate(cache_.begin(), hit, hit + 1);
    return cache_.front().image;
  }
  Entry entry = Make(width, height, for8bit);
  // Dropping an entry drops the cache's reference only: a caller still holding the copy
  // keeps it.
  while (!cache_.empty() && int(cache_.size()) >= capacity_) cache_.pop_back();
  // With no capacity the loop above has emptied the list and the copy goes to the caller uncached.
  if (capacity_ <= 0) return entry.image;
  cache_.insert(cache_.begin(), std::move(entry));
  return cache_.front().image;
}

}  // namespace editor
