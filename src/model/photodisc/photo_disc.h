#pragma once
// The three kinds of photo disc read without a catalog: a Photo CD (image packs with
// INFO.PCD and OVERVIEW.PCD), a Picture CD (JPEG files described by "Info.cd") and any other
// disc with picture files. Each identifies its disc, fills a PhotoDiscIndex by scanning it
// and makes thumbnails and images of the index's pictures.
#include <array>
#include <memory>
#include <string>

#include "model/photodisc/photo_cd_files.h"
#include "model/photodisc/photo_disc_index.h"
#include "model/photodisc/photo_item.h"
#include "platform/wintypes.h"

namespace plugins {
class Image;
}

namespace model {

// Called after each new item with the context, a running number and the total; a sub-text
// (the folder being scanned) comes with the first step of each folder, else null. 0 stops
// the scan.
using ScanProgressProc = int (*)(void* context, int number, int total, const std::string* subText);

class PhotoDisc {
 public:
  explicit PhotoDisc(std::string root) : root_(std::move(root)) {}
  virtual ~PhotoDisc() = default;
  PhotoDisc(const PhotoDisc&) = delete;
  PhotoDisc& operator=(const PhotoDisc&) = delete;

  virtual int GetKind() = 0;
  virtual int IsSameDisc(const PhotoDiscIndex& index) = 0;
  virtual int Open() = 0;
  virtual int LoadThumbnail(PhotoItem* item, int width, int height) = 0;
  virtual int LoadImage(PhotoItem* item, int width, int height,
                        std::unique_ptr<plugins::Image>* image) = 0;
  virtual int GetDiscID(std::string* id) = 0;
  virtual int GetNewestTime(FILETIME* time) = 0;
  virtual int IsAvailable() = 0;
  virtual int FillIndexHeader(PhotoDiscIndex& index, std::string* label) = 0;
  // Items added, or -1 when cancelled or failed (the items added so far stay).
  virtual int ScanDisc(PhotoDiscIndex& index, ScanProgressProc progress, void* context) = 0;

  const std::string& RootPath() const { return root_; }

 protected:
  // Sets kind, newest time (with flag bit 0), serial and label of the header; the label as
  // the drive gives it in *label.
  void FillCommonHeader(PhotoDiscIndex& index, std::string* label);
  std::string Path(const char* relative) const;

 private:
  std::string root_;
};

class GenericCDDisc : public PhotoDisc {
 public:
  explicit GenericCDDisc(std::string root);
  int GetKind() override { return kOtherCD; }
  int IsSameDisc(const PhotoDiscIndex& index) override;
  int Open() override;
  int LoadThumbnail(PhotoItem* item, int width, int height) override;
  int LoadImage(PhotoItem* item, int width, int height,
                std::unique_ptr<plugins::Image>* image) override;
  int GetDiscID(std::string* id) override;
  int GetNewestTime(FILETIME* time) override;
  int IsAvailable() override { return Open(); }
  int FillIndexHeader(PhotoDiscIndex& index, std::string* label) override;
  int ScanDisc(PhotoDiscIndex& index, ScanProgressProc progress, void* context) override;

 private:
  std::string label_;
  std::string discId_;
};

class PictureCDDisc : public PhotoDisc {
 public:
  explicit PictureCDDisc(std::string root);
  int GetKind() override { return kPictureCD; }
  int IsSameDisc(const PhotoDiscIndex& index) override;
  int Open() override;
  int LoadThumbnail(PhotoItem* item, int width, int height) override;
  int LoadImage(PhotoItem* item, int width, int height,
                std::unique_ptr<plugins::Image>* image) override;
  int GetDiscID(std::string* id) override;
  int GetNewestTime(FILETIME* time) override;
  int IsAvailable() override { return Open(); }
  int FillIndexHeader(PhotoDiscIndex& index, std::string* label) override;
  int ScanDisc(PhotoDiscIndex& index, ScanProgressProc progress, void* context) override;

  const std::string& InfoPath() const { return infoPath_; }
  const std::string& PicturesPath() const { return picturesPath_; }

 private:
  std::string infoPath_;
  std::string picturesPath_;
  std::string label_;
  std::string date_;
  std::string discId_;
};

class PhotoCDDisc : public PhotoDisc {
 public:
  explicit PhotoCDDisc(std::string root);
  int GetKind() override { return kPhotoCD; }
  int IsSameDisc(const PhotoDiscIndex& index) override;
  int Open() override;
  int LoadThumbnail(PhotoItem* item, int width, int height) override;
  int LoadImage(PhotoItem* item, int width, int height,
                std::unique_ptr<plugins::Image>* image) override;
  int GetDiscID(std::string* id) override;
  int GetNewestTime(FILETIME* time) override;
  int IsAvailable() override;
  int FillIndexHeader(PhotoDiscIndex& index, std::string* label) override;
  int ScanDisc(PhotoDiscIndex& index, ScanProgressProc progress, void* context) override;

  // Reads INFO.PCD; false when it cannot be read.
  bool ReadInfo();
  const PhotoCDInfo& Info() const { return info_; }

 private:
  std::string PackPath(int imageNumber) const;
  bool DecodeItem(PhotoItem* item, int width, int height);

  std::string infoPath_;
  std::string overviewPath_;
  std::string imagesPath_;
  PhotoCDInfo info_;
  bool overviewOpen_ = false;
  int overviewCount_ = 0;
  std::string discId_;
};

// Each made object, or null when the root is not a disc of that kind.
std::unique_ptr<PhotoDisc> CreatePhotoCDDisc(const std::string& root);
std::unique_ptr<PhotoDisc> CreatePictureCDDisc(const std::string& root);
std::unique_ptr<PhotoDisc> CreateGenericCDDisc(const std::string& root);
// Photo CD, then Picture CD, then other; null for none (an empty drive).
std::unique_ptr<PhotoDisc> DetectPhotoDisc(const std::string& root);

// Whether the file is a picture: an extension that an enabled decoder lists and an image of
// a known format (format ID neither 0 nor 1).
bool IsPictureFile(const std::string& path);

}  // namespace model
