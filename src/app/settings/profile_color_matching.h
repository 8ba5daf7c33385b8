#pragma once
// The colour matching that the windows below the application shell ask for (ColorMatching),
// made by the colour manager's lcms2 transforms.
#include "frames/color_matching.h"

namespace app {

class ProfileColorMatching final : public ColorMatching {
 public:
  std::shared_ptr<const imaging::DeviceColorTransform> CreateTransform(
      const ColorMatchProfiles& profiles) const override;
};

// Fills ColorMatchingSlot with the one matching of the process (it keeps no state).
void InstallColorMatching();

}  // namespace app
