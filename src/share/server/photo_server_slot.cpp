/*
 * Lets the program's windows reach the photo server: one adapter object, placed in
 * PhotoServerSlot, forwards their calls to the free functions, with start and stop taking the
 * route through the wait dialog.
 */
#include "share/server/photo_server_slot.h"

#include "frames/photo_server.h"
#include "share/server/catalog_location.h"
#include "share/server/photo_server_control.h"
#include "share/server/photo_server_start.h"

namespace share {
namespace {

class PhotoServerLink final : public PhotoServer {
 public:
  // Without share:: the name would find this member again and recurse without end.
  bool IsPhotoServerInstalled() override { return share::IsPhotoServerInstalled(); }
  int GetPhotoServerState() override { return share::GetPhotoServerState(); }
  void StartPhotoServer(QWidget* parent) override { StartPhotoServerWithProgress(parent); }
  void StopPhotoServer(QWidget* parent) override { StopPhotoServerWithProgress(parent); }
  void NotePhotoServerCatalogChange(const std::string& oldCatalogPath) override {
    CheckCatalogRelocation(oldCatalogPath);
  }
  void StopPhotoServerOnExit() override { share::StopPhotoServerOnExit(); }
};

}  // namespace

void RegisterPhotoServer() {
  // Static, so the pointer in the slot stays valid after this function returns.
  static PhotoServerLink link;
  PhotoServerSlot() = &link;
}

}  // namespace share
