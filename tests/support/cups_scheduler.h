#pragma once
// A print scheduler of the test's own: cupsd started in the foreground on a free loopback
// port with every folder in a private one, and one raw queue "PDF" whose device writes each
// job's document into a folder the test reads. CUPS_SERVER points this process (and the
// tools it runs) at it while it lives. Where cupsd or its tools are missing, or the
// scheduler does not come up, `skip` says why and nothing is left running.
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace picora::test {

class CupsScheduler {
 public:
  CupsScheduler() {
    const QString cupsd = QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin"});
    if (cupsd.isEmpty() || QStandardPaths::findExecutable("lpadmin").isEmpty() ||
        QStandardPaths::findExecutable("cupsdisable").isEmpty()) {
      skip = "cupsd, lpadmin or cupsdisable is not installed (cups-daemon, cups-client)";
      return;
    }
    char pattern[] = "/tmp/picora-cups-XXXXXX";
    if (!::mkdtemp(pattern)) {
      skip = "no private folder for the scheduler";
      return;
    }
    root = pattern;
    // When the tests run as root the scheduler runs the queue's device as its own user,
    // which must reach the device program and the output folder.
    ::chmod(root.c_str(), 0755);
    namespace fs = std::filesystem;
    for (const char* dir : {"spool", "cache", "state", "tmp", "log", "bin/backend", "out"})
      fs::create_directories(root / dir);
    out = root / "out";
    ::chmod(out.c_str(), 0777);
    // The scheduler's helper programs are the system's; the device is ours.
    for (const char* dir : {"daemon", "filter", "cgi-bin", "monitor", "notifier", "driver"})
      if (fs::exists(fs::path("/usr/lib/cups") / dir))
        fs::create_directory_symlink(fs::path("/usr/lib/cups") / dir, root / "bin" / dir);
    const fs::path device = root / "bin/backend/picoratest";
    std::ofstream(device) << "#!/bin/sh\n"
                             "# Writes each job's document into the folder the device names.\n"
                             "if [ $# -eq 0 ]; then echo 'direct picoratest \"Unknown\" \"Test "
                             "printer\"'; exit 0; fi\n"
                             "umask 022\n"
                             "out=\"${DEVICE_URI#picoratest:}\"\n"
                             "if [ $# -ge 6 ]; then cat \"$6\" > \"$out/job-$1.pdf\"; "
                             "else cat > \"$out/job-$1.pdf\"; fi\n";
    ::chmod(device.c_str(), 0755);
    port = FreePort();
    std::ofstream(root / "cups-files.conf")
        << "ServerRoot " << root.string() << "\nServerBin " << (root / "bin").string()
        << "\nRequestRoot " << (root / "spool").string() << "\nCacheDir "
        << (root / "cache").string() << "\nStateDir " << (root / "state").string() << "\nTempDir "
        << (root / "tmp").string() << "\nAccessLog " << (root / "log/access_log").string()
        << "\nErrorLog " << (root / "log/error_log").string() << "\nPageLog "
        << (root / "log/page_log").string() << "\n";
    std::ofstream(root / "cupsd.conf") << "Listen 127.0.0.1:" << port
                                       << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                          "DefaultAuthType None\n"
                                          "<Location />\n  Order allow,deny\n  Allow all\n"
                                          "</Location>\n<Policy default>\n  <Limit All>\n"
                                          "    Order deny,allow\n  </Limit>\n</Policy>\n";
    if (const char* had = std::getenv("CUPS_SERVER")) previousServer_ = had;
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    process_.start(cupsd, {"-f", "-c", QString::fromStdString((root / "cupsd.conf").string()), "-s",
                           QString::fromStdString((root / "cups-files.conf").string())});
    if (!process_.waitForStarted(5000)) {
      skip = "cupsd did not start";
      return;
    }
    bool running = false;
    for (int i = 0; i < 100 && !running && process_.state() == QProcess::Running; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      running = Run("lpstat -r").find("is running") != std::string::npos;
    }
    if (!running) {
      skip =
          "the private cupsd did not come up: " + Run("cat " + (root / "log/error_log").string());
      return;
    }
    if (std::system(
            ("lpadmin -p PDF -E -v picoratest:" + out.string() + " -m raw 2>/dev/null").c_str()) !=
            0 ||
        std::system("lpadmin -d PDF") != 0)
      skip = "the private cupsd refused the test queue";
  }
  ~CupsScheduler() {
    if (process_.state() != QProcess::NotRunning) {
      process_.terminate();
      if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(2000);
      }
    }
    if (previousServer_)
      ::setenv("CUPS_SERVER", previousServer_->c_str(), 1);
    else
      ::unsetenv("CUPS_SERVER");
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(root, ignored);
  }
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // A command's standard output, run against this scheduler.
  static std::string Run(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r")) {
      char buffer[4096];
      std::size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
      ::pclose(pipe);
    }
    return text;
  }

  // A loopback port no one listens on, for a scheduler that is not there.
  static int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port = ntohs(address.sin_port);
    ::close(s);
    return port;
  }

  std::string skip;
  std::filesystem::path root, out;
  int port = 0;

 private:
  QProcess process_;
  std::optional<std::string> previousServer_;
};

// CUPS_SERVER pointed at a loopback port where nothing listens, for its lifetime.
class NoScheduler {
 public:
  NoScheduler() {
    if (const char* had = std::getenv("CUPS_SERVER")) previous_ = had;
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(CupsScheduler::FreePort())).c_str(), 1);
  }
  ~NoScheduler() {
    if (previous_)
      ::setenv("CUPS_SERVER", previous_->c_str(), 1);
    else
      ::unsetenv("CUPS_SERVER");
  }
  NoScheduler(const NoScheduler&) = delete;
  NoScheduler& operator=(const NoScheduler&) = delete;

 private:
  std::optional<std::string> previous_;
};

}  // namespace picora::test
