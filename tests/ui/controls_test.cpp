// The Windows semantics the window classes rely on, control by control.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>

#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/date_time.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/controls/static.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/controls/tool_tip.h"
#include "ui/window.h"

namespace {

// A parent window that records every notification and scroll message it gets.
class Host : public ui::Wnd {
 public:
  // The map is a function-local static, so it is built once and shared by each Host. Both scroll
  // messages lead to one handler, because the tests compare only the code and position, not the
  // direction.
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<Host>(ui::Wnd::BaseMap())
                                .Message(ui::WM_VSCROLL, &Host::OnScroll)
                                .Message(ui::WM_HSCROLL, &Host::OnScroll);
    return map;
  }
  // Logs before it answers, so a refused notification still appears in the log. Setting the result
  // to 1 is the refusal: it keeps a spin from stepping and a tab control from changing page, as
  // long as the matching flag is set.
  bool OnControlNotify(UINT id, int code, ui::NotifyHeader* h, LRESULT* result) override {
    log.emplace_back(id, code);
    if (code == ui::UDN_DELTAPOS && refuseSpin) *result = 1;
    if (code == ui::TCN_SELCHANGING && refuseTab) *result = 1;
    // The header may be cast to NMTTDISPINFO only under this code, since other notifications
    // arrive with other structures behind the same pointer. Tool 9 gets the text "第 9 格".
    if (code == ui::TTN_GETDISPINFO)
      static_cast<ui::NMTTDISPINFO*>(h)->text =
          "第 " + std::to_string(static_cast<ui::NMTTDISPINFO*>(h)->toolId) + " 格";
    return true;
  }
  LRESULT OnScroll(WPARAM w, LPARAM) {
    // The low word is the scroll code and the high word the position, so a spin moved to 300 is
    // recorded as {SB_THUMBPOSITION, 300}. A high word has 16 bits, which bounds the positions
    // that can be recorded.
    scrolls.emplace_back(LOWORD(DWORD(w)), HIWORD(DWORD(w)));
    return 0;
  }
  // Gives the control the id that its log entries will carry and returns it with its own type. It
  // does not set a parent: the caller passes &host to the constructor, and Qt then deletes the
  // control with the host.
  template <class T>
  T* Add(T* control, UINT id) {
    ui::SetControlId(control, id);
    return control;
  }
  std::vector<std::pair<UINT, int>> log;
  std::vector<std::pair<int, int>> scrolls;
  bool refuseSpin = false, refuseTab = false;
};

TEST(Controls, ThreeStateCheckBoxCyclesAndReportsClicks) {
  Host host;
  auto* box = host.Add(new ui::CheckBox("子資料夾", true, &host), 3842);
  // State 2 is the indeterminate one. Setting it by code leaves the log empty, while the click
  // moves it on to 1 and sends exactly one BN_CLICKED.
  box->SetCheck(2);
  EXPECT_EQ(box->GetCheck(), 2);
  EXPECT_TRUE(host.log.empty());
  box->Click();
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_EQ(host.log, (std::vector<std::pair<UINT, int>>{{3842, ui::BN_CLICKED}}));
}

TEST(Controls, EditLimitsTypingNotCodeAndAcceptsOnlyDigitsWithNumberStyle) {
  Host host;
  auto* edit = host.Add(new ui::Edit(ui::ES_NUMBER, &host), 3268);
  edit->LimitText(3);
  // The number style drops the "a" and the limit of 3 stops "4" and "5", which leaves "123". The
  // keys go to the inner line edit because that is the widget that takes typing.
  QTest::keyClicks(edit->lineEdit(), "12a345");
  EXPECT_EQ(edit->GetWindowText(), "123");
  // Five characters pass although the limit is still 3: the limit binds typing, not text set by
  // code.
  edit->SetWindowText("98765");
  EXPECT_EQ(edit->GetWindowText(), "98765");
  edit->LimitText(0);
  // The end of a selection is exclusive, so 1 to 3 covers the "87" of "98765", and replacing it
  // with "0" gives "9065".
  edit->SetSel(1, 3);
  edit->ReplaceSel("0");
  EXPECT_EQ(edit->GetWindowText(), "9065");
  // Three accepted keys, one SetWindowText and one ReplaceSel change the text five times. The
  // check asks for at least 4 and so does not pin the exact number.
  const auto changes =
      std::count(host.log.begin(), host.log.end(), std::pair<UINT, int>{3268, ui::EN_CHANGE});
  EXPECT_GE(changes, 4);  // typing and code both notify

  ui::Edit multi(ui::ES_MULTILINE);
  multi.SetWindowText("一\n二\n三");
  EXPECT_EQ(multi.GetLineCount(), 3);
  // The characters are 一, line break, 二, so 2 to 3 selects 二. Counted in UTF-8 bytes, 二 would
  // start at 4.
  multi.SetSel(2, 3);
  int a = 0, b = 0;
  multi.GetSel(a, b);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(2, 3));  // characters, not bytes
}

TEST(Controls, ComboSelectionChangesByCodeAreSilentAndHistoryKeepsItsSize) {
  Host host;
  auto* combo = host.Add(new ui::ComboBox(ui::ComboBox::Kind::DropDown, false, &host), 3438);
  for (const char* s : {"yyyy/MM/dd", "M/d/yyyy", "MM/dd/yyyy"}) combo->AddString(s);
  // SetCurSel returns the new index here, and CB_ERR for an index past the three items.
  EXPECT_EQ(combo->SetCurSel(1), 1);
  EXPECT_EQ(combo->SetCurSel(7), ui::CB_ERR);
  // The exact search ignores case, and -1 starts it at the top of the list.
  EXPECT_EQ(combo->FindStringExact(-1, "mm/DD/YYYY"), 2);
  // The prefix search begins after the given item, so starting from 0 it finds "M/d/yyyy" at 1.
  EXPECT_EQ(combo->FindString(0, "M"), 1);
  EXPECT_TRUE(host.log.empty());
  // A typed key sends EDITUPDATE first and EDITCHANGE second; the comparison also fixes that
  // order.
  QTest::keyClicks(combo->lineEdit(), "x");
  EXPECT_EQ(host.log, (std::vector<std::pair<UINT, int>>{{3438, ui::CBN_EDITUPDATE},
                                                         {3438, ui::CBN_EDITCHANGE}}));

  ui::ComboBox history(ui::ComboBox::Kind::DropDown);
  // With a size of 3 the list runs /c /b /a, then /B /c /a as "/B" matches "/b" without regard to
  // case, then /d /B /c as "/a" drops off the end.
  for (const char* s : {"/a", "/b", "/c", "/B", "/d"}) history.AddToHistory(s, 3);
  ASSERT_EQ(history.GetCount(), 3);
  EXPECT_EQ(history.GetLBText(0), "/d");
  EXPECT_EQ(history.GetLBText(1), "/B");  // "/b" moved up under its new spelling
  EXPECT_EQ(history.GetLBText(2), "/c");
}

TEST(Controls, ListBoxSelectionsSingleAndMultiple) {
  Host host;
  auto* single = host.Add(new ui::ListBox(ui::ListBox::Selection::Single, true, &host), 10);
  for (const char* s : {"c", "a", "b"}) single->AddString(s);
  EXPECT_EQ(single->GetText(0), "a");  // sorted
  EXPECT_EQ(single->GetCurSel(), ui::LB_ERR);
  single->SetCurSel(2);
  EXPECT_EQ(single->GetCurSel(), 2);
  EXPECT_EQ(single->SetSel(0, true), ui::LB_ERR);  // single selection has no SetSel
  auto* multi = host.Add(new ui::ListBox(ui::ListBox::Selection::Extended, false, &host), 11);
  for (const char* s : {"a", "b", "c", "d"}) multi->AddString(s);
  // Index -1 addresses all the items at once; taking 1 out again leaves 0, 2 and 3.
  multi->SetSel(-1, true);
  multi->SetSel(1, false);
  EXPECT_EQ(multi->GetSelItems(), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(multi->GetSelCount(), 3);
  EXPECT_TRUE(host.log.empty());
  // This value has the highest of 32 bits set, so a round trip that extended the sign into a wider
  // type would fail the comparison.
  multi->SetItemData(3, 0xDEADBEEF);
  EXPECT_EQ(multi->GetItemData(3), 0xDEADBEEFu);
  EXPECT_EQ(multi->DeleteString(9), ui::LB_ERR);
}

TEST(Controls, SpinStepsCanBeRefusedAndWrapWhenAsked) {
  Host host;
  auto* edit = host.Add(new ui::Edit(0, &host), 3268);
  auto* spin = host.Add(new ui::SpinButton(&host), 3269);
  spin->SetBuddy(edit);
  spin->SetBuddyInt(true);
  spin->SetRange(10, 300);
  // With the buddy integer switched on, the new position is also written into the edit as text.
  spin->SetPos(299);
  EXPECT_EQ(edit->GetWindowText(), "299");
  spin->Step(+1);
  spin->Step(+1);  // clamped at the top
  EXPECT_EQ(spin->GetPos(), 300);
  EXPECT_EQ(host.scrolls.back(), std::make_pair(int(ui::SB_THUMBPOSITION), 300));
  // The host now answers UDN_DELTAPOS with 1, so the step down is dropped and the position stays
  // at 300.
  host.refuseSpin = true;
  spin->Step(-1);
  EXPECT_EQ(spin->GetPos(), 300);
  host.refuseSpin = false;
  // With wrapping on, one step beyond 300 lands on the lower bound 10 instead of being clamped.
  spin->SetWrap(true);
  spin->Step(+1);
  EXPECT_EQ(spin->GetPos(), 10);
  edit->SetWindowText("150");  // the buddy's number counts
  EXPECT_EQ(spin->GetPos(), 150);
}

TEST(Controls, TabChangesByTheUserCanBeRefused) {
  Host host;
  auto* tab = host.Add(new ui::TabCtrl(&host), 3596);
  tab->InsertItem(0, "資料夾");
  tab->InsertItem(1, "進階選項");
  EXPECT_EQ(tab->GetCurSel(), 0);
  // Unlike the combo box, the tab control returns the previous index, here 0, which the first
  // inserted tab had taken by itself.
  EXPECT_EQ(tab->SetCurSel(1), 0);
  EXPECT_TRUE(host.log.empty());
  host.refuseTab = true;
  // By now the tab bar may already show the new tab, so a refusal has to leave both the control's
  // index and the bar's index at 1.
  tab->tabBar()->setCurrentIndex(0);  // as a click does
  EXPECT_EQ(tab->GetCurSel(), 1);
  EXPECT_EQ(tab->tabBar()->currentIndex(), 1);
  host.refuseTab = false;
  tab->tabBar()->setCurrentIndex(0);
  EXPECT_EQ(tab->GetCurSel(), 0);
  EXPECT_EQ(host.log.back(), std::make_pair(UINT(3596), ui::TCN_SELCHANGE));
}

TEST(Controls, SliderSendsScrollMessagesOnlyForTheUser) {
  Host host;
  auto* slider = host.Add(new ui::SliderCtrl(Qt::Horizontal, &host), 20);
  slider->SetRange(0, 10);
  slider->SetPos(5);
  EXPECT_TRUE(host.scrolls.empty());
  // triggerAction stands for a key press: it moves 5 to 6, and the message carries the position
  // after the move.
  slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  ASSERT_GE(host.scrolls.size(), 1u);
  EXPECT_EQ(host.scrolls.front(), std::make_pair(int(ui::SB_LINEDOWN), 6));

  ui::ProgressCtrl progress;
  progress.SetRange32(0, 100);
  progress.SetStep(30);
  for (int i = 0; i < 4; ++i) progress.StepIt();
  EXPECT_EQ(progress.GetPos(), 20);  // 90 + 30 wraps round to 20
}

TEST(Controls, DateTimeWithNoneAndFormats) {
  ui::DateTimeCtrl picker(ui::DTS_SHOWNONE);
  // SYSTEMTIME puts the day of the week before the day, so the fields read 2004, February, Sunday,
  // 29. The leap day is valid in 2004, whereas 30 February below is rejected.
  SYSTEMTIME t{2004, 2, 0, 29, 8, 5, 0, 0};
  EXPECT_TRUE(picker.SetTime(&t));
  SYSTEMTIME got;
  ASSERT_EQ(picker.GetTime(got), ui::GDT_VALID);
  EXPECT_EQ(got.wDay, 29);
  EXPECT_EQ(got.wDayOfWeek, 0);  // a Sunday
  EXPECT_TRUE(picker.SetTime(nullptr));
  EXPECT_EQ(picker.GetTime(got), ui::GDT_NONE);
  SYSTEMTIME bad{2023, 2, 0, 30, 0, 0, 0, 0};
  EXPECT_FALSE(picker.SetTime(&bad));
  ui::DateTimeCtrl plain;
  EXPECT_FALSE(plain.SetTime(nullptr));  // no "none" without the style
  // The Windows marker "tt" becomes Qt's "AP"; a quoted literal passes through unchanged.
  EXPECT_EQ(ui::ToQtDateTimeFormat("h:mm:ss tt"), "h:mm:ss AP");
  EXPECT_EQ(ui::ToQtDateTimeFormat("yyyy/MM/dd 'at' HH"), "yyyy/MM/dd 'at' HH");
}

TEST(Controls, RichTextSubsetBecomesFormattedText) {
  struct Case {
    const char* rtf;
    const char* html;
  };
  const Case cases[] = {
      {"{\\rtf1 plain }", "plain "},
      {"{\\rtf1 \\b 寬度\\b0 : 640 }", "<b>寬度</b>: 640 "},
      {"{\\rtf1 a\\par b\\tab c}", "a<br>b&#9;c"},
      {"{\\rtf1 \\{x\\} \\\\ <&>}", "{x} \\ &lt;&amp;&gt;"},
      {"{\\rtf1 \\i it\\i0 \\'e9\\u8364?}", "<i>it</i>\xC3\xA9\xE2\x82\xAC"},
      {"{\\rtf1 {\\*\\ignored skipped}kept}", "kept"},
      {"{\\rtf1 \\'zz\\u}", "zz"},  // malformed escapes do not throw
      {"not rich <b>", "not rich &lt;b&gt;"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::RtfToHtml(c.rtf), c.html) << c.rtf;
  ui::RichEditCtrl edit;
  edit.SetWindowText("{\\rtf1 \\b 粗\\b0 細}");
  EXPECT_EQ(edit.GetWindowText(), "粗細");
}

TEST(Controls, ToolTipsGiveFixedOrCallbackTextPerTool) {
  Host host;
  host.resize(200, 100);
  auto* grid = host.Add(new QWidget(&host), 30);
  grid->setGeometry(0, 0, 200, 100);
  ui::ToolTipCtrl tips;
  // A tool without a rectangle covers the whole widget. The point (10, 10) lies in this tool and
  // in tool 7, and the tool with the rectangle answers.
  tips.AddTool(grid, "整個格子");
  tips.AddToolCallback(
      grid, [](UINT id) { return "工具 " + std::to_string(id); }, QRect(0, 0, 50, 50), 7);
  tips.AddToolCallback(grid, nullptr, QRect(100, 0, 50, 50), 9);  // asks the parent window
  EXPECT_EQ(tips.TextAt(grid, {10, 10}), "工具 7");
  EXPECT_EQ(tips.TextAt(grid, {120, 10}), "第 9 格");
  EXPECT_EQ(tips.TextAt(grid, {60, 80}), "整個格子");
  tips.Activate(false);
  EXPECT_EQ(tips.TextAt(grid, {10, 10}), "");
  tips.Activate(true);
  // Deleting by widget and id removes tool 7 alone, so the same point falls back to the text for
  // the whole widget.
  tips.DelTool(grid, 7);
  EXPECT_EQ(tips.TextAt(grid, {10, 10}), "整個格子");
}

TEST(Controls, StaticTextKeepsItsWholeTextBehindAnEllipsis) {
  Host host;
  auto* label = host.Add(new ui::Static({}, &host), 3203);
  label->SetEllipsis(ui::Static::Ellipsis::Path);
  // 120 pixels are too few for the path, so the shown text and the stored text differ from here
  // on.
  label->setFixedWidth(120);
  const std::string path = "/home/user/Pictures/2004/vacation/very-long-folder-name/photo.jpg";
  label->SetWindowText(path);
  EXPECT_EQ(label->GetWindowText(), path);
  EXPECT_TRUE(label->text().endsWith("/photo.jpg"));
  EXPECT_TRUE(label->text().contains("..."));

  // The same text again leaves the label as it is; a larger font, a wider label or a text
  // that was replaced meanwhile shows it afresh.
  const QString shown = label->text();
  label->SetWindowText(path);
  EXPECT_EQ(label->text(), shown);
  QFont large = label->font();
  // pixelSize() is -1 for a font whose size was set in points, hence the fixed 26 as the fallback.
  large.setPixelSize(large.pixelSize() > 0 ? large.pixelSize() * 2 : 26);
  label->setFont(large);
  // The width is still 120 pixels, so larger letters leave room for fewer characters.
  EXPECT_LT(label->text().size(), shown.size()) << label->text().toStdString();
  EXPECT_TRUE(label->text().endsWith("photo.jpg") || label->text().endsWith("..."));
  // setText is QLabel's own setter. Comparing the new path with the stored one alone would find
  // them equal and leave this text on screen.
  label->setText("set behind its back");
  label->SetWindowText(path);
  EXPECT_TRUE(label->text().contains("...")) << label->text().toStdString();
}

}  // namespace
