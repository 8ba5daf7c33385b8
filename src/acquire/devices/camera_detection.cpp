#include "acquire/devices/camera_detection.h"

#include <gphoto2/gphoto2.h>

#include "plugins/camera_port.h"

namespace acquire {

std::vector<DetectedCamera> DetectCameras() {
  std::vector<DetectedCamera> cameras;
  GPContext* context = gp_context_new();
  CameraList* list = nullptr;
  if (context && gp_list_new(&list) >= GP_OK) {
    if (gp_camera_autodetect(list, context) >= GP_OK) {
      for (int i = 0, n = gp_list_count(list); i < n; ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        if (gp_list_get_name(list, i, &name) >= GP_OK &&
            gp_list_get_value(list, i, &value) >= GP_OK && name && value)
          cameras.push_back({name, value});
      }
    }
    gp_list_free(list);
  }
  if (context) gp_context_unref(context);
  return cameras;
}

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
