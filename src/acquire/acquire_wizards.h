#pragma once
// The acquire wizard as the browser reaches it: RegisterAcquireWizards fills the acquire slot
// of frames at start-up (the wizard for a device that arrived or none, and the device
// detector program beside the executable).
#include <string>

namespace acquire {

// The device detector's file name, beside the program.
inline constexpr const char* kDeviceDetectorName = "picora-devdetect";

void RegisterAcquireWizards();

// The detector's path beside the running program.
std::string DeviceDetectorPath();

}  // namespace acquire
