// The two ways to the desktop's wallpaper, both through GIO: the desktop portal over D-Bus
// and GSettings. Kept apart from Qt: the GIO headers name struct members after words that
// Qt takes as keywords.
#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/util/desktop_portal.h"
#include "foundation/util/desktop_wallpaper.h"

namespace foundation {
namespace {

constexpr const char* kSchema = "org.gnome.desktop.background";
// The portal shows no preview when asked not to, so its answer comes quickly; a portal that
// never answers must not hold the program for long.
constexpr unsigned kPortalAnswerMs = 15000;

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GPtr = std::unique_ptr<T, Unref>;

// Asks the portal: 1 set, 0 refused or unanswered, -1 when no portal runs or it has no
// wallpaper call (another way may still serve).
int SetThroughPortal(const std::string& path, std::string* error) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    *error = "not a file path: " + path;
    return 0;
  }
  const PortalAnswer answer = CallDesktopPortal(
      "org.freedesktop.portal.Wallpaper", "SetWallpaperURI", {"", uri},
      {{"show-preview", false}, {"set-on", std::string("background")}}, kPortalAnswerMs);
  g_free(uri);
  if (answer.status == 0)
    *error = !answer.answered       ? answer.error
             : answer.response == 1 ? "the wallpaper was refused"
                                    : "the desktop portal could not set the wallpaper";
  return answer.status;
}

GSettingsSchema* LookupSchema() {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  return source ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
}

bool SetThroughGSettings(const std::string& path, bool tile, const std::string& style,
                         std::string* error) {
  GSettingsSchema* schema = LookupSchema();
  if (!schema) {
    *error = std::string("the desktop has no portal and no schema ") + kSchema;
    return false;
  }
  std::string uriText;
  if (!path.empty()) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (!uri) {
      g_settings_schema_unref(schema);
      *error = "not a file path: " + path;
      return false;
    }
    uriText = uri;
    g_free(uri);
  }
  GPtr<GSettings> settings(g_settings_new_full(schema, nullptr, nullptr));
  bool ok = g_settings_set_string(settings.get(), "picture-uri", uriText.c_str());
  if (ok && g_settings_schema_has_key(schema, "picture-uri-dark"))
    ok = g_settings_set_string(settings.get(), "picture-uri-dark", uriText.c_str());
  if (ok && g_settings_schema_has_key(schema, "picture-options"))
    ok = g_settings_set_string(settings.get(), "picture-options",
                               PictureOptionFor(path, tile, style).c_str());
  g_settings_sync();
  g_settings_schema_unref(schema);
  if (!ok) *error = "the desktop settings refused the wallpaper";
  return ok;
}

}  // namespace

bool SetDesktopPicture(const std::string& path, bool tile, const std::string& style,
                       std::string* error) {
  std::string ignored;
  if (!error) error = &ignored;
  error->clear();
  // The portal cannot take a picture away, so an empty path goes to GSettings alone.
  if (!path.empty()) {
    const int answer = SetThroughPortal(path, error);
    if (answer >= 0) return answer == 1;  // the desktop's answer stands
  }
  return SetThroughGSettings(path, tile, style, error);
}

std::optional<std::string> ReadDesktopPicture() {
  GSettingsSchema* schema = LookupSchema();
  if (!schema) return std::nullopt;
  GPtr<GSettings> settings(g_settings_new_full(schema, nullptr, nullptr));
  g_settings_schema_unref(schema);
  gchar* uri = g_settings_get_string(settings.get(), "picture-uri");
  std::optional<std::string> path;
  if (uri && !*uri) {
    path = std::string();
  } else if (uri) {
    if (gchar* file = g_filename_from_uri(uri, nullptr, nullptr)) {
      path = std::string(file);
      g_free(file);
    }
  }
  g_free(uri);
  return path;
}

}  // namespace foundation
