// The browser's file-list area in a real window over a real catalog: the wrapper's layout of
// the strip, the tool-bar row with the thumbnail-size slider, the selective-browsing pane,
// the filmstrip's large preview and the list over window sizes and list options; its frame
// in the theme's colour; and the large preview's contents.
#include "browser/file_list_area.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/viewfilter/view_filter_ctrl.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "filelist/thumb_size_ctrl.h"
#include "foundation/controls/theme.h"
#include "panes/tool_bar.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/draw.h"
#include "ui/frame/tool_bar.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// A selective-browsing pane as the wrapper sees it: a plain child of the frame.
class PaneDouble final : public ISelectiveBrowsingPane {
 public:
  // The widget belongs to the frame, which deletes it with its other children; the double just
  // points at it and must not be used once the frame is gone.
  explicit PaneDouble(QWidget* frame) : window(new QWidget(frame)) {}
  QWidget* GetPaneWindow() override { return window; }
  bool IsAutoHide() const override { return autoHide; }
  void SetAutoHide(bool on) override { autoHide = on; }
  // The collapsed and full widths lie far apart, so the pane's measured width tells which of the
  // two the layout asked for.
  int GetCollapsedWidth() const override { return 7; }
  int GetPaneWidth() const override { return 180; }
  QWidget* window;
  bool autoHide = false;
};

// Every test starts from a shown window that has finished listing a folder of two pictures. The
// window keeps the addresses of the options and colours, so it is declared after them and would be
// destroyed before them.
class FileListArea : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("file-list-area") / "pictures";
    fs::create_directories(folder);
    // Two pictures and a %d in the name make convert write p_0.jpg and p_1.jpg, the two items
    // awaited at the end of the set-up.
    ASSERT_EQ(
        std::system(("convert -size 32x24 xc:red xc:blue '" + (folder / "p_%d.jpg").string() + "'")
                        .c_str()),
        0);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    SetListOptions(0, 0);  // the options key outlives each test
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == 2; }, 20000));
  }
  // The window was built on the fixture's hub, so it is closed before the base class tears its own
  // things down.
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  CFileListController* Controller() const { return browser->GetFileListController(); }
  CWrapperWnd* Area() const { return browser->GetFileListArea(); }
  // This writes the option values and lays nothing out; a test that changes them asks for the
  // layout itself.
  void SetListOptions(int style, int filmstrip) {
    auto list = options.GetFileListOptions();
    list.Access()->listStyle = style;
    list.Access()->filmstripMode = filmstrip;
  }

  app::COptions options{"Software\\PicoraTest\\FileListArea"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
};

// Every part's rectangle as the seven steps give it for the wrapper's size now.
void ExpectLayout(CWrapperWnd* area, CFileListController* controller, int style, int filmstrip,
                  const std::string& label) {
  SCOPED_TRACE(label);
  const QRect inner = area->GetInnerRect();
  EXPECT_EQ(inner, area->rect().adjusted(1, 1, -1, -1));
  // The bottom is the first row past the inner area, whereas QRect::bottom() would give the last
  // row inside it. An area 90 high has an inner top of 1 and height of 88, so the bottom is 89.
  const int bottom = inner.top() + inner.height();
  QWidget* strip = ui::FindControl(area, 123);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->geometry(), QRect(inner.left(), inner.top(), inner.width(), 28));
  int top = inner.top() + 28;

  ui::ToolBar* bar = controller->GetToolBar();
  CThumbSizeCtrl* slider = controller->GetThumbSizeCtrl();
  const int row = bar->sizeHint().height() + 3;
  // Both conditions must hold: one of the three styles, and at least 450 pixels inside the frame.
  // Otherwise the tool bar takes the whole row.
  const bool sliderShown = (style == 0 || style == 4 || style == 5) && inner.width() >= 450;
  EXPECT_EQ(slider->isVisible(), sliderShown);
  if (sliderShown) {
    // The slider keeps its 150 pixels and the bar gets the rest: with an inner width of 1000
    // starting at 1, the bar covers 850 pixels and the slider begins at 851.
    EXPECT_EQ(slider->geometry(), QRect(inner.left() + inner.width() - 150, top, 150, row));
    EXPECT_EQ(bar->geometry(), QRect(inner.left(), top, inner.width() - 150, row));
  } else {
    EXPECT_EQ(bar->geometry(), QRect(inner.left(), top, inner.width(), row));
  }
  top += row;

  CViewPane2* preview = area->GetLargePreview();
  EXPECT_EQ(preview->isVisible(), filmstrip != 0);
  if (filmstrip) {
    const int cell = int(controller->GetList()->GetCellSize().cy);
    // The preview leaves the list one cell and 52 pixels more. With 600 pixels left and a cell 150
    // high it gets 398 and the list 202; when too little is left it still takes 40.
    const int height = std::max(40, bottom - top - cell - 52);
    EXPECT_EQ(preview->geometry(), QRect(inner.left(), top, inner.width(), height));
    top += height;
  }
  EXPECT_EQ(controller->GetList()->geometry(),
            QRect(inner.left(), top, inner.width(), std::max(0, bottom - top)));
}

TEST_F(FileListArea, ThePartsStackAsTheSizeAndListOptionsSay) {
  struct Case {
    int width, height, style, filmstrip;
  };
  const Case cases[] = {
      {1100, 700, 0, 0}, {1100, 700, 1, 0}, {1100, 700, 4, 0}, {520, 700, 0, 0},
      {1100, 800, 0, 1}, {700, 700, 5, 1},  {1100, 300, 0, 1},
  };
  // These record that the cases met an inner width on each side of the slider's limit; a larger
  // minimum window size could otherwise turn the narrow cases into wide ones unnoticed.
  bool narrow = false, wide = false;
  for (const Case& c : cases) {
    SetListOptions(c.style, c.filmstrip);
    // The window stops at what its panes need.
    const QSize asked(c.width, c.height);
    browser->resize(asked);
    ASSERT_TRUE(
        PumpUntil([&] { return browser->size() == asked.expandedTo(browser->minimumSize()); }));
    // Successive cases can have the same size and differ just in style, so no resize would bring
    // the new options into the layout.
    Controller()->LayoutArea();
    QApplication::processEvents();
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height) + " style " +
                              std::to_string(c.style) + " filmstrip " + std::to_string(c.filmstrip);
    ExpectLayout(Area(), Controller(), c.style, c.filmstrip, label);
    (Area()->GetInnerRect().width() < 450 ? narrow : wide) = true;
  }
  EXPECT_TRUE(narrow && wide) << "the sizes did not reach both sides of 450 pixels";

  // An area lower than the preview's least height gives the list no height, never less.
  SetListOptions(0, 1);
  // Inside the frame 88 pixels remain, and the strip with the tool-bar row takes over 31 of them.
  // At most 57 are left, less than a cell plus 52 plus 40, so the lower limit of the preview
  // applies.
  Area()->resize(600, 90);
  Area()->RecalcLayout();
  ExpectLayout(Area(), Controller(), 0, 1, "600x90 filmstrip");
  EXPECT_EQ(Area()->GetLargePreview()->height(), 40);
  EXPECT_EQ(Controller()->GetList()->height(), 0);
}

TEST_F(FileListArea, TheFrameIsOnePixelInTheHotTextColour) {
  Area()->RecalcLayout();
  const QImage image = Area()->grab().toImage();
  const QRgb frame = ui::ToQColor(foundation::GetThemedHotTextColor()).rgb();
  const int w = image.width(), h = image.height();
  for (const QPoint& p : {QPoint(0, 0), QPoint(w / 2, 0), QPoint(w - 1, h / 2),
                          QPoint(w / 2, h - 1), QPoint(0, h - 1)})
    EXPECT_EQ(image.pixel(p), frame) << p.x() << "," << p.y();
  // A child reaching outside the inner rectangle would paint over the frame. Hidden children are
  // passed over because the layout need not have placed them.
  for (QWidget* child : Area()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isVisible()) {
      EXPECT_TRUE(Area()->GetInnerRect().contains(child->geometry()))
          << child->objectName().toStdString();
    }
  }
}

TEST_F(FileListArea, TheSelectivePaneTakesTheLeftSideOnlyInSelectiveBrowsing) {
  PaneDouble pane(browser.get());
  Area()->SetSelectivePane(&pane);
  Area()->RecalcLayout();
  // Being given a pane is not enough to show it: selective browsing is still off, so the list
  // keeps the left edge just inside the frame.
  EXPECT_FALSE(pane.window->isVisible());
  EXPECT_EQ(Controller()->GetList()->x(), 1);

  // The call turns the mode over whatever it was: the same call with the same argument switches it
  // off again further down.
  browser->GetViewFilter()->ToggleSelectiveBrowsing(true);
  const QRect inner = Area()->GetInnerRect();
  const QRect row = Controller()->GetToolBar()->geometry();
  const int top = row.top() + row.height();
  for (const bool autoHide : {false, true}) {
    pane.autoHide = autoHide;
    Area()->RecalcLayout();
    const int width = autoHide ? 7 : 180;
    ASSERT_TRUE(pane.window->isVisible());
    // The pane is a child of the frame and the area lays out in its own coordinates, so the
    // position goes through the frame's coordinates before the two are compared.
    const QPoint origin = pane.window->mapTo(browser.get(), QPoint(0, 0));
    EXPECT_EQ(QRect(Area()->mapFrom(browser.get(), origin), pane.window->size()),
              QRect(inner.left(), top, width, inner.top() + inner.height() - top));
    EXPECT_EQ(Controller()->GetList()->x(), inner.left() + width);
  }
  // The toggle turns auto-hide over and hands the keys to the frame.
  Area()->ToggleSelectiveBrowsingAutoHide();
  // The loop ended with auto-hide on, so one toggle must leave it off.
  EXPECT_FALSE(pane.autoHide);

  browser->GetViewFilter()->ToggleSelectiveBrowsing(true);
  Area()->RecalcLayout();
  EXPECT_FALSE(pane.window->isVisible());
  EXPECT_EQ(Controller()->GetList()->x(), inner.left());
  // The double lives on this test's stack and ends before TearDown closes the window, so the area
  // must let go of it here.
  Area()->SetSelectivePane(nullptr);
}

TEST_F(FileListArea, TheLargePreviewIsMadeOnItsFirstShowWithItsToolBarUnderIt) {
  CViewPane2* pane = Area()->GetLargePreview();
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(ui::ControlId(pane), 111u);
  // The pane exists from the start but is empty; its contents wait for the first layout that shows
  // it.
  EXPECT_FALSE(pane->IsContentCreated());
  SetListOptions(0, 1);
  Area()->RecalcLayout();
  ASSERT_TRUE(PumpUntil([&] { return pane->IsContentCreated(); }));
  QWidget* preview = ui::FindControl(pane, 102);
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->objectName(), "PreviewCtrl2");
  CPicoraToolBar* bar = pane->GetToolBar();
  EXPECT_EQ(ui::ControlId(bar), 0xE805u);
  std::vector<UINT> commands;
  for (int i = 0; i < bar->GetButtonCount(); ++i) commands.push_back(bar->GetItemID(i));
  EXPECT_EQ(commands, (std::vector<UINT>{2154, 2153, 0, 2156, 2155, 0, 2138}));
  const int row = pane->GetToolBarRowHeight();
  EXPECT_EQ(row, bar->sizeHint().height() + 3);
  EXPECT_EQ(preview->geometry(), QRect(0, 0, pane->width(), pane->height() - row));
  EXPECT_EQ(bar->geometry().top(), pane->height() - row);
  // Halving odd widths in whole pixels can move either centre by one, hence the tolerance.
  EXPECT_LE(std::abs(bar->geometry().center().x() - pane->width() / 2), 1);
  // Hiding the pane hides its tool bar; the contents stay.
  SetListOptions(0, 0);
  Area()->RecalcLayout();
  EXPECT_FALSE(pane->isVisible());
  // With the pane hidden, isVisible() would be false for any child. Asking relative to the pane
  // tells whether the bar itself was hidden.
  EXPECT_FALSE(bar->isVisibleTo(pane));
  // The same pointer shows that the contents were kept and not built anew.
  EXPECT_EQ(ui::FindControl(pane, 102), preview);
}

}  // namespace
