#pragma once
// The preview control the Preview pane hosts. It stands in for the control until it is
// built: it keeps what it is asked to show, clear, refresh and reload.
#include "model/data_manager.h"
#include "trees/stand_in_wnd.h"

class IBrowser;
namespace app {
class CPicoraColorManager;
}  // namespace app

class CPreviewCtrl : public CStandInWnd {
 public:
  CPreviewCtrl(IBrowser* host, app::CPicoraColorManager* colorManager)
      : host_(host), colorManager_(colorManager) {}

  bool Create(QWidget* parent, UINT id, const char* name);
  IBrowser* GetHost() const { return host_; }
  app::CPicoraColorManager* GetColorManager() const { return colorManager_; }

  void ShowItem(const DirEntryRefCountPtr& item);
  void ClearPreview();
  void RefreshPreview();
  // Loads the image again with the current options; 1 when it did.
  int ReloadPreview();
  // The pane was shown or hidden.
  void OnShowWindow(bool show);

 private:
  IBrowser* host_;
  app::CPicoraColorManager* colorManager_;
};
