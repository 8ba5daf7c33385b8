/*
 * Drives property sheets through their buttons and checks which page is active, how the buttons
 * look and in what order the pages were called. Each StepPage writes its activations, departures
 * and finishes to the shared g_log, and its public fields tell it to refuse, decline or jump. The
 * Wizard fixture runs four such pages in a sheet that is created without a modal loop, so a test
 * can press a button and look at the result at once. The tabbed sheet runs modally instead and is
 * driven by a timer.
 */
#include "ui/property_sheet.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <thread>

#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"
#include "ui_test_util.h"

namespace {

using namespace ui::tpl;

// Shared by all pages, so it is cleared before a sheet is built; otherwise entries of an earlier
// test would show up in the comparison.
std::vector<std::string> g_log;

// A wizard page that logs the protocol and can be told to refuse or jump.
class StepPage : public ui::PropertyPage {
 public:
  // The id serves as template id, page text and header title, so a page can be recognised in the
  // log and in the header: 237 gives "set:237" and "標題 237".
  StepPage(UINT id, DWORD buttons, bool hideHeader = false)
      : ui::PropertyPage(Template(id, "第 " + std::to_string(id) + " 頁").Row(Edit(10))),
        buttons_(buttons) {
    SetHeaderTitle("標題 " + std::to_string(id));
    SetHeaderSubTitle("副標題");
    SetHideHeader(hideHeader);
  }
  // Logs before it looks at `skip`, so a page that declines still leaves a "set:" entry. Returning
  // false makes the sheet go on to the next page in the same direction.
  bool OnSetActive() override {
    g_log.push_back("set:" + std::to_string(GetTemplate().id));
    if (skip) return false;
    GetSheet()->SetWizardButtons(buttons_);
    return ui::PropertyPage::OnSetActive();
  }
  // The base class is called first and in any case, so its data check runs even when refuseLeave
  // would refuse anyway. Either one is enough to keep the page.
  bool OnKillActive() override {
    g_log.push_back("kill:" + std::to_string(GetTemplate().id));
    return ui::PropertyPage::OnKillActive() && !refuseLeave;
  }
  // 0 moves to the neighbouring page, -1 stays, and another value is the template id of the page
  // to jump to, as 238 for the last one.
  LRESULT OnWizardNext() override { return next; }
  LRESULT OnWizardBack() override { return back; }
  bool OnWizardFinish() override {
    g_log.push_back("finish:" + std::to_string(GetTemplate().id));
    return true;
  }
  // Binds edit 10 to `value` with the range 0 to 9: "7" is stored, while "12" and "x" fail and
  // keep the page active.
  void DoDataExchange(ui::DataExchange& dx) override { dx.Int(10, value, 0, 9); }

  bool refuseLeave = false;
  bool skip = false;
  LRESULT next = 0, back = 0;
  int value = 1;

 private:
  DWORD buttons_;
};

// The sheet keeps pointers to pages it does not own. The pages are declared before it, so they are
// destroyed after it.
struct Wizard : testing::Test {
  Wizard()
      : first(236, ui::PSWIZB_NEXT, true),
        second(237, ui::PSWIZB_BACK | ui::PSWIZB_NEXT),
        third(239, ui::PSWIZB_BACK | ui::PSWIZB_NEXT),
        last(238, ui::PSWIZB_BACK | ui::PSWIZB_DISABLEDFINISH),
        sheet("新增檔案至資料庫精靈") {
    g_log.clear();
    // Answers at once, so a complaint about invalid data does not open a modal box that nobody
    // would close.
    previousHook = ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDOK; });
    sheet.SetWizardMode();
    QPixmap mark(32, 64);
    mark.fill(Qt::blue);
    sheet.SetWatermark(mark);
    for (StepPage* p : {&first, &second, &third, &last}) sheet.AddPage(p);
    // Creating the sheet already activates the first page, so g_log starts with "set:236" before a
    // test presses anything.
    sheet.Create();
  }
  ~Wizard() override { ui::SetMessageBoxHook(previousHook); }

  int Active() const { return sheet.GetActiveIndex(); }
  QPushButton* Button(UINT id) const { return sheet.GetButton(id); }

  StepPage first, second, third, last;
  ui::PropertySheet sheet;
  ui::MessageBoxHook previousHook;
};

TEST_F(Wizard, WalksNextAndBackWithThePageProtocol) {
  EXPECT_EQ(Active(), 0);
  // The first page asks for PSWIZB_NEXT alone, which leaves Back disabled. It also hides its
  // header, and the watermark is shown in its place.
  EXPECT_FALSE(Button(ui::ID_WIZBACK)->isEnabled());
  EXPECT_TRUE(Button(ui::ID_WIZNEXT)->isEnabled());
  EXPECT_TRUE(sheet.IsWatermarkShown());
  EXPECT_FALSE(sheet.IsHeaderShown());

  sheet.PressButton(ui::PSBTN_NEXT);
  EXPECT_EQ(Active(), 1);
  EXPECT_TRUE(Button(ui::ID_WIZBACK)->isEnabled());
  EXPECT_TRUE(sheet.IsHeaderShown());
  EXPECT_FALSE(sheet.IsWatermarkShown());
  EXPECT_EQ(sheet.HeaderTitleLabel()->text(), "標題 237");

  sheet.PressButton(ui::PSBTN_NEXT);
  sheet.PressButton(ui::PSBTN_NEXT);
  EXPECT_EQ(Active(), 3);
  // PSWIZB_DISABLEDFINISH puts Finish in the place of Next but leaves it disabled.
  EXPECT_FALSE(Button(ui::ID_WIZNEXT)->isVisibleTo(&sheet));
  EXPECT_TRUE(Button(ui::ID_WIZFINISH)->isVisibleTo(&sheet));
  EXPECT_FALSE(Button(ui::ID_WIZFINISH)->isEnabled());
  sheet.PressButton(ui::PSBTN_FINISH);  // disabled: nothing happens
  EXPECT_EQ(sheet.GetResult(), 0);

  sheet.PressButton(ui::PSBTN_BACK);
  EXPECT_EQ(Active(), 2);
  // A move logs the departure of the old page before the activation of the new one. The press on
  // the disabled Finish leaves no entry.
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"set:236", "kill:236", "set:237", "kill:237", "set:239",
                                      "kill:239", "set:238", "kill:238", "set:239"}));
}

TEST_F(Wizard, APageThatRefusesToLeaveKeepsTheWizardOnIt) {
  sheet.PressButton(ui::PSBTN_NEXT);
  second.refuseLeave = true;
  sheet.PressButton(ui::PSBTN_NEXT);
  sheet.PressButton(ui::PSBTN_BACK);
  EXPECT_EQ(Active(), 1);
  // Invalid data refuses as well: data exchange fails on the page's own check.
  second.refuseLeave = false;
  second.SetDlgItemText(10, "12");
  sheet.PressButton(ui::PSBTN_NEXT);
  EXPECT_EQ(Active(), 1);
  second.SetDlgItemText(10, "7");
  sheet.PressButton(ui::PSBTN_NEXT);
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(second.value, 7);
  // A page that answers "stay" from its Next handler is not even asked to leave.
  third.next = -1;
  // Cleared so that an empty log proves that neither a departure nor an activation took place.
  g_log.clear();
  sheet.PressButton(ui::PSBTN_NEXT);
  EXPECT_EQ(Active(), 2);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(Wizard, PagesJumpByIdAndPagesThatDeclinePassOver) {
  first.next = 238;  // straight to the progress page
  sheet.PressButton(ui::PSBTN_NEXT);
  EXPECT_EQ(Active(), 3);
  last.back = 236;
  sheet.PressButton(ui::PSBTN_BACK);
  EXPECT_EQ(Active(), 0);
  first.next = 0;
  // The page at index 1 now declines, so Next goes from 0 to 2 and Back from 2 to 0.
  second.skip = true;
  sheet.PressButton(ui::PSBTN_NEXT);
  EXPECT_EQ(Active(), 2);
  sheet.PressButton(ui::PSBTN_BACK);  // back over the declining page as well
  EXPECT_EQ(Active(), 0);
}

TEST_F(Wizard, ButtonStatesPostedFromAWorkerAndRelabelledButtons) {
  first.next = 238;
  sheet.PressButton(ui::PSBTN_NEXT);
  ASSERT_EQ(Active(), 3);
  // The window handle is read here, on the sheet's own thread; the worker gets a copy and does
  // nothing but post.
  std::thread worker([h = sheet.GetSafeHwnd()] {
    ui::PostMessage(h, ui::PSM_SETWIZBUTTONS, 0, ui::PSWIZB_FINISH);
    ui::PostMessage(h, ui::PSM_CANCELTOCLOSE);
  });
  // After the join both messages are queued but not yet handled. The first pump waits for the
  // effect of the first message, the second one handles what is left.
  worker.join();
  ASSERT_TRUE(ui::test::PumpUntil([&] { return Button(ui::ID_WIZFINISH)->isEnabled(); }));
  ui::test::PumpEvents();
  EXPECT_EQ(Button(ui::IDCANCEL)->text(), "關閉");
  sheet.ShowButton(ui::IDCANCEL, false);
  // Setting the buttons again must not bring back the hidden Cancel button.
  sheet.SetWizardButtons(ui::PSWIZB_FINISH);
  EXPECT_FALSE(Button(ui::IDCANCEL)->isVisibleTo(&sheet));
  sheet.SetFinishText("完成了");
  EXPECT_EQ(Button(ui::ID_WIZFINISH)->text(), "完成了");
  EXPECT_FALSE(Button(ui::ID_WIZBACK)->isVisibleTo(&sheet));
  sheet.PressButton(ui::PSBTN_FINISH);
  EXPECT_EQ(sheet.GetResult(), int(ui::ID_WIZFINISH));
  EXPECT_EQ(g_log.back(), "finish:238");
}

TEST_F(Wizard, PagesAddedAndRemovedWhileRunning) {
  sheet.PressButton(ui::PSBTN_NEXT);
  // A local of the test, so it is destroyed before the fixture's sheet. It has to be out of the
  // sheet by then, which the last RemovePage sees to.
  StepPage extra(240, ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  sheet.InsertPage(2, &extra);
  EXPECT_EQ(Active(), 1);
  sheet.PressButton(ui::PSBTN_NEXT);
  EXPECT_EQ(sheet.GetActivePage(), &extra);
  // The order was 236, 237, 240, 239, 238. Without 239, Next leads from 240 straight to 238.
  sheet.RemovePage(&third);
  EXPECT_EQ(sheet.GetPageCount(), 4);
  sheet.PressButton(ui::PSBTN_NEXT);
  EXPECT_EQ(sheet.GetActivePage(), &last);
  // Taking out a page in front of the active one moves the active page from index 3 to 2, so the
  // check compares the page and not the index.
  sheet.RemovePage(&extra);
  EXPECT_EQ(sheet.GetActivePage(), &last);
}

TEST(TabbedSheet, TabsValidateTheLeavingPageAndOkSavesEveryShownPage) {
  auto previous = ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDOK; });
  g_log.clear();
  StepPage a(1, 0), b(2, 0), c(3, 0);
  ui::PropertySheet sheet("選項");
  for (StepPage* p : {&a, &b, &c}) sheet.AddPage(p);
  int result = 0;
  // DoModal blocks, so the steps are queued beforehand and run inside its loop. PSBTN_OK at their
  // end is what lets DoModal return.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(sheet.SetActivePage(1));
    b.SetDlgItemText(10, "x");
    EXPECT_FALSE(sheet.SetActivePage(0));  // invalid entry: stays
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    b.SetDlgItemText(10, "4");
    sheet.PressButton(ui::PSBTN_OK);
  });
  result = sheet.DoModal();
  EXPECT_EQ(result, ui::IDOK);
  EXPECT_EQ(b.value, 4);
  EXPECT_FALSE(c.IsCreated());  // never shown, never built
  ui::SetMessageBoxHook(previous);
}

}  // namespace
