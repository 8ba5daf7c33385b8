#include "app/app_tools.h"

#include "app/association_check.h"
#include "app/capture/screen_capture_dlg.h"
#include "app/picora_app.h"
#include "app/settings/global_options.h"
#include "frames/app_tools.h"
#include "platform/folders.h"

namespace app {

namespace {

class ApplicationTools : public AppTools {
 public:
  explicit ApplicationTools(CPicoraApp& application) : application_(application) {
    AppToolsSlot() = this;
  }
  ~ApplicationTools() override {
    if (AppToolsSlot() == this) AppToolsSlot() = nullptr;
  }

  void RunScreenCapture(const ScreenCaptureRequest& request) override {
    CScreenCaptureDlg dialog(request.owner);
    {
      auto global = application_.GetGlobalOptions();
      dialog.showTips = global.Access()->showScreenCapTips;
    }
    dialog.DoModal();
  }

  void RunFileAssociations(QWidget*) override {
    // Asked for by the user: the entry is written whatever the start-up check is set to.
    int perform = 1;
    VerifyAssociations(application_.GetShellIntegrationFile(), platform::GetProgramPath(),
                       DecoderExtensions(application_), &perform);
  }

 private:
  CPicoraApp& application_;
};

}  // namespace

std::unique_ptr<AppTools> InstallAppTools(CPicoraApp& application) {
  return std::make_unique<ApplicationTools>(application);
}

}  // namespace app
