// The encoder entries of the standard codec plug-in: JPEG, PNG, TIFF, GIF, BMP and WebP with
// the decoders' format ids. TIFF and GIF write several pages; JPEG, PNG, TIFF and WebP take
// metadata and an ICC profile, also into an existing file. Every file is written beside its
// target and renamed over it, so a failed save never leaves a truncated picture behind.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "codec.h"
#include "encoder.h"

namespace {

using namespace codecs;

// Offers the encoders to a host as C entries, which check the arguments, read the page into a
// PageView and pass it to the format's writer. A one-page save goes through EncodeFile in a single
// call. A TIFF or GIF of several pages goes through Start, then pages in index order, then Finish,
// with a MultiPage behind the handle carrying the state between calls. Options arrive as raw
// blocks and are size-checked by OptionsFrom before encoding; a null block means the defaults.
constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kTif = PI_FORMAT_ID('T', 'I', 'F', 0);
constexpr uint32_t kGif = PI_FORMAT_ID('G', 'I', 'F', 0);
constexpr uint32_t kBmp = PI_FORMAT_ID('B', 'M', 'P', 0);
constexpr uint32_t kWebp = PI_FORMAT_ID('W', 'E', 'B', 'P');

constexpr uint32_t kInPlace = IEP_FORMAT_SET_METADATA | IEP_FORMAT_PROFILE;

// The list the host sees and the one IsOurs checks. A format added here also needs its case in
// OptionsSize, IEP_GetDefaultEncodeParams, ValidFormats and the encoding functions, or the entries
// will accept its id and then fail.
const IEP_FormatInfoS kFormats[] = {
    {IEP_FORMAT_OPTIONS | kInPlace, PI_FORMAT_JPG, "JPEG File Interchange Format", "JPG", "jpg"},
    {IEP_FORMAT_OPTIONS | kInPlace, kPng, "Portable Network Graphics", "PNG", "png"},
    {IEP_FORMAT_OPTIONS | IEP_FORMAT_MULTIPAGE | kInPlace, kTif, "Tagged Image File Format", "TIF",
     "tif"},
    {IEP_FORMAT_OPTIONS | IEP_FORMAT_MULTIPAGE, kGif, "Graphics Interchange Format", "GIF", "gif"},
    {0, kBmp, "Device Independent Bitmap", "BMP", "bmp"},
    {IEP_FORMAT_OPTIONS | kInPlace, kWebp, "WebP Image", "WEBP", "webp"},
};

// Handed out by pointer, so it and the table it points to must have static lifetime.
const PI_PlugInInfoS kInfo = {
    0, 0, "Standard image encoders", 0, int32_t(std::size(kFormats)), kFormats};

bool IsOurs(uint32_t formatId) {
  for (const IEP_FormatInfoS& f : kFormats)
    if (f.formatId == formatId) return true;
  return false;
}

// Zero stands for a format without options, which among the listed ones is BMP.
uint32_t OptionsSize(uint32_t formatId) {
  switch (formatId) {
    case PI_FORMAT_JPG:
      return sizeof(JpegOptions);
    case kPng:
      return sizeof(PngOptions);
    case kTif:
      return sizeof(TiffOptions);
    case kGif:
      return sizeof(GifOptions);
    case kWebp:
      return sizeof(WebpOptions);
    default:
      return 0;
  }
}

// The defaults are the member initialisers in encoder.h. They include the size field, so a block
// filled here passes OptionsFrom unchanged. The buffer must hold sizeof(Options) bytes, which the
// caller has to check first.
template <typename Options>
void FillDefaults(void* buffer) {
  const Options defaults;
  std::memcpy(buffer, &defaults, sizeof defaults);
}

constexpr uint32_t kPaletteCodes[] = {kBW, kGrey4, kGrey8, kPal1, kPal4, kPal8};

// The pixel formats a format writes with these options; false for a block of a wrong size.
bool ValidFormats(uint32_t formatId, const void* params, std::vector<uint32_t>& out) {
  out.clear();
  switch (formatId) {
    case PI_FORMAT_JPG: {
      JpegOptions o;
      if (!OptionsFrom(params, o)) return false;
      out = {kGrey8, kRgb24};
      return true;
    }
    case kPng: {
      PngOptions o;
      if (!OptionsFrom(params, o)) return false;
      // With the default options the PNG list has nine entries: six palette codes, 24-bit colour
      // and the two 16-bit formats. Clearing palette and deep leaves 24-bit colour alone.
      if (o.palette) out.assign(std::begin(kPaletteCodes), std::end(kPaletteCodes));
      out.push_back(kRgb24);
      if (o.deep) out.insert(out.end(), {kGrey16, kRgb64});
      return true;
    }
    case kTif: {
      TiffOptions o;
      if (!OptionsFrom(params, o)) return false;
      // JPEG compression narrows a TIFF to the two formats of a JPEG file, and deep has no effect
      // on the list.
      if (o.compression == kTiffJpeg) {
        out = {kGrey8, kRgb24};
        return true;
      }
      out.assign(std::begin(kPaletteCodes), std::end(kPaletteCodes));
      out.push_back(kRgb24);
      if (o.deep) out.insert(out.end(), {kGrey16, kRgb64});
      return true;
    }
    case kGif: {
      GifOptions o;
      if (!OptionsFrom(params, o)) return false;
      out.assign(std::begin(kPaletteCodes), std::end(kPaletteCodes));
      return true;
    }
    case kBmp:
      // BMP has no options block, so params is not looked at.
      out.assign(std::begin(kPaletteCodes), std::end(kPaletteCodes));
      out.insert(out.end(), {kRgb555, kRgb24});
      return true;
    case kWebp: {
      WebpOptions o;
      if (!OptionsFrom(params, o)) return false;
      out = {kRgb24};
      return true;
    }
    default:
      return false;
  }
}

// A one-page file of a format encoded in memory, with its metadata, written in place.
int EncodeToMemory(uint32_t formatId, const void* params, const PageView& page,
                   const EncodeProgress& progress, std::vector<uint8_t>& bytes) {
  int rc = IEP_ERR_FORMAT;
  switch (formatId) {
    case PI_FORMAT_JPG: {
      JpegOptions o;
      if (!OptionsFrom(params, o)) return IEP_ERR_PARAM_SIZE;
      rc = EncodeJpeg(page, o, progress, bytes);
      break;
    }
    case kPng: {
      PngOptions o;
      if (!OptionsFrom(params, o)) return IEP_ERR_PARAM_SIZE;
      rc = EncodePng(page, o, progress, bytes);
      break;
    }
    case kWebp: {
      WebpOptions o;
      if (!OptionsFrom(params, o)) return IEP_ERR_PARAM_SIZE;
      rc = EncodeWebp(page, o, progress, bytes);
      break;
    }
    case kBmp:
      // BMP and GIF return from inside the switch and so skip the metadata step below, matching
      // their table rows, which lack kInPlace.
      return EncodeBmp(page, progress, bytes);
    case kGif: {
      GifOptions o;
      if (!OptionsFrom(params, o)) return IEP_ERR_PARAM_SIZE;
      GifWriter gif;
      rc = gif.AddFrame(page, o, progress);
      if (rc == IEP_OK) rc = gif.Write(bytes);
      return rc;
    }
    default:
      return IEP_ERR_FORMAT;
  }
  if (rc != IEP_OK) return rc;
  // The last two arguments are replaceAll, off, and upright, on: the pixels were just encoded
  // standing upright, so an orientation item from the source must not turn them again.
  return WriteMetadataInto(bytes, page.metadata, page.profile, false, true);
}

// One multi-page file under construction.
struct MultiPage {
  // Decides which of the two writers below is used; the other stays idle.
  uint32_t formatId = 0;
  // Needed at Finish for a GIF, whose file is not created until then. The TIFF writer gets the
  // path at Start.
  std::string path;
  // Pages added successfully, which is also the index the next page must carry.
  int pages = 0;
  TiffWriter tiff;
  GifWriter gif;
};

// A one-page file of the target's format.
int EncodeFile(const IEP_TargetS& target, const void* params, const PageView& view,
               const EncodeProgress& report) {
  if (target.formatId == kTif) {
    TiffOptions o;
    // Checked before Open, so a block of the wrong size is refused before a temporary file is
    // made.
    if (!OptionsFrom(params, o)) return IEP_ERR_PARAM_SIZE;
    TiffWriter tiff;
    int rc = tiff.Open(target.path);
    if (rc == IEP_OK) rc = tiff.AddPage(view, o, report);
    // On failure the writer is destroyed without Close, which drops the temporary file and leaves
    // the target as it was.
    return rc == IEP_OK ? tiff.Close() : rc;
  }
  if (target.formatId == kPng) {
    PngOptions o;
    if (!OptionsFrom(params, o)) return IEP_ERR_PARAM_SIZE;
    return WritePngFile(target.path, view, o, report);
  }
  // The remaining formats are built whole in memory, and the target is replaced after encoding has
  // succeeded.
  std::vector<uint8_t> bytes;
  const int rc = EncodeToMemory(target.formatId, params, view, report, bytes);
  return rc == IEP_OK ? ReplaceFile(target.path, bytes) : rc;
}

// The next page of a started file.
int EncodeNextPage(MultiPage& multi, const void* params, const PageView& view,
                   const EncodeProgress& report) {
  int rc = IEP_OK;
  if (multi.formatId == kTif) {
    TiffOptions o;
    if (!OptionsFrom(params, o)) return IEP_ERR_PARAM_SIZE;
    rc = multi.tiff.AddPage(view, o, report);
  } else {
    // Anything but TIFF is GIF here, because IEP_ImageEncodeStart refuses other formats.
    GifOptions o;
    if (!OptionsFrom(params, o)) return IEP_ERR_PARAM_SIZE;
    rc = multi.gif.AddFrame(view, o, report);
  }
  // A failed page is not counted, so the same index is expected again.
  if (rc == IEP_OK) ++multi.pages;
  return rc;
}

// Whether the format's encoder takes this page's rows one at a time: PNG and TIFF write each
// row as it comes, WebP converts them into its own planes as they come; the others (and
// options blocks of a wrong size, refused on the whole-page path) want the page whole.
bool TakesRows(uint32_t formatId, const void* params, const PageView& view) {
  switch (formatId) {
    case kPng: {
      PngOptions o;
      // A wrong-sized block gives false here, so the row entry answers IEP_ERR_NOT_IMPLEMENTED;
      // IEP_ERR_PARAM_SIZE comes from the whole-page entry.
      return OptionsFrom(params, o) && PngTakesRows(view, o);
    }
    case kTif: {
      TiffOptions o;
      return OptionsFrom(params, o) && TiffWriter::TakesRows(view);
    }
    case kWebp: {
      WebpOptions o;
      return OptionsFrom(params, o) && view.bpp == 24;
    }
    default:
      return false;
  }
}

// Turns running out of memory into a return code, since the exception must not escape through the
// C interface into the host.
template <typename F>
int Guard(F&& f) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    return IEP_ERR_TOO_LARGE;
  }
}

}  // namespace

extern "C" {

int32_t IEP_Init(const PI_HostInfoS*) {
  return IEP_OK;
}

int32_t IEP_Free(void) {
  return IEP_OK;
}

int32_t IEP_GetPlugInInfo(const void** info) {
  if (!info) return IEP_ERR_PARAM;
  *info = &kInfo;
  return IEP_OK;
}

// Meant to be called twice: with a null buffer it stores the needed size, then with a buffer it
// wants exactly that size. For JPEG that is five 4-byte fields, 20 bytes.
int32_t IEP_GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer) {
  if (!size || !IsOurs(formatId)) return IEP_ERR_PARAM;
  const uint32_t need = OptionsSize(formatId);
  if (!buffer) {
    *size = need;
    return IEP_OK;
  }
  if (*size != need) return IEP_ERR_PARAM_SIZE;
  switch (formatId) {
    case PI_FORMAT_JPG:
      FillDefaults<JpegOptions>(buffer);
      break;
    case kPng:
      FillDefaults<PngOptions>(buffer);
      break;
    case kTif:
      FillDefaults<TiffOptions>(buffer);
      break;
    case kGif:
      FillDefaults<GifOptions>(buffer);
      break;
    case kWebp:
      FillDefaults<WebpOptions>(buffer);
      break;
    // BMP lands here with a required size of 0, and nothing is written.
    default:
      break;
  }
  return IEP_OK;
}

int32_t IEP_GetValidPixelFormats(uint32_t formatId, const void* params, uint32_t* count,
                                 uint32_t* formats) {
  if (!count || !IsOurs(formatId)) return IEP_ERR_PARAM;
  return Guard([&] {
    std::vector<uint32_t> valid;
    // The id has already passed IsOurs, so false can only mean a block of the wrong size.
    if (!ValidFormats(formatId, params, valid)) return IEP_ERR_PARAM_SIZE;
    // The count comes in as the room in formats and goes out as the number copied. Room for 4
    // against a PNG list of 9 gives the first 4 codes and a count of 4.
    const uint32_t n = std::min<uint32_t>(*count, uint32_t(valid.size()));
    if (n > 0 && !formats) return IEP_ERR_PARAM;
    std::copy(valid.begin(), valid.begin() + n, formats);
    *count = n;
    return IEP_OK;
  });
}

int32_t IEP_ImageEncode(const IEP_TargetS* target, const void* params, const IEP_PagePositionS*,
                        const IEP_PageS* page, const IEP_ProgressS* progress) {
  if (!target || !target->path || !*target->path || !IsOurs(target->formatId)) return IEP_ERR_PARAM;
  return Guard([&] {
    PageView view;
    const int rc = view.Read(page);
    return rc == IEP_OK ? EncodeFile(*target, params, view, EncodeProgress(progress)) : rc;
  });
}

int32_t IEP_ImageEncodeRows(IEP_HENCODE handle, const IEP_TargetS* target, int32_t index,
                            const void* params, const IEP_PageS* page, const IEP_RowSourceS* rows,
                            const IEP_ProgressS* progress) {
  if (!rows || !rows->next) return IEP_ERR_PARAM;
  auto* multi = static_cast<MultiPage*>(handle);
  // With a handle the page continues that file and target is ignored; without one it is a whole
  // one-page file and index is ignored.
  if (multi ? index != multi->pages
            : !target || !target->path || !*target->path || !IsOurs(target->formatId))
    return IEP_ERR_PARAM;
  return Guard([&] {
    PageView view;
    const int rc = view.Read(page, rows);
    if (rc != IEP_OK) return rc;
    const uint32_t formatId = multi ? multi->formatId : target->formatId;
    // Asked before any row is fetched, so on this code the host's row source is still unused and
    // the page can be sent whole instead.
    if (!TakesRows(formatId, params, view)) return IEP_ERR_NOT_IMPLEMENTED;
    const EncodeProgress report(progress);
    return multi ? EncodeNextPage(*multi, params, view, report)
                 : EncodeFile(*target, params, view, report);
  });
}

int32_t IEP_ImageEncodeStart(uint32_t, const IEP_TargetS* target, const IEP_PagePositionS*,
                             IEP_HENCODE* handle) {
  if (!target || !target->path || !*target->path || !handle || !IsOurs(target->formatId))
    return IEP_ERR_PARAM;
  *handle = nullptr;
  // The handle was cleared first, so the caller holds null after this refusal or a failed open.
  if (target->formatId != kTif && target->formatId != kGif) return IEP_ERR_NOT_IMPLEMENTED;
  return Guard([&] {
    auto multi = std::make_unique<MultiPage>();
    multi->formatId = target->formatId;
    multi->path = target->path;
    // Opening now reports an unwritable folder before any page is encoded. A GIF meets that error
    // at Finish, when its bytes are written.
    if (multi->formatId == kTif) {
      const int rc = multi->tiff.Open(target->path);
      if (rc != IEP_OK) return rc;
    }
    *handle = multi.release();
    return IEP_OK;
  });
}

int32_t IEP_ImageEncodePage(IEP_HENCODE handle, int32_t index, const void* params,
                            const IEP_PageS* page, const IEP_ProgressS* progress) {
  auto* multi = static_cast<MultiPage*>(handle);
  if (!multi) return IEP_ERR_PARAM;
  // Pages must come in order without gaps or repeats: after two successful pages only index 2 is
  // accepted.
  if (index != multi->pages) return IEP_ERR_PARAM;
  return Guard([&] {
    PageView view;
    const int rc = view.Read(page);
    return rc == IEP_OK ? EncodeNextPage(*multi, params, view, EncodeProgress(progress)) : rc;
  });
}

int32_t IEP_ImageEncodeCopyPage(IEP_HENCODE handle, int32_t index, const char* source,
                                int32_t sourcePage, const PI_MetadataItemS* metadata) {
  auto* multi = static_cast<MultiPage*>(handle);
  if (!multi || !source || sourcePage < 0) return IEP_ERR_PARAM;
  if (index != multi->pages) return IEP_ERR_PARAM;
  if (multi->formatId != kTif) return IEP_ERR_NOT_IMPLEMENTED;
  return Guard([&] {
    // The stored data is copied without a PageView or options. When CopyPage answers
    // IEP_ERR_NOT_IMPLEMENTED, as for a JPEG-compressed page, the count stays put and the host can
    // send that page's pixels under the same index.
    const int rc = multi->tiff.CopyPage(source, sourcePage, metadata);
    if (rc == IEP_OK) ++multi->pages;
    return rc;
  });
}

int32_t IEP_ImageEncodeFinish(IEP_HENCODE handle, const IEP_ProgressS*) {
  // Takes the handle back at once, so it is freed on success and failure alike and must not be
  // used again.
  std::unique_ptr<MultiPage> multi(static_cast<MultiPage*>(handle));
  if (!multi) return IEP_ERR_PARAM;
  return Guard([&] {
    if (multi->formatId == kTif) return multi->tiff.Close();
    std::vector<uint8_t> bytes;
    const int rc = multi->gif.Write(bytes);
    return rc == IEP_OK ? ReplaceFile(multi->path.c_str(), bytes) : rc;
  });
}

int32_t IEP_SetMetadata(const char* path, int32_t page, const PI_MetadataItemS* list,
                        const IEP_ProgressS* progress) {
  // Metadata goes into the first page, so any other page number is refused.
  if (!path || !*path || page != 0) return IEP_ERR_PARAM;
  return Guard([&] {
    std::vector<uint8_t> bytes;
    // Files over 2 GiB are refused, and a file that cannot be read also reports IEP_ERR_WRITE.
    if (!ReadWholeFile(path, bytes, size_t(1) << 31)) return IEP_ERR_WRITE;
    // The kind is told from the leading bytes, not the file name. TIFF has two signatures, one for
    // each byte order; for WebP the four bytes between RIFF and WEBP are a length and are skipped.
    const bool tiff = bytes.size() >= 4 && (std::memcmp(bytes.data(), "II*\0", 4) == 0 ||
                                            std::memcmp(bytes.data(), "MM\0*", 4) == 0);
    const bool inMemory =
        (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xFF\xD8\xFF", 3) == 0) ||
        (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1A\n", 8) == 0) ||
        (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WEBP", 4) == 0);
    if (!tiff && !inMemory) return IEP_ERR_FORMAT;
    int rc = IEP_OK;
    if (inMemory) {
      // The pixels are not encoded again here, so upright is off and an orientation item in the
      // list is written as given. The empty profile means no ICC data is supplied.
      rc = WriteMetadataInto(bytes, list, {}, false, false);
      if (rc == IEP_OK) rc = ReplaceFile(path, bytes);
    } else {
      // A TIFF is changed by exiv2 in a copy beside it, which then replaces it.
      std::string temp;
      const int fd = CreateTempBeside(path, temp);
      if (fd < 0) return IEP_ERR_WRITE;
      const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
      // The close comes first in the test so the descriptor is released even after a short write,
      // and its own failure counts as a failed write.
      if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        return IEP_ERR_WRITE;
      }
      rc = WriteMetadataToPath(temp, list, false, false);
      // CommitTemp removes the temporary file itself when it fails, so the unlink here covers just
      // a failed metadata step.
      if (rc == IEP_OK)
        rc = CommitTemp(temp, path);
      else
        ::unlink(temp.c_str());
    }
    // The file is complete once renamed: a stop asked for now comes too late to matter.
    (void)EncodeProgress(progress).Report(1, 1);
    return rc;
  });
}

}  // extern "C"
