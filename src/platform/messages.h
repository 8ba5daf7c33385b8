#pragma once
// Window handles and window messages, in place of the window manager's message queue.
// Every window of the program registers in one process-wide handle table and gets an
// opaque HWND; any thread may post or send a message to a handle. Delivery happens on the
// dispatch (user-interface) thread through the installed MessageDispatcher: the ui layer
// installs one over its event loop; tests and tools install a MessageQueue and pump it.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>

#include "platform/wintypes.h"

struct HWND__;
using HWND = HWND__*;

namespace platform {

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;
// Numbers handed out by RegisterWindowMessage.
inline constexpr UINT kFirstRegisteredMessage = 0xC000;
inline constexpr UINT kLastRegisteredMessage = 0xFFFF;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// What a window gives the table: its message handler, called on the dispatch thread.
class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Enters `target` in the handle table; the handle stays valid until DestroyWindowHandle.
// Handles are never reused while the process runs, so a stale handle stays invalid.
HWND CreateWindowHandle(MessageTarget* target);
void DestroyWindowHandle(HWND hwnd);
bool IsWindow(HWND hwnd);
// The target of a live handle, else null. Use it on the dispatch thread only.
MessageTarget* TargetFromHandle(HWND hwnd);

// The bridge to the thread that owns the windows.
class MessageDispatcher {
 public:
  virtual ~MessageDispatcher() = default;
  // True on the thread that delivers messages.
  virtual bool IsDispatchThread() const = 0;
  // Queues the message for delivery (DeliverMessage) on the dispatch thread; messages
  // posted by one thread are delivered in the order posted. False when it cannot queue.
  virtual bool Post(const MSG& message) = 0;
  // Called from other threads only: delivers on the dispatch thread, waits, returns the result.
  virtual LRESULT Send(const MSG& message) = 0;
};

// Installs the process's dispatcher (null removes it). Returns the previous one.
MessageDispatcher* SetMessageDispatcher(MessageDispatcher* dispatcher);
MessageDispatcher* GetMessageDispatcher();

// Queues a message for the window. False (ERROR_INVALID_WINDOW_HANDLE) for a handle that is
// not a window, (ERROR_NOT_READY) when no dispatcher is installed. A message whose window
// is destroyed before delivery is dropped.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Delivers the message and returns the handler's result: directly on the dispatch thread
// (or when no dispatcher is installed), else through the dispatcher, waiting for it.
// 0 (ERROR_INVALID_WINDOW_HANDLE) for a handle that is not a window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// Called by dispatchers on the dispatch thread: hands the message to its window's handler;
// 0 when the window no longer exists.
LRESULT DeliverMessage(const MSG& message);

// The process-wide number of a named message: the same name (compared without case) always
// gives the same number in 0xC000..0xFFFF; 0 for an empty name or when the range is used up.
UINT RegisterWindowMessage(std::string_view name);

// A plain dispatcher: a queue pumped by the thread that created it. Sent messages from
// other threads are delivered before posted ones, as a message loop does.
class MessageQueue : public MessageDispatcher {
 public:
  MessageQueue();
  bool IsDispatchThread() const override;
  bool Post(const MSG& message) override;
  LRESULT Send(const MSG& message) override;

  // Delivers what is queued (messages posted by the handlers meanwhile are left for the
  // next call); waits up to `milliseconds` for the first message when the queue is empty.
  // Returns the number of messages delivered.
  std::size_t Pump(DWORD milliseconds = 0);

 private:
  struct SentMessage {
    MSG message;
    LRESULT result = 0;
    bool done = false;
  };
  const DWORD owner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<MSG> posted_;
  std::deque<SentMessage*> sent_;
};

}  // namespace platform
