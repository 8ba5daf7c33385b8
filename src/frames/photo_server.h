#pragma once
// The photo web server as the rest of the program sees it: whether it is installed, its
// state and its start and stop (each with its wait dialog), the mark left when the catalog
// moved, and its step at exit. The sharing subsystem fills the slot at start-up; while it is
// empty sharing is not installed.
#include <string>

class QWidget;

// GetPhotoServerState's answers.
enum PhotoServerState {
  kPhotoServerStarting = 0,
  kPhotoServerRunning = 1,
  kPhotoServerStopped = 2,
  kPhotoServerStopping = 3,
  kPhotoServerNotInstalled = 4,
  kPhotoServerUnknown = 5,
};

class PhotoServer {
 public:
  virtual ~PhotoServer() = default;
  virtual bool IsPhotoServerInstalled() = 0;
  virtual int GetPhotoServerState() = 0;
  // The start and stop the user asks for, with the wait dialog over `parent` and the
  // messages of a failure.
  virtual void StartPhotoServer(QWidget* parent) = 0;
  virtual void StopPhotoServer(QWidget* parent) = 0;
  // Called after "DBPath" changed from `oldCatalogPath`.
  virtual void NotePhotoServerCatalogChange(const std::string& oldCatalogPath) = 0;
  // Stops the server unless its settings keep it running.
  virtual void StopPhotoServerOnExit() = 0;
};

inline PhotoServer*& PhotoServerSlot() {
  static PhotoServer* server = nullptr;
  return server;
}
