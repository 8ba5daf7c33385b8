#pragma once
// The vocabulary of one browser window's task pane: the command names the states file may
// use, each with the button that runs it; the 41 context-state names with their numbers;
// the nine command categories; the states read from the file, and the one that is current.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "panes/taskpane/picora_states.h"
#include "panes/taskpane/task_buttons.h"

class IBrowser;

// The states file's path: empty means "PicoraStates.xml" in the program's folder. Tests point
// it at fixtures of their own.
std::string& StatesFilePathSlot();
// Where the states file is read from, after the slot.
std::string StatesFilePath();

class CStateManager {
 public:
  enum CommandCategory {
    File = 0,
    Edit = 1,
    View = 2,
    Create = 3,
    Manage = 4,
    Database = 5,
    Folders = 6,
    Categories = 7,
    Calendar = 8
  };
  // Number 26 has no name: the bar's own states carry it.
  static constexpr int kBarStateNumber = 26;
  static constexpr int kDefaultState = 18;  // "FileList_NoSelection"

  explicit CStateManager(IBrowser* host);
  ~CStateManager();
  CStateManager(const CStateManager&) = delete;
  CStateManager& operator=(const CStateManager&) = delete;

  void BuildCommandTable();
  void LoadStates();
  CPicoraState* FindState(int number) const;
  void SelectState(int number);
  CPicoraState* GetCurrentState() const { return current_; }
  bool HasCurrentState() const { return current_ != nullptr; }

  // The button of a command name, or null.
  CDDBarButton* FindCommand(const std::string& name) const;
  // The number of a state name, or nullopt.
  static std::optional<int> StateNumber(const std::string& name);
  // The 41 state names, by number (26 is empty).
  static const std::vector<std::string>& StateNames();
  // The command names in table order.
  static std::vector<std::string> CommandNames();
  const std::string& CategoryName(CommandCategory category) const;
  int GetStateCount() const { return int(states_.size()); }
  CPicoraState* GetStateAt(int i) const { return states_[std::size_t(i)].get(); }
  // The first error of the last read of the states file (empty when it read cleanly).
  const std::string& GetLoadError() const { return loadError_; }

 private:
  std::vector<std::unique_ptr<CPicoraState>> states_;
  std::map<CommandCategory, std::string> categories_;
  IBrowser* host_;
  std::map<std::string, std::unique_ptr<CDDBarButton>> commands_;
  CPicoraState* current_ = nullptr;
  std::string loadError_;
};
