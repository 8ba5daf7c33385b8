#pragma once
// Helpers that many windows share: the drop-down history of combo boxes kept in the
// registry, the saved placement of top-level windows, centring, scrolling and list helpers,
// screen facts, and a few rectangle, bitmap and colour helpers.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/wintypes.h"

class QImage;
class QRect;
class QWidget;

namespace ui {
class ComboBox;
class ListCtrl;
}  // namespace ui

namespace foundation {

// ---- combo box history (REG_BINARY: each text with its NUL, then one more NUL)

// With `addCurrent` the current text (the selected item's when an item other than the first
// is selected, else the edit text) moves to the top. Then the first `itemLimit` items (all
// when 0) are stored while they fit in `byteLimit` bytes with the closing NUL (no limit when
// 0). True when the value was written under HKEY_CURRENT_USER\key.
bool SaveComboHistory(ui::ComboBox* combo, bool addCurrent, int itemLimit, int byteLimit,
                      const std::string& key, const std::string& value);
// Appends each stored text up to the first empty one; true when the value was read.
bool LoadComboHistory(ui::ComboBox* combo, const std::string& key, const std::string& value);
// Reads a stored history value's texts; false when the value cannot be read.
bool ReadHistoryValue(const std::string& key, const std::string& value,
                      std::vector<std::string>& texts);
// SaveComboHistory with a choice of whether the closing NUL counts against the byte limit.
bool SaveHistory(ui::ComboBox* combo, bool addCurrent, int itemLimit, int byteLimit,
                 bool countClosingNul, const std::string& key, const std::string& value);
// The texts of a stored history value, bounded by its bytes (a missing final NUL ends the
// last text at the value's end).
std::vector<std::string> ParseHistoryValue(const BYTE* data, std::size_t size);

// ---- window placement (44-byte REG_BINARY under HKEY_CURRENT_USER\key)

// The registry's error of opening the key, else that of writing the value.
DWORD SaveWindowPlacement(const std::string& key, const std::string& value, const QWidget* window);
// A stored record restores the window (minimised becomes normal; a `showCmd` other than
// SW_SHOWDEFAULT replaces the stored one) and the stored show command is answered; else
// the window, at the default size of a new main window unless it was sized before, is shown
// with `showCmd`, which is answered.
UINT RestoreWindowPlacement(const std::string& key, const std::string& value, QWidget* window,
                            UINT showCmd);

// Centres the window on the parent (default: its parent widget; the whole virtual screen
// when there is none or it is minimised), kept within 0 .. screen size - window size - 1.
void CenterWindowOnParent(QWidget* window, QWidget* parent = nullptr);

// ---- other window helpers

// Sends the message to every descendant window of ours.
void ForEachChildWindow(QWidget* parent, UINT message, WPARAM wParam, LPARAM lParam);
// Scrolls the client area; only the uncovered strips are repainted.
void ScrollWindowAndRepaint(QWidget* window, int dx, int dy);
// The same for the part `area` of the window only (child windows, such as scroll bars, stay).
void ScrollWindowAndRepaint(QWidget* window, int dx, int dy, const QRect& area);
// Makes the item half a page after the focused one visible (the focused one itself in icon
// view) so the focus lands near the middle; a negative result when nothing has the focus.
int EnsureFocusedItemVisible(ui::ListCtrl* list);

// ---- system facts

// Bits per pixel of the screen: 15 reported as 16, more than 24 as 24; 0 without a screen.
int GetScreenBitDepth();
// Makes GetScreenBitDepth answer `bits` (8 or 16 to try the paths of screens with few
// colours); 0 asks the screen again.
void SetScreenBitDepthOverride(int bits);
// The screen holding the window (the primary one for null): its number (from 1) and name.
bool GetWindowDisplayDevice(const QWidget* window, int* number, std::string* name);

// The platform profile is fixed: the NT family (platform id 2), version 5.1.
inline constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
DWORD GetOsPlatformId();
bool IsWindowsMajorAtLeast(DWORD major);
bool IsWindowsMajorAbove3();

// ---- rectangles, bitmaps, colours

RECT NormalizeRect(int x1, int y1, int x2, int y2);
RECT NormalizeAndClipRect(int x1, int y1, int x2, int y2, int left, int top, int right, int bottom);
// Bytes of the colour table after a bitmap header: 3 per entry after a 12-byte core header,
// 4 otherwise; biClrUsed entries (its low 16 bits) or 2, 16, 256 for 1, 4, 8 bits. `size`
// bounds what is read: 0 for a header shorter than it says.
WORD GetColorTableBytes(const BYTE* header, std::size_t size);
QImage CopyBitmapRect(const QImage& bitmap, int x, int y, int width, int height);
// Each channel c + factor x (255 - c) + 0.5, for a factor in (0, 1]; else unchanged.
COLORREF LightenColor(COLORREF colour, double factor);

}  // namespace foundation
