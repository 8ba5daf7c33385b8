#pragma once
// ui::Window: the mixin of every window of ours. A window class derives from its Qt widget
// class and from Window:
//
//   class CMyPane : public QWidget, public ui::Window {
//    public:
//     explicit CMyPane(QWidget* parent) : QWidget(parent), ui::Window(this) {}
//     const ui::MessageMap& GetMessageMap() const override;
//   };
//
// (ui::Wnd is exactly that for a plain widget.) The window gets a handle that workers can
// post to from any thread; the message arrives on the UI thread through WindowProc and
// the class's message map. Once the window is gone, IsWindow(handle) answers false and
// late posts are dropped.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/hwnd.h"
#include "ui/message_map.h"

namespace ui {

class Window : public CmdTarget, public platform::MessageTarget {
 public:
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  QWidget* GetWidget() const { return widget_; }
  HWND GetSafeHwnd() const { return hwnd_; }
  // The Window a widget is, or null.
  static Window* FromWidget(const QWidget* widget);
  static Window* FromHandle(HWND hwnd);  // UI thread only

  static const MessageMap& BaseMap();
  const MessageMap& GetMessageMap() const override { return BaseMap(); }

  // ---- messages
  // Safe from any thread. From the UI thread SendMessage calls WindowProc at once; from a
  // worker it blocks until the UI thread has handled the message.
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // Dispatches one message on the UI thread: the map's message entries first, then
  // WM_TIMER, WM_COMMAND and WM_NOTIFY as their entries say, else DefWindowProc.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The handle table's entry point: WindowProc.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) final;

  // ---- commands and notifications
  // Runs a command as if chosen from a menu of this window (routed from the focus inside
  // it; refused when disabled). True when it ran.
  bool SendCommand(UINT id);
  // A control's notification, dispatched to the map's Notify entries. A click on a button
  // whose id has no entry is routed as a command (command buttons).
  virtual bool OnControlNotify(UINT id, int code, NotifyHeader* header, LRESULT* result);

  // ---- timers: WM_TIMER with the id as wParam, to the map's Timer entry. Setting an id
  // that runs already restarts it with the new period.
  UINT SetTimer(UINT id, UINT elapseMs);
  bool KillTimer(UINT id);
  bool HasTimer(UINT id) const;

  // ---- mouse capture
  void SetCapture();
  static void ReleaseCapture();
  static Window* GetCapture();

  // ---- user data word; top-level windows can be found by it
  LONG_PTR GetUserData() const { return userData_; }
  void SetUserData(LONG_PTR value) { userData_ = value; }
  static Window* FindTopLevelWindow(LONG_PTR mark);

  // ---- child controls by id
  UINT GetDlgCtrlID() const;
  void SetDlgCtrlID(UINT id);
  virtual QWidget* GetDlgItem(UINT id) const;
  template <class T>
  T* GetDlgItem(UINT id) const {
    return dynamic_cast<T*>(GetDlgItem(id));
  }

  // The nearest window of ours above this one: the parent of a child window, the owner
  // of a dialog or another top-level window; null when none.
  Window* GetParent() const;
  // Sends a message to child control `id` when that control is a window of ours (a
  // custom control with a message map); 0 when there is no such control.
  LRESULT SendDlgItemMessage(UINT id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // Centres a top-level window over its owner (or `alternateOwner`), or over the screen's
  // work area when it has none or the owner is hidden or minimised; the result is kept
  // inside the work area (a window wider than it starts at its left edge). A child
  // window is centred in its parent.
  void CenterWindow(QWidget* alternateOwner = nullptr);

  // ---- small conveniences the window classes use all the time
  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;
  RECT GetClientRect() const;
  RECT GetWindowRect() const;  // in screen coordinates
  void EnableWindow(bool enable = true);
  bool IsWindowEnabled() const;
  void Invalidate();

 protected:
  explicit Window(QWidget* self);

 private:
  struct Timers;
  QWidget* widget_;
  HWND hwnd_;
  LONG_PTR userData_ = 0;
  std::unique_ptr<Timers> timers_;
};

// A plain widget window.
class Wnd : public QWidget, public Window {
 public:
  explicit Wnd(QWidget* parent = nullptr, Qt::WindowFlags flags = {})
      : QWidget(parent, flags), Window(this) {}
};

// ---- control ids: every addressable child widget carries its id.
void SetControlId(QWidget* widget, UINT id);
UINT ControlId(const QWidget* widget);  // 0 when none
// The first descendant of `root` with the id (breadth first), or null.
QWidget* FindControl(const QWidget* root, UINT id);

// Sends notification `code` from control `control` to its nearest Window ancestor; returns
// the handler's result. `header` may carry a richer notification; its from/idFrom/code are
// filled in here.
LRESULT NotifyParent(QWidget* control, int code, NotifyHeader* header = nullptr);

// Posts and sends by handle, safe from any thread; false/0 when the window is gone.
using platform::IsWindow;
using platform::PostMessage;
using platform::SendMessage;

// Makes the ui layer's dispatcher (Qt's event queue of the UI thread) the platform's. The
// first window installs it when no other dispatcher is installed.
void InstallMessageDispatcher();

// Posts a message whose lParam is a heap object that the handler takes over. When the
// window is gone, at posting or before delivery, the object is freed here instead.
template <class T>
bool PostOwned(HWND hwnd, UINT msg, WPARAM wParam, std::unique_ptr<T> payload);

namespace detail {
bool PostWithDeleter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*deleter)(LPARAM));
}

template <class T>
bool PostOwned(HWND hwnd, UINT msg, WPARAM wParam, std::unique_ptr<T> payload) {
  const LPARAM lp = LPARAM(payload.get());
  if (!detail::PostWithDeleter(hwnd, msg, wParam, lp,
                               [](LPARAM p) { delete reinterpret_cast<T*>(p); }))
    return false;
  payload.release();  // the message (or its drop) owns it now
  return true;
}

}  // namespace ui
