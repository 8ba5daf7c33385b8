#pragma once
// The link by which an editing tool reports to the filter page that asked for it: the page is
// an IObserver attached to the tool's CSubject and hears each report as (code, data).
#include <list>

namespace editor {

class IObserver {
 public:
  virtual void OnNotify(int code, void* data) = 0;

 protected:
  ~IObserver() = default;
};

class CSubject {
 public:
  CSubject() = default;
  CSubject(const CSubject&) = delete;
  CSubject& operator=(const CSubject&) = delete;
  virtual ~CSubject();

  // Appends the observer (not owned); the same observer attached twice hears twice.
  void Attach(IObserver* observer);
  // Removes every entry equal to the observer.
  void Detach(IObserver* observer);
  // Calls OnNotify(code, data) on each attached observer in attach order. An observer may
  // detach observers, or delete the subject, from inside its OnNotify: observers detached
  // meanwhile are not called, and a deleted subject calls no one further.
  void Notify(int code, void* data);

  int GetObserverCount() const { return int(observers.size()); }

 private:
  // Attach order; a doubly linked list with its head node and count.
  std::list<IObserver*> observers;
  // Set by the destructor for a Notify that is running.
  bool* destroyedFlag = nullptr;
};

}  // namespace editor
