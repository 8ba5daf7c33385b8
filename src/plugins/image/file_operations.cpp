#include "plugins/image/file_operations.h"

#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "foundation/util/format_helpers.h"
#include "foundation/util/message_box.h"
#include "foundation/util/path_helpers.h"
#include "imaging/colour/levels.h"
#include "imaging/effects/red_eye_rotate.h"
#include "imaging/pixel_format.h"
#include "imaging/rotate_flip.h"
#include "platform/datetime.h"
#include "platform/fault_guard.h"
#include "plugins/image/encode.h"
#include "plugins/image/encode_session.h"
#include "plugins/image/exif_tags.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"

namespace plugins {
namespace {

using imaging::Dib;

constexpr UINT kStringSoftware = 1535;

// The jpegtran operations of the lossless transform.
constexpr int32_t kTransformNone = 0;
constexpr int32_t kTransformRotate90 = 5;
constexpr int32_t kTransformRotate180 = 6;
constexpr int32_t kTransformRotate270 = 7;

// The caller's progress function seen by the image library's operations.
struct LibraryProgress {
  PI_ProgressFn function;
  void* context;
  static int Report(imaging::DibProgressContext self, int done, int total) {
    const auto* p = reinterpret_cast<const LibraryProgress*>(self);
    return p->function ? p->function(p->context, done, total) : 1;
  }
  imaging::DibProgressContext Context() const {
    return reinterpret_cast<imaging::DibProgressContext>(this);
  }
};

// A temporary file removed with its holder.
class TempFile {
 public:
  TempFile() = default;
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { Remove(); }
  bool MakePrivate() {
    Remove();
    return foundation::MakeTempFileName(path_, "zav");
  }
  void Remove() {
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }
  // The file became something else's (it was renamed into place): nothing to remove.
  void Release() { path_.clear(); }
  const std::string& path() const { return path_; }
  const char* c_str() const { return path_.c_str(); }
  bool empty() const { return path_.empty(); }

 private:
  std::string path_;
};

// The new file beside the one being rewritten: hidden (a leading dot), so folder views do not
// show it while it is written, and with the old file's extension, so the encoder that writes
// metadata into it in place finds it by name.
std::string TempBeside(const std::string& path) {
  return MakeTempNameLike(path, ".zav");
}

// The formatFlags of the encoder of the format (0 when none writes it).
uint32_t EncoderFlags(uint32_t formatId) {
  PlugInManager* manager = Image::GetPlugInManager();
  int index = -1;
  IE_PlugIn* encoder = manager ? manager->FindEncoderById(formatId, &index) : nullptr;
  if (!encoder || index < 0) return 0;
  const auto info = encoder->Info();
  return info ? info->Encoder(size_t(index)).formatFlags : 0;
}

// The page's pixels as a Dib of its own: the full-precision page, else a copy of its bitmap.
std::unique_ptr<Dib> TakePagePixels(Image& image) {
  if (std::unique_ptr<Dib> deep = image.DetachPageDib()) return deep;
  ImagePage* page = image.GetPage();
  if (!page || !page->bitmap) return nullptr;
  auto copy = std::make_unique<Dib>();
  copy->FromBitmap(page->bitmap.get());
  if (copy->IsEmpty()) return nullptr;
  return copy;
}

// The file's image with every page's information read; false without a path or an image.
bool OpenForRewrite(const std::string& path, Image* image) {
  return !path.empty() && image && image->ReadAllPageInfo() == kImageOk;
}

// One page's record beside what it refers to: the Dib, the item list, the embedded data and
// the audio and profile files, which go with the record.
struct PageWrite {
  IEP_PageS record{};
  TempFile audio, profile;

  void Fill(Image& image, const Dib& pixels, uint32_t formatFlags) {
    record = IEP_PageS{};
    record.header = reinterpret_cast<const PI_BITMAPINFOHEADER*>(pixels.header);
    record.bits = pixels.bits;
    if (Metadata* metadata = image.GetMetadata()) record.metadata = metadata->Chain();
    if (MetadataBlockList* blocks = image.GetEmbeddedData()) {
      record.embeddedData = blocks->Chain();
      record.flags |= IEP_PAGE_EMBEDDED;
    }
    if ((formatFlags & IEP_FORMAT_AUDIO) && image.HasAudio() && audio.MakePrivate() &&
        image.ExtractAudio(audio.c_str())) {
      record.audioPath = audio.c_str();
      record.flags |= IEP_PAGE_AUDIO;
    }
    if ((formatFlags & IEP_FORMAT_PROFILE) && image.HasColorProfile() && profile.MakePrivate() &&
        image.ExtractColorProfile(profile.c_str())) {
      record.profilePath = profile.c_str();
      record.flags |= IEP_PAGE_PROFILE;
    }
  }
};

// Decodes page i of the image for a rewrite; false when it fails.
bool DecodeForRewrite(Image& image, int i, bool highPrecision, PI_ProgressFn progress,
                      void* context) {
  if (image.SetCurrentPage(i) != kImageOk) return false;
  DecodeParams params;
  params.renderVector = 1;
  params.raw = highPrecision ? 1 : 0;
  params.progress = progress;
  params.progressContext = context;
  return image.DecodePage(params);
}

int32_t TransformFor(unsigned angle) {
  switch (angle % 360) {
    case 90:
      return kTransformRotate90;
    case 180:
      return kTransformRotate180;
    case 270:
      return kTransformRotate270;
    default:
      return kTransformNone;
  }
}

// The lossless transforms by their numbers (0 none, 1 mirror left-right, 2 mirror top-bottom,
// 3 transpose, 4 transverse, 5 to 7 quarter turns clockwise) as what each does to a point
// (x, y) about the centre, y down: x' = a x + b y, y' = c x + d y.
struct PointMap {
  int a, b, c, d;
  bool operator==(const PointMap&) const = default;
};
constexpr PointMap kTransformMaps[8] = {{1, 0, 0, 1},   {-1, 0, 0, 1},  {1, 0, 0, -1},
                                        {0, 1, 1, 0},   {0, -1, -1, 0}, {0, -1, 1, 0},
                                        {-1, 0, 0, -1}, {0, 1, -1, 0}};
// The transform that stands a page of each orientation (1 to 8) upright.
constexpr int32_t kUprightTransform[9] = {0, 0, 1, 6, 2, 3, 5, 4, 7};

// The one transform that does `first`, then `then`.
int32_t ComposeTransforms(int32_t first, int32_t then) {
  const PointMap& f = kTransformMaps[first];
  const PointMap& t = kTransformMaps[then];
  const PointMap both{t.a * f.a + t.b * f.c, t.a * f.b + t.b * f.d, t.c * f.a + t.d * f.c,
                      t.c * f.b + t.d * f.d};
  for (int32_t i = 0; i < 8; ++i)
    if (kTransformMaps[i] == both) return i;
  return kTransformNone;
}

// The stored page's orientation (1 to 8; 1 when it has none).
int PageOrientation(Image& image) {
  const Metadata* metadata = image.GetMetadata();
  const MetadataItem* item = metadata ? metadata->Find(kTagOrientation) : nullptr;
  int32_t value = 1;
  if (!item || !item->GetInt(value) || value < 1 || value > 8) return 1;
  return int(value);
}

// Turns the decoded current page; null when the library refuses.
std::unique_ptr<Dib> TurnPage(const Dib& page, const RotateRequest& request,
                              const LibraryProgress& progress) {
  if (request.angle % 90 == 0)
    return std::unique_ptr<Dib>(imaging::RotateDib(&page, int(request.angle % 360),
                                                   LibraryProgress::Report, progress.Context()));
  // A turn by a free angle blends pixels and fills corners with a colour, which palette and
  // 16-bit colour pages cannot hold: those turn at 24 bits.
  const int format = page.GetPixelFormat();
  std::unique_ptr<Dib> converted;
  const Dib* source = &page;
  if (format != imaging::kFormatRgb24 && format != imaging::kFormatRgb64 &&
      format != imaging::kFormatGrey16Bit) {
    converted.reset(imaging::ConvertDibFormat(&page, imaging::kFormatRgb24));
    if (!converted) return nullptr;
    source = converted.get();
  }
  return std::unique_ptr<Dib>(imaging::RotateDibByAngle(
      source, double(request.angle), 1, request.fill, LibraryProgress::Report, progress.Context()));
}

// The page's metadata after a turn: upright, with the turned size where it was recorded.
void MarkTurned(Image& image, const Dib& turned) {
  Metadata* metadata = image.GetMetadata();
  if (!metadata) return;
  metadata->SetInteger(kTagOrientation, 1);
  if (turned.GetWidth() > 0 && turned.GetHeight() > 0 && metadata->Find(kTagPixelXDimension) &&
      metadata->Find(kTagPixelYDimension)) {
    metadata->SetInteger(kTagPixelXDimension, uint32_t(turned.GetWidth()));
    metadata->SetInteger(kTagPixelYDimension, uint32_t(turned.GetHeight()));
  }
}

}  // namespace

// The lossless transform of the first encoder that offers one. Every enabled encoder is
// loaded for the look-up, so the same request is lossless whether or not an encoder happened
// to be loaded already.
Lossless TransformJpegLosslessly(const std::string& path, const std::string& temp,
                                 int32_t transform, PI_ProgressFn progress, void* context,
                                 std::string* errorText) {
  PlugInManager* manager = Image::GetPlugInManager();
  if (!manager) return Lossless::kNotOffered;
  PlugInTable encoders;
  manager->GetEncoderPlugIns(encoders);
  for (PlugIn* plugIn : encoders) {
    if (!(plugIn->flags & PlugIn::kEnabled)) continue;
    if (!plugIn->ready && plugIn->Load() != 0) continue;
    auto entry = static_cast<IE_PlugIn*>(plugIn)->JpegTransform();
    if (!entry) continue;
    int32_t result = 0;
    char message[PI_JPEGTRANS_ERROR_BYTES] = {};
    const auto guard = platform::CallGuarded(
        [&] { result = entry(path.c_str(), temp.c_str(), transform, progress, context, message); });
    if (guard != platform::GuardResult::kOk) {
      plugIn->OnFaultForFile(path);
      return Lossless::kFailed;
    }
    if (result == 0 && errorText)
      *errorText = std::string(message, strnlen(message, sizeof message));
    return result != 0 ? Lossless::kDone : Lossless::kFailed;
  }
  return Lossless::kNotOffered;
}

// What a lossless transform leaves to be said in the new file's metadata: upright, its
// turned size, and that this program changed it now.
bool RewriteTransformedMetadata(Image& original, const std::string& temp) {
  // The transformed file still carries the old tag, and is read upright by it: its stored
  // size is the one read, swapped back where the old tag swaps the sides.
  const bool oldTagSwaps = PageOrientation(original) >= 5;
  std::unique_ptr<Metadata> metadata = original.DetachMetadata(0);
  if (!metadata) metadata = std::make_unique<Metadata>();
  metadata->SetInteger(kTagOrientation, 1);
  Image turned(temp.c_str());
  int width = turned.GetWidth(), height = turned.GetHeight();
  if (oldTagSwaps) std::swap(width, height);
  if (width > 0 && height > 0 && metadata->Find(kTagPixelXDimension) &&
      metadata->Find(kTagPixelYDimension)) {
    metadata->SetInteger(kTagPixelXDimension, uint32_t(width));
    metadata->SetInteger(kTagPixelYDimension, uint32_t(height));
  }
  turned.Close();
  SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  metadata->SetText(kTagSoftware, resources::LoadString(kStringSoftware));
  metadata->SetText(kTagDateTime, foundation::FormatExifDateTime(now));
  metadata->SetText(kTagSubSecTime, std::to_string(now.wMilliseconds));
  // The transform keeps the old metadata, so a failed rewrite still leaves a whole picture.
  return WriteMetadataToFile(temp.c_str(), 0, metadata.get(), nullptr, nullptr) == 0;
}

int StoredOrientation(Image& image) {
  return PageOrientation(image);
}

int32_t TransformAsShown(Image& image, int32_t transform) {
  if (transform < 0 || transform > 7) return kTransformNone;
  return ComposeTransforms(kUprightTransform[PageOrientation(image)], transform);
}

bool IsVideoDecoderFile(const std::string& fileName) {
  const std::string::size_type dot = fileName.rfind('.');
  const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
  return ::strcasecmp(stem.c_str(), kVideoDecoderStem) == 0;
}

bool IsStillImageFile(const std::string& path) {
  Image image(path.c_str());
  const uint32_t formatId = image.GetFormatId();
  if (PlugInManager* manager = Image::GetPlugInManager()) {
    int index = -1;
    ID_PlugIn* decoder = manager->FindDecoderByFormat(formatId, &index);
    if (decoder && IsVideoDecoderFile(decoder->FileName())) return false;
  }
  return image.GetWidth() != 0;
}

bool AutoExposeFileInPlace(const std::string& path, const std::shared_ptr<Image>& image,
                           PI_ProgressFn progress, void* context) {
  if (foundation::ShowMessageBox(nullptr, "This is going to replace your original.  Are you sure?",
                                 "Picora", foundation::MB_YESNO | foundation::MB_ICONWARNING) !=
      foundation::IDYES)
    return false;
  if (!OpenForRewrite(path, image.get())) return false;
  TempFile temp(TempBeside(path));
  if (temp.empty()) return false;
  const uint32_t formatId = image->GetFormatId();
  const uint32_t formatFlags = EncoderFlags(formatId);
  const LibraryProgress libraryProgress{progress, context};
  EncodeSession session;
  const int pages = image->GetPageCount();
  for (int i = 0; i < pages; ++i) {
    if (!DecodeForRewrite(*image, i, false, progress, context)) return false;
    if (i == 0 && session.Open(formatId, temp.c_str()) != 0) return false;
    const std::unique_ptr<Dib> page = TakePagePixels(*image);
    if (!page) return false;
    const std::unique_ptr<Dib> exposed(imaging::AutoLevelsDib(
        page.get(), 0, 0.5, LibraryProgress::Report, libraryProgress.Context()));
    if (!exposed) return false;
    PageWrite write;
    write.Fill(*image, *exposed, formatFlags);
    if (session.AddPage(i, 1, &write.record, nullptr, progress, context, true) != 0) return false;
    image->FreePage(i);
  }
  if (pages <= 0 || session.Finish(progress, context) != 0) return false;
  image->Close();
  if (!ReplaceFileWith(temp.path(), path)) return false;
  temp.Release();
  return true;
}

bool RotateImageFile(const RotateRequest& request) {
  const std::string& path = request.path;
  const std::shared_ptr<Image>& image = request.image;
  if (!OpenForRewrite(path, image.get())) return false;
  TempFile temp(TempBeside(path));
  if (temp.empty()) return false;
  const uint32_t formatId = image->GetFormatId();
  const LibraryProgress libraryProgress{request.progress, request.progressContext};

  bool lossless = false;
  if (request.allowLossless && formatId == PI_FORMAT_JPG && request.angle % 90 == 0) {
    // The user turns the page as shown, upright by its orientation: the stored pixels take
    // the upright turn and the user's in one transform, and the file says Orientation 1.
    const int32_t transform =
        ComposeTransforms(kUprightTransform[PageOrientation(*image)], TransformFor(request.angle));
    switch (TransformJpegLosslessly(path, temp.path(), transform, request.progress,
                                    request.progressContext, nullptr)) {
      case Lossless::kFailed:
        return false;
      case Lossless::kDone:
        lossless = true;
        break;
      case Lossless::kNotOffered:
        break;
    }
  }

  // Written into the new file before it replaces the old one, so no moment shows turned
  // pixels with the old orientation. Turned pixels under the old orientation would show
  // turned twice, so a file whose metadata cannot be rewritten is encoded again, from nothing.
  if (lossless && !RewriteTransformedMetadata(*image, temp.path())) {
    ::unlink(temp.c_str());
    lossless = false;
  }
  if (!lossless) {
    const uint32_t formatFlags = EncoderFlags(formatId);
    EncodeSession session;
    const int pages = image->GetPageCount();
    for (int i = 0; i < pages; ++i) {
      if (!DecodeForRewrite(*image, i, request.highPrecision, request.progress,
                            request.progressContext))
        return false;
      if (i == 0 && session.Open(formatId, temp.c_str()) != 0) return false;
      const std::unique_ptr<Dib> page = TakePagePixels(*image);
      if (!page) return false;
      const std::unique_ptr<Dib> turned = TurnPage(*page, request, libraryProgress);
      if (!turned) return false;
      MarkTurned(*image, *turned);
      PageWrite write;
      write.Fill(*image, *turned, formatFlags);
      if (session.AddPage(i, 1, &write.record, nullptr, request.progress, request.progressContext,
                          true) != 0)
        return false;
      image->FreePage(i);
    }
    if (pages <= 0 || session.Finish(request.progress, request.progressContext) != 0) return false;
  }
  image->Close();
  if (!ReplaceFileWith(temp.path(), path)) return false;
  temp.Release();
  return true;
}

}  // namespace plugins
