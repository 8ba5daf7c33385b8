/*
 * Turns a window's position and show state into a fixed 44-byte record, and back, and keeps that
 * record in the registry. Saving runs from GetWindowPlacement through PlacementToBytes to the
 * registry value; restoring reads the value, has PlacementFromBytes check it and only then lets
 * SetWindowPlacement touch the window. The byte offsets of the two conversions must stay in step,
 * since records already stored depend on them.
 */
#include "ui/frame/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstring>

namespace ui {
namespace {

// Shifts write the lowest byte first whatever the machine's byte order: 44 becomes 2C 00 00 00.
// Negative coordinates travel as their two's complement, so -1 is FF FF FF FF and comes back as
// -1.
void Put(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}
DWORD Get(const BYTE* p) {
  DWORD v = 0;
  for (int i = 0; i < 4; ++i) v |= DWORD(p[i]) << (8 * i);
  return v;
}

}  // namespace

// Field i lands at offset 4 * i, which makes the order of the array the stored format: `left` is
// field 7 and so sits at offset 28, where PlacementFromBytes looks for it.
std::array<BYTE, 44> PlacementToBytes(const WINDOWPLACEMENT& wp) {
  std::array<BYTE, 44> b{};
  const DWORD fields[11] = {wp.length,
                            wp.flags,
                            wp.showCmd,
                            DWORD(wp.ptMinPosition.x),
                            DWORD(wp.ptMinPosition.y),
                            DWORD(wp.ptMaxPosition.x),
                            DWORD(wp.ptMaxPosition.y),
                            DWORD(wp.rcNormalPosition.left),
                            DWORD(wp.rcNormalPosition.top),
                            DWORD(wp.rcNormalPosition.right),
                            DWORD(wp.rcNormalPosition.bottom)};
  for (int i = 0; i < 11; ++i) Put(&b[size_t(i) * 4], fields[i]);
  return b;
}

bool PlacementFromBytes(const BYTE* data, std::size_t size, WINDOWPLACEMENT& wp) {
  // The pointer and size are tested before Get reads the first four bytes.
  if (!data || size != 44 || Get(data) != 44) return false;
  WINDOWPLACEMENT r;
  r.length = Get(data);
  r.flags = Get(data + 4);
  r.showCmd = Get(data + 8);
  r.ptMinPosition = {LONG(Get(data + 12)), LONG(Get(data + 16))};
  r.ptMaxPosition = {LONG(Get(data + 20)), LONG(Get(data + 24))};
  r.rcNormalPosition = {LONG(Get(data + 28)), LONG(Get(data + 32)), LONG(Get(data + 36)),
                        LONG(Get(data + 40))};
  // Assigned last, so a refused record leaves the caller's `wp` as it was.
  wp = r;
  return true;
}

WINDOWPLACEMENT GetWindowPlacement(const QWidget* window) {
  WINDOWPLACEMENT wp;
  const QRect normal =
      window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
  // The right and bottom edges are stored exclusive, whereas QRect::right() is inclusive. A window
  // at x 100 that is 800 wide stores 900, not 899, and SetWindowPlacement gets 900 - 100 = 800
  // back.
  wp.rcNormalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                         normal.top() + normal.height()};
  // Tested first because Qt can report a window as minimised and maximised at once; the flag then
  // records the maximised half. Full screen has no command of its own and is stored as maximised.
  if (window->isMinimized()) {
    wp.showCmd = SW_SHOWMINIMIZED;
    if (window->isMaximized()) wp.flags |= WPF_RESTORETOMAXIMIZED;
  } else if (window->isMaximized() || window->isFullScreen()) {
    wp.showCmd = SW_SHOWMAXIMIZED;
  } else {
    wp.showCmd = window->isVisible() ? SW_SHOWNORMAL : SW_HIDE;
  }
  return wp;
}

void SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT& wp, UINT showCmd) {
  QRect r(wp.rcNormalPosition.left, wp.rcNormalPosition.top,
          wp.rcNormalPosition.right - wp.rcNormalPosition.left,
          wp.rcNormalPosition.bottom - wp.rcNormalPosition.top);
  // A rectangle saved on a screen that is gone is moved back onto the nearest one.
  if (QScreen* screen = QGuiApplication::screenAt(r.center())
                            ? QGuiApplication::screenAt(r.center())
                            : QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    // Only a rectangle wholly outside the work area moves, and it keeps its size. With a single
    // work area of 1920 x 1040 at 0,0, an 800 x 600 window saved at 2500,200 has its centre on no
    // screen, so the primary one is taken and the window goes to 0,0. One that still overlaps
    // stays where it is.
    if (!avail.intersects(r)) r.moveTopLeft(avail.topLeft());
  }
  // A rectangle without width or height is not applied, but the show command below still is. The
  // geometry comes before showing so that a maximised or minimised window has this rectangle to
  // return to.
  if (r.isValid()) window->setGeometry(r);
  const UINT cmd = showCmd == SW_SHOWDEFAULT ? wp.showCmd : showCmd;
  switch (cmd) {
    case SW_HIDE:
      window->hide();
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      window->showMinimized();
      break;
    case SW_SHOWMAXIMIZED:
      window->showMaximized();
      break;
    // Also takes SW_SHOW, SW_RESTORE and values that are not known here, so an odd stored command
    // still brings the window up.
    default:
      window->showNormal();
      break;
  }
}

// Qt sets WA_Resized on an explicit resize, including the one below, so a second call does
// nothing. A work area of 1920 x 1040 at 0,0 gives 1440 x 780 at 240,130.
void ApplyDefaultWindowSize(QWidget* window) {
  if (!window || !window->isWindow() || window->testAttribute(Qt::WA_Resized)) return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect work = screen->availableGeometry();
  const QSize size(work.width() * 3 / 4, work.height() * 3 / 4);
  window->resize(size);
  window->move(work.x() + (work.width() - size.width()) / 2,
               work.y() + (work.height() - size.height()) / 2);
}

DWORD SaveWindowPlacement(const QWidget* window, HKEY root, const std::string& subKey,
                          const std::string& value) {
  HKEY key = nullptr;
  DWORD rc = platform::RegCreateKeyEx(root, subKey.c_str(), 0, platform::KEY_WRITE, &key);
  if (rc != ERROR_SUCCESS) return rc;
  const auto bytes = PlacementToBytes(GetWindowPlacement(window));
  rc = platform::RegSetValueEx(key, value.c_str(), platform::REG_BINARY, bytes.data(),
                               DWORD(bytes.size()));
  // Closed before returning, whether or not the write succeeded; the caller gets the write's own
  // result.
  platform::RegCloseKey(key);
  return rc;
}

bool RestoreWindowPlacement(QWidget* window, HKEY root, const std::string& subKey,
                            const std::string& value, UINT showCmd) {
  HKEY key = nullptr;
  if (platform::RegOpenKeyEx(root, subKey.c_str(), platform::KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  // Larger than the record on purpose of the length check: a value a little too long is read with
  // its true size, which PlacementFromBytes then refuses.
  BYTE data[64];
  DWORD size = sizeof data, type = 0;
  const DWORD rc = platform::RegQueryValueEx(key, value.c_str(), &type, data, &size);
  platform::RegCloseKey(key);
  WINDOWPLACEMENT wp;
  if (rc != ERROR_SUCCESS || type != platform::REG_BINARY || !PlacementFromBytes(data, size, wp))
    return false;
  SetWindowPlacement(window, wp, showCmd);
  return true;
}

}  // namespace ui
