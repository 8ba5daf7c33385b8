// picora-share: the photo web server. It publishes what the user shared in the program's
// catalog (read-only), with the settings the program keeps for it, and tells its phase
// through its state file until SIGTERM ends it in order:
//
//   picora-share [-normal]
//
// "-normal" is how the program starts it as an ordinary process; a service manager starts
// it without. Either way it runs until it is told to stop.
#include <signal.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "photo_site.h"
#include "reduced_images.h"
#include "sessions.h"
#include "share/server/settings/photo_server_settings.h"
#include "share/server/settings/server_state_file.h"
#include "share_catalog.h"
#include "web_server.h"

namespace {

using picora_share::ServerLimits;

// Every limit of the server, in this one place.
ServerLimits LimitsFor(const share::PhotoServerSettings& settings) {
  ServerLimits limits;
  // A connection silent for this long is closed, and so is one whose request has not
  // arrived whole in this time, however slowly it trickles in.
  limits.connectionTimeoutSec = settings.server.connectionTimeoutSec;
  limits.connectionLimit = 256;
  // Enough for a few browsers behind one address; a single address cannot take them all.
  limits.perIpConnectionLimit = 32;
  // A request's head (line and headers) fits in this; a longer one is refused.
  limits.connectionMemoryLimit = 32 * 1024;
  limits.maxBodyBytes = 4 * 1024;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  limits.threadCount =
      settings.advanced.thPoolSize ? settings.advanced.thPoolSize : std::clamp(cores, 2u, 8u);
  limits.listenBacklog = 128;
  limits.receiveBufferBytes = int(settings.advanced.recvBufSize);
  limits.sendBufferBytes = int(settings.advanced.sendBufSize);
  return limits;
}

// The reduced copies kept in memory, and how many are made at once.
constexpr std::size_t kReducedImageBudget = 96 * 1024 * 1024;
constexpr int kParallelDecodes = 4;

int Fail(const std::string& message) {
  std::fprintf(stderr, "picora-share: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  // The stop signals are taken by sigwait below, never by a handler: every thread the
  // server starts inherits them blocked.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stopSignals, s);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-normal") != 0) {
      std::fprintf(stderr, "usage: picora-share [-normal]\n");
      return 2;
    }
  // Qt's image readers (the reduced copies) are found through the application object.
  QCoreApplication application(argc, argv);

  share::ServerStateFile state;
  if (!state.Acquire()) return Fail("another server runs, or its state file cannot be made");
  share::PhotoServerSettings settings;
  settings.Load();

  picora_share::ShareCatalog catalog(settings.paths.dbPath);
  catalog.Current();  // read before the first visitor
  picora_share::ReducedImages images(kReducedImageBudget,
                                     std::chrono::minutes(settings.advanced.thumbExpirationMinutes),
                                     kParallelDecodes);
  picora_share::Sessions sessions(std::chrono::seconds(settings.advanced.sessionExpirationSeconds));
  picora_share::PhotoSite site(settings, catalog, images, sessions);

  picora_share::WebServer server;
  std::string error;
  if (!server.Start({settings.server.ipAddress, settings.server.port}, LimitsFor(settings), site,
                    error))
    return Fail(error);
  state.SetPhase(share::ServerPhase::kRunning);

  int received = 0;
  sigwait(&stopSignals, &received);
  state.SetPhase(share::ServerPhase::kStopping);
  server.Stop();
  state.Release();
  return 0;
}
