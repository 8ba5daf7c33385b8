// The PDF wizard as the user meets it: Create > PDF in a real browser window over pictures
// ImageMagick made. The pages are driven through their buttons, the picture list's own drops,
// the transition dialog opened by a click on the list's link; the documents are read back by
// qpdf, pdfinfo and pdftoppm.
#include "create/pdf/wizard/pdf_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser/tool_commands.h"
#include "create/pdf/wizard/pdf_wizard_pages.h"
#include "create/slideshow/glimmerbox_dialogs.h"
#include "create/slideshow/kespa_file_list.h"
#include "create_window_fixture.h"
#include "filelist/file_list_ctrl.h"
#include "pdf_tools.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "slide_show_fixtures.h"
#include "test_env.h"
#include "test_tmpfs.h"
#include "trees/select_items/cx_select_items_dialog.h"
#include "trees/select_items/select_items_file_list.h"
#include "ui/drag_drop.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using create::PDFWizard;
using create_test::Answer;
using namespace pdf_test;

// In the "r g b" form MiddlePixel returns, where Level has already rounded nearly pure channels to
// 0 or 255. Lime is used because ImageMagick's "green" is only half bright.
const char* const kRed = "255 0 0";
const char* const kLime = "0 255 0";
const char* const kBlue = "0 0 255";
const char* const kYellow = "255 255 0";

// Builds the list of file URLs a file manager hands over in a drag. The caller owns it and must
// keep it alive through both the drag-over and the drop.
std::unique_ptr<QMimeData> FilesData(const std::vector<fs::path>& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const fs::path& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
  data->setUrls(urls);
  return data;
}

class PDFWizardTest : public create_test::CreateWindowFixture {
 protected:
  void SetUp() override {
    // The base goes first because it sets `root`, from which both folders are made.
    CreateWindowFixture::SetUp();
    out = root / "Out";
    extra = root / "More";
    fs::create_directories(out);
    fs::create_directories(extra);
  }

  // A picture of the colours (a multi-page TIFF for several) in the browsed folder or `where`.
  void Picture(const std::string& name, const std::vector<std::string>& colours,
               const fs::path& where = {}) {
    ASSERT_TRUE(
        slideshow_test::MakePicture((where.empty() ? folder : where) / name, 40, 30, colours));
  }
  // The yes-or-no boxes answered with `answer` (the fixture's answer is OK).
  void AnswerQuestions(int answer) {
    // The low four bits of a message box type hold its button set, with icon flags above them, so
    // the mask finds yes-or-no boxes whatever their icon. The text is recorded in `boxes` either
    // way, and other boxes get OK.
    ui::SetMessageBoxHook([this, answer](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return (r.type & 0xF) == ui::MB_YESNO ? answer : ui::IDOK;
    });
  }

  // Runs Create > PDF with `drive` driving the wizard once it shows; a wizard the drive left
  // open is cancelled.
  void RunWizard(const std::function<void(PDFWizard&)>& drive) {
    // Execute returns only once the wizard has closed, so the driving code must be in place before
    // the command runs. `ran` catches a command that returns without having shown a wizard.
    bool ran = false;
    Answer<PDFWizard> answer([&](PDFWizard& wizard) {
      ran = true;
      ASSERT_TRUE(picora::test::PumpUntil([&] { return wizard.GetActivePage() != nullptr; }));
      drive(wizard);
      // A failed ASSERT inside `drive` leaves only `drive`. Cancelling here still closes the
      // wizard, so Execute can return and the test can end.
      if (wizard.isVisible()) wizard.PressButton(ui::PSBTN_CANCEL);
    });
    ASSERT_TRUE(Execute(CREATE_PDF));
    EXPECT_TRUE(ran);
  }
  // Waits for the page to change, since that need not happen within the button press. A page that
  // refuses to be left makes the wait run out. Use it only where the move should succeed; tests of
  // a refusal press the button themselves.
  static void Next(PDFWizard& wizard, ui::PropertyPage* expected) {
    wizard.PressButton(ui::PSBTN_NEXT);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return wizard.GetActivePage() == expected; }))
        << "the wizard stands on another page";
  }
  // The mode chosen on the intro page, and the picture page after it.
  static void ChooseMode(PDFWizard& wizard, UINT radio) {
    // The wizard must stand on the intro page, either newly opened or reached again through Back.
    const create::PDFWizardPages& pages = wizard.Pages();
    ASSERT_EQ(wizard.GetActivePage(), pages.intro);
    // CheckDlgButton sets one button and does not clear the others, so all three are written. That
    // matters when a test returns to this page and picks another mode.
    for (const UINT id : {create::PDFIntroPage::kSlideShow, create::PDFIntroPage::kOneDocument,
                          create::PDFIntroPage::kDocumentPerPage})
      pages.intro->CheckDlgButton(id, id == radio ? 1 : 0);
    Next(wizard, pages.files);
  }
  // Gives the names in row order, so comparing them also checks the order of the list.
  static std::vector<std::string> Names(create::CKespaFileList* list) {
    std::vector<std::string> names;
    for (int i = 0; i < list->GetItemCount(true); ++i) names.push_back(list->GetItem(i)->GetName());
    return names;
  }
  static void Press(ui::Window& page, UINT id) {
    // A click on a disabled button does nothing, and a test could then pass or fail far from the
    // cause; hence the checks before it.
    auto* button = dynamic_cast<QAbstractButton*>(page.GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << id;
    button->click();
  }
  // Selects one row of the picture list as a click does.
  void SelectRow(create::PDFFilesPage* files, int row) {
    // Row -1 means all rows: the first call clears the selection and the second selects just the
    // wanted one.
    CFileListCtrl* control = files->GetFileList()->GetList();
    control->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    control->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                          ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    // The page learns of the selection only through idle processing, so the helper pumps until
    // Remove is enabled. A button pressed before that could still be disabled.
    ASSERT_TRUE(picora::test::PumpUntil([&] {
      idle.OnIdle(0);  // the selection notice comes from the idle processing
      return files->GetDlgItem(create::PDFFilesPage::kRemove)->isEnabled();
    }));
  }
  // The transition of entry `entry` chosen in the dialog its link opens.
  static void ChooseTransition(create::PDFListBox* box, int entry, int number) {
    // The link has no rectangle until the list box has laid out its entries, and a click needs
    // one.
    ASSERT_TRUE(picora::test::PumpUntil(
        [&] { return !box->LinkRect(entry, create::CGlimmerboxListBox::kTransition).isEmpty(); }));
    // Captions are not offered for a PDF: their link is either not laid out or disabled.
    EXPECT_TRUE(box->LinkRect(entry, create::CGlimmerboxListBox::kCaption).isEmpty() ||
                !box->IsLinkEnabled(create::CGlimmerboxListBox::kCaption));
    const QPoint at = box->LinkRect(entry, create::CGlimmerboxListBox::kTransition).center();
    // Must exist before the click, because the click is what opens the dialog it answers. `number`
    // has to be one of the listed transitions.
    Answer<create::CGlimmerboxTransitionDlg> answer([&](create::CGlimmerboxTransitionDlg& dialog) {
      EXPECT_EQ(dialog.ListedTransitions(), (std::vector<int>{-1, 0, 1, 8, 3, 2, -2}));
      dialog.SelectTransition(number);
      dialog.OnOK();
    });
    // Sent to the viewport, as LinkRect gives its rectangle in viewport coordinates.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return answer.Done(); }));
  }
  // The build runs from the page's timer; its end state (1 built, 2 failed).
  static int WaitForBuild(PDFWizard& wizard) {
    create::PDFBuildPage* build = wizard.Pages().build;
    EXPECT_TRUE(picora::test::PumpUntil([&] { return build->GetState() != 0; }, 120000));
    return build->GetState();
  }

  fs::path out, extra;
};

TEST_F(PDFWizardTest, ASlideShowTakesTheTransitionsAndDelayChosenOnThePages) {
  const char* colours[] = {"red", "lime", "blue", "yellow", "cyan"};
  for (int i = 0; i < 5; ++i) Picture("p_" + std::to_string(i) + ".jpg", {colours[i]});
  // The number is that of the files the browser is to list, so it must match the pictures made
  // above.
  OpenBrowser(5);
  Select({"p_0.jpg", "p_1.jpg", "p_2.jpg", "p_3.jpg", "p_4.jpg"});
  ASSERT_TRUE(Offered(CREATE_PDF));
  const fs::path pdf = out / "show.pdf";
  RunWizard([&](PDFWizard& wizard) {
    const create::PDFWizardPages& pages = wizard.Pages();
    ChooseMode(wizard, create::PDFIntroPage::kSlideShow);
    EXPECT_EQ(Names(pages.files->GetFileList()),
              (std::vector<std::string>{"p_0.jpg", "p_1.jpg", "p_2.jpg", "p_3.jpg", "p_4.jpg"}));
    EXPECT_TRUE(pages.files->GetDlgItem(create::PDFFilesPage::kMoveUp)->isVisible());
    Next(wizard, pages.fileSettings);

    create::PDFListBox* box = pages.fileSettings->GetListBox();
    ASSERT_EQ(box->GetCount(), 5);
    ChooseTransition(box, 0, 2);  // Dissolve
    ChooseTransition(box, 1, 3);  // Wipe
    // The choice is written to the wizard's own list as soon as the dialog closes. An untouched
    // picture keeps -1.
    EXPECT_EQ(wizard.files.GetAt(0)->transition, 2);
    EXPECT_EQ(wizard.files.GetAt(1)->transition, 3);
    EXPECT_EQ(wizard.files.GetAt(2)->transition, -1);
    EXPECT_FALSE(
        box->LinkValue(*wizard.files.GetAt(1), create::CGlimmerboxListBox::kTransition).empty());
    Next(wizard, pages.transition);

    // With no saved settings: automatic, 2 s, forward, no repeat. A delay of 0 becomes 1.
    create::PDFTransitionPage* show = pages.transition;
    EXPECT_EQ(show->GetDlgItemText(create::PDFTransitionPage::kDelay), "2");
    EXPECT_TRUE(show->IsDlgButtonChecked(create::PDFTransitionPage::kAutomatic));
    // Earlier messages are dropped so that the comparison below proves this edit raised exactly
    // one.
    boxes.clear();
    // The correction happens while the text is being set: the field already reads "1" on the next
    // line, with no page change in between.
    show->SetDlgItemText(create::PDFTransitionPage::kDelay, "0");
    EXPECT_EQ(show->GetDlgItemText(create::PDFTransitionPage::kDelay), "1");
    EXPECT_EQ(boxes, std::vector<std::string>{"時間必須大於或等於 1。"});
    show->SetDlgItemText(create::PDFTransitionPage::kDelay, "3");
    // A name without an extension gets ".pdf".
    show->SetDlgItemText(create::PDFTransitionPage::kOutput, (out / "show").string());
    Next(wizard, pages.build);
    // The extension is added as the page is left, so the field is read after the move to the build
    // page.
    EXPECT_EQ(show->GetDlgItemText(create::PDFTransitionPage::kOutput), pdf.string());
    ASSERT_EQ(WaitForBuild(wizard), 1) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(pages.build->GetDlgItem(create::PDFBuildPage::kOpen)->isVisible());
    wizard.PressButton(ui::PSBTN_FINISH);
  });

  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_TRUE(QpdfClean(pdf));
  EXPECT_EQ(PageCount(pdf), 5);
  const fs::path qdf = root / "show.qdf";
  // The QDF form without object streams leaves dictionaries and scripts as plain text, which the
  // searches below need.
  Tool({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), qdf.string()});
  const std::string expanded = swf_test::ReadBytes(qdf);
  // A page turns with the transition of the picture before it.
  EXPECT_EQ(All(expanded, "/Trans <<[^>]*/S /(\\w+)"),
            (std::vector<std::string>{"R", "Dissolve", "Wipe", "R", "R"}));
  // The delay of 3 set on the page applies to all five pages.
  EXPECT_EQ(All(expanded, "/Dur (\\d+)"), (std::vector<std::string>(5, "3")));
  EXPECT_NE(expanded.find("/OpenAction"), std::string::npos);
  EXPECT_NE(expanded.find("app.fs.usePageTiming = true;"), std::string::npos);
  EXPECT_NE(expanded.find("/PageMode /FullScreen"), std::string::npos);
  EXPECT_EQ(MiddlePixel(pdf, 2), kLime);

  // The settings the build took are those of the next run.
  {
    // Kept in its own block because a PDFOptions object writes its values back when destroyed; it
    // has to be gone before the next wizard runs.
    create::PDFOptions saved;
    EXPECT_EQ(saved.delay, 3u);
    EXPECT_FALSE(saved.manual);
  }

  // A wizard cancelled after its pages changed saves what it read; the next one shows it.
  RunWizard([&](PDFWizard& wizard) {
    const create::PDFWizardPages& pages = wizard.Pages();
    ChooseMode(wizard, create::PDFIntroPage::kSlideShow);
    Next(wizard, pages.fileSettings);
    Next(wizard, pages.transition);
    EXPECT_EQ(pages.transition->GetDlgItemText(create::PDFTransitionPage::kDelay), "3");
    pages.transition->SetDlgItemText(create::PDFTransitionPage::kDelay, "9");
    pages.transition->CheckDlgButton(create::PDFTransitionPage::kRepeat, 1);
    // Going back makes the page hand over the typed 9 and the repeat box. The driver then ends
    // with the wizard open, so RunWizard cancels it.
    wizard.PressButton(ui::PSBTN_BACK);
    ASSERT_TRUE(
        picora::test::PumpUntil([&] { return wizard.GetActivePage() == pages.fileSettings; }));
  });
  create::PDFOptions kept;
  // 3 is the delay the second wizard started with, so the 9 taken over from the page was not
  // saved.
  EXPECT_EQ(kept.delay, 3u);
  EXPECT_FALSE(kept.repeat);
}

TEST_F(PDFWizardTest, OneDocumentHoldsEveryPageInTheOrderOfTheReorderedList) {
  Picture("a.jpg", {"red"});
  Picture("b.jpg", {"lime"});
  Picture("c.jpg", {"blue"});
  Picture("d.jpg", {"yellow"});
  // Three images in one file become three pages, so the document has 4 + 3 = 7.
  Picture("pages.tif", {"white", "black", "magenta"});
  OpenBrowser(5);
  Select({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "pages.tif"});
  const fs::path pdf = out / "all.pdf";
  RunWizard([&](PDFWizard& wizard) {
    const create::PDFWizardPages& pages = wizard.Pages();
    // A slide show first, then back to the intro: the other mode's pages follow instead.
    ChooseMode(wizard, create::PDFIntroPage::kSlideShow);
    Next(wizard, pages.fileSettings);
    wizard.PressButton(ui::PSBTN_BACK);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return wizard.GetActivePage() == pages.files; }));
    wizard.PressButton(ui::PSBTN_BACK);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return wizard.GetActivePage() == pages.intro; }));
    ChooseMode(wizard, create::PDFIntroPage::kOneDocument);
    // An index of -1 means the page is no longer part of the wizard: choosing the other mode took
    // out both slide show pages.
    EXPECT_EQ(wizard.GetPageIndex(pages.fileSettings), -1);
    EXPECT_EQ(wizard.GetPageIndex(pages.transition), -1);
    create::PDFFilesPage* files = pages.files;
    // The TIFF one place up, before the last picture.
    SelectRow(files, 4);
    Press(*files, create::PDFFilesPage::kMoveUp);
    EXPECT_EQ(Names(files->GetFileList()),
              (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "pages.tif", "d.jpg"}));
    Next(wizard, pages.convert);
    EXPECT_EQ(pages.convert->GetDlgItemText(create::PDFConvertPage::kOutput),
              (fs::path(platform::GetUserFolder(platform::UserFolder::kDesktop)) / "images.pdf")
                  .string());
    pages.convert->SetDlgItemText(create::PDFConvertPage::kOutput, pdf.string());
    Next(wizard, pages.build);
    ASSERT_EQ(WaitForBuild(wizard), 1) << ::testing::PrintToString(boxes);
    wizard.PressButton(ui::PSBTN_FINISH);
  });
  EXPECT_TRUE(QpdfClean(pdf));
  ASSERT_EQ(PageCount(pdf), 7);
  // Colours of a, b and c, then the TIFF's white, black and magenta, then d's yellow. The TIFF's
  // images must stay together and in their own order.
  const std::vector<std::string> colours = {kRed,    kLime,       kBlue,  "255 255 255",
                                            "0 0 0", "255 0 255", kYellow};
  for (int page = 1; page <= 7; ++page)
    EXPECT_EQ(MiddlePixel(pdf, page), colours[page - 1]) << page;
  EXPECT_EQ(swf_test::ReadBytes(pdf).find("/PageMode"), std::string::npos) << "not full screen";

  // The same document again: "No" keeps the page and the document as it was.
  const std::string before = swf_test::ReadBytes(pdf);
  AnswerQuestions(ui::IDNO);
  RunWizard([&](PDFWizard& wizard) {
    const create::PDFWizardPages& pages = wizard.Pages();
    ChooseMode(wizard, create::PDFIntroPage::kOneDocument);
    Next(wizard, pages.convert);
    pages.convert->SetDlgItemText(create::PDFConvertPage::kOutput, pdf.string());
    boxes.clear();
    // Pressed directly instead of through Next, as the wizard is expected to stay where it is.
    wizard.PressButton(ui::PSBTN_NEXT);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes.front(), resources::LoadString(1467));
    EXPECT_EQ(wizard.GetActivePage(), pages.convert);
  });
  EXPECT_EQ(swf_test::ReadBytes(pdf), before);
}

TEST_F(PDFWizardTest, AddTakesOnlyPicturesNotListedAndRemovingEveryOneLeavesOnlyBack) {
  Picture("a.jpg", {"red"});
  Picture("b.jpg", {"lime"});
  Picture("c.jpg", {"blue"});
  picora::test::WriteFile(folder / "notes.txt", "not a picture");
  OpenBrowser(4);
  // A file that is no picture leaves the browser's selection without a word.
  Select({"a.jpg", "notes.txt"});
  RunWizard([&](PDFWizard& wizard) {
    const create::PDFWizardPages& pages = wizard.Pages();
    ChooseMode(wizard, create::PDFIntroPage::kOneDocument);
    create::PDFFilesPage* files = pages.files;
    ASSERT_EQ(Names(files->GetFileList()), std::vector<std::string>{"a.jpg"});
    // The picture already listed (twice) and a new one: only the new one comes in.
    Answer<CCXSelectItemsDialog> answer([&](CCXSelectItemsDialog& dialog) {
      CSelectItemsFileList* available = dialog.GetAvailableList();
      // The dialog lists the folder's four files, the text file included; selecting before they
      // are loaded would find nothing.
      ASSERT_TRUE(picora::test::PumpUntil([&] { return available->GetItemCount(true) == 4; }));
      CFileListCtrl* control = available->GetList();
      // The first a.jpg is already in the wizard's list and the second repeats the request, so
      // neither may add a row.
      for (const char* name : {"a.jpg", "a.jpg", "c.jpg"}) {
        control->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
        for (int i = 0; i < available->GetItemCount(true); ++i)
          if (available->GetItem(i)->GetName() == name)
            control->SetItemState(i, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                                  ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
        // Refreshes the button states after the selection changed; Press insists that Add is
        // enabled.
        dialog.UpdateDialogControls();
        Press(dialog, CSelectItemsDialog::kAddId);
      }
      dialog.OnOK();
    });
    // The click returns only after the dialog has closed, so `answer` has to be set up before it
    // and is finished on the next line.
    Press(*files, create::PDFFilesPage::kAdd);
    EXPECT_TRUE(answer.Done());
    EXPECT_EQ(Names(files->GetFileList()), (std::vector<std::string>{"a.jpg", "c.jpg"}));
    ASSERT_TRUE(picora::test::ActivateWindowOf(&wizard));
    EXPECT_NE(wizard.GetWizardButtons() & ui::PSWIZB_NEXT, 0u);
    for (int left = 2; left > 0; --left) {
      // The rows move up after each removal, so row 0 is the right one both times.
      SelectRow(files, 0);
      Press(*files, create::PDFFilesPage::kRemove);
    }
    EXPECT_TRUE(Names(files->GetFileList()).empty());
    // Compared as a whole, not by mask: Back must be the only button left, with neither Next nor
    // Finish.
    EXPECT_EQ(wizard.GetWizardButtons(), DWORD(ui::PSWIZB_BACK));
  });
}

TEST_F(PDFWizardTest, OnePdfPerPictureWritesDistinctFilesAndAsksBeforeReplacingAny) {
  // All three pictures have the stem "a", so naming a document after the stem alone would give
  // a.pdf three times and leave one file.
  Picture("a.jpg", {"red"});
  Picture("a.tif", {"blue"});
  Picture("a.jpg", {"lime"}, extra);
  OpenBrowser(2);
  Select({"a.jpg", "a.tif"});
  // The third picture, of another folder, dropped on the list.
  const auto toMode2Folder = [&](PDFWizard& wizard) {
    const create::PDFWizardPages& pages = wizard.Pages();
    ChooseMode(wizard, create::PDFIntroPage::kDocumentPerPage);
    // Order has no meaning when each picture becomes its own document, so the move buttons are
    // hidden.
    EXPECT_FALSE(pages.files->GetDlgItem(create::PDFFilesPage::kMoveUp)->isVisible());
    EXPECT_FALSE(pages.files->GetDlgItem(create::PDFFilesPage::kMoveDown)->isVisible());
    create::CKespaFileList* list = pages.files->GetFileList();
    CFileListCtrl* control = list->GetList();
    const RECT r = control->GetItemRect(1, ui::LVIR_BOUNDS);
    // A point just inside the right edge of the second row and halfway down it, which puts the
    // drop behind the last picture.
    const POINT after{r.right - 2, (r.top + r.bottom) / 2};
    const auto dropped = FilesData({extra / "a.jpg"});
    // The list has to accept the drag as a link, and the drop is then made with that same effect.
    ASSERT_EQ(list->OnDragOver(control, dropped.get(), 0, after), DWORD(ui::DROPEFFECT_LINK));
    ASSERT_EQ(list->OnDrop(control, dropped.get(), ui::DROPEFFECT_LINK, POINT{}), 1);
    ASSERT_EQ(list->GetItemCount(true), 3);
    Next(wizard, pages.convert);
    // In this mode the output field names a folder, not a file.
    pages.convert->SetDlgItemText(create::PDFConvertPage::kOutput, out.string());
  };
  RunWizard([&](PDFWizard& wizard) {
    toMode2Folder(wizard);
    Next(wizard, wizard.Pages().build);
    ASSERT_EQ(WaitForBuild(wizard), 1) << ::testing::PrintToString(boxes);
    // With several documents there is no single one to open, so the button stays hidden even after
    // success.
    EXPECT_FALSE(wizard.Pages().build->GetDlgItem(create::PDFBuildPage::kOpen)->isVisible());
    wizard.PressButton(ui::PSBTN_FINISH);
  });
  const std::vector<std::string> written = create_test::Tree(out);
  ASSERT_EQ(written.size(), 3u) << ::testing::PrintToString(written);
  std::map<std::string, std::string> bytes;
  std::multiset<std::string> seen;
  for (const std::string& name : written) {
    // Kept by name for the comparison after the refused second run.
    bytes[name] = swf_test::ReadBytes(out / name);
    EXPECT_TRUE(QpdfClean(out / name)) << name;
    EXPECT_EQ(PageCount(out / name), 1) << name;
  }
  for (const std::string& name : written) {
    // MiddlePixel writes its page image beside the PDF it reads. Working on copies in `root` keeps
    // those images out of `out`, whose listing is compared again below.
    const fs::path copy = root / ("check-" + name);
    fs::copy_file(out / name, copy);
    seen.insert(MiddlePixel(copy, 1));
  }
  // The colours are compared without regard to file names. Had one document replaced another, a
  // colour would be missing or doubled.
  EXPECT_EQ(seen, (std::multiset<std::string>{kRed, kLime, kBlue})) << "none overwritten";

  // Again into the same folder: "No" keeps the page and every file as it was.
  AnswerQuestions(ui::IDNO);
  RunWizard([&](PDFWizard& wizard) {
    toMode2Folder(wizard);
    // Cleared after the setup, so the first message is the one this press raises.
    boxes.clear();
    wizard.PressButton(ui::PSBTN_NEXT);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes.front(), "在這個路徑中早已存在一個或多個檔案將被覆蓋。您要繼續嗎?");
    EXPECT_EQ(wizard.GetActivePage(), wizard.Pages().convert);
  });
  // Fatal, because the loop below reads the files by the names written the first time.
  ASSERT_EQ(create_test::Tree(out), written);
  for (const std::string& name : written)
    EXPECT_EQ(swf_test::ReadBytes(out / name), bytes[name]) << name;
  // "Yes" writes them anew under the same names.
  AnswerQuestions(ui::IDYES);
  RunWizard([&](PDFWizard& wizard) {
    toMode2Folder(wizard);
    Next(wizard, wizard.Pages().build);
    ASSERT_EQ(WaitForBuild(wizard), 1);
    wizard.PressButton(ui::PSBTN_FINISH);
  });
  // The names must come out the same on each run. A scheme that avoided existing files would leave
  // six here instead of three.
  EXPECT_EQ(create_test::Tree(out), written);
}

TEST_F(PDFWizardTest, BadPicturesAreToldOnThePageOrEndTheBuildWithoutADocument) {
  Picture("a.jpg", {"red"});
  Picture("b.jpg", {"lime"});
  OpenBrowser(2);
  Select({"a.jpg", "b.jpg"});
  // The picture becomes unreadable once the wizard listed it.
  const std::string good = swf_test::ReadBytes(folder / "b.jpg");
  const auto spoil = [&] { picora::test::WriteFile(folder / "b.jpg", std::string(700, 'x')); };
  RunWizard([&](PDFWizard& wizard) {
    const create::PDFWizardPages& pages = wizard.Pages();
    ChooseMode(wizard, create::PDFIntroPage::kDocumentPerPage);
    // The count is checked before the file is spoiled, so the failure that follows cannot come
    // from a picture that was never listed.
    ASSERT_EQ(pages.files->GetFileList()->GetItemCount(true), 2);
    spoil();
    Next(wizard, pages.convert);
    pages.convert->SetDlgItemText(create::PDFConvertPage::kOutput, out.string());
    boxes.clear();
    wizard.PressButton(ui::PSBTN_NEXT);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return !boxes.empty(); }));

    EXPECT_NE(boxes.front().find("b.jpg"), std::string::npos) << boxes.front();
    EXPECT_EQ(wizard.GetActivePage(), pages.convert) << "the page stays";
  });
  // Not even the document for a.jpg, which is still readable, may be there.
  EXPECT_TRUE(create_test::Tree(out).empty());

  // In one document the same picture ends the build with its message, and no document.
  picora::test::WriteFile(folder / "b.jpg", good);
  const fs::path pdf = out / "all.pdf";
  RunWizard([&](PDFWizard& wizard) {
    const create::PDFWizardPages& pages = wizard.Pages();
    ChooseMode(wizard, create::PDFIntroPage::kOneDocument);
    ASSERT_EQ(pages.files->GetFileList()->GetItemCount(true), 2);
    spoil();
    Next(wizard, pages.convert);
    pages.convert->SetDlgItemText(create::PDFConvertPage::kOutput, pdf.string());
    boxes.clear();
    // Unlike in the per-picture mode, the move to the build page succeeds here, and the unreadable
    // picture shows up only during the build.
    Next(wizard, pages.build);
    // State 2 is a failed build. Exactly one message may appear, and Finish must still close the
    // wizard.
    ASSERT_EQ(WaitForBuild(wizard), 2);
    EXPECT_EQ(pages.build->GetDlgItemText(create::PDFBuildPage::kStatus), "錯誤。");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.front().find("b.jpg"), std::string::npos) << boxes.front();
    EXPECT_FALSE(pages.build->GetDlgItem(create::PDFBuildPage::kOpen)->isVisible());
    wizard.PressButton(ui::PSBTN_FINISH);
  });
  EXPECT_TRUE(create_test::Tree(out).empty());

  // A folder that cannot be written is refused on the page.
  picora::test::WriteFile(folder / "b.jpg", good);
  // A read-only mount refuses writes even to root, which permission bits on a folder would not. It
  // stays mounted until the end of the test, after the wizard has closed.
  create_test::TestTmpfs locked(root / "Locked", "size=64k", MS_RDONLY);
  if (!locked.Mounted()) {
    std::printf("[ SKIPPED  ] no read-only tmpfs here: %s\n", locked.Error().c_str());
    // This is the last part of the test, so leaving here drops nothing else.
    return;
  }
  RunWizard([&](PDFWizard& wizard) {
    const create::PDFWizardPages& pages = wizard.Pages();
    ChooseMode(wizard, create::PDFIntroPage::kOneDocument);
    Next(wizard, pages.convert);
    pages.convert->SetDlgItemText(create::PDFConvertPage::kOutput,
                                  (root / "Locked" / "x.pdf").string());
    boxes.clear();
    wizard.PressButton(ui::PSBTN_NEXT);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes.front(), resources::LoadString(850));
    // The refusal comes before the build starts, with the wizard still on the page where another
    // path can be entered.
    EXPECT_EQ(wizard.GetActivePage(), pages.convert);
  });
}

}  // namespace
