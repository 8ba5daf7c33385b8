// TIFF through libtiff, every directory a page. 8-bit greyscale and 16-bit pages (for a raw
// request) are read by scanline, plain RGB pages in strips a strip at a time; everything else
// through the library's RGBA reader, which knows every photometric form, composited over
// white. Plain RGB pages are also decoded band by band without ever holding the whole page.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "codec.h"

namespace codecs {
namespace {

// A read position over bytes owned elsewhere. shortRead stays set once a read has asked for more
// than was left, and Tiff::Failure relies on that.
struct MemoryFile {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool shortRead = false;
};

tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  if (n < 0) return -1;
  size_t want = size_t(n);
  // A seek may have left pos beyond the end, which counts as nothing left instead of wrapping to a
  // huge number. With 100 bytes, pos 96 and n 8, four bytes are copied and shortRead is set.
  size_t left = f->pos < f->size ? f->size - f->pos : 0;
  if (want > left) {
    f->shortRead = true;
    want = left;
  }
  std::memcpy(buf, f->data + f->pos, want);
  f->pos += want;
  return tmsize_t(want);
}
// The file is opened for reading only, so every write is refused.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
  return -1;
}
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  // The offset type is unsigned, so a negative offset arrives as a huge value and the sum wraps
  // back to the right place: -4 from the end of 100 bytes gives 96. Positions past the end are
  // accepted here and dealt with by ReadProc.
  f->pos = size_t(base + off);
  return f->pos;
}
int CloseProc(thandle_t) {
  return 0;
}
toff_t SizeProc(thandle_t h) {
  return static_cast<MemoryFile*>(h)->size;
}
int MapProc(thandle_t h, void** base, toff_t* size) {
  auto* f = static_cast<MemoryFile*>(h);
  *base = const_cast<uint8_t*>(f->data);
  *size = f->size;
  // A nonzero result tells the library that the whole file is in memory, after which it can bypass
  // ReadProc. That is why shortRead alone cannot reveal a cut file.
  return 1;
}
// The mapping is just the caller's buffer, so there is nothing to release.
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's handlers are process-wide: silence them once.
void SilenceLibrary() {
  // Tiff objects may be built on several threads at once; call_once lets one of them set the
  // handlers while the others wait.
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

// Ties a library handle to the memory it reads. The library keeps the address of file, so an open
// Tiff must stay where it is; TiffImage therefore holds its long-lived one through a unique_ptr. A
// failed open leaves tif null, which callers have to check.
struct Tiff {
  MemoryFile file;
  TIFF* tif = nullptr;
  Tiff(const uint8_t* data, size_t size) : file{data, size} {
    SilenceLibrary();
    tif = TIFFClientOpen("memory", "r", &file, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                         MapProc, UnmapProc);
  }
  ~Tiff() {
    // TIFFClose still calls back with the address of file, which is alive here because members are
    // destroyed after this body.
    if (tif) TIFFClose(tif);
  }
  // The library reads the mapped bytes directly, so a cut-off file is recognised by where
  // its directory or its current page's data would lie.
  int Failure() const {
    // Meant to be called after something has already failed, including the open itself, hence the
    // test of tif before the library is asked about strips.
    if (file.shortRead || DirectoryBeyondEnd() || (tif && DataBeyondEnd()))
      return IDP_ERR_TRUNCATED;
    return IDP_ERR_CORRUPT;
  }

  // Parses the header and the first directory by hand, so it works even when the library could not
  // open the file. Classic files have a 4-byte offset at 4, a 2-byte entry count and 12-byte
  // entries; BigTIFF has an 8-byte offset at 8, an 8-byte count and 20-byte entries.
  bool DirectoryBeyondEnd() const {
    const uint8_t* d = file.data;
    if (file.size < 8) return true;
    const bool little = d[0] == 'I';
    // Builds the value byte by byte, so neither alignment nor the host's byte order matters. It
    // does no bounds check: each caller must first have proved that the bytes exist.
    auto read = [&](size_t at, int bytes) {
      uint64_t v = 0;
      for (int i = 0; i < bytes; ++i)
        v |= uint64_t(d[at + (little ? i : bytes - 1 - i)]) << (8 * i);
      return v;
    };
    const bool big = read(2, 2) == 43;
    if (big && file.size < 16) return true;
    const uint64_t first = big ? read(8, 8) : read(4, 4);
    const uint64_t countBytes = big ? 8 : 2;
    if (first + countBytes > file.size) return true;
    const uint64_t entries = read(size_t(first), int(countBytes));
    const uint64_t entryBytes = big ? 20 : 12;
    // Also bounds the multiplication on the next line, which could otherwise overflow with a
    // BigTIFF count.
    if (entries > file.size / entryBytes) return true;
    // The last term is the link to the next directory. A classic directory at 8 with 10 entries
    // needs 8 + 2 + 120 + 4 = 134 bytes.
    if (first + countBytes + entries * entryBytes + (big ? 8 : 4) > file.size) return true;
    // Values too long for their entry (the strip offsets, a colour map) lie elsewhere.
    const uint64_t inPlace = big ? 8 : 4;
    for (uint64_t e = 0; e < entries; ++e) {
      const size_t at = size_t(first + countBytes + e * entryBytes);
      const uint64_t count = big ? read(at + 4, 8) : read(at + 4, 4);
      const uint64_t unit = TypeBytes(uint16_t(read(at + 2, 2)));
      // Two shorts fill the 4 bytes of a classic entry and are skipped; three need 6 and are
      // stored elsewhere. A count larger than the file could hold is taken as damage, not as a
      // cut, and leaving it out also keeps count * unit from overflowing.
      if (unit == 0 || count > file.size / unit || count * unit <= inPlace) continue;
      const uint64_t offset = big ? read(at + 12, 8) : read(at + 8, 4);
      // Subtracting from the size, once offset is known to be within it, avoids a sum that could
      // wrap.
      if (offset > file.size || count * unit > file.size - offset) return true;
    }
    return false;
  }

  // Bytes of one value of a TIFF field type; 0 for a type the check does not know.
  static uint64_t TypeBytes(uint16_t type) {
    switch (type) {
      case 1:
      case 2:
      case 6:
      case 7:
        return 1;  // byte, ASCII, signed byte, undefined
      case 3:
      case 8:
        return 2;  // short, signed short
      case 4:
      case 9:
      case 11:
      case 13:
        return 4;  // long, signed long, float, IFD
      case 5:
      case 10:
      case 12:
      case 16:
      case 17:
      case 18:
        return 8;  // rationals, double, 64-bit
      default:
        return 0;
    }
  }

  // Looks at the directory currently selected in tif, so the answer depends on the last
  // TIFFSetDirectory or TIFFReadDirectory.
  bool DataBeyondEnd() const {
    const bool tiled = TIFFIsTiled(tif) != 0;
    uint64_t* offsets = nullptr;
    uint64_t* counts = nullptr;
    // Without both tables there is no evidence of a cut, and Failure then reports the file as
    // corrupt.
    if (!TIFFGetField(tif, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tif, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) ||
        !offsets || !counts)
      return false;
    const uint32_t n = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < n; ++i)
      if (offsets[i] + counts[i] > file.size) return true;
    return false;
  }
};

// TIFFGetField writes through untyped variable arguments, so these field widths must match what
// the library stores for each tag: 32 bits for the two sizes, 16 for the rest. A tag that is
// absent leaves the initial value, and a zero width or height makes OpenTiff refuse the file.
struct Directory {
  uint32_t width = 0, height = 0;
  uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, planar = PLANARCONFIG_CONTIG;
  uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  uint16_t orientation = ORIENTATION_TOPLEFT;
};

Directory ReadDirectory(TIFF* tif) {
  Directory d;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &d.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &d.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &d.bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &d.spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &d.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &d.sampleFormat);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &d.orientation);
  // The library has no default for this tag, so the sample count decides; spp must therefore be
  // read first.
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &d.photometric))
    d.photometric = d.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
  return d;
}

// Includes pages where zero is white; ReadGrey and ReadDeepAlpha invert those samples themselves.
bool IsGrey(const Directory& d) {
  return d.photometric == PHOTOMETRIC_MINISBLACK || d.photometric == PHOTOMETRIC_MINISWHITE;
}

// An 8- or 16-bit RGB page of three samples stored in strips: its rows are read as stored and
// turned to B G R here, where the library's RGBA reader would first widen every pixel to 32
// bits (and the caller then narrow it again). Samples of 16 bits become 8 by the RGBA
// reader's own rounding, so both ways give the same pixels.
class RgbStripReader {
 public:
  // Decode and StartBands both ask this, so a page takes the same path either way. Planar pages
  // are out because their strips hold a single colour each, and raw 16-bit pages because this
  // reader delivers only 8 bits per sample.
  static bool Serves(TIFF* tif, const Directory& d, bool raw) {
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    return d.photometric == PHOTOMETRIC_RGB && d.spp == 3 && (d.bps == 8 || d.bps == 16) &&
           !(raw && d.bps == 16) && d.sampleFormat == SAMPLEFORMAT_UINT &&
           d.planar == PLANARCONFIG_CONTIG && !TIFFIsTiled(tif) &&
           compression != COMPRESSION_OJPEG && compression != COMPRESSION_JPEG;
  }

  // False when the page's strips cannot be laid out (a damaged directory).
  bool Start(TIFF* tif, const Directory& d) {
    tif_ = tif;
    width_ = d.width;
    deep_ = d.bps == 16;
    uint32_t rows = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rows);
    // A missing tag reads as the largest 32-bit number, meaning one strip for the whole page, and
    // is cut to the height. The lower bound keeps ReadRow from dividing by zero. The clamp needs a
    // height of at least 1, which OpenTiff ensures.
    rowsPerStrip_ = std::clamp<uint32_t>(rows, 1, d.height);
    scanline_ = uint64_t(TIFFScanlineSize64(tif));
    const uint64_t stripBytes = uint64_t(TIFFStripSize64(tif));
    const uint64_t used = uint64_t(d.width) * 3 * (deep_ ? 2 : 1);
    // These checks are what keeps ReadRow inside strip_. The used size is at least 3, so once the
    // first test passes scanline_ is not zero and the division is valid; dividing also avoids
    // overflow in rows times bytes.
    if (scanline_ < used || stripBytes < scanline_ || stripBytes / scanline_ < rowsPerStrip_)
      return false;
    strip_.resize(size_t(stripBytes));
    loaded_ = kNone;
    return true;
  }

  // Row y (in any order, best in turn) as B G R; false when its strip does not decode whole.
  bool ReadRow(uint32_t y, uint8_t* bgr) {
    // With 16 rows per strip, row 35 is row 3 of strip 2. Rows taken in turn decode each strip
    // once, while jumping between strips decodes again on every change.
    const uint32_t strip = y / rowsPerStrip_;
    if (strip != loaded_) {
      // The decode overwrites strip_, so the old number is dropped first; after a failure the next
      // call must not take the buffer for a loaded strip.
      loaded_ = kNone;
      filled_ = TIFFReadEncodedStrip(tif_, strip, strip_.data(), tmsize_t(strip_.size()));
      if (filled_ < 0) return false;
      loaded_ = strip;
    }
    const uint64_t at = uint64_t(y % rowsPerStrip_) * scanline_;
    // A strip can decode to fewer bytes than its full size. Rows beyond them are refused, since
    // the buffer may still hold data from an earlier strip there.
    if (at + scanline_ > uint64_t(filled_)) return false;
    const uint8_t* row = strip_.data() + at;
    if (deep_) {
      // The library has already put 16-bit samples into host byte order.
      const auto* s = reinterpret_cast<const uint16_t*>(row);
      for (uint32_t x = 0; x < width_; ++x, s += 3, bgr += 3) {
        bgr[0] = Narrow(s[2]);
        bgr[1] = Narrow(s[1]);
        bgr[2] = Narrow(s[0]);
      }
    } else {
      for (uint32_t x = 0; x < width_; ++x, row += 3, bgr += 3) {
        bgr[0] = row[2];
        bgr[1] = row[1];
        bgr[2] = row[0];
      }
    }
    return true;
  }

 private:
  // No strip can have this number, because page heights end at 0x7FFFFFFF.
  static constexpr uint32_t kNone = UINT32_MAX;
  // Division by 257 with rounding: 128 gives 0, 129 gives 1 and 65535 gives 255. An 8-bit value v
  // widened to v * 257 comes back as exactly v.
  static uint8_t Narrow(uint16_t v) { return uint8_t((unsigned(v) + 128) / 257); }

  TIFF* tif_ = nullptr;
  uint32_t width_ = 0;
  bool deep_ = false;
  uint32_t rowsPerStrip_ = 1;
  uint64_t scanline_ = 0;
  std::vector<uint8_t> strip_;
  // Together with filled_ this describes strip_: which strip it holds and how many of its bytes
  // are valid.
  uint32_t loaded_ = kNone;
  tmsize_t filled_ = 0;
};

// Keeps the tags of every page from opening time and answers sizes and orientation from them.
// Decode, PageMetadata and OwnColorProfile each open a fresh handle for the call; only band
// reading keeps one between calls.
class TiffImage final : public CodecImage {
 public:
  // Needs at least one page, which OpenTiff provides. The image-wide facts are those of the first
  // page, and the casts to int fit because OpenTiff has limited the sizes.
  TiffImage(const uint8_t* data, size_t size, std::vector<Directory> pages)
      : CodecImage(data, size), pages_(std::move(pages)) {
    const Directory& first = pages_.front();
    facts_.width = int(first.width);
    facts_.height = int(first.height);
    facts_.bitsPerSample = first.bps;
    facts_.samplesPerPixel = first.spp;
    facts_.pageCount = int(pages_.size());
    if (pages_.size() > 1) facts_.flags |= IDP_IMAGE_MULTIPAGE;
  }

  uint32_t FormatId() const override { return PI_FORMAT_ID('T', 'I', 'F', 0); }
  const ImageFacts& Facts() const override { return facts_; }

  int GetPageFacts(int page, PageFacts& out) override {
    if (page < 0 || size_t(page) >= pages_.size()) return IDP_ERR_NO_PAGE;
    const Directory& d = pages_[size_t(page)];
    out.width = int(d.width);
    out.height = int(d.height);
    out.bitsPerSample = d.bps;
    out.samplesPerPixel = d.spp;
    if (IsGrey(d) && d.spp == 1) out.flags |= IDP_PAGE_GRAY;
    return IDP_OK;
  }

  // Picks the first reader that fits, so the order of the tests matters. A 16-bit RGB page with
  // alpha goes to ReadRgb64 when raw and to ReadDeepAlpha otherwise; 16-bit RGB without alpha goes
  // to the strip reader unless raw; 16-bit grey that is not raw ends up in ReadRgba.
  int Decode(const DecodeRequest& request, Raster& out) override {
    if (request.page < 0 || size_t(request.page) >= pages_.size()) return IDP_ERR_NO_PAGE;
    Tiff t(data_, size_);
    if (!t.tif || !TIFFSetDirectory(t.tif, tdir_t(request.page))) return t.Failure();
    const Directory& d = pages_[size_t(request.page)];
    Progress progress(request.progress, request.progressContext);
    // The scanline readers below index interleaved unsigned samples, so signed, floating-point and
    // planar pages must not reach them.
    const bool uintContig = d.sampleFormat == SAMPLEFORMAT_UINT && d.planar == PLANARCONFIG_CONTIG;
    if (uintContig && IsGrey(d) && d.spp == 1 && (d.bps == 8 || (d.bps == 16 && request.raw)))
      return ReadGrey(t, d, out, progress);
    // Has to come before the alpha test, which a raw 16-bit page with alpha would also pass.
    if (uintContig && request.raw && d.bps == 16 && d.photometric == PHOTOMETRIC_RGB && d.spp >= 3)
      return ReadRgb64(t, d, out, progress);
    if (uintContig && IsCmyk(t.tif, d)) return ReadCmyk(t, d, out, progress);
    if (uintContig && d.bps == 16 && AlphaSample(t.tif, d) != kNoAlpha)
      return ReadDeepAlpha(t, d, out, progress);
    if (RgbStripReader::Serves(t.tif, d, request.raw)) return ReadRgbStrips(t, d, out, progress);
    return ReadRgba(t, d, out, progress);
  }

  int StartBands(const DecodeRequest& request, IDP_BandLayoutS& layout) override {
    StopBands();
    if (request.page < 0 || size_t(request.page) >= pages_.size()) return IDP_ERR_NO_PAGE;
    const Directory& d = pages_[size_t(request.page)];
    auto t = std::make_unique<Tiff>(data_, size_);
    if (!t->tif || !TIFFSetDirectory(t->tif, tdir_t(request.page))) return t->Failure();
    // The base class then holds the decoded page and bandReader_ stays null, which is how NextBand
    // knows whom to ask.
    if (!RgbStripReader::Serves(t->tif, d, request.raw))
      return CodecImage::StartBands(request, layout);
    auto reader = std::make_unique<RgbStripReader>();
    if (!reader->Start(t->tif, d)) return t->Failure();
    layout.flags = IDP_BAND_TOP_DOWN;
    layout.width = int32_t(d.width);
    layout.height = int32_t(d.height);
    layout.bitsPerPixel = 24;
    layout.colorCount = 0;
    bandRow_.assign(DibStride(int(d.width), 24), 0);
    bandWidth_ = d.width;
    bandHeight_ = d.height;
    nextBandRow_ = 0;
    // The session is stored only after everything has succeeded. The reader keeps the bare TIFF
    // pointer, which stays valid because moving the unique_ptr does not move the Tiff.
    bandTiff_ = std::move(t);
    bandReader_ = std::move(reader);
    return IDP_OK;
  }

  int NextBand(IDP_BandS& band) override {
    if (!bandReader_) return CodecImage::NextBand(band);
    if (nextBandRow_ >= bandHeight_) return IDP_ERR_BUSY;
    const uint32_t y = nextBandRow_;
    // The row counter advances only after success, so a call after a failure tries the same row
    // again.
    if (!bandReader_->ReadRow(y, bandRow_.data())) return bandTiff_->Failure();
    ++nextBandRow_;
    band.left = 0;
    band.top = int32_t(y);
    band.right = int32_t(bandWidth_);
    band.bottom = int32_t(y + 1);
    // One buffer serves all rows, so the pixels last only until the next call or StopBands.
    band.pixels = bandRow_.data();
    band.rowsDone = int32_t(y + 1);
    band.rowsTotal = int32_t(bandHeight_);
    band.workDone = int32_t(y + 1);
    band.workTotal = int32_t(bandHeight_);
    return IDP_OK;
  }

  void StopBands() override {
    // The reader borrows the handle owned by bandTiff_, so it goes first. The base class is
    // stopped as well, since the last session may have been a whole-page one.
    bandReader_.reset();
    bandTiff_.reset();
    bandRow_.clear();
    bandWidth_ = bandHeight_ = nextBandRow_ = 0;
    CodecImage::StopBands();
  }

  // Builds a linked list in tag order and returns its head, or null when nothing was found. Page 0
  // gets null here, as does a page out of range.
  PI_MetadataItemS* PageMetadata(int page) override {
    if (page <= 0 || size_t(page) >= pages_.size()) return nullptr;
    Tiff t(data_, size_);
    if (!t.tif || !TIFFSetDirectory(t.tif, tdir_t(page))) return nullptr;
    PI_MetadataItemS* head = nullptr;
    PI_MetadataItemS** tail = &head;
    const auto add = [&](PI_MetadataItemS* item) {
      *tail = item;
      tail = &item->next;
    };
    for (const uint16_t tag : kPageTextTags) {
      const char* text = nullptr;
      if (!TIFFGetField(t.tif, tag, &text) || !text) continue;
      // The size includes the terminating zero, as TIFF counts ASCII values: "abc" has size 4. The
      // search is bounded by the file's size.
      const size_t size = strnlen(text, size_) + 1;
      add(NewMetadataItem(tag, PI_TYPE_ASCII, uint32_t(size),
                          reinterpret_cast<const uint8_t*>(text), size));
    }
    // The library stores a 32-bit count through this pointer, so the type must not change.
    uint32_t length = 0;
    const void* xmp = nullptr;
    if (TIFFGetField(t.tif, TIFFTAG_XMLPACKET, &length, &xmp) && xmp && length > 0 &&
        length <= size_)
      add(NewMetadataItem(kXmpPacketTag, PI_TYPE_BYTE, length, static_cast<const uint8_t*>(xmp),
                          length));
    return head;
  }

  // Each page keeps its own tag; the pages are read as stored and turned by the caller.
  int OwnOrientation(int page) override {
    if (page < 0 || size_t(page) >= pages_.size()) return 0;
    return pages_[size_t(page)].orientation;
  }

  std::vector<uint8_t> OwnColorProfile(int page) override {
    if (page < 0 || size_t(page) >= pages_.size()) return {};
    Tiff t(data_, size_);
    if (!t.tif || !TIFFSetDirectory(t.tif, tdir_t(page))) return {};
    uint32_t length = 0;
    void* profile = nullptr;
    if (!TIFFGetField(t.tif, TIFFTAG_ICCPROFILE, &length, &profile) || !profile) return {};
    const auto* bytes = static_cast<const uint8_t*>(profile);
    // Copied because the profile belongs to the handle, which closes on return.
    return std::vector<uint8_t>(bytes, bytes + length);
  }

 private:
  // Serves 8-bit grey with a palette and raw 16-bit grey without one.
  int ReadGrey(Tiff& t, const Directory& d, Raster& out, Progress& progress) {
    const bool deep = d.bps == 16;
    if (!out.Allocate(int(d.width), int(d.height), deep ? 16 : 8, deep ? PI_BI_GRAY16 : PI_BI_RGB))
      return IDP_ERR_TOO_LARGE;
    if (!deep) out.SetGreyPalette();
    std::vector<uint8_t> line(size_t(TIFFScanlineSize64(t.tif)));
    const size_t rowBytes = size_t(d.width) * (deep ? 2 : 1);
    // A scanline shorter than the page's width implies would make the copy below read past the
    // buffer.
    if (line.size() < rowBytes) return IDP_ERR_CORRUPT;
    for (uint32_t y = 0; y < d.height; ++y) {
      if (TIFFReadScanline(t.tif, line.data(), y, 0) < 0) return t.Failure();
      uint8_t* row = out.Row(int(y));
      std::memcpy(row, line.data(), rowBytes);
      if (d.photometric == PHOTOMETRIC_MINISWHITE) {
        // Inverting byte by byte is right for 16 bits too: 0x1234 becomes 0xEDCB whichever byte
        // comes first.
        for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(~row[i]);
      }
      // Reports after rows 64, 128 and so on; a page of fewer than 64 rows is read without a
      // report or a chance to cancel.
      if ((y & 63) == 63 && !progress.Report(y + 1, d.height)) return IDP_ERR_CANCELLED;
    }
    return IDP_OK;
  }

  // 8-bit CMYK inks without alpha. The library's RGBA reader cuts where it divides; the
  // rounded rule of the JPEG path keeps both formats within a step of other decoders.
  static bool IsCmyk(TIFF* tif, const Directory& d) {
    uint16_t inkSet = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
    return d.photometric == PHOTOMETRIC_SEPARATED && inkSet == INKSET_CMYK && d.bps == 8 &&
           d.spp == 4;
  }

  int ReadCmyk(Tiff& t, const Directory& d, Raster& out, Progress& progress) {
    if (!out.Allocate(int(d.width), int(d.height), 24)) return IDP_ERR_TOO_LARGE;
    std::vector<uint8_t> line(size_t(TIFFScanlineSize64(t.tif)));
    if (line.size() < size_t(d.width) * 4) return IDP_ERR_CORRUPT;
    for (uint32_t y = 0; y < d.height; ++y) {
      if (TIFFReadScanline(t.tif, line.data(), y, 0) < 0) return t.Failure();
      const uint8_t* ink = line.data();
      uint8_t* row = out.Row(int(y));
      for (uint32_t x = 0; x < d.width; ++x, ink += 4, row += 3) {
        // Samples are amounts of ink in the order C M Y K, so each is turned into the light it
        // leaves. Yellow governs blue and is therefore written first; a pixel without ink passes
        // 255 and 255.
        const unsigned black = 255u - ink[3];
        row[0] = InkedColour(255u - ink[2], black);
        row[1] = InkedColour(255u - ink[1], black);
        row[2] = InkedColour(255u - ink[0], black);
      }
      if ((y & 63) == 63 && !progress.Report(y + 1, d.height)) return IDP_ERR_CANCELLED;
    }
    return IDP_OK;
  }

  // Whether the page's sample after its colour is alpha, and of which kind.
  enum Alpha { kNoAlpha, kUnassociated, kAssociated };
  // Only RGB and grey pages qualify, and only the first extra sample counts. An extra sample of
  // unspecified kind is not alpha.
  static Alpha AlphaSample(TIFF* tif, const Directory& d) {
    const uint16_t colours = d.photometric == PHOTOMETRIC_RGB ? 3 : IsGrey(d) ? 1 : 0;
    if (colours == 0 || d.spp <= colours) return kNoAlpha;
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count == 0 || !kinds)
      return kNoAlpha;
    if (kinds[0] == EXTRASAMPLE_ASSOCALPHA) return kAssociated;
    return kinds[0] == EXTRASAMPLE_UNASSALPHA ? kUnassociated : kNoAlpha;
  }

  // 16-bit colour or grey with alpha shown at 8 bits: composited over white at 16 bits and
  // rounded once (the library's RGBA reader scales to 8 bits before it composites).
  int ReadDeepAlpha(Tiff& t, const Directory& d, Raster& out, Progress& progress) {
    if (!out.Allocate(int(d.width), int(d.height), 24)) return IDP_ERR_TOO_LARGE;
    const bool associated = AlphaSample(t.tif, d) == kAssociated;
    const bool grey = IsGrey(d);
    const size_t colours = grey ? 1 : 3;
    // Halving the byte count could drop an odd byte, so one element is added. A 16-bit buffer also
    // gives the samples their alignment.
    std::vector<uint16_t> line(size_t(TIFFScanlineSize64(t.tif)) / 2 + 1);
    if (line.size() * 2 < size_t(d.width) * d.spp * 2) return IDP_ERR_CORRUPT;
    for (uint32_t y = 0; y < d.height; ++y) {
      if (TIFFReadScanline(t.tif, line.data(), y, 0) < 0) return t.Failure();
      uint8_t* row = out.Row(int(y));
      for (uint32_t x = 0; x < d.width; ++x, row += 3) {
        const uint16_t* s = &line[size_t(x) * d.spp];
        // Exists because AlphaSample requires more samples than colours before Decode comes here.
        const uint16_t alpha = s[colours];
        for (size_t c = 0; c < 3; ++c) {
          uint16_t v = s[grey ? 0 : c];
          if (d.photometric == PHOTOMETRIC_MINISWHITE) v = uint16_t(~v);
          // Both kinds are brought to colour times alpha on the same scale. White at alpha 32768
          // is stored as 65535 when unassociated, giving 65535 * 32768, and as 32768 when
          // associated, giving 32768 * 65535. The 64-bit casts keep the product out of int, which
          // it would overflow.
          const uint64_t weighted = associated ? uint64_t(v) * 65535u : uint64_t(v) * alpha;
          row[2 - c] = OverWhite16Weighted(weighted, alpha);
        }
      }
      if ((y & 63) == 63 && !progress.Report(y + 1, d.height)) return IDP_ERR_CANCELLED;
    }
    return IDP_OK;
  }

  // 16-bit RGB(A) samples in host order become B G R A with 16 bits each.
  int ReadRgb64(Tiff& t, const Directory& d, Raster& out, Progress& progress) {
    if (!out.Allocate(int(d.width), int(d.height), 64, PI_BI_RGB64)) return IDP_ERR_TOO_LARGE;
    std::vector<uint16_t> line(size_t(TIFFScanlineSize64(t.tif)) / 2 + 1);
    if (line.size() * 2 < size_t(d.width) * d.spp * 2) return IDP_ERR_CORRUPT;
    for (uint32_t y = 0; y < d.height; ++y) {
      if (TIFFReadScanline(t.tif, line.data(), y, 0) < 0) return t.Failure();
      auto* row = reinterpret_cast<uint16_t*>(out.Row(int(y)));
      for (uint32_t x = 0; x < d.width; ++x) {
        const uint16_t* s = &line[size_t(x) * d.spp];
        row[x * 4 + 0] = s[2];
        row[x * 4 + 1] = s[1];
        row[x * 4 + 2] = s[0];
        // Three-sample pages become fully opaque. Samples after the fourth are passed over by the
        // step of spp.
        row[x * 4 + 3] = d.spp >= 4 ? s[3] : 0xFFFF;
      }
      if ((y & 63) == 63 && !progress.Report(y + 1, d.height)) return IDP_ERR_CANCELLED;
    }
    return IDP_OK;
  }

  int ReadRgbStrips(Tiff& t, const Directory& d, Raster& out, Progress& progress) {
    RgbStripReader reader;
    // Runs before Allocate, so a damaged strip layout fails before any pixel memory is requested.
    // Rows are then converted straight into the raster.
    if (!reader.Start(t.tif, d)) return t.Failure();
    if (!out.Allocate(int(d.width), int(d.height), 24)) return IDP_ERR_TOO_LARGE;
    for (uint32_t y = 0; y < d.height; ++y) {
      if (!reader.ReadRow(y, out.Row(int(y)))) return t.Failure();
      if ((y & 63) == 63 && !progress.Report(y + 1, d.height)) return IDP_ERR_CANCELLED;
    }
    return IDP_OK;
  }

  // The library's RGBA reader, a band of rows at a time, so a large page never needs a
  // second full-size buffer.
  int ReadRgba(Tiff& t, const Directory& d, Raster& out, Progress& progress) {
    char message[1024] = {};
    TIFFRGBAImage image{};
    // The library demands a message buffer, though its text is not used. Once Begin has succeeded,
    // every path has to reach TIFFRGBAImageEnd, which is why later failures set rc instead of
    // returning.
    if (!TIFFRGBAImageOK(t.tif, message) || !TIFFRGBAImageBegin(&image, t.tif, 0, message))
      return IDP_ERR_FORMAT;
    // The rows as stored, like the other readers: the page is turned upright by its tag
    // after the decode (the library alone would only mirror it).
    image.req_orientation = image.orientation;
    int rc = IDP_OK;
    constexpr uint32_t kRows = 64;
    std::vector<uint32_t> band;
    if (!out.Allocate(int(d.width), int(d.height), 24)) {
      rc = IDP_ERR_TOO_LARGE;
    } else {
      band.resize(size_t(d.width) * kRows);
    }
    for (uint32_t top = 0; rc == IDP_OK && top < d.height; top += kRows) {
      // The last band may be shorter: 150 rows are read as 64, 64 and 22.
      const uint32_t rows = std::min(kRows, d.height - top);
      image.row_offset = int(top);
      image.col_offset = 0;
      if (!TIFFRGBAImageGet(&image, band.data(), d.width, rows)) {
        rc = t.Failure();
        break;
      }
      for (uint32_t y = 0; y < rows; ++y) {
        const uint32_t* s = &band[size_t(y) * d.width];
        uint8_t* row = out.Row(int(top + y));
        for (uint32_t x = 0; x < d.width; ++x, row += 3) {
          // The RGBA reader hands out premultiplied colour: over white adds what alpha hides.
          const uint32_t p = s[x];
          // For a premultiplied 100 at alpha 128, white adds 127 and the result is 227.
          const unsigned hidden = 255 - TIFFGetA(p);
          // The clamp is needed when a colour exceeds its alpha: 200 at alpha 100 would give 355.
          row[0] = uint8_t(std::min(255u, TIFFGetB(p) + hidden));
          row[1] = uint8_t(std::min(255u, TIFFGetG(p) + hidden));
          row[2] = uint8_t(std::min(255u, TIFFGetR(p) + hidden));
        }
      }
      // Setting rc ends the loop through its condition and still lets the image be released.
      if (!progress.Report(top + rows, d.height)) rc = IDP_ERR_CANCELLED;
    }
    TIFFRGBAImageEnd(&image);
    return rc;
  }

  std::vector<Directory> pages_;
  ImageFacts facts_;
  // Band decoding of a plain RGB page: its own library handle, read a strip at a time.
  std::unique_ptr<Tiff> bandTiff_;
  // Null unless a strip-based session is running, so it also tells NextBand which way is in use.
  std::unique_ptr<RgbStripReader> bandReader_;
  std::vector<uint8_t> bandRow_;
  uint32_t bandWidth_ = 0, bandHeight_ = 0, nextBandRow_ = 0;
};

}  // namespace

// Collects the tags of all pages up front; one page with an unacceptable size refuses the whole
// file.
std::unique_ptr<CodecImage> OpenTiff(const uint8_t* data, size_t size, int& error) {
  Tiff t(data, size);
  if (!t.tif) {
    error = t.Failure();
    return nullptr;
  }
  std::vector<Directory> pages;
  // Opening for reading has already loaded the first directory, so it is taken before the library
  // is asked to advance.
  do {
    Directory d = ReadDirectory(t.tif);
    if (PageTooLarge(d.width, d.height)) {
      // A size of zero, which a missing tag also gives, counts as damage; other refused sizes are
      // too large.
      error = d.width == 0 || d.height == 0 ? IDP_ERR_CORRUPT : IDP_ERR_TOO_LARGE;
      return nullptr;
    }
    pages.push_back(d);
  } while (TIFFReadDirectory(t.tif));
  error = IDP_OK;
  return std::make_unique<TiffImage>(data, size, std::move(pages));
}

}  // namespace codecs
