#pragma once
// CSearchGroupDlg: what the Search pane's groups (quick, categories and folders, advanced,
// and the bar of buttons) share: each is a child dialog of the pane that widens with it
// (some controls stretch, the buttons at the right edge move), has no gripper, ignores
// Escape, and talks to the pane's search window by posted messages.
#include <initializer_list>

#include "platform/wintypes.h"
#include "ui/dialog.h"
#include "ui/resizing_dialog.h"

class IBrowser;
namespace app {
class COptions;
}  // namespace app
namespace foundation {
class CChoiceWindowBtn;
}  // namespace foundation

class CSearchGroupDlg : public CResizingDialog {
 public:
  void OnCancel() override {}

 protected:
  // `searchWnd` receives the group's WM_SEARCH_ messages; `host` (may be null) gives the
  // window's options.
  CSearchGroupDlg(ui::DialogTemplate t, IBrowser* host, QWidget* searchWnd, QWidget* parent);

  // Widens with the pane: `stretched` controls take the width, `moved` keep their place at
  // the right edge; neither changes height.
  void LayOutGroup(std::initializer_list<UINT> stretched, std::initializer_list<UINT> moved);
  void PostToSearchWnd(UINT msg, WPARAM wParam);
  // The factory of a group's choice button (the options icon, 22 by 22 pixels) into `out`.
  static ui::ControlFactory ChoiceButton(foundation::CChoiceWindowBtn*& out);

  IBrowser* host_;
  QWidget* searchWnd_;
  app::COptions* options_;
};
