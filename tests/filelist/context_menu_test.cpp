// The browser's file list opens its context menu on a real right click: the menu of what
// was clicked (an image, a folder, another file, empty space or the column header), its
// items routed to the window's frame. The list shows details, so the header is there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "../model/item_doubles.h"
#include "app/settings/options.h"
#include "bundled_plugins.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "test_env.h"
#include "ui/frame/frame_wnd.h"
#include "ui/menu.h"

namespace fs = std::filesystem;

namespace {

// The commands of the menu each click should open; the frame handles these and records
// the one that reaches it.
constexpr UINT kViewImage = 2137, kBrowseFolder = 2139, kSelectAll = 2037, kShellOpen = 2185,
               kChooseDetails = 2041;

class Frame : public ui::FrameWnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<Frame>(ui::FrameWnd::BaseMap())
                                .Command(kViewImage, &Frame::OnViewImage)
                                .Command(kBrowseFolder, &Frame::OnBrowseFolder)
                                .Command(kSelectAll, &Frame::OnSelectAll)
                                .Command(kShellOpen, &Frame::OnShellOpen)
                                .Command(kChooseDetails, &Frame::OnChooseDetails);
    return map;
  }
  void OnViewImage() { received = kViewImage; }
  void OnBrowseFolder() { received = kBrowseFolder; }
  void OnSelectAll() { received = kSelectAll; }
  void OnShellOpen() { received = kShellOpen; }
  void OnChooseDetails() { received = kChooseDetails; }
  UINT received = 0;
};

class Host : public IBrowser {
 public:
  Host(DataManager* hub, app::COptions* options) : hub_(hub), options_(options) {}
  DataManager* GetDataManager() override { return hub_; }
  app::COptions* GetOptions() override { return options_; }
  ui::FrameWnd* GetFrameWnd() override { return &frame; }
  void UpdateSelectionProperties(const CDirRefTable& items) override {
    summarised = int(items.size());
  }
  Frame frame;
  int summarised = -1;

 private:
  DataManager* hub_;
  app::COptions* options_;
};

class ContextMenuTest : public picora::test::BundledPlugInsSuite {
 protected:
  static void SetUpTestSuite() {
    foundation::ThreadLib::Init();
    BundledPlugInsSuite::SetUpTestSuite();
  }

  // A folder, an ImageMagick JPEG and a text file, listed in that order.
  void SetUp() override {
    dir = picora::test::MakeTempDir("contextmenu");
    fs::create_directory(dir / "album");
    const std::string make =
        "convert -size 64x48 xc:'#3060c0' '" + (dir / "beach.jpg").string() + "'";
    ASSERT_EQ(std::system(make.c_str()), 0);
    std::ofstream(dir / "notes.txt") << "a few words";
    CDirRefTable items;
    for (const char* name : {"album", "beach.jpg", "notes.txt"})
      items.push_back(hub.LookupItem((dir / name).string()));

    options = std::make_unique<app::COptions>(picora::test::MakeTempDir("opts").string());
    options->GetFileListOptions().Access()->listStyle = 1;  // details: the header shows
    host = std::make_unique<Host>(&hub, options.get());
    controller = std::make_unique<CFileListController>(host.get());
    window = std::make_unique<QWidget>();
    ASSERT_TRUE(controller->CreateFileListArea(window.get()));
    list = controller->GetList();
    controller->GetList()->setGeometry(0, 0, 640, 400);
    window->resize(640, 400);
    window->show();
    controller->ShowItems(items);
    QApplication::processEvents();
    // The menus depend on the keys held (Shift asks for the desktop's menu), and none is. The
    // offscreen platform answers from the last key or button event, and a test's key click
    // with Ctrl ends on the release of Ctrl with Ctrl still in its modifiers: a plain release
    // tells it that no key is held.
    QTest::keyRelease(list, Qt::Key_Shift);
    ASSERT_EQ(QGuiApplication::queryKeyboardModifiers(), Qt::NoModifier);
  }
  void TearDown() override {
    ui::SetPopupMenuHook(nullptr);
    controller.reset();
    window.reset();
  }

  void SelectOnly(std::initializer_list<int> indexes) {
    list->SetItemState(-1, 0, ui::LVIS_SELECTED);
    for (int i : indexes) list->SetItemState(i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  }

  // A right click as the window system delivers it: to the widget under the point.
  void RightClick(QWidget* under, QPoint local) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, under->mapToGlobal(local));
    QApplication::sendEvent(under, &event);
  }
  QPoint ItemCentre(int index) {
    const RECT r = list->GetItemRect(index, ui::LVIR_BOUNDS);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  fs::path dir;
  model_test::Hub hub;
  std::unique_ptr<app::COptions> options;
  std::unique_ptr<Host> host;
  std::unique_ptr<CFileListController> controller;
  std::unique_ptr<QWidget> window;
  CFileListCtrl* list = nullptr;
};

enum : int { kAlbum, kBeach, kNotes, kNowhere = -1, kHeader = -2 };

}  // namespace

TEST_F(ContextMenuTest, RightClickOpensTheMenuOfWhatWasClickedAndRoutesItsChoice) {
  ASSERT_EQ(controller->GetContextMenuId(), 410u);
  ASSERT_TRUE(list->GetHeaderCtrl() && list->GetHeaderCtrl()->isVisible());
  struct Case {
    std::initializer_list<int> selected;
    int clicked;
    UINT chosen;      // a command only that menu holds
    UINT notOffered;  // a command of another kind's menu
  };
  const Case cases[] = {
      {{kBeach}, kBeach, kViewImage, kBrowseFolder},
      {{kAlbum}, kAlbum, kBrowseFolder, kViewImage},
      {{kNotes}, kNotes, kShellOpen, kViewImage},
      {{kBeach, kNotes}, kBeach, kShellOpen, kViewImage},  // several: any other file decides
      {{}, kNowhere, kSelectAll, kViewImage},
      {{kBeach}, kHeader, kChooseDetails, kViewImage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clicked " << c.clicked << ", chosen " << c.chosen);
    SelectOnly(c.selected);
    host->frame.received = 0;
    host->summarised = -1;
    std::set<UINT> offered;
    bool shown = false;
    ui::SetPopupMenuHook([&](QMenu* menu) {
      shown = true;
      for (QAction* action : menu->actions()) offered.insert(ui::CommandOf(action));
      return c.chosen;
    });
    if (c.clicked == kHeader) {
      QHeaderView* header = list->GetHeaderCtrl();
      RightClick(header->viewport(), header->viewport()->rect().center());
    } else if (c.clicked == kNowhere) {
      RightClick(list->viewport(), {20, list->viewport()->height() - 10});
    } else {
      RightClick(list->viewport(), ItemCentre(c.clicked));
    }
    ASSERT_TRUE(shown);
    EXPECT_TRUE(offered.count(c.chosen));
    EXPECT_FALSE(offered.count(c.notOffered));
    EXPECT_EQ(host->frame.received, c.chosen);
    // The item menus are updated against the selection; the header's is not about items.
    EXPECT_EQ(host->summarised, c.clicked == kHeader ? -1 : int(c.selected.size()));
  }
}

TEST_F(ContextMenuTest, CommandsTheWindowCannotRunAreOfferedDisabledAndNotRouted) {
  SelectOnly({kBeach});
  bool deleteEnabled = true;
  ui::SetPopupMenuHook([&](QMenu* menu) {
    QAction* remove = ui::FindMenuItem(menu, 2031);  // delete: the frame has no handler
    deleteEnabled = remove && remove->isEnabled();
    EXPECT_EQ(ui::GetMenuDefaultItem(menu), kViewImage);
    return remove ? 2031u : 0u;
  });
  RightClick(list->viewport(), ItemCentre(kBeach));
  EXPECT_FALSE(deleteEnabled);
  EXPECT_EQ(host->frame.received, 0u);
}
