// The pages from the general page to the file list's children, driven through the Options
// dialog as a user would and read back from the registry store after OK.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <filesystem>

#include "../settings/store_helpers.h"
#include "app/options_dialog/options_dlg.h"
#include "app/options_dialog/options_pages.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/window_helpers.h"
#include "frames/picker_dialogs.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/controls/spin.h"
#include "ui/message_box.h"

namespace app {
namespace {

using namespace app::test;
namespace fs = std::filesystem;

class OptionsPagesTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    foundation::SetScreenBitDepthOverride(24);
    previousBox_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return ui::IDOK;
    });
  }
  // Closes the dialog and drops the groups (which store what they hold as they go).
  void Close() {
    dlg.reset();
    options.reset();
  }
  void TearDown() override {
    Close();
    ui::SetMessageBoxHook(previousBox_);
    foundation::SetScreenBitDepthOverride(0);
    QLocale::setDefault(QLocale::c());
    SettingsTest::TearDown();
  }
  // Opens the dialog at `page`, with fresh groups read from the store.
  template <class Page>
  Page* Open(UINT page) {
    dlg.reset();
    options = std::make_unique<COptions>();
    global_.Reset(&globalOptions_);
    dlg = std::make_unique<COptionsDlg>(nullptr, options.get(), nullptr, true);
    dlg->SetGlobalOptions(global_);
    dlg->SetStartPage(page);
    dlg->Create();
    auto* shown = dynamic_cast<Page*>(dlg->GetActivePage());
    EXPECT_NE(shown, nullptr);
    return shown;
  }
  // OK, then the opener's save; answers the dialog's result.
  int Ok() {
    dlg->OnOK();
    options->SaveAll();
    return dlg->GetResult();
  }
  static void Click(ui::Dialog* page, UINT id) { page->GetDlgItem<QAbstractButton>(id)->click(); }
  static std::string Stored(const char* name) {
    foundation::RegKey key;
    key.OpenRead(HKEY_CURRENT_USER, kRegistryRoot);
    DWORD size = 0;
    auto data = key.GetString(name, &size);
    return data ? std::string(reinterpret_cast<const char*>(data.get())) : "(none)";
  }

  std::unique_ptr<COptions> options;
  std::unique_ptr<COptionsDlg> dlg;
  std::vector<std::string> boxes;
  CGlobalOptions globalOptions_;

 private:
  foundation::LockedShared<CGlobalOptions> global_;
  ui::MessageBoxHook previousBox_;
};

// Reset on the real pages: every page is made, reset and saved, and reports its bits.
TEST_F(OptionsPagesTest, ResetThenOkRestoresEveryPagesDefaults) {
  PutDWORD("ShowTipOfDay", 0);         // general
  PutDWORD("ShowFullPathInTitle", 1);  // browser pane
  PutDWORD("GroupArchives", 1);        // file list
  PutDWORD("ShowLabels", 0);           // thumbnail display
  PutDWORD("ThumbAspect", 1250);       // thumbnail proportions
  PutDWORD("ShowGrid", 1);             // details view
  Open<COptionsNewBrowserDlg>(126);
  dlg->ResetToDefaults(false);
  EXPECT_EQ(Ok(), ui::IDOK);
  // The preview (clip preview), folders (confirm drops) and colour (sRGB paths) pages differ
  // from their defaults in a fresh store too, so they report their bits as well.
  EXPECT_EQ(dlg->GetChangeMask(),
            0x281u | 0x40u | 0x800u | 0x1000u | 0x8u | 0x2000u | 0x20u | 0x10000u);
  EXPECT_EQ(GetDWORD("ShowTipOfDay"), 1u);
  EXPECT_EQ(GetDWORD("ShowFullPathInTitle"), 0u);
  EXPECT_EQ(GetDWORD("GroupArchives"), 0u);
  EXPECT_EQ(GetDWORD("ShowLabels"), 1u);
  EXPECT_EQ(GetDWORD("ThumbAspect"), 750u);
  EXPECT_EQ(GetDWORD("ShowGrid"), 0u);
}

// ---------------------------------------------------------------- general

TEST_F(OptionsPagesTest, GammaIsShownClampedAndSavedFromTheEdit) {
  struct Case {
    const char* locale;
    const char* stored;  // "GammaVal"; null: none
    const char* shown;
    const char* typed;  // null: left as shown
    bool valid;
    const char* saved;  // null: nothing written
  } cases[] = {
      {"C", "5.000000", "3.00", nullptr, true, "3.000000"},
      {"C", "0.010000", "0.10", nullptr, true, "0.100000"},
      {"C", nullptr, "1.00", nullptr, true, nullptr},
      {"C", nullptr, "1.00", "2.5", true, "2.500000"},
      {"de_DE", nullptr, "1,00", "1,5", true, "1.500000"},
      {"de_DE", nullptr, "1,00", "1.5", true, "1.500000"},  // the point passes too
      {"C", nullptr, "1.00", "1.5x", false, nullptr},
      {"C", nullptr, "1.00", "3.01", false, nullptr},
      {"C", nullptr, "1.00", "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + (c.typed ? c.typed : "-"));
    Close();
    foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
    QLocale::setDefault(QLocale(c.locale));
    if (c.stored) PutString("GammaVal", c.stored);
    boxes.clear();
    auto* page = Open<COptionsNewDisplayDlg>(136);
    auto* edit = page->GetDlgItem<ui::Edit>(COptionsNewDisplayDlg::kGammaEditId);
    EXPECT_EQ(edit->GetWindowText(), c.shown);
    if (c.typed) edit->SetWindowText(c.typed);
    EXPECT_EQ(page->Validate(), c.valid);
    if (!c.valid) {
      EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(1051)});
      dlg->OnOK();
      EXPECT_TRUE(dlg->isVisible()) << "the page keeps the user";
      continue;
    }
    const int result = Ok();
    if (c.saved)
      EXPECT_EQ(Stored("GammaVal"), c.saved);
    else
      EXPECT_EQ(result, ui::IDCANCEL) << "nothing to save";
  }
}

TEST_F(OptionsPagesTest, TheSpinAndTheEditFollowEachOther) {
  QLocale::setDefault(QLocale("de_DE"));
  auto* page = Open<COptionsNewDisplayDlg>(136);
  Click(page, COptionsNewDisplayDlg::kUseGammaId);
  auto* spin = page->GetDlgItem<ui::SpinButton>(COptionsNewDisplayDlg::kGammaSpinId);
  auto* edit = page->GetDlgItem<ui::Edit>(COptionsNewDisplayDlg::kGammaEditId);
  EXPECT_TRUE(edit->isEnabled());
  spin->Step(+1);
  EXPECT_EQ(edit->GetWindowText(), "1,01");
  edit->SetWindowText("2,5");
  EXPECT_EQ(spin->GetPos(), 250);
  spin->Step(-1);
  EXPECT_EQ(edit->GetWindowText(), "2,49");
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(dlg->GetChangeMask(), 0x281u);
  EXPECT_EQ(GetDWORD("UseGamma"), 1u);
  EXPECT_EQ(Stored("GammaVal"), "2.490000");
}

TEST_F(OptionsPagesTest, FormatListsRefuseLettersThatAreNoPicture) {
  auto* page = Open<COptionsNewDisplayDlg>(136);
  Click(page, COptionsNewDisplayDlg::kCustomFormatId);
  auto* date = page->GetDlgItem<ui::ComboBox>(COptionsNewDisplayDlg::kDateFormatId);
  auto* time = page->GetDlgItem<ui::ComboBox>(COptionsNewDisplayDlg::kTimeFormatId);
  ASSERT_TRUE(date->isEnabled());
  EXPECT_EQ(date->GetCount(), 27);
  EXPECT_EQ(date->GetCurSel(), 0) << "the stored format's item";
  struct Case {
    ui::ComboBox* list;
    const char* typed;
    const char* kept;
  } cases[] = {
      {date, "x", "yyyy/MM/dd"},      {date, "-M. d", "yyyy/MM/dd-M. d"},
      {date, "7", "yyyy/MM/dd-M. d"}, {time, " t", "HH:mm:ss t"},
      {time, "y", "HH:mm:ss t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QLineEdit* edit = c.list->lineEdit();
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, c.typed);
    EXPECT_EQ(c.list->GetWindowText(), c.kept);
  }
  // Typed inside the text, the caret goes back to where the refused letter was typed.
  time->lineEdit()->setCursorPosition(2);
  QTest::keyClicks(time->lineEdit(), "q");
  EXPECT_EQ(time->GetWindowText(), "HH:mm:ss t");
  EXPECT_EQ(time->lineEdit()->cursorPosition(), 2);
  EXPECT_NE(page->GetSample().find(resources::LoadString(862) + ": "), std::string::npos);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("OutputCustomFormatSelected"), 1u);
  EXPECT_EQ(Stored("OutputCustomDateFormat"), "yyyy/MM/dd-M. d");
  EXPECT_EQ(Stored("OutputCustomTimeFormat"), "HH:mm:ss t");
}

TEST_F(OptionsPagesTest, FormatsEditedUnderTheSystemFormatAreKeptWithoutAChange) {
  PutDWORD("OutputCustomFormatSelected", 1);
  PutString("OutputCustomDateFormat", "M/d");
  auto* page = Open<COptionsNewDisplayDlg>(136);
  auto* date = page->GetDlgItem<ui::ComboBox>(COptionsNewDisplayDlg::kDateFormatId);
  EXPECT_EQ(date->GetLBText(date->GetCurSel()), "M/d") << "exact, not the first prefix";
  static_cast<QComboBox*>(date)->setCurrentIndex(5);  // the user picks "yy/MM/dd"
  const std::string customSample = page->GetSample();
  Click(page, COptionsNewDisplayDlg::kSystemFormatId);
  EXPECT_FALSE(date->isEnabled());
  EXPECT_NE(page->GetSample(), customSample);
  Ok();
  EXPECT_EQ(GetDWORD("OutputCustomFormatSelected"), 0u);
  EXPECT_EQ(Stored("OutputCustomDateFormat"), "yy/MM/dd");

  // Now with the system format chosen from the start: stored, but no change reported.
  Open<COptionsNewDisplayDlg>(136);
  auto* page2 = dynamic_cast<COptionsNewDisplayDlg*>(dlg->GetActivePage());
  page2->GetDlgItem<QComboBox>(COptionsNewDisplayDlg::kDateFormatId)->setCurrentIndex(1);
  EXPECT_EQ(Ok(), ui::IDCANCEL);
  EXPECT_EQ(dlg->GetChangeMask(), 0u);
  EXPECT_EQ(Stored("OutputCustomDateFormat"), "M/d/yyyy");
}

TEST_F(OptionsPagesTest, GeneralSwitchesAndDefaults) {
  PutDWORD("UseImageAnimation", 1);
  PutDWORD("StatusbarDateType", 3);
  auto* page = Open<COptionsNewDisplayDlg>(136);
  EXPECT_EQ(page->IsDlgButtonChecked(COptionsNewDisplayDlg::kNoAnimationId), 0);
  EXPECT_EQ(page->GetDlgItem<ui::ComboBox>(COptionsNewDisplayDlg::kStatusDateId)->GetCurSel(), 3);
  Click(page, COptionsNewDisplayDlg::kNoAnimationId);
  Click(page, COptionsNewDisplayDlg::kScreenCapTipsId);
  Click(page, COptionsNewDisplayDlg::kAcquireWelcomeId);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("UseImageAnimation"), 0u) << "checked disables animation";
  EXPECT_EQ(GetDWORD("AcquireShowWelcome"), 0u);
  EXPECT_EQ(globalOptions_.showScreenCapTips, 0);

  Open<COptionsNewDisplayDlg>(136);
  dlg->ResetToDefaults(false);
  Ok();
  EXPECT_EQ(GetDWORD("UseImageAnimation"), 1u);
  EXPECT_EQ(GetDWORD("StatusbarDateType"), 0u);
  EXPECT_EQ(GetDWORD("AcquireShowWelcome"), 1u);
  EXPECT_EQ(globalOptions_.showScreenCapTips, 1);
}

// ---------------------------------------------------------------- dithering

TEST_F(OptionsPagesTest, DitheringListsFollowTheScreenDepth) {
  struct Case {
    int depth;
    DWORD stored;
    std::vector<std::string> items;
    int shown;
    DWORD savedUnchanged;  // "Dither<depth>" after OK without touching; 0xDEADBEEF: none
  } cases[] = {
      {16, 2, {"無", "已排序"}, 0, 0},
      {16, 1, {"無", "已排序"}, 1, 0xDEADBEEF},
      {8, 3, {"已排序", "錯誤擴散", "雙向錯誤擴散"}, 2, 0xDEADBEEF},
      {8, 7, {"已排序", "錯誤擴散", "雙向錯誤擴散"}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + "/" + std::to_string(c.stored));
    Close();
    foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
    foundation::SetScreenBitDepthOverride(c.depth);
    const std::string name = "Dither" + std::to_string(c.depth);
    PutDWORD(name.c_str(), c.stored);
    auto* page = Open<COptionsDisplayDitherDlg>(132);
    auto* viewer = page->GetDlgItem<ui::ComboBox>(COptionsDisplayDitherDlg::kViewerId);
    std::vector<std::string> items;
    for (int i = 0; i < viewer->GetCount(); ++i) items.push_back(viewer->GetLBText(i));
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(viewer->GetCurSel(), c.shown);
    const int result = Ok();
    EXPECT_EQ(GetDWORD(name.c_str()), c.savedUnchanged == 0xDEADBEEF ? c.stored : c.savedUnchanged);
    EXPECT_EQ(result, c.savedUnchanged == 0xDEADBEEF ? ui::IDCANCEL : ui::IDOK);
    if (result == ui::IDOK) {
      EXPECT_EQ(dlg->GetChangeMask(), 0x10u);
    }
  }
  // Reset picks "ordered" for all three lists.
  foundation::SetScreenBitDepthOverride(16);
  Open<COptionsDisplayDitherDlg>(132);
  dlg->ResetToDefaults(false);
  Ok();
  for (const char* name : {"Dither16", "Dither16PV", "Dither16TN"})
    EXPECT_EQ(GetDWORD(name), 1u) << name;
}

// ---------------------------------------------------------------- browser pane

TEST_F(OptionsPagesTest, TheTrayBoxRulesItsDependants) {
  globalOptions_.showTrayIcon = 1;
  globalOptions_.runInTray = 1;
  globalOptions_.runAtLogon = 1;
  auto* page = Open<COptionsNewBrowserDlg>(126);
  EXPECT_TRUE(page->GetDlgItem(COptionsNewBrowserDlg::kRunInTrayId)->isEnabled());
  Click(page, COptionsNewBrowserDlg::kTrayIconId);
  for (UINT id : {COptionsNewBrowserDlg::kRunInTrayId, COptionsNewBrowserDlg::kRunAtLogonId}) {
    EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
    EXPECT_EQ(page->IsDlgButtonChecked(id), 0) << id;
  }
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(dlg->GetChangeMask(), 0x40u);
  EXPECT_EQ(globalOptions_.showTrayIcon, 0);
  EXPECT_EQ(globalOptions_.runInTray, 0);
  EXPECT_EQ(globalOptions_.runAtLogon, 0);
}

TEST_F(OptionsPagesTest, TheStartFolderIsChosenWithThePicker) {
  const fs::path folder = fs::temp_directory_path() / "picora-options-start";
  fs::create_directories(folder);
  PutDWORD("StartInLastDir", 1);
  std::optional<std::string> answer;  // Cancel first
  foundation::SetFolderPickerHook([&](const std::string&) { return answer; });
  auto* page = Open<COptionsNewBrowserDlg>(126);
  EXPECT_EQ(page->IsDlgButtonChecked(COptionsNewBrowserDlg::kLastFolderId), 1);
  const std::string before = page->GetDlgItemText(COptionsNewBrowserDlg::kFolderLabelId);
  EXPECT_FALSE(before.empty()) << "the default start folder is shown";
  Click(page, COptionsNewBrowserDlg::kBrowseId);
  EXPECT_EQ(page->IsDlgButtonChecked(COptionsNewBrowserDlg::kGivenFolderId), 1)
      << "cancelling still switches the radio";
  EXPECT_EQ(page->GetDlgItemText(COptionsNewBrowserDlg::kFolderLabelId), before);
  answer = folder.string();
  Click(page, COptionsNewBrowserDlg::kBrowseId);
  EXPECT_EQ(page->GetDlgItemText(COptionsNewBrowserDlg::kFolderLabelId), folder.string());
  EXPECT_EQ(Ok(), ui::IDOK);
  foundation::SetFolderPickerHook(nullptr);
  EXPECT_EQ(GetDWORD("StartInLastDir"), 0u);
  EXPECT_TRUE(Has("DefaultFolderPIDL"));

  // The same folder chosen again writes nothing.
  answer = folder.string();
  foundation::SetFolderPickerHook([&](const std::string&) { return answer; });
  page = Open<COptionsNewBrowserDlg>(126);
  EXPECT_EQ(page->GetDlgItemText(COptionsNewBrowserDlg::kFolderLabelId), folder.string());
  Click(page, COptionsNewBrowserDlg::kBrowseId);
  EXPECT_EQ(Ok(), ui::IDCANCEL);
  foundation::SetFolderPickerHook(nullptr);
  fs::remove_all(folder);
}

// ---------------------------------------------------------------- file list

TEST_F(OptionsPagesTest, FileListBitsTellEmbeddedThumbnailsApart) {
  struct Case {
    UINT box;
    const char* value;
    DWORD stored;
    DWORD mask;
  } cases[] = {
      {COptionsNewFilelistDlg::kEmbeddedThumbsId, "UseEmbeddedThumbnails", 0, 0x40800},
      {COptionsNewFilelistDlg::kGroupArchivesId, "GroupArchives", 1, 0x800},
      {COptionsNewFilelistDlg::kFolderThumbsId, "ShowThumbOnFolder", 0, 0x800},
      {COptionsNewFilelistDlg::kShellMenuId, "ShowShellContextAsDefault", 1, 0x800},
      {COptionsNewFilelistDlg::kHotTrackingId, "HotTracking", 0, 0x800},
      {COptionsNewFilelistDlg::kOneColourId, "HighlightStyle", 1, 0x800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Close();
    foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
    auto* page = Open<COptionsNewFilelistDlg>(135);
    Click(page, c.box);
    EXPECT_EQ(Ok(), ui::IDOK);
    EXPECT_EQ(dlg->GetChangeMask(), c.mask);
    EXPECT_EQ(GetDWORD(c.value), c.stored);
  }
}

// ---------------------------------------------------------------- thumbnail display

TEST_F(OptionsPagesTest, OneSliderStandsForBothSpacings) {
  struct Case {
    int moveTo;  // 0: left alone
    DWORD x, y;
    int result;
  } cases[] = {{0, 15, 10, ui::IDCANCEL}, {20, 20, 20, ui::IDOK}};
  for (const Case& c : cases) {
    Close();
    foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
    PutDWORD("ThumbSpacingX", 15);
    PutDWORD("ThumbSpacingY", 10);
    auto* page = Open<COptionsNewThumbnailDisplayDlg>(124);
    auto* slider = page->GetDlgItem<ui::SliderCtrl>(COptionsNewThumbnailDisplayDlg::kSpacingId);
    EXPECT_EQ(slider->GetPos(), 10);
    EXPECT_EQ(slider->GetRangeMin(), 6);
    EXPECT_EQ(slider->GetRangeMax(), 36);
    if (c.moveTo) slider->SetPos(c.moveTo);
    EXPECT_EQ(Ok(), c.result);
    EXPECT_EQ(GetDWORD("ThumbSpacingX"), c.x);
    EXPECT_EQ(GetDWORD("ThumbSpacingY"), c.y);
  }
}

TEST_F(OptionsPagesTest, ThumbnailDefaultsShowEveryOverlayButTheCatalogs) {
  using T = CThumbnailOptions;
  {
    COptions stored;
    auto thumbs = stored.GetThumbnailOptions().Access();
    for (int i = 0; i < T::kOverlayCount; ++i) thumbs->SetOverlayShown(i, i == T::kMetadata);
    thumbs->showDropShadow = 0;
    thumbs->highQualityScaling = 1;
  }  // saved as it goes
  auto* page = Open<COptionsNewThumbnailDisplayDlg>(124);
  EXPECT_EQ(page->IsDlgButtonChecked(COptionsNewThumbnailDisplayDlg::kExcludedId), 0);
  dlg->ResetToDefaults(false);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(dlg->GetChangeMask() & 0x1000u, 0x1000u);
  COptions after;
  auto thumbs = after.GetThumbnailOptions().Access();
  for (int i = 0; i < T::kOverlayCount; ++i)
    EXPECT_EQ(thumbs->IsOverlayShown(i), i == T::kMetadata ? 0 : 1) << i;
  EXPECT_EQ(thumbs->showDropShadow, 1);
  EXPECT_EQ(thumbs->highQualityScaling, 0);
}

// ---------------------------------------------------------------- proportions

TEST_F(OptionsPagesTest, TheProportionSliderShowsTheRatioAndPicksThePreset) {
  struct Case {
    int position;
    const char* ratio;
    int radio;
  } cases[] = {
      {125, "3:4", COptionsThumbnailAppearance::kPortrait},
      {126, "20:27", COptionsThumbnailAppearance::kCustom},
      {99, "101:100", COptionsThumbnailAppearance::kCustom},
      {100, "1:1", COptionsThumbnailAppearance::kCustom},
      {50, "2:1", COptionsThumbnailAppearance::kCustom},
      {150, "1:2", COptionsThumbnailAppearance::kCustom},
      {75, "4:3", COptionsThumbnailAppearance::kLandscape},
  };
  auto* page = Open<COptionsThumbnailAppearance>(176);
  EXPECT_EQ(page->GetRatioText(), "4:3");
  auto* slider = page->GetDlgItem<ui::SliderCtrl>(COptionsThumbnailAppearance::kSliderId);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    slider->SetPos(c.position);
    page->SendMessage(ui::WM_HSCROLL, ui::SB_THUMBPOSITION, LPARAM(slider));
    EXPECT_EQ(page->GetRatioText(), c.ratio);
    EXPECT_EQ(page->GetDlgItemText(COptionsThumbnailAppearance::kRatioId), c.ratio);
    EXPECT_EQ(page->GetRadio(), c.radio);
    EXPECT_EQ(page->IsDlgButtonChecked(COptionsThumbnailAppearance::kCustomId),
              c.radio == COptionsThumbnailAppearance::kCustom);
  }
  Click(page, COptionsThumbnailAppearance::kPortraitId);
  EXPECT_EQ(slider->GetPos(), 125);
  EXPECT_EQ(page->GetRatioText(), "3:4");
  EXPECT_FALSE(page->grab().isNull());  // the preview paints
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(dlg->GetChangeMask(), 0x1000u);
  COptions after;
  EXPECT_FLOAT_EQ(after.GetThumbnailOptions().Access()->aspect, 1.25f);
}

// ---------------------------------------------------------------- details view

TEST_F(OptionsPagesTest, DetailsBoxesAreWrittenWhenTheyDiffer) {
  PutDWORD("ShowGrid", 1);
  auto* page = Open<COptionsDetailsDlg>(138);
  EXPECT_EQ(page->IsDlgButtonChecked(COptionsDetailsDlg::kGridId), 1);
  EXPECT_EQ(page->IsDlgButtonChecked(COptionsDetailsDlg::kFullRowId), 1);
  Click(page, COptionsDetailsDlg::kGridId);
  Click(page, COptionsDetailsDlg::kAutoWidthId);
  // Without the properties subsystem there is no column picker: nothing changes.
  Click(page, COptionsDetailsDlg::kColumnsId);
  EXPECT_FALSE(dlg->GetDetailsChanged());
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(dlg->GetChangeMask(), 0x8u);
  EXPECT_EQ(GetDWORD("ShowGrid"), 0u);
  EXPECT_EQ(GetDWORD("ColumnAutoWidth"), 1u);
}

// ---------------------------------------------------------------- the pickers

// The column and caption-line pickers belong to the subsystems that fill their slot.
class RecordingPickers : public PickerDialogs {
 public:
  struct Call {
    std::string kind;
    int mode;
    QWidget* parent;
    COptions* options;
  };
  int RunColumnPicker(DataManager*, QWidget* parent, COptions& o) override {
    calls.push_back({"columns", -1, parent, &o});
    return answer;
  }
  int RunTilesPicker(DataManager*, QWidget* parent, COptions& o, int mode) override {
    calls.push_back({"lines", mode, parent, &o});
    return answer;
  }
  int RunFieldPicker(DataManager*, QWidget*, int, unsigned, std::vector<int>&,
                     std::vector<int>&) override {
    return ui::IDCANCEL;
  }
  int RunSingleFieldPicker(DataManager*, QWidget*, int, unsigned, int&, int&) override {
    return ui::IDCANCEL;
  }
  std::vector<Call> calls;
  int answer = ui::IDCANCEL;
};

TEST_F(OptionsPagesTest, ThePickersOpenOnTheWindowsOptionsAndOnlyOkMarksTheDetails) {
  struct Case {
    UINT page, button;
    const char* kind;
    int mode, answer;
    bool changed;
  };
  using Details = COptionsDetailsDlg;
  using Thumbs = COptionsNewThumbnailDisplayDlg;
  const Case cases[] = {
      {138, Details::kColumnsId, "columns", -1, ui::IDOK, true},
      {138, Details::kColumnsId, "columns", -1, ui::IDCANCEL, false},
      {124, Thumbs::kThumbLinesId, "lines", 0, ui::IDOK, true},
      {124, Thumbs::kTileLinesId, "lines", 1, ui::IDCANCEL, false},
  };
  RecordingPickers pickers;
  struct Installed {
    explicit Installed(PickerDialogs* p) { PickerDialogsSlot() = p; }
    ~Installed() { PickerDialogsSlot() = nullptr; }
  } installed(&pickers);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.button) + " answering " + std::to_string(c.answer));
    pickers.calls.clear();
    pickers.answer = c.answer;
    ui::Dialog* page = c.page == 138 ? static_cast<ui::Dialog*>(Open<Details>(138))
                                     : static_cast<ui::Dialog*>(Open<Thumbs>(124));
    ASSERT_NE(page, nullptr);
    Click(page, c.button);
    ASSERT_EQ(pickers.calls.size(), 1u);
    EXPECT_EQ(pickers.calls[0].kind, c.kind);
    EXPECT_EQ(pickers.calls[0].mode, c.mode);
    EXPECT_EQ(pickers.calls[0].parent, page);
    EXPECT_EQ(pickers.calls[0].options, options.get());
    EXPECT_EQ(dlg->GetDetailsChanged(), c.changed);
  }
}

}  // namespace
}  // namespace app
