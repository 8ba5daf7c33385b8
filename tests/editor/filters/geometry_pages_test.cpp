// The Resize, Crop and Rotate/Flip groups in the assembled editor, opened by key over
// ImageMagick pictures: the resize page's three ways of giving a size against each other, its
// resampling against vips and its background size estimate against the file then written;
// the crop page and tool in both directions, with a double-click applying; the flips and
// turns against ImageMagick, a line drawn on the picture, and a palette picture turned
// through 24-bit colour.
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "../layer_view_fixture.h"
#include "bundled_plugins.h"
#include "dialog_script.h"
#include "editor/filters/pages/file_size_estimate.h"
#include "editor/filters/support_controls.h"
#include "editor/tools/crop_tool.h"
#include "editor/tools/rotate_angle_tool.h"
#include "editor/views/edit_dib_view.h"
#include "filter_pages_fixture.h"
#include "imaging/pixel_format.h"
#include "imaging/resize.h"
#include "plugins/image/encode.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"

namespace editor::test {
namespace {

// A picture ImageMagick writes, read back as a 24-bit Dib (null when the tool failed).
std::unique_ptr<imaging::Dib> Made(const std::string& arguments, const std::string& name) {
  const QImage picture = MakePicture(arguments, name);
  return picture.isNull() ? nullptr : Dib24(picture);
}

// `command` run on `input` (a 24-bit Dib written as PNG) by a tool that writes `out.png`.
std::unique_ptr<imaging::Dib> ByTool(const imaging::Dib& input, const std::string& command) {
  const std::string dir = picora::test::MakeTempDir("by-tool").string();
  QImage picture(input.GetWidth(), input.GetHeight(), QImage::Format_RGB888);
  for (int y = 0; y < input.GetHeight(); ++y)
    for (int x = 0; x < input.GetWidth(); ++x) picture.setPixel(x, y, DibPixel(input, x, y));
  if (!picture.save(QString::fromStdString(dir + "/in.png"))) return nullptr;
  std::string line = command;
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"IN", dir + "/in.png"}, {"OUT", dir + "/out.png"}})
    for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from))
      line.replace(at, from.size(), "'" + to + "'");
  if (!Shell(line)) return nullptr;
  const QImage out(QString::fromStdString(dir + "/out.png"));
  return out.isNull() ? nullptr : Dib24(out);
}

class GeometryPagesTest : public FilterPagesTest {
 protected:
  static void SetUpTestSuite() { picora::test::BundledPlugInsSuite::SetUpTestSuite(); }
  static void TearDownTestSuite() { picora::test::BundledPlugInsSuite::TearDownTestSuite(); }

  // Types `text` into control `id` of `page` as the user's edit would report it.
  static void Type(CTabFilterPage* page, UINT id, const std::string& text) {
    page->SetDlgItemText(id, text);
  }
  static void Choose(CTabFilterPage* page, UINT id, const std::string& text) {
    auto* combo = page->GetDlgItem<ui::ComboBox>(id);
    ASSERT_NE(combo, nullptr);
    const int index = combo->FindStringExact(-1, text);
    ASSERT_GE(index, 0) << text;
    combo->SetCurSel(index);
    ui::NotifyParent(combo, ui::CBN_SELCHANGE);
  }
  static void Click(CTabFilterPage* page, UINT id) {
    auto* button = page->GetDlgItem<QAbstractButton>(id);
    ASSERT_NE(button, nullptr);
    button->click();
  }
  CEditDIBView* View() { return tabs->GetPreviewPane(); }
  POINT ToView(int x, int y) { return View()->ImageToView(x, y); }
  void Press_(POINT p) {
    Mouse(View(), QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, p.x, p.y);
  }
  void Move_(POINT p) { Mouse(View(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, p.x, p.y); }
  void Release_(POINT p) {
    Mouse(View(), QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, p.x, p.y);
  }
};

// ---- resize ---------------------------------------------------------------------------------

TEST_F(GeometryPagesTest, ResizeFieldsDescribeOneSizeInPixelsPercentAndPrint) {
  Picture("-size 1000x800 gradient:red-blue");
  auto* page = Open<CResizeDlg>("RESIZE", 0);
  ASSERT_NE(page, nullptr);
  using D = CResizeDlg;
  // The start: the image's own size, 100 %, 300 dots per inch, Lanczos.
  EXPECT_EQ(page->GetDlgItemText(D::kPixelWidth), "1000");
  EXPECT_EQ(page->GetDlgItemText(D::kPixelHeight), "800");
  EXPECT_EQ(page->GetDlgItemText(D::kPercentWidth), "100");
  EXPECT_EQ(page->GetDlgItemText(D::kActualWidth), "3.33");
  EXPECT_EQ(page->GetDlgItemText(D::kMegapixels), "0.80");
  EXPECT_EQ(page->GetDlgItemText(D::kEstimate), "---");

  // Keep aspect ratio off: 6000 pixels stay typed, the others follow, the size is capped.
  Click(page, D::kKeepAspect);
  Type(page, D::kPixelWidth, "6000");
  EXPECT_EQ(page->GetDlgItemText(D::kPixelWidth), "6000");
  EXPECT_EQ(page->GetDlgItemText(D::kPercentWidth), "600");
  EXPECT_EQ(page->GetDlgItemText(D::kActualWidth), "20.00");
  EXPECT_EQ(page->GetDlgItemText(D::kPixelHeight), "800");
  int w = 0, h = 0;
  ASSERT_TRUE(page->ComputeTargetSize(&w, &h));
  EXPECT_EQ(w, 5000);
  EXPECT_EQ(h, 800);

  // Kept at each fixed ratio: a width of 400 gives the ratio's height.
  Click(page, D::kKeepAspect);
  const struct {
    const char* ratio;
    const char* height;
  } ratios[] = {
      {"1 x 1", "400"}, {"2 x 3", "600"}, {"3 x 2", "267"}, {"3 x 5", "667"}, {"5 x 3", "240"}};
  for (const auto& c : ratios) {
    SCOPED_TRACE(c.ratio);
    Choose(page, D::kRatio, c.ratio);
    Type(page, D::kPixelWidth, "400");
    EXPECT_EQ(page->GetDlgItemText(D::kPixelHeight), c.height);
    Type(page, D::kPixelWidth, "500");
  }

  // Percent and print sizes, each in its own mode.
  Click(page, D::kKeepAspect);
  Click(page, D::kRadioPercent);
  EXPECT_EQ(page->GetMode(), D::kPercent);
  Type(page, D::kPercentWidth, "25");
  Type(page, D::kPercentHeight, "50");
  ASSERT_TRUE(page->ComputeTargetSize(&w, &h));
  EXPECT_EQ(std::pair(w, h), std::pair(250, 400));
  EXPECT_EQ(page->GetDlgItemText(D::kPixelWidth), "250");
  Click(page, D::kRadioActual);
  Choose(page, D::kUnit, "公分");
  Type(page, D::kActualWidth, "2.54");
  ASSERT_TRUE(page->ComputeTargetSize(&w, &h));
  EXPECT_EQ(w, 300);  // 2.54 cm at 300 dots per inch
}

TEST_F(GeometryPagesTest, ResizeRefusesAResolutionBelowOneAndSizesThatAreNoNumber) {
  imaging::Dib* image = Picture("-size 300x200 gradient:red-blue");
  auto* page = Open<CResizeDlg>("RESIZE", 0);
  ASSERT_NE(page, nullptr);
  using D = CResizeDlg;
  auto* resolution = page->GetDlgItem<ui::ComboBox>(D::kResolution);
  ASSERT_NE(resolution, nullptr);
  const auto typeResolution = [&](const std::string& text) {
    resolution->SetWindowText(text);
    ui::NotifyParent(resolution, ui::CBN_EDITCHANGE);
  };
  typeResolution("2400");
  EXPECT_EQ(resolution->GetWindowText(), "1000");
  EXPECT_EQ(page->GetResolution(), 1000);
  // 0 would divide the print sizes by zero: refused, the last good value stays.
  for (const char* text : {"0", "-5"}) {
    typeResolution(text);
    EXPECT_EQ(resolution->GetWindowText(), "1000") << text;
    EXPECT_EQ(page->GetResolution(), 1000) << text;
  }
  Click(page, D::kRadioActual);
  Type(page, D::kActualWidth, "1");
  EXPECT_EQ(page->GetDlgItemText(D::kActualWidth), "1");
  int w = 0, h = 0;
  ASSERT_TRUE(page->ComputeTargetSize(&w, &h));
  EXPECT_EQ(w, 1000);

  // A typed size that is no finite number is refused before anything is resampled.
  Click(page, D::kKeepAspect);
  Click(page, D::kRadioPercent);
  Type(page, D::kPercentWidth, "1e400");
  EXPECT_FALSE(page->ComputeTargetSize(&w, &h));
  EXPECT_EQ(page->GetDlgItemText(D::kMegapixels), "無法調整為此大小");
  EXPECT_EQ(Run(page, image), nullptr);
  // The largest size the page gives stays inside the library's limit.
  Type(page, D::kPercentWidth, "100000");
  Type(page, D::kPercentHeight, "100000");
  ASSERT_TRUE(page->ComputeTargetSize(&w, &h));
  EXPECT_EQ(std::pair(w, h), std::pair(D::kMaxSide, D::kMaxSide));
  EXPECT_EQ(D::RoundHeld(1e300), D::RoundHeld(double(INT32_MAX)));
  EXPECT_EQ(D::RoundHeld(std::nan("")), 0);
}

TEST_F(GeometryPagesTest, ResizeCustomRatioAndPresetsRoundTrip) {
  imaging::Dib* image = Picture("-size 2048x1536 gradient:red-blue");
  auto* page = Open<CResizeDlg>("RESIZE", 0);
  ASSERT_NE(page, nullptr);
  using D = CResizeDlg;
  picora::test::DialogScript script;
  script.Then([](QWidget* w) {
    auto* d = dynamic_cast<CResizeCustomRatioDlg*>(w);
    ASSERT_NE(d, nullptr);
    d->SetDlgItemText(CResizeCustomRatioDlg::kWidthEdit, "4");
    d->SetDlgItemText(CResizeCustomRatioDlg::kHeightEdit, "3");
    d->GetDlgItem<QAbstractButton>(ui::IDOK)->click();
  });
  Choose(page, D::kRatio, "自訂比例...");
  EXPECT_DOUBLE_EQ(page->GetAspectRatio(), 0.75);
  auto* ratio = page->GetDlgItem<ui::ComboBox>(D::kRatio);
  EXPECT_EQ(ratio->GetLBText(ratio->GetCurSel()), "自訂比例...(4x3)");
  Choose(page, D::kRatio, "1 x 1");
  EXPECT_GE(ratio->FindStringExact(-1, "自訂比例..."), 0);

  // The built-in presets load, write back as offered and apply; 1024x768 of 2048x1536 is
  // half in both percent edits.
  ExpectPresetsLoadAndApply(page, image, 5);
  PresetRecorder presets;
  page->GetDefaultPresets(&presets);
  ASSERT_TRUE(Read(page, presets.texts[4]));
  EXPECT_EQ(page->GetDlgItemText(D::kPercentWidth), "50");
  EXPECT_EQ(page->GetDlgItemText(D::kPercentHeight), "50");
}

// Heavy: a 6-megapixel photo (the filters' differences are counted over its levels) through our
// resize and vips'.
TEST_F(GeometryPagesTest, HeavyResizeLanczosMatchesVipsWithinTwoLevels) {
  auto made = Made("-size 3000x2000 plasma:fractal -blur 0x8 -quality 92", "photo.jpg");
  ASSERT_NE(made, nullptr);
  imaging::Dib* image = Use(std::move(made));
  auto* page = Open<CResizeDlg>("RESIZE", 0);
  ASSERT_NE(page, nullptr);
  Click(page, CResizeDlg::kRadioPercent);
  Type(page, CResizeDlg::kPercentWidth, "50");
  const auto ours = Run(page, image);
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours->GetWidth(), 1500);
  EXPECT_EQ(ours->GetHeight(), 1000);
  const auto theirs = ByTool(*image, "vips resize IN OUT 0.5 --kernel lanczos3");
  ASSERT_NE(theirs, nullptr);
  // The two Lanczos-3 filters round and weigh a little differently: a fraction of a percent
  // of the levels lie 3 or 4 apart (the library's filter is as close to ImageMagick's), the
  // rest within 2.
  const std::string a = RowBytes(*ours), b = RowBytes(*theirs);
  ASSERT_EQ(a.size(), b.size());
  std::size_t beyond = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    beyond += std::abs(int(BYTE(a[i])) - int(BYTE(b[i]))) > 2 ? 1 : 0;
  EXPECT_LT(double(beyond), 0.005 * double(a.size()));
  EXPECT_LE(LargestDifference(*ours, *theirs), 4);
}

TEST_F(GeometryPagesTest, TheEstimateComesFromTheWorkerAndMatchesTheSavedFile) {
  auto made = Made("-size 1200x800 plasma:fractal -blur 0x2", "photo.jpg");
  ASSERT_NE(made, nullptr);
  imaging::Dib* image = Use(std::move(made));
  // The editor hands the group the format of the picture's own file: the estimate is that
  // format's size. Without one (0) it is JPEG's.
  const struct {
    const char* name;
    std::uint32_t given, written;
  } formats[] = {{"jpeg", FileSizeEstimate::kJpegFormatId, FileSizeEstimate::kJpegFormatId},
                 {"png", PI_FORMAT_ID('P', 'N', 'G', 0), PI_FORMAT_ID('P', 'N', 'G', 0)},
                 {"tiff", PI_FORMAT_ID('T', 'I', 'F', 0), PI_FORMAT_ID('T', 'I', 'F', 0)},
                 {"none", 0, FileSizeEstimate::kJpegFormatId}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    manager->CloseFilter();
    manager->SetOutputFormat(int(format.given));
    auto* page = Open<CResizeDlg>("RESIZE", 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetEncoderFormat(), format.given);
    Click(page, CResizeDlg::kRadioPercent);
    Type(page, CResizeDlg::kPercentWidth, "50");
    Click(page, CResizeDlg::kEstimateButton);
    ASSERT_TRUE(page->GetEstimate().WaitUntilDone(20000));
    const std::int64_t estimated = page->GetEstimate().GetLastSize();
    ASSERT_GT(estimated, 0);
    // The text arrives through the user-interface thread.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->GetDlgItemText(CResizeDlg::kEstimate).find("KB") != std::string::npos; },
        5000))
        << page->GetDlgItemText(CResizeDlg::kEstimate);

    // The editor applies the page and the result is written in that format.
    const auto applied = Run(page, image);
    ASSERT_NE(applied, nullptr);
    const auto path = picora::test::MakeTempDir("saved") / "saved";
    ASSERT_EQ(
        plugins::EncodeDibToFile(*applied, format.written, nullptr, path.c_str(), nullptr, nullptr),
        0);
    const auto saved = std::int64_t(std::filesystem::file_size(path));
    EXPECT_NEAR(double(estimated), double(saved), 0.1 * double(saved));
  }
}

TEST_F(GeometryPagesTest, ClosingTheGroupDuringAnEstimateStopsTheWorker) {
  auto made = Made("-size 3000x2000 plasma:fractal", "photo.jpg");
  ASSERT_NE(made, nullptr);
  Use(std::move(made));
  for (int round = 0; round < 3; ++round) {
    auto* page = Open<CResizeDlg>("RESIZE", 0);
    ASSERT_NE(page, nullptr);
    Click(page, CResizeDlg::kRadioPercent);
    Type(page, CResizeDlg::kPercentWidth, "150");
    // Twice: the second cancels the first.
    Click(page, CResizeDlg::kEstimateButton);
    Click(page, CResizeDlg::kEstimateButton);
    EXPECT_TRUE(page->GetEstimate().IsRunning());
    Filter().GetButton(CFilterDlg::kCancelButton)->Click();
    ASSERT_EQ(manager->GetFilter(), nullptr);
    // Reports the worker posted before it was stopped find no page.
    QTest::qWait(20);
  }
}

// ---- crop -----------------------------------------------------------------------------------

TEST_F(GeometryPagesTest, CropPageAndToolFollowEachOther) {
  imaging::Dib* image = Picture("-size 1600x1200 plasma:fractal", "p.png");
  auto* page = Open<CCropDlg>("CROP", 0);
  ASSERT_NE(page, nullptr);
  auto* tool = dynamic_cast<CCropTool*>(manager->GetTool());
  ASSERT_NE(tool, nullptr);
  // The picture is fitted to the window so that the whole rectangle can be seen.
  EXPECT_EQ(Count("fit image"), 1);
  using D = CCropDlg;
  RECT r{};
  tool->GetRect(&r);
  EXPECT_EQ(r.left, 400);
  EXPECT_EQ(r.top, 300);
  EXPECT_EQ(r.right, 1200);
  EXPECT_EQ(r.bottom, 900);
  EXPECT_EQ(page->GetDlgItemText(D::kWidth), "  800");
  EXPECT_EQ(page->GetDlgItemText(D::kHeight), "  600");
  EXPECT_EQ(D::FormatValue(D::ConvertUnits(800, D::kPixels, D::kInches, 300), D::kInches),
            "    2.67");

  // A new rectangle drawn on the picture shows in the edits.
  Press_(ToView(100, 100));
  Move_(ToView(300, 200));
  Move_(ToView(500, 400));
  Release_(ToView(500, 400));
  tool->GetRect(&r);
  EXPECT_GT(r.right - r.left, 300);
  EXPECT_EQ(std::atoi(page->GetDlgItemText(D::kWidth).c_str()), r.right - r.left);
  EXPECT_EQ(std::atoi(page->GetDlgItemText(D::kHeight).c_str()), r.bottom - r.top);

  // Typing moves the tool.
  Type(page, D::kWidth, "640");
  tool->GetRect(&r);
  EXPECT_EQ(r.right - r.left, 640);
  // A width that leaves the picture is not passed on.
  Type(page, D::kWidth, "5000");
  tool->GetRect(&r);
  EXPECT_EQ(r.right - r.left, 640);

  // Held to "2 x 3": height is one and a half times the width (portrait).
  Click(page, D::kForce);
  page->CheckDlgButton(D::kLandscape, 0);
  Choose(page, D::kProportion, "2 x 3");
  EXPECT_DOUBLE_EQ(page->GetProportion(), 1.5);
  tool->GetRect(&r);
  EXPECT_NEAR(double(r.bottom - r.top) / double(r.right - r.left), 1.5, 0.01);
  Click(page, D::kLandscape);
  EXPECT_DOUBLE_EQ(page->GetProportion(), 1 / 1.5);

  // The crop is ImageMagick's of the same rectangle.
  tool->GetRect(&r);
  const auto ours = Run(page, image);
  ASSERT_NE(ours, nullptr);
  const auto theirs =
      ByTool(*image, "convert IN -crop " + std::to_string(r.right - r.left) + "x" +
                         std::to_string(r.bottom - r.top) + "+" + std::to_string(r.left) + "+" +
                         std::to_string(r.top) + " +repage OUT");
  ASSERT_NE(theirs, nullptr);
  EXPECT_EQ(LargestDifference(*ours, *theirs), 0);

  // A double-click inside applies.
  ASSERT_TRUE(host.history.empty());
  const POINT inside = ToView((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Press_(inside);
  Release_(inside);
  Mouse(View(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, inside.x, inside.y);
  Release_(inside);
  ASSERT_TRUE(WaitFor([&] { return !host.history.empty(); }));
  EXPECT_EQ(LargestDifference(*host.history.back(), *ours), 0);
}

TEST_F(GeometryPagesTest, CropKeepsTheLastGoodResolutionAndClampsStoredRectangles) {
  imaging::Dib* image = Picture("-size 400x300 gradient:red-blue");
  auto* page = Open<CCropDlg>("CROP", 0);
  ASSERT_NE(page, nullptr);
  using D = CCropDlg;
  Choose(page, D::kUnits, "英吋");
  EXPECT_EQ(page->GetUnit(), D::kInches);
  Type(page, D::kResolution, "100");
  EXPECT_EQ(page->GetResolution(), 100);
  Type(page, D::kResolution, "0");
  EXPECT_EQ(page->GetDlgItemText(D::kResolution), "100");
  EXPECT_EQ(page->GetResolution(), 100);
  Choose(page, D::kUnits, "像素");
  EXPECT_EQ(D::ClampToImage(RECT{-5, 10, 900, 700}, 400, 300), (RECT{0, 10, 400, 300}));
  // The document brings the rectangle back; one reaching past the picture is cut to it.
  auto* tool = dynamic_cast<CCropTool*>(manager->GetTool());
  ASSERT_NE(tool, nullptr);
  RECT before{}, after{};
  tool->GetRect(&before);
  const std::string text = Serialized(page);
  tool->SetRect(0, 0, 50, 50);
  ASSERT_TRUE(Read(page, text));
  tool->GetRect(&after);
  EXPECT_EQ(after, before);
  CommandDocument wide;
  wide.Create(D::kCommand);
  for (const auto& [id, value] : {std::pair("RectLeft", 100), std::pair("RectTop", 50),
                                  std::pair("RectRight", 900), std::pair("RectBottom", 700)})
    wide.SetIntParameter(id, value);
  std::string wideText;
  wide.Write(&wideText);
  ASSERT_TRUE(Read(page, wideText));
  const auto ours = Run(page, image);
  ASSERT_NE(ours, nullptr);
  EXPECT_EQ(ours->GetWidth(), 300);
  EXPECT_EQ(ours->GetHeight(), 250);
}

// ---- flip and rotate -----------------------------------------------------------------------

TEST_F(GeometryPagesTest, FlipsAndQuarterTurnsMatchImageMagick) {
  imaging::Dib* image = Picture("-size 160x90 plasma:fractal", "p.png");
  auto* flip = Open<CFlipDlg>("ROTATE", 1);
  ASSERT_NE(flip, nullptr);
  EXPECT_EQ(flip->IsModified(), 0);
  const struct {
    int horizontal, vertical;
    const char* option;
  } flips[] = {{1, 0, "-flop"}, {0, 1, "-flip"}, {1, 1, "-flip -flop"}};
  for (const auto& c : flips) {
    SCOPED_TRACE(c.option);
    ASSERT_TRUE(Read(
        flip, IntDocumentText("Flip", {{"Vertical", c.vertical}, {"Horizontal", c.horizontal}})));
    EXPECT_EQ(flip->IsModified(), 1);
    const auto ours = Run(flip, image);
    const auto theirs = ByTool(*image, std::string("convert IN ") + c.option + " OUT");
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(LargestDifference(*ours, *theirs), 0);
  }
  ExpectPresetsLoadAndApply(flip, image, 1);

  auto* rotate = Open<CRotateAngleDlg>("ROTATE", 0);
  ASSERT_NE(rotate, nullptr);
  using R = CRotateAngleDlg;
  // Counter-clockwise page angles against ImageMagick's clockwise ones.
  const struct {
    UINT radio;
    const char* degrees;
  } turns[] = {{R::kRadioLeft, "270"}, {R::kRadio180, "180"}, {R::kRadioRight, "90"}};
  for (const auto& c : turns) {
    SCOPED_TRACE(c.degrees);
    Click(rotate, c.radio);
    const auto ours = Run(rotate, image);
    const auto theirs = ByTool(*image, std::string("convert IN -rotate ") + c.degrees + " OUT");
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(LargestDifference(*ours, *theirs), 0);
  }
  ExpectPresetsLoadAndApply(rotate, image, 3);
}

TEST_F(GeometryPagesTest, TypedAnglesAreNormalisedAndTheCustomRadioFollows) {
  Picture("-size 64x48 gradient:red-blue");
  auto* page = Open<CRotateAngleDlg>("ROTATE", 0);
  ASSERT_NE(page, nullptr);
  using R = CRotateAngleDlg;
  const struct {
    double in, out;
  } angles[] = {{0, 0},
                {360, 0},
                {-720, 0},
                {450, 90},
                {-10, 350},
                {1e9, 280},
                {1e300, std::fmod(1e300, 360.0)},
                {INFINITY, 0},
                {NAN, 0}};
  for (const auto& c : angles) EXPECT_DOUBLE_EQ(R::NormalizeAngle(c.in), c.out) << c.in;
  // Typed text never reaches the rotation raw.
  Click(page, R::kRadio180);
  Type(page, R::kAngleEdit, "180");
  EXPECT_EQ(page->GetAngleType(), R::k180);
  Type(page, R::kAngleEdit, "45");
  EXPECT_EQ(page->GetAngleType(), R::kCustom);
  EXPECT_EQ(page->IsDlgButtonChecked(R::kRadioCustom), 1);
  EXPECT_DOUBLE_EQ(page->GetAngle(), 45);
  page->SetDlgItemText(R::kAngleEdit, "abc");
  EXPECT_DOUBLE_EQ(page->GetAngle(), 0);
  EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(GeometryPagesTest, ALineDrawnOnThePictureTurnsItLevel) {
  imaging::Dib* image = Picture("-size 400x300 plasma:fractal", "p.png");
  auto* page = Open<CRotateAngleDlg>("ROTATE", 0);
  ASSERT_NE(page, nullptr);
  using R = CRotateAngleDlg;
  auto* tool = dynamic_cast<CRotateAngleTool*>(manager->GetTool());
  ASSERT_NE(tool, nullptr);
  Click(page, R::kPlumbLine);
  EXPECT_EQ(tool->IsActive(), 1);
  EXPECT_EQ(page->GetAngleType(), R::kCustom);
  // A line 10 degrees off the vertical, falling to the right: the picture turns by -10.
  const POINT start = ToView(100, 50);
  const double run = 200 * std::tan(10 * M_PI / 180);
  const POINT end{LONG(start.x + std::lround(run)), start.y + 200};
  Press_(start);
  Move_(end);
  Release_(end);
  EXPECT_NEAR(page->GetAngle(), 350, 0.5);
  EXPECT_EQ(tool->IsActive(), 0);
  EXPECT_EQ(page->IsDlgButtonChecked(R::kPlumbLine), 0);
  const auto ours = Run(page, image);
  ASSERT_NE(ours, nullptr);
  const double clockwise = 360 - page->GetAngle();
  const auto theirs =
      ByTool(*image, "convert IN -background black -rotate " + std::to_string(clockwise) + " OUT");
  ASSERT_NE(theirs, nullptr);
  // ImageMagick's canvas may take a pixel or two more on each side.
  EXPECT_NEAR(ours->GetWidth(), theirs->GetWidth(), 4);
  EXPECT_NEAR(ours->GetHeight(), theirs->GetHeight(), 4);
  // The middle of the picture lands where ImageMagick puts it.
  const int cx = ours->GetWidth() / 2, cy = ours->GetHeight() / 2;
  const int tx = theirs->GetWidth() / 2, ty = theirs->GetHeight() / 2;
  int far = 0;
  for (int dy = -40; dy <= 40; dy += 8)
    for (int dx = -40; dx <= 40; dx += 8) {
      const QRgb a = DibPixel(*ours, cx + dx, cy + dy), b = DibPixel(*theirs, tx + dx, ty + dy);
      far = std::max({far, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                      std::abs(qBlue(a) - qBlue(b))});
    }
  EXPECT_LE(far, 24);

  // The level line: a line rising 10 degrees gives 350 too (360 + x).
  Click(page, R::kLevelLine);
  EXPECT_EQ(tool->GetCursorKind(), 1);
  double rising = -10.0;
  page->OnNotify(0, &rising);
  EXPECT_DOUBLE_EQ(page->GetAngle(), 350);
}

TEST_F(GeometryPagesTest, PalettePicturesTurnThroughColourAndComeBack) {
  auto gif = Made("-size 120x80 plasma:fractal -colors 64", "p.gif");
  ASSERT_NE(gif, nullptr);
  std::unique_ptr<imaging::Dib> palette(imaging::ConvertDibFormat(gif.get(), 136));
  ASSERT_NE(palette, nullptr);
  ASSERT_EQ(palette->GetPixelFormat(), 136);
  imaging::Dib* image = Use(std::move(palette));
  auto* page = Open<CRotateAngleDlg>("ROTATE", 0);
  ASSERT_NE(page, nullptr);
  Type(page, CRotateAngleDlg::kAngleEdit, "30");
  const auto turned = Run(page, image);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->GetPixelFormat(), 136);
  const std::unique_ptr<imaging::Dib> wide(
      CRotateAngleDlg::RotateByPageAngle(gif.get(), 30, 0, nullptr, 0));
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(turned->GetWidth(), wide->GetWidth());
  EXPECT_EQ(turned->GetHeight(), wide->GetHeight());
  // A 16-bit picture turns as it is.
  imaging::Dib* deep = WidePicture("-size 90x60 gradient:red-blue");
  ASSERT_NE(deep, nullptr);
  const auto deepTurned = Run(page, deep);
  ASSERT_NE(deepTurned, nullptr);
  EXPECT_EQ(deepTurned->GetPixelFormat(), deep->GetPixelFormat());
}

}  // namespace
}  // namespace editor::test
