// The rename dialog and menu updates.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <map>

#include "foundation/util/message_box.h"
#include "foundation/util/ui_helpers.h"
#include "platform/registry.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/window.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::WriteFile;

// Goes through the button's own click(), which does nothing while the button is disabled, so a
// test cannot press OK when a user could not. An id without a button is ignored.
void Click(ui::Dialog* d, int id) {
  if (auto* button = qobject_cast<QAbstractButton*>(d->GetDlgItem(UINT(id)))) button->click();
}

// Runs `step` on the rename dialog once it is shown.
void OnRenameDialog(std::function<void(ui::Dialog*)> step) {
  // RunRenameDialog blocks until the dialog closes, so the step has to be queued before that call
  // and then runs from the dialog's event loop. The lambda holds its own copy of step because this
  // function returns before the timer fires.
  QTimer::singleShot(0, [step] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = dynamic_cast<ui::Dialog*>(w); d && d->isVisible()) step(d);
  });
}

TEST(RenameDialogTest, UnchangedNameKeepsOkOffAndAColonIsRefused) {
  std::vector<std::string> shown;
  // The hook answers in place of a real message box, which would otherwise wait for a user in the
  // middle of the step.
  auto previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
    shown.push_back(r.text);
    return 1;
  });
  std::string name = "beach.jpg";
  // Each flag starts at the opposite of what is expected below, so a step that did not run fails
  // the test.
  bool okAtStart = true, okAfterSame = true, stayedOpen = false;
  OnRenameDialog([&](ui::Dialog* d) {
    EXPECT_EQ(d->windowTitle(), "檔案更名");
    okAtStart = d->GetDlgItem(ui::IDOK)->isEnabled();
    d->SetDlgItemText(kRenameEditId, "beach.jpg");
    okAfterSame = d->GetDlgItem(ui::IDOK)->isEnabled();
    // A colon does not turn OK off. The name is refused on the click, with a message, and the
    // dialog stays open for another try.
    d->SetDlgItemText(kRenameEditId, "a:b.jpg");
    EXPECT_TRUE(d->GetDlgItem(ui::IDOK)->isEnabled());
    Click(d, ui::IDOK);
    stayedOpen = d->isVisible();
    d->SetDlgItemText(kRenameEditId, "海灘 2004.jpg");
    Click(d, ui::IDOK);
  });
  // The string is both input and output: it fills the edit field and receives the new name on OK.
  // On Cancel the call returns 0 and leaves it alone, as the second half checks.
  EXPECT_EQ(RunRenameDialog(nullptr, name), ui::IDOK);
  EXPECT_FALSE(okAtStart);
  EXPECT_FALSE(okAfterSame);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(shown.size(), 1u) << "the invalid-character message";
  EXPECT_EQ(name, "海灘 2004.jpg");

  std::string kept = "x.jpg";
  OnRenameDialog([](ui::Dialog* d) {
    d->SetDlgItemText(kRenameEditId, "y.jpg");
    Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(RunRenameDialog(nullptr, kept), 0);
  EXPECT_EQ(kept, "x.jpg");
  SetMessageBoxHook(previous);
}

// A target whose update handlers enable 100 and disable 101.
class MenuTarget : public ui::Wnd {
 public:
  // Built once, on the first call, and shared by all targets. Command 102 is left out on purpose
  // of the test below, which needs an item without a handler.
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<MenuTarget>(ui::Window::BaseMap())
                                .Command(100, &MenuTarget::OnCommand)
                                .Command(101, &MenuTarget::OnCommand)
                                .Update(100, &MenuTarget::OnUpdateOn)
                                .Update(101, &MenuTarget::OnUpdateOff);
    return map;
  }
  void OnCommand() {}
  void OnUpdateOn(ui::CmdUI& cmd) { cmd.Enable(true); }
  void OnUpdateOff(ui::CmdUI& cmd) { cmd.Enable(false); }
};

TEST(UpdateMenuCommandUITest, DisabledAndUnhandledCommandsLeaveTheMenu) {
  MenuTarget target;
  QMenu menu;
  ui::AppendMenuItem(&menu, 100, "開啟", &target);
  menu.addSeparator();
  ui::AppendMenuItem(&menu, 101, "刪除", &target);
  ui::AppendMenuItem(&menu, 102, "沒有處理", &target);
  QMenu* sub = menu.addMenu("更多");
  // The same disabled command as in the outer menu, where it is removed. Its survival here shows
  // that the update does not descend.
  ui::AppendMenuItem(sub, 101, "刪除", &target);
  UpdateMenuCommandUI(&menu, &target);
  EXPECT_NE(ui::FindMenuItem(&menu, 100), nullptr);
  // An assertion that stops the test, since the next check indexes the action list.
  ASSERT_EQ(menu.actions().size(), 3) << "open, the separator and the sub-menu stay";
  EXPECT_TRUE(menu.actions()[1]->isSeparator());
  EXPECT_EQ(sub->actions().size(), 1) << "sub-menus are not touched";
}

}  // namespace
}  // namespace foundation
