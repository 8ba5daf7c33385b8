#pragma once
// A viewer for the application's tests: an empty frame that records the files it was asked to
// open and shows itself when it has some, so the window tables, the command line and the
// instance channel can be checked without the viewer subsystem.
#include <string>
#include <vector>

#include "frames/viewer.h"
#include "ui/frame/frame_wnd.h"

namespace app::test {

class ViewerDouble : public ui::FrameWnd, public ViewerWindow {
 public:
  explicit ViewerDouble(const WindowParts& parts);
  ~ViewerDouble() override;
  DataManager* GetDataManager() override { return parts_.dataManager; }
  COptions* GetOptions() override { return parts_.options; }
  ui::FrameWnd* GetFrameWnd() override { return this; }
  void ShowInitial() override;
  int SyncToFolder(const std::string& folder) override;
  void ToggleAutoAdvance() override { autoAdvance_ = !autoAdvance_; }
  bool OnIdle(LONG) override { return false; }
  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }
  const std::vector<std::string>& GetFiles() const { return files_; }
  const ViewerOpenRequest& GetLastRequest() const { return lastRequest_; }
  bool IsAutoAdvancing() const { return autoAdvance_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  LRESULT OnOpenFiles(WPARAM, LPARAM request);
  WindowParts parts_;
  std::vector<std::string> files_;
  ViewerOpenRequest lastRequest_;
  bool autoAdvance_ = false;
};

class ViewerDoubleFactory : public ViewerFactory {
 public:
  ViewerWindow* NewViewer(const WindowParts& parts) override { return new ViewerDouble(parts); }
};

}  // namespace app::test
