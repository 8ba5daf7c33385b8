#pragma once
// The photo web server as the rest of the program sees it: whether it is installed, the mark
// left when the catalog moved, and its step at exit. The sharing subsystem fills the slot at
// start-up; while it is empty sharing is not installed.
#include <string>

class PhotoServer {
 public:
  virtual ~PhotoServer() = default;
  virtual bool IsPhotoServerInstalled() = 0;
  // Called after "DBPath" changed from `oldCatalogPath`.
  virtual void NotePhotoServerCatalogChange(const std::string& oldCatalogPath) = 0;
  // Stops the server unless its settings keep it running.
  virtual void StopPhotoServerOnExit() = 0;
};

inline PhotoServer*& PhotoServerSlot() {
  static PhotoServer* server = nullptr;
  return server;
}
