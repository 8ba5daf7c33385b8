// The set-password dialog headless: what it shows, what OK refuses with which message (the
// dialog stays open), the 15-character limit, and that Cancel keeps the password it was given.
#include "share/dialogs/set_password_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <string>
#include <vector>

#include "share/dialogs/server_option_rules.h"
#include "share/dialogs/share_list_dialogs.h"
#include "ui/message_box.h"

namespace share_test {
namespace {

using Dlg = share::COptionsPhotoServerWebserverSetpassDlg;

class SetPasswordDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& request) {
      boxes.push_back(request.text);
      return ui::IDOK;
    });
  }
  void TearDown() override { ui::SetMessageBoxHook(previous_); }

  std::vector<std::string> boxes;

 private:
  ui::MessageBoxHook previous_;
};

TEST_F(SetPasswordDialog, OkAcceptsOnlyTwoEqualAlphanumericTexts) {
  struct Case {
    const char* typed;
    const char* confirmation;
    const char* message;  // nullptr: accepted
    const char* password;
  };
  const Case cases[] = {
      {"Secret1", "secret1", share::kPasswordsMismatchMessage, "old1"},
      {"my pass", "my pass", share::kPasswordCharsMessage, "old1"},
      {"Secret1", "Secret1", nullptr, "Secret1"},
      {"", "", nullptr, ""},
  };
  for (const Case& c : cases) {
    boxes.clear();
    Dlg dlg(nullptr);
    dlg.password = "old1";
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::kPasswordEdit), "old1");
    EXPECT_EQ(dlg.GetDlgItemText(Dlg::kConfirmEdit), "old1");
    dlg.SetDlgItemText(Dlg::kPasswordEdit, c.typed);
    dlg.SetDlgItemText(Dlg::kConfirmEdit, c.confirmation);
    dlg.OnOK();
    EXPECT_EQ(dlg.password, c.password) << c.typed;
    if (c.message == nullptr) {
      EXPECT_EQ(dlg.GetResult(), ui::IDOK) << c.typed;
      EXPECT_TRUE(boxes.empty()) << c.typed;
    } else {
      EXPECT_NE(dlg.GetResult(), ui::IDOK) << c.typed;
      EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.typed;
    }
    // The password never appears in a message.
    for (const std::string& box : boxes) EXPECT_EQ(box.find(c.typed), std::string::npos);
  }
}

TEST_F(SetPasswordDialog, NoPasswordLongerThanFifteenCharacters) {
  Dlg dlg(nullptr);
  ASSERT_TRUE(dlg.Create());
  dlg.SetDlgItemText(Dlg::kPasswordEdit, "0123456789abcdef");
  dlg.SetDlgItemText(Dlg::kConfirmEdit, "0123456789abcdef");
  dlg.OnOK();
  // The field keeps the first 15 characters, or OK refuses the text: never 16.
  EXPECT_LE(dlg.password.size(), std::size_t(share::kSetPasswordMaxChars));
}

TEST_F(SetPasswordDialog, CancelKeepsTheGivenPassword) {
  Dlg dlg(nullptr);
  dlg.password = "keep1";
  ASSERT_TRUE(dlg.Create());
  dlg.SetDlgItemText(Dlg::kPasswordEdit, "other2");
  dlg.SetDlgItemText(Dlg::kConfirmEdit, "other2");
  dlg.OnCancel();
  EXPECT_EQ(dlg.GetResult(), ui::IDCANCEL);
  EXPECT_EQ(dlg.password, "keep1");
}

// The share wizard's form sets its share's password through the dialog: a mismatch keeps the
// dialog open, Cancel keeps the form's password, OK hands the new one to the form.
TEST_F(SetPasswordDialog, TheShareFormSetsItsPasswordThroughTheDialog) {
  share::CPhotoServerSharesPropOnlyDlg form(nullptr, nullptr, "holiday");
  ASSERT_TRUE(form.Create());
  auto* button = dynamic_cast<QAbstractButton*>(
      form.GetDlgItem(share::CPhotoServerSharesPropOnlyDlg::kSetPasswordButton));
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isEnabled());

  struct Step {
    const char* typed;
    const char* confirmation;
    bool ok;  // false: Cancel
  };
  // Each click of the button runs these steps on the dialog it opens, then the form's
  // password must be `after`.
  struct Click {
    std::vector<Step> steps;
    const char* after;
  };
  const Click clicks[] = {
      {{{"Sea2026", "sea2026", true}, {"Sea2026", "Sea2026", false}}, ""},
      {{{"Sea2026", "Sea2026", true}}, "Sea2026"},
      {{{"", "", false}}, "Sea2026"},
  };
  for (const Click& click : clicks) {
    std::size_t step = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
      auto* dlg = dynamic_cast<Dlg*>(QApplication::activeModalWidget());
      if (!dlg || step >= click.steps.size()) return;
      const Step& s = click.steps[step++];
      dlg->SetDlgItemText(Dlg::kPasswordEdit, s.typed);
      dlg->SetDlgItemText(Dlg::kConfirmEdit, s.confirmation);
      s.ok ? dlg->OnOK() : dlg->OnCancel();
    });
    driver.start(10);
    button->click();
    driver.stop();
    EXPECT_EQ(step, click.steps.size());
    EXPECT_EQ(form.password, click.after);
  }
  EXPECT_EQ(boxes, std::vector<std::string>{share::kPasswordsMismatchMessage});
}

}  // namespace
}  // namespace share_test
