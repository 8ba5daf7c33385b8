/*
 * Keeps one plug-in connection together with a host-owned copy of its picture list, and moves
 * thumbnails and picture files out of the plug-in into host memory. Connecting fills handle_, dir_
 * and pictures_ together, and disconnecting clears all three; fetching or deleting a picture fails
 * with -1 while handle_ is null. Public methods that touch this state take lock_ and then call the
 * Locked helpers, which must not lock again because std::mutex is not recursive. Download looks
 * its id up in pictures_, so it serves only pictures from the last listing.
 */
#include "plugins/camera_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace plugins {
namespace {

constexpr int kFailed = -1;
// More pictures than this is not a camera listing.
constexpr int32_t kMaxPictures = 1 << 20;

// The context is the caller's std::function, passed by address from Download. Negative counts
// become 0 first, because uint64_t(-1) would otherwise report an enormous number of bytes.
int32_t TransferProgress(void* context, int32_t done, int32_t total) {
  const auto* progress = static_cast<const std::function<bool(uint64_t, uint64_t)>*>(context);
  return (*progress)(uint64_t(done < 0 ? 0 : done), uint64_t(total < 0 ? 0 : total)) ? 1 : 0;
}

// write may take fewer bytes than asked, so the loop advances by what was accepted; an interrupted
// call is repeated. With n of 0 it succeeds without writing.
bool WriteAll(int fd, const uint8_t* bytes, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, bytes, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    bytes += w;
    n -= size_t(w);
  }
  return true;
}

}  // namespace

size_t PackedDibSize(const void* dib, int32_t maxSide) {
  if (!dib) return 0;
  // Copying the header out avoids relying on the alignment of the plug-in's pointer.
  PI_BITMAPINFOHEADER h;
  std::memcpy(&h, dib, sizeof h);
  if (h.biSize != sizeof h || h.biPlanes != 1) return 0;
  const int64_t width = h.biWidth;
  // A negative height marks a top-down bitmap; widening before the negation keeps the smallest
  // int32_t from overflowing.
  const int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
  if (width <= 0 || height <= 0 || width > maxSide || height > maxSide) return 0;
  const unsigned bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return 0;
  size_t masks = 0;
  if (h.biCompression == 3) {  // bit fields: three masks follow the header
    if (bits != 16 && bits != 32) return 0;
    masks = 12;
  } else if (h.biCompression != PI_BI_RGB) {
    return 0;
  }
  size_t colours = 0;
  if (bits <= 8) {
    const uint32_t most = 1u << bits;
    if (h.biClrUsed > most) return 0;
    // Zero colours used means a full table: 8 bits gives 256 entries, 1024 bytes.
    colours = h.biClrUsed ? h.biClrUsed : most;
  }
  // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
  // 16 bytes.
  const size_t stride = size_t((width * bits + 31) / 32) * 4;
  return sizeof h + masks + colours * 4 + stride * size_t(height);
}

CameraSession::CameraSession(DC_PlugIn* plugIn) : plugIn_(plugIn) {}

CameraSession::~CameraSession() {
  Disconnect();
}

bool CameraSession::IsConnected() const {
  std::lock_guard lock(lock_);
  return handle_ != nullptr;
}

std::vector<CameraPicture> CameraSession::Pictures() const {
  std::lock_guard lock(lock_);
  return pictures_;
}

int CameraSession::Connect() {
  std::lock_guard lock(lock_);
  return ConnectLocked(nullptr, nullptr);
}

int CameraSession::ConnectTo(const std::string& model, const std::string& port) {
  std::lock_guard lock(lock_);
  return ConnectLocked(&model, &port);
}

int CameraSession::ConnectLocked(const std::string* model, const std::string* port) {
  // The old connection goes first, so a failed reconnect leaves the session disconnected.
  DisconnectLocked();
  uint32_t zero = 0;
  DCP_HCONNECT handle = nullptr;
  int rc = model && port ? plugIn_->ConnectPort(model->c_str(), port->c_str(), &handle)
                         : plugIn_->Connect(&zero, &handle);
  if (rc != 0) return rc;
  const uint32_t oneAndZero[2] = {1, 0};
  DCP_DirInfoS* dir = nullptr;
  rc = plugIn_->GetDirInfo(handle, oneAndZero, &dir);
  if (rc == 0 && !dir) rc = kFailed;
  if (rc == 0) {
    // A negative count is an empty camera.
    if (dir->count < 0) dir->count = 0;
    // Both arrays are indexed up to count below, so they may be null only when it is 0.
    if (dir->count > kMaxPictures || (dir->count > 0 && (!dir->ids || !dir->pictures)))
      rc = kFailed;
  }
  // Nothing has been stored in the members yet, so the local listing and handle must be released
  // here, the listing first.
  if (rc != 0) {
    if (dir) plugIn_->FreeDirInfo(dir);
    plugIn_->Disconnect(handle);
    return rc;
  }
  pictures_.clear();
  for (int32_t i = 0; i < dir->count; ++i) {
    const char* name = dir->pictures[i].name;
    // strnlen bounds the read when a name has no terminator within the limit; a null name becomes
    // an empty string.
    pictures_.push_back({dir->ids[i], dir->pictures[i].size,
                         name ? std::string(name, strnlen(name, kMaxNameBytes)) : std::string()});
  }
  handle_ = handle;
  dir_ = dir;
  return 0;
}

void CameraSession::Disconnect() {
  std::lock_guard lock(lock_);
  DisconnectLocked();
}

void CameraSession::DisconnectLocked() {
  if (dir_) plugIn_->FreeDirInfo(dir_);
  dir_ = nullptr;
  if (handle_) plugIn_->Disconnect(handle_);
  handle_ = nullptr;
  pictures_.clear();
}

int CameraSession::GetThumbnail(uint32_t id, std::vector<uint8_t>& dib) {
  dib.clear();
  std::lock_guard lock(lock_);
  if (!handle_) return kFailed;
  DCP_FileInfoS* info = nullptr;
  int rc = plugIn_->GetFileInfo(handle_, id, 1, &info);
  if (rc != 0) return rc;
  if (!info) return kFailed;
  // A null thumbnail skips the copy and returns 0 with dib empty.
  if (const void* thumbnail = info->thumbnail) {
    const size_t size = PackedDibSize(thumbnail, kMaxThumbnailSide);
    if (size == 0) {
      rc = kFailed;
    } else {
      const auto* bytes = static_cast<const uint8_t*>(thumbnail);
      dib.assign(bytes, bytes + size);
    }
  }
  // The record is freed on the bad-header path too, and only after the pixels are copied, since
  // thumbnail is reached through it.
  plugIn_->FreeFileInfo(info);
  return rc;
}

int CameraSession::Download(uint32_t id, const std::string& path,
                            const std::function<bool(uint64_t, uint64_t)>& progress,
                            int* systemError) {
  int ignored = 0;
  int& error = systemError ? *systemError : ignored;
  error = 0;
  std::lock_guard lock(lock_);
  if (!handle_) return kFailed;
  const CameraPicture* picture = nullptr;
  // If an id is listed twice, the last entry wins.
  for (const CameraPicture& p : pictures_)
    if (p.id == id) picture = &p;
  if (!picture || picture->size > kMaxDownload) return kFailed;
  std::vector<uint8_t> buffer;
  try {
    buffer.assign(picture->size, 0);
  } catch (const std::bad_alloc&) {
    return kFailed;
  }
  // An empty progress gives a null callback, as calling an empty std::function throws. The
  // callback is handed to GetFile while lock_ is held, so it must not call methods of this session
  // that lock.
  DCP_TransferS transfer{0, buffer.data(), progress ? &TransferProgress : nullptr,
                         const_cast<std::function<bool(uint64_t, uint64_t)>*>(&progress)};
  const int rc = plugIn_->GetFile(handle_, id, &transfer);
  if (rc != 0) return rc;
  // The file is created only after the whole transfer succeeded. When O_EXCL finds an existing
  // file, the early return below skips the unlink and leaves that file alone.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno;
    return kFailed;
  }
  bool written = WriteAll(fd, buffer.data(), buffer.size());
  if (!written) error = errno;
  // close can report a write error that came late, so it counts as a failure, but it does not
  // replace an earlier errno.
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    unlink(path.c_str());
    return kFailed;
  }
  return 0;
}

bool CameraSession::CanDelete() const {
  return plugIn_->CanDeleteFiles();
}

int CameraSession::Delete(uint32_t id) {
  std::lock_guard lock(lock_);
  if (!handle_) return kFailed;
  return plugIn_->DeleteFile(handle_, id);
}

}  // namespace plugins
