// The print dialog opened by the browser's print commands over a real catalog: each command
// opens its mode with the selection; the sizes, a custom size and the contact sheet chosen in
// one run are there in the next; the dialog's place is kept across runs.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options_dialog/color_mgt_page.h"
#include "app/settings/color_manager.h"
#include "app/settings/file_list_options.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/tool_commands.h"
#include "browser_window_fixture.h"
#include "cups_scheduler.h"
#include "dialog_script.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/registry/reg_key.h"
#include "model/dir_entry.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "print/add_printer.h"
#include "print/contact_sheet_format_dlg.h"
#include "print/full_page_format_dlg.h"
#include "print/header_footer_dlg.h"
#include "print/page_layout.h"
#include "print/page_settings_dlg.h"
#include "print/print_dlg.h"
#include "print/print_entry.h"
#include "print/print_format_store.h"
#include "print/printer_metrics.h"
#include "print/printer_settings_dlg.h"
#include "print_window_fixture.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/controls/slider.h"
#include "ui/font_dialog.h"
#include "ui/message_box.h"
#include "window_host_double.h"

namespace {

using namespace print_test;
// The fixture, not the print entry points' interface of the same name.
using picora::test::NoScheduler;
using print_test::PrintDialogs;

// Each command must pass on the same three selected pictures. FILE_PRINT1 reopens on the layout
// used last, as SizesAndContactSheetChosenInOneRunAreThereInTheNext checks, so expecting the
// full-page layout in the first case relies on no other layout having been stored before it.
TEST_F(PrintDialogs, EachPrintCommandOpensItsModeWithTheSelection) {
  SelectAll();
  struct Case {
    UINT id;
    int mode;
    int layout;
  };
  for (const Case c : {Case{FILE_PRINT1, kModeBoth, kLayoutFullPage},
                       Case{PRINT_CONTACTSHEET, kModeContactSheet, kLayoutContactSheet},
                       Case{CREATE_CONTACTSHEET, kModeToFile, kLayoutToFile}}) {
    RunPrint(c.id, [&](CPrintDlg& dialog) {
      EXPECT_EQ(dialog.GetMode(), c.mode);
      EXPECT_EQ(dialog.GetLayout(), c.layout);
      EXPECT_EQ(dialog.ImageCount(), 3u);
      EXPECT_EQ(dialog.Request().owner, browser.get());
      EXPECT_GE(dialog.width(), kMinDialogWidth);
      // Laid out: three full pages, or one sheet of three cells; the first is shown.
      EXPECT_EQ(dialog.GetDlgItemText(IDC_PRINT_PAGE_TEXT),
                c.layout == kLayoutFullPage ? "第 1 頁，共 3 頁" : "第 1 頁，共 1 頁");
      EXPECT_TRUE(dialog.GetDlgItem(IDC_PRINT_PRINT)->isEnabled());
      // The button that switches to full pages shows where both layouts can be chosen, which is
      // the kModeBoth case. The unit list is hidden when the sheet goes to a file, whose size is
      // counted in pixels rather than inches or millimetres.
      EXPECT_EQ(dialog.GetDlgItem(IDC_PRINT_FULL_PAGE)->isVisible(), c.mode == kModeBoth);
      EXPECT_EQ(dialog.GetDlgItem(IDC_PRINT_UNITS)->isVisible(), c.mode != kModeToFile);
    });
  }
}

// The picture comes straight from a pointer instead of the browser's list, so a contact sheet is
// not offered and the mode is kModeFullPage rather than kModeBoth.
TEST_F(PrintDialogs, APictureInMemoryOpensTheFullPageDialogWithoutItems) {
  plugins::Image picture((folder / "b.jpg").string().c_str());
  PrintRequest request;
  request.owner = browser.get();
  request.productName = "Picora";
  request.optionsKey = "Software\\PicoraTest\\Print\\PrintOptions";
  int answer = -2;
  RunPrintFrom([&] { answer = PrintDialogsSlot()->ShowPrintDialogForImages(request, {&picture}); },
               [&](CPrintDlg& dialog) {
                 EXPECT_EQ(dialog.GetMode(), kModeFullPage);
                 EXPECT_EQ(dialog.ImageCount(), 1u);
                 // The request built above does not set inMemory; ShowPrintDialogForImages has to
                 // mark it.
                 EXPECT_TRUE(dialog.Request().inMemory);
                 EXPECT_FALSE(dialog.GetDlgItem(IDC_PRINT_CONTACT_SHEET)->isVisible());
               });
  EXPECT_EQ(answer, kPrintShown);
  EXPECT_GT(picture.GetPageCount(), 0) << "the page information was read before the dialog";
}

// Runs the print entry point with fullDialog 0 and interactive false, and tells two failures
// apart: kPrintFailed when the document cannot start, and kPrintNotShown when there is no hub to
// work with.
TEST_F(PrintDialogs, APrintWithoutTheDialogShowsNothingAndSaysWhenItCannotStart) {
  std::vector<DirEntryRefCountPtr> items;
  for (int i = 0; i < List()->GetItemCount(true); ++i) items.push_back(List()->GetItem(i));
  PrintRequest request;
  request.productName = "Picora";
  request.optionsKey = "Software\\PicoraTest\\Print\\PrintOptions";
  request.fullDialog = 0;
  request.interactive = false;
  bool shown = false;
  QTimer watch;
  // The timer fires while the entry point runs its own event loop. Qt counts a dialog with
  // WA_DontShowOnScreen as visible although nothing reaches the screen, so the attribute is tested
  // too; without that check the hidden dialog would be reported as shown.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<CPrintDlg*>(QApplication::activeModalWidget());
    if (dialog && dialog->isVisible() && !dialog->testAttribute(Qt::WA_DontShowOnScreen))
      shown = true;
  });
  watch.start(5);
  // The pages are laid out, but the PDF file that stands in for a missing printer has no
  // folder to go to: no document can start.
  std::ofstream(fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs")
      << "XDG_DOCUMENTS_DIR=\"" << (folder / "no such folder").string() << "\"\n";
  {
    NoScheduler none;
    EXPECT_EQ(print::ShowPrintImagesDialog(request, hub.get(), &items), kPrintFailed);
  }
  EXPECT_FALSE(shown);
  // The null hub is passed outside the NoScheduler block: this refusal does not depend on whether
  // a printer exists.
  EXPECT_EQ(print::ShowPrintImagesDialog(request, nullptr, &items), kPrintNotShown);
}

// A colour-managed browser offers the printer page's colour-management button; it opens the
// program's colour-management dialog over the print dialog, and what that dialog stores is
// what the print dialog prints with. Without colour management the button is not there.
TEST_F(PrintDialogs, AColourManagedWindowOffersTheColourButtonWhichOpensTheColourDialog) {
  // Collects the owner of every colour dialog opened, so the test can check both that it opened
  // once and that it sits over the print dialog.
  std::vector<QWidget*> owners;
  // Stands in for the program's own handler but opens the real colour dialog on the settings it is
  // given. The return value of DoModal goes back to the print dialog as the user's answer.
  host.answerColorManagement = [&](QWidget* owner, app::COptions* settings) {
    owners.push_back(owner);
    app::COptionsColorMgtDlg dialog(owner, settings, true);
    // The script has to be ready before DoModal, which does not return until the dialog closes.
    // Its step then runs on the open dialog, picks entry 2 and clicks OK.
    picora::test::DialogScript script;
    script.Then([](QWidget* modal) {
      auto* shown = dynamic_cast<app::COptionsColorMgtDlg*>(modal);
      ASSERT_TRUE(shown);
      auto* intent = shown->GetDlgItem<ui::ComboBox>(app::COptionsColorMgtDlg::kBasicIntentId);
      ASSERT_TRUE(intent);
      intent->SetCurSel(2);
      qobject_cast<QAbstractButton*>(shown->GetDlgItem(ui::IDOK))->click();
    });
    return dialog.DoModal();
  };
  for (const int managed : {1, 0}) {
    SCOPED_TRACE(managed);
    {
      // The braces end the life of the settings object before SetOptions hands the options to the
      // colour manager.
      auto colour = options.GetColorMgtOptions();
      colour.Access()->enabled = managed;
      // Starting from 0 makes the later check meaningful: the script picks 2, so an intent of 2
      // after the click must come from the dialog.
      colour.Access()->basicIntent = 0;
    }
    colors.SetOptions(&options);
    owners.clear();
    SelectAll();
    RunPrint(FILE_PRINT1, [&](CPrintDlg& dialog) {
      CPrinterSettingsDlg& printer = *dialog.PrinterSettingsDlg();
      auto* button = qobject_cast<QAbstractButton*>(printer.GetDlgItem(IDC_PRINTER_COLOR));
      ASSERT_NE(button, nullptr);
      // isVisibleTo asks whether the button would show if its page did. Plain isVisible would also
      // be false when the printer page is not the current tab.
      EXPECT_EQ(button->isVisibleTo(&printer), managed == 1);
      EXPECT_EQ(dialog.Request().showColorButton, managed == 1);
      if (!managed) return;
      EXPECT_EQ(dialog.Request().intent, 0);
      // click() runs the handler at once, and the handler stays in the colour dialog until the
      // script closes it. The checks below therefore see the finished result without waiting.
      button->click();
      EXPECT_EQ(owners, std::vector<QWidget*>{&dialog}) << "over the print dialog";
      EXPECT_TRUE(dialog.Request().colorManaged);
      EXPECT_EQ(dialog.Request().intent, 2) << "the dialog's choice comes back";
      EXPECT_EQ(dialog.Request().printerProfile, colors.GetPrinterProfile());
    });
  }
}

// Two dialogs run one after the other on the same options key. What the second one shows can only
// have come from storage, since the first dialog and its formats are gone by then.
TEST_F(PrintDialogs, SizesAndContactSheetChosenInOneRunAreThereInTheNext) {
  SelectAll();
  RunPrint(FILE_PRINT1, [&](CPrintDlg& dialog) {
    CFullPageFormatDlg& sizes = *dialog.FullPageFormatDlg();
    // Six fixed sizes take indexes 0 to 5, so the first custom size must land at index 6. The
    // second run counts on the same order.
    ASSERT_EQ(sizes.Entries().size(), 6u);
    EXPECT_EQ(sizes.GetSelection(), 5) << "fit to page at first";
    // 10 x 15 cm is nearest the fixed 4 x 6 in; then a custom 9 x 13 cm.
    sizes.SelectKind(kSize4x6);
    // AddSize takes height and then width, both in inches: 9 / 2.54 is about 3.54 and 13 / 2.54
    // about 5.12. The second run turns them back into centimetres.
    const int custom = sizes.AddSize(9.0f / 2.54f, 13.0f / 2.54f, kSizeCustom);
    ASSERT_EQ(custom, 6);
    EXPECT_EQ(sizes.AddSize(4.0f, 6.0f, kSizeCustom), -1) << "the fixed 4 x 6 is there";
    // One message in all: the refused duplicate reports itself, while the custom size added before
    // it was silent.
    EXPECT_EQ(messages.size(), 1u);
    // After the refusal the selection is on the fixed 4 x 6 at index 2, and this is the selection
    // the second run must restore.
    EXPECT_EQ(sizes.GetSelection(), 2);
    // Contact sheet: 4 x 5 with a frame and a shadow.
    Click(dialog, IDC_PRINT_CONTACT_SHEET);
    EXPECT_EQ(dialog.GetLayout(), kLayoutContactSheet);
    ContactSheetFormat& sheet = dialog.ContactSheet();
    // The numbers are written straight into the dialog's format and not through the sliders. The
    // slider check in the second run thus shows that the page fills its controls from the stored
    // format.
    sheet.iThumbColumns = 4;
    sheet.iThumbRows = 5;
    CContactSheetFormatDetailDlg& detail = *dialog.ContactSheetFormatDlg()->Detail();
    Click(detail, IDC_CS_FRAME);
    Click(detail, IDC_CS_SHADOW);
    // The value 1 after a single click relies on both options being off when the dialog opens.
    EXPECT_EQ(sheet.fUseFrame, 1);
    EXPECT_EQ(sheet.fUseDropShadow, 1);
    EXPECT_TRUE(detail.GetDlgItem(IDC_CS_FRAME_COLOR)->isEnabled());
    // The contact sheet is kept with a job (the layouts' thread comes later; the job's save
    // is what stands here), the sizes with Cancel.
    SaveContactSheetFormat(OptionsKey(), false, sheet);
    // Going to full pages and back leaves the contact sheet as the layout in use when the dialog
    // closes, and that is the layout the second run has to open on.
    Click(dialog, IDC_PRINT_FULL_PAGE);
    SaveFullPageFormat(OptionsKey(), dialog.FullPage());
    Click(dialog, IDC_PRINT_CONTACT_SHEET);
  });
  RunPrint(FILE_PRINT1, [&](CPrintDlg& dialog) {
    EXPECT_EQ(dialog.GetLayout(), kLayoutContactSheet) << "the layout used last";
    EXPECT_EQ(dialog.ContactSheet().iThumbColumns, 4);
    EXPECT_EQ(dialog.ContactSheet().iThumbRows, 5);
    EXPECT_EQ(dialog.ContactSheet().fUseFrame, 1);
    EXPECT_EQ(dialog.ContactSheet().fUseDropShadow, 1);
    auto* columns =
        dialog.ContactSheetFormatDlg()->Detail()->GetDlgItem<ui::SliderCtrl>(IDC_CS_COLUMNS);
    EXPECT_EQ(columns->GetPos(), 4);
    CFullPageFormatDlg& sizes = *dialog.FullPageFormatDlg();
    ASSERT_EQ(sizes.Entries().size(), 7u);
    EXPECT_EQ(sizes.GetSelection(), 2);
    float height = 0, width = 0;
    // The height comes first in GetSelectedSize, so the 4 x 6 entry gives a height of 4.
    ASSERT_TRUE(sizes.GetSelectedSize(height, width));
    EXPECT_EQ(height, 4.0f);
    // The sizes were converted from centimetres to float inches, so they are compared with a small
    // tolerance instead of exactly.
    EXPECT_NEAR(sizes.Entries()[6].height * 2.54, 9.0, 1e-4);
    EXPECT_NEAR(sizes.Entries()[6].width * 2.54, 13.0, 1e-4);
  });
}

// The first two runs cover a plain round trip of the dialog's size. The table after them writes
// places straight into storage, which no user could have reached by dragging.
TEST_F(PrintDialogs, TheDialogsPlaceIsKeptAndABadOneIsNotBelieved) {
  SelectAll();
  RunPrint(PRINT_CONTACTSHEET, [&](CPrintDlg& dialog) {
    // Within the screen's work area (the offscreen screen is 800 x 800).
    dialog.setGeometry(20, 10, 780, 640);
  });
  RunPrint(PRINT_CONTACTSHEET, [&](CPrintDlg& dialog) {
    const RECT saved = dialog.SavedRect();
    EXPECT_EQ(saved.Width(), 780);
    EXPECT_EQ(saved.Height(), 640);
  });
  // A place off the screen or too small opens at 0, 0, 768 x 600; one larger than the work
  // area is cut to it.
  struct Place {
    // Each RECT holds left, top, right and bottom. The stored {10, 10, 300, 200} is 290 x 190,
    // below the smallest size, while {-50, 10, 900, 700} is large enough at 950 x 690 but starts
    // left of the screen.
    RECT stored, opened;
  };
  const Place places[] = {
      {{-50, 10, 900, 700}, {0, 0, kMinDialogWidth, kMinDialogHeight}},
      {{10, 10, 300, 200}, {0, 0, kMinDialogWidth, kMinDialogHeight}},
      {{0, 0, 2000, 1500}, {0, 0, 800, 800}},
  };
  for (const Place& place : places) {
    // Written anew for each case, as the raw bytes of a RECT, and closed before the dialog opens
    // and reads it.
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, OptionsKey().c_str());
    key.SetBinary("DlgPosSize", reinterpret_cast<const BYTE*>(&place.stored), sizeof place.stored);
    key.Close();
    RunPrint(PRINT_CONTACTSHEET,
             [&](CPrintDlg& dialog) { EXPECT_EQ(dialog.SavedRect(), place.opened); });
  }
}

// An A4 sheet of a PDF printer at 300 dpi.
PageMetrics A4Pdf() {
  // Gives the layout tests a page that does not depend on which printers the machine has. The
  // resolution is set after construction because HighResolution brings its own value. A whole A4
  // sheet at 300 dpi is about 2480 x 3508 pixels.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setResolution(300);
  return PageMetricsOf(printer);
}

// Follows one large sheet from layout to preview. 47 pictures on 4 x 5 cells fill two pages of 20
// and leave 7 for the third, which gives the page count and the cell count expected below.
TEST_F(PrintDialogs, AContactSheetOf47PicturesLaysOutThreePagesAndPreviewsThem) {
  const fs::path many = folder.parent_path() / "Many";
  fs::create_directories(many);
  Tool("convert -size 60x40 xc:'#c03030' '" + (many / "p00.jpg").string() + "'");
  // One picture is drawn and then copied 46 times, p01 to p46, which makes 47 files with p00.
  for (int i = 1; i < 47; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%02d.jpg", i);
    fs::copy_file(many / "p00.jpg", many / name);
  }
  browser->BrowsePath(many.string());
  // The browser fills its list while events run, so SelectAll has to wait until all 47 files are
  // listed; otherwise the sheet would be laid out with fewer pictures.
  ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 47; }, 20000));
  SelectAll();
  RunPrint(PRINT_CONTACTSHEET, [&](CPrintDlg& dialog) {
    ContactSheetFormat& sheet = dialog.ContactSheet();
    sheet.iThumbColumns = 4;
    sheet.iThumbRows = 5;
    sheet.fUseHeader = 1;
    sheet.strHdrText = "Page <PageNumber> of <NumPages>";
    // Counted after the format fields are set and just before SetPageMetrics, so the one new
    // layout is the one that SetPageMetrics starts with those fields.
    const int before = dialog.LayoutsStarted();
    dialog.SetPageMetrics(A4Pdf());
    ASSERT_EQ(dialog.LayoutsStarted(), before + 1);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsLayoutRunning() && dialog.PageCount() == 3; }));
    ASSERT_TRUE(PumpUntil([&] {
      return dialog.GetDlgItem(IDC_PRINT_PRINT)->isEnabled() || dialog.CurrentPage() == 1;
    }));
    EXPECT_EQ(dialog.LastLayoutMetrics().columns, 4);
    EXPECT_EQ(dialog.Pages().Get(3)->cells.size(), 7u);
    Click(dialog, IDC_PRINT_NEXT);
    EXPECT_EQ(dialog.CurrentPage(), 2);
    // The header keeps its tokens in the format; ExpandPageNumbers fills them in for one page at a
    // time, here page 2 of 3.
    EXPECT_EQ(ExpandPageNumbers(dialog.LastLayout().sheet.strHdrText, dialog.CurrentPage(),
                                dialog.PageCount()),
              "Page 2 of 3");
    // The page's pictures come from the decoder at preview size and show in the preview.
    const PrintCell& first = dialog.Pages().Get(2)->cells[0];
    // Decoding runs beside the dialog, and the preview stays null until the picture is ready.
    // Rendering before that would show the cell without its picture.
    ASSERT_TRUE(PumpUntil([&] { return first.preview->Get() != nullptr; }, 10000));
    const PageMetrics& page = dialog.GetPageMetrics();
    // The preview is a tenth of the page in each direction, so a cell's page coordinates are
    // divided by 10 to find its centre in the image.
    const QImage shown = dialog.RenderPreview(QSize(page.width / 10, page.height / 10));
    const QColor centre =
        shown.pixelColor((first.x + first.width / 2) / 10, (first.y + first.height / 2) / 10);
    // The source colour is 192, 48, 48. White paper would fail the green limit and a dark empty
    // cell the red one, while scaling and JPEG losses pass.
    EXPECT_GT(centre.red(), 150);
    EXPECT_LT(centre.green(), 100);
    // Closing while the next page decodes leaves nothing running.
    Click(dialog, IDC_PRINT_NEXT);
  });
}

// A new layout has to replace one that may still be working through 2000 pictures. Pages from the
// old margins must not be left among the new ones, not even at the very end.
TEST_F(PrintDialogs, ChangingMarginsDuringALongLayoutRunsOneNewLayout) {
  // The vector owns the pictures and has to outlive the dialog, which is given bare pointers to
  // them. All 2000 are separate objects on the same file.
  std::vector<std::unique_ptr<plugins::Image>> owned;
  std::vector<plugins::Image*> images;
  for (int i = 0; i < 2000; ++i) {
    owned.push_back(std::make_unique<plugins::Image>((folder / "a.jpg").string().c_str()));
    images.push_back(owned.back().get());
  }
  PrintRequest request;
  request.owner = browser.get();
  request.productName = "Picora";
  request.optionsKey = "Software\\PicoraTest\\Print\\PrintOptions";
  RunPrintFrom(
      [&] { PrintDialogsSlot()->ShowPrintDialogForImages(request, images); },
      [&](CPrintDlg& dialog) {
        dialog.SetPageMetrics(A4Pdf());
        // Read after SetPageMetrics has started its own layout, so the difference checked below
        // belongs to StartLayout alone.
        const int started = dialog.LayoutsStarted();
        dialog.FullPage().MarginLeft = 2.0f;
        dialog.FullPage().nSize = kSizeFitToPage;
        dialog.FullPage().nPosition = 0;
        dialog.StartLayout();
        EXPECT_EQ(dialog.LayoutsStarted(), started + 1);
        ASSERT_TRUE(PumpUntil(
            [&] { return !dialog.IsLayoutRunning() && dialog.PageCount() == 2000; }, 20000));
        EXPECT_EQ(dialog.LastLayout().full.MarginLeft, 2.0f);
        // A left margin of 2 inches at 300 dpi is 600 pixels, and position 0 puts the picture
        // against that margin. Looking at page 2000 shows that the new layout ran to its end.
        EXPECT_EQ(dialog.Pages().Get(2000)->cells[0].x, 600)
            << "the last page comes from the new margins";
      });
  // Pumps events for 50 ms and expects the wait to fail: no modal window may remain or appear
  // after the dialog has ended.
  EXPECT_FALSE(PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }, 50));
}

// Margins are kept in inches and shown in the chosen unit, so each check looks at both the text in
// the field and the value in the format.
TEST_F(PrintDialogs, ThePageTabCorrectsWhatItIsGivenAndLaysOutAgain) {
  SelectAll();
  RunPrint(FILE_PRINT1, [&](CPrintDlg& dialog) {
    Click(dialog, IDC_PRINT_FULL_PAGE);
    // A letter sheet, 11 in high, shown in millimetres.
    dialog.SetPageMetrics({2550, 3300, 300, 300, 0, 0});
    auto* units = dialog.GetDlgItem<ui::ComboBox>(IDC_PRINT_UNITS);
    // The choice is followed by the selection notice sent by hand; through it the dialog takes
    // over the new unit and its factor of 25.4 per inch.
    units->SetCurSel(1);
    LRESULT ignored = 0;
    dialog.OnControlNotify(IDC_PRINT_UNITS, ui::CBN_SELCHANGE, nullptr, &ignored);
    ASSERT_EQ(dialog.DisplayFactor(), 25.4);
    CPageSettingsDlg& page = *dialog.PageSettingsDlg();
    const int started = dialog.LayoutsStarted();
    // 300 mm is more than the sheet's height of 11 x 25.4 = 279.4 mm. The field is corrected to
    // that limit with two decimals, and the format receives 11 inches.
    page.SetDlgItemText(IDC_PAGE_TOP, "300");
    EXPECT_EQ(page.GetDlgItemText(IDC_PAGE_TOP), "279.40");
    EXPECT_FLOAT_EQ(dialog.FullPage().MarginTop, 11.0f);
    EXPECT_GT(dialog.LayoutsStarted(), started);
    // Nothing fits below an 11 in top margin: no pages, Print off.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsLayoutRunning() && dialog.Overflow(); }));
    EXPECT_EQ(dialog.PageCount(), 0);
    EXPECT_FALSE(dialog.GetDlgItem(IDC_PRINT_PRINT)->isEnabled());
    // 25.4 mm is one inch. With room on the page again the three pages must return without further
    // action.
    page.SetDlgItemText(IDC_PAGE_TOP, "25.4");
    EXPECT_FLOAT_EQ(dialog.FullPage().MarginTop, 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsLayoutRunning() && dialog.PageCount() == 3; }));
    // Prints per image: 0 is refused, 2 doubles the pages.
    page.SetDlgItemText(IDC_PAGE_PRINTS, "0");
    EXPECT_EQ(page.GetDlgItemText(IDC_PAGE_PRINTS), "1");
    EXPECT_EQ(dialog.TimesEachImage(), 1);
    page.SetDlgItemText(IDC_PAGE_PRINTS, "2");
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsLayoutRunning() && dialog.PageCount() == 6; }));
    // A stored place out of range shows as top centre.
    dialog.FullPage().nPosition = 9;
    // Refresh corrects the format itself as well as the list, so the bad value 9 does not remain
    // behind a list that shows entry 1.
    page.Refresh();
    EXPECT_EQ(dialog.FullPage().nPosition, 1);
    EXPECT_EQ(page.GetDlgItem<ui::ComboBox>(IDC_PAGE_POSITION)->GetCurSel(), 1);
  });
}

// Text typed into the header reaches the format at once, while the layout waits until typing
// pauses. The font comes through a hook, because the real font dialog would wait for a user.
TEST_F(PrintDialogs, TheBandTabsTakeTokensFontsAndTheirText) {
  SelectAll();
  // Starts from the font in the request and changes just the face, height and colour, as a user
  // would. The former hook is kept so that it can be put back at the end.
  const ui::FontDialogHook previous = ui::SetFontDialogHook([](const ui::FontDialogRequest& r) {
    ui::FontDialogAnswer answer;
    answer.result = ui::IDOK;
    answer.font = r.font;
    ui::SetFaceName(answer.font, "DejaVu Sans");
    answer.font.lfHeight = -19;  // 14 points on a 96-dpi screen
    answer.color = RGB(200, 0, 0);
    return answer;
  });
  RunPrint(PRINT_CONTACTSHEET, [&](CPrintDlg& dialog) {
    CHeaderFooterDlg& header = *dialog.HeaderFooterDlg(kHeader);
    Click(header, IDC_BAND_USE);
    EXPECT_EQ(dialog.ContactSheet().fUseHeader, 1);
    auto* text = header.GetDlgItem<ui::Edit>(IDC_BAND_TEXT);
    header.SetDlgItemText(IDC_BAND_TEXT, "Page ");
    // "Page " has five characters, so position 5 is its end and the token is added there.
    text->SetSel(5, 5);
    header.show();
    text->setFocus();
    // The field may wrap an inner text editor. Key events must go to the widget that really takes
    // the input, or the shortcuts would have no effect.
    QWidget* typing = text->textEdit() ? static_cast<QWidget*>(text->textEdit()) : text;
    // Ctrl+Shift+P inserts the page-number token at the caret, and Ctrl+Shift+N below inserts the
    // token for the number of pages.
    QTest::keyClick(typing, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(typing, " of ");
    QTest::keyClick(typing, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog.ContactSheet().strHdrText, "Page <PageNumber> of <NumPages>");
    // Read straight after the last key, so the layout counted below is the delayed one.
    const int started = dialog.LayoutsStarted();
    ASSERT_TRUE(PumpUntil([&] { return dialog.LayoutsStarted() > started; }))
        << "the text lays out again once it rests";
    Click(header, IDC_BAND_FONT);
    // The format holds a positive height in points, not the negative pixel height of the font
    // dialog: 19 x 72 / 96 = 14.25, kept as 14.
    EXPECT_EQ(dialog.ContactSheet().fntHeader.lfHeight, 14);
    EXPECT_EQ(dialog.ContactSheet().clrHeader, RGB(200, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsLayoutRunning() && dialog.PageCount() == 1; }));
    EXPECT_GT(dialog.LastLayoutMetrics().headerHeight, 0);
  });
  // A failed ASSERT inside the callback leaves just the callback, so this line is still reached
  // and later tests get their own hook back.
  ui::SetFontDialogHook(previous);
}

// Bad input is corrected in the fields but not printed: GetPageRange answers 0, 0 with one message
// and leaves a usable range on view for the next try.
TEST_F(PrintDialogs, ThePrinterTabCorrectsCopiesAndPageRanges) {
  SelectAll();
  RunPrint(FILE_PRINT1, [&](CPrintDlg& dialog) {
    Click(dialog, IDC_PRINT_FULL_PAGE);
    CPrinterSettingsDlg& printer = *dialog.PrinterSettingsDlg();
    EXPECT_FALSE(printer.GetSelectedPrinterName().empty()) << "a printer or the PDF file";
    // The range is checked against the number of pages, so the layout has to be finished first.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsLayoutRunning() && dialog.PageCount() == 3; }));
    printer.SetDlgItemText(IDC_PRINTER_COPIES, "1500");
    EXPECT_EQ(printer.GetDlgItemText(IDC_PRINTER_COPIES), "999");
    EXPECT_EQ(printer.Copies(), 999);
    const PageRange all = printer.GetPageRange();
    EXPECT_EQ(all.from, 1);
    EXPECT_EQ(all.to, 3);
    Click(printer, IDC_PRINTER_PAGE_RANGE);
    // wantFrom and wantTo are what GetPageRange returns, with 0 for a refused range. shownFrom and
    // shownTo are what the two fields hold afterwards.
    struct Case {
      const char *from, *to;
      int wantFrom, wantTo;
      const char *shownFrom, *shownTo;
    };
    // With three pages, "3 to 1" becomes 3 to 3, "0 to 2" becomes 1 to 2, and "2 to 7" is cut to 2
    // to 3. Text that is no number is treated like a first page too low, so "x" becomes 1.
    for (const Case c : {Case{"2", "3", 2, 3, "2", "3"}, Case{"3", "1", 0, 0, "3", "3"},
                         Case{"0", "2", 0, 0, "1", "2"}, Case{"2", "7", 0, 0, "2", "3"},
                         Case{"x", "2", 0, 0, "1", "2"}}) {
      SCOPED_TRACE(std::string(c.from) + " to " + c.to);
      // Emptied for each case, so the count below belongs to this range alone.
      messages.clear();
      printer.SetDlgItemText(IDC_PRINTER_FROM, c.from);
      printer.SetDlgItemText(IDC_PRINTER_TO, c.to);
      const PageRange range = printer.GetPageRange();
      EXPECT_EQ(range.from, c.wantFrom);
      EXPECT_EQ(range.to, c.wantTo);
      EXPECT_EQ(messages.size(), c.wantFrom ? 0u : 1u);
      if (!messages.empty()) {
        EXPECT_NE(messages[0].find("3"), std::string::npos) << "the page count";
      }
      EXPECT_EQ(printer.GetDlgItemText(IDC_PRINTER_FROM), c.shownFrom);
      EXPECT_EQ(printer.GetDlgItemText(IDC_PRINTER_TO), c.shownTo);
    }
  });
}

TEST_F(PrintDialogs, WithoutPrintersTheDesktopsPrinterSettingsComeFirstAndThePdfFileStandsIn) {
  // Lives to the end of the test, so both the making of the page and the later click find no
  // printer.
  NoScheduler none;
  // The desktop's printer settings as a program that only notes that it ran, with the
  // arguments it was given.
  const fs::path tool = folder.parent_path() / "add printer";
  // Each start adds one line with the number of arguments, so the file shows how often and how the
  // program was run. The quotes in the script are needed because its own path contains a space.
  std::ofstream(tool) << "#!/bin/sh\necho \"ran $#\" >> \"$(dirname \"$0\")/ran\"\n";
  fs::permissions(tool, fs::perms::owner_all);
  // AddPrinterProgram returns a reference that can be assigned, so the real value is saved here
  // and put back below.
  const std::string installed = print::AddPrinterProgram();
  print::AddPrinterProgram() = tool.string();
  SelectAll();
  messages.clear();
  RunPrint(FILE_PRINT1, [&](CPrintDlg& dialog) {
    CPrinterSettingsDlg& printer = *dialog.PrinterSettingsDlg();
    EXPECT_EQ(printer.GetSelectedPrinterName(), "PDF");
    EXPECT_FALSE(printer.IsSystemPrinterSelected());
    EXPECT_TRUE(printer.IsPrinterReady()) << "the PDF file takes the job";
    EXPECT_TRUE(printer.GetDlgItem(IDC_PRINTER_ADD)->isVisibleTo(&printer));
    // Asked for again where the desktop has no printer settings: a message says what to do.
    print::AddPrinterProgram() = (folder / "no such program").string();
    Click(printer, IDC_PRINTER_ADD);
    EXPECT_EQ(printer.GetSelectedPrinterName(), "PDF");
  });
  // Restored before the first ASSERT, which would leave the test early and pass the changed
  // program on to later tests.
  print::AddPrinterProgram() = installed;
  std::ifstream ran(folder.parent_path() / "ran");
  std::string line;
  ASSERT_TRUE(std::getline(ran, line)) << "the printer settings ran when the page was made";
  EXPECT_EQ(line, "ran 0") << "with no arguments";
  // There is no second line, because the click on the button went to the program name that does
  // not exist.
  EXPECT_FALSE(std::getline(ran, line)) << "once";
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], resources::LoadString(13357)) << "still no printer after them";
  EXPECT_EQ(messages[1], resources::LoadString(13401));
}

}  // namespace
