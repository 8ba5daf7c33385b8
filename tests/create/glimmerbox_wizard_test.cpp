// The slide-show wizard as the user meets it: Create > slide show in a real browser window
// over pictures ImageMagick made and a sound sox made. The pages are driven through their
// buttons, the list's own drag and drops of files from a folder, the per-picture dialogs
// opened by clicks on the list's links; the built show is read back from its bytes alone.
// Cancelled on any page, the wizard leaves no file.
#include "create/slideshow/glimmerbox_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "browser/tool_commands.h"
#include "create/slideshow/glimmerbox_dialogs.h"
#include "create/slideshow/glimmerbox_list_box.h"
#include "create/slideshow/glimmerbox_pages.h"
#include "create/slideshow/kespa_file_list.h"
#include "create_window_fixture.h"
#include "model/dir_entries_data_object.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "properties/field_picker.h"
#include "slide_show_fixtures.h"
#include "test_env.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/drag_drop.h"

namespace {

namespace fs = std::filesystem;
using create::CGlimmerboxFilesPage;
using create::CGlimmerboxListBox;
using create::CGlimmerboxWizard;

using create_test::Answer;

// Reads four bytes as a little-endian number, from the highest byte down: 01 02 00 00 gives 0, 0,
// 2, then 2 << 8 | 1 = 513. The cast to an unsigned byte keeps a char of 0x80 or more from
// spreading its sign over the bits above. There is no bounds check, so callers make sure that at +
// 4 bytes exist.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
  return value;
}

// Package entry names are compared with their closing zero byte included. The byte is added as a
// counted string because a "\0" literal would append nothing.
std::string Z(const std::string& text) {
  return text + std::string(1, '\0');
}

// A slide entry's name: its transition, then its texts ended by zero bytes.
struct SlideName {
  // -1 means no transition.
  std::int32_t transition = 0;
  // In the order stored: the tests below read the header at index 0 and the caption at index 2.
  std::vector<std::string> texts;
};
// The bytes 02 00 00 00 'A' 00 00 'B' 00 give transition 2 and the texts "A", "" and "B": two zero
// bytes in a row make an empty text, so later texts keep their index.
SlideName ParseSlideName(const std::string& name) {
  SlideName slide;
  // Too short to hold the transition: the defaults come back, and Get32 is kept from reading past
  // the end.
  if (name.size() < 4) return slide;
  // Signed, so that FF FF FF FF reads as -1.
  slide.transition = std::int32_t(Get32(name, 0));
  for (std::size_t at = 4; at < name.size();) {
    const std::size_t end = name.find('\0', at);
    // A tail without its closing zero byte is dropped, so a cut-off name shows up as a missing
    // text.
    if (end == std::string::npos) break;
    slide.texts.push_back(name.substr(at, end - at));
    at = end + 1;
  }
  return slide;
}

// The pictures' colours, by name: the slides are told apart by them.
struct Colour {
  const char* picture;
  const char* name;
  QRgb rgb;
};
// The closest two are gray and white, 3 * 65 * 65 = 12675 apart in PictureOf's squared measure; a
// new colour should stay about as far from the others. The x_ rows must match the colours SetUp
// gives those two pictures.
const Colour kColours[] = {
    {"p_0.jpg", "red", qRgb(255, 0, 0)},       {"p_1.jpg", "lime", qRgb(0, 255, 0)},
    {"p_2.jpg", "blue", qRgb(0, 0, 255)},      {"p_3.jpg", "yellow", qRgb(255, 255, 0)},
    {"p_4.jpg", "cyan", qRgb(0, 255, 255)},    {"p_5.jpg", "gray", qRgb(190, 190, 190)},
    {"x_0.jpg", "white", qRgb(255, 255, 255)}, {"x_1.jpg", "magenta", qRgb(255, 0, 255)},
};

// The picture whose colour the JPEG's middle shows.
std::string PictureOf(const std::string& jpeg) {
  // The string's length is passed along because JPEG data contains zero bytes.
  const QImage image =
      QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()), "JPG");
  // "?" is no picture's name, so an unreadable slide fails the comparison of the lists and shows
  // there at which place it stands.
  if (image.isNull()) return "?";
  const QRgb c = image.pixel(image.width() / 2, image.height() / 2);
  std::string best = "?";
  // Above the largest possible distance, 3 * 255 * 255 = 195075, so the first row already replaces
  // "?".
  int bestDistance = 1 << 30;
  // The nearest colour wins, since JPEG does not keep colours exactly: (253, 2, 1) is 4 + 4 + 1 =
  // 9 from red but 4 + 64009 + 1 = 64014 from yellow.
  for (const Colour& k : kColours) {
    const int dr = qRed(c) - qRed(k.rgb), dg = qGreen(c) - qGreen(k.rgb),
              db = qBlue(c) - qBlue(k.rgb);
    if (dr * dr + dg * dg + db * db < bestDistance) {
      bestDistance = dr * dr + dg * dg + db * db;
      best = k.picture;
    }
  }
  return best;
}

// Stands in for files dragged from a file manager, which arrive as a list of file URLs. The caller
// owns the result and must keep it alive for as long as the list is working with the pointer.
std::unique_ptr<QMimeData> FilesData(const std::vector<fs::path>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const fs::path& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
  data->setUrls(urls);
  return data;
}

// A test starts with a browser on six pictures, all selected, because the wizard takes its
// pictures from the selection. The extra folder supplies files to drop, and out receives what is
// built, so listing it shows exactly what a wizard left behind.
class GlimmerboxWizardTest : public create_test::CreateWindowFixture {
 protected:
  void SetUp() override {
    // The base goes first: the inherited root and browser helpers are used from here on.
    CreateWindowFixture::SetUp();
    MakePictures(6);
    extra = root / "More";
    fs::create_directories(extra);
    // White and magenta are used by none of the p_ pictures, so PictureOf can tell the dropped
    // slides from the others.
    ASSERT_TRUE(slideshow_test::MakePicture(extra / "x_0.jpg", 64, 48, {"white"}));
    ASSERT_TRUE(slideshow_test::MakePicture(extra / "x_1.jpg", 64, 48, {"magenta"}));
    ASSERT_TRUE(slideshow_test::MakeSound(root / "chime.wav", 2.0, 0.25, 660));
    out = root / "Out";
    fs::create_directories(out);
    // Listed before and after a wizard runs to find forgotten temporaries.
    temporaries = picora::test::TempRoot() / "tmp";
    fs::create_directories(temporaries);
    OpenBrowser(6);
    Select({"p_0.jpg", "p_1.jpg", "p_2.jpg", "p_3.jpg", "p_4.jpg", "p_5.jpg"});
  }

  // Runs Create > slide show with `drive` driving the wizard once it shows; a wizard the
  // drive left open is cancelled.
  void RunWizard(const std::function<void(CGlimmerboxWizard&)>& drive) {
    // Without this flag a wizard that never opened would pass, since none of the checks inside
    // drive would have run.
    bool ran = false;
    // Set up before the command is executed: ran is checked as soon as Execute returns, so the
    // callback has to run while the command is still under way.
    Answer<CGlimmerboxWizard> answer([&](CGlimmerboxWizard& wizard) {
      ran = true;
      ASSERT_TRUE(picora::test::PumpUntil([&] { return wizard.GetActivePage() != nullptr; }));
      drive(wizard);
      // A failed ASSERT inside drive leaves just that function, with the wizard still open.
      // Cancelling here closes it so that the command can end.
      if (wizard.isVisible()) wizard.PressButton(ui::PSBTN_CANCEL);
    });
    ASSERT_TRUE(Execute(CREATE_GLIMMERBOX));
    EXPECT_TRUE(ran);
  }
  // Next, and the page that follows it is the active one.
  static void Next(CGlimmerboxWizard& wizard, create::CGlimmerboxPropertyPage* expected) {
    // The page change is waited for, not assumed. A page that refuses to be left makes the wait
    // fail here, at the step that went wrong. The ASSERT ends this helper and not its caller.
    wizard.PressButton(ui::PSBTN_NEXT);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return wizard.GetActivePage() == expected; }))
        << "the wizard stands on another page";
  }
  static void Press(ui::Window& page, UINT id) {
    // Null both when the page has no such control and when the control is not a button.
    auto* button = dynamic_cast<QAbstractButton*>(page.GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    // A click on a disabled Qt button does nothing, so without this check the failure would appear
    // later and far from its cause.
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  static std::vector<std::string> Names(create::CKespaFileList* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->GetItemCount(true); ++i) names.push_back(list->GetItem(i)->GetName());
    return names;
  }
  // A point inside the list item, left or right of its middle.
  static POINT PointIn(create::CKespaFileList* list, int row, bool beyondMiddle) {
    // Which half of an item the pointer is over decides the side the insertion mark goes to: row 0
    // left of the middle gives mark 0, row 1 right of it gives mark 2. For an item from 0 to 100
    // the points lie at 45 and 55. The item must be wider than 10 pixels for them to fall inside
    // it.
    const RECT r = list->GetList()->GetItemRect(row, ui::LVIR_BOUNDS);
    const int middle = (r.left + r.right) / 2;
    return POINT{beyondMiddle ? middle + 5 : middle - 5, (r.top + r.bottom) / 2};
  }
  // Clicks the link of the entry as the user clicks it.
  static void ClickLink(CGlimmerboxListBox* box, int entry, int link) {
    // Until the list is laid out the rectangle is empty, and its centre would be no place to
    // click.
    ASSERT_TRUE(picora::test::PumpUntil([&] { return !box->LinkRect(entry, link).isEmpty(); }))
        << "the list laid out its links";
    const QPoint at = box->LinkRect(entry, link).center();
    int hitEntry = -1, hitLink = -1;
    // Checked before the click, so that a link drawn in one place and hit in another is told apart
    // from a dialog that fails to open.
    box->HitTest(at, hitEntry, hitLink);
    ASSERT_EQ(hitEntry, entry);
    ASSERT_EQ(hitLink, link);
    // Sent to the viewport, whose coordinates the link's rectangle uses. The caller must have its
    // Answer ready by now, because this click opens the dialog.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
  }
  // The pages the wizard made.
  template <class Page>
  static Page* PageOf(create::CGlimmerboxPropertyPage* page) {
    // Null if the page is of another type.
    return dynamic_cast<Page*>(page);
  }

  fs::path extra, out, temporaries;
};

// The order is changed in three steps. From 0 1 2 3 4 5, two moves up give 2 0 1 3 4 5; dragging
// the last to the front gives 5 2 0 1 3 4; dropping two files at mark 2 gives 5 2 x0 x1 0 1 3 4.
// Captions, sounds and transitions are then set by place in that final order, so slide 0 is
// p_5.jpg and slide 1 is p_2.jpg.
TEST_F(GlimmerboxWizardTest, TheBuiltShowHoldsTheOrderCaptionSoundAndTransitionChosen) {
  ASSERT_TRUE(Offered(CREATE_GLIMMERBOX));
  // Compared with a later listing, so the folder need not be empty to begin with.
  const std::vector<std::string> temporariesBefore = create_test::Tree(temporaries);
  const fs::path show = out / "Trip Show";
  RunWizard([&](CGlimmerboxWizard& wizard) {
    const create::GlimmerboxPages& pages = wizard.Pages();
    // What to make: the executable (the disc-video choice is hidden).
    ASSERT_EQ(wizard.GetActivePage(), pages.intro);
    EXPECT_FALSE(pages.intro->GetDlgItem(create::CGlimmerboxIntroPage::kDiscVideo)->isVisible());
    pages.intro->CheckDlgButton(create::CGlimmerboxIntroPage::kExecutable, 1);
    Next(wizard, pages.files);

    // The pictures: the browser's selection in its order.
    auto* files = PageOf<CGlimmerboxFilesPage>(pages.files);
    ASSERT_NE(files, nullptr);
    create::CKespaFileList* list = files->GetFileList();
    ASSERT_EQ(Names(list), (std::vector<std::string>{"p_0.jpg", "p_1.jpg", "p_2.jpg", "p_3.jpg",
                                                     "p_4.jpg", "p_5.jpg"}));
    // The third to the top with the button, one place at a time.
    CFileListCtrl* control = list->GetList();
    // Row -1 addresses all rows, as in a Windows list view. The old selection is cleared first so
    // that the button moves the third picture alone.
    control->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    control->SetItemState(2, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                          ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    // Press insists on an enabled button, so the selection has to reach the page before the first
    // press.
    ASSERT_TRUE(picora::test::PumpUntil([&] {
      idle.OnIdle(0);  // the selection notice comes from the idle processing
      return files->GetDlgItem(CGlimmerboxFilesPage::kMoveUp)->isEnabled();
    }));
    Press(*files, CGlimmerboxFilesPage::kMoveUp);
    Press(*files, CGlimmerboxFilesPage::kMoveUp);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"p_2.jpg", "p_0.jpg", "p_1.jpg", "p_3.jpg",
                                                     "p_4.jpg", "p_5.jpg"}));
    EXPECT_FALSE(files->GetDlgItem(CGlimmerboxFilesPage::kMoveUp)->isEnabled()) << "at the top";
    // The last dragged before the first: the insertion mark shows where it goes.
    control->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    control->SetItemState(5, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                          ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    // The drag is marked as the list's own until EndOwnDragForTesting, and the data holds the
    // list's sixth item. The drop must therefore move p_5.jpg and not add it again: the list still
    // has six names afterwards.
    list->BeginOwnDragForTesting();
    DirEntriesDataObject own;
    ASSERT_TRUE(own.Build(CDirRefTable{list->GetItem(5)}));
    EXPECT_EQ(list->OnDragOver(control, &own, 0, PointIn(list, 0, false)),
              DWORD(ui::DROPEFFECT_LINK));
    EXPECT_EQ(list->GetInsertMarkIndex(), 0);
    EXPECT_EQ(list->OnDrop(control, &own, ui::DROPEFFECT_LINK, POINT{}), 1);
    list->EndOwnDragForTesting();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"p_5.jpg", "p_2.jpg", "p_0.jpg", "p_1.jpg",
                                                     "p_3.jpg", "p_4.jpg"}));
    // Two pictures dropped from another folder go in at the mark, in order; a folder or a
    // file that is no picture refuses the drop.
    picora::test::WriteFile(extra / "notes.txt", "words");
    EXPECT_EQ(list->OnDragOver(control, FilesData({extra}).get(), 0, PointIn(list, 1, true)),
              DWORD(ui::DROPEFFECT_NONE));
    // One unsuitable file refuses the whole set, even though x_0.jpg alone would be welcome.
    EXPECT_EQ(list->OnDragOver(control, FilesData({extra / "x_0.jpg", extra / "notes.txt"}).get(),
                               0, PointIn(list, 1, true)),
              DWORD(ui::DROPEFFECT_NONE));
    // Held in a variable because the drag over the list and the drop both use the same data.
    const auto dropped = FilesData({extra / "x_0.jpg", extra / "x_1.jpg"});
    EXPECT_EQ(list->OnDragOver(control, dropped.get(), 0, PointIn(list, 1, true)),
              DWORD(ui::DROPEFFECT_LINK));
    EXPECT_EQ(list->GetInsertMarkIndex(), 2);
    // The place comes from the mark that the last OnDragOver set, not from the point passed here:
    // the point is (0, 0), yet the files land at index 2.
    EXPECT_EQ(list->OnDrop(control, dropped.get(), ui::DROPEFFECT_LINK, POINT{}), 1);
    const std::vector<std::string> order = {"p_5.jpg", "p_2.jpg", "x_0.jpg", "x_1.jpg",
                                            "p_0.jpg", "p_1.jpg", "p_3.jpg", "p_4.jpg"};
    EXPECT_EQ(Names(list), order);
    Next(wizard, pages.fileSettings);
    // Six selected and two dropped. By now the wizard has its own list of the files, and the
    // dialogs below write their results into it.
    ASSERT_EQ(wizard.files.GetCount(), 8);

    // Each picture's caption, sound and transition through the list's links.
    auto* settings = PageOf<create::CGlimmerboxFileSettingsPage>(pages.fileSettings);
    // Entry i of this box belongs to wizard.files.GetAt(i), which is how the results are checked
    // below.
    CGlimmerboxListBox* box = settings->GetListBox();
    ASSERT_EQ(box->GetCount(), 8);
    // The caption is stored with the tag unexpanded; the build turns it into "Shot p_5.jpg".
    const std::string caption = "Shot " + NameToken();
    {
      // "Shot " typed, then the file name's tag picked in the field picker.
      Answer<create::CGlimmerboxCaptionDlg> answer([&](create::CGlimmerboxCaptionDlg& dialog) {
        dialog.SetDlgItemText(create::CGlimmerboxCaptionDlg::kText, "Shot ");
        auto* edit = dialog.GetDlgItem<ui::Edit>(create::CGlimmerboxCaptionDlg::kText);
        ASSERT_NE(edit, nullptr);
        // The tag goes in at the cursor, and setting the text does not leave the cursor at its
        // end. Without this step the tag could land in front of "Shot ".
        edit->textEdit()->moveCursor(QTextCursor::End);
        bool picked = false;
        // Nested inside the caption dialog's answer and set up before OnInsert, which opens the
        // picker.
        Answer<CMultiplePropertyPickerDialog> pick([&](CMultiplePropertyPickerDialog& picker) {
          ui::TreeCtrl& tree = *picker.GetTree();
          for (ui::HTREEITEM group = tree.GetChildItem(ui::TVI_ROOT); group;
               group = tree.GetNextSiblingItem(group)) {
            // The tree keeps two kinds of item data: a group carries a pointer to its table, while
            // a field carries its index in that table. The field's data makes sense only together
            // with its parent's.
            const auto* table =
                reinterpret_cast<const MetadataFieldTable*>(tree.GetItemData(group));
            // The field is looked up by group index and code, not by its label, so the wording
            // shown in the tree does not matter.
            if (!table || table->GetGroupIndex() != 1) continue;
            for (ui::HTREEITEM field = tree.GetChildItem(group); field;
                 field = tree.GetNextSiblingItem(field))
              if (table->GetAt(int(tree.GetItemData(field)))->code == 4) {
                tree.SetCheck(field, true);
                picked = true;
              }
          }
          picker.OnOK();
        });
        dialog.OnInsert();
        EXPECT_TRUE(picked) << "the file name is among the fields";
        EXPECT_EQ(dialog.GetDlgItemText(create::CGlimmerboxCaptionDlg::kText), caption);
        dialog.OnOK();
      });
      ClickLink(box, 0, CGlimmerboxListBox::kCaption);
      EXPECT_TRUE(answer.Done());
    }
    EXPECT_EQ(wizard.files.GetAt(0)->caption, caption);
    {
      // A file that is no sound is refused with a message; the sound then is taken.
      Answer<create::CGlimmerboxAudioDlg> answer([&](create::CGlimmerboxAudioDlg& dialog) {
        EXPECT_TRUE(dialog.IsDlgButtonChecked(create::CGlimmerboxAudioDlg::kFile));
        dialog.SetDlgItemText(create::CGlimmerboxAudioDlg::kPath, (extra / "notes.txt").string());
        // Emptied so that the count below covers just the message about notes.txt, which was
        // written earlier in this test.
        boxes.clear();
        dialog.OnOK();
        EXPECT_EQ(boxes.size(), 1u);
        // The refusal keeps the dialog open, which is what lets the second path be tried in the
        // same dialog.
        EXPECT_TRUE(dialog.isVisible());
        dialog.SetDlgItemText(create::CGlimmerboxAudioDlg::kPath, (root / "chime.wav").string());
        dialog.OnOK();
      });
      ClickLink(box, 1, CGlimmerboxListBox::kSound);
      EXPECT_TRUE(answer.Done());
    }
    {
      Answer<create::CGlimmerboxTransitionDlg> answer(
          [&](create::CGlimmerboxTransitionDlg& dialog) {
            // The list holds numbers, with two special ones at its ends: -1 for none and -2 for
            // random. The engine's own transitions lie between them.
            const std::vector<int> listed = dialog.ListedTransitions();
            ASSERT_GE(listed.size(), 4u);
            EXPECT_EQ(listed.front(), -1) << "none first";
            EXPECT_EQ(listed.back(), -2) << "random last";
            EXPECT_EQ(dialog.GetTransitionName(2), "淡出淡入");
            auto* transitions =
                dialog.GetDlgItem<ui::ListBox>(create::CGlimmerboxTransitionDlg::kList);
            // Row 0 is none, so rows 1, 2 and 3 are the engine's numbers 0, 1 and 2. That is why
            // row 3 is stored as transition 2.
            transitions->SetCurSel(3);  // none, then the engine's: Fade is its third
            dialog.OnOK();
          });
      ClickLink(box, 1, CGlimmerboxListBox::kTransition);
      EXPECT_TRUE(answer.Done());
    }
    EXPECT_EQ(wizard.files.GetAt(1)->audioFile, (root / "chime.wav").string());
    EXPECT_EQ(wizard.files.GetAt(1)->transition, 2);
    EXPECT_EQ(box->LinkValue(*wizard.files.GetAt(1), CGlimmerboxListBox::kTransition), "淡出淡入");
    Next(wizard, pages.settings);
    Next(wizard, pages.output);

    // The output: the smallest size into the test's folder.
    auto* output = PageOf<create::CGlimmerboxOutputPage>(pages.output);
    EXPECT_EQ(output->GetDlgItem<ui::ComboBox>(create::CGlimmerboxOutputPage::kSize)->GetCount(),
              6);
    // Index 0 is the 640x480 entry, as GetOutputSize confirms below.
    output->GetDlgItem<ui::ComboBox>(create::CGlimmerboxOutputPage::kSize)->SetCurSel(0);
    output->SetDlgItemText(create::CGlimmerboxOutputPage::kPath, show.string());
    int width = 0, height = 0;
    output->GetOutputSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    Next(wizard, pages.build);

    // The build runs from the page's timer; Finish comes on once it is done.
    auto* build = PageOf<create::CGlimmerboxBuildPage>(pages.build);
    // The state is 0 until the build ends, and 1 means success. Waiting for any other state than 0
    // lets a failed build show at once, with its message boxes printed, instead of after the long
    // time limit.
    ASSERT_TRUE(picora::test::PumpUntil([&] { return build->GetState() != 0; }, 120000));
    EXPECT_EQ(build->GetState(), 1) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(build->GetDlgItem(create::CGlimmerboxBuildPage::kRun)->isVisible());
    EXPECT_FALSE(build->GetDlgItem(create::CGlimmerboxBuildPage::kInstall)->isVisible());
    wizard.PressButton(ui::PSBTN_FINISH);
  });

  // The show: the player with its package; the slides in the list's order.
  EXPECT_EQ(create_test::Tree(out), std::vector<std::string>{"Trip Show"});
  EXPECT_EQ(create_test::Tree(temporaries), temporariesBefore) << "no temporary left";
  const std::string bytes = picora::test::ReadFile(show);
  const slideshow_test::RawPackage package = slideshow_test::ReadRawPackage(bytes);
  ASSERT_EQ(package.error, "");
  std::vector<std::string> pictures;
  std::vector<SlideName> names;
  // Kept in step with pictures and names: a slide without sound adds an empty string, so one index
  // means the same slide in all three.
  std::vector<std::string> sounds;  // the sound after each slide's "Audio", or empty
  for (std::size_t i = 0; i < package.entries.size(); ++i) {
    const slideshow_test::RawEntry& entry = package.entries[i];
    // Settings, sound markers and sound data are passed over; what remains are the slides, in
    // package order.
    if (entry.name == Z("Global Properties") || entry.name == Z("Audio") ||
        entry.name.find(".wma") != std::string::npos)
      continue;
    pictures.push_back(PictureOf(slideshow_test::EntryData(bytes, entry)));
    names.push_back(ParseSlideName(entry.name));
    std::string sound;
    // A slide's sound is the entry two places on, with "Audio" in between. With a slide at 2,
    // "Audio" at 3 and the .wma entry at 4, i = 2 finds entry 4. The size check comes first, so
    // the last slides do not look past the end.
    if (i + 2 < package.entries.size() && package.entries[i + 1].name == Z("Audio") &&
        package.entries[i + 2].name.find(".wma") != std::string::npos)
      sound = package.entries[i + 2].name;
    sounds.push_back(sound);
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"p_5.jpg", "p_2.jpg", "x_0.jpg", "x_1.jpg",
                                                "p_0.jpg", "p_1.jpg", "p_3.jpg", "p_4.jpg"}));
  // Fatal, because the checks below index into the list.
  ASSERT_EQ(names.size(), 8u);
  ASSERT_EQ(names[0].texts.size(), 3u);
  EXPECT_EQ(names[0].texts[2], "Shot p_5.jpg") << "the caption's tag expanded";
  EXPECT_EQ(names[1].transition, 2);
  EXPECT_EQ(names[0].transition, -1);
  // The stored name keeps the source file's name as well as .wma, so it is searched and not
  // compared whole.
  EXPECT_NE(sounds[1].find("chime.wav"), std::string::npos) << sounds[1];
  for (std::size_t i = 0; i < sounds.size(); ++i)
    if (i != 1) {
      EXPECT_EQ(sounds[i], "") << "slide " << i;
    }
}

// XScreenSaver's settings live in ~/.xscreensaver, so HOME is pointed at a folder of the test's
// own while the wizard runs, and the user's real file is left alone.
TEST_F(GlimmerboxWizardTest, AScreenSaverIsTestedAndInstalledIntoXScreenSaversList) {
  const fs::path home = root / "home";
  fs::create_directories(home);
  // Copied into a string, because the pointer getenv returns need not stay valid once setenv
  // changes the variable.
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", home.c_str(), 1);
  // A small settings file with one program and a further setting after the list, to show that
  // installing keeps what it does not have to change.
  const std::string settings =
      "mode:\t\trandom\nselected:\t-1\nprograms:\t\t\\\n\t\t\t\tmaze -root\t\t\\n\n"
      "lock:\t\tFalse\n";
  picora::test::WriteFile(home / ".xscreensaver", settings);
  const fs::path saver = out / "Trip Saver";
  const fs::path installed = fs::path(create::InstalledScreenSaverPath(saver.string()));
  // A copy left by an earlier run would make a failed installation look like a success. Removing a
  // file that is not there is no error.
  fs::remove(installed);
  RunWizard([&](CGlimmerboxWizard& wizard) {
    const create::GlimmerboxPages& p = wizard.Pages();
    // CheckDlgButton sets one button and does not clear its neighbours, so the executable choice
    // is switched off by hand.
    p.intro->CheckDlgButton(create::CGlimmerboxIntroPage::kExecutable, 0);
    p.intro->CheckDlgButton(create::CGlimmerboxIntroPage::kScreenSaver, 1);
    Next(wizard, p.files);
    Next(wizard, p.fileSettings);
    Next(wizard, p.settings);
    Next(wizard, p.output);
    // Each size's label says the size the build makes.
    auto* sizes = p.output->GetDlgItem<ui::ComboBox>(create::CGlimmerboxOutputPage::kSize);
    // The first five entries are compared with the static GetOutputSize that the label is meant to
    // describe; entry 0 must contain "640x480", for example.
    for (int i = 0; i < 5; ++i) {
      int width = 0, height = 0;
      CGlimmerboxWizard::GetOutputSize(DWORD(i), width, height);
      const std::string label = sizes->itemText(i).toStdString();
      EXPECT_NE(label.find(std::to_string(width) + "x" + std::to_string(height)), std::string::npos)
          << label;
    }
    // A fixed number, so that a label and GetOutputSize that were wrong in the same way would
    // still be noticed.
    EXPECT_NE(sizes->itemText(3).toStdString().find("1280x1024"), std::string::npos);
    sizes->SetCurSel(0);
    p.output->SetDlgItemText(create::CGlimmerboxOutputPage::kPath, saver.string());
    Next(wizard, p.build);
    auto* build = PageOf<create::CGlimmerboxBuildPage>(p.build);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return build->GetState() != 0; }, 120000));
    ASSERT_EQ(build->GetState(), 1) << ::testing::PrintToString(boxes);
    EXPECT_FALSE(build->GetDlgItem(create::CGlimmerboxBuildPage::kRun)->isVisible());
    EXPECT_TRUE(build->GetDlgItem(create::CGlimmerboxBuildPage::kTest)->isVisible());
    EXPECT_TRUE(build->GetDlgItem(create::CGlimmerboxBuildPage::kInstall)->isVisible());
    // Ticked before installing: this choice is what turns the mode to "one" and selects the new
    // saver in the settings checked below.
    build->CheckDlgButton(create::CGlimmerboxBuildPage::kDefault, 1);
    boxes.clear();
    Press(*build, create::CGlimmerboxBuildPage::kInstall);
    EXPECT_EQ(boxes.size(), 1u) << "installed";
    wizard.PressButton(ui::PSBTN_FINISH);
  });
  ::setenv("HOME", oldHome.c_str(), 1);
  // The copy in the data folder is the built file; XScreenSaver runs it now.
  EXPECT_EQ(picora::test::ReadFile(installed), picora::test::ReadFile(saver));
  const std::string text = picora::test::ReadFile(home / ".xscreensaver");
  // Programs are counted from zero, so selected: 1 is the new entry after maze. The program list
  // is one setting spread over several lines, which is why maze's line gains a backslash to carry
  // it on. The lock line must come through unchanged.
  EXPECT_EQ(text,
            "mode:\t\tone\nselected:\t1\nprograms:\t\t\\\n\t\t\t\tmaze -root\t\t\\n\\\n"
            "  \"Picora: Trip Saver\"  '" +
                installed.string() +
                "' -s  \\n\n"
                "lock:\t\tFalse\n");
  // Rewriting the settings leaves no backup or temporary beside them.
  EXPECT_EQ(create_test::Tree(home), std::vector<std::string>{".xscreensaver"});
  // The show, run as the screen saver it is, starts with its first picture.
  const fs::path frame = root / "saver.png";
  // Started as a program of its own from the installed path. The offscreen platform lets it draw
  // without a display, and the frame it writes is the proof that it got as far as a picture.
  const slideshow_test::Run run = slideshow_test::RunProgram(
      {installed.string(), "--first-frame", frame.string()}, {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(QImage(QString::fromStdString(frame.string())).isNull());
  // The installed copy lies outside the test's home folder, as the listing above shows, so it has
  // to be removed by itself.
  fs::remove(installed);
}

// After the file settings the wizard branches: a movie goes through flashSettings and flashOutput,
// where the other formats go through settings and output.
TEST_F(GlimmerboxWizardTest, AFlashMovieTakesItsOwnPagesAndOnlyTheTransitionLink) {
  const fs::path movie = out / "trip.swf";
  RunWizard([&](CGlimmerboxWizard& wizard) {
    const create::GlimmerboxPages& p = wizard.Pages();
    p.intro->CheckDlgButton(create::CGlimmerboxIntroPage::kExecutable, 0);
    p.intro->CheckDlgButton(create::CGlimmerboxIntroPage::kFlash, 1);
    Next(wizard, p.files);
    Next(wizard, p.fileSettings);
    CGlimmerboxListBox* box =
        PageOf<create::CGlimmerboxFileSettingsPage>(p.fileSettings)->GetListBox();
    EXPECT_TRUE(box->IsLinkEnabled(CGlimmerboxListBox::kTransition));
    EXPECT_FALSE(box->IsLinkEnabled(CGlimmerboxListBox::kCaption)) << "a movie has no captions";
    EXPECT_FALSE(box->IsLinkEnabled(CGlimmerboxListBox::kSound));
    Next(wizard, p.flashSettings);
    Next(wizard, p.flashOutput);
    // Switched off so that the movie is the one file expected in the output folder.
    p.flashOutput->CheckDlgButton(create::CGlimmerboxFlashOutputPage::kHtml, 0);
    p.flashOutput->SetDlgItemText(create::CGlimmerboxFlashOutputPage::kPath, movie.string());
    Next(wizard, p.build);
    auto* build = PageOf<create::CGlimmerboxBuildPage>(p.build);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return build->GetState() != 0; }, 120000));
    EXPECT_EQ(build->GetState(), 1) << ::testing::PrintToString(boxes);
    wizard.PressButton(ui::PSBTN_FINISH);
  });
  EXPECT_EQ(create_test::Tree(out), std::vector<std::string>{"trip.swf"});
  const std::string bytes = picora::test::ReadFile(movie);
  // Get32 reads bytes 4 to 7 below, so at least eight must exist.
  ASSERT_GE(bytes.size(), 8u);
  // "FWS" marks an uncompressed movie. The length in the header is that of the uncompressed movie,
  // so it can be compared with the file's size directly.
  EXPECT_EQ(bytes.substr(0, 3), "FWS");
  EXPECT_EQ(Get32(bytes, 4), bytes.size()) << "the header's length is the file's";
}

TEST_F(GlimmerboxWizardTest, TheHeaderOfTheTextTabIsOnEverySlideWithItsTagsExpanded) {
  const fs::path show = out / "Header Show";
  const std::string header = "From " + NameToken();
  RunWizard([&](CGlimmerboxWizard& wizard) {
    const create::GlimmerboxPages& p = wizard.Pages();
    Next(wizard, p.files);
    Next(wizard, p.fileSettings);
    Next(wizard, p.settings);
    auto* settings = PageOf<create::CGlimmerboxSettingsPage>(p.settings);
    create::CGlimmerboxTextTab& text = settings->Text();
    ASSERT_TRUE(settings->Sheet()->SetActivePage(&text));
    const create::CGlimmerboxTextTab::Ids ids = create::CGlimmerboxTextTab::kHeader;
    // The text is set while the header is hidden, then the box is ticked: GetHeaderText goes from
    // empty to the full text, so hiding a header does not lose what was typed.
    text.CheckDlgButton(ids.show, 0);
    text.SetDlgItemText(ids.text, header);
    EXPECT_EQ(text.GetHeaderText(), "") << "a header not shown has no text";
    text.CheckDlgButton(ids.show, 1);
    EXPECT_EQ(text.GetHeaderText(), header);
    Next(wizard, p.output);
    p.output->GetDlgItem<ui::ComboBox>(create::CGlimmerboxOutputPage::kSize)->SetCurSel(0);
    p.output->SetDlgItemText(create::CGlimmerboxOutputPage::kPath, show.string());
    Next(wizard, p.build);
    auto* build = PageOf<create::CGlimmerboxBuildPage>(p.build);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return build->GetState() != 0; }, 120000));
    EXPECT_EQ(build->GetState(), 1) << ::testing::PrintToString(boxes);
    wizard.PressButton(ui::PSBTN_FINISH);
  });
  const std::string bytes = picora::test::ReadFile(show);
  const slideshow_test::RawPackage package = slideshow_test::ReadRawPackage(bytes);
  ASSERT_EQ(package.error, "");
  std::vector<std::string> headers;
  for (const slideshow_test::RawEntry& entry : package.entries) {
    if (entry.name == Z("Global Properties") || entry.name == Z("Audio") ||
        entry.name.find(".wma") != std::string::npos)
      continue;
    const SlideName name = ParseSlideName(entry.name);
    // The header is the first text of a slide's name. A name without texts gives "?", which keeps
    // the list's places right and fails the comparison.
    headers.push_back(name.texts.empty() ? std::string("?") : name.texts[0]);
  }
  EXPECT_EQ(headers, (std::vector<std::string>{"From p_0.jpg", "From p_1.jpg", "From p_2.jpg",
                                               "From p_3.jpg", "From p_4.jpg", "From p_5.jpg"}));
}

// The basket gets p_4, p_1 and p_3, in an order the browser does not have, and two of them are
// selected. The browser still has its own selection of six, so the names p_4.jpg and p_1.jpg in
// the wizard can come from the basket alone.
TEST_F(GlimmerboxWizardTest, FromTheImageBasketTheWizardTakesTheBasketsSelection) {
  CImageBasketBar* bar = browser->GetImageBasketBar();
  browser->ShowPane(bar, true, false, true);
  // The basket, and then its window, may come into being some time after the pane is shown, so
  // both are waited for before use.
  ASSERT_TRUE(picora::test::PumpUntil([&] { return bar->GetBasket() != nullptr; }));
  CImageBasket* basket = bar->GetBasket();
  ASSERT_TRUE(picora::test::PumpUntil([&] { return basket->IsCreated(); }));
  const auto item = [&](const std::string& name) {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (List()->GetItem(i)->GetName() == name) return List()->GetItem(i);
    // An empty pointer when no picture has the name.
    return DirEntryRefCountPtr();
  };
  basket->AddItems(CDirRefTable{item("p_4.jpg"), item("p_1.jpg"), item("p_3.jpg")});
  ASSERT_EQ(basket->GetItemCount(true), 3);
  // The focused pane decides whose selection the command takes, so the focus must have arrived
  // before the command is offered and run.
  basket->GetList()->setFocus();
  ASSERT_TRUE(
      picora::test::PumpUntil([&] { return browser->GetFocusedPane() == kPaneImageBasket; }));
  basket->SelectItemsById({basket->GetItem(0)->GetSerial(), basket->GetItem(1)->GetSerial()});
  ASSERT_TRUE(Offered(CREATE_GLIMMERBOX));
  bool ran = false;
  // RunWizard is not used here, because the command has to be sent from the basket's list and not
  // through Execute.
  Answer<CGlimmerboxWizard> answer([&](CGlimmerboxWizard& wizard) {
    ran = true;
    EXPECT_TRUE(wizard.UsesImageBasket());
    Next(wizard, wizard.Pages().files);
    auto* files = PageOf<CGlimmerboxFilesPage>(wizard.Pages().files);
    EXPECT_EQ(Names(files->GetFileList()), (std::vector<std::string>{"p_4.jpg", "p_1.jpg"}));
    wizard.PressButton(ui::PSBTN_CANCEL);
  });
  // The command as the basket's focus sends it.
  ASSERT_TRUE(ui::ExecuteCommand(basket->GetList(), CREATE_GLIMMERBOX));
  EXPECT_TRUE(ran);
  EXPECT_EQ(create_test::Tree(out), std::vector<std::string>{});
}

TEST_F(GlimmerboxWizardTest, CancelOnAnyPageLeavesNoFile) {
  const std::vector<std::string> temporariesBefore = create_test::Tree(temporaries);
  // Cancelled on the intro, files, file settings, settings and output pages in turn, the
  // output page with a file named.
  for (int pagesPassed = 0; pagesPassed <= 4; ++pagesPassed) {
    // Names the number of pages passed in any failure, since the five rounds share the same
    // checks.
    SCOPED_TRACE(pagesPassed);
    RunWizard([&](CGlimmerboxWizard& wizard) {
      const create::GlimmerboxPages& p = wizard.Pages();
      create::CGlimmerboxPropertyPage* sequence[] = {p.intro, p.files, p.fileSettings, p.settings,
                                                     p.output};
      // Starts at 1 because the wizard already stands on the intro page. With pagesPassed = 2 it
      // goes to files and then to file settings; with 0 it is cancelled at once.
      for (int i = 1; i <= pagesPassed; ++i) Next(wizard, sequence[i]);
      if (wizard.GetActivePage() == p.output)
        p.output->SetDlgItemText(create::CGlimmerboxOutputPage::kPath,
                                 (out / "Cancelled Show").string());
      ASSERT_TRUE(wizard.GetButton(ui::IDCANCEL)->isVisible());
      wizard.PressButton(ui::PSBTN_CANCEL);
      // Checked here because RunWizard would quietly cancel a wizard that was still open.
      EXPECT_FALSE(wizard.isVisible());
    });
    // Looked at after each round, so that a file left behind is tied to the page the wizard was
    // cancelled on.
    EXPECT_EQ(create_test::Tree(out), std::vector<std::string>{}) << "no output";
    EXPECT_EQ(create_test::Tree(temporaries), temporariesBefore) << "no temporary left";
  }
}

}  // namespace
