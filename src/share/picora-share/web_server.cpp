/*
 * Runs an HTTP server on libmicrohttpd and turns each request into one call of the handler.
 * WebServer::Start opens the socket, hands it to the library's threads and starts a watch thread;
 * Stop undoes this in the reverse order. For a request the library calls UriLog, then Access
 * repeatedly until the body is in, and Completed at the end, with one PendingRequest passed along
 * as the context. The watch shares a table of connections with these callbacks, under watchLock,
 * and shuts down sockets whose request takes too long.
 */
#include "web_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace picora_share {
namespace {

using Clock = std::chrono::steady_clock;

// What one request collects before the site answers it.
struct PendingRequest {
  // Set by UriLog, before the first call of Access.
  std::string target;
  std::string method;
  std::string body;
  // False until Access has been called with the head; that first call only notes the method.
  bool started = false;
  bool bodyTooLarge = false;
};

// A connection the watch looks after: its socket and, while a request is on its way in,
// since when.
struct Watched {
  int fd = -1;
  Clock::time_point since;
  // False from the handler's return until the request completes, so the sending of an answer is
  // not timed by the watch.
  bool armed = false;
};

// Writes only when PICORA_TRACE is set in the environment, whatever its value.
void Log(void*, const char* format, va_list arguments) {
  if (!std::getenv("PICORA_TRACE")) return;
  std::fputs("picora-share: ", stderr);
  std::vfprintf(stderr, format, arguments);
}

// Gives up the one reference that Queue took for the response; the string itself goes with its
// last owner.
void FreeShared(void* holder) {
  delete static_cast<std::shared_ptr<const std::string>*>(holder);
}

// The client's address as numeric text, empty when the library has none or the family is neither
// IPv4 nor IPv6. On the dual-stack socket an IPv4 client appears in the mapped form that begins
// with "::ffff:", so the same client reads differently than on an IPv4 socket.
std::string ClientAddress(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info =
      MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return {};
  char text[INET6_ADDRSTRLEN] = {};
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  else if (address->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  return text;
}

// The listening socket, made here so that a refused bind says why.
int OpenListener(const ListenAddress& where, const ServerLimits& limits, std::string& error) {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_INET6;
  bool dualStack = false;
  // Both references view the same storage, so only one family's fields may be filled in at a time.
  auto& v4 = reinterpret_cast<sockaddr_in&>(address);
  auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
  const std::uint16_t port = htons(std::uint16_t(where.port));
  if (where.host.empty()) {
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_any;
    v6.sin6_port = port;
    length = sizeof v6;
    dualStack = true;
  } else if (inet_pton(AF_INET, where.host.c_str(), &v4.sin_addr) == 1) {
    family = AF_INET;
    v4.sin_family = AF_INET;
    v4.sin_port = port;
    length = sizeof v4;
  } else if (inet_pton(AF_INET6, where.host.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = port;
    length = sizeof v6;
  } else {
    // Only literals are accepted; a host name is not looked up and ends here.
    error = "\"" + where.host + "\" is not an IPv4 or IPv6 address";
    return -1;
  }
  // Several pool threads may wake for one new connection; non-blocking, the one that comes too
  // late gets an error from accept instead of hanging.
  int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0 && dualStack) {
    // No IPv6 here: every IPv4 interface.
    family = AF_INET;
    // The IPv6 fields overlap the IPv4 ones, so they are cleared before the IPv4 address is
    // written.
    address = {};
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_ANY);
    v4.sin_port = port;
    length = sizeof v4;
    dualStack = false;
    fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  }
  if (fd < 0) {
    error = std::string("no socket: ") + std::strerror(errno);
    return -1;
  }
  const int on = 1, off = 0;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Set explicitly both ways, because the system's default can differ: off lets IPv4 clients in
  // when no host was given, on keeps a literal such as "::" to IPv6 alone.
  if (family == AF_INET6)
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, dualStack ? &off : &on, sizeof on);
  // The buffer sizes are set before listen, since accepted connections take them over from the
  // listening socket.
  if (limits.receiveBufferBytes > 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &limits.receiveBufferBytes, sizeof(int));
  if (limits.sendBufferBytes > 0)
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &limits.sendBufferBytes, sizeof(int));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    // Kept before close, which may overwrite errno.
    const int cause = errno;
    ::close(fd);
    const std::string place =
        (where.host.empty() ? "*" : where.host) + ":" + std::to_string(where.port);
    if (cause == EACCES)
      error = "cannot listen on " + place +
              ": ports below 1024 need the rights of the system's administrator; choose a "
              "port above 1023 in the server's settings";
    else if (cause == EADDRINUSE)
      error = "cannot listen on " + place + ": another program listens there";
    else
      error = "cannot listen on " + place + ": " + std::strerror(cause);
    return -1;
  }
  if (::listen(fd, limits.listenBacklog) != 0) {
    error = std::string("cannot listen: ") + std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

// What the library's callbacks and the watch thread share. watchLock guards `watched` and
// `stopping`; `handler` and `limits` are written before the threads start and read without a lock
// after that.
struct WebServer::State {
  RequestHandler* handler = nullptr;
  ServerLimits limits;
  MHD_Daemon* daemon = nullptr;

  std::mutex watchLock;
  std::condition_variable watchWake;
  std::unordered_map<MHD_Connection*, Watched> watched;
  bool stopping = false;
  std::thread watch;

  // Changes the mark and restarts the clock in either case; a connection no longer in the table is
  // ignored.
  void Arm(MHD_Connection* connection, bool armed) {
    std::lock_guard lock(watchLock);
    if (auto it = watched.find(connection); it != watched.end()) {
      it->second.armed = armed;
      it->second.since = Clock::now();
    }
  }

  // Ends, by shutting its socket down, every request still on its way in after the
  // time-out: the library then closes the connection as it closes any a client left.
  void WatchLoop() {
    const auto limit = std::chrono::seconds(limits.connectionTimeoutSec);
    std::unique_lock lock(watchLock);
    while (!stopping) {
      // Releases the lock while waiting, so callbacks can update the table. The scan runs about
      // every 250 ms, so with a limit of 30 s a request ends at roughly 30 to 30.25 s; Stop's
      // notify cuts the wait short.
      watchWake.wait_for(lock, std::chrono::milliseconds(250));
      const Clock::time_point now = Clock::now();
      for (auto& [connection, entry] : watched) {
        if (!entry.armed || now - entry.since < limit) continue;
        // The entry goes (under this lock) before the library closes the socket, so the
        // descriptor is still this connection's.
        ::shutdown(entry.fd, SHUT_RDWR);
        // Keeps the next scan from shutting the same socket down again while the library has yet
        // to close it.
        entry.armed = false;
      }
    }
  }

  // Runs before the library splits off the query and decodes escapes, so "/a%2Fb?x=1" is kept
  // exactly so. The returned object becomes the request's context: Access fills it and Completed
  // deletes it.
  static void* UriLog(void*, const char* uri, MHD_Connection*) {
    auto* pending = new PendingRequest;
    pending->target = uri ? uri : "";
    return pending;
  }

  static void Completed(void* cls, MHD_Connection* connection, void** context,
                        MHD_RequestTerminationCode) {
    delete static_cast<PendingRequest*>(*context);
    *context = nullptr;
    // The next request on a kept connection has the whole time-out again.
    static_cast<State*>(cls)->Arm(connection, true);
  }

  static void ConnectionEvent(void* cls, MHD_Connection* connection, void**,
                              MHD_ConnectionNotificationCode code) {
    auto* state = static_cast<State*>(cls);
    std::lock_guard lock(state->watchLock);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* info =
          MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      // Armed from the moment of connecting, so a client that sends nothing at all is timed too.
      state->watched[connection] = Watched{info ? info->connect_fd : -1, Clock::now(), true};
    } else {
      state->watched.erase(connection);
    }
  }

  // Called once with the head, once for each piece of the body, and a last time with a size of 0,
  // when the request is answered.
  static MHD_Result Access(void* cls, MHD_Connection* connection, const char*, const char* method,
                           const char*, const char* upload, size_t* uploadSize, void** context) {
    auto* state = static_cast<State*>(cls);
    auto* pending = static_cast<PendingRequest*>(*context);
    if (!pending) {
      pending = new PendingRequest;
      *context = pending;
    }
    if (!pending->started) {
      // The head is in; the answer waits for the body (if any), else the library would
      // have to close the connection after it instead of keeping it for the next request.
      pending->started = true;
      pending->method = method ? method : "";
      return MHD_YES;
    }
    // With a limit of 4096, a piece of 3000 bytes is kept and a following one of 2000 is dropped,
    // as 5000 exceeds the limit. The body is then incomplete, so the handler must look at
    // bodyTooLarge before using it. Setting the size to 0 tells the library the piece was
    // consumed, dropped or not.
    if (*uploadSize) {
      if (pending->body.size() + *uploadSize > state->limits.maxBodyBytes)
        pending->bodyTooLarge = true;
      else
        pending->body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    HttpRequest request;
    request.method = pending->method;
    request.target = pending->target;
    request.body = std::move(pending->body);
    request.bodyTooLarge = pending->bodyTooLarge;
    request.clientAddress = ClientAddress(connection);
    if (const char* cookie = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Cookie"))
      request.cookieHeader = cookie;
    // Runs on the library's own thread, so a slow handler holds up the other connections of that
    // thread.
    HttpResponse answer = state->handler->Handle(request);
    // From here the watch leaves the connection alone, so a long download is ended only by the
    // library's time-out for silence.
    state->Arm(connection, false);
    return Queue(connection, answer);
  }

  // Picks the first source present: descriptor, shared bytes, then `body`. The descriptor belongs
  // to the response once that exists, and is closed here if it could not be made.
  static MHD_Result Queue(MHD_Connection* connection, HttpResponse& answer) {
    MHD_Response* response = nullptr;
    if (answer.fileDescriptor >= 0) {
      response = MHD_create_response_from_fd64(answer.fileSize, answer.fileDescriptor);
      if (!response) ::close(answer.fileDescriptor);
    } else if (answer.sharedBody) {
      // A reference of its own keeps the bytes alive until they are sent, even if a cache drops
      // them meanwhile.
      auto* holder = new std::shared_ptr<const std::string>(answer.sharedBody);
      response = MHD_create_response_from_buffer_with_free_callback_cls(
          (*holder)->size(), const_cast<char*>((*holder)->data()), &FreeShared, holder);
      if (!response) delete holder;
    } else {
      // Copied because `answer` ends with Access, while the sending goes on after it.
      response = MHD_create_response_from_buffer(answer.body.size(), answer.body.data(),
                                                 MHD_RESPMEM_MUST_COPY);
    }
    // MHD_NO makes the library close the connection without an answer.
    if (!response) return MHD_NO;
    if (!answer.contentType.empty())
      MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, answer.contentType.c_str());
    for (const auto& [name, value] : answer.headers)
      MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, unsigned(answer.status), response);
    // Drops only this function's reference; a queued response lives on until it is sent.
    MHD_destroy_response(response);
    return queued;
  }
};

WebServer::WebServer() : state_(std::make_unique<State>()) {}

WebServer::~WebServer() {
  Stop();
}

// Returns true without looking at the new address when already running. The handler is kept by
// pointer and must outlive the server's run.
bool WebServer::Start(const ListenAddress& address, const ServerLimits& limits,
                      RequestHandler& handler, std::string& error) {
  if (state_->daemon) return true;
  const int listener = OpenListener(address, limits, error);
  if (listener < 0) return false;
  // Set before the daemon starts, as its threads may call Access at once.
  state_->handler = &handler;
  state_->limits = limits;
  state_->stopping = false;
  // Every limit of the server, in one place.
  state_->daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_ERROR_LOG, 0, nullptr, nullptr, &State::Access,
      state_.get(), MHD_OPTION_LISTEN_SOCKET, MHD_socket(listener), MHD_OPTION_THREAD_POOL_SIZE,
      limits.threadCount, MHD_OPTION_CONNECTION_LIMIT, limits.connectionLimit,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, limits.perIpConnectionLimit,
      MHD_OPTION_CONNECTION_TIMEOUT, limits.connectionTimeoutSec,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, limits.connectionMemoryLimit, MHD_OPTION_URI_LOG_CALLBACK,
      &State::UriLog, state_.get(), MHD_OPTION_NOTIFY_COMPLETED, &State::Completed, state_.get(),
      MHD_OPTION_NOTIFY_CONNECTION, &State::ConnectionEvent, state_.get(),
      MHD_OPTION_EXTERNAL_LOGGER, &Log, nullptr, MHD_OPTION_END);
  // The socket passes to the daemon only on success, so after a failure it is closed here.
  if (!state_->daemon) {
    ::close(listener);
    error = "the HTTP server did not start";
    return false;
  }
  state_->watch = std::thread([state = state_.get()] { state->WatchLoop(); });
  return true;
}

// Does nothing when not running; Start may be called again afterwards.
void WebServer::Stop() {
  if (!state_->daemon) return;
  {
    // Held only for the flag: WatchLoop needs this lock to finish, and so does ConnectionEvent
    // while the daemon closes its connections.
    std::lock_guard lock(state_->watchLock);
    state_->stopping = true;
  }
  state_->watchWake.notify_all();
  if (state_->watch.joinable()) state_->watch.join();
  MHD_stop_daemon(state_->daemon);
  state_->daemon = nullptr;
}

}  // namespace picora_share
