// The caption and image-basket delete dialogs, alone and in the real browser window over a
// real catalog: the caption command writes what the dialog returns into the items' catalog
// rows (to all of them when the box is ticked), and Cancel in the basket's delete leaves the
// stored choice and the basket as they were.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "dialog_script.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser_dialogs.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "test_env.h"
#include "trees/dialogs/caption_dialog.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/dialogs/image_basket_delete_dialog.h"
#include "ui/cmd_ui.h"
#include "ui/controls/edit.h"
#include "ui/help.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using C = CSetCaptionDlg;
using B = CImageBasketDeleteDialog;

// Goes through the button's own click(), so the dialog's handlers run as they do for a user. The
// assertion returns from this helper alone: after an unknown id the calling test carries on and
// fails at its next check.
void Click(ui::Dialog& dialog, UINT id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

// ---------------------------------------------------------------- the caption dialog alone

TEST(CaptionDialog, TheBoxCountsOnlyWhenOffered) {
  // `offer` and `tick` are what the test does to the box, `applyToAll` is what the dialog must
  // then report. The third row is the telling one: the box is ticked although it was never
  // offered, and the answer must still be false.
  struct Case {
    const char* name;
    bool offer;
    bool tick;
    std::string typed;
    bool applyToAll;
  } cases[] = {
      {"offered and ticked", true, true, "Beach", true},
      {"offered, left clear", true, false, "Beach", false},
      {"not offered, ticked by code", false, true, "Beach", false},
      {"an empty caption", false, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C dialog;
    dialog.SetCaption("old caption");
    dialog.SetTarget("photo.jpg");
    dialog.SetOfferApplyToAll(c.offer);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.GetDlgItemText(C::kTargetId), "photo.jpg");
    auto* edit = dialog.GetDlgItem<ui::Edit>(C::kCaptionId);
    EXPECT_EQ(edit->GetWindowText(), "old caption");
    // "old caption" has 3 + 1 + 7 = 11 characters, so a selection of the whole text runs from 0 to
    // 11.
    int start = 0, end = 0;
    edit->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 11) << "the whole caption is selected";
    EXPECT_FALSE(dialog.IsDlgButtonChecked(C::kApplyToAllId));
    EXPECT_EQ(dialog.GetDlgItem(C::kApplyToAllId)->isVisible(), c.offer);
    // The box is set by its id and not by a click, which is how the third row ticks a box that is
    // hidden.
    if (c.tick) dialog.CheckDlgButton(C::kApplyToAllId, 1);
    edit->SetWindowText(c.typed);
    Click(dialog, ui::IDOK);
    EXPECT_EQ(dialog.GetResult(), ui::IDOK);
    // A starting value no case types tells an out-parameter left alone from an empty caption: the
    // last row must turn "unset" into "".
    std::string caption = "unset";
    dialog.GetCaption(caption);
    EXPECT_EQ(caption, c.typed);
    EXPECT_EQ(dialog.GetApplyToAll(), c.applyToAll);
  }
}

TEST(CaptionDialog, HelpOpensTheTopicsOfTheCaptionAndTheBox) {
  std::vector<std::pair<UINT, DWORD>> shown;
  auto previous = ui::SetHelpHandler(
      [&](QWidget* control, const std::string&, UINT command, std::uintptr_t data) {
        // For this command `data` is read as an array of DWORD pairs, control id then help topic,
        // ended by an id of zero. The loop records the topic paired with the control that asked; a
        // control with no pair records nothing and leaves the final list short.
        const auto* pairs = reinterpret_cast<const DWORD*>(data);
        const UINT id = ui::ControlId(control);
        for (; command == ui::HH_TP_HELP_WM_HELP && pairs && pairs[0]; pairs += 2)
          if (pairs[0] == id) shown.emplace_back(id, pairs[1]);
        return true;
      });
  C dialog;
  dialog.SetOfferApplyToAll(true);
  ASSERT_TRUE(dialog.Create());
  for (UINT id : {C::kCaptionId, C::kApplyToAllId}) {
    // The message carries a pointer to this local in its LPARAM, so the request has to be handled
    // before SendMessage returns.
    ui::HELPINFO info;
    info.ctrlId = id;
    info.item = dialog.GetDlgItem(id);
    dialog.SendMessage(ui::WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  }
  // The handler holds a reference to the local `shown`, so the previous one is put back before the
  // test returns.
  ui::SetHelpHandler(previous);
  EXPECT_EQ(shown,
            (std::vector<std::pair<UINT, DWORD>>{{C::kCaptionId, 61}, {C::kApplyToAllId, 62}}));
}

// ---------------------------------------------------------------- the basket's delete alone

TEST(ImageBasketDeleteDialog, OpensWithTheLastChoiceAndWritesItOnOkOnly) {
  // `stored` is the choice before opening, `click` the radio button pressed first (0 for none),
  // `end` the button that closes the dialog and `after` the choice expected then.
  struct Case {
    const char* name;
    bool stored;
    UINT click;
    UINT end;
    bool after;
  } cases[] = {
      {"basket only, kept", false, 0, ui::IDOK, false},
      {"from disk, kept", true, 0, ui::IDOK, true},
      {"switched to the disk", false, B::kDeletePermanentlyId, ui::IDOK, true},
      {"switched, then cancelled", true, B::kRemoveFromBasketId, ui::IDCANCEL, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool fromDisk = c.stored;
    // The dialog is given the address of the variable, which is declared first and so outlives it.
    // In the last row it starts true, the basket-only button is pressed, Cancel follows, and the
    // variable must still be true.
    B dialog(&fromDisk);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.IsDlgButtonChecked(B::kDeletePermanentlyId) != 0, c.stored);
    EXPECT_EQ(dialog.IsDlgButtonChecked(B::kRemoveFromBasketId) != 0, !c.stored);
    if (c.click) Click(dialog, c.click);
    Click(dialog, c.end);
    EXPECT_EQ(dialog.GetResult(), int(c.end));
    EXPECT_EQ(fromDisk, c.after);
  }
}

// ---------------------------------------------------------------- in the browser window

class CaptionWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  // The pictures exist before the window browses to them. A failed assertion here makes GoogleTest
  // skip the test body, but TearDown still runs.
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    RegisterBrowserDialogs();
    folder = picora::test::MakeTempDir("caption-window") / "Trip";
    fs::create_directories(folder);
    // ImageMagick writes one file for each colour, so p_%d.jpg becomes p_0.jpg, p_1.jpg and
    // p_2.jpg. The quotes keep a path with spaces in one piece, and a convert program that cannot
    // run fails the setup here.
    ASSERT_EQ(std::system(("convert -size 32x24 xc:red xc:green xc:blue '" +
                           (folder / "p_%d.jpg").string() + "'")
                              .c_str()),
              0);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    // Commands below are sent to QApplication::focusWidget(), which is null while no window of the
    // program is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    // The list fills while events are processed, so the setup ends only when all three pictures
    // are counted and the tests can look them up by name.
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 3; }, 30000));
  }
  void TearDown() override {
    // The window was built with pointers to the hub, the options and the colours, so it goes
    // before the base fixture takes down its own part.
    CloseWindow(browser);
    BrowserDialogsSlot() = nullptr;
    BrowserWindowFixture::TearDown();
  }
  CFileListController* List() const { return browser->GetFileListController(); }
  // Searches the list by file name and returns an empty pointer when the name is not listed. The
  // tests dereference the result directly, so they have to ask for a file of the folder.
  DirEntryRefCountPtr Item(const std::string& name) const {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (auto item = List()->GetItem(i); item && item->GetName() == name) return item;
    return {};
  }
  // Only the named items selected in the focused list, as the list's selection change does.
  void Select(const std::vector<std::string>& names) {
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    CFileListCtrl* list = List()->GetList();
    list->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return list->hasFocus(); }));
    // Index -1 stands for every item, as in a Windows list view: state 0 under this mask clears
    // both selection and focus before the named items are set.
    list->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    for (std::size_t n = 0; n < names.size(); ++n)
      for (int i = 0; i < List()->GetItemCount(true); ++i)
        if (List()->GetItem(i)->GetName() == names[n]) {
          // The first name also takes the focus, so exactly one item is focused. For p_1.jpg and
          // p_2.jpg, the first becomes selected and focused, the second only selected.
          const UINT state = n == 0 ? ui::LVIS_SELECTED | ui::LVIS_FOCUSED : ui::LVIS_SELECTED;
          list->SetItemState(i, state, state);
        }
    List()->ComputeSelectionProperties();
  }
  static bool Enabled(QWidget* window, UINT id) {
    // Asks for the command's state from the focused widget, or from the window when nothing has
    // the focus.
    ui::CmdUI state(id);
    state.DoUpdate(QApplication::focusWidget() ? QApplication::focusWidget() : window);
    return state.IsEnabled();
  }
  // The caption as the catalog row holds it: a fresh item reads the row.
  std::string StoredCaption(const std::string& name) {
    DirEntryRefCountPtr item = hub->LookupItem((folder / name).string());
    if (!item) return "<none>";
    hub->RemoveItem(item, false, false);
    item = hub->LookupItem((folder / name).string());
    return item ? item->GetCaption(2) : "<none>";
  }

  // The options and colours are declared before `browser`, which points to them. Members are
  // destroyed in reverse order, so the window never outlives either.
  app::COptions options{"Software\\PicoraTest\\CaptionWindow"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
};

TEST_F(CaptionWindowTest, TheCaptionCommandWritesTheCatalogRows) {
  ASSERT_GT(Item("p_0.jpg")->GetAssetId(2), 0) << "the folder is catalogued";
  Item("p_0.jpg")->SetCaption("before", 1);

  // One item: the dialog names it, shows its caption, offers no box.
  Select({"p_0.jpg"});
  ASSERT_TRUE(Enabled(browser.get(), EDIT_DESCRIBE));
  // The step is queued before the command runs, because the command does not return until the
  // dialog it opens has been answered.
  picora::test::DialogScript script;
  script.Then([](QWidget* widget) {
    auto* dialog = dynamic_cast<C*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetDlgItemText(C::kTargetId), "p_0.jpg");
    EXPECT_EQ(dialog->GetDlgItemText(C::kCaptionId), "before");
    EXPECT_FALSE(dialog->GetDlgItem(C::kApplyToAllId)->isVisible());
    dialog->GetDlgItem<ui::Edit>(C::kCaptionId)->SetWindowText("Sunset over the bay");
    Click(*dialog, ui::IDOK);
  });
  ASSERT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), EDIT_DESCRIBE));
  // Shows that the step really ran. If no dialog had opened, the checks inside the step would have
  // been passed over silently.
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_EQ(StoredCaption("p_0.jpg"), "Sunset over the bay");

  // Two items, the box ticked in the first dialog: both get the caption, no second dialog.
  Select({"p_1.jpg", "p_2.jpg"});
  // One step is queued for two items: with the box ticked, the first answer has to serve for both.
  picora::test::DialogScript both;
  both.Then([](QWidget* widget) {
    auto* dialog = dynamic_cast<C*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->GetDlgItem(C::kApplyToAllId)->isVisible());
    dialog->GetDlgItem<ui::Edit>(C::kCaptionId)->SetWindowText("Harbour");
    Click(*dialog, C::kApplyToAllId);
    Click(*dialog, ui::IDOK);
  });
  ASSERT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), EDIT_DESCRIBE));
  EXPECT_EQ(StoredCaption("p_1.jpg"), "Harbour");
  EXPECT_EQ(StoredCaption("p_2.jpg"), "Harbour");

  // Cancel writes nothing.
  Select({"p_0.jpg"});
  picora::test::DialogScript cancel;
  cancel.Then([](QWidget* widget) {
    auto* dialog = dynamic_cast<C*>(widget);
    ASSERT_NE(dialog, nullptr);
    dialog->GetDlgItem<ui::Edit>(C::kCaptionId)->SetWindowText("not this");
    Click(*dialog, ui::IDCANCEL);
  });
  ASSERT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), EDIT_DESCRIBE));
  // The expected text is the one stored in the first part, so the three parts of this test depend
  // on their order.
  EXPECT_EQ(StoredCaption("p_0.jpg"), "Sunset over the bay");
}

TEST_F(CaptionWindowTest, CancelInTheBasketDeleteLeavesTheStoredChoice) {
  // Set before the dialog opens, so that the dialog has a stored choice to show and Cancel has
  // something to preserve.
  options.GetBrowserOptions().Access()->imageBasketDeleteFromFileSystem = 1;
  CImageBasketBar* bar = browser->GetImageBasketBar();
  browser->ShowPane(bar, true, false, true);
  ASSERT_TRUE(PumpUntil([&] { return bar->GetBasket() != nullptr; }));
  CImageBasket* basket = bar->GetBasket();
  basket->AddItems(CDirRefTable{Item("p_0.jpg")});
  bar->setFocusPolicy(Qt::StrongFocus);
  bar->setFocus();
  // The delete command starts at the focused widget, so the test waits until the window itself
  // names the basket as its focused pane. Otherwise the command could act on another pane.
  ASSERT_TRUE(PumpUntil([&] { return browser->GetFocusedPane() == kPaneImageBasket; }));
  picora::test::DialogScript script;
  script.Then([](QWidget* widget) {
    auto* dialog = dynamic_cast<B*>(widget);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsDlgButtonChecked(B::kDeletePermanentlyId)) << "the stored choice";
    // The choice is switched before Cancel on purpose: a dialog that stored it at the click would
    // change the 1 checked at the end.
    Click(*dialog, B::kRemoveFromBasketId);
    Click(*dialog, ui::IDCANCEL);
  });
  ASSERT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), EDIT_DELETE));
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_EQ(options.GetBrowserOptions().Access()->imageBasketDeleteFromFileSystem, 1);
  // The single picture added above is still in the basket, and the next check finds its file still
  // on the disk.
  EXPECT_EQ(basket->GetItems().size(), 1u);
  EXPECT_TRUE(fs::exists(folder / "p_0.jpg"));
}

}  // namespace
