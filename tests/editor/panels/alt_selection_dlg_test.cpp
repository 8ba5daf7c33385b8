/*
 * Drives a CAltSelectionDlg page in an exposed window with real mouse and key events, then checks
 * its link texts and colours, the cursor, the commands the main window receives and the group the
 * edit manager opens. Open() must come first: it shows the dialog and attaches a CEditMgr to it
 * through AltPanel. SetImage() then gives manager and dialog the same bitmap and its pixel format,
 * which decides whether the photo wizard is offered. Hover() and ClickLink() find their targets in
 * the laid-out text, so they need a shown page.
 */
#include "editor/panels/alt_selection_dlg.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "../manager/edit_mgr_fixture.h"
#include "imaging/pixel_format.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/app.h"

namespace editor::test {
namespace {

// The main window: records the commands it is sent.
class MainWindow : public ui::Wnd {
 public:
  // The whole wParam is kept, so comparing it with a plain id holds only while its upper bits are
  // zero. The message still goes on to the base class.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == ui::WM_COMMAND) commands.push_back(UINT(wParam));
    return ui::Wnd::WindowProc(msg, wParam, lParam);
  }
  std::vector<UINT> commands;
};

class AltPanel : public IEditPanel {
 public:
  AltPanel(Log* l, CAltSelectionDlg* page) : filterHost(l), alt(page) {}
  IFilterHostDlg* GetFilterDlg() override { return &filterHost; }
  // With no ordinary selection page, the alternative page is the only one the manager can get from
  // this panel.
  IGroupSelectionPage* GetSelectionDlg() override { return nullptr; }
  IGroupSelectionPage* GetAltSelectionDlg() override { return alt; }
  void SetMode(int m) override { mode = m; }
  FakeFilterHost filterHost;
  CAltSelectionDlg* alt;
  int mode = -1;
};

class AltSelectionDlgTest : public ::testing::Test {
 protected:
  AltSelectionDlgTest() : host(&log) {
    app.SetMainWnd(&mainWindow);
    previousHook = ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return 1; });
    // Each maker captures a pointer to a string literal, which stays valid after the loop and for
    // as long as the table keeps the maker.
    for (const char* name : {"EXPOSURE", "COLOR", "NOISE"})
      FilterGroupTable::Current().Install(name,
                                          [name](int, IFilterCB*) -> std::unique_ptr<IFilterBase> {
                                            return std::make_unique<BrightnessGroup>(name, nullptr);
                                          });
    // Both windows go to x = 600, clear of a 360 pixel wide page at the left of the screen, so
    // that they don't cover the links under the mouse.
    bar.top.move(600, 0);
    window.top.move(600, 300);
  }
  // The manager must go first. It was given a raw pointer to image, which is declared after it and
  // would otherwise be destroyed before it. The hook is restored last, so a message box raised
  // while the manager leaves still gets its answer.
  ~AltSelectionDlgTest() override {
    manager.reset();
    ui::SetMessageBoxHook(previousHook);
  }
  void Open(const std::string& html = {}) {
    top.resize(360, 420);
    dialog = new CAltSelectionDlg(&top, html);
    dialog->Create(&top);
    dialog->setGeometry(0, 0, 360, 420);
    dialog->show();
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    panel = std::make_unique<AltPanel>(&log, dialog);
    manager.reset(new CEditMgr);
    manager->Attach(window.view, panel.get(), &bar, &host, 1);
  }
  // A 24-bit image, or with `grey` an 8-bit grey one.
  void SetImage(bool grey) {
    QImage picture = MakePicture("-size 40x30 gradient:red-blue", "photo.png");
    image = Dib24(picture);
    // The conversion runs before reset() frees the old image, so its source is still alive.
    if (grey) image.reset(imaging::ConvertDibFormat(image.get(), imaging::kFormatGrey256));
    manager->SetImage(image.get());
    dialog->SetImageFormat(image->GetPixelFormat(), 1);
  }
  // Where the link of `id` is shown, in the browser's viewport.
  QPoint LinkPoint(const std::string& id) {
    QTextDocument* doc = dialog->GetBrowser()->document();
    const QString href = QStringLiteral("filter:") + QString::fromStdString(id);
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().anchorHref() == href) {
          QTextCursor c(doc);
          // One character into the link, the centre of the cursor rectangle lies within its text
          // and not on its left edge: a link starting at 40 is hit between its first and second
          // character.
          c.setPosition(it.fragment().position() + 1);
          return dialog->GetBrowser()->cursorRect(c).center();
        }
    ADD_FAILURE() << "no link " << id;
    return {};
  }
  // The first move parks the pointer near the page's lower right corner, so the second one enters
  // the link even if the pointer was already on it.
  void Hover(const std::string& id) {
    QWidget* viewport = dialog->GetBrowser()->viewport();
    QTest::mouseMove(viewport, QPoint(350, 410));
    QTest::mouseMove(viewport, LinkPoint(id));
  }
  // The point is looked up again after the hover, because hovering rewrites the name and
  // description and may shift the layout.
  void ClickLink(const std::string& id) {
    Hover(id);
    QTest::mouseClick(dialog->GetBrowser()->viewport(), Qt::LeftButton, {}, LinkPoint(id));
  }
  std::string Text(const std::string& id) { return dialog->GetPage().Find(id)->text; }

  platform::OwnedProcessState state;
  ui::App app;
  MainWindow mainWindow;
  Log log;
  EditHost host;
  QWidget top;
  CAltSelectionDlg* dialog = nullptr;
  std::unique_ptr<AltPanel> panel;
  FakePreviewBar bar;
  ViewWindow window{200, 150};
  std::unique_ptr<CEditMgr, CEditMgr::Deleter> manager;
  std::unique_ptr<imaging::Dib> image;
  ui::MessageBoxHook previousHook;
};

TEST_F(AltSelectionDlgTest, TheLinksGetTheirTextsOnceThePageIsLoaded) {
  Open();
  EXPECT_EQ(Text("EXPOSURE"), "Exposure");
  EXPECT_EQ(Text("BUBBLETEXT"), "新增文字");
  EXPECT_EQ(Text("photowizard"), "相片修正精靈");
  EXPECT_TRUE(dialog->GetBrowser()->toPlainText().contains(QStringLiteral("相片修正精靈")));
}

TEST_F(AltSelectionDlgTest, AnEightBitImageGreysThePhotoWizard) {
  Open();
  SetImage(true);
  const PageElement* wizard = dialog->GetPage().Find("photowizard");
  EXPECT_TRUE(wizard->hasColour);
  EXPECT_EQ(wizard->colour, COLORREF(0x808080));
  Hover("photowizard");
  // The description follows the hover through the event loop, so it is polled. Once it is there,
  // the name and the cursor can be read directly.
  QTRY_COMPARE(Text("FILTER_DESCRIPTION"), resources::LoadString(26662));
  EXPECT_EQ(Text("FILTER_NAME"), "相片修正精靈");
  EXPECT_EQ(dialog->GetBrowser()->viewport()->cursor().shape(), Qt::ArrowCursor);
  ClickLink("photowizard");
  EXPECT_TRUE(mainWindow.commands.empty()) << "its click does nothing";

  // A 24-bit image: the wizard is offered and its click goes to the main window.
  SetImage(false);
  EXPECT_EQ(dialog->GetPage().Find("photowizard")->colour, COLORREF(0));
  ClickLink("photowizard");
  EXPECT_EQ(mainWindow.commands, std::vector<UINT>{CAltSelectionDlg::kPhotoWizardCommand});
}

TEST_F(AltSelectionDlgTest, HoveringAGroupNamesItAndAClickOpensIt) {
  Open();
  SetImage(false);
  Hover("NOISE");
  QTRY_COMPARE(Text("FILTER_NAME"), std::string("Noise"));
  EXPECT_EQ(Text("FILTER_DESCRIPTION"), resources::LoadString(26612));
  // COLORREF keeps blue in its high byte, so 0xFF0000 is blue.
  EXPECT_EQ(dialog->GetPage().Find("NOISE")->colour, COLORREF(0xFF0000));
  EXPECT_EQ(dialog->GetBrowser()->viewport()->cursor().shape(), Qt::PointingHandCursor);
  ClickLink("NOISE");
  ASSERT_NE(manager->GetFilter(), nullptr);
  EXPECT_EQ(manager->GetFilter()->GetName(), "NOISE");
  EXPECT_EQ(panel->mode, IEditPanel::kModeFilterHost);

  // A group that is not installed stays grey and opens nothing.
  manager->CloseFilter();
  ClickLink("CROP");
  // NOISE was closed just before, so a filter found here could only come from the click on CROP.
  EXPECT_EQ(manager->GetFilter(), nullptr);
  EXPECT_EQ(dialog->GetPage().Find("CROP")->colour, COLORREF(0x808080));
}

constexpr const char* kUnknownLinkPage =
    "<html><body><p><span class=\"filter\" id=\"MYSTERY\">Mystery</span></p>"
    "<p><span class=\"filter\" id=\"COLOR\">Color</span></p>"
    "<span class=\"panel_title\" id=\"FILTER_NAME\">n</span>"
    "<span class=\"panel_help\" id=\"FILTER_DESCRIPTION\">d</span></body></html>";

// MYSTERY has no installed group either, yet it is not greyed like CROP: it takes the hover colour
// and the hand.
TEST_F(AltSelectionDlgTest, AnUnknownFilterElementShowsTheHandAndOpensNothing) {
  Open(kUnknownLinkPage);
  SetImage(false);
  Hover("MYSTERY");
  QTRY_COMPARE(dialog->GetBrowser()->viewport()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(dialog->GetPage().Find("MYSTERY")->colour, COLORREF(0xFF0000));
  ClickLink("MYSTERY");
  EXPECT_EQ(manager->GetFilter(), nullptr);
}

TEST_F(AltSelectionDlgTest, APageWithoutTheNameKeepsItsColoursAndStillOpensGroups) {
  Open(
      "<html><body><span class=\"filter\" id=\"COLOR\">Color</span>"
      "<span class=\"panel_help\" id=\"FILTER_DESCRIPTION\">d</span></body></html>");
  SetImage(true);
  Hover("COLOR");
  // Nothing is expected to change, so there is no condition to poll. One turn of the event loop
  // gives an unwanted recolouring the chance to show.
  QTest::qWait(1);
  EXPECT_FALSE(dialog->GetPage().Find("COLOR")->hasColour) << "the page's own colour";
  SetImage(false);
  ClickLink("COLOR");
  ASSERT_NE(manager->GetFilter(), nullptr);
  EXPECT_EQ(manager->GetFilter()->GetName(), "COLOR");
}

TEST_F(AltSelectionDlgTest, TheMainWindowsKeysReachIt) {
  resources::RegisterAccelerators(
      {CAltSelectionDlg::kAcceleratorTable, {{resources::FVIRTKEY, Qt::Key_F9, 4242}}});
  Open();
  QTest::keyClick(dialog->GetBrowser(), Qt::Key_F9);
  // F8 has no entry in the table, so the list must still hold just the one command from F9.
  QTest::keyClick(dialog->GetBrowser(), Qt::Key_F8);
  EXPECT_EQ(mainWindow.commands, std::vector<UINT>{4242});
}

TEST_F(AltSelectionDlgTest, ARefreshStormBuildsEachGroupOncePerFormat) {
  int built = 0;
  FilterGroupTable::Current().Install(
      "EFFECTS", [&built](int, IFilterCB*) -> std::unique_ptr<IFilterBase> {
        ++built;
        return std::make_unique<BrightnessGroup>("EFFECTS", nullptr);
      });
  Open();
  SetImage(false);
  for (int i = 0; i < 20; ++i) {
    dialog->RefreshLinks();
    // Odd rounds hover EFFECTS and even ones COLOR, so the target changes each time. EFFECTS is
    // hovered ten times and refreshed twenty times, but its maker may run only once.
    Hover(i % 2 ? "EFFECTS" : "COLOR");
  }
  EXPECT_EQ(built, 1);
}

}  // namespace
}  // namespace editor::test
