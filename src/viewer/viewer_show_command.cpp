// The viewer's slide show (command 2276): the settings dialog over its item list, then the
// list played full screen by the slide-show engine through the slot the application fills.
#include "app/settings/options.h"
#include "plugins/image/image.h"
#include "ui/cmd_ui.h"
#include "viewer/viewer_frame.h"

void Viewer::OnUpdateToolsSlideShow(ui::CmdUI& cmd) {
  plugins::Image* image = GetCurrentImage();
  cmd.Enable(SlideShowsSlot() != nullptr &&
             (items_.Count() > 1 || (image && image->IsMultiPage())));
}

void Viewer::OnToolsSlideShow() {
  SlideShows* shows = SlideShowsSlot();
  if (!shows) return;
  SlideShowRequest request;
  request.owner = this;
  request.hub = parts_.dataManager;
  request.registryRoot = RootKey();
  if (parts_.options) {
    auto display = parts_.options->GetDisplayOptions();
    request.gamma = display.Access()->useGamma ? display.Access()->gamma : 1.0;
  }
  // The viewer's items are the show's, whatever is selected elsewhere.
  request.listSelection = items_.items;
  request.listedItems = items_.items;
  request.viewerMode = true;
  request.show = &slideShow_;
  shows->RunSlideShow(request);
}
