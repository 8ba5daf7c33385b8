// The Preview pane and the rating pop-up in a real browser window over a real catalog, with
// solid-colour JPEGs made by ImageMagick: the delayed load, the zoom modes, the re-decode
// after a resize, media through the plug-in view, the file let go before a delete, and the
// rating pop-up that rates the clicked item only and nothing on a cancel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/browser_options.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "catalog/storage/records.h"
#include "double_click.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/controls/rating_popup.h"
#include "panes/pane_bars.h"
#include "panes/preview_ctrl.h"
#include "plugins/image/image.h"
#include "plugins/view/plugin_view.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

class CountingBrowser : public CBrowser {
 public:
  using CBrowser::CBrowser;
  void BroadcastEvent(BrowserEvent* event) override {
    if (event->code == kBrowserEventBrowseCompleted) ++completed;
    CBrowser::BroadcastEvent(event);
  }
  void ViewItems(CDirRefTable items, int, bool, int, bool) override { viewed.push_back(items); }
  int completed = 0;
  std::vector<CDirRefTable> viewed;
};

struct Picture {
  const char* name;
  QColor colour;
};
const Picture kPictures[] = {
    {"a.jpg", QColor(220, 30, 30)}, {"b.jpg", QColor(30, 200, 30)}, {"c.jpg", QColor(30, 30, 220)}};

class PreviewWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    ASSERT_TRUE(picora::test::BundledPlugInsSuite::manager->RegisterPlugInFile(
        plugins::kDecoder, PICORA_PREVIEW_MEDIA_VIEW));
  }

  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("preview");
    for (const Picture& p : kPictures) MakeJpeg(p.name, p.colour, 320, 240);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;  // no modal dialog at start
    SetBrowserOption(&app::CBrowserOptions::previewMode, 4);
    SetBrowserOption(&app::CBrowserOptions::previewDelay, 10);
    browser = std::make_unique<CountingBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->show();
    browser->ShowPane(browser->GetPreviewBar(), true, false, false);
    ASSERT_TRUE(PumpUntil([&] { return Preview() && Preview()->isVisible(); }));
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }

  void MakeJpeg(const std::string& name, const QColor& c, int w, int h) {
    const std::string command = "convert -size " + std::to_string(w) + "x" + std::to_string(h) +
                                " xc:'rgb(" + std::to_string(c.red()) + "," +
                                std::to_string(c.green()) + "," + std::to_string(c.blue()) +
                                ")' '" + (root / name).string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  template <class T>
  void SetBrowserOption(T app::CBrowserOptions::*member, T value) {
    options.GetBrowserOptions().Access().Get()->*member = value;
  }
  CPreviewCtrl* Preview() const { return browser->GetPreviewBar()->GetPreview(); }

  // Browses the folder and answers its items by name.
  CDirRefTable BrowseAndList() {
    const int before = browser->completed;
    browser->BrowsePath(root.string());
    EXPECT_TRUE(PumpUntil([&] { return browser->completed > before; }));
    CDirRefTable items;
    browser->GetListedItems(items);
    std::sort(items.begin(), items.end(),
              [](const auto& a, const auto& b) { return a->GetName() < b->GetName(); });
    return items;
  }
  // Waits until the process decodes nothing more (the list's thumbnails are in).
  static void Settle() {
    std::uint64_t last = 0;
    do {
      last = plugins::Image::DecodesBegun();
      PumpFor(150);
    } while (plugins::Image::DecodesBegun() != last);
  }
  // The shown picture decoded in full and laid out.
  bool Decoded() const {
    CPreviewImageView* view = Preview()->GetImageView();
    const auto& image = view->GetImage();
    return image && !view->IsDecodeThreadRunning() && view->GetDecodeProgress() < 0 &&
           image->IsPageDecoded() && view->isVisible();
  }
  QColor CentrePixel() const {
    const QImage shot = Preview()->grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
  }
  static bool Near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 16 && std::abs(a.green() - b.green()) < 16 &&
           std::abs(a.blue() - b.blue()) < 16;
  }
  // Process-wide descriptors open on the file.
  static int OpenDescriptors(const fs::path& file) {
    int count = 0;
    std::error_code error;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd", error)) {
      std::error_code linkError;
      const fs::path target = fs::read_symlink(fd.path(), linkError);
      if (!linkError && target == file) ++count;
    }
    return count;
  }
  int StoredRating(const fs::path& path) {
    DataManager reader(catalogFolder);
    DirEntryRefCountPtr item = reader.GetItem(path.string());
    if (!item || !item->EnsureFileColumns(catalog::kAssetMaskRating, 1)) return -1;
    int rating = -1;
    item->ReadRecord([&](const catalog::CDBAssetRec& rec) { rating = int(rec.rating); });
    return rating;
  }

  app::COptions options{"Software\\PicoraTest\\PreviewWindow"};
  app::CPicoraColorManager colors;
  fs::path root;
  std::unique_ptr<CountingBrowser> browser;
};

// ---------------------------------------------------------------- the preview

TEST_F(PreviewWindowTest, TheFocusedItemShowsAfterTheDelayAndManyMovesDecodeOnce) {
  const CDirRefTable items = BrowseAndList();
  ASSERT_EQ(items.size(), 3u);
  Settle();

  // The third picture, after the delay: its colour at the pane's centre.
  browser->SetFocusItem(items[2]);
  EXPECT_NE(Preview()->GetShownItem(), items[2]);  // not before the delay
  ASSERT_TRUE(PumpUntil([&] { return Decoded() && Near(CentrePixel(), kPictures[2].colour); }))
      << CentrePixel().name().toStdString();

  // Ten moves faster than the delay: only the last item is decoded.
  SetBrowserOption(&app::CBrowserOptions::previewDelay, 150);
  const std::uint64_t before = plugins::Image::DecodesBegun();
  for (int i = 0; i < 10; ++i) browser->SetFocusItem(items[std::size_t(i % 2)]);
  ASSERT_TRUE(PumpUntil([&] { return Preview()->GetShownItem() == items[1] && Decoded(); }));
  EXPECT_EQ(plugins::Image::DecodesBegun() - before, 1u);
  EXPECT_TRUE(Near(CentrePixel(), kPictures[1].colour));

  // The same item reported again while it shows is not decoded again.
  browser->SetFocusItem(items[0]);
  browser->SetFocusItem(items[1]);
  PumpFor(250);
  EXPECT_EQ(plugins::Image::DecodesBegun() - before, 1u);

  // Delay 0: loaded inside the event.
  SetBrowserOption(&app::CBrowserOptions::previewDelay, 0);
  browser->SetFocusItem(items[0]);
  EXPECT_EQ(Preview()->GetShownItem(), items[0]);
}

TEST_F(PreviewWindowTest, AnItemThatLeftTheListMeanwhileIsNotLoaded) {
  const CDirRefTable items = BrowseAndList();
  ASSERT_EQ(items.size(), 3u);
  root = picora::test::MakeTempDir("preview-other");
  MakeJpeg("other.jpg", QColor(200, 200, 200), 32, 24);
  // A delay far longer than listing a folder takes, even on a busy machine.
  SetBrowserOption(&app::CBrowserOptions::previewDelay, 5000);
  browser->SetFocusItem(items[1]);
  // The list moves on to another folder before the delay ends.
  const CDirRefTable listed = BrowseAndList();
  ASSERT_EQ(listed.size(), 1u);
  ASSERT_TRUE(PumpUntil([&] { return !Preview()->HasTimer(CPreviewCtrl::kDelayTimer); }));
  Settle();
  EXPECT_FALSE(Preview()->GetShownItem() && Preview()->GetShownItem()->IsSameEntry(items[1]));
  EXPECT_FALSE(Preview()->GetPendingItem() && Preview()->GetPendingItem()->IsSameEntry(items[1]));
}

TEST_F(PreviewWindowTest, PreviewModesZoomAndAResizeDecodesOnceAfterItsTimer) {
  MakeJpeg("big.jpg", QColor(200, 200, 40), 1600, 1200);
  const CDirRefTable items = BrowseAndList();
  ASSERT_EQ(items.size(), 4u);
  SetBrowserOption(&app::CBrowserOptions::previewDelay, 0);
  Settle();

  // Mode 2 shows the picture at a quarter of its size.
  SetBrowserOption(&app::CBrowserOptions::previewMode, 2);
  Preview()->resize(300, 300);
  browser->SetFocusItem(items[0]);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(); }));
  EXPECT_EQ(Preview()->GetImageView()->size(), QSize(80, 60));

  // Fit mode: shrinking the pane three times decodes once, 50 ms after the last change.
  SetBrowserOption(&app::CBrowserOptions::previewMode, 4);
  const auto found = std::find_if(items.begin(), items.end(),
                                  [](const auto& item) { return item->GetName() == "big.jpg"; });
  ASSERT_NE(found, items.end());
  const DirEntryRefCountPtr big = *found;
  browser->SetFocusItem(big);
  ASSERT_TRUE(
      PumpUntil([&] { return Decoded() && !Preview()->HasTimer(CPreviewCtrl::kResizeTimer); }));
  Settle();
  const std::uint64_t before = plugins::Image::DecodesBegun();
  for (int side : {260, 220, 160}) Preview()->resize(side, side);
  EXPECT_EQ(plugins::Image::DecodesBegun(), before);  // not before the timer
  ASSERT_TRUE(
      PumpUntil([&] { return !Preview()->HasTimer(CPreviewCtrl::kResizeTimer) && Decoded(); }));
  EXPECT_EQ(plugins::Image::DecodesBegun() - before, 1u);
  EXPECT_EQ(Preview()->GetImageView()->size(), QSize(160, 120));
}

TEST_F(PreviewWindowTest, MediaShowsInThePlugInViewOnlyWithMediaPreviews) {
  picora::test::WriteFile(root / "clip.vid", std::string("VID1\x10\x0c", 6));
  const CDirRefTable items = BrowseAndList();
  const auto video = std::find_if(items.begin(), items.end(),
                                  [](const auto& item) { return item->GetName() == "clip.vid"; });
  ASSERT_NE(video, items.end());
  SetBrowserOption(&app::CBrowserOptions::previewDelay, 0);

  SetBrowserOption(&app::CBrowserOptions::previewMCI, 1);
  browser->SetFocusItem(*video);
  EXPECT_TRUE(Preview()->GetPlugInView()->HoldsItem());
  EXPECT_TRUE(Preview()->GetPlugInView()->isVisible());
  EXPECT_EQ(Preview()->GetImageView()->GetImage(), nullptr);

  // Without media previews the decoder's picture of it shows, as for an image.
  SetBrowserOption(&app::CBrowserOptions::previewMCI, 0);
  browser->SetFocusItem(items[0]);
  browser->SetFocusItem(*video);
  EXPECT_FALSE(Preview()->GetPlugInView()->HoldsItem());
  ASSERT_TRUE(PumpUntil([&] { return Decoded(); }));
  EXPECT_TRUE(Near(CentrePixel(), QColor(80, 80, 80)));
}

// The file list's media view answers for the list, not for the preview: a video is media
// there whatever "PreviewMCI" says, a picture or a folder is not. It is one hidden child of
// the list's window, however often asked.
TEST_F(PreviewWindowTest, TheFileListsMediaViewClaimsVideosWhateverPreviewsAllow) {
  picora::test::WriteFile(root / "clip.vid", std::string("VID1\x10\x0c", 6));
  fs::create_directories(root / "folder.vid");
  const CDirRefTable items = BrowseAndList();
  const auto named = [&](const std::string& name) {
    const auto at = std::find_if(items.begin(), items.end(),
                                 [&](const auto& item) { return item->GetName() == name; });
    return at == items.end() ? DirEntryRefCountPtr() : *at;
  };
  QWidget* list = browser->GetFileListController()->GetList();
  for (const int previews : {0, 1}) {
    SCOPED_TRACE(previews);
    SetBrowserOption(&app::CBrowserOptions::previewMCI, previews);
    ASSERT_TRUE(named("clip.vid"));
    EXPECT_TRUE(browser->CanShowAsMedia(named("clip.vid")));
    EXPECT_FALSE(browser->CanShowAsMedia(named("a.jpg")));
    const DirEntryRefCountPtr folder =
        named("folder.vid") ? named("folder.vid") : hub->GetItem((root / "folder.vid").string());
    ASSERT_TRUE(folder && folder->IsFolder());
    EXPECT_FALSE(browser->CanShowAsMedia(folder));
  }
  // (The view has no meta-object of its own: found by its C++ type.)
  std::vector<QWidget*> views;
  for (QWidget* child : list->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (dynamic_cast<plugins::CPlugInView*>(child)) views.push_back(child);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_FALSE(views.front()->isVisible());

  // So a double click on the video in the list views it, as a picture would be.
  CFileListController* files = browser->GetFileListController();
  int video = -1;
  for (int i = 0; i < files->GetItemCount(true); ++i)
    if (files->GetItem(i)->GetName() == "clip.vid") video = i;
  ASSERT_GE(video, 0);
  auto* listCtrl = files->GetList();
  listCtrl->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  listCtrl->SetItemState(video, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                         ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  const RECT cell = listCtrl->GetItemRect(video, ui::LVIR_BOUNDS);
  picora::test::DoubleClick(listCtrl->viewport(), Qt::LeftButton,
                            QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  ASSERT_TRUE(PumpUntil([&] { return !browser->viewed.empty(); }));
  ASSERT_EQ(browser->viewed.back().size(), 1u);
  EXPECT_EQ(browser->viewed.back().front()->GetName(), "clip.vid");
}

TEST_F(PreviewWindowTest, ADoubleClickViewsTheShownPicture) {
  const CDirRefTable items = BrowseAndList();
  SetBrowserOption(&app::CBrowserOptions::previewDelay, 0);
  browser->SetFocusItem(items[0]);
  ASSERT_TRUE(PumpUntil([&] { return Decoded(); }));
  CPreviewImageView* view = Preview()->GetImageView();
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &click);
  ASSERT_EQ(browser->viewed.size(), 1u);
  ASSERT_EQ(browser->viewed[0].size(), 1u);
  EXPECT_TRUE(browser->viewed[0][0]->IsSameEntry(items[0]));
}

// Clearing the preview while its picture decodes stops the decode thread and closes the file,
// so the delete (or rename) that follows meets no open file and no thread inside it.
TEST_F(PreviewWindowTest, ClearingWhileItDecodesLetsTheFileGoBeforeADelete) {
  const fs::path big = root / "noise.jpg";
  const std::string command =
      "convert -size 2400x1800 xc:gray +noise Random -interlace Plane '" + big.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const CDirRefTable items = BrowseAndList();
  const auto noise = std::find_if(items.begin(), items.end(),
                                  [](const auto& item) { return item->GetName() == "noise.jpg"; });
  ASSERT_NE(noise, items.end());
  SetBrowserOption(&app::CBrowserOptions::previewDelay, 0);
  // The list's own thumbnail of the picture is made first: the file is then the preview's.
  Settle();
  ASSERT_TRUE(PumpUntil([&] { return OpenDescriptors(big) == 0; }, 20000));
  for (int round = 0; round < 3; ++round) {
    browser->SetFocusItem(items[0]);
    browser->SetFocusItem(*noise);  // starts the decode thread
    Preview()->ClearPreview();
    EXPECT_FALSE(Preview()->GetImageView()->IsDecodeThreadRunning());
    EXPECT_EQ(OpenDescriptors(big), 0);
  }
  // Also once the decode has ended, the file is not held.
  Preview()->RefreshPreview();
  ASSERT_TRUE(PumpUntil([&] { return Decoded(); }));
  EXPECT_EQ(OpenDescriptors(big), 0);
  Preview()->RefreshPreview();
  Preview()->ClearPreview();
  fs::remove(big);
  PumpFor(100);
  EXPECT_FALSE(fs::exists(big));
}

// ---------------------------------------------------------------- the rating pop-up

class RatingPopupWindowTest : public PreviewWindowTest {
 protected:
  CRatingPopup* Popup() const { return browser->findChild<CRatingPopup*>("Rating"); }
  void OpenOn(const DirEntryRefCountPtr& item) {
    const QPoint at = browser->mapToGlobal(QPoint(200, 200));
    browser->OnOverlayClicked(item, at.x(), at.y(), 3);
    ASSERT_TRUE(PumpUntil([&] { return Popup()->isVisible(); }));
    Popup()->grab();  // hover follows the pointer once the pop-up has painted
  }
  static void Send(QWidget* to, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), to->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
  }
};

TEST_F(RatingPopupWindowTest, ChoosingACellRatesTheClickedItemOnly) {
  const CDirRefTable items = BrowseAndList();
  ASSERT_EQ(items.size(), 3u);
  browser->SelectItems(items);
  OpenOn(items[1]);
  CRatingPopup* popup = Popup();
  EXPECT_TRUE(popup->IsCapturing());
  EXPECT_EQ(popup->size(), QSize(98, 18));
  EXPECT_EQ(popup->GetRating(), 0);
  // The fourth cell: hovered, then clicked.
  const QPoint fourth(1 + 16 * 3 + 8, 9);
  Send(popup, QEvent::MouseMove, fourth);
  EXPECT_EQ(popup->GetHotRating(), 4);
  Send(popup, QEvent::MouseButtonPress, fourth);
  EXPECT_FALSE(popup->isVisible());
  ASSERT_TRUE(PumpUntil([&] { return StoredRating(root / kPictures[1].name) == 4; }));
  EXPECT_LE(StoredRating(root / kPictures[0].name), 0);
  EXPECT_LE(StoredRating(root / kPictures[2].name), 0);
}

TEST_F(RatingPopupWindowTest, EscapeOrAClickOutsideRatesNothingOnASelectionOfThree) {
  const CDirRefTable items = BrowseAndList();
  ASSERT_EQ(items.size(), 3u);
  browser->SelectItems(items);
  int reports = 0;
  struct Cancel {
    const char* what;
    std::function<void(CRatingPopup*)> act;
  };
  const Cancel cancels[] = {
      {"Escape",
       [](CRatingPopup* popup) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(popup, &escape);
       }},
      {"a click outside",
       [](CRatingPopup* popup) { Send(popup, QEvent::MouseButtonPress, QPoint(-40, -30)); }},
  };
  for (const Cancel& c : cancels) {
    SCOPED_TRACE(c.what);
    OpenOn(items[0]);
    CRatingPopup* popup = Popup();
    const auto connection =
        QObject::connect(popup, &CRatingPopup::ratingChanged, [&] { ++reports; });
    Send(popup, QEvent::MouseMove, QPoint(1 + 16 * 2 + 8, 9));  // the third cell lit
    c.act(popup);
    QObject::disconnect(connection);
    EXPECT_TRUE(PumpUntil([&] { return !popup->isVisible(); }));
    EXPECT_EQ(popup->GetRating(), 0);
    PumpFor(50);
    for (const Picture& p : kPictures) EXPECT_LE(StoredRating(root / p.name), 0) << p.name;
  }
  EXPECT_EQ(reports, 0);
}

TEST(RatingPopup, CellsOfPositionsAndTheEmbeddedFormFollowsTheClick) {
  struct Case {
    int x, cell;
  };
  const Case cases[] = {{-5, 1}, {0, 1}, {15, 1}, {16, 2}, {79, 5}, {80, 0}, {97, 0}, {200, 0}};
  for (const Case& c : cases) EXPECT_EQ(CRatingPopup::CellAt(c.x), c.cell) << c.x;

  QWidget page;
  CRatingPopup embedded(&page, false);
  embedded.SetTrackHover(false);
  EXPECT_FALSE(embedded.isWindow());
  page.show();
  embedded.Show();
  embedded.SetRating(2);
  int reports = 0;
  QObject::connect(&embedded, &CRatingPopup::ratingChanged, [&] { ++reports; });
  // Without hover tracking a move lights nothing; the click picks its own cell.
  QMouseEvent move(QEvent::MouseMove, QPointF(85, 9), embedded.mapToGlobal(QPointF(85, 9)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&embedded, &move);
  EXPECT_EQ(embedded.GetHotRating(), 2);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(85, 9), embedded.mapToGlobal(QPointF(85, 9)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&embedded, &press);
  EXPECT_EQ(embedded.GetRating(), 0);  // the no-rating cell
  EXPECT_EQ(reports, 1);
  EXPECT_TRUE(embedded.isVisible());  // the embedded form stays
  // The unlit cells draw grey, the lit one in colour.
  embedded.SetRating(5);
  const QImage shot = embedded.grab().toImage();
  auto saturation = [&](int cell) {
    int most = 0;
    for (int y = 1; y < 17; ++y)
      for (int x = 1 + 16 * cell; x < 17 + 16 * cell; ++x)
        most = std::max(most, shot.pixelColor(x, y).hsvSaturation());
    return most;
  };
  EXPECT_GT(saturation(4), 60);
  EXPECT_LT(saturation(0), 10);
}

}  // namespace
