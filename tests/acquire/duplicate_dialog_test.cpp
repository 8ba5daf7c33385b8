// The duplicate-name question through its real dialog, offscreen: each answer is what the
// run keeps, replacing asks to be sure first (a No keeps the dialog open), and Cancel cancels.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>
#include <deque>
#include <functional>

#include "acquire/wizard/acquire_duplicate_dlg.h"
#include "ui/message_box.h"
#include "ui/messages.h"

namespace {

using acquire::CAcquireDuplicateNameDlg;

void Click(CAcquireDuplicateNameDlg& dialog, UINT id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_TRUE(button) << id;
  button->click();
}

TEST(DuplicateNameDialog, TheAnswerChosenIsTheRunsAndReplacingIsConfirmed) {
  struct Case {
    UINT radio;                // 0: the default left alone
    UINT button;               // IDOK or IDCANCEL
    std::deque<int> confirms;  // the answers to "are you sure"
    int choice;
    int questions;
  } cases[] = {
      {0, ui::IDOK, {}, acquire::kUniqueName, 0},
      {CAcquireDuplicateNameDlg::kSkipId, ui::IDOK, {}, acquire::kSkipReceived, 0},
      {CAcquireDuplicateNameDlg::kReplaceId, ui::IDOK, {ui::IDYES}, acquire::kReplaceExisting, 1},
      {CAcquireDuplicateNameDlg::kReplaceId,
       ui::IDOK,
       {ui::IDNO, ui::IDYES},
       acquire::kReplaceExisting,
       2},
      {CAcquireDuplicateNameDlg::kSkipId, ui::IDCANCEL, {}, acquire::kAskDuplicate, 0},
  };
  for (Case& c : cases) {
    int questions = 0;
    const ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest&) {
      ++questions;
      const int answer = c.confirms.empty() ? ui::IDNO : c.confirms.front();
      if (!c.confirms.empty()) c.confirms.pop_front();
      return answer;
    });
    bool answered = false;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      CAcquireDuplicateNameDlg* dialog = CAcquireDuplicateNameDlg::Showing();
      if (!dialog || !dialog->isVisible()) return;
      if (!answered && c.radio) Click(*dialog, c.radio);
      answered = true;
      Click(*dialog, c.button);  // again after a No, which left it open
    });
    driver.start();
    const int choice = acquire::AskDuplicateName(nullptr);
    driver.stop();
    ui::SetMessageBoxHook(previous);
    EXPECT_EQ(choice, c.choice) << c.radio << "/" << c.button;
    EXPECT_EQ(questions, c.questions) << c.radio << "/" << c.button;
  }
}

}  // namespace
