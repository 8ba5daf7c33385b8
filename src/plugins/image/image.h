#pragma once
// The one object through which the program reads an image file or stream: it owns the
// source, finds a decoder for it, keeps the image information and one record per page, and
// decodes pages in one call or band by band. The decoder is held open only while needed:
// queries open it lazily and close it again; a progressive decode keeps it open until it ends.
//
// A page decodes on demand into a DIB section with its palette, into a vector picture, or,
// for 64-bit colour and 16-bit greyscale pages, into a full-precision Dib.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "platform/wintypes.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/decoded_results.h"
#include "plugins/image/image_result.h"
#include "plugins/image/image_source.h"
#include "plugins/image/metadata.h"
#include "plugins/plugin_abi.h"

namespace plugins {

class ID_PlugIn;
class PlugInManager;
class DecodeSession;
struct DecodeRequest;

// Page flags.
inline constexpr uint32_t kPageComplete = 0x001;
inline constexpr uint32_t kPageVector = 0x020;
inline constexpr uint32_t kPageHasMetadata = 0x040;
inline constexpr uint32_t kPageGrayscale = 0x080;
inline constexpr uint32_t kPageHasEmbedded = 0x200;

// One page: its decoder's information and what has been decoded of it. Everything held here
// is the page's own; while a progressive decode runs, the growing bitmap stays the decode's
// and the image shows it from there.
struct ImagePage {
  int decodedWidth = 0;
  int decodedHeight = 0;
  int decodedBits = 0;
  OwnedBitmap bitmap;
  OwnedPalette palette;
  OwnedPicture metafile;
  // Set by the decode thread as the page completes, read by windows asking what the page is
  // while a view still decodes it.
  std::atomic<uint32_t> flags = 0;
  int rotation = 0;
  std::unique_ptr<Metadata> metadata;
  std::unique_ptr<MetadataBlockList> embeddedData;
  IDP_PageInfoS pageInfo{};
  // A full-precision page decoded here, or a caller's full-precision image the page refers
  // to (SetPageFromDib), which the caller keeps alive and frees.
  std::unique_ptr<imaging::Dib> dib;
  imaging::Dib* callersDib = nullptr;

  imaging::Dib* FullPrecision() const { return dib ? dib.get() : callersDib; }
  // Drops the decoded bitmap, palette, vector picture and full-precision page.
  void FreeDecode();
};

class Image {
 public:
  explicit Image(const char* path);
  Image(const char* label, const ResourceModule* module, UINT resource);
  Image(const char* label, const void* data, uint64_t size);
  explicit Image(std::unique_ptr<ImageSource> source);
  // A source the caller keeps alive as long as the image.
  explicit Image(ImageSource& source);
  Image();
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // The one registration point of the manager whose decoders every image uses: its owner
  // sets it at start-up and clears it before the plug-ins are released. Without one no
  // image opens (kImageNoDecoder).
  static void SetPlugInManager(PlugInManager* manager);
  static PlugInManager* GetPlugInManager();

  // ---- opening and closing ----
  ImageResult Open();
  int Close();
  bool EnsureOpen();
  ImageResult ReadPageInfo(int n);
  ImageResult ReadAllPageInfo();
  void Reset(bool forget);
  ImageResult SetCurrentPage(int n);
  bool IsOpen() const { return handle_ != nullptr; }

  // How many times the images of this process have opened their source to find a decoder:
  // a caller that must not touch a file checks that the count stays the same.
  static uint64_t OpensBegun();

  // ---- information (opened lazily) ----
  uint32_t GetFormatId();
  uint32_t GetImageFlags();
  bool IsMultiPage() { return (GetImageFlags() & IDP_IMAGE_MULTIPAGE) != 0; }
  bool IsAnimated() { return (GetImageFlags() & IDP_IMAGE_ANIMATION) != 0; }
  int GetPageCount();
  int GetWidth(int n = -1);
  int GetHeight(int n = -1);
  int GetDecodedWidth(int n = -1);
  int GetDecodedHeight(int n = -1);
  int GetDecodedBits(int n = -1);
  int GetBitsPerPixel(int n = -1);
  bool IsGrayscale(int n = -1);
  bool IsHighPrecision(int n = -1);
  bool HasAudio();
  bool HasColorProfile();
  double GetDecodedScale(int n = -1);
  double GetDecodedScaleX(int n = -1);

  // ---- other queries ----
  bool IsPageDecoded(int n = -1) const;
  bool IsPageAtFullSize(int n = -1);
  std::string GetFormatName();
  std::string GetErrorText();
  bool HasSameSource(const Image& other) const;
  // The name of the image's source (its path for a file), null without a source.
  const char* GetSourceName() const;
  // The path of the file the image is read from; empty for a source that is not a file (a
  // block in memory, a resource) even when it carries a label.
  std::string GetFilePath() const;
  // The colours of the current page for people: "2" .. "256", "Hicolor", "Truecolor" or
  // "Unknown", with " grayscale" after a grey page.
  std::string GetColorDescription();
  static bool CanDecodeExtension(const std::string& path);
  ImageResult GetLastError() const { return lastError_; }
  int GetCurrentPage() const { return currentPage_; }
  ID_PlugIn* GetDecoder() const { return decoder_; }

  // ---- pages and decoded results (page -1 = current) ----
  ImagePage* GetPage(int n = -1) const;
  imaging::HBITMAP GetPageBitmap(int n = -1) const;
  imaging::HPALETTE GetPagePalette(int n = -1) const;
  HMETAFILE GetPageMetafile(int n = -1) const;
  imaging::Dib* GetPageDib(int n = -1) const;
  // The page's own result handed to the caller (null while a decode still owns it).
  OwnedBitmap DetachPageBitmap(int n = -1);
  std::unique_ptr<imaging::Dib> DetachPageDib(int n = -1);
  bool EnsurePageBitmap(int n = -1);
  void FreePage(int n = -1);
  bool RotatePage(int angle);
  int GetRotation() const;
  // The page shows `dib`; a full-precision one is referred to, not copied, so the caller
  // keeps it alive while the page refers to it.
  bool SetPageFromDib(imaging::Dib* dib, const SIZE* size = nullptr);

  // ---- metadata and attachments ----
  Metadata* GetMetadata(int n = -1);
  std::unique_ptr<Metadata> DetachMetadata(int n = -1);
  MetadataBlockList* GetEmbeddedData(int n = -1);
  std::unique_ptr<MetadataBlockList> DetachEmbeddedData(int n = -1);
  bool ExtractAudio(const char* path);
  bool ExtractColorProfile(const char* path);

  // ---- decoding ----
  // How many decodes (in one call or band by band) the images of this process have begun;
  // a picture served again from what was decoded before shows as none.
  static uint64_t DecodesBegun();
  bool DecodePage(const DecodeParams& params);
  bool BeginProgressiveDecode(const DecodeParams& params);
  bool DecodeNextBands(int steps, int* bandCount = nullptr, RECT* rects = nullptr);
  int EndProgressiveDecode(bool abandon);
  bool IsDecoding() const;
  int GetDecodeProgress() const;
  RECT GetDecodedRect() const;
  // Told on the decode thread each time a running decode has filled more of the page; a
  // painter queues a repaint of that area and reads it back through GetDecodedRect.
  void SetAreaFilledListener(AreaFilled listener) { areaFilled_ = std::move(listener); }
  bool IsDecodeComplete() const;
  int GetDecodeTime() const { return session_ ? 0 : decodeTime_; }

  // ---- a page's rows as its decoder makes them ----
  // Starts the current page's decode at its own depth (what a raw DecodePage gives) for its
  // rows to be taken one at a time from the top (NextRow), so that the page is never held
  // here whole; `layout` says what comes (1, 4, 8 or 24 bits per pixel, its colour table).
  // False, with nothing started, when the decoder cannot deliver the page so (a vector page,
  // bands in another order, a depth of another layout): it is then decoded whole.
  bool BeginRows(PI_ProgressFn progress, void* context, IDP_BandLayoutS& layout);
  // Row y of the page begun, asked for in order from 0; valid until the next call. Null
  // after the last row, out of order, or when the decoder failed (GetLastError).
  const uint8_t* NextRow(int y);
  // Ends the rows (also when not every row was taken) and closes the image.
  void EndRows();

  const IDP_ImageInfoS& info() const { return info_; }

 private:
  int PageIndex(int n) const { return n < 0 ? currentPage_ : n; }
  void LazyOpen();
  uint32_t PageFlagsFrom(const IDP_PageInfoS& info) const;
  DecodeRequest RequestFor(const DecodeParams& params, int page) const;
  void FreePagesToDecode(const DecodeParams& params);
  bool StartPageDecode();
  void TakeSessionResults(ImagePage& page, bool complete);
  void DeleteSession();
  ImageResult ExtractWith(int kind, const char* path, ImageResult missingCode);
  // Opens the decoder when it is closed; true when it opened it (and should close it).
  bool OpenForCall(ImageResult& rc);
  // A page's item (metadata, embedded data) read from the decoder on first use: `fetch`
  // fills the page's `slot`; a file closed before the call is closed again after it.
  template <class T, class Fetch>
  T* PageItem(int n, std::unique_ptr<T> ImagePage::*slot, uint32_t hasFlag, Fetch fetch);
  // Whether page n shows the running decode's results.
  bool ShowsSession(int n) const;

  std::unique_ptr<ImageSource> ownedSource_;
  ImageSource* source_ = nullptr;
  ID_PlugIn* decoder_ = nullptr;
  IDP_HIMAGE handle_ = nullptr;
  IDP_ImageInfoS info_{};
  IDP_OpenRequestS openRequest_{};
  std::unique_ptr<DecodeSession> session_;
  AreaFilled areaFilled_;
  std::unique_ptr<DecodeParams> progressiveParams_;
  int decodeTime_ = 0;
  uint64_t decodeStart_ = 0;
  ImageResult lastError_ = kImageOk;
  int currentPage_ = 0;
  std::vector<std::unique_ptr<ImagePage>> pages_;
  struct Rows {
    int width = 0, height = 0, next = 0;
  };
  std::unique_ptr<Rows> rows_;  // while BeginRows's decode runs
};

}  // namespace plugins
