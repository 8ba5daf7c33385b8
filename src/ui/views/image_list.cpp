/*
 * Keeps images addressed by index, fitted to the list's size as they come in, with a separate
 * table from overlay numbers to image indexes.
 */
#include "ui/views/image_list.h"

namespace ui {

// Scaling keeps the proportions and adds no padding: in a 16 by 16 list, a 32 by 16 pixmap is
// stored as 16 by 8.
int ImageList::Add(const QPixmap& pixmap) {
  images_.push_back(pixmap.size() == size_
                        ? pixmap
                        : pixmap.scaled(size_, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  return int(images_.size()) - 1;
}

int ImageList::Add(const QIcon& icon) {
  return Add(icon.pixmap(size_));
}

bool ImageList::Replace(int index, const QPixmap& pixmap) {
  if (index < 0 || index >= GetImageCount()) return false;
  images_[size_t(index)] =
      pixmap.size() == size_ ? pixmap
                             : pixmap.scaled(size_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return true;
}

QPixmap ImageList::Get(int index) const {
  return index >= 0 && index < GetImageCount() ? images_[size_t(index)] : QPixmap();
}

// Slot 0 is never written; `image` is stored as given, so that image may be added later.
bool ImageList::SetOverlayImage(int image, int overlay) {
  if (overlay < 1 || overlay > 15) return false;
  overlays_[overlay] = image;
  return true;
}

int ImageList::GetOverlayImage(int overlay) const {
  return overlay >= 1 && overlay <= 15 ? overlays_[overlay] : -1;
}

}  // namespace ui
