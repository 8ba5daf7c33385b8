// Edit mode with the program's own editor, in a viewer opened by a double click in a real
// browser over a real catalog: the edit panel, the view tabs and the preview bar as the
// viewer sets them up, a test filter group applied, undone and redone, the photo's file
// untouched until a save (and left as it was by a save that fails), the history's byte budget
// with its spill file on a 24 MP photo, the preview bar's command, and every page of the
// program's filter groups shown whole in the panel at its default width.
#include "viewer/viewer_editor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "editor/filters/filter_groups.h"
#include "editor/filters/tab_filter_sheet.h"
#include "editor/manager/filter_group_table.h"
#include "editor/manager/filter_info.h"
#include "editor/panels/edit_panel_dlg.h"
#include "editor/views/edit_preview_bar.h"
#include "editor/views/view_tab_manager.h"
#include "foundation/registry/reg_key.h"
#include "panes/menu_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "platform/folders.h"
#include "plugins/image/file_replace.h"
#include "resources/strings.h"
#include "test_filter_groups.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "viewer/edit_commands.h"
#include "viewer/image_view_wnd.h"
#include "viewer/tool_bars/edit_panel.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_file_commands.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer_window_fixture.h"
#include "widget_fit.h"

namespace {

using namespace viewer_test;
using namespace viewer;
using editor::CViewTabManager;
using picora::test::ScopedTestGroup;
using picora::test::TestEffect;

constexpr UINT kStringStepsDropped = 26171;

std::string Sha256(const fs::path& file) {
  QFile in(QString::fromStdString(file.string()));
  if (!in.open(QIODevice::ReadOnly)) return {};
  return QCryptographicHash::hash(in.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

struct timespec ModifiedAt(const fs::path& file) {
  struct stat info {};
  ::stat(file.c_str(), &info);
  return info.st_mtim;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The pixels of a bitmap that differ from a picture's; -1 when the sizes differ.
int Differences(const imaging::Dib* dib, const QImage& picture) {
  if (!dib || dib->GetWidth() != picture.width() || dib->GetHeight() != picture.height()) return -1;
  int differ = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      BYTE bgr[3];
      dib->GetPixelColor(x, y, bgr);
      const QColor c = picture.pixelColor(x, y);
      if (bgr[2] != c.red() || bgr[1] != c.green() || bgr[0] != c.blue()) ++differ;
    }
  return differ;
}

bool SameRows(const imaging::Dib* a, const imaging::Dib& b) {
  return a && a->GetImageSize() == b.GetImageSize() &&
         std::memcmp(a->bits, b.bits, std::size_t(b.GetImageSize())) == 0;
}

std::uint64_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6)) * 1024;
  return 0;
}

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.insert(entry.path().filename().string());
  return names;
}

class ViewerEditorTest : public ViewerWindowFixture {
 protected:
  void TearDown() override {
    plugins::SetReplaceRenameForTesting(nullptr);
    if (previousHook_) ui::SetMessageBoxHook(previousHook_);
    ViewerWindowFixture::TearDown();
  }
  // A double click on the photo in a browser of the folder; the viewer with it decoded.
  Viewer* Open(const std::string& name) {
    OpenBrowser(folder_);
    Viewer* viewer = DoubleClick(name);
    if (viewer) {
      EXPECT_TRUE(Decoded(viewer));
    }
    return viewer;
  }
  // The menu item of `id` in the menu bar, updated as before its menu opens.
  static QAction* MenuItem(Viewer* viewer, UINT id) {
    for (QMenu* menu : viewer->GetMenuBar()->findChildren<QMenu*>()) {
      if (QAction* action = ui::FindMenuItem(menu, id)) {
        ui::UpdateMenu(menu, viewer);
        return action;
      }
    }
    return nullptr;
  }
  // Edit mode from the Edit menu: the program's own editor.
  static ViewerEditor* EnterFromMenu(Viewer* viewer) {
    QAction* item = MenuItem(viewer, VIEWER_EDITMODE);
    EXPECT_NE(item, nullptr);
    if (!item || !item->isEnabled()) return nullptr;
    item->trigger();
    return viewer->IsEditMode() ? dynamic_cast<ViewerEditor*>(viewer->GetEditor()) : nullptr;
  }
  // As a user's click: the pointer comes over the link first (a link takes a press only
  // while the pointer hovers over its text).
  static void Click(QWidget* button) {
    const QPoint at(std::min(50, button->width() / 2), button->height() / 2);
    QTest::mouseMove(button, at);
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
  }
  // Message boxes answered with `answer` and recorded.
  void Answer(int answer) {
    answer_ = answer;
    if (previousHook_) return;
    previousHook_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      asked_.push_back(r.text);
      return answer_;
    });
  }
  QImage Picture(const fs::path& file) { return QImage(QString::fromStdString(file.string())); }

  fs::path folder_ = picora::test::MakeTempDir("viewer-editor");
  std::vector<std::string> asked_;
  int answer_ = ui::IDOK;
  ui::MessageBoxHook previousHook_;
};

// ---------------------------------------------------------------- the main road

TEST_F(ViewerEditorTest, AGroupAppliedUndoneAndRedoneLeavesThePhotoUntouched) {
  const fs::path photo = folder_ / "photo.png";
  ASSERT_TRUE(Convert("-size 96x64 gradient:red-blue 'PNG24:" + photo.string() + "'"));
  ASSERT_TRUE(Convert("'" + photo.string() +
                      "' -negate 'PNG24:" + (folder_ / "..negated.png").string() + "'"));
  const QImage loaded = Picture(photo), negated = Picture(folder_ / "..negated.png");
  fs::remove(folder_ / "..negated.png");
  const std::string sha = Sha256(photo);
  const struct timespec mtime = ModifiedAt(photo);
  ScopedTestGroup group("COLOR");

  Viewer* viewer = Open("photo.png");
  ASSERT_NE(viewer, nullptr);
  ViewerEditor* editor = EnterFromMenu(viewer);
  ASSERT_NE(editor, nullptr);
  editor::CEditPanelDlg* panel = editor->GetPanel();
  CViewTabManager* tabs = editor->GetTabs();
  // Set up as the manager expects: the panel in the viewer's bar, two tabs, the current one
  // selected, the panes forwarding to the viewer and smoothing.
  EXPECT_EQ(viewer->centralWidget(), tabs);
  EXPECT_EQ(panel->parentWidget(), viewer->GetEditPanelBar()->GetClient());
  EXPECT_EQ(editor->GetManager()->GetHost(), static_cast<IHostAppCB*>(viewer));
  EXPECT_EQ(editor->GetManager()->GetAcceleratorId(), 554);
  // The groups that estimate a file's size estimate it as the photo's own format.
  EXPECT_EQ(editor->GetManager()->GetOutputFormat(), int(PI_FORMAT_ID('P', 'N', 'G', 0)));
  EXPECT_EQ(tabs->GetTabCtrl()->GetItemCount(), 2);
  EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kCurrentTab);
  EXPECT_TRUE(tabs->GetSavedPane()->IsForwardingToHost());
  EXPECT_TRUE(tabs->GetPreviewPane()->IsForwardingToHost());
  // The selection page, with nothing to undo.
  EXPECT_TRUE(panel->SelectionDlg().isVisible());
  EXPECT_FALSE(panel->SelectionDlg().GetUndoButton()->isEnabled());
  EXPECT_EQ(Differences(tabs->GetCurrentStatePane()->GetImage(), loaded), 0);
  EXPECT_EQ(Differences(tabs->GetSavedPane()->GetImage(), loaded), 0);

  // The group from the panel: its preview in tab "預覽".
  Click(panel->SelectionDlg().GetGroupButton(1));  // COLOR
  ASSERT_NE(editor->GetManager()->GetFilter(), nullptr);
  ASSERT_EQ(tabs->GetTabCtrl()->GetItemCount(), 3);
  EXPECT_EQ(tabs->GetCurrentTab(), CViewTabManager::kPreviewTab);
  EXPECT_EQ(tabs->GetTabCtrl()->GetItemText(CViewTabManager::kPreviewTab).rfind("預覽", 0), 0u);
  EXPECT_TRUE(PumpUntil([&] { return tabs->GetPreviewPane()->HasResult() != 0; }, 60000));

  // Apply: a step of the history named in tab "當前", the pixels of `convert -negate`.
  panel->FilterDlg().GetButton(editor::CFilterDlg::kApplyButton)->Click();
  ASSERT_EQ(viewer->GetHistory().GetUndoCount(), 1);
  EXPECT_EQ(viewer->GetHistory().GetUndoDescription(), "測試負片");
  EXPECT_NE(tabs->GetTabCtrl()->GetItemText(CViewTabManager::kCurrentTab).find("測試負片"),
            std::string::npos);
  EXPECT_EQ(Differences(tabs->GetCurrentStatePane()->GetImage(), negated), 0);
  EXPECT_EQ(Differences(tabs->GetSavedPane()->GetImage(), loaded), 0);
  EXPECT_EQ(editor->GetManager()->GetCurrentImage(), viewer->GetHistory().GetCurrentDib());

  // Undo and redo walk back and forth; the manager edits what the current pane shows.
  viewer->SendCommand(VIEWER_EDIT_UNDO);
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 0);
  EXPECT_EQ(Differences(tabs->GetCurrentStatePane()->GetImage(), loaded), 0);
  EXPECT_EQ(Differences(editor->GetManager()->GetCurrentImage(), loaded), 0);
  viewer->SendCommand(VIEWER_EDIT_REDO);
  EXPECT_EQ(Differences(tabs->GetCurrentStatePane()->GetImage(), negated), 0);
  EXPECT_EQ(editor->GetManager()->GetCurrentImage(), viewer->GetHistory().GetCurrentDib());
  EXPECT_EQ(sha, Sha256(photo));

  // While the group works on the image, nothing it reads is taken from below it.
  bool undoOffered = true;
  group.duringApply = [&] {
    undoOffered = Enabled(viewer, VIEWER_EDIT_UNDO);
    viewer->SendCommand(VIEWER_EDIT_UNDO);
  };
  panel->FilterDlg().GetButton(editor::CFilterDlg::kApplyButton)->Click();
  group.duringApply = nullptr;
  EXPECT_FALSE(undoOffered);
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 2);
  EXPECT_EQ(Differences(tabs->GetCurrentStatePane()->GetImage(), loaded), 0);
  viewer->SendCommand(VIEWER_EDIT_UNDO);
  EXPECT_EQ(Differences(tabs->GetCurrentStatePane()->GetImage(), negated), 0);

  // Out of edit mode and closed: the question is answered No, the file is as it was.
  panel->FilterDlg().GetButton(editor::CFilterDlg::kDoneButton)->Click();
  viewer->SendCommand(VIEWER_EXITEDITMODE);
  ASSERT_FALSE(viewer->IsEditMode());
  EXPECT_TRUE(viewer->IsModified());
  Answer(ui::IDNO);
  viewer->close();
  EXPECT_TRUE(PumpUntil([] { return ShownViewer() == nullptr; }, 60000));
  EXPECT_EQ(asked_, std::vector<std::string>{resources::LoadString(721)});
  EXPECT_EQ(Sha256(photo), sha);
  EXPECT_TRUE(SameTime(ModifiedAt(photo), mtime));
}

TEST_F(ViewerEditorTest, AnEffectCommandOfAGroupNotInstalledSaysSo) {
  ASSERT_TRUE(Convert("-size 40x30 xc:teal '" + (folder_ / "p.jpg").string() + "'"));
  Viewer* viewer = Open("p.jpg");
  ASSERT_NE(viewer, nullptr);
  // Edit mode needs nothing but a shown image.
  EXPECT_TRUE(Enabled(viewer, VIEWER_EDITMODE));
  ASSERT_TRUE(Enabled(viewer, 2359));  // simple sharpness
  boxes.clear();
  viewer->SendCommand(2359);
  EXPECT_EQ(boxes, std::vector<std::string>{"Not implemented yet!"});
  EXPECT_FALSE(viewer->IsEditMode());
  EXPECT_EQ(viewer->centralWidget(), viewer->GetImageWindow());
}

// ---------------------------------------------------------------- saving

TEST_F(ViewerEditorTest, AFailedSaveLeavesTheFileAndTheEditsAndASecondSaveWrites) {
  const fs::path photo = folder_ / "photo.jpg";
  ASSERT_TRUE(Convert("-size 90x60 gradient:yellow-navy -quality 95 '" + photo.string() + "'"));
  const std::string sha = Sha256(photo);
  ScopedTestGroup group("COLOR");
  Viewer* viewer = Open("photo.jpg");
  ASSERT_NE(viewer, nullptr);
  ViewerEditor* editor = EnterFromMenu(viewer);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->OpenFilterGroup("COLOR", -1));
  editor->GetManager()->Apply(0);
  ASSERT_EQ(viewer->GetHistory().GetUndoCount(), 1);
  const std::set<std::string> before = FilesIn(folder_);

  // The rename that would put the new file in place is refused.
  plugins::SetReplaceRenameForTesting([](const char*, const char*) {
    errno = EACCES;
    return -1;
  });
  Answer(ui::IDYES);
  {
    FileDialogStep save([&](QFileDialog* d) { ChooseFile(d, photo); });
    viewer->SendCommand(VIEWER_FILE_SAVEAS);
  }
  EXPECT_EQ(Sha256(photo), sha);
  EXPECT_EQ(FilesIn(folder_), before);  // no temporary file beside it
  EXPECT_FALSE(asked_.empty());         // the failure was said
  EXPECT_TRUE(viewer->IsEditMode());
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 1);

  // Renames work again: the edited pixels are in the file.
  plugins::SetReplaceRenameForTesting(nullptr);
  {
    FileDialogStep save([&](QFileDialog* d) { ChooseFile(d, photo); });
    viewer->SendCommand(VIEWER_FILE_SAVEAS);
  }
  EXPECT_NE(Sha256(photo), sha);
  EXPECT_EQ(FilesIn(folder_), before);
  // Still editing what was saved: the saved pane shows it, the step stays.
  EXPECT_TRUE(viewer->IsEditMode());
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 1);
  EXPECT_TRUE(SameRows(editor->GetTabs()->GetSavedPane()->GetImage(),
                       *viewer->GetHistory().GetCurrentDib()));
  const fs::path expected = folder_ / "..expected.png";
  ASSERT_TRUE(Convert("-size 90x60 gradient:yellow-navy -negate '" + expected.string() + "'"));
  // JPEG's loss aside, every pixel is the negative's.
  const std::string differing = Shell("compare -metric AE -fuzz 12% '" + photo.string() + "' '" +
                                      expected.string() + "' null: 2>&1");
  EXPECT_EQ(differing, "0");
  fs::remove(expected);
}

// ---------------------------------------------------------------- saving and leaving

TEST_F(ViewerEditorTest, EditModeOpensFittedAndIsSavedAndLeftByItsToolBarAndEscape) {
  const fs::path photo = folder_ / "photo.jpg";
  ASSERT_TRUE(Convert("-size 1600x1200 gradient:yellow-navy -quality 95 '" + photo.string() + "'"));
  const std::string sha = Sha256(photo);
  ScopedTestGroup group("COLOR");
  Viewer* viewer = Open("photo.jpg");
  ASSERT_NE(viewer, nullptr);
  ViewerEditor* editor = EnterFromMenu(viewer);
  ASSERT_NE(editor, nullptr);
  editor::CEditPanelDlg* panel = editor->GetPanel();
  CViewTabManager* tabs = editor->GetTabs();

  // The picture opens whole in the tabs, at the zoom the status bar says.
  const double zoom = editor->GetZoom();
  EXPECT_LT(zoom, 1.0);
  const QSize pane = tabs->GetCurrentPane()->size();
  EXPECT_LE(1600 * zoom, pane.width());
  EXPECT_LE(1200 * zoom, pane.height());
  EXPECT_EQ(viewer->GetViewerStatusBar()->GetPaneText(5),
            std::to_string(int(std::lround(zoom * 100))) + "%");

  // The edit tool bar stands in the main tool bar's place, with saving and leaving on it.
  CPicoraToolBar* bar = viewer->GetModeToolBar();
  ASSERT_TRUE(bar->isVisible());
  EXPECT_FALSE(viewer->GetMainToolBar()->isVisible());
  QAction* save = bar->GetAction(VIEWER_FILE_SAVEAS);
  QAction* done = bar->GetAction(VIEWER_EXITEDITMODE);
  ASSERT_NE(save, nullptr);
  ASSERT_NE(done, nullptr);

  // A group opened from the panel; Escape cancels it, as its own Cancel does.
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
  Click(panel->SelectionDlg().GetGroupButton(1));  // COLOR
  ASSERT_NE(editor->GetManager()->GetFilter(), nullptr);
  QTest::keyClick(viewer, Qt::Key_Escape);
  EXPECT_EQ(editor->GetManager()->GetFilter(), nullptr);
  EXPECT_TRUE(viewer->IsEditMode());
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 0);

  // Applied and done; saved from the tool bar over the photo.
  Click(panel->SelectionDlg().GetGroupButton(1));
  ASSERT_NE(editor->GetManager()->GetFilter(), nullptr);
  panel->FilterDlg().GetButton(editor::CFilterDlg::kApplyButton)->Click();
  panel->FilterDlg().GetButton(editor::CFilterDlg::kDoneButton)->Click();
  ASSERT_GE(viewer->GetHistory().GetUndoCount(), 1);
  EXPECT_EQ(editor->GetManager()->GetFilter(), nullptr);
  bar->UpdateButtons();
  ASSERT_TRUE(save->isEnabled());
  Answer(ui::IDYES);
  {
    FileDialogStep step([&](QFileDialog* d) { ChooseFile(d, photo); });
    save->trigger();
  }
  EXPECT_NE(Sha256(photo), sha);
  EXPECT_TRUE(viewer->IsEditMode());

  // Done leaves edit mode, the main tool bar comes back; Escape leaves it as well.
  bar->UpdateButtons();
  ASSERT_TRUE(done->isEnabled());
  done->trigger();
  EXPECT_FALSE(viewer->IsEditMode());
  EXPECT_FALSE(bar->isVisible());
  EXPECT_TRUE(viewer->GetMainToolBar()->isVisible());
  ASSERT_NE(EnterFromMenu(viewer), nullptr);
  viewer->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
  QTest::keyClick(viewer, Qt::Key_Escape);
  EXPECT_FALSE(viewer->IsEditMode());
}

TEST_F(ViewerEditorTest, ThePanesCaptionNamesWhatThePanelShows) {
  const fs::path photo = folder_ / "photo.jpg";
  ASSERT_TRUE(Convert("-size 320x240 gradient:yellow-navy '" + photo.string() + "'"));
  ScopedTestGroup group("COLOR");
  Viewer* viewer = Open("photo.jpg");
  ASSERT_NE(viewer, nullptr);
  ViewerEditor* editor = EnterFromMenu(viewer);
  ASSERT_NE(editor, nullptr);
  QWidget* pane = viewer->GetEditPanelBar();
  ASSERT_NE(pane, nullptr);
  const std::string head = resources::LoadString(26652) + " : ";  // "編輯控制台 : "
  // The main menu of groups, then the group opened, then the main menu again.
  const std::string menu = head + resources::LoadString(26653);
  EXPECT_EQ(pane->windowTitle().toStdString(), menu);
  Click(editor->GetPanel()->SelectionDlg().GetGroupButton(1));  // COLOR
  ASSERT_NE(editor->GetManager()->GetFilter(), nullptr);
  const std::string opened = pane->windowTitle().toStdString();
  EXPECT_EQ(opened.rfind(head, 0), 0u) << opened;
  EXPECT_NE(opened, menu);
  editor->GetPanel()->FilterDlg().GetButton(editor::CFilterDlg::kCancelButton)->Click();
  EXPECT_EQ(editor->GetManager()->GetFilter(), nullptr);
  EXPECT_EQ(pane->windowTitle().toStdString(), menu);
}

TEST_F(ViewerEditorTest, TheEditedPictureStaysFittedAsTheWindowChangesSize) {
  const fs::path photo = folder_ / "photo.jpg";
  ASSERT_TRUE(Convert("-size 1600x1200 gradient:yellow-navy -quality 95 '" + photo.string() + "'"));
  Viewer* viewer = Open("photo.jpg");
  ASSERT_NE(viewer, nullptr);
  ViewerEditor* editor = EnterFromMenu(viewer);
  ASSERT_NE(editor, nullptr);
  CViewTabManager* tabs = editor->GetTabs();
  for (const QSize size : {QSize(1000, 760), QSize(640, 480), QSize(1200, 900)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    viewer->resize(size);
    QApplication::processEvents();
    const QSize pane = tabs->GetCurrentPane()->size();
    const double zoom = editor->GetZoom();
    // Whole in the view and filling it along one side, within the steps of a whole percent.
    EXPECT_LE(1600 * zoom, pane.width());
    EXPECT_LE(1200 * zoom, pane.height());
    EXPECT_TRUE(1600 * (zoom + 0.02) > pane.width() - 5 || 1200 * (zoom + 0.02) > pane.height() - 5)
        << zoom << " in " << pane.width() << "x" << pane.height();
  }
}

// ---------------------------------------------------------------- the panel's width

// The program's own filter groups for the life of a scope.
struct ScopedProgramGroups {
  ScopedProgramGroups() { editor::InstallFilterGroups(editor::FilterGroupTable::Current()); }
  ~ScopedProgramGroups() {
    for (int slot = 0; slot < editor::FilterGroupTable::kCount; ++slot)
      editor::FilterGroupTable::Current().Install(editor::FilterGroupTable::GetName(slot), {});
  }
};

// Docked at its default width, the pane shows every page of every group whole with the fonts of
// a Traditional Chinese desktop; only the levels page, whose histogram is drawn a pixel to a
// level, widens it, and closing its group gives the pane its width back.
TEST_F(ViewerEditorTest, ThePanelShowsEveryPageWholeAndWidensOnlyForTheLevelsHistogram) {
  if (!picora::test::InChineseDesktop()) return;
  const fs::path photo = folder_ / "photo.png";
  ASSERT_TRUE(Convert("-size 64x48 plasma:fractal 'PNG24:" + photo.string() + "'"));
  ScopedProgramGroups groups;
  Viewer* viewer = Open("photo.png");
  ASSERT_NE(viewer, nullptr);
  viewer->resize(1000, 760);
  ViewerEditor* editor = EnterFromMenu(viewer);
  ASSERT_NE(editor, nullptr);
  CEditPanel* pane = viewer->GetEditPanelBar();
  ASSERT_NE(pane, nullptr);
  const int width = viewer->GetEditPanelWidth();
  EXPECT_TRUE(PumpUntil([&] { return pane->width() == width; }, 10000)) << pane->width();
  const auto laidOut = [&] {
    PumpUntil([&] { return picora::test::FitProblems(pane).empty(); }, 10000);
  };
  const struct {
    const char* key;
    int tabs;
  } kGroups[] = {{"COLOR", 4},        {"EXPOSURE", 4},   {"SHARPNESS", 3},    {"NOISE", 2},
                 {"EFFECTS", 1},      {"ROTATE", 2},     {"RESIZE", 1},       {"REDEYE", 1},
                 {"CROP", 1},         {"BUBBLETEXT", 1}, {"DISTORT", 7},      {"ARTISTIC", 12},
                 {"USER_DEFINED", 1}, {"LIGHT", 1},      {"EFFECTS_COLOR", 2}};
  std::vector<std::string> wider;
  for (const auto& group : kGroups) {
    SCOPED_TRACE(group.key);
    ASSERT_TRUE(editor->OpenFilterGroup(group.key, -1));
    auto* sheet = dynamic_cast<editor::CTabFilterSheet*>(editor->GetManager()->GetFilter());
    ASSERT_NE(sheet, nullptr);
    // A wider pane stays so while its group is open: the pages that widened it.
    int shown = width;
    for (int tab = 0; tab < group.tabs; ++tab) {
      const std::string page = std::string(group.key) + " " + std::to_string(tab);
      SCOPED_TRACE(page);
      sheet->GetTabCtrl()->tabBar()->setCurrentIndex(tab);
      laidOut();
      EXPECT_THAT(picora::test::FitProblems(pane), testing::IsEmpty());
      if (pane->width() > shown) wider.push_back(page);
      shown = pane->width();
    }
    editor->GetPanel()->FilterDlg().GetButton(editor::CFilterDlg::kCancelButton)->Click();
    ASSERT_EQ(editor->GetManager()->GetFilter(), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return pane->width() == width; }, 10000)) << pane->width();
  }
  EXPECT_THAT(wider, testing::ElementsAre("EXPOSURE 2"));
}

// ---------------------------------------------------------------- memory

// A photo of 3 megapixels: twenty steps of it (180 MB) are far past a budget of 50 MB, which
// holds the current image, the next undo and redo and the next result (as 400 MB hold them
// for a photo of 24 megapixels) and must spill the rest.
TEST_F(ViewerEditorTest, HeavyTwentyAppliesOfALargePhotoKeepTheBudgetAndUndoReadsBack) {
  constexpr int kWidth = 2000, kHeight = 1500;
  const fs::path photo = folder_ / "big.jpg";
  ASSERT_TRUE(Convert("-size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                      " gradient:red-blue -quality 90 '" + photo.string() + "'"));
  ScopedTestGroup group("COLOR", editor::kFilterFlagApplyButton, TestEffect::kPlusOne);
  Viewer* viewer = Open("big.jpg");
  ASSERT_NE(viewer, nullptr);
  constexpr std::uint64_t kBudget = std::uint64_t(50) << 20;
  viewer->GetHistory().SetMemoryBudget(kBudget);
  ViewerEditor* editor = EnterFromMenu(viewer);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->OpenFilterGroup("COLOR", -1));
  const fs::path temporary = platform::GetTempPath();
  const std::set<std::string> temporaryBefore = FilesIn(temporary);

  imaging::Dib original;
  original.Copy(*viewer->GetEditImage());
  const std::uint64_t image = std::uint64_t(original.GetImageSize());
  ASSERT_EQ(image, std::uint64_t(kWidth) * kHeight * 3);
  ASSERT_GT(20 * image, 3 * kBudget);
  QApplication::processEvents();
  const std::uint64_t baseline = ResidentBytes();
  std::uint64_t peak = baseline;
  for (int i = 0; i < 20; ++i) {
    editor->GetManager()->Apply(1);
    peak = std::max(peak, ResidentBytes());
  }
  ASSERT_EQ(viewer->GetHistory().GetUndoCount(), 20);
  // The budget holds the history and the next result together.
  EXPECT_LE(viewer->GetHistory().GetBytesInMemory() + image, kBudget);
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
  // The memory checkers hold freed blocks back, so resident memory tells nothing under them.
  EXPECT_LT(peak, baseline + kBudget + 3 * image);
#else
  (void)peak;
#endif
  EXPECT_TRUE(viewer->GetHistory().IsSpilled(0));
  EXPECT_EQ(FilesIn(temporary), temporaryBefore);

  // Back to the photo as loaded, each step's every byte as the apply made it.
  for (int step = 19; step >= 0; --step) {
    viewer->SendCommand(VIEWER_EDIT_UNDO);
    ASSERT_EQ(viewer->GetHistory().GetUndoCount(), step);
    const imaging::Dib* shown = editor->GetTabs()->GetCurrentStatePane()->GetImage();
    ASSERT_NE(shown, nullptr);
    for (std::int64_t b = 0; b < original.GetImageSize(); b += 9973)
      ASSERT_EQ(BYTE(shown->bits[b] - original.bits[b]), BYTE(step)) << "step " << step;
  }
  EXPECT_TRUE(SameRows(editor->GetTabs()->GetCurrentStatePane()->GetImage(), original));

  // A spill that cannot be written: the older steps go, the current image stays, and the
  // status bar says so once.
  for (int i = 0; i < 8; ++i) editor->GetManager()->Apply(1);
  viewer->GetHistory().GetSpill().SetFaultForTesting([](bool write) { return write ? ENOSPC : 0; });
  CPicoraStatusBar* status = viewer->GetViewerStatusBar();
  status->SetPaneText(7, "");
  editor->GetManager()->Apply(1);
  const int kept = viewer->GetHistory().GetUndoCount();
  EXPECT_LT(kept, 9);
  EXPECT_GE(kept, 2);
  const imaging::Dib* current = editor->GetTabs()->GetCurrentStatePane()->GetImage();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(BYTE(current->bits[0] - original.bits[0]), BYTE(9));
  EXPECT_EQ(status->GetPaneText(7), resources::LoadString(kStringStepsDropped));
  status->SetPaneText(7, "");
  for (int i = 0; i < 4; ++i) editor->GetManager()->Apply(1);
  EXPECT_EQ(status->GetPaneText(7), "");
  viewer->GetHistory().GetSpill().SetFaultForTesting({});
  EXPECT_EQ(FilesIn(temporary), temporaryBefore);
}

// ---------------------------------------------------------------- the preview bar command

TEST_F(ViewerEditorTest, ThePreviewBarCommandFollowsTheGroupAndStoresItsState) {
  ASSERT_TRUE(Convert("-size 60x40 gradient:white-black '" + (folder_ / "p.png").string() + "'"));
  ScopedTestGroup offering("COLOR");
  ScopedTestGroup plain("EXPOSURE", editor::kFilterFlagApplyButton);
  const std::string key = resources::LoadString(editor::CFilterDlg::kIdsStateKey) + "COLOR";
  foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, key.c_str());
  Viewer* viewer = Open("p.png");
  ASSERT_NE(viewer, nullptr);
  // A button of the mode tool bar.
  EXPECT_NE(viewer->GetModeToolBar()->GetAction(PREVIEW_BAR), nullptr);
  EXPECT_FALSE(Enabled(viewer, PREVIEW_BAR));
  ViewerEditor* editor = EnterFromMenu(viewer);
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(Enabled(viewer, PREVIEW_BAR));  // no group open

  ASSERT_TRUE(editor->OpenFilterGroup("EXPOSURE", -1));
  EXPECT_FALSE(Enabled(viewer, PREVIEW_BAR));
  editor->CloseFilter();

  ASSERT_TRUE(editor->OpenFilterGroup("COLOR", -1));
  ASSERT_TRUE(Enabled(viewer, PREVIEW_BAR));
  const bool shown = viewer->GetPreviewBar()->isVisible();
  viewer->SendCommand(PREVIEW_BAR);
  EXPECT_EQ(viewer->GetPreviewBar()->isVisible(), !shown);
  EXPECT_EQ(Checked(viewer, PREVIEW_BAR), shown ? 0 : 1);
  foundation::RegKey state;
  ASSERT_EQ(state.OpenRead(platform::HKEY_CURRENT_USER, key.c_str()), 0);
  EXPECT_EQ(state.GetDWORD("PreviewBarState", 99), shown ? 0u : 1u);
  viewer->SendCommand(PREVIEW_BAR);
  EXPECT_EQ(viewer->GetPreviewBar()->isVisible(), shown);
  ASSERT_EQ(state.OpenRead(platform::HKEY_CURRENT_USER, key.c_str()), 0);
  EXPECT_EQ(state.GetDWORD("PreviewBarState", 99), shown ? 1u : 0u);
  foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, key.c_str());
}

}  // namespace
