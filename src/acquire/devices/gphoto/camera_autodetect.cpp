// The cameras libgphoto2 detects on the machine's ports. In the program this is the module
// "camera_autodetect" (platform/modules.h), so that the program starts without libgphoto2; the
// device detector, a program of its own, links it directly.
#include <gphoto2/gphoto2.h>

#include "acquire/devices/camera_detection.h"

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

}  // namespace acquire
