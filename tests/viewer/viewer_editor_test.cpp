// Edit mode with the program's own editor, in a viewer opened by a double click in a real
// browser over a real catalog: the edit panel, the view tabs and the preview bar as the
// viewer sets them up, a test filter group applied, undone and redone, the photo's file
// untouched until a save (and left as it was by a save that fails), the history's byte budget
// with its spill file on a 24 MP photo, and the preview bar's command.
#include "viewer/viewer_editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_file_commands.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer_window_fixture.h"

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
  EXPECT_TRUE(PumpUntil([&] { return tabs->GetPreviewPane()->HasResult() != 0; }, 5000));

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
  EXPECT_TRUE(PumpUntil([] { return ShownViewer() == nullptr; }, 5000));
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

// ---------------------------------------------------------------- memory

TEST_F(ViewerEditorTest, TwentyAppliesOfA24MegapixelPhotoKeepTheBudgetAndUndoReadsBack) {
  const fs::path photo = folder_ / "big.jpg";
  ASSERT_TRUE(Convert("-size 6000x4000 gradient:red-blue -quality 90 '" + photo.string() + "'"));
  ScopedTestGroup group("COLOR", editor::kFilterFlagApplyButton, TestEffect::kPlusOne);
  Viewer* viewer = Open("big.jpg");
  ASSERT_NE(viewer, nullptr);
  constexpr std::uint64_t kBudget = std::uint64_t(400) << 20;
  viewer->GetHistory().SetMemoryBudget(kBudget);
  ViewerEditor* editor = EnterFromMenu(viewer);
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->OpenFilterGroup("COLOR", -1));
  const fs::path temporary = platform::GetTempPath();
  const std::set<std::string> temporaryBefore = FilesIn(temporary);

  imaging::Dib original;
  original.Copy(*viewer->GetEditImage());
  const std::uint64_t image = std::uint64_t(original.GetImageSize());
  ASSERT_EQ(image, std::uint64_t(6000) * 4000 * 3);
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
