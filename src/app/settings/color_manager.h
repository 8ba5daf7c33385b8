#pragma once
// CPicoraColorManager: applies a window's colour-management settings (CColorMgtOptions)
// through lcms2: whether a surface is managed, the rendering intent, the transform from an
// image's profile (its embedded one, cached as an ".icm" file, or the default input profile)
// to the monitor's, with soft-proofing against a second device, and the description text of
// profile files.
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/file_operation_options.h"
#include "imaging/scaled_draw.h"
#include "platform/wintypes.h"

class QPainter;
class QWidget;
struct PrintRequest;

namespace plugins {
class Image;
}

namespace app {

class COptions;

// A colour transform of 24-bit rows in DIB order (blue, green, red); the scaled drawing applies
// it to what it paints on a device it is attached to.
class ColorTransform final : public imaging::DeviceColorTransform {
 public:
  ~ColorTransform() override;
  ColorTransform(const ColorTransform&) = delete;
  ColorTransform& operator=(const ColorTransform&) = delete;
  void ApplyBgrInPlace(BYTE* row, int width) const override;

 private:
  friend class CPicoraColorManager;
  explicit ColorTransform(void* handle) : handle_(handle) {}
  void* handle_;
};

class CPicoraColorManager {
 public:
  // The size at which the cache is emptied when a manager ends.
  static constexpr int kCacheLimit = 1000;
  // The failed-image list starts again beyond this many names.
  static constexpr int kFailedLimit = 10000;

  CPicoraColorManager();
  CPicoraColorManager(const CPicoraColorManager&) = delete;
  CPicoraColorManager& operator=(const CPicoraColorManager&) = delete;
  virtual ~CPicoraColorManager();

  // Binds the window's colour group (borrowed: `options` keeps it alive) and makes the cache
  // folder. Null unbinds nothing but keeps the cache when this manager ends.
  void SetOptions(COptions* options);

  bool IsEnabled() const;
  // A print request of this manager's window: while colour management is on, the printer
  // page offers its colour-management button and the request carries the settings (`options`
  // gives the stored rendering intent).
  void FillPrintRequest(PrintRequest& request, COptions* options) const;
  bool IsEnabledForViewer() const;
  bool IsEnabledForEditor() const;
  bool IsEnabledForPreview() const;
  bool IsProofing() const;
  std::string GetMonitorProfile() const;
  std::string GetPrinterProfile() const;
  std::string GetProofProfile() const;

  // The lcms2 intent of a stored index 0..3 (perceptual, relative colorimetric, saturation,
  // absolute colorimetric); 0 for anything else.
  static int IntentOf(int index);

  // The transform that draws an image whose profile is `sourceProfile` (empty: the input
  // profile of the settings, else sRGB) on the monitor (sRGB when none is set), proofing
  // when proofing is on. Null when management is off or lcms2 cannot open a profile: the
  // picture then draws unmanaged.
  std::shared_ptr<const ColorTransform> CreateTransform(
      const std::string& sourceProfile = {}) const;
  // The transform from `sourceProfile` to `monitorProfile` (either empty: sRGB), with
  // `proof` through `proofProfile` (shown as that device would render it); lcms2 intents.
  // Null when a profile cannot be opened.
  static std::shared_ptr<const ColorTransform> CreateProfileTransform(
      const std::string& sourceProfile, const std::string& monitorProfile,
      const std::string& proofProfile, bool proof, int intent = 0, int proofIntent = 0);

  // The image's colour space: the transform from its embedded profile (cached, when
  // "ColorMgt-UseEmbedded" is on and the image has one) or from the input profile, to the
  // monitor. Kept for PrepareDC and returned; null (the one made before kept) without bound
  // options, null when management is off.
  std::shared_ptr<const ColorTransform> CreateImageColorSpace(plugins::Image* image);
  const std::shared_ptr<const ColorTransform>& GetColorSpace() const { return colorSpace_; }
  // Makes what the scaled drawing paints on the painter's device colour-matched (through the
  // colour space, or from the input profile when none was made), or drawn as it is when
  // management is off or `enable` is false.
  void PrepareDC(QPainter* dc, bool enable);

  // The cache file of an image's embedded profile: named by the file's name, a hash of its
  // full path, its full modification time and its size, so two cards' IMG_0001.JPG differ.
  std::string MakeCacheFileName(const std::string& imagePath) const;
  // The cached profile of an image, extracting it with `extract` (which writes the file and
  // says whether it did) when it is not cached yet; empty when the image has none. A failed
  // image is not tried again until ForgetImage.
  template <class Extract>
  std::string GetEmbeddedProfileFile(const std::string& imagePath, Extract extract);
  // The same for an image: by its source name, extracted from the image itself.
  std::string GetEmbeddedProfileFile(plugins::Image* image);
  bool ForgetImage(const std::string& imagePath, bool deleteFile);
  bool DeleteCachedProfile(const std::string& path) const;
  const std::string& GetCacheFolder() const { return cacheFolder_; }
  int GetFailedCount() const { return static_cast<int>(failed_.size()); }

  // Profile files and their descriptions, every size checked against the bytes there.
  static std::optional<std::vector<BYTE>> LoadProfileFile(const std::string& path);
  static std::optional<std::string> ReadProfileDescription(const BYTE* data, std::size_t size);
  static bool GetProfileDescription(const std::string& path, std::string* out);

  // Deletes every cached profile when the cache holds kCacheLimit or more; true then.
  bool CleanCache() const;

  // The colour page as a dialog of its own over `parent`, for the bound options; OK stores
  // the colour group at once. Answers 1. Defined beside the page, which the settings below
  // it do not see.
  int RunColorOptionsDialog(QWidget* parent);

 private:
  bool FailedBefore(const std::string& imagePath) const;
  void EnsureCacheFolder() const;
  void RememberFailure(const std::string& imagePath);

  COptions* owner_ = nullptr;
  CColorMgtOptions* colour_ = nullptr;
  std::string cacheFolder_;
  int cleanCacheAtEnd_ = 1;
  std::vector<std::string> failed_;
  std::shared_ptr<const ColorTransform> colorSpace_;
};

template <class Extract>
std::string CPicoraColorManager::GetEmbeddedProfileFile(const std::string& imagePath,
                                                        Extract extract) {
  if (imagePath.empty()) return {};
  const std::string file = MakeCacheFileName(imagePath);
  if (file.empty()) return {};
  EnsureCacheFolder();
  if (FILE* f = std::fopen(file.c_str(), "rb")) {
    std::fclose(f);
    return file;
  }
  if (FailedBefore(imagePath)) return {};
  if (extract(file)) return file;
  RememberFailure(imagePath);
  return {};
}

}  // namespace app
