// The slide-show settings dialog over a real catalog and pictures made by ImageMagick: what a
// fresh set of settings shows on its pages, how a selection is classified, which slides each
// choice collects and in what order, captions expanded from the catalog, save-as-default on and
// off, the live preview, and the dialog as the browser's and viewer's commands open it.
#include "viewer/slideshow/slide_show_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

#include "app/settings/slide_show_options.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "browser/tool_commands.h"
#include "catalog/storage/records.h"
#include "dialog_script.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/format_helpers.h"
#include "frames/picker_dialogs.h"
#include "model/folder_factory.h"
#include "properties/field_picker.h"
#include "properties/picker_dialogs.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/views/list_ctrl.h"
#include "viewer/slideshow/slide_show.h"
#include "viewer/slideshow/slide_show_start.h"
#include "viewer_window_fixture.h"

namespace {

using viewer_test::Convert;
using viewer_test::PumpUntil;
namespace fs = std::filesystem;
using viewer::CSlideShowDlg;

// Returns the first visible show, or null when there is none. Tests poll it through PumpUntil
// because a show may appear some time after its command returns.
viewer::CSlideShow* ShownShow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* show = dynamic_cast<viewer::CSlideShow*>(window); show && show->isVisible())
      return show;
  return nullptr;
}

// One name per slide, not per file, so a three-page TIFF appears three times in a row.
std::vector<std::string> SlideNames(const viewer::CSlideShow& show) {
  std::vector<std::string> out;
  for (int i = 0; i < show.GetSlideCount(); ++i)
    out.push_back(fs::path(show.GetSlide(i)->GetPath()).filename().string());
  return out;
}

// Every stored value of the slide-show settings, by name, as raw bytes.
std::map<std::string, std::string> StoredValues(const std::string& key) {
  foundation::RegKey reg;
  reg.Open(platform::HKEY_CURRENT_USER, key.c_str());
  foundation::Table<std::string> names;
  names.ownsItems = 1;  // the names are new strings the table must delete
  reg.GetValueNames(names);
  std::map<std::string, std::string> out;
  for (int i = 0; i < names.GetCount(); ++i) {
    const std::string& name = *names.GetAt(i);
    // A match at position 0 only, which makes this a starts-with test and leaves the key's other
    // settings out.
    if (name.rfind(app::kSlideShowPrefix, 0) != 0) continue;
    DWORD size = 0;
    const auto data = reg.GetData(name.c_str(), &size);
    // The size is passed along so that zero bytes inside a value survive; a value without data is
    // kept as an empty string, so its name still counts in a comparison.
    out[name] = data ? std::string(reinterpret_cast<const char*>(data.get()), size) : "";
  }
  return out;
}

class SlideShowDialogTest : public viewer_test::ViewerWindowFixture {
 protected:
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    // The commands reach the show and the pickers through registered hooks; TearDown() empties
    // both slots again so that no later test inherits them.
    viewer::RegisterSlideShows();
    RegisterPickerDialogs();
    folder = picora::test::MakeTempDir("slide_show_dlg") / "Pictures";
    album = folder / "Album";
    fs::create_directories(album);
    a = folder / "a.jpg";
    b = folder / "b.jpg";
    c = album / "c.jpg";
    d = album / "d.jpg";
    for (const auto& [file, colour] :
         {std::pair{a, "red"}, std::pair{b, "blue"}, std::pair{c, "green"}, std::pair{d, "yellow"}})
      ASSERT_TRUE(Convert("-size 64x48 xc:" + std::string(colour) + " '" + file.string() + "'"));
    tiff = folder / "pages.tif";
    // Three colour canvases written to one TIFF become three pages, which the page counts below
    // rely on.
    ASSERT_TRUE(Convert("-size 40x30 xc:red xc:green xc:blue '" + tiff.string() + "'"));
  }
  void TearDown() override {
    // A test that stops at a failed ASSERT can leave a full-screen show open, so shows are closed
    // here before the base class takes down what they may use.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* show = dynamic_cast<viewer::CSlideShow*>(window); show && show->isVisible())
        show->Close();
    SlideShowsSlot() = nullptr;
    PickerDialogsSlot() = nullptr;
    ViewerWindowFixture::TearDown();
  }
  std::string Key() const { return options->GetKeyPath(); }

  // A dialog as the browser sets it up, over `selection`.
  void SetUpDialog(CSlideShowDlg& dialog, app::CSlideShowOptions& settings,
                   const std::vector<fs::path>& selection, DataManager* manager = nullptr) {
    // The folder items are the same for every test and leave out Album, so a choice that shows the
    // whole folder gives a.jpg, b.jpg and the three TIFF pages whatever is selected.
    dialog.SetOptions(&settings);
    dialog.SetDataManager(manager ? manager : hub.get());
    dialog.SetSelection(Items(selection), 0);
    dialog.SetFolderItems(Items({a, b, tiff}));
  }

  fs::path folder, album, a, b, c, d, tiff;
};

// ---------------------------------------------------------------- the pages

TEST_F(SlideShowDialogTest, FreshSettingsFillThePagesAndTheDelayIsChecked) {
  app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
  CSlideShowDlg dialog(nullptr);
  SetUpDialog(dialog, settings, {a, b});
  ASSERT_TRUE(dialog.Create());
  ASSERT_EQ(dialog.Sheet()->GetPageCount(), 4);
  viewer::CSlideShowBasicPage& basic = dialog.BasicPage();
  // Without SetStartOnFileSelection() the dialog opens on the basic page, even though it also has
  // a file page.
  ASSERT_EQ(dialog.Sheet()->GetActivePage(), &basic);

  // Fade (2) and Pixelate (5) of the engine's twelve, in table order.
  auto* list = basic.GetDlgItem<ui::ListCtrl>(viewer::IDC_SS_TRANSITIONS);
  ASSERT_NE(list, nullptr);
  std::vector<std::string> names;
  basic.Preview()->GetTransitionNames(names);
  ASSERT_EQ(list->GetItemCount(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(list->GetItemText(i, 0), names[size_t(i)]);
    // Only indices 2 and 5 are ticked in fresh settings; GetTransitions() below has to report the
    // same two.
    EXPECT_EQ(list->GetCheck(i), i == 2 || i == 5) << i;
  }
  EXPECT_EQ(basic.GetDlgItemText(viewer::IDC_SS_DELAY), "3");
  EXPECT_EQ(basic.IsDlgButtonChecked(viewer::IDC_SS_AUTO_ADVANCE), 1);
  EXPECT_EQ(basic.GetBackground(), COLORREF(0));
  EXPECT_EQ(basic.GetTransitions(), (std::vector<int>{2, 5}));

  ASSERT_TRUE(dialog.Sheet()->SetActivePage(&dialog.AdvancedPage()));
  viewer::CSlideShowAdvancedPage& advanced = dialog.AdvancedPage();
  auto* slider = advanced.GetDlgItem<ui::SliderCtrl>(viewer::IDC_SS_QUALITY);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->GetPos(), 5);
  EXPECT_EQ(slider->GetRangeMax(), 25);
  EXPECT_EQ(advanced.IsDlgButtonChecked(viewer::IDC_SS_REPEAT), 1);
  EXPECT_EQ(advanced.IsDlgButtonChecked(viewer::IDC_SS_FORWARD), 1);
  EXPECT_EQ(advanced.GetDirection(), 0);

  // The delay: clamped as typed; text that is no number is refused like an empty one.
  basic.SetDlgItemText(viewer::IDC_SS_DELAY, "3000000");
  // The typed 3000000 is above the limit, and the box itself is rewritten to 2000000, not just the
  // value read from it.
  EXPECT_EQ(basic.GetDlgItemText(viewer::IDC_SS_DELAY), "2000000");
  EXPECT_EQ(basic.GetDelay(), 2000000);
  // The text 12x shows that a leading number is not enough. In the first round the advanced page
  // is still active, so the check for the basic page proves that a refusal brings the faulty field
  // forward.
  for (const char* text : {"", "abc", "12x"}) {
    basic.SetDlgItemText(viewer::IDC_SS_DELAY, text);
    // The boxes are emptied before every OnOK(), so the count of one belongs to this attempt
    // alone.
    boxes.clear();
    dialog.OnOK();
    ASSERT_EQ(boxes.size(), 1u) << text;
    EXPECT_EQ(boxes[0], resources::LoadString(39));
    EXPECT_NE(dialog.GetResult(), ui::IDOK);
    EXPECT_EQ(dialog.Sheet()->GetActivePage(), &basic);
    EXPECT_EQ(basic.GetDelay(), 2000000) << "no number keeps the last delay";
  }

  // Auto-advance off: the delay and its spin are disabled, and an empty delay passes.
  basic.GetDlgItem<QAbstractButton>(viewer::IDC_SS_AUTO_ADVANCE)->click();
  EXPECT_FALSE(basic.GetDlgItem(viewer::IDC_SS_DELAY)->isEnabled());
  EXPECT_FALSE(basic.GetDlgItem(viewer::IDC_SS_DELAY_SPIN)->isEnabled());
  // The same empty text was refused a moment ago; with auto-advance off the delay is not needed,
  // so OnOK() now goes through without a message.
  basic.SetDlgItemText(viewer::IDC_SS_DELAY, "");
  boxes.clear();
  dialog.OnOK();
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dialog.GetResult(), ui::IDOK);
  // The settings object passed in receives the page's values once the dialog is accepted.
  EXPECT_EQ(settings.autoAdvance, 0);
}

TEST_F(SlideShowDialogTest, UncheckingEveryTransitionMakesThePreviewCut) {
  app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
  CSlideShowDlg dialog(nullptr);
  SetUpDialog(dialog, settings, {a, b});
  ASSERT_TRUE(dialog.Create());
  viewer::CSlideShowBasicPage& basic = dialog.BasicPage();
  viewer::CSlideShow* preview = basic.Preview();
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->parentWidget(), &basic);
  EXPECT_EQ(preview->GetSlideCount(), 2);
  // The preview runs at a pace of its own: 2000 ms, although the fresh delay setting is 3 seconds.
  EXPECT_EQ(preview->GetDelay(), 2000);
  EXPECT_EQ(preview->GetTransitionFrames(), 10);
  EXPECT_TRUE(preview->isVisible());
  // The two built-in pictures draw.
  EXPECT_TRUE(PumpUntil([&] { return !preview->Frame().isNull(); }, 60000));

  for (int i = 0; i < 2; ++i) {
    // A slide may draw either of the two ticked transitions, so both indices are accepted.
    const int t = basic.PreviewSlide(i)->PeekTransition();
    EXPECT_TRUE(t == 2 || t == 5) << t;
  }
  EXPECT_TRUE(basic.GetDlgItem(viewer::IDC_SS_CLEAR_ALL)->isEnabled());
  basic.GetDlgItem<QAbstractButton>(viewer::IDC_SS_CLEAR_ALL)->click();
  // Each button is enabled only while it can change something: with nothing ticked, Clear All goes
  // off and Select All comes on, and the reverse holds once all twelve are ticked.
  EXPECT_FALSE(basic.GetDlgItem(viewer::IDC_SS_CLEAR_ALL)->isEnabled());
  EXPECT_TRUE(basic.GetDlgItem(viewer::IDC_SS_SELECT_ALL)->isEnabled());
  EXPECT_TRUE(basic.GetTransitions().empty());
  // -1 means no transition; the preview's slides take it over at once, without waiting for OK.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(basic.PreviewSlide(i)->PeekTransition(), -1);
  // The next slide comes as a cut: no transition runs.
  const int before = preview->CurrentSlide();
  preview->Next();
  EXPECT_FALSE(preview->IsTransitionRunning());
  EXPECT_TRUE(PumpUntil([&] { return preview->CurrentSlide() != before; }, 60000));
  EXPECT_FALSE(preview->IsTransitionRunning());

  // One checked again: both slides draw from it.
  basic.GetDlgItem<ui::ListCtrl>(viewer::IDC_SS_TRANSITIONS)->SetCheck(7, true);
  // With a single entry ticked the draw has one possible result, so both slides can be checked for
  // exactly 7.
  EXPECT_EQ(basic.GetTransitions(), std::vector<int>{7});
  for (int i = 0; i < 2; ++i) EXPECT_EQ(basic.PreviewSlide(i)->PeekTransition(), 7);
  EXPECT_TRUE(basic.GetDlgItem(viewer::IDC_SS_CLEAR_ALL)->isEnabled());
  basic.GetDlgItem<QAbstractButton>(viewer::IDC_SS_SELECT_ALL)->click();
  EXPECT_EQ(basic.GetTransitions().size(), 12u);
  EXPECT_FALSE(basic.GetDlgItem(viewer::IDC_SS_SELECT_ALL)->isEnabled());

  // Leaving the page stops and rewinds the preview.
  ASSERT_TRUE(dialog.Sheet()->SetActivePage(&dialog.TextPage()));
  EXPECT_EQ(preview->PlayState(), 2);
  EXPECT_EQ(preview->CurrentPosition(), 0);
}

// ---------------------------------------------------------------- classification

TEST_F(SlideShowDialogTest, TheSelectionIsClassifiedFromTheFilesHeaders) {
  // `type` is the class of the selection: 0 for at most one page, 1 for several, 2 for folders
  // alone, 3 for pictures and folders together. `choices` lists the offered choices in display
  // order, which is not numeric order.
  struct Case {
    const char* name;
    std::vector<fs::path> items;
    int type;
    std::string summary;
    std::vector<int> choices;
  };
  // Pages count, not files: the single TIFF is summed up as 3 and classed like two pictures. In
  // the last case the folder stands between the pictures, yet the summary still says 2 and 1.
  const std::vector<Case> cases = {
      {"nothing", {}, 0, resources::LoadString(1447), {0, 1}},
      {"one picture", {a}, 0, foundation::FormatResString(1448, 1), {0, 1}},
      {"two pictures", {a, b}, 1, foundation::FormatResString(1448, 2), {0, 1, 2}},
      {"a three-page TIFF", {tiff}, 1, foundation::FormatResString(1448, 3), {0, 1, 2}},
      {"a folder", {album}, 2, foundation::FormatResString(1449, 1), {0, 1, 3, 4}},
      {"two pictures and a folder",
       {a, album, b},
       3,
       foundation::FormatResString(1450, 2, 1),
       {0, 1, 2, 5, 6, 3, 4}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
    CSlideShowDlg dialog(nullptr);
    // Read before the selection is set, so the comparison after it would notice even one decode
    // begun while the pages were being counted.
    const std::uint64_t decodes = plugins::Image::DecodesBegun();
    SetUpDialog(dialog, settings, test.items);
    EXPECT_EQ(plugins::Image::DecodesBegun(), decodes) << "the headers tell the pages";
    // The file page classifies the selection as soon as it is set; Create() is not called in this
    // loop.
    EXPECT_EQ(dialog.FilePage().GetSelectionType(), test.type);
    EXPECT_EQ(dialog.FilePage().SummaryText(), test.summary);
    EXPECT_EQ(dialog.FilePage().OfferedChoices(), test.choices);
  }
  // The page shows them: the summary, the combo in the type's order, the stored choice
  // selected with its description.
  app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
  CSlideShowDlg dialog(nullptr);
  SetUpDialog(dialog, settings, {a, album, b});
  // A basket with items adds choice 8 at the end of the list; the same selection in the table
  // above, without a basket, stops at 4.
  dialog.SetBasketItems(Items({c, d}));
  dialog.SetStartOnFileSelection();
  ASSERT_TRUE(dialog.Create());
  viewer::CSlideShowFileSelectionPage& page = dialog.FilePage();
  ASSERT_EQ(dialog.Sheet()->GetActivePage(), &page);
  EXPECT_EQ(page.GetDlgItemText(viewer::IDC_SS_SUMMARY), foundation::FormatResString(1450, 2, 1));
  auto* combo = page.GetDlgItem<ui::ComboBox>(viewer::IDC_SS_CHOICE);
  std::vector<int> shown;
  // The choice is kept as item data because row and number differ: row 3 holds choice 5 and row 7
  // holds choice 8.
  for (int i = 0; i < combo->GetCount(); ++i) shown.push_back(int(combo->GetItemData(i)));
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 5, 6, 3, 4, 8}));
  EXPECT_EQ(combo->GetWindowText(), resources::LoadString(1444));
  EXPECT_EQ(page.GetDlgItemText(viewer::IDC_SS_CHOICE_TEXT), resources::LoadString(1456));
  // As the user picks it (the quiet SetCurSel tells nobody).
  static_cast<QComboBox*>(combo)->setCurrentIndex(
      combo->FindStringExact(-1, resources::LoadString(1459)));
  // The choice and its description both have to follow the change in the combo.
  EXPECT_EQ(page.GetChoice(), 8);
  EXPECT_EQ(page.GetDlgItemText(viewer::IDC_SS_CHOICE_TEXT), resources::LoadString(1458));
}

TEST_F(SlideShowDialogTest, ChoicesCollectTheirSlidesInOrder) {
  // `fromFolder` is the number of trailing names that came from listing a folder. A directory
  // listing has no fixed order, so only that tail is sorted before the comparison.
  struct Case {
    int choice;
    std::vector<fs::path> selection;
    std::vector<std::string> slides;  // the folder's files in any order after the rest
    int fromFolder;
  };
  // Choice 3 takes the folder's files only, 5 the selected pictures and then the folder's, 2 the
  // selected media without the folder. Choice 0 ignores the selection: a.jpg alone is selected,
  // yet all five slides of the folder items come back.
  const std::vector<Case> cases = {
      {3, {album, a, b}, {"c.jpg", "d.jpg"}, 2},
      {5, {a, b, album}, {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}, 2},
      {2, {tiff, a, album}, {"pages.tif", "pages.tif", "pages.tif", "a.jpg"}, 0},
      {0, {a}, {"a.jpg", "b.jpg", "pages.tif", "pages.tif", "pages.tif"}, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.choice);
    app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
    // Each class of selection reads its own stored choice. Setting all four to the same number
    // makes the case independent of how its selection is classified.
    settings.noSel = settings.media = settings.folder = settings.mediaFolder = test.choice;
    CSlideShowDlg dialog(nullptr);
    SetUpDialog(dialog, settings, test.selection);
    viewer::CSlideShow show;
    dialog.SetSlideShow(&show);
    EXPECT_TRUE(dialog.BuildSlides());
    std::vector<std::string> names = SlideNames(show);
    // An ASSERT, because the sort below steps back `fromFolder` places from the end and needs at
    // least that many names.
    ASSERT_EQ(names.size(), test.slides.size());
    std::sort(names.end() - test.fromFolder, names.end());
    EXPECT_EQ(names, test.slides);
    for (int i = 0; i < show.GetSlideCount(); ++i) EXPECT_TRUE(show.GetSlide(i)->isImage);
  }
  // The three-page file gives pages 0, 1 and 2.
  app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
  // A TIFF and a picture are several media, so this is the setting that applies; three pages and
  // one picture make the four slides.
  settings.media = 2;
  CSlideShowDlg dialog(nullptr);
  SetUpDialog(dialog, settings, {tiff, a});
  viewer::CSlideShow show;
  dialog.SetSlideShow(&show);
  ASSERT_TRUE(dialog.BuildSlides());
  ASSERT_EQ(show.GetSlideCount(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(show.GetSlide(i)->pageIndex, i);
}

// The media test looks at the extension without regard to case. A dot in a folder name does not
// count, so /p.avi/file is no video, and mp4 is not among the accepted types.
TEST_F(SlideShowDialogTest, VideosAndUnreadableFilesByTheirKind) {
  for (const char* name : {"clip.avi", "clip.MPEG", "x.mpg", "x.mpe", "x.asf", "x.wm", "x.WMV"})
    EXPECT_EQ(CSlideShowDlg::IsMediaFile(std::string("/p/") + name), 1) << name;
  for (const char* name : {"clip.mp4", "noextension", "/p.avi/file", "x.jpg"})
    EXPECT_EQ(CSlideShowDlg::IsMediaFile(name), 0) << name;
  const fs::path junk = folder / "junk.jpg";
  picora::test::WriteFile(junk, "not a picture at all");
  // The name says JPEG but the content cannot be read, so the page count is 0: it comes from the
  // file, not from its extension.
  EXPECT_EQ(CSlideShowDlg::ImagePageCount(junk.string()), 0);
  EXPECT_EQ(CSlideShowDlg::ImagePageCount(tiff.string()), 3);
  EXPECT_EQ(CSlideShowDlg::IsImageFile(a.string()), 1);
}

// A folder that cannot be listed ends the collection, and the message says which.
TEST_F(SlideShowDialogTest, AnUnlistableFolderIsNamedWhenTooFewSlidesRemain) {
  const fs::path locked = folder / "Locked";
  fs::create_directories(locked);
  app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
  // The selection mixes pictures and a folder, so this setting applies; choice 5 asks for the
  // pictures and the folder's files.
  settings.mediaFolder = 5;
  CSlideShowDlg dialog(nullptr);
  SetUpDialog(dialog, settings, {a, locked, b});
  // The item is fetched while the folder still exists and is held across the deletion, which makes
  // sure it was known as a folder before it went.
  DirEntryRefCountPtr lockedItem = hub->GetItem(locked.string());
  ASSERT_TRUE(lockedItem && lockedItem->IsFolder(false));
  fs::remove_all(locked);  // gone between the selection and the start
  viewer::CSlideShow show;
  dialog.SetSlideShow(&show);
  boxes.clear();
  EXPECT_FALSE(dialog.StartShow());
  EXPECT_EQ(dialog.UnlistedFolder(), locked.string());
  ASSERT_EQ(boxes.size(), 1u);
  // The message contains the usual too-few text and also the folder's path, so each is searched
  // for instead of comparing the whole string.
  EXPECT_NE(boxes[0].find(resources::LoadString(1502)), std::string::npos);
  EXPECT_NE(boxes[0].find(locked.string()), std::string::npos);
  // Slides are collected in selection order: a.jpg is added, the missing folder stops the run, and
  // b.jpg after it is never reached. One slide is too few to start.
  EXPECT_EQ(show.GetSlideCount(), 1);
  EXPECT_FALSE(show.isVisible());
}

// ---------------------------------------------------------------- captions

TEST_F(SlideShowDialogTest, CaptionsCarryTheCataloguedValuesOfEachFile) {
  const CMetadataManager* manager = MetadataManagerOf(hub.get());
  ASSERT_NE(manager, nullptr);
  // The catalog's record of a.jpg: its caption and its date taken.
  {
    DirEntryRefCountPtr item = hub->GetItem(a.string());
    // The file is read and its asset id checked before the record is locked, so the edits below go
    // to a record that exists in the catalog.
    ASSERT_TRUE(item->ReadFileData());
    ASSERT_NE(item->GetAssetId(2), 0);
    // `rec` is used only between LockRecord() and UnlockRecord(), and the write comes after the
    // unlock.
    catalog::CDBAssetRec* rec = item->LockRecord();
    rec->caption = "harbour";
    // Zero-initialised, so the minutes, seconds and other fields not set below are 0 and the date
    // is noon on 15 June 2021.
    SYSTEMTIME taken{};
    taken.wYear = 2021;
    taken.wMonth = 6;
    taken.wDay = 15;
    taken.wHour = 12;
    ASSERT_TRUE(rec->exifDate.FromSystemTime(taken));
    // Both fields are flagged in both masks, as present and as changed, before the record is
    // written.
    rec->columnMask |= catalog::kAssetMaskCaption | catalog::kAssetMaskExifDate;
    rec->changedMask |= catalog::kAssetMaskCaption | catalog::kAssetMaskExifDate;
    item->UnlockRecord();
    item->MarkScanComplete();
    item->WriteAssetRecord(false);
  }
  // Another window's hub over the same catalog reads them back.
  DataManager other(catalogFolder);
  FolderFactory::LoadCatalogIds(&other);
  app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
  settings.useHeader = settings.useFooter = 1;
  // Each token names the group its field is placed in, as the field picker gives them.
  const auto token = [&](int code) {
    // The group is looked up from the field's code, so the test does not depend on where a field
    // is placed.
    return CMetadataUtility::BuildTemplateToken(*manager, manager->GetGroupOf(code), code);
  };
  const std::string caption = token(19), date = token(61);
  ASSERT_FALSE(caption.empty());
  ASSERT_FALSE(date.empty());
  // Fixed text and a token together, so the header shows the expansion of a mixed template.
  settings.SetHeaderText("On " + date);
  settings.SetFooterText(caption);
  CSlideShowDlg dialog(nullptr);
  SetUpDialog(dialog, settings, {a, tiff}, &other);
  viewer::CSlideShow show;
  dialog.SetSlideShow(&show);
  ASSERT_TRUE(dialog.BuildSlides());
  // One slide for a.jpg and three for the TIFF; slide 0 is the catalogued one.
  ASSERT_EQ(show.GetSlideCount(), 4);
  EXPECT_EQ(show.GetSlide(0)->GetFooterText(), "harbour");
  // Only the year is looked for, which leaves the date's format open; the header is printed on
  // failure.
  EXPECT_NE(show.GetSlide(0)->GetHeaderText().find("2021"), std::string::npos)
      << show.GetSlide(0)->GetHeaderText();
  // The TIFF is not catalogued: its pages share one expansion without the caption.
  for (int i = 1; i < 4; ++i) {
    // Pages 2 and 3 of the TIFF are compared with its first page, slide 1, because the captions
    // belong to the file and not to the page.
    EXPECT_EQ(show.GetSlide(i)->GetFooterText(), show.GetSlide(1)->GetFooterText());
    EXPECT_EQ(show.GetSlide(i)->GetHeaderText(), show.GetSlide(1)->GetHeaderText());
  }
  EXPECT_EQ(show.GetSlide(1)->GetFooterText().find("harbour"), std::string::npos);

  // A caption hidden gives no text at all.
  settings.useFooter = 0;
  CSlideShowDlg hidden(nullptr);
  SetUpDialog(hidden, settings, {a, b});
  viewer::CSlideShow second;
  hidden.SetSlideShow(&second);
  ASSERT_TRUE(hidden.BuildSlides());
  EXPECT_EQ(second.GetSlide(0)->GetFooterText(), "");
}

// The insert-tags button opens the real field picker; the ticked field's token goes in at the
// caret, as one step Undo takes back.
TEST_F(SlideShowDialogTest, InsertTagsPutsThePickedFieldsAtTheCaret) {
  const CMetadataManager* manager = MetadataManagerOf(hub.get());
  ASSERT_NE(manager, nullptr);
  app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
  settings.useHeader = 1;
  settings.SetHeaderText("AB");
  CSlideShowDlg dialog(nullptr);
  SetUpDialog(dialog, settings, {a, b});
  ASSERT_TRUE(dialog.Create());
  ASSERT_TRUE(dialog.Sheet()->SetActivePage(&dialog.TextPage()));
  viewer::CSlideShowTextPage& page = dialog.TextPage();
  auto* edit = page.GetDlgItem<ui::Edit>(viewer::kHeaderIds.text)->textEdit();
  ASSERT_NE(edit, nullptr);
  QTextCursor cursor = edit->textCursor();
  // Between A and B, so the result tells an insertion at the caret from one at either end.
  cursor.setPosition(1);
  edit->setTextCursor(cursor);

  // Filled in by the script while the picker is open. If no suitable field is found the code stays
  // -1, and the ASSERT after the click reports it.
  int pickedGroup = -1, pickedCode = -1;
  picora::test::DialogScript script;
  // Queued before the button is clicked, because the click opens a modal dialog and does not
  // return until the script has closed it.
  script.Then([&](QWidget* modal) {
    auto* picker = dynamic_cast<CMultiplePropertyPickerDialog*>(modal);
    ASSERT_NE(picker, nullptr);
    ui::TreeCtrl& tree = *picker->GetTree();
    // Walks the top-level groups and stops after the first field it ticks, so exactly one token is
    // expected.
    for (ui::HTREEITEM group = tree.GetChildItem(ui::TVI_ROOT); group && pickedCode < 0;
         group = tree.GetNextSiblingItem(group)) {
      // Item data means different things on the two levels: a pointer to the field table on a
      // group, and an index into that table on a field.
      const auto* table = reinterpret_cast<const MetadataFieldTable*>(tree.GetItemData(group));
      ui::HTREEITEM field = tree.GetChildItem(group);
      // Skips groups without a table or fields, and those whose first child has children of its
      // own and is therefore not a plain field.
      if (!table || !field || tree.GetChildItem(field)) continue;
      picker->GetTree()->SetCheck(field, true);
      pickedGroup = table->GetGroupIndex();
      pickedCode = table->GetAt(int(tree.GetItemData(field)))->code;
    }
    qobject_cast<QAbstractButton*>(picker->GetDlgItem(ui::IDOK))->click();
  });
  page.GetDlgItem<QAbstractButton>(viewer::kHeaderIds.insertTags)->click();
  ASSERT_GE(pickedCode, 0);
  // Built from the group and code that were ticked, so the expected text follows the picker's
  // choice instead of a fixed field.
  const std::string token = CMetadataUtility::BuildTemplateToken(*manager, pickedGroup, pickedCode);
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(page.GetDlgItemText(viewer::kHeaderIds.text), "A" + token + "B");
  EXPECT_EQ(page.GetHeaderTemplate(), "A" + token + "B");
  // A single undo has to remove the whole token; an insertion made in several steps would leave
  // part of it behind.
  edit->undo();
  EXPECT_EQ(page.GetDlgItemText(viewer::kHeaderIds.text), "AB");
}

TEST_F(SlideShowDialogTest, TheFootersColourFollowsItsShowAndBackgroundBoxes) {
  app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
  CSlideShowDlg dialog(nullptr);
  SetUpDialog(dialog, settings, {a, b});
  ASSERT_TRUE(dialog.Create());
  ASSERT_TRUE(dialog.Sheet()->SetActivePage(&dialog.TextPage()));
  viewer::CSlideShowTextPage& page = dialog.TextPage();
  const viewer::CaptionIds& f = viewer::kFooterIds;
  EXPECT_EQ(page.IsDlgButtonChecked(f.show), 0);
  // With the footer off, all six of its controls are disabled, including the box that governs the
  // background colour.
  for (UINT id : {f.align, f.useBackground, f.background, f.text, f.font, f.insertTags})
    EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;
  page.GetDlgItem<QAbstractButton>(f.show)->click();
  for (UINT id : {f.align, f.useBackground, f.background, f.text, f.font, f.insertTags})
    EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
  // The box starts ticked, so this click clears it: the colour button goes off although the footer
  // itself is still shown.
  page.GetDlgItem<QAbstractButton>(f.useBackground)->click();
  EXPECT_FALSE(page.GetDlgItem(f.background)->isEnabled());
  EXPECT_EQ(page.GetFooter().useBackground, 0);
  EXPECT_EQ(page.GetFooter().align, 1);
}

// ---------------------------------------------------------------- saving

TEST_F(SlideShowDialogTest, SaveAsDefaultDecidesWhetherTheRegistryChanges) {
  { app::CSlideShowOptions first(Key(), app::kSlideShowPrefix); }  // every value stored
  // Taken after a first settings object has come and gone, so storing the defaults cannot later
  // look like a change made by the dialog.
  const auto before = StoredValues(Key());
  ASSERT_FALSE(before.empty());
  {
    app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
    CSlideShowDlg dialog(nullptr);
    SetUpDialog(dialog, settings, {a, b});
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.IsDlgButtonChecked(viewer::IDC_SS_SAVE_DEFAULT), 1);
    // The box starts ticked, so one click turns saving off.
    dialog.GetDlgItem<QAbstractButton>(viewer::IDC_SS_SAVE_DEFAULT)->click();
    viewer::CSlideShowBasicPage& basic = dialog.BasicPage();
    basic.SetDlgItemText(viewer::IDC_SS_DELAY, "7");
    basic.GetDlgItem<QAbstractButton>(viewer::IDC_SS_CLEAR_ALL)->click();
    dialog.OnOK();
    ASSERT_EQ(dialog.GetResult(), ui::IDOK);
    // The show gets the changed values all the same.
    auto show = std::make_unique<viewer::CSlideShow>();
    dialog.SetSlideShow(show.get());
    ASSERT_TRUE(dialog.StartShow());
    // The setting is in seconds and the show counts in milliseconds: 7 becomes 7000.
    EXPECT_EQ(show->GetDelay(), 7000);
    EXPECT_EQ(show->GetSlide(0)->PeekTransition(), -1);
    EXPECT_TRUE(show->isVisible());
    show->Close();
  }
  // Compared after the inner block, when the dialog and the settings are destroyed, so a write
  // made on destruction would be noticed too.
  EXPECT_EQ(StoredValues(Key()), before);

  // On: the checked indices as 4-byte values after their count.
  {
    app::CSlideShowOptions settings(Key(), app::kSlideShowPrefix);
    CSlideShowDlg dialog(nullptr);
    SetUpDialog(dialog, settings, {a, b});
    ASSERT_TRUE(dialog.Create());
    auto* list = dialog.BasicPage().GetDlgItem<ui::ListCtrl>(viewer::IDC_SS_TRANSITIONS);
    // Fresh settings tick 2 and 5. Adding 0 and 11 and removing 2 leaves 0, 5 and 11.
    list->SetCheck(0, true);
    list->SetCheck(11, true);
    list->SetCheck(2, false);
    dialog.OnOK();
    ASSERT_EQ(dialog.GetResult(), ui::IDOK);
  }
  const auto after = StoredValues(Key());
  const std::string count = after.at("SlideShowTransCount");
  ASSERT_EQ(count.size(), 4u);
  // The count is stored low byte first, so its first byte alone reads 3.
  EXPECT_EQ(count[0], 3);
  const std::string list = after.at("SlideShowTrans");
  // Three indices of four bytes each, low byte first; \13 is octal for 11. The length 12 is needed
  // because the literal begins with zero bytes, which would otherwise end the string at once.
  EXPECT_EQ(list, std::string("\0\0\0\0\5\0\0\0\13\0\0\0", 12));
}

TEST_F(SlideShowDialogTest, TheScreenSaverFormHasNoFileSelectionAndAlwaysSaves) {
  app::CSlideShowOptions settings(Key(), app::kScreenSaverPrefix);
  CSlideShowDlg dialog(nullptr);
  dialog.SetOptions(&settings);
  dialog.SetDataManager(hub.get());
  // Set before Create(), and no selection is given: this form has three pages and none for
  // choosing files.
  dialog.SetScreenSaverMode();
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.windowTitle().toStdString(), resources::LoadString(1430));
  EXPECT_EQ(dialog.Sheet()->GetPageCount(), 3);
  EXPECT_TRUE(dialog.GetDlgItem(viewer::IDC_SS_SAVE_DEFAULT)->isHidden());
  EXPECT_TRUE(dialog.GetDlgItem(viewer::IDC_SS_INTRO)->isHidden());
  EXPECT_FALSE(dialog.GetDlgItem(viewer::IDC_SS_SAVER_INTRO)->isHidden());
  viewer::CSlideShowBasicPage& basic = dialog.BasicPage();
  EXPECT_TRUE(basic.GetDlgItem(viewer::IDC_SS_AUTO_ADVANCE)->isHidden());
  EXPECT_FALSE(basic.GetDlgItem(viewer::IDC_SS_SAVER_DELAY_LABEL)->isHidden());
  // The auto-advance box that normally governs the delay is hidden here, and the delay has to stay
  // editable.
  EXPECT_TRUE(basic.GetDlgItem(viewer::IDC_SS_DELAY)->isEnabled());
  ASSERT_TRUE(dialog.Sheet()->SetActivePage(&dialog.AdvancedPage()));
  for (UINT id : {viewer::IDC_SS_REPEAT, viewer::IDC_SS_AUTO_HIDE, viewer::IDC_SS_STRETCH_VIDEO})
    EXPECT_TRUE(dialog.AdvancedPage().GetDlgItem(id)->isHidden()) << id;
  // The basic page is no longer the active one, yet its new delay must still be collected by
  // OnOK().
  basic.SetDlgItemText(viewer::IDC_SS_DELAY, "9");
  dialog.OnOK();
  ASSERT_EQ(dialog.GetResult(), ui::IDOK);
  EXPECT_EQ(settings.delay, 9);
  // The repeat box is hidden in this form, and accepting the dialog must still leave repeat on.
  EXPECT_EQ(settings.repeat, 1);
}

// ---------------------------------------------------------------- the windows' commands

TEST_F(SlideShowDialogTest, BrowserCommandRunsTheDialogThenTheShow) {
  OpenBrowser(folder);
  // The folder is listed while events run, so the selection has to wait until b.jpg has an index;
  // before that the item lookups below have nothing to find.
  ASSERT_TRUE(PumpUntil([&] { return Controller() && IndexOf("b.jpg") >= 0; }, 20000));
  Controller()->SelectItemsById({Controller()->GetItem(IndexOf("a.jpg"))->GetSerial(),
                                 Controller()->GetItem(IndexOf("b.jpg"))->GetSerial()});
  QApplication::processEvents();

  bool seen = false;
  picora::test::DialogScript script;
  // The step must be queued before the command, which runs the modal dialog and returns only once
  // it is closed.
  script.Then([&](QWidget* modal) {
    auto* dialog = dynamic_cast<CSlideShowDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_EQ(dialog->Sheet()->GetPageCount(), 4);
    EXPECT_EQ(dialog->Sheet()->GetActivePage(), &dialog->FilePage());
    EXPECT_EQ(dialog->FilePage().GetSelectionType(), 1);
    EXPECT_EQ(dialog->FilePage().GetChoice(), 2);
    // Ticks don't-ask for this class of selection only; the second run below depends on it.
    dialog->FilePage().GetDlgItem<QAbstractButton>(viewer::IDC_SS_DONT_ASK)->click();
    qobject_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
  });
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), CREATE_SLIDESHOW));
  ASSERT_TRUE(seen);
  viewer::CSlideShow* show = nullptr;
  // The predicate also stores the show it finds, so `show` is set once the wait succeeds.
  ASSERT_TRUE(PumpUntil([&] { return (show = ShownShow()) != nullptr; }, 60000));
  EXPECT_TRUE(show->windowState() & Qt::WindowFullScreen);
  EXPECT_EQ(SlideNames(*show), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  QTest::keyClick(show, Qt::Key_Escape);
  EXPECT_EQ(ShownShow(), nullptr);

  // The stored don't-ask for several media starts the next one without the dialog.
  {
    // A new settings object over the same key reads what was really stored, not what the dialog
    // held in memory.
    app::CSlideShowOptions stored(Key(), app::kSlideShowPrefix);
    EXPECT_EQ(stored.mediaDontAsk, 1);
  }
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), CREATE_SLIDESHOW));
  // Nothing was queued for this run, so a dialog opened here would have had no step to answer it.
  EXPECT_EQ(script.Left(), 0u);
  ASSERT_TRUE(PumpUntil([&] { return (show = ShownShow()) != nullptr; }, 60000));
  EXPECT_EQ(show->GetSlideCount(), 2);
  QTest::keyClick(show, Qt::Key_Escape);

  // 2201 always asks, on the basic page.
  seen = false;
  script.Then([&](QWidget* modal) {
    auto* dialog = dynamic_cast<CSlideShowDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    seen = true;
    // The don't-ask stored above does not hold this command back; it opens on the basic page,
    // unlike the first command, which began on the file page.
    EXPECT_EQ(dialog->Sheet()->GetActivePage(), &dialog->BasicPage());
    qobject_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDCANCEL))->click();
  });
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), CREATE_SLIDESHOW_CONFIGURE));
  EXPECT_TRUE(seen);
  // Lets queued events run first, so a show that was wrongly started after Cancel would be visible
  // to the check below.
  QApplication::processEvents();
  EXPECT_EQ(ShownShow(), nullptr);
}

TEST_F(SlideShowDialogTest, OnePictureInAFolderOfOneGivesTheTooFewMessage) {
  // A folder of its own, because Pictures holds enough files for a show even when only one is
  // selected.
  const fs::path solo = folder / "Solo";
  fs::create_directories(solo);
  ASSERT_TRUE(Convert("-size 64x48 xc:white '" + (solo / "only.jpg").string() + "'"));
  OpenBrowser(solo);
  ASSERT_TRUE(PumpUntil([&] { return Controller() && IndexOf("only.jpg") >= 0; }, 20000));
  Controller()->SelectItemsById({Controller()->GetItem(IndexOf("only.jpg"))->GetSerial()});
  QApplication::processEvents();
  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    auto* dialog = dynamic_cast<CSlideShowDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    // One picture is class 0, whose default choice takes the folder's files. The folder holds just
    // this one, so OK still finds too few slides.
    EXPECT_EQ(dialog->FilePage().GetSelectionType(), 0);
    EXPECT_EQ(dialog->FilePage().GetDlgItemText(viewer::IDC_SS_SUMMARY),
              foundation::FormatResString(1448, 1));
    qobject_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
  });
  boxes.clear();
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), CREATE_SLIDESHOW));
  EXPECT_EQ(script.Left(), 0u);
  ASSERT_EQ(boxes.size(), 1u);
  // The message is exactly the too-few text: every folder could be listed, so none is named after
  // it.
  EXPECT_EQ(boxes[0], resources::LoadString(1502));
  QApplication::processEvents();
  EXPECT_EQ(ShownShow(), nullptr);
}

TEST_F(SlideShowDialogTest, ViewerCommandOpensTheDialogInViewerMode) {
  Viewer* viewer = MakeViewer();
  // The viewer's own list, a.jpg, pages.tif and b.jpg, is what the show must use; the order
  // matters for the names below.
  ASSERT_TRUE(viewer->SetItems(Items({a, tiff, b}), 0, false, false));
  viewer->show();
  bool seen = false;
  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    auto* dialog = dynamic_cast<CSlideShowDlg*>(modal);
    ASSERT_NE(dialog, nullptr);
    seen = true;
    EXPECT_TRUE(dialog->IsViewerMode());
    EXPECT_EQ(dialog->Sheet()->GetPageCount(), 3);
    // The file page is left out of the sheet, so its index is -1, but the page object still exists
    // and answers with choice 7.
    EXPECT_EQ(dialog->Sheet()->GetPageIndex(&dialog->FilePage()), -1);
    EXPECT_EQ(dialog->Sheet()->GetActivePage(), &dialog->BasicPage());
    EXPECT_EQ(dialog->FilePage().GetChoice(), 7);
    qobject_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
  });
  ASSERT_TRUE(ui::ExecuteCommand(viewer, VIEWER_TOOLS_SLIDESHOW));
  ASSERT_TRUE(seen);
  viewer::CSlideShow* show = nullptr;
  ASSERT_TRUE(PumpUntil([&] { return (show = ShownShow()) != nullptr; }, 60000));
  // The files come in the viewer's order, with the TIFF opened into its three pages between the
  // two pictures.
  EXPECT_EQ(SlideNames(*show),
            (std::vector<std::string>{"a.jpg", "pages.tif", "pages.tif", "pages.tif", "b.jpg"}));
  QTest::keyClick(show, Qt::Key_Escape);
  // Leaving the show with Escape must close the show only and keep the viewer that started it.
  EXPECT_TRUE(viewer->isVisible());
}

}  // namespace
