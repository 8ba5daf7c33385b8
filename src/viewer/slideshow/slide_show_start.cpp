#include "viewer/slideshow/slide_show_start.h"

#include <new>

#include "app/settings/slide_show_options.h"
#include "ui/message_box.h"
#include "viewer/slideshow/slide_show.h"
#include "viewer/slideshow/slide_show_dlg.h"

namespace viewer {

namespace {

constexpr UINT kStringNeedsDisplay = 1478;
constexpr UINT kStringSlideShowCaption = 32;
constexpr UINT kStringCreateFailed = 728;

class EngineSlideShows : public SlideShows {
 public:
  void RunSlideShow(const SlideShowRequest& request) override {
    if (!CSlideShow::IsDirectXAvailable()) {
      ui::MessageBox(request.owner, kStringNeedsDisplay, kStringSlideShowCaption,
                     ui::MB_OK | ui::MB_ICONINFORMATION);
      return;
    }
    if (request.show) request.show->reset();
    std::unique_ptr<CSlideShow> show(new (std::nothrow) CSlideShow);
    if (!show) {
      ui::MessageBox(request.owner, kStringCreateFailed, kStringSlideShowCaption, ui::MB_OK);
      return;
    }
    show->gamma = request.gamma;
    // Saved when it goes, whatever the dialog did with it.
    app::CSlideShowOptions options(request.registryRoot, app::kSlideShowPrefix);
    CSlideShowDlg dialog(request.owner);
    dialog.SetOptions(&options);
    dialog.SetDataManager(request.hub);
    dialog.SetSlideShow(show.get());
    if (request.viewerMode) {
      dialog.SetSelection(request.listSelection, 1);
      dialog.SetViewerMode();
    } else {
      dialog.SetSelection(request.listSelection, 0);
      dialog.SetFolderItems(request.listedItems);
      dialog.SetBasketItems(request.basketSelection);
    }
    const bool quickStart = !request.viewerMode && !request.configure && !dialog.NeedsDialog();
    if (!quickStart) {
      if (!request.configure && !request.viewerMode) dialog.SetStartOnFileSelection();
      if (dialog.DoModal() != ui::IDOK) return;
    }
    if (!dialog.StartShow()) return;
    if (request.show)
      *request.show = std::move(show);
    else
      show.release()->setAttribute(Qt::WA_DeleteOnClose);
  }
};

}  // namespace

void RegisterSlideShows() {
  static EngineSlideShows shows;
  SlideShowsSlot() = &shows;
}

}  // namespace viewer
