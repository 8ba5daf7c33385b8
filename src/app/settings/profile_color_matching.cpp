/*
 * Turns a set of colour profiles into a device transform through the colour manager, and places
 * the single object that does so in the slot where the windows look for it.
 */
#include "app/settings/profile_color_matching.h"

#include "app/settings/color_manager.h"

namespace app {

std::shared_ptr<const imaging::DeviceColorTransform> ProfileColorMatching::CreateTransform(
    const ColorMatchProfiles& profiles) const {
  const int intent = CPicoraColorManager::IntentOf(profiles.intent);
  return CPicoraColorManager::CreateProfileTransform(
      profiles.source, profiles.output, profiles.proof, profiles.proofing, intent, intent);
}

void InstallColorMatching() {
  // Static, because the slot holds a plain pointer that must stay valid after this function
  // returns.
  static ProfileColorMatching matching;
  ColorMatchingSlot() = &matching;
}

}  // namespace app
