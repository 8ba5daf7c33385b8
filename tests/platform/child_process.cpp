/*
 * The constructor makes two pipes and forks, each process closes the ends it does not use, and
 * Wait reaps the child, from the destructor at the latest.
 */
#include "child_process.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace platform_test {

void Channel::Send(char c) {
  if (::write(writeFd_, &c, 1) != 1) std::perror("channel write");
}

char Channel::Receive(int timeoutMs) {
  pollfd pfd{readFd_, POLLIN, 0};
  if (::poll(&pfd, 1, timeoutMs) != 1) return 0;
  char c = 0;
  return ::read(readFd_, &c, 1) == 1 ? c : 0;
}

ChildProcess::ChildProcess(std::function<int(Channel&)> body) {
  int toChild[2], toParent[2];
  if (::pipe(toChild) != 0 || ::pipe(toParent) != 0) return;
  // Text still in a stdio buffer would be copied by fork and printed by both processes.
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(toChild[1]);
    ::close(toParent[0]);
    Channel channel(toChild[0], toParent[1]);
    const int code = body(channel);
    // _exit skips the stdio flush that exit does, so buffered output would be lost here.
    std::fflush(nullptr);
    ::_exit(code);
  }
  ::close(toChild[0]);
  ::close(toParent[1]);
  fds_[0] = toParent[0];
  fds_[1] = toChild[1];
  channel_ = Channel(toParent[0], toChild[1]);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) Wait();
  for (int fd : fds_)
    if (fd >= 0) ::close(fd);
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // Marks the child as reaped, so the destructor does not wait again.
  pid_ = -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace platform_test
