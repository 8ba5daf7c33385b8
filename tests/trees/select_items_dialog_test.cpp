// The select-items dialog over the real browser window, real folders (ImageMagick JPEGs, an
// archive, a media file, a sub-folder) and a real catalog: the dialog is driven through its
// buttons, lists and trees while it runs modally, and what its lists hold is read back. The
// plug-in path runs a command plug-in built for the test that asks the host to choose files.
#include "trees/select_items/select_items_dialog.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/extensions/host_callbacks.h"
#include "app/extensions/property_records.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "bundled_plugins.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/util/item_id_list.h"
#include "frames/browser_dialogs.h"
#include "model/category_tree.h"
#include "model/data_manager.h"
#include "model/dir_entries_data_object.h"
#include "platform/folders.h"
#include "plugins/view/image_view.h"
#include "qt_environment.h"
#include "reorder_cases.h"
#include "test_env.h"
#include "trees/category_tree_base.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/select_items/cx_select_items_dialog.h"
#include "trees/select_items/select_items_file_list.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/drag_drop.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using D = CSelectItemsDialog;
using L = CSelectItemsFileList;
using picora::test::PumpUntil;

std::vector<std::string> Names(L* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->GetItemCount(true); ++i) names.push_back(list->GetItem(i)->GetName());
  return names;
}

// Exactly the rows given are selected; the first has the focus.
void Select(L* list, const std::vector<int>& rows) {
  CFileListCtrl* control = list->GetList();
  control->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  for (int row : rows) control->SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  if (!rows.empty()) {
    control->SetItemState(rows.front(), ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
    control->SetSelectionMark(rows.front());
  }
}

int RowOf(L* list, const std::string& name) {
  for (int i = 0; i < list->GetItemCount(true); ++i)
    if (list->GetItem(i)->GetName() == name) return i;
  return -1;
}

bool Enabled(D& dialog, UINT id) {
  dialog.UpdateDialogControls();
  return dialog.GetDlgItem(id)->isEnabled();
}

void Press(D& dialog, UINT id) {
  auto* button = dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_NE(button, nullptr);
  dialog.UpdateDialogControls();
  button->click();
}

// A point inside the list item `row`, left or right of its middle.
POINT PointIn(L* list, int row, bool beyondMiddle) {
  const RECT r = list->GetList()->GetItemRect(row, ui::LVIR_BOUNDS);
  const int middle = (r.left + r.right) / 2;
  const int x = beyondMiddle ? middle + 5 : middle - 5;
  return POINT{x, (r.top + r.bottom) / 2};
}

// Whether a display control lies in the dialog (it has no meta-object of its own, so
// findChild cannot tell it).
bool HasImageView(QWidget& dialog) {
  for (QWidget* child : dialog.findChildren<QWidget*>())
    if (dynamic_cast<plugins::ImageView*>(child)) return true;
  return false;
}

std::unique_ptr<QMimeData> FilesData(const std::vector<fs::path>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const fs::path& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
  data->setUrls(urls);
  return data;
}

class SelectItemsDialogTest : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    picora::test::BundledPlugInsSuite::manager->RegisterPlugInFile(plugins::kDecoder,
                                                                   PICORA_TREES_VIDEO_DECODER);
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    RegisterBrowserDialogs();
    root = picora::test::MakeTempDir("select-items");
    photos = root / "Photos";
    fs::create_directories(photos / "Sub");
    Convert("xc:red xc:green xc:blue xc:gold", photos / "p_%d.jpg");
    Convert("xc:navy", photos / "Sub" / "s_0.jpg");
    const std::string zip = "cd '" + photos.string() + "' && /usr/bin/python3 -c \"import " +
                            "zipfile; zipfile.ZipFile('pack.zip','w').write('p_0.jpg')\"";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    picora::test::WriteFile(photos / "clip.vid", std::string("VID1\x08\x06", 6));
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserDialogsSlot() = nullptr;
    BrowserWindowFixture::TearDown();
  }
  static void Convert(const std::string& pictures, const fs::path& pattern) {
    const std::string command =
        "convert -size 32x24 " + pictures + " -quality 90 '" + pattern.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void Open() {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(photos.string());
    ASSERT_TRUE(PumpUntil([&] { return browser->GetFileListController()->GetItemCount(true) == 7; },
                          20000));
  }
  fs::path Picture(int i) const { return photos / ("p_" + std::to_string(i) + ".jpg"); }

  // Runs the dialog with `step` driving it once it shows; a dialog the step left open is
  // cancelled. The dialog's answer.
  int Run(const SelectItemsRequest* request, const std::function<void(D&)>& step) {
    D dialog(request, browser.get(), browser.get());
    QTimer::singleShot(0, [&] {
      step(dialog);
      if (dialog.isVisible()) dialog.OnCancel();
    });
    return dialog.DoModal();
  }
  // Shows the folder in the available list and waits until it is listed.
  static void Show(D& dialog, DataManager* hub, const fs::path& folder, std::size_t count) {
    dialog.BrowseFolders(CDirRefTable{hub->LookupItem(folder.string())}, 0);
    ASSERT_TRUE(PumpUntil([&] { return Names(dialog.GetAvailableList()).size() == count; }, 60000))
        << folder;
  }

  app::COptions options{"Software\\PicoraTest\\SelectItems"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, photos;
};

// ---------------------------------------------------------------- folders and workers

TEST_F(SelectItemsDialogTest, QuickFolderClicksShowOnlyTheLastFolderAndCloseWaitsForTheWorker) {
  Open();
  std::vector<fs::path> folders;
  for (int k = 0; k < 5; ++k) {
    folders.push_back(root / ("f" + std::to_string(k)));
    fs::create_directories(folders.back());
    for (int i = 0; i <= k; ++i)
      picora::test::WriteFile(folders.back() / ("f" + std::to_string(k) + "_" + std::to_string(i)),
                              "x");
  }
  const fs::path big = root / "big";
  fs::create_directories(big);
  for (int i = 0; i < 5000; ++i) std::ofstream(big / ("n" + std::to_string(i) + ".txt")) << "x";

  Run(nullptr, [&](D& dialog) {
    for (const fs::path& folder : folders)
      dialog.BrowseFolders(CDirRefTable{hub->LookupItem(folder.string())}, 0);
    const std::vector<std::string> last{"f4_0", "f4_1", "f4_2", "f4_3", "f4_4"};
    ASSERT_TRUE(PumpUntil([&] { return Names(dialog.GetAvailableList()) == last; }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return dialog.GetActiveWorkerCount() == 0; }, 60000));
    QApplication::processEvents();
    EXPECT_EQ(Names(dialog.GetAvailableList()), last);
    // Closing while the big folder is listed: the dialog goes only after its worker.
    dialog.BrowseFolders(CDirRefTable{hub->LookupItem(big.string())}, 0);
    EXPECT_EQ(dialog.GetActiveWorkerCount(), 1);
    dialog.OnCancel();
  });
  // The dialog was destroyed above with its worker ended; the hub is still whole.
  EXPECT_TRUE(hub->LookupItem(big.string()));
}

// ---------------------------------------------------------------- the available list

TEST_F(SelectItemsDialogTest, AvailableListOpensFoldersAddsImagesAndRefusesOtherKinds) {
  Open();
  Run(nullptr, [&](D& dialog) {
    Show(dialog, hub.get(), photos, 7);
    L* available = dialog.GetAvailableList();
    L* selected = dialog.GetSelectedList();
    // Add is offered only for a plain image.
    Select(available, {RowOf(available, "pack.zip")});
    EXPECT_FALSE(Enabled(dialog, D::kAddId));
    Select(available, {RowOf(available, "clip.vid")});
    EXPECT_FALSE(Enabled(dialog, D::kAddId));
    EXPECT_FALSE(Enabled(dialog, D::kViewAvailableId));
    Select(available, {RowOf(available, "p_1.jpg")});
    EXPECT_TRUE(Enabled(dialog, D::kAddId));
    EXPECT_TRUE(Enabled(dialog, D::kViewAvailableId));
    // The same image added twice stands twice.
    Press(dialog, D::kAddId);
    Press(dialog, D::kAddId);
    EXPECT_EQ(Names(selected), (std::vector<std::string>{"p_1.jpg", "p_1.jpg"}));
    // Archive, media and image together: only the image is added.
    Select(available, {RowOf(available, "pack.zip"), RowOf(available, "clip.vid"),
                       RowOf(available, "p_3.jpg")});
    Press(dialog, D::kAddId);
    EXPECT_EQ(Names(selected), (std::vector<std::string>{"p_1.jpg", "p_1.jpg", "p_3.jpg"}));

    // Activating an image does nothing; Enter on two items does nothing.
    Select(available, {RowOf(available, "p_2.jpg")});
    available->OnItemActivate();
    Select(available, {RowOf(available, "Sub"), RowOf(available, "p_0.jpg")});
    available->OnItemActivate();
    EXPECT_EQ(dialog.GetActiveWorkerCount(), 0);
    EXPECT_EQ(Names(available).size(), 7u);
    // Activating the folder alone shows its contents.
    Select(available, {RowOf(available, "Sub")});
    available->OnItemActivate();
    ASSERT_TRUE(PumpUntil([&] { return Names(available) == std::vector<std::string>{"s_0.jpg"}; }));
    // Select all takes every row.
    Press(dialog, D::kSelectAllAvailableId);
    EXPECT_EQ(available->GetSelectedCount(), 1);
  });
}

TEST_F(SelectItemsDialogTest, ImagesOnlyFilterShowsNoFolders) {
  Open();
  SelectItemsRequest request;
  request.hasFilter = true;
  request.filter.flags = kSelectLeaveOutNonImages;
  Run(&request, [&](D& dialog) {
    dialog.BrowseFolders(CDirRefTable{hub->LookupItem(photos.string())}, 0);
    ASSERT_TRUE(PumpUntil([&] { return dialog.GetActiveWorkerCount() == 0; }, 60000));
    ASSERT_TRUE(PumpUntil([&] { return !Names(dialog.GetAvailableList()).empty(); }));
    // The media file counts as an image here (a decoder reads it); the folder and the
    // archive do not.
    EXPECT_EQ(Names(dialog.GetAvailableList()),
              (std::vector<std::string>{"clip.vid", "p_0.jpg", "p_1.jpg", "p_2.jpg", "p_3.jpg"}));
  });
  // Only jpg and bmp, while the switch is on.
  Convert("xc:pink", photos / "q.png");
  request.filter.flags = kSelectOnlyBmpJpg;
  request.filter.extensionSwitch = 1;
  Run(&request, [&](D& dialog) {
    Show(dialog, hub.get(), photos, 4);
    EXPECT_EQ(RowOf(dialog.GetAvailableList(), "q.png"), -1);
  });
}

// ---------------------------------------------------------------- the selected list

TEST_F(SelectItemsDialogTest, SelectedListMovesByButtonsAndByDragging) {
  Open();
  Run(nullptr, [&](D& dialog) {
    dialog.SelectFiles({Picture(0), Picture(1), Picture(2), Picture(3), photos / "Sub"});
    L* selected = dialog.GetSelectedList();
    ASSERT_EQ(Names(selected),
              (std::vector<std::string>{"p_0.jpg", "p_1.jpg", "p_2.jpg", "p_3.jpg"}));
    EXPECT_FALSE(Enabled(dialog, D::kRemoveId));
    Select(selected, {0, 1});
    EXPECT_FALSE(Enabled(dialog, D::kMoveLeftId));
    EXPECT_TRUE(Enabled(dialog, D::kMoveRightId));
    EXPECT_TRUE(Enabled(dialog, D::kViewSelectedId));
    // A block moves one place.
    Press(dialog, D::kMoveRightId);
    EXPECT_EQ(Names(selected),
              (std::vector<std::string>{"p_2.jpg", "p_0.jpg", "p_1.jpg", "p_3.jpg"}));
    EXPECT_EQ(selected->GetList()->GetSelectedItems(), (std::vector<int>{1, 2}));
    Select(selected, {3});
    EXPECT_FALSE(Enabled(dialog, D::kMoveRightId));
    Press(dialog, D::kMoveLeftId);
    EXPECT_EQ(Names(selected),
              (std::vector<std::string>{"p_2.jpg", "p_0.jpg", "p_3.jpg", "p_1.jpg"}));
    // Items apart come together at the target.
    Select(selected, {1, 3});
    Press(dialog, D::kMoveLeftId);
    EXPECT_EQ(Names(selected),
              (std::vector<std::string>{"p_0.jpg", "p_1.jpg", "p_2.jpg", "p_3.jpg"}));

    // Dragging the first item past the middle of the third lands where the mark stood.
    Select(selected, {0});
    selected->BeginOwnDragForTesting();
    DirEntriesDataObject own;
    ASSERT_TRUE(own.Build(CDirRefTable{selected->GetItem(0)}));
    EXPECT_EQ(selected->OnDragOver(selected->GetList(), &own, 0, PointIn(selected, 2, true)),
              DWORD(ui::DROPEFFECT_LINK));
    EXPECT_EQ(selected->GetInsertMarkIndex(), 3);
    EXPECT_EQ(selected->OnDrop(selected->GetList(), &own, ui::DROPEFFECT_LINK, POINT{}), 1);
    selected->EndOwnDragForTesting();
    EXPECT_EQ(Names(selected),
              (std::vector<std::string>{"p_1.jpg", "p_2.jpg", "p_0.jpg", "p_3.jpg"}));

    // Files dropped from elsewhere are inserted at the mark; a folder refuses the drop.
    const auto outside = FilesData({photos / "Sub" / "s_0.jpg"});
    EXPECT_EQ(
        selected->OnDragOver(selected->GetList(), outside.get(), 0, PointIn(selected, 1, false)),
        DWORD(ui::DROPEFFECT_LINK));
    EXPECT_EQ(selected->OnDrop(selected->GetList(), outside.get(), ui::DROPEFFECT_LINK, POINT{}),
              1);
    EXPECT_EQ(Names(selected),
              (std::vector<std::string>{"p_1.jpg", "s_0.jpg", "p_2.jpg", "p_0.jpg", "p_3.jpg"}));
    const auto folder = FilesData({photos / "Sub"});
    EXPECT_EQ(
        selected->OnDragOver(selected->GetList(), folder.get(), 0, PointIn(selected, 0, false)),
        DWORD(ui::DROPEFFECT_NONE));
    // The available list takes no drop.
    L* available = dialog.GetAvailableList();
    EXPECT_EQ(available->OnDragOver(available->GetList(), outside.get(), 0, POINT{1, 1}),
              DWORD(ui::DROPEFFECT_NONE));
    EXPECT_EQ(available->OnDrop(available->GetList(), outside.get(), ui::DROPEFFECT_LINK, POINT{}),
              0);

    Select(selected, {0, 4});
    Press(dialog, D::kRemoveId);
    EXPECT_EQ(Names(selected), (std::vector<std::string>{"s_0.jpg", "p_2.jpg", "p_0.jpg"}));
    dialog.OnOK();
  });
}

TEST_F(SelectItemsDialogTest, SelectedListMovesAsEveryReorderableListMoves) {
  Open();
  Run(nullptr, [&](D& dialog) {
    const std::vector<std::string> paths = {Picture(0), Picture(1), Picture(2), Picture(3),
                                            photos / "Sub" / "s_0.jpg"};
    CDirRefTable five;
    for (const std::string& path : paths) five.push_back(hub->LookupItem(path));
    L* selected = dialog.GetSelectedList();
    for (const picora::test::ReorderCase& c : picora::test::ReorderCases()) {
      // The list back in its first order: emptied, then the five chosen again.
      Select(selected, {0, 1, 2, 3, 4});
      selected->RemoveSelectedItems();
      dialog.SelectFiles(paths);
      ASSERT_EQ(selected->GetItems(), five);
      picora::test::RunReorderCase(c, *selected, *selected->GetList(), five);
    }
    dialog.OnOK();
  });
}

// ---------------------------------------------------------------- categories

TEST_F(SelectItemsDialogTest, CategoryRowsListTheirItemsAndHeadsChangeNothing) {
  Open();
  CCategoryTree* tree = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* harbour = tree->CreateNode(tree->GetAttrib2Root(), "Harbour", 0);
  ASSERT_TRUE(harbour);
  DirEntryRefCountPtr first = hub->LookupItem(Picture(0).string());
  ASSERT_GT(first->GetAssetId(2), 0);
  ASSERT_TRUE(tree->AddItemsToCategory(harbour, CDirRefTable{first}));
  hub->LookupItem(Picture(1).string())->SetRating(3, 1);

  Run(nullptr, [&](D& dialog) {
    CBaseCategoryTreeCtrl* categories = dialog.GetCategoryTree();
    L* available = dialog.GetAvailableList();
    dialog.ShowTabPage(categories);
    const auto choose = [&](ui::HTREEITEM item) {
      ASSERT_NE(item, nullptr);
      categories->scrollToItem(item);
      QTest::mouseClick(categories->viewport(), Qt::LeftButton, {},
                        categories->visualItemRect(item).center());
      QApplication::processEvents();
    };
    // The chosen row's items arrive from the catalog in batches: the list is compared once
    // it holds `expected` or a slow machine's time is up.
    const auto expectListed = [&](const std::vector<std::string>& expected) {
      std::vector<std::string> names;
      PumpUntil(
          [&] {
            names = Names(available);
            std::sort(names.begin(), names.end());
            return names == expected;
          },
          60000);
      EXPECT_EQ(names, expected);
    };
    // Every catalogued image (the media file is one: a decoder reads it); the archive is not.
    choose(categories->GetImageWellItem());
    expectListed(std::vector<std::string>{"clip.vid", "p_0.jpg", "p_1.jpg", "p_2.jpg", "p_3.jpg"});
    // Every catalogued item without a category, whatever its kind.
    choose(categories->GetUncategorizedItem());
    expectListed(std::vector<std::string>{"clip.vid", "p_1.jpg", "p_2.jpg", "p_3.jpg", "pack.zip"});
    choose(categories->FindRatingItem(3));
    expectListed(std::vector<std::string>{"p_1.jpg"});
    choose(categories->GetHeadItem(CBaseCategoryTreeCtrl::kHeadCategories));
    expectListed(std::vector<std::string>{"p_1.jpg"});
    choose(categories->ItemOfCategoryNode(harbour));
    expectListed(std::vector<std::string>{"p_0.jpg"});
  });
}

// ---------------------------------------------------------------- the preview

TEST_F(SelectItemsDialogTest, PreviewEndsOnAKeyAndTheSameTabPageIsBack) {
  Open();
  Run(nullptr, [&](D& dialog) {
    Show(dialog, hub.get(), photos, 7);
    dialog.ShowTabPage(dialog.GetCategoryTree());
    L* available = dialog.GetAvailableList();
    Select(available, {RowOf(available, "p_2.jpg")});
    bool seen = false;
    QTimer::singleShot(0, [&] {
      seen = dialog.IsPreviewing() && !dialog.GetTabs()->isVisible() && HasImageView(dialog);
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &dialog;
      QTest::keyPress(target, Qt::Key_Space);
      QTest::keyRelease(target, Qt::Key_Space);
    });
    Press(dialog, D::kViewAvailableId);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(dialog.IsPreviewing());
    EXPECT_FALSE(HasImageView(dialog));
    EXPECT_TRUE(dialog.GetTabs()->isVisible());
    EXPECT_TRUE(dialog.GetCategoryTree()->isVisible());
    EXPECT_FALSE(dialog.GetFolderTree()->isVisible());
    EXPECT_TRUE(available->GetList()->isVisible());
    EXPECT_TRUE(dialog.isVisible());
  });
}

// ---------------------------------------------------------------- the plug-in path

class SelectItemsPlugInTest : public SelectItemsDialogTest {
 protected:
  void SetUp() override {
    SelectItemsDialogTest::SetUp();
    library = dlopen(PICORA_TREES_SELECT_PLUGIN, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
  }
  void TearDown() override {
    if (library) dlclose(library);
    SelectItemsDialogTest::TearDown();
  }
  template <typename Fn>
  Fn* Export(const char* name) {
    return reinterpret_cast<Fn*>(dlsym(library, name));
  }
  // Runs the plug-in's command with the request form, `step` answering the dialog; the
  // host's answer, and the paths handed back (their block as it stands).
  int32_t Invoke(int form, const std::function<void(CCXSelectItemsDialog&)>& step,
                 std::string& block) {
    Export<void(int, const char*, const char*)>("TestSetRequest")(form, Picture(0).c_str(),
                                                                  Picture(1).c_str());
    app::ScopedCommandHost host(browser.get());
    CXP_InvocationS invocation{};
    invocation.magic = 2047;
    invocation.parent = browser.get();
    invocation.callbacks = app::CommandHostCallbacks();
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<CCXSelectItemsDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      step(*dialog);
      if (dialog->isVisible()) dialog->OnCancel();
    });
    uint32_t result = 0;
    EXPECT_EQ(Export<int32_t(const CXP_InvocationS*, uint32_t*)>("CXP_InvokeCommand")(&invocation,
                                                                                      &result),
              0);
    char* paths = Export<char*()>("TestTakePaths")();
    block.clear();
    if (paths) {
      std::size_t at = 0;
      while (paths[at]) at += std::strlen(paths + at) + 1;
      block.assign(paths, at + 1);
      app::HostFree(paths);
    }
    return Export<int32_t()>("TestAnswer")();
  }

  void* library = nullptr;
};

TEST_F(SelectItemsPlugInTest, ThePlugInGetsTheChosenPathsInOrder) {
  Open();
  std::string block;
  const int32_t answer = Invoke(
      0,
      [&](CCXSelectItemsDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle().toStdString(), "挑選圖片");
        L* selected = dialog.GetSelectedList();
        EXPECT_EQ(Names(selected), (std::vector<std::string>{"p_0.jpg", "p_1.jpg"}));
        // The dialog opened on the window's folder, offering images only.
        L* available = dialog.GetAvailableList();
        ASSERT_TRUE(PumpUntil([&] { return Names(available).size() == 5; }, 60000));
        EXPECT_EQ(RowOf(available, "Sub"), -1);
        Select(available, {RowOf(available, "p_3.jpg")});
        Press(dialog, D::kAddId);
        dialog.OnOK();
      },
      block);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(block, Picture(0).string() + '\0' + Picture(1).string() + '\0' + Picture(3).string() +
                       '\0' + '\0');

  EXPECT_EQ(Invoke(
                0, [](CCXSelectItemsDialog& dialog) { dialog.OnCancel(); }, block),
            CXP_ERR_CANCELLED);
  EXPECT_TRUE(block.empty());
}

TEST_F(SelectItemsPlugInTest, OlderRecordsAndUnendedBlocksAreReadOnlyAsFarAsTheyGo) {
  Open();
  std::string block;
  // The record's size covers only the old fields: no title, no selection, no filter.
  EXPECT_EQ(Invoke(
                1,
                [&](CCXSelectItemsDialog& dialog) {
                  EXPECT_EQ(dialog.windowTitle().toStdString(), "選取項目");
                  EXPECT_TRUE(Names(dialog.GetSelectedList()).empty());
                  ASSERT_TRUE(PumpUntil(
                      [&] { return Names(dialog.GetAvailableList()).size() == 7; }, 60000));
                  dialog.OnOK();
                },
                block),
            0);
  EXPECT_EQ(block, std::string(1, '\0'));  // nothing chosen: one zero byte
  // An initial block without its closing empty text is read to its size only.
  EXPECT_EQ(Invoke(
                2,
                [&](CCXSelectItemsDialog& dialog) {
                  EXPECT_EQ(Names(dialog.GetSelectedList()),
                            (std::vector<std::string>{"p_0.jpg", "p_1.jpg"}));
                  dialog.OnOK();
                },
                block),
            0);
  EXPECT_EQ(block, Picture(0).string() + '\0' + Picture(1).string() + '\0' + '\0');
}

TEST(SelectItemsPathBlock, ReadsUpToTheEmptyTextAndNeverPastTheSize) {
  struct Case {
    std::string bytes;
    std::vector<std::string> paths;
  };
  const Case cases[] = {
      {std::string("/a\0/b\0\0", 7), {"/a", "/b"}},
      {std::string("/a\0/b\0", 6), {"/a", "/b"}},  // no closing empty text
      {std::string("/a\0/bc", 6), {"/a"}},         // the last text cut off
      {std::string("/a\0\0/b\0\0", 8), {"/a"}},    // ends at the first empty text
      {std::string(), {}},
  };
  for (const Case& c : cases) {
    // A block of exactly its size, so a read past it is caught.
    std::unique_ptr<char[]> copy(new char[c.bytes.size() + 1]);
    std::memcpy(copy.get(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(app::ReadPlugInPathBlock(copy.get(), uint32_t(c.bytes.size())), c.paths);
  }
  EXPECT_TRUE(app::ReadPlugInPathBlock(nullptr, 10).empty());
}

// ---------------------------------------------------------------- the start folder

// A host without a scope: the default folder of its settings decides.
class ScopelessHost : public IBrowser {
 public:
  ScopelessHost(DataManager* hub, app::COptions* options) : hub_(hub), options_(options) {}
  DataManager* GetDataManager() override { return hub_; }
  app::COptions* GetOptions() override { return options_; }

 private:
  DataManager* hub_;
  app::COptions* options_;
};

TEST_F(SelectItemsDialogTest, AMissingDefaultFolderGivesWayToThePicturesFolder) {
  ScopelessHost host(hub.get(), &options);
  const std::string pictures = platform::GetUserFolder(platform::UserFolder::kPictures);
  fs::create_directories(pictures);
  const fs::path gone = root / "gone";
  foundation::LPITEMIDLIST list = foundation::PathToPidl(photos.string());
  fs::create_directories(gone);
  foundation::LPITEMIDLIST goneList = foundation::PathToPidl(gone.string());
  fs::remove(gone);
  options.GetBrowserOptions().Access()->SetDefaultFolder(goneList);
  foundation::ShellFree(goneList);
  SelectItemsRequest request;
  CCXSelectItemsDialog dialog(nullptr, &host, request, nullptr);
  DirEntryRefCountPtr start = dialog.StartFolder();
  ASSERT_TRUE(start);
  EXPECT_EQ(fs::path(start->GetPath()), fs::path(pictures));
  foundation::LPITEMIDLIST stored = options.GetBrowserOptions().Access()->GetDefaultFolder(nullptr);
  EXPECT_EQ(foundation::PidlToPath(stored).value_or(""), pictures);
  foundation::ShellFree(stored);
  // A folder that stands on a fixed disk is kept.
  if (IsOnFixedDrive(photos.string())) {
    options.GetBrowserOptions().Access()->SetDefaultFolder(list);
    EXPECT_EQ(fs::path(dialog.StartFolder()->GetPath()), photos);
  }
  foundation::ShellFree(list);
}

}  // namespace
