#pragma once
// The host's side of a camera plug-in: one connection with the camera's picture list copied
// at once, thumbnails copied out of the plug-in's records, downloads into a buffer of the
// picture's size written unchanged to a new file, and deletion. Calls on one connection are
// serialised by its own lock (thumbnails come from a worker thread while the user acts).
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "plugins/plugin.h"

namespace plugins {

struct CameraPicture {
  uint32_t id = 0;
  uint32_t size = 0;  // bytes of the picture file
  std::string name;   // as the plug-in names it (at most kMaxNameBytes); may be empty
};

class CameraSession {
 public:
  // A picture above this size is not downloaded: the buffer would be the plug-in's claim.
  static constexpr uint32_t kMaxDownload = 2u << 30;
  // The largest thumbnail side taken from a plug-in.
  static constexpr int32_t kMaxThumbnailSide = 4096;
  // The longest picture name read from a plug-in's listing.
  static constexpr size_t kMaxNameBytes = 4096;

  explicit CameraSession(DC_PlugIn* plugIn);
  ~CameraSession();
  CameraSession(const CameraSession&) = delete;
  CameraSession& operator=(const CameraSession&) = delete;

  // Connects and lists the pictures. A failed listing disconnects at once and keeps no
  // connection. 0 or the plug-in's code (-1 for a listing the host cannot read).
  int Connect();
  // The same with the camera of `model` on `port` rather than the one the plug-in chooses.
  int ConnectTo(const std::string& model, const std::string& port);
  // Frees the listing, then disconnects.
  void Disconnect();
  bool IsConnected() const;
  std::vector<CameraPicture> Pictures() const;

  // The picture's thumbnail as a packed DIB (header, colour table, pixels); 0 with `dib`
  // empty when the plug-in has none, -1 for a thumbnail whose header is not a sane bitmap.
  int GetThumbnail(uint32_t id, std::vector<uint8_t>& dib);
  // Downloads the picture into a new file at `path` (never over an existing file or link);
  // nothing is left at `path` on failure. `systemError`, when given, receives the errno of a
  // failure to write the file (0 for the plug-in's own failures).
  int Download(uint32_t id, const std::string& path,
               const std::function<bool(uint64_t done, uint64_t total)>& progress = nullptr,
               int* systemError = nullptr);
  int Delete(uint32_t id);
  // Whether the plug-in deletes pictures on the camera.
  bool CanDelete() const;

 private:
  void DisconnectLocked();
  int ConnectLocked(const std::string* model, const std::string* port);

  mutable std::mutex lock_;
  DC_PlugIn* plugIn_;
  DCP_HCONNECT handle_ = nullptr;
  DCP_DirInfoS* dir_ = nullptr;
  std::vector<CameraPicture> pictures_;
};

// The bytes of a packed DIB whose header is at `dib`, counted from its header (masks, colour
// table and pixel rows); 0 when the header is not one this host reads or is larger than
// `maxSide` in either direction.
size_t PackedDibSize(const void* dib, int32_t maxSide);

}  // namespace plugins
