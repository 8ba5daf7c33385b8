#pragma once
// The menu bar of the browser and the viewer. Before it builds its menus from a menu table
// it edits the table: the fixed plug-in commands whose plug-in is missing go, and in a
// browser the commands of the command-extension plug-ins and the panes of the
// pane-extension plug-ins are appended to the Create and Tools menus.
#include <QMenuBar>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "resources/menus.h"

namespace app {
class CCmdExtTable;
class CPaneExtensions;
}  // namespace app
namespace ui {
class FrameWnd;
}  // namespace ui

// Window kinds of the menu bar.
inline constexpr int kMenuBarBrowser = 1;
inline constexpr int kMenuBarViewer = 2;

// Placeholders of the Create and Tools menus where plug-in commands go.
inline constexpr UINT CREATE_PLUGIN_LOCATION = 2158;
inline constexpr UINT TOOLS_PLUGIN_LOCATION = 2159;

// What the menu preparation reads of the window's plug-in tables.
struct MenuPlugIns {
  struct Entry {
    int kind = 0;  // the menu: 0 File, 1 Create, 2 Tools
    std::string name;
    UINT id = 0;
  };
  // Top-level menu positions by kind, as the command-extension table assigns them.
  std::array<int, 4> positions{-1, -1, -1, -1};
  // Whether the plug-in file has a listed command with that index.
  std::function<bool(const std::string& fileName, int command)> findCommand;
  // Listed commands not of the fixed plug-in files, then panes, each in table order.
  std::vector<Entry> commands;
  std::vector<Entry> panes;

  // From the window's tables; `panes` is null for a viewer.
  static MenuPlugIns From(const app::CCmdExtTable* commands, const app::CPaneExtensions* panes);
  // The commands of the optional plug-ins (those with menu items of their own) whose plug-in
  // is not loaded: pop-ups drop them.
  std::vector<UINT> MissingOptionalCommands() const;
  // Whether the plug-in file is loaded with a listed command.
  bool HasPlugIn(const std::string& fileName) const {
    return findCommand && findCommand(fileName, 0);
  }
};

class CPicoraMenuBar : public QMenuBar {
 public:
  // The class library's id of the menu bar.
  static constexpr UINT kMenuBarId = 59398;

  explicit CPicoraMenuBar(QWidget* parent = nullptr);

  // Stores the tables and the kind and becomes the frame's menu bar. The further values
  // are the caller's and only kept.
  bool CreateMenuBar(ui::FrameWnd* parent, app::CCmdExtTable* commandExtensions,
                     app::CPaneExtensions* paneExtensions, int windowKind, int a = 0, int b = 0,
                     int c = 0, int d = 0);
  // Builds the menus from menu table `menuId`, prepared first; false when unknown.
  bool LoadMenu(UINT menuId);
  int GetWindowKind() const { return windowKind_; }

  // The preparation itself, on a copy of the table.
  static void PrepareMenu(resources::Menu& menu, const MenuPlugIns& plugIns, int windowKind);

  // A hidden menu bar takes no keyboard access: showing also enables, hiding disables.
  void setVisible(bool visible) override;

  int listedForCustomization = 0;

 private:
  ui::FrameWnd* frame_ = nullptr;
  app::CCmdExtTable* commandExtensions_ = nullptr;
  app::CPaneExtensions* paneExtensions_ = nullptr;
  int windowKind_ = 0;
  std::array<int, 4> stored_{};
};
