#pragma once
// Notifications from a source to any number of listeners. An event record starts with an int
// code; the rest belongs to the code. The record is the caller's: it is passed through as is.
#include "foundation/threads/ptr_list.h"
#include "foundation/threads/semaphore.h"

namespace foundation {

class Observable;

struct ObserverEvent {
  int code;
};

class Observer {
 public:
  virtual int OnAttach(void* reserved) {
    (void)reserved;
    return 1;
  }
  virtual int OnNotify(Observable* source, ObserverEvent* event) {
    (void)source;
    (void)event;
    return 1;
  }

 protected:
  ~Observer() = default;  // listeners are never deleted through this base
};

// The lock is not re-entrant: a listener must not add, remove or notify on the same
// observable from inside its notification.
class Observable {
 public:
  Observable() { lock_.Unlock(); }
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;
  ~Observable() { lock_.Close(); }

  int AddObserver(Observer* observer);
  int RemoveObserver(Observer* observer);
  int RemoveAllObservers();
  // Calls every observer in order of registration with this source and `event`.
  int NotifyObservers(ObserverEvent* event);

 private:
  PtrList observers_;
  Semaphore lock_;
};

}  // namespace foundation
