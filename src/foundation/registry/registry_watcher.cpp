#include "foundation/registry/registry_watcher.h"

namespace foundation {

RegistryWatcher::~RegistryWatcher() {
  Stop();
}

int RegistryWatcher::Start(HKEY root, const char* keyPath, Callback callback, int userData) {
  if (!root || !keyPath || thread_) return 0;
  root_ = root;
  keyPath_ = keyPath;
  callback_ = callback;
  userData_ = userData;
  stopFlag_ = 0;
  stopEvent_ = std::make_unique<platform::Event>(false, false);
  thread_ = platform::Thread::Create([this] { return Run(); });
  if (!thread_) {
    stopEvent_.reset();
    return 0;
  }
  return 1;
}

void RegistryWatcher::Stop() {
  if (!thread_) return;
  stopFlag_ = 1;
  stopEvent_->Set();
  thread_->Join();
  thread_.reset();
  stopEvent_.reset();
}

DWORD RegistryWatcher::Run() {
  platform::Event changed(false, false);
  try {
    for (;;) {
      HKEY key = nullptr;
      const bool watching =
          platform::RegOpenKeyEx(root_, keyPath_.c_str(), platform::KEY_NOTIFY, &key) ==
              ERROR_SUCCESS &&
          platform::RegNotifyChangeKeyValue(
              key, true, platform::REG_NOTIFY_CHANGE_NAME | platform::REG_NOTIFY_CHANGE_LAST_SET,
              &changed, true) == ERROR_SUCCESS;
      (void)watching;  // without a key only the stop event can end the wait
      const DWORD woke =
          platform::WaitForMultipleObjects({&changed, stopEvent_.get()}, false, platform::INFINITE);
      if (key) platform::RegCloseKey(key);
      if (woke == platform::WAIT_OBJECT_0) {
        if (stopFlag_) break;
        if (callback_) callback_(userData_);
        continue;
      }
      if (stopFlag_) break;
    }
  } catch (...) {
    // an exception ends the watch
  }
  return 0;
}

PathPrefix::PathPrefix(const char* path) : path_(path ? path : "") {
  if (path_.size() > 1 && path_.back() == separator_) path_.pop_back();
}

bool PathPrefix::Contains(const char* other) const {
  if (!other || !*other) return false;
  std::string_view o(other);
  if (o.back() == separator_) o.remove_suffix(1);
  const std::size_t n = o.size();
  if (path_.size() < n) return false;
  if (n < path_.size() && path_[n] != separator_ && !(n == 0 && path_[0] == separator_))
    return false;
  return std::string_view(path_).substr(0, n) == o;
}

bool PathPrefix::NextComponent(std::string& component) {
  if (cursor_ == kExhausted || cursor_ >= path_.size()) {
    cursor_ = kExhausted;
    return false;
  }
  if (cursor_ == 0 && path_[0] == separator_) {
    std::size_t start = 0;
    while (start < path_.size() && path_[start] == separator_) ++start;
    if (!(flags & kLeadingSeparatorIsOrdinary)) {
      component = std::string(1, separator_);
      cursor_ = start < path_.size() ? start : kExhausted;
      return true;
    }
    cursor_ = start;
    if (cursor_ >= path_.size()) {
      cursor_ = kExhausted;
      return false;
    }
  }
  const std::size_t end = path_.find(separator_, cursor_);
  component = path_.substr(cursor_, end == std::string::npos ? std::string::npos : end - cursor_);
  if (end == std::string::npos) {
    cursor_ = kExhausted;
  } else {
    cursor_ = end + 1;
    while (cursor_ < path_.size() && path_[cursor_] == separator_) ++cursor_;
    if (cursor_ >= path_.size()) cursor_ = kExhausted;
  }
  return true;
}

}  // namespace foundation
