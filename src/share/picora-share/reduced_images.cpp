#include "reduced_images.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <algorithm>

namespace picora_share {
namespace {

// The key: the file as it is now (a changed file is another key) and the reduction asked.
std::string KeyOf(const ReducedImageRequest& request) {
  struct stat st {};
  if (::stat(request.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return request.path + '\n' + std::to_string(st.st_size) + ':' +
         std::to_string(st.st_mtim.tv_sec) + '.' + std::to_string(st.st_mtim.tv_nsec) + '\n' +
         std::to_string(request.maxWidth) + 'x' + std::to_string(request.maxHeight) + 'q' +
         std::to_string(request.quality);
}

}  // namespace

ReducedImages::ReducedImages(std::size_t byteBudget, std::chrono::minutes lifetime,
                             int parallelDecodes)
    : budget_(byteBudget), lifetime_(lifetime), freeDecodes_(std::max(1, parallelDecodes)) {}

std::shared_ptr<const std::string> ReducedImages::Make(const ReducedImageRequest& request) {
  QImageReader reader(QString::fromStdString(request.path));
  reader.setAutoTransform(true);
  QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return nullptr;
  // The size before the picture is turned upright by its orientation: a quarter turn
  // swaps the box.
  QSize box(std::max(1, request.maxWidth), std::max(1, request.maxHeight));
  if (reader.transformation() & QImageIOHandler::TransformationRotate90) box.transpose();
  if (size.width() > box.width() || size.height() > box.height())
    reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
  QImage image = reader.read();
  if (image.isNull()) return nullptr;
  if (image.hasAlphaChannel()) {
    // JPEG has no transparency: the picture over white.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage flat(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
      const QRgb* from = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
      QRgb* to = reinterpret_cast<QRgb*>(flat.scanLine(y));
      for (int x = 0; x < argb.width(); ++x) {
        const int a = qAlpha(from[x]);
        to[x] = qRgb((qRed(from[x]) * a + 255 * (255 - a)) / 255,
                     (qGreen(from[x]) * a + 255 * (255 - a)) / 255,
                     (qBlue(from[x]) * a + 255 * (255 - a)) / 255);
      }
    }
    image = flat;
  }
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(std::clamp(request.quality, 1, 100));
  if (!writer.write(image)) return nullptr;
  return std::make_shared<const std::string>(encoded.constData(), std::size_t(encoded.size()));
}

std::shared_ptr<const std::string> ReducedImages::Get(const ReducedImageRequest& request) {
  const std::string key = KeyOf(request);
  if (key.empty()) return nullptr;
  std::unique_lock lock(lock_);
  for (;;) {
    auto it = entries_.find(key);
    if (it == entries_.end()) break;
    Entry& entry = it->second;
    if (!entry.ready) {  // being made by another request
      changed_.wait(lock);
      continue;
    }
    if (lifetime_.count() == 0 || Clock::now() - entry.made < lifetime_) {
      byAge_.splice(byAge_.end(), byAge_, entry.age);
      return entry.bytes;
    }
    bytes_ -= entry.bytes ? entry.bytes->size() : 0;
    byAge_.erase(entry.age);
    entries_.erase(it);
    break;
  }
  // This request makes it; the others asking for it wait.
  Entry& mine = entries_[key];
  mine.age = byAge_.insert(byAge_.end(), key);
  changed_.wait(lock, [this] { return freeDecodes_ > 0; });
  --freeDecodes_;
  lock.unlock();
  std::shared_ptr<const std::string> bytes = Make(request);
  lock.lock();
  ++freeDecodes_;
  auto it = entries_.find(key);
  if (bytes && it != entries_.end()) {
    it->second.bytes = bytes;
    it->second.made = Clock::now();
    it->second.ready = true;
    bytes_ += bytes->size();
    Trim();
  } else if (it != entries_.end()) {
    // Nothing to keep: the next request tries again.
    byAge_.erase(it->second.age);
    entries_.erase(it);
  }
  changed_.notify_all();
  return bytes;
}

void ReducedImages::Trim() {
  // The oldest copies go first; one still being made counts nothing yet and stays.
  for (auto age = byAge_.begin(); bytes_ > budget_ && age != byAge_.end();) {
    const auto it = entries_.find(*age);
    if (it == entries_.end() || !it->second.ready) {
      ++age;
      continue;
    }
    bytes_ -= it->second.bytes->size();
    age = byAge_.erase(age);
    entries_.erase(it);
  }
}

}  // namespace picora_share
