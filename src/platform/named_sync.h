#pragma once
// Named objects shared between the processes of one user, in place of the named kernel
// objects that keep the program to a single instance per user and let a second start hand
// over its command line. An object lives while any process holds a handle to it, as the
// kernel objects did: a crashed process leaves nothing that would confuse the next start.
//
// Mutex: lock files with flock(2) in RuntimeFolder(). Semaphore: a POSIX named semaphore
// whose lifetime is tied to a lock file the same way (POSIX semaphores would otherwise
// outlive a crash). Names are the program's own (for example "Picora70-Instance").
#include <memory>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace platform {

class NamedMutex {
 public:
  // Opens the mutex, creating it when no handle to it exists in any process. Afterwards
  // GetLastError() is ERROR_ALREADY_EXISTS when it existed, else ERROR_SUCCESS.
  // With `initialOwner` the caller also owns it (as by Wait) when it was created now.
  static std::unique_ptr<NamedMutex> Create(std::string_view name, bool initialOwner = false);
  ~NamedMutex();

  // Takes ownership (recursively for the owning thread): WAIT_OBJECT_0 or WAIT_TIMEOUT.
  DWORD Wait(DWORD milliseconds);
  // Gives up one level of ownership; false (ERROR_NOT_OWNER) when the caller does not own it.
  bool Release();

 private:
  struct State;
  explicit NamedMutex(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

class NamedSemaphore {
 public:
  // Opens the semaphore, creating it with `initial` of `maximum` when no handle to it exists.
  // GetLastError() is ERROR_ALREADY_EXISTS when it existed (its count and maximum are kept).
  static std::unique_ptr<NamedSemaphore> Create(std::string_view name, LONG initial, LONG maximum);
  // Opens an existing semaphore; null with ERROR_FILE_NOT_FOUND when none exists.
  static std::unique_ptr<NamedSemaphore> Open(std::string_view name);
  ~NamedSemaphore();

  DWORD Wait(DWORD milliseconds);
  // Adds `count`; false with ERROR_TOO_MANY_POSTS when that would pass the maximum.
  bool Release(LONG count = 1, LONG* previous = nullptr);
  LONG Maximum() const;

 private:
  struct State;
  explicit NamedSemaphore(std::unique_ptr<State> state);
  // The state of `name` with its lock file open; null (last error set) when the file cannot
  // be opened. The caller holds the guard over named objects.
  static std::unique_ptr<State> OpenState(std::string_view name);
  std::unique_ptr<State> state_;
};

}  // namespace platform
