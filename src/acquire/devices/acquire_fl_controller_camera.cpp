/*
 * Connects to a camera through a plug-in session, copies its picture listing, and serves the list,
 * the previews, downloads and deletions from that copy. The picture vector and the preview slots
 * are sized together when the connection succeeds and share one index with the check marks. A
 * worker thread fills the empty preview slots and posts a message to the list window for each one,
 * while list queries read the slots through atomics. The worker uses the session and the slots
 * directly, so it has to be joined before either goes away.
 */
#include "acquire/devices/acquire_fl_controller_camera.h"

#include <unistd.h>

#include <QIcon>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "imaging/dib.h"
#include "imaging/handles.h"
#include "imaging/resize.h"
#include "platform/file_copy.h"
#include "platform/messages.h"
#include "plugins/camera_session.h"
#include "plugins/plugin.h"

namespace acquire {
namespace {

// Tries for a free temporary name before a download gives up.
constexpr int kTemporaryNameTries = 100;

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "/a.jpg" gives "/", and a bare "a.jpg" gives ".", so the result can always be joined with a
  // further name.
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A hidden name beside the target that no picture of the run takes: the download writes
// there and the picture takes its own name only once it is whole.
std::string TemporaryNameFor(const std::string& target, int attempt) {
  static std::atomic<unsigned> counter{0};
  // The name is cut to 200 bytes so that the added dots, numbers and suffix still fit the usual
  // limit of 255 bytes for a file name.
  const std::string name = NameOf(target).substr(0, 200);
  // The process id separates running processes and the counter separates calls within one. Staying
  // in the target's folder lets the final step be a rename rather than a second copy.
  return FolderOf(target) + "/." + name + "." + std::to_string(::getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(attempt) + ".part";
}

}  // namespace

imaging::SharedDib* MakeCameraThumbnail(const std::vector<std::uint8_t>& packedDib, int width,
                                        int height) {
  if (packedDib.empty() || width <= 0 || height <= 0) return nullptr;
  imaging::HGLOBAL block = imaging::GlobalAlloc(0, packedDib.size());
  if (!block) return nullptr;
  std::memcpy(imaging::GlobalLock(block), packedDib.data(), packedDib.size());
  imaging::GlobalUnlock(block);
  return FitThumbnail(new imaging::SharedDib(block), width, height);
}

// Consumes the caller's reference on every path: it is either handed back with the same bitmap or
// released. The caller must not use the old pointer after the call, even when the result is null.
imaging::SharedDib* FitThumbnail(imaging::SharedDib* shared, int width, int height) {
  if (!shared) return nullptr;
  const int w = shared->dib.GetWidth(), h = shared->dib.GetHeight();
  if (shared->dib.IsEmpty() || w <= 0 || h <= 0 || width <= 0 || height <= 0) {
    shared->Release();
    return nullptr;
  }
  if (w <= width && h <= height) return shared;
  // Scaled to fit the cell, in its own proportions.
  const double scale = std::min(double(width) / w, double(height) / h);
  // The smaller ratio wins: 160 by 90 in a cell of 80 by 60 scales by 0.5 to 80 by 45. The lower
  // bound of 1 matters for thin strips: 1000 by 2 scales by 0.08, and the height would otherwise
  // round to 0.
  const int fitW = std::max(1, int(w * scale + 0.5)), fitH = std::max(1, int(h * scale + 0.5));
  std::unique_ptr<imaging::Dib> scaled(
      imaging::ResizeDib(&shared->dib, fitW, fitH, imaging::kResizeFiltered));
  // Released only now, since the resize reads from this bitmap.
  shared->Release();
  if (!scaled || scaled->IsEmpty()) return nullptr;
  return new imaging::SharedDib(*scaled);
}

CAcquireFLControllerCamera::CAcquireFLControllerCamera(IBrowser* browser)
    : CAcquireFLController(browser) {}

CAcquireFLControllerCamera::CAcquireFLControllerCamera(DataManager* hub, app::COptions* options)
    : CAcquireFLController(hub, options) {}

CAcquireFLControllerCamera::~CAcquireFLControllerCamera() {
  // The worker is joined first because it calls the session and writes the slots. Only then can
  // the connection be closed and the slots emptied without a late preview arriving.
  StopDeviceThumbnails();
  if (session_) session_->Disconnect();
  FreeThumbnails();
}

void CAcquireFLControllerCamera::FreeThumbnails() {
  if (!thumbnails_) return;
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    if (imaging::SharedDib* dib = thumbnails_[i].exchange(nullptr)) dib->Release();
}

bool CAcquireFLControllerCamera::Connect(QWidget* /*parent*/, plugins::DC_PlugIn* plugIn,
                                         int /*modelIndex*/) {
  // One controller takes one connection for its lifetime: once a session is held, further attempts
  // return false and leave it in place.
  if (!plugIn || session_) return false;
  auto session = std::make_unique<plugins::CameraSession>(plugIn);
  const int connected = session->Connect();
  return TakeSession(std::move(session), connected);
}

bool CAcquireFLControllerCamera::ConnectTo(plugins::DC_PlugIn* plugIn, const std::string& model,
                                           const std::string& port) {
  if (!plugIn || session_) return false;
  auto session = std::make_unique<plugins::CameraSession>(plugIn);
  const int connected = session->ConnectTo(model, port);
  return TakeSession(std::move(session), connected);
}

imaging::SharedDib* CAcquireFLControllerCamera::MakeThumbnail(
    const std::vector<std::uint8_t>& packedDib, int width, int height) {
  return MakeCameraThumbnail(packedDib, width, height);
}

bool CAcquireFLControllerCamera::TakeSession(std::unique_ptr<plugins::CameraSession> session,
                                             int connected) {
  // On failure the session is destroyed on return and no member has changed, so the caller may try
  // to connect again.
  if (connected != 0) return false;
  pictures_ = session->Pictures();
  thumbnails_ = std::make_unique<std::atomic<imaging::SharedDib*>[]>(pictures_.size());
  for (std::size_t i = 0; i < pictures_.size(); ++i) thumbnails_[i].store(nullptr);
  session_ = std::move(session);
  // Must follow the assignment of the pictures, because the number of marks comes from
  // GetItemCount, which counts them.
  ResetChecks();
  return true;
}

// ---------------------------------------------------------------- the list's questions

int CAcquireFLControllerCamera::GetItemCount(bool) {
  return int(std::min<std::size_t>(pictures_.size(), INT32_MAX));
}

bool CAcquireFLControllerCamera::GetItemColumnText(int item, int column, std::string& text) {
  text.clear();
  if (column != 0 || !HasPicture(item)) return false;
  text = GetItemFileName(item);
  return true;
}

bool CAcquireFLControllerCamera::GetItemDisplayName(int item, std::string& text) {
  if (!HasPicture(item)) return false;
  text = GetItemFileName(item);
  return true;
}

std::int64_t CAcquireFLControllerCamera::GetItemSize(int item) {
  if (!HasPicture(item)) return 0;
  return pictures_[std::size_t(item)].size;
}

std::string CAcquireFLControllerCamera::GetItemFileName(int item) {
  if (!HasPicture(item)) return {};
  const plugins::CameraPicture& picture = pictures_[std::size_t(item)];
  // A picture the plug-in does not name gets one after its number.
  return picture.name.empty() ? "IMG_" + std::to_string(picture.id) : picture.name;
}

bool CAcquireFLControllerCamera::FindItemIndexById(std::int32_t serial, int& index) {
  // The list's items are numbered from 1 by their index.
  if (serial < 1 || serial > GetItemCount(true)) return false;
  // Undoes the numbering ThumbnailLoop posts: serial 1 is index 0, and 0 is never a valid serial.
  index = serial - 1;
  return true;
}

QIcon CAcquireFLControllerCamera::GetItemIcon(int, bool) {
  return QIcon::fromTheme(QStringLiteral("image-x-generic"));
}

imaging::SharedDib* CAcquireFLControllerCamera::GetItemThumbnail(int item, bool) {
  if (!thumbnails_ || !HasPicture(item)) return nullptr;
  imaging::SharedDib* dib = thumbnails_[std::size_t(item)].load(std::memory_order_acquire);
  // The caller gets a reference of its own and has to release it. A filled slot keeps its bitmap
  // until the destructor, so the pointer cannot lapse between the load and this call.
  if (dib) dib->AddRef();
  return dib;
}

imaging::SharedDib* CAcquireFLControllerCamera::QueryItemThumbnail(int item, bool flag) {
  return GetItemThumbnail(item, flag);
}

int CAcquireFLControllerCamera::GetThumbnailCount() const {
  int count = 0;
  for (std::size_t i = 0; thumbnails_ && i < pictures_.size(); ++i)
    count += thumbnails_[i].load() ? 1 : 0;
  return count;
}

// ---------------------------------------------------------------- thumbnails

void CAcquireFLControllerCamera::StartDeviceThumbnails() {
  // A worker that has run to its end still counts as joinable, so a new start does nothing until
  // StopDeviceThumbnails has joined it.
  if (!session_ || thumbnailThread_.joinable()) return;
  // An earlier stop leaves the flag set, and the new loop would end at once without this.
  stopThumbnails_.store(false);
  // The size is read here, on the calling thread, so the worker has no need of the options.
  const SIZE size = GetThumbSize();
  thumbnailThread_ = std::thread(&CAcquireFLControllerCamera::ThumbnailLoop, this, GetListWindow(),
                                 int(size.cx), int(size.cy));
}

void CAcquireFLControllerCamera::StopDeviceThumbnails() {
  if (!thumbnailThread_.joinable()) return;
  stopThumbnails_.store(true);
  // The flag is looked at only between pictures, so this waits for a fetch already under way.
  thumbnailThread_.join();
}

void CAcquireFLControllerCamera::ThumbnailLoop(HWND list, int width, int height) {
  for (std::size_t i = 0; i < pictures_.size() && !stopThumbnails_.load(); ++i) {
    // Slots filled by an earlier run are kept, so a restart fetches only what is still absent,
    // including pictures whose preview failed before.
    if (thumbnails_[i].load()) continue;
    std::vector<std::uint8_t> dib;
    if (session_->GetThumbnail(pictures_[i].id, dib) != 0 || dib.empty()) continue;
    imaging::SharedDib* thumbnail = MakeThumbnail(dib, width, height);
    if (!thumbnail) continue;
    if (imaging::SharedDib* old = thumbnails_[i].exchange(thumbnail)) old->Release();
    // The slot is filled before the message is posted, so the receiver finds the preview there.
    // The number sent is the index plus 1, as FindItemIndexById expects.
    if (list && platform::IsWindow(list))
      platform::PostMessage(list, WM_THUMBNAIL_READY, 0, LPARAM(i + 1));
  }
}

// ---------------------------------------------------------------- the device

bool CAcquireFLControllerCamera::DownloadItem(int item, const std::string& target,
                                              std::uint64_t bytesBefore,
                                              const DownloadProgress& progress, int& error) {
  error = 0;
  if (!session_ || !HasPicture(item)) return false;
  const plugins::CameraPicture& picture = pictures_[std::size_t(item)];
  // Asking before the transfer lets a cancelled run end without calling the plug-in for this
  // picture.
  if (!progress.Report(bytesBefore)) {
    error = ECANCELED;
    return false;
  }
  const auto report = [&](std::uint64_t done, std::uint64_t total) {
    // The plug-in's own units are scaled to the listed size: 50 of 200 for a picture of 4000 bytes
    // counts as 1000. A total of 0 adds nothing, and the cap keeps an overshoot from counting
    // beyond the picture.
    const std::uint64_t bytes = total ? std::min(done, total) * picture.size / total : 0;
    return progress.Report(bytesBefore + bytes);
  };
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const std::string temporary = TemporaryNameFor(target, attempt);
    int written = 0;
    const int result = session_->Download(picture.id, temporary, report, &written);
    if (result != 0) {
      // When the download fails, this value is read as an errno. Only a temporary name that is
      // already taken leads to another try; other errors end the download.
      if (written == EEXIST) continue;
      error = written;
      return false;
    }
    // Brings the run to this picture's full size even if the plug-in reported less. A cancel here
    // still discards the finished temporary file.
    if (!progress.Report(bytesBefore + picture.size)) {
      ::unlink(temporary.c_str());
      error = ECANCELED;
      return false;
    }
    // Whole: the picture takes its name, never over a file that took it meanwhile.
    error = platform::RenameNoReplace(temporary, target);
    // A failed rename, for instance because the target now exists, must not leave the hidden file
    // behind.
    if (error != 0) ::unlink(temporary.c_str());
    return error == 0;
  }
  error = EEXIST;
  return false;
}

bool CAcquireFLControllerCamera::CanDeleteFromDevice() {
  return session_ && session_->CanDelete();
}

bool CAcquireFLControllerCamera::DeleteTakenItems(const std::vector<int>& items) {
  if (!session_) return items.empty();
  for (const int item : items) {
    if (!HasPicture(item)) return false;
    // Pictures deleted before a failure stay deleted. The listing is not shortened, so the
    // remaining indexes keep their meaning throughout the loop.
    if (session_->Delete(pictures_[std::size_t(item)].id) != 0) return false;
  }
  return true;
}

}  // namespace acquire
