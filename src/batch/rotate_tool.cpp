/*
 * Turns or mirrors one picture file per call and keeps the settings that say how. ReadSettings
 * fills the tool from the registry, PrepareRun fixes source paths, output folder and overwrite
 * rule, and RotateFile then handles one index: it settles the operation, chooses a target,
 * reserves memory, tries RotateLosslessly and, when that returns false, re-encodes through
 * TransformAndSaveImageFile with RotatePage as the page routine. Both routes end in RotateFile,
 * which keeps or releases the target's claim and records the written file. The calls of one run
 * share claims_, targetRule_, readOnly_ and the source paths, so PrepareRun belongs before the
 * workers start.
 */
#include "batch/rotate_tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "batch/batch_run.h"
#include "batch/int_settings.h"
#include "batch/staged_output.h"
#include "batch/transform_and_save.h"
#include "foundation/registry/reg_key.h"
#include "imaging/dib.h"
#include "imaging/rotate_flip.h"
#include "model/dir_entry.h"
#include "platform/registry.h"
#include "plugins/image/exif_tags.h"
#include "plugins/image/file_operations.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
#include "plugins/image/metadata.h"
#include "resources/strings.h"

namespace batch {

namespace {

constexpr UINT kStringReadOnlySkipped = 4102;
constexpr UINT kStringNoOperation = 4105;
constexpr UINT kStringRotateSuffix = 4120;
constexpr UINT kStringWriteOutputFailed = 4136;
constexpr UINT kStringRotateError = 4142;
constexpr UINT kStringOnCdDrive = 4180;
constexpr UINT kStringCancelled = 4184;
constexpr UINT kStringSkipped = 4251;
// The least that a file reserves, and the base its pixel estimate is added to: 8u << 20 is
// 8,388,608 bytes.
constexpr std::uint64_t kTaskOverhead = 8u << 20;

// Operation code -> lossless transform code (IJG numbering).
constexpr int kLosslessCode[kRotateOperationCount] = {0, 7, 6, 5, 0, 1, 2, 3, 4};

// The order the values are read in; PreviousOperation is written apart.
constexpr IntSetting<BatchToolRotate> kIntRows[] = {
    {"BatchRotateForce", &BatchToolRotate::ForceLossless},
    {"BatchRotateSaveLastModified", &BatchToolRotate::SaveLastModified},
    {"BatchRotateFileOutput", &BatchToolRotate::FileOutput},
    {"BatchRotateOverwrite", &BatchToolRotate::Overwrite},
    {"BatchRotateAutoClose", &BatchToolRotate::AutoClose},
    {"BatchRotatePreviousOperation", &BatchToolRotate::PreviousOperation},
    {"BatchRotateUsePreviousOperation", &BatchToolRotate::UsePreviousOperation},
};
constexpr const char* kPreviousOperationValue = "BatchRotatePreviousOperation";
constexpr const char* kOutputFolderValue = "BatchRotateOutputFolder";

// What a decode, transform or encode reports goes to the run's cancel flag.
struct ProgressSink {
  BatchRun* run;
  // Returns 0 to stop the work and 1 to go on. Without a run there is nothing to cancel, so the
  // answer is then 1.
  static int32_t Report(void* context, int32_t, int32_t) {
    const auto* sink = static_cast<const ProgressSink*>(context);
    return sink->run && sink->run->IsCancelled() ? 0 : 1;
  }
  // The imaging library hands its context back as an integer, so the sink's address travels
  // through a cast. The sink is a local of the caller and must outlive the library call.
  static int Library(imaging::DibProgressContext context, int done, int total) {
    return Report(reinterpret_cast<void*>(context), done, total);
  }
};

// The page's metadata says what the written page is: upright, with its size where the
// size was recorded.
void MarkWritten(plugins::Image& image, int page, const imaging::Dib& pixels) {
  plugins::Metadata* metadata = image.GetMetadata(page);
  if (!metadata) return;
  // The pixels were stood upright when decoded; another value left here would make a viewer turn
  // them a second time.
  metadata->SetInteger(plugins::kTagOrientation, 1);
  // The size tags are updated only when both are present, never added. A 4000 x 3000 page after a
  // quarter turn gets 3000 and 4000.
  if (pixels.GetWidth() > 0 && pixels.GetHeight() > 0 &&
      metadata->Find(plugins::kTagPixelXDimension) &&
      metadata->Find(plugins::kTagPixelYDimension)) {
    metadata->SetInteger(plugins::kTagPixelXDimension, uint32_t(pixels.GetWidth()));
    metadata->SetInteger(plugins::kTagPixelYDimension, uint32_t(pixels.GetHeight()));
  }
}

// True when no write bit is set for user, group or others: 0444 is read-only, 0644 is not. A zero
// mode, as in a struct that stat never filled, counts as writable.
bool IsReadOnly(const struct stat& info) {
  return info.st_mode && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

// Looks the operation up in kLosslessCode, where the turn directions run the other way round:
// operation 1 (counter-clockwise) gives 7, a 270° clockwise turn, and operation 3 gives 5, a 90°
// one. Codes outside 0 to 8 give 0, which is no transform.
int LosslessCodeOf(int operation) {
  return operation >= 0 && operation < kRotateOperationCount ? kLosslessCode[operation] : 0;
}

// Builds each operation from the library's turn and flip, with positive angles clockwise. The
// source is only read, and each result is a new Dib owned by the caller. Since 0 and 4 give null
// just as a failure does, callers test for those two before calling.
std::unique_ptr<imaging::Dib> TransformPixels(const imaging::Dib& pixels, int operation,
                                              imaging::DibProgressProc progress,
                                              imaging::DibProgressContext context) {
  const auto turn = [&](const imaging::Dib& from, int angle) {
    return std::unique_ptr<imaging::Dib>(imaging::RotateDib(&from, angle, progress, context));
  };
  const auto mirror = [&](const imaging::Dib& from) {
    return std::unique_ptr<imaging::Dib>(imaging::FlipDib(&from, 1, 0, progress, context));
  };
  switch (operation) {
    case 1:
      return turn(pixels, -90);
    case 2:
      return turn(pixels, 180);
    case 3:
      return turn(pixels, 90);
    case 5:
      return mirror(pixels);
    case 6:
      return std::unique_ptr<imaging::Dib>(imaging::FlipDib(&pixels, 0, 1, progress, context));
    case 7:
    case 8: {
      // The turn has to come before the mirror. For operation 7 that moves pixel (x, y) to (y, x),
      // the transpose that lossless code 3 stands for; mirroring first would give the result of
      // operation 8.
      std::unique_ptr<imaging::Dib> turned = turn(pixels, operation == 7 ? 90 : -90);
      return turned ? mirror(*turned) : nullptr;
    }
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------- settings

void BatchToolRotate::ReadSettings(const std::string& keyPath, const std::string& defaultFolder,
                                   const CDirRefTable* items) {
  RegistryKeyPath = keyPath;
  SetItems(items);
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  ReadIntSettings(key, *this, kIntRows);
  OutputFolder = ReadOutputFolder(key, kOutputFolderValue, defaultFolder);
  // A stored value may be anything, and this one becomes an operation code: 12, say, falls back to
  // 0. The check stands before CurrentOperation is taken from it.
  if (PreviousOperation < 0 || PreviousOperation >= kRotateOperationCount) PreviousOperation = 0;
  CurrentOperation = UsePreviousOperation ? PreviousOperation : 0;
  ApplyToAll = GetItemCount() > 1 ? 1 : 0;
  AllPages = 0;
  SaveSettings = 1;
  // One record per item, so the item count must be known by now; SetItems above sees to that. All
  // start with the same operation and with only the first page to be turned.
  ItemOperations.assign(std::size_t(GetItemCount()), RotateItemOperation{CurrentOperation, 0});
  readOnly_.Reset();
  targetRule_.yesToAll = targetRule_.noToAll = false;
}

// Stores the options and the operation to offer next time, under the key path that ReadSettings
// remembered.
void BatchToolRotate::WriteSettings() const {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, RegistryKeyPath.c_str());
  for (const auto& row : kIntRows)
    if (row.field != &BatchToolRotate::PreviousOperation)
      key.SetDWORD(row.name, DWORD(this->*row.field));
  // With one choice for all pictures that choice is kept, otherwise the last picture's: operations
  // 1, 0 and 3 for three pictures store 3. The PreviousOperation field still holds the value read
  // at the start, which is why the loop leaves it out.
  const int previous =
      ApplyToAll || ItemOperations.empty() ? CurrentOperation : ItemOperations.back().Operation;
  key.SetDWORD(kPreviousOperationValue, DWORD(previous));
  key.SetString(kOutputFolderValue, OutputFolder);
}

// ---------------------------------------------------------------- paths and choices

std::string BatchToolRotate::MakeOutputPath(const std::string& source) const {
  switch (FileOutput) {
    case 0:
      return source;
    case 1: {
      const std::string suffix = resources::LoadString(kStringRotateSuffix);
      const std::size_t slash = source.find_last_of('/');
      const std::size_t dot = source.find_last_of('.');
      // Only a dot at least two places after the last slash starts an extension. In "/p/x.jpg" the
      // slash is at 2 and the dot at 4, so the suffix goes before ".jpg"; in "/p/.jpg" the dot is
      // at 3 and the suffix goes at the end. A dot in a folder name, as in "/a.b/x", is passed
      // over the same way.
      if (dot == std::string::npos || (slash != std::string::npos && dot < slash + 2))
        return source + suffix;
      return source.substr(0, dot) + suffix + source.substr(dot);
    }
    default: {
      // The folder resolved by PrepareRun wins; the setting as typed serves only until that has
      // run.
      const std::string& folder = outputFolder_.empty() ? OutputFolder : outputFolder_;
      return (folder.empty() || folder.back() == '/' ? folder : folder + "/") +
             GetFileNamePart(source);
    }
  }
}

// An index without a record yields 0, which RotateFile reports as nothing to do instead of
// failing.
int BatchToolRotate::OperationOf(int index) const {
  if (ApplyToAll) return CurrentOperation;
  return index >= 0 && index < int(ItemOperations.size())
             ? ItemOperations[std::size_t(index)].Operation
             : 0;
}

bool BatchToolRotate::AllPagesOf(int index) const {
  if (ApplyToAll) return AllPages != 0;
  return index >= 0 && index < int(ItemOperations.size()) &&
         ItemOperations[std::size_t(index)].AllPages != 0;
}

void BatchToolRotate::PrepareRun() {
  TakeSourcePaths();
  outputFolder_ = RunOutputFolder(FileOutput, OutputFolder);
  targetRule_.overwrite = Overwrite;
  // The rule points at this object's own claims, so it is usable only as long as the tool lives.
  targetRule_.claims = &claims_;
  targetRule_.ask = nullptr;
}

void BatchToolRotate::PrepareRunForPaths(std::vector<std::string> paths) {
  PrepareRun();
  // Choices already made are kept and only the missing ones are added. With one record and three
  // paths, the second and third get the current operation and all-pages choice.
  if (ItemOperations.size() < paths.size())
    ItemOperations.resize(paths.size(), RotateItemOperation{CurrentOperation, AllPages});
  UseSourcePaths(std::move(paths));
}

// ---------------------------------------------------------------- one file

std::unique_ptr<imaging::Dib> BatchToolRotate::RotatePage(int page, plugins::Image& image,
                                                          int operation, bool allPages,
                                                          BatchRun* run, std::string& error) {
  // Lives on this stack frame; both the decoder and the transform below get its address and are
  // done with it before the return.
  ProgressSink sink{run};
  // The page's pixels become ours: the image never frees what the driver gets.
  OwnPage own = DecodeOwnPage(image, page, &ProgressSink::Report, &sink);
  if (!own.pixels) {
    error = own.error.empty() ? resources::LoadString(kStringRotateError) : std::move(own.error);
    return nullptr;
  }
  std::unique_ptr<imaging::Dib> pixels = std::move(own.pixels);
  // Pages decode upright, so "upright by the orientation" (4) leaves the pixels as they are.
  const bool turn = (page == 0 || allPages) && operation != 0 && operation != 4;
  if (turn) {
    std::unique_ptr<imaging::Dib> turned =
        TransformPixels(*pixels, operation, &ProgressSink::Library,
                        reinterpret_cast<imaging::DibProgressContext>(&sink));
    if (!turned) {
      // TransformPixels gives null for a cancel and for a failure alike, so the run's flag decides
      // which message fits.
      error = run && run->IsCancelled() ? resources::LoadString(kStringCancelled)
                                        : resources::LoadString(kStringRotateError);
      return nullptr;
    }
    pixels = std::move(turned);
  }
  // Done for unturned pages too, since decoding has already applied their orientation. It comes
  // after the turn because it records the final width and height.
  MarkWritten(image, page, *pixels);
  return pixels;
}

bool BatchToolRotate::RotateLosslessly(int index, plugins::Image& image, int operation,
                                       const std::string& source, const std::string& target,
                                       bool replace, BatchRun* run, bool& written) {
  written = false;
  if (image.GetFormatId() != PI_FORMAT_JPG) return false;
  // 1600 x 1200 passes, being 100 by 75 blocks. 4000 x 3000 does not, as 3000 leaves 8 over, and
  // is re-encoded unless lossless is forced.
  const bool wholeBlocks = image.GetWidth() % 16 == 0 && image.GetHeight() % 16 == 0;
  if (!wholeBlocks && !ForceLossless) return false;
  // Named as the target is, in a staging folder beside it: its metadata is written again by
  // that name, and a killed run leaves nothing under the target's name.
  StagedOutput staged;
  const std::string temp = staged.Make(target) ? staged.Path() : std::string();
  if (temp.empty()) {
    if (IsOnCDROM(GetFolderOfPath(target)))
      AddResultLine(index, source, resources::LoadString(kStringOnCdDrive));
    else
      AddResultLine(index, target, resources::LoadString(kStringWriteOutputFailed));
    return true;
  }
  // The stored pixels are stood upright and then given the operation as the user saw it.
  int32_t code = plugins::TransformAsShown(image, operation == 4 ? 0 : LosslessCodeOf(operation));
  // Partial edge blocks cannot be moved without loss, so the forced route lets the transform cut
  // them off.
  if (ForceLossless) code |= PI_JPEGTRANS_TRIM;
  ProgressSink sink{run};
  std::string error;
  // A transform that is not offered falls back to re-encoding even when lossless is forced; one
  // that was tried and failed falls back only when it is not forced and the run goes on.
  switch (
      plugins::TransformJpegLosslessly(source, temp, code, &ProgressSink::Report, &sink, &error)) {
    case plugins::Lossless::kNotOffered:
      ::unlink(temp.c_str());
      return false;
    case plugins::Lossless::kFailed:
      ::unlink(temp.c_str());
      // A picture the encoder will not turn whole is written again, unless lossless is forced.
      if (!ForceLossless && !(run && run->IsCancelled())) return false;
      AddResultLine(index, target,
                    run && run->IsCancelled() ? resources::LoadString(kStringCancelled)
                    : error.empty()           ? resources::LoadString(kStringRotateError)
                                              : error);
      return true;
    case plugins::Lossless::kDone:
      break;
  }
  // Written into the new file before it takes the name, so no moment shows turned pixels with
  // the old orientation. Turned pixels under the old orientation would show turned twice, so
  // a file whose metadata cannot be rewritten is written again instead.
  if (!plugins::RewriteTransformedMetadata(image, temp)) {
    ::unlink(temp.c_str());
    if (!ForceLossless) return false;
    AddResultLine(index, target, resources::LoadString(kStringRotateError));
    return true;
  }
  struct stat from {};
  // Taken before the new file is placed: in place, the source path names the turned file
  // afterwards and the old times and mode are gone.
  const bool haveSource = ::stat(source.c_str(), &from) == 0;
  if (SaveLastModified && haveSource) {
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    ::utimensat(AT_FDCWD, temp.c_str(), times, 0);
  }
  // Every return of false lies above this line, because the re-encoding route goes on using the
  // same open image. From here on the file counts as dealt with, written or not.
  image.Close();
  if (!staged.Place(target, replace)) {
    // The old file (the source itself in place) is untouched; only the new one goes.
    AddResultLine(index, target, resources::LoadString(kStringRotateError));
    return true;
  }
  // A separate output file takes over the source's read-only state: with a source of 0444, a new
  // file of 0644 becomes 0444. This waits until the file has its final name.
  if (haveSource && IsReadOnly(from) && target != source) {
    struct stat made {};
    if (::stat(target.c_str(), &made) == 0)
      ::chmod(target.c_str(), made.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
  }
  written = true;
  return true;
}

// Takes a file through checks, target choice, memory reservation and one of the two routes. Each
// early return first undoes what was taken up to that point: nothing, then the claim, then the
// claim and the memory.
bool BatchToolRotate::RotateFile(int index, BatchRun* run) {
  // Covers a call made without a prepared run.
  if (!HasSourcePaths()) PrepareRun();
  const std::string& source = SourcePathOf(index);
  const DirEntryRefCountPtr item = GetItem(index);
  if (source.empty()) {
    AddResultLine(index, item ? item->GetName() : std::string(),
                  resources::LoadString(kStringRotateError));
    return false;
  }
  int operation = OperationOf(index);
  if (operation <= 0 || operation >= kRotateOperationCount) {
    AddResultLine(index, source, resources::LoadString(kStringNoOperation));
    return false;
  }
  plugins::Image image(source.c_str());
  if (image.ReadAllPageInfo() != plugins::kImageOk) {
    // A file that cannot be opened is said so, never passed over in silence.
    std::string text = image.GetErrorText();
    AddResultLine(index, source, text.empty() ? resources::LoadString(kStringRotateError) : text);
    return false;
  }
  image.SetCurrentPage(0);
  if (operation == 4) {
    // Only stored orientations 6 and 8, the two plain quarter turns, give "upright" something to
    // do; with 1 or 3, for example, the file is left alone.
    const int orientation = plugins::StoredOrientation(image);
    if (orientation != 6 && orientation != 8) {
      AddResultLine(index, source, resources::LoadString(kStringNoOperation));
      return false;
    }
  }

  std::string target = MakeOutputPath(source);
  ResolvedTarget resolved;
  // Comes after the checks above, so a picture with nothing to do never reaches the overwrite and
  // read-only choices.
  if (!ChooseTarget(index, source, FileOutput, target, resolved, targetRule_, readOnly_, run,
                    resources::LoadString(kStringSkipped),
                    resources::LoadString(kStringReadOnlySkipped)))
    return false;
  // In place no claim is given back, because the target is the source itself. Passing true also
  // asks for the placeholder to be removed.
  const auto release = [&](bool removePlaceholder) {
    if (FileOutput != 0) claims_.Release(target, removePlaceholder);
  };
  // Says whether the target may be replaced, and later whether the record is of a replaced or a
  // new file. A placeholder does not count as an earlier file.
  const bool existed = FileOutput == 0 || (resolved.existed && !resolved.placeholder);

  // The decoded pages of this file, reserved before they are made.
  std::uint64_t need = kTaskOverhead;
  // The largest page counts, not the sum, at 16 bytes a pixel. For 4000 x 3000 that is 192,000,000
  // bytes plus the overhead, 200,388,608 in all. Sizes below 1 count as 1, so a bad value cannot
  // wrap round in the unsigned product.
  for (int p = 0; p < image.GetPageCount(); ++p)
    need = std::max(need, kTaskOverhead + std::uint64_t(std::max(image.GetWidth(p), 1)) *
                                              std::uint64_t(std::max(image.GetHeight(p), 1)) * 16);
  if (run && !run->Memory().Reserve(need, run->CancelFlag())) {
    release(true);
    AddResultLine(index, source, resources::LoadString(kStringCancelled));
    return false;
  }

  bool written = false;
  // True with `written` still false means the lossless route has failed and added its own result
  // line, so nothing more is reported below.
  bool done = RotateLosslessly(index, image, operation, source, target, existed, run, written);
  if (!done) {
    std::string error, pageError;
    TransformRequest request;
    request.SourcePath = source;
    request.TargetPath = target;
    request.SourceImage = &image;
    request.PageCount = image.GetPageCount();
    request.KeepModifiedTime = SaveLastModified != 0;
    const bool allPages = AllPagesOf(index);
    request.PageRoutine = [&](int page) {
      return RotatePage(page, image, operation, allPages, run, pageError);
    };
    ProgressSink sink{run};
    request.ProgressRoutine = &ProgressSink::Report;
    request.ProgressContext = &sink;
    request.ErrorText = &error;
    request.ReplaceTarget = existed;
    written = TransformAndSaveImageFile(request);
    if (!written) {
      // The writer's own message comes first; the page's message fills in when the writer gave
      // none.
      if (error.empty()) error = pageError;
      if (run && run->IsCancelled())
        AddResultLine(index, source, resources::LoadString(kStringCancelled));
      else if (IsOnCDROM(GetFolderOfPath(target)))
        AddResultLine(index, source, resources::LoadString(kStringOnCdDrive));
      else
        AddResultLine(index, target,
                      error.empty() ? resources::LoadString(kStringWriteOutputFailed) : error);
    }
  }
  // Must give back exactly the amount reserved. No return stands between the two calls, so a new
  // one added there would have to release it as well.
  if (run) run->Memory().Release(need);
  if (!written) {
    release(true);
    return false;
  }
  // Written: no later file of the run writes this target.
  if (FileOutput != 0) claims_.Keep(target);
  // Holds copies because a posted call can run after this function's locals are gone. The tool
  // itself is held by pointer and must outlive it.
  const auto record = [this, item, source, target, existed] {
    RecordWrittenFile(*this, item, source, target, existed);
  };
  if (run)
    run->Post(record);
  else
    record();
  return true;
}

}  // namespace batch
