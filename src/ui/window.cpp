#include "ui/window.h"

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <unordered_map>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include "ui/cmd_ui.h"

namespace ui {
namespace {

// ---- handle table: handle value -> live window. Windows are created and destroyed on
// the UI thread; workers only look handles up (IsWindow) and post.
struct HandleTable {
  std::mutex mutex;
  std::unordered_map<std::uintptr_t, Window*> windows;
  std::uintptr_t next = 0x10000;  // never 0, never reused
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

HWND AllocateHandle(Window* w) {
  auto& t = Handles();
  std::lock_guard lock(t.mutex);
  const auto value = t.next;
  t.next += 4;
  t.windows.emplace(value, w);
  return reinterpret_cast<HWND>(value);
}

void FreeHandle(HWND h) {
  auto& t = Handles();
  std::lock_guard lock(t.mutex);
  t.windows.erase(reinterpret_cast<std::uintptr_t>(h));
}

Window* Lookup(HWND h) {
  auto& t = Handles();
  std::lock_guard lock(t.mutex);
  const auto it = t.windows.find(reinterpret_cast<std::uintptr_t>(h));
  return it == t.windows.end() ? nullptr : it->second;
}

bool OnUiThread() {
  auto* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

// ---- delivery: one receiver on the UI thread takes every posted and sent message.
const QEvent::Type kMessageEvent = QEvent::Type(QEvent::registerEventType());

struct MessageEvent : QEvent {
  MessageEvent(HWND h, UINT m, WPARAM w, LPARAM l) : QEvent(kMessageEvent), hwnd(h), msg(m), wParam(w), lParam(l) {}
  ~MessageEvent() override {
    if (deleter) deleter(lParam);            // never delivered: free the payload
    if (reply) reply->set_value(0);          // never delivered: release the sender
  }
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  void (*deleter)(LPARAM) = nullptr;
  std::promise<LRESULT>* reply = nullptr;  // set for sent messages
};

class MessagePump : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kMessageEvent) return QObject::event(e);
    auto* m = static_cast<MessageEvent*>(e);
    LRESULT result = 0;
    if (Window* w = Lookup(m->hwnd)) {
      m->deleter = nullptr;  // the handler owns the payload now
      result = w->WindowProc(m->msg, m->wParam, m->lParam);
    }
    if (m->reply) {
      m->reply->set_value(result);
      m->reply = nullptr;
    }
    return true;
  }
};

std::atomic<MessagePump*> g_pump{nullptr};

MessagePump* Pump() {
  // Created on the UI thread by the first window; lives as long as the application.
  MessagePump* pump = g_pump.load();
  if (!pump && OnUiThread()) {
    pump = new MessagePump;
    pump->setParent(QCoreApplication::instance());
    QObject::connect(pump, &QObject::destroyed, [] { g_pump.store(nullptr); });
    g_pump.store(pump);
  }
  return pump;
}

bool Post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*deleter)(LPARAM)) {
  if (!Lookup(hwnd)) return false;
  MessagePump* pump = Pump();
  if (!pump) return false;
  auto* e = new MessageEvent(hwnd, msg, wParam, lParam);
  e->deleter = deleter;
  QCoreApplication::postEvent(pump, e);
  return true;
}

const char* const kControlIdProperty = "picoraControlId";
Window* g_capture = nullptr;

}  // namespace

// ---- timers
struct Window::Timers {
  std::map<UINT, std::unique_ptr<QTimer>> running;
};

Window::Window(QWidget* self) : widget_(self), hwnd_(AllocateHandle(this)), timers_(std::make_unique<Timers>()) {
  Pump();
}

Window::~Window() {
  if (g_capture == this) g_capture = nullptr;
  timers_.reset();
  FreeHandle(hwnd_);
}

Window* Window::FromWidget(const QWidget* widget) {
  return widget ? dynamic_cast<Window*>(const_cast<QWidget*>(widget)) : nullptr;
}

Window* Window::FromHandle(HWND hwnd) { return Lookup(hwnd); }

const MessageMap& Window::BaseMap() {
  static const MessageMap map(&CmdTarget::BaseMap());
  return map;
}

LRESULT Window::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return ui::SendMessage(hwnd_, msg, wParam, lParam); }

bool Window::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return ui::PostMessage(hwnd_, msg, wParam, lParam); }

LRESULT Window::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const MessageMap& map = GetMessageMap();
  if (const auto* e = map.FindMessage(msg)) return e->message(*this, msg, wParam, lParam);
  switch (msg) {
    case WM_TIMER:
      if (const auto* e = map.FindTimer()) {
        e->command(*this, UINT(wParam));
        return 0;
      }
      break;
    case WM_COMMAND: {
      const UINT id = LOWORD(DWORD(wParam));
      const int code = HIWORD(DWORD(wParam));
      if (lParam == 0) return SendCommand(id) ? 0 : 1;  // menu, accelerator or code
      LRESULT result = 0;
      OnControlNotify(id, code, reinterpret_cast<NotifyHeader*>(lParam), &result);
      return result;
    }
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NotifyHeader*>(lParam);
      LRESULT result = 0;
      if (header) OnControlNotify(header->idFrom, header->code, header, &result);
      return result;
    }
    default:
      break;
  }
  return DefWindowProc(msg, wParam, lParam);
}

LRESULT Window::DefWindowProc(UINT msg, WPARAM, LPARAM) {
  if (msg == WM_CLOSE) widget_->close();
  return 0;
}

bool Window::SendCommand(UINT id) { return ExecuteCommand(CommandStart(widget_), id); }

bool Window::OnControlNotify(UINT id, int code, NotifyHeader* header, LRESULT* result) {
  NotifyHeader local;
  if (!header) {
    local.idFrom = id;
    local.code = code;
    header = &local;
  }
  LRESULT r = 0;
  if (const auto* e = GetMessageMap().FindNotify(id, code)) {
    e->notify(*this, *header, r);
    if (result) *result = r;
    return true;
  }
  if (code == BN_CLICKED && id != 0) return ExecuteCommand(widget_, id);
  return false;
}

UINT Window::SetTimer(UINT id, UINT elapseMs) {
  auto& slot = timers_->running[id];
  if (!slot) {
    slot = std::make_unique<QTimer>();
    QObject::connect(slot.get(), &QTimer::timeout, widget_, [this, id] {
      // Handlers may kill or restart the timer; dispatch like a message.
      WindowProc(WM_TIMER, WPARAM(id), 0);
    });
  }
  slot->start(int(elapseMs));
  return id == 0 ? 1 : id;
}

bool Window::KillTimer(UINT id) {
  auto it = timers_->running.find(id);
  if (it == timers_->running.end()) return false;
  // The timer may be the one whose timeout is running now: stop it, delete it later.
  it->second->stop();
  it->second.release()->deleteLater();
  timers_->running.erase(it);
  return true;
}

bool Window::HasTimer(UINT id) const { return timers_->running.count(id) != 0; }

void Window::SetCapture() {
  if (g_capture && g_capture != this) g_capture->widget_->releaseMouse();
  g_capture = this;
  widget_->grabMouse();
}

void Window::ReleaseCapture() {
  if (!g_capture) return;
  g_capture->widget_->releaseMouse();
  g_capture = nullptr;
}

Window* Window::GetCapture() { return g_capture; }

Window* Window::FindTopLevelWindow(LONG_PTR mark) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (Window* window = FromWidget(w); window && window->userData_ == mark) return window;
  }
  return nullptr;
}

UINT Window::GetDlgCtrlID() const { return ControlId(widget_); }
void Window::SetDlgCtrlID(UINT id) { SetControlId(widget_, id); }
QWidget* Window::GetDlgItem(UINT id) const { return FindControl(widget_, id); }

void Window::SetWindowText(const std::string& text) { widget_->setWindowTitle(QString::fromStdString(text)); }
std::string Window::GetWindowText() const { return widget_->windowTitle().toStdString(); }

RECT Window::GetClientRect() const {
  const QRect r = widget_->rect();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

RECT Window::GetWindowRect() const {
  const QRect r = widget_->frameGeometry();
  const QPoint origin = widget_->isWindow() ? r.topLeft() : widget_->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y(), origin.x() + r.width(), origin.y() + r.height()};
}

void Window::EnableWindow(bool enable) { widget_->setEnabled(enable); }
bool Window::IsWindowEnabled() const { return widget_->isEnabled(); }
void Window::Invalidate() { widget_->update(); }

// ---- free functions

void SetControlId(QWidget* widget, UINT id) { widget->setProperty(kControlIdProperty, uint(id)); }

UINT ControlId(const QWidget* widget) {
  const QVariant v = widget ? widget->property(kControlIdProperty) : QVariant();
  return v.isValid() ? UINT(v.toUInt()) : 0;
}

QWidget* FindControl(const QWidget* root, UINT id) {
  if (!root || id == 0) return nullptr;
  std::vector<const QObject*> queue{root};
  for (size_t i = 0; i < queue.size(); ++i) {
    for (QObject* child : queue[i]->children()) {
      if (!child->isWidgetType()) continue;
      auto* w = static_cast<QWidget*>(child);
      if (ControlId(w) == id) return w;
      queue.push_back(w);
    }
  }
  return nullptr;
}

LRESULT NotifyParent(QWidget* control, int code, NotifyHeader* header) {
  NotifyHeader local;
  if (!header) header = &local;
  header->from = control;
  header->idFrom = ControlId(control);
  header->code = code;
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    if (Window* window = Window::FromWidget(w)) {
      LRESULT result = 0;
      window->OnControlNotify(header->idFrom, code, header, &result);
      return result;
    }
  }
  return 0;
}

bool IsWindow(HWND hwnd) { return hwnd && Lookup(hwnd) != nullptr; }

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return Post(hwnd, msg, wParam, lParam, nullptr); }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (OnUiThread()) {
    Window* w = Lookup(hwnd);
    return w ? w->WindowProc(msg, wParam, lParam) : 0;
  }
  if (!Lookup(hwnd)) return 0;
  MessagePump* pump = Pump();
  if (!pump) return 0;
  std::promise<LRESULT> reply;
  auto future = reply.get_future();
  auto* e = new MessageEvent(hwnd, msg, wParam, lParam);
  e->reply = &reply;
  QCoreApplication::postEvent(pump, e);
  try {
    return future.get();
  } catch (const std::future_error&) {
    return 0;  // the event was discarded (application ending)
  }
}

namespace detail {
bool PostWithDeleter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*deleter)(LPARAM)) {
  return Post(hwnd, msg, wParam, lParam, deleter);
}
}  // namespace detail

}  // namespace ui
