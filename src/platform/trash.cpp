// Kept apart from Qt: the GIO headers name struct members after words that Qt takes as macros.
#include "platform/trash.h"

#include <gio/gio.h>

namespace platform {

bool MoveToTrash(const std::string& path, std::string* reason) {
  if (path.empty()) {
    if (reason) *reason = "no path";
    return false;
  }
  // A path of bytes, not of text: GIO takes it as the file system's own name.
  GFile* file = g_file_new_for_path(path.c_str());
  GError* error = nullptr;
  const bool moved = g_file_trash(file, nullptr, &error) != FALSE;
  if (!moved && reason) *reason = error && error->message ? error->message : "not moved";
  if (error) g_error_free(error);
  g_object_unref(file);
  return moved;
}

}  // namespace platform
