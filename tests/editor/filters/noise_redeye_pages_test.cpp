// The Noise and Red Eye groups' pages in the assembled editor, opened by key over ImageMagick
// pictures: documents and presets, reproducible seeds and the seed button, the median shapes,
// and the red-eye repair of the marked eye only, with a mark reaching past the picture.
#include <QLineEdit>
#include <QTest>
#include <set>

#include "editor/controls/fancy_slider.h"
#include "editor/tools/redeye_tool.h"
#include "editor/views/edit_dib_view.h"
#include "filter_pages_fixture.h"
#include "imaging/effects/blur_noise.h"
#include "imaging/effects/red_eye_rotate.h"
#include "imaging/rotate_flip.h"
#include "ui/common_dialogs.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"

namespace editor::test {
namespace {

class NoisePagesTest : public FilterPagesTest {
 protected:
  enum Tab { kRemove = 0, kAdd = 1 };
};

class RedeyePageTest : public FilterPagesTest {
 protected:
  RedeyePageTest() {
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, CRedeyeDlg::kSettingsKey);
  }
  ~RedeyePageTest() override {
    manager.reset();
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, CRedeyeDlg::kSettingsKey);
  }
  // The portrait: a red disc of radius 20 at (400, 300) painted as an eye.
  imaging::Dib* Portrait() {
    return Picture("-size 800x600 xc:tan -fill red -draw 'circle 400,300 420,300'", "eye.png");
  }
  // Marks `mark` in the view and opens the group: the tool takes the selection as its eye.
  CRedeyeDlg* OpenMarked(const RECT* mark) {
    if (mark) tabs->GetPreviewPane()->SetSelection(mark);
    return Open<CRedeyeDlg>("REDEYE", 0);
  }
  // Whether every pixel outside `mark` is byte-equal in the two pictures.
  static bool SameOutside(const imaging::Dib& a, const imaging::Dib& b, const RECT& mark) {
    for (int y = 0; y < a.GetHeight(); ++y)
      for (int x = 0; x < a.GetWidth(); ++x)
        if ((x < mark.left || x >= mark.right || y < mark.top || y >= mark.bottom) &&
            Bgr(a, x, y) != Bgr(b, x, y))
          return false;
    return true;
  }
};

// ---- add noise ----------------------------------------------------------------------------------

TEST_F(NoisePagesTest, AddNoiseDocumentsPresetsAndSeedsRoundTrip) {
  imaging::Dib* image = Picture("-size 64x48 gradient:'rgb(200,60,40)-rgb(30,90,220)'");
  auto* page = Open<CNoiseAddDlg>("NOISE", kAdd);
  ASSERT_NE(page, nullptr);
  // The seed drawn at the start is shown and written.
  EXPECT_GE(page->GetSeed(), 0);
  EXPECT_LE(page->GetSeed(), 999);
  EXPECT_EQ(page->GetDlgItemText(CNoiseAddDlg::kSeedEdit), std::to_string(page->GetSeed()));
  EXPECT_EQ(page->IsDlgButtonChecked(CNoiseAddDlg::kMonochrome), 1);

  const std::string text = IntDocumentText("NoiseAdd", {{"Intensity", 640},
                                                        {"Proximity", 90},
                                                        {"AdjustColor", 1},
                                                        {"AdjustArea", 1},
                                                        {"Monochrome", 0},
                                                        {"NoiseColor", 255},
                                                        {"AreaColor", 16777215},
                                                        {"RandomSeed", 417}});
  ASSERT_TRUE(Read(page, text));
  EXPECT_EQ(Serialized(page), text);
  EXPECT_EQ(page->IsDlgButtonChecked(CNoiseAddDlg::kAdjustColour), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(CNoiseAddDlg::kMonochrome), 0);
  EXPECT_EQ(page->IsDlgButtonChecked(CNoiseAddDlg::kAdjustArea), 1);
  EXPECT_EQ(page->GetDlgItemText(CNoiseAddDlg::kSeedEdit), "417");
  ExpectPresetsLoadAndApply(page, image, 2);

  // A stored seed outside the edit's three digits is held to 0..999, so it writes back as
  // the page uses it.
  struct Case {
    int stored, held;
  } cases[] = {{5000, 999}, {-3, 0}, {0, 0}, {999, 999}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Read(page, IntDocumentText("NoiseAdd", {{"RandomSeed", c.stored}})));
    EXPECT_EQ(page->GetSeed(), c.held) << c.stored;
    EXPECT_NE(Serialized(page).find("<int id=\"RandomSeed\">" + std::to_string(c.held) + "</int>"),
              std::string::npos);
  }
}

TEST_F(NoisePagesTest, TheSameSeedGivesTheSamePixelsAndTheButtonDrawsThreeDigits) {
  imaging::Dib* image = Picture("-size 96x72 gradient:gray20-gray80");
  auto* page = Open<CNoiseAddDlg>("NOISE", kAdd);
  ASSERT_NE(page, nullptr);
  // The user types a seed.
  auto* box = page->GetDlgItem<ui::Edit>(CNoiseAddDlg::kSeedEdit);
  ASSERT_NE(box, nullptr);
  QLineEdit* edit = box->lineEdit();
  edit->selectAll();
  QTest::keyClicks(edit, "42");
  EXPECT_EQ(page->GetSeed(), 42);
  const auto first = Run(page, image);
  const auto second = Run(page, image);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(RowBytes(*first), RowBytes(*second));
  EXPECT_NE(RowBytes(*first), RowBytes(*image));
  edit->selectAll();
  QTest::keyClicks(edit, "43");
  const auto other = Run(page, image);
  ASSERT_NE(other, nullptr);
  EXPECT_NE(RowBytes(*other), RowBytes(*first));

  // The button's draws stay within 0..999 (the C library's rand() on this system reached
  // far above) and are shown in the edit.
  std::set<int> seen;
  for (UINT ticks = 0; ticks < 200000; ticks += 97) {
    const int seed = CNoiseAddDlg::DrawSeed(ticks);
    ASSERT_GE(seed, 0);
    ASSERT_LE(seed, 999);
    seen.insert(seed);
  }
  EXPECT_GT(seen.size(), 500u);
  page->GetDlgItem<ui::Button>(CNoiseAddDlg::kSeedButton)->Click();
  EXPECT_EQ(page->GetDlgItemText(CNoiseAddDlg::kSeedEdit), std::to_string(page->GetSeed()));
}

// ---- remove noise -------------------------------------------------------------------------------

TEST_F(NoisePagesTest, RemoveNoiseTypesRoundTripAndTheShapesKeepTheirLines) {
  Picture("-size 32x24 xc:gray50");
  auto* page = Open<CNoiseRemoveDlg>("NOISE", kRemove);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->IsDlgButtonChecked(CNoiseRemoveDlg::kDespeckle), 1);
  EXPECT_EQ(page->GetDescription(1), resources::LoadString(26641));
  // The user picks "X": it is written as Type 3, and Type 3 (or anything unknown) reads as X.
  page->GetDlgItem<ui::RadioButton>(CNoiseRemoveDlg::kCross)->click();
  EXPECT_EQ(page->GetKind(), CNoiseRemoveDlg::kCrossType);
  EXPECT_EQ(page->IsDlgButtonChecked(CNoiseRemoveDlg::kDespeckle), 0);
  EXPECT_EQ(Serialized(page), IntDocumentText("NoiseRemove", {{"Type", 3}}));
  EXPECT_EQ(page->GetDescription(1), resources::LoadString(26642));
  struct Read_ {
    int type;
    UINT checked;
  } reads[] = {{0, CNoiseRemoveDlg::kDespeckle},
               {1, CNoiseRemoveDlg::kSquare},
               {2, CNoiseRemoveDlg::kPlus},
               {3, CNoiseRemoveDlg::kCross},
               {7, CNoiseRemoveDlg::kCross}};
  for (const Read_& r : reads) {
    ASSERT_TRUE(Read(page, IntDocumentText("NoiseRemove", {{"Type", r.type}})));
    for (UINT id : {CNoiseRemoveDlg::kDespeckle, CNoiseRemoveDlg::kSquare, CNoiseRemoveDlg::kPlus,
                    CNoiseRemoveDlg::kCross})
      EXPECT_EQ(page->IsDlgButtonChecked(id), id == r.checked ? 1 : 0) << r.type << " " << id;
  }
  ExpectPresetsLoadAndApply(page, images.back().get(), 1);

  // One-pixel specks on black: a single dot, a horizontal line and a diagonal line. Each
  // shape takes the dot; "plus" keeps the horizontal line, "X" the diagonal.
  struct Shape {
    int type;
    bool keepsRow, keepsDiagonal;
  } shapes[] = {{CNoiseRemoveDlg::kSquareType, false, false},
                {CNoiseRemoveDlg::kPlusType, true, false},
                {CNoiseRemoveDlg::kCrossType, false, true}};
  const QImage dot =
      MakePicture("-size 15x15 xc:black +antialias -fill white -draw 'point 7,7'", "dot.png");
  const QImage row =
      MakePicture("-size 15x15 xc:black +antialias -fill white -draw 'line 0,7 14,7'", "r.png");
  const QImage diagonal =
      MakePicture("-size 15x15 xc:black +antialias -fill white -draw 'line 0,0 14,14'", "d.png");
  ASSERT_FALSE(dot.isNull() || row.isNull() || diagonal.isNull());
  const auto dotDib = Dib24(dot), rowDib = Dib24(row), diagonalDib = Dib24(diagonal);
  for (const Shape& s : shapes) {
    ASSERT_TRUE(Read(page, IntDocumentText("NoiseRemove", {{"Type", s.type}})));
    const auto a = Run(page, dotDib.get()), b = Run(page, rowDib.get()),
               c = Run(page, diagonalDib.get());
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Bgr(*a, 7, 7)[0], 0) << s.type;
    EXPECT_EQ(Bgr(*b, 7, 7)[0], s.keepsRow ? 255 : 0) << s.type;
    EXPECT_EQ(Bgr(*c, 7, 7)[0], s.keepsDiagonal ? 255 : 0) << s.type;
  }
}

// ---- red eye ------------------------------------------------------------------------------------

TEST_F(RedeyePageTest, WithoutAMarkThereIsNothingToApply) {
  imaging::Dib* image = Portrait();
  auto* page = OpenMarked(nullptr);
  ASSERT_NE(page, nullptr);
  ASSERT_NE(dynamic_cast<CRedeyeTool*>(manager->GetTool()), nullptr);
  EXPECT_EQ(page->IsModified(), 0);
  EXPECT_EQ(page->HasPresets(), 0);
  const auto result = Run(page, image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(RowBytes(*result), RowBytes(*image));
}

TEST_F(RedeyePageTest, TheMarkedEyeLosesItsRedAndNothingElseChanges) {
  imaging::Dib* image = Portrait();
  const RECT mark{370, 270, 430, 330};
  auto* page = OpenMarked(&mark);
  ASSERT_NE(page, nullptr);
  auto* tool = dynamic_cast<CRedeyeTool*>(manager->GetTool());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(page->IsModified(), 1);
  EXPECT_EQ(tool->GetAmount(), 128);
  const auto before = Bgr(*image, 400, 300);
  EXPECT_EQ(before[2], 255);
  const auto result = Run(page, image);
  ASSERT_NE(result, nullptr);
  const auto after = Bgr(*result, 400, 300);
  EXPECT_LT(after[2], 128);
  EXPECT_TRUE(SameOutside(*result, *image, mark));
  // The routine on the marked rectangle, pasted back, is what the page makes.
  imaging::Dib work;
  work.Create(60, 60, 24);
  ASSERT_EQ(imaging::PasteDib(&work, image, -370, -270), 1);
  const RECT box{0, 0, 60, 60};
  const std::unique_ptr<imaging::Dib> repaired(imaging::RedEyeDib(&work, 128, &box, 0, 0));
  ASSERT_NE(repaired, nullptr);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(Bgr(*result, 370 + x, 270 + y), Bgr(*repaired, x, y)) << x << "," << y;
  // A 16-bit picture is repaired in its own depth.
  imaging::Dib* wide = WidePicture("-size 200x150 xc:tan -fill red -draw 'circle 100,75 115,75'");
  ASSERT_NE(wide, nullptr);
  tool->SetAmount(200);
  page->ReadSettings(BlobOf(IntDocumentText("Redeye", {{"Amount", 200}})).get());
  const RECT wideMark{80, 55, 120, 95};
  tabs->GetPreviewPane()->SetSelection(&wideMark);
  tool->Attach(tabs->GetPreviewPane());
  const auto deep = Run(page, wide);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->GetBitCount(), 64);
  const auto* centre = reinterpret_cast<const std::uint16_t*>(deep->RowFromTop(75)) + 4 * 100;
  EXPECT_LT(centre[0], 0x8000);  // red, once 0xFFFF
  const auto* outside = reinterpret_cast<const std::uint16_t*>(deep->RowFromTop(10)) + 4 * 10;
  const auto* was = reinterpret_cast<const std::uint16_t*>(wide->RowFromTop(10)) + 4 * 10;
  EXPECT_EQ(outside[0], was[0]);
  // Reset forgets the mark.
  page->ResetToDefaults();
  EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(RedeyePageTest, AMarkReachingPastThePictureRepairsOnlyWhatIsInside) {
  // A small picture with the eye at its corner; the mark (made over a larger view) reaches
  // past the right and bottom edges. Run under asan this reads and writes inside the images.
  imaging::Dib* image =
      Picture("-size 120x90 xc:tan -fill red -draw 'circle 110,80 118,80'", "corner-eye.png");
  const RECT mark{95, 65, 155, 125};
  auto* page = OpenMarked(&mark);
  ASSERT_NE(page, nullptr);
  auto result = Run(page, image);
  ASSERT_NE(result, nullptr);
  EXPECT_LT(Bgr(*result, 110, 80)[2], 128);
  EXPECT_TRUE(SameOutside(*result, *image, mark));
  EXPECT_TRUE(CRedeyeDlg::ClipMark(mark, 120, 90, nullptr));

  // Wholly outside, or reaching in from the top left: handled alike.
  RECT clipped;
  ASSERT_TRUE(CRedeyeDlg::ClipMark(RECT{-30, -20, 10, 15}, 120, 90, &clipped));
  EXPECT_EQ(clipped, (RECT{0, 0, 10, 15}));
  EXPECT_FALSE(CRedeyeDlg::ClipMark(RECT{130, 10, 160, 40}, 120, 90, nullptr));
  EXPECT_FALSE(CRedeyeDlg::ClipMark(RECT{10, 10, 10, 40}, 120, 90, nullptr));
}

TEST_F(RedeyePageTest, SettingsReachTheToolAndTheOutlineSettingPersists) {
  Portrait();
  const RECT mark{370, 270, 430, 330};
  auto* page = OpenMarked(&mark);
  ASSERT_NE(page, nullptr);
  auto* tool = dynamic_cast<CRedeyeTool*>(manager->GetTool());
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(page->IsDlgButtonChecked(CRedeyeDlg::kShowOutline), 1);  // default 1

  const std::string text = IntDocumentText(
      "Redeye", {{"Amount", 77}, {"Color", 4}, {"ShowOutline", 0}, {"CustomColor", 0x123456}});
  ASSERT_TRUE(Read(page, text));
  EXPECT_EQ(Serialized(page), text);
  EXPECT_EQ(tool->GetAmount(), 77);
  EXPECT_EQ(tool->GetColorMode(), 4);
  EXPECT_EQ(tool->GetCustomColor(), COLORREF(0x123456));

  // The custom item opens the colour dialog: a choice goes to the tool, a cancel keeps it.
  auto* combo = page->GetDlgItem<ui::ComboBox>(CRedeyeDlg::kEyeColour);
  ASSERT_NE(combo, nullptr);
  int answer = ui::IDOK;
  ui::CustomColors shown{};
  ui::ColorDialogHook previous = ui::SetColorDialogHook([&](const ui::ColorDialogRequest& request) {
    shown = request.custom;
    ui::ColorDialogAnswer a;
    a.result = answer;
    a.color = RGB(10, 120, 200);
    a.custom = request.custom;
    return a;
  });
  combo->SetCurSel(1);
  ui::NotifyParent(combo, ui::CBN_SELCHANGE);
  EXPECT_EQ(tool->GetColorMode(), 1);
  combo->SetCurSel(4);
  ui::NotifyParent(combo, ui::CBN_SELCHANGE);
  EXPECT_EQ(tool->GetColorMode(), 4);
  EXPECT_EQ(tool->GetCustomColor(), RGB(10, 120, 200));
  EXPECT_EQ(shown[0], RGB(255, 255, 255));
  answer = ui::IDCANCEL;
  ui::NotifyParent(combo, ui::CBN_SELCHANGE);
  EXPECT_EQ(tool->GetCustomColor(), RGB(10, 120, 200));
  ui::SetColorDialogHook(previous);

  // The outline box reaches the tool, and is stored when the group closes.
  auto* outline = page->GetDlgItem<ui::CheckBox>(CRedeyeDlg::kShowOutline);
  ASSERT_NE(outline, nullptr);
  EXPECT_EQ(page->IsDlgButtonChecked(CRedeyeDlg::kShowOutline), 0);  // as read
  outline->click();
  EXPECT_EQ(page->IsDlgButtonChecked(CRedeyeDlg::kShowOutline), 1);
  outline->click();
  EXPECT_EQ(page->IsDlgButtonChecked(CRedeyeDlg::kShowOutline), 0);
  Filter().GetButton(CFilterDlg::kCancelButton)->Click();
  ASSERT_EQ(manager->GetFilter(), nullptr);
  foundation::RegKey key;
  ASSERT_EQ(key.OpenRead(platform::HKEY_CURRENT_USER, CRedeyeDlg::kSettingsKey), 0u);
  EXPECT_EQ(key.GetDWORD(CRedeyeDlg::kShowOutlineValue, 7), 0u);
  page = Open<CRedeyeDlg>("REDEYE", 0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->IsDlgButtonChecked(CRedeyeDlg::kShowOutline), 0);
}

}  // namespace
}  // namespace editor::test
