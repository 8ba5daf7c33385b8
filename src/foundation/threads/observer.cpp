#include "foundation/threads/observer.h"

namespace foundation {

int Observable::AddObserver(Observer* observer) {
  lock_.Lock();
  const int added = observers_.Append(observer);
  lock_.Unlock();
  return added;
}

int Observable::RemoveObserver(Observer* observer) {
  lock_.Lock();
  const int removed = observers_.Remove(observer);
  lock_.Unlock();
  return removed;
}

int Observable::RemoveAllObservers() {
  lock_.Lock();
  observers_.RemoveAll();
  lock_.Unlock();
  return 1;
}

int Observable::NotifyObservers(ObserverEvent* event) {
  lock_.Lock();
  for (PtrList::Node* n = observers_.GetHead(); n; n = n->next) {
    if (n->value) static_cast<Observer*>(n->value)->OnNotify(this, event);
  }
  lock_.Unlock();
  return 1;
}

}  // namespace foundation
