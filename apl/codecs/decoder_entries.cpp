// The decoder entries of the standard codec plug-in: JPEG, PNG, TIFF, GIF, BMP and WebP.
// Every handle is independent, so the host may use different handles on different threads.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

#include "codec.h"

namespace {

#include "icon_png.inc"

using codecs::CodecImage;

// Exposes the codecs to the host through a C interface. IDP_OpenImage picks a codec by signature
// and wraps the opened image, with a summary of its metadata, in a heap Handle; the host passes
// this back to the other entries until IDP_CloseImage deletes it. A page can leave as a packed
// DIB, in the host's own rows or in bands. This pointer is the only mutable state the handles
// share, so IDP_Init must set it before any decode that should use the host's allocator.
const PI_HostInfoS* g_host = nullptr;

void* FallbackAlloc(size_t size) {
  return std::malloc(size);
}
void FallbackFree(void* block) {
  std::free(block);
}

// Looked up at each decode. Without a host allocator the DIB block comes from malloc.
codecs::Raster::AllocFn HostAlloc() {
  return g_host && g_host->hostAlloc ? g_host->hostAlloc : FallbackAlloc;
}
codecs::Raster::FreeFn HostFree() {
  return g_host && g_host->hostFree ? g_host->hostFree : FallbackFree;
}

// Red goes in the lowest byte: (0, 0, 160) gives 0xA00000.
constexpr uint32_t RGBColour(uint8_t r, uint8_t g, uint8_t b) {
  return r | (g << 8) | (b << 16);
}

// Each extension ends with its own null, and the literal's closing null adds the empty string that
// ends the list.
const IDP_FormatInfoS kFormats[] = {
    {0, PI_FORMAT_JPG, "JPEG File Interchange Format", "JPG", "jpg\0jpeg\0jpe\0jfif\0", "JPEG",
     RGBColour(0, 0, 160), 0, nullptr},
    {0, PI_FORMAT_ID('P', 'N', 'G', 0), "Portable Network Graphics", "PNG", "png\0", "PNG",
     RGBColour(0, 128, 0), 0, nullptr},
    {0, PI_FORMAT_ID('T', 'I', 'F', 0), "Tagged Image File Format", "TIF", "tif\0tiff\0", "TIFF",
     RGBColour(128, 0, 128), 0, nullptr},
    {0, PI_FORMAT_ID('G', 'I', 'F', 0), "Graphics Interchange Format", "GIF", "gif\0", "GIF",
     RGBColour(160, 96, 0), 0, nullptr},
    {0, PI_FORMAT_ID('B', 'M', 'P', 0), "Device Independent Bitmap", "BMP", "bmp\0dib\0rle\0",
     "BMP", RGBColour(96, 96, 96), 0, nullptr},
    {0, PI_FORMAT_ID('W', 'E', 'B', 'P'), "WebP Image", "WEBP", "webp\0", "WEBP",
     RGBColour(0, 128, 128), 0, nullptr},
};

const PI_PlugInInfoS kInfo = {
    0, 0, "Standard image decoders", 0, int32_t(std::size(kFormats)), kFormats};

// What the file's metadata offers, learnt once per handle.
struct MetadataSummary {
  bool items = false;
  bool blocks = false;
  std::vector<uint8_t> profile;
  int orientation = 1;  // of the first page
};

// Keeps only flags, profile and orientation, and frees both chains before returning. The metadata
// entries read the file again when the host asks for the lists.
MetadataSummary Summarize(CodecImage& image) {
  codecs::FileMetadata md = codecs::ReadFileMetadata(image.data(), image.size());
  MetadataSummary s;
  s.items = md.items != nullptr;
  s.blocks = md.blocks != nullptr;
  // The profile found in the metadata wins; the codec is asked for its own only when that is
  // empty.
  s.profile = md.iccProfile.empty() ? image.OwnColorProfile(0) : std::move(md.iccProfile);
  s.orientation = codecs::OrientationOf(md.items);
  codecs::FreeMetadataChain(md.items);
  codecs::FreeBlockChain(md.blocks);
  return s;
}

struct Handle {
  std::unique_ptr<CodecImage> image;
  MetadataSummary summary;
};

// The opened image as the host sees it: every page upright by the orientation its format
// keeps for it, or else (the first page) by the file's EXIF.
Handle* NewHandle(std::unique_ptr<CodecImage> image) {
  // Must come before the image is moved into PresentUpright, as it reads the image's bytes and may
  // ask the codec for its profile.
  MetadataSummary summary = Summarize(*image);
  const int pages = std::max(1, image->Facts().pageCount);
  std::vector<int> orientations(size_t(pages), 1);
  for (int page = 0; page < pages; ++page) {
    const int own = image->OwnOrientation(page);
    // Zero means the codec knows no orientation for the page. With EXIF orientation 6, page 0 then
    // gets 6 and page 1 gets 1.
    orientations[size_t(page)] = own != 0 ? own : page == 0 ? summary.orientation : 1;
  }
  // From here on the handle holds the upright image, so the sizes and pixels the entries return
  // are those after turning.
  image = codecs::PresentUpright(std::move(image), std::move(orientations));
  return new Handle{std::move(image), std::move(summary)};
}

Handle* AsHandle(IDP_HIMAGE image) {
  return static_cast<Handle*>(image);
}

codecs::DecodeRequest RequestFrom(const IDP_DecodeParamsS& params) {
  codecs::DecodeRequest r;
  r.page = params.page;
  r.wantWidth = params.width;
  r.wantHeight = params.height;
  r.raw = (params.flags & IDP_DECODE_RAW) != 0;
  r.progress = params.progress;
  r.progressContext = params.progressContext;
  return r;
}

}  // namespace

extern "C" {

int32_t IDP_Init(const PI_HostInfoS* host) {
  // Keeps the pointer, not a copy, so the host's structure must stay valid for as long as pages
  // are decoded.
  g_host = host;
  return IDP_OK;
}

int32_t IDP_Free(void) {
  // Nothing is released here: each open handle still needs its own IDP_CloseImage.
  return IDP_OK;
}

int32_t IDP_GetPlugInInfo(const void** info) {
  if (!info) return IDP_ERR_PARAM;
  *info = &kInfo;
  return IDP_OK;
}

int32_t IDP_OpenImage(const IDP_OpenRequestS* request, IDP_HIMAGE* image) {
  if (!request || !image) return IDP_ERR_PARAM;
  *image = nullptr;
  if (request->size == 0 || !request->data) return IDP_ERR_FORMAT;
  // Matters where size_t is 32 bits: the cast below would otherwise cut the size short.
  if (request->size > SIZE_MAX) return IDP_ERR_TOO_LARGE;
  // The codecs read from one block: make every byte readable first.
  if (request->readMore && !request->readMore(request->context, request->size, nullptr))
    return IDP_ERR_TRUNCATED;
  const auto* data = request->data;
  const auto size = size_t(request->size);
  // Reads the data, so it has to follow the readMore call that makes the bytes readable.
  codecs::Opener open = codecs::SniffFormat(data, size);
  if (!open) return IDP_ERR_FORMAT;
  int error = IDP_OK;
  std::unique_ptr<CodecImage> decoded;
  // A failed allocation becomes an error code here, as the exception must not cross the C boundary
  // into the host.
  try {
    decoded = open(data, size, error);
  } catch (const std::bad_alloc&) {
    return IDP_ERR_TOO_LARGE;
  }
  // An opener that returns null without setting a code is reported as a corrupt file.
  if (!decoded) return error != IDP_OK ? error : IDP_ERR_CORRUPT;
  try {
    *image = NewHandle(std::move(decoded));
  } catch (const std::bad_alloc&) {
    return IDP_ERR_TOO_LARGE;
  }
  return IDP_OK;
}

int32_t IDP_CloseImage(IDP_HIMAGE image) {
  // Also ends any band decode in progress, since its state lives in the image. A null handle does
  // nothing.
  delete AsHandle(image);
  return IDP_OK;
}

int32_t IDP_GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info) {
  if (!image || !info) return IDP_ERR_PARAM;
  Handle* h = AsHandle(image);
  const codecs::ImageFacts& f = h->image->Facts();
  info->flags = f.flags;
  // The profile comes from the summary, so the flag is set whether the metadata or the codec
  // supplied it.
  if (!h->summary.profile.empty()) info->flags |= IDP_IMAGE_PROFILE;
  info->formatId = h->image->FormatId();
  info->width = f.width;
  info->height = f.height;
  info->bitsPerSample = f.bitsPerSample;
  info->samplesPerPixel = f.samplesPerPixel;
  info->pageCount = f.pageCount;
  return IDP_OK;
}

int32_t IDP_GetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info) {
  if (!image || !info) return IDP_ERR_PARAM;
  Handle* h = AsHandle(image);
  codecs::PageFacts facts;
  const int rc = h->image->GetPageFacts(page, facts);
  if (rc != IDP_OK) return rc;
  // Cleared only after the page is known to be good, so a failed call leaves the host's structure
  // as it was.
  std::memset(info, 0, sizeof *info);
  info->flags = facts.flags;
  // The first page answers from the summary made at opening. A later page has its chain built just
  // to see whether there is one, then freed.
  if (page == 0) {
    const MetadataSummary& s = h->summary;
    if (s.items) info->flags |= IDP_PAGE_METADATA;
    if (s.blocks) info->flags |= IDP_PAGE_EMBEDDED;
    if (!s.profile.empty()) info->flags |= IDP_PAGE_PROFILE;
  } else if (PI_MetadataItemS* own = h->image->PageMetadata(page)) {
    info->flags |= IDP_PAGE_METADATA;  // a later page's own texts
    codecs::FreeMetadataChain(own);
  }
  info->width = facts.width;
  info->height = facts.height;
  info->bitsPerSample = facts.bitsPerSample;
  info->samplesPerPixel = facts.samplesPerPixel;
  info->frameDelay = facts.frameDelay;
  return IDP_OK;
}

int32_t IDP_PageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params, IDP_PageOutputS* output) {
  if (!image || !params || !output) return IDP_ERR_PARAM;
  try {
    // The raster takes its block from the host's allocator, because the host receives that same
    // block as the DIB. If the decode fails, output->dib is not written.
    codecs::Raster raster(HostAlloc(), HostFree());
    const int rc = AsHandle(image)->image->Decode(RequestFrom(*params), raster);
    if (rc != IDP_OK) return rc;
    output->dib = raster.ReleasePackedDib();
    return output->dib ? IDP_OK : IDP_ERR_NO_BITMAP;
  } catch (const std::bad_alloc&) {
    return IDP_ERR_TOO_LARGE;
  }
}

int32_t IDP_PageDecodeInto(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                           IDP_RowTargetS* target) {
  if (!image || !params || !target || !target->prepare) return IDP_ERR_PARAM;
  CodecImage& codec = *AsHandle(image)->image;
  // Refused before the target is touched, so the host can still call IDP_PageDecode. The BMP codec
  // ends here, as it keeps the default answer of false.
  if (!codec.DecodesIntoRows()) return IDP_ERR_NOT_IMPLEMENTED;
  try {
    codecs::Raster raster(target);
    const int rc = codec.Decode(RequestFrom(*params), raster);
    // A refused or failed start leaves no rows; a decode that ran has written every row.
    if (raster.height > 0) {
      // The pixels are already in the host's rows, so only the colour table is left to pass on,
      // cut to 256 entries. Pages without a palette report 0 colours.
      const size_t colours = std::min<size_t>(raster.palette.size(), 256);
      target->layout.colorCount = int32_t(colours);
      if (colours > 0)
        std::memcpy(target->layout.palette, raster.palette.data(), colours * sizeof(PI_RGBQUAD));
    }
    return rc;
  } catch (const std::bad_alloc&) {
    return IDP_ERR_TOO_LARGE;
  }
}

int32_t IDP_PageDecodeStart(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                            IDP_BandLayoutS* layout) {
  if (!image || !params || !layout) return IDP_ERR_PARAM;
  try {
    // Band state belongs to the image, not to the call: the host starts, steps and then stops, and
    // the default implementation holds one band decode per image.
    return AsHandle(image)->image->StartBands(RequestFrom(*params), *layout);
  } catch (const std::bad_alloc&) {
    return IDP_ERR_TOO_LARGE;
  }
}

int32_t IDP_PageDecodeStep(IDP_HIMAGE image, IDP_BandS* band) {
  if (!image || !band) return IDP_ERR_PARAM;
  return AsHandle(image)->image->NextBand(*band);
}

int32_t IDP_PageDecodeStop(IDP_HIMAGE image) {
  if (!image) return IDP_ERR_PARAM;
  AsHandle(image)->image->StopBands();
  return IDP_OK;
}

int32_t IDP_GetMetadata(IDP_HIMAGE image, int32_t page, PI_MetadataItemS** list) {
  if (!image || !list) return IDP_ERR_PARAM;
  *list = nullptr;
  Handle* h = AsHandle(image);
  // Checked here because PageMetadata returns a pointer and has no error code for a bad page.
  if (page < 0 || page >= h->image->Facts().pageCount) return IDP_ERR_NO_PAGE;
  // The file's metadata describes its first page; later pages carry their own, if any.
  if (page != 0) {
    *list = h->image->PageMetadata(page);
    return IDP_OK;
  }
  codecs::FileMetadata md = codecs::ReadFileMetadata(h->image->data(), h->image->size());
  // Both chains are read together, but only the items go to the host, which gives them back
  // through IDP_FreeMetadata. The blocks would leak if not freed here.
  codecs::FreeBlockChain(md.blocks);
  *list = md.items;
  return IDP_OK;
}

int32_t IDP_FreeMetadata(PI_MetadataItemS* list) {
  codecs::FreeMetadataChain(list);
  return IDP_OK;
}

int32_t IDP_GetEmbeddeddata(IDP_HIMAGE image, int32_t page, uint32_t, PI_MetadataBlockS** list) {
  if (!image || !list) return IDP_ERR_PARAM;
  *list = nullptr;
  Handle* h = AsHandle(image);
  // Only the upper bound is tested, since a negative page is a valid request; -1 and 0 give the
  // same list.
  if (page >= h->image->Facts().pageCount) return IDP_ERR_NO_PAGE;
  if (page > 0) return IDP_OK;  // page -1 asks for the whole file
  codecs::FileMetadata md = codecs::ReadFileMetadata(h->image->data(), h->image->size());
  codecs::FreeMetadataChain(md.items);
  *list = md.blocks;
  return IDP_OK;
}

int32_t IDP_FreeEmbeddeddata(PI_MetadataBlockS* list) {
  codecs::FreeBlockChain(list);
  return IDP_OK;
}

int32_t IDP_GetColorProfile(IDP_HIMAGE image, const IDP_ExtractRequestS* request) {
  if (!image || !request || !request->path) return IDP_ERR_PARAM;
  Handle* h = AsHandle(image);
  const std::vector<uint8_t>& profile = h->summary.profile;
  if (profile.empty()) return IDP_ERR_NOT_IMPLEMENTED;
  // Writes the profile saved at opening, without reading the image again. A failed write is
  // reported as a bad parameter, the same code as a missing path.
  return codecs::WriteWholeFile(request->path, profile) ? IDP_OK : IDP_ERR_PARAM;
}

int32_t APL_GetIcon(int32_t iconIndex, int32_t large, const uint8_t** png, uint32_t* size) {
  // There is one icon, index 0, in two sizes. The host gets a pointer to static data and must not
  // free it.
  if (iconIndex != 0 || !png || !size) return IDP_ERR_PARAM;
  *png = large ? kIconLarge : kIconSmall;
  *size = large ? uint32_t(sizeof kIconLarge) : uint32_t(sizeof kIconSmall);
  return IDP_OK;
}

int32_t APL_GetFileVersion(uint32_t version[4]) {
  version[0] = 1;
  version[1] = 0;
  version[2] = 0;
  version[3] = 0;
  return 0;
}

}  // extern "C"
