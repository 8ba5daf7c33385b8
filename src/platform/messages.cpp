/*
 * Maps opaque window handles to message targets and carries messages to them, either through an
 * installed dispatcher or by a direct call. PostMessage and SendMessage check the handle first,
 * then pass a MSG on; DeliverMessage looks the handle up again, since the window may have gone
 * meanwhile. MessageQueue is a dispatcher whose posting and sending threads meet the pumping
 * thread at one mutex and one condition variable. Handlers run with none of this file's locks
 * held, so they may create windows, post or send themselves.
 */
#include "platform/messages.h"

#include <atomic>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "platform/last_error.h"
#include "platform/sync.h"
#include "platform/text_case.h"
#include "platform/thread.h"

namespace platform {
namespace {

// Lookups share the mutex, changes take it alone. The table does not own its targets: erasing an
// entry leaves the object alive.
struct HandleTable {
  std::shared_mutex mutex;
  std::unordered_map<std::uintptr_t, MessageTarget*> targets;
  std::uintptr_t next = 0x10000;
};

HandleTable& Table() {
  static HandleTable table;
  return table;
}

std::atomic<MessageDispatcher*> g_dispatcher{nullptr};

struct RegisteredMessages {
  std::mutex mutex;
  std::unordered_map<std::string, UINT> byName;
  UINT next = kFirstRegisteredMessage;
};

RegisteredMessages& Registered() {
  static RegisteredMessages table;
  return table;
}

std::uintptr_t Key(HWND hwnd) {
  return reinterpret_cast<std::uintptr_t>(hwnd);
}

}  // namespace

HWND CreateWindowHandle(MessageTarget* target) {
  if (!target) return nullptr;
  HandleTable& table = Table();
  std::unique_lock lock(table.mutex);
  // Values step by 4 and never go back: 0x10000, 0x10004, 0x10008. None is 0, which stands for no
  // window.
  const std::uintptr_t value = table.next;
  table.next += 4;
  table.targets.emplace(value, target);
  return reinterpret_cast<HWND>(value);
}

void DestroyWindowHandle(HWND hwnd) {
  HandleTable& table = Table();
  std::unique_lock lock(table.mutex);
  table.targets.erase(Key(hwnd));
}

bool IsWindow(HWND hwnd) {
  return TargetFromHandle(hwnd) != nullptr;
}

MessageTarget* TargetFromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  HandleTable& table = Table();
  std::shared_lock lock(table.mutex);
  const auto it = table.targets.find(Key(hwnd));
  // The lock ends on return, so the pointer itself is not protected against a later
  // DestroyWindowHandle on another thread.
  return it == table.targets.end() ? nullptr : it->second;
}

MessageDispatcher* SetMessageDispatcher(MessageDispatcher* dispatcher) {
  return g_dispatcher.exchange(dispatcher);
}

MessageDispatcher* GetMessageDispatcher() {
  return g_dispatcher.load();
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  MessageDispatcher* dispatcher = GetMessageDispatcher();
  if (!dispatcher) {
    SetLastError(ERROR_NOT_READY);
    return false;
  }
  return dispatcher->Post(MSG{hwnd, message, wParam, lParam});
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  const MSG msg{hwnd, message, wParam, lParam};
  MessageDispatcher* dispatcher = GetMessageDispatcher();
  if (!dispatcher || dispatcher->IsDispatchThread()) return DeliverMessage(msg);
  return dispatcher->Send(msg);
}

LRESULT DeliverMessage(const MSG& message) {
  MessageTarget* target = TargetFromHandle(message.hwnd);
  return target ? target->HandleMessage(message.message, message.wParam, message.lParam) : 0;
}

UINT RegisterWindowMessage(std::string_view name) {
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RegisteredMessages& table = Registered();
  std::lock_guard lock(table.mutex);
  std::string key = FoldCase(name);
  if (const auto it = table.byName.find(key); it != table.byName.end()) return it->second;
  // The last number, 0xFFFF, is still handed out; next then rests at 0x10000 and new names fail,
  // while known names were already answered above.
  if (table.next > kLastRegisteredMessage) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  const UINT number = table.next++;
  table.byName.emplace(std::move(key), number);
  return number;
}

MessageQueue::MessageQueue() : owner_(GetCurrentThreadId()) {}

bool MessageQueue::IsDispatchThread() const {
  return GetCurrentThreadId() == owner_;
}

bool MessageQueue::Post(const MSG& message) {
  std::lock_guard lock(mutex_);
  posted_.push_back(message);
  // Pump and blocked senders wait on the same condition variable, so waking just one thread could
  // pick a sender whose result is not ready.
  changed_.notify_all();
  return true;
}

LRESULT MessageQueue::Send(const MSG& message) {
  // The owner would otherwise wait for a pump that only it can run.
  if (IsDispatchThread()) return DeliverMessage(message);
  // Lives on this stack frame while sent_ holds its address; the wait below keeps the frame alive
  // until Pump has set done.
  SentMessage sent{message};
  std::unique_lock lock(mutex_);
  sent_.push_back(&sent);
  changed_.notify_all();
  changed_.wait(lock, [&] { return sent.done; });
  return sent.result;
}

std::size_t MessageQueue::Pump(DWORD milliseconds) {
  std::size_t delivered = 0;
  std::unique_lock lock(mutex_);
  if (posted_.empty() && sent_.empty() && milliseconds > 0) {
    auto ready = [&] { return !posted_.empty() || !sent_.empty(); };
    if (milliseconds == INFINITE)
      changed_.wait(lock, ready);
    else
      changed_.wait_until(lock, DeadlineAfter(milliseconds), ready);
  }
  // Posted messages that handlers post meanwhile wait for the next pump, so a handler that
  // posts to itself cannot keep one pump going for ever.
  std::size_t postedBudget = posted_.size();
  // Sent messages are looked for before each posted one, so a send that arrives during a handler
  // overtakes the posts still queued. After a timed-out wait both queues are empty and the result
  // is 0.
  for (;;) {
    if (!sent_.empty()) {
      SentMessage* sent = sent_.front();
      sent_.pop_front();
      lock.unlock();
      const LRESULT result = DeliverMessage(sent->message);
      lock.lock();
      sent->result = result;
      // Set under the mutex after the result; once the sender sees it, the SentMessage may vanish,
      // so it is not touched again.
      sent->done = true;
      changed_.notify_all();
    } else if (postedBudget > 0 && !posted_.empty()) {
      // The budget can outlast the queue when a handler pumps this queue itself, hence the
      // emptiness test beside it.
      --postedBudget;
      const MSG message = posted_.front();
      posted_.pop_front();
      lock.unlock();
      DeliverMessage(message);
      lock.lock();
    } else {
      break;
    }
    ++delivered;
  }
  return delivered;
}

}  // namespace platform
