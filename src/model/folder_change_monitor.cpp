#include "model/folder_change_monitor.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "ui/window.h"

namespace {

// What counts as a change of a folder's contents; the "self" events tell that the folder
// itself went away or was renamed, after which its watch is of no use.
constexpr std::uint32_t kContentEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB;
constexpr std::uint32_t kSelfEvents = IN_DELETE_SELF | IN_MOVE_SELF;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

struct FolderChangeMonitor::State {
  mutable std::mutex mutex;  // guards `watches` between the thread and WatchedFolders
  std::map<int, std::vector<std::string>> watches;  // watch descriptor -> its folders
  std::thread thread;
  int inotifyFd = -1;
  int stopFd = -1;
  HWND target = nullptr;

  void Run();
  // Reads what the kernel queued; false when the descriptor failed for good.
  bool Drain();
  void Post(const std::vector<std::string>& folders) const;
};

FolderChangeMonitor::FolderChangeMonitor() : state_(std::make_unique<State>()) {}

FolderChangeMonitor::~FolderChangeMonitor() {
  Stop();
}

bool FolderChangeMonitor::Start(const std::vector<std::string>& folders, HWND target) {
  Stop();
  State& s = *state_;
  s.inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  s.stopFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (s.inotifyFd < 0 || s.stopFd < 0) {
    CloseFd(s.inotifyFd);
    CloseFd(s.stopFd);
    return false;
  }
  s.target = target;
  {
    std::lock_guard lock(s.mutex);
    for (const std::string& folder : folders) {
      if (folder.empty()) continue;
      const int wd =
          inotify_add_watch(s.inotifyFd, folder.c_str(), kContentEvents | kSelfEvents | IN_ONLYDIR);
      if (wd < 0) continue;
      // Two paths of one folder (a link) share a descriptor; each path hears its changes.
      std::vector<std::string>& paths = s.watches[wd];
      if (std::find(paths.begin(), paths.end(), folder) == paths.end()) paths.push_back(folder);
    }
    if (s.watches.empty()) {
      CloseFd(s.inotifyFd);
      CloseFd(s.stopFd);
      return false;
    }
  }
  try {
    s.thread = std::thread([&s] { s.Run(); });
  } catch (const std::system_error&) {
    std::lock_guard lock(s.mutex);
    s.watches.clear();
    CloseFd(s.inotifyFd);
    CloseFd(s.stopFd);
    return false;
  }
  return true;
}

void FolderChangeMonitor::Stop() {
  State& s = *state_;
  if (s.thread.joinable()) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(s.stopFd, &one, sizeof one);
    s.thread.join();
  }
  std::lock_guard lock(s.mutex);
  s.watches.clear();
  CloseFd(s.inotifyFd);
  CloseFd(s.stopFd);
  s.target = nullptr;
}

bool FolderChangeMonitor::IsWatching() const {
  std::lock_guard lock(state_->mutex);
  return !state_->watches.empty();
}

std::vector<std::string> FolderChangeMonitor::WatchedFolders() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> folders;
  for (const auto& [wd, paths] : state_->watches)
    folders.insert(folders.end(), paths.begin(), paths.end());
  return folders;
}

void FolderChangeMonitor::State::Run() {
  for (;;) {
    pollfd fds[2] = {{stopFd, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[0].revents != 0) return;
    if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    if ((fds[1].revents & POLLIN) && !Drain()) return;
  }
}

bool FolderChangeMonitor::State::Drain() {
  // Room for many events at once; the kernel never splits one event across reads.
  alignas(inotify_event) char buffer[16 * 1024];
  std::vector<std::string> changed;
  auto note = [&changed](const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
      if (std::find(changed.begin(), changed.end(), path) == changed.end()) changed.push_back(path);
  };
  for (;;) {
    const ssize_t got = ::read(inotifyFd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      Post(changed);
      return false;
    }
    if (got == 0) break;
    std::lock_guard lock(mutex);
    std::size_t at = 0;
    while (at + sizeof(inotify_event) <= std::size_t(got)) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const std::size_t size = sizeof(inotify_event) + event.len;
      if (size > std::size_t(got) - at) break;  // never read past what arrived
      at += size;
      if (event.mask & IN_Q_OVERFLOW) {
        // Events were lost: every folder may have changed.
        for (const auto& [wd, paths] : watches) note(paths);
        continue;
      }
      const auto found = watches.find(event.wd);
      if (found == watches.end()) continue;
      note(found->second);
      if (event.mask & (kSelfEvents | IN_IGNORED | IN_UNMOUNT)) {
        // The folder is gone, renamed or unmounted: its path names nothing watched now.
        if (!(event.mask & IN_IGNORED)) inotify_rm_watch(inotifyFd, event.wd);
        watches.erase(found);
      }
    }
  }
  Post(changed);
  return true;
}

void FolderChangeMonitor::State::Post(const std::vector<std::string>& folders) const {
  for (const std::string& folder : folders)
    ui::PostOwned(target, WM_FOLDER_CHANGED, 0, std::make_unique<std::string>(folder));
}
