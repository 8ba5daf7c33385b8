// The image comparator: its layout arithmetic and comparison texts, and the window opened
// from a real browser over a real catalog of ImageMagick JPEGs by command 2528.
#include "frames/comparator.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <fstream>
#include <map>
#include <set>

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "browser/tool_commands.h"
#include "choose_file.h"
#include "comparator_fixture.h"
#include "dialog_script.h"
#include "editor/controls/histogram_graph.h"
#include "filelist/drop_source.h"
#include "frames/picker_dialogs.h"
#include "model/archive_folder.h"
#include "model/dir_entries_data_object.h"
#include "model/dir_entry.h"
#include "ui/controls/rich_edit.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/drag_drop.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"
#include "viewer/comparator/add_file_view.h"
#include "viewer/comparator/compare_list_bar.h"
#include "viewer/comparator/compare_props_dlg.h"
#include "viewer/comparator/compare_text.h"
#include "viewer/comparator/image_comparator.h"

namespace {

using namespace viewer_test;
using viewer::CAddFileView;
using viewer::CImageComparator;
using viewer::CompareTextSettings;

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
  ASSERT_TRUE(PumpUntil([&] { return c->GetImageBar()->GetPane(2)->isVisible(); }, 60000));
  // Each pane shows its picture's colour.
  const QColor expected[] = {QColor("#d02020"), QColor("#20c020"), QColor("#2040d0")};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(c->GetImageBar()->GetPane(k)->GetView()->GetImage());
    EXPECT_TRUE(PumpUntil([&] { return Near(CentreColour(c, k), expected[k]); }, 60000))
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
  EXPECT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 60000));
}

// The field picker of these tests: it answers with the exposure time whatever it is asked.
struct ExposureTimePicker : PickerDialogs {
  int RunColumnPicker(DataManager*, QWidget*, app::COptions&) override { return ui::IDCANCEL; }
  int RunTilesPicker(DataManager*, QWidget*, app::COptions&, int) override { return ui::IDCANCEL; }
  int RunFieldPicker(DataManager* hub, QWidget*, int, unsigned, std::vector<int>& groups,
                     std::vector<int>& tags) override {
    const CMetadataManager* manager = MetadataManagerOf(hub);
    int code = -1;
    if (!manager || !CMetadataManager::LookupExifTag(0x829A, code)) return ui::IDCANCEL;
    groups = {manager->GetGroupOf(code)};
    tags = {code};
    token = CMetadataUtility::BuildTemplateTokens(*manager, groups, tags);
    return ui::IDOK;
  }
  int RunSingleFieldPicker(DataManager*, QWidget*, int, unsigned, int&, int&) override {
    return ui::IDCANCEL;
  }
  std::string token;
};

// Command 2490: the pane page turns the fixed values off and takes a picked field with its
// name, the thumbnail page its own switch; after OK the strips follow, after Cancel nothing.
TEST_F(ComparatorWindow, TheTextSettingsDialogChangesWhatTheStripsShow) {
  MakePicture("a.jpg", 120, 90, "#d02020", "1/60");
  MakePicture("b.jpg", 160, 90, "#20c020", "1/125");
  OpenOn(2);
  options->GetCompareOptions().Access()->text = 1;
  CImageComparator* c = Compare({"a.jpg", "b.jpg"});
  ASSERT_NE(c, nullptr);
  ExposureTimePicker picker;
  PickerDialogs* saved = PickerDialogsSlot();
  PickerDialogsSlot() = &picker;
  const auto click = [](ui::Dialog* dialog, UINT id) {
    auto* button = dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  };
  const CompareTextSettings thumbBefore = c->GetThumbTextSettings();

  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    auto* dialog = dynamic_cast<viewer::CDlgComparePropsMain*>(modal);
    ASSERT_NE(dialog, nullptr);
    viewer::CDlgComparePropSetup* page = dialog->GetImagePage();
    ASSERT_TRUE(page->isVisible());
    EXPECT_FALSE(dialog->GetThumbnailPage()->isVisible());
    for (UINT id : {viewer::IDC_CMP_SHOW_NAME, viewer::IDC_CMP_SHOW_SIZE, viewer::IDC_CMP_SHOW_DIMS,
                    viewer::IDC_CMP_SHOW_TYPE, viewer::IDC_CMP_SHOW_DATE})
      page->CheckDlgButton(id, 0);
    click(page, viewer::IDC_CMP_CLEAR);
    EXPECT_FALSE(page->GetDlgItem(viewer::IDC_CMP_CLEAR)->isEnabled());
    click(page, viewer::IDC_CMP_PICK_FIELDS);
    EXPECT_TRUE(page->GetDlgItem(viewer::IDC_CMP_CLEAR)->isEnabled());
    EXPECT_TRUE(page->GetDlgItem(viewer::IDC_CMP_FIELD_NAMES)->isEnabled());
    page->CheckDlgButton(viewer::IDC_CMP_FIELD_NAMES, 1);
    // The user's tab change reads the page left and shows the other one.
    QTabBar* tabs = dialog->GetTabs()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    EXPECT_FALSE(page->isVisible());
    ASSERT_TRUE(dialog->GetThumbnailPage()->isVisible());
    EXPECT_EQ(dialog->GetImageSettings().showName, 0);
    dialog->GetThumbnailPage()->CheckDlgButton(viewer::IDC_CMP_SHOW_TYPE, 1);
    click(dialog, ui::IDOK);
  });
  ASSERT_TRUE(Run(c, viewer::CMP_TEXTOPTIONS));
  EXPECT_EQ(script.Left(), 0u);
  const CompareTextSettings& image = c->GetImageTextSettings();
  EXPECT_EQ(
      image.showName + image.showSize + image.showDimensions + image.showType + image.showDate, 0);
  EXPECT_FALSE(picker.token.empty());
  EXPECT_EQ(image.metadataTemplate, picker.token);
  EXPECT_EQ(image.includeFieldNames, 1);
  EXPECT_EQ(c->GetThumbTextSettings().showType, 1);
  EXPECT_EQ(c->GetThumbTextSettings().showName, thumbBefore.showName);
  const std::string strip = StripHtml(c, 0);
  EXPECT_EQ(strip.find("a.jpg"), std::string::npos) << strip;
  EXPECT_EQ(strip.find("120x90"), std::string::npos) << strip;
  EXPECT_NE(strip.find("1/60"), std::string::npos) << strip;

  // Cancel keeps what was there.
  script.Then([&](QWidget* modal) {
    auto* dialog = dynamic_cast<viewer::CDlgComparePropsMain*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->GetImagePage()->CheckDlgButton(viewer::IDC_CMP_SHOW_NAME, 1);
    click(dialog, ui::IDCANCEL);
  });
  ASSERT_TRUE(Run(c, viewer::CMP_TEXTOPTIONS));
  EXPECT_EQ(c->GetImageTextSettings().showName, 0);
  PickerDialogsSlot() = saved;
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
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 60000));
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
        viewer_test::ChooseFile(d, saved);
        return;
      }
  });
  chooser.start();
  // The panes are given their items again once the window is up.
  ASSERT_TRUE(PumpUntil([&] { return c->GetImageBar()->GetPaneItem(0) != -1; }, 60000));
  c->GetImageBar()->ActivatePane(0, true);
  ASSERT_TRUE(Run(c, viewer::CMP_FILE_SAVEAS)) << "Save As was not enabled";
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(saved); }, 60000))
      << (chooser.isActive() ? "no file dialog came up" : "the file dialog was answered");
  EXPECT_FALSE(QImage(QString::fromStdString(saved.string())).isNull());
  // Written as PNG, not as a JPEG under a PNG name.
  char magic[8] = {};
  std::ifstream(saved, std::ios::binary).read(magic, sizeof magic);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// ---------------------------------------------------------------- the list of pictures

std::string LocalPath(const DirEntryRefCountPtr& item) {
  std::string path;
  if (item) item->GetLocalPath(path, false, nullptr, 0);
  return path;
}

// Row i of the list and item i of the comparator name the same file, and the list's own
// table agrees.
void ExpectTablesAgree(CImageComparator* c) {
  CAddFileView* list = c->GetList();
  ASSERT_EQ(list->GetRowCount(), int(c->GetItems().size()));
  ASSERT_EQ(list->GetItems().size(), c->GetItems().size());
  for (int row = 0; row < list->GetRowCount(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list->GetPath(row), LocalPath(c->GetItems()[row]));
    EXPECT_EQ(list->GetPath(row), LocalPath(list->GetItems()[row]));
  }
}

class ComparatorList : public ComparatorWindow {
 protected:
  void TearDown() override {
    viewer::CThumbLoader::HoldForTests(false);
    ComparatorWindow::TearDown();
  }
  // Opens the comparator through the browser's slot on a table the test makes (repeated
  // paths are not something the browser's own selection has).
  CImageComparator* CompareTable(const CDirRefTable& items) {
    if (!ImageComparatorsSlot()->OpenComparator(items, *hub, browser.get(), options.get()))
      return nullptr;
    PumpUntil([&] { return Comparator() != nullptr; }, 10000);
    return Comparator();
  }
  DirEntryRefCountPtr Item(const std::string& name) {
    const int i = IndexOf(name);
    return i >= 0 ? Controller()->GetItem(i) : hub->GetItem((folder / name).string());
  }
  // Every painted cell's thumbnail has come back.
  static bool ThumbnailsSettled(CAddFileView* list, viewer::CCompareListBar* bar) {
    list->viewport()->repaint();
    QApplication::processEvents();
    return bar->GetLoader()->IsIdle() && bar->GetLoader()->QueuedCount() == 0;
  }
  QPoint BadgePoint(CAddFileView* list, int row) {
    return list->GetBadgeRect(list->GetCellRect(row)).center();
  }
  QPoint CellCentre(CAddFileView* list, int row) { return list->GetCellRect(row).center(); }
};

TEST_F(ComparatorList, RepeatsAndPlpFilesAreDroppedAndOkSelectsTheTaggedPictures) {
  const char* names[] = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
  for (const char* name : names) MakePicture(name, 64, 48, "#808080", nullptr);
  std::ofstream(folder / "album.plp") << "a project, not a picture";
  OpenOn(6);
  CDirRefTable chosen;
  for (const char* name : names) chosen.push_back(Item(name));
  chosen.insert(chosen.begin() + 2, Item("a.jpg"));
  chosen.push_back(Item("album.plp"));
  ASSERT_EQ(chosen.size(), 7u);
  CImageComparator* c = CompareTable(chosen);
  ASSERT_NE(c, nullptr);
  CAddFileView* list = c->GetList();
  ASSERT_TRUE(c->GetListBar()->isVisible());
  // Five rows, one per picture, and both tables say the same.
  ASSERT_EQ(list->GetRowCount(), 5);
  ExpectTablesAgree(c);
  std::set<std::string> distinct;
  for (int row = 0; row < 5; ++row) distinct.insert(list->GetPath(row));
  EXPECT_EQ(distinct.size(), 5u);
  // A click on a badge tags the row; a second click untags it; a click elsewhere in the cell
  // only selects.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, BadgePoint(list, 1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, BadgePoint(list, 3));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, BadgePoint(list, 4));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, BadgePoint(list, 4));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(list, 2));
  EXPECT_EQ(list->GetSelectedRow(), 2);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(list->IsItemTagged(row), row == 1 || row == 3) << row;
  const std::set<std::string> wanted = {list->GetPath(1), list->GetPath(3)};
  // OK: the browser comes back with exactly the tagged pictures selected.
  QTest::mouseClick(c->GetListBar()->GetButtons()->GetButton(viewer::CMP_LIST_OK), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return Comparator() == nullptr && browser->isVisible(); }, 60000));
  CDirRefTable selected;
  Controller()->GetSelection(selected);
  std::set<std::string> got;
  for (const DirEntryRefCountPtr& item : selected) got.insert(LocalPath(item));
  EXPECT_EQ(got, wanted);
}

TEST_F(ComparatorList, RemovalsKeepRowsAndItemsTogetherAndALateFailureRemovesOnlyItsRow) {
  const char* names[] = {"a.jpg", "b.jpg", "c.jpg", "e.jpg", "f.jpg"};
  const char* colours[] = {"#d02020", "#20c020", "#2040d0", "#c0c020", "#20c0c0"};
  for (int i = 0; i < 5; ++i) MakePicture(names[i], 64, 48, colours[i], nullptr);
  // A file a decoder claims by its name but cannot read.
  std::ofstream(folder / "d.jpg") << "not really a JPEG";
  OpenOn(6);
  CDirRefTable chosen;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})
    chosen.push_back(Item(name));
  // The loader waits until the test has removed rows under its pending results.
  viewer::CThumbLoader::HoldForTests(true);
  CImageComparator* c = CompareTable(chosen);
  ASSERT_NE(c, nullptr);
  CAddFileView* list = c->GetList();
  viewer::CCompareListBar* bar = c->GetListBar();
  ASSERT_EQ(list->GetRowCount(), 6);
  ASSERT_TRUE(PumpUntil(
      [&] {
        list->viewport()->repaint();
        return bar->GetLoader()->QueuedCount() >= 6;
      },
      5000));
  // Remove "b.jpg" (row 1) with the Delete key: "d.jpg" moves from row 3 to row 2, the
  // index its pending request was made with now names "e.jpg".
  list->setFocus();
  list->SelectItem(1);
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(list->GetRowCount(), 5);
  ExpectTablesAgree(c);
  EXPECT_EQ(list->GetSelectedRow(), 1) << "the row that moved into its place";
  // Remove "f.jpg" too, the last row, whose result is still pending as well.
  list->SelectItem(4);
  QTest::keyClick(list, Qt::Key_Delete);
  ASSERT_EQ(list->GetRowCount(), 4);
  EXPECT_EQ(list->GetSelectedRow(), 3) << "the new last row";
  viewer::CThumbLoader::HoldForTests(false);
  ASSERT_TRUE(PumpUntil([&] { return ThumbnailsSettled(list, bar); }, 10000));
  QApplication::processEvents();
  // Only the picture that does not decode went.
  std::vector<std::string> left;
  for (int row = 0; row < list->GetRowCount(); ++row)
    left.push_back(fs::path(list->GetPath(row)).filename());
  EXPECT_EQ(left, (std::vector<std::string>{"a.jpg", "c.jpg", "e.jpg"}));
  ExpectTablesAgree(c);
  // The panes walk the rows: the first pane steps from a.jpg to the next row's file.
  viewer::CImageBar* panes = c->GetImageBar();
  // One pane: stepping skips rows other panes show.
  Run(c, viewer::CMP_ONEUP);
  c->GetImageBar()->ActivatePane(0, true);
  const int before = panes->GetPaneItem(0);
  ASSERT_EQ(list->GetPath(before), (folder / "a.jpg").string());
  Run(c, viewer::CMP_NEXTIMAGE);
  const int after = panes->GetPaneItem(0);
  ASSERT_GE(after, 0);
  EXPECT_EQ(LocalPath(c->GetItems()[after]), list->GetPath(list->GetNextInView(before)));
  // Remove from the viewer through the comparator's own command: the list follows.
  Run(c, viewer::CMP_FILE_CLOSE);
  EXPECT_EQ(list->GetRowCount(), 2);
  ExpectTablesAgree(c);
}

TEST_F(ComparatorList, FiveHundredThumbnailsStayWithinTenMegabytesAndComeBackWhenScrolledTo) {
  // One picture under 500 names: every name is its own cache entry.
  MakePicture("seed.jpg", 200, 150, "#6080a0", nullptr);
  CDirRefTable chosen;
  for (int i = 0; i < 500; ++i) {
    const fs::path name = folder / ("p" + std::to_string(1000 + i) + ".jpg");
    fs::copy_file(folder / "seed.jpg", name);
    chosen.push_back(hub->GetItem(name.string()));
  }
  OpenBrowser(folder);
  CImageComparator* c = CompareTable(chosen);
  ASSERT_NE(c, nullptr);
  CAddFileView* list = c->GetList();
  viewer::CCompareListBar* bar = c->GetListBar();
  ASSERT_EQ(list->GetRowCount(), 500);
  viewer::CThumbCache& cache = list->GetCache();
  std::int64_t most = 0;
  // Walk the whole list the way scrolling does, a screenful at a time.
  for (int row = 0; row < 500; ++row) {
    list->scrollTo(list->model()->index(row, 0));
    ASSERT_TRUE(PumpUntil([&] { return ThumbnailsSettled(list, bar); }, 20000)) << row;
    most = std::max(most, cache.GetBytesInUse());
    ASSERT_LE(cache.GetBytesInUse(), viewer::CThumbCache::kBudgetBytes) << row;
  }
  // The budget was reached: the first thumbnails went.
  EXPECT_GT(most, viewer::CThumbCache::kBudgetBytes * 9 / 10);
  const std::string first = list->GetPath(0);
  EXPECT_FALSE(cache.Lookup(first, nullptr));
  // Back at the top, the first cell's thumbnail is loaded again.
  list->scrollTo(list->model()->index(0, 0));
  ASSERT_TRUE(PumpUntil(
      [&] {
        const viewer::ThumbResult* entry = nullptr;
        return ThumbnailsSettled(list, bar) && cache.Lookup(first, &entry) && entry &&
               entry->thumbnail;
      },
      20000));
  EXPECT_LE(cache.GetBytesInUse(), viewer::CThumbCache::kBudgetBytes);
}

TEST_F(ComparatorList, DraggingARowReordersTheWalkAndOutsideFilesAreRefused) {
  const char* names[] = {"a.jpg", "b.jpg", "c.jpg"};
  for (const char* name : names) MakePicture(name, 64, 48, "#808080", nullptr);
  OpenOn(3);
  CImageComparator* c = Compare({"a.jpg", "b.jpg", "c.jpg"});
  ASSERT_NE(c, nullptr);
  CAddFileView* list = c->GetList();
  ASSERT_EQ(list->GetRowCount(), 3);
  const std::string first = list->GetPath(0);
  // Drag row 0 and drop it on the right half of the last cell: it goes to the end.
  const QPoint target = list->GetCellRect(2).center() + QPoint(20, 0);
  DWORD allowed = 0;
  std::vector<std::string> dragged;
  bool entered = false, dropped = false;
  auto previous = CDropSource::SetDragHook(
      [&](QWidget*, DirEntriesDataObject* data, DWORD effects, const QPixmap&) -> DWORD {
        allowed = effects;
        data->GetLocalFiles(dragged);
        QDragEnterEvent enter(target, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        entered = enter.isAccepted();
        QDragMoveEvent move(target, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(target, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
        dropped = drop.isAccepted();
        return dropped ? ui::DROPEFFECT_COPY : 0;
      });
  QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(list, 0));
  EXPECT_EQ(list->GetSelectedRow(), 0);
  list->BeginDragOut();
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(list, 0));
  CDropSource::SetDragHook(previous);
  // The drag carried the row's own file, as the program's item drag.
  EXPECT_EQ(dragged, std::vector<std::string>{first});
  EXPECT_NE(allowed & ui::DROPEFFECT_COPY, 0u);
  EXPECT_TRUE(entered);
  EXPECT_TRUE(dropped);
  EXPECT_EQ(list->GetViewOrder(), (std::vector<int>{1, 2, 0}));
  // Rows keep their items: only the order the user sees changed.
  ExpectTablesAgree(c);
  EXPECT_EQ(list->GetPath(0), first);
  EXPECT_EQ(list->GetNextInView(2), 0);
  EXPECT_EQ(list->GetNextInView(0), -1);
  EXPECT_EQ(list->GetPreviousInView(1), -1);
  // A drop released where the drag began moves nothing.
  {
    DirEntriesDataObject own;
    own.Build(CDirRefTable{c->GetItems()[1]});
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(list, 1));
    EXPECT_FALSE(list->DropItems(&own, CellCentre(list, 1) + QPoint(10, 5)));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(list, 1));
    EXPECT_EQ(list->GetViewOrder(), (std::vector<int>{1, 2, 0}));
  }
  // A plain file dropped from another program is refused.
  {
    QMimeData outside;
    outside.setUrls({QUrl::fromLocalFile(QString::fromStdString((folder / "a.jpg").string()))});
    const QPoint at = list->GetCellRect(1).center() - QPoint(20, 0);
    QDragEnterEvent enter(at, Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &outside, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(list->GetViewOrder(), (std::vector<int>{1, 2, 0}));
  }
  // Tag all and OK: the browser gets all three back.
  QTest::mouseClick(c->GetListBar()->GetButtons()->GetButton(viewer::CMP_LIST_TAG_ALL),
                    Qt::LeftButton);
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(list->IsItemTagged(row));
  QTest::mouseClick(c->GetListBar()->GetButtons()->GetButton(viewer::CMP_LIST_OK), Qt::LeftButton);
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 60000));
  CDirRefTable selected;
  Controller()->GetSelection(selected);
  EXPECT_EQ(selected.size(), 3u);
}

TEST_F(ComparatorList, DoubleClickingARowKeepsThatPictureAlone) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    MakePicture(name, 64, 48, "#808080", nullptr);
  OpenOn(3);
  CImageComparator* c = Compare({"a.jpg", "b.jpg", "c.jpg"});
  ASSERT_NE(c, nullptr);
  CAddFileView* list = c->GetList();
  list->SetItemTag(0, 1, true);
  list->SetItemTag(1, 1, true);
  // A double click on a badge toggles twice and leaves the comparator open.
  picora::test::DoubleClick(list->viewport(), Qt::LeftButton, BadgePoint(list, 2));
  QApplication::processEvents();
  EXPECT_EQ(list->IsItemTagged(2), 0);
  EXPECT_TRUE(c->isVisible());
  const std::string kept = list->GetPath(2);
  picora::test::DoubleClick(list->viewport(), Qt::LeftButton, CellCentre(list, 2));
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 60000));
  CDirRefTable selected;
  Controller()->GetSelection(selected);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(LocalPath(selected[0]), kept);
}

TEST_F(ComparatorList, TheContextMenuSendsToThePaneAndRemovesAfterAsking) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    MakePicture(name, 64, 48, "#808080", nullptr);
  OpenOn(3);
  // One row: only the mini viewer is offered of the first four.
  CImageComparator* c = Compare({"a.jpg"});
  ASSERT_NE(c, nullptr);
  CAddFileView* list = c->GetList();
  std::map<UINT, bool> enabled;
  UINT choice = 0;
  auto previous = ui::SetPopupMenuHook([&](QMenu* menu) -> UINT {
    enabled.clear();
    for (QAction* action : menu->actions())
      if (UINT id = ui::CommandOf(action)) enabled[id] = action->isEnabled();
    return choice;
  });
  const auto openMenu = [&](int row) {
    const QPoint at = CellCentre(list, row);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &event);
  };
  list->SelectItem(0);
  openMenu(0);
  EXPECT_FALSE(enabled[viewer::CMP_LIST_SEND_TO_ACTIVE]);
  EXPECT_FALSE(enabled[viewer::CMP_LIST_REMOVE_FROM_VIEWER]);
  EXPECT_FALSE(enabled[viewer::CMP_LIST_REMOVE]);
  EXPECT_TRUE(enabled[viewer::CMP_LIST_MINI_VIEWER]);
  EXPECT_TRUE(enabled[viewer::CMP_LIST_TAG]);
  EXPECT_FALSE(enabled[viewer::CMP_LIST_UNTAG]);
  c->close();
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }, 60000));
  Controller()->GetList()->setFocus();
  c = Compare({"a.jpg", "b.jpg", "c.jpg"});
  ASSERT_NE(c, nullptr);
  list = c->GetList();
  Run(c, viewer::CMP_ONEUP);
  c->GetImageBar()->ActivatePane(0, true);
  // Send the third row to the active pane.
  choice = viewer::CMP_LIST_SEND_TO_ACTIVE;
  list->SelectItem(2);
  openMenu(2);
  EXPECT_EQ(c->GetImageBar()->GetPaneItem(0), 2);
  // Remove (and delete) the selected row after a Yes.
  std::string asked;
  auto boxes = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked = r.text;
    return ui::IDYES;
  });
  choice = viewer::CMP_LIST_REMOVE;
  const std::string doomed = list->GetPath(1);
  list->SelectItem(1);
  openMenu(1);
  ui::SetMessageBoxHook(boxes);
  ui::SetPopupMenuHook(previous);
  EXPECT_FALSE(asked.empty());
  EXPECT_FALSE(fs::exists(doomed));
  EXPECT_EQ(list->GetRowCount(), 2);
  ExpectTablesAgree(c);
}

TEST_F(ComparatorList, APictureOfFiveGibibytesShowsItsWholeSize) {
  MakePicture("a.jpg", 64, 48, "#808080", nullptr);
  // A sparse file: 5 GiB on paper, nothing on disk.
  const fs::path big = folder / "big.jpg";
  std::ofstream(big).put('\0');
  fs::resize_file(big, std::uintmax_t(5) << 30);
  OpenBrowser(folder);
  // Its thumbnail would fail and take the row away: the loader waits.
  viewer::CThumbLoader::HoldForTests(true);
  CImageComparator* c =
      CompareTable({hub->GetItem((folder / "a.jpg").string()), hub->GetItem(big.string())});
  ASSERT_NE(c, nullptr);
  CAddFileView* list = c->GetList();
  ASSERT_EQ(list->GetRowCount(), 2);
  viewer::ThumbItemInfo info;
  info.row = 1;
  info.flags = viewer::kThumbInfoSize;
  ASSERT_EQ(list->GetItemInfo(info), 1);
  EXPECT_EQ(info.fileSize, std::uint64_t(5) << 30);
}

// ---------------------------------------------------------------- the cache alone

TEST(ComparatorThumbCache, EvictsOldestFirstAndReplacingAPathCountsItOnce) {
  viewer::CThumbCache cache;
  const auto thumb = [](int w, int h) {
    auto result = std::make_unique<viewer::ThumbResult>();
    result->thumbnail = std::make_unique<imaging::Dib>();
    result->thumbnail->Create(w, h, 24);
    return result;
  };
  // 1000 x 1000 x 24 bits: 3,000,000 bytes each; three fit, a fourth evicts the first.
  for (const char* path : {"/a", "/b", "/c"}) cache.Put(path, thumb(1000, 1000));
  EXPECT_EQ(cache.GetBytesInUse(), 9000000);
  cache.Put("/b", thumb(1000, 1000));
  EXPECT_EQ(cache.GetBytesInUse(), 9000000);
  cache.Put("/d", thumb(1000, 1000));
  EXPECT_FALSE(cache.Lookup("/a", nullptr));
  EXPECT_TRUE(cache.Lookup("/b", nullptr));
  EXPECT_LE(cache.GetBytesInUse(), viewer::CThumbCache::kBudgetBytes);
  // A pending entry costs nothing; removing it lets the path be asked for again.
  cache.Put("/e", nullptr);
  const viewer::ThumbResult* entry = reinterpret_cast<const viewer::ThumbResult*>(1);
  EXPECT_TRUE(cache.Lookup("/e", &entry));
  EXPECT_EQ(entry, nullptr);
  cache.Remove("/e");
  EXPECT_FALSE(cache.Lookup("/e", nullptr));
  // One thumbnail above the whole budget empties the cache and stays alone.
  cache.Put("/huge", thumb(2000, 2000));
  EXPECT_EQ(cache.GetCount(), 1u);
  EXPECT_EQ(cache.GetBytesInUse(), 12000000);
  cache.Clear();
  EXPECT_EQ(cache.GetBytesInUse(), 0);
}

}  // namespace
