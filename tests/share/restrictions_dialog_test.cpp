// The block list dialog headless, as a user adds and removes addresses: sorted entries, one
// each, a malformed address refused with a message and never saved, Remove's next selection,
// and what OK hands back (Cancel hands back nothing).
#include "share/dialogs/restrictions_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/controls/list_box.h"
#include "ui/message_box.h"

namespace share_test {
namespace {

using Dlg = share::COptionsPhotoServerRestrictionsDlg;
using Strings = std::vector<std::string>;

class RestrictionsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& request) {
      boxes.push_back(request.text);
      return ui::IDOK;
    });
  }
  void TearDown() override { ui::SetMessageBoxHook(previous_); }

  static Strings Shown(const Dlg& dlg) {
    Strings shown;
    const auto* list = dlg.GetDlgItem<ui::ListBox>(Dlg::kListId);
    for (int i = 0; list && i < list->GetCount(); ++i) shown.push_back(list->GetText(i));
    return shown;
  }
  void Add(Dlg& dlg, const std::string& address) {
    dlg.SetDlgItemText(Dlg::kAddressEdit, address);
    dlg.OnAdd();
  }

  Strings boxes;

 private:
  ui::MessageBoxHook previous_;
};

TEST_F(RestrictionsDialog, AddsSortedValidAddressesOnce) {
  Dlg dlg(nullptr);
  dlg.deniedAddresses = {"192.168.0.7", "10.0.0.1"};
  ASSERT_TRUE(dlg.Create());
  EXPECT_EQ(Shown(dlg), (Strings{"10.0.0.1", "192.168.0.7"}));

  Add(dlg, "127.0.0.2");
  Add(dlg, "127.0.0.2");
  EXPECT_TRUE(boxes.empty());
  for (const char* bad : {"1.2.3", "1.2.3.4.5", "300.1.1.1", "1.2.3.4; rm -rf /", ""})
    Add(dlg, bad);
  EXPECT_EQ(boxes.size(), 5u);
  EXPECT_EQ(Shown(dlg), (Strings{"10.0.0.1", "127.0.0.2", "192.168.0.7"}));
  // The added entry is the one selected.
  EXPECT_EQ(dlg.GetDlgItem<ui::ListBox>(Dlg::kListId)->GetCurSel(), 1);

  dlg.OnOK();
  EXPECT_EQ(dlg.GetResult(), ui::IDOK);
  EXPECT_TRUE(dlg.changed);
  EXPECT_EQ(dlg.deniedAddresses, (Strings{"10.0.0.1", "127.0.0.2", "192.168.0.7"}));
}

TEST_F(RestrictionsDialog, RemoveSelectsTheNextAndMarksTheListChanged) {
  Dlg dlg(nullptr);
  dlg.deniedAddresses = {"3.3.3.3", "1.1.1.1", "not an address", "2.2.2.2"};
  ASSERT_TRUE(dlg.Create());
  auto* list = dlg.GetDlgItem<ui::ListBox>(Dlg::kListId);
  ASSERT_NE(list, nullptr);
  // A malformed stored line is shown, so that it can be removed.
  EXPECT_EQ(Shown(dlg), (Strings{"1.1.1.1", "2.2.2.2", "3.3.3.3", "not an address"}));

  list->SetCurSel(3);
  dlg.OnRemove();
  EXPECT_EQ(list->GetCurSel(), 2);  // past the end: the last entry
  list->SetCurSel(0);
  dlg.OnRemove();
  EXPECT_EQ(list->GetCurSel(), 0);
  EXPECT_EQ(Shown(dlg), (Strings{"2.2.2.2", "3.3.3.3"}));
  dlg.OnOK();
  EXPECT_TRUE(dlg.changed);
  EXPECT_EQ(dlg.deniedAddresses, (Strings{"2.2.2.2", "3.3.3.3"}));

  // Remove without a selection removes nothing but still asks for a restart.
  Dlg none(nullptr);
  none.deniedAddresses = {"1.1.1.1"};
  ASSERT_TRUE(none.Create());
  none.GetDlgItem<ui::ListBox>(Dlg::kListId)->SetCurSel(-1);
  none.OnRemove();
  none.OnOK();
  EXPECT_TRUE(none.changed);
  EXPECT_EQ(none.deniedAddresses, Strings{"1.1.1.1"});
}

TEST_F(RestrictionsDialog, CancelHandsBackNothing) {
  Dlg dlg(nullptr);
  dlg.deniedAddresses = {"1.1.1.1"};
  ASSERT_TRUE(dlg.Create());
  Add(dlg, "2.2.2.2");
  dlg.OnCancel();
  EXPECT_EQ(dlg.GetResult(), ui::IDCANCEL);
  EXPECT_FALSE(dlg.changed);
  EXPECT_EQ(dlg.deniedAddresses, Strings{"1.1.1.1"});
}

}  // namespace
}  // namespace share_test
