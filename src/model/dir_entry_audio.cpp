// The item's audio annotation: a ".wav" file beside the image, or audio embedded in the
// image file itself; found, saved to another file and removed.
#include <filesystem>
#include <system_error>

#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "platform/files.h"
#include "plugins/image/encode.h"
#include "plugins/image/image.h"

using namespace model_detail;
namespace fs = std::filesystem;
namespace mask = catalog;

namespace {

// The image flag word's bit of embedded audio.
constexpr std::int32_t kEmbeddedAudioFlag = 4;

// The sibling annotation of a file path: its name's own extension replaced by ".wav", or
// ".wav" appended to a name without one, always in the file's own folder (a full stop in a
// folder's name is no extension). Empty for a path that names no file of its own.
std::string SiblingAudioPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (path.empty() || path.front() != '/' || slash + 1 >= path.size()) return {};
  const std::size_t dot = path.rfind('.');
  // A leading dot hides a name; it starts no extension.
  const bool extension = dot != std::string::npos && dot > slash + 1;
  std::string sibling = (extension ? path.substr(0, dot) : path) + ".wav";
  // A ".wav" file is its own sibling: it has no annotation to find or remove.
  return sibling == path ? std::string() : sibling;
}

bool IsPlainFile(const std::string& path) {
  const DWORD attributes = platform::GetFileAttributes(path);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         !(attributes & platform::FILE_ATTRIBUTE_DIRECTORY);
}

// Two paths of one file, also through links and "..".
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  const fs::path ca = fs::weakly_canonical(a, ec);
  if (ec) return a == b;
  const fs::path cb = fs::weakly_canonical(b, ec);
  return ec ? a == b : ca == cb;
}

// Copies `from` over `to` through a temporary file beside it, so that a failed copy never
// leaves a target cut short.
bool ReplaceWithCopy(const std::string& from, const std::string& to) {
  const std::string temporary = to + ".picora-saving";
  std::error_code ec;
  if (!fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, ec) || ec) {
    fs::remove(temporary, ec);
    return false;
  }
  fs::rename(temporary, to, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}

}  // namespace

bool CDirEntry::GetAudioFile(std::string& out) {
  out.clear();
  if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.GetAudioFile(out); }))
    return *r;
  // A folder is annotated by no file: "trip.2020" must never reach a "trip.wav" beside it.
  if (IsFolder()) return false;
  out = SiblingAudioPath(GetPath());
  return !out.empty() && IsPlainFile(out);
}

bool CDirEntry::HasAudio(bool refresh) {
  if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.HasAudio(refresh); }))
    return *r;
  std::lock_guard lock(recordLock_);
  const bool loaded = asset_->columnMask & mask::kAssetMaskHasAudio;
  if ((!loaded || refresh) && IsImage()) {
    std::string sibling;
    asset_->hasAudio = GetAudioFile(sibling) ? 1 : catalog::kFlagUnset;
    MarkColumns(mask::kAssetMaskHasAudio);
  }
  return asset_->hasAudio == 1;
}

bool CDirEntry::HasEmbeddedAudio() {
  std::int32_t flags = 0;
  return GetImageAttributes(flags, kModeCatalogOnly) && (flags & kEmbeddedAudioFlag) != 0;
}

void CDirEntry::RefreshAudioState(bool refresh) {
  HasAudio(refresh);
  HasEmbeddedAudio();
}

bool CDirEntry::SaveAudioAs(const std::string& target) {
  if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.SaveAudioAs(target); }))
    return *r;
  const std::string path = GetPath();
  std::string sibling;
  const bool hasSibling = GetAudioFile(sibling);
  // Saving over the picture, or over the annotation being saved, would destroy what is read.
  if (target.empty() || SameFile(target, path) || (!sibling.empty() && SameFile(target, sibling)))
    return false;
  std::lock_guard lock(recordLock_);
  plugins::Image* image = OpenCachedImage();
  if (!image) return false;
  if (image->HasAudio()) return image->ExtractAudio(target.c_str());
  return hasSibling && ReplaceWithCopy(sibling, target);
}

bool CDirEntry::DeleteAudio() {
  if (auto r = OnShortcutTarget(*this, [&](CDirEntry& t) { return t.DeleteAudio(); })) return *r;
  std::lock_guard lock(recordLock_);
  plugins::Image* image = OpenCachedImage();
  if (!image || !image->HasAudio()) {
    std::string sibling;
    if (!GetAudioFile(sibling)) return false;
    std::error_code ec;
    if (!fs::remove(sibling, ec)) return false;
    asset_->hasAudio = catalog::kFlagUnset;
    MarkColumns(mask::kAssetMaskHasAudio);
    return true;
  }
  const int page = image->GetCurrentPage();
  // The kept image reads the file that is about to be rewritten: it goes first.
  cachedImage_.reset();
  if (plugins::WriteAudioToFile(asset_->fullPath.c_str(), page, nullptr, nullptr, nullptr) != 0)
    return false;
  std::string local;
  if (GetLocalPath(local, false, nullptr, 0)) {
    plugins::Image rewritten(local.c_str());
    if (rewritten.EnsureOpen()) SetAttributes(std::int32_t(rewritten.GetImageFlags()), 1);
  }
  return true;
}
