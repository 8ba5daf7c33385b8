// The viewer's tool windows in a real viewer over a real catalog, on pictures ImageMagick
// makes with known colours: the histogram's counts and curves, the magnifier following the
// pointer and its power, the navigator's marker and zoom slider, and the edit panel and
// preview window of edit mode (docked, pinned to an edge and slid out, reused from one edit
// session to the next).
#include <gtest/gtest.h>

#include <QSlider>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "editor/controls/histogram_graph.h"
#include "foundation/registry/reg_key.h"
#include "frames/editor_host.h"
#include "imaging/dib.h"
#include "platform/registry.h"
#include "plugins/image/decode_params.h"
#include "plugins/view/magnify_window.h"
#include "plugins/view/survey_window.h"
#include "ui/controls/buttons.h"
#include "ui/controls/slider.h"
#include "ui/controls/static.h"
#include "ui/help.h"
#include "viewer/edit_commands.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/viewer_navigation.h"
#include "viewer_window_fixture.h"

namespace {

using namespace viewer_test;
using namespace viewer;

// An editor whose windows are plain widgets; it records what the preview window tells it.
class PanelEditor : public viewer::EditorHost {
 public:
  void Reset() override {}
  void Attach(IHostAppCB*, int, QWidget*, const std::string&, int) override {}
  void SetImage(const imaging::Dib*, const imaging::Dib*, int) override {}
  void RefreshPreview() override {}
  bool OpenFilterGroup(const std::string&, int) override { return true; }
  void CloseFilter() override {}
  const imaging::Dib* GetResult() const override { return nullptr; }
  // The getters lend plain pointers while the unique_ptr members below keep the widgets. The
  // viewer places them in its own bars, which is why the edit panel test can look for them inside
  // those bars.
  QWidget* GetViewTabManager() override { return tabs.get(); }
  QWidget* GetEditPanel() override { return panel.get(); }
  QWidget* GetPreviewBar() override { return preview.get(); }
  void SelectTab(int) override {}
  void ShowEditTab(bool) override {}
  void SetEditTabText(const std::string&) override {}
  void SetViewImage(const imaging::Dib*) override {}
  void SetSecondImage(const imaging::Dib*) override {}
  void ClearViews() override {}
  void SetGamma(double) override {}
  double GetZoom() const override { return 0; }
  void SetZoomSlider(int) override {}
  void ShowPreviewBar(bool) override {}
  // Calls are kept in order rather than counted, so a doubled or swapped notice also shows up in a
  // comparison with {true, false}.
  void PreviewWindowShown(bool shown) override { previewShown.push_back(shown); }
  int GetPreviewZoomLevel() const override { return 17; }
  void SetPreviewZoomLevel(int) override {}
  int CursorAt(int, int) const override { return -1; }

  std::unique_ptr<QWidget> tabs = std::make_unique<QWidget>();
  std::unique_ptr<QWidget> panel = std::make_unique<QWidget>();
  std::unique_ptr<QWidget> preview = std::make_unique<QWidget>();
  std::vector<bool> previewShown;
};

// Stands in for the real editor factory. The size of editors tells how many were made, which is
// how the edit panel test proves that a second edit session reuses the first one.
class PanelEditorFactory : public viewer::EditorFactory {
 public:
  std::unique_ptr<viewer::EditorHost> NewEditor(QWidget*) override {
    auto editor = std::make_unique<PanelEditor>();
    // The plain pointer is taken before the return hands ownership to the caller, so an entry is
    // good only as long as the viewer keeps that editor.
    editors.push_back(editor.get());
    return editor;
  }
  std::vector<PanelEditor*> editors;
};

// Opens a viewer on pictures from the test's own folder. GoogleTest builds a new fixture object
// for every test, so folder_ is new each time and the same file name can be used again.
class ViewerToolBarsTest : public ViewerWindowFixture {
 protected:
  void TearDown() override {
    // The slot outlives the test, but the factory it points to is a local of the test body and is
    // already gone here. It is emptied before the base class takes the windows down.
    viewer::EditorFactorySlot() = nullptr;
    ViewerWindowFixture::TearDown();
  }
  // Shows the named files of folder_ as one list, beginning with the first. The checks are EXPECT
  // because GoogleTest's ASSERT macros return without a value, which a function returning a
  // pointer cannot do.
  Viewer* Show(const std::vector<std::string>& names, int width = 800, int height = 600) {
    Viewer* viewer = MakeViewer(width, height);
    viewer->show();
    std::vector<fs::path> files;
    for (const std::string& name : names) files.push_back(folder_ / name);
    EXPECT_TRUE(viewer->SetItems(Items(files), 0, false, true));
    EXPECT_TRUE(Decoded(viewer));
    return viewer;
  }
  // A step through the list, its picture decoded and its notices delivered.
  static void Step(Viewer* viewer, UINT command) {
    viewer->SendCommand(command);
    EXPECT_TRUE(Decoded(viewer));
    QApplication::processEvents();
  }
  // The pixels of a picture near a colour.
  static int CountNear(const QImage& image, const QColor& colour) {
    // Visits every pixel, so the result is exact for the tolerance Near allows, and 0 means that
    // the colour appears nowhere.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (Near(image.pixelColor(x, y), colour)) ++n;
    return n;
  }

  fs::path folder_ = picora::test::MakeTempDir("viewer-tool-bars");
};

// ---------------------------------------------------------------- histogram

TEST_F(ViewerToolBarsTest, HistogramCountsTheShownPictureAndItsBoxesChooseTheCurves) {
  // The two strips are stacked to 100 x 100, which gives 7000 red and 3000 blue pixels. PNG24
  // makes ImageMagick write plain RGB instead of a palette.
  ASSERT_TRUE(Convert("-size 100x70 xc:red -size 100x30 xc:blue -append 'PNG24:" +
                      (folder_ / "a.png").string() + "'"));
  ASSERT_TRUE(Convert("-size 50x40 xc:lime 'PNG24:" + (folder_ / "b.png").string() + "'"));
  Viewer* viewer = Show({"a.png", "b.png"});
  CHistogramBar* bar = viewer->GetHistogramBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(Checked(viewer, VIEWER_VIEW_HISTOGRAM), 0);
  viewer->SendCommand(VIEWER_VIEW_HISTOGRAM);
  EXPECT_EQ(Checked(viewer, VIEWER_VIEW_HISTOGRAM), 1);
  editor::CHistogramGraph* graph = bar->GetGraph();
  ASSERT_NE(graph, nullptr);
  // This pointer is read again after the steps further down, so the graph has to refresh its
  // counts in the same object.
  const imaging::HistogramData* data = graph->GetHistogram();
  EXPECT_EQ(data->pixelCount, 10000);
  // Each channel is counted by itself: the 7000 red pixels fall in red's bin 255 and the 3000 blue
  // ones in red's bin 0. No pixel has any green, so green's bin 0 holds all 10000.
  EXPECT_EQ(data->red[255], 7000);
  EXPECT_EQ(data->red[0], 3000);
  EXPECT_EQ(data->blue[255], 3000);
  EXPECT_EQ(data->green[0], 10000);

  // Only R: a red curve; then none at all, and every choice is remembered.
  CHistogramSettingsWnd* settings = bar->GetSettings();
  // Click toggles, so this relies on the boxes being ticked at the start. One click on each of the
  // three leaves red as the only curve.
  for (UINT box :
       {CHistogramSettingsWnd::kGreen, CHistogramSettingsWnd::kBlue, CHistogramSettingsWnd::kGrey})
    settings->GetBox(box)->Click();
  graph->resize(256, 100);
  EXPECT_GT(CountNear(graph->Render(), Qt::red), 0);
  settings->GetBox(CHistogramSettingsWnd::kRed)->Click();
  EXPECT_EQ(CountNear(graph->Render(), Qt::red), 0);
  {
    // The inner block ends this access to the options before the next click changes a choice
    // again.
    auto handle = options->GetViewerOptions();
    auto o = handle.Access();
    EXPECT_EQ(o->histRed, 0);
    EXPECT_EQ(o->histGreen + o->histBlue + o->histGrey, 0);
  }
  settings->GetBox(CHistogramSettingsWnd::kGreen)->Click();

  // Visible, it follows the steps; hidden, it keeps what it had.
  Step(viewer, NEXTIMAGE);
  // The second picture has 50 x 40 = 2000 pixels, and ImageMagick's lime is full green, so all of
  // them land in green's bin 255.
  EXPECT_EQ(data->pixelCount, 2000);
  EXPECT_EQ(data->green[255], 2000);
  viewer->SendCommand(VIEWER_VIEW_HISTOGRAM);
  EXPECT_TRUE(bar->isHidden());
  Step(viewer, PREVIMAGE);
  // A fresh count of the first picture would give 10000 pixels and nothing in green's bin 255. The
  // old 2000 in both places proves that the hidden bar did not count.
  EXPECT_EQ(data->pixelCount, 2000);
  EXPECT_EQ(data->green[255], 2000);
}

// Compares the bar's 256 bins with a reference that the test computes itself from a 16-bit decode
// of the same file.
TEST_F(ViewerToolBarsTest, HistogramOfADeepPictureCountsItsOwnLevelsAtItsOwnSize) {
  const fs::path file = folder_ / "deep.png";
  // At 1200 x 900 the picture is larger than the 800 x 600 window, so the view has reason to
  // decode it smaller. The 16-bit gradient gives levels that an 8-bit decode would lose.
  ASSERT_TRUE(
      Convert("-size 1200x900 gradient:'rgb(5%,30%,90%)'-'rgb(95%,60%,10%)' -depth 16 "
              "'PNG48:" +
              file.string() + "'"));
  Viewer* viewer = Show({"deep.png"});
  // The view holds a smaller decode of 8 bits a channel.
  ASSERT_LT(viewer->GetCurrentImage()->GetDecodedWidth(), 1200);
  viewer->SendCommand(VIEWER_VIEW_HISTOGRAM);
  const imaging::HistogramData* data = viewer->GetHistogramBar()->GetGraph()->GetHistogram();
  // An ASSERT, because with another pixel count each of the bin comparisons below would be
  // meaningless.
  ASSERT_EQ(data->pixelCount, 1200 * 900);  // not the screen's smaller decode

  // The reference is decoded here apart from the viewer: 64 bits a pixel, so 16 a channel, and
  // with dithering off so that no level is altered on the way.
  plugins::Image page(file.string().c_str());
  plugins::DecodeParams p;
  p.bitsPerPixel = 64;
  p.raw = 1;
  p.ditherMode = 0;
  ASSERT_TRUE(page.DecodePage(p));
  ASSERT_NE(page.GetPageDib(), nullptr);
  imaging::DibHistogram full;
  ASSERT_NE(full.Compute(page.GetPageDib()), 0);
  // Folds 65536 levels into 256 bins by their high byte. Levels 0 to 255 go to bin 0, level 256
  // starts bin 1, and level 4660 goes to bin 18.
  int folded[3][256] = {};
  for (int level = 0; level < 65536; ++level) {
    folded[0][level >> 8] += full.red[level];
    folded[1][level >> 8] += full.green[level];
    folded[2][level >> 8] += full.blue[level];
  }
  // ASSERT stops at the first bin that differs, and the streamed number names it. A wrong fold
  // would otherwise report hundreds of failures.
  for (int bin = 0; bin < 256; ++bin) {
    ASSERT_EQ(data->red[bin], folded[0][bin]) << bin;
    ASSERT_EQ(data->green[bin], folded[1][bin]) << bin;
    ASSERT_EQ(data->blue[bin], folded[2][bin]) << bin;
  }
}

// ---------------------------------------------------------------- magnifier

TEST_F(ViewerToolBarsTest, MagnifierShowsTheColourUnderThePointerAndItsSliderSetsThePower) {
  // The order is top left, top right, bottom left, bottom right, as the points and colours in the
  // cases below show.
  const QColor quarters[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  ASSERT_TRUE(MakeQuarters(folder_ / "q.jpg", 400, 300, quarters));
  Viewer* viewer = Show({"q.jpg"});
  // At 100 % one image pixel is one view pixel, which lets the test turn image points into view
  // points by subtraction alone.
  viewer->SendCommand(VIEWER_ZOOM_100);
  viewer->SendCommand(VIEWER_VIEW_MAGNIFYINGGLASS);
  CMagnifyBar* bar = viewer->GetMagnifyBar();
  ASSERT_FALSE(bar->isHidden());
  plugins::MagnifyWindow* magnifier = viewer->GetView()->GetMagnifier();
  ASSERT_NE(magnifier, nullptr);
  EXPECT_TRUE(bar->GetClient()->isAncestorOf(magnifier));
  EXPECT_EQ(magnifier->GetState().docked, 1);

  // The pointer over each quarter of the picture as the view shows it (at 100 %, the image
  // point less the view's scroll position).
  plugins::ImageView* view = viewer->GetView();
  ASSERT_DOUBLE_EQ(view->GetZoom(), 1.0);
  // The points are the centres of the 200 x 150 quarters. The nearest other colour is 75 pixels
  // away, so neither the magnified area nor JPEG blur at the borders should disturb the centre.
  struct Case {
    QPoint at;
    QColor colour;
  } cases[] = {{{100, 75}, Qt::red},
               {{300, 75}, Qt::green},
               {{100, 225}, Qt::blue},
               {{300, 225}, Qt::yellow}};
  for (const Case& c : cases) {
    // Turns an image point into a view point. With the view scrolled by 50, for example, image
    // column 300 is at view column 250.
    const QPointF at(c.at.x() - view->GetScrollPos().x, c.at.y() - view->GetScrollPos().y);
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers at once, so the magnifier has followed the pointer before Render is
    // called. It also allows the event to live on the stack.
    QApplication::sendEvent(view, &move);
    const QImage shot = magnifier->Render();
    const QColor centre = shot.pixelColor(shot.rect().center());
    EXPECT_TRUE(Near(centre, c.colour))
        << c.at.x() << "," << c.at.y() << " " << centre.name().toStdString();
  }

  // The default power 4 stands at the slider's minimum; a move sets the power and the option.
  CMagnifySettingsWnd* settings = bar->GetSettings();
  // The slider counts in tenths and begins at 10. The stored 4 lies below that, so the slider
  // shows 10 and the text is 10 / 10 = 1.0.
  EXPECT_EQ(settings->GetSlider()->value(), 10);
  EXPECT_EQ(settings->GetFactorText()->GetWindowText(), "1.0  X");
  // setValue raises the same change signal as a drag, so the handler has run when it returns: 25 /
  // 10 gives a power of 2.5, and 25 is what is stored.
  settings->GetSlider()->setValue(25);
  EXPECT_DOUBLE_EQ(magnifier->GetState().power, 2.5);
  EXPECT_EQ(settings->GetFactorText()->GetWindowText(), "2.5  X");
  EXPECT_EQ(options->GetViewerOptions().Access()->magnifierPower, 25);
  // The keys step it without storing it.
  viewer->SendCommand(VIEWER_MAG_ZOOM_IN);
  EXPECT_EQ(settings->GetSlider()->value(), 26);
  EXPECT_EQ(options->GetViewerOptions().Access()->magnifierPower, 25);
  // The relative box: ticked, the power applies to the image's own pixels.
  settings->GetRelativeBox()->Click();
  EXPECT_EQ(magnifier->GetState().relative, 0);
  settings->GetRelativeBox()->Click();
  EXPECT_EQ(magnifier->GetState().relative, 1);
  settings->GetSmoothBox()->Click();
  // The smoothing box has two effects, on the open magnifier and on the stored option, and both
  // are checked.
  EXPECT_EQ(magnifier->GetState().smoothing, 0);
  EXPECT_EQ(options->GetViewerOptions().Access()->magnifierSmoothing, 0);
}

// Covers stored powers below, above and just inside the slider's range of 10 to 200, and that
// neither showing nor stepping them changes what is stored.
TEST_F(ViewerToolBarsTest, MagnifierPowerOutsideTheSliderStandsAtItsNearestEnd) {
  const QColor quarters[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  ASSERT_TRUE(MakeQuarters(folder_ / "q.jpg", 40, 30, quarters));
  struct Case {
    int stored, slider;
    const char* text;
  } cases[] = {{0, 10, "1.0  X"}, {1000, 200, "20.0  X"}, {199, 199, "19.9  X"}};
  for (const Case& c : cases) {
    // The option is written before the magnifier bar opens, because the bar takes its starting
    // power from it.
    options->GetViewerOptions().Access()->magnifierPower = c.stored;
    Viewer* viewer = Show({"q.jpg"});
    viewer->SendCommand(VIEWER_VIEW_MAGNIFYINGGLASS);
    CMagnifySettingsWnd* settings = viewer->GetMagnifyBar()->GetSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetSlider()->value(), c.slider) << c.stored;
    EXPECT_EQ(settings->GetFactorText()->GetWindowText(), c.text) << c.stored;
    // One step up stops at 200.
    viewer->SendCommand(VIEWER_MAG_ZOOM_IN);
    // From 10 the step gives 11 and from 199 it gives 200, while 200 stays where it is.
    EXPECT_EQ(settings->GetSlider()->value(), std::min(c.slider + 1, 200)) << c.stored;
    // The option still holds the case's own number, 1000 for example, although the slider stands
    // at 200. The limit applies to the control and is not written back.
    EXPECT_EQ(options->GetViewerOptions().Access()->magnifierPower, c.stored);
    viewer->hide();
  }
}

// ---------------------------------------------------------------- navigator

TEST_F(ViewerToolBarsTest, NavigatorMarksTheVisiblePartAndItsSliderZoomsTheView) {
  const QColor quarters[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  ASSERT_TRUE(MakeQuarters(folder_ / "big.jpg", 1600, 1200, quarters));
  Viewer* viewer = Show({"big.jpg"});
  viewer->SendCommand(VIEWER_ZOOM_100);
  plugins::ImageView* view = viewer->GetView();
  // The picture is larger than the window in both directions, so it can scroll. Away from the
  // corner, left and top are not simply 0 and a marker that ignores scrolling would fail.
  view->ScrollBy(300, 200);
  viewer->SendCommand(VIEWER_VIEW_SURVEYWINDOW);
  CSurveyBar* bar = viewer->GetSurveyBar();
  ASSERT_FALSE(bar->isHidden());
  plugins::SurveyWindow* navigator = view->GetNavigator();
  ASSERT_NE(navigator, nullptr);
  EXPECT_TRUE(bar->GetClient()->isAncestorOf(navigator));
  // The marker is not ready as soon as the bar opens, so events are pumped until it reports valid
  // fractions or a minute has passed.
  ASSERT_TRUE(PumpUntil([&] { return navigator->GetFractions().valid; }, 60000));
  // Read back from the view instead of assuming 300 and 200, so the expected values stay right if
  // the view settles at another position.
  const POINT scroll = view->GetScrollPos();
  const plugins::SurveyWindow::Fractions f = navigator->GetFractions();
  // Fractions are of the whole picture: a scroll of 300 gives 300 / 1600 = 0.1875. The tolerance
  // of 0.01 allows 16 image pixels across and 12 down.
  EXPECT_NEAR(f.left, scroll.x / 1600.0, 0.01);
  EXPECT_NEAR(f.top, scroll.y / 1200.0, 0.01);
  EXPECT_NEAR(f.right, (scroll.x + view->width()) / 1600.0, 0.01);
  EXPECT_NEAR(f.bottom, (scroll.y + view->height()) / 1200.0, 0.01);
  CSurveyWindowControls* controls = bar->GetControls();
  // One slider step is ten percent, so 100 % stands at 10.
  EXPECT_EQ(controls->GetSlider()->value(), 10);
  EXPECT_EQ(controls->GetLabel()->GetWindowText(), "100%");

  // The slider zooms the view as it moves.
  controls->GetSlider()->setValue(5);
  EXPECT_DOUBLE_EQ(view->GetZoom(), 0.5);
  EXPECT_EQ(controls->GetLabel()->GetWindowText(), "50%");
  controls->GetSlider()->setValue(15);
  EXPECT_DOUBLE_EQ(view->GetZoom(), 1.5);
  EXPECT_EQ(controls->GetLabel()->GetWindowText(), "150%");

  // Set from the viewer, the slider moves without zooming.
  struct Case {
    // The label follows the slider position and not the percentage passed in. 33 goes to position
    // 3 and reads 30%, 5 is raised to the lowest position 1, and 5000 would be 500 but stops at
    // 200.
    int percent, position;
    const char* label;
  } cases[] = {{100, 10, "100%"}, {33, 3, "30%"}, {5, 1, "10%"}, {5000, 200, "2000%"}};
  for (const Case& c : cases) {
    bar->SetZoomPercent(c.percent);
    EXPECT_EQ(controls->GetSlider()->value(), c.position) << c.percent;
    EXPECT_EQ(controls->GetLabel()->GetWindowText(), c.label) << c.percent;
  }
  // 1.5 is left from the last slider move. If SetZoomPercent set off the slider's own handler, the
  // view would now have another zoom.
  EXPECT_DOUBLE_EQ(view->GetZoom(), 1.5);
}

TEST_F(ViewerToolBarsTest, ToolBarsHandTheWheelToTheViewerAndOpenTheirHelp) {
  const QColor quarters[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  ASSERT_TRUE(MakeQuarters(folder_ / "q.jpg", 40, 30, quarters));
  Viewer* viewer = Show({"q.jpg"});
  std::vector<std::uintptr_t> topics;
  // The handler refers to topics, a local of this test, so the previous one is kept and put back
  // before the test ends. Returning true reports the request as handled.
  ui::HelpHandler old =
      ui::SetHelpHandler([&](QWidget*, const std::string& file, UINT command, std::uintptr_t data) {
        EXPECT_EQ(file, "Picora7.chm");
        EXPECT_EQ(command, ui::HH_HELP_CONTEXT);
        topics.push_back(data);
        return true;
      });
  for (UINT command :
       {VIEWER_VIEW_HISTOGRAM, VIEWER_VIEW_MAGNIFYINGGLASS, VIEWER_VIEW_SURVEYWINDOW})
    viewer->SendCommand(command);
  for (UINT id : {kViewerHistogramPane, kViewerMagnifierPane, kViewerNavigatorPane}) {
    // The bars open their help when F1 is released, so a release is sent. It goes straight to the
    // bar and does not depend on the keyboard focus.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(viewer->GetPaneBar(id), &release);
  }
  ui::SetHelpHandler(old);
  // One topic for each bar, in the order of the loop above. A bar that asked twice or not at all
  // would change the list.
  EXPECT_EQ(topics, (std::vector<std::uintptr_t>{11510, 11520, 11530}));

  // A wheel turn over a bar, or over the navigator's slider, zooms the picture as one over
  // the picture would; the slider does not move by the turn itself but shows the new zoom.
  QSlider* slider = viewer->GetSurveyBar()->GetControls()->GetSlider();
  // The list type is written out because the two pointers have different types, from which a
  // braced list could not be deduced.
  for (QWidget* over : std::initializer_list<QWidget*>{viewer->GetHistogramBar(), slider}) {
    const double before = viewer->GetView()->GetZoom();
    // An angle of 120 is one notch of an ordinary wheel in Qt's units of an eighth of a degree,
    // and its positive sign means away from the user.
    QWheelEvent turn(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &turn);
    EXPECT_GT(viewer->GetView()->GetZoom(), before) << over->metaObject()->className();
    // Repeats the viewer's arithmetic: a zoom of 1.26 becomes 126, then 12.6, then position 12.
    // The clamp keeps very small and very large zooms within 1 to 200.
    EXPECT_EQ(slider->value(),
              std::clamp(int(std::lround(viewer->GetView()->GetZoom() * 100) * 0.1), 1, 200));
  }
}

// ---------------------------------------------------------------- edit panel

TEST_F(ViewerToolBarsTest, EditPanelDocksPinsToTheEdgeSlidesAndIsReusedAcrossSessions) {
  PanelEditorFactory factory;
  viewer::EditorFactorySlot() = &factory;
  {
    // The width is stored before any viewer exists, so the 300 seen below, both docked and slid
    // out, can only be the one read from here.
    foundation::RegKey system;
    ASSERT_EQ(system.CreateWrite(platform::HKEY_LOCAL_MACHINE, options->GetKeyPath().c_str()), 0);
    system.SetDWORD("EditPanelWidth", 300);
  }
  const QColor quarters[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  ASSERT_TRUE(MakeQuarters(folder_ / "q.jpg", 80, 60, quarters));
  ASSERT_TRUE(MakeQuarters(folder_ / "r.jpg", 80, 60, quarters));
  // The viewer is opened from the browser because the last part of the test returns there and
  // opens a second picture in the same viewer.
  OpenBrowser(folder_);
  Viewer* viewer = DoubleClick("q.jpg");
  ASSERT_NE(viewer, nullptr);
  ASSERT_TRUE(Decoded(viewer));

  viewer->SendCommand(VIEWER_EDITMODE);
  ASSERT_TRUE(viewer->IsEditMode());
  CEditPanel* panel = viewer->GetEditPanelBar();
  CPreviewWnd* preview = viewer->GetPreviewBar();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(preview, nullptr);
  // at() throws when no editor was made, so the test fails here instead of using a bad pointer.
  PanelEditor* editor = factory.editors.at(0);
  // Lets pending layout work finish, since the sizes below are right only after it.
  QApplication::processEvents();
  EXPECT_FALSE(panel->isHidden());
  EXPECT_EQ(viewer->dockWidgetArea(panel), Qt::RightDockWidgetArea);
  EXPECT_EQ(panel->width(), 300);
  EXPECT_EQ(panel->GetMinSize(), QSize(200, 160));
  EXPECT_FALSE(panel->features().testFlag(QDockWidget::DockWidgetClosable));
  EXPECT_EQ(panel->contextMenuPolicy(), Qt::PreventContextMenu);
  EXPECT_EQ(editor->panel->geometry(), panel->GetClient()->rect());

  // The preview window: the editor's preview bar fills it, and its preview hears of every
  // show and hide.
  editor->previewShown.clear();
  // The list was emptied first, so whatever entering edit mode reported does not count and just
  // this show and the hide below remain.
  viewer->ShowEditBar(1);
  preview->resize(260, 330);
  QApplication::processEvents();
  EXPECT_EQ(editor->preview->geometry(), preview->GetClient()->rect());
  viewer->ShowEditBar(0);
  EXPECT_EQ(editor->previewShown, (std::vector<bool>{true, false}));

  // Pinned to the edge by its caption's pin: a tab; the pointer on it slides the panel out
  // at its own width, and leaving slides it back.
  auto* pin = panel->findChild<QToolButton*>("autohide-pin");
  // The button is found by its object name, which therefore has to stay as it is.
  ASSERT_NE(pin, nullptr);
  pin->click();
  ASSERT_TRUE(panel->IsAutoHide());
  QToolButton* tab = viewer->AutoHideTab(panel);
  ASSERT_NE(tab, nullptr);
  QWidget* overlay = viewer->AutoHideOverlay(panel);
  EXPECT_FALSE(overlay->isVisible());
  // The pointer is imitated with Enter and Leave events, so the real cursor's position does not
  // matter.
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(tab, &enter);
  EXPECT_TRUE(viewer->IsSliding(panel));
  // The slide has started but the overlay is still a narrow strip, so the panel does not jump to
  // its full width.
  EXPECT_LT(overlay->width(), 10);
  // StepSlide moves the panel one step and returns false when the slide is over. Calling it in a
  // loop drives the animation without waiting for a timer.
  int steps = 0;
  while (viewer->StepSlide(panel)) ++steps;
  EXPECT_GT(steps, 1);
  EXPECT_TRUE(viewer->IsSlidOut(panel));
  EXPECT_TRUE(overlay->isVisible());
  EXPECT_EQ(overlay->width(), 300);
  // Equal right edges show that the overlay grows leftwards from the edge the panel is pinned to.
  EXPECT_EQ(overlay->geometry().right(), viewer->centralWidget()->geometry().right());
  // The editor's own widget has moved from the docked panel into the overlay; it is not a copy.
  EXPECT_TRUE(overlay->isAncestorOf(editor->panel.get()));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(overlay, &leave);
  // The state changes as soon as the slide back begins, but the overlay disappears only after the
  // remaining steps.
  EXPECT_FALSE(viewer->IsSlidOut(panel));
  while (viewer->StepSlide(panel)) {
  }
  EXPECT_FALSE(overlay->isVisible());

  // Leave, back to the browser, open again, edit again: the same two bars and the same
  // hosted windows, still pinned.
  viewer->SendCommand(VIEWER_EXITEDITMODE);
  EXPECT_FALSE(panel->IsPaneVisible());
  viewer->QuitViewing();
  // The window closes some time after QuitViewing returns, and the next double-click must not come
  // before that.
  ASSERT_TRUE(PumpUntil([&] { return !viewer->isVisible(); }, 60000));
  Viewer* again = DoubleClick("r.jpg");
  // The same viewer object is used again, which makes the pointer comparisons of its bars below
  // meaningful.
  ASSERT_EQ(again, viewer);
  ASSERT_TRUE(Decoded(viewer));
  viewer->SendCommand(VIEWER_EDITMODE);
  ASSERT_TRUE(viewer->IsEditMode());
  EXPECT_EQ(viewer->GetEditPanelBar(), panel);
  EXPECT_EQ(viewer->GetPreviewBar(), preview);
  EXPECT_EQ(factory.editors.size(), 1u);
  EXPECT_TRUE(panel->IsAutoHide());
  EXPECT_TRUE(panel->IsPaneVisible());
  ASSERT_NE(viewer->AutoHideOverlay(panel), nullptr);
  EXPECT_TRUE(viewer->AutoHideOverlay(panel)->isAncestorOf(editor->panel.get()));
  // Edit mode is left while the factory, a local of this test, still exists.
  viewer->SendCommand(VIEWER_EXITEDITMODE);
}

}  // namespace
