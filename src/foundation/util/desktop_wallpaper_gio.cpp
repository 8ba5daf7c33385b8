// The two ways to the desktop's wallpaper, both through GIO: the desktop portal over D-Bus
// and GSettings. Kept apart from Qt: the GIO headers name struct members after words that
// Qt takes as keywords.
#include <gio/gio.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "foundation/util/desktop_wallpaper.h"

namespace foundation {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSchema = "org.gnome.desktop.background";
// The portal shows no preview when asked not to, so its answer comes quickly; a portal that
// never answers must not hold the program for long.
constexpr guint kPortalAnswerMs = 15000;
// Asking the bus whether a portal is there.
constexpr int kBusCallMs = 3000;

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
template <class T>
using GPtr = std::unique_ptr<T, Unref>;

std::string TakeMessage(GError* e) {
  std::string text = e && e->message ? e->message : "";
  if (e) g_error_free(e);
  return text;
}

// A private connection to the session bus the environment names: never the process's
// shared one, which would keep a bus that is gone.
GPtr<GDBusConnection> ConnectSessionBus(std::string* error) {
  GError* e = nullptr;
  gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &e);
  if (!address) {
    *error = TakeMessage(e);
    return nullptr;
  }
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      address,
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &e);
  g_free(address);
  if (!c) *error = TakeMessage(e);
  return GPtr<GDBusConnection>(c);
}

// True when the portal runs or the bus can start it.
bool PortalAvailable(GDBusConnection* bus) {
  auto ask = [&](const char* method, GVariant* args) -> GVariant* {
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, args, nullptr,
                                       G_DBUS_CALL_FLAGS_NONE, kBusCallMs, nullptr, nullptr);
  };
  bool found = false;
  if (GVariant* r = ask("NameHasOwner", g_variant_new("(s)", kPortalName))) {
    gboolean owned = FALSE;
    g_variant_get(r, "(b)", &owned);
    found = owned;
    g_variant_unref(r);
  }
  if (!found) {
    if (GVariant* r = ask("ListActivatableNames", nullptr)) {
      GVariantIter* names = nullptr;
      g_variant_get(r, "(as)", &names);
      const gchar* name = nullptr;
      while (names && g_variant_iter_loop(names, "&s", &name))
        if (g_strcmp0(name, kPortalName) == 0) found = true;
      if (names) g_variant_iter_free(names);
      g_variant_unref(r);
    }
  }
  return found;
}

struct PortalWait {
  GMainLoop* loop = nullptr;
  guint response = 2;  // 0 success, 1 cancelled by the user, 2 other
  bool answered = false;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
  auto* wait = static_cast<PortalWait*>(data);
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})")))
    g_variant_get(parameters, "(ua{sv})", &wait->response, nullptr);
  wait->answered = true;
  g_main_loop_quit(wait->loop);
}

gboolean OnTimeout(gpointer data) {
  g_main_loop_quit(static_cast<PortalWait*>(data)->loop);
  return G_SOURCE_REMOVE;
}

// Asks the portal and waits for its answer on the request object it names: 1 set, 0 refused
// or unanswered, -1 when the portal has no wallpaper call (another way may still serve).
int SetThroughPortal(GDBusConnection* bus, const std::string& path, std::string* error) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    *error = "not a file path: " + path;
    return 0;
  }
  static std::atomic<unsigned> serial{0};
  const std::string token = "picora" + std::to_string(serial.fetch_add(1));
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  const std::string request = std::string(kPortalPath) + "/request/" + sender + "/" + token;

  // The answer is waited for in a context of our own, so nothing else of the program runs
  // meanwhile; subscribing before the call means an early answer is not missed.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  PortalWait wait;
  wait.loop = g_main_loop_new(context, FALSE);
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, nullptr, "org.freedesktop.portal.Request", "Response", request.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &wait, nullptr);

  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "show-preview", g_variant_new_boolean(FALSE));
  g_variant_builder_add(&options, "{sv}", "set-on", g_variant_new_string("background"));
  GError* e = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, kPortalName, kPortalPath, "org.freedesktop.portal.Wallpaper", "SetWallpaperURI",
      g_variant_new("(ssa{sv})", "", uri, &options), G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE,
      int(kPortalAnswerMs), nullptr, &e);
  g_free(uri);
  int ok = 0;
  if (!reply) {
    ok = -1;
    *error = TakeMessage(e);
  } else {
    g_variant_unref(reply);
    GSource* timeout = g_timeout_source_new(kPortalAnswerMs);
    g_source_set_callback(timeout, OnTimeout, &wait, nullptr);
    g_source_attach(timeout, context);
    if (!wait.answered) g_main_loop_run(wait.loop);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    ok = wait.answered && wait.response == 0 ? 1 : 0;
    if (!ok)
      *error = !wait.answered       ? "the desktop portal did not answer"
               : wait.response == 1 ? "the wallpaper was refused"
                                    : "the desktop portal could not set the wallpaper";
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_main_loop_unref(wait.loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return ok;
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
    std::string busError;
    if (GPtr<GDBusConnection> bus = ConnectSessionBus(&busError)) {
      const int answer = PortalAvailable(bus.get()) ? SetThroughPortal(bus.get(), path, error) : -1;
      g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
      if (answer >= 0) return answer == 1;  // the desktop's answer stands
    }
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
