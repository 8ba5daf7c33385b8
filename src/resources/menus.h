#pragma once
// Menu, accelerator and tool-bar resources as plain tables. The ui layer turns them into
// Qt menus, shortcuts and tool bars; here they are data only, so any library can name them.
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace resources {

// Item flags with the values menu resources use.
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MFT_RADIOCHECK = 0x0200;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MFS_DEFAULT = 0x1000;  // the default item, drawn bold
inline constexpr UINT MF_HELP = 0x4000;      // right-justified in a menu bar; no effect here

// One menu item: a command (id and text with & mnemonics and an optional "\t" shortcut
// text), a separator, or a sub-menu (flags has MF_POPUP; its id is usually 0).
struct MenuItem {
  UINT id = 0;
  std::string text;
  UINT flags = 0;
  std::vector<MenuItem> items;

  bool IsSeparator() const { return (flags & MF_SEPARATOR) != 0; }
  bool IsPopup() const { return (flags & MF_POPUP) != 0; }
};

inline MenuItem Command(UINT id, std::string text, UINT flags = 0) {
  return {id, std::move(text), flags, {}};
}
inline MenuItem Separator() {
  return {0, {}, MF_SEPARATOR, {}};
}
inline MenuItem Popup(std::string text, std::vector<MenuItem> items, UINT id = 0) {
  return {id, std::move(text), MF_POPUP, std::move(items)};
}

// A menu resource: for a menu bar, its items are the top-level pop-ups; for a
// context-menu resource, sub-menu n is the n-th pop-up.
struct Menu {
  UINT id = 0;
  std::vector<MenuItem> items;
};

// Accelerator flags (the virtual-key form only: keys are Qt::Key values).
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;
// The key of the numeric keypad (its + and - are keys of their own).
inline constexpr BYTE FKEYPAD = 0x20;

struct Accelerator {
  BYTE flags = FVIRTKEY;
  int key = 0;  // a Qt::Key value
  UINT command = 0;
};

// A virtual-key accelerator: the key with its modifiers (FSHIFT, FCONTROL, FALT, FKEYPAD).
inline Accelerator VirtualKey(BYTE modifiers, int key, UINT command) {
  return {BYTE(FVIRTKEY | modifiers), key, command};
}

struct AcceleratorTable {
  UINT id = 0;
  std::vector<Accelerator> entries;
};

// Tool-bar button styles.
inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKBOX = 0x0002;
inline constexpr UINT TBBS_GROUP = 0x0004;
inline constexpr UINT TBBS_DROPDOWN = 0x0008;       // a split button: command plus arrow
inline constexpr UINT TBBS_WHOLEDROPDOWN = 0x0080;  // the whole button opens the drop-down
inline constexpr UINT TBBS_SHOWTEXT = 0x0040;       // label shown beside the image

struct ToolBarButton {
  UINT command = 0;  // 0 with TBBS_SEPARATOR
  int image = -1;    // index into the tool bar's image strip; -1 = none
  UINT style = TBBS_BUTTON;
};

struct ToolBar {
  UINT id = 0;
  UINT bitmap = 0;  // image strip (an icon resource id per image index via ToolBarImage)
  int imageWidth = 16;
  int imageHeight = 16;
  std::vector<ToolBarButton> buttons;
};

// Look-ups by resource id: the program's own tables first, then any registered at run
// time (tests and plug-in hosts). Null when unknown.
const Menu* FindMenu(UINT id);
const AcceleratorTable* FindAccelerators(UINT id);
const ToolBar* FindToolBar(UINT id);

// Adds or replaces a table. Not thread-safe: call on the UI thread before windows use it.
void RegisterMenu(Menu menu);
void RegisterAccelerators(AcceleratorTable table);
void RegisterToolBar(ToolBar bar);
// Removes a menu registered at run time, so that whoever registered it (a test) leaves the
// process as it found it.
void UnregisterMenu(UINT id);

}  // namespace resources
