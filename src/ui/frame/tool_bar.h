#pragma once
// Tool bars built from tool-bar resource tables: one action per button carrying its
// command id, updated at idle by the command's update handler and routed to the frame when
// pressed. Buttons can carry labels, become drop-down buttons (split: the button runs its
// command and the arrow opens the menu; whole: any click opens the menu), be hidden, and
// be shown or hidden by the user in customise mode; a reset restores the resource layout.
#include <QPointer>
#include <QToolBar>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QAction;
class QMenu;
class QToolButton;

namespace ui {

class ToolBar : public QToolBar {
 public:
  // `target` is where commands are routed from (the frame).
  ToolBar(UINT id, const std::string& caption, QWidget* target, QWidget* parent = nullptr);

  UINT GetId() const { return id_; }
  // Builds the buttons from tool-bar resource `resourceId`; false when unknown.
  bool LoadToolBar(UINT resourceId);
  // Back to the buttons of the resource (hidden buttons shown again, labels kept as the
  // resource strings say); calls OnReset.
  void ResetButtons();

  int GetButtonCount() const;
  int CommandToIndex(UINT id) const;  // -1 when no button has the command
  UINT GetItemID(int index) const;    // 0 for separators
  QAction* GetAction(UINT id) const;
  QToolButton* GetButton(UINT id) const;
  bool SetButtonText(UINT id, const std::string& text);
  void ShowTextLabel(UINT id, bool show);
  // A drop-down button: `split` runs the command from the button and opens the menu from
  // the arrow; otherwise the whole button opens the menu.
  bool SetDropDown(UINT id, QMenu* menu, bool split);
  bool RemoveButton(UINT id);
  QAction* InsertButton(int index, UINT id, int image = -1);
  void HideButton(UINT id, bool hide);
  bool IsButtonHidden(UINT id) const;

  // Customise mode: every button shows; a click shows or hides it instead of running it.
  void SetCustomizeMode(bool on);
  bool IsCustomizing() const { return customizing_; }

  // The hidden buttons as text ("2015,2042"), for layout persistence.
  std::string SaveState() const;
  void LoadState(const std::string& state);

  // Runs the update handlers of the buttons now (the idle step does it too).
  void UpdateButtons();

 protected:
  // Called after the buttons were set from the resource (first load and reset). The base
  // sets each button's text, tooltip and status prompt from the command's string
  // ("prompt\nlabel").
  virtual void OnReset();

 private:
  QAction* MakeButton(UINT id, int image);
  UINT id_;
  UINT resource_ = 0;
  QPointer<QWidget> target_;
  std::vector<UINT> hidden_;
  bool customizing_ = false;
};

}  // namespace ui
