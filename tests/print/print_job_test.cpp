// Print jobs and contact-sheet files from the browser window over a real catalog: full pages
// and contact sheets printed to PDF files (checked with poppler's pdfinfo and pdftoppm), the
// contact sheet written as PNG files with HTML image maps (read back by libxml2's HTML
// parser), cancelling, the overwrite question, and the print without the dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPageSize>
#include <QPointer>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/settings/profile_color_matching.h"
#include "browser/tool_commands.h"
#include "cups_scheduler.h"
#include "foundation/controls/progress_dialog.h"
#include "platform/registry.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "print/contact_sheet_files.h"
#include "print/contact_sheet_format_dlg.h"
#include "print/contact_sheet_output_dlg.h"
#include "print/print_format_store.h"
#include "print/print_job_user.h"
#include "print/printer_settings_dlg.h"
#include "print_window_fixture.h"
#include "resources/strings.h"
#include "test_icc_profiles.h"
#include "ui/common_dialogs.h"
#include "ui/controls/combo_box.h"

namespace {

using namespace print_test;
// The fixture, not the print entry points' interface of the same name.
using picora::test::CupsScheduler;
using picora::test::NoScheduler;
using print_test::PrintDialogs;

// Returns what the command writes to its standard output, or an empty string if it cannot be
// started. The exit status is dropped, so callers judge success by the text or by the files the
// command leaves.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

// Wraps a path in single quotes for the shell. A quote inside closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'. The picture names with spaces, double quotes
// and # depend on this.
std::string Quoted(const fs::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Reads the number after "Pages:" in pdfinfo's answer, where atoi skips the blanks in between.
// Returns -1 when the file is missing or cannot be read yet, so it can be called repeatedly while
// a PDF is still arriving.
int PdfPages(const fs::path& pdf) {
  const std::string info = Shell("pdfinfo " + Quoted(pdf) + " 2>/dev/null");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Page n of the PDF at 50 pixels per inch.
QImage PdfPage(const fs::path& pdf, int n) {
  // With -singlefile pdftoppm adds just ".png" to this name, without a page number of its own. The
  // picture lands beside the PDF, and a failed run gives a null image, which ExpectBox reports.
  const fs::path out = pdf.parent_path() / ("page" + std::to_string(n));
  Shell("pdftoppm -r 50 -f " + std::to_string(n) + " -l " + std::to_string(n) +
        " -singlefile -png " + Quoted(pdf) + " " + Quoted(out));
  return QImage(QString::fromStdString(out.string() + ".png"));
}

// Reads the bytes unchanged. A missing file gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each channel may differ by up to 39. That allows for smoothing when a page is rendered and still
// keeps the strong colours of the test pictures apart from each other and from white.
bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// A cell's picture as the page rendering at 50 ppi shows it: its colour 2 pixels inside
// every edge, white 2 pixels outside.
void ExpectBox(const QImage& page, const QRect& box, QColor colour, const std::string& what) {
  SCOPED_TRACE(what);
  // A fatal failure here ends this helper, not the test that called it.
  ASSERT_FALSE(page.isNull());
  const QRect in = box.adjusted(2, 2, -2, -2), out = box.adjusted(-3, -3, 3, 3);
  // The four corners and the centre catch a picture that is shifted, scaled wrongly or cut off,
  // which the centre alone would miss.
  for (const QPoint p :
       {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight(), in.center()}) {
    EXPECT_TRUE(Near(page.pixelColor(p), colour)) << p.x() << "," << p.y();
  }
  for (const QPoint p : {out.topLeft(), out.topRight(), out.bottomLeft(), out.bottomRight()}) {
    // A box close to the paper's edge can have outer corners beyond the image, where there is no
    // pixel to read.
    if (page.rect().contains(p)) {
      EXPECT_TRUE(Near(page.pixelColor(p), Qt::white)) << p.x() << "," << p.y();
    }
  }
}

// Drives a whole job from the command to the finished file. A timer works the dialog while the
// call that opened it is still waiting, and hooks answer the file dialog and the overwrite
// question in the user's place.
class PrintJobs : public PrintDialogs {
 protected:
  void SetUp() override {
    PrintDialogs::SetUp();
    // Answers every file dialog with the path in pdfPath, read at the time of the question, so a
    // test can set the path just before it prints. An empty path stands for Cancel.
    previousFiles_ = ui::SetFileDialogHook([this](const ui::FileDialogRequest&) {
      ui::FileDialogAnswer answer;
      answer.result = pdfPath.empty() ? ui::IDCANCEL : ui::IDOK;
      answer.paths = {pdfPath.string()};
      return answer;
    });
  }
  void TearDown() override {
    // The hook holds a pointer to this fixture and must not stay in place after it.
    ui::SetFileDialogHook(previousFiles_);
    PrintDialogs::TearDown();
    // The formats these jobs saved are not the next test's business.
    for (const char* key : {"Software\\PicoraTest\\Print\\PrintOptions",
                            "Software\\PicoraTest\\Print\\PrintOptionsCS"})
      platform::RegDeleteTree(platform::HKEY_CURRENT_USER, key);
  }

  // A folder of solid pictures, browsed and selected.
  fs::path Pictures(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& files,
                    const std::string& size = "300x200") {
    // A sibling of the fixture's own folder, so the pictures already there do not get into the
    // list.
    const fs::path dir = folder.parent_path() / name;
    fs::create_directories(dir);
    for (const auto& [file, colour] : files)
      Tool("convert -size " + size + " xc:'" + colour + "' " + Quoted(dir / file));
    browser->BrowsePath(dir.string());
    const int count = static_cast<int>(files.size());
    // The selection has to wait for the complete list. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value; after a timeout the test goes on with what is listed.
    EXPECT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == count; }, 20000));
    SelectAll();
    return dir;
  }

  // Runs command `id`: `setup` sees the dialog after its first layout; once the layout it
  // asked for is done `beforePrint` sees it and Print is clicked; `whileJob` sees every tick
  // of the job; the overwrite question is answered with `overwriteAnswer`. Returns when the
  // dialog ended.
  void PrintThrough(UINT id, const std::function<void(CPrintDlg&)>& setup,
                    const std::function<void(CPrintDlg&)>& beforePrint = {},
                    const std::function<void(CPrintDlg&)>& whileJob = {}) {
    PrintThroughFrom(
        [&] {
          // The last dialog may still hold the focus for a moment after it closed; the
          // command is routed from where the focus is, so wait until it is back home.
          PumpUntil([&] {
            // Ready when no modal window is left and the focus is either nowhere or inside the
            // browser. Without the wait a second print in the same test could send its command
            // from a widget of the closed dialog.
            QWidget* focus = QApplication::focusWidget();
            return !QApplication::activeModalWidget() && (!focus || browser->isAncestorOf(focus));
          });
          QWidget* start =
              QApplication::focusWidget() ? QApplication::focusWidget() : browser.get();
          // A failure here leaves just this function. The dialog then never opens, and the phase
          // check at the end of PrintThroughFrom reports it as well.
          ASSERT_TRUE(ui::ExecuteCommand(start, id));
        },
        setup, beforePrint, whileJob);
  }
  // The same, the dialog opened by `open`.
  void PrintThroughFrom(const std::function<void()>& open,
                        const std::function<void(CPrintDlg&)>& setup,
                        const std::function<void(CPrintDlg&)>& beforePrint = {},
                        const std::function<void(CPrintDlg&)>& whileJob = {}) {
    // 0 waits for the dialog and its first layout, 1 waits for the layout that setup asked for,
    // and 2 means Print was clicked. Each timer tick does at most one step and returns.
    int phase = 0;
    // Becomes null when the dialog is destroyed, so a tick that comes after it closed does not
    // touch it.
    QPointer<CPrintDlg> dialog;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      // Looked for before anything else, because the question lies over the print dialog and would
      // otherwise hold up the job for good.
      if (auto* question = dynamic_cast<COverwriteWarning*>(modal)) {
        overwriteQuestions.push_back(question->GetDlgItemText(IDC_OVERWRITE_TEXT));
        Click(*question, overwriteAnswer);
        return;
      }
      if (phase == 0) {
        dialog = dynamic_cast<CPrintDlg*>(modal);
        if (!dialog || !dialog->FirstLayoutDone()) return;
        optionsKey = dialog->Request().optionsKey;
        // Moved on before setup is called. If setup pumps events the timer can tick inside it, and
        // with the phase still 0 setup would be entered a second time.
        phase = 1;
        setup(*dialog);
        return;
      }
      if (!dialog) return;
      if (phase == 1) {
        // Print is disabled while there is nothing to print, so both conditions must be met before
        // the click; a click on a disabled button would be lost.
        if (dialog->IsLayoutRunning() || !dialog->GetDlgItem(IDC_PRINT_PRINT)->isEnabled()) return;
        // Set before beforePrint for the same reason as above: some tests wait in it for a
        // preview, and the timer keeps ticking during that wait.
        phase = 2;
        if (beforePrint) beforePrint(*dialog);
        Click(*dialog, IDC_PRINT_PRINT);
        return;
      }
      if (dialog->IsJobRunning() && whileJob) whileJob(*dialog);
    });
    timer.start(20);
    // Does not return until the dialog has ended; all the steps above run inside this call.
    open();
    // Catches a dialog that never opened or closed before its layout was ready. Without this a
    // test that expects no output file could pass for the wrong reason.
    EXPECT_EQ(phase, 2) << "the dialog did not reach Print";
  }

  // The printer tab's printer on A4 at 300 ppi.
  static void A4At300(CPrintDlg& dialog) {
    // Keeps the printer that is selected and fixes the paper and resolution, so that positions do
    // not depend on the machine's defaults. Its signature fits the setup step, and
    // APictureOnlyInMemoryPrintsWhatItHasDecoded passes it directly.
    PrinterSettings settings;
    settings.pageSizeId = QPageSize::A4;
    settings.resolution = 300;
    dialog.SetPrinter(settings, dialog.PrinterSettingsDlg()->GetSelectedPrinterName());
  }

  // Where the next job's PDF goes; left empty, the file dialog is cancelled.
  fs::path pdfPath;
  // The text of every overwrite question in the order asked, so tests can check both the number
  // and the file named.
  std::vector<std::string> overwriteQuestions;
  // The id of the button to click in the overwrite question. No is the default, so a test must ask
  // for files to be replaced.
  UINT overwriteAnswer = ui::IDNO;
  ui::FileDialogHook previousFiles_;
};

// Cells of page n in page pixels, scaled to 50 ppi.
std::vector<QRect> CellsAt50(const CPrintDlg& dialog, int n) {
  std::vector<QRect> out;
  // At 300 dpi the factor is 1/6. The horizontal resolution serves for both directions, so the
  // page needs the same dpi across and down.
  const double scale = 50.0 / dialog.GetPageMetrics().dpiX;
  // Both edges are rounded on their own, so the error does not add up over the width. A QRect made
  // from two points includes the second one, hence the 1 taken off: x 600 and width 600 become
  // pixels 100 to 199.
  for (const PrintCell& cell : dialog.Pages().Get(n)->cells)
    out.emplace_back(QPoint(std::lround(cell.x * scale), std::lround(cell.y * scale)),
                     QPoint(std::lround((cell.x + cell.width) * scale) - 1,
                            std::lround((cell.y + cell.height) * scale) - 1));
  return out;
}

// Compares the finished PDF with the positions the dialog laid out, first with all pages and then
// with two copies of pages 2 to 3.
TEST_F(PrintJobs, FullPagesPrintEachPictureWhereTheLayoutPutItAndHonourCopiesAndRange) {
  const fs::path dir =
      Pictures("Full", {{"1.png", "#ff0000"}, {"2.png", "#00ff00"}, {"3.png", "#0000ff"}});
  const QColor colours[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
  // A from of 0 leaves the printer page on all pages. The pictures are counted from 0, while from
  // and to count pages from 1.
  struct Case {
    int copies, from, to;
    std::vector<int> pictures;  // the picture on each printed page
  };
  // Copies are printed page by page, not set by set: two copies of pages 2 and 3 give pictures 1,
  // 1, 2, 2.
  for (const Case& c : {Case{1, 0, 0, {0, 1, 2}}, Case{2, 2, 3, {1, 1, 2, 2}}}) {
    SCOPED_TRACE(c.copies);
    pdfPath = dir / ("out" + std::to_string(c.copies) + ".pdf");
    // Filled while the dialog is open, because its pages are gone by the time the PDF is examined.
    std::vector<std::vector<QRect>> boxes;
    PrintThrough(
        FILE_PRINT1,
        [&](CPrintDlg& dialog) {
          Click(dialog, IDC_PRINT_FULL_PAGE);
          A4At300(dialog);
        },
        [&](CPrintDlg& dialog) {
          // The range and the copies as the user sets them once the pages are laid out.
          CPrinterSettingsDlg& printer = *dialog.PrinterSettingsDlg();
          printer.SetDlgItemText(IDC_PRINTER_COPIES, std::to_string(c.copies));
          if (c.from) {
            Click(printer, IDC_PRINTER_PAGE_RANGE);
            printer.SetDlgItemText(IDC_PRINTER_FROM, std::to_string(c.from));
            printer.SetDlgItemText(IDC_PRINTER_TO, std::to_string(c.to));
          }
          // The page count is still that of the whole layout; the range chosen above limits the
          // job, not the pages laid out.
          ASSERT_EQ(dialog.PageCount(), 3);
          for (int n = 1; n <= 3; ++n) boxes.push_back(CellsAt50(dialog, n));
        });
    ASSERT_TRUE(fs::exists(pdfPath));
    ASSERT_EQ(PdfPages(pdfPath), static_cast<int>(c.pictures.size()));
    const int first = c.from ? c.from : 1;
    for (std::size_t i = 0; i < c.pictures.size(); ++i) {
      const QImage page = PdfPage(pdfPath, static_cast<int>(i) + 1);
      EXPECT_NEAR(page.width(), 413, 2) << "A4 at 50 ppi";
      // Finds the laid-out page behind a printed one. With two copies from page 2, printed pages 1
      // and 2 give 2 + 0 and printed pages 3 and 4 give 2 + 1.
      const int laid = first + static_cast<int>(i) / c.copies;
      ExpectBox(page, boxes[laid - 1][0], colours[c.pictures[i]], "page " + std::to_string(i + 1));
    }
  }
  // A job that went through keeps its format and its printer.
  FullPageFormat stored;
  LoadFullPageFormat(OptionsKey(), stored);
  EXPECT_FALSE(stored.LastPrinter.empty());
}

// The same picture has to come out in two different colours: converted for the printer in the PDF
// and for the monitor in the preview. The two profiles are chosen far apart, so mixing them up
// would be noticed.
TEST_F(PrintJobs, ColourManagedPagesMatchThePrinterProfileAndThePreviewTheMonitors) {
  if (!fs::exists(print_test::kAdobeRgb))
    GTEST_SKIP() << print_test::kAdobeRgb << " is missing (icc-profiles-free)";
  // The matching object in use is remembered, since InstallColorMatching puts another into the
  // same slot.
  ColorMatching* const installed = ColorMatchingSlot();
  app::InstallColorMatching();
  const fs::path dir = Pictures("Managed", {{"c.png", "#c86432"}});
  const fs::path printerProfile = print_test::LinearProfile(dir);
  // The window's colour settings: the printer works in linear light, the monitor in Adobe RGB.
  colors.SetOptions(&options);
  {
    auto settings = options.GetColorMgtOptions().Access();
    settings->enabled = 1;
    settings->printerProfile = printerProfile.string();
    settings->monitorProfile = print_test::kAdobeRgb.string();
  }
  const QColor colour(0xc8, 0x64, 0x32);
  const QColor onPaper = print_test::Expected({}, printerProfile, colour);
  const QColor onScreen = print_test::Expected({}, print_test::kAdobeRgb, colour);
  // If the two expected colours were close, the checks below would also accept the printer's
  // colour in the preview.
  ASSERT_FALSE(Near(onPaper, onScreen)) << "the two devices must tell apart";
  pdfPath = dir / "managed.pdf";
  std::vector<QRect> box;
  QColor previewed;
  PrintThrough(
      FILE_PRINT1,
      [&](CPrintDlg& dialog) {
        EXPECT_TRUE(dialog.Request().colorManaged);
        Click(dialog, IDC_PRINT_FULL_PAGE);
        A4At300(dialog);
      },
      [&](CPrintDlg& dialog) {
        // The cell box and the preview colour are taken now, just before Print is clicked; neither
        // can be asked for after the dialog has closed.
        box = CellsAt50(dialog, 1);
        const PrintCell& cell = dialog.Pages().Get(1)->cells.at(0);
        ASSERT_TRUE(PumpUntil([&] { return cell.preview->Get() != nullptr; }, 10000));
        // The shared pointer keeps this image alive while the pixel is read, even if the cell
        // drops its own.
        const std::shared_ptr<const QImage> preview = cell.preview->Get();
        previewed = preview->pixelColor(preview->width() / 2, preview->height() / 2);
      });
  // Switched off and restored before the first ASSERT that follows, so a failure there cannot
  // leave colour management on for other tests.
  options.GetColorMgtOptions().Access()->enabled = 0;
  ColorMatchingSlot() = installed;
  EXPECT_TRUE(Near(previewed, onScreen))
      << previewed.name().toStdString() << " want " << onScreen.name().toStdString();
  ASSERT_EQ(PdfPages(pdfPath), 1);
  ASSERT_EQ(box.size(), 1u);
  const QColor printed = PdfPage(pdfPath, 1).pixelColor(box[0].center());
  // Adds the differences of all three channels and allows 12, far stricter than Near, because a
  // small error in the colour conversion is what this test must find.
  EXPECT_LE(std::abs(printed.red() - onPaper.red()) + std::abs(printed.green() - onPaper.green()) +
                std::abs(printed.blue() - onPaper.blue()),
            12)
      << printed.name().toStdString() << " want " << onPaper.name().toStdString();
}

// The page has to come from the decoded pixels and not from a second read of the file, which no
// longer exists when the dialog opens.
TEST_F(PrintJobs, APictureOnlyInMemoryPrintsWhatItHasDecoded) {
  const fs::path dir = Pictures("Memory", {{"m.png", "#ffff00"}});
  plugins::Image picture((dir / "m.png").string().c_str());
  // Page 0 is chosen and decoded before the file is removed; after that nothing could be read from
  // it.
  ASSERT_EQ(picture.SetCurrentPage(0), plugins::kImageOk);
  ASSERT_TRUE(picture.DecodePage(plugins::DecodeParams()));
  // The file goes: what prints is the picture in memory, as the viewer's edited one.
  fs::remove(dir / "m.png");
  PrintRequest request;
  request.owner = browser.get();
  request.productName = "Picora";
  request.optionsKey = "Software\\PicoraTest\\Print\\PrintOptions";
  pdfPath = dir / "memory.pdf";
  std::vector<QRect> box;
  PrintThroughFrom([&] { PrintDialogsSlot()->ShowPrintDialogForImages(request, {&picture}); },
                   A4At300, [&](CPrintDlg& dialog) { box = CellsAt50(dialog, 1); });
  ASSERT_EQ(PdfPages(pdfPath), 1);
  ASSERT_EQ(box.size(), 1u);
  ExpectBox(PdfPage(pdfPath, 1), box[0], QColor(255, 255, 0), "the picture in memory");
}

// Prints the sheet that the dialog test just previews: 47 pictures on 4 x 5 cells make pages of
// 20, 20 and 7.
TEST_F(PrintJobs, AContactSheetOf47PicturesPrintsThreePagesWithItsCellsAndHeader) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 47; ++i) {
    // The leading zero gives every name the same length, so sorting by name keeps the pictures in
    // number order.
    files.emplace_back((i < 10 ? "p0" : "p") + std::to_string(i) + ".png", "#c03030");
  }
  const fs::path dir = Pictures("Sheet", files, "60x40");
  pdfPath = dir / "sheet.pdf";
  std::vector<std::vector<QRect>> boxes;
  PrintThrough(
      PRINT_CONTACTSHEET,
      [&](CPrintDlg& dialog) {
        ContactSheetFormat& sheet = dialog.ContactSheet();
        // Plain cells on white, whatever earlier runs chose.
        sheet.fUseFrame = sheet.fUseDropShadow = sheet.fUseColorMatte = 0;
        sheet.fUseBevelEdges = sheet.fUseColorEdgeFrame = 0;
        // The background must be white, as the corners outside each cell and the empty place on
        // page 3 are compared with white.
        sheet.fUseBkgndSolidColor = 1;
        sheet.clrBKGND = RGB(255, 255, 255);
        sheet.iThumbColumns = 4;
        sheet.iThumbRows = 5;
        sheet.fUseHeader = 1;
        sheet.strHdrText = "Page <PageNumber> of <NumPages>";
        // Comes last because setting the printer lays the pages out again, this time with the
        // fields set above.
        A4At300(dialog);
      },
      [&](CPrintDlg& dialog) {
        ASSERT_EQ(dialog.PageCount(), 3);
        for (int n = 1; n <= 3; ++n) boxes.push_back(CellsAt50(dialog, n));
      });
  ASSERT_EQ(PdfPages(pdfPath), 3);
  ASSERT_EQ(boxes[2].size(), 7u);
  const QImage first = PdfPage(pdfPath, 1), last = PdfPage(pdfPath, 3);
  const QColor red(0xc0, 0x30, 0x30);
  // The first and last cells of a full page show that the whole grid is in place, not just its top
  // left corner.
  for (const QRect& box : {boxes[0].front(), boxes[0].back()}) ExpectBox(first, box, red, "page 1");
  ExpectBox(last, boxes[2].back(), red, "page 3, cell 7");
  // Where page 1 has its eighth cell, page 3 has none.
  EXPECT_TRUE(Near(last.pixelColor(boxes[0][7].center()), Qt::white));
  // The header's text is on the page: pdftotext is not needed, the PDF holds it.
  const std::string text = Shell("pdftotext -f 2 -l 2 " + Quoted(pdfPath) + " -");
  EXPECT_NE(text.find("Page 2 of 3"), std::string::npos) << text;
}

// A job stopped halfway must leave neither a document nor a temporary file, and must not store the
// settings it was started with.
TEST_F(PrintJobs, CancellingAtPageTwoAbortsTheJobAndSavesNoFormat) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 10; ++i) files.emplace_back("c" + std::to_string(i) + ".png", "#2040a0");
  const fs::path dir = Pictures("Cancel", files);
  pdfPath = dir / "cancelled.pdf";
  // The format as it was before the job, to compare with what is stored after it.
  FullPageFormat before;
  LoadFullPageFormat("Software\\PicoraTest\\Print\\PrintOptions", before);
  // The second picture cannot be read when it is printed: the job asks, and while it asks
  // the user presses Cancel in the progress window.
  int asked = 0;
  ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    messages.push_back(r.text);
    auto* dialog = dynamic_cast<CPrintDlg*>(QApplication::activeModalWidget());
    // Messages can also come when no job is running, and then there is no progress window. Each
    // pointer is checked so that such a message is just noted and answered with OK.
    if (dialog && dialog->JobUserOf() && dialog->JobUserOf()->Progress()) {
      ++asked;
      for (auto* button :
           dialog->JobUserOf()->Progress()->GetWindow()->findChildren<QAbstractButton*>())
        button->click();
    }
    return ui::IDOK;
  });
  PrintThrough(
      FILE_PRINT1,
      [&](CPrintDlg& dialog) {
        Click(dialog, IDC_PRINT_FULL_PAGE);
        // Changed just so that a save would show: a stored margin of 0.25 would differ from the
        // one read at the start.
        dialog.FullPage().MarginLeft = 0.25f;
        A4At300(dialog);
      },
      [&](CPrintDlg& dialog) {
        ASSERT_EQ(dialog.PageCount(), 10);
        // The file is spoiled after the layout has finished, so page 2 is laid out as normal and
        // fails when the job reads it. Joining dir with a path that is already absolute gives that
        // path unchanged.
        std::ofstream(dir / dialog.Pages().Get(2)->cells[0].image->GetFilePath(),
                      std::ios::binary | std::ios::trunc)
            << "not a picture";
      });
  // Exactly one message met a running job. It proves that the cancel really happened during
  // printing, without which the missing PDF would say little.
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(fs::exists(pdfPath)) << "an aborted job leaves no document";
  // Looks for temporary files by the start of their names; the aborted job must have removed its
  // own.
  for (const auto& entry : fs::directory_iterator(dir))
    EXPECT_EQ(entry.path().filename().string().rfind("zav", 0), std::string::npos) << entry.path();
  FullPageFormat after;
  LoadFullPageFormat(OptionsKey(), after);
  EXPECT_EQ(after.MarginLeft, before.MarginLeft) << "a cancelled job saves no format";
}

// Chooses the first encoder format whose text starts with `prefix` on the output page.
void ChooseFormat(CContactSheetOutputDlg& page, const std::string& prefix) {
  // The list is searched by text, since which encoders there are and in what order is not fixed
  // here.
  auto* formats = page.GetDlgItem<ui::ComboBox>(IDC_OUTPUT_FORMAT);
  for (int i = 0; i < formats->GetCount(); ++i)
    if (formats->GetLBText(i).rfind(prefix, 0) == 0) {
      formats->SetCurSel(i);
      // Sent by hand after the selection, so the page reacts as it does to a user's choice and
      // adjusts the file name.
      ui::NotifyParent(formats, ui::CBN_SELCHANGE);
      return;
    }
  // Reached when no entry matched. The failure is recorded but does not stop the test.
  ADD_FAILURE() << "no " << prefix << " encoder";
}

std::string XPath(const fs::path& html, const std::string& expression) {
  // The parser's warnings are hidden, and the line ends after the answer are removed so that it
  // can be compared directly. Attribute values come back with their HTML escapes already resolved.
  std::string out =
      Shell("xmllint --html --xpath " + Quoted(expression) + " " + Quoted(html) + " 2>/dev/null");
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Links in the image map must lead to the real files even when their names hold quotes, angle
// brackets, &, # and %. Each link is read by an HTML parser and decoded as a browser would do it.
TEST_F(PrintJobs, AContactSheetBecomesPngPagesWithImageMapsWhoseLinksSurviveAnyName) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"a \"quoted\" <tag>.png", "#ff0000"},
      {"b & c #1 50%.png", "#00ff00"},
      {"plain.png", "#0000ff"}};
  const fs::path dir = Pictures("Names", files);
  // A copy of what the test needs from each cell, since the dialog's own cells do not outlive it.
  struct Cell {
    std::string path;
    int x, y, width, height;
  };
  std::vector<std::vector<Cell>> cells;
  PrintThrough(
      CREATE_CONTACTSHEET,
      [&](CPrintDlg& dialog) {
        CContactSheetOutputDlg& page = *dialog.OutputDlg();
        ChooseFormat(page, "PNG");
        auto* output = page.GetDlgItem<ui::ComboBox>(IDC_OUTPUT_PATH);
        output->SetWindowText((dir / "sheet.png").string());
        auto* map = page.GetDlgItem<ui::ComboBox>(IDC_OUTPUT_MAP_PATH);
        map->SetWindowText((dir / "map.htm").string());
        Click(page, IDC_OUTPUT_IMAGE_MAP);
        ContactSheetFormat& sheet = dialog.ContactSheet();
        // Two cells to a page split the three pictures over two pages, so the numbering of the
        // second sheet and of its map is covered too.
        sheet.iThumbColumns = 2;
        sheet.iThumbRows = 1;
        dialog.StartLayout();
        // Tells the page that the user left the path field, which is when it takes over the name
        // set above.
        ui::NotifyParent(output, ui::CBN_KILLFOCUS);
      },
      [&](CPrintDlg& dialog) {
        ASSERT_EQ(dialog.PageCount(), 2);
        for (int n = 1; n <= 2; ++n) {
          cells.emplace_back();
          for (const PrintCell& cell : dialog.Pages().Get(n)->cells)
            cells.back().push_back(
                {cell.image->GetFilePath(), cell.x, cell.y, cell.width, cell.height});
        }
      });
  ASSERT_EQ(cells.size(), 2u);
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    // The first page keeps the plain name and the second gets a 2 before the extension: sheet.png
    // and sheet2.png, map.htm and map2.htm.
    const std::string suffix = n == 1 ? "" : "2";
    const QImage sheet(QString::fromStdString((dir / ("sheet" + suffix + ".png")).string()));
    ASSERT_FALSE(sheet.isNull());
    // No size was set in this test, so 1000 x 1000 pixels is the size the output page starts with.
    EXPECT_EQ(sheet.size(), QSize(1000, 1000));
    const fs::path html = dir / ("map" + suffix + ".htm");
    ASSERT_TRUE(fs::exists(html));
    // The image is named without a folder, so sheet and map can be moved together.
    EXPECT_EQ(XPath(html, "string(//img/@src)"), "sheet" + suffix + ".png");
    const std::size_t count = cells[n - 1].size();
    EXPECT_EQ(XPath(html, "count(//area)"), std::to_string(count));
    for (std::size_t i = 0; i < count; ++i) {
      const Cell& cell = cells[n - 1][i];
      const std::string at = "//area[" + std::to_string(i + 1) + "]";
      const std::string href = XPath(html, "string(" + at + "/@href)");
      const std::string file =
          QUrl::fromPercentEncoding(QByteArray::fromStdString(href)).toStdString();
      // Joining the decoded link to the map's folder must give the picture's own path again,
      // character for character.
      EXPECT_EQ(dir / file, fs::path(cell.path)) << href;
      // The map wants left, top, right and bottom, so the width and height are added to the
      // corner. A cell at 10, 20 of size 100 x 50 becomes 10,20,110,70.
      EXPECT_EQ(XPath(html, "string(" + at + "/@coords)"),
                std::to_string(cell.x) + "," + std::to_string(cell.y) + "," +
                    std::to_string(cell.x + cell.width) + "," +
                    std::to_string(cell.y + cell.height));
      // The picture is in the sheet where the map says.
      const QColor colour = sheet.pixelColor(cell.x + cell.width / 2, cell.y + cell.height / 2);
      EXPECT_FALSE(Near(colour, Qt::white));
    }
  }
  // The names used are remembered for the next sheet.
  ContactSheetFormat stored;
  // The true asks for the format of sheets written to files, which is stored apart from the
  // printed contact sheet's.
  LoadContactSheetFormat(OptionsKey(), true, nullptr, stored);
  EXPECT_EQ(stored.strLastOutputFilePath, (dir / "sheet.png").string());
}

// The same sheet is written twice over an older file, first answered with No and then with Yes to
// all.
TEST_F(PrintJobs, AnExistingSheetIsReplacedOnlyWhenTheUserSaysSo) {
  const fs::path dir = Pictures("Existing", {{"x.png", "#ff00ff"}});
  // The old sheet lies outside the browsed folder: the folder watch would otherwise add it
  // to the list at some moment during the test and change what the command works on.
  const fs::path out = dir.parent_path() / "ExistingOut";
  fs::create_directories(out);
  const std::string old = "an older sheet";
  std::ofstream(out / "sheet.png", std::ios::binary) << old;
  // No has to come first: it leaves the old text in place, so the second pass again finds a file
  // to ask about.
  for (const UINT answer : {UINT(ui::IDNO), UINT(kYesToAll)}) {
    SCOPED_TRACE(answer);
    overwriteAnswer = answer;
    overwriteQuestions.clear();
    PrintThrough(CREATE_CONTACTSHEET, [&](CPrintDlg& dialog) {
      CContactSheetOutputDlg& page = *dialog.OutputDlg();
      ChooseFormat(page, "PNG");
      // The image map setting is remembered between runs. Switching it off leaves one output file
      // and so exactly one question.
      if (page.IsDlgButtonChecked(IDC_OUTPUT_IMAGE_MAP)) Click(page, IDC_OUTPUT_IMAGE_MAP);
      auto* output = page.GetDlgItem<ui::ComboBox>(IDC_OUTPUT_PATH);
      output->SetWindowText((out / "sheet.png").string());
      ui::NotifyParent(output, ui::CBN_KILLFOCUS);
    });
    ASSERT_EQ(overwriteQuestions.size(), 1u);
    EXPECT_NE(overwriteQuestions[0].find((out / "sheet.png").string()), std::string::npos);
    if (answer == ui::IDNO) {
      EXPECT_EQ(ReadFile(out / "sheet.png"), old);
    } else {
      // The old content was plain text, which does not load as an image, so an image that loads
      // can only be the new sheet.
      EXPECT_FALSE(QImage(QString::fromStdString((out / "sheet.png").string())).isNull());
    }
  }
}

// The chosen format decides about the file, not the typed name: with PNG selected, sheet.jpg is
// written as sheet.png once the user agrees.
TEST_F(PrintJobs, ANameWithAnotherFormatsExtensionTakesTheChosenOneWhenTheUserAgrees) {
  const fs::path dir = Pictures("Extension", {{"e.png", "#00ffff"}});
  // Answers every message with Yes and keeps its text, so an unexpected second question would show
  // in the count.
  ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    messages.push_back(r.text);
    return ui::IDYES;
  });
  PrintThrough(CREATE_CONTACTSHEET, [&](CPrintDlg& dialog) {
    CContactSheetOutputDlg& page = *dialog.OutputDlg();
    ChooseFormat(page, "PNG");
    if (page.IsDlgButtonChecked(IDC_OUTPUT_IMAGE_MAP)) Click(page, IDC_OUTPUT_IMAGE_MAP);
    auto* output = page.GetDlgItem<ui::ComboBox>(IDC_OUTPUT_PATH);
    output->SetWindowText((dir / "sheet.jpg").string());
    ui::NotifyParent(output, ui::CBN_KILLFOCUS);
  });
  ASSERT_EQ(messages.size(), 1u) << "the extension question";
  EXPECT_FALSE(QImage(QString::fromStdString((dir / "sheet.png").string())).isNull());
  EXPECT_FALSE(fs::exists(dir / "sheet.jpg"));
  ContactSheetFormat stored;
  LoadContactSheetFormat(OptionsKey(), true, nullptr, stored);
  // The corrected name is the one remembered, so the next sheet does not raise the same question
  // again.
  EXPECT_EQ(stored.strLastOutputFilePath, (dir / "sheet.png").string());
}

// The page checks a field when the user leaves it, and a refused value is replaced by the one in
// force before. This test stays in the dialog and writes no sheet.
TEST_F(PrintJobs, TheOutputPageOffersDefaultNamesAndPutsBackWhatDoesNotFit) {
  SelectAll();
  RunPrint(CREATE_CONTACTSHEET, [&](CPrintDlg& dialog) {
    CContactSheetOutputDlg& page = *dialog.OutputDlg();
    ChooseFormat(page, "BMP");
    page.MakeDefaultPaths();
    EXPECT_EQ(page.OutputPath(), (folder / "ContactSheet.bmp").string());
    EXPECT_EQ(page.ImageMapPath(), (folder / "ImageMap.htm").string());
    // Another encoder gives the name its extension, in capitals.
    ChooseFormat(page, "PNG");
    EXPECT_EQ(page.OutputPath(), (folder / "ContactSheet.PNG").string());

    ContactSheetFormat& f = dialog.ContactSheet();
    // Setting the text alone is not enough: the page reads and checks the field when it is told
    // that the focus has left it.
    const auto type = [&](UINT id, const std::string& text) {
      page.SetDlgItemText(id, text);
      ui::NotifyParent(page.GetDlgItem(id), ui::EN_KILLFOCUS);
    };
    type(IDC_OUTPUT_HEIGHT, "1000");
    EXPECT_EQ(f.siOutputPage.cy, 1000);
    const LONG width = f.siOutputPage.cx;
    // One value below the range, one above it and one that is no number. In each case the format
    // keeps its width and the field shows it again.
    for (const char* wrong : {"0", "3001", "x"}) {
      type(IDC_OUTPUT_WIDTH, wrong);
      EXPECT_EQ(f.siOutputPage.cx, width) << wrong;
      EXPECT_EQ(page.GetDlgItemText(IDC_OUTPUT_WIDTH), std::to_string(width)) << wrong;
    }
    // One field sets the top and bottom margins together. With a height of 1000, 500 is the
    // largest value allowed, and 600 below goes back to 500.
    type(IDC_OUTPUT_MARGIN_V, "500");
    EXPECT_EQ(f.MarginTop, 500.0f);
    EXPECT_EQ(f.MarginBottom, 500.0f);
    type(IDC_OUTPUT_MARGIN_V, "600");
    EXPECT_EQ(f.MarginTop, 500.0f) << "at most half the height";
    EXPECT_EQ(page.GetDlgItemText(IDC_OUTPUT_MARGIN_V), "500");

    // Without a map name nothing can be written, even with the map switched off.
    ASSERT_TRUE(PumpUntil([&] { return !dialog.IsLayoutRunning(); }));
    // Done after the layout has ended, so the disabled Print button is not judged in the middle of
    // one.
    auto* map = page.GetDlgItem<ui::ComboBox>(IDC_OUTPUT_MAP_PATH);
    map->SetWindowText("");
    ui::NotifyParent(map, ui::CBN_KILLFOCUS);
    EXPECT_FALSE(dialog.GetDlgItem(IDC_PRINT_PRINT)->isEnabled());

    COverwriteWarning question(&dialog);
    // Queued before Ask is called. The click runs as soon as the question starts its own event
    // loop, which is the first moment there is something to answer.
    QTimer::singleShot(0, [&] { Click(question, IDC_OVERWRITE_ALL); });
    EXPECT_EQ(question.Ask("sheet.png"), kYesToAll);
  });
}

// The same request runs twice, and the documents folder is the one thing that changes in between.
// Both calls must return by themselves, as there is no visible dialog that a user could close.
TEST_F(PrintJobs, APrintWithoutTheDialogEndsWithAnAnswerWhetherOrNotItsDocumentStarts) {
  std::vector<DirEntryRefCountPtr> items;
  for (int i = 0; i < List()->GetItemCount(true); ++i) items.push_back(List()->GetItem(i));
  PrintRequest request;
  request.productName = "Picora";
  request.optionsKey = "Software\\PicoraTest\\Print\\PrintOptions";
  request.fullDialog = 0;
  request.interactive = false;
  // Without a system printer the pages go to a PDF file in the documents folder.
  const fs::path documents = folder.parent_path() / "Documents";
  // Qt looks up the documents folder in this file, so the job is led away from the user's real
  // documents. XDG_CONFIG_HOME has to be set for it.
  std::ofstream(fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs")
      << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
  NoScheduler none;
  EXPECT_EQ(print::ShowPrintImagesDialog(request, hub.get(), &items), kPrintFailed)
      << "no documents folder: the document cannot start, and the hidden dialog ends";
  fs::create_directories(documents);
  EXPECT_EQ(print::ShowPrintImagesDialog(request, hub.get(), &items), kPrintShown);
  // The PDF takes its name from the product name in the request and holds one page for each of the
  // three pictures.
  EXPECT_EQ(PdfPages(documents / "Picora.pdf"), 3);
}

// Needs a real scheduler with a queue called PDF; where none can be started the test is skipped
// with the reason given. A job first goes through the queue, then the queue is stopped and a
// second one must be refused.
TEST_F(PrintJobs, ACupsQueueReceivesTheJobAndAStoppedOneIsRefused) {
  CupsScheduler cups;
  if (!cups.skip.empty()) GTEST_SKIP() << cups.skip;
  const fs::path dir =
      Pictures("Queue", {{"1.png", "#ff0000"}, {"2.png", "#00ff00"}, {"3.png", "#0000ff"}});
  std::string status;
  PrintThrough(
      FILE_PRINT1,
      [&](CPrintDlg& dialog) {
        Click(dialog, IDC_PRINT_FULL_PAGE);
        CPrinterSettingsDlg& printer = *dialog.PrinterSettingsDlg();
        EXPECT_EQ(printer.GetSelectedPrinterName(), "PDF") << "the scheduler's default queue";
        // The name cannot settle it, as the file that stands in for a missing printer is called
        // PDF too. This check tells the queue from the file.
        EXPECT_TRUE(printer.IsSystemPrinterSelected());
        EXPECT_FALSE(printer.GetDlgItem(IDC_PRINTER_ADD)->isVisibleTo(&printer));
        // Kept for a check after the job, since the status can be read just while the dialog is
        // open.
        status = printer.GetDlgItemText(IDC_PRINTER_STATUS);
      },
      [&](CPrintDlg& dialog) { ASSERT_EQ(dialog.PageCount(), 3); });
  EXPECT_EQ(status, resources::LoadString(13303)) << "ready";
  // The job goes through the scheduler to the queue's device, whole.
  fs::path job;
  // The job's file can appear in the folder before it is complete. PdfPages does not answer 3
  // until the whole document is there, so waiting for the file alone would be too early.
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const auto& entry : fs::directory_iterator(cups.out)) job = entry.path();
        return !job.empty() && PdfPages(job) == 3;
      },
      20000))
      << "no job of 3 pages arrived";
  FullPageFormat stored;
  LoadFullPageFormat(OptionsKey(), stored);
  EXPECT_EQ(stored.LastPrinter, "PDF");

  // A stopped queue is refused before anything starts, and says so. The list may have been
  // refreshed while the job ran, which drops its selection: the pictures are picked again.
  Tool("cupsdisable PDF");
  // Emptied so that the first message below is the one about the stopped queue.
  messages.clear();
  if (List()->GetSelectedCount() != 3) SelectAll();
  ASSERT_EQ(List()->GetSelectedCount(), 3);
  RunPrint(FILE_PRINT1, [&](CPrintDlg& dialog) {
    CPrinterSettingsDlg& printer = *dialog.PrinterSettingsDlg();
    EXPECT_EQ(printer.GetDlgItemText(IDC_PRINTER_STATUS), resources::LoadString(13306))
        << "not available";
    EXPECT_FALSE(printer.IsPrinterReady());
    Click(dialog, IDC_PRINT_PRINT);
    // The click on Print must end in a message and not in a job.
    EXPECT_FALSE(dialog.IsJobRunning());
  });
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages[0].find("連線到選取的印表機時發生錯誤"), std::string::npos);
}

// ---------------------------------------------------------------- the files' own rules

TEST(ContactSheetFiles, PageNamesNumberTheFileBeforeItsExtensionOnly) {
  struct Case {
    const char* name;
    int page;
    const char* want;
  };
  // Page 1 keeps the name as it is. Later pages put their number before the last dot of the file
  // name, so a.b.png becomes a.b12.png. A dot in a folder name does not count: /my.folder/sheet
  // has no extension and stays unchanged even for page 2.
  for (const Case c :
       {Case{"/out/sheet.jpg", 1, "/out/sheet.jpg"}, Case{"/out/sheet.jpg", 2, "/out/sheet2.jpg"},
        Case{"/out/sheet.jpg", 3, "/out/sheet3.jpg"},
        Case{"/out/ImageMap.htm", 2, "/out/ImageMap2.htm"},
        Case{"/my.folder/sheet", 2, "/my.folder/sheet"},
        Case{"/my.folder/a.b.png", 12, "/my.folder/a.b12.png"}})
    EXPECT_EQ(ContactSheetPageName(c.name, c.page), c.want) << c.name << " " << c.page;
}

TEST(ContactSheetFiles, TheImageMapIsTheExactTextWithEscapedLinks) {
  // Compares the whole text, including the CR LF line ends. The four numbers of each link are
  // left, top, right and bottom, not width and height.
  EXPECT_EQ(ContactSheetImageMapText("sheet.jpg",
                                     {{"a.jpg", 10, 10, 110, 90}, {"b.jpg", 130, 10, 190, 90}}),
            "<img src=\"sheet.jpg\" border=\"0\" usemap=\"#PicoraImageMap\">\r\n\r\n"
            "<map name=\"PicoraImageMap\">\r\n\r\n"
            "<area shape=\"rect\" href=\"a.jpg\" coords=\"10,10,110,90\">\r\n"
            "<area shape=\"rect\" href=\"b.jpg\" coords=\"130,10,190,90\">\r\n"
            "\r\n</map>");
  // Without any pictures the map element is still written, so the usemap of the image has
  // something to point at.
  EXPECT_EQ(ContactSheetImageMapText("s.png", {}),
            "<img src=\"s.png\" border=\"0\" usemap=\"#PicoraImageMap\">\r\n\r\n"
            "<map name=\"PicoraImageMap\">\r\n\r\n\r\n</map>");
  // The name tries to close the attribute and start an element of its own. Every character with a
  // meaning in HTML or in a link has to arrive as a percent code, and the % of the name itself
  // becomes %25.
  const std::string text =
      ContactSheetImageMapText("my \"sheet\".png", {{"x\"><script>&#1 50%.jpg", 0, 0, 1, 1}});
  EXPECT_EQ(text.find("<script>"), std::string::npos);
  EXPECT_NE(text.find("href=\"x%22%3E%3Cscript%3E%26%231%2050%25.jpg\""), std::string::npos)
      << text;
  // A colon near the start would make a browser take "c" for a scheme, so it is written as %3A.
  // The é is two bytes in UTF-8 and gives two codes.
  EXPECT_EQ(RelativeUrl("c:évite.jpg"), "c%3A%C3%A9vite.jpg") << "no scheme, UTF-8 bytes";
}

// TestOutputFile takes the base name, the page and the number of pages, and says what writing that
// page would meet without changing anything on disk.
TEST(ContactSheetFiles, TestingAnOutputFileLeavesNothingBehind) {
  const fs::path dir = picora::test::MakeTempDir("outputs");
  const std::string name = (dir / "sheet.png").string();
  EXPECT_EQ(TestOutputFile(name, 1, 2), kOutputFileNew);
  EXPECT_FALSE(fs::exists(name)) << "a cancelled job must not leave an empty file";
  // Page 3 of 2 does not exist, which is reported apart from new and existing files.
  EXPECT_EQ(TestOutputFile(name, 3, 2), kOutputFilePastEnd);
  std::ofstream(dir / "sheet2.png") << "x";
  // The page number is worked into the name first, so page 2 finds sheet2.png although the base
  // name sheet.png does not exist.
  EXPECT_EQ(TestOutputFile(name, 2, 2), kOutputFileExists);
  EXPECT_EQ(ReadFile(dir / "sheet2.png"), "x");
  // In a folder that does not exist no file can be made, so the answer must not be that the name
  // is free.
  EXPECT_NE(TestOutputFile((dir / "missing" / "sheet.png").string(), 1, 1), kOutputFileNew);
}

}  // namespace
