/*
 * Drives the real selection page, CSelectionDlg, through a real CEditMgr, with a scripted undo
 * history, a filter host and a preview bar around it. The fixture puts the page in a shown window;
 * a test then optionally installs filter groups, calls Attach, and calls LoadImage if it needs a
 * picture. Input arrives as mouse events or window messages. Results are read back from the page's
 * buttons, description text and scroll position, from the mode recorded by the panel, and from a
 * counter of filter objects built.
 */
#include "editor/panels/selection_dlg.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "../manager/edit_mgr_fixture.h"
#include "imaging/pixel_format.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "ui/help.h"

namespace editor::test {
namespace {

// The order matters: index i here is matched with GetGroupButton(i), so button 4 has to open
// "NOISE".
constexpr const char* kGroups[] = {"EXPOSURE", "COLOR", "REDEYE", "SHARPNESS", "NOISE",
                                   "RESIZE",   "CROP",  "ROTATE", "EFFECTS"};

// A host whose history holds described steps, as the viewer's does.
class HistoryHost : public EditHost {
 public:
  using EditHost::EditHost;
  // The call is logged before the empty check, so a request with no history still leaves a trace.
  // Otherwise the newest description moves across: undo {"", "亮度"} becomes undo {""} and redo
  // {"亮度"}.
  void Undo() override {
    log->push_back("undo");
    if (undoSteps.empty()) return;
    redoSteps.push_back(undoSteps.back());
    undoSteps.pop_back();
  }
  void Redo() override {
    log->push_back("redo");
    if (redoSteps.empty()) return;
    undoSteps.push_back(redoSteps.back());
    redoSteps.pop_back();
  }
  // Counts steps whatever their text, so a history of {""} is one undoable step although its
  // description is empty.
  int GetUndoCount() override { return int(undoSteps.size()); }
  bool CanRedo() override { return !redoSteps.empty(); }
  // Returns an empty string both for no history and for a step without a description; only
  // GetUndoCount tells the two apart.
  std::string GetUndoDescription() override { return undoSteps.empty() ? "" : undoSteps.back(); }
  std::string GetRedoDescription() override { return redoSteps.empty() ? "" : redoSteps.back(); }
  std::vector<std::string> undoSteps, redoSteps;
};

// The edit panel with the real selection page.
class SelectionPanel : public IEditPanel {
 public:
  SelectionPanel(Log* l, CSelectionDlg* page) : filterHost(l), selection(page) {}
  IFilterHostDlg* GetFilterDlg() override { return &filterHost; }
  IGroupSelectionPage* GetSelectionDlg() override { return selection; }
  IGroupSelectionPage* GetAltSelectionDlg() override { return nullptr; }
  // Only records the request; -1 means that no mode has been set yet.
  void SetMode(int m) override { mode = m; }
  FakeFilterHost filterHost;
  CSelectionDlg* selection;
  int mode = -1;
};

class SelectionDlgTest : public ::testing::Test {
 protected:
  SelectionDlgTest() : host(&log) {
    top.resize(260, 700);
    dialog = new CSelectionDlg(&top);
    dialog->Create(&top);
    dialog->setGeometry(0, 0, 260, 700);
    dialog->show();
    top.show();
    // Mouse events need a window that is on screen, so construction waits for exposure.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    // The pointer is moved by placing the cursor: the other windows stay clear of the panel.
    bar.top.move(600, 0);
    window.top.move(600, 300);
    panel = std::make_unique<SelectionPanel>(&log, dialog);
    // Answers each message box with 1, so that none waits for a user during a test.
    previousHook = ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return 1; });
  }
  ~SelectionDlgTest() override {
    // The manager holds the raw pointers given to Attach and SetImage, so it goes first. Left to
    // member order, image, declared after manager, would be freed before it.
    manager.reset();
    ui::SetMessageBoxHook(previousHook);
  }

  // Installs the nine groups (each takes 24- and 64-bit images), counting what is built.
  void InstallGroups() {
    for (const char* name : kGroups)
      FilterGroupTable::Current().Install(
          name, [this, name](int, IFilterCB*) -> std::unique_ptr<IFilterBase> {
            // Counts factory calls, not installations: installing nine groups leaves built at 0
            // until something asks for a filter.
            ++built;
            return std::make_unique<BrightnessGroup>(name, nullptr);
          });
  }
  void Attach() {
    manager.reset(new CEditMgr);
    manager->Attach(window.view, panel.get(), &bar, &host, 0);
  }
  void LoadImage() {
    const QImage picture = MakePicture("-size 40x30 gradient:red-blue", "photo.png");
    image = Dib24(picture);
    // The fixture keeps ownership of the picture and passes a raw pointer, so image must stay
    // alive while the manager uses it.
    manager->SetImage(image.get());
  }
  // Moves to the spot first so that hover handling precedes the press, then drains the event queue
  // so that posted work has run before the caller checks anything.
  void Click(QWidget* button) {
    QTest::mouseMove(button, QPoint(50, button->height() / 2));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(50, button->height() / 2));
    QCoreApplication::processEvents();
  }

  // Declared first, hence constructed before and destroyed after the other members.
  platform::OwnedProcessState state;
  Log log;
  HistoryHost host;
  QWidget top;
  CSelectionDlg* dialog;
  std::unique_ptr<SelectionPanel> panel;
  FakePreviewBar bar;
  ViewWindow window{200, 150};
  std::unique_ptr<CEditMgr, CEditMgr::Deleter> manager;
  std::unique_ptr<imaging::Dib> image;
  int built = 0;
  ui::MessageBoxHook previousHook;
};

TEST_F(SelectionDlgTest, AFormatNoGroupTakesDisablesTheNineAndWarns) {
  InstallGroups();
  Attach();
  dialog->SetImageFormat(imaging::kFormatGrey256);
  dialog->UpdateGroupButtons();
  const std::string warning = resources::LoadString(26662);
  for (int i = 0; i < CSelectionDlg::kGroupCount; ++i)
    EXPECT_FALSE(dialog->GetGroupButton(i)->isEnabled()) << kGroups[i];
  EXPECT_TRUE(dialog->GetGroupButton(9)->isEnabled()) << "more editing tools stays";
  EXPECT_EQ(dialog->GetDescription(), warning);

  // A disabled button's hover leaves the warning; the enabled link's replaces it until the
  // pointer leaves.
  dialog->SendMessage(WM_HYPERLINK_HOVER, 0, LPARAM(dialog->GetGroupButton(0)));
  EXPECT_EQ(dialog->GetDescription(), warning);
  QTest::mouseMove(dialog->GetGroupButton(9), QPoint(50, 8));
  QTRY_COMPARE(dialog->GetDescription(), resources::LoadString(26668));
  // This point lies 10 pixels from the right and bottom edges of the page, away from the link. The
  // change arrives through events, so the comparison polls.
  QTest::mouseMove(&top, QPoint(250, 690));
  QTRY_COMPARE(dialog->GetDescription(), warning);

  // A 24-bit image: every group takes it, the warning goes.
  LoadImage();
  // No UpdateGroupButtons call comes before this: setting an image through the manager must
  // refresh the buttons by itself.
  for (int i = 0; i < CSelectionDlg::kGroupCount; ++i)
    EXPECT_TRUE(dialog->GetGroupButton(i)->isEnabled()) << kGroups[i];
  // The cleared description is one space, not an empty string.
  EXPECT_EQ(dialog->GetDescription(), " ");
  QTest::mouseMove(dialog->GetGroupButton(3), QPoint(50, 8));
  QTRY_COMPARE(dialog->GetDescription(), resources::LoadString(26616));
}

TEST_F(SelectionDlgTest, GroupsNotInstalledAreDisabledWithoutAWord) {
  Attach();
  // The image is 24-bit, a format the installed groups would accept, so the missing factories are
  // what disables the buttons.
  LoadImage();
  for (int i = 0; i < CSelectionDlg::kGroupCount; ++i)
    EXPECT_FALSE(dialog->GetGroupButton(i)->isEnabled()) << kGroups[i];
}

TEST_F(SelectionDlgTest, UndoAndRedoLinksNameTheirStepAndStepTheHistory) {
  host.undoSteps = {""};
  Attach();
  CHyperlinkBtn* undo = dialog->GetUndoButton();
  CHyperlinkBtn* redo = dialog->GetRedoButton();
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_EQ(undo->GetText(), "復原") << "an empty description shows the label alone";
  EXPECT_FALSE(redo->isEnabled());

  host.undoSteps = {"", "亮度"};
  // Changing the host's vectors directly notifies nobody, so the labels are refreshed by hand.
  // After the clicks below, the refresh has to come from the click itself.
  dialog->UpdateUndoRedoLabels();
  EXPECT_EQ(undo->GetText(), "復原: 亮度");

  Click(undo);
  EXPECT_EQ(host.undoSteps.size(), 1u);
  EXPECT_EQ(undo->GetText(), "復原");
  EXPECT_TRUE(redo->isEnabled());
  EXPECT_EQ(redo->GetText(), "重做: 亮度");

  Click(undo);
  EXPECT_TRUE(host.undoSteps.empty());
  EXPECT_FALSE(undo->isEnabled()) << "after the last step";
  EXPECT_EQ(undo->GetText(), "復原");

  // Two undos left redo as {"亮度", ""}; taking from the back restores "" first and then "亮度", the
  // original order.
  Click(redo);
  Click(redo);
  EXPECT_EQ(host.undoSteps.size(), 2u);
  EXPECT_FALSE(redo->isEnabled());
  EXPECT_EQ(redo->GetText(), "重做");
}

TEST_F(SelectionDlgTest, ALongStepDescriptionIsCutToTheLink) {
  host.undoSteps = {std::string(299, 'x')};
  Attach();
  CHyperlinkBtn* undo = dialog->GetUndoButton();
  EXPECT_NE(undo->GetText().find("..."), std::string::npos);
  EXPECT_LE(undo->GetTextExtent(), undo->width());
  // rfind with position 0 can match only at the start, making this a prefix test: the cut must
  // spare the label and the beginning of the description.
  EXPECT_EQ(undo->GetText().rfind("復原: x", 0), 0u);
}

TEST_F(SelectionDlgTest, AClickOpensTheGroupInTheFilterHost) {
  InstallGroups();
  Attach();
  LoadImage();
  EXPECT_EQ(panel->mode, IEditPanel::kModeSelection);
  ASSERT_TRUE(dialog->GetGroupButton(4)->isEnabled());
  Click(dialog->GetGroupButton(4));
  EXPECT_EQ(panel->mode, IEditPanel::kModeFilterHost);
  ASSERT_NE(manager->GetFilter(), nullptr);
  EXPECT_EQ(manager->GetFilter()->GetName(), "NOISE");
}

TEST_F(SelectionDlgTest, MoreEditingToolsOpensTheHelpFileOnlyWhenItIsThere) {
  Attach();
  std::vector<std::string> opened;
  const ui::HelpHandler previous =
      ui::SetHelpHandler([&](QWidget*, const std::string& file, UINT command, std::uintptr_t) {
        // Records file and command together, which is why the expected entry ends in " 0". The
        // handler captures a local by reference and so must be replaced before the test returns.
        opened.push_back(file + " " + std::to_string(command));
        return true;
      });
  const std::filesystem::path help =
      std::filesystem::path(platform::GetProgramFolder()) / CSelectionDlg::kMoreEditingHelpFile;
  // Removes any leftover copy, so the first click really meets a missing file.
  std::filesystem::remove(help);
  Click(dialog->GetGroupButton(9));
  EXPECT_TRUE(opened.empty());

  // The temporary stream closes at the end of this statement, so the file is complete on disk
  // before the click.
  std::ofstream(help) << "help";
  Click(dialog->GetGroupButton(9));
  std::filesystem::remove(help);
  ui::SetHelpHandler(previous);
  EXPECT_EQ(opened, std::vector<std::string>{help.string() + " 0"});
}

TEST_F(SelectionDlgTest, ATallPanelScrollsInStepsOfAtLeastFivePixels) {
  Attach();
  const int content = dialog->GetContentHeight();
  // Above 300, the second case has a range over 200, so range / 20 gives at least 10 and exceeds
  // the floor of 5. The first case has a range of 40, where 40 / 20 = 2 is raised to 5.
  ASSERT_GT(content, 300);
  struct Case {
    int page;  // the panel's height
    int line;  // the expected line step
  };
  for (const Case c : {Case{content - 40, 5}, Case{100, std::max((content - 100) / 20, 5)}}) {
    SCOPED_TRACE(c.page);
    dialog->resize(260, c.page);
    // On the second pass the page was left scrolled to the bottom, so this also checks that a
    // resize returns to the top. exposureTop below relies on that zero position.
    EXPECT_EQ(dialog->GetScrollPos(), 0);
    EXPECT_TRUE(dialog->GetScrollBar()->isVisible());
    const int range = content - c.page;
    const int exposureTop = dialog->GetGroupButton(0)->y();

    dialog->SendMessage(ui::WM_VSCROLL, ui::SB_LINEUP, 0);
    EXPECT_EQ(dialog->GetScrollPos(), 0) << "nothing above the top";
    dialog->SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
    EXPECT_EQ(dialog->GetScrollPos(), c.line);
    EXPECT_EQ(dialog->GetGroupButton(0)->y(), exposureTop - c.line) << "the column moved up";
    dialog->SendMessage(ui::WM_VSCROLL, ui::SB_PAGEDOWN, 0);
    // A page step is a tenth of the range with the same floor: for a range of 40, 4 becomes 5 and
    // the position reaches 10.
    EXPECT_EQ(dialog->GetScrollPos(), c.line + std::max(range / 10, 5));
    // The message packs the thumb position into the high word, above the scroll code in the low
    // word.
    dialog->SendMessage(ui::WM_VSCROLL, WPARAM(ui::SB_THUMBTRACK) | (WPARAM(range) << 16), 0);
    EXPECT_EQ(dialog->GetScrollPos(), range);
    dialog->SendMessage(ui::WM_VSCROLL, ui::SB_LINEDOWN, 0);
    EXPECT_EQ(dialog->GetScrollPos(), range) << "nothing below the bottom";
    EXPECT_EQ(dialog->GetGroupButton(0)->y(), exposureTop - range);
  }
  // Growing back taller than the column resets the position and drops the bar.
  dialog->resize(260, content + 10);
  EXPECT_EQ(dialog->GetScrollPos(), 0);
  EXPECT_FALSE(dialog->GetScrollBar()->isVisible());
}

TEST_F(SelectionDlgTest, ARefreshStormBuildsEachGroupOncePerFormat) {
  InstallGroups();
  Attach();
  LoadImage();
  EXPECT_EQ(built, CSelectionDlg::kGroupCount);
  for (int i = 0; i < 30; ++i) {
    dialog->resize(260, 400 + i);
    dialog->hide();
    dialog->show();
    dialog->UpdateGroupButtons();
  }
  // Runs any refresh still queued by the loop, so that a late rebuild would show in the count.
  QCoreApplication::processEvents();
  EXPECT_EQ(built, CSelectionDlg::kGroupCount);
  dialog->SetImageFormat(imaging::kFormatRgb64);
  dialog->UpdateGroupButtons();
  dialog->UpdateGroupButtons();
  // Nine builds for the 24-bit image plus nine for the 64-bit format make 18; the second update
  // adds none.
  EXPECT_EQ(built, 2 * CSelectionDlg::kGroupCount) << "a new format is asked once";
}

TEST_F(SelectionDlgTest, CaptionNamesTheMainMenu) {
  Attach();
  // This local widget hides the fixture's preview bar of the same name and serves only to receive
  // the caption.
  QWidget bar;
  manager->captionWindow = &bar;
  dialog->UpdateCaption();
  EXPECT_EQ(bar.windowTitle().toStdString(), "編輯控制台 : 主功能表");
}

}  // namespace
}  // namespace editor::test
