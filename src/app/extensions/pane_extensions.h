#pragma once
// The panes of the pane-extension plug-ins as a browser offers them: each pane under a
// command id of its own, its window made by the plug-in inside one of the browser's docking
// panes, and told when the browser's current item changes while it is visible.
#include <QIcon>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/threads/observer.h"
#include "platform/wintypes.h"
#include "plugins/plugin.h"

class IBrowser;

namespace plugins {
class PlugInManager;
}  // namespace plugins

namespace app {

inline constexpr UINT PANEEXT_START = 2601;
inline constexpr UINT PANEEXT_END = 2620;
inline constexpr const char* kPaneNotifyMessageName =
    "Zav Pane Extension Plug-in Notification Message";

// One listed pane.
class CPaneInfo {
 public:
  plugins::PX_PlugIn* plugIn = nullptr;
  int pane = 0;  // index within the plug-in
  uint16_t id = 0;
  int iconIndex = 0;
  uint8_t kind = 0;
  UINT message = 0;          // the notification message number
  QPointer<QWidget> window;  // the pane's window once made (cleared when it goes)
  std::shared_ptr<const plugins::PlugInInfo> info;

  void GetName(std::string& out) const;
  QIcon GetIcon(bool large) const;
};

class CPaneExtensions : public foundation::Observer {
 public:
  // The plug-ins of `manager`, or of the manager images use when it is null.
  explicit CPaneExtensions(plugins::PlugInManager* manager = nullptr);
  ~CPaneExtensions();
  CPaneExtensions(const CPaneExtensions&) = delete;
  CPaneExtensions& operator=(const CPaneExtensions&) = delete;

  // Attaches to the browser's events and lists the panes of the enabled plug-ins.
  void Init(IBrowser* host);
  // Makes the window of the first pane with that id inside `parent`; false when there is no
  // such pane or the plug-in did not make one.
  bool CreatePane(UINT id, QWidget* parent);
  QWidget* FindPaneWindow(UINT id) const;
  // The current item changed (event 11): every visible pane window is told. Answers 0.
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  size_t GetCount() const { return panes_.size(); }
  const CPaneInfo& GetAt(size_t i) const { return *panes_[i]; }
  UINT GetNotifyMessage() const { return message_; }

 private:
  CPaneInfo* Find(UINT id) const;
  void Detach();

  plugins::PlugInManager* manager_;
  std::vector<std::unique_ptr<CPaneInfo>> panes_;
  IBrowser* host_ = nullptr;
  UINT message_ = 0;
};

}  // namespace app
