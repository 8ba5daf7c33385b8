#pragma once
// A list of same-sized images addressed by index, as list and tree views use them
// (normal, small and state images).
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <vector>

#include "platform/wintypes.h"

namespace ui {

// The state bits of a list or tree item that hold its state image (1-based index into the
// state image list) for index i.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) {
  return i << 12;
}

// The state bits of a list item that name its overlay image (1-based; the image list maps it
// to an image with SetOverlayImage).
constexpr UINT INDEXTOOVERLAYMASK(UINT i) {
  return i << 8;
}

class ImageList {
 public:
  ImageList() = default;
  ImageList(int cx, int cy) : size_(cx, cy) {}

  QSize GetImageSize() const { return size_; }
  void SetImageSize(int cx, int cy) { size_ = QSize(cx, cy); }
  int GetImageCount() const { return int(images_.size()); }
  // Appends an image (scaled to the list's size); answers its index.
  int Add(const QPixmap& pixmap);
  int Add(const QIcon& icon);
  bool Replace(int index, const QPixmap& pixmap);
  void RemoveAll() { images_.clear(); }
  // Null for an index outside the list.
  QPixmap Get(int index) const;
  // Overlay number 1..15 drawn as image `image` over an item's icon; -1 when not set.
  bool SetOverlayImage(int image, int overlay);
  int GetOverlayImage(int overlay) const;

 private:
  QSize size_{16, 16};
  std::vector<QPixmap> images_;
  int overlays_[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace ui
