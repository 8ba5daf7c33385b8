// The page view in a real viewer window over a real catalog: the pages of TIFFs made by
// ImageMagick and tiffcp listed as thumbnails made by the pane's worker, a page chosen in
// the list, the keys and the page box, a one-page picture that hides the pane, and a viewer
// closed while the worker decodes a page of 8000 x 8000.
#include "viewer/page_view.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "filelist/thumbnail_painter.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "test_env.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/viewer_navigation.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
namespace fs = std::filesystem;

// Ten colours far apart, one per page.
const QColor kPageColours[10] = {QColor(220, 30, 30),  QColor(30, 200, 40),  QColor(30, 40, 220),
                                 QColor(230, 220, 30), QColor(200, 40, 210), QColor(30, 210, 210),
                                 QColor(240, 140, 20), QColor(120, 60, 20),  QColor(250, 250, 250),
                                 QColor(20, 20, 20)};

bool Run(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Quote(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Pages of solid colours joined by tiffcp: `sizes` gives each page's size.
bool MakeTiff(const fs::path& file, const std::vector<std::pair<QColor, QSize>>& pages) {
  std::string parts;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const fs::path page = file.parent_path() / ("part" + std::to_string(i) + ".tif");
    const QSize size = pages[i].second;
    if (!Convert("-size " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                 " xc:" + Rgb(pages[i].first) + " -compress lzw " + Quote(page)))
      return false;
    parts += Quote(page) + " ";
  }
  const bool ok = Run("tiffcp " + parts + Quote(file));
  for (std::size_t i = 0; i < pages.size(); ++i)
    fs::remove(file.parent_path() / ("part" + std::to_string(i) + ".tif"));
  return ok;
}

class PageViewTest : public ViewerWindowFixture {
 protected:
  static void SetUpTestSuite() {
    ViewerWindowFixture::SetUpTestSuite();
    folder_ = new fs::path(picora::test::MakeTempDir("page-view"));
    std::vector<std::pair<QColor, QSize>> pages;
    for (const QColor& c : kPageColours) pages.push_back({c, QSize(160, 120)});
    ASSERT_TRUE(MakeTiff(*folder_ / "ten.tif", pages));
    ASSERT_TRUE(MakeTiff(*folder_ / "big.tif", {{kPageColours[0], QSize(160, 120)},
                                                {kPageColours[1], QSize(8000, 8000)}}));
    ASSERT_TRUE(
        Convert("-size 120x90 xc:" + Rgb(kPageColours[2]) + " " + Quote(*folder_ / "one.jpg")));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
    ViewerWindowFixture::TearDownTestSuite();
  }

  // A viewer on the files, the first shown with the page view on.
  Viewer* Open(const std::vector<std::string>& names) {
    SetViewerOption(&app::CViewerOptions::showPageView, 1);
    Viewer* viewer = MakeViewer();
    std::vector<fs::path> files;
    for (const std::string& name : names) files.push_back(*folder_ / name);
    EXPECT_TRUE(viewer->SetItems(Items(files), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    return viewer;
  }
  static bool AllThumbnails(CPageView* pane) {
    return PumpUntil(
        [&] {
          for (int page = 0; page < pane->GetPageCount(); ++page)
            if (!pane->HasThumbnail(page)) return false;
          return pane->GetPageCount() > 0;
        },
        20000);
  }
  // The centre of the thumbnail of `page` as the list draws it.
  static QColor ThumbnailCentre(CPageView* pane, int page) {
    const SIZE item = pane->GetItemSize();
    QImage cell(item.cx, item.cy, QImage::Format_RGB32);
    cell.fill(Qt::black);
    {
      QPainter dc(&cell);
      pane->DrawPage(dc, cell.rect(), page, false);
    }
    return cell.pixelColor(item.cx / 2, item.cy / 2 - 8);
  }
  static int ShownPage(Viewer* viewer) { return viewer->GetView()->GetShownFrame(); }

  static fs::path* folder_;
};

fs::path* PageViewTest::folder_ = nullptr;

TEST_F(PageViewTest, ListsEveryPageWithItsOwnThumbnailAndCaption) {
  Viewer* viewer = Open({"ten.tif"});
  CPageView* pane = viewer->GetPageView();
  ASSERT_TRUE(pane);
  ASSERT_FALSE(pane->isHidden());
  ASSERT_EQ(pane->GetPageCount(), 10);
  EXPECT_EQ(pane->GetList()->model()->rowCount(), 10);
  EXPECT_EQ(pane->GetPageBox()->count(), 10);
  ASSERT_EQ(resources::LoadString(CPageView::kPageCaptionString), "第 %d 頁");
  EXPECT_EQ(pane->GetPageNames().front(), "第 1 頁");
  EXPECT_EQ(pane->GetPageNames().back(), "第 10 頁");
  ASSERT_TRUE(AllThumbnails(pane));
  for (int page = 0; page < 10; ++page) {
    const QColor centre = ThumbnailCentre(pane, page);
    EXPECT_TRUE(Near(centre, kPageColours[page]))
        << "page " << page << ": " << centre.name().toStdString();
  }
  // The first page is selected: back has nowhere to go.
  EXPECT_EQ(pane->GetSelectedPage(), 0);
  EXPECT_FALSE(pane->GetPrevButton()->isEnabled());
  EXPECT_TRUE(pane->GetNextButton()->isEnabled());
}

TEST_F(PageViewTest, ChoosingAPageShowsItAndTheKeysMoveTheSelection) {
  Viewer* viewer = Open({"ten.tif", "one.jpg"});
  CPageView* pane = viewer->GetPageView();
  ASSERT_EQ(pane->GetPageCount(), 10);
  QListView* list = pane->GetList();

  // A click on the seventh item.
  const QModelIndex seventh = list->model()->index(6, 0);
  list->scrollTo(seventh);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                    list->visualRect(seventh).center());
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_EQ(ShownPage(viewer), 6);
  EXPECT_TRUE(Near(ViewColour(viewer, viewer->GetView()->rect().center()), kPageColours[6]));
  EXPECT_EQ(pane->GetSelectedPage(), 6);
  EXPECT_EQ(pane->GetPageBox()->currentIndex(), 6);

  // Shift+Page Down in the list goes one page on; the viewer keeps the list on its page.
  list->setFocus();
  QTest::keyClick(list, Qt::Key_PageDown, Qt::ShiftModifier);
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_EQ(ShownPage(viewer), 7);
  EXPECT_EQ(pane->GetSelectedPage(), 7);
  EXPECT_TRUE(Near(ViewColour(viewer, viewer->GetView()->rect().center()), kPageColours[7]));
  QTest::keyClick(list, Qt::Key_PageUp, Qt::ShiftModifier);
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_EQ(pane->GetSelectedPage(), 6);

  // The arrows step by page too; the last page has no next.
  QTest::mouseClick(pane->GetNextButton(), Qt::LeftButton);
  QTest::mouseClick(pane->GetNextButton(), Qt::LeftButton);
  QTest::mouseClick(pane->GetNextButton(), Qt::LeftButton);
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_EQ(pane->GetSelectedPage(), 9);
  EXPECT_FALSE(pane->GetNextButton()->isEnabled());
  EXPECT_TRUE(pane->GetPrevButton()->isEnabled());

  // Page Down alone goes to the next picture: one page, so the pane goes.
  QTest::keyClick(list, Qt::Key_PageDown);
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "one.jpg");
  EXPECT_TRUE(pane->isHidden());
  EXPECT_EQ(pane->GetPageCount(), 0);
  EXPECT_FALSE(pane->IsShowingItem(viewer->GetCurrentItem()));
}

TEST_F(PageViewTest, ThePageBoxShowsATypedPageAndIgnoresOthers) {
  Viewer* viewer = Open({"ten.tif"});
  CPageView* pane = viewer->GetPageView();
  ASSERT_EQ(pane->GetPageCount(), 10);
  QLineEdit* edit = pane->GetPageBox()->lineEdit();
  const auto type = [&](const QString& text) {
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    Decoded(viewer);
  };
  type("3");
  EXPECT_EQ(ShownPage(viewer), 2);
  EXPECT_EQ(pane->GetSelectedPage(), 2);
  // Beyond the pages, zero and nothing: no page changes, the box shows no choice.
  for (const char* text : {"11", "0", ""}) {
    type(text);
    EXPECT_EQ(ShownPage(viewer), 2) << "'" << text << "'";
    EXPECT_EQ(pane->GetPageBox()->currentIndex(), -1) << "'" << text << "'";
  }
  // The box takes digits only.
  edit->clear();
  QTest::keyClicks(edit, "4x-");
  EXPECT_EQ(edit->text(), "4");
}

TEST_F(PageViewTest, APictureOfOnePageLeavesThePaneEmptyAndHidden) {
  Viewer* viewer = Open({"one.jpg", "ten.tif"});
  CPageView* pane = viewer->GetPageView();
  EXPECT_TRUE(pane->isHidden());
  EXPECT_EQ(pane->GetPageCount(), 0);
  EXPECT_FALSE(Enabled(viewer, viewer::VIEWER_VIEW_PAGEVIEW));
  viewer->SendCommand(NEXTIMAGE);
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_FALSE(pane->isHidden());
  EXPECT_EQ(pane->GetPageCount(), 10);
  // The command hides the pane and keeps the choice.
  viewer->SendCommand(viewer::VIEWER_VIEW_PAGEVIEW);
  EXPECT_TRUE(pane->isHidden());
  EXPECT_EQ(options->GetViewerOptions().Access()->IsBarShown(3), 0);
}

TEST_F(PageViewTest, ClosingTheViewerWhileABigPageDecodesEndsTheWorker) {
  {
    Viewer* viewer = Open({"big.tif"});
    CPageView* pane = viewer->GetPageView();
    ASSERT_EQ(pane->GetPageCount(), 2);
    // The small page first; the big one is then under way.
    ASSERT_TRUE(PumpUntil([&] { return pane->HasThumbnail(0); }, 20000));
    EXPECT_TRUE(pane->IsWorkerRunning());
    // A hidden viewer stops the worker at its next idle step.
    viewer->hide();
    EXPECT_EQ(Idle(viewer), 0);
    EXPECT_FALSE(pane->IsWorkerRunning());
    EXPECT_FALSE(pane->HasThumbnail(1)) << "stopped before the big page was made";
  }
  // A viewer of its own, closed by the user while its worker decodes the big page.
  auto* viewer = new Viewer(WindowParts{hub.get(), nullptr, options.get(), &colors});
  viewer->LoadFrame();
  viewer->resize(800, 600);
  QPointer<Viewer> alive(viewer);
  ASSERT_TRUE(viewer->SetItems(Items({*folder_ / "big.tif"}), 0, false, true));
  CPageView* pane = viewer->GetPageView();
  ASSERT_TRUE(PumpUntil([&] { return pane->HasThumbnail(0); }, 20000));
  EXPECT_TRUE(pane->IsWorkerRunning());
  viewer->QuitViewing();
  EXPECT_TRUE(PumpUntil(
      [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return alive.isNull();
      },
      20000));
}

// The worker's stop reaches a decoder through its progress callback: the bundled decoders
// give up at their first report once it answers 0, so a stop never waits for a whole page.
TEST_F(PageViewTest, TheDecodersGiveUpAPageWhenTheAbortIsAsked) {
  struct Counter {
    int calls = 0;
    static int32_t Abort(void* context, int32_t, int32_t) {
      ++static_cast<Counter*>(context)->calls;
      return 0;
    }
  };
  for (const char* name : {"big.tif", "one.jpg"}) {
    plugins::Image image((*folder_ / name).c_str());
    ASSERT_EQ(image.ReadAllPageInfo(), plugins::kImageOk) << name;
    image.SetCurrentPage(image.GetPageCount() - 1);
    Counter counter;
    plugins::DecodeParams params;
    params.width = 100;
    params.height = 75;
    params.progress = &Counter::Abort;
    params.progressContext = &counter;
    image.DecodePage(params);
    EXPECT_EQ(image.GetLastError(), plugins::kImageCancelled) << name;
    EXPECT_EQ(counter.calls, 1) << name;
  }
}

}  // namespace
