/*
 * Turns a device's text into one path component: "a/b.jpg" gives "b.jpg", and "a/" leaves nothing
 * and gives "_".
 */
#include "acquire/devices/device_file_name.h"

#include "platform/utf8.h"

namespace acquire {
namespace {

constexpr std::size_t kMaxNameBytes = 255;

}  // namespace

std::string SafeDeviceFileName(std::string_view deviceName) {
  const std::size_t slash = deviceName.rfind('/');
  if (slash != std::string_view::npos) deviceName.remove_prefix(slash + 1);
  std::string name(platform::utf8::Cut(deviceName, kMaxNameBytes));
  // Each replacement is byte for byte, so the length limit still holds afterwards.
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '/') c = '_';
  }
  if (name.empty() || name == "." || name == "..") return "_";
  return name;
}

}  // namespace acquire
