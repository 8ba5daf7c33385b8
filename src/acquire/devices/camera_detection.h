#pragma once
// The camera that is there: the one the environment names for the camera plug-in, else the
// first camera libgphoto2 detects on the machine's ports. Its model is the name the camera
// plug-in lists it under.
#include <string>
#include <vector>

namespace acquire {

struct DetectedCamera {
  std::string model;
  std::string port;  // "usb:001,004", "disk:<folder>", ...
};

// Every camera libgphoto2 detects now (none named by the environment counts here). In the
// program the detection lives in the module "camera_autodetect" (platform/modules.h), the one
// part of it that links libgphoto2; without the module no camera is detected.
std::vector<DetectedCamera> DetectCameras();

// The camera the plug-in would connect to; false when there is none.
bool FindDetectedCamera(DetectedCamera& out);

// The table of calls the module hands the program.
struct CameraDetectionCalls {
  std::vector<DetectedCamera> (*detectCameras)();
};
inline constexpr const char* kCameraDetectionModule = "camera_autodetect";
inline constexpr const char* kCameraDetectionEntry = "picora_camera_autodetect_calls";

}  // namespace acquire
