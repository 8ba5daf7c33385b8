#pragma once
// The 44-byte window-placement record the program keeps in the registry: flags, show
// command, minimised and maximised positions and the normal rectangle, computed from and
// applied to a top-level widget.
#include <array>
#include <string>

#include "platform/registry.h"
#include "platform/wintypes.h"

class QWidget;

namespace ui {

inline constexpr UINT SW_HIDE = 0;
inline constexpr UINT SW_SHOWNORMAL = 1;
inline constexpr UINT SW_SHOWMINIMIZED = 2;
inline constexpr UINT SW_SHOWMAXIMIZED = 3;
inline constexpr UINT SW_SHOW = 5;
inline constexpr UINT SW_MINIMIZE = 6;
inline constexpr UINT SW_RESTORE = 9;
inline constexpr UINT SW_SHOWDEFAULT = 10;
inline constexpr UINT WPF_RESTORETOMAXIMIZED = 0x2;

struct WINDOWPLACEMENT {
  UINT length = 44;
  UINT flags = 0;
  UINT showCmd = SW_SHOWNORMAL;
  POINT ptMinPosition{-1, -1};
  POINT ptMaxPosition{-1, -1};
  RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44, "the stored record is 44 bytes");

std::array<BYTE, 44> PlacementToBytes(const WINDOWPLACEMENT& wp);
// False unless `size` is 44 and the record's length field says 44.
bool PlacementFromBytes(const BYTE* data, std::size_t size, WINDOWPLACEMENT& wp);

WINDOWPLACEMENT GetWindowPlacement(const QWidget* window);
// Places the window on its normal rectangle (kept on a screen) and shows it as the record's
// show command says; `showCmd` other than SW_SHOWDEFAULT overrides the stored one.
void SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT& wp, UINT showCmd = SW_SHOWDEFAULT);

// A top-level window nobody sized yet gets the size a new main window has by default: three
// quarters of its screen's work area, centred on it. A window already sized keeps its size.
void ApplyDefaultWindowSize(QWidget* window);

// The record as a REG_BINARY value. Save answers the registry's error code; Restore
// answers false (and changes nothing) when the value is missing or malformed.
DWORD SaveWindowPlacement(const QWidget* window, HKEY root, const std::string& subKey,
                          const std::string& value);
bool RestoreWindowPlacement(QWidget* window, HKEY root, const std::string& subKey,
                            const std::string& value, UINT showCmd = SW_SHOWDEFAULT);

}  // namespace ui
