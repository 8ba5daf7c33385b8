// The hot-key control driven by key presses, as the user sets it.
#include "ui/controls/hot_key.h"

#include <gtest/gtest.h>

#include <QTest>

#include "ui/dialog.h"

namespace {

// Hosts the control and counts its change notices, so the test can tell key presses from changes
// made by code.
class HotKeyDlg : public ui::Dialog {
 public:
  HotKeyDlg()
      : ui::Dialog(ui::tpl::Template(9700).Row(ui::tpl::Custom(300, ui::kHotKeyClass)), nullptr) {}
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<HotKeyDlg>(ui::Dialog::BaseMap())
                                .Notify(300, ui::EN_CHANGE, &HotKeyDlg::OnChange);
    return map;
  }
  void OnChange() { ++changes; }
  int changes = 0;
};

TEST(HotKeyCtrl, KeysPressedBecomeTheCombinationWithTheRulesApplied) {
  HotKeyDlg dlg;
  dlg.Create();
  auto* hot = dlg.GetDlgItem<ui::HotKeyCtrl>(300);
  ASSERT_NE(hot, nullptr);  // templates name it by its class
  // A plain key or one with Shift alone is not accepted; Ctrl+Alt takes the place of its
  // modifiers. Shift+P thus becomes Ctrl+Alt+P, while Ctrl+Shift+F5 stays as pressed.
  hot->SetRules(ui::HKCOMB_NONE | ui::HKCOMB_S, ui::HOTKEYF_CONTROL | ui::HOTKEYF_ALT);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int wantKey;
    WORD wantMods;
  };
  const Case cases[] = {
      {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F5,
       ui::HOTKEYF_CONTROL | ui::HOTKEYF_SHIFT},
      {Qt::Key_P, Qt::NoModifier, Qt::Key_P, ui::HOTKEYF_CONTROL | ui::HOTKEYF_ALT},  // invalid
      {Qt::Key_P, Qt::ShiftModifier, Qt::Key_P, ui::HOTKEYF_CONTROL | ui::HOTKEYF_ALT},
      {Qt::Key_Tab, Qt::AltModifier, Qt::Key_Tab, ui::HOTKEYF_ALT},  // no focus move here
      {Qt::Key_Backspace, Qt::NoModifier, 0, 0},                     // clears
  };
  int changes = 0;
  for (const auto& c : cases) {
    QTest::keyClick(hot, c.key, c.mods);
    // Start values that no case expects, so a GetHotKey that left them untouched would fail, even
    // for the cleared case with 0 and 0.
    int key = -1;
    WORD mods = 0xFF;
    hot->GetHotKey(key, mods);
    EXPECT_EQ(key, c.wantKey) << c.key;
    EXPECT_EQ(mods, c.wantMods) << c.key;
    // One notice per key press, clearing included.
    EXPECT_EQ(dlg.changes, ++changes);
  }
  // Relies on Backspace being the last case, which leaves the control empty.
  EXPECT_EQ(hot->text().toStdString(), "無");
  // Set by code: shown, nothing sent.
  hot->SetHotKey(Qt::Key_S, ui::HOTKEYF_CONTROL | ui::HOTKEYF_SHIFT);
  EXPECT_EQ(hot->GetHotKeyName(), "Ctrl+Shift+S");
  EXPECT_EQ(hot->text().toStdString(), "Ctrl+Shift+S");
  // The count has not moved since the loop, so SetHotKey sent no notice.
  EXPECT_EQ(dlg.changes, changes);
}

}  // namespace
