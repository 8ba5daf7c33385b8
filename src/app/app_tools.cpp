// The program's own tools its windows start: the screen capture and the file-association
// check.
#include "app/association_check.h"
#include "app/capture/screen_capture_dlg.h"
#include "app/picora_app.h"
#include "app/settings/global_options.h"
#include "platform/folders.h"

namespace app {

void CPicoraApp::RunScreenCapture(const ScreenCaptureRequest& request) {
  CScreenCaptureDlg dialog(request.owner);
  dialog.showTips = GetGlobalOptions().Access()->showScreenCapTips;
  dialog.DoModal();
}

void CPicoraApp::RunFileAssociations(QWidget*) {
  // Asked for by the user: the entry is written whatever the start-up check is set to.
  int perform = 1;
  VerifyAssociations(GetShellIntegrationFile(), platform::GetProgramPath(),
                     DecoderExtensions(*this), &perform);
}

}  // namespace app
