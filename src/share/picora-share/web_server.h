#pragma once
// The HTTP side of picora-share: libmicrohttpd in thread-pool mode on a listening socket of
// our own, with every limit set once, where it starts (ServerLimits), and a watch that ends
// a request which has not arrived whole within the time-out however slowly it trickles in
// (the library's own time-out counts only silence).
//
// The handler sees the raw request target as the client sent it, so the path is decoded
// exactly once, by the site (http_request.h), never twice.
#include <sys/socket.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct MHD_Daemon;

namespace picora_share {

struct ServerLimits {
  unsigned connectionTimeoutSec = 30;  // silence, and a whole request, at most this long
  unsigned connectionLimit = 256;
  unsigned perIpConnectionLimit = 32;
  std::size_t connectionMemoryLimit = 32 * 1024;  // bounds a request's head
  std::size_t maxBodyBytes = 4 * 1024;            // the login form is the only body
  unsigned threadCount = 4;
  int listenBacklog = 128;
  int receiveBufferBytes = 0;  // 0: the system's
  int sendBufferBytes = 0;
};

struct HttpRequest {
  std::string method;
  std::string target;  // raw, as sent
  std::string cookieHeader;
  std::string body;
  std::string clientAddress;
  bool bodyTooLarge = false;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/html; charset=utf-8";
  std::string body;
  // Bytes shared with a cache instead of `body`.
  std::shared_ptr<const std::string> sharedBody;
  // A file sent as it is (the descriptor is the response's from now on); -1 for none.
  int fileDescriptor = -1;
  std::uint64_t fileSize = 0;
  std::vector<std::pair<std::string, std::string>> headers;
};

class RequestHandler {
 public:
  virtual ~RequestHandler() = default;
  // Called on the server's threads, several at once.
  virtual HttpResponse Handle(const HttpRequest& request) = 0;
};

// Where to listen: an address literal (IPv4 or IPv6) and a port; an empty address listens on
// every interface (IPv6 and IPv4 where the system has both).
struct ListenAddress {
  std::string host;
  unsigned port = 0;
};

class WebServer {
 public:
  WebServer();
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // False with `error` saying why (a refused bind names the cause).
  bool Start(const ListenAddress& address, const ServerLimits& limits, RequestHandler& handler,
             std::string& error);
  // Closes every connection and waits for the server's threads.
  void Stop();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace picora_share
