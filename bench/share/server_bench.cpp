// The photo web server under load: `wrk` with 16 connections for 10 s against picora-share
// serving a shared folder of 500 reduced JPEGs (160 x 120) through its download road, and
// against `lighttpd` serving the same folder as static files, on loopback in the same run.
// Each request asks the next of the 500 pictures (a wrk script). Both servers get a short
// warm-up first. The report gives each one's requests per second and 99th-percentile
// latency, their ratios (picora-share / lighttpd), the CPU seconds of each server process
// (getrusage of the waited child), and the machine's load.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/notifications.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "foundation/threads/thread_lib.h"
#include "share/server/settings/photo_server_settings.h"
#include "support/asset_catalog.h"
#include "support/load_average.h"
#include "support/photo_jpeg.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 500;
constexpr int kConnections = 16;
constexpr const char* kSeconds = "10s";

struct NoHandlers : catalog::CNotificationHandlers {
  int Notify(catalog::CDBNotification&) override { return 1; }
};

std::string PictureName(int i) {
  return "IMG_" + std::to_string(1000 + i) + ".jpg";
}

unsigned FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

bool Answers(unsigned port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(std::uint16_t(port));
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  ::close(fd);
  return ok;
}

pid_t Spawn(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  return pid;
}

// Ends a server and answers the CPU seconds it used.
double Reap(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string Run(const std::vector<std::string>& argv) {
  std::string command;
  for (const std::string& a : argv) command += "'" + a + "' ";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

struct WrkResult {
  double requestsPerSecond = 0;
  double p99Ms = 0;
  bool ok = false;
};

double Milliseconds(const std::string& number, const std::string& unit) {
  const double value = std::stod(number);
  if (unit == "us") return value / 1000;
  if (unit == "s") return value * 1000;
  return value;
}

WrkResult Wrk(unsigned port, const std::string& script, const char* duration) {
  const std::string out =
      Run({"wrk", "-t", "4", "-c", std::to_string(kConnections), "-d", duration, "--latency", "-s",
           script, "http://127.0.0.1:" + std::to_string(port)});
  WrkResult result;
  std::smatch m;
  if (std::regex_search(out, m, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
    result.requestsPerSecond = std::stod(m[1]);
  if (std::regex_search(out, m, std::regex(R"(\s99%\s+([0-9.]+)(us|ms|s))")))
    result.p99Ms = Milliseconds(m[1], m[2]);
  const bool failed = std::regex_search(out, std::regex(R"(Non-2xx or 3xx responses)"));
  result.ok = result.requestsPerSecond > 0 && !failed;
  if (!result.ok) std::fprintf(stderr, "wrk on %u:\n%s\n", port, out.c_str());
  return result;
}

// A wrk script that asks the 500 pictures in turn, below `prefix`.
std::string WriteScript(const fs::path& file, const std::string& prefix) {
  std::ofstream out(file);
  out << "local paths = {}\n";
  for (int i = 0; i < kPictures; ++i)
    out << "paths[" << i + 1 << "] = \"" << prefix << PictureName(i) << "\"\n";
  out << "local n = 0\nrequest = function()\n  n = n % " << kPictures
      << " + 1\n  return wrk.format(\"GET\", paths[n])\nend\n";
  return file.string();
}

// The catalog with one folder share over the pictures; the share's id.
std::int64_t MakeCatalog(const std::string& catalogFolder, const fs::path& top) {
  static NoHandlers handlers;
  foundation::ThreadLib::Init();
  if (catalog::DBClientStartup(&handlers) != 1) return 0;
  catalog::CLocalDatabase db(catalogFolder);
  if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) return 0;
  catalog::CDBFolderRootRec root;
  root.name = root.systemPath = top.string();
  root.rootType = catalog::kRootTypeLocal;
  std::int64_t rootFolder = 0;
  if (catalog::DBAddFolderRoot(&db, &root, &rootFolder) != catalog::kClientOk) return 0;
  std::int32_t created = 0;
  std::int64_t folderId = 0;
  if (catalog::DBGetFolderIDByPath(&db, root.id, "\\pictures\\", 1, 0, &created, &folderId) !=
      catalog::kClientOk)
    return 0;
  for (int i = 0; i < kPictures; ++i) {
    catalog::CDBAssetRec asset;
    asset.name = PictureName(i);
    asset.folderId = folderId;
    asset.fileTypeId = 2;
    if (catalog::DBAddAsset(&db, &asset) != catalog::kClientOk) return 0;
  }
  catalog::CDBShareDefinitionRec share;
  share.name = share.htmlTitle = "pictures";
  share.shareType = 1;
  share.recursive = 1;
  share.fullResolutionDownload = 1;
  if (catalog::DBAddShareDefinition(&db, &share) != catalog::kClientOk) return 0;
  catalog::CDBFolderRec folder;
  if (catalog::DBGetFolderInfo(&db, folderId, &folder) != catalog::kClientOk) return 0;
  folder.shareDefinitionId = share.id;
  if (catalog::DBEditFolder(&db, &folder) != catalog::kClientOk) return 0;
  catalog::DBClientStop();
  catalog::DBClientShutdown();
  return share.id;
}

bool WaitUntilAnswering(unsigned port) {
  for (int i = 0; i < 600; ++i) {
    if (Answers(port)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void BM_PhotoServerAgainstLighttpd(benchmark::State& state) {
  const fs::path dir = bench::BenchDir("share-bench");
  setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
  fs::create_directories(dir / "runtime");
  fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  const fs::path top = dir / "photos";
  const fs::path pictures = top / "pictures";
  fs::create_directories(pictures);
  for (int i = 0; i < kPictures; ++i)
    bench::WritePhotoJpeg((pictures / PictureName(i)).string(), 160, 120, i, 8);
  const std::string catalogFolder = (dir / "catalog").string() + "/";
  fs::create_directories(catalogFolder);
  const std::int64_t shareId = MakeCatalog(catalogFolder, top);
  if (shareId == 0) {
    state.SkipWithError("the catalog could not be made");
    return;
  }

  const unsigned ourPort = FreePort(), peerPort = FreePort();
  share::PhotoServerSettings settings;
  settings.Load();
  settings.paths.dbPath = catalogFolder;
  settings.server.ipAddress = "127.0.0.1";
  settings.server.port = ourPort;
  if (!settings.Save()) {
    state.SkipWithError("the settings could not be saved");
    return;
  }
  const fs::path conf = dir / "lighttpd.conf";
  std::ofstream(conf) << "server.document-root = \"" << pictures.string() << "\"\n"
                      << "server.bind = \"127.0.0.1\"\nserver.port = " << peerPort << "\n"
                      << "mimetype.assign = (\".jpg\" => \"image/jpeg\")\n"
                      << "server.errorlog = \"" << (dir / "lighttpd.log").string() << "\"\n";
  const std::string ourScript =
      WriteScript(dir / "ours.lua", "/files/" + std::to_string(shareId) + "/");
  const std::string peerScript = WriteScript(dir / "peer.lua", "/");
  const std::string program =
      (fs::canonical("/proc/self/exe").parent_path() / "picora-share").string();

  for (auto _ : state) {
    const pid_t ours = Spawn({program, "-normal"});
    const pid_t peer = Spawn({"lighttpd", "-D", "-f", conf.string()});
    if (ours < 0 || peer < 0 || !WaitUntilAnswering(ourPort) || !WaitUntilAnswering(peerPort)) {
      state.SkipWithError("a server did not start");
      if (ours > 0) Reap(ours);
      if (peer > 0) Reap(peer);
      return;
    }
    Wrk(ourPort, ourScript, "2s");
    Wrk(peerPort, peerScript, "2s");
    const WrkResult our = Wrk(ourPort, ourScript, kSeconds);
    const WrkResult their = Wrk(peerPort, peerScript, kSeconds);
    const double ourCpu = Reap(ours), peerCpu = Reap(peer);
    if (!our.ok || !their.ok) {
      state.SkipWithError("wrk failed");
      return;
    }
    state.counters["picora_rps"] = our.requestsPerSecond;
    state.counters["lighttpd_rps"] = their.requestsPerSecond;
    state.counters["rps_ratio"] = our.requestsPerSecond / their.requestsPerSecond;
    state.counters["picora_p99_ms"] = our.p99Ms;
    state.counters["lighttpd_p99_ms"] = their.p99Ms;
    state.counters["p99_ratio"] = their.p99Ms > 0 ? our.p99Ms / their.p99Ms : 0;
    state.counters["picora_cpu_s"] = ourCpu;
    state.counters["lighttpd_cpu_s"] = peerCpu;
  }
  state.counters["load"] = bench::LoadAverage();
}
BENCHMARK(BM_PhotoServerAgainstLighttpd)
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
