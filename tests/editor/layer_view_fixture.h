#pragma once
// What the layer view and layer tests share: Dibs made from pictures that ImageMagick writes,
// mouse events sent to a view as a user's would arrive, and the view's pixels.
#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/views/layer_view.h"
#include "imaging/dib.h"
#include "test_env.h"

namespace editor::test {

// Runs `command` through the shell; true when it succeeded.
inline bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// A picture written by ImageMagick's `convert` with `arguments` (for example
// "-size 640x480 gradient:red-blue"), read back; null image when the tool failed.
inline QImage MakePicture(const std::string& arguments, const std::string& name) {
  const auto path = picora::test::MakeTempDir("pictures") / name;
  if (!Shell("convert " + arguments + " '" + path.string() + "'")) return QImage();
  return QImage(QString::fromStdString(path.string()));
}

// A 24-bit Dib of the picture.
inline std::unique_ptr<imaging::Dib> Dib24(const QImage& picture) {
  const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(rgb.width(), rgb.height(), 24);
  for (int y = 0; y < rgb.height(); ++y) {
    const uchar* s = rgb.constScanLine(y);
    BYTE* d = dib->RowFromTop(y);
    for (int x = 0; x < rgb.width(); ++x)
      d[3 * x] = s[3 * x + 2], d[3 * x + 1] = s[3 * x + 1], d[3 * x + 2] = s[3 * x];
  }
  return dib;
}

// A 64-bit Dib (words red, green, blue, unused) of a 16-bit colour picture.
inline std::unique_ptr<imaging::Dib> Dib64(const QImage& picture) {
  const QImage wide = picture.convertToFormat(QImage::Format_RGBX64);
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(wide.width(), wide.height(), 64);
  for (int y = 0; y < wide.height(); ++y) {
    const auto* s = reinterpret_cast<const QRgba64*>(wide.constScanLine(y));
    auto* d = reinterpret_cast<std::uint16_t*>(dib->RowFromTop(y));
    for (int x = 0; x < wide.width(); ++x)
      d[4 * x] = s[x].red(), d[4 * x + 1] = s[x].green(), d[4 * x + 2] = s[x].blue(),
            d[4 * x + 3] = 0;
  }
  return dib;
}

// A 16-bit greyscale Dib of a 16-bit grey picture.
inline std::unique_ptr<imaging::Dib> DibGrey16(const QImage& picture) {
  const QImage grey = picture.convertToFormat(QImage::Format_Grayscale16);
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(grey.width(), grey.height(), 16, 0, nullptr, nullptr, 1);
  for (int y = 0; y < grey.height(); ++y)
    std::memcpy(dib->RowFromTop(y), grey.constScanLine(y), std::size_t(grey.width()) * 2);
  return dib;
}

// The view's pixels as 0xRRGGBB values.
inline QImage Pixels(QWidget* view) {
  return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The colour of image pixel (x, y) of a 24-bit Dib as 0xRRGGBB.
inline QRgb DibPixel(const imaging::Dib& dib, int x, int y) {
  const BYTE* p = dib.RowFromTop(y) + 3 * x;
  return qRgb(p[2], p[1], p[0]);
}

// A mouse event as the platform delivers it; `buttons` is the state after the event.
inline void Mouse(QWidget* view, QEvent::Type type, Qt::MouseButton button,
                  Qt::MouseButtons buttons, int x, int y) {
  const QPointF at(x, y);
  QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(view, &event);
}

inline void Drag(QWidget* view, Qt::MouseButton button, int x0, int y0, int x1, int y1) {
  Mouse(view, QEvent::MouseButtonPress, button, button, x0, y0);
  Mouse(view, QEvent::MouseMove, Qt::NoButton, button, (x0 + x1) / 2, (y0 + y1) / 2);
  Mouse(view, QEvent::MouseMove, Qt::NoButton, button, x1, y1);
  Mouse(view, QEvent::MouseButtonRelease, button, Qt::NoButton, x1, y1);
}

}  // namespace editor::test
