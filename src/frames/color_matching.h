#pragma once
// Colour matching between ICC profiles for the windows below the application shell (the
// print preview, the printed page, contact-sheet files): the application's colour manager
// fills the slot at start-up; while it is empty pictures are drawn as they are.
#include <memory>
#include <string>

#include "imaging/scaled_draw.h"

struct ColorMatchProfiles {
  std::string source;  // the ICC file the pictures are in; empty: sRGB
  std::string output;  // the device's (a monitor or a printer); empty: sRGB
  std::string proof;   // the device whose rendering is simulated when `proofing`
  bool proofing = false;
  int intent = 0;  // the stored rendering intent: perceptual, relative, saturation, absolute
};

class ColorMatching {
 public:
  virtual ~ColorMatching() = default;
  // The transform of 24-bit rows from the source profile to the output one; null when a
  // profile cannot be opened. Safe to call, and to apply, from any thread.
  virtual std::shared_ptr<const imaging::DeviceColorTransform> CreateTransform(
      const ColorMatchProfiles& profiles) const = 0;
};

inline ColorMatching*& ColorMatchingSlot() {
  static ColorMatching* matching = nullptr;
  return matching;
}
