#pragma once
// The commands of the command-extension plug-ins as a window's menus list them: every
// command of every enabled plug-in with the id its menu item carries (well-known plug-ins
// keep fixed ids and menu places), and running one on the window's selected items.
#include <QIcon>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "model/data_manager.h"
#include "platform/wintypes.h"
#include "plugins/plugin.h"

class IBrowser;
class QWidget;

namespace plugins {
class PlugInManager;
}  // namespace plugins

namespace app {

// The ids the windows route to listed commands, and to panes (CPaneExtensions).
inline constexpr UINT CMDEXT_START = 2548;
inline constexpr UINT CMDEXT_END = 2600;
inline constexpr UINT kStringTransferringFiles = 979;  // "正在傳輸/解壓縮檔案..."

// A well-known plug-in: its command `command` shows under a fixed id in menu `menu` (0 File,
// 1 Create, 2 Tools); the window removes that id when the command is not listed.
struct FixedCommand {
  const char* fileName;
  int menu;
  int command;
  int zero;
  UINT id;
  const char* symbol;
};
std::span<const FixedCommand> FixedCommands();

// One listed command.
class CCmdExtInfo {
 public:
  plugins::CX_PlugIn* plugIn = nullptr;
  int command = 0;    // index within the plug-in
  int iconIndex = 0;  // within the plug-in file
  uint16_t id = 0;
  uint8_t kind = 0;  // 0, 1 or 2: which selections the command takes
  bool known = false;
  // The information the command was listed from: its descriptor lives there.
  std::shared_ptr<const plugins::PlugInInfo> info;

  const CXP_CommandS* Descriptor() const;
  void GetName(std::string& out) const;
  QIcon GetIcon(bool large) const;
};

// The kind of a command from its descriptor's selection flags.
uint8_t CommandKind(uint32_t flags);

class CCmdExtTable {
 public:
  // The plug-ins of `manager`, or of the manager images use when it is null.
  explicit CCmdExtTable(plugins::PlugInManager* manager = nullptr);
  ~CCmdExtTable();
  CCmdExtTable(const CCmdExtTable&) = delete;
  CCmdExtTable& operator=(const CCmdExtTable&) = delete;

  // Rebuilds the list from the enabled plug-ins, in the manager's order.
  void Load();
  // Where the window's File, Create and Tools menus are.
  void SetMenuPositions(int file, int create, int tools);
  const std::array<int, 4>& GetMenuPositions() const { return menuPositions_; }

  // A command of that plug-in file (name compared without case) with that index is listed.
  bool FindCommand(const std::string& fileName, int command) const;
  const CCmdExtInfo* FindById(UINT id) const;
  const CXP_CommandS* GetDescriptor(UINT id) const;
  int CountUnknown() const;
  static bool IsFixedCommandId(UINT id);
  size_t GetCount() const { return commands_.size(); }
  const CCmdExtInfo& GetAt(size_t i) const { return *commands_[i]; }

  // Runs the command of that id on the items for the window `host`, shown over `owner`:
  // the plug-in's result bits 0 and 1, or 0 when it did not run, failed or was cancelled.
  int RunCommand(QWidget* owner, const CDirRefTable& items, UINT id, IBrowser* host);
  // Runs the first command of that plug-in file.
  int RunByFileName(QWidget* owner, const CDirRefTable& items, const std::string& fileName,
                    IBrowser* host);

 private:
  plugins::PlugInManager* Manager() const;
  int Run(const CCmdExtInfo& entry, QWidget* owner, const CDirRefTable& items, IBrowser* host);

  plugins::PlugInManager* manager_;
  std::vector<std::unique_ptr<CCmdExtInfo>> commands_;
  std::array<int, 4> menuPositions_{-1, -1, -1, -1};
};

// An icon from the PNG bytes a plug-in file hands out; null when they are not a picture.
QIcon PlugInIcon(plugins::PlugIn* plugIn, int32_t iconIndex, bool large);

}  // namespace app
