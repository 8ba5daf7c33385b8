#include "editor/tools/subject.h"

#include <algorithm>
#include <vector>

namespace editor {

CSubject::~CSubject() {
  if (destroyedFlag) *destroyedFlag = true;
  observers.clear();
}

void CSubject::Attach(IObserver* observer) {
  if (observer) observers.push_back(observer);
}

void CSubject::Detach(IObserver* observer) {
  observers.remove(observer);
}

void CSubject::Notify(int code, void* data) {
  // The list may change under the calls (a page detaches itself, or releases the tool):
  // walk a copy, call only those still attached, and stop once the subject is gone.
  const std::vector<IObserver*> snapshot(observers.begin(), observers.end());
  bool destroyed = false;
  bool* const outer = destroyedFlag;
  destroyedFlag = &destroyed;
  for (IObserver* o : snapshot) {
    if (std::find(observers.begin(), observers.end(), o) == observers.end()) continue;
    o->OnNotify(code, data);
    if (destroyed) break;
  }
  if (destroyed) {
    // A Notify further out on the stack hears of it too.
    if (outer) *outer = true;
    return;
  }
  destroyedFlag = outer;
}

}  // namespace editor
