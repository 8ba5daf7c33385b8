// GIF through giflib. Every frame is a page; a page shows the canvas as it stands after its
// frame is drawn, with the disposal of the frames before it applied, over a white background.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "codec.h"

namespace codecs {
namespace {

// Decodes a GIF held in memory and renders any of its frames as a page. OpenGif has Slurp read the
// whole file through ReadGif, so the frames sit in giflib's saved images before a GifImage exists.
// Decode then either copies the indices of a plain one-frame picture or replays the frames from
// the first up to the requested page, since a frame may cover just part of the canvas. GifInput
// carries the read position and remembers a short read, which GifFile turns into the truncation
// code that makes OpenGif retry.
struct GifInput {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool shortRead = false;  // the library asked for bytes past the end
};

// Hands over what is left when the library asks for more: with 10 bytes remaining and 16 requested
// it copies 10, sets shortRead and returns 10. A negative count copies nothing. pos never passes
// size, so the subtraction cannot wrap.
int ReadGif(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  size_t left = in->size - in->pos;
  size_t take = n < 0 ? 0 : std::min(size_t(n), left);
  if (n > 0 && take < size_t(n)) in->shortRead = true;
  std::memcpy(out, in->data + in->pos, take);
  in->pos += take;
  return int(take);
}

// Owns the library handle together with the input it reads from. The library keeps the address of
// `input`, so the object must stay where it was built; it is passed around by unique_ptr for that
// reason.
struct GifFile {
  GifInput input;
  GifFileType* gif = nullptr;
  int error = 0;
  GifFile(const uint8_t* data, size_t size) : input{data, size} {
    gif = DGifOpen(&input, ReadGif, &error);
  }
  ~GifFile() {
    int ignored = 0;
    if (gif) DGifCloseFile(gif, &ignored);
  }
  int Code() const {
    // Whatever the library makes of the missing bytes, the file ended too soon.
    if (input.shortRead) return IDP_ERR_TRUNCATED;
    // A failed open leaves no handle, and its code is then in `error`; later failures are recorded
    // in the handle itself.
    const int e = gif ? gif->Error : error;
    if (e == D_GIF_ERR_READ_FAILED || e == D_GIF_ERR_EOF_TOO_SOON) return IDP_ERR_TRUNCATED;
    if (e == D_GIF_ERR_NOT_GIF_FILE) return IDP_ERR_FORMAT;
    if (e == D_GIF_ERR_NOT_ENOUGH_MEM) return IDP_ERR_TOO_LARGE;
    return IDP_ERR_CORRUPT;
  }
};

struct FrameControl {
  int disposal = DISPOSAL_UNSPECIFIED;
  int transparent = NO_TRANSPARENT_COLOR;
  int delayMs = 0;
};

// Without a graphics control block the defaults stand: no transparent index, no delay, and a
// disposal that leaves the frame in place.
FrameControl ControlOf(GifFileType* gif, int frame) {
  FrameControl c;
  GraphicsControlBlock gcb;
  if (DGifSavedExtensionToGCB(gif, frame, &gcb) == GIF_OK) {
    c.disposal = gcb.DisposalMode;
    c.transparent = gcb.TransparentColor;
    // GIF counts delays in hundredths of a second, so a stored 5 becomes 50 ms.
    c.delayMs = gcb.DelayTime * 10;
  }
  return c;
}

class GifImage final : public CodecImage {
 public:
  // `completed` holds the bytes the file was read from when they had to be completed.
  GifImage(const uint8_t* data, size_t size, std::unique_ptr<GifFile> file,
           std::vector<uint8_t> completed = {})
      : CodecImage(data, size), completed_(std::move(completed)), file_(std::move(file)) {
    GifFileType* gif = file_->gif;
    facts_.width = gif->SWidth;
    facts_.height = gif->SHeight;
    facts_.bitsPerSample = 8;
    facts_.samplesPerPixel = 1;
    facts_.pageCount = gif->ImageCount;
    if (gif->ImageCount > 1) facts_.flags |= IDP_IMAGE_ANIMATION | IDP_IMAGE_MULTIPAGE;
  }

  uint32_t FormatId() const override { return PI_FORMAT_ID('G', 'I', 'F', 0); }
  const ImageFacts& Facts() const override { return facts_; }

  int GetPageFacts(int page, PageFacts& out) override {
    if (page < 0 || page >= facts_.pageCount) return IDP_ERR_NO_PAGE;
    out.width = facts_.width;
    out.height = facts_.height;
    out.bitsPerSample = 8;
    out.samplesPerPixel = 1;
    out.frameDelay = ControlOf(file_->gif, page).delayMs;
    return IDP_OK;
  }

  int Decode(const DecodeRequest& request, Raster& out) override {
    if (request.page < 0 || request.page >= facts_.pageCount) return IDP_ERR_NO_PAGE;
    GifFileType* gif = file_->gif;
    // Gives 8-bit output with a palette, whereas the composed path below gives 24-bit, because
    // frames with different colour tables can share one canvas.
    if (PlainSingleFrame()) return DecodeIndexed(out);
    if (!out.Allocate(facts_.width, facts_.height, 24)) return IDP_ERR_TOO_LARGE;
    std::memset(out.Bits(), 0xFF, out.BitsSize());
    std::vector<uint8_t> saved;
    Progress progress(request.progress, request.progressContext);
    // Starts from frame 0 on each call, as no canvas is kept between calls: page 5 draws six
    // frames. Going through the pages in turn therefore repeats the earlier work.
    for (int i = 0; i <= request.page; ++i) {
      const FrameControl control = ControlOf(gif, i);
      // The copy has to be taken before drawing, because this disposal brings back the canvas as
      // it was without the frame.
      if (control.disposal == DISPOSE_PREVIOUS)
        saved.assign(out.Bits(), out.Bits() + out.BitsSize());
      DrawFrame(gif->SavedImages[i], control, out);
      // The requested frame is not disposed of, since the page shows the canvas with that frame
      // still on it. Disposal prepares the canvas for the next frame.
      if (i < request.page) {
        if (control.disposal == DISPOSE_BACKGROUND) ClearFrame(gif->SavedImages[i], out);
        if (control.disposal == DISPOSE_PREVIOUS && !saved.empty())
          std::memcpy(out.Bits(), saved.data(), saved.size());
      }
      if (!progress.Report(i + 1, request.page + 1)) return IDP_ERR_CANCELLED;
    }
    return IDP_OK;
  }

 private:
  // Holds when the single frame covers the canvas exactly, has no transparent index and has a
  // colour table. Otherwise the white background could show through, and the indices alone would
  // not describe the page.
  bool PlainSingleFrame() const {
    GifFileType* gif = file_->gif;
    if (gif->ImageCount != 1) return false;
    const SavedImage& s = gif->SavedImages[0];
    return s.ImageDesc.Left == 0 && s.ImageDesc.Top == 0 && s.ImageDesc.Width == gif->SWidth &&
           s.ImageDesc.Height == gif->SHeight &&
           ControlOf(gif, 0).transparent == NO_TRANSPARENT_COLOR &&
           (s.ImageDesc.ColorMap || gif->SColorMap);
  }

  // A one-frame picture without transparency keeps its indices and palette.
  int DecodeIndexed(Raster& out) {
    GifFileType* gif = file_->gif;
    const SavedImage& s = gif->SavedImages[0];
    const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
    if (!out.Allocate(facts_.width, facts_.height, 8)) return IDP_ERR_TOO_LARGE;
    // Filled at full size and then cut to the table's own length, so a 16-colour file ends with 16
    // entries.
    out.palette.resize(256, PI_RGBQUAD{0, 0, 0, 0});
    for (int i = 0; i < map->ColorCount && i < 256; ++i)
      out.palette[i] = PI_RGBQUAD{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};
    out.palette.resize(size_t(std::min(map->ColorCount, 256)));
    for (int y = 0; y < facts_.height; ++y)
      std::memcpy(out.Row(y), s.RasterBits + size_t(y) * facts_.width, size_t(facts_.width));
    return IDP_OK;
  }

  // Paints one frame over the canvas, using its own colour table before the shared one. Pixels
  // that are transparent, outside the canvas or beyond the table leave what earlier frames drew; a
  // frame with no table or no pixels changes nothing.
  void DrawFrame(const SavedImage& s, const FrameControl& control, Raster& out) {
    const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : file_->gif->SColorMap;
    if (!map || !s.RasterBits) return;
    const GifImageDesc& d = s.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      const int cy = d.Top + y;
      if (cy < 0 || cy >= out.height) continue;
      const GifByteType* src = s.RasterBits + size_t(y) * d.Width;
      uint8_t* row = out.Row(cy);
      for (int x = 0; x < d.Width; ++x) {
        const int cx = d.Left + x;
        const int index = src[x];
        if (cx < 0 || cx >= out.width || index == control.transparent || index >= map->ColorCount)
          continue;
        row[cx * 3 + 0] = map->Colors[index].Blue;
        row[cx * 3 + 1] = map->Colors[index].Green;
        row[cx * 3 + 2] = map->Colors[index].Red;
      }
    }
  }

  // Disposing to background means white here, matching the initial fill. The rectangle is clipped
  // first: Left 90 and Width 20 on a canvas 100 wide clears columns 90 to 99.
  void ClearFrame(const SavedImage& s, Raster& out) {
    const GifImageDesc& d = s.ImageDesc;
    for (int y = std::max(0, d.Top); y < std::min(out.height, d.Top + d.Height); ++y) {
      const int left = std::max(0, d.Left), right = std::min(out.width, d.Left + d.Width);
      if (right > left) std::memset(out.Row(y) + left * 3, 0xFF, size_t(right - left) * 3);
    }
  }

  std::vector<uint8_t> completed_;  // outlives the library's reader over it
  std::unique_ptr<GifFile> file_;
  ImageFacts facts_;
};

}  // namespace

namespace {

// Reads the whole file; the frames end up in the file's saved images.
std::unique_ptr<GifFile> Slurp(const uint8_t* data, size_t size, int& error) {
  auto file = std::make_unique<GifFile>(data, size);
  if (!file->gif) {
    error = file->Code();
    return nullptr;
  }
  // Checked before DGifSlurp, so an oversized canvas is refused before its frames are
  // decompressed.
  if (PageTooLarge(uint64_t(file->gif->SWidth), uint64_t(file->gif->SHeight))) {
    error = file->gif->SWidth <= 0 || file->gif->SHeight <= 0 ? IDP_ERR_CORRUPT : IDP_ERR_TOO_LARGE;
    return nullptr;
  }
  // A failure in any frame refuses the whole file, even if earlier frames were read.
  if (DGifSlurp(file->gif) != GIF_OK || file->gif->ImageCount < 1) {
    error = file->gif->ImageCount < 1 && file->gif->Error == 0 ? IDP_ERR_CORRUPT : file->Code();
    return nullptr;
  }
  error = IDP_OK;
  return file;
}

}  // namespace

std::unique_ptr<CodecImage> OpenGif(const uint8_t* data, size_t size, int& error) {
  auto file = Slurp(data, size, error);
  if (!file && error == IDP_ERR_TRUNCATED && size > 0) {
    // Many writers leave out the trailer (or the terminator of the last frame's data and the
    // trailer). Read with them supplied: the read succeeds only when every frame's pixels are
    // there, and then the frames are shown; a frame cut short still reports truncation.
    for (std::string_view end : {std::string_view(";", 1), std::string_view("\0;", 2)}) {
      // Each attempt starts from a fresh copy, so the second ending does not land behind the
      // first: 1000 bytes are tried as 1001, then as 1002.
      std::vector<uint8_t> completed(data, data + size);
      completed.insert(completed.end(), end.begin(), end.end());
      // Kept apart from `error`, so when both attempts fail the caller still gets the original
      // truncation code.
      int retried = IDP_OK;
      auto whole = Slurp(completed.data(), completed.size(), retried);
      if (!whole) continue;
      error = IDP_OK;
      // Moving the vector hands over its heap buffer without relocating the bytes, so the reader's
      // pointer into it stays valid. The image itself is still given the caller's original bytes.
      return std::make_unique<GifImage>(data, size, std::move(whole), std::move(completed));
    }
    return nullptr;
  }
  if (!file) return nullptr;
  return std::make_unique<GifImage>(data, size, std::move(file));
}

}  // namespace codecs
