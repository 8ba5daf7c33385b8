/*
 * Exercises dialogs built from templates: members are exchanged with controls by id, validation
 * can hold a dialog open, and notifications reach handlers through message maps. Data flows from
 * the members into the controls while a dialog is created and returns on OnOK or UpdateData(true).
 * The fixture catches message boxes, so a failed validation can be read as text instead of
 * blocking the run. Modal tests queue a timer before DoModal, because that call returns only once
 * the dialog has ended.
 */
#include "ui/dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/date_time.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"
#include "ui/views/tree_ctrl.h"
#include "ui_test_util.h"

namespace {

using namespace ui::tpl;

// Every control kind a dialog page holds, with the members they exchange.
class EveryControlDlg : public ui::Dialog {
 public:
  // The ids count up from 100, and the buttons of each radio group must stay next to each other:
  // GetCheckedRadioButton is given just the first and last id of a group.
  enum : UINT {
    kCheck = 100,
    kCheck3,
    kRadioA,
    kRadioB,
    kRadioC,
    kOtherRadio1,
    kOtherRadio2,
    kName,
    kCount,
    kCountSpin,
    kGamma,
    kNotes,
    kDropList,
    kHistory,
    kList,
    kMulti,
    kSlider,
    kDate,
    kCustom,
    kLabel
  };

  // Group() marks where a new group starts. The label before kRadioC has no such mark, so the
  // first group continues across it; the marked label before kName closes the second group.
  EveryControlDlg()
      : ui::Dialog(Template(900, "每種控制項")
                       .Row(Check(kCheck, "啟用(&E)"), Check3(kCheck3, "子資料夾"))
                       .Row(Radio(kRadioA, "甲").Group(), Radio(kRadioB, "乙"))
                       .Row(Label("說明:", kLabel), Radio(kRadioC, "丙"))  // still the first group
                       .Row(Radio(kOtherRadio1, "一").Group(), Radio(kOtherRadio2, "二"))
                       .Row(Label("名稱:").Group(), Edit(kName).Chars(20))
                       .Row(Edit(kCount, ui::ES_NUMBER).Chars(4),
                            Spin(kCountSpin).Buddy(kCount, true).Range(1, 99))
                       .Row(Edit(kGamma).Chars(6))
                       .Row(Edit(kNotes, ui::ES_MULTILINE).Lines(3))
                       .Row(DropList(kDropList), DropDown(kHistory))
                       .Row(List(kList), List(kMulti, ui::LBS_EXTENDEDSEL))
                       .Row(Slider(kSlider).Range(0, 50), DateTime(kDate, ui::DTS_SHOWNONE))
                       .Row(Custom(kCustom, "NoSuchClass"))
                       .Buttons({ui::IDOK, ui::IDCANCEL})) {}

  // The lists are filled before the base class runs, so that dateType 2, listIndex 3 and multi {0,
  // 2} find their items when the members are written into the controls.
  bool OnInitDialog() override {
    auto* drop = GetDlgItem<ui::ComboBox>(kDropList);
    for (const char* s : {"檔案修改日期", "檔案建立日期", "資料庫日期"}) drop->AddString(s);
    auto* history = GetDlgItem<ui::ComboBox>(kHistory);
    for (const char* s : {"yyyy/MM/dd", "M/d/yyyy", "d-MMM-yyyy"}) history->AddString(s);
    for (const char* s : {"a", "b", "c", "d"}) {
      GetDlgItem<ui::ListBox>(kList)->AddString(s);
      GetDlgItem<ui::ListBox>(kMulti)->AddString(s);
    }
    return ui::Dialog::OnInitDialog();
  }

  // One function serves both directions, so each control is tied to its member in a single place.
  // The limits apply when values come back: at most 8 characters, a count from 1 to 99 and a gamma
  // from 0.1 to 3.
  void DoDataExchange(ui::DataExchange& dx) override {
    dx.Check(kCheck, enabled);
    dx.Check(kCheck3, subfolders);
    // Takes the first button of the group and exchanges a zero-based index, so choice 1 is
    // kRadioB.
    dx.Radio(kRadioA, choice);
    dx.Radio(kOtherRadio1, other);
    dx.Text(kName, name, 8);
    dx.Int(kCount, count, 1, 99);
    dx.Real(kGamma, gamma, 0.1, 3.0);
    dx.Text(kNotes, notes);
    dx.ComboIndex(kDropList, dateType);
    dx.ComboText(kHistory, format);
    dx.ListIndex(kList, listIndex);
    dx.ListSelection(kMulti, multi);
    dx.Slider(kSlider, slider);
    // Whether "none" is chosen travels in its own flag, because a SYSTEMTIME member keeps its old
    // time in that case.
    dx.DateTime(kDate, date, &dateNone);
  }

  bool enabled = true;
  int subfolders = 2;
  int choice = 1;
  // -1 means that no button of the group is checked.
  int other = -1;
  std::string name = "相片";
  int count = 12;
  double gamma = 1.5;
  std::string notes = "第一行\n第二行";
  int dateType = 2;
  // Equal to the second history item, so the combo box comes up with index 1 selected.
  std::string format = "M/d/yyyy";
  int listIndex = 3;
  std::vector<int> multi{0, 2};
  int slider = 25;
  SYSTEMTIME date{2024, 2, 4, 29, 13, 45, 30, 0};
  bool dateNone = false;
};

struct DialogFixture : testing::Test {
  // The hook records each message text and answers IDOK at once, so no box waits for a user. It
  // captures this fixture, which is why the destructor must put the previous hook back.
  DialogFixture() {
    previousHook = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return ui::IDOK;
    });
  }
  ~DialogFixture() override { ui::SetMessageBoxHook(previousHook); }
  ui::MessageBoxHook previousHook;
  std::vector<std::string> boxes;
};

TEST_F(DialogFixture, MembersReachTheControlsByIdAndComeBack) {
  EveryControlDlg dlg;
  dlg.Create();
  using D = EveryControlDlg;
  EXPECT_EQ(dlg.IsDlgButtonChecked(D::kCheck), 1);
  EXPECT_EQ(dlg.IsDlgButtonChecked(D::kCheck3), 2);
  EXPECT_EQ(dlg.GetCheckedRadioButton(D::kRadioA, D::kRadioC), UINT(D::kRadioB));
  // With other at -1 nothing is checked, and the range query reports that as id 0.
  EXPECT_EQ(dlg.GetCheckedRadioButton(D::kOtherRadio1, D::kOtherRadio2), 0u);
  EXPECT_EQ(dlg.GetDlgItemText(D::kName), "相片");
  EXPECT_EQ(dlg.GetDlgItemText(D::kCount), "12");
  EXPECT_EQ(dlg.GetDlgItemText(D::kGamma), "1.5");
  EXPECT_EQ(dlg.GetDlgItemText(D::kNotes), "第一行\n第二行");
  EXPECT_EQ(dlg.GetDlgItem<ui::ComboBox>(D::kDropList)->GetCurSel(), 2);
  EXPECT_EQ(dlg.GetDlgItem<ui::ComboBox>(D::kHistory)->GetCurSel(), 1);
  EXPECT_EQ(dlg.GetDlgItem<ui::ListBox>(D::kList)->GetCurSel(), 3);
  EXPECT_EQ(dlg.GetDlgItem<ui::ListBox>(D::kMulti)->GetSelItems(), (std::vector<int>{0, 2}));
  EXPECT_EQ(dlg.GetDlgItem<ui::SliderCtrl>(D::kSlider)->GetPos(), 25);
  SYSTEMTIME shown;
  EXPECT_EQ(dlg.GetDlgItem<ui::DateTimeCtrl>(D::kDate)->GetTime(shown), ui::GDT_VALID);
  EXPECT_EQ(shown.wYear, 2024);
  EXPECT_EQ(shown.wDay, 29);
  EXPECT_EQ(shown.wMinute, 45);
  ASSERT_NE(dlg.GetDlgItem(D::kCustom), nullptr);  // an unknown class still gets a place

  // The user changes every control; OK brings the values back into the members.
  dlg.CheckDlgButton(D::kCheck, 0);
  dlg.GetDlgItem<ui::CheckBox>(D::kCheck3)->Click();  // indeterminate -> checked
  dlg.GetDlgItem<ui::RadioButton>(D::kRadioC)->Click();
  dlg.GetDlgItem<ui::RadioButton>(D::kOtherRadio2)->Click();
  dlg.SetDlgItemText(D::kName, "風景");
  // The spin works on its buddy's number, so the edit goes from 12 to 13 and the member follows on
  // OK.
  dlg.GetDlgItem<ui::SpinButton>(D::kCountSpin)->Step(+1);
  // Spaces around the number are accepted when it is read back.
  dlg.SetDlgItemText(D::kGamma, " 2.25 ");
  dlg.SetDlgItemText(D::kNotes, "一");
  dlg.GetDlgItem<ui::ComboBox>(D::kDropList)->SetCurSel(0);
  // This text is not among the items; the drop-down kind is editable, so free text is a valid
  // value.
  dlg.GetDlgItem<ui::ComboBox>(D::kHistory)->SetWindowText("yy/MM/dd");
  dlg.GetDlgItem<ui::ListBox>(D::kList)->SetCurSel(0);
  // Adds to the existing extended selection, so {0, 2} becomes {0, 2, 3}.
  dlg.GetDlgItem<ui::ListBox>(D::kMulti)->SetSel(3, true);
  dlg.GetDlgItem<ui::SliderCtrl>(D::kSlider)->SetPos(50);
  dlg.GetDlgItem<ui::DateTimeCtrl>(D::kDate)->SetTime(nullptr);
  // Calling the handler directly runs the exchange and ends the dialog without a modal loop.
  dlg.OnOK();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dlg.GetResult(), ui::IDOK);
  EXPECT_FALSE(dlg.enabled);
  EXPECT_EQ(dlg.subfolders, 1);
  EXPECT_EQ(dlg.choice, 2);
  EXPECT_EQ(dlg.other, 1);
  EXPECT_EQ(dlg.name, "風景");
  EXPECT_EQ(dlg.count, 13);
  EXPECT_DOUBLE_EQ(dlg.gamma, 2.25);
  EXPECT_EQ(dlg.notes, "一");
  EXPECT_EQ(dlg.dateType, 0);
  EXPECT_EQ(dlg.format, "yy/MM/dd");
  EXPECT_EQ(dlg.listIndex, 0);
  EXPECT_EQ(dlg.multi, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(dlg.slider, 50);
  EXPECT_TRUE(dlg.dateNone);
  EXPECT_EQ(dlg.date.wYear, 2024);  // "none" leaves the member's time alone
}

TEST_F(DialogFixture, AFailedValidationKeepsTheDialogAndFocusesTheControl) {
  struct Case {
    UINT id;
    const char* text;
    const char* message;
  };
  using D = EveryControlDlg;
  // The numbers lie just past the limits (100 against 99, 3.01 against 3) or are no number at all.
  // The expected messages show the bounds as short as possible, so 3.0 appears as "3".
  const Case cases[] = {
      {D::kCount, "100", "請輸入介於 1 和 99 之間的整數。"},
      {D::kCount, "", "請輸入介於 1 和 99 之間的整數。"},
      {D::kGamma, "3.01", "請輸入介於 0.1 和 3 之間的數字。"},
      {D::kGamma, "1,5x", "請輸入介於 0.1 和 3 之間的數字。"},
      {D::kName, "一二三四五六七八九", "請輸入不超過 8 個字元。"},  // nine characters, 27 bytes
  };
  for (const auto& c : cases) {
    boxes.clear();
    // A new dialog for each case starts from the default members, so one rejected value cannot
    // affect the next case.
    EveryControlDlg dlg;
    dlg.Create();
    // Qt reports a focus widget only within the active window, so the focus check below needs
    // this.
    QApplication::setActiveWindow(&dlg);
    dlg.SetDlgItemText(c.id, c.text);
    const int countBefore = dlg.count;
    dlg.OnOK();
    EXPECT_EQ(boxes, std::vector<std::string>{c.message}) << c.text;
    EXPECT_TRUE(dlg.isVisible()) << c.text;
    // A result of 0 together with a visible window shows that OnOK did not end the dialog.
    EXPECT_EQ(dlg.GetResult(), 0) << c.text;
    QWidget* focus = QApplication::focusWidget();
    // The focus may sit on the control itself or on an inner widget of it, such as the line edit
    // inside an edit control.
    EXPECT_TRUE(focus &&
                (focus == dlg.GetDlgItem(c.id) || dlg.GetDlgItem(c.id)->isAncestorOf(focus)))
        << c.text;
    // A rejected "100" must not reach the member, which still holds 12.
    EXPECT_EQ(dlg.count, countBefore) << c.text;
  }
}

TEST_F(DialogFixture, EightCharactersAreNotTooManyWhateverTheirBytes) {
  EveryControlDlg dlg;
  dlg.Create();
  // Exactly at the limit: eight characters, though 24 bytes in UTF-8.
  dlg.SetDlgItemText(EveryControlDlg::kName, "一二三四五六七八");
  EXPECT_TRUE(dlg.UpdateData(true));
  EXPECT_EQ(dlg.name, "一二三四五六七八");
}

// Notifications arrive by (control id, code); programmatic changes of combo and list
// selections send nothing, edits notify every change.
class NotifyDlg : public ui::Dialog {
 public:
  NotifyDlg()
      : ui::Dialog(Template(901)
                       .Row(Edit(10), DropList(11), Check(12, "x"), Push(13, "y"))
                       .Buttons({ui::IDOK, ui::IDCANCEL})) {}
  // The map accepts handlers with no arguments as well as ones that take the header and the
  // result, such as OnPush.
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<NotifyDlg>(ui::Dialog::BaseMap())
                                .Notify(10, ui::EN_CHANGE, &NotifyDlg::OnEditChange)
                                .Notify(11, ui::CBN_SELCHANGE, &NotifyDlg::OnSelChange)
                                .Notify(12, ui::BN_CLICKED, &NotifyDlg::OnCheck)
                                .Notify(13, ui::BN_CLICKED, &NotifyDlg::OnPush);
    return map;
  }
  void OnEditChange() { log.push_back("edit"); }
  void OnSelChange() { log.push_back("sel"); }
  void OnCheck() { log.push_back("check"); }
  void OnPush(ui::NotifyHeader& h, LRESULT&) { log.push_back("push:" + std::to_string(h.idFrom)); }
  // The Cancel button and reject() both arrive here. The base call is what ends the dialog with
  // IDCANCEL, so it has to follow the log entry.
  void OnCancel() override {
    log.push_back("cancel");
    ui::Dialog::OnCancel();
  }
  std::vector<std::string> log;
};

TEST_F(DialogFixture, NotificationsAreDispatchedByControlIdAndCode) {
  NotifyDlg dlg;
  dlg.Create();
  auto* combo = dlg.GetDlgItem<ui::ComboBox>(11);
  combo->AddString("a");
  combo->AddString("b");
  combo->SetCurSel(1);                                 // by code: silent
  dlg.CheckDlgButton(12, 1);                           // by code: silent
  dlg.SetDlgItemText(10, "x");                         // edits notify
  // The cast reaches Qt's own setter instead of the silent SetCurSel. The index must really
  // change, here from 1 to 0, since Qt signals nothing for the same index.
  static_cast<QComboBox*>(combo)->setCurrentIndex(0);  // as the user does
  dlg.GetDlgItem<ui::CheckBox>(12)->Click();
  dlg.GetDlgItem<ui::Button>(13)->Click();
  dlg.GetDlgItem<ui::Button>(ui::IDCANCEL)->Click();
  // The two silent calls have left no entry, so the log starts with the edit.
  EXPECT_EQ(dlg.log, (std::vector<std::string>{"edit", "sel", "check", "push:13", "cancel"}));
  EXPECT_EQ(dlg.GetResult(), ui::IDCANCEL);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(DialogFixture, DoModalReturnsTheEndDialogValue) {
  NotifyDlg dlg;
  // Queued before DoModal because that call blocks; the timer then runs inside the dialog's own
  // loop.
  QTimer::singleShot(0, [&] { dlg.EndDialog(ui::IDYES); });
  EXPECT_EQ(dlg.DoModal(), ui::IDYES);
  NotifyDlg escaped;
  QTimer::singleShot(0, [&] { escaped.reject(); });  // Escape / the close box
  EXPECT_EQ(escaped.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(escaped.log, std::vector<std::string>{"cancel"});
}

TEST(CustomControls, TemplatesCreateRegisteredClassesByName) {
  // The class must be registered before Create builds the controls. The "picker:" prefix proves
  // that this factory made the widget and not the fallback for unknown classes.
  ui::RegisterControlClass("ColorPicker", [](QWidget* parent, const ui::ControlTemplate& t) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromStdString("picker:" + t.text));
    return w;
  });
  ui::Dialog dlg(Template(902).Row(Custom(55, "ColorPicker")));
  dlg.Create();
  ASSERT_NE(dlg.GetDlgItem(55), nullptr);
  EXPECT_EQ(dlg.GetDlgItem(55)->objectName(), "picker:");
  EXPECT_TRUE(ui::IsControlClassRegistered("ColorPicker"));
}

// A frame dialog with a page tree refusing to leave a page, and a report list beside it.
class TreeListDlg : public ui::Dialog {
 public:
  TreeListDlg()
      : ui::Dialog(Template(903).Row(
            Tree(10, ui::TVS_HASBUTTONS | ui::TVS_SHOWSELALWAYS),
            ListView(11, DWORD(ui::LVS_REPORT) | ui::LVS_SINGLESEL | ui::LVS_NOCOLUMNHEADER))) {}
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<TreeListDlg>(ui::Dialog::BaseMap())
                                .Notify(10, ui::TVN_SELCHANGING, &TreeListDlg::OnSelChanging);
    return map;
  }
  bool locked = false;

 private:
  // A nonzero result refuses the change. The flag is read at each notification, so a test can lock
  // the page after the dialog is built.
  void OnSelChanging(ui::NotifyHeader&, LRESULT& result) { result = locked ? 1 : 0; }
};

TEST(TemplateViews, TreeAndListKindsBuildTheViewsWithTheirStyles) {
  TreeListDlg dlg;
  dlg.Create();
  auto* tree = dlg.GetDlgItem<ui::TreeCtrl>(10);
  auto* list = dlg.GetDlgItem<ui::ListCtrl>(11);
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(tree->GetStyle(), ui::TVS_HASBUTTONS | ui::TVS_SHOWSELALWAYS);
  // The view mode is reported by GetView and left out of GetStyle, which returns just the two
  // remaining flags.
  EXPECT_EQ(list->GetView(), ui::LVS_REPORT);
  EXPECT_EQ(list->GetStyle(), ui::LVS_SINGLESEL | ui::LVS_NOCOLUMNHEADER);

  // The tree's notifications reach the dialog's map by control id: a refusal holds.
  ui::HTREEITEM first = tree->InsertItem("一");
  ui::HTREEITEM second = tree->InsertItem("二");
  // Selecting by code asks the dialog too, unlike the silent setters of combo and list boxes; it
  // passes here because locked is still false.
  EXPECT_TRUE(tree->SelectItem(first));
  dlg.locked = true;
  // The handler now answers 1, so SelectItem returns false and the first item stays selected.
  EXPECT_FALSE(tree->SelectItem(second));
  EXPECT_EQ(tree->GetSelectedItem(), first);
}

}  // namespace
