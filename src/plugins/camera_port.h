#pragma once
// Which camera the bundled camera plug-in talks to when the environment names one: the port
// of PICORA_CAMERA_PORT ("usb:001,004", or "disk:<folder>" for a folder served as a camera)
// with the model of PICORA_CAMERA_MODEL, "Directory Browse" by default for a "disk:" port.
// The plug-in and the host (which says which camera is there) read it alike.
#include <cstdlib>
#include <string>

namespace plugins {

struct CameraPort {
  std::string model;
  std::string port;
};

// True with the camera the environment names; false when it names none (or a port without
// a model the host can tell).
inline bool CameraPortFromEnvironment(CameraPort& out) {
  const char* port = std::getenv("PICORA_CAMERA_PORT");
  const char* model = std::getenv("PICORA_CAMERA_MODEL");
  out.port = port ? port : "";
  out.model = model ? model : "";
  if (out.port.empty()) return false;
  if (out.model.empty() && out.port.rfind("disk:", 0) == 0) out.model = "Directory Browse";
  return !out.model.empty();
}

}  // namespace plugins
