/*
 * Checks how a help request finds its target, first through HtmlHelp and then through F1 in
 * dialogs. A topic goes to an installed handler, or else to a page on disk, with a message box
 * when that page is missing. For F1 the dialogs send WM_HELP with the id of the focused control,
 * and HelpDlg records that id.
 */
#include "ui/help.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <cstdlib>

#include "test_env.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace {

TEST(Help, TopicsGoToTheHandlerAndMissingPagesSaySo) {
  setenv("PICORA_HELP_DIR", "/nonexistent/help", 1);
  // The book name without its extension is the folder and the topic number the page.
  EXPECT_EQ(ui::HelpPagePath("Picora7.chm", 100000), "/nonexistent/help/Picora7/100000.html");
  std::vector<std::string> boxes;
  // The hook answers in place of a real box, which would wait for a user.
  auto previousBox = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return ui::IDOK;
  });
  EXPECT_FALSE(ui::HtmlHelp(nullptr, "Picora7.chm", ui::HH_HELP_CONTEXT, 4500));
  EXPECT_EQ(boxes, std::vector<std::string>{"尚未安裝說明檔案。"});
  std::vector<std::pair<std::string, std::uintptr_t>> topics;
  auto previous =
      ui::SetHelpHandler([&](QWidget*, const std::string& file, UINT command, std::uintptr_t data) {
        // The data is a topic number just for HH_HELP_CONTEXT, so other commands are recorded as
        // 0.
        topics.emplace_back(file, command == ui::HH_HELP_CONTEXT ? data : 0);
        return true;
      });
  EXPECT_TRUE(ui::HtmlHelp(nullptr, "Picora7.chm", ui::HH_HELP_CONTEXT, 4500));
  EXPECT_EQ(topics, (std::vector<std::pair<std::string, std::uintptr_t>>{{"Picora7.chm", 4500}}));
  // Both callbacks capture local vectors by reference and must be taken out before those go.
  ui::SetHelpHandler(previous);
  ui::SetMessageBoxHook(previousBox);
  unsetenv("PICORA_HELP_DIR");
}

// F1 in a dialog sends WM_HELP naming the focused control.
class HelpDlg : public ui::Dialog {
 public:
  HelpDlg() : ui::Dialog(ui::tpl::Template(903).Row(ui::tpl::Edit(3268), ui::tpl::Edit(3269))) {}
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<HelpDlg>(ui::Dialog::BaseMap())
                                .Message(ui::WM_HELP, &HelpDlg::OnHelpInfo);
    return map;
  }
  LRESULT OnHelpInfo(WPARAM, LPARAM info) {
    asked = reinterpret_cast<ui::HELPINFO*>(info)->ctrlId;
    return 1;
  }
  UINT asked = 0;
};

TEST(Help, F1InADialogNamesTheFocusedControl) {
  HelpDlg dlg;
  dlg.Create();
  dlg.GetDlgItem(3269)->setFocus();
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // The key goes to the dialog itself, so the id 3269 can come just from the focus.
  QCoreApplication::sendEvent(&dlg, &f1);
  EXPECT_EQ(dlg.asked, 3269u);
}

// A dialog hosted inside another (a tab page) with no help of its own leaves F1 to the dialog
// around it, which names the control inside the tab.
TEST(Help, F1InAHostedDialogWithoutHelpGoesToTheDialogAroundIt) {
  HelpDlg outer;
  outer.Create();
  ui::Dialog inner(ui::tpl::Template(904).Child().Row(ui::tpl::Edit(4321)), &outer);
  inner.Create(&outer);
  inner.show();
  QWidget* edit = inner.GetDlgItem(4321);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QCoreApplication::sendEvent(edit, &f1);
  EXPECT_EQ(outer.asked, 4321u);
}

}  // namespace
