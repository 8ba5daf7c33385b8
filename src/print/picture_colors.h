#pragma once
// Pictures matched to the device they are shown or printed on, as the window's colour
// settings ask: from the picture's own (embedded) profile, sRGB without one, to the monitor's
// for the preview and contact-sheet files, to the printer's for the printed page, through
// the proofing device's rendering when proofing is on. The matching itself comes through
// ColorMatchingSlot; without it, or with management off, pictures stay as decoded.
#include <QImage>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "frames/color_matching.h"
#include "frames/print_request.h"

namespace plugins {
class Image;
}

namespace print {

enum class ColorDevice { kScreen, kPrinter };

class PictureColors {
 public:
  PictureColors(const PrintRequest& request, ColorDevice device);
  PictureColors(const PictureColors&) = delete;
  PictureColors& operator=(const PictureColors&) = delete;

  bool Active() const { return active_; }
  // Matches `picture` in place; `source` is the image it was decoded from (its embedded
  // profile is used), null for sRGB. Safe from several threads at once.
  void Match(QImage& picture, plugins::Image* source) const;

 private:
  std::shared_ptr<const imaging::DeviceColorTransform> TransformFor(plugins::Image* source) const;
  std::shared_ptr<const imaging::DeviceColorTransform> Create(const std::string& profile) const;

  ColorMatchProfiles profiles_;
  bool active_ = false;
  mutable std::mutex lock_;
  // By the picture's file ("" for sRGB): pictures of one camera share nothing here, but a
  // picture shown again is not read for its profile again.
  mutable std::map<std::string, std::shared_ptr<const imaging::DeviceColorTransform>> byPicture_;
  mutable std::shared_ptr<const imaging::DeviceColorTransform> srgb_;
  mutable bool srgbMade_ = false;
};

}  // namespace print
