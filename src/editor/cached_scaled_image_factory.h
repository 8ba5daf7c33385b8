#pragma once
// Scaled copies of the photo for the editor's previews at a zoom below 1:1, the most recently
// used kept, so that rendering again at the same zoom (a settings change, a scroll) reuses a
// copy instead of scaling the photo again.
//
// A copy is handed out with shared ownership: the cache holds one reference and a caller may
// keep its own, so a copy the cache drops while a preview still renders from it (a render
// pumps messages, and a new settings change may ask for another size meanwhile) stays alive
// until that caller lets it go.
#include <memory>
#include <vector>

#include "imaging/dib.h"

namespace editor {

class CCachedScaledImageFactory {
 public:
  // `source` is not owned and must outlive the factory. `capacity`: the most copies kept.
  CCachedScaledImageFactory(const imaging::Dib* source, int capacity);
  virtual ~CCachedScaledImageFactory();
  CCachedScaledImageFactory(const CCachedScaledImageFactory&) = delete;
  CCachedScaledImageFactory& operator=(const CCachedScaledImageFactory&) = delete;

  // The source at width x height. With `for8bit` a 16-bit-per-channel or 16-bit grey source
  // is scaled from its 24-bit form; such a copy serves only later requests with `for8bit`,
  // while a copy of the source's own depth serves both. Null when scaling fails (the failure
  // is cached like a copy).
  std::shared_ptr<imaging::Dib> GetScaled(int width, int height, int for8bit);

  // 1: resampling with the library's filter when the source is not 24-bit; 0: nearest
  // neighbours.
  void SetHighQuality(int on) { highQuality_ = on; }
  int GetHighQuality() const { return highQuality_; }
  int GetCount() const { return int(cache_.size()); }

 private:
  struct Entry {
    std::shared_ptr<imaging::Dib> image;
    int width = 0;
    int height = 0;
    int converted = 0;  // made from the 24-bit form of a deep source
  };

  Entry Make(int width, int height, int for8bit) const;

  std::vector<Entry> cache_;  // most recently used first
  const imaging::Dib* source_;
  int capacity_;
  int highQuality_ = 0;
};

}  // namespace editor
