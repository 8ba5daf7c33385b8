/*
 * Moves combo box histories and window placements between widgets and binary values under
 * HKEY_CURRENT_USER, with small screen, rectangle, bitmap-header and colour helpers beside them.
 * Saving a history joins its texts into one byte string for WriteBinary; loading goes through
 * ReadBinary and ParseHistoryValue before the combo box is filled. Restoring a placement shares
 * ReadBinary, while the ui layer decodes and applies the record. The screen depth override is the
 * one piece of state kept between calls.
 */
#include "foundation/util/window_helpers.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/registry.h"
#include "ui/controls/combo_box.h"
#include "ui/frame/window_placement.h"
#include "ui/views/list_ctrl.h"
#include "ui/window.h"

namespace foundation {
namespace {

// The text a history keeps as its newest entry.
std::string CurrentComboText(ui::ComboBox* combo) {
  // Item 0 counts like no selection: it is the newest entry already, so the edit text is read
  // instead and picks up what the user typed over it.
  const int selected = combo->GetCurSel();
  if (selected > 0) return combo->GetLBText(selected);
  return combo->GetWindowText();
}

bool WriteBinary(const std::string& key, const std::string& value, const std::string& bytes) {
  HKEY handle = nullptr;
  if (platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, key.c_str(), 0, platform::KEY_WRITE,
                               &handle) != ERROR_SUCCESS)
    return false;
  const DWORD rc =
      platform::RegSetValueEx(handle, value.c_str(), platform::REG_BINARY,
                              reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
  platform::RegCloseKey(handle);
  return rc == ERROR_SUCCESS;
}

bool ReadBinary(const std::string& key, const std::string& value, std::string& bytes) {
  HKEY handle = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, key.c_str(), platform::KEY_READ,
                             &handle) != ERROR_SUCCESS)
    return false;
  DWORD size = 0, type = 0;
  // Without a buffer this query just reports the size, which the string needs before the second
  // query can fill it.
  DWORD rc = platform::RegQueryValueEx(handle, value.c_str(), &type, nullptr, &size);
  if (rc == ERROR_SUCCESS) {
    bytes.assign(size, '\0');
    rc = platform::RegQueryValueEx(handle, value.c_str(), &type,
                                   reinterpret_cast<BYTE*>(bytes.data()), &size);
    // The value may be replaced between the two queries: a shorter one trims the string, and the
    // minimum stops a larger reported size from padding it.
    bytes.resize(std::min<std::size_t>(size, bytes.size()));
  }
  platform::RegCloseKey(handle);
  return rc == ERROR_SUCCESS;
}

// Clamp0(759, 1518) stays 759 and Clamp0(50, -20) gives 0; std::clamp does not fit here, as it
// requires ordered bounds.
int Clamp0(int value, int limit) {
  // 0 wins when the limit is negative (a window larger than the screen).
  return std::max(0, std::min(value, limit));
}

}  // namespace

// The six bytes a NUL b c NUL NUL give "a" (0 to 1) and "bc" (2 to 4); at offset 5 the NUL is
// found at once and the loop ends. Null data gives an empty list.
std::vector<std::string> ParseHistoryValue(const BYTE* data, std::size_t size) {
  std::vector<std::string> texts;
  std::size_t at = 0;
  while (data && at < size) {
    const void* nul = std::memchr(data + at, 0, size - at);
    const std::size_t end = nul ? std::size_t(static_cast<const BYTE*>(nul) - data) : size;
    if (end == at) break;  // the empty string ends the list
    texts.emplace_back(reinterpret_cast<const char*>(data + at), end - at);
    at = end + 1;
  }
  return texts;
}

bool SaveHistory(ui::ComboBox* combo, bool addCurrent, int itemLimit, int byteLimit,
                 bool countClosingNul, const std::string& key, const std::string& value) {
  if (!combo) return false;
  if (addCurrent) {
    const std::string text = CurrentComboText(combo);
    if (!text.empty()) {
      const int found = combo->FindStringExact(-1, text);
      // Removing the older copy before inserting makes a repeated text move to the top instead of
      // appearing twice.
      if (found >= 0) combo->DeleteString(found);
      combo->InsertString(0, text);
      combo->SetCurSel(0);
    }
  }
  std::string bytes;
  const std::size_t closing = countClosingNul ? 1 : 0;
  const int count = itemLimit > 0 ? std::min(itemLimit, combo->GetCount()) : combo->GetCount();
  for (int i = 0; i < count; ++i) {
    const std::string text = combo->GetLBText(i);
    // With a limit of 10 and the closing NUL counted, "abcd" passes as 0 + 4 + 1 + 1 = 6, then
    // "efgh" needs 5 + 4 + 1 + 1 = 11 and ends the list, even if a later text is shorter.
    if (byteLimit > 0 && bytes.size() + text.size() + 1 + closing > std::size_t(byteLimit)) break;
    bytes += text;
    bytes += '\0';
  }
  // Written for an empty list too, so an empty history is stored as a single NUL, which
  // ParseHistoryValue reads as no texts.
  bytes += '\0';
  return WriteBinary(key, value, bytes);
}

bool SaveComboHistory(ui::ComboBox* combo, bool addCurrent, int itemLimit, int byteLimit,
                      const std::string& key, const std::string& value) {
  return SaveHistory(combo, addCurrent, itemLimit, byteLimit, true, key, value);
}

bool ReadHistoryValue(const std::string& key, const std::string& value,
                      std::vector<std::string>& texts) {
  std::string bytes;
  // On failure `texts` keeps what the caller put in it; on success its old content is replaced.
  if (!ReadBinary(key, value, bytes)) return false;
  texts = ParseHistoryValue(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
  return true;
}

bool LoadComboHistory(ui::ComboBox* combo, const std::string& key, const std::string& value) {
  std::vector<std::string> texts;
  if (!combo || !ReadHistoryValue(key, value, texts)) return false;
  for (const std::string& text : texts) combo->AddString(text);
  return true;
}

DWORD SaveWindowPlacement(const std::string& key, const std::string& value, const QWidget* window) {
  return ui::SaveWindowPlacement(window, platform::HKEY_CURRENT_USER, key, value);
}

UINT RestoreWindowPlacement(const std::string& key, const std::string& value, QWidget* window,
                            UINT showCmd) {
  std::string bytes;
  ui::WINDOWPLACEMENT wp;
  if (ReadBinary(key, value, bytes) &&
      ui::PlacementFromBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), wp)) {
    // Remembered before the changes below, because the caller is told how the window was saved and
    // not how it is shown now.
    const UINT stored = wp.showCmd;
    // A window saved minimised, or hidden (a browser closed while its viewer covered it),
    // comes back where the user can see it.
    if (wp.showCmd == ui::SW_MINIMIZE || wp.showCmd == ui::SW_SHOWMINIMIZED ||
        wp.showCmd == ui::SW_HIDE)
      wp.showCmd = ui::SW_SHOWNORMAL;
    // Applied after the adjustment above so that an explicit request wins, even one to hide or
    // minimise the window.
    if (showCmd != ui::SW_SHOWDEFAULT) wp.showCmd = showCmd;
    ui::SetWindowPlacement(window, wp);
    return stored;
  }
  // No record yet: the window opens at the default size of a new main window.
  ui::ApplyDefaultWindowSize(window);
  switch (showCmd) {
    case ui::SW_HIDE:
      window->hide();
      break;
    case ui::SW_SHOWMAXIMIZED:
      window->showMaximized();
      break;
    case ui::SW_SHOWMINIMIZED:
    case ui::SW_MINIMIZE:
      window->showMinimized();
      break;
    default:
      window->showNormal();
      break;
  }
  return showCmd;
}

void CenterWindowOnParent(QWidget* window, QWidget* parent) {
  if (!window) return;
  if (!parent) parent = window->parentWidget();
  QRect area;
  if (parent && !parent->window()->isMinimized()) {
    area = QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
    // A top-level parent has a title bar and borders that size() leaves out; its frame geometry
    // includes them.
    if (parent->isWindow()) area = parent->frameGeometry();
  }
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect virtualScreen = screen ? screen->virtualGeometry() : QRect(0, 0, 0, 0);
  if (area.isNull()) area = virtualScreen;
  const int width = window->width();
  const int height = window->height();
  const int centreX = area.left() + (area.width()) / 2;
  const int centreY = area.top() + (area.height()) / 2;
  // A window 401 wide on a 1920 wide screen with centre 960 goes to 960 - 201 = 759, below the
  // limit of 1920 - 401 - 1 = 1518.
  const int x = Clamp0(centreX - (width + 1) / 2, virtualScreen.width() - width - 1);
  const int y = Clamp0(centreY - (height + 1) / 2, virtualScreen.height() - height - 1);
  QPoint at(x, y);
  // The position was worked out in screen coordinates, but move() on a child widget expects those
  // of its parent.
  if (!window->isWindow() && window->parentWidget()) at = window->parentWidget()->mapFromGlobal(at);
  window->move(at);
}

void ForEachChildWindow(QWidget* parent, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!parent) return;
  // findChildren descends through the whole tree; widgets without a ui::Window behind them are
  // passed over.
  for (QWidget* child : parent->findChildren<QWidget*>()) {
    if (ui::Window* w = ui::Window::FromWidget(child)) w->SendMessage(message, wParam, lParam);
  }
}

void ScrollWindowAndRepaint(QWidget* window, int dx, int dy) {
  if (!window || (dx == 0 && dy == 0)) return;
  // QWidget::scroll moves the pixels and asks a repaint of the uncovered strips only.
  window->scroll(dx, dy);
}

void ScrollWindowAndRepaint(QWidget* window, int dx, int dy, const QRect& area) {
  if (!window || (dx == 0 && dy == 0) || area.isEmpty()) return;
  window->scroll(dx, dy, area);
}

int EnsureFocusedItemVisible(ui::ListCtrl* list) {
  if (!list) return -1;
  const int focused = list->GetNextItem(-1, ui::LVNI_FOCUSED);
  if (focused < 0) return focused;
  int target = focused;
  if (list->GetView() != ui::LVS_ICON) {
    // With item 10 focused and 20 items per page the target is 20; in a list of 15 items it falls
    // back to the last one, 14.
    target = focused + list->GetCountPerPage() / 2;
    if (target >= list->GetItemCount()) target = list->GetItemCount() - 1;
  }
  return list->EnsureVisible(target, false) ? 1 : 0;
}

namespace {
std::atomic<int> g_screenBitsOverride{0};
}  // namespace

void SetScreenBitDepthOverride(int bits) {
  g_screenBitsOverride = bits;
}

int GetScreenBitDepth() {
  if (const int bits = g_screenBitsOverride.load()) return bits;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return 0;
  const int depth = screen->depth();
  if (depth == 15) return 16;
  return depth > 24 ? 24 : depth;
}

bool GetWindowDisplayDevice(const QWidget* window, int* number, std::string* name) {
  QScreen* screen = window ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  if (number) *number = int(QGuiApplication::screens().indexOf(screen)) + 1;
  if (name) {
    const QString model = screen->model().isEmpty() ? screen->name() : screen->model();
    *name = model.toStdString();
  }
  return true;
}

DWORD GetOsPlatformId() {
  return VER_PLATFORM_WIN32_NT;
}
bool IsWindowsMajorAtLeast(DWORD major) {
  // Compares with the fixed major version 5: true up to 5, false from 6 on.
  return 5 >= major;
}
bool IsWindowsMajorAbove3() {
  return IsWindowsMajorAtLeast(4);
}

RECT NormalizeRect(int x1, int y1, int x2, int y2) {
  return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

RECT NormalizeAndClipRect(int x1, int y1, int x2, int y2, int left, int top, int right,
                          int bottom) {
  RECT r = NormalizeRect(x1, y1, x2, y2);
  // The upper bound is raised to `left` when the clip area is inverted, since std::clamp needs
  // ordered bounds. Clipping -10..50 to 0..40 gives 0..40; a rectangle wholly outside becomes
  // empty on the nearest edge.
  r.left = std::clamp<LONG>(r.left, left, std::max(left, right));
  r.right = std::clamp<LONG>(r.right, left, std::max(left, right));
  r.top = std::clamp<LONG>(r.top, top, std::max(top, bottom));
  r.bottom = std::clamp<LONG>(r.bottom, top, std::max(top, bottom));
  return r;
}

WORD GetColorTableBytes(const BYTE* header, std::size_t size) {
  if (!header || size < 4) return 0;
  DWORD headerSize;
  std::memcpy(&headerSize, header, 4);
  if (headerSize == 12) {
    if (size < 12) return 0;
    WORD bits;
    std::memcpy(&bits, header + 10, 2);
    const int entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    return WORD(entries * 3);
  }
  if (size < 40 || headerSize < 40) return 0;
  WORD bits;
  DWORD used;
  std::memcpy(&bits, header + 14, 2);
  std::memcpy(&used, header + 32, 4);
  int entries = int(used & 0xFFFF);
  // A count of 0 stands for the full palette of the depth: 8 bits give 256 entries and 1024 bytes,
  // 24 bits give none.
  if (used == 0) entries = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
  return WORD(entries * 4);
}

QImage CopyBitmapRect(const QImage& bitmap, int x, int y, int width, int height) {
  return bitmap.copy(x, y, width, height);
}

COLORREF LightenColor(COLORREF colour, double factor) {
  // Written as a negated test so that a NaN factor, which fails the comparisons, also returns the
  // colour unchanged.
  if (!(factor > 0.0 && factor <= 1.0)) return colour;
  auto lighten = [factor](BYTE c) {
    // For c = 100 and factor 0.5 this is floor(100 + 77.5 + 0.5) = 178; factor 1 gives
    // floor(255.5) = 255.
    return BYTE(std::min(255.0, std::floor(c + factor * (255 - c) + 0.5)));
  };
  return RGB(lighten(GetRValue(colour)), lighten(GetGValue(colour)), lighten(GetBValue(colour)));
}

}  // namespace foundation
