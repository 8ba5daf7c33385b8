// The entry of the module "camera_autodetect".
#include "acquire/devices/camera_detection.h"

namespace {

constexpr acquire::CameraDetectionCalls kCalls{&acquire::DetectCameras};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* picora_camera_autodetect_calls() {
  return &kCalls;
}
