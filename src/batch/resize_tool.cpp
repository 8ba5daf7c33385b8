/*
 * Scales pictures to a new size and writes the result, one source file per call. ResizeFile
 * settles the target path, reads the page information and hands WritePages a callback; for each
 * page asked for, ResizePage decodes the pixels, has ComputeNewSize work out the size and
 * resamples them. Problems go out as result lines keyed by the item's index, so a false or null
 * result often means that the reason has already been reported. ReadSettings has to come before
 * WriteSettings, because it stores the registry path that the latter opens.
 */
#include "batch/resize_tool.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "batch/batch_run.h"
#include "batch/int_settings.h"
#include "batch/transform_and_save.h"
#include "foundation/registry/reg_key.h"
#include "imaging/dib.h"
#include "imaging/resize.h"
#include "model/dir_entry.h"
#include "platform/mul_div.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "plugins/result_texts.h"
#include "resources/strings.h"

namespace batch {

namespace {

constexpr UINT kStringReadOnlySkipped = 4102;
constexpr UINT kStringErrorResizing = 4162;
constexpr UINT kStringUnchanged = 4165;
constexpr UINT kStringOnlyEnlarge = 4172;
constexpr UINT kStringOnlyShrink = 4173;
constexpr UINT kStringWriteFailed = 4177;
constexpr UINT kStringOnCdDrive = 4180;
constexpr UINT kStringResizeSuffix = 4250;
constexpr UINT kStringSkipped = 4251;
constexpr int kResampleFilter = 5;
// Indexed by ActualResolution, so the order is tied to the stored setting: reordering the entries
// would change what saved settings mean.
constexpr int kDotsPerInch[] = {72, 96, 120, 300, 600};

// The registry rows: name and field, by kind.
constexpr IntSetting<BatchToolResize> kIntRows[] = {
    {"BatchResizeOperation", &BatchToolResize::Operation},
    {"BatchResizePercent", &BatchToolResize::Percent},
    {"BatchResizePercentageApplyTo", &BatchToolResize::PercentageApplyTo},
    {"BatchResizePixelWidth", &BatchToolResize::PixelWidth},
    {"BatchResizePixelHeight", &BatchToolResize::PixelHeight},
    {"BatchResizebAspectRatio", &BatchToolResize::KeepAspect},
    {"BatchResizeAspectRatio", &BatchToolResize::FitMode},
    {"BatchResizeResize", &BatchToolResize::ResizeDirection},
    {"BatchResizeActualUnit", &BatchToolResize::ActualUnit},
    {"BatchResizeActualResolution", &BatchToolResize::ActualResolution},
    {"BatchResizebAspectRatioForActual", &BatchToolResize::KeepAspectForActual},
    {"BatchResizeAspectRatioForActual", &BatchToolResize::FitModeForActual},
    {"BatchResizeFileOutput", &BatchToolResize::FileOutput},
    {"BatchResizeOverwrite", &BatchToolResize::Overwrite},
    {"BatchResizeSaveLastModified", &BatchToolResize::SaveLastModified},
    {"BatchResizeAutoClose", &BatchToolResize::AutoClose},
};
struct DoubleRow {
  const char* name;
  double BatchToolResize::*field;
};
constexpr DoubleRow kDoubleRows[] = {
    {"BatchResizeActualWidth", &BatchToolResize::ActualWidth},
    {"BatchResizeActualHeight", &BatchToolResize::ActualHeight},
};
constexpr const char* kOutputFolderValue = "BatchResizeOutputFolder";

}  // namespace

// Fits a source's proportions to a target box. Mode 0 keeps the target width, 1 keeps its height,
// 2 stays inside the box and 3 covers it. For 4000x3000 into 800x800, the box ratio 1 is below
// 1.33, so mode 2 goes by width and gives 800x600, while mode 3 goes by height and gives 1066x800.
// Fractions are cut off, not rounded.
SIZE FitSizeToAspect(SIZE source, SIZE target, int fitMode) {
  const double ow = source.cx, oh = source.cy, tw = target.cx, th = target.cy;
  // Guards the divisions below; the {0, 0} returned here and for an unknown mode is turned into an
  // error line by ResizePage's check for sides under 1.
  if (ow <= 0 || oh <= 0 || th <= 0 || tw <= 0) return {0, 0};
  const auto byWidth = [&] { return SIZE{target.cx, LONG(std::trunc(tw / ow * oh))}; };
  const auto byHeight = [&] { return SIZE{LONG(std::trunc(th / oh * ow)), target.cy}; };
  switch (fitMode) {
    case 0:
      return byWidth();
    case 1:
      return byHeight();
    case 2:
      return tw / th > ow / oh ? byHeight() : byWidth();
    case 3:
      return tw / th > ow / oh ? byWidth() : byHeight();
    default:
      return {0, 0};
  }
}

// ---------------------------------------------------------------- settings

void BatchToolResize::ReadSettings(const std::string& keyPath, const std::string& defaultFolder) {
  RegistryKeyPath = keyPath;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  ReadIntSettings(key, *this, kIntRows);
  for (const DoubleRow& row : kDoubleRows) {
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data = key.GetData(row.name, &size);
    // A missing value or one of another length leaves the field as it was, and the copy can't run
    // past the data.
    if (data && size == sizeof(double))
      std::memcpy(&(this->*row.field), data.get(), sizeof(double));
  }
  OutputFolder = ReadOutputFolder(key, kOutputFolderValue, defaultFolder);
  SaveSettings = 1;
  ForgetAnswers();
}

void BatchToolResize::WriteSettings() const {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, RegistryKeyPath.c_str());
  WriteIntSettings(key, *this, kIntRows);
  // Stored as the raw bytes of the double, the form that ReadSettings checks by size and copies
  // back.
  for (const DoubleRow& row : kDoubleRows)
    key.SetBinary(row.name, reinterpret_cast<const BYTE*>(&(this->*row.field)), sizeof(double));
  key.SetString(kOutputFolderValue, OutputFolder);
}

// ---------------------------------------------------------------- sizes and paths

std::string BatchToolResize::MakeOutputPath(const std::string& source) const {
  return ToolOutputPath(source, FileOutput, resources::LoadString(kStringResizeSuffix),
                        TargetFolder());
}

// Returns false only after adding a result line, so the caller must not report again. A true
// result doesn't promise a usable size: out may still equal the source or have a side of 0.
bool BatchToolResize::ComputeNewSize(SIZE source, SIZE& out, int index, const std::string& path) {
  const LONG w = source.cx, h = source.cy;
  out = source;
  switch (Operation) {
    case 0:
      // 0 scales the width alone, 1 the height alone, and other values both. With 50 percent and
      // 0, 1000x600 becomes 500x600.
      if (PercentageApplyTo != 1) out.cx = platform::MulDiv(w, Percent, 100);
      if (PercentageApplyTo != 0) out.cy = platform::MulDiv(h, Percent, 100);
      return true;
    case 1: {
      if (KeepAspect) {
        out = FitSizeToAspect(source, SIZE{PixelWidth, PixelHeight}, FitMode);
      } else {
        // Without the aspect lock, a side below 1 means that the source's own side is kept.
        out.cx = PixelWidth < 1 ? w : PixelWidth;
        out.cy = PixelHeight < 1 ? h : PixelHeight;
      }
      // One side going the wrong way is enough to refuse: 800x600 to 1000x500 fails here for its
      // height and would fail the shrink-only test for its width. Equal sides pass both tests.
      if (ResizeDirection == 0 && (out.cx < w || out.cy < h)) {
        AddResultLine(index, path, resources::LoadString(kStringOnlyEnlarge));
        return false;
      }
      if (ResizeDirection == 1 && (out.cx > w || out.cy > h)) {
        AddResultLine(index, path, resources::LoadString(kStringOnlyShrink));
        return false;
      }
      return true;
    }
    case 2: {
      // An index outside the table gives 0 dots per inch and so a size of 0, which ResizePage
      // reports as an error.
      const long double dpi =
          ActualResolution >= 0 && ActualResolution < 5 ? kDotsPerInch[ActualResolution] : 0;
      // Converts the measure to inches: unit 1 is centimetres, 2 millimetres, anything else inches
      // already. A width of 10 in unit 1 at 300 dots per inch gives 1181.1, cut to 1181 pixels.
      const long double factor = ActualUnit == 1   ? 0.3937008L
                                 : ActualUnit == 2 ? 0.03937008L
                                                   : 1.0L;
      out.cx = LONG(std::trunc(factor * ActualWidth * dpi * w / w));
      out.cy = LONG(std::trunc(factor * ActualHeight * dpi * h / h));
      if (KeepAspectForActual) out = FitSizeToAspect(source, out, FitModeForActual);
      return true;
    }
    default:
      return true;
  }
}

// ---------------------------------------------------------------- one file

void BatchToolResize::PrepareRun() {
  PrepareTargets(kResizeEncoderParams);
}

// ResizeFile skips its own PrepareRun when source paths are set, so the preparation has to happen
// here.
void BatchToolResize::PrepareRunForPaths(std::vector<std::string> paths) {
  PrepareRun();
  UseSourcePaths(std::move(paths));
}

// Returns the resampled page, or null when there is nothing to write for it.
std::unique_ptr<imaging::Dib> BatchToolResize::ResizePage(int index, int page,
                                                          plugins::Image& image, BatchRun* run) {
  const std::unique_ptr<imaging::Dib> pixels =
      DecodePage(index, page, image, run, resources::LoadString(kStringErrorResizing), false);
  if (!pixels) return nullptr;
  const std::string& source = SourcePathOf(index);
  const SIZE from{pixels->GetWidth(), pixels->GetHeight()};
  SIZE to{};
  if (!ComputeNewSize(from, to, index, source)) return nullptr;
  if (to.cx == from.cx && to.cy == from.cy) {
    AddResultLine(index, source, resources::LoadString(kStringUnchanged));
    return nullptr;
  }
  // Reached by a failed fit or by heavy shrinking, such as 1 percent of a 20 pixel side.
  if (to.cx < 1 || to.cy < 1) {
    AddResultLine(index, source, resources::LoadString(kStringErrorResizing));
    return nullptr;
  }
  FileProgressSink sink{&FileProgress, run, index};
  std::unique_ptr<imaging::Dib> resized(
      imaging::ResampleDib(pixels.get(), to.cx, to.cy, kResampleFilter, &FileProgressSink::Pixels,
                           sink.PixelsContext()));
  // A cancelled run also yields null, but that is no error and gets no line.
  if (!resized && !(run && run->IsCancelled()))
    AddResultLine(index, source, resources::LoadString(kStringErrorResizing));
  return resized;
}

bool BatchToolResize::ResizeFile(int index, BatchRun* run) {
  if (!HasSourcePaths()) PrepareRun();
  const std::string& source = SourcePathOf(index);
  if (source.empty()) {
    AddResultLine(index, GetItem(index) ? GetItem(index)->GetName() : std::string(),
                  resources::LoadString(kStringErrorResizing));
    return false;
  }
  std::string target = MakeOutputPath(source);
  ResolvedTarget resolved;
  if (!ChooseTarget(index, source, FileOutput, target, resolved, targetRule_, readOnly_, run,
                    resources::LoadString(kStringSkipped),
                    resources::LoadString(kStringReadOnlySkipped)))
    return false;
  // Gives back the claim on the target name when the source can't be read. It captures by
  // reference, so it uses the target and placeholder as they stand after ChooseTarget.
  const auto release = [&] {
    if (FileOutput != 0) claims_.Release(target, resolved.placeholder);
  };

  plugins::Image image(source.c_str());
  if (image.ReadAllPageInfo() != plugins::kImageOk) {
    std::string text = image.GetErrorText();
    AddResultLine(index, source, text.empty() ? resources::LoadString(kStringErrorResizing) : text);
    release();
    return false;
  }
  std::string error;
  const ToolFileResult result = WritePages(
      index, run, target, resolved, image, 8,
      [&](int page) { return ResizePage(index, page, image, run); }, error);
  // An empty text: the page routine declined the page and said why.
  if (result == ToolFileResult::kFailed && !error.empty())
    AddResultLine(index, source,
                  IsOnCDROM(target) ? resources::LoadString(kStringOnCdDrive) : error);
  // Every outcome other than a written file counts as false, including pages declined with an
  // empty error text.
  return result == ToolFileResult::kWritten;
}

}  // namespace batch
