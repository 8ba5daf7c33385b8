// picora-devdetect: the device detector. It watches for cards and drives holding a camera's
// DCIM folder being mounted, and for cameras libgphoto2 knows being plugged in, and hands
// each arrival to the running program ("picora /detect:<mount path>" or
// "picora /detect:wia:<camera model>", which a running program takes over through its
// second-instance channel, and which starts the program when none runs).
//
//   picora-devdetect          watch (a second start while one watches tells it and ends)
//   picora-devdetect --quit   ends the detector that watches
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "acquire/devdetect/detector_instance.h"
#include "acquire/devdetect/device_watch.h"
#include "platform/folders.h"
#include "platform/test_hooks.h"

extern char** environ;

namespace {

bool IsQuitSwitch(const std::string& argument) {
  return argument == "--quit" || argument == "/quit" || argument == "--kill" || argument == "/kill";
}

// Starts the program with one argument; its end is not waited for (SIGCHLD is ignored, so
// the kernel reaps it).
void HandToProgram(const std::string& argument) {
  const std::string program = platform::GetProgramFolder() + "/picora";
  const char* args[] = {program.c_str(), argument.c_str(), nullptr};
  pid_t pid = 0;
  const int failed =
      posix_spawn(&pid, program.c_str(), nullptr, nullptr, const_cast<char**>(args), environ);
  platform::testhooks::Log("detector handed " + argument + (failed ? " (not started)" : ""));
}

int Watch(devdetect::DetectorInstance& instance) {
  // The program the detector starts is reaped by the kernel; SIGTERM and SIGINT end the
  // watch in order.
  ::signal(SIGCHLD, SIG_IGN);
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  sigprocmask(SIG_BLOCK, &ending, nullptr);
  const int signals = ::signalfd(-1, &ending, SFD_CLOEXEC);

  devdetect::MountWatch mounts;
  devdetect::CameraWatch cameras;
  platform::testhooks::Log("detector watching");
  for (;;) {
    pollfd fds[4] = {{instance.ListeningSocket(), POLLIN, 0},
                     {mounts.Descriptor(), POLLPRI, 0},
                     {cameras.Descriptor(), POLLIN, 0},
                     {signals, POLLIN, 0}};
    if (::poll(fds, 4, -1) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    if (fds[3].revents & POLLIN) return 0;
    if (fds[0].revents & POLLIN) {
      const std::string request = instance.AcceptRequest();
      if (request == "quit") return 0;
    }
    if (fds[1].revents & (POLLPRI | POLLERR))
      for (const std::string& card : mounts.TakeCardArrivals()) HandToProgram("/detect:" + card);
    if (fds[2].revents & POLLIN)
      for (const std::string& model : cameras.TakeCameraArrivals())
        HandToProgram("/detect:wia:" + model);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool quit = argc > 1 && IsQuitSwitch(argv[1]);
  devdetect::DetectorInstance instance;
  if (!instance.Claim()) {
    // One detector per user: the one that watches hears this start.
    const bool heard = devdetect::DetectorInstance::HandOver(quit ? "quit" : "hello");
    if (!heard) std::fprintf(stderr, "picora-devdetect: the running detector does not answer\n");
    return heard ? 0 : 1;
  }
  if (quit) return 0;  // none watched
  if (instance.ListeningSocket() < 0) {
    std::fprintf(stderr, "picora-devdetect: cannot listen on %s: %s\n",
                 devdetect::DetectorInstance::SocketPath().c_str(), std::strerror(errno));
    return 1;
  }
  return Watch(instance);
}
