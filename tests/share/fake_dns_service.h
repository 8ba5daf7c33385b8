#pragma once
// A fake dynamic-DNS web service on 127.0.0.1: Python's http.server behind a certificate
// openssl makes at test time (and the same service on plain http). Every post is written to
// a log, path and form, in the order it came. It answers:
// - "/getdomainlist.php": the text of the file "domains" in its folder when there is one,
//   else two domains, a.example and b.example;
// - a form with a password "wrong" (new or old): result 105 (a wrong password);
// - site name "taken": result 103 (the name is not free);
// - "/updatedns.php" and "/sendpass.php" for site name "known": success with the account's
//   e-mail address between the service's markers;
// - "/silent": never; "/huge": a megabyte; a form naming "unreachable": result 1;
// - anything else: success with the path, the form and the content type as the text.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_env.h"

namespace share_test {

inline constexpr const char* kFakeDnsService = R"(import http.server, os, ssl, sys, time
folder = os.path.dirname(os.path.abspath(sys.argv[0]))
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0))).decode()
        with open(os.path.join(folder, 'posts.log'), 'a') as log:
            log.write(self.path + '?' + body + '\n')
        if self.path == '/silent':
            time.sleep(3600)
        domains = os.path.join(folder, 'domains')
        if 'unreachable' in body:
            reply = 'result=1\nvalue=0\ntext=not found\n'
        elif self.path == '/getdomainlist.php':
            if os.path.exists(domains):
                with open(domains) as f:
                    reply = f.read()
            else:
                reply = 'START DNS;a.example;b.example;END DNS'
        elif self.path == '/huge':
            reply = 'result=0\nvalue=0\ntext=' + 'x' * (1 << 20)
        elif 'assword=wrong' in body:
            reply = 'result=105\nvalue=0\ntext=wrong password\n'
        elif 'kSiteName=taken' in body:
            reply = 'result=103\nvalue=0\ntext=taken\n'
        elif self.path in ('/updatedns.php', '/sendpass.php') and 'kSiteName=known' in body:
            reply = 'result=0\nvalue=0\ntext=ok\n;START EMAIL;known@example.org;END EMAIL;\n'
        else:
            reply = 'result=0\nvalue=0\ntext=%s?%s|%s\n' % (
                self.path, body, self.headers.get('Content-Type'))
        data = reply.encode()
        self.send_response(200)
        self.send_header('Content-Length', str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
if sys.argv[1] == 'tls':
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
with open(sys.argv[4] + '.part', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[4] + '.part', sys.argv[4])
server.serve_forever()
)";

// The two services of one test suite: Start in SetUpTestSuite, Stop in TearDownTestSuite.
class FakeDnsService {
 public:
  static void Start() {
    namespace fs = std::filesystem;
    folder_ = new fs::path(picora::test::MakeTempDir("fake-service"));
    cert_ = new std::string((*folder_ / "cert.pem").string());
    const std::string key = (*folder_ / "key.pem").string();
    ASSERT_EQ(QProcess::execute(
                  "openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt",
                              "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                              "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              QString::fromStdString(key), "-out", QString::fromStdString(*cert_)}),
              0);
    std::ofstream(*folder_ / "service.py") << kFakeDnsService;
    tlsPort_ = Launch(tls_, "tls", key);
    plainPort_ = Launch(plain_, "plain", key);
    setenv("no_proxy", "127.0.0.1", 1);
  }
  static void Stop() {
    for (QProcess** process : {&tls_, &plain_}) {
      if (*process == nullptr) continue;
      (*process)->kill();
      (*process)->waitForFinished(-1);
      delete *process;
      *process = nullptr;
    }
    std::filesystem::remove_all(*folder_);
    delete folder_;
    delete cert_;
    folder_ = nullptr;
    cert_ = nullptr;
  }

  static int TlsPort() { return tlsPort_; }
  static int PlainPort() { return plainPort_; }
  static const std::string& Certificate() { return *cert_; }
  // The service host as the settings name it ("127.0.0.1:port").
  static std::string Host() { return "127.0.0.1:" + std::to_string(tlsPort_); }

  // The posts so far, "path?form" each, in the order they came.
  static std::vector<std::string> Posts() {
    std::ifstream in(*folder_ / "posts.log");
    std::vector<std::string> posts;
    for (std::string line; std::getline(in, line);) posts.push_back(line);
    return posts;
  }
  static void ForgetPosts() { std::filesystem::remove(*folder_ / "posts.log"); }
  // What getdomainlist answers from now on (nullopt: the two domains).
  static void SetDomainReply(const std::optional<std::string>& reply) {
    const std::filesystem::path file = *folder_ / "domains";
    if (!reply) {
      std::filesystem::remove(file);
      return;
    }
    std::ofstream(*folder_ / "domains.part") << *reply;
    std::filesystem::rename(*folder_ / "domains.part", file);
  }

 private:
  static int Launch(QProcess*& process, const char* mode, const std::string& key) {
    namespace fs = std::filesystem;
    const fs::path portFile = *folder_ / (std::string(mode) + ".port");
    process = new QProcess;
    process->start("python3", {QString::fromStdString((*folder_ / "service.py").string()), mode,
                               QString::fromStdString(*cert_), QString::fromStdString(key),
                               QString::fromStdString(portFile.string())});
    for (int i = 0; i < 12000 && !fs::exists(portFile); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int port = 0;
    std::ifstream(portFile) >> port;
    return port;
  }

  static inline std::filesystem::path* folder_ = nullptr;
  static inline std::string* cert_ = nullptr;
  static inline QProcess* tls_ = nullptr;
  static inline QProcess* plain_ = nullptr;
  static inline int tlsPort_ = 0;
  static inline int plainPort_ = 0;
};

}  // namespace share_test
