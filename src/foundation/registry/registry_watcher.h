#pragma once
// RegistryWatcher: a thread (outside the thread library) that waits for changes of names and
// values below one registry key, made by this or another process, and calls a callback on
// that thread after each change. Several quick changes may come as one call: the watch is
// asked for again only after the callback returns.
//
// PathPrefix: one folder path that answers whether another path is that folder or one of its
// ancestors, at component boundaries, and splits its path into components. File-system
// paths compare with case here.
#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace foundation {

class RegistryWatcher {
 public:
  using Callback = void (*)(int userData);

  RegistryWatcher() = default;
  RegistryWatcher(const RegistryWatcher&) = delete;
  RegistryWatcher& operator=(const RegistryWatcher&) = delete;
  // The owner stops the watcher first; a watcher still running is stopped here.
  virtual ~RegistryWatcher();

  // 0 when the root is null, the path null or the thread cannot start.
  int Start(HKEY root, const char* keyPath, Callback callback, int userData);
  // Ends the thread and waits for it.
  void Stop();
  bool IsRunning() const { return thread_ != nullptr; }

 private:
  DWORD Run();

  std::shared_ptr<platform::Thread> thread_;
  std::unique_ptr<platform::Event> stopEvent_;
  std::atomic<int> stopFlag_{0};
  HKEY root_ = nullptr;
  std::string keyPath_;
  Callback callback_ = nullptr;
  int userData_ = 0;
};

class PathPrefix {
 public:
  enum Flags { kLeadingSeparatorIsOrdinary = 1 };

  explicit PathPrefix(const char* path);

  // True when `other` (one trailing separator ignored) is this path or one of its ancestors.
  bool Contains(const char* other) const;
  // The walk: Rewind, then NextComponent until it gives false. An absolute path yields "/"
  // first (its root), unless kLeadingSeparatorIsOrdinary is set.
  void Rewind() { cursor_ = 0; }
  bool NextComponent(std::string& component);

  const std::string& GetPath() const { return path_; }
  BYTE flags = 0;

 private:
  static constexpr std::size_t kExhausted = std::string::npos;
  char separator_ = '/';
  std::string path_;
  std::size_t cursor_ = kExhausted;
};

}  // namespace foundation
