/*
 * Drives a viewer window through its message map: an open request arrives at OnOpenFiles, which
 * updates the file list and shows the window as soon as the list holds something. An accepted
 * close deletes the window, and its destructor then reports to the application, if there is one.
 */
#include "viewer_double.h"

#include <QCloseEvent>
#include <filesystem>
#include <system_error>

#include "app/picora_app.h"
#include "platform/test_hooks.h"

namespace app::test {

ViewerDouble::ViewerDouble(const WindowParts& parts) : parts_(parts) {
  // Qt deletes the object after an accepted close, so it has to live on the heap, as the factory's
  // new provides.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1024, 700);
  SetWindowText(kProductName);
}

ViewerDouble::~ViewerDouble() {
  if (parts_.application) parts_.application->OnViewerClosed(this, parts_.dataManager);
}

const ui::MessageMap& ViewerDouble::BaseMap() {
  static const auto map = ui::MessageMap::For<ViewerDouble>(ui::FrameWnd::BaseMap())
                              .Message(WM_VIEWER_OPEN_FILES, &ViewerDouble::OnOpenFiles);
  return map;
}

void ViewerDouble::closeEvent(QCloseEvent* event) {
  if (platform::testhooks::RefuseClose()) {
    // An ignored event also stops the deletion on close.
    event->ignore();
    return;
  }
  ui::FrameWnd::closeEvent(event);
}

void ViewerDouble::ShowInitial() {
  show();
  activateWindow();
}

int ViewerDouble::SyncToFolder(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return 0;
  SetWindowText(folder + " - " + kProductName);
  return 1;
}

LRESULT ViewerDouble::OnOpenFiles(WPARAM, LPARAM request) {
  const auto& open = *reinterpret_cast<const ViewerOpenRequest*>(request);
  lastRequest_ = open;
  if (!open.addToList) files_.clear();
  files_.insert(files_.end(), open.files.begin(), open.files.end());
  if (!files_.empty() && !isVisible()) ShowInitial();
  return files_.empty() ? 0 : 1;
}

}  // namespace app::test
