// The effect groups in the assembled editor, opened by key over an ImageMagick plasma picture:
// every slider page against its routine called directly (argument order), its document and
// presets, stored values out of range, the centre point; the edge pages' seeds, directions and
// kernels; the user-defined kernel page with hostile kernel texts and grey pictures; the
// effects browser opening groups and applying settings-free effects; the credits window.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <functional>

#include "double_click.h"
#include "editor/catalogue/filter_catalogue.h"
#include "editor/filters/credits_dlg.h"
#include "editor/tools/point_select_tool.h"
#include "filter_pages_fixture.h"
#include "foundation/controls/angle_control.h"
#include "foundation/controls/color_picker.h"
#include "imaging/colour/adjust.h"
#include "imaging/colour/filters.h"
#include "imaging/effects/artistic.h"
#include "imaging/effects/distort.h"
#include "imaging/effects/edges.h"
#include "imaging/effects/effect.h"
#include "imaging/effects/light.h"
#include "imaging/pixel_format.h"
#include "imaging/rotate_flip.h"
#include "platform/rand.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"

namespace editor::test {
namespace {

using Routine = std::function<imaging::Dib*(const imaging::Dib*)>;

// Holds the common way of checking a page: open it by group key and tab, run it on a generated
// picture, and compare the bytes with the imaging routine called directly under the same random
// seed.
class EffectPagesTest : public FilterPagesTest {
 protected:
  // The fixed plasma seed makes the picture repeatable, so a page and its routine can be compared
  // byte for byte. The default size is large; most tests ask for a smaller picture, such as 96 by
  // 72.
  imaging::Dib* Plasma(int width = 640, int height = 480) {
    return Picture(
        "-seed 7 -size " + std::to_string(width) + "x" + std::to_string(height) + " plasma:fractal",
        "plasma.png");
  }
  // Opens group `key` on tab `tab` (closing any open group); the page shown.
  template <class Page>
  Page* OpenTab(const char* key, int tab) {
    // Null stands for three failures: the editor refuses to open the group, the open filter is not
    // a tab sheet, or the current page has another class. Callers therefore assert on the pointer
    // before they use it.
    if (manager->OpenFilter(key, tab) != 1) return nullptr;
    // The inherited sheet pointer is replaced on each successful open, so it refers to the group
    // opened last. A page pointer from an earlier OpenTab belongs to a group that has since been
    // closed and must be fetched again.
    sheet = dynamic_cast<CTabFilterSheet*>(manager->GetFilter());
    return sheet ? dynamic_cast<Page*>(sheet->GetCurrentPage()) : nullptr;
  }
  // Restarts the shared random sequence at 1 before calling the routine. Seeded must use the same
  // number: a routine that draws random numbers would otherwise start from a different point in
  // the sequence, and the byte comparison would fail.
  static std::unique_ptr<imaging::Dib> Direct(const Routine& routine, const imaging::Dib* image) {
    platform::SeedRand(1);
    return std::unique_ptr<imaging::Dib>(routine(image));
  }
  // The page's counterpart of Direct. Seeding comes immediately before the run, so that random
  // numbers drawn by an earlier run or by opening the page do not shift the result.
  static std::unique_ptr<imaging::Dib> Seeded(CTabFilterPage* page, const imaging::Dib* image) {
    platform::SeedRand(1);
    return Run(page, image);
  }
};

// Expected titles come from the string resources instead of literals. The same text serves as the
// page description, as the name in its document and as the label looked up in the effects browser.
std::string Title(UINT id) {
  return resources::LoadString(id);
}

// ---- slider pages -------------------------------------------------------------------------------

struct SliderCase {
  // The group key and tab number together choose the page. Tabs count from 0 in the order the
  // group shows them for a colour picture.
  const char* key;
  int tab;
  int code;
  UINT title;
  Routine routine;  // the landed routine with the page's defaults, in the routine's own order
  // Names and default values in the order in which the page writes them. The order matters,
  // because the test compares the whole document text and not single entries.
  std::vector<std::pair<std::string, int>> document;
};

// The Artistic rows skip tabs 3, 5 and 11. Those are the coloured edges, furry edges and wind
// pages, which are not opened as slider pages here and have tests of their own further down.
std::vector<SliderCase> SliderCases() {
  using namespace imaging;
  // The order in a document and the order of the routine's arguments can differ. The transform
  // page writes 50, 10 and then the angle 45, while LineShiftDib takes 45 first and then 50 and
  // 10. Numbers that differ within a row are what reveal swapped arguments.
  return {
      {"LIGHT",
       0,
       kEffectLightSpot,
       26734,
       [](const Dib* s) { return LightSpotDib(s, 200, 800, 45); },
       {{"水平位置", 200}, {"垂直位置", 800}, {"亮度", 45}}},
      {"EFFECTS_COLOR",
       0,
       kEffectPosterize,
       26728,
       [](const Dib* s) { return PosterizeDib(s, 7); },
       {{"色階數", 7}}},
      {"EFFECTS_COLOR",
       1,
       kEffectSolarize,
       26862,
       [](const Dib* s) { return SolarizeDib(s, 200, 1); },
       {{"臨界值", 200}, {"Button1", 1}, {"Button2", 0}}},
      {"DISTORT",
       0,
       kEffectMirror,
       26726,
       [](const Dib* s) { return MirrorDib(s, 500, 1); },
       {{"鏡射軸", 500}, {"Button1", 1}, {"Button2", 0}}},
      {"DISTORT",
       1,
       kEffectBulge,
       26744,
       [](const Dib* s) { return BulgeDib(s, 500, 500, 200, 30, 1, 1, 0, 0); },
       {{"水平位置", 500},
        {"垂直位置", 500},
        {"半徑", 200},
        {"拉伸", 30},
        {"Button1", 1},
        {"Button2", 1},
        {"Color", 0},
        {"ColorButton", 0}}},
      {"DISTORT",
       2,
       kEffectBathroomWindow,
       26775,
       [](const Dib* s) { return BathroomWindowDib(s, 9, 0); },
       {{"條寬", 9}, {"Button1", 1}, {"Button2", 0}}},
      {"DISTORT",
       3,
       kEffectPixelate,
       26840,
       [](const Dib* s) { return PixelateDib(s, 10, 10, 1); },
       {{"寬度", 10}, {"高度", 10}, {"Button1", 1}}},
      {"DISTORT",
       4,
       kEffectRipple,
       26852,
       [](const Dib* s) { return RippleDib(s, 500, 500, 8, 20, 30, 1, 1, 1, 0); },
       {{"水平位置", 500},
        {"垂直位置", 500},
        {"振幅", 8},
        {"波長", 20},
        {"亮度", 30},
        {"Button1", 1},
        {"Button2", 1},
        {"Color", 0},
        {"ColorButton", 1}}},
      {"DISTORT",
       5,
       kEffectTransform,
       26861,
       [](const Dib* s) { return LineShiftDib(s, 45, 50, 10, 0, 0); },
       {{"拉伸", 50}, {"寬度", 10}, {"Angle", 45}, {"Color", 0}, {"ColorButton", 0}}},
      {"DISTORT",
       6,
       kEffectSwirl,
       26821,
       [](const Dib* s) { return SwirlDib(s, 500, 500, 600, 100, 6, 1, 1, 1, 0); },
       {{"水平位置", 500},
        {"垂直位置", 500},
        {"半徑", 600},
        {"拉伸", 100},
        {"扭轉指數", 6},
        {"Button1", 1},
        {"Button2", 1},
        {"Color", 0},
        {"ColorButton", 1}}},
      {"ARTISTIC",
       0,
       kEffectBlinds,
       26781,
       [](const Dib* s) { return BlindsDib(s, 0, 30, 68, 0); },
       {{"百葉寬度", 30}, {"百葉不透明度", 68}, {"Angle", 0}, {"Color", 0}}},
      {"ARTISTIC",
       1,
       kEffectContours,
       26788,
       [](const Dib* s) { return ContourLinesDib(s, 10, 8, 0, 45, 0); },
       {{"圓滑度", 10}, {"線條頻率", 8}, {"線條強度", 45}, {"Color", 0}}},
      {"ARTISTIC",
       2,
       kEffectSmudge,
       26830,
       [](const Dib* s) { return SmearDib(s, 500, 200, 1, 0, 1); },
       {{"強度", 500}, {"頻率", 200}, {"Color", 0}, {"ColorButton", 1}, {"RandomSeed", 1}}},
      // The dial at 0 degrees reaches the routine as -180.
      {"ARTISTIC",
       4,
       kEffectEmboss,
       26738,
       [](const Dib* s) { return EmbossDib(s, 1, -180, 15, 15); },
       {{"仰角", 15}, {"寬度", 15}, {"Angle", 0}}},
      {"ARTISTIC",
       6,
       kEffectOilPaint,
       26836,
       [](const Dib* s) { return OilPaintDib(s, 2, 20, 2); },
       {{"筆刷寬度", 2}, {"變化", 20}, {"抖動", 2}}},
      {"ARTISTIC",
       7,
       kEffectPixelExplosion,
       26845,
       [](const Dib* s) { return PixelExplosionDib(s, 500, 500, 45, 1, 1, 1); },
       {{"水平中心", 500},
        {"垂直中心", 500},
        {"強度", 45},
        {"Button1", 1},
        {"Button2", 1},
        {"RandomSeed", 1}}},
      {"ARTISTIC",
       8,
       kEffectDiffuseTiles,
       26730,
       [](const Dib* s) { return ScatterTilesDib(s, 600, 1, 1, 80, 0, 1); },
       {{"平鋪大小", 600}, {"擴散", 80}, {"Color", 0}, {"RandomSeed", 1}}},
      // The routine takes the angle after the blur and the levels.
      {"ARTISTIC",
       9,
       kEffectSheetMetal,
       26856,
       [](const Dib* s) { return MetalSheetDib(s, 4, 5, 45, 0, 0); },
       {{"圓滑度", 4}, {"細節", 5}, {"Angle", 45}, {"Button1", 0}, {"Button2", 1}, {"Color", 0}}},
      {"ARTISTIC",
       10,
       kEffectTopographicMap,
       26826,
       [](const Dib* s) { return ContourLinesDib(s, 5, 7, 1, 0, 0); },
       {{"圓滑度", 5}, {"線條數", 7}}},
  };
}

// Three checks for one opened page: its pixels with the defaults, the exact text of its document,
// and a changed document that is read in and written out again. The pixel run comes first, while
// the page still holds its defaults.
TEST_F(EffectPagesTest, EverySliderPageRunsItsRoutineWritesItsDocumentAndReadsItBack) {
  imaging::Dib* image = Plasma(160, 120);
  ASSERT_NE(image, nullptr);
  for (const SliderCase& c : SliderCases()) {
    SCOPED_TRACE(std::string(c.key) + " tab " + std::to_string(c.tab));
    auto* page = OpenTab<CSliderTabFilterPage>(c.key, c.tab);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetEffectCode(), c.code);
    EXPECT_EQ(page->GetDescription(0), Title(c.title));
    // Both sides seed the generator themselves, so the order of these two calls does not affect
    // the comparison.
    const auto expected = Direct(c.routine, image);
    const auto got = Seeded(page, image);
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(RowBytes(*got), RowBytes(*expected));
    // The page's title doubles as the command name in the document, so the expected text is built
    // from the same resource string that the description was checked against.
    const std::string golden = IntDocumentText(Title(c.title), c.document);
    EXPECT_EQ(Serialized(page), golden);
    // Every value moved (the buttons flipped) reads back as written.
    std::vector<std::pair<std::string, int>> moved = c.document;
    // Each new value differs from the default and is one the page can hold unchanged. Flags go
    // from 0 to 1 or back, and a slider moves down by one, so 7 colour steps become 6. An entry
    // that is ignored on reading would still show its default.
    for (auto& [name, value] : moved) {
      if (name == "Button1" || name == "Button2" || name == "ColorButton")
        value = 1 - value;
      else if (name == "Color")
        value = 0x123456;
      else if (name == "Angle")
        value = 33;
      else if (name == "RandomSeed")
        value = 417;
      else
        value -= 1;
    }
    // A radio pair takes the last button read: both flipped means button 2 wins.
    const std::string text = IntDocumentText(Title(c.title), moved);
    ASSERT_TRUE(Read(page, text));
    const std::string back = Serialized(page);
    for (const auto& [name, value] : moved) {
      // What a button entry becomes depends on its partner, so the flipped numbers cannot be
      // looked for one by one. The other entries must come back exactly.
      if (name == "Button1" || name == "Button2") continue;
      // The closing tag is part of the searched text, so a value of 6 is not mistaken for the
      // start of 60.
      EXPECT_NE(back.find("<int id=\"" + name + "\">" + std::to_string(value) + "</int>"),
                std::string::npos)
          << name << " in " << back;
    }
  }
}

// Checks that a limit is applied while a document is read: the held number must show up in the
// page's own document and also in the pixels it renders.
TEST_F(EffectPagesTest, StoredSliderValuesOutsideTheirRangesAreHeldBeforeTheRoutine) {
  imaging::Dib* image = Plasma(96, 72);
  struct Case {
    const char* key;
    int tab;
    std::string parameter;
    // The number in the document and the number the page keeps. For the colour steps 1 is raised
    // to 2 and 100000 is lowered to 150; for the swirl's stretch -900 becomes -200.
    int stored, held;
    // The routine called with the held number in the place of the tested parameter and the page's
    // defaults for the others.
    Routine routine;
  } cases[] = {
      {"EFFECTS_COLOR", 0, "色階數", 1, 2,
       [](const imaging::Dib* s) { return imaging::PosterizeDib(s, 2); }},
      {"EFFECTS_COLOR", 0, "色階數", 100000, 150,
       [](const imaging::Dib* s) { return imaging::PosterizeDib(s, 150); }},
      {"DISTORT", 1, "拉伸", 5000, 1000,
       [](const imaging::Dib* s) { return imaging::BulgeDib(s, 500, 500, 200, 1000, 1, 1, 0, 0); }},
      {"DISTORT", 6, "拉伸", -900, -200,
       [](const imaging::Dib* s) {
         return imaging::SwirlDib(s, 500, 500, 600, -200, 6, 1, 1, 1, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter + " " + std::to_string(c.stored));
    auto* page = OpenTab<CSliderTabFilterPage>(c.key, c.tab);
    ASSERT_NE(page, nullptr);
    // The document names a single parameter. The remaining sliders are expected to stay at their
    // defaults, which is why the direct calls above can spell those out.
    ASSERT_TRUE(Read(page, IntDocumentText(page->GetDescription(0), {{c.parameter, c.stored}})));
    EXPECT_NE(Serialized(page).find("<int id=\"" + c.parameter + "\">" + std::to_string(c.held)),
              std::string::npos);
    const auto expected = Direct(c.routine, image);
    const auto got = Run(page, image);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(RowBytes(*got), RowBytes(*expected));
  }
}

TEST_F(EffectPagesTest, TheCentrePointMovesThePositionSliders) {
  Plasma(96, 72);
  auto* bulge = OpenTab<CSliderTabFilterPage>("DISTORT", 1);
  ASSERT_NE(bulge, nullptr);
  // The page picks points through the point-select tool.
  auto* tool = dynamic_cast<CPointSelectTool*>(manager->GetTool());
  // A null tool here means that opening the page did not switch the editor to point picking, and
  // the next check would then have nothing to ask.
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(tool->IsPickActive(), 1);
  // The point is a pair of fractions of the picture, x first and then y. The sliders count in
  // thousandths, so 0.5 becomes 500.
  double centre[2] = {0.5, 0.5};
  bulge->OnNotify(0, centre);
  EXPECT_EQ(bulge->GetSliderValue(0), 500);
  EXPECT_EQ(bulge->GetSliderValue(1), 500);

  auto* mirror = OpenTab<CSliderTabFilterPage>("DISTORT", 0);
  ASSERT_NE(mirror, nullptr);
  // Two different fractions, so that the result shows which coordinate was used: 0.25 gives 250
  // and 0.75 gives 750.
  double point[2] = {0.25, 0.75};
  mirror->OnNotify(0, point);
  EXPECT_EQ(mirror->GetSliderValue(0), 250);  // horizontal: the click's x
  // Switching to the second button must release the first, which the next line confirms. The first
  // button's state decides which coordinate of the point the mirror axis follows.
  mirror->GetButtonWrapper().SetButton2(1);
  EXPECT_EQ(mirror->GetButton(1), 0);
  // The same point is sent again with the other direction chosen. The page has one position
  // slider, so slider 0 now has to change from 250 to 750.
  mirror->OnNotify(0, point);
  EXPECT_EQ(mirror->GetSliderValue(0), 750);  // vertical: the click's y
}

TEST_F(EffectPagesTest, TheSolarizeButtonsAreARadioPair) {
  imaging::Dib* image = Plasma(64, 48);
  auto* page = OpenTab<CSliderTabFilterPage>("EFFECTS_COLOR", 1);
  ASSERT_NE(page, nullptr);
  auto* lunarize = qobject_cast<QAbstractButton*>(page->GetDlgItem(CButtonGroupWrapper::kButton2));
  ASSERT_NE(lunarize, nullptr);
  // The click goes through the real button, so the wiring between the two buttons is exercised as
  // well as the stored state. Button 1 was on by default and has to drop to 0.
  lunarize->click();
  EXPECT_EQ(page->GetButton(1), 0);
  const auto got = Run(page, image);
  // The last argument follows button 1, hence 0 here where the default row of the slider table
  // passes 1. The threshold of 200 is untouched.
  const std::unique_ptr<imaging::Dib> expected(imaging::SolarizeDib(image, 200, 0));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(RowBytes(*got), RowBytes(*expected));
}

// ---- edge pages ---------------------------------------------------------------------------------

TEST_F(EffectPagesTest, WindRepeatsItsSeedAndBlowsBothWaysAsMirrorImages) {
  imaging::Dib* image = Plasma(200, 150);
  auto* wind = OpenTab<CWindDlg>("ARTISTIC", 11);
  ASSERT_NE(wind, nullptr);
  // Comparing the complete default document fixes both the names and their order. The values
  // listed here are the ones the direct WindDib call below repeats.
  EXPECT_EQ(Serialized(wind), IntDocumentText("Wind", {{"Angle", 160},
                                                       {"Strength", 20},
                                                       {"Threshold", 60},
                                                       {"WindColor", 0xFFFFFF},
                                                       {"ChanceOfWind", 50},
                                                       {"UseOriginalWindColor", 0},
                                                       {"UseOriginalBGColor", 1},
                                                       {"BGColor", 0},
                                                       {"EdgeDetectFilter", 3},
                                                       {"RandomSeed", 0}}));
  // The test does not reseed the shared generator between the two runs. Equal results therefore
  // depend on the seed held by the page, which is 0 by default.
  const auto first = Run(wind, image), second = Run(wind, image);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(RowBytes(*first), RowBytes(*second));
  // The routine gets the dial's angle as it is, and the kernel of the stored id.
  imaging::ConvolutionPreset kernel;
  // Id 3 is the EdgeDetectFilter value of the default document. The check matters because the
  // kernel variable holds nothing useful until the lookup succeeds.
  ASSERT_TRUE(imaging::GetConvolutionPreset(&kernel, 3));
  const std::unique_ptr<imaging::Dib> direct(
      imaging::WindDib(image, 160, 20, 60, 0xFFFFFF, 50, 0, 1, 0, kernel, 0));
  EXPECT_EQ(RowBytes(*first), RowBytes(*direct));

  // Wind from the left on the picture, wind from the right on its mirror image.
  auto blow = [&](int angle, const imaging::Dib* source) {
    // Works on a copy of the page's values and writes it back, so settings not named here keep
    // what they had. The new values stay on the page after the call; both blows set the same
    // chance and seed, so they differ in angle and picture alone.
    CEdgeStreakPage::Values v = wind->GetValues();
    v.angle = angle;
    v.sliders[CWindDlg::kChanceOfWind] = 100;
    v.seed = 5;
    wind->SetValues(v);
    return Run(wind, source);
  };
  // Flipping is its own inverse, so the same FlipDib call makes the mirror image here and later
  // turns the result back for the comparison.
  const std::unique_ptr<imaging::Dib> mirrored(imaging::FlipDib(image, 1, 0));
  const auto east = blow(0, image);
  const auto westOfMirror = blow(180, mirrored.get());
  ASSERT_NE(east, nullptr);
  ASSERT_NE(westOfMirror, nullptr);
  const std::unique_ptr<imaging::Dib> back(imaging::FlipDib(westOfMirror.get(), 1, 0));
  // Angle 0 on the picture and angle 180 on its mirror image should give the same streaks. The
  // comparison allows a difference of up to 2 instead of asking for equal bytes.
  EXPECT_LE(LargestDifference(*east, *back), 2);
  // Without this check a page that returned its input unchanged would pass the mirror comparison
  // too.
  EXPECT_NE(RowBytes(*east), RowBytes(*image));
}

TEST_F(EffectPagesTest, WindColourBoxesAndSeedControls) {
  imaging::Dib* image = Plasma(64, 48);
  auto* wind = OpenTab<CWindDlg>("ARTISTIC", 11);
  ASSERT_NE(wind, nullptr);
  // The control ids come from the page itself, since the edge pages share one base class and each
  // supplies its own set.
  const CEdgeStreakPage::Ids& ids = wind->GetIds();
  auto* box = qobject_cast<QAbstractButton*>(wind->GetDlgItem(ids.colourCheck));
  auto* picker = dynamic_cast<foundation::ColorPicker*>(wind->GetDlgItem(ids.colourPicker));
  ASSERT_NE(box, nullptr);
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->IsPickerEnabled());
  box->click();
  // The picker is off but keeps its colour, which is still written.
  EXPECT_EQ(wind->GetValues().useImageColour, 1);
  EXPECT_FALSE(picker->IsPickerEnabled());
  const std::string text = Serialized(wind);
  // 16777215 is 0xFFFFFF, the default wind colour written in decimal. Ticking the box must change
  // the flag and leave this entry alone.
  EXPECT_NE(text.find("<int id=\"WindColor\">16777215</int>"), std::string::npos);
  EXPECT_NE(text.find("<int id=\"UseOriginalWindColor\">1</int>"), std::string::npos);

  auto* seedButton = qobject_cast<QAbstractButton*>(wind->GetDlgItem(ids.seedButton));
  ASSERT_NE(seedButton, nullptr);
  // Several clicks, because the seeds drawn are not known beforehand. What must hold for each is
  // the range 0 to 999, both ends included, and that the edit box shows the number the page
  // stores.
  for (int i = 0; i < 5; ++i) {
    seedButton->click();
    EXPECT_GE(wind->GetValues().seed, 0);
    EXPECT_LE(wind->GetValues().seed, 999);
    EXPECT_EQ(wind->GetDlgItemText(ids.seedEdit), std::to_string(wind->GetValues().seed));
  }
  auto* seedEdit = wind->GetDlgItem<ui::Edit>(ids.seedEdit);
  ASSERT_NE(seedEdit, nullptr);
  // With the old text selected, the typed digits replace it. Otherwise they would be added to the
  // seed left by the last click and the value would not be 42.
  seedEdit->lineEdit()->selectAll();
  QTest::keyClicks(seedEdit->lineEdit(), "42");
  EXPECT_EQ(wind->GetValues().seed, 42);
  EXPECT_NE(Run(wind, image), nullptr);
}

TEST_F(EffectPagesTest, EachDirectionDialReportsToItsOwnPage) {
  foundation::AngleControl::ResetForTesting();
  imaging::Dib* image = Plasma(96, 72);
  // Another page's dial asks for doubles, as the rotate page does.
  foundation::AngleControl other;
  // This dial stays alive during the whole test and is put into the other reporting mode first. If
  // the mode were shared between dials, the wind page would misread the whole degrees it expects.
  other.SendMessage(foundation::WM_ANGLE_REPORTDOUBLE, 0, 1);
  auto* wind = OpenTab<CWindDlg>("ARTISTIC", 11);
  ASSERT_NE(wind, nullptr);
  foundation::AngleControl* dial = wind->GetAngleWrapper().GetDial();
  ASSERT_NE(dial, nullptr);
  // The user drags the wind page's dial straight up: its report is whole degrees.
  ASSERT_TRUE(dial->isVisible());
  // The radius is worked out from the dial's actual size, so the test does not depend on the
  // layout.
  const int r = foundation::AngleControl::GeometryFor(dial->width(), dial->height()).r;
  // A point directly above the centre (r, r), a little over half a radius away. With r = 20 it is
  // (20, 9), which is 11 pixels up, and the dial should read it as 90 degrees.
  const QPoint up(r, r - r / 2 - 1);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // A release reports no buttons as still held, while a press reports the left one. The press
    // and release events carry the same position, so the angle does not change between them.
    QMouseEvent e(type, QPointF(up), dial->mapToGlobal(QPointF(up)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the page's values can be checked straight
    // after the loop.
    QApplication::sendEvent(dial, &e);
  }
  EXPECT_EQ(wind->GetValues().angle, 90);
  EXPECT_EQ(wind->GetDlgItemText(CAngleCtrlWrapper::kAngleEdit), "90");
  // Its report as the dial sends it: whole degrees in lParam.
  wind->SendMessage(foundation::WM_ANGLE_CHANGED, 0, 270);
  // The message alone must update both the stored angle and the number in the edit box, without
  // the dial having been touched.
  EXPECT_EQ(wind->GetValues().angle, 270);
  EXPECT_EQ(wind->GetDlgItemText(CAngleCtrlWrapper::kAngleEdit), "270");
  imaging::ConvolutionPreset kernel;
  imaging::GetConvolutionPreset(&kernel, 3);
  const std::unique_ptr<imaging::Dib> direct(
      imaging::WindDib(image, 270, 20, 60, 0xFFFFFF, 50, 0, 1, 0, kernel, 0));
  // The picture is rendered with the angle from the message, which shows that 270 reaches the
  // routine and not just the controls.
  const auto got = Run(wind, image);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(RowBytes(*got), RowBytes(*direct));
  foundation::AngleControl::ResetForTesting();
}

TEST_F(EffectPagesTest, FurryEdgesTurnsItsAngleAndPresetsPickKernels) {
  imaging::Dib* image = Plasma(96, 72);
  auto* furry = OpenTab<CFurryEdgesDlg>("ARTISTIC", 5);
  ASSERT_NE(furry, nullptr);
  struct Case {
    // The routine's angle is the dial's less 90 degrees, wrapped into 0 to 359. So 45 gives -45
    // and then 315, 90 gives 0, and 300 gives 210. The first case is the one that needs the wrap.
    int dial, routine;
  } cases[] = {{45, 315}, {90, 0}, {300, 210}};
  for (const Case& c : cases) {
    CEdgeStreakPage::Values v = furry->GetValues();
    v.angle = c.dial;
    furry->SetValues(v);
    imaging::ConvolutionPreset kernel;
    // Kernel 8 is passed to the direct call because it is the one the page uses by default. The
    // dial is the sole setting the loop changes.
    imaging::GetConvolutionPreset(&kernel, 8);
    const std::unique_ptr<imaging::Dib> direct(
        imaging::FurryEdgesDib(image, 200, 60, 150, kernel, 0, 0, 1, 0xFFFFFF, c.routine, 30, 1));
    const auto got = Run(furry, image);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(RowBytes(*got), RowBytes(*direct)) << c.dial;
  }
  ExpectPresetsLoadAndApply(furry, image, 1);

  // The fire preset of the wind page names kernel 8: the sixth entry of the list.
  auto* wind = OpenTab<CWindDlg>("ARTISTIC", 11);
  ASSERT_NE(wind, nullptr);
  // Collects the texts of the built-in presets, so that one of them can be read into the page by
  // its index. The fire preset is the second, at index 1.
  PresetRecorder presets;
  wind->GetDefaultPresets(&presets);
  ASSERT_EQ(presets.texts.size(), 8u);
  ASSERT_TRUE(Read(wind, presets.texts[1]));
  auto* list = wind->GetDlgItem<ui::ComboBox>(26474);
  ASSERT_NE(list, nullptr);
  // The list does not place kernels by their id: id 8 sits at position 5, counted from 0. The name
  // check on the next line confirms that the right kernel is selected.
  EXPECT_EQ(list->GetCurSel(), 5);
  EXPECT_EQ(list->GetLBText(5), "Sobel North 3x3");
  ExpectPresetsLoadAndApply(wind, image, 8);

  // The coloured-edges preset stores list positions: 8 is Sobel South, not the kernel of id 8.
  auto* edges = OpenTab<CColoredEdgesDlg>("ARTISTIC", 3);
  ASSERT_NE(edges, nullptr);
  ExpectPresetsLoadAndApply(edges, image, 1);
  // Read after the preset has been loaded by the helper above. The stored number goes to the list
  // as it is, with no lookup by id as on the wind page.
  EXPECT_EQ(edges->GetEdgePosition(), 8);
  auto* edgeList = edges->GetDlgItem<ui::ComboBox>(CColoredEdgesDlg::kEdgeList);
  ASSERT_NE(edgeList, nullptr);
  EXPECT_EQ(edgeList->GetLBText(edgeList->GetCurSel()), "Sobel South 3x3");
  // Positions past the lists are held to them.
  ASSERT_TRUE(
      Read(edges, IntDocumentText("ColoredEdges", {{"Edge_Filters", 400}, {"Blur_Filters", -3}})));
  // 400 is lowered to 18, and -3 is raised to 0 in the other list. The run afterwards shows that
  // the held positions still lead to usable kernels.
  EXPECT_EQ(edges->GetEdgePosition(), 18);
  EXPECT_EQ(edges->GetBlurPosition(), 0);
  EXPECT_NE(Run(edges, image), nullptr);
}

// ---- user-defined kernels -----------------------------------------------------------------------

TEST(KernelRecordTest, EveryBuiltInKernelWritesAndReadsBackAndHostileTextsAreHeld) {
  // Takes each built-in kernel through text and back. Formatting the parsed record again must give
  // the same text, so that storing a kernel repeatedly does not change it.
  for (int id = 0; id < imaging::kConvolutionPresetCount; ++id) {
    imaging::ConvolutionPreset preset, back;
    ASSERT_TRUE(imaging::GetConvolutionPreset(&preset, id));
    const std::string text = imaging::FormatKernelRecord(preset);
    ASSERT_TRUE(imaging::ParseKernelRecord(text, &back)) << text;
    EXPECT_STREQ(back.name, preset.name);
    EXPECT_EQ(back.size, preset.size);
    // Compares the full 7 by 7 storage of 49 cells, including those a smaller kernel does not use.
    // Leftover numbers outside a 3 by 3 kernel would show up here.
    EXPECT_EQ(std::vector<int>(back.kernel, back.kernel + 49),
              std::vector<int>(preset.kernel, preset.kernel + 49));
    EXPECT_EQ(back.divisor, preset.divisor);
    EXPECT_EQ(back.bias, preset.bias);
    EXPECT_EQ(imaging::FormatKernelRecord(back), text);
  }
  // A record that is complete for its stated size: 81 cells, a divisor and a bias. What rules it
  // out is the size, since 81 cells do not fit the 49 a kernel can hold.
  std::string nine = "Big,9";
  for (int k = 0; k < 81; ++k) nine += ",1";
  nine += ",1,0";
  // The name has 300 characters, and the rest is a valid 3 by 3 identity kernel with divisor 1 and
  // bias 0. An overlong name is shortened and does not cause a refusal.
  const std::string longName = std::string(300, 'n') + ",3,0,0,0,0,1,0,0,0,0,1,0";
  struct Case {
    // The fields are name, size, size times size cells, divisor and bias. Size 3 therefore needs
    // eleven numbers after it, size 1 needs three, and size 0 just the divisor and the bias. Even
    // sizes and words in place of numbers are refused.
    std::string text;
    bool taken;
  } cases[] = {
      {nine, false},
      {"Even,2,1,1,1,1,1,0", false},
      {"Short,3,1,2,3,1,0", false},
      {"Many,3,1,1,1,1,1,1,1,1,1,1,1,0,0", false},
      {"Word,3,1,x,1,1,1,1,1,1,1,1,0", false},
      {longName, true},
      {"Empty,0,1,0", true},
      {"One,1,5,1,0", true},
  };
  for (const Case& c : cases) {
    imaging::ConvolutionPreset record;
    // A marker in the output record. If it is still there after a refusal, the parser left the
    // name alone instead of filling it in before it found the error.
    std::snprintf(record.name, sizeof(record.name), "before");
    EXPECT_EQ(imaging::ParseKernelRecord(c.text, &record), c.taken) << c.text.substr(0, 40);
    if (!c.taken) {
      EXPECT_STREQ(record.name, "before");
    }
  }
  imaging::ConvolutionPreset cut;
  ASSERT_TRUE(imaging::ParseKernelRecord(longName, &cut));
  EXPECT_EQ(std::string(cut.name), std::string(259, 'n'));
}

class ConvolutionPageTest : public EffectPagesTest {
 protected:
  // Returns null if the page cannot be opened. The grid starts without a kernel, which the size
  // test relies on.
  CUserDefinedConvolutionDlg* OpenPage() {
    return OpenTab<CUserDefinedConvolutionDlg>("USER_DEFINED", 0);
  }
  // Row and column run from 0 to 6 and the control ids run row by row. The centre cell (3, 3) is
  // therefore 7 * 3 + 3 = 24 ids after the first.
  static void Type(CUserDefinedConvolutionDlg* page, int row, int column, const std::string& text) {
    page->SetDlgItemText(CUserDefinedConvolutionDlg::kFirstCell + UINT(7 * row + column), text);
  }
  // Wraps a kernel record in a complete document. The record goes in as it is, so it must not
  // contain characters that have a meaning in XML.
  static std::string Filter(const std::string& record) {
    return std::string(kDocumentHead) +
           "UserDefinedConvolution</name><parameters><string id=\"Filter\">" + record +
           "</string></parameters></command>";
  }
};

TEST_F(ConvolutionPageTest, TheGridFindsTheKernelSizeAndShowsStoredKernels) {
  imaging::Dib* image = Plasma(64, 48);
  auto* page = OpenPage();
  ASSERT_NE(page, nullptr);
  // An empty grid has size 0, which differs from a 1 by 1 kernel with a number in its centre.
  EXPECT_EQ(page->GetKernel().size, 0);
  Type(page, 3, 3, "4");
  EXPECT_EQ(page->GetKernel().size, 1);
  // The size is the smallest odd square around the centre that covers the filled cells. The corner
  // (0, 6) is three cells from the centre, so 2 * 3 + 1 gives 7.
  Type(page, 0, 6, "1");
  EXPECT_EQ(page->GetKernel().size, 7);
  // Clearing is needed before the next case, because the number left in the corner would keep the
  // size at 7.
  page->ClearKernel();
  Type(page, 2, 2, "1");
  Type(page, 4, 4, "-1");
  // Both filled cells lie one step diagonally from the centre, so the size is 2 * 1 + 1 = 3
  // although the centre itself is empty.
  EXPECT_EQ(page->GetKernel().size, 3);
  EXPECT_EQ(page->GetDlgItemText(CUserDefinedConvolutionDlg::kSizeText), "3x3");
  // The nine cells row by row, from 1 at the top left to -1 at the bottom right, followed by
  // divisor 1 and bias 0. The search starts after the name, so the name may be whatever the page
  // gives it.
  EXPECT_NE(Serialized(page).find(",3,1,0,0,0,0,0,0,0,-1,1,0<"), std::string::npos);

  ASSERT_TRUE(Read(page, Filter(CUserDefinedConvolutionDlg::kDefaultFilter)));
  const char* rows[3][3] = {{"-1", "-2", "-1"}, {"0", "0", "0"}, {"1", "2", "1"}};
  // A 3 by 3 kernel is shown in the middle of the 7 by 7 grid, hence the offset of 2. Its first
  // cell is 7 * 2 + 2 = 16 ids after the grid's first, and its last is 7 * 4 + 4 = 32.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(
          page->GetDlgItemText(CUserDefinedConvolutionDlg::kFirstCell + UINT(7 * (r + 2) + c + 2)),
          rows[r][c]);
  auto* list = page->GetDlgItem<ui::ComboBox>(CUserDefinedConvolutionDlg::kPresetList);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetCount(), 33);
  EXPECT_EQ(list->GetLBText(list->GetCurSel()), "Sobel North 3x3");
  // Filling the grid and choosing the list entry must not alter the kernel: what was read is
  // written back character for character.
  EXPECT_EQ(Serialized(page), Filter(CUserDefinedConvolutionDlg::kDefaultFilter));
  ExpectPresetsLoadAndApply(page, image, 1);
}

TEST_F(ConvolutionPageTest, HostileKernelTextsLeaveThePageAsItWas) {
  imaging::Dib* image = Plasma(64, 48);
  auto* page = OpenPage();
  ASSERT_NE(page, nullptr);
  // Puts the page into a known state first, so that a refused text can be shown to have changed
  // nothing.
  ASSERT_TRUE(Read(page, Filter(CUserDefinedConvolutionDlg::kDefaultFilter)));
  std::string nine = "Big,9";
  for (int k = 0; k < 81; ++k) nine += ",1";
  nine += ",1,0";
  // The refusal must be reported by Read as well as leaving the old kernel in place. The next line
  // compares the full document to make sure of the second part.
  EXPECT_FALSE(Read(page, Filter(nine)));
  EXPECT_EQ(Serialized(page), Filter(CUserDefinedConvolutionDlg::kDefaultFilter));
  // A long name is cut to what the record holds.
  ASSERT_TRUE(Read(page, Filter(std::string(300, 'k') + ",3,0,0,0,0,1,0,0,0,0,1,0")));
  EXPECT_EQ(std::string(page->GetKernel().name), std::string(259, 'k'));
  // That identity kernel leaves the pixels as they were.
  const auto same = Run(page, image);
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(RowBytes(*same), RowBytes(*image));
  // An all-zero grid copies.
  page->ClearKernel();
  // With no numbers in the grid the run still returns a picture, not null, and its pixels equal
  // the source.
  const auto copy = Run(page, image);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(RowBytes(*copy), RowBytes(*image));
}

TEST_F(EffectPagesTest, GreyPicturesGoThroughColourAndComeBackGrey) {
  const QImage picture =
      MakePicture("-seed 3 -size 80x60 plasma:fractal -colorspace gray", "g.png");
  ASSERT_FALSE(picture.isNull());
  const QImage grey8 = picture.convertToFormat(QImage::Format_Grayscale8);
  auto grey = std::make_unique<imaging::Dib>();
  // An 8-bit picture needs its palette filled in before it counts as grey, which is done below
  // before the pixel format is checked.
  grey->Create(grey8.width(), grey8.height(), 8, 256);
  ASSERT_FALSE(grey->IsEmpty());
  imaging::RGBQUAD* palette = grey->GetPalette();
  ASSERT_NE(palette, nullptr);
  // Maps each index to the grey of the same level, so the pixel bytes copied next can be used
  // directly as palette indexes.
  for (int i = 0; i < 256; ++i) palette[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  for (int y = 0; y < grey8.height(); ++y)
    std::memcpy(grey->RowFromTop(y), grey8.constScanLine(y), std::size_t(grey8.width()));
  ASSERT_EQ(grey->GetPixelFormat(), imaging::kFormatGrey256);
  // The ownership of the picture moves into the fixture here. From this point the test uses the
  // returned pointer, because the unique_ptr has been moved from.
  imaging::Dib* image = Use(std::move(grey));

  auto* convolution = OpenTab<CUserDefinedConvolutionDlg>("USER_DEFINED", 0);
  ASSERT_NE(convolution, nullptr);
  ASSERT_TRUE(Read(convolution,
                   "<?xml version=\"1.0\"?><command><name>UserDefinedConvolution</name>"
                   "<parameters><string id=\"Filter\">Blur 3x3,3,1,1,1,1,1,1,1,1,1,9,0"
                   "</string></parameters></command>"));
  const auto blurred = Run(convolution, image);
  ASSERT_NE(blurred, nullptr);
  EXPECT_EQ(blurred->GetPixelFormat(), imaging::kFormatGrey256);
  EXPECT_EQ(blurred->GetWidth(), image->GetWidth());
  // The blur of the 24-bit form, grey again.
  const std::unique_ptr<imaging::Dib> colour(
      imaging::ConvertDibFormat(image, imaging::kFormatRgb24));
  // The same kernel as in the document above: nine ones with divisor 9 and bias 0, which averages
  // a pixel with its eight neighbours.
  const int box[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  const std::unique_ptr<imaging::Dib> expected24(imaging::ConvolveDib(colour.get(), box, 3, 9, 0));
  // The expected result is built by the same route in separate steps: to 24-bit, through the
  // kernel, and back to grey.
  const std::unique_ptr<imaging::Dib> expected(
      imaging::ConvertDibFormat(expected24.get(), imaging::kFormatGrey256));
  EXPECT_EQ(RowBytes(*blurred), RowBytes(*expected));

  // Of the Artistic pages only the edge effects take grey pictures: wind is the third tab.
  auto* wind = OpenTab<CWindDlg>("ARTISTIC", 2);
  // Tab numbers count the pages offered for the current picture. Over a colour picture wind is tab
  // 11; here the coloured and furry edges take tabs 0 and 1 and wind comes after them.
  ASSERT_NE(wind, nullptr);
  const auto blown = Run(wind, image);
  ASSERT_NE(blown, nullptr);
  EXPECT_EQ(blown->GetPixelFormat(), imaging::kFormatGrey256);
}

// ---- effects browser ----------------------------------------------------------------------------

class EffectsBrowserTest : public EffectPagesTest {
 protected:
  CEffectsBrowserDlg* OpenBrowser() { return OpenTab<CEffectsBrowserDlg>("EFFECTS", 0); }
  // Looks for the complete label and returns the first match, or null if the list has none, so a
  // missing effect ends the test at its assertion.
  static QListWidgetItem* Item(QListWidget* list, const std::string& text) {
    const auto found = list->findItems(QString::fromStdString(text), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
  }
  // Scrolling comes first, because the click position is taken from the item's rectangle in the
  // visible area. The short wait lets queued events run. The double click may open another group,
  // so callers fetch the sheet and page again afterwards.
  static void DoubleClick(QListWidget* list, QListWidgetItem* item) {
    list->scrollToItem(item);
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    picora::test::DoubleClick(list->viewport(), Qt::LeftButton, at);
    QTest::qWait(20);
  }
};

TEST_F(EffectsBrowserTest, TheCategoriesListTheCatalogueSorted) {
  Plasma(64, 48);
  auto* page = OpenBrowser();
  ASSERT_NE(page, nullptr);
  QListWidget* list = page->GetList();
  ASSERT_NE(list, nullptr);
  FilterCatalogue* catalogue = manager->GetFilterCatalogue();
  ASSERT_NE(catalogue, nullptr);
  // The expected count is added up from the catalogue, so it follows the groups when pages are
  // added. The loop relies on the group codes from distort to light being consecutive.
  int all = 0;
  for (int code = kFilterGroupDistort; code <= kFilterGroupLight; ++code)
    all += catalogue->GetGroup(code)->GetPageCount();
  EXPECT_EQ(list->count(), all);
  for (int i = 1; i < list->count(); ++i)
    EXPECT_LE(list->item(i - 1)->text(), list->item(i)->text());
  EXPECT_EQ(list->gridSize(), QSize(65, 70));
  EXPECT_EQ(list->viewMode(), QListView::IconMode);

  auto* combo = page->GetDlgItem<ui::ComboBox>(CEffectsBrowserDlg::kCategoryCombo);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCount(), 7);
  const FilterCatalogueGroup* distort = catalogue->GetGroup(kFilterGroupDistort);
  // The search starts from the beginning of the list with -1 and needs the complete title. After
  // the selection is set, the test calls FillList itself to show the category.
  combo->SetCurSel(combo->FindStringExact(-1, distort->title));
  page->FillList();
  EXPECT_EQ(list->count(), distort->GetPageCount());
  // Browsing through categories is not a change of settings, so the page must still count as
  // unmodified.
  EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(EffectsBrowserTest, DoubleClickingOpensTheEffectsGroupOrAppliesTheEffect) {
  imaging::Dib* image = Plasma(64, 48);
  auto* page = OpenBrowser();
  ASSERT_NE(page, nullptr);
  QListWidgetItem* swirl = Item(page->GetList(), Title(26821));
  ASSERT_NE(swirl, nullptr);
  DoubleClick(page->GetList(), swirl);
  // The double click replaced the browser with the effect's own group, so the sheet is taken from
  // the manager again and the old page pointer is not used.
  sheet = dynamic_cast<CTabFilterSheet*>(manager->GetFilter());
  ASSERT_NE(sheet, nullptr);
  auto* opened = dynamic_cast<CSliderTabFilterPage*>(sheet->GetCurrentPage());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->GetEffectCode(), kEffectSwirl);

  // The first double click closed the browser, so it is opened again for an effect that has no
  // settings.
  page = OpenBrowser();
  ASSERT_NE(page, nullptr);
  QListWidgetItem* negative = Item(page->GetList(), Title(26806));
  ASSERT_NE(negative, nullptr);
  // The history length is taken before the click, so the check asks for exactly one new picture
  // whatever was there earlier.
  const std::size_t before = host.history.size();
  DoubleClick(page->GetList(), negative);
  ASSERT_EQ(host.history.size(), before + 1);
  const imaging::Dib& applied = *host.history.back();
  const std::string source = RowBytes(*image), result = RowBytes(applied);
  ASSERT_EQ(source.size(), result.size());
  // The negative turns each byte b into 255 - b, so 40 becomes 215. The casts to BYTE are needed
  // because char may be signed, and 200 would then read as -56.
  bool inverted = true;
  for (std::size_t i = 0; i < source.size() && inverted; ++i)
    inverted = BYTE(result[i]) == 255 - BYTE(source[i]);
  EXPECT_TRUE(inverted);
  // Calling back() on an empty list is undefined, so an empty string stands in for it and the
  // comparison fails in the normal way.
  EXPECT_EQ(host.undoSteps.empty() ? std::string() : host.undoSteps.back(), Title(26806));
}

// ---- credits ------------------------------------------------------------------------------------

TEST(CreditsTest, ThePassPhraseOpensTheScrollingCredits) {
  struct Case {
    const char* typed;
    // The comparison is case-sensitive: the same letters with capitals must leave the credits
    // closed.
    bool opens;
  } cases[] = {{"quillbranch", true}, {"QuillBranch", false}};
  // The area is 96 rows high; the heading (red) has risen by ten rows once its top row is
  // above this one, as a second's steps on a quiet machine take it.
  constexpr int kRisenRow = 96 - 10;
  for (const Case& c : cases) {
    CPresetNameDlg prompt;
    bool sawCredits = false;
    int topRow = -1;
    bool red = false;
    // The timer has to be set before DoModal, which does not return until the prompt is closed.
    // The steps below run from inside the prompt's event loop.
    QTimer::singleShot(50, [&] {
      prompt.SetDlgItemText(CPresetNameDlg::kNameEdit, c.typed);
      // Queued before OnOK is called, so that it is already waiting when the credits dialog starts
      // to handle events.
      QTimer::singleShot(0, [&] {
        auto* credits = dynamic_cast<CCredits*>(QApplication::activeModalWidget());
        // With the wrong phrase no credits dialog is active, the cast gives null and sawCredits
        // stays false, which is what that case expects.
        if (!credits) return;
        sawCredits = true;
        // The heading's rows come in at the bottom and move up one row a step: waited for
        // until it has risen, however slowly the timer's steps come.
        const auto heading = [&] {
          const QImage frame = credits->GetArea()->Picture();
          // Reset for each frame, so that an empty frame reports -1 and not the row found in an
          // earlier one. The search then takes the first row from the top with a pixel that is not
          // black; the mask ignores alpha.
          topRow = -1;
          for (int y = 0; y < frame.height() && topRow < 0; ++y)
            for (int x = 0; x < frame.width(); ++x)
              if ((frame.pixel(x, y) & 0xFFFFFF) != 0) {
                topRow = y;
                break;
              }
          return frame;
        };
        // Checks frame after frame for up to 60 seconds and handles events in between, which the
        // credits' timer needs in order to advance.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
              heading();
              // An empty area gives -1, which is also below the mark, so it has to be excluded
              // explicitly.
              return topRow >= 0 && topRow < kRisenRow;
            },
            60000));
        // Takes one more frame for the colour check and updates topRow with it. The limits checked
        // after the dialogs close apply to this frame.
        const QImage frame = heading();
        for (int y = 0; y < frame.height(); ++y)
          for (int x = 0; x < frame.width(); ++x)
            red = red || QColor(frame.pixel(x, y)) == QColor(Qt::red);
        // Closes the credits so that the modal calls can return; without it DoModal below would
        // keep waiting.
        credits->EndDialog(ui::IDOK);
      });
      prompt.OnOK();
    });
    prompt.DoModal();
    EXPECT_EQ(sawCredits, c.opens) << c.typed;
    // The typed name is kept as entered in both cases, whether or not it opened the credits.
    EXPECT_EQ(prompt.GetName(), c.typed);
    if (!c.opens) continue;
    // Seen while it rose: one step at a time, it is caught within a few rows of the mark.
    EXPECT_GE(topRow, kRisenRow - 4);
    // Together with the line above this accepts rows 82 to 85, since the mark is 96 - 10 = 86.
    EXPECT_LT(topRow, kRisenRow);
    EXPECT_TRUE(red);
  }
}

TEST(CreditsTest, TheLinesStartAgainAfterTheTwelfth) {
  CCredits credits;
  ASSERT_TRUE(credits.Create());
  std::vector<int> started;
  int last = credits.GetNextLine();
  // Ticks are driven by hand, so no timer is involved. The limit of 2000 steps ends the loop if
  // the lines stop advancing, and the count check after it then fails.
  for (int step = 0; step < 2000 && started.size() < 14; ++step) {
    credits.OnTick();
    // An entry can last for several ticks, so the number is recorded just when it changes. The
    // assignment inside the call updates the value for the next comparison.
    if (credits.GetNextLine() != last) started.push_back(last = credits.GetNextLine());
  }
  ASSERT_EQ(started.size(), 14u);
  // After the twelfth entry the heading comes again.
  EXPECT_EQ(started[10], 11);
  // Entries are numbered 0 to 11, and counting begins with entry 0 already current. The first
  // recorded change is therefore to 1, the eleventh to 11, and the twelfth goes back to 0.
  EXPECT_EQ(started[11], 0);
  EXPECT_EQ(started[12], 1);
  EXPECT_EQ(CCredits::LineHeightOf(std::string(CCredits::Lines()[0])), 21);
}

}  // namespace
}  // namespace editor::test
