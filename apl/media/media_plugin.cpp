// The media plug-in ("DO_Vuzir.apl"): claims common video and sound files, hands out a poster
// picture as their image (a video's first frame, a card for a sound) and shows them in a
// player of its own in a plug-in view. Playing goes through Qt Multimedia.
#include <QImage>
#include <QString>
#include <QWidget>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include "media/media_formats.h"
#include "media/media_view.h"
#include "media/poster_frame.h"
#include "plugins/plugin_abi.h"

namespace {

// How long a video may take to show its first frame before the card stands in for it.
constexpr int kPosterTimeoutMs = 5000;

constexpr uint32_t kVideoFlags = 0x02u | 0x04u;  // shown in a view; a video
constexpr uint32_t kSoundFlags = 0x02u | 0x08u;  // shown in a view; a sound

// Each nonzero id that SniffMediaFormat returns has a row here, with kVideoFlags where it answers
// video and kSoundFlags where it does not; a new format needs both places changed. The extension
// lists are strings set one after another, each ended by a zero. The literal's own terminator adds
// the empty string that closes the list, so "mpg\0mpeg\0mpe\0" holds three names.
const IDP_FormatInfoS kFormats[] = {
    {kVideoFlags, PI_FORMAT_ID('M', 'A', 'V', 'I'), "Audio Video Interleave", "AVI", "avi\0", "AVI",
     0x00305090u, 0, nullptr},
    {kVideoFlags, PI_FORMAT_ID('M', 'M', 'P', 'G'), "MPEG Program Stream", "MPEG",
     "mpg\0mpeg\0mpe\0", "MPG", 0x00305090u, 0, nullptr},
    {kVideoFlags, PI_FORMAT_ID('M', 'M', 'P', '4'), "MPEG-4 Video", "MP4", "mp4\0m4v\0", "MP4",
     0x00305090u, 0, nullptr},
    {kVideoFlags, PI_FORMAT_ID('M', 'M', 'O', 'V'), "QuickTime Movie", "MOV", "mov\0", "MOV",
     0x00305090u, 0, nullptr},
    {kVideoFlags, PI_FORMAT_ID('M', 'M', 'K', 'V'), "Matroska Video", "MKV", "mkv\0", "MKV",
     0x00305090u, 0, nullptr},
    {kVideoFlags, PI_FORMAT_ID('M', 'W', 'B', 'M'), "WebM Video", "WEBM", "webm\0", "WEBM",
     0x00305090u, 0, nullptr},
    {kVideoFlags, PI_FORMAT_ID('M', 'W', 'M', 'V'), "Windows Media Video", "WMV", "wmv\0asf\0wm\0",
     "WMV", 0x00305090u, 0, nullptr},
    {kVideoFlags, PI_FORMAT_ID('M', 'O', 'G', 'V'), "Ogg Video", "OGV", "ogv\0", "OGV", 0x00305090u,
     0, nullptr},
    {kSoundFlags, PI_FORMAT_ID('M', 'M', 'P', '3'), "MPEG Audio Layer 3", "MP3", "mp3\0", "MP3",
     0x00508030u, 0, nullptr},
    {kSoundFlags, PI_FORMAT_ID('M', 'O', 'G', 'G'), "Ogg Vorbis Audio", "OGG", "ogg\0oga\0", "OGG",
     0x00508030u, 0, nullptr},
    {kSoundFlags, PI_FORMAT_ID('M', 'F', 'L', 'A'), "Free Lossless Audio Codec", "FLAC", "flac\0",
     "FLAC", 0x00508030u, 0, nullptr},
    {kSoundFlags, PI_FORMAT_ID('M', 'M', '4', 'A'), "MPEG-4 Audio", "M4A", "m4a\0", "M4A",
     0x00508030u, 0, nullptr},
    {kSoundFlags, PI_FORMAT_ID('M', 'W', 'M', 'A'), "Windows Media Audio", "WMA", "wma\0", "WMA",
     0x00508030u, 0, nullptr},
};
// The row count is taken from the array, so adding a format needs no change here. Both objects are
// static, and the pointer IDP_GetPlugInInfo gives out stays good while the plug-in is loaded.
const PI_PlugInInfoS kInfo = {
    0, 0, "Video and sound files", 0, int32_t(sizeof kFormats / sizeof kFormats[0]), kFormats};

// Set by IDP_Init and read by IDP_PageDecode, which refuses to decode while it is null. The
// pointer is borrowed: the host's structure must outlive the decoding calls.
const PI_HostInfoS* g_host = nullptr;

// What an image handle points to, from IDP_OpenImage to IDP_CloseImage. The once_flag makes it
// impossible to copy, so it is passed around by pointer.
struct MediaFile {
  std::string path;
  media::MediaFormat format;
  std::once_flag posterOnce;
  QImage poster;

  // Made at the first request, not at opening, so that opening a file costs no more than the
  // sniff. With several threads asking at once, one makes the picture and the others wait for it.
  // The reference is into this object and ends with it.
  const QImage& Poster() {
    std::call_once(posterOnce, [this] {
      if (format.video)
        poster = media::GrabFirstFrame(QString::fromStdString(path), kPosterTimeoutMs);
      // Takes in sounds, which skipped the grab, as well as videos that gave no frame in time.
      // Both sources deliver Format_BGR888, which IDP_PageDecode relies on.
      if (poster.isNull()) poster = media::MediaCard(format.video);
    });
    return poster;
  }
};

}  // namespace

extern "C" {

PI_EXPORT int32_t IDP_Init(const PI_HostInfoS* host) {
  g_host = host;
  return 0;
}

PI_EXPORT int32_t IDP_Free(void) {
  return 0;
}

PI_EXPORT int32_t IDP_GetPlugInInfo(const void** info) {
  if (!info) return IDP_ERR_PARAM;
  *info = &kInfo;
  return 0;
}

PI_EXPORT int32_t IDP_ShowPlugInDialog(void* parent) {
  (void)parent;
  return IDP_ERR_NOT_IMPLEMENTED;
}

PI_EXPORT int32_t IDP_Help(void* parent, uint32_t command, uintptr_t data) {
  (void)parent, (void)command, (void)data;
  return IDP_ERR_NOT_IMPLEMENTED;
}

// No error texts are kept: whatever the code, the buffer is left as it was and -1 is returned.
PI_EXPORT int32_t IDP_GetError(int32_t code, char* buffer, uint32_t size) {
  (void)code, (void)buffer, (void)size;
  return -1;
}

// Decides from the first bytes and the name alone, without starting a player, so a damaged video
// is still accepted here and later shows the card. The handle is written only on success; the
// caller gives it back through IDP_CloseImage.
PI_EXPORT int32_t IDP_OpenImage(const IDP_OpenRequestS* request, IDP_HIMAGE* image) {
  if (!request || !image) return IDP_ERR_PARAM;
  // The player reads the file itself: a label, or bytes without a file, cannot be played.
  if (!request->name || (request->flags & IDP_OPEN_LABEL)) return IDP_ERR_FORMAT;
  // The sniff looks no further than the first 12 bytes, so 64 leaves room. A null data pointer is
  // turned down by the sniff itself, with id 0.
  const size_t present = request->size < 64 ? size_t(request->size) : 64;
  const media::MediaFormat format = media::SniffMediaFormat(request->data, present, request->name);
  if (format.id == 0) return IDP_ERR_FORMAT;
  auto* file = new (std::nothrow) MediaFile;
  if (!file) return IDP_ERR_FORMAT;
  file->path = request->name;
  file->format = format;
  *image = file;
  return 0;
}

// Frees the poster with the file, so no other call may still be using the handle. A null handle
// does nothing.
PI_EXPORT int32_t IDP_CloseImage(IDP_HIMAGE image) {
  delete static_cast<MediaFile*>(image);
  return 0;
}

// The size is the poster's, so the first call for a video may block for up to kPosterTimeoutMs
// while a frame is awaited. Later calls reuse the picture.
PI_EXPORT int32_t IDP_GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info) {
  if (!image || !info) return IDP_ERR_PARAM;
  auto* file = static_cast<MediaFile*>(image);
  const QImage& poster = file->Poster();
  std::memset(info, 0, sizeof *info);
  info->formatId = file->format.id;
  info->width = poster.width();
  info->height = poster.height();
  info->bitsPerSample = 8;
  info->samplesPerPixel = 3;
  info->pageCount = 1;
  return 0;
}

// The poster is the one page, number 0, and its figures agree with those of IDP_GetImageInfo
// because both read the same cached picture.
PI_EXPORT int32_t IDP_GetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info) {
  if (!image || !info) return IDP_ERR_PARAM;
  if (page != 0) return IDP_ERR_NO_PAGE;
  const QImage& poster = static_cast<MediaFile*>(image)->Poster();
  std::memset(info, 0, sizeof *info);
  info->width = poster.width();
  info->height = poster.height();
  info->bitsPerSample = 8;
  info->samplesPerPixel = 3;
  return 0;
}

// Builds one block, a bitmap header followed directly by the 24-bit rows, and leaves it in
// output->dib. On an error the output is not touched.
PI_EXPORT int32_t IDP_PageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                                 IDP_PageOutputS* output) {
  if (!image || !params || !output || !g_host) return IDP_ERR_PARAM;
  if (params->page != 0) return IDP_ERR_NO_PAGE;
  const QImage& poster = static_cast<MediaFile*>(image)->Poster();
  const int width = poster.width(), height = poster.height();
  // Bitmap rows are padded to a multiple of four bytes: a width of 321 takes 963 bytes and gets a
  // stride of 964, while 320 takes 960 and needs no padding.
  const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
  const size_t bytes = sizeof(PI_BITMAPINFOHEADER) + stride * size_t(height);
  // The block comes from the host's allocator because it leaves with the host; nothing here frees
  // it.
  auto* block = static_cast<uint8_t*>(g_host->hostAlloc(bytes));
  if (!block) return IDP_ERR_TOO_LARGE;
  auto* header = reinterpret_cast<PI_BITMAPINFOHEADER*>(block);
  std::memset(header, 0, sizeof *header);
  header->biSize = sizeof *header;
  header->biWidth = width;
  // A negative height marks the rows as top-down, the order QImage keeps them in, so they can be
  // copied without flipping.
  header->biHeight = -height;
  header->biPlanes = 1;
  header->biBitCount = 24;
  uint8_t* rows = block + sizeof *header;
  for (int y = 0; y < height; ++y) {
    // Format_BGR888 already has the byte order of a 24-bit bitmap. Only the pixels are taken, and
    // the padding is zeroed next, since the fresh block may hold anything.
    std::memcpy(rows + size_t(y) * stride, poster.constScanLine(y), size_t(width) * 3);
    std::memset(rows + size_t(y) * stride + size_t(width) * 3, 0, stride - size_t(width) * 3);
  }
  output->dib = block;
  return 0;
}

// The view becomes a child of the host's widget, so Qt deletes it along with that parent.
PI_EXPORT int32_t IDP_CreateView(IDP_ViewRequestS* request) {
  if (!request || request->one != 1 || !request->parent) return IDP_ERR_PARAM;
  request->view = new media::MediaView(static_cast<QWidget*>(request->parent));
  return 0;
}

// Answers 1 when the view took the key and 0 when the host should go on with it. A null view, or a
// widget of another class, fails the cast and gives 0.
PI_EXPORT int32_t IDP_PreTranslateMessage(void* view, void* event) {
  auto* widget = static_cast<QWidget*>(view);
  auto* media = widget ? dynamic_cast<media::MediaView*>(widget) : nullptr;
  return media && event && media->TakeKey(static_cast<QEvent*>(event)) ? 1 : 0;
}

}  // extern "C"
