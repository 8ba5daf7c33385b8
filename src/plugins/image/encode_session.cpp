/*
 * Writes a file page by page through one encoder, straight to the path when it is new, or into a
 * temporary file beside it when it exists. Open chooses between the two; pages are then added in
 * ascending order, and old pages that come before a replaced one are copied first. Finish copies
 * the remaining old pages, closes the encoder and puts the temporary file in the target's place,
 * while Abort discards the output. The methods share a count of pages written, a count of old
 * pages dealt with, and the encoder's handle, which stays null for a format with one page per
 * file.
 */
#include "plugins/image/encode_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "foundation/util/message_box.h"
#include "foundation/util/path_helpers.h"
#include "imaging/pixel_format.h"
#include "platform/fault_guard.h"
#include "plugins/image/encode.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"

namespace plugins {
namespace {

using imaging::Dib;

constexpr UINT kStringPrecisionWarning = 3417;
constexpr UINT kStringSaveCaption = 3412;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// A folder keeps its trailing slash but the "." for a bare name has none, so Open adds one:
// "/a/b.tif" leads to "/a/ZavXXXXXX" and "b.tif" to "./ZavXXXXXX".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// Samples of 16 bits (64-bit colour, 16-bit grey) going into a format of fewer.
bool LosesPrecision(int source, int chosen) {
  // The low five bits are compared as the sample depth: 0x10 going to 0x08 loses precision, 0x10
  // going to 0x10 does not.
  return (source & 0x1F) == 0x10 && (chosen & 0x1F) < 0x10;
}

// A temporary file the page's profile or audio is written to, removed with the holder.
class TempFile {
 public:
  ~TempFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
  bool Make() { return foundation::MakeTempFileName(path, "zav"); }
  std::string path;
};

// A page's pixels as the record hands them over: its full-precision image, or a copy of its
// bitmap.
const Dib* PagePixels(Image& image, Dib& copy) {
  // The result points either into the page or into `copy`, so both must outlive its use. The
  // full-precision image comes first because the page's bitmap may hold fewer bits per sample.
  ImagePage* page = image.GetPage();
  if (!page) return nullptr;
  if (Dib* deep = page->FullPrecision()) return deep;
  if (!page->bitmap) return nullptr;
  copy.FromBitmap(page->bitmap.get());
  return copy.IsEmpty() ? nullptr : &copy;
}

}  // namespace

EncodeSession::EncodeSession() = default;

EncodeSession::~EncodeSession() {
  // A session dropped without Finish is aborted, so its temporary or half-written file does not
  // stay behind.
  if (IsOpen()) Abort();
}

void EncodeSession::SetRenameForTesting(RenameFn rename) {
  SetReplaceRenameForTesting(rename);
}

// The counters and the last error keep their values; the next Open sets them back.
void EncodeSession::Reset() {
  targetPath_.clear();
  tempPath_.clear();
  oldImage_.reset();
  encodeHandle_ = nullptr;
}

int EncodeSession::Open(uint32_t formatId, const char* path) {
  if (!path || !*path) return -7;
  if (encodeHandle_ || IsOpen()) return -6;
  formatIndex_ = -1;
  lastError_ = 0;
  oldPagesDone_ = pagesWritten_ = 0;
  // Decided once, before anything is created: Finish and Abort use it to tell which file is theirs
  // to delete.
  isNewFile_ = !Exists(path);
  PlugInManager* manager = Image::GetPlugInManager();
  encoder_ = manager ? manager->FindEncoderById(formatId, &formatIndex_) : nullptr;
  if (!encoder_) return -1;
  targetPath_ = path;
  // The record borrows the string's buffer, so targetPath_, and below it tempPath_, must not
  // change while the encoder may use the target.
  target_ = IEP_TargetS{0, formatId, targetPath_.c_str()};
  if (!isNewFile_) {
    tempPath_ = FolderOf(targetPath_) + (targetPath_.find('/') == std::string::npos ? "/" : "") +
                "ZavXXXXXX";
    // mkstemp creates the file and writes the final name over the X's. The descriptor is closed at
    // once because the encoder works from the path.
    const int fd = ::mkstemp(tempPath_.data());
    if (fd < 0) {
      tempPath_.clear();
      lastError_ = IEP_ERR_WRITE;
      return -5;
    }
    ::close(fd);
    target_.path = tempPath_.c_str();
    oldImage_ = std::make_unique<Image>(targetPath_.c_str());
    // The old pages must be readable before encoding starts, since those not replaced have to be
    // carried over.
    const ImageResult rc = oldImage_->ReadAllPageInfo();
    if (rc != kImageOk) {
      lastError_ = rc;
      return -4;
    }
  }
  const int rc = encoder_->ImageEncodeStart(1, &target_, &pagePosition_, &encodeHandle_);
  // An encoder without multi-page support is not an error here; the null handle makes EncodePage
  // write the file in one call.
  if (rc == 0 || rc == IEP_ERR_NOT_IMPLEMENTED) {
    if (rc != 0) encodeHandle_ = nullptr;  // one page per file: written by ImageEncode
    return 0;
  }
  lastError_ = rc;
  encodeHandle_ = nullptr;
  return -5;
}

// Gives -5 with the encoder's code in lastError_ when the list cannot be had, and -8 when no
// listed format suits the source.
int EncodeSession::ChooseFormat(int source, const void* params, int& chosen) {
  std::vector<int> formats;
  lastError_ = ValidPixelFormats(encoder_, target_.formatId, params, formats);
  if (lastError_ != 0) return -5;
  chosen = imaging::ChooseNearestFormat(source, formats.data(), int(formats.size()));
  return chosen > 0 ? 0 : -8;
}

int EncodeSession::EncodePage(const IEP_PageS& record, const void* params, PI_ProgressFn progress,
                              void* context, bool warn) {
  // Without a handle, ImageEncode writes the whole file at once, so a second page is refused.
  // Finish relies on this -2 to end its copying.
  if (!encodeHandle_ && pagesWritten_ > 0) return -2;
  if (!encoder_) return -5;
  const auto* header = reinterpret_cast<const imaging::BITMAPINFOHEADER*>(record.header);
  if (!header || !record.bits) return -7;
  const int source = imaging::GetDibPixelFormat(header);
  int chosen = 0;
  if (const int rc = ChooseFormat(source, params, chosen); rc != 0) return rc;
  // The question comes before any conversion or writing, so an answer other than OK returns -3
  // with the page not written.
  if (warn && LosesPrecision(source, chosen) &&
      foundation::ResMessageBox(nullptr, kStringPrecisionWarning, kStringSaveCaption,
                                foundation::MB_OKCANCEL | foundation::MB_ICONWARNING) !=
          foundation::IDOK)
    return -3;
  ProgressRange conversion{progress, context, 0, 2};
  Dib converted;
  if (!ConvertForEncoder(header, record.bits, chosen, &conversion, converted)) return -8;
  // Works on a copy of the record, so the metadata, the paths and the flags pass through while the
  // caller's record keeps its own pixels.
  IEP_PageS page = record;
  if (!converted.IsEmpty()) {
    page.header = reinterpret_cast<const PI_BITMAPINFOHEADER*>(converted.header);
    page.bits = converted.bits;
  }
  page.pixelFormat = uint32_t(chosen);
  ProgressRange encoding{progress, context, 1, 2};
  const IEP_ProgressS pair{ReportScaledProgress, &encoding};
  // The page number given to the encoder is the count of pages already written, and the count
  // rises only after success.
  lastError_ = encodeHandle_
                   ? encoder_->ImageEncodePage(encodeHandle_, pagesWritten_, params, &page, &pair)
                   : encoder_->ImageEncode(&target_, params, &pagePosition_, &page, &pair);
  if (lastError_ != 0) return -5;
  ++pagesWritten_;
  return 0;
}

int EncodeSession::AddPageRows(int pageIndex, const IEP_PageS* record, const IEP_RowSourceS* rows,
                               const void* params, PI_ProgressFn progress, void* context) {
  if (!record || !rows) return -7;
  const int check = CheckPageIndex(pageIndex, 1);
  if (check != 0) return check;
  // From here on, -9 means that the page cannot be taken as rows. Only a new file qualifies, with
  // the page next in turn.
  if (!isNewFile_ || pageIndex != pagesWritten_) return -9;
  if (!encodeHandle_ && pagesWritten_ > 0) return -2;
  if (!encoder_) return -5;
  const auto entry = encoder_->EncodeRowsEntry();
  const auto* header = reinterpret_cast<const imaging::BITMAPINFOHEADER*>(record->header);
  if (!entry || !header) return -9;
  const int source = imaging::GetDibPixelFormat(header);
  int chosen = 0;
  if (const int rc = ChooseFormat(source, params, chosen); rc != 0) return rc;
  if (chosen != source) return -9;  // a conversion works on the whole page
  IEP_PageS page = *record;
  // The pixels come from `rows`, so the record carries only the header and the page's extras.
  page.bits = nullptr;
  page.pixelFormat = uint32_t(chosen);
  // No conversion step comes first, so encoding gets the whole range.
  ProgressRange encoding{progress, context, 0, 1};
  const IEP_ProgressS pair{ReportScaledProgress, &encoding};
  int32_t rc = IEP_ERR_NOT_IMPLEMENTED;
  // The entry is a bare plug-in function, so the call is guarded here; after a fault its result is
  // not used and a write error is recorded instead.
  const auto guard = platform::CallGuarded(
      [&] { rc = entry(encodeHandle_, &target_, pagesWritten_, params, &page, rows, &pair); });
  if (guard != platform::GuardResult::kOk) {
    encoder_->OnFaultForFile(targetPath_);
    lastError_ = IEP_ERR_WRITE;
    return -5;
  }
  // Tested before lastError_ is set, so a refusal by the encoder is not recorded as a failure.
  if (rc == IEP_ERR_NOT_IMPLEMENTED) return -9;
  lastError_ = rc;
  if (rc != 0) return -5;
  ++pagesWritten_;
  ++oldPagesDone_;
  return 0;
}

// IEP_ERR_NOT_IMPLEMENTED tells CopyNextOldPage to decode and encode the page instead; any other
// nonzero code is a real failure.
int EncodeSession::CopyStoredPage(int index) {
  Image& old = *oldImage_;
  const auto copy = encodeHandle_ ? encoder_->CopyPageEntry() : nullptr;
  if (!copy || old.GetFormatId() != target_.formatId) return IEP_ERR_NOT_IMPLEMENTED;
  Metadata* metadata = old.GetMetadata(index);
  int32_t rc = IEP_ERR_NOT_IMPLEMENTED;
  const auto guard = platform::CallGuarded([&] {
    // Reads from the target path, which still holds the old file because the new pages go to the
    // temporary one.
    rc = copy(encodeHandle_, pagesWritten_, targetPath_.c_str(), index,
              metadata ? metadata->Chain() : nullptr);
  });
  if (guard != platform::GuardResult::kOk) {
    encoder_->OnFaultForFile(targetPath_);
    return IEP_ERR_WRITE;
  }
  return rc;
}

int EncodeSession::CopyNextOldPage(PI_ProgressFn progress, void* context) {
  Image& old = *oldImage_;
  // oldPagesDone_ names the page to read and pagesWritten_ the place it is written to; both
  // advance by one for each page copied.
  const int index = oldPagesDone_;
  if (old.SetCurrentPage(index) != kImageOk) {
    lastError_ = old.GetLastError();
    return -4;
  }
  // An untouched page of the encoder's own format keeps its stored data as it is: no decode,
  // no encode, and nothing of it changes.
  if (const int copied = CopyStoredPage(index); copied != IEP_ERR_NOT_IMPLEMENTED) {
    if (copied != 0) {
      lastError_ = copied;
      return -5;
    }
    ++pagesWritten_;
    ++oldPagesDone_;
    return 0;
  }
  // The page as the file holds it: 16-bit samples stay 16-bit, palettes stay palettes.
  DecodeParams params;
  params.raw = 1;
  params.progress = progress;
  params.progressContext = context;
  if (!old.DecodePage(params)) {
    lastError_ = old.GetLastError();
    return -4;
  }
  // Declared outside the branch that fills it, because the record points at its pixels until
  // EncodePage returns.
  Dib copy;
  const Dib* pixels = PagePixels(old, copy);
  if (!pixels) {
    lastError_ = old.GetLastError();
    old.FreePage(index);
    return -4;
  }
  IEP_PageS record{};
  record.header = reinterpret_cast<const PI_BITMAPINFOHEADER*>(pixels->header);
  record.bits = pixels->bits;
  // The page keeps what the file said about it: metadata, embedded data and its profile.
  if (Metadata* metadata = old.GetMetadata(index)) record.metadata = metadata->Chain();
  if (MetadataBlockList* blocks = old.GetEmbeddedData(index)) {
    record.embeddedData = blocks->Chain();
    record.flags |= IEP_PAGE_EMBEDDED;
  }
  TempFile profile;
  const auto info = encoder_->Info();
  const bool keepsProfile = info && formatIndex_ >= 0 &&
                            (info->Encoder(size_t(formatIndex_)).formatFlags & IEP_FORMAT_PROFILE);
  // Only the first page takes the profile along. The temporary file is made last but one in the
  // chain, so none is created when there is no profile to extract.
  if (keepsProfile && index == 0 && old.HasColorProfile() && profile.Make() &&
      old.ExtractColorProfile(profile.path.c_str())) {
    record.profilePath = profile.path.c_str();
    record.flags |= IEP_PAGE_PROFILE;
  }
  // Old pages are encoded without options and without the precision question, as the user did not
  // ask for them to change.
  const int rc = EncodePage(record, nullptr, progress, context, false);
  // The record may point into the page, so it is freed only after encoding, and on failure too, so
  // that decoded pages do not pile up.
  old.FreePage(index);
  if (rc == 0) ++oldPagesDone_;
  return rc;
}

int EncodeSession::CheckPageIndex(int pageIndex, int mode) const {
  if (!IsOpen()) return -6;
  // A new file can only grow, so the index may not lie beyond the next free place: after 2 pages,
  // 2 is accepted and 3 is not.
  if (isNewFile_) return (mode == 1 && pageIndex >= 0 && pageIndex <= pagesWritten_) ? 0 : -6;
  // Old pages below oldPagesDone_ have already gone to the encoder and can no longer be replaced.
  return pageIndex >= oldPagesDone_ ? 0 : -6;
}

int EncodeSession::AddPage(int pageIndex, int mode, const IEP_PageS* record, const void* params,
                           PI_ProgressFn progress, void* context, bool warn) {
  if (!record) return -7;
  const int check = CheckPageIndex(pageIndex, mode);
  if (check != 0) return check;
  if (!isNewFile_) {
    // With 3 old pages and index 1, page 0 is copied, the new page takes the place of page 1, and
    // Finish copies page 2. Index 3 copies all three and appends.
    while (oldPagesDone_ < pageIndex) {
      const int rc = CopyNextOldPage(progress, context);
      if (rc != 0) return rc;
    }
  }
  const int rc = EncodePage(*record, params, progress, context, warn);
  if (rc == 0) ++oldPagesDone_;
  return rc;
}

int EncodeSession::AddPageFromImage(int pageIndex, int mode, Image* image, const void* params,
                                    PI_ProgressFn progress, void* context) {
  if (!image) return -7;
  // Checked before the decode, so a wrong index costs no work; AddPage checks again for its direct
  // callers.
  const int check = CheckPageIndex(pageIndex, mode);
  if (check != 0) return check;
  if (!image->IsPageDecoded()) {
    DecodeParams decode;
    decode.progress = progress;
    decode.progressContext = context;
    if (!image->DecodePage(decode)) return -4;
  }
  // What travels along follows what the image's own format can carry.
  uint32_t ownFlags = 0;
  if (PlugInManager* manager = Image::GetPlugInManager()) {
    int index = -1;
    if (IE_PlugIn* own = manager->FindEncoderById(image->GetFormatId(), &index)) {
      const auto info = own->Info();
      if (info && index >= 0) ownFlags = info->Encoder(size_t(index)).formatFlags;
    }
  }
  Dib copy;
  const Dib* pixels = PagePixels(*image, copy);
  if (!pixels) return -4;
  IEP_PageS record{};
  record.header = reinterpret_cast<const PI_BITMAPINFOHEADER*>(pixels->header);
  record.bits = pixels->bits;
  if (Metadata* metadata = image->GetMetadata()) record.metadata = metadata->Chain();
  if (MetadataBlockList* blocks = image->GetEmbeddedData()) {
    record.embeddedData = blocks->Chain();
    record.flags |= IEP_PAGE_EMBEDDED;
  }
  // Both holders last until AddPage has returned, because the record borrows their paths and their
  // destructors delete the files.
  TempFile audio, profile;
  if ((ownFlags & IEP_FORMAT_AUDIO) && image->HasAudio() && audio.Make() &&
      image->ExtractAudio(audio.path.c_str())) {
    record.audioPath = audio.path.c_str();
    record.flags |= IEP_PAGE_AUDIO;
  }
  if ((ownFlags & IEP_FORMAT_PROFILE) && image->HasColorProfile() && profile.Make() &&
      image->ExtractColorProfile(profile.path.c_str())) {
    record.profilePath = profile.path.c_str();
    record.flags |= IEP_PAGE_PROFILE;
  }
  return AddPage(pageIndex, mode, &record, params, progress, context, true);
}

int EncodeSession::ReplaceTarget() {
  // When the replacement fails, the temporary file is deleted and the new pages are given up.
  if (!ReplaceFileWith(tempPath_, targetPath_)) {
    ::unlink(tempPath_.c_str());
    return -5;
  }
  return 0;
}

int EncodeSession::Finish(PI_ProgressFn progress, void* context) {
  if (!IsOpen()) return -6;
  int result = 0;
  if (!isNewFile_ && oldImage_) {
    // Every old page not replaced is copied. A format of one page per file (-2) ends the
    // copying as it must; any other failure fails the save rather than drop a page.
    const int count = oldImage_->GetPageCount();
    while (oldPagesDone_ < count) {
      const int rc = CopyNextOldPage(progress, context);
      if (rc == -2) break;
      if (rc != 0) {
        // Only remembered at first: the encoder still has to be finished below, and the temporary
        // file removed, before the code is returned.
        result = rc;
        break;
      }
    }
    // Released before the replacement, since this image was opened on the target path.
    oldImage_.reset();
  }
  if (encodeHandle_) {
    ProgressRange range{progress, context, 1, 2};
    const IEP_ProgressS pair{ReportScaledProgress, &range};
    const int rc = encoder_->ImageEncodeFinish(encodeHandle_, &pair);
    encodeHandle_ = nullptr;
    if (rc != 0) {
      lastError_ = rc;
      // An earlier copying failure keeps its code; lastError_ then holds the later one from the
      // encoder.
      if (result == 0) result = -5;
    }
  }
  if (!isNewFile_) {
    // The target is touched only after complete success; until then it still holds its old
    // contents.
    if (result != 0)
      ::unlink(tempPath_.c_str());
    else
      result = ReplaceTarget();
  } else if (result != 0) {
    ::unlink(targetPath_.c_str());  // it did not exist before: no half-written file stays
  }
  Reset();
  return result;
}

int EncodeSession::Abort() {
  if (!IsOpen()) return -6;
  int result = 0;
  // Worked out before the handle is cleared. When the encoder never started and no page was
  // written, whatever lies at the new path is not this session's to delete.
  const bool started = encodeHandle_ || pagesWritten_ > 0;
  if (encodeHandle_) {
    // Finishing is also how the handle is given back here, so it is called even though the output
    // is thrown away.
    if (encoder_->ImageEncodeFinish(encodeHandle_, nullptr) != 0) result = -5;
    encodeHandle_ = nullptr;
  }
  if (isNewFile_) {
    if (started) ::unlink(targetPath_.c_str());
  } else {
    ::unlink(tempPath_.c_str());
  }
  Reset();
  return result;
}

}  // namespace plugins
