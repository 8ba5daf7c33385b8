#pragma once
// The one object through which the program reads an image file or stream: it owns the
// source, finds a decoder for it, keeps the image information and one record per page, and
// decodes pages in one call or band by band. The decoder is held open only while needed:
// queries open it lazily and close it again; a progressive decode keeps it open until it ends.
//
// A page decodes on demand into a DIB section with its palette, into a vector picture, or,
// for 64-bit colour and 16-bit greyscale pages, into a full-precision Dib.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "platform/wintypes.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image_source.h"
#include "plugins/image/metadata.h"
#include "plugins/image/page_decode.h"
#include "plugins/plugin_abi.h"

namespace plugins {

class ID_PlugIn;
class PlugInManager;

// Result codes of the image object; other negative values come from the decoder or the
// page decoder.
inline constexpr int kImageWrongState = -2;
inline constexpr int kImageNoDecoder = -6;
inline constexpr int kImageNoPage = -9;
inline constexpr int kImageNoAudio = -13;
inline constexpr int kImageNoProfile = -16;
inline constexpr int kImageSourceFailed = -200;

// Page flags.
inline constexpr uint32_t kPageComplete = 0x001;
inline constexpr uint32_t kPageOwnsBitmap = 0x002;
inline constexpr uint32_t kPageOwnsMetafile = 0x004;
inline constexpr uint32_t kPageOwnsPalette = 0x008;
inline constexpr uint32_t kPageVector = 0x020;
inline constexpr uint32_t kPageHasMetadata = 0x040;
inline constexpr uint32_t kPageGrayscale = 0x080;
inline constexpr uint32_t kPageOwnsMetadata = 0x100;
inline constexpr uint32_t kPageHasEmbedded = 0x200;
inline constexpr uint32_t kPageOwnsEmbedded = 0x400;
inline constexpr uint32_t kPageOwnsDib = 0x800;

struct ImagePage {
  ImagePage() = default;
  ~ImagePage();
  ImagePage(const ImagePage&) = delete;
  ImagePage& operator=(const ImagePage&) = delete;

  int decodedWidth = 0;
  int decodedHeight = 0;
  int decodedBits = 0;
  imaging::HBITMAP bitmap = nullptr;
  imaging::HPALETTE palette = nullptr;
  HMETAFILE metafile = nullptr;
  uint32_t flags = 0;
  int rotation = 0;
  Metadata* metadata = nullptr;
  MetadataBlockList* embeddedData = nullptr;
  IDP_PageInfoS pageInfo{};
  imaging::Dib* dib = nullptr;

  // Deletes the decoded bitmap, palette, vector picture and Dib that the page owns.
  void FreeDecode();
};

class Image {
 public:
  explicit Image(const char* path);
  Image(const char* label, const ResourceModule* module, UINT resource);
  Image(const char* label, const void* data, uint64_t size);
  Image(ImageSource* source, bool owns);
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
  int Open();
  int Close();
  bool EnsureOpen();
  int ReadPageInfo(int n);
  int ReadAllPageInfo();
  void Reset(bool forget);
  int SetCurrentPage(int n);
  bool IsOpen() const { return handle_ != nullptr; }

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
  static bool CanDecodeExtension(const std::string& path);
  int GetLastError() const { return lastError_; }
  int GetCurrentPage() const { return currentPage_; }
  ID_PlugIn* GetDecoder() const { return decoder_; }

  // ---- pages and decoded results (page -1 = current) ----
  ImagePage* GetPage(int n = -1) const;
  imaging::HBITMAP GetPageBitmap(int n = -1) const;
  imaging::HPALETTE GetPagePalette(int n = -1) const;
  HMETAFILE GetPageMetafile(int n = -1) const;
  imaging::Dib* GetPageDib(int n = -1) const;
  imaging::HBITMAP DetachPageBitmap(int n = -1);
  imaging::Dib* DetachPageDib(int n = -1);
  bool EnsurePageBitmap(int n = -1);
  void FreePage(int n = -1);
  bool RotatePage(int angle);
  int GetRotation() const;
  bool SetPageFromDib(imaging::Dib* dib, const SIZE* size = nullptr);

  // ---- metadata and attachments ----
  Metadata* GetMetadata(int n = -1);
  Metadata* DetachMetadata(int n = -1);
  MetadataBlockList* GetEmbeddedData(int n = -1);
  MetadataBlockList* DetachEmbeddedData(int n = -1);
  bool ExtractAudio(const char* path);
  bool ExtractColorProfile(const char* path);

  // ---- decoding ----
  bool DecodePage(const DecodeParams& params);
  bool BeginProgressiveDecode(const DecodeParams& params);
  bool DecodeNextBands(int steps, int* bandCount = nullptr, RECT* rects = nullptr);
  int EndProgressiveDecode(bool abandon);
  bool IsDecoding() const { return session_ != nullptr; }
  int GetDecodeProgress() const;
  RECT GetDecodedRect() const;
  bool IsDecodeComplete() const;
  int GetDecodeTime() const { return session_ ? 0 : decodeTime_; }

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
  int ExtractWith(int kind, const char* path, int missingCode);
  // Opens the decoder when it is closed; true when it opened it (and should close it).
  bool OpenForCall(int& rc);
  // A page's item (metadata, embedded data) read from the decoder on first use: `fetch`
  // fills the page's `slot`; a file closed before the call is closed again after it.
  template <class T, class Fetch>
  T* PageItem(int n, T* ImagePage::*slot, uint32_t hasFlag, Fetch fetch);
  template <class T>
  T* DetachPageItem(T* item, int n, T* ImagePage::*slot, uint32_t ownsFlag);

  ImageSource* source_ = nullptr;
  bool ownsSource_ = false;
  ID_PlugIn* decoder_ = nullptr;
  IDP_HIMAGE handle_ = nullptr;
  IDP_ImageInfoS info_{};
  IDP_OpenRequestS openRequest_{};
  std::unique_ptr<DecodeSession> session_;
  std::unique_ptr<DecodeParams> progressiveParams_;
  int decodeTime_ = 0;
  uint64_t decodeStart_ = 0;
  int lastError_ = 0;
  int currentPage_ = 0;
  std::vector<std::unique_ptr<ImagePage>> pages_;
};

}  // namespace plugins
