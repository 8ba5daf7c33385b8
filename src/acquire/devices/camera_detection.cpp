/*
 * Chooses one camera: one named by the environment wins without any detection, else the first
 * detected; with neither, `out` stays unchanged.
 */
#include "acquire/devices/camera_detection.h"

#include "plugins/camera_port.h"

namespace acquire {

bool FindDetectedCamera(DetectedCamera& out) {
  plugins::CameraPort named;
  if (plugins::CameraPortFromEnvironment(named)) {
    out = {named.model, named.port};
    return true;
  }
  const std::vector<DetectedCamera> cameras = DetectCameras();
  if (cameras.empty()) return false;
  out = cameras.front();
  return true;
}

}  // namespace acquire
