// Placeholder bodies of the item list's members, so the frame links and runs before the
// item list stands: nothing is listed, nothing is shown. The item list's own files define
// these members and remove this file.
#include "app/picora_app.h"
#include "viewer/viewer_frame.h"

const ui::MessageMap& Viewer::ItemListMap() {
  static const auto map = ui::MessageMap::For<Viewer>(ui::FrameWnd::BaseMap());
  return map;
}

DirEntryRefCountPtr Viewer::GetCurrentItem() const {
  return {};
}

plugins::Image* Viewer::GetCurrentImage() const {
  return nullptr;
}

plugins::Image* Viewer::GetAheadImage() const {
  return nullptr;
}

bool Viewer::IsCurrentDecodingBands() const {
  return false;
}

void Viewer::StopCurrentBandDecode() {}

bool Viewer::OpenFiles(const ViewerOpenRequest&) {
  return false;
}

void Viewer::ClearItems() {}

void Viewer::UpdateTitle() {
  SetWindowText(std::string(app::kProductName) + " " + app::kVersionText);
}

void Viewer::UpdateStatusBar() {}

void Viewer::UpdateOverlays() {}

bool Viewer::ConfirmDiscardEdits(bool* cancelled) {
  if (cancelled) *cancelled = false;
  history_.Clear();
  return true;
}

void Viewer::OnAutoAdvanceTimer() {
  KillTimer(kAutoAdvanceTimer);
}
