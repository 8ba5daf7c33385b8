// The browser as panes, lists and the viewer reach it: a real window over a real catalog,
// browsing a folder of JPEGs made by ImageMagick (and a text file among them). Its selection
// sources, the events it hands its observers, opening items in its own viewer (a recording
// stand-in made through the viewer factory slot), running outside editors, and a scope of
// the categories the window's category manager gave the selection.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/photo_editors.h"
#include "browser/browser_frame.h"
#include "browser/drive_watcher.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "frames/viewer.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"

namespace {

using picora::test::PumpUntil;

namespace fs = std::filesystem;

// Small JPEGs of the given names, one ImageMagick run each.
void MakeJpegs(const fs::path& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string command =
        "convert -size 32x24 xc:'#3060a0' '" + (folder / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
  }
}

std::vector<std::int32_t> Serials(const CDirRefTable& items) {
  std::vector<std::int32_t> serials;
  for (const DirEntryRefCountPtr& item : items) serials.push_back(item ? item->GetSerial() : 0);
  return serials;
}

// A viewer that records what the browser hands it.
class RecordingViewer : public ui::FrameWnd, public ViewerWindow {
 public:
  explicit RecordingViewer(const WindowParts& parts) : parts_(parts) {}
  DataManager* GetDataManager() override { return parts_.dataManager; }
  app::COptions* GetOptions() override { return parts_.options; }
  ui::FrameWnd* GetFrameWnd() override { return this; }
  app::PhotoEditorList* GetPhotoEditors() override { return &editors; }
  void ShowInitial() override { show(); }
  int SyncToFolder(const std::string&) override { return 0; }
  void ToggleAutoAdvance() override {}
  bool OnIdle(LONG) override { return false; }
  bool SetItems(const CDirRefTable& list, int startIndex, bool openInEditMode,
                bool replace) override {
    items = list;
    start = startIndex;
    editMode = openInEditMode;
    replaced = replace;
    ++opened;
    return true;
  }
  void SetPairedBrowser(BrowserWindow* browser) override { paired = browser; }

  WindowParts parts_;
  app::PhotoEditorList editors;
  CDirRefTable items;
  int start = -1;
  bool editMode = false, replaced = false;
  int opened = 0;
  BrowserWindow* paired = nullptr;
};

class RecordingViewerFactory : public ViewerFactory {
 public:
  ViewerWindow* NewViewer(const WindowParts& parts) override {
    ++made;
    last = new RecordingViewer(parts);
    return last;
  }
  int made = 0;
  RecordingViewer* last = nullptr;
};

// An observer that keeps a copy of each event's code and payload.
class EventRecorder : public foundation::Observer {
 public:
  struct Seen {
    int code;
    CDirRefTable items;
    DirEntryRefCountPtr item;
  };
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    Seen seen{event->code, {}, {}};
    switch (event->code) {
      case kBrowserEventCurrentItemChanged:
      case kBrowserEventFocusItemChanged:
        seen.item = static_cast<BrowserItemEvent*>(event)->item;
        break;
      case kBrowserEventItemsChanged:
      case kBrowserEventItemAttributesChanged:
        seen.items = static_cast<BrowserItemsEvent*>(event)->items;
        break;
      default:
        break;
    }
    events.push_back(std::move(seen));
    return 1;
  }
  std::vector<const Seen*> Of(int code) const {
    std::vector<const Seen*> found;
    for (const Seen& seen : events)
      if (seen.code == code) found.push_back(&seen);
    return found;
  }
  std::vector<Seen> events;
};

class BrowserHostTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    previousViewerFactory = ViewerFactorySlot();
    ViewerFactorySlot() = &viewers;
    previousHook = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& request) {
      requests.push_back(request);
      return ui::IDOK;
    });
    folder = picora::test::MakeTempDir("host") / "Pictures";
    fs::create_directories(folder);
  }
  void TearDown() override {
    if (browser) {
      // A window closed while hidden behind its viewer saves a hidden placement, and the
      // next test's window would start hidden: come back first.
      if (!browser->isVisible()) browser->ShowBrowserWindow();
      browser->RemoveObserver(&recorder);
      CloseWindow(browser);
    }
    ui::SetMessageBoxHook(previousHook);
    ViewerFactorySlot() = previousViewerFactory;
    BrowserWindowFixture::TearDown();
  }

  // Opens the window on the folder and waits until the list shows `count` items.
  void Open(int count) {
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(false) == count; }, 20000))
        << List()->GetItemCount(false);
    browser->AddObserver(&recorder);
  }
  CFileListController* List() { return browser->GetFileListController(); }
  // The listed item of a name.
  DirEntryRefCountPtr Item(const std::string& name) {
    for (int i = 0; i < List()->GetItemCount(false); ++i)
      if (List()->GetItem(i)->GetName() == name) return List()->GetItem(i);
    ADD_FAILURE() << name << " is not listed";
    return {};
  }
  CDirRefTable Items(const std::vector<std::string>& names) {
    CDirRefTable items;
    for (const std::string& name : names) items.push_back(Item(name));
    return items;
  }
  CDirRefTable AllListed() {
    CDirRefTable items;
    for (int i = 0; i < List()->GetItemCount(false); ++i) items.push_back(List()->GetItem(i));
    return items;
  }
  void Select(const std::vector<std::string>& names) {
    List()->SelectItemsById(Serials(Items(names)));
  }
  // Puts the keyboard focus into a part of the window.
  void FocusOn(QWidget* widget) {
    browser->activateWindow();
    QApplication::setActiveWindow(browser.get());
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->setFocus(Qt::OtherFocusReason);
    // A window that hands the focus to a child of its own (the folder tree's) holds it too.
    ASSERT_TRUE(PumpUntil(
        [&] { return widget->hasFocus() || widget->isAncestorOf(QApplication::focusWidget()); },
        2000));
  }
  CDirRefTable Selection(int source, bool selectedOnly) {
    CDirRefTable items;
    browser->GetSelection(source, items, selectedOnly);
    return items;
  }
  int Count(int source) {
    int count = -1;
    browser->GetSelectionCount(source, count);
    return count;
  }

  app::COptions options{"Software\\PicoraTest\\BrowserHost"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  RecordingViewerFactory viewers;
  ViewerFactory* previousViewerFactory = nullptr;
  ui::MessageBoxHook previousHook;
  std::vector<ui::MessageBoxRequest> requests;
  EventRecorder recorder;
  fs::path folder;
};

// ---------------------------------------------------------------- selection sources

TEST_F(BrowserHostTest, EachSelectionSourceAnswersItsOwnPart) {
  MakeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  Open(4);
  Select({"b.jpg", "d.jpg"});
  const CDirRefTable all = AllListed();
  browser->AddToImageBasket(Items({"c.jpg"}));
  browser->SetFocusItem(Item("a.jpg"));
  FocusOn(List()->GetList());

  // The folder tree opens down to the window's folder and selects it.
  ASSERT_TRUE(PumpUntil(
      [&] {
        DirEntryRefCountPtr folder = browser->GetFolderBar()->GetSelectedFolderItem();
        return folder && folder->GetPath() == this->folder.string();
      },
      15000));
  const CDirRefTable treeFolder{browser->GetFolderBar()->GetSelectedFolderItem()};
  struct Case {
    const char* name;
    int source;
    bool selectedOnly;
    CDirRefTable expected;
    int count;
  } cases[] = {
      {"file list, selected", kSelectionFileList, true, Items({"b.jpg", "d.jpg"}), 2},
      {"file list, all", kSelectionFileList, false, all, 2},
      {"image basket", kSelectionImageBasket, false, Items({"c.jpg"}), 1},
      {"focus item", kSelectionFocusItem, true, Items({"a.jpg"}), 1},
      {"folder tree", kSelectionFolderTree, true, treeFolder, 0},
      {"every listed item, yet no count", kSelectionScope, false, all, 0},
      {"active part is the file list", kSelectionActivePart, true, Items({"b.jpg", "d.jpg"}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Serials(Selection(c.source, c.selectedOnly)), Serials(c.expected));
    EXPECT_EQ(Count(c.source), c.count);
  }
  browser->SetFocusItem({});
  EXPECT_EQ(Count(kSelectionFocusItem), 0);
  EXPECT_TRUE(Selection(kSelectionFocusItem, true).empty());
  EXPECT_TRUE(Selection(7, false).empty());
}

// New files in the folder, or a drive mounted anywhere on the machine, leave what the user
// selected alone; only items added to be selected take the selection over.
TEST_F(BrowserHostTest, ItemsAddedOrADriveMountedKeepTheSelection) {
  MakeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  Open(4);
  const fs::path stick = folder.parent_path() / "stick";
  fs::create_directories(stick);
  ASSERT_TRUE(hub->GetItem(stick.string()));
  MakeJpegs(folder, {"e.jpg", "f.jpg"});
  const auto add = [&](const char* name, int select) {
    browser->AddItemsToScope(hub->GetItem(folder.string()),
                             {hub->GetItem((folder / name).string())}, select);
  };
  const struct Case {
    const char* name;
    std::function<void()> happen;
    std::vector<std::string> selected;
    int listed;
  } cases[] = {
      {"a drive mounted outside the scope",
       [&] {
         ui::PostOwned(browser->GetSafeHwnd(), WM_SHELL_DRIVE_CHANGE, 0,
                       std::make_unique<DriveChangeRecord>(
                           DriveChangeRecord{SHCNE_DRIVEADD, stick.string()}));
       },
       {"b.jpg", "d.jpg"},
       4},
      {"a file added", [&] { add("e.jpg", 0); }, {"b.jpg", "d.jpg"}, 5},
      {"a file added to be selected", [&] { add("f.jpg", 1); }, {"f.jpg"}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Select({"b.jpg", "d.jpg"});
    const std::size_t before = recorder.Of(kBrowserEventItemsAdded).size();
    c.happen();
    ASSERT_TRUE(PumpUntil([&] { return recorder.Of(kBrowserEventItemsAdded).size() > before; }));
    EXPECT_EQ(List()->GetItemCount(false), c.listed);
    std::vector<std::int32_t> selected = List()->GetSelectedSerials();
    std::sort(selected.begin(), selected.end());
    std::vector<std::int32_t> expected = Serials(Items(c.selected));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(selected, expected);
  }
}

TEST_F(BrowserHostTest, TheActivePartFollowsTheKeyboardFocus) {
  MakeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg"});
  Open(3);
  Select({"a.jpg"});
  browser->AddToImageBasket(Items({"b.jpg", "c.jpg"}));
  CImageBasket* basket = browser->GetImageBasketBar()->GetBasket();
  ASSERT_NE(basket, nullptr);

  // The basket with the focus and items is the active part.
  FocusOn(basket);
  EXPECT_EQ(Serials(Selection(kSelectionActivePart, false)), Serials(Items({"b.jpg", "c.jpg"})));
  DirEntryRefCountPtr focused = Item("a.jpg");
  browser->GetFocusedItem(focused, kSelectionActivePart);
  // The items added are selected, the first focused; the list's focus does not stand in.
  ASSERT_TRUE(focused);
  EXPECT_TRUE(focused->IsSameEntry(Item("b.jpg")));

  // The Folders pane with the focus: the folder tree answers, whatever the source.
  browser->ShowPane(browser->GetFolderBar(), true, false, true);
  QWidget* tree = browser->GetFolderBar()->GetContentWindow();
  ASSERT_NE(tree, nullptr);
  FocusOn(tree);
  CFolderTreeMain& folders = browser->GetFolderBar()->GetTreeMain();
  focused = Item("a.jpg");
  browser->GetFocusedItem(focused, kSelectionImageBasket);
  EXPECT_FALSE(focused && focused->IsSameEntry(Item("a.jpg")));
  EXPECT_EQ(focused.get(), folders.GetSelectedFolderItem().get());
  EXPECT_EQ(Selection(kSelectionActivePart, true).size(), focused ? 1u : 0u);

  // Back in the list.
  FocusOn(List()->GetList());
  browser->GetFocusedItem(focused, kSelectionActivePart);
  EXPECT_TRUE(Item("a.jpg")->IsSameEntry(focused));
}

// ---------------------------------------------------------------- events

TEST_F(BrowserHostTest, ObserversReceiveTheEventsWithTheirPayloads) {
  MakeJpegs(folder, {"a.jpg", "b.jpg"});
  Open(2);
  Select({"b.jpg"});
  FocusOn(List()->GetList());
  const CDirRefTable both = Items({"a.jpg", "b.jpg"});

  browser->ItemsChanged(both);
  browser->ItemAttributesChanged(Items({"a.jpg"}));
  browser->FocusChanged(Items({"b.jpg"}));
  browser->SetFocusItem(Item("a.jpg"));
  browser->SetFocusItem(Item("a.jpg"));  // the same item again posts nothing
  browser->SetFocusItem(Item("b.jpg"));

  ASSERT_EQ(recorder.Of(kBrowserEventItemsChanged).size(), 1u);
  EXPECT_EQ(Serials(recorder.Of(kBrowserEventItemsChanged)[0]->items), Serials(both));
  ASSERT_EQ(recorder.Of(kBrowserEventItemAttributesChanged).size(), 1u);
  EXPECT_EQ(Serials(recorder.Of(kBrowserEventItemAttributesChanged)[0]->items),
            Serials(Items({"a.jpg"})));
  // Event 11 names the active part's focused item, not the table given.
  ASSERT_EQ(recorder.Of(kBrowserEventCurrentItemChanged).size(), 1u);
  EXPECT_TRUE(Item("b.jpg")->IsSameEntry(recorder.Of(kBrowserEventCurrentItemChanged)[0]->item));
  const auto focusEvents = recorder.Of(kBrowserEventFocusItemChanged);
  ASSERT_EQ(focusEvents.size(), 2u);
  EXPECT_TRUE(Item("a.jpg")->IsSameEntry(focusEvents[0]->item));
  EXPECT_TRUE(Item("b.jpg")->IsSameEntry(focusEvents[1]->item));
  EXPECT_TRUE(Item("b.jpg")->IsSameEntry(browser->GetFocusItem()));
}

// ---------------------------------------------------------------- the category scope

// Pictures selected in the list go to a new album through the window's category manager;
// the window's scope switched to that album lists exactly them.
TEST_F(BrowserHostTest, AnAlbumOfFiveSelectedPicturesListsExactlyThem) {
  std::vector<std::string> names;
  for (int i = 0; i < 12; ++i) names.push_back("p_" + std::to_string(10 + i) + ".jpg");
  MakeJpegs(folder, names);
  Open(12);
  // The window catalogues them in the background.
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const DirEntryRefCountPtr& item : AllListed())
          if (item->GetAssetId(0) <= 0) return false;
        return true;
      },
      30000));
  const std::vector<std::string> chosen = {"p_11.jpg", "p_13.jpg", "p_14.jpg", "p_18.jpg",
                                           "p_21.jpg"};
  Select(chosen);
  const CDirRefTable selection = Selection(0, true);
  ASSERT_EQ(selection.size(), 5u);

  CCategoryManager* manager = browser->GetDataManager()->GetCategoryManager();
  ASSERT_NE(manager, nullptr);
  CCategoryTree* tree = manager->BuildCategoryTree();
  ASSERT_NE(tree->GetAttrib2Root(), nullptr) << "a new catalog's default roots";
  CCategoryTreeNode* album = tree->CreateNode(tree->GetAttrib2Root(), "Best of the trip", 0);
  ASSERT_NE(album, nullptr);
  ASSERT_TRUE(tree->AddItemsToCategory(album, selection));

  browser->BrowseCategories({*CCategoryTreeNode::GetCategory(album)}, 0, {}, 0);
  const auto listed = [&] {
    std::vector<std::string> names;
    for (const DirEntryRefCountPtr& item : AllListed()) names.push_back(item->GetName());
    std::sort(names.begin(), names.end());
    return names;
  };
  ASSERT_TRUE(PumpUntil([&] { return listed() == chosen; }, 20000))
      << List()->GetItemCount(false) << " listed";
  QCoreApplication::processEvents();
  EXPECT_EQ(listed(), chosen) << "nothing more arrives";
}

// ---------------------------------------------------------------- opening items in the viewer

TEST_F(BrowserHostTest, OneItemOpensTheWholeListAtThatItem) {
  MakeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
  Open(4);
  const CDirRefTable all = AllListed();
  const auto stranger = std::make_shared<CDirEntry>((folder / "elsewhere.jpg").string(), hub.get());
  struct Case {
    const char* name;
    DirEntryRefCountPtr item;
    int start;
    int expectedStart;
  } cases[] = {
      {"the list's third item", all[2], 0, 2},
      {"an item not in the list keeps the caller's start", stranger, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser->ViewItems({c.item}, c.start, false, 0, false);
    ASSERT_NE(viewers.last, nullptr);
    EXPECT_EQ(Serials(viewers.last->items), Serials(all));
    EXPECT_EQ(viewers.last->start, c.expectedStart);
    EXPECT_TRUE(viewers.last->replaced);
    EXPECT_EQ(viewers.last->paired, browser.get());
    browser->ReturnFromViewer(all[std::size_t(c.expectedStart)], false);
  }
  EXPECT_EQ(viewers.made, 1) << "the window keeps its one viewer";

  // Without view-all the one item goes alone.
  browser->ViewItems({all[1]}, 0, false, 0, true);
  EXPECT_EQ(Serials(viewers.last->items), Serials({all[1]}));
  EXPECT_EQ(viewers.last->start, 0);
}

TEST_F(BrowserHostTest, ATextFileFocusedLastStartsTheViewerOnTheLastPicture) {
  MakeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg"});
  picora::test::WriteFile(folder / "z.txt", "notes");
  Open(4);
  const CDirRefTable selection = Items({"a.jpg", "b.jpg", "c.jpg", "z.txt"});
  // The list hands over its selection with the focused item's position.
  browser->ViewItems(selection, 3, true, 0, false);
  ASSERT_NE(viewers.last, nullptr);
  EXPECT_EQ(Serials(viewers.last->items), Serials(Items({"a.jpg", "b.jpg", "c.jpg"})));
  EXPECT_EQ(viewers.last->start, 2) << "a start past the narrowed list shows nothing";
  EXPECT_TRUE(requests.empty());
}

TEST_F(BrowserHostTest, WhatCannotBeViewedIsSaidAndNoViewerOpens) {
  MakeJpegs(folder, {"a.jpg"});
  picora::test::WriteFile(folder / "notes.txt", "notes");
  picora::test::WriteFile(folder / "more.txt", "more");
  Open(3);
  const DirEntryRefCountPtr picture = Item("a.jpg");

  struct Case {
    const char* name;
    std::function<void()> act;
    std::string text, caption;
  } cases[] = {
      {"nothing viewable",
       [&] {
         browser->ViewItems(Items({"notes.txt", "more.txt"}), 0, true, 0, false);
       },
       "沒有選取的圖像可檢視", ""},
      {"the start picture is gone",
       [&] {
         fs::remove(folder / "a.jpg");
         browser->ViewItems({picture}, 0, true, 0, true);
       },
       "指定圖像無法讀取。", "錯誤"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    requests.clear();
    c.act();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].text, c.text);
    if (!c.caption.empty()) {
      EXPECT_EQ(requests[0].caption, c.caption);
    }
    EXPECT_EQ(viewers.made, 0);
    EXPECT_TRUE(browser->isVisible());
  }
}

TEST_F(BrowserHostTest, TheWindowHidesBehindItsViewerUntilTheUserComesBack) {
  MakeJpegs(folder, {"a.jpg", "b.jpg"});
  Open(2);
  // Folders floats, Preview stays docked.
  CPicoraDockingControlBar* floating = browser->GetFolderBar();
  CPicoraDockingControlBar* docked = browser->GetPreviewBar();
  browser->ShowPane(floating, true, false, false);
  browser->ShowPane(docked, true, false, false);
  browser->FloatPane(floating, QRect(50, 50, 200, 300));
  ASSERT_TRUE(floating->isFloating());
  ASSERT_TRUE(floating->isVisible());
  const DirEntryRefCountPtr item = Item("b.jpg");

  browser->ViewItems({item}, 0, false, 0, true);
  ASSERT_NE(viewers.last, nullptr);
  EXPECT_TRUE(viewers.last->isVisible());
  EXPECT_FALSE(browser->isVisible());
  EXPECT_FALSE(floating->isVisible());
  // A docked pane keeps its own state: a layout saved meanwhile still shows it.
  EXPECT_FALSE(docked->isHidden());
  EXPECT_EQ(browser->GetOwnViewer(), viewers.last);

  browser->ReturnFromViewer(item, false);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_FALSE(viewers.last->isVisible());

  // Shown again from elsewhere (a viewer's tool), the floating pane comes back too.
  browser->ViewItems({item}, 0, false, 0, true);
  ASSERT_FALSE(browser->isVisible());
  browser->ShowBrowserWindow();
  EXPECT_TRUE(browser->isVisible());
  EXPECT_TRUE(floating->isVisible());

  // A viewer that went away is not used again.
  delete viewers.last;
  EXPECT_EQ(browser->GetOwnViewer(), nullptr);
  browser->ViewItems({item}, 0, false, 0, true);
  EXPECT_EQ(viewers.made, 2);
}

TEST_F(BrowserHostTest, WithShiftHeldTheWindowKeepsItsOwnViewerOutOfIt) {
  MakeJpegs(folder, {"a.jpg"});
  Open(1);
  QWindow* window = browser->windowHandle();
  ASSERT_NE(window, nullptr);
  QTest::keyPress(window, Qt::Key_Shift, Qt::ShiftModifier);
  ASSERT_TRUE(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier));
  // The application is asked for a new viewer (there is none in this test): the window
  // neither makes its own nor hides.
  browser->ViewItems({Item("a.jpg")}, 0, false, 0, true);
  QTest::keyRelease(window, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_EQ(viewers.made, 0);
  EXPECT_TRUE(browser->isVisible());
  EXPECT_TRUE(requests.empty());
}

// ---------------------------------------------------------------- editors

// A script standing in for an editor: writes its arguments, one a line, into `record`.
fs::path MakeRecorder(const fs::path& folder, const fs::path& record) {
  const fs::path script = folder / "recorder.sh";
  picora::test::WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                                      record.string() + ".part'\nmv '" + record.string() +
                                      ".part' '" + record.string() + "'\n");
  ::chmod(script.c_str(), 0700);
  return script;
}

std::vector<std::string> WaitForLines(const fs::path& record) {
  QElapsedTimer timer;
  timer.start();
  while (!fs::exists(record) && timer.elapsed() < 5000) QThread::msleep(10);
  std::vector<std::string> lines;
  std::string text = fs::exists(record) ? picora::test::ReadFile(record) : "";
  for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
    end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
  }
  return lines;
}

TEST_F(BrowserHostTest, TheSelectionGoesToTheChosenEditor) {
  MakeJpegs(folder, {"a.jpg", "b.jpg"});
  picora::test::WriteFile(folder / "c.txt", "text");
  Open(3);
  Select({"a.jpg", "b.jpg", "c.txt"});
  FocusOn(List()->GetList());

  // An outside editor of several files gets every selected path, the text file too.
  const fs::path record = folder.parent_path() / "record.txt";
  app::PhotoEditor outside(MakeRecorder(folder.parent_path(), record).c_str(), "recorder", 0, 0);
  outside.multipleSupport = 1;
  browser->OpenWithEditor(outside);
  EXPECT_EQ(WaitForLines(record),
            (std::vector<std::string>{(folder / "a.jpg").string(), (folder / "b.jpg").string(),
                                      (folder / "c.txt").string()}));

  // The program's own editor is this window's viewer, in edit mode, pictures only.
  app::PhotoEditor own("/usr/bin/picora", "Picora", 1, 1);
  browser->OpenWithEditor(own);
  ASSERT_NE(viewers.last, nullptr);
  EXPECT_EQ(Serials(viewers.last->items), Serials(Items({"a.jpg", "b.jpg"})));
  EXPECT_TRUE(viewers.last->editMode);
}

}  // namespace
