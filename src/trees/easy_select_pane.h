#pragma once
// What the Folders and Categories panes' windows share: a tree with the easy-select strip at
// its left (20 pixels while the tree's option group has "easy select" on), the strip's tooltip
// choice from the same group, and the browser's options-changed event that makes the strip
// follow. Each pane makes its own tree and keeps what it does with it.
#include <functional>
#include <utility>

#include "app/settings/options.h"
#include "foundation/threads/observer.h"
#include "ui/window.h"

class IBrowser;
class CBaseTreeCtrl;
class CTreeCtrlSelector;

class CEasySelectPane : public ui::Wnd, public foundation::Observer {
 public:
  ~CEasySelectPane() override;

  IBrowser* GetHost() const { return host_; }
  CTreeCtrlSelector* GetSelector() const { return selector_; }

  // Browser event 32 (options changed) whose mask names the tree's group: the strip follows.
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

 protected:
  // The strip's two switches (shown, tooltip) as the pane's option group holds them.
  using StripOptions = std::function<std::pair<int, int>(app::COptions& options)>;
  template <class Group>
  static std::pair<int, int> StripOptionsOf(const app::COptions::Handle<Group>& group) {
    auto access = group.Access();
    return {access->easySelect, access->easySelectTooltip};
  }

  // `tipString`: the strip's tooltip; `optionsMask`: the options-changed bit of the group.
  CEasySelectPane(IBrowser* host, UINT tipString, DWORD optionsMask, StripOptions stripOptions);

  // The start of a pane's Create: a child of `parent` with control id `id`, watching the
  // host, with its strip.
  void CreateStrip(QWidget* parent, UINT id);
  // The end of it: the strip beside `tree` (none: the pane stays empty), its options, shown.
  bool FinishCreate(CBaseTreeCtrl* tree);

  void resizeEvent(QResizeEvent* e) override;

 private:
  void ApplyStripOptions();
  void Layout();

  IBrowser* host_;
  UINT tipString_;
  DWORD optionsMask_;
  StripOptions stripOptions_;
  CBaseTreeCtrl* tree_ = nullptr;
  CTreeCtrlSelector* selector_ = nullptr;
  bool showStrip_ = true;
};
