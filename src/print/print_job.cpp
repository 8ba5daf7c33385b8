/*
 * Draws laid-out pages at full quality, either into one printer or PDF document or into an image
 * file for each contact-sheet page. Both print jobs run StartPrintDocument, then StartPage and the
 * drawing for each copy, then EndPrintDocument, which turns the way the document ended into a
 * JobResult. Pictures come from DecodeFullQuality: full pages call it cell by cell, while contact
 * sheets reach it through the callback that SheetSource puts into the RenderSource. The user's
 * cancel state and a local `abandoned` flag are looked at between steps and end the loops. The PDF
 * and the sheet images are written under a temporary name and take their final one once complete.
 */
#include "print/print_job.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/util/path_helpers.h"
#include "imaging/clipboard.h"
#include "imaging/dib.h"
#include "imaging/resize.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/encode.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "print/contact_sheet_files.h"
#include "print/printer_metrics.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace print {
namespace {

constexpr UINT kStringPrint = 13331;
constexpr UINT kStringPrintingFailed = 13333;
constexpr UINT kStringDecode = 13334;
constexpr UINT kStringReadError = 13335;
constexpr UINT kStringNoBitmap = 13337;
constexpr UINT kStringPrintBitmapError = 13336;
constexpr UINT kStringExists = 13368;
constexpr UINT kStringCannotCreate = 13369;
constexpr UINT kStringSheetError = 13370;
constexpr UINT kStringWriteError = 13371;
constexpr UINT kStringExtension = 13372;
constexpr int kLastResampleFilter = 6;

std::string Caption(const std::string& appTitle, UINT id) {
  return appTitle + " - " + resources::LoadString(id);
}

// The buffer has room for the pattern with one %s replaced by `argument`, plus a little spare. The
// pattern must therefore hold no conversion other than a single %s.
std::string Format(UINT id, const std::string& argument) {
  const std::string pattern = resources::LoadString(id);
  std::vector<char> text(pattern.size() + argument.size() + 16);
  std::snprintf(text.data(), text.size(), pattern.c_str(), argument.c_str());
  return text.data();
}

std::string FileTitle(const PrintCell& cell) {
  if (!cell.image) return {};
  return std::filesystem::path(cell.image->GetFilePath()).filename().string();
}

// "%s %s [%d]": what is done, the picture's file and its page.
std::string StepText(UINT what, const PrintCell& cell) {
  // A long file name is cut off at the buffer's end by snprintf; the text is only shown as
  // progress. The page index counts from 0, so index 0 is shown as [1].
  char text[1024];
  std::snprintf(text, sizeof text, "%s %s [%d]", resources::LoadString(what).c_str(),
                FileTitle(cell).c_str(), cell.pageIndex + 1);
  return text;
}

// The vertical flip turns the bitmap's stored row order into QImage's top-down order. A null
// bitmap gives a null image, which callers test with isNull().
QImage RowsOf(imaging::HBITMAP bitmap) {
  return bitmap ? imaging::StorageImage(bitmap).mirrored(false, true) : QImage();
}

// Falls back to the unscaled picture when the conversion or the resampling fails, so a failure
// here costs quality but not the picture. The result is flipped for the same reason as in RowsOf.
QImage Resampled(const QImage& picture, int width, int height, int filter) {
  std::unique_ptr<imaging::Dib> source(imaging::DibFromImage(picture));
  imaging::Dib* out = nullptr;
  if (!source || imaging::ResampleDibInto(source.get(), &out, width, height, filter) != 0 || !out)
    return picture;
  std::unique_ptr<imaging::Dib> owned(out);
  return imaging::StorageImage(*owned).mirrored(false, true);
}

// The decoder's callback: 0 stops the decoding, 1 lets it go on. `context` must point to a
// std::function<bool()>; an empty function counts as never cancelled.
int32_t DecodeProgress(void* context, int32_t, int32_t) {
  const auto* cancelled = static_cast<const std::function<bool()>*>(context);
  return (*cancelled && (*cancelled)()) ? 0 : 1;
}

// Asks after a picture that could not be had; false when the user abandons the job.
bool ContinueAfterPictureFailure(const PrintCell& cell, const std::string& appTitle, UINT reason,
                                 JobUser& user) {
  if (user.Cancelled()) return false;
  user.HideProgress();
  const std::string text = resources::LoadString(kStringPrintBitmapError) + ": " + FileTitle(cell) +
                           "\n" + resources::LoadString(reason);
  // Any answer but IDCANCEL means the job goes on without this picture.
  return user.Ask(text, Caption(appTitle, kStringPrintingFailed),
                  ui::MB_OKCANCEL | ui::MB_ICONWARNING) != ui::IDCANCEL;
}

// Where the pages go: the printer, or a temporary PDF beside the chosen file that takes its
// name only once the whole document is written.
struct Document {
  QPrinter printer{QPrinter::HighResolution};
  // Declared after `printer` so that it is destroyed first: a QPainter must not outlive the device
  // it paints on.
  QPainter painter;
  std::string temp;
  bool pageOpen = false;
};

// The spooler document: false when it cannot be started.
bool StartPrintDocument(Document& doc, const PrintJobInput& in) {
  if (!in.systemPrinter) {
    doc.printer.setOutputFormat(QPrinter::PdfFormat);
    // Stays empty for a system printer, and the later steps use that to tell whether there is a
    // file to rename or remove.
    doc.temp = plugins::MakeTempNameLike(in.pdfPath, "zav");
    if (doc.temp.empty()) return false;
    doc.printer.setOutputFileName(QString::fromStdString(doc.temp));
  }
  // The settings go in before painter.begin(), because page size and resolution cannot be changed
  // reliably once painting has started.
  ApplyPrinterSettings(in.printer, doc.printer);
  // Copies are printed by the job, page by page.
  doc.printer.setCopyCount(1);
  // Puts the painter's origin at the paper's corner instead of the corner of the printable area,
  // so margins are the layout's business and not the driver's.
  doc.printer.setFullPage(true);
  doc.printer.setDocName(QString::fromStdString(in.documentName));
  if (!doc.painter.begin(&doc.printer)) {
    if (!doc.temp.empty()) std::remove(doc.temp.c_str());
    return false;
  }
  // The layout measured the sheet through the same settings; should the device differ, the
  // page is mapped onto it whole.
  const PageMetrics device = PageMetricsOf(doc.printer);
  const PageMetrics& laid = in.render.request->page;
  // Drawing code keeps using layout coordinates and the painter scales them. With a sheet laid out
  // at 2550 by 3300 and a device of 5100 by 6600, a point at x = 1000 lands on device pixel 2000.
  // A device width of 0 means there is nothing to map onto, and the mapping is left alone.
  if (device.width > 0 && (device.width != laid.width || device.height != laid.height)) {
    doc.painter.setWindow(0, 0, laid.width, laid.height);
    doc.painter.setViewport(0, 0, device.width, device.height);
  }
  return true;
}

// Opens the next page; false (after telling the user) when the printer refuses it.
bool StartPage(Document& doc, const PrintJobInput& in, JobUser& user) {
  // painter.begin() has already opened the first page, so the first call only notes that; calling
  // newPage() there would put a blank sheet in front.
  if (!doc.pageOpen) {
    doc.pageOpen = true;
    return true;
  }
  if (doc.printer.newPage()) return true;
  user.HideProgress();
  if (!user.Cancelled())
    user.Ask(errno ? std::strerror(errno) : resources::LoadString(kStringPrintingFailed),
             Caption(in.appTitle, kStringPrintingFailed), ui::MB_OK | ui::MB_ICONSTOP);
  return false;
}

// Ends the document: kDone only when the printer took all of it and the PDF has its name.
JobResult EndPrintDocument(Document& doc, bool cancelled, const PrintJobInput& in) {
  // The abort has to come before painter.end(), which would otherwise finish the document and let
  // it print.
  if (cancelled) doc.printer.abort();
  const bool ended = doc.painter.end();
  const bool aborted = cancelled || doc.printer.printerState() == QPrinter::Aborted;
  // Cancelling outranks failure: an aborted document reports kCancelled even when end() also
  // failed.
  JobResult result = aborted ? JobResult::kCancelled : ended ? JobResult::kDone : JobResult::kError;
  if (!doc.temp.empty()) {
    // The rename comes after painter.end() because only then is the PDF complete. A failed rename
    // turns the result into kError, so the next line removes the temporary file as well.
    if (result == JobResult::kDone && !plugins::ReplaceFileWith(doc.temp, in.pdfPath))
      result = JobResult::kError;
    if (result != JobResult::kDone) std::remove(doc.temp.c_str());
  }
  return result;
}

}  // namespace

bool PrintJobAbortProc(const JobUser& user) {
  return !user.Cancelled();
}

std::shared_ptr<const QImage> DecodeFullQuality(const PrintCell& cell, const FullQualityRequest& r,
                                                const std::function<bool()>& cancelled) {
  if (!cell.image) return nullptr;
  const std::string path = cell.image->GetFilePath();
  int wantW = std::max(r.wantWidth, 1), wantH = std::max(r.wantHeight, 1);
  // Lowers the wanted size to the resolution the format asks for. A place 1200 pixels wide on a
  // 600 dpi device with netDpi 150 wants 1200 * 150 / 600 = 300 pixels. The 64-bit product avoids
  // overflow, and max keeps each side at 1 or more.
  if (r.netDpi > 0 && r.deviceDpi > 0) {
    wantW = std::max(1, int(std::int64_t(wantW) * r.netDpi / r.deviceDpi));
    wantH = std::max(1, int(std::int64_t(wantH) * r.netDpi / r.deviceDpi));
  }
  QImage picture;
  int sourceW = 0, sourceH = 0;
  // A picture without a path has no file to decode from, so it is handled as an in-memory one
  // whatever the flag says.
  if (r.inMemory || path.empty()) {
    // A picture only in memory gives what it has decoded: it is never decoded again.
    if (cell.image->IsPageDecoded(cell.pageIndex))
      picture = RowsOf(cell.image->GetPageBitmap(cell.pageIndex)).copy();
    if (r.colors) r.colors->Match(picture, nullptr);
    sourceW = picture.width();
    sourceH = picture.height();
  } else {
    plugins::Image image(path.c_str());
    if (image.SetCurrentPage(cell.pageIndex) != plugins::kImageOk) return nullptr;
    sourceW = image.GetWidth(-1);
    sourceH = image.GetHeight(-1);
    plugins::DecodeParams params;
    params.bitsPerPixel = 24;
    params.gamma = r.gamma;
    params.progress = &DecodeProgress;
    // The cast only fits the pointer into a void* field; DecodeProgress turns it back into a
    // pointer to const and never changes the function.
    params.progressContext = const_cast<std::function<bool()>*>(&cancelled);
    // Only a source much larger than needed is decoded smaller: twice the pixels printed
    // keep the picture's detail through the driver's own scaling.
    if (sourceW > 0 && sourceH > 0) {
      // Taking the smaller ratio keeps both sides large enough. A 6000 by 4000 source wanted at
      // 1000 by 1000 has ratios 6 and 4, so 4 is used and the decoder is asked for 1501 by 1001.
      // The added 1 makes up for the fraction that int() drops.
      const double ratio = std::min(double(sourceW) / wantW, double(sourceH) / wantH);
      if (ratio > 2) {
        params.width = int(sourceW / ratio) + 1;
        params.height = int(sourceH / ratio) + 1;
      }
    }
    if (!image.DecodePage(params)) return nullptr;
    picture = RowsOf(image.GetPageBitmap());
    if (picture.isNull()) return nullptr;
    // The pixels must belong to `picture` itself, since `image` is destroyed at the end of this
    // block while the picture is still cropped, resampled and returned.
    picture = picture.copy();
    if (r.colors) r.colors->Match(picture, &image);
  }
  if (picture.isNull()) return nullptr;
  // The selection is in source pixels, but the picture may have been decoded smaller, so it is
  // scaled first. With a 6000-pixel source decoded to 1501, a left edge of 2000 becomes 500. Each
  // side is at least 1 pixel, and the part is clipped to the picture; a selection wholly outside
  // it ends in null.
  if (r.hasSelection && sourceW > 0 && sourceH > 0) {
    const double sx = double(picture.width()) / sourceW, sy = double(picture.height()) / sourceH;
    const QRect part(int(r.selection.left * sx), int(r.selection.top * sy),
                     std::max(1, int((r.selection.right - r.selection.left) * sx)),
                     std::max(1, int((r.selection.bottom - r.selection.top) * sy)));
    picture = picture.copy(part.intersected(picture.rect()));
    if (picture.isNull()) return nullptr;
  }
  // Resampling comes last so that it works on the cropped part alone. With the format defaults,
  // netDpi 0 and filter -1, it is skipped and the painter does the scaling.
  if (r.netDpi > 0 && r.filter >= 0 && r.filter <= kLastResampleFilter)
    picture = Resampled(picture, wantW, wantH, r.filter);
  return std::make_shared<const QImage>(std::move(picture));
}

// ---------------------------------------------------------------- full pages

namespace {

// One full-page cell at print quality; false when the user abandons the job.
bool DrawCellFullQuality(QPainter& painter, const PrintJobInput& in, const PrintCell& cell,
                         const QRect& printable, JobUser& user) {
  const FullPageFormat& f = in.render.request->full;
  FullQualityRequest q;
  // The picture is decoded unrotated, so the sides swap for a rotated cell: a cell 900 wide and
  // 600 high asks for a picture 600 wide and 900 high.
  q.wantWidth = cell.rotated ? cell.height : cell.width;
  q.wantHeight = cell.rotated ? cell.width : cell.height;
  q.gamma = f.fGamma ? f.gamma : 1.0;
  q.netDpi = f.netDPI;
  q.deviceDpi = in.render.request->page.dpiX;
  q.filter = f.nFilter;
  q.inMemory = in.inMemory;
  q.hasSelection = in.render.request->hasSelection;
  q.selection = in.render.request->selection;
  q.colors = in.colors.get();
  user.SetText(StepText(kStringDecode, cell));
  const std::function<bool()> stop = [&user] { return user.Cancelled(); };
  std::shared_ptr<const QImage> picture = DecodeFullQuality(cell, q, stop);
  if (!picture) {
    // Null comes back both for a cancelled decode and for an unreadable picture; only the second
    // is worth a question. Answering OK returns true, so the cell stays empty and the page goes
    // on.
    if (user.Cancelled()) return false;
    user.HideProgress();
    return user.Ask(Format(kStringReadError, FileTitle(cell)),
                    Caption(in.appTitle, kStringPrintingFailed),
                    ui::MB_OKCANCEL | ui::MB_ICONWARNING) != ui::IDCANCEL;
  }
  user.SetText(StepText(kStringPrint, cell));
  const QImage shown = CellPicture(*picture, cell, f.fMaintainAspect && f.fIsCropToFit);
  if (shown.isNull()) return ContinueAfterPictureFailure(cell, in.appTitle, kStringNoBitmap, user);
  painter.save();
  // Keeps a picture that reaches past the margins inside the printable area. The surrounding save
  // and restore stop the clip from affecting the bands and captions drawn with the same painter.
  painter.setClipRect(printable);
  painter.drawImage(QRect(cell.x, cell.y, cell.width, cell.height), shown);
  painter.restore();
  return true;
}

}  // namespace

JobResult PrintFullPages(const PrintJobInput& in, JobUser& user) {
  Document doc;
  if (!StartPrintDocument(doc, in)) return JobResult::kNoDocument;
  const RECT area = PrintableArea(*in.render.request);
  const QRect printable(area.left, area.top, area.right - area.left, area.bottom - area.top);
  const int pages = std::max(in.to - in.from + 1, 1);
  bool abandoned = false;
  // Page numbers are those of the layout, and both ends of the range are printed. The copies of
  // one page follow each other before the next page starts.
  for (int n = in.from; n <= in.to && !abandoned; ++n) {
    if (!PrintJobAbortProc(user)) break;
    const PrintPage* page = in.render.pages->Get(n);
    if (!page) break;
    for (int copy = 0; copy < in.copies && !abandoned; ++copy) {
      if (!PrintJobAbortProc(user)) break;
      // Counts printed sheets, not pages. For pages 2 to 4 in 2 copies, the second copy of page 3
      // reports (3 - 2) * 2 + 1 = 3 out of 6.
      user.SetPos((n - in.from) * in.copies + copy, pages * in.copies);
      if (!StartPage(doc, in, user)) break;
      DrawPageBands(doc.painter, in.render, area, n);
      for (const PrintCell& cell : page->cells) {
        if (!DrawCellFullQuality(doc.painter, in, cell, printable, user)) {
          abandoned = true;
          break;
        }
        DrawCellCaption(doc.painter, in.render, cell);
      }
    }
  }
  // An abandoned job is ended as a cancelled one, which discards the PDF even if some pages were
  // already drawn.
  return EndPrintDocument(doc, user.Cancelled() || abandoned, in);
}

// ---------------------------------------------------------------- contact sheets

namespace {

// The sheet's pictures at full quality: decoded at the size of their place on the sheet.
RenderSource SheetSource(const RenderSource& base, bool inMemory, const std::string& appTitle,
                         const std::shared_ptr<const PictureColors>& colors, JobUser& user,
                         bool& abandoned) {
  RenderSource source = base;
  source.preview = false;
  source.printing = false;  // the painter's origin is the paper's corner
  source.layoutDone = true;
  source.layoutRunning = false;
  const LayoutRequest& r = *base.request;
  // The callback holds references to the request, `user` and `abandoned`, so all three must
  // outlive the returned source. `colors` is captured as a shared pointer and keeps itself alive.
  source.fullPicture = [&r, inMemory, appTitle, colors, &user,
                        &abandoned](const PrintCell& cell) -> std::shared_ptr<const QImage> {
    // Once the user has given up, the remaining cells of the page return at once, without decoding
    // or asking again.
    if (abandoned || user.Cancelled()) return nullptr;
    FullQualityRequest q;
    q.wantWidth = cell.width;
    q.wantHeight = cell.height;
    q.gamma = r.sheet.fGamma ? r.sheet.gamma : 1.0;
    // A sheet written to a file is measured in pixels, so no print resolution applies. Zero makes
    // DecodeFullQuality skip both the size reduction by dpi and the resampling.
    q.netDpi = r.layout == LayoutRequest::kLayoutToFile ? 0 : r.sheet.netDPI;
    q.deviceDpi = r.page.dpiX;
    q.filter = r.sheet.nFilter;
    q.inMemory = inMemory;
    q.colors = colors.get();
    user.SetText(StepText(kStringDecode, cell));
    std::shared_ptr<const QImage> picture =
        DecodeFullQuality(cell, q, [&user] { return user.Cancelled(); });
    // The callback can only return a picture or null, so a refusal to go on travels through
    // `abandoned`, which the page loops read after the sheet is drawn.
    if (!picture && !user.Cancelled()) {
      user.HideProgress();
      if (user.Ask(Format(kStringReadError, FileTitle(cell)),
                   Caption(appTitle, kStringPrintingFailed),
                   ui::MB_OKCANCEL | ui::MB_ICONWARNING) == ui::IDCANCEL)
        abandoned = true;
    }
    return picture;
  };
  return source;
}

}  // namespace

JobResult PrintContactSheets(const PrintJobInput& in, JobUser& user) {
  Document doc;
  if (!StartPrintDocument(doc, in)) return JobResult::kNoDocument;
  bool abandoned = false;
  const RenderSource source =
      SheetSource(in.render, in.inMemory, in.appTitle, in.colors, user, abandoned);
  const int pages = std::max(in.to - in.from + 1, 1);
  for (int n = in.from; n <= in.to && !abandoned; ++n) {
    if (!PrintJobAbortProc(user)) break;
    for (int copy = 0; copy < in.copies && !abandoned; ++copy) {
      if (!PrintJobAbortProc(user)) break;
      user.SetPos((n - in.from) * in.copies + copy, pages * in.copies);
      if (!StartPage(doc, in, user)) break;
      DrawContactSheetPage(doc.painter, source, n);
    }
  }
  return EndPrintDocument(doc, user.Cancelled() || abandoned, in);
}

// ---------------------------------------------------------------- contact-sheet files

namespace {

// What to do with one output file. The first two concern that file alone; the last two end the
// whole job, kEndCompleted as kCancelled and kEndError as kError.
enum class Decision { kWrite, kSkip, kEndCompleted, kEndError };

// Settles whether a page's file may be written before any work goes into it. `all` belongs to the
// caller and stays set between calls, so after one "yes to all" later existing files are replaced
// without a question.
Decision DecideOutput(const std::string& name, int page, int count, bool& all,
                      const std::string& appTitle, JobUser& user) {
  const int code = TestOutputFile(name, page, count);
  if (code == kOutputFileNew) return Decision::kWrite;
  if (code == kOutputFilePastEnd) return Decision::kSkip;
  const std::string pageName = ContactSheetPageName(name, page);
  if (code == kOutputFileExists) {
    if (all) return Decision::kWrite;
    switch (user.AskOverwrite(Format(kStringExists, pageName))) {
      case ui::IDYES:
        return Decision::kWrite;
      case ui::IDNO:
        return Decision::kSkip;
      case kYesToAll:
        all = true;
        return Decision::kWrite;
      // IDCANCEL, or any answer not listed above, ends the job.
      default:
        return Decision::kEndCompleted;
    }
  }
  user.Ask(Format(kStringCannotCreate, pageName), Caption(appTitle, kStringSheetError),
           ui::MB_OK | ui::MB_ICONWARNING);
  return Decision::kEndError;
}

struct EncodeProgress {
  JobUser* user;
  int page, count;
};

int32_t EncodeProgressProc(void* context, int32_t done, int32_t total) {
  auto* p = static_cast<EncodeProgress*>(context);
  // Each page takes 1000 steps of the bar. Page 2 of 3 with 50 of 100 done reports 1 * 1000 + 500
  // = 1500 out of 3000. A total of 0 leaves the bar as it is, which also avoids dividing by zero.
  if (total > 0)
    p->user->SetPos((p->page - 1) * 1000 + int(std::int64_t(done) * 1000 / total), p->count * 1000);
  return p->user->Cancelled() ? 0 : 1;
}

// Looks at the file name only, so a dot in a folder name does not count. "sheet.jpg" gives "jpg",
// and a name without a dot gives an empty string.
std::string ExtensionOf(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Ignores case, so a file named with "JPG" raises no question when the encoder's extension is
// "jpg".
bool SameText(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Encodes through a temporary file beside the target, which takes its name only when whole.
int EncodePageFile(const QImage& page, const FileJobInput& in, const std::string& path,
                   EncodeProgress& progress) {
  std::unique_ptr<imaging::Dib> dib(imaging::DibFromImage(page));
  // The caller tells only 0 from other codes: 0 means the file stands under its final name,
  // anything else that the target was not replaced.
  if (!dib) return -8;
  const std::string temp = plugins::MakeTempNameLike(path, "zav");
  if (temp.empty()) return -2;
  const int code = plugins::EncodeDibToFile(
      *dib, in.formatId, in.encoderOptions.empty() ? nullptr : in.encoderOptions.data(),
      temp.c_str(), &EncodeProgressProc, &progress);
  // The replacement is tried only after a successful encode, so an existing file survives a failed
  // or cancelled one. In either failure the temporary file is removed.
  if (code != 0 || !plugins::ReplaceFileWith(temp, path)) {
    std::remove(temp.c_str());
    return code != 0 ? code : -2;
  }
  return 0;
}

}  // namespace

JobResult WriteContactSheetFiles(FileJobInput& in, JobUser& user) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  std::string extension;
  // Asked before the loop because the page names and the overwrite checks are built from
  // imagePath. Without a known extension for the format the name is left as given.
  if (manager && manager->GetEncoderExtension(in.formatId, &extension) && !extension.empty() &&
      !SameText(ExtensionOf(in.imagePath), extension)) {
    switch (user.Ask(resources::LoadString(kStringExtension),
                     Caption(in.appTitle, kStringSheetError),
                     ui::MB_YESNOCANCEL | ui::MB_ICONWARNING)) {
      case ui::IDYES:
        in.imagePath = foundation::ReplaceExtension(in.imagePath, extension);
        break;
      case ui::IDNO:
        break;
      default:
        return JobResult::kError;
    }
  }
  const int count = in.render.pages->Count();
  bool abandoned = false;
  const RenderSource source =
      SheetSource(in.render, false, in.appTitle, in.colors, user, abandoned);
  const PageMetrics& metrics = in.render.request->page;
  // Kept apart so that "yes to all" for the images does not also allow replacing existing image
  // maps.
  bool allImages = false, allMaps = false;
  for (int i = 1; i <= count; ++i) {
    if (user.Cancelled() || abandoned) break;
    const Decision image = DecideOutput(in.imagePath, i, count, allImages, in.appTitle, user);
    if (image == Decision::kEndCompleted) return JobResult::kCancelled;
    if (image == Decision::kEndError) return JobResult::kError;
    Decision map = Decision::kSkip;
    if (in.imageMap) {
      map = DecideOutput(in.mapPath, i, count, allMaps, in.appTitle, user);
      if (map == Decision::kEndCompleted) return JobResult::kCancelled;
      if (map == Decision::kEndError) return JobResult::kError;
    }
    // Drawing a sheet decodes its pictures, so a page with nothing to write is passed over before
    // that cost.
    if (image != Decision::kWrite && map != Decision::kWrite) continue;
    const PrintPage* page = in.render.pages->Get(i);
    if (!page) break;
    const std::string imageName = ContactSheetPageName(in.imagePath, i);
    if (image == Decision::kWrite) {
      QImage sheet(std::max(metrics.width, 1), std::max(metrics.height, 1), QImage::Format_RGB32);
      sheet.fill(Qt::white);
      {
        // The inner block ends the painter before the sheet is encoded; a QImage should not be
        // read while a painter is still active on it.
        QPainter painter(&sheet);
        DrawContactSheetPage(painter, source, i);
      }
      // Leaves before encoding, so a sheet on which the user gave up is not saved with its missing
      // pictures.
      if (abandoned) break;
      user.SetText(std::filesystem::path(imageName).filename().string());
      user.SetPos(i - 1, count);
      EncodeProgress progress{&user, i, count};
      if (EncodePageFile(sheet, in, imageName, progress) != 0) {
        // Cancelling makes the progress callback return 0, which can surface as an encoder error;
        // it is reported as a cancel and without an error message.
        if (user.Cancelled()) return JobResult::kCancelled;
        user.HideProgress();
        user.Ask(resources::LoadString(kStringWriteError), Caption(in.appTitle, kStringSheetError),
                 ui::MB_OK | ui::MB_ICONSTOP);
        return JobResult::kError;
      }
    }
    if (map == Decision::kWrite) {
      // Areas are given by their corners in sheet pixels: a cell at 100, 50 sized 200 by 150
      // becomes 100, 50, 300, 200. The map names the page's image even when that image was kept
      // and not rewritten.
      std::vector<ImageMapArea> areas;
      for (const PrintCell& cell : page->cells)
        areas.push_back(
            {FileTitle(cell), cell.x, cell.y, cell.x + cell.width, cell.y + cell.height});
      // A map that cannot be written leaves that page without one.
      WriteContactSheetImageMap(ContactSheetPageName(in.mapPath, i), imageName, areas);
    }
    user.SetPos(i, count);
  }
  // Files finished for earlier pages stay on disk when the job stops partway.
  return user.Cancelled() || abandoned ? JobResult::kCancelled : JobResult::kDone;
}

}  // namespace print
