// The Color and Sharpness groups' pages in the assembled editor, opened by key over
// ImageMagick pictures: their settings documents and presets, the colour shifts against the
// library, the cast picked with the colour-select tool, the automatic colour on a flat
// picture, the unsharp mask against ImageMagick and where each blur moves pixels.
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <fstream>

#include "editor/controls/fancy_slider.h"
#include "editor/panels/selection_dlg.h"
#include "editor/tools/color_select_tool.h"
#include "editor/views/edit_dib_view.h"
#include "filter_pages_fixture.h"
#include "foundation/controls/angle_control.h"
#include "imaging/colour/adjust.h"
#include "imaging/colour/filters.h"
#include "imaging/effects/blur_noise.h"
#include "imaging/effects/effect.h"
#include "ui/controls/combo_box.h"

namespace editor::test {
namespace {

class ColourPagesTest : public FilterPagesTest {
 protected:
  enum Tab { kHsl = 0, kRgb = 1, kCast = 2, kAuto = 3 };
};

class SharpnessPagesTest : public FilterPagesTest {
 protected:
  enum Tab { kSimple = 0, kUnsharp = 1, kBlur = 2 };
};

// ---- the groups ---------------------------------------------------------------------------------

TEST_F(ColourPagesTest, TheGroupsOfferTheirPagesByFormat) {
  struct Case {
    int format;
    int colour, sharpness, noise, redeye;
  } cases[] = {{40, 4, 3, 2, 1}, {48, 3, 2, 0, 1}, {80, 0, 1, 0, 0}, {72, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CColorDlg(c.format).GetPageCount(), c.colour) << c.format;
    EXPECT_EQ(CSharpnessDlg(c.format).GetPageCount(), c.sharpness) << c.format;
    EXPECT_EQ(CNoiseDlg(c.format).GetPageCount(), c.noise) << c.format;
    EXPECT_EQ(CRedEyeDlgParent(c.format).GetPageCount(), c.redeye) << c.format;
  }
  // The sharpness and noise groups open at 100 % with the preview bar.
  CSharpnessDlg sharpness(40);
  EXPECT_EQ(sharpness.GetDefaultZoom(), 17);
  EXPECT_EQ(sharpness.GetDefaultPreviewBarState(), 1);
}

TEST_F(ColourPagesTest, TheSelectionPanelOpensTheFourGroups) {
  LoadImage(96, 72);
  CSelectionDlg& selection = panel->SelectionDlg();
  selection.SetImageFormat(40);
  selection.UpdateGroupButtons();
  // Buttons 1 to 4 of the panel: colour, red eye, sharpness, noise.
  const UINT ids[] = {26439, 26440, 26441, 26442};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_TRUE(selection.GetGroupButton(i)->isEnabled()) << i;
    selection.SendCommand(ids[i - 1]);
    ASSERT_NE(manager->GetFilter(), nullptr) << i;
    auto* group = dynamic_cast<CTabFilterSheet*>(manager->GetFilter());
    ASSERT_NE(group, nullptr);
    EXPECT_GT(group->GetPageCount(), 0);
    EXPECT_NE(group->GetCurrentPage(), nullptr);
    Filter().GetButton(CFilterDlg::kCancelButton)->Click();
    ASSERT_EQ(manager->GetFilter(), nullptr);
  }
}

// ---- RGB and HSL --------------------------------------------------------------------------------

TEST_F(ColourPagesTest, RgbShiftTypedIntoTheEditorAppliesTheLibrarysShift) {
  imaging::Dib* image = Picture("-size 120x90 gradient:'rgb(200,60,40)-rgb(30,90,220)'");
  auto* page = Open<CColorRGBDlg>("COLOR", kRgb);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->IsModified(), 0);
  auto* green = page->GetDlgItem<CFancySlider>(CColorRGBDlg::kGreen);
  ASSERT_NE(green, nullptr);
  green->EditBox()->lineEdit()->selectAll();
  QTest::keyClicks(green->EditBox()->lineEdit(), "-35");
  page->SetValues(20, page->GetValue(1), 10);
  EXPECT_EQ(page->GetValue(1), -35);
  EXPECT_EQ(page->IsModified(), 1);
  // The adjusted sample is the hue strip through the same shift.
  ASSERT_NE(page->GetSample(), nullptr);
  ASSERT_NE(page->GetAdjustedSample(), nullptr);
  const std::unique_ptr<imaging::Dib> sample(imaging::RgbAdjustDib(page->GetSample(), 20, -35, 10));
  EXPECT_EQ(RowBytes(*page->GetAdjustedSample()), RowBytes(*sample));

  ASSERT_TRUE(WaitFor([&] { return Filter().GetButton(CFilterDlg::kApplyButton)->isEnabled(); }));
  Filter().GetButton(CFilterDlg::kApplyButton)->Click();
  ASSERT_EQ(host.history.size(), 1u);
  const std::unique_ptr<imaging::Dib> expected(imaging::RgbAdjustDib(image, 20, -35, 10));
  EXPECT_EQ(RowBytes(*host.history[0]), RowBytes(*expected));

  // Reset: nothing left to apply.
  page->ResetToDefaults();
  EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(ColourPagesTest, HslShiftOnColourAndSixteenBitPicturesIsTheLibrarys) {
  imaging::Dib* image = Picture("-size 120x90 gradient:'rgb(200,60,40)-rgb(30,90,220)'");
  auto* page = Open<CColorHSLDlg>("COLOR", kHsl);
  ASSERT_NE(page, nullptr);
  page->SetValues(-20, 45, -10);
  std::unique_ptr<imaging::Dib> expected(imaging::HslAdjustDib(image, -20, 45, -10));
  auto result = Run(page, image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(RowBytes(*result), RowBytes(*expected));
  // Out of range values are held to the sliders' ranges.
  page->SetValues(80, -300, 0);
  EXPECT_EQ(page->GetValue(0), 50);
  EXPECT_EQ(page->GetValue(1), -100);

  imaging::Dib* wide = WidePicture("-size 64x48 gradient:'rgb(200,60,40)-rgb(30,90,220)'");
  ASSERT_NE(wide, nullptr);
  page->SetValues(10, -30, 5);
  expected.reset(imaging::HslAdjustDib(wide, 10, -30, 5));
  result = Run(page, wide);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetBitCount(), 64);
  EXPECT_EQ(RowBytes(*result), RowBytes(*expected));
}

TEST_F(ColourPagesTest, ColourPageDocumentsRoundTripAndPresetsApply) {
  imaging::Dib* image = Picture("-size 64x48 gradient:'rgb(200,60,40)-rgb(30,90,220)'");
  auto* hsl = Open<CColorHSLDlg>("COLOR", kHsl);
  ASSERT_NE(hsl, nullptr);
  hsl->SetValues(-7, 12, -100);
  const std::string hslText =
      IntDocumentText("Hue", {{"Hue", -7}, {"Saturation", 12}, {"Lightness", -100}});
  EXPECT_EQ(Serialized(hsl), hslText);
  hsl->SetValues(0, 0, 0);
  ASSERT_TRUE(Read(hsl, hslText));
  EXPECT_EQ(Serialized(hsl), hslText);
  // A document lacking a value reads it as 0.
  ASSERT_TRUE(Read(hsl, IntDocumentText("Hue", {{"Saturation", 3}})));
  EXPECT_EQ(Serialized(hsl),
            IntDocumentText("Hue", {{"Hue", 0}, {"Saturation", 3}, {"Lightness", 0}}));
  ExpectPresetsLoadAndApply(hsl, image, 3);

  auto* rgb = Open<CColorRGBDlg>("COLOR", kRgb);
  ASSERT_NE(rgb, nullptr);
  ExpectPresetsLoadAndApply(rgb, image, 1);
  EXPECT_EQ(Serialized(rgb), IntDocumentText("ColorRGB", {{"Red", 0}, {"Green", 40}, {"Blue", 0}}));

  auto* cast = Open<CColorCastDlg>("COLOR", kCast);
  ASSERT_NE(cast, nullptr);
  // "Color" 65280 is pure green.
  ExpectPresetsLoadAndApply(cast, image, 1);
  EXPECT_EQ(cast->GetCastColor(), RGB(0, 255, 0));
  EXPECT_EQ(cast->GetStrength(), 90);
  cast->SetCastColor(RGB(10, 20, 30));
  cast->SetStrength(35);
  const std::string castText =
      IntDocumentText("ColorCast", {{"Strength", 35}, {"Color", 30 * 65536 + 20 * 256 + 10}});
  EXPECT_EQ(Serialized(cast), castText);
  ASSERT_TRUE(Read(cast, IntDocumentText("ColorCast", {})));
  ASSERT_TRUE(Read(cast, castText));
  EXPECT_EQ(cast->GetCastColor(), RGB(10, 20, 30));

  auto* autoColour = Open<CColorAutoDlg>("COLOR", kAuto);
  ASSERT_NE(autoColour, nullptr);
  ExpectPresetsLoadAndApply(autoColour, image, 2);
  ASSERT_TRUE(Read(autoColour, IntDocumentText("ColorAuto", {{"Strength", 900}})));
  EXPECT_EQ(autoColour->GetStrength(), 400);
  EXPECT_EQ(Serialized(autoColour), IntDocumentText("ColorAuto", {{"Strength", 400}}));
  // The colour cast and automatic colour always count as modified.
  EXPECT_EQ(autoColour->IsModified(), 1);
  EXPECT_EQ(cast->IsModified(), 1);
}

// ---- colour cast --------------------------------------------------------------------------------

TEST_F(ColourPagesTest, ACastPickedInTheViewIsRemovedAtThatPixel) {
  // A grey ramp under a warm cast.
  imaging::Dib* image =
      Picture("-size 160x120 gradient:gray25-gray85 -fill 'rgb(255,170,90)' -colorize 25");
  auto* page = Open<CColorCastDlg>("COLOR", kCast);
  ASSERT_NE(page, nullptr);
  auto* tool = dynamic_cast<CColorSelectTool*>(manager->GetTool());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->GetPickMode(), CColorCastDlg::kPickMode);
  EXPECT_EQ(page->GetCastColor(), RGB(255, 255, 255));

  // The user clicks the picture at (80, 60).
  CEditDIBView* view = tabs->GetPreviewPane();
  const POINT at = view->ImageToView(80, 60);
  Mouse(view, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at.x, at.y);
  Mouse(view, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at.x, at.y);
  const POINT picked = view->ViewToImage(at.x, at.y);
  const auto bgr = Bgr(*image, picked.x, picked.y);
  EXPECT_EQ(page->GetCastColor(), RGB(bgr[2], bgr[1], bgr[0]));
  EXPECT_GT(bgr[2] - bgr[0], 20);  // the cast is there

  page->SetStrength(100);
  auto result = Run(page, image);
  ASSERT_NE(result, nullptr);
  const auto grey = Bgr(*result, picked.x, picked.y);
  EXPECT_LE(
      *std::max_element(grey.begin(), grey.end()) - *std::min_element(grey.begin(), grey.end()), 2);
  // The swatch's corrected colour is the routine's preview of the cast: grey at full strength.
  const COLORREF corrected = CColorCastDlg::CorrectedColor(100, page->GetCastColor());
  EXPECT_NEAR(GetRValue(corrected), GetBValue(corrected), 1);
}

TEST_F(ColourPagesTest, TheCastSwatchFollowsTheColourPreviewRule) {
  struct Case {
    int strength;
    COLORREF cast;
  } cases[] = {{0, RGB(200, 100, 50)},
               {50, RGB(200, 100, 50)},
               {100, RGB(0, 255, 0)},
               {73, RGB(255, 255, 255)}};
  for (const Case& c : cases) {
    const int R = GetRValue(c.cast), G = GetGValue(c.cast), B = GetBValue(c.cast);
    const int g = (306 * R + 601 * G + 117 * B) >> 10;
    const auto expect = [&](int v) { return std::clamp(v - c.strength * (v - g) / 100, 0, 255); };
    const COLORREF got = CColorCastDlg::CorrectedColor(c.strength, c.cast);
    EXPECT_EQ(int(GetRValue(got)), expect(R)) << c.strength;
    EXPECT_EQ(int(GetGValue(got)), expect(G)) << c.strength;
    EXPECT_EQ(int(GetBValue(got)), expect(B)) << c.strength;
  }
  // A pure grey cast stays itself at any strength.
  for (int s : {0, 40, 100})
    EXPECT_EQ(CColorCastDlg::CorrectedColor(s, RGB(90, 90, 90)), RGB(90, 90, 90)) << s;
}

// ---- automatic colour ---------------------------------------------------------------------------

TEST_F(ColourPagesTest, AutomaticColourStretchesChannelsAndLeavesAFlatPictureAlone) {
  // A channel that is flat (the green of a red-blue ramp at a fixed green) used to fail the
  // apply; the picture now comes back unchanged.
  imaging::Dib* flat = Picture("-size 64x48 xc:'rgb(120,130,140)'");
  auto* page = Open<CColorAutoDlg>("COLOR", kAuto);
  ASSERT_NE(page, nullptr);
  auto result = Run(page, flat);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(RowBytes(*result), RowBytes(*flat));
  Filter().GetButton(CFilterDlg::kCancelButton)->Click();
  imaging::Dib* image = Picture("-size 120x90 gradient:'rgb(150,60,40)-rgb(60,120,170)'");
  page = Open<CColorAutoDlg>("COLOR", kAuto);
  ASSERT_NE(page, nullptr);
  page->SetStrength(400);
  result = Run(page, image);
  ASSERT_NE(result, nullptr);
  imaging::DibHistogram histogram;
  histogram.Compute(image);
  const std::unique_ptr<imaging::Dib> expected(imaging::AutoColorDib(image, 4.0, 4.0, &histogram));
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(RowBytes(*result), RowBytes(*expected));
  EXPECT_NE(RowBytes(*result), RowBytes(*image));
}

// ---- sharpness ----------------------------------------------------------------------------------

TEST_F(SharpnessPagesTest, SharpnessDocumentsRoundTripAndPresetsApply) {
  imaging::Dib* image = Picture("-size 64x48 gradient:'rgb(200,60,40)-rgb(30,90,220)'");
  auto* simple = Open<CSharpnessSimpleDlg>("SHARPNESS", kSimple);
  ASSERT_NE(simple, nullptr);
  ExpectPresetsLoadAndApply(simple, image, 2);
  EXPECT_EQ(simple->GetDescription(1), resources::LoadString(26639));  // blur -80
  simple->SetStrength(5);
  EXPECT_EQ(simple->GetDescription(1), resources::LoadString(26640));
  EXPECT_EQ(Serialized(simple), IntDocumentText("SharpSimple", {{"Strength", 5}}));
  simple->ResetToDefaults();
  EXPECT_EQ(simple->IsModified(), 0);

  auto* unsharp = Open<CSharpnessUnsharpMaskDlg>("SHARPNESS", kUnsharp);
  ASSERT_NE(unsharp, nullptr);
  EXPECT_EQ(Serialized(unsharp),
            IntDocumentText("Unsharp", {{"Amount", 100}, {"Radius", 5}, {"Threshold", 10}}));
  ExpectPresetsLoadAndApply(unsharp, image, 2);

  auto* blur = Open<CSharpnessBlurDlg>("SHARPNESS", kBlur);
  ASSERT_NE(blur, nullptr);
  EXPECT_EQ(Serialized(blur), IntDocumentText("SharpBlur", {{"Strength", 10},
                                                            {"Horizontal", 500},
                                                            {"Vertical", 500},
                                                            {"Type", 0},
                                                            {"Angle", 0},
                                                            {"SpinCW", 1},
                                                            {"ZoomIn", 1}}));
  ExpectPresetsLoadAndApply(blur, image, 5);
  // The spin preset puts the centre in the middle.
  PresetRecorder presets;
  blur->GetDefaultPresets(&presets);
  ASSERT_TRUE(Read(blur, presets.texts[2]));
  EXPECT_EQ(blur->GetType(), CSharpnessBlurDlg::kRadial);
  EXPECT_EQ(blur->GetHorizontal(), 500);
  EXPECT_EQ(blur->GetVertical(), 500);
  EXPECT_TRUE(blur->GetDlgItem(CSharpnessBlurDlg::kClockwise)->isVisibleTo(blur));
  EXPECT_FALSE(blur->GetDlgItem(CSharpnessBlurDlg::kAngle)->isVisibleTo(blur));
  // A stored type the combo does not list falls back to the Gaussian blur.
  ASSERT_TRUE(Read(blur, IntDocumentText("SharpBlur", {{"Strength", 4}, {"Type", 9}})));
  EXPECT_EQ(blur->GetType(), CSharpnessBlurDlg::kGaussian);
  EXPECT_NE(Run(blur, image), nullptr);
}

TEST_F(SharpnessPagesTest, TheSimplePageSoftensOrSharpensByTheScaledAmount) {
  imaging::Dib* image = Picture("-size 64x48 pattern:checkerboard");
  auto* page = Open<CSharpnessSimpleDlg>("SHARPNESS", kSimple);
  ASSERT_NE(page, nullptr);
  struct Case {
    int strength, num, den;
    bool soften;
    int amount;
  } cases[] = {{-50, 1, 1, true, 49},
               {-1, 1, 1, true, 0},
               {60, 1, 2, false, 30},
               {-80, 1, 2, true, 39},
               {0, 1, 1, false, 0}};
  for (const Case& c : cases) {
    page->SetStrength(c.strength);
    const auto result = Run(page, image, c.num, c.den);
    ASSERT_NE(result, nullptr) << c.strength;
    const std::unique_ptr<imaging::Dib> expected(c.soften ? imaging::SoftenDib(image, c.amount)
                                                          : imaging::SharpenDib(image, c.amount));
    EXPECT_EQ(RowBytes(*result), RowBytes(*expected)) << c.strength;
  }
}

TEST_F(SharpnessPagesTest, UnsharpMaskIsWithinTwoOfImageMagick) {
  // Our radius r is a Gaussian of sigma r / sqrt(2 ln 255) reaching r pixels; the amount is a
  // percentage and the threshold counts levels of 255. So "-unsharp 0x{sigma}+{amount/100}+
  // {threshold/255}" on a grey picture (the mask takes the channels' mean difference).
  const std::string args =
      "-size 160x120 gradient:gray30-gray70 -fill gray60 -draw "
      "'circle 80,60 80,95' -blur 0x4";
  imaging::Dib* image = Picture(args, "soft.png");
  auto* page = Open<CSharpnessUnsharpMaskDlg>("SHARPNESS", kUnsharp);
  ASSERT_NE(page, nullptr);
  page->SetValues(100, 5, 1);
  const auto result = Run(page, image);
  ASSERT_NE(result, nullptr);
  const double sigma = 5 / std::sqrt(2.0 * std::log(255.0));
  char option[96];
  std::snprintf(option, sizeof(option), "-unsharp 0x%.4f+1.0+%.6f", sigma, 1.0 / 255);
  const QImage magick = MakePicture(args + " " + option, "magick.png");
  ASSERT_FALSE(magick.isNull());
  const auto expected = Dib24(magick);
  EXPECT_LE(LargestDifference(*result, *expected), 2);
  EXPECT_GT(LargestDifference(*result, *image), 2);  // it did sharpen
}

TEST_F(SharpnessPagesTest, EachBlurMovesPixelsWhereItShould) {
  // A white square in the top left corner of black.
  imaging::Dib* image =
      Picture("-size 120x90 xc:black -fill white -draw 'rectangle 0,0 29,29'", "corner.png");
  auto* page = Open<CSharpnessBlurDlg>("SHARPNESS", kBlur);
  ASSERT_NE(page, nullptr);
  auto* tool = manager->GetTool();
  ASSERT_NE(tool, nullptr);
  // The centre is picked at the top left corner (the tool reports y from the bottom).
  page->SetType(CSharpnessBlurDlg::kZoom);
  const double corner[2] = {0.0, 1.0};
  tool->Notify(0, const_cast<double*>(corner));
  EXPECT_EQ(page->GetHorizontal(), 0);
  EXPECT_EQ(page->GetVertical(), 1000);
  // Only the radial and zoom blurs take a picked centre.
  page->SetType(CSharpnessBlurDlg::kGaussian);
  const double middle[2] = {0.5, 0.5};
  tool->Notify(0, const_cast<double*>(middle));
  EXPECT_EQ(page->GetHorizontal(), 0);

  const auto changed = [&](const imaging::Dib& result, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (Bgr(result, x, y) != Bgr(*image, x, y)) return true;
    return false;
  };
  // Gaussian: the square's edge softens; far away nothing moves.
  page->SetType(CSharpnessBlurDlg::kGaussian);
  page->SetAmount(8);
  auto result = Run(page, image);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(changed(*result, 25, 0, 35, 30));
  EXPECT_FALSE(changed(*result, 60, 45, 120, 90));
  // Straight line at 0 degrees: the edge smears along rows only.
  page->SetType(CSharpnessBlurDlg::kLine);
  page->SetAmount(20);
  result = Run(page, image);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(changed(*result, 0, 0, 60, 30));
  EXPECT_FALSE(changed(*result, 0, 40, 120, 90));
  EXPECT_EQ(RowBytes(*result),
            RowBytes(*std::unique_ptr<imaging::Dib>(imaging::MotionBlurDib(image, 0, 20))));
  // Zoom about the top left corner: along rays from it the square's edge spreads, the far
  // corner stays black.
  page->SetType(CSharpnessBlurDlg::kZoom);
  page->SetCentre(0, 1000);
  page->SetAmount(400);
  result = Run(page, image);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(changed(*result, 25, 25, 60, 60));
  EXPECT_FALSE(changed(*result, 100, 0, 120, 10));
  // Radial about the corner: the square's quarter circle turns, pixels at the corner
  // itself stay.
  page->SetType(CSharpnessBlurDlg::kRadial);
  page->SetAmount(40);
  result = Run(page, image);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(changed(*result, 0, 0, 60, 60));
  EXPECT_EQ(Bgr(*result, 0, 0), Bgr(*image, 0, 0));
  // Stretch: pixels scatter near the edge only.
  page->SetType(CSharpnessBlurDlg::kStretch);
  page->SetAmount(300);
  result = Run(page, image);
  ASSERT_NE(result, nullptr);
  EXPECT_TRUE(changed(*result, 20, 0, 40, 40));
  EXPECT_FALSE(changed(*result, 70, 50, 120, 90));
}

TEST_F(SharpnessPagesTest, BlurTypesKeepTheirAmountsAndOnlyTheGaussianFollowsTheScale) {
  imaging::Dib* image = Picture("-size 64x48 pattern:checkerboard");
  auto* page = Open<CSharpnessBlurDlg>("SHARPNESS", kBlur);
  ASSERT_NE(page, nullptr);
  auto* combo = page->GetDlgItem<ui::ComboBox>(CSharpnessBlurDlg::kType);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCount(), 5);
  page->SetType(CSharpnessBlurDlg::kLine);
  EXPECT_EQ(page->GetAmount(), 30);
  page->SetAmount(44);
  page->SetAngle(135);
  page->SetType(CSharpnessBlurDlg::kGaussian);
  EXPECT_EQ(page->GetAmount(), 10);
  EXPECT_EQ(page->GetAngle(), 0);
  page->SetType(CSharpnessBlurDlg::kLine);
  EXPECT_EQ(page->GetAmount(), 44);
  EXPECT_EQ(page->GetAngle(), 0);
  // The dial reports its angle as a double: the page keeps its whole degrees.
  double dialed = 212.7;
  page->SendMessage(foundation::WM_ANGLE_CHANGED, 0, LPARAM(&dialed));
  EXPECT_EQ(page->GetAngle(), 212);
  // The undo step names the blur.
  EXPECT_EQ(page->GetDescription(1), resources::LoadString(26644));

  // At half scale a Gaussian amount of 9 is a radius of 5; a line blur keeps its amount.
  page->SetType(CSharpnessBlurDlg::kGaussian);
  page->SetAmount(9);
  auto result = Run(page, image, 1, 2);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(RowBytes(*result),
            RowBytes(*std::unique_ptr<imaging::Dib>(imaging::GaussianBlurDib(image, 5))));
  page->SetType(CSharpnessBlurDlg::kLine);
  page->SetAngle(-90);
  result = Run(page, image, 1, 2);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(RowBytes(*result),
            RowBytes(*std::unique_ptr<imaging::Dib>(imaging::MotionBlurDib(image, 270, 44))));
}

}  // namespace
}  // namespace editor::test
