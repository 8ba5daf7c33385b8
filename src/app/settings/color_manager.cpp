/*
 * Turns the bound colour settings into lcms2 transforms and keeps the one for the current image.
 * SetOptions binds the settings and makes a first transform from the input profile;
 * CreateImageColorSpace replaces it for an image, and PrepareDC attaches it to the device being
 * painted. Embedded profiles are extracted once into a cache folder under names that change with
 * the image, and images that gave none are remembered so they are not tried again. Settings are
 * read when a transform is made, so a kept one does not follow later changes.
 */
#include "app/settings/color_manager.h"

#include <lcms2.h>
#include <sys/stat.h>

#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/settings/options.h"
#include "frames/print_request.h"
#include "platform/folders.h"
#include "platform/utf8.h"
#include "plugins/image/image.h"

namespace app {
namespace {

// Profiles are small; anything larger is not a profile we should read into memory.
constexpr std::uintmax_t kMaxProfileBytes = 64u << 20;

// A relative XDG_CACHE_HOME is ignored: with "cache" the result is $HOME/.cache. Without HOME it
// is "/.cache".
std::string CacheHome() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && *xdg == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.cache";
}

// Takes each wchar_t as a whole code point, which holds where wchar_t has 32 bits, as on Linux.
std::string Utf8FromWide(const std::wstring& wide) {
  std::string out;
  for (wchar_t w : wide) platform::utf8::Encode(static_cast<char32_t>(w), out);
  return out;
}

// FNV-1a over the full path: a short, stable stand-in for the folder in the cache name.
std::uint64_t PathHash(const std::string& path) {
  std::uint64_t hash = 1469598103934665603ull;
  // Bytes are taken as unsigned, so those above 127 in UTF-8 names are not sign-extended into the
  // upper bits of the hash.
  for (unsigned char c : path) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// An empty path means sRGB, but a named profile that cannot be read gives null and does not fall
// back to sRGB. lcms2 copies the block it opens for reading, so `bytes` may go at the return.
cmsHPROFILE OpenProfile(const std::string& path) {
  if (path.empty()) return cmsCreate_sRGBProfile();
  const auto bytes = CPicoraColorManager::LoadProfileFile(path);
  if (!bytes || bytes->empty()) return nullptr;
  return cmsOpenProfileFromMem(bytes->data(), static_cast<cmsUInt32Number>(bytes->size()));
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ColorTransform::~ColorTransform() {
  if (handle_) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(handle_));
}

// One buffer can be both input and output because the transforms are made with TYPE_BGR_8 on both
// sides. The width counts pixels: 100 rewrites 300 bytes.
void ColorTransform::ApplyBgrInPlace(BYTE* row, int width) const {
  if (width > 0) cmsDoTransform(static_cast<cmsHTRANSFORM>(handle_), row, row, width);
}

// The cache folder is known before any options are bound: a manager used only for its profile
// cache (the Properties pane's) must not extract profiles into the working folder.
CPicoraColorManager::CPicoraColorManager() : cacheFolder_(CacheHome() + "/picora/ICMCache/") {}

CPicoraColorManager::~CPicoraColorManager() {
  // Only the program's bound manager keeps the cache's size in check, once, at its end.
  if (owner_ && cleanCacheAtEnd_) CleanCache();
}

void CPicoraColorManager::SetOptions(COptions* options) {
  owner_ = options;
  if (options) {
    auto handle = options->GetColorMgtOptions();
    // A borrowed pointer into the options, used by every later query, so the options must stay
    // alive while this manager is in use.
    colour_ = handle.Access().Get();
  } else {
    cleanCacheAtEnd_ = 0;
  }
  std::error_code error;
  std::filesystem::create_directories(cacheFolder_, error);
  // Without an image this makes the transform from the input profile, so PrepareDC has one before
  // the first picture.
  CreateImageColorSpace(nullptr);
}

std::shared_ptr<const ColorTransform> CPicoraColorManager::CreateImageColorSpace(
    plugins::Image* image) {
  if (!colour_) return nullptr;
  const char* name = image ? image->GetSourceName() : nullptr;
  std::string profile;
  if (colour_->useEmbedded && name && *name) profile = GetEmbeddedProfileFile(image);
  // An empty name falls back to the input profile inside CreateTransform.
  colorSpace_ = CreateTransform(profile);
  return colorSpace_;
}

void CPicoraColorManager::PrepareDC(QPainter* dc, bool enable) {
  if (!dc || !dc->device()) return;
  std::shared_ptr<const ColorTransform> transform;
  // IsEnabled is asked again here because colorSpace_ may date from before management was switched
  // off. The null transform is passed on as well, so that the device then draws unmanaged.
  if (enable && IsEnabled()) transform = colorSpace_ ? colorSpace_ : CreateTransform();
  imaging::SetDeviceColorTransform(dc->device(), std::move(transform));
}

std::string CPicoraColorManager::GetEmbeddedProfileFile(plugins::Image* image) {
  const char* name = image ? image->GetSourceName() : nullptr;
  if (!name || !*name) return {};
  // The lambda runs only when no cached file exists and the image has not failed before, so a
  // cache hit does not open the image. Having no profile counts as a failure too and is
  // remembered.
  return GetEmbeddedProfileFile(std::string(name), [image](const std::string& file) {
    if (!image->IsPageDecoded(-1)) image->EnsureOpen();
    return image->HasColorProfile() && image->ExtractColorProfile(file.c_str());
  });
}

bool CPicoraColorManager::IsEnabled() const {
  return colour_ && colour_->enabled;
}
void CPicoraColorManager::FillPrintRequest(PrintRequest& request, COptions* options) const {
  request.showColorButton = IsEnabled();
  // With management off only showColorButton is written; the other fields keep what the request
  // already held.
  if (!IsEnabled()) return;
  request.colorManaged = true;
  request.proofing = IsProofing();
  // The stored index goes in as it is, not converted by IntentOf. Without options the request
  // keeps its own intent.
  if (options) request.intent = options->GetColorMgtOptions().Access()->basicIntent;
  request.monitorProfile = GetMonitorProfile();
  request.proofProfile = GetProofProfile();
  request.printerProfile = GetPrinterProfile();
}

// Each surface switch counts only together with the main one. IsEnabled also guards the pointer:
// it is false while no options are bound.
bool CPicoraColorManager::IsEnabledForViewer() const {
  return IsEnabled() && colour_->enabledViewer;
}
bool CPicoraColorManager::IsEnabledForEditor() const {
  return IsEnabled() && colour_->enabledEditor;
}
bool CPicoraColorManager::IsEnabledForPreview() const {
  return IsEnabled() && colour_->enabledPreview;
}
// Tells the proof setting alone, even with management off; FillPrintRequest and CreateTransform
// check IsEnabled before they use it.
bool CPicoraColorManager::IsProofing() const {
  return colour_ && colour_->proof;
}
std::string CPicoraColorManager::GetMonitorProfile() const {
  return colour_ ? colour_->monitorProfile : std::string();
}
std::string CPicoraColorManager::GetPrinterProfile() const {
  return colour_ ? colour_->printerProfile : std::string();
}
std::string CPicoraColorManager::GetProofProfile() const {
  return colour_ ? colour_->proofProfile : std::string();
}

int CPicoraColorManager::IntentOf(int index) {
  switch (index) {
    case 0:
      return INTENT_PERCEPTUAL;
    case 1:
      return INTENT_RELATIVE_COLORIMETRIC;
    case 2:
      return INTENT_SATURATION;
    case 3:
      return INTENT_ABSOLUTE_COLORIMETRIC;
    default:
      // INTENT_PERCEPTUAL is 0 in lcms2, so an index out of range, such as 7, acts as perceptual.
      return 0;
  }
}

std::shared_ptr<const ColorTransform> CPicoraColorManager::CreateTransform(
    const std::string& sourceProfile) const {
  // Also keeps the lines below from reading through a null colour_.
  if (!IsEnabled()) return nullptr;
  const bool proofing = IsProofing();
  return CreateProfileTransform(sourceProfile.empty() ? colour_->inputProfile : sourceProfile,
                                colour_->monitorProfile, colour_->proofProfile, proofing,
                                IntentOf(colour_->basicIntent), IntentOf(colour_->proofIntent));
}

std::shared_ptr<const ColorTransform> CPicoraColorManager::CreateProfileTransform(
    const std::string& sourceProfile, const std::string& monitorProfile,
    const std::string& proofProfile, bool proof, int intent, int proofIntent) {
  cmsHPROFILE source = OpenProfile(sourceProfile);
  cmsHPROFILE monitor = OpenProfile(monitorProfile);
  // Opened only for proofing, so a bad proof profile does not stop a plain transform.
  cmsHPROFILE target = proof ? OpenProfile(proofProfile) : nullptr;
  cmsHTRANSFORM handle = nullptr;
  if (source && monitor && (!proof || target)) {
    // When proofing, `proofIntent` governs the step from the image to the proof device, the step
    // on to the monitor is relative colorimetric, and `intent` is not used. Without
    // cmsFLAGS_SOFTPROOFING lcms2 would leave the proof device out.
    if (proof)
      handle = cmsCreateProofingTransform(source, TYPE_BGR_8, monitor, TYPE_BGR_8, target,
                                          static_cast<cmsUInt32Number>(proofIntent),
                                          INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_SOFTPROOFING);
    else
      handle = cmsCreateTransform(source, TYPE_BGR_8, monitor, TYPE_BGR_8,
                                  static_cast<cmsUInt32Number>(intent), 0);
  }
  // Closes whatever did open, also when another profile failed. A finished lcms2 transform no
  // longer needs its profiles.
  for (cmsHPROFILE profile : {source, monitor, target})
    if (profile) cmsCloseProfile(profile);
  if (!handle) return nullptr;
  // The constructor is private and open to this class as a friend, so std::make_shared could not
  // call it.
  return std::shared_ptr<const ColorTransform>(new ColorTransform(handle));
}

// A 2048-byte /a/X.JPG changed at second 1700000000 gives "X.JPG[<16 hex
// digits>-1700000000.000000000-2048].icm". Changing the image's time or size changes the name, so
// an outdated profile is not found again. The text needs at most 68 characters, which fits the
// buffer. If stat fails, the brackets stay empty.
std::string CPicoraColorManager::MakeCacheFileName(const std::string& imagePath) const {
  struct stat st {};
  std::string stamp;
  if (::stat(imagePath.c_str(), &st) == 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%016llx-%lld.%09ld-%lld",
                  static_cast<unsigned long long>(PathHash(imagePath)),
                  static_cast<long long>(st.st_mtim.tv_sec), static_cast<long>(st.st_mtim.tv_nsec),
                  static_cast<long long>(st.st_size));
    stamp = text;
  }
  return cacheFolder_ + BaseName(imagePath) + "[" + stamp + "].icm";
}

void CPicoraColorManager::EnsureCacheFolder() const {
  std::error_code error;
  std::filesystem::create_directories(cacheFolder_, error);
}

bool CPicoraColorManager::FailedBefore(const std::string& imagePath) const {
  return std::find(failed_.begin(), failed_.end(), imagePath) != failed_.end();
}

void CPicoraColorManager::RememberFailure(const std::string& imagePath) {
  // At 10000 names the whole list is dropped and starts again with this one, so images forgotten
  // this way get another try.
  if (static_cast<int>(failed_.size()) >= kFailedLimit) failed_.clear();
  failed_.push_back(imagePath);
}

bool CPicoraColorManager::ForgetImage(const std::string& imagePath, bool deleteFile) {
  const auto it = std::find(failed_.begin(), failed_.end(), imagePath);
  const bool found = it != failed_.end();
  if (found) failed_.erase(it);
  // The answer depends on the mode: without deletion, whether the image was on the failed list;
  // with it, whether the cache file was removed. The name comes from the image's present time and
  // size, so call this before the image is changed or deleted.
  if (!deleteFile) return found;
  return std::remove(MakeCacheFileName(imagePath).c_str()) == 0;
}

bool CPicoraColorManager::DeleteCachedProfile(const std::string& path) const {
  // Only the file's own name counts, so no path can reach outside the cache.
  const std::string name = BaseName(path);
  // A path ending in a slash has an empty base name and is refused. "../x.icm" is reduced to
  // "x.icm" inside the cache folder.
  if (name.empty() || name == "." || name == "..") return false;
  return std::remove((cacheFolder_ + name).c_str()) == 0;
}

std::optional<std::vector<BYTE>> CPicoraColorManager::LoadProfileFile(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  // The limit is 67108864 bytes, and a file of exactly that size is still read.
  if (error || size > kMaxProfileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<BYTE> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Keeps only the bytes really read, in case the file shrank after its size was taken. An empty
  // file gives an empty vector, not nullopt, so callers check for both.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

std::optional<std::string> CPicoraColorManager::ReadProfileDescription(const BYTE* data,
                                                                       std::size_t size) {
  // An ICC header alone takes 128 bytes, so shorter data cannot be a profile. The upper limit also
  // keeps the cast to 32 bits exact.
  if (!data || size < 128 || size > kMaxProfileBytes) return std::nullopt;
  cmsHPROFILE profile = cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size));
  if (!profile) return std::nullopt;
  std::optional<std::string> text;
  const auto* mlu = static_cast<const cmsMLU*>(cmsReadTag(profile, cmsSigProfileDescriptionTag));
  if (mlu) {
    // The first call only asks for the size in bytes, terminator included. With a 4-byte wchar_t,
    // "sRGB" needs 20 bytes: `wide` gets 5 characters and wcsnlen cuts it back to 4.
    const cmsUInt32Number bytes = cmsMLUgetWide(mlu, "en", "US", nullptr, 0);
    if (bytes >= sizeof(wchar_t)) {
      std::wstring wide(bytes / sizeof(wchar_t), L'\0');
      cmsMLUgetWide(mlu, "en", "US", wide.data(), bytes);
      wide.resize(wcsnlen(wide.c_str(), wide.size()));
      text = Utf8FromWide(wide);
    }
  }
  // `mlu` belongs to the profile, so the text has to be copied out before this call.
  cmsCloseProfile(profile);
  return text;
}

bool CPicoraColorManager::GetProfileDescription(const std::string& path, std::string* out) {
  // Cleared first, so a false result leaves an empty text; `out` must not be null.
  out->clear();
  const auto bytes = LoadProfileFile(path);
  if (!bytes) return false;
  const auto text = ReadProfileDescription(bytes->data(), bytes->size());
  if (!text) return false;
  *out = *text;
  return true;
}

bool CPicoraColorManager::CleanCache() const {
  std::error_code error;
  // Paths are gathered before anything is removed, because the count decides whether to delete at
  // all. Names starting with a dot and entries that are not regular files are neither counted nor
  // deleted.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(cacheFolder_, error)) {
    if (!entry.is_regular_file(error) || entry.path().filename().string().starts_with("."))
      continue;
    files.push_back(entry.path());
  }
  // All or nothing: 999 files stay untouched, 1000 are all removed. A missing folder lists nothing
  // and ends here too.
  if (static_cast<int>(files.size()) < kCacheLimit) return false;
  // A file that cannot be removed is skipped, and the result is still true.
  for (const auto& file : files) std::filesystem::remove(file, error);
  return true;
}

}  // namespace app
