/*
 * Converts pictures from their own colours to those of the printer or monitor. Match asks
 * TransformFor for a transform, which is built once per file path through Create and then cached
 * under a lock. Match changes the picture in place, or leaves it alone when colour management is
 * off or no transform can be made.
 */
#include "print/picture_colors.h"

#include <QDir>
#include <QTemporaryFile>

#include "plugins/image/image.h"

namespace print {

PictureColors::PictureColors(const PrintRequest& request, ColorDevice device) {
  profiles_.output =
      device == ColorDevice::kPrinter ? request.printerProfile : request.monitorProfile;
  profiles_.proof = request.proofProfile;
  profiles_.proofing = request.proofing;
  profiles_.intent = request.intent;
  // Decided once: a matching module that appears later does not switch this object on.
  active_ = request.colorManaged && ColorMatchingSlot() != nullptr;
}

std::shared_ptr<const imaging::DeviceColorTransform> PictureColors::Create(
    const std::string& profile) const {
  ColorMatchProfiles profiles = profiles_;
  profiles.source = profile;
  ColorMatching* matching = ColorMatchingSlot();
  return matching ? matching->CreateTransform(profiles) : nullptr;
}

std::shared_ptr<const imaging::DeviceColorTransform> PictureColors::TransformFor(
    plugins::Image* source) const {
  // A null source has the empty key and shares the sRGB transform.
  const std::string key = source ? source->GetFilePath() : std::string();
  {
    // Released while the profile is read, so other pictures need not wait. Two threads may then
    // build the same transform; emplace keeps the first and both return it.
    std::lock_guard guard(lock_);
    if (auto at = byPicture_.find(key); at != byPicture_.end()) return at->second;
  }
  std::shared_ptr<const imaging::DeviceColorTransform> transform;
  if (!key.empty() && source->HasColorProfile()) {
    // The decoder hands the profile out as a file only; it lives as long as the reading.
    QTemporaryFile file(QDir::tempPath() + "/zavXXXXXX.icc");
    if (file.open()) {
      // Closed so the decoder can write to it by name. The file is removed when this block ends,
      // so Create must run inside it.
      file.close();
      const std::string path = file.fileName().toStdString();
      if (source->ExtractColorProfile(path.c_str())) transform = Create(path);
    }
  }
  std::lock_guard guard(lock_);
  // A picture without a profile, or with one that cannot be read or used, is taken as sRGB.
  if (!transform) {
    // The flag records the attempt, so a failed creation, which leaves null, is not repeated for
    // each picture.
    if (!srgbMade_) {
      srgb_ = Create({});
      srgbMade_ = true;
    }
    transform = srgb_;
  }
  return byPicture_.emplace(key, std::move(transform)).first->second;
}

void PictureColors::Match(QImage& picture, plugins::Image* source) const {
  if (!active_ || picture.isNull()) return;
  const std::shared_ptr<const imaging::DeviceColorTransform> transform = TransformFor(source);
  if (!transform) return;
  // Three bytes per pixel, converted row by row because rows are padded to four bytes: 5 pixels
  // take 15 bytes in a row of 16.
  QImage rows = picture.convertToFormat(QImage::Format_BGR888);
  for (int y = 0; y < rows.height(); ++y)
    transform->ApplyBgrInPlace(rows.scanLine(y), rows.width());
  picture = rows.convertToFormat(QImage::Format_RGB32);
}

}  // namespace print
