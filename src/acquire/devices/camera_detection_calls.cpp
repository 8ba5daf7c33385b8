// The program's side of the module "camera_autodetect": it is loaded on the first detection.
#include "acquire/devices/camera_detection.h"
#include "platform/modules.h"

namespace acquire {

std::vector<DetectedCamera> DetectCameras() {
  const auto* calls =
      platform::ModuleCalls<CameraDetectionCalls>(kCameraDetectionModule, kCameraDetectionEntry);
  return calls ? calls->detectCameras() : std::vector<DetectedCamera>();
}

}  // namespace acquire
