// The catalog's stored thumbnails: every catalogued file has a large thumbnail (definition 1)
// and a small one fitted to the window's thumbnail cell (definition 2), both kept as JPEG.
// Encoding runs in memory through the host's image writer, so no file is ever written for a
// thumbnail; decoding goes through the decoder plug-in of the stored format, reading the bytes
// where they lie.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "imaging/clipboard.h"
#include "imaging/dib.h"
#include "imaging/handles.h"
#include "imaging/resize.h"
#include "model/data_manager_host.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/item_hub.h"
#include "model/thumbnail_cache.h"
#include "plugins/image/image.h"
#include "plugins/image/image_source.h"
#include "plugins/image/page_decode.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"

using namespace catalog;

namespace {

// The quality every stored thumbnail is written with.
constexpr int kStoredQuality = CDatabaseSession::kThumbnailFormat;

bool Ok(int code) {
  return code == kClientOk;
}

// Releases a holder's reference when the scope ends, unless handed on.
struct HolderRef {
  imaging::SharedDib* dib = nullptr;
  HolderRef() = default;
  explicit HolderRef(imaging::SharedDib* held) : dib(held) {}
  HolderRef(const HolderRef&) = delete;
  HolderRef& operator=(const HolderRef&) = delete;
  ~HolderRef() {
    if (dib) dib->Release();
  }
  imaging::SharedDib* Release() { return std::exchange(dib, nullptr); }
};

// The packed bitmap of a picture: header, colour table and rows in one block.
bool PackDib(const imaging::Dib& dib, std::string& bytes) {
  imaging::HGLOBAL block = dib.ToGlobal();
  if (!block) return false;
  const auto* base = static_cast<const char*>(imaging::GlobalLock(block));
  bytes.assign(base, imaging::GlobalSize(block));
  imaging::GlobalUnlock(block);
  imaging::GlobalFree(block);
  return !bytes.empty();
}

// PNG or JPEG of the given quality, written into memory. Rows are stored bottom-up, so the
// writer gets the mirrored view.
bool WriteImage(const imaging::Dib& dib, int encoding, std::string& bytes) {
  const QImage image = imaging::StorageImage(dib).mirrored(false, true);
  if (image.isNull()) return false;
  QByteArray out;
  QBuffer buffer(&out);
  if (!buffer.open(QIODevice::WriteOnly)) return false;
  const bool png = encoding == CDatabaseSession::kPngEncoding;
  QImageWriter writer(&buffer, png ? "png" : "jpeg");
  if (!png) writer.setQuality(std::clamp(encoding, 1, 100));
  const bool written =
      writer.write(png || image.format() == QImage::Format_RGB888 || image.isGrayscale()
                       ? image
                       : image.convertToFormat(QImage::Format_RGB888));
  if (!written || out.isEmpty()) return false;
  bytes.assign(out.constData(), std::size_t(out.size()));
  return true;
}

// A packed bitmap read from catalog bytes: the header's sizes are checked against the
// length before any row is touched.
imaging::SharedDib* UnpackDib(const void* bytes, std::size_t length) {
  imaging::HGLOBAL block = imaging::GlobalAlloc(imaging::GMEM_FIXED, length);
  if (!block) return nullptr;
  std::memcpy(imaging::GlobalLock(block), bytes, length);
  imaging::GlobalUnlock(block);
  // The holder owns the block from here, also when it refuses its contents.
  HolderRef holder(new imaging::SharedDib(block));
  // A picture without a pixel is no thumbnail either.
  const imaging::Dib& dib = holder.dib->dib;
  if (dib.IsEmpty() || dib.GetWidth() == 0 || dib.GetHeight() == 0) return nullptr;
  return holder.Release();
}

// One decode of page 0 at its own size and depth, the image closed in every case.
imaging::SharedDib* DecodePage(plugins::ID_PlugIn* decoder, const void* bytes, std::size_t length) {
  plugins::MemoryImageSource source(bytes, length, "thumbnail");
  IDP_OpenRequestS request{};
  int isLabel = 0;
  request.name = source.GetName(&isLabel);
  request.flags = isLabel ? IDP_OPEN_LABEL : 0;
  request.data = source.data();
  request.size = source.size();
  request.readMore = plugins::ImageSourceReadMore;
  request.context = &source;
  IDP_HIMAGE handle = nullptr;
  if (decoder->OpenImage(&request, &handle) != 0 || !handle) return nullptr;
  imaging::SharedDib* result = nullptr;
  IDP_ImageInfoS info{};
  if (decoder->GetImageInfo(handle, &info) == 0) {
    plugins::DecodeSession session(decoder, handle);
    plugins::DecodeRequest page;
    page.page = 0;
    page.raw = 1;
    page.decoderHint = 1;
    if (session.Decode(page) == plugins::kImageOk) {
      if (std::unique_ptr<imaging::Dib> deep = session.ReleaseDib()) {
        result = new imaging::SharedDib(*deep);
      } else if (plugins::OwnedBitmap bitmap = session.ReleaseBitmap()) {
        result = new imaging::SharedDib(bitmap.get());
      }
      if (result && result->dib.IsEmpty()) {
        result->Release();
        result = nullptr;
      }
    }
  }
  decoder->CloseImage(handle);
  return result;
}

}  // namespace

// ---------------------------------------------------------------- encoding and decoding

bool CDatabaseSession::EncodeThumbnail(const imaging::SharedDib* picture, std::string& bytes,
                                       int encoding) {
  bytes.clear();
  if (!picture || picture->dib.IsEmpty()) return false;
  const bool made = encoding == kPackedDibEncoding ? PackDib(picture->dib, bytes)
                                                   : WriteImage(picture->dib, encoding, bytes);
  // Bytes count only when the whole encoding succeeded.
  if (!made) bytes.clear();
  return made;
}

plugins::ID_PlugIn* CDatabaseSession::FindThumbnailDecoder(std::uint32_t formatId) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  return manager ? manager->FindDecoderByFormat(formatId, &index) : nullptr;
}

bool CDatabaseSession::DecodeThumbnail(const void* bytes, std::size_t length,
                                       imaging::SharedDib*& out, int encoding) {
  out = nullptr;
  if (!bytes || length == 0) return false;
  if (encoding == kPackedDibEncoding) {
    out = UnpackDib(bytes, length);
    return out != nullptr;
  }
  plugins::ID_PlugIn* decoder =
      FindThumbnailDecoder(encoding == kPngEncoding ? kPngFormatId : kJpegFormatId);
  if (!decoder) return false;
  out = DecodePage(decoder, bytes, length);
  return out != nullptr;
}

// ---------------------------------------------------------------- reading

bool CDatabaseSession::GetThumbnail(std::int64_t assetId, imaging::SharedDib*& out, bool small) {
  out = nullptr;
  if (assetId == 0) return false;
  CDBThumbnailRec record;
  const std::int64_t definition = small ? kSmallThumbnailDefinition : kLargeThumbnailDefinition;
  if (!Ok(DBGetThumbnailInfo(handle_.get(), definition, assetId, &record))) return false;
  const std::string& data = record.GetData();
  return !data.empty() && DecodeThumbnail(data.data(), data.size(), out, thumbnailFormat_);
}

bool CDatabaseSession::GetThumbnailByFolder(std::int64_t folderId, const std::string& name,
                                            imaging::SharedDib*& out, bool small) {
  out = nullptr;
  if (folderId == 0 || name.empty()) return false;
  CDBThumbnailRec record;
  const std::int64_t definition = small ? kSmallThumbnailDefinition : kLargeThumbnailDefinition;
  if (!Ok(DBGetThumbnailInfoByFolder(handle_.get(), definition, folderId, name.c_str(), &record)))
    return false;
  const std::string& data = record.GetData();
  return !data.empty() && DecodeThumbnail(data.data(), data.size(), out, thumbnailFormat_);
}

// ---------------------------------------------------------------- fitting and storing

void CDatabaseSession::FitSmallThumbnail(int width, int height, int cellWidth, int cellHeight,
                                         int& newWidth, int& newHeight) {
  if (cellHeight >= height && cellWidth >= width) {
    newWidth = width;
    newHeight = height;
    return;
  }
  if (width < height) {
    newHeight = cellHeight;
    newWidth = std::max(1, int(double(width) / double(height) * cellHeight));
  } else {
    newWidth = cellWidth;
    newHeight = std::max(1, int(double(height) / double(width) * cellWidth));
  }
}

void CDatabaseSession::GetThumbnailCellSize(int& width, int& height) {
  HubDisplaySettings settings;
  if (DataManagerHost* host = DataManagerHostSlot(); host && options_)
    settings = host->ReadDisplaySettings(options_);
  width = std::max(1, settings.thumbnailCellWidth);
  height = std::max(1, settings.thumbnailCellHeight);
}

namespace {

// The small picture of a large one for the cell: the large one itself (one more reference)
// when it fits, else a resized copy; null when resizing fails.
imaging::SharedDib* FitPicture(imaging::SharedDib* large, int cellWidth, int cellHeight) {
  const int width = large->dib.GetWidth(), height = large->dib.GetHeight();
  int newWidth = 0, newHeight = 0;
  CDatabaseSession::FitSmallThumbnail(width, height, cellWidth, cellHeight, newWidth, newHeight);
  if (newWidth == width && newHeight == height) {
    large->AddRef();
    return large;
  }
  std::unique_ptr<imaging::Dib> resized(
      imaging::ResizeDib(&large->dib, newWidth, newHeight, imaging::kResizeAreaSharpen));
  if (!resized || resized->IsEmpty()) return nullptr;
  return new imaging::SharedDib(*resized);
}

void FillRecord(CDBThumbnailRec& record, int definition, std::int64_t assetId,
                const imaging::SharedDib& picture, const std::string& bytes) {
  record.thumbDefnId = definition;
  record.assetId = assetId;
  record.width = picture.dib.GetWidth();
  record.height = picture.dib.GetHeight();
  record.quality = CDatabaseSession::kStoredThumbnailMark;  // a thumbnail of this making
  record.SetData(bytes.data(), std::uint32_t(bytes.size()));
}

}  // namespace

bool CDatabaseSession::StoreThumbnails(std::int64_t assetId, imaging::SharedDib* large,
                                       imaging::SharedDib*& small) {
  small = nullptr;
  if (assetId == 0 || !large || large->dib.IsEmpty()) return false;
  std::string largeBytes;
  if (!EncodeThumbnail(large, largeBytes, kStoredQuality)) return false;
  int cellWidth = 0, cellHeight = 0;
  GetThumbnailCellSize(cellWidth, cellHeight);
  HolderRef fitted(FitPicture(large, cellWidth, cellHeight));
  std::string smallBytes;
  if (!fitted.dib || !EncodeThumbnail(fitted.dib, smallBytes, kStoredQuality)) return false;

  CDBThumbnailRec smallRecord, largeRecord;
  FillRecord(smallRecord, kSmallThumbnailDefinition, assetId, *fitted.dib, smallBytes);
  FillRecord(largeRecord, kLargeThumbnailDefinition, assetId, *large, largeBytes);
  // The small one first, as readers that find a large thumbnail expect its small one. When
  // either write fails neither is left behind: a half-stored pair would pass for a whole one.
  if (!Ok(DBSetThumbnailInfo(handle_.get(), &smallRecord)) ||
      !Ok(DBSetThumbnailInfo(handle_.get(), &largeRecord))) {
    DeleteThumbnails(assetId);
    return false;
  }
  small = fitted.Release();
  return true;
}

bool CDatabaseSession::RebuildSmallThumbnail(const std::shared_ptr<CDirEntry>& item) {
  int cellWidth = 0, cellHeight = 0;
  GetThumbnailCellSize(cellWidth, cellHeight);
  if (!item || item->IsExcluded()) return false;
  const std::int64_t assetId = item->GetAssetId(0);
  if (assetId == 0) return false;

  CDBThumbnailRec largeRecord;
  if (!Ok(DBGetThumbnailInfo(handle_.get(), kLargeThumbnailDefinition, assetId, &largeRecord)))
    return false;
  const std::string& data = largeRecord.GetData();
  imaging::SharedDib* decoded = nullptr;
  if (data.empty() || !DecodeThumbnail(data.data(), data.size(), decoded, thumbnailFormat_))
    return false;
  HolderRef large(decoded);
  HolderRef fitted(FitPicture(large.dib, cellWidth, cellHeight));
  std::string smallBytes;
  if (!fitted.dib || !EncodeThumbnail(fitted.dib, smallBytes, kStoredQuality)) return false;
  CDBThumbnailRec smallRecord;
  FillRecord(smallRecord, kSmallThumbnailDefinition, assetId, *fitted.dib, smallBytes);
  // Made from the large one, it is of the large one's making: an old large thumbnail keeps
  // its file due for cataloguing.
  smallRecord.quality = largeRecord.quality;
  if (!Ok(DBSetThumbnailInfo(handle_.get(), &smallRecord))) return false;

  if (CThumbnailCache* cache = hub_ ? hub_->GetThumbnailCache() : nullptr)
    cache->Put(item, *fitted.dib, 1, 0);
  return true;
}

bool CDatabaseSession::DeleteThumbnails(std::int64_t assetId) {
  if (assetId == 0) return false;
  for (const int definition : {kSmallThumbnailDefinition, kLargeThumbnailDefinition}) {
    CDBThumbnailRec record;
    // A thumbnail that is not there counts as deleted.
    if (!Ok(DBGetThumbnailInfo(handle_.get(), definition, assetId, &record))) continue;
    if (!Ok(DBDeleteThumbnail(handle_.get(), definition, record.id))) return false;
  }
  return true;
}
