// The image comparator: its layout arithmetic and comparison texts, and the window opened
// from a real browser over a real catalog of ImageMagick JPEGs by command 2528.
#include "frames/comparator.h"

#include <QDialog>
#include <QFileDialog>
#include <QTextEdit>
#include <QTimer>
#include <fstream>

#include "browser/tool_commands.h"
#include "editor/controls/histogram_graph.h"
#include "model/archive_folder.h"
#include "ui/controls/rich_edit.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"
#include "viewer/comparator/compare_text.h"
#include "viewer/comparator/image_comparator.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
using viewer::CImageComparator;

// ---------------------------------------------------------------- layout arithmetic

struct LayoutCase {
  int n, w, h, strip;
  bool histograms;
  int slot;
  QRect pane, histogram, stripRect;
};

TEST(ComparatorLayout, PanesColumnsAndGridFollowTheRule) {
  const LayoutCase cases[] = {
      // One pane takes everything.
      {1, 640, 480, 0, false, 0, {0, 0, 640, 480}, {0, 480, 640, 0}, {0, 480, 640, 0}},
      // Three panes in 100 pixels: columns at 0, 33 and 66, 33 wide.
      {3, 100, 300, 0, false, 1, {33, 0, 33, 300}, {33, 300, 33, 0}, {33, 300, 33, 0}},
      {3, 100, 300, 0, false, 2, {66, 0, 33, 300}, {66, 300, 33, 0}, {66, 300, 33, 0}},
      // Histograms without strips, H = 500: the view 400 high, the histogram 99.
      {2, 800, 500, 0, true, 1, {400, 0, 400, 400}, {400, 400, 400, 99}, {400, 500, 400, 0}},
      // Four panes, histograms and strips, H = 501, b = 17: the bottom panes span 250..436
      // and their histograms start at 437.
      {4, 800, 501, 17, true, 3, {400, 250, 400, 186}, {400, 437, 400, 46}, {400, 484, 400, 17}},
      {4, 800, 501, 17, true, 0, {0, 0, 400, 186}, {0, 186, 400, 46}, {0, 233, 400, 17}},
      // With H = 500 the bottom histograms start at 436.
      {4, 800, 500, 17, true, 2, {0, 250, 400, 186}, {0, 436, 400, 46}, {0, 483, 400, 17}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " panes " << c.w << "x" << c.h << " slot " << c.slot);
    const auto rects = viewer::ComputePaneLayout(c.n, c.w, c.h, c.strip, c.histograms);
    EXPECT_EQ(rects[c.slot].pane, c.pane);
    EXPECT_EQ(rects[c.slot].histogram, c.histogram);
    EXPECT_EQ(rects[c.slot].strip, c.stripRect);
  }
  // Slots beyond the layout stay empty.
  EXPECT_TRUE(viewer::ComputePaneLayout(2, 800, 600, 0, false)[2].pane.isEmpty());
}

TEST(ComparatorLayout, StripHeightCountsLinesAcrossTheWholeArea) {
  // {n, widest text, area width, line height, height}
  const int cases[][5] = {
      {1, 300, 800, 14, 17},   // one line of 14 pixels: at least 17
      {2, 900, 800, 20, 40},   // two lines
      {3, 300, 800, 20, 40},   // one line, and one more with three panes
      {1, 0, 800, 14, 17},     // empty texts
      {3, 0, 800, 20, 20},     // empty texts with three panes: one line
      {4, 1601, 800, 10, 30},  // just over two widths
  };
  for (const auto& c : cases)
    EXPECT_EQ(viewer::InfoStripHeight(c[0], c[1], c[2], c[3]), c[4]) << c[0] << " " << c[1];
}

// ---------------------------------------------------------------- comparison texts

TEST(ComparisonText, DifferingValuesAreBoldAndEveryValueIsEscaped) {
  const std::string a = "a.jpg\t64x48x24b\tJPEG\t1,000 位元組\t\t1/60\t";
  const std::string b = "b.jpg\t64x48x24b\tJPEG\t2,000 位元組\t\t1/125\t";
  EXPECT_EQ(viewer::MarkDifferences(a, {b}),
            " \\b a.jpg \\b0  64x48x24b  JPEG  \\b 1,000 位元組 \\b0  \\b 1/60 \\b0 ");
  // With one pane nothing is bold.
  EXPECT_EQ(viewer::MarkDifferences(a, {}), " a.jpg  64x48x24b  JPEG  1,000 位元組  1/60 ");
  // No tokens: an empty box.
  EXPECT_EQ(viewer::CompareRichText("\t\t\t\t\t", {a}), "{\\rtf1  }");
  // A name with braces and a backslash (legal on Linux) shows as it is, neither bold nor
  // broken, whatever it is compared with.
  const std::string odd = "a{b}\\c.jpg\t";
  const std::string html = ui::RtfToHtml(viewer::CompareRichText(odd, {odd}));
  QTextEdit box;
  box.setHtml(QString::fromStdString(html));
  EXPECT_EQ(box.toPlainText().trimmed().toStdString(), "a{b}\\c.jpg");
  EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
}

TEST(ComparisonText, TypeNamesLoseTheProgramsWords) {
  EXPECT_EQ(viewer::CompareTypeName("Picora JPEG Image"), "JPEG");
  EXPECT_EQ(viewer::CompareTypeName("PNG file"), "PNG file");
}

// ---------------------------------------------------------------- the window

class ComparatorWindow : public ViewerWindowFixture {
 protected:
  static void SetUpTestSuite() {
    ViewerWindowFixture::SetUpTestSuite();
    viewer::RegisterImageComparators();
  }
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    folder = picora::test::MakeTempDir("compare") / "Album";
    fs::create_directories(folder);
  }
  void TearDown() override {
    // A comparator deletes itself once closed.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (dynamic_cast<CImageComparator*>(window)) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (browser && !browser->isVisible()) browser->ShowBrowserWindow();
    ViewerWindowFixture::TearDown();
    // An archive a test browsed into closes while its plug-in is still there.
    if (!zip.empty()) CArchiveFolder::CloseContents(zip.string());
  }
  // A picture of one colour with the exposure time and F-number written by exiftool.
  void MakePicture(const std::string& name, int w, int h, const char* colour,
                   const char* exposure) {
    const fs::path file = folder / name;
    ASSERT_TRUE(Convert("-size " + std::to_string(w) + "x" + std::to_string(h) + " xc:'" + colour +
                        "' -quality 92 '" + file.string() + "'"));
    if (!exposure) return;
    const std::string tag =
        "exiftool -q -overwrite_original -ExposureTime=" + std::string(exposure) + " -FNumber=4 '" +
        file.string() + "'";
    ASSERT_EQ(std::system(tag.c_str()), 0);
  }
  void OpenOn(int count) {
    OpenBrowser(folder);
    ASSERT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == count; }, 20000));
    browser->activateWindow();
    Controller()->GetList()->setFocus();
    PumpUntil([&] { return Controller()->GetList()->hasFocus(); }, 2000);
  }
  void Select(const std::vector<std::string>& names) {
    std::vector<std::int32_t> serials;
    for (const std::string& name : names) {
      const int i = IndexOf(name);
      if (i >= 0) serials.push_back(Controller()->GetItem(i)->GetSerial());
    }
    Controller()->SelectItemsById(serials);
    QApplication::processEvents();
  }
  bool Run(QWidget* start, UINT id) { return ui::ExecuteCommand(start, id); }
  CImageComparator* Comparator() {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* c = dynamic_cast<CImageComparator*>(window); c && c->isVisible()) return c;
    return nullptr;
  }
  CImageComparator* Compare(const std::vector<std::string>& names) {
    Select(names);
    Run(Controller()->GetList(), TOOLS_COMPARE);
    PumpUntil([&] { return Comparator() != nullptr; }, 10000);
    return Comparator();
  }
  // The browser's comparator slot asked directly with the browser's selection.
  bool OpenOnSelection() {
    CDirRefTable items;
    browser->GetSelection(kSelectionActivePart, items, true);
    EXPECT_FALSE(items.empty());
    return ImageComparatorsSlot()->OpenComparator(items, *hub, browser.get(), options.get());
  }
  std::string StripHtml(CImageComparator* c, int pane) {
    return c->GetImageBar()->GetStrip(pane)->GetTextBox()->toHtml().toStdString();
  }
  static QColor CentreColour(CImageComparator* c, int pane) {
    viewer::CCImageView* view = c->GetImageBar()->GetPane(pane)->GetView();
    const QImage shot = view->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
  }

  fs::path folder;
  fs::path zip;
};

TEST_F(ComparatorWindow, ThreePicturesSideBySideWithTheirDifferencesInBold) {
  MakePicture("a.jpg", 120, 90, "#d02020", "1/60");
  MakePicture("b.jpg", 120, 90, "#20c020", "1/125");
  MakePicture("c.jpg", 160, 90, "#2040d0", "1/60");
  OpenOn(3);
  options->GetCompareOptions().Access()->text = 1;
  CImageComparator* c = Compare({"a.jpg", "b.jpg", "c.jpg"});
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(browser->isHidden());
  EXPECT_EQ(c->GetLayoutCount(), 3);
  ASSERT_TRUE(PumpUntil([&] { return c->GetImageBar()->GetPane(2)->isVisible(); }, 5000));
  // Each pane shows its picture's colour.
  const QColor expected[] = {QColor("#d02020"), QColor("#20c020"), QColor("#2040d0")};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(c->GetImageBar()->GetPane(k)->GetView()->GetImage());
    EXPECT_TRUE(PumpUntil([&] { return Near(CentreColour(c, k), expected[k]); }, 5000))
        << CentreColour(c, k).name().toStdString();
  }
  // The texts: c's dimensions differ from both others, a's exposure from b's.
  const std::string a = StripHtml(c, 0), third = StripHtml(c, 2);
  EXPECT_NE(third.find("160x90"), std::string::npos) << third;
  const auto boldHolds = [](const std::string& html, const std::string& value) {
    QTextEdit box;
    box.setHtml(QString::fromStdString(html));
    QTextCursor cursor = box.document()->find(QString::fromStdString(value));
    return !cursor.isNull() && cursor.charFormat().fontWeight() >= QFont::Bold;
  };
  EXPECT_TRUE(boldHolds(third, "160x90")) << third;
  EXPECT_FALSE(boldHolds(a, "JPEG")) << a;
  EXPECT_TRUE(boldHolds(a, "a.jpg")) << a;
  // Closing brings the browser back.
  c->close();
  EXPECT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 5000));
}

TEST_F(ComparatorWindow, ZoomLockZoomsEveryPaneAndPanLockScrollsThemTogether) {
  MakePicture("a.jpg", 400, 300, "#808080", nullptr);
  MakePicture("b.jpg", 400, 300, "#a0a0a0", nullptr);
  OpenOn(2);
  CImageComparator* c = Compare({"a.jpg", "b.jpg"});
  ASSERT_NE(c, nullptr);
  viewer::CImageBar* bar = c->GetImageBar();
  ASSERT_TRUE(c->IsZoomLocked());
  Run(c, viewer::CMP_ZOOM_100);
  EXPECT_DOUBLE_EQ(bar->GetPaneZoom(0), 1.0);
  EXPECT_DOUBLE_EQ(bar->GetPaneZoom(1), 1.0);
  Run(c, viewer::CMP_ZOOM_IN);
  EXPECT_DOUBLE_EQ(bar->GetPaneZoom(0), 1.5);
  EXPECT_DOUBLE_EQ(bar->GetPaneZoom(1), 1.5);
  // Unlocked, the active pane alone.
  Run(c, viewer::CMP_ZOOM_LOCK);
  bar->ActivatePane(1, true);
  Run(c, viewer::CMP_ZOOM_IN);
  EXPECT_DOUBLE_EQ(bar->GetPaneZoom(0), 1.5);
  EXPECT_DOUBLE_EQ(bar->GetPaneZoom(1), 2.0);
  // Pan lock: scrolling the active pane scrolls the other to the same place.
  Run(c, viewer::CMP_PANLOCK);
  ASSERT_TRUE(c->IsPanLocked());
  bar->ActivatePane(0, true);
  viewer::CCImageView* first = bar->GetPane(0)->GetView();
  viewer::CCImageView* second = bar->GetPane(1)->GetView();
  ASSERT_TRUE(first->IsScrollable() && second->IsScrollable());
  const POINT start = first->GetScrollPos();
  first->ScrollBy(-40, -30);
  // The other pane goes where the active one was asked to go (each clamped to its own
  // image; both show the same size here).
  EXPECT_EQ(first->GetScrollPos().x, start.x - 40);
  EXPECT_EQ(second->GetScrollPos().x, first->GetScrollPos().x);
  EXPECT_EQ(second->GetScrollPos().y, first->GetScrollPos().y);
  // The layouts: two items allow one and two panes.
  ui::CmdUI three(viewer::CMP_ONEUP + 2);
  three.DoUpdate(c);
  EXPECT_FALSE(three.IsEnabled());
  Run(c, viewer::CMP_ONEUP);
  EXPECT_EQ(c->GetLayoutCount(), 1);
  EXPECT_FALSE(bar->GetPane(1)->isVisible());
}

TEST_F(ComparatorWindow, ANameWithBracesAndABackslashShowsAsItIs) {
  MakePicture("a{b}\\c.jpg", 64, 48, "#808080", nullptr);
  MakePicture("plain.jpg", 64, 48, "#808080", nullptr);
  OpenOn(2);
  options->GetCompareOptions().Access()->text = 1;
  CImageComparator* c = Compare({"a{b}\\c.jpg", "plain.jpg"});
  ASSERT_NE(c, nullptr);
  const int pane = c->GetImageBar()->GetPaneItem(0) == 0 ? 0 : 1;
  const std::string shown =
      c->GetImageBar()->GetStrip(pane)->GetTextBox()->toPlainText().toStdString();
  EXPECT_NE(shown.find("a{b}\\c.jpg"), std::string::npos) << shown;
}

// Comparators that exist, shown or not, once deferred deletions have run.
int LiveComparators() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  int count = 0;
  for (QWidget* widget : QApplication::allWidgets())
    if (dynamic_cast<CImageComparator*>(widget)) ++count;
  return count;
}

TEST_F(ComparatorWindow, ASelectionItCannotShowLeavesTheBrowserAndNoWindowBehind) {
  // Only files no decoder reads: the filter leaves nothing to compare.
  std::ofstream(folder / "notes.txt") << "not a picture";
  std::ofstream(folder / "data.bin") << "neither";
  OpenOn(2);
  Select({"notes.txt", "data.bin"});
  ASSERT_EQ(LiveComparators(), 0);
  // The browser offers no comparison of such a selection; a caller that asks all the same
  // gets no window.
  EXPECT_FALSE(Run(Controller()->GetList(), TOOLS_COMPARE));
  EXPECT_FALSE(OpenOnSelection());
  QApplication::processEvents();
  EXPECT_TRUE(browser->isVisible());
  EXPECT_EQ(Comparator(), nullptr);
  EXPECT_EQ(LiveComparators(), 0);
}

TEST_F(ComparatorWindow, AnArchiveMemberWithoutALocalFileLeavesTheBrowserShown) {
  // Two pictures inside a zip: their items have no file of their own on disk.
  const fs::path src = picora::test::MakeTempDir("cmpzip");
  ASSERT_TRUE(Convert("-size 64x48 xc:'#c04040' '" + (src / "m1.jpg").string() + "'"));
  ASSERT_TRUE(Convert("-size 64x48 xc:'#40c040' '" + (src / "m2.jpg").string() + "'"));
  zip = folder / "Pair.zip";
  ASSERT_EQ(
      std::system(
          ("cd '" + src.string() + "' && zip -q '" + zip.string() + "' m1.jpg m2.jpg").c_str()),
      0);
  OpenOn(1);
  ui::ListCtrl* list = Controller()->GetListCtrl();
  const RECT cell = list->GetItemRect(IndexOf("Pair.zip"), ui::LVIR_ICON);
  const QPoint centre((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
  picora::test::DoubleClick(list->viewport(), Qt::LeftButton, centre);
  ASSERT_TRUE(PumpUntil([&] { return IndexOf("m1.jpg") >= 0 && IndexOf("m2.jpg") >= 0; }, 20000));
  Select({"m1.jpg", "m2.jpg"});
  ASSERT_EQ(LiveComparators(), 0);
  // Through the command when the browser offers it, else as a caller asking all the same.
  if (!Run(Controller()->GetList(), TOOLS_COMPARE)) {
    EXPECT_FALSE(OpenOnSelection());
  }
  QApplication::processEvents();
  EXPECT_TRUE(browser->isVisible());
  EXPECT_EQ(Comparator(), nullptr);
  EXPECT_EQ(LiveComparators(), 0);
}

TEST_F(ComparatorWindow, DeleteAsksNamingTheFileAndRemovesExactlyThatFile) {
  MakePicture("a.jpg", 64, 48, "#808080", nullptr);
  MakePicture("b.jpg", 64, 48, "#808080", nullptr);
  OpenOn(2);
  CImageComparator* c = Compare({"a.jpg", "b.jpg"});
  ASSERT_NE(c, nullptr);
  std::string asked;
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked = r.text;
    return ui::IDYES;
  });
  c->GetImageBar()->ActivatePane(1, true);
  const std::string doomed = c->GetItems()[c->GetImageBar()->GetPaneItem(1)]->GetPath();
  EXPECT_TRUE(Run(c, viewer::CMP_EDIT_DELETE));
  ui::SetMessageBoxHook(previous);
  EXPECT_NE(asked.find(doomed), std::string::npos) << asked;
  EXPECT_NE(asked.find("您確定您要移除"), std::string::npos) << asked;
  EXPECT_FALSE(fs::exists(doomed));
  const std::string kept = doomed == (folder / "a.jpg").string() ? "b.jpg" : "a.jpg";
  EXPECT_TRUE(fs::exists(folder / kept));
  EXPECT_EQ(c->GetItems().size(), 1u);
  EXPECT_EQ(c->GetImageBar()->GetPaneItem(1), -1);
}

TEST_F(ComparatorWindow, PlacementAndLayoutSurviveARestartAndSaveAsWritesTheChosenType) {
  MakePicture("a.jpg", 64, 48, "#808080", nullptr);
  MakePicture("b.jpg", 64, 48, "#808080", nullptr);
  OpenOn(2);
  // The first comparator ever opens maximized.
  CImageComparator* c = Compare({"a.jpg", "b.jpg"});
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isMaximized());
  c->showNormal();
  c->setGeometry(50, 60, 640, 400);
  Run(c, viewer::CMP_ONEUP);
  Run(c, viewer::CMP_ZOOM_WIDTH);
  c->close();
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 5000));
  Controller()->GetList()->setFocus();
  c = Compare({"a.jpg", "b.jpg"});
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->isMaximized());
  EXPECT_EQ(c->size(), QSize(640, 400));
  EXPECT_EQ(c->GetZoomMode(), 1);
  // Save As: the file dialog chooses a PNG name.
  const fs::path saved = folder / "copy.png";
  QTimer chooser;
  chooser.setInterval(5);
  QObject::connect(&chooser, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
        chooser.stop();
        // The type is the one the file-type list names, as a user picks it there.
        for (const QString& filter : d->nameFilters())
          if (filter.contains(QStringLiteral("*.png"), Qt::CaseInsensitive)) {
            d->selectNameFilter(filter);
            emit d->filterSelected(filter);
            break;
          }
        d->selectFile(QString::fromStdString(saved.string()));
        static_cast<QDialog*>(d)->accept();
        return;
      }
  });
  chooser.start();
  c->GetImageBar()->ActivatePane(0, true);
  Run(c, viewer::CMP_FILE_SAVEAS);
  ASSERT_TRUE(fs::exists(saved));
  EXPECT_FALSE(QImage(QString::fromStdString(saved.string())).isNull());
  // Written as PNG, not as a JPEG under a PNG name.
  char magic[8] = {};
  std::ifstream(saved, std::ios::binary).read(magic, sizeof magic);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

}  // namespace
