// The image basket in the real browser window over a real catalog: JPEGs made by ImageMagick
// are added from the file list's selection (what the add-to-basket command calls), dropped
// on the basket as a file manager drops them or dragged from the file list, reordered by
// the basket's own drag, removed by the window's events and by the clear command, and
// dragged out of the basket onto a folder item of the file list; and the docked panes, kept
// apart and wholly painted once the basket is shown.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/nav_bars.h"
#include "browser_window_fixture.h"
#include "filelist/drop_source.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "model/dir_entries_data_object.h"
#include "model/drop_data.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/drag_drop.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

void MakeJpegs(const fs::path& folder, const std::vector<std::string>& names) {
  fs::create_directories(folder);
  for (const std::string& name : names)
    ASSERT_EQ(std::system(
                  ("convert -size 64x48 xc:'#d02020' '" + (folder / name).string() + "'").c_str()),
              0)
        << name;
}

std::unique_ptr<QMimeData> FilesClip(const std::vector<fs::path>& files) {
  std::vector<std::string> paths;
  for (const fs::path& f : files) paths.push_back(f.string());
  auto data = std::make_unique<QMimeData>();
  data->setData(dropformats::kUriList, dropformats::EncodeUriList(paths));
  return data;
}

class ImageBasketWindow : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("image-basket") / "Album";
    fs::create_directories(folder / "Inbox");
    MakeJpegs(folder, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    std::ofstream(folder / "notes.txt") << "words";
  }
  void TearDown() override {
    CDropSource::SetDragHook(previousDrag_);
    if (browser) CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  // Opens the window on the folder (the five JPEGs, the text file and Inbox listed, and the
  // files a test adds) with the basket pane shown.
  void Open(int listed = 7) {
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;  // details: one row per item
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == listed; }, 20000))
        << List()->GetItemCount(true);
    browser->AddToImageBasket({});  // shows the pane
    ASSERT_TRUE(PumpUntil([&] { return Basket() && Basket()->IsCreated(); }, 60000));
    Basket()->GetList()->resize(400, 300);
    Basket()->resize(400, 300);
  }
  CFileListController* List() { return browser->GetFileListController(); }
  CImageBasket* Basket() { return browser->GetImageBasketBar()->GetBasket(); }
  QWidget* BasketViewport() { return Basket()->GetList()->viewport(); }
  QWidget* ListViewport() { return List()->GetListCtrl()->viewport(); }
  DirEntryRefCountPtr Item(const std::string& name) {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (List()->GetItem(i)->GetName() == name) return List()->GetItem(i);
    ADD_FAILURE() << name << " is not listed";
    return {};
  }
  int ListIndexOf(const std::string& name) {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (List()->GetItem(i)->GetName() == name) return i;
    return -1;
  }
  CDirRefTable Items(const std::vector<std::string>& names) {
    CDirRefTable items;
    for (const std::string& name : names) items.push_back(Item(name));
    return items;
  }
  // The basket's items by name, in its order.
  std::vector<std::string> BasketNames() {
    std::vector<std::string> names;
    for (const DirEntryRefCountPtr& item : Basket()->GetItems()) names.push_back(item->GetName());
    return names;
  }
  std::vector<std::string> BasketSelection() {
    CDirRefTable selected;
    Basket()->GetSelection(selected);
    std::vector<std::string> names;
    for (const DirEntryRefCountPtr& item : selected) names.push_back(item->GetName());
    return names;
  }
  void SelectInBasket(const std::vector<int>& indexes) {
    std::vector<std::int32_t> serials;
    for (int i : indexes) serials.push_back(Basket()->GetItem(i)->GetSerial());
    Basket()->SelectItemsById(serials);
  }
  // Enter, move and drop at a point as Qt delivers a drag.
  static bool Drop(QWidget* viewport, const QMimeData* data, QPoint at, Qt::KeyboardModifiers keys,
                   Qt::DropAction* performed = nullptr) {
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &move);
    if (!move.isAccepted()) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(viewport, &leave);
      return false;
    }
    QDropEvent drop(at, offered, data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &drop);
    if (performed) *performed = drop.dropAction();
    return drop.isAccepted();
  }
  QPoint BasketCell(int index, bool leftHalf) {
    const RECT r = Basket()->GetList()->GetItemRect(index, ui::LVIR_BOUNDS);
    return QPoint(leftHalf ? r.left + 3 : r.right - 3, (r.top + r.bottom) / 2);
  }
  // Runs the basket's own drag of its selection, dropping at `at` in `viewport`.
  DWORD DragFromBasket(QWidget* viewport, QPoint at, Qt::KeyboardModifiers keys) {
    DWORD result = 0;
    previousDrag_ = CDropSource::SetDragHook(
        [&](QWidget*, DirEntriesDataObject* data, DWORD, const QPixmap&) -> DWORD {
          Qt::DropAction performed = Qt::IgnoreAction;
          if (!Drop(viewport, data, at, keys, &performed)) return 0;
          return result = ui::ToDropEffect(performed);
        });
    Basket()->OnBeginDrag(Basket()->GetFirstSelectedIndex());
    CDropSource::SetDragHook(previousDrag_);
    previousDrag_ = nullptr;
    return result;
  }

  app::COptions options{"Software\\PicoraTest\\ImageBasketWindow"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
  CDropSource::DragHook previousDrag_;
};

// A control that tells Qt it paints all of itself, drawn alone over a marker colour: the
// pixels it leaves are those a screen would show stale after the pane moves or resizes.
int UnpaintedPixels(QWidget* widget) {
  const QRgb marker = qRgb(255, 0, 255);
  QImage image(widget->size(), QImage::Format_RGB32);
  image.fill(marker);
  widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
  int left = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) left += image.pixel(x, y) == marker;
  return left;
}

// Each pane a user sees with the basket shown, at the window's default size and when it is
// short: no pane lies over another, none spills out of the window, and every child control
// of a pane lies inside its parent and paints what it says it paints.
TEST_F(ImageBasketWindow, ShowingTheBasketLeavesEveryDockedPaneApartAndWhole) {
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->resize(1200, 800);
  browser->ShowFirstTime();
  browser->BrowsePath(folder.string());
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 7; }, 20000));
  browser->AddToImageBasket({});
  ASSERT_TRUE(PumpUntil([&] { return Basket() && Basket()->IsCreated(); }, 5000));
  for (const QSize asked : {QSize(1200, 800), QSize(1024, 600), QSize(800, 480)}) {
    SCOPED_TRACE(asked.width());
    browser->resize(asked);
    ASSERT_TRUE(PumpUntil(
        [&] { return browser->size() == asked.expandedTo(browser->minimumSize()); }, 5000));
    QApplication::processEvents();
    std::vector<QDockWidget*> shown;
    for (QDockWidget* dock : browser->findChildren<QDockWidget*>())
      // A pane behind another's tab is moved out of sight: it is not on the screen.
      if (dock->isVisible() && !dock->isFloating() && dock->parentWidget() == browser.get() &&
          !dock->visibleRegion().isEmpty())
        shown.push_back(dock);
    ASSERT_GE(shown.size(), 3u);
    const QRect window = browser->rect();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const QRect at = shown[i]->geometry();
      const std::string name = shown[i]->windowTitle().toStdString();
      EXPECT_TRUE(window.contains(at)) << name;
      for (std::size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(at.intersects(shown[j]->geometry()))
            << name << " over " << shown[j]->windowTitle().toStdString();
      if (QWidget* content = shown[i]->widget()) {
        EXPECT_TRUE(shown[i]->rect().contains(content->geometry())) << name;
        for (QWidget* child : content->findChildren<QWidget*>()) {
          if (!child->isVisible() || child->isWindow()) continue;
          if (child->testAttribute(Qt::WA_OpaquePaintEvent)) {
            EXPECT_EQ(UnpaintedPixels(child), 0)
                << name << ": " << child->metaObject()->className() << " leaves old pixels";
          }
          if (qobject_cast<QAbstractScrollArea*>(child->parentWidget()) ||
              child->parentWidget()->objectName() == "qt_scrollarea_viewport")
            continue;  // scrolled contents lie outside their viewport by design
          EXPECT_TRUE(child->parentWidget()->rect().contains(child->geometry()))
              << name << ": " << child->metaObject()->className() << " in "
              << child->parentWidget()->metaObject()->className();
        }
      }
    }
  }
}

// The basket moved into the left dock, where a user drags it: below the preview, as a tab
// of the folders' group, or added at the left's end. In each place and at a roomy and a
// short window, the left dock's panes a user sees lie apart, inside the window and left of
// the file list; each pane's contents lie inside the pane, and the basket's list fills its
// client area and paints all of itself.
TEST_F(ImageBasketWindow, TheBasketInTheLeftDockLiesBesideTheOtherPanesNotOverThem) {
  struct Placement {
    const char* name;
    std::function<void(CBrowser&)> dock;
  };
  const Placement placements[] = {
      {"below the preview",
       [](CBrowser& b) {
         b.DockPaneNextTo(b.GetImageBasketBar(), b.GetPreviewBar(), ui::CBRS_ALIGN_BOTTOM);
       }},
      {"between the folders and the preview",
       [](CBrowser& b) {
         b.DockPaneNextTo(b.GetImageBasketBar(), b.GetPreviewBar(), ui::CBRS_ALIGN_TOP);
       }},
      {"a tab of the folders",
       [](CBrowser& b) { b.AttachAsTab(b.GetImageBasketBar(), b.GetFolderBar()); }},
      {"added at the left",
       [](CBrowser& b) { b.AddPane(b.GetImageBasketBar(), ui::CBRS_ALIGN_LEFT); }},
  };
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  for (const Placement& placement : placements) {
    SCOPED_TRACE(placement.name);
    if (browser) CloseWindow(browser);
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 7; }, 20000));
    placement.dock(*browser);
    browser->AddToImageBasket({});
    ASSERT_TRUE(PumpUntil([&] { return Basket() && Basket()->IsCreated(); }, 5000));
    ASSERT_EQ(browser->dockWidgetArea(browser->GetImageBasketBar()), Qt::LeftDockWidgetArea);
    browser->AddToImageBasket(Items({"a.jpg", "b.jpg"}));
    browser->GetImageBasketBar()->raise();  // its tab picked, where it is one
    // The shortest is less than the three panes need: the window stops at what they need
    // rather than laying them over one another.
    for (const QSize asked : {QSize(1200, 800), QSize(800, 480), QSize(900, 330)}) {
      SCOPED_TRACE(asked.height());
      browser->resize(asked);
      ASSERT_TRUE(PumpUntil(
          [&] { return browser->size() == asked.expandedTo(browser->minimumSize()); }, 5000));
      QApplication::processEvents();
      std::vector<QDockWidget*> left;
      for (QDockWidget* dock : browser->findChildren<QDockWidget*>())
        if (dock->isVisible() && !dock->isFloating() &&
            browser->dockWidgetArea(dock) == Qt::LeftDockWidgetArea &&
            !dock->visibleRegion().isEmpty())
          left.push_back(dock);
      ASSERT_GE(left.size(), 2u);
      ASSERT_TRUE(std::find(left.begin(), left.end(), browser->GetImageBasketBar()) != left.end())
          << "the basket is out of sight";
      const QRect window = browser->rect();
      const QRect list = browser->centralWidget()->geometry();
      for (std::size_t i = 0; i < left.size(); ++i) {
        const QRect at = left[i]->geometry();
        const std::string name = left[i]->windowTitle().toStdString();
        EXPECT_TRUE(window.contains(at)) << name;
        EXPECT_LE(at.right(), list.left()) << name << " over the file list";
        EXPECT_LE(at.bottom(), list.bottom()) << name << " over the status bar";
        for (std::size_t j = i + 1; j < left.size(); ++j)
          EXPECT_FALSE(at.intersects(left[j]->geometry()))
              << name << " over " << left[j]->windowTitle().toStdString();
        if (QWidget* content = left[i]->widget()) {
          EXPECT_TRUE(left[i]->rect().contains(content->geometry())) << name;
        }
      }
      CImageBasketBar* bar = browser->GetImageBasketBar();
      EXPECT_EQ(Basket()->geometry(), bar->ClientRect());
      EXPECT_EQ(Basket()->GetList()->geometry(), Basket()->rect());
      QWidget* viewport = BasketViewport();
      if (viewport->testAttribute(Qt::WA_OpaquePaintEvent)) {
        EXPECT_EQ(UnpaintedPixels(viewport), 0);
      }
    }
  }
}

TEST_F(ImageBasketWindow, TheFileListsSelectionFillsTheBasketWhichShowsItsThumbnails) {
  Open();
  List()->SelectItemsById({Item("b.jpg")->GetSerial(), Item("d.jpg")->GetSerial()});
  CDirRefTable selection;
  browser->GetSelection(kSelectionFileList, selection, true);
  browser->AddToImageBasket(selection);
  EXPECT_EQ(BasketNames(), (std::vector<std::string>{"b.jpg", "d.jpg"}));
  EXPECT_EQ(BasketSelection(), (std::vector<std::string>{"b.jpg", "d.jpg"}));
  EXPECT_EQ(Basket()->GetList()->GetItemCount(), 2);
  EXPECT_EQ(Basket()->GetSelectionProperties().itemCount, 2);
  EXPECT_TRUE(Basket()->ContainsAll(Items({"b.jpg", "d.jpg"})));
  EXPECT_FALSE(Basket()->ContainsAll(Items({"b.jpg", "c.jpg"})));
  EXPECT_TRUE(browser->IsInImageBasket(Item("d.jpg")));
  // The window's basket source answers the basket's selection.
  int count = 0;
  browser->GetSelectionCount(kSelectionImageBasket, count);
  EXPECT_EQ(count, 2);

  // The first cell shows the JPEG's red once its thumbnail is made.
  const RECT cell = Basket()->GetList()->GetThumbCellRect(0);
  const QPoint centre((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  EXPECT_TRUE(PumpUntil(
      [&] {
        const QImage shot = BasketViewport()->grab().toImage();
        const QColor c = shot.pixelColor(centre);
        return c.red() > 180 && c.green() < 80 && c.blue() < 80;
      },
      15000))
      << BasketViewport()->grab().toImage().pixelColor(centre).name().toStdString();
}

TEST_F(ImageBasketWindow, TheBasketsRulesOverItsItems) {
  Open();
  // Ctrl+wheel over the basket: the browser's thumbnail size is not the basket's.
  const SIZE before = Basket()->GetThumbSize();
  const int width = options.GetThumbnailOptions().Access()->thumbWidth;
  QWheelEvent wheel(QPointF(20, 20), BasketViewport()->mapToGlobal(QPointF(20, 20)), QPoint(),
                    QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(BasketViewport(), &wheel);
  EXPECT_EQ(options.GetThumbnailOptions().Access()->thumbWidth, width);
  options.GetThumbnailOptions().Access()->thumbWidth = 200;
  EXPECT_EQ(Basket()->GetThumbSize().cx, before.cx);
  EXPECT_EQ(before.cx, 80);

  // Three images of which one is held: the other two join at the end, selected.
  browser->AddToImageBasket(Items({"a.jpg"}));
  auto three = FilesClip({folder / "c.jpg", folder / "a.jpg", folder / "b.jpg"});
  Qt::DropAction performed = Qt::IgnoreAction;
  ASSERT_TRUE(Drop(BasketViewport(), three.get(), QPoint(10, 10), Qt::NoModifier, &performed));
  EXPECT_EQ(performed, Qt::LinkAction);
  EXPECT_EQ(BasketNames(), (std::vector<std::string>{"a.jpg", "c.jpg", "b.jpg"}));
  EXPECT_EQ(BasketSelection(), (std::vector<std::string>{"c.jpg", "b.jpg"}));
  // Only held items: nothing to do.
  EXPECT_FALSE(Drop(BasketViewport(), three.get(), QPoint(10, 10), Qt::NoModifier));

  // A folder or another file among the images refuses the drop as a whole.
  struct Refused {
    const char* name;
    fs::path odd;
  } refused[] = {{"a folder", folder / "Inbox"}, {"a text file", folder / "notes.txt"}};
  for (const Refused& r : refused) {
    auto clip = FilesClip({folder / "d.jpg", r.odd});
    EXPECT_FALSE(Drop(BasketViewport(), clip.get(), QPoint(10, 10), Qt::NoModifier)) << r.name;
    EXPECT_EQ(BasketNames().size(), 3u) << r.name;
  }

  // The clear command with a selection removes it without asking.
  browser->AddToImageBasket(Items({"d.jpg", "e.jpg"}));
  SelectInBasket({1});
  const std::size_t asked = boxes.size();
  ASSERT_TRUE(Basket()->SendCommand(CImageBasket::kClearCommand));
  EXPECT_EQ(boxes.size(), asked);
  EXPECT_EQ(BasketNames(), (std::vector<std::string>{"a.jpg", "b.jpg", "d.jpg", "e.jpg"}));

  // The items removed in the browser leave the basket too, matched by identity.
  browser->RemoveFromImageBasket(Items({"b.jpg", "c.jpg"}));
  EXPECT_EQ(BasketNames(), (std::vector<std::string>{"a.jpg", "d.jpg", "e.jpg"}));

  // Without a selection it asks; a no keeps everything, a yes empties the basket.
  Basket()->SelectNone();
  int answer = ui::IDNO;
  std::vector<std::string> questions;
  const ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    questions.push_back(r.text);
    return answer;
  });
  Basket()->ClearOrRemove();
  EXPECT_EQ(BasketNames().size(), 3u);
  answer = ui::IDYES;
  Basket()->ClearOrRemove();
  ui::SetMessageBoxHook(previous);
  EXPECT_TRUE(BasketNames().empty());
  EXPECT_EQ(Basket()->GetList()->GetItemCount(), 0);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(questions[0], resources::LoadString(CImageBasket::kClearQuestion));
}

TEST_F(ImageBasketWindow, TheBasketsOwnDragReordersItsItems) {
  Open();
  struct Case {
    const char* name;
    int index;      // the cell the drop lands on, -1 for the empty space below the cells
    bool leftHalf;  // on its left half (before it) or its right half (after it)
    std::vector<std::string> order;
  } cases[] = {
      {"to the end", -1, false, {"a.jpg", "d.jpg", "e.jpg", "b.jpg", "c.jpg"}},
      {"before the first", 0, true, {"b.jpg", "c.jpg", "a.jpg", "d.jpg", "e.jpg"}},
      {"after the last", 4, false, {"a.jpg", "d.jpg", "e.jpg", "b.jpg", "c.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Basket()->ClearItems();
    browser->AddToImageBasket(Items({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
    SelectInBasket({1, 2});
    const QPoint at =
        c.index < 0 ? QPoint(5, BasketViewport()->height() - 5) : BasketCell(c.index, c.leftHalf);
    EXPECT_EQ(DragFromBasket(BasketViewport(), at, Qt::NoModifier), ui::DROPEFFECT_LINK);
    EXPECT_EQ(BasketNames(), c.order);
    EXPECT_EQ(BasketSelection(), (std::vector<std::string>{"b.jpg", "c.jpg"}));
    EXPECT_EQ(Basket()->GetInsertTarget(), -1);
  }
}

TEST_F(ImageBasketWindow, PathsRemovedTakeOutOnlyTheItemsOfExactlyThosePaths) {
  MakeJpegs(folder, {"A.jpg"});
  Open(8);
  browser->AddToImageBasket(Items({"a.jpg", "A.jpg", "b.jpg"}));
  BrowserPathsEvent event;
  event.code = kBrowserEventFoldersRemoved;
  event.paths = {(folder / "A.jpg").string(), (folder / "zz.jpg").string()};
  Basket()->OnNotify(nullptr, &event);
  EXPECT_EQ(BasketNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  event.paths = {(folder / "B.JPG").string()};
  Basket()->OnNotify(nullptr, &event);
  EXPECT_EQ(BasketNames(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

TEST_F(ImageBasketWindow, FilesGoFromTheListIntoTheBasketAndOutOfItOntoAFolderItem) {
  Open();
  // Dragged from the file list onto the basket pane: added.
  List()->SelectItemsById({Item("c.jpg")->GetSerial(), Item("e.jpg")->GetSerial()});
  previousDrag_ = CDropSource::SetDragHook(
      [&](QWidget*, DirEntriesDataObject* data, DWORD, const QPixmap&) -> DWORD {
        Qt::DropAction performed = Qt::IgnoreAction;
        Drop(BasketViewport(), data, QPoint(10, 10), Qt::NoModifier, &performed);
        return ui::ToDropEffect(performed);
      });
  List()->OnBeginDrag(ListIndexOf("c.jpg"));
  CDropSource::SetDragHook(previousDrag_);
  previousDrag_ = nullptr;
  EXPECT_EQ(BasketNames(), (std::vector<std::string>{"c.jpg", "e.jpg"}));

  // A basket item dragged onto the list's folder item with Ctrl is copied there.
  SelectInBasket({1});
  const RECT r = List()->GetListCtrl()->GetItemRect(ListIndexOf("Inbox"), ui::LVIR_LABEL);
  const QPoint inbox((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(DragFromBasket(ListViewport(), inbox, Qt::ControlModifier), ui::DROPEFFECT_COPY);
  EXPECT_TRUE(fs::exists(folder / "Inbox" / "e.jpg"));
  EXPECT_TRUE(fs::exists(folder / "e.jpg"));
  // Dropped elsewhere, the basket keeps its order.
  EXPECT_EQ(BasketNames(), (std::vector<std::string>{"c.jpg", "e.jpg"}));
}

}  // namespace
