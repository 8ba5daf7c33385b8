#pragma once
// Runs part of a test in a forked child process, for behaviour that must hold between
// processes (named objects, the registry store). The child inherits the test's folders
// through the environment. Parent and child talk over a pair of pipes, one byte at a time.
#include <sys/types.h>

#include <functional>

namespace platform_test {

class Channel {
 public:
  Channel(int readFd, int writeFd) : readFd_(readFd), writeFd_(writeFd) {}
  void Send(char c);
  // The next byte from the other side, or 0 when nothing came within `timeoutMs`.
  char Receive(int timeoutMs = 5000);

 private:
  int readFd_;
  int writeFd_;
};

class ChildProcess {
 public:
  // Forks; the child runs `body` and exits with its result.
  explicit ChildProcess(std::function<int(Channel&)> body);
  ~ChildProcess();
  Channel& channel() { return channel_; }
  // Waits for the child; its exit code, or 128 + signal number when it was killed.
  int Wait();

 private:
  pid_t pid_ = -1;
  int fds_[4] = {-1, -1, -1, -1};
  Channel channel_{-1, -1};
};

}  // namespace platform_test
