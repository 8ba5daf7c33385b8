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

// Every camera libgphoto2 detects now (none named by the environment counts here).
std::vector<DetectedCamera> DetectCameras();

// The camera the plug-in would connect to; false when there is none.
bool FindDetectedCamera(DetectedCamera& out);

}  // namespace acquire
