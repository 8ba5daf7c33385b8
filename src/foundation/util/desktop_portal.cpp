// Kept apart from Qt: the GIO headers name struct members after words that Qt takes as
// keywords.
#include "foundation/util/desktop_portal.h"

#include <gio/gio.h>

#include <atomic>
#include <memory>

namespace foundation {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// Asking the bus whether a portal is there.
constexpr int kBusCallMs = 3000;

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using BusPtr = std::unique_ptr<GDBusConnection, Unref>;

std::string TakeMessage(GError* e) {
  std::string text = e && e->message ? e->message : "";
  if (e) g_error_free(e);
  return text;
}

// A private connection to the session bus the environment names: never the process's
// shared one, which would keep a bus that is gone.
BusPtr ConnectSessionBus(std::string* error) {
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
  return BusPtr(c);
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
  PortalAnswer* answer = nullptr;
};

void OnResponse(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                GVariant* parameters, gpointer data) {
  auto* wait = static_cast<PortalWait*>(data);
  if (g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) {
    GVariantIter* results = nullptr;
    g_variant_get(parameters, "(ua{sv})", &wait->answer->response, &results);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    while (results && g_variant_iter_loop(results, "{&sv}", &key, &value))
      if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
        wait->answer->results[key] = g_variant_get_string(value, nullptr);
    if (results) g_variant_iter_free(results);
  }
  wait->answer->answered = true;
  g_main_loop_quit(wait->loop);
}

gboolean OnTimeout(gpointer data) {
  g_main_loop_quit(static_cast<PortalWait*>(data)->loop);
  return G_SOURCE_REMOVE;
}

// The request object the portal will answer on: its path is made from our bus name and the
// token we hand over, so it is known before the call.
std::string RequestPath(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus);
  if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

GVariant* Arguments(const std::vector<std::string>& arguments,
                    const std::vector<PortalOption>& options, const std::string& token) {
  GVariantBuilder dict;
  g_variant_builder_init(&dict, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&dict, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  for (const PortalOption& option : options) {
    GVariant* value = std::holds_alternative<bool>(option.value)
                          ? g_variant_new_boolean(std::get<bool>(option.value))
                          : g_variant_new_string(std::get<std::string>(option.value).c_str());
    g_variant_builder_add(&dict, "{sv}", option.key.c_str(), value);
  }
  GVariantBuilder tuple;
  g_variant_builder_init(&tuple, G_VARIANT_TYPE_TUPLE);
  for (const std::string& argument : arguments)
    g_variant_builder_add_value(&tuple, g_variant_new_string(argument.c_str()));
  g_variant_builder_add_value(&tuple, g_variant_builder_end(&dict));
  return g_variant_builder_end(&tuple);
}

void Request(GDBusConnection* bus, const std::string& interface, const std::string& method,
             const std::vector<std::string>& arguments, const std::vector<PortalOption>& options,
             unsigned timeoutMs, PortalAnswer& answer) {
  static std::atomic<unsigned> serial{0};
  const std::string token = "picora" + std::to_string(serial.fetch_add(1));
  const std::string request = RequestPath(bus, token);

  // The answer is waited for in a context of our own, so nothing else of the program runs
  // meanwhile on this thread; subscribing before the call means an early answer is not
  // missed.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  PortalWait wait;
  wait.answer = &answer;
  wait.loop = g_main_loop_new(context, FALSE);
  const guint subscription = g_dbus_connection_signal_subscribe(
      bus, nullptr, "org.freedesktop.portal.Request", "Response", request.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, OnResponse, &wait, nullptr);

  GError* e = nullptr;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, interface.c_str(), method.c_str(),
                                  Arguments(arguments, options, token), G_VARIANT_TYPE("(o)"),
                                  G_DBUS_CALL_FLAGS_NONE, int(timeoutMs), nullptr, &e);
  if (!reply) {
    answer.status = -1;
    answer.error = TakeMessage(e);
  } else {
    g_variant_unref(reply);
    GSource* timeout = g_timeout_source_new(timeoutMs);
    g_source_set_callback(timeout, OnTimeout, &wait, nullptr);
    g_source_attach(timeout, context);
    if (!answer.answered) g_main_loop_run(wait.loop);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    answer.status = answer.answered && answer.response == 0 ? 1 : 0;
    if (!answer.answered) answer.error = "the desktop portal did not answer";
  }
  g_dbus_connection_signal_unsubscribe(bus, subscription);
  g_main_loop_unref(wait.loop);
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
}

}  // namespace

PortalAnswer CallDesktopPortal(const std::string& interface, const std::string& method,
                               const std::vector<std::string>& arguments,
                               const std::vector<PortalOption>& options, unsigned timeoutMs) {
  PortalAnswer answer;
  BusPtr bus = ConnectSessionBus(&answer.error);
  if (!bus) return answer;
  if (PortalAvailable(bus.get()))
    Request(bus.get(), interface, method, arguments, options, timeoutMs, answer);
  else
    answer.error = "no desktop portal runs";
  g_dbus_connection_close_sync(bus.get(), nullptr, nullptr);
  return answer;
}

}  // namespace foundation
