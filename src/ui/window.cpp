#include "ui/window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <future>
#include <map>
#include <mutex>

#include "ui/cmd_ui.h"
#include "ui/ui_thread.h"

namespace ui {
namespace {

// ---- delivery: one receiver on the UI thread takes every posted and sent message and
// hands it to the platform's handle table, which drops it when the window is gone.
const QEvent::Type kMessageEvent = QEvent::Type(QEvent::registerEventType());

struct MessageEvent : QEvent {
  explicit MessageEvent(const platform::MSG& m) : QEvent(kMessageEvent), msg(m) {}
  ~MessageEvent() override {
    if (deleter) deleter(msg.lParam);  // never delivered: free the payload
    if (reply) reply->set_value(0);    // never delivered: release the sender
  }
  platform::MSG msg;
  void (*deleter)(LPARAM) = nullptr;
  std::promise<LRESULT>* reply = nullptr;  // set for sent messages
};

// Qt's event queue orders posts and deliveries with its own locks. The fence repeats that
// ordering with a lock race detectors see (the Qt libraries are not instrumented); it is
// held only around posting and taken once per delivery. The delivery side takes it before
// Qt hands the event to anyone, because application-wide event filters read an event
// before its receiver does.
std::mutex g_fence;

bool TakeFenceBeforeDelivery(void**) {
  { std::lock_guard lock(g_fence); }
  return false;  // Qt goes on delivering the event as usual
}

// The posted message with a payload being delivered on this thread, which DefWindowProc marks
// when it reaches it: no handler took the payload.
struct UnhandledPayload {
  platform::MSG msg;
  bool unhandled;
};
thread_local UnhandledPayload* t_payload = nullptr;

class MessagePump : public QObject {
 public:
  bool event(QEvent* e) override {
    if (e->type() != kMessageEvent) return QObject::event(e);
    auto* m = static_cast<MessageEvent*>(e);
    LRESULT result = 0;
    if (platform::IsWindow(m->msg.hwnd)) {
      // The handler owns the payload now; one that reached DefWindowProc had no handler and
      // is freed here once the message has been seen.
      UnhandledPayload payload{m->msg, false};
      UnhandledPayload* const outer = t_payload;
      void (*const deleter)(LPARAM) = m->deleter;
      m->deleter = nullptr;
      if (deleter) t_payload = &payload;
      result = platform::DeliverMessage(m->msg);
      t_payload = outer;
      if (deleter && payload.unhandled) deleter(m->msg.lParam);
    }
    if (m->reply) {
      m->reply->set_value(result);
      m->reply = nullptr;
    }
    return true;
  }
};

std::atomic<MessagePump*> g_pump{nullptr};

// The dispatcher the platform's PostMessage and SendMessage use: Qt's event queue of the
// UI thread. Events posted by one thread keep their order.
class QtDispatcher : public platform::MessageDispatcher {
 public:
  bool IsDispatchThread() const override { return OnUiThread(); }
  bool Post(const platform::MSG& message) override { return Queue(message, nullptr); }
  LRESULT Send(const platform::MSG& message) override {
    MessagePump* pump = g_pump.load();
    if (!pump) return 0;
    std::promise<LRESULT> reply;
    auto future = reply.get_future();
    auto* e = new MessageEvent(message);
    e->reply = &reply;
    {
      std::lock_guard lock(g_fence);
      QCoreApplication::postEvent(pump, e);
    }
    return future.get();  // the event always answers, delivered or discarded
  }
  static bool Queue(const platform::MSG& message, void (*deleter)(LPARAM)) {
    MessagePump* pump = g_pump.load();
    if (!pump) return false;
    auto* e = new MessageEvent(message);
    e->deleter = deleter;
    std::lock_guard lock(g_fence);
    QCoreApplication::postEvent(pump, e);
    return true;
  }
};

QtDispatcher g_dispatcher;

MessagePump* Pump() {
  // Created on the UI thread by the first window; lives as long as the application.
  MessagePump* pump = g_pump.load();
  if (!pump && OnUiThread()) {
    pump = new MessagePump;
    pump->setParent(QCoreApplication::instance());
    QObject::connect(pump, &QObject::destroyed, [] {
      QInternal::unregisterCallback(QInternal::EventNotifyCallback, TakeFenceBeforeDelivery);
      g_pump.store(nullptr);
      if (platform::GetMessageDispatcher() == &g_dispatcher)
        platform::SetMessageDispatcher(nullptr);
    });
    g_pump.store(pump);
    QInternal::registerCallback(QInternal::EventNotifyCallback, TakeFenceBeforeDelivery);
    if (!platform::GetMessageDispatcher()) platform::SetMessageDispatcher(&g_dispatcher);
  }
  return pump;
}

const char* const kControlIdProperty = "picoraControlId";
Window* g_capture = nullptr;

}  // namespace

// ---- timers
struct Window::Timers {
  std::map<UINT, std::unique_ptr<QTimer>> running;
};

Window::Window(QWidget* self)
    : widget_(self),
      hwnd_(platform::CreateWindowHandle(this)),
      timers_(std::make_unique<Timers>()) {
  Pump();
}

Window::~Window() {
  if (g_capture == this) g_capture = nullptr;
  timers_.reset();
  platform::DestroyWindowHandle(hwnd_);
}

void InstallMessageDispatcher() {
  Pump();
  platform::SetMessageDispatcher(&g_dispatcher);
}

LRESULT Window::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return WindowProc(message, wParam, lParam);
}

Window* Window::FromWidget(const QWidget* widget) {
  return widget ? dynamic_cast<Window*>(const_cast<QWidget*>(widget)) : nullptr;
}

Window* Window::FromHandle(HWND hwnd) {
  return dynamic_cast<Window*>(platform::TargetFromHandle(hwnd));
}

const MessageMap& Window::BaseMap() {
  static const MessageMap map(&CmdTarget::BaseMap());
  return map;
}

LRESULT Window::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return platform::SendMessage(hwnd_, msg, wParam, lParam);
}

bool Window::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  return platform::PostMessage(hwnd_, msg, wParam, lParam);
}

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
      // A control's notification: lParam names the control and is never read as memory.
      LRESULT result = 0;
      OnControlNotify(id, code, nullptr, &result);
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

LRESULT Window::DefWindowProc(UINT msg, WPARAM, LPARAM lParam) {
  if (t_payload && t_payload->msg.hwnd == hwnd_ && t_payload->msg.message == msg &&
      t_payload->msg.lParam == lParam)
    t_payload->unhandled = true;
  if (msg == WM_CLOSE) widget_->close();
  return 0;
}

bool Window::SendCommand(UINT id) {
  return ExecuteCommand(CommandStart(widget_), id);
}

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
  // The timer may be the one whose timeout is running now: stop it, delete it later. Until
  // then the widget owns it, so that it goes with the window should no event loop turn
  // again (a window closed as the program ends).
  it->second->stop();
  QTimer* timer = it->second.release();
  timer->setParent(widget_);
  timer->deleteLater();
  timers_->running.erase(it);
  return true;
}

bool Window::HasTimer(UINT id) const {
  return timers_->running.count(id) != 0;
}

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

Window* Window::GetCapture() {
  return g_capture;
}

Window* Window::FindTopLevelWindow(LONG_PTR mark) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (Window* window = FromWidget(w); window && window->userData_ == mark) return window;
  }
  return nullptr;
}

UINT Window::GetDlgCtrlID() const {
  return ControlId(widget_);
}
void Window::SetDlgCtrlID(UINT id) {
  SetControlId(widget_, id);
}
QWidget* Window::GetDlgItem(UINT id) const {
  return FindControl(widget_, id);
}

Window* Window::GetParent() const {
  for (QWidget* w = widget_->parentWidget(); w; w = w->parentWidget())
    if (Window* window = FromWidget(w)) return window;
  return nullptr;
}

LRESULT Window::SendDlgItemMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* control = FromWidget(GetDlgItem(id));
  return control ? control->SendMessage(msg, wParam, lParam) : 0;
}

void Window::CenterWindow(QWidget* alternateOwner) {
  QWidget* self = widget_;
  if (!self->isWindow()) {
    if (QWidget* parent = self->parentWidget()) {
      self->move((parent->width() - self->width()) / 2, (parent->height() - self->height()) / 2);
    }
    return;
  }
  QWidget* owner = alternateOwner         ? alternateOwner->window()
                   : self->parentWidget() ? self->parentWidget()->window()
                                          : nullptr;
  QScreen* screen = owner ? owner->screen() : self->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  const QRect around =
      owner && owner->isVisible() && !owner->isMinimized() ? owner->frameGeometry() : work;
  const QSize size = self->frameGeometry().size();
  QPoint at(around.x() + (around.width() - size.width()) / 2,
            around.y() + (around.height() - size.height()) / 2);
  // Keep it on the work area; what does not fit starts at the top-left edge.
  at.setX(std::max(work.left(), std::min(at.x(), work.right() + 1 - size.width())));
  at.setY(std::max(work.top(), std::min(at.y(), work.bottom() + 1 - size.height())));
  self->move(at);
}

void Window::SetWindowText(const std::string& text) {
  widget_->setWindowTitle(QString::fromStdString(text));
}
std::string Window::GetWindowText() const {
  return widget_->windowTitle().toStdString();
}

RECT Window::GetClientRect() const {
  const QRect r = widget_->rect();
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

RECT Window::GetWindowRect() const {
  const QRect r = widget_->frameGeometry();
  const QPoint origin = widget_->isWindow() ? r.topLeft() : widget_->mapToGlobal(QPoint(0, 0));
  return {origin.x(), origin.y(), origin.x() + r.width(), origin.y() + r.height()};
}

void Window::EnableWindow(bool enable) {
  widget_->setEnabled(enable);
}
bool Window::IsWindowEnabled() const {
  return widget_->isEnabled();
}
void Window::Invalidate() {
  widget_->update();
}

// ---- free functions

void SetControlId(QWidget* widget, UINT id) {
  widget->setProperty(kControlIdProperty, uint(id));
}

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

namespace detail {
bool PostWithDeleter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*deleter)(LPARAM)) {
  if (!platform::IsWindow(hwnd)) return false;
  return QtDispatcher::Queue(platform::MSG{hwnd, msg, wParam, lParam}, deleter);
}
}  // namespace detail

}  // namespace ui
