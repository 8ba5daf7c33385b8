// The Exposure group's pages in the assembled editor, opened by factory key over ImageMagick
// pictures: automatic exposure, brightness, levels and curves, their settings documents,
// presets, pickers, automatic levels and the faults they guard against.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <cmath>
#include <fstream>

#include "../assembled_editor_fixture.h"
#include "dialog_script.h"
#include "editor/controls/histogram_graph.h"
#include "editor/controls/histogram_marker.h"
#include "editor/filters/filter_groups.h"
#include "editor/filters/support_controls.h"
#include "filter_test_support.h"
#include "foundation/controls/curve_control.h"
#include "imaging/colour/levels.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"

namespace editor::test {
namespace {

// The text stops inside the name element, so an expected document continues with the command's
// name and its closing tag. The tests compare whole strings, which fixes the order of parameters
// and the number of decimals as well as the values.
constexpr const char* kHead = "<?xml version=\"1.0\"?><command><name>";

// A recorder of the built-in presets.
class PresetList : public IDefaultConfigListSet {
 public:
  // The size counts the terminating zero, which is left out of the stored text: a size of 5 keeps
  // 4 characters. A size of 0 or less gives an empty text instead of wrapping round to a huge
  // length.
  void AddPreset(const char* name, int size, const void* data) override {
    names.emplace_back(name);
    texts.emplace_back(static_cast<const char*>(data), std::size_t(size > 0 ? size - 1 : 0));
  }
  // The two lists run in parallel: the name and the text of one preset share an index.
  std::vector<std::string> names, texts;
};

// The size handed over includes the terminating zero, the same convention PresetList undoes, so a
// recorded preset can be fed back through here to ReadSettings unchanged.
std::unique_ptr<SettingsBlob> Blob(const std::string& text) {
  auto blob = std::make_unique<SettingsBlob>();
  blob->SetData(int(text.size()) + 1, text.c_str());
  return blob;
}

// The bytes of a picture's rows (without padding).
std::string Pixels(const imaging::Dib& dib) {
  // A row of 64 pixels at 24 bits is 192 bytes. The division is in whole bytes, so the helper
  // suits depths of 8 bits and multiples of it. Padding bytes at a row's end carry no picture and
  // would make equal pictures compare unequal.
  const std::size_t row = std::size_t(dib.GetWidth()) * std::size_t(dib.GetBitCount() / 8);
  std::string bytes;
  // Rows are fetched by their place from the top, so the result does not depend on the order in
  // which the bitmap stores them.
  for (int y = 0; y < dib.GetHeight(); ++y)
    bytes.append(reinterpret_cast<const char*>(dib.RowFromTop(y)), row);
  return bytes;
}

// The largest difference of two pictures' bytes (of equal size); 256 when the sizes differ.
int MaxDifference(const imaging::Dib& a, const imaging::Dib& b) {
  const std::string x = Pixels(a), y = Pixels(b);
  // No two bytes differ by more than 255, so 256 fails whatever tolerance a test sets.
  if (x.size() != y.size()) return 256;
  int most = 0;
  // The bytes go through BYTE because plain char may be signed: 0xFF against 0x00 would otherwise
  // read as -1 against 0 and count as a difference of 1, not 255.
  for (std::size_t i = 0; i < x.size(); ++i)
    most = std::max(most, std::abs(int(BYTE(x[i])) - int(BYTE(y[i]))));
  return most;
}

// Shared ground of the tests. The usual order is to make a picture with Picture, WidePicture or
// Use, then Open a page, change its settings, and Run it on the picture. The picture comes first
// because Open works on the image the manager already holds.
class ExposurePagesTest : public AssembledEditorTest {
 protected:
  // The values are tab indices that Open passes to the tab bar, so they must follow the order of
  // the group's pages.
  enum Tab { kAuto = 0, kBrightness = 1, kLevels = 2, kCurves = 3 };

  ExposurePagesTest() {
    InstallFilterGroups(FilterGroupTable::Current());
    // The last used tab and the stored presets live in the registry and outlast a test. Both are
    // deleted before Attach, so a test does not start from what an earlier one left there.
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, CTabFilterSheet::kLastUsedTabKey);
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER,
                                   "Software\\Zav Systems\\ReziZiz\\Presets");
    Attach();
  }
  ~ExposurePagesTest() override {
    // Presets go again at the end, so that none written during a test stays in the user's
    // registry.
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER,
                                   "Software\\Zav Systems\\ReziZiz\\Presets");
  }

  // A picture `convert` makes, as the image under edit.
  imaging::Dib* Use(std::unique_ptr<imaging::Dib> dib) {
    // The function returns a pointer, and the ASSERT macros of GoogleTest compile only in
    // functions returning void, hence an EXPECT here.
    EXPECT_NE(dib, nullptr);
    // The list owns the picture, and the manager and tabs get plain pointers to it. Earlier
    // pictures stay in the list, so a test may make a second one and still hold the pointer to the
    // first.
    images.push_back(std::move(dib));
    imaging::Dib* image = images.back().get();
    manager->SetImage(image);
    tabs->SetSavedImage(image);
    tabs->SetCurrentImage(image);
    return image;
  }
  // A test that makes two pictures gives each its own file name.
  imaging::Dib* Picture(const std::string& arguments, const std::string& name = "p.png") {
    const QImage picture = MakePicture(arguments, name);
    EXPECT_FALSE(picture.isNull()) << arguments;
    return Use(Dib24(picture));
  }
  // A 16-bit TIFF made by `convert`, as a 64-bit image (read through a 16-bit PNG of it).
  imaging::Dib* WidePicture(const std::string& arguments) {
    // The TIFF carries 16 bits for each channel; the png48 prefix makes ImageMagick keep that
    // depth in the PNG, where it might otherwise choose a smaller format that holds the same
    // colours.
    const std::string dir = picora::test::MakeTempDir("wide").string();
    if (!Shell("convert " + arguments + " -depth 16 '" + dir + "/wide.tif'") ||
        !Shell("convert '" + dir + "/wide.tif' -depth 16 'png48:" + dir + "/wide.png'"))
      return nullptr;
    const QImage picture(QString::fromStdString(dir + "/wide.png"));
    // A picture that Qt loaded with fewer than 64 bits per pixel would quietly turn a 16-bit test
    // into an 8-bit one. It gives null instead, which the callers assert on.
    if (picture.isNull() || picture.depth() != 64) return nullptr;
    return Use(Dib64(picture));
  }

  // Opens the Exposure group on `tab`; the page shown.
  template <class Page>
  Page* Open(int tab) {
    // The group is opened once; a further call while a filter is open just changes the tab. A
    // result other than 1 from OpenFilter counts as failure.
    if (!manager->GetFilter() && manager->OpenFilter("EXPOSURE", -1) != 1) return nullptr;
    group = dynamic_cast<CExposureDlg*>(manager->GetFilter());
    if (!group) return nullptr;
    group->GetTabCtrl()->tabBar()->setCurrentIndex(tab);
    // The cast yields null when the tab shows a page of another class, so the callers' null check
    // also proves that the right page came up.
    return dynamic_cast<Page*>(group->GetCurrentPage());
  }

  // The page's result on `source` (preview flag 0), owned by the test.
  static std::unique_ptr<imaging::Dib> Run(CTabFilterPage* page, const imaging::Dib* source) {
    imaging::Dib* out = nullptr;
    // The rectangle spans the whole picture, its right and bottom edges lying one past the last
    // pixel: 64 by 48 gives 0, 0, 64, 48.
    RECT all{0, 0, source->GetWidth(), source->GetHeight()};
    int preview = 0;
    // The page is told its source before Process runs on that same picture. The picture itself is
    // const here, and the tests go on using it as the reference for the result.
    page->SetSourceImage(source);
    if (!page->Process(source, &out, &all, 1, 1, nullptr, 0, &preview)) return nullptr;
    // Process hands back a new bitmap through the out pointer, and the unique_ptr takes it over so
    // that the caller need not free it.
    return std::unique_ptr<imaging::Dib>(out);
  }

  static std::string Serialized(CTabFilterPage* page) {
    std::string text;
    page->Serialize(&text);
    return text;
  }

  // Only the text changes and the focus stays. Tests can thus look at what the page stored while
  // typing, before Leave makes it tidy the edit.
  static void Type(CTabFilterPage* page, UINT id, const std::string& text) {
    page->SetDlgItemText(id, text);
  }
  // Focus leaves the edit `id`.
  static void Leave(CTabFilterPage* page, UINT id) {
    // The notification is sent straight to the page, so the test does not need a window that
    // really holds the keyboard focus.
    ui::NotifyParent(page->GetDlgItem(id), ui::EN_KILLFOCUS);
  }

  // Set by Open and null until then. It points to the manager's open filter and is not owned here.
  CExposureDlg* group = nullptr;
};

// ---- the group ----------------------------------------------------------------------------------

TEST_F(ExposurePagesTest, TheGroupShowsItsFourPagesForColourAndTwoForGrey) {
  Picture("-size 64x48 gradient:red-blue");
  ASSERT_NE(Open<CTabFilterPage>(kAuto), nullptr);
  ASSERT_EQ(group->GetPageCount(), 4);
  // The order checked here is the one the Tab values rely on.
  EXPECT_NE(dynamic_cast<CExposureAutoDlg*>(group->GetPage(0)), nullptr);
  EXPECT_NE(dynamic_cast<CExposureBrightnessDlg*>(group->GetPage(1)), nullptr);
  EXPECT_NE(dynamic_cast<CExposureLevelsDlg*>(group->GetPage(2)), nullptr);
  EXPECT_NE(dynamic_cast<CCurvesDlg*>(group->GetPage(3)), nullptr);
  // An 8-bit grey image: levels and curves take colour images only.
  CExposureDlg grey(72);
  EXPECT_EQ(grey.GetPageCount(), 2);
  CExposureDlg wide(48);
  EXPECT_EQ(wide.GetPageCount(), 4);
}

// ---- automatic exposure -------------------------------------------------------------------------

TEST_F(ExposurePagesTest, AutomaticExposureDocumentsPresetAndStrength) {
  Picture("-size 160x120 gradient:red-blue");
  auto* page = Open<CExposureAutoDlg>(kAuto);
  ASSERT_NE(page, nullptr);
  page->SetStrength(-20);
  // Setting the check mark and sending the command are two steps, which together stand for the
  // user's click.
  page->CheckDlgButton(CExposureAutoDlg::kMatch, 1);
  page->SendCommand(CExposureAutoDlg::kMatch);
  const std::string text = Serialized(page);
  EXPECT_EQ(text, std::string(kHead) +
                      "ExposureAuto</name><parameters><int id=\"Strength\">-20</int>"
                      "<int id=\"Levels\">0</int><int id=\"Warning\">0</int></parameters>"
                      "</command>");
  // Both settings are moved away from the document first. Without this, the comparison after
  // ReadSettings would hold even if reading changed nothing.
  page->SetStrength(0);
  page->SetMatchColour(1);
  auto blob = Blob(text);
  ASSERT_EQ(page->ReadSettings(blob.get()), 1);
  EXPECT_EQ(Serialized(page), text);
  EXPECT_EQ(page->IsDlgButtonChecked(CExposureAutoDlg::kMatch), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(CExposureAutoDlg::kMatchColour), 0);

  PresetList presets;
  page->GetDefaultPresets(&presets);
  ASSERT_EQ(presets.names, std::vector<std::string>{"增加對比"});
  EXPECT_NE(presets.texts[0].find("<int id=\"Strength\">40</int><int id=\"Levels\">0</int>"),
            std::string::npos);

  // The strength sets the percentage clipped at each end. Below 0 it falls from 0.5 to nothing at
  // -50, with -25 halfway at 0.25; above 0 it climbs much faster, to 10 at 50.
  struct Case {
    int strength;
    double percent;
  } cases[] = {{-50, 0.0}, {-25, 0.25}, {0, 0.5}, {50, 10.0}};
  for (const Case& c : cases)
    EXPECT_NEAR(CExposureAutoDlg::ClipPercent(c.strength), c.percent, 1e-9) << c.strength;
}

TEST_F(ExposurePagesTest, AutomaticExposureMatchesTheLibraryAndAPresetRepeats) {
  imaging::Dib* image = Picture("-size 160x120 gradient:gray20-gray70");
  auto* page = Open<CExposureAutoDlg>(kAuto);
  ASSERT_NE(page, nullptr);
  PresetList presets;
  page->GetDefaultPresets(&presets);
  auto blob = Blob(presets.texts[0]);
  ASSERT_EQ(page->ReadSettings(blob.get()), 1);
  const auto first = Run(page, image);
  // The preset is read a second time before the second run, so anything a run leaves behind in the
  // page, or a preset that adds to the current settings instead of replacing them, would show as
  // different pixels.
  ASSERT_EQ(page->ReadSettings(blob.get()), 1);
  const auto second = Run(page, image);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Pixels(*first), Pixels(*second));
  // Strength 40, luminance only: the library's contrast stretch at the same clipping.
  imaging::DibHistogram histogram;
  ASSERT_EQ(histogram.Compute(image), 1);
  // One percentage serves both the dark and the light end.
  const double x = CExposureAutoDlg::ClipPercent(40);
  const std::unique_ptr<imaging::Dib> expected(
      imaging::AutoContrastFromHistogramDib(image, x, x, &histogram));
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(Pixels(*first), Pixels(*expected));
  // Asked after Run, since whether this page counts as modified depends on the picture: the flat
  // one in the next test gives 0.
  EXPECT_EQ(page->IsModified(), 1);
}

TEST_F(ExposurePagesTest, AutomaticExposureLeavesAFlatPictureAndAFlatChannelAlone) {
  imaging::Dib* flat = Picture("-size 64x48 xc:gray50", "flat.png");
  auto* page = Open<CExposureAutoDlg>(kAuto);
  ASSERT_NE(page, nullptr);
  // Both variants are tried, 1 for the separate colour channels and 0 for luminance. A single grey
  // level leaves no range to stretch, and the page must return a copy of the picture, not fail.
  for (int colour : {1, 0}) {
    page->SetMatchColour(colour);
    const auto out = Run(page, flat);
    ASSERT_NE(out, nullptr) << colour;
    EXPECT_EQ(Pixels(*out), Pixels(*flat));
    EXPECT_EQ(page->IsModified(), 0);
  }
  // A red-blue gradient has no green: the colour variant stretches red and blue and keeps
  // green at 0 rather than failing.
  imaging::Dib* gradient = Picture("-size 64x48 gradient:'rgb(200,0,40)-rgb(40,0,200)'", "rb.png");
  page->SetMatchColour(1);
  const auto out = Run(page, gradient);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(page->IsModified(), 1);
  // Pixels are stored as blue, green, red, so index 1 is green and index 2 is red. Red runs from
  // 200 in the top row to 40 in row 47, the last, and stretching pushes these ends apart.
  EXPECT_EQ(out->RowFromTop(0)[1], 0);          // green
  EXPECT_GT(out->RowFromTop(0)[2], BYTE(200));  // red of the top row, stretched up
  EXPECT_LT(out->RowFromTop(47)[2], BYTE(40));  // and of the bottom row, down
}

// ---- brightness ---------------------------------------------------------------------------------

TEST_F(ExposurePagesTest, BrightnessContrastAndGammaAreTheLibrarysLevels) {
  imaging::Dib* image = Picture("-size 96x64 gradient:", "grey.png");
  auto* page = Open<CExposureBrightnessDlg>(kBrightness);
  ASSERT_NE(page, nullptr);
  // A gamma setting of 50 with the other two at 0 is the neutral case. The rest move one setting
  // or several, and include both ends of the gamma range.
  struct Case {
    int brightness, contrast, gamma;
  } cases[] = {{0, 0, 50}, {40, 0, 50}, {-30, 60, 50}, {0, -40, 71}, {10, 10, 0}, {0, 0, 100}};
  for (const Case& c : cases) {
    page->SetValues(c.brightness, c.contrast, c.gamma);
    imaging::LevelsParams params;
    params.brightness = c.brightness;
    params.contrast = c.contrast;
    // The gamma setting runs on a logarithmic scale: 0 gives 10 to the power -1, or 0.1, 50 gives
    // 1 and 100 gives 10. The 71 checked at the end gives 10 to the power 0.42, about 2.63.
    params.gamma = std::pow(10.0, 0.02 * c.gamma - 1.0);
    // The reference is made from the untouched picture in each round, so a page that applied its
    // settings on top of the previous result would fail from the second case that alters pixels.
    const std::unique_ptr<imaging::Dib> expected(imaging::LevelsDib(image, params));
    const auto out = Run(page, image);
    ASSERT_NE(out, nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(Pixels(*out), Pixels(*expected)) << c.brightness << " " << c.contrast;
  }
  EXPECT_NEAR(CExposureBrightnessDlg::GammaOf(71), 2.63, 0.01);
}

// ---- levels -------------------------------------------------------------------------------------

TEST_F(ExposurePagesTest, LevelsDocumentRoundTripAndPresets) {
  Picture("-size 64x48 gradient:");
  auto* page = Open<CExposureLevelsDlg>(kLevels);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetChannel(), CExposureLevelsDlg::kLuminance);
  EXPECT_EQ(page->IsModified(), 0);
  // Typing alone is enough to store a value; no focus change is sent in this test.
  Type(page, CExposureLevelsDlg::kBlackEdit, "12");
  Type(page, CExposureLevelsDlg::kGammaEdit, "1.5");
  Type(page, CExposureLevelsDlg::kWhiteEdit, "240");
  EXPECT_EQ(page->IsModified(), 1);
  const std::string text = Serialized(page);
  EXPECT_EQ(text, std::string(kHead) +
                      "ExposureLevels</name><parameters><int id=\"Luminance\">1</int>"
                      "<int id=\"LuminanceBlack\">12</int>"
                      "<float id=\"LuminanceGamma\">1.500000</float>"
                      "<int id=\"LuminanceWhite\">240</int><int id=\"RedBlack\">0</int>"
                      "<float id=\"RedGamma\">1.000000</float><int id=\"RedWhite\">255</int>"
                      "<int id=\"GreenBlack\">0</int><float id=\"GreenGamma\">1.000000</float>"
                      "<int id=\"GreenWhite\">255</int><int id=\"BlueBlack\">0</int>"
                      "<float id=\"BlueGamma\">1.000000</float><int id=\"BlueWhite\">255</int>"
                      "<int id=\"Warning\">0</int></parameters></command>");
  // Reset puts the page back to neutral, so the equality after reading can come only from the
  // document.
  page->SendCommand(CExposureLevelsDlg::kResetButton);
  EXPECT_EQ(page->IsModified(), 0);
  auto blob = Blob(text);
  ASSERT_EQ(page->ReadSettings(blob.get()), 1);
  EXPECT_EQ(Serialized(page), text);
  // The edit shows two decimals, while the document writes six.
  EXPECT_EQ(page->GetDlgItemText(CExposureLevelsDlg::kGammaEdit), "1.50");

  PresetList presets;
  page->GetDefaultPresets(&presets);
  ASSERT_EQ(presets.names, (std::vector<std::string>{"加亮陰影", "調暗", "僅調和"}));
  EXPECT_NE(presets.texts[2].find("<int id=\"LuminanceBlack\">94</int>"
                                  "<float id=\"LuminanceGamma\">1.000000</float>"
                                  "<int id=\"LuminanceWhite\">156</int>"),
            std::string::npos);
}

TEST_F(ExposurePagesTest, LevelsTypedValuesKeepBlackBelowWhite) {
  Picture("-size 64x48 gradient:");
  auto* page = Open<CExposureLevelsDlg>(kLevels);
  ASSERT_NE(page, nullptr);
  constexpr int L = CExposureLevelsDlg::kLuminance;
  // White comes down to 200 first, so that the cases have a limit to run into that is not the end
  // of the scale.
  Type(page, CExposureLevelsDlg::kWhiteEdit, "200");
  ASSERT_EQ(page->GetWhite(L), 200);
  // The rows build on each other. Black must stay at least 2 below white: with white at 200, a
  // typed 199 is not stored, and leaving the edit corrects it to 198. With black at 198, a white
  // of 199 becomes 200 in the same way. The typed 300 is stored as 255 on leaving, which is why
  // the last row expects white at 255.
  struct Case {
    UINT edit;
    const char* typed;
    int black, white;      // stored while typed
    const char* leftWith;  // the edit once the focus leaves
  } cases[] = {
      {CExposureLevelsDlg::kBlackEdit, "199", 0, 200, "198"},  // white - 1: ignored
      {CExposureLevelsDlg::kBlackEdit, "198", 198, 200, "198"},
      {CExposureLevelsDlg::kWhiteEdit, "199", 198, 200, "200"},  // black + 1: ignored
      {CExposureLevelsDlg::kWhiteEdit, "300", 198, 200, "255"},
      {CExposureLevelsDlg::kBlackEdit, "-4", 198, 255, "0"},
  };
  for (const Case& c : cases) {
    Type(page, c.edit, c.typed);
    EXPECT_EQ(page->GetBlack(L), c.black) << c.typed;
    EXPECT_EQ(page->GetWhite(L), c.white) << c.typed;
    Leave(page, c.edit);
    EXPECT_EQ(page->GetDlgItemText(c.edit), c.leftWith) << c.typed;
  }
  // Gamma outside 0.1..10 is refused while typed and held to the nearer bound on leaving.
  Type(page, CExposureLevelsDlg::kGammaEdit, "12");
  EXPECT_EQ(page->GetGamma(L), 1.0);
  Leave(page, CExposureLevelsDlg::kGammaEdit);
  EXPECT_EQ(page->GetDlgItemText(CExposureLevelsDlg::kGammaEdit), "10.00");
  EXPECT_EQ(page->GetGamma(L), 10.0);

  // A stored preset with the levels crossed is held apart: the library is never handed
  // black at or above white.
  auto crossed = Blob(std::string(kHead) +
                      "ExposureLevels</name><parameters><int id=\"Luminance\">1</int>"
                      "<int id=\"LuminanceBlack\">220</int>"
                      "<float id=\"LuminanceGamma\">nan</float>"
                      "<int id=\"LuminanceWhite\">20</int></parameters></command>");
  // Crossed levels do not make the page refuse the document; it accepts them and corrects the
  // values. The curves page, by contrast, refuses a document with bad nodes.
  ASSERT_EQ(page->ReadSettings(crossed.get()), 1);
  // The gap of 2 leaves one whole level between black and white for the mid-tone.
  EXPECT_LE(page->GetBlack(L) + 2, page->GetWhite(L));
  // Comparisons with a NaN are false, so this check and the next also prove that the stored gamma
  // has become a real number.
  EXPECT_GE(page->GetGamma(L), 0.1);
  EXPECT_LE(page->GetGamma(L), 10.0);
  EXPECT_NE(Run(page, images.back().get()), nullptr);
}

TEST_F(ExposurePagesTest, LevelsOfAColourChannelIgnoreTheLuminanceAndMatchImageMagick) {
  // The picture goes through a file of its own because ImageMagick must later apply its levels to
  // exactly the same input.
  const std::string dir = picora::test::MakeTempDir("levels").string();
  ASSERT_TRUE(Shell("convert -size 128x96 gradient:'rgb(250,30,10)-rgb(5,220,240)' -depth 8 '" +
                    dir + "/in.png'"));
  imaging::Dib* image = Use(Dib24(QImage(QString::fromStdString(dir + "/in.png"))));
  auto* page = Open<CExposureLevelsDlg>(kLevels);
  ASSERT_NE(page, nullptr);
  // Luminance levels set first: they play no part once a colour channel is chosen.
  Type(page, CExposureLevelsDlg::kBlackEdit, "100");
  auto* combo = page->GetDlgItem<ui::ComboBox>(CExposureLevelsDlg::kChannelCombo);
  ASSERT_NE(combo, nullptr);
  for (const char* name : {"紅色", "綠色", "藍色"}) {
    // Items are found by their visible text, so the test does not depend on their position in the
    // list.
    combo->SetCurSel(combo->FindStringExact(-1, name));
    // Selecting an item from code does not notify the parent, as in Windows, so the change is
    // reported by hand. Without it the page would keep storing into the former channel.
    ui::NotifyParent(combo, ui::CBN_SELCHANGE);
    // The same three edits serve the channel chosen at the moment, so each round fills another
    // channel. The numbers are the percentages given to ImageMagick below: 51 is 20 % of 255 and
    // 204 is 80 %.
    Type(page, CExposureLevelsDlg::kBlackEdit, "51");
    Type(page, CExposureLevelsDlg::kWhiteEdit, "204");
    Type(page, CExposureLevelsDlg::kGammaEdit, "1.60");
  }
  EXPECT_EQ(page->GetChannel(), CExposureLevelsDlg::kBlue);
  EXPECT_NE(Serialized(page).find("<int id=\"Luminance\">0</int>"), std::string::npos);
  const auto out = Run(page, image);
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(
      Shell("convert '" + dir + "/in.png' -level 20%,80%,1.6 -depth 8 '" + dir + "/out.png'"));
  const auto magick = Dib24(QImage(QString::fromStdString(dir + "/out.png")));
  // One step of difference is allowed for the two programs' rounding.
  EXPECT_LE(MaxDifference(*out, *magick), 1);

  // Read back, the combo shows red and the per-channel levels still run.
  auto blob = Blob(Serialized(page));
  ASSERT_EQ(page->ReadSettings(blob.get()), 1);
  EXPECT_EQ(combo->GetLBText(combo->GetCurSel()), "紅色");
  // The document stores whether luminance is in use, but not which colour was chosen. Blue was
  // current when it was written, and reading it back starts at red.
  EXPECT_EQ(page->GetChannel(), CExposureLevelsDlg::kRed);
  const auto again = Run(page, image);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Pixels(*again), Pixels(*out));
}

TEST_F(ExposurePagesTest, LevelsOnA16BitPictureScaleTheLevels) {
  imaging::Dib* wide = WidePicture("-size 64x48 gradient:red-blue");
  ASSERT_NE(wide, nullptr) << "ImageMagick could not make the 16-bit picture";
  auto* page = Open<CExposureLevelsDlg>(kLevels);
  ASSERT_NE(page, nullptr);
  Type(page, CExposureLevelsDlg::kBlackEdit, "10");
  Type(page, CExposureLevelsDlg::kWhiteEdit, "200");
  const auto out = Run(page, wide);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetBitCount(), 64);
  imaging::LevelsParams params;
  // The edits hold 8-bit levels, and a 16-bit picture needs them times 257, the factor that takes
  // 255 to 65535. So 10 becomes 2570 and 200 becomes 51400.
  params.blackPoint = 2570;
  params.whitePoint = 51400;
  const std::unique_ptr<imaging::Dib> expected(imaging::LevelsDib(wide, params));
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(Pixels(*out), Pixels(*expected));
}

TEST_F(ExposurePagesTest, LevelsMarkersAndTheGammaFormula) {
  Picture("-size 64x48 gradient:");
  auto* page = Open<CExposureLevelsDlg>(kLevels);
  ASSERT_NE(page, nullptr);
  CHistogramMarker* marker = page->Marker();
  ASSERT_NE(marker, nullptr);
  constexpr int L = CExposureLevelsDlg::kLuminance;
  // The gamma of a mid position, and the mid position of a gamma, are one formula.
  struct Case {
    // All four cases fit one rule. With t = (mid - black - 1) / (white - black - 2), gamma is 10
    // to the power 2t - 1. For 0, 127, 254 this gives t = 126 / 252, a half, and gamma 1; mid one
    // above black gives 0.1 and one below white gives 10. Levels two apart would make the divisor
    // 0, which is why they are checked separately below.
    int black, mid, white;
    double gamma;
  } cases[] = {{0, 127, 254, 1.0}, {0, 1, 255, 0.1}, {0, 254, 255, 10.0}, {20, 60, 100, 1.0}};
  for (const Case& c : cases) {
    EXPECT_NEAR(CExposureLevelsDlg::GammaFromMid(c.black, c.mid, c.white), c.gamma, 1e-9);
    marker->SetRange(c.black, c.white, c.gamma);
    // The marker stands on a whole level, so going from gamma back to a position may miss by one.
    EXPECT_NEAR(marker->MidPoint(), c.mid, 1) << c.gamma;
  }
  // Levels two apart leave no room for a mid-tone: whatever the mid value, the gamma is 1.
  for (const Case& c : {Case{10, 11, 12, 1.0}, Case{10, 10, 12, 1.0}, Case{253, 255, 255, 1.0}})
    EXPECT_DOUBLE_EQ(CExposureLevelsDlg::GammaFromMid(c.black, c.mid, c.white), c.gamma)
        << c.black << " " << c.mid << " " << c.white;
  // Dragged markers reach the page as the strip reports them.
  page->SendMessage(WM_MARKER_CHANGED, 0, MAKELONG(CHistogramMarker::kBlack, 30));
  // The low word names the marker and the high word carries its level.
  page->SendMessage(WM_MARKER_CHANGED, 0, MAKELONG(CHistogramMarker::kWhite, 220));
  EXPECT_EQ(page->GetBlack(L), 30);
  EXPECT_EQ(page->GetWhite(L), 220);
  EXPECT_EQ(page->GetDlgItemText(CExposureLevelsDlg::kBlackEdit), "30");
  // The strip gets the page's levels first, since the place of the mid marker has a meaning only
  // between black and white.
  marker->SetRange(30, 220, 1.0);
  // This puts the mid marker three quarters of the way along: 31 + 564 / 4 = 172. Then t is 141 /
  // 188 = 0.75 and gamma is the square root of 10, about 3.162.
  marker->SetMarker(CHistogramMarker::kMid, 30 + 1 + 3 * (220 - 30 - 2) / 4);
  page->SendMessage(WM_MARKER_CHANGED, 0, MAKELONG(CHistogramMarker::kMid, marker->MidPoint()));
  EXPECT_EQ(page->GetDlgItemText(CExposureLevelsDlg::kGammaEdit), "3.16");
  // The page keeps the gamma rounded to the two decimals it shows, so an exact comparison holds.
  EXPECT_EQ(page->GetGamma(L), 3.16);
  // The clip edits show the share of a 0..255 gradient below and above the levels.
  double below = 0;
  ASSERT_TRUE(ParseDecimal(page->GetDlgItemText(CExposureLevelsDlg::kBlackClipEdit), &below));
  // The gradient has 48 rows about 5.4 levels apart, so about six of them, 12.5 % of the picture,
  // lie below 30. An even spread over 256 levels would give 11.7 %, and the margin covers the
  // coarse steps.
  EXPECT_NEAR(below, 100.0 * 30 / 256, 1.5);
}

TEST_F(ExposurePagesTest, LevelsPickersArmThenPickBlackMidAndWhite) {
  Picture("-size 64x48 gradient:");
  auto* page = Open<CExposureLevelsDlg>(kLevels);
  ASSERT_NE(page, nullptr);
  // The picker hears of clicks in the picture through the manager's tool; calling Notify stands
  // for such a click.
  CEditViewTool* tool = manager->GetTool();
  ASSERT_NE(tool, nullptr);
  constexpr int L = CExposureLevelsDlg::kLuminance;
  auto* black = page->GetDlgItem<ui::Button>(CExposureLevelsDlg::kBlackPicker);
  ASSERT_NE(black, nullptr);
  // A picker goes through three states. The first click arms it, the second makes it active so
  // that it takes colours, and a third puts it down.
  black->Click();
  EXPECT_EQ(page->GetArmedPicker(), CExposureLevelsDlg::kBlackPoint);
  EXPECT_EQ(page->GetActivePicker(), 0);
  BYTE dark[3] = {40, 30, 20};  // blue, green, red
  tool->Notify(0, dark);
  EXPECT_EQ(page->GetBlack(L), 0);  // only armed: nothing taken
  black->Click();
  EXPECT_EQ(page->GetActivePicker(), CExposureLevelsDlg::kBlackPoint);
  tool->Notify(1, dark);  // another code: ignored
  EXPECT_EQ(page->GetBlack(L), 0);
  tool->Notify(0, dark);
  // One pick sets the luminance level and the three colour levels together. Luminance is the
  // weighted sum 6 + 17.7 + 4.4 = 28.1, cut to 28.
  EXPECT_EQ(page->GetBlack(L), int(0.3 * 20 + 0.59 * 30 + 0.11 * 40));
  EXPECT_EQ(page->GetBlack(CExposureLevelsDlg::kRed), 20);
  EXPECT_EQ(page->GetBlack(CExposureLevelsDlg::kGreen), 30);
  EXPECT_EQ(page->GetBlack(CExposureLevelsDlg::kBlue), 40);

  auto* white = page->GetDlgItem<ui::Button>(CExposureLevelsDlg::kWhitePicker);
  // Two clicks again, one to arm and one to activate; the black picker was still active until now.
  white->Click();
  white->Click();
  BYTE light[3] = {230, 220, 210};
  tool->Notify(0, light);
  EXPECT_EQ(page->GetWhite(CExposureLevelsDlg::kRed), 210);
  EXPECT_EQ(page->GetWhite(CExposureLevelsDlg::kBlue), 230);

  auto* mid = page->GetDlgItem<ui::Button>(CExposureLevelsDlg::kMidPicker);
  mid->Click();
  mid->Click();
  BYTE grey[3] = {135, 125, 115};
  tool->Notify(0, grey);
  // The mid picker changes gamma only relative to the levels in force, so this result rests on the
  // black and white picks made before it. Each colour channel uses its own pair: 20 and 210 for
  // red, 40 and 230 for blue.
  EXPECT_NEAR(page->GetGamma(CExposureLevelsDlg::kRed),
              CExposureLevelsDlg::GammaFromMid(20, 115, 210), 1e-9);
  EXPECT_NEAR(page->GetGamma(CExposureLevelsDlg::kBlue),
              CExposureLevelsDlg::GammaFromMid(40, 135, 230), 1e-9);
  // A third click puts the picker down.
  mid->Click();
  EXPECT_EQ(page->GetActivePicker(), 0);
  // A white picked below the black point keeps the levels apart.
  white->Click();
  white->Click();
  // Level 5 lies below the black of all four channels, which the first pick set to 28, 20, 30 and
  // 40, so white cannot simply be stored as picked.
  BYTE deep[3] = {5, 5, 5};
  tool->Notify(0, deep);
  for (int c = 0; c < 4; ++c) EXPECT_LE(page->GetBlack(c) + 2, page->GetWhite(c)) << c;
}

TEST_F(ExposurePagesTest, LevelsAutomaticLevelsAreTheLibrarysLevelPoints) {
  imaging::Dib* image = Picture("-size 160x120 gradient:'rgb(230,40,20)-rgb(30,200,180)'");
  auto* page = Open<CExposureLevelsDlg>(kLevels);
  ASSERT_NE(page, nullptr);
  imaging::DibHistogram histogram;
  ASSERT_EQ(histogram.Compute(image), 1);
  // The arrays run red, green, blue, unlike the blue, green, red order of the bytes in a pixel.
  int black[3], white[3];
  ASSERT_EQ(imaging::FindChannelLevelPoints(image->header, &histogram, 0.5, 0.5, nullptr, 0, black,
                                            white),
            1);
  // This command works on the colour channels, so the page leaves luminance and shows red. The
  // contrast command below takes it back to luminance.
  page->RunAutoCommand(CExposureLevelsDlg::kAutoColourBrightness);
  EXPECT_EQ(page->GetChannel(), CExposureLevelsDlg::kRed);
  EXPECT_EQ(page->GetBlack(CExposureLevelsDlg::kRed), black[0]);
  EXPECT_EQ(page->GetWhite(CExposureLevelsDlg::kRed), white[0]);
  EXPECT_EQ(page->GetBlack(CExposureLevelsDlg::kGreen), black[1]);
  EXPECT_EQ(page->GetWhite(CExposureLevelsDlg::kBlue), white[2]);

  int b = 0, w = 0;
  // Here one pair of levels is found for the picture as a whole, with the same 0.5 % clipped at
  // each end.
  ASSERT_EQ(imaging::FindLevelPoints(image->header, &histogram, 0.5, 0.5, nullptr, 0, &b, &w), 1);
  page->RunAutoCommand(CExposureLevelsDlg::kAutoContrast);
  EXPECT_EQ(page->GetChannel(), CExposureLevelsDlg::kLuminance);
  EXPECT_EQ(page->GetBlack(CExposureLevelsDlg::kLuminance), b);
  EXPECT_EQ(page->GetWhite(CExposureLevelsDlg::kLuminance), w);

  // The tolerance dialog: 2.00 goes into both clip edits and moves both levels to where
  // 2 % of the pixels lie beyond them.
  picora::test::DialogScript script;
  // The answer is queued before the command runs, because the command opens the dialog itself and
  // its levels are checked as soon as it returns.
  script.Then([](QWidget* dialog) {
    auto* d = dynamic_cast<CExposureLevelsToleranceDlg*>(dialog);
    ASSERT_NE(d, nullptr);
    d->SetDlgItemText(CExposureLevelsToleranceDlg::kEdit, "2.00");
    auto* ok = qobject_cast<QAbstractButton*>(d->GetDlgItem(ui::IDOK));
    ASSERT_NE(ok, nullptr);
    ok->click();
  });
  page->RunAutoCommand(CExposureLevelsDlg::kAutoTolerance);
  EXPECT_EQ(page->GetTolerance(), 2.0);
  const imaging::HistogramData* counts = page->Graph()->GetHistogram();
  // The typed 2.00 is a percentage, passed here as the share 0.02. The last argument picks the end
  // to count from: true gives the black level and false the white one.
  EXPECT_EQ(page->GetBlack(CExposureLevelsDlg::kLuminance), counts->GetClipBin(3, 0.02, true));
  EXPECT_EQ(page->GetWhite(CExposureLevelsDlg::kLuminance), counts->GetClipBin(3, 0.02, false));
}

// ---- curves -------------------------------------------------------------------------------------

TEST_F(ExposurePagesTest, CurvesStartStraightAndKeepPixels) {
  imaging::Dib* image = Picture("-size 96x64 gradient:red-blue");
  auto* page = Open<CCurvesDlg>(kCurves);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetTableSize(), 256);
  EXPECT_EQ(page->IsModified(), 0);
  for (int c = 0; c < 4; ++c) {
    // A straight curve is just its two end nodes. Node y counts down from the top of the graph, so
    // the first node, at the full height, stands for black input giving black output.
    ASSERT_EQ(page->GetNodeCount(c), 2);
    EXPECT_EQ(page->GetNode(c, 0).x, 0);
    EXPECT_EQ(page->GetNode(c, 0).y, CCurvesDlg::kCurveHeight);
    EXPECT_EQ(page->GetNode(c, 1).x, CCurvesDlg::kCurveWidth);
  }
  const auto out = Run(page, image);
  ASSERT_NE(out, nullptr);
  // At 8 bits the straight curve must be exact, not merely close.
  EXPECT_EQ(Pixels(*out), Pixels(*image));

  // A raised red curve changes red only; reset makes every channel straight again.
  ASSERT_TRUE(page->SetCurve(CCurvesDlg::kRed, {{0, 197}, {95, 60}, {191, 0}}));
  EXPECT_EQ(page->IsModified(), 1);
  const auto raised = Run(page, image);
  ASSERT_NE(raised, nullptr);
  // The pixel is the centre of the 96 by 64 picture, where red is near half, close to the middle
  // node at x = 95 of 191. The straight line has y near 99 there and the node has 60, which is
  // higher up and so brighter. Offset 2 is red and offset 0 is blue.
  EXPECT_GT(raised->RowFromTop(32)[48 * 3 + 2], image->RowFromTop(32)[48 * 3 + 2]);
  EXPECT_EQ(raised->RowFromTop(32)[48 * 3], image->RowFromTop(32)[48 * 3]);
  page->SendCommand(CCurvesDlg::kResetButton);
  EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(ExposurePagesTest, CurvesPaintsItsOutputCaptionOnItsSide) {
  Picture("-size 64x48 gradient:red-blue");
  auto* page = Open<CCurvesDlg>(kCurves);
  ASSERT_NE(page, nullptr);
  for (const QLabel* label : page->findChildren<QLabel*>())
    EXPECT_NE(label->text(), QString::fromUtf8("輸出")) << "the caption is painted, not a label";
  // At the size its layout asks for, so that nothing overlaps the caption's room.
  page->resize(std::max(page->width(), page->sizeHint().width()),
               std::max(page->height(), page->sizeHint().height()));
  // Pending events are handled so that the layout takes up the new size before the page is painted
  // into the image.
  QApplication::processEvents();
  const QImage shot = page->grab().toImage();
  ASSERT_FALSE(shot.isNull());
  // Beside the vertical gradient the text's pixels lie left of x = 19 and run down from half
  // the height, standing on its side.
  QWidget* gradient = page->GetDlgItem(CCurvesDlg::kVerticalGradient);
  QWidget* under = page->GetDlgItem(CCurvesDlg::kHorizontalGradient);
  ASSERT_TRUE(gradient && under);
  // The controls' corners are converted to the page's coordinates, since the image shows the whole
  // page.
  const QPoint from = gradient->mapTo(page, QPoint(0, 0));
  // The search area lies left of the vertical gradient and ends above the horizontal one. It may
  // reach x = 24, beyond the 19 allowed below, so that a caption painted too far right is noticed
  // and not cut off.
  const QRect beside(QPoint(0, from.y()),
                     QPoint(std::min(from.x() - 1, 24), under->mapTo(page, QPoint(0, 0)).y() - 1));
  // The corner at the level of the gradient's top is taken as background; the caption is expected
  // only from half the height downwards.
  const QColor base = shot.pixelColor(beside.topLeft());
  // The box starts inside out, so the first pixel found sets all four edges. If none is found,
  // right stays at -1, which the check after the loop relies on.
  int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
  for (int y = beside.top(); y <= beside.bottom() && y < shot.height(); ++y)
    for (int x = beside.left(); x <= beside.right(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Pixels less than 60 lightness steps from the background are passed over, so faint
      // smoothing at the edges of the strokes does not widen the box.
      if (std::abs(c.lightness() - base.lightness()) < 60) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  ASSERT_GE(right, 0) << "nothing painted beside the gradient";
  const int half = shot.height() / 2;
  EXPECT_GE(top, half - 1);
  EXPECT_LE(right, 19);
  // On its side the text is as tall as it would be long, and taller than it is wide.
  const int length = page->fontMetrics().horizontalAdvance(QString::fromUtf8("輸出"));
  EXPECT_GT(bottom - top + 1, right - left + 1) << "the caption stands on its side";
  // The strokes do not fill the whole advance width of the characters, so three quarters of it is
  // enough.
  EXPECT_GE(bottom - top + 1, length * 3 / 4);
}

TEST_F(ExposurePagesTest, CurvesDocumentRoundTripPresetAndChannels) {
  imaging::Dib* image = Picture("-size 64x48 gradient:red-blue");
  auto* page = Open<CCurvesDlg>(kCurves);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->SetCurve(CCurvesDlg::kBlue, {{0, 197}, {100, 50}, {191, 0}}));
  const std::string text = Serialized(page);
  EXPECT_EQ(text, std::string(kHead) +
                      "Curves</name><parameters><int id=\"NumBlueNodes\">3</int>"
                      "<int id=\"NumRedNodes\">2</int><int id=\"NumGreenNodes\">2</int>"
                      "<int id=\"NumRGBNodes\">2</int><int id=\"CurrentChannel\">3</int>"
                      "<int id=\"CurrentSelection\">0</int><int id=\"ShowHistogram\">1</int>"
                      "<int id=\"BlueNodesX0\">0</int><int id=\"BlueNodesY0\">197</int>"
                      "<int id=\"BlueNodesX1\">100</int><int id=\"BlueNodesY1\">50</int>"
                      "<int id=\"BlueNodesX2\">191</int><int id=\"BlueNodesY2\">0</int>"
                      "<int id=\"RedNodesX0\">0</int><int id=\"RedNodesY0\">197</int>"
                      "<int id=\"RedNodesX1\">191</int><int id=\"RedNodesY1\">0</int>"
                      "<int id=\"GreenNodesX0\">0</int><int id=\"GreenNodesY0\">197</int>"
                      "<int id=\"GreenNodesX1\">191</int><int id=\"GreenNodesY1\">0</int>"
                      "<int id=\"RGBNodesX0\">0</int><int id=\"RGBNodesY0\">197</int>"
                      "<int id=\"RGBNodesX1\">191</int><int id=\"RGBNodesY1\">0</int>"
                      "<int id=\"Warning\">0</int></parameters></command>");
  // The reset removes the third blue node, so reading must really bring the curve back.
  page->SendCommand(CCurvesDlg::kResetButton);
  auto blob = Blob(text);
  ASSERT_EQ(page->ReadSettings(blob.get()), 1);
  EXPECT_EQ(Serialized(page), text);

  // The built-in preset, applied twice, gives the same pixels.
  PresetList presets;
  page->GetDefaultPresets(&presets);
  ASSERT_EQ(presets.names, std::vector<std::string>{"色彩轉換"});
  auto preset = Blob(presets.texts[0]);
  ASSERT_EQ(page->ReadSettings(preset.get()), 1);
  const auto first = Run(page, image);
  ASSERT_EQ(page->ReadSettings(preset.get()), 1);
  const auto second = Run(page, image);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Pixels(*first), Pixels(*second));
  // The preset must change the picture; otherwise the equality above would also hold for a preset
  // that does nothing.
  EXPECT_NE(Pixels(*first), Pixels(*image));

  // Channel and combo item are stored apart: channel 1 shows the blue curve whatever the
  // selection says.
  std::string mixed = text;
  // The counts 17 and 19 are the lengths of the searched texts, quote, bracket and digit included.
  // Each replacement is as long as what it replaces, so only the digit changes.
  mixed.replace(mixed.find("CurrentChannel\">3"), 17, "CurrentChannel\">1");
  mixed.replace(mixed.find("CurrentSelection\">0"), 19, "CurrentSelection\">2");
  auto mixedBlob = Blob(mixed);
  ASSERT_EQ(page->ReadSettings(mixedBlob.get()), 1);
  EXPECT_EQ(page->GetChannel(), CCurvesDlg::kBlue);
  auto* combo = page->GetDlgItem<ui::ComboBox>(CCurvesDlg::kChannelCombo);
  EXPECT_EQ(combo->GetCurSel(), 2);
  auto* curve = dynamic_cast<foundation::CurveControl*>(page->Curve());
  ASSERT_NE(curve, nullptr);
  // Blue is the one channel with three nodes, so the count shows which curve the control holds.
  ASSERT_EQ(curve->Nodes().size(), 3u);
  EXPECT_EQ(curve->Nodes()[1].x, 100);
}

TEST_F(ExposurePagesTest, CurvesRefuseAStoredPresetWithTooManyNodes) {
  Picture("-size 64x48 gradient:red-blue");
  auto* page = Open<CCurvesDlg>(kCurves);
  ASSERT_NE(page, nullptr);
  // The state before any reading is kept, to prove that a refused document changes nothing at all.
  const std::string before = Serialized(page);
  // Builds a document holding only a red curve. Node 1 gets badX as its x and the others their
  // index modulo 256, so even with 300 nodes each x stays within 0 to 255 and the count is the one
  // thing out of range.
  const auto document = [](int count, int badX) {
    CommandDocument d;
    d.Create("Curves");
    d.SetIntParameter("NumRedNodes", count);
    for (int i = 0; i < count; ++i) {
      d.SetIntParameter("RedNodesX" + std::to_string(i), i == 1 ? badX : i % 256);
      d.SetIntParameter("RedNodesY" + std::to_string(i), 10);
    }
    std::string text;
    d.Write(&text);
    return text;
  };
  // Each case breaks a single limit: too many nodes, fewer than the two a curve needs, or an x one
  // side or the other of 0 to 255. With one node the loop never reaches index 1, so badX plays no
  // part there.
  struct Case {
    const char* what;
    int count, badX;
  } cases[] = {{"300 nodes", 300, 1},
               {"one node", 1, 1},
               {"node left of 0", 4, -5},
               {"node beyond 255", 4, 256}};
  for (const Case& c : cases) {
    auto blob = Blob(document(c.count, c.badX));
    EXPECT_EQ(page->ReadSettings(blob.get()), 0) << c.what;
    // A refusal must be complete: a page that took over some nodes before meeting the bad one
    // would differ here.
    EXPECT_EQ(Serialized(page), before) << c.what;
  }
  EXPECT_EQ(page->IsModified(), 0);
}

TEST_F(ExposurePagesTest, CurvesOnA16BitPictureUseFullTablesAndKeep16Bits) {
  imaging::Dib* wide = WidePicture("-size 64x48 gradient:red-blue");
  ASSERT_NE(wide, nullptr) << "ImageMagick could not make the 16-bit picture";
  auto* page = Open<CCurvesDlg>(kCurves);
  ASSERT_NE(page, nullptr);
  // The table has one entry for each possible channel value, 65536 at 16 bits against 256 for an
  // 8-bit picture.
  EXPECT_EQ(page->GetTableSize(), 65536);
  const auto out = Run(page, wide);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->GetBitCount(), 64);
  // The straight curve keeps every 16-bit level within one step.
  for (int y : {0, 20, 47}) {
    const auto* in = reinterpret_cast<const WORD*>(wide->RowFromTop(y));
    const auto* o = reinterpret_cast<const WORD*>(out->RowFromTop(y));
    // A 64-bit pixel holds four 16-bit values, so a row of 64 pixels has 256 of them, and the
    // fourth value of each pixel is checked along with the colours.
    for (int x = 0; x < 64 * 4; ++x) EXPECT_NEAR(int(o[x]), int(in[x]), 1) << x;
  }
}

}  // namespace
}  // namespace editor::test
