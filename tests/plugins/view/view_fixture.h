#pragma once
// What the display control's tests share: a host window of ours that records what the view
// tells it, pictures made in memory, the window's picture through grab(), and waiting for
// posted messages.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QThread>
#include <functional>
#include <memory>
#include <vector>

#include "imaging/dib.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "ui/dialog.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace picora::test {

// The host: every message that reaches it, with the code of a notification.
class RecordingHost : public ui::Wnd {
 public:
  struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    int code;
  };
  RecordingHost(int width, int height) { resize(width, height); }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    int code = 0;
    if (msg == ui::WM_NOTIFY && lParam) code = reinterpret_cast<ui::NotifyHeader*>(lParam)->code;
    messages.push_back({msg, wParam, lParam, code});
    return ui::Wnd::WindowProc(msg, wParam, lParam);
  }
  int Count(UINT msg) const {
    int n = 0;
    for (const auto& m : messages) n += m.msg == msg;
    return n;
  }
  std::vector<Message> messages;
};

// A test picture: every pixel differs from its neighbours, with pure black and pure white
// pixels for the exposure marks.
inline QRgb PatternPixel(int x, int y) {
  if ((x + 2 * y) % 11 == 0) return qRgb(0, 0, 0);
  if ((x + 2 * y) % 13 == 0) return qRgb(255, 255, 255);
  return qRgb((x * 37 + y * 11) & 255, (x * 5 + y * 29) & 255, (x * y * 3 + 40) & 255);
}

// An image whose page is a width x height picture in memory; the page claims `pageW` x
// `pageH` (its full size) when given, so the bitmap is a reduced decode of it.
inline std::shared_ptr<plugins::Image> PatternImage(int width, int height, int pageW = 0,
                                                    int pageH = 0) {
  imaging::Dib dib;
  dib.Create(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const QRgb c = PatternPixel(x, y);
      dib.SetPixel24(x, y, DWORD(qRed(c)) << 16 | DWORD(qGreen(c)) << 8 | DWORD(qBlue(c)));
    }
  auto image = std::make_shared<plugins::Image>();
  const SIZE size{pageW ? pageW : width, pageH ? pageH : height};
  image->SetPageFromDib(&dib, &size);
  return image;
}

inline QImage PatternPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, PatternPixel(x, y));
  return picture;
}

inline QImage Grab(QWidget* widget) {
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Processes events until `done` answers true or the time is up; the last answer.
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(1);
  }
  return true;
}

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint p, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(p), QPointF(widget->mapToGlobal(p)), button, buttons, mods);
  QApplication::sendEvent(widget, &e);
}

// A left drag from `from` through `path` to its last point.
inline void LeftDrag(QWidget* widget, QPoint from, const std::vector<QPoint>& path,
                     Qt::KeyboardModifiers mods = Qt::NoModifier) {
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
  for (const QPoint& p : path)
    SendMouse(widget, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, mods);
  SendMouse(widget, QEvent::MouseButtonRelease, path.empty() ? from : path.back(), Qt::LeftButton,
            Qt::NoButton, mods);
}

}  // namespace picora::test
