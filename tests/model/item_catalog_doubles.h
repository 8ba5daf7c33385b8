#pragma once
// The item's neighbours over a real catalog reached through the client entry points: a
// session over the asset, thumbnail and file-type requests, and a file-system folder whose
// catalog record is found or made through the folder requests (each request runs on a
// pooled connection of the client). Shared by the model tests and the model benchmarks.
// jpeglib.h uses FILE and size_t without including their headers.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "imaging/dib.h"
#include "item_doubles.h"

namespace model_test {

// ---- thumbnail bytes as the catalog keeps them: JPEG of quality 90

struct JpegErrors {
  jpeg_error_mgr manager{};
  std::jmp_buf jump{};
  static void Quiet(j_common_ptr) {}
  static void Fail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
  }
};

inline std::string EncodeJpeg(const imaging::Dib& dib, int quality = 90) {
  if (dib.IsEmpty()) return {};
  jpeg_compress_struct c{};
  JpegErrors errors;
  c.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegErrors::Fail;
  errors.manager.output_message = JpegErrors::Quiet;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  std::vector<JSAMPLE> row(std::size_t(dib.GetWidth()) * 3);
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&c);
    std::free(out);
    return {};
  }
  // Sizes are read after the jump point: a local set before it might not survive a jump.
  const int width = dib.GetWidth(), height = dib.GetHeight();
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(width);
  c.image_height = JDIMENSION(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE bgr[3];
      dib.GetPixelColor(x, y, bgr);
      row[std::size_t(x) * 3] = bgr[2], row[std::size_t(x) * 3 + 1] = bgr[1],
                           row[std::size_t(x) * 3 + 2] = bgr[0];
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return bytes;
}

// A new 24-bit holder of the JPEG's pixels; null for bytes that are no JPEG.
inline imaging::SharedDib* DecodeJpeg(const std::string& bytes) {
  if (bytes.empty()) return nullptr;
  jpeg_decompress_struct d{};
  JpegErrors errors;
  d.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegErrors::Fail;
  errors.manager.output_message = JpegErrors::Quiet;
  imaging::Dib* volatile dib = nullptr;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&d);
    delete dib;
    return nullptr;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  dib = new imaging::Dib;
  dib->Create(int(d.output_width), int(d.output_height), 24);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = dib->RowFromTop(int(d.output_scanline));
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  auto* holder = new imaging::SharedDib(*dib);
  delete dib;
  return holder;
}

// ---- the session

class ClientSession : public CDatabaseSession {
 public:
  explicit ClientSession(catalog::CLocalDatabase* db) : db_(db) {}

  bool GetAssetInfo(catalog::RecordPtrVector<catalog::CDBAssetRec>& records, std::uint32_t& mask,
                    const std::vector<std::int64_t>& fieldIds) override {
    catalog::CDBIDVector ids;
    for (std::int64_t id : fieldIds) ids.Add(id);
    return catalog::DBGetAssetInfo(db_, &records, &mask, &ids) == catalog::kClientOk;
  }
  int GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t& assetId,
                 bool& found) override {
    assetId = 0;
    const int rc = catalog::DBGetAssetID(db_, folderId, name.c_str(), &assetId);
    found = rc == catalog::kClientOk;
    if (!found) assetId = 0;
    return rc;
  }
  int UpdateAsset(catalog::CDBAssetRec& record, bool add) override {
    std::int32_t missing = 0;
    return catalog::DBUpdateAssets(db_, &record, 1, &missing, add ? 1 : 0);
  }
  bool GetLookupListItem(std::int64_t itemId, catalog::CDBLookupListItemRec& out) override {
    return catalog::DBGetLookupListItemInfo(db_, itemId, &out) == catalog::kClientOk;
  }

  bool ReadStoredThumbnail(std::int64_t assetId, imaging::SharedDib*& out,
                           int definition) override {
    catalog::CDBThumbnailRec rec;
    out = nullptr;
    if (catalog::DBGetThumbnailInfo(db_, definition, assetId, &rec) == catalog::kClientOk)
      out = DecodeJpeg(rec.GetData());
    return out != nullptr;
  }
  bool ReadStoredThumbnailByName(std::int64_t folderId, const std::string& name,
                                 imaging::SharedDib*& out, int definition) override {
    catalog::CDBThumbnailRec rec;
    out = nullptr;
    if (catalog::DBGetThumbnailInfoByFolder(db_, definition, folderId, name.c_str(), &rec) ==
        catalog::kClientOk)
      out = DecodeJpeg(rec.GetData());
    return out != nullptr;
  }
  bool StoreThumbnail(std::int64_t assetId, imaging::SharedDib* picture, int,
                      imaging::SharedDib*& stored) override {
    stored = nullptr;
    if (assetId == 0 || !picture) return false;
    const std::string bytes = EncodeJpeg(picture->dib);
    if (bytes.empty()) return false;
    catalog::CDBThumbnailRec rec;
    rec.thumbDefnId = 1;
    rec.assetId = assetId;
    rec.width = picture->dib.GetWidth();
    rec.height = picture->dib.GetHeight();
    rec.quality = CDatabaseSession::kStoredThumbnailMark;
    rec.SetData(bytes.data(), std::uint32_t(bytes.size()));
    if (catalog::DBSetThumbnailInfo(db_, &rec) != catalog::kClientOk) return false;
    picture->AddRef();
    stored = picture;
    return true;
  }
  bool DeleteStoredThumbnails(std::int64_t assetId) override {
    for (int definition : {2, 1}) {
      catalog::CDBThumbnailRec rec;
      if (catalog::DBGetThumbnailInfo(db_, definition, assetId, &rec) != catalog::kClientOk)
        continue;
      if (catalog::DBDeleteThumbnail(db_, definition, rec.id) != catalog::kClientOk) return false;
    }
    return true;
  }

  // The stored thumbnail rows of an asset in a definition: 0 or 1.
  int StoredRows(std::int64_t assetId, int definition) {
    catalog::CDBThumbnailRec rec;
    return catalog::DBGetThumbnailInfo(db_, definition, assetId, &rec) == catalog::kClientOk;
  }
  // Stores raw bytes as a thumbnail of the definition (what another program may have left).
  bool StoreBytes(std::int64_t assetId, int definition, const std::string& bytes) {
    catalog::CDBThumbnailRec rec;
    rec.thumbDefnId = definition;
    rec.assetId = assetId;
    rec.quality = 90;
    rec.SetData(bytes.data(), std::uint32_t(bytes.size()));
    return catalog::DBSetThumbnailInfo(db_, &rec) == catalog::kClientOk;
  }

 private:
  catalog::CLocalDatabase* db_;
};

// The catalog's file types, one per upper-case extension, added on first use.
class ClientFileTypes : public FileTypeTable {
 public:
  explicit ClientFileTypes(catalog::CLocalDatabase* db) : db_(db) {}
  std::int64_t GetFileTypeId(const std::string& extension) override {
    std::lock_guard lock(lock_);
    auto it = ids_.find(extension);
    if (it != ids_.end()) return it->second;
    catalog::CDBFileTypeRec rec;
    rec.name = extension + " Files";
    rec.extensions = extension;
    if (catalog::DBAddFileType(db_, &rec) != catalog::kClientOk) return 0;
    return ids_[extension] = rec.id;
  }

 private:
  catalog::CLocalDatabase* db_;
  std::mutex lock_;
  std::map<std::string, std::int64_t> ids_;
};

// A folder of the real file system below a catalog root: its record is looked up (and made
// when asked) by its path below the root's mount point.
class CatalogFolder : public FsFolder {
 public:
  CatalogFolder(std::string path, catalog::CLocalDatabase* db, std::int64_t rootId,
                std::string rootPath)
      : FsFolder(path), db_(db), rootId_(rootId), rootPath_(std::move(rootPath)) {}
  bool GetFolderRecord(std::int64_t& folderId, std::int64_t& assetId, ItemHub*,
                       bool create) override {
    std::lock_guard lock(lock_);
    ++lookups;
    if (id_ == 0) {
      const std::string stored = Stored();
      std::int32_t created = 0;
      std::int64_t id = 0;
      int rc = catalog::DBGetFolderIDByPath(db_, rootId_, stored.c_str(), create ? 1 : 0, 0,
                                            &created, &id);
      // Another window may make the same folder at that moment and the catalog refuses the
      // second maker: the row is there now, so it is looked up again.
      if (rc != catalog::kClientOk && create) {
        lastRefusal = rc;
        rc = catalog::DBGetFolderIDByPath(db_, rootId_, stored.c_str(), 0, 0, &created, &id);
      }
      if (rc == catalog::kClientOk) id_ = id;
    }
    folderId = id_;
    assetId = 0;
    return id_ != 0;
  }
  int lookups = 0;
  int lastRefusal = 0;  // the code of the last refused creation

 private:
  // The folder's path below the root as the catalog stores it: "\a\b\" ("\" for the root).
  std::string Stored() const {
    std::string stored = "\\";
    std::string rest = GetPath().substr(rootPath_.size());
    std::size_t start = 0;
    while (start < rest.size()) {
      std::size_t slash = rest.find('/', start);
      if (slash == std::string::npos) slash = rest.size();
      if (slash > start) stored += rest.substr(start, slash - start) + "\\";
      start = slash + 1;
    }
    return stored;
  }
  catalog::CLocalDatabase* db_;
  std::int64_t rootId_;
  std::string rootPath_;
  std::mutex lock_;
  std::int64_t id_ = 0;
};

}  // namespace model_test
