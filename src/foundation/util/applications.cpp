/*
 * Looks up installed programs through GIO and starts one of them with files. Ids and paths are
 * copied into strings before the GIO objects that own them are released, so callers never handle
 * GLib memory. An id becomes an entry path in FindDesktopFile; LaunchDesktopEntry takes such a
 * path and turns its files into URIs first.
 */
#include "foundation/util/applications.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace foundation {
namespace {

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

// A list of application objects GIO hands over, freed with them.
struct AppList {
  GList* list;
  ~AppList() { g_list_free_full(list, g_object_unref); }
};

std::string IdOf(GAppInfo* app) {
  const char* id = g_app_info_get_id(app);
  return id ? id : "";
}

bool NamesType(GAppInfo* app, const std::string& mimeType) {
  const char* const* types = g_app_info_get_supported_types(app);
  for (; types && *types; ++types)
    if (mimeType == *types) return true;
  return false;
}

std::string UriOf(const std::string& file) {
  if (file.find("://") != std::string::npos) return file;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  gchar* uri = g_filename_to_uri((ec ? file : absolute.string()).c_str(), nullptr, nullptr);
  if (!uri) return {};
  std::string out = uri;
  g_free(uri);
  return out;
}

}  // namespace

std::optional<std::string> FindDesktopFile(const std::string& id) {
  // A slash or ".." would let the id spell a path instead of a bare entry name.
  if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos)
    return std::nullopt;
  const GObjectPtr<GDesktopAppInfo> app(g_desktop_app_info_new(id.c_str()));
  const char* file = app ? g_desktop_app_info_get_filename(app.get()) : nullptr;
  if (!file) return std::nullopt;
  return std::string(file);
}

std::vector<std::string> FindApplicationsForMimeType(const std::string& mimeType) {
  const AppList recommended{g_app_info_get_recommended_for_type(mimeType.c_str())};
  std::vector<std::string> ids;
  for (GList* item = recommended.list; item; item = item->next) {
    const std::string id = IdOf(G_APP_INFO(item->data));
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  // GIO may take the default from a type this one derives from (any file is bytes): it leads
  // only when it is for this type itself, one of the associations or a program that names
  // the type.
  const GObjectPtr<GAppInfo> preferred(g_app_info_get_default_for_type(mimeType.c_str(), FALSE));
  if (!preferred) return ids;
  const std::string id = IdOf(preferred.get());
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at != ids.end()) {
    // Moves the default to the front and shifts those before it by one, order kept: {a, b, c} with
    // default c becomes {c, a, b}.
    std::rotate(ids.begin(), at, at + 1);
  } else if (NamesType(preferred.get(), mimeType)) {
    ids.insert(ids.begin(), id);
  }
  return ids;
}

std::vector<std::string> InstalledApplicationFiles() {
  const AppList all{g_app_info_get_all()};
  std::vector<std::string> files;
  for (GList* item = all.list; item; item = item->next) {
    auto* app = G_APP_INFO(item->data);
    if (!G_IS_DESKTOP_APP_INFO(app) || !g_app_info_should_show(app)) continue;
    if (const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app)))
      files.emplace_back(file);
  }
  return files;
}

bool LaunchDesktopEntry(const std::string& entryPath, const std::vector<std::string>& files) {
  const GObjectPtr<GDesktopAppInfo> app(g_desktop_app_info_new_from_filename(entryPath.c_str()));
  if (!app) return false;
  std::vector<std::string> uris;
  for (const std::string& file : files) {
    uris.push_back(UriOf(file));
    // One file without a URI cancels the launch before anything has started.
    if (uris.back().empty()) return false;
  }
  // The list borrows the strings' characters, so it is built once `uris` has stopped growing, and
  // g_list_free releases the nodes alone. Prepending in reverse keeps the files in their given
  // order.
  GList* list = nullptr;
  for (auto it = uris.rbegin(); it != uris.rend(); ++it)
    list = g_list_prepend(list, const_cast<char*>(it->c_str()));
  GError* error = nullptr;
  const bool started = g_app_info_launch_uris(G_APP_INFO(app.get()), list, nullptr, &error);
  g_list_free(list);
  if (error) g_error_free(error);
  return started;
}

}  // namespace foundation
