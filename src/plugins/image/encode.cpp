/*
 * Encodes a bitmap as a one-page file, or writes metadata or audio into an existing file, by
 * calling encoder plug-ins. One-shot encoding finds the encoder by format id, asks which pixel
 * formats it takes with the given options, converts the pixels to the nearest one and hands over a
 * record that points at the caller's pixels or at the converted copy. The in-place writers choose
 * their encoder from the path and check the format's flags and the file before they call it. The
 * format query, the conversion and the scaled progress also serve EncodeSession.
 */
#include "plugins/image/encode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/pixel_format.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"
#include "plugins/image/interface_pixels.h"
#include "plugins/image/metadata.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"

namespace plugins {
namespace {

using imaging::BITMAPINFOHEADER;
using imaging::Dib;

// The capacity of the format list handed to an encoder.
constexpr uint32_t kFormatListCapacity = 30;

// The context is the ProgressRange that ConvertForEncoder cast to the library's context type; it
// is cast back here.
int ConversionProgress(imaging::DibProgressContext context, int value, int total) {
  return ReportScaledProgress(reinterpret_cast<void*>(context), value, total);
}

// A view of the caller's header and pixels that frees nothing.
void View(const BITMAPINFOHEADER* header, const void* bits, Dib& out) {
  out.header = const_cast<BITMAPINFOHEADER*>(header);
  out.bits = static_cast<BYTE*>(const_cast<void*>(bits));
  out.ownsHeader = 0;
  out.ownsBits = 0;
}

// A bottom-up copy of top-down rows, as the library's conversions expect.
bool BottomUpCopy(const Dib& topDown, Dib& out) {
  const BITMAPINFOHEADER* h = topDown.header;
  // The last argument carries the 16-bit grey marking over, because a bit count of 16 alone would
  // not tell it from 16-bit colour.
  out.Create(topDown.GetWidth(), topDown.GetHeight(), h->biBitCount, topDown.GetColorCount(),
             topDown.GetPalette(), nullptr, h->biCompression == PI_BI_GRAY16);
  if (out.IsEmpty()) return false;
  const int height = topDown.GetHeight();
  const size_t stride = size_t(topDown.GetStride());
  // Source rows are addressed by memory offset and written from the far end: of 3 rows, row 0 goes
  // to Row(2) and row 2 to Row(0).
  for (int y = 0; y < height; ++y)
    std::memcpy(out.Row(height - 1 - y), topDown.bits + size_t(y) * stride, stride);
  return true;
}

bool Exists(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0;
}

// The extension after the last '.', empty when there is none.
std::string ExtensionAfterDot(const char* path) {
  const char* dot = std::strrchr(path, '.');
  return dot ? std::string(dot + 1) : std::string();
}

// The encoder entry whose default extension is the path's, without loading the encoder.
PlugInManager::FoundEntry EncoderForExtension(PlugInManager& manager, const std::string& ext) {
  return manager.FindEntry(
      kEncoder,
      [&](const PlugInInfo& info, size_t i) {
        const IEP_FormatInfoS& f = info.Encoder(i);
        // The extension is a fixed array that may be filled without a terminator, so its length is
        // bounded by the array's size.
        const std::string own(f.defaultExtension,
                              strnlen(f.defaultExtension, sizeof f.defaultExtension));
        return platform::EqualsNoCase(own, ext);
      },
      PlugInManager::Among::kAll);
}

// The encoder entry of the format the decoders read the path's extension as.
PlugInManager::FoundEntry EncoderForDecoderFormat(PlugInManager& manager, const char* path) {
  const uint32_t formatId = manager.GetDecoderFormatForFile(path);
  // 0 means that no format was found for the path; the empty entry returned makes the callers
  // report that there is no encoder.
  if (formatId == 0) return {};
  return manager.FindEntry(
      kEncoder,
      [formatId](const PlugInInfo& info, size_t i) { return info.Encoder(i).formatId == formatId; },
      PlugInManager::Among::kAll);
}

uint32_t FlagsOf(const PlugInManager::FoundEntry& found) {
  return found.info ? found.info->Encoder(size_t(found.index)).formatFlags : 0;
}

// The codes -7, -3, -5 and -1 are decided by the callers before the encoder runs, so only its
// audio and write errors need a code of their own here.
int MapInPlaceResult(int rc) {
  switch (rc) {
    case 0:
      return 0;
    case IEP_ERR_AUDIO:
      return -9;
    case IEP_ERR_WRITE:
      return -2;
    default:
      return 1;
  }
}

// Opening the file for writing, as the in-place writers will; no sharing rules exist here,
// so one attempt answers.
bool OpensForWriting(const char* path) {
  // Without O_CREAT a missing file fails here, and without O_TRUNC an existing one keeps its
  // contents.
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

int32_t ReportScaledProgress(void* range, int32_t done, int32_t total) {
  const auto* r = static_cast<const ProgressRange*>(range);
  if (!r || !r->function) return 1;
  // The work is done in 64 bits. For step 1 of 2 with 50 of 100 done, d is 50 + 100 = 150 and t is
  // 200, so the caller sees 75 percent.
  int64_t d = int64_t(done) + int64_t(total) * r->offset;
  int64_t t = int64_t(total) * std::max(r->scale, 1);
  // A total of 2,000,000,000 in 2 steps gives 4,000,000,000, which one halving brings back into
  // range; d is halved with it.
  while (t > INT32_MAX) {  // keep the ratio where a large total would not fit
    d /= 2;
    t /= 2;
  }
  return r->function(r->context, int32_t(d), int32_t(t));
}

int GetDefaultEncodeParams(IE_PlugIn* encoder, uint32_t formatId, std::vector<uint8_t>& block) {
  block.clear();
  if (!encoder) return IEP_ERR_PARAM;
  uint32_t size = 0;
  // The first call passes no buffer and only learns the size; the second fills a block of that
  // size.
  int rc = encoder->GetDefaultEncodeParams(formatId, &size, nullptr);
  if (rc != 0) return rc;
  if (size == 0) return 0;
  // The size is the plug-in's word: bound it before allocating anything.
  if (size > kMaxEncodeParamsSize || size < sizeof(IEP_ParamsHeaderS)) return IEP_ERR_PARAM_SIZE;
  block.assign(size, 0);
  // The plug-in gets a copy of the size to write to, so `size` keeps the value that was checked
  // and the comparison below stays meaningful.
  uint32_t given = size;
  rc = encoder->GetDefaultEncodeParams(formatId, &given, block.data());
  if (rc != 0) {
    block.clear();
    return rc;
  }
  uint32_t own = 0;
  std::memcpy(&own, block.data(), sizeof own);
  if (own != size) {  // a block that disowns its size would be misread by everyone after us
    block.clear();
    return IEP_ERR_PARAM_SIZE;
  }
  return 0;
}

int ValidPixelFormats(IE_PlugIn* encoder, uint32_t formatId, const void* params,
                      std::vector<int>& formats) {
  formats.clear();
  uint32_t list[kFormatListCapacity] = {};
  // The count goes in as the list's capacity and comes back as the number of entries.
  uint32_t count = kFormatListCapacity;
  const int rc = encoder->GetValidPixelFormats(formatId, params, &count, list);
  if (rc != 0) return rc;
  // A larger count from the plug-in would make the assignment read past the end of `list`.
  count = std::min(count, kFormatListCapacity);
  formats.assign(list, list + count);
  return 0;
}

bool ConvertForEncoder(const BITMAPINFOHEADER* header, const void* bits, int target,
                       ProgressRange* progress, Dib& out) {
  out.Free();
  if (!header || !bits) return false;
  const int source = imaging::GetDibPixelFormat(header);
  // `out` is left empty, which tells the caller to pass its own pixels on, top-down rows included.
  // 64-bit colour cannot take this way out even when the formats match, since its channel order
  // still has to change and that needs a copy.
  if (source == target && target != imaging::kFormatRgb64) return true;  // the caller's pixels
  Dib view;
  View(header, bits, view);
  Dib bottomUp;
  // A negative height marks top-down rows. The view is pointed at the flipped copy, so `bottomUp`
  // has to last until the conversion is done.
  if (header->biHeight < 0) {
    if (!BottomUpCopy(view, bottomUp)) return false;
    view.header = bottomUp.header;
    view.bits = bottomUp.bits;
  }
  if (source == target) {
    out.Copy(view);
  } else {
    Dib* converted =
        imaging::ConvertDibFormat(&view, target, progress ? ConversionProgress : nullptr,
                                  reinterpret_cast<imaging::DibProgressContext>(progress));
    if (!converted) return false;
    // The library may answer with the view itself or with a new bitmap. The view owns nothing, so
    // its pixels must be copied, while a new bitmap is moved out and then deleted.
    if (converted == &view)
      out.Copy(view);
    else
      out = std::move(*converted);
    if (converted != &view) delete converted;
  }
  // Checks the outcome itself, so that a conversion that ended in another format is not announced
  // to the encoder as `target`.
  if (out.IsEmpty() || out.GetPixelFormat() != target) {
    out.Free();
    return false;
  }
  // The swap runs in place on the copy in `out`; the caller's pixels are not touched.
  if (target == imaging::kFormatRgb64)
    SwapRgb64Order(out.bits, out.bits, size_t(out.GetStride()), out.GetWidth(), out.GetHeight());
  // `bottomUp` is destroyed before `view`, so the borrowed pointers are cleared first.
  view.header = nullptr;
  view.bits = nullptr;
  return true;
}

int EncodeBitsToFile(const BITMAPINFOHEADER* header, const void* bits, uint32_t formatId,
                     const void* params, const char* path, PI_ProgressFn progress, void* context) {
  PlugInManager* manager = Image::GetPlugInManager();
  int index = -1;
  IE_PlugIn* encoder = manager ? manager->FindEncoderById(formatId, &index) : nullptr;
  if (!encoder) return -1;
  if (!header || !bits || !path) return IEP_ERR_PARAM;
  const int source = imaging::GetDibPixelFormat(header);
  std::vector<int> formats;
  const int listed = ValidPixelFormats(encoder, formatId, params, formats);
  if (listed != 0) return listed;
  // The choice is made from what the encoder accepts with these very options, as the options can
  // change the list.
  const int chosen = imaging::ChooseNearestFormat(source, formats.data(), int(formats.size()));
  if (chosen <= 0) return -8;

  // Conversion reports as the first half of the progress and encoding as the second. When nothing
  // needs converting, the caller's progress simply starts at one half.
  ProgressRange conversion{progress, context, 0, 2};
  Dib converted;
  if (!ConvertForEncoder(header, bits, chosen, &conversion, converted)) return -8;
  IEP_PageS page{};
  // The record only points at the pixels, so `converted` must live until ImageEncode returns.
  page.header =
      reinterpret_cast<const PI_BITMAPINFOHEADER*>(converted.IsEmpty() ? header : converted.header);
  page.bits = converted.IsEmpty() ? bits : converted.bits;
  page.pixelFormat = uint32_t(chosen);
  page.field28 = -1;
  const IEP_TargetS target{0, formatId, path};
  const IEP_PagePositionS position{0, 1};
  ProgressRange encoding{progress, context, 1, 2};
  const IEP_ProgressS pair{ReportScaledProgress, &encoding};
  return encoder->ImageEncode(&target, params, &position, &page, &pair);
}

int EncodeDibToFile(const Dib& dib, uint32_t formatId, const void* params, const char* path,
                    PI_ProgressFn progress, void* context) {
  return EncodeBitsToFile(dib.header, dib.bits, formatId, params, path, progress, context);
}

// Looks the encoder up by the path's extension, which must equal an encoder's default extension
// apart from case. The answer holds only for the moment of the call, so WriteMetadataToFile
// repeats the checks.
int CanWriteMetadata(const char* path) {
  if (!path || !std::strchr(path, '.')) return 0;
  PlugInManager* manager = Image::GetPlugInManager();
  if (!manager) return 0;
  const auto found = EncoderForExtension(*manager, ExtensionAfterDot(path));
  if (!found.plugIn || !(FlagsOf(found) & IEP_FORMAT_SET_METADATA)) return 0;
  return OpensForWriting(path) ? 1 : 0;
}

int CanWriteAudio(const char* path) {
  if (!path) return 0;
  PlugInManager* manager = Image::GetPlugInManager();
  if (!manager) return 0;
  // Goes through the format the decoders assign to the path, so an extension other than the
  // encoder's default one can still lead to it.
  const auto found = EncoderForDecoderFormat(*manager, path);
  if (!found.plugIn || !(FlagsOf(found) & IEP_FORMAT_SET_AUDIO)) return 0;
  return OpensForWriting(path) ? 1 : 0;
}

int WriteMetadataToFile(const char* path, int page, Metadata* metadata, PI_ProgressFn progress,
                        void* context) {
  if (!path || !*path) return -7;
  if (!std::strchr(path, '.')) return -3;
  PlugInManager* manager = Image::GetPlugInManager();
  if (!manager) return -3;
  const auto found = EncoderForExtension(*manager, ExtensionAfterDot(path));
  if (!found.plugIn) return -3;
  // The order of the checks decides the code: a missing file of a format that takes no metadata
  // gives -5, not -1.
  if (!(FlagsOf(found) & IEP_FORMAT_SET_METADATA)) return -5;
  if (!Exists(path)) return -1;
  if (!OpensForWriting(path)) return -2;
  const PI_MetadataItemS* list = metadata ? metadata->Chain() : nullptr;
  // No conversion comes before this write, so the caller's progress function is passed directly,
  // without a range.
  const IEP_ProgressS pair{progress, context};
  // The search was limited to encoder plug-ins, which is what makes this cast valid.
  auto* encoder = static_cast<IE_PlugIn*>(found.plugIn);
  return MapInPlaceResult(encoder->SetMetadata(path, page, list, &pair));
}

int WriteAudioToFile(const char* path, int page, const char* audioPath, PI_ProgressFn progress,
                     void* context) {
  if (!path || !*path) return -7;
  PlugInManager* manager = Image::GetPlugInManager();
  if (!manager) return -3;
  const auto found = EncoderForDecoderFormat(*manager, path);
  if (!found.plugIn) return -3;
  if (!(FlagsOf(found) & IEP_FORMAT_SET_AUDIO)) return -5;
  // A null audio path is allowed and reaches the encoder as null; a given one must exist, and -1
  // does not tell which of the two files is missing.
  if (!Exists(path) || (audioPath && !Exists(audioPath))) return -1;
  if (!OpensForWriting(path)) return -2;
  const IEP_ProgressS pair{progress, context};
  auto* encoder = static_cast<IE_PlugIn*>(found.plugIn);
  return MapInPlaceResult(encoder->SetAudio(path, page, audioPath, &pair));
}

std::uint64_t EncoderWorkingBytes(uint32_t formatId, const void* params, int width, int height) {
  // Sides below 1 count as 1, and the product is taken in 64 bits: 50,000 x 50,000 pixels is
  // 2,500,000,000, more than an int holds.
  const std::uint64_t pixels =
      std::uint64_t(std::max(width, 1)) * std::uint64_t(std::max(height, 1));
  switch (formatId) {
    case PI_FORMAT_ID('W', 'E', 'B', 'P'): {
      // The bundled block is {size, flags, lossless, quality}; a block of another shape is
      // taken for the dearer coder.
      int32_t lossless = 0;
      uint32_t size = 0;
      // Without options the lossy figure is used. For 1000 x 1000 pixels that is 5,000,000 bytes,
      // against 30,000,000 for a lossless block or one whose size is not 16.
      if (params) {
        std::memcpy(&size, params, sizeof size);
        if (size == 16)
          std::memcpy(&lossless, static_cast<const uint8_t*>(params) + 8, sizeof lossless);
        else
          lossless = 1;
      }
      return pixels * (lossless ? 30 : 5);
    }
    case PI_FORMAT_ID('B', 'M', 'P', 0):
      return pixels * 3;
    case PI_FORMAT_ID('G', 'I', 'F', 0):
      return pixels * 2;
    case PI_FORMAT_JPG:
      return pixels;
    default:
      return 0;
  }
}

}  // namespace plugins
