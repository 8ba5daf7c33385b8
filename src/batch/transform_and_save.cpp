/*
 * WriteToolFile drives one file: it reserves memory, hands a TransformRequest to
 * TransformAndSaveImageFile, then gives up or keeps the claim on the target and has
 * RecordWrittenFile run, posted through the run if there is one. TransformAndSaveImageFile pulls
 * pages one at a time from the page routine, wraps each in a PageRecord and feeds it to the encode
 * session, so one page's pixels are held here at a time. A page routine can get its pixels from
 * DecodeOwnPage. Cancelling travels through the progress callbacks, where FileProgressSink answers
 * 0.
 */
#include "batch/transform_and_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "batch/batch_run.h"
#include "batch/batch_tool.h"
#include "batch/staged_output.h"
#include "browse/metadata_utility.h"
#include "foundation/util/path_helpers.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/encode_session.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "plugins/result_texts.h"
#include "resources/strings.h"

namespace batch {

namespace {

constexpr UINT kStringNoTempFile = 1527;
constexpr UINT kStringWriteFailed = 1528;
constexpr UINT kStringNoEncoder = 4181;
constexpr UINT kStringPageRefused = 4182;
constexpr UINT kStringNoPixelFormat = 4183;
constexpr UINT kStringCancelled = 4184;
// 8 MiB, added to each file's reservation on top of its pixels.
constexpr std::uint64_t kTaskOverhead = 8u << 20;

// Returns false so that callers can fail in one statement; a null `errorText` drops the text.
bool Fail(std::string* errorText, std::string text) {
  if (errorText) *errorText = std::move(text);
  return false;
}

}  // namespace

PrivateTemp::~PrivateTemp() {
  Remove();
}

// Removes the earlier file first, so an object used twice owns one file at a time.
bool PrivateTemp::Make(std::string_view prefix) {
  Remove();
  return foundation::MakeTempFileName(path_, prefix);
}

// Clearing the path makes a second call, or the destructor after it, do nothing.
void PrivateTemp::Remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

void PageRecord::Fill(plugins::Image& image, int page, const imaging::Dib& pixels,
                      uint32_t formatFlags, bool withData) {
  Fill(image, page, reinterpret_cast<const PI_BITMAPINFOHEADER*>(pixels.header), pixels.bits,
       formatFlags, withData);
}

// The record only borrows: its pointers lead into the image's metadata chains, the caller's pixels
// and the path strings of `audio` and `profile`. All of them must stay alive and unchanged until
// the encoder is done with the page.
void PageRecord::Fill(plugins::Image& image, int page, const PI_BITMAPINFOHEADER* header,
                      const void* bits, uint32_t formatFlags, bool withData) {
  record = IEP_PageS{};
  record.header = header;
  record.bits = bits;
  if (!withData) return;
  if (plugins::Metadata* metadata = image.GetMetadata(page)) record.metadata = metadata->Chain();
  if (plugins::MetadataBlockList* blocks = image.GetEmbeddedData(page)) {
    record.embeddedData = blocks->Chain();
    record.flags |= IEP_PAGE_EMBEDDED;
  }
  // The tests run from cheap to costly, so a temporary file is made only when the format keeps
  // audio and the image has some. Path and flag are set together, and only after a successful
  // extraction.
  if ((formatFlags & IEP_FORMAT_AUDIO) && image.HasAudio() && audio.Make() &&
      image.ExtractAudio(audio.c_str())) {
    record.audioPath = audio.c_str();
    record.flags |= IEP_PAGE_AUDIO;
  }
  if ((formatFlags & IEP_FORMAT_PROFILE) && image.HasColorProfile() && profile.Make() &&
      image.ExtractColorProfile(profile.c_str())) {
    record.profilePath = profile.c_str();
    record.flags |= IEP_PAGE_PROFILE;
  }
}

// Asks for the page as a Dib first and falls back to a bitmap wrapped in a new Dib. Null means
// that neither was there or the wrapped one came out empty.
std::unique_ptr<imaging::Dib> TakePagePixels(plugins::Image& image, int page) {
  if (std::unique_ptr<imaging::Dib> deep = image.DetachPageDib(page)) return deep;
  plugins::OwnedBitmap bitmap = image.DetachPageBitmap(page);
  if (!bitmap) return nullptr;
  auto dib = std::make_unique<imaging::Dib>();
  dib->AttachBitmap(bitmap.release(), 1);
  if (dib->IsEmpty()) return nullptr;
  return dib;
}

// The steps depend on each other: select, decode, take, free. `error` is filled only for
// kNotDecoded; the other failures carry just their code.
OwnPage DecodeOwnPage(plugins::Image& image, int page, PI_ProgressFn progress, void* context) {
  OwnPage own;
  if (image.SetCurrentPage(page) != plugins::kImageOk) {
    own.failure = PageFailure::kNoPage;
    return own;
  }
  plugins::DecodeParams params;
  params.bitsPerPixel = 64;
  params.raw = 1;
  params.progress = progress;
  params.progressContext = context;
  if (!image.DecodePage(params)) {
    own.failure = PageFailure::kNotDecoded;
    own.error = image.GetErrorText();
    return own;
  }
  own.pixels = TakePagePixels(image, page);
  // Comes after the pixels were detached, and runs even when taking them failed.
  image.FreePage(page);
  if (!own.pixels) own.failure = PageFailure::kNotTaken;
  return own;
}

// A result of 0 also makes PageRecord::Fill leave out audio and colour profile.
uint32_t EncoderFormatFlags(uint32_t formatId) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  plugins::IE_PlugIn* encoder = manager ? manager->FindEncoderById(formatId, &index) : nullptr;
  if (!encoder || index < 0) return 0;
  const auto info = encoder->Info();
  return info ? info->Encoder(std::size_t(index)).formatFlags : 0;
}

// Code -5 is the one case where the plug-in is asked for its own text, and only with a nonzero
// `encoderError`. If that gives nothing, or the code has no string here, the lookup without an
// encoder supplies the text.
std::string EncodeErrorText(int code, int encoderError, uint32_t formatId) {
  std::string text;
  switch (code) {
    case -1:
      return resources::LoadString(kStringNoEncoder);
    case -2:
    case -6:
      return resources::LoadString(kStringPageRefused);
    case -8:
      return resources::LoadString(kStringNoPixelFormat);
    case -5: {
      plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
      int index = -1;
      plugins::IE_PlugIn* encoder = manager ? manager->FindEncoderById(formatId, &index) : nullptr;
      if (encoderError != 0 && plugins::GetEncoderErrorText(encoder, encoderError, text) == 0)
        return text;
      break;
    }
    default:
      break;
  }
  plugins::GetEncoderErrorText(nullptr, code, text);
  return text;
}

// Returns false with an empty error text when the image, the page routine or the pages are
// missing, and when a page routine declined without a text.
bool TransformAndSaveImageFile(TransformRequest& r) {
  if (r.ErrorText) r.ErrorText->clear();
  r.TargetExisted = false;
  if (!r.SourceImage || !r.PageRoutine || r.PageCount <= 0) return false;
  struct stat source {};
  // A zeroed record marks a source that could not be examined; the later `st_mode` tests then skip
  // both the times and the read-only state.
  if (::stat(r.SourcePath.c_str(), &source) != 0) source = {};
  // Read-only means that no write bit is set for anyone: mode 0444 gives true, 0644 gives false,
  // and the zeroed record gives false through the last test.
  const bool readOnly = (source.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 && source.st_mode;

  // Written in a staging folder of its own beside the target; the name is taken only when the
  // file is whole, and a killed run leaves nothing under it.
  StagedOutput staged;
  if (!staged.Make(r.TargetPath))
    return Fail(r.ErrorText, resources::LoadString(kStringNoTempFile));
  const std::string& temp = staged.Path();
  const uint32_t formatId = r.SourceImage->GetFormatId();
  const uint32_t formatFlags = EncoderFormatFlags(formatId);
  const void* params =
      r.EncoderOptions && !r.EncoderOptions->empty() ? r.EncoderOptions->data() : nullptr;

  bool ok = true;
  {
    plugins::EncodeSession session;
    int rc = session.Open(formatId, temp.c_str());
    for (int i = 0; ok && rc == 0 && i < r.PageCount; ++i) {
      std::unique_ptr<imaging::Dib> page = r.PageRoutine(i);
      if (!page) {
        ok = false;  // the routine said why, or left the text empty
        break;
      }
      // Declared inside the loop, so a page's temporary audio and profile files are deleted before
      // the next page starts.
      PageRecord record;
      record.Fill(*r.SourceImage, i, *page, formatFlags);
      rc = session.AddPage(i, 1, &record.record, params, r.ProgressRoutine, r.ProgressContext,
                           false);
      if (rc == 0 && r.ProgressRoutine) r.ProgressRoutine(r.ProgressContext, 100, 100);
    }
    if (ok && rc == 0) rc = session.Finish(r.ProgressRoutine, r.ProgressContext);
    // When `ok` is already false the page routine has spoken, and its text must not be overwritten
    // by an encoder message.
    if (ok && rc != 0) ok = Fail(r.ErrorText, EncodeErrorText(rc, session.lastError(), formatId));
    // Reached after success as well as failure. The session's scope ends before the times are set
    // below, because a later write to the file would change its modified time again.
    session.Abort();
  }
  if (!ok) return false;

  // The source's times go with the new file before it takes the name.
  if (r.KeepModifiedTime && source.st_mode) {
    // utimensat expects the access time first and the modified time second.
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    ::utimensat(AT_FDCWD, temp.c_str(), times, 0);
  }
  struct stat old {};
  // Must be asked before Place, after which the target exists in any case. lstat also counts a
  // symbolic link whose own target is gone.
  r.TargetExisted = ::lstat(r.TargetPath.c_str(), &old) == 0;
  // A target claimed as a free name is taken only where nothing stands by now.
  if (!staged.Place(r.TargetPath, r.ReplaceTarget)) {
    // Saved at once, since loading the string may change errno.
    const int error = errno;
    std::string text = resources::LoadString(kStringWriteFailed);
    if (error != 0) text += " (" + std::string(std::strerror(error)) + ")";
    return Fail(r.ErrorText, text);
  }
  // A read-only source gives a read-only file; an in-place file kept its mode already.
  if (readOnly && r.TargetPath != r.SourcePath) {
    // Only the write bits are taken away, so 0644 becomes 0444. A failure here does not undo the
    // write: the function still returns true.
    struct stat written {};
    if (::stat(r.TargetPath.c_str(), &written) == 0)
      ::chmod(r.TargetPath.c_str(), written.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
  }
  return true;
}

// Without a data manager only the path lists are updated. For a file written in place the source
// item itself is registered and no catalog record is copied.
void RecordWrittenFile(BatchTool& tool, const DirEntryRefCountPtr& sourceItem,
                       const std::string& sourcePath, const std::string& targetPath,
                       bool targetExisted) {
  std::list<std::string>* list = targetExisted ? tool.ChangedFiles : tool.NewFiles;
  if (list) list->push_front(targetPath);
  DataManager* hub = tool.Data;
  if (!hub) return;
  DirEntryRefCountPtr target = sourceItem;
  if (targetPath != sourcePath) {
    target = hub->GetItem(targetPath);
    if (target && targetExisted) {
      // The hub's item dates from before the replace, so it is dropped and fetched anew before the
      // record is copied to it.
      hub->RemoveItem(target, false, false);
      target = hub->GetItem(targetPath);
    }
    CDatabaseSession* session = hub->GetDatabase();
    if (target && session)
      CMetadataUtility::CopyCatalogRecordToNewFile(session->GetHandle(), sourceItem, target);
  }
  tool.RegisterChangedFile(target, true, true);
}

int FileProgressSink::Report(int done, int total) const {
  if (run && run->IsCancelled()) return 0;
  if (progress && *progress) (*progress)(index, done, total);
  return 1;
}

// `context` must point to a FileProgressSink that outlives the codec's work, as nothing here keeps
// it alive.
int32_t FileProgressSink::Codec(void* context, int32_t done, int32_t total) {
  return static_cast<const FileProgressSink*>(context)->Report(done, total);
}

// Takes the same pointer as an integer, as PixelsContext produces it.
int FileProgressSink::Pixels(std::intptr_t context, int done, int total) {
  return reinterpret_cast<const FileProgressSink*>(context)->Report(done, total);
}

// From the claim's side, each failing exit calls `release` and the successful one calls Keep.
// Without claims, as for a file written in place, both are skipped.
ToolFileResult WriteToolFile(BatchTool& tool, ToolFileJob& job) {
  BatchRun* run = job.Run;
  plugins::Image& image = *job.SourceImage;
  const auto release = [&job] {
    if (job.Claims) job.Claims->Release(job.TargetPath, job.Target.placeholder);
  };
  // The largest page sets the need, since pages are not held together. A 4000 x 3000 page at 8
  // bytes takes 96,000,000 bytes, plus the overhead of 8,388,608. Widening to 64 bits before
  // multiplying keeps large pages from overflowing int, and a size below 1 counts as 1.
  std::uint64_t need = 0;
  for (int p = 0; p < image.GetPageCount(); ++p)
    need = std::max(need, std::uint64_t(std::max(image.GetWidth(p), 1)) *
                              std::uint64_t(std::max(image.GetHeight(p), 1)) * job.BytesPerPixel);
  need += kTaskOverhead;
  if (run && !run->Memory().Reserve(need, run->CancelFlag())) {
    release();
    return ToolFileResult::kNotWritten;
  }

  TransformRequest request;
  request.SourcePath = job.SourcePath;
  request.TargetPath = job.TargetPath;
  request.SourceImage = &image;
  request.PageCount = image.GetPageCount();
  request.KeepModifiedTime = job.KeepModifiedTime;
  request.EncoderOptions = image.GetFormatId() == kJpegFormatId ? job.JpegOptions : nullptr;
  request.PageRoutine = job.PageRoutine;
  request.ProgressRoutine = job.ProgressRoutine;
  request.ProgressContext = job.ProgressContext;
  request.ErrorText = &job.ErrorText;
  // Written in place, or over a file the run was allowed to replace; else a free name.
  request.ReplaceTarget = !job.Claims || job.Target.existed;
  const bool written = TransformAndSaveImageFile(request);
  // Given back before the result is looked at, so success and failure both return exactly what was
  // reserved.
  if (run) run->Memory().Release(need);
  if (!written) {
    release();
    // Checked before reporting kFailed, because a cancel also surfaces as a failed write. The
    // cancel line is added only if the write left a text.
    if (run && run->IsCancelled()) {
      if (!job.ErrorText.empty())
        tool.AddResultLine(job.Index, job.SourcePath, resources::LoadString(kStringCancelled));
      return ToolFileResult::kNotWritten;
    }
    return ToolFileResult::kFailed;
  }
  // A placeholder at the target is not an earlier file, so such a target is recorded as new.
  const bool existed = job.Target.existed && !job.Target.placeholder;
  const DirEntryRefCountPtr item = tool.GetItem(job.Index);
  // Strings and item are captured by value, because a posted call may run after `job` is gone.
  // `tool` is held by reference and has to outlive it.
  const auto record = [&tool, item, source = job.SourcePath, target = job.TargetPath, existed] {
    RecordWrittenFile(tool, item, source, target, existed);
  };
  // Written: no later file of the run writes this target.
  if (job.Claims) job.Claims->Keep(job.TargetPath);
  if (run)
    run->Post(record);
  else
    record();
  return ToolFileResult::kWritten;
}

}  // namespace batch
