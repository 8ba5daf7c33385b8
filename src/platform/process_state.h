#pragma once
// The objects the process shares between its parts (the catalog's change-notification queue,
// ...) belong to an owner: the application object for the program, a fixture for a test.
// The owner makes a ProcessState and installs it; the shared objects are made in it on first
// use and go, last made first, when the owner destroys it. A second owner in one process (the
// tests make several application objects) so starts from clean state. Code that runs with no
// owner installed gets the process's own state, which lasts to the end of the process.
//
// A slot is the registration point of one contract (the window factories, the folder model):
// the owner's set-up fills it with the part that serves the contract, and it goes empty with
// the owner, so that no part registered for one owner serves the next.
#include <atomic>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace platform {

class ProcessState {
 public:
  ProcessState() = default;
  ~ProcessState();
  ProcessState(const ProcessState&) = delete;
  ProcessState& operator=(const ProcessState&) = delete;

  // The state of the owner installed last, or the process's own.
  static ProcessState& Current();
  // Makes `state` (null: the process's own) current; answers the one it replaces.
  static ProcessState* Install(ProcessState* state);

  // This state's T, made (default-constructed) on first use. A T's constructor may ask for
  // other shared objects.
  template <class T>
  T& Get() {
    std::lock_guard guard(lock_);
    for (const Entry& entry : entries_)
      if (*entry.type == typeid(T)) return *static_cast<T*>(entry.object);
    T* object = new T;
    entries_.push_back({&typeid(T), object, [](void* p) { delete static_cast<T*>(p); }});
    return *object;
  }

  // This state's slot for the contract T: null until filled.
  template <class T>
  T*& Slot() {
    return Get<SlotOf<T>>().part;
  }

 private:
  template <class T>
  struct SlotOf {
    T* part = nullptr;
  };
  struct Entry {
    const std::type_info* type;
    void* object;
    void (*destroy)(void*);
  };
  std::recursive_mutex lock_;
  std::vector<Entry> entries_;
};

// Installs a state of its own for its lifetime and puts the previous one back after.
class OwnedProcessState {
 public:
  OwnedProcessState() : previous_(ProcessState::Install(&state_)) {}
  ~OwnedProcessState() { ProcessState::Install(previous_); }
  OwnedProcessState(const OwnedProcessState&) = delete;
  OwnedProcessState& operator=(const OwnedProcessState&) = delete;
  ProcessState& State() { return state_; }

 private:
  ProcessState state_;
  ProcessState* previous_;
};

}  // namespace platform
