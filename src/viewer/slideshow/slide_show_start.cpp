/*
 * Fills the slide-show slot with an object that lists the effect names, builds small transition
 * previews, opens the screen saver's settings and runs full-screen shows. A run goes from the
 * request to a settings object, then to the dialog, which is given a show created beforehand and
 * starts it. The dialog works on borrowed pointers to the settings and the show, so both are
 * declared before it and outlive it. Who owns the show is settled only after a successful start.
 */
#include "viewer/slideshow/slide_show_start.h"

#include <new>

#include "app/settings/slide_show_options.h"
#include "ui/message_box.h"
#include "ui/window.h"
#include "viewer/slideshow/slide_show.h"
#include "viewer/slideshow/slide_show_dlg.h"
#include "viewer/slideshow/slide_show_pages.h"
#include "viewer/slideshow/transitions.h"

namespace viewer {

namespace {

constexpr UINT kStringNeedsDisplay = 1478;
constexpr UINT kStringSlideShowCaption = 32;
constexpr UINT kStringCreateFailed = 728;

// The two built-in pictures, shown in turn with one transition on a black background.
class EngineTransitionPreview : public TransitionPreview {
 public:
  static constexpr int kDelayMs = 2000;
  static constexpr int kFrames = 10;

  // False when a picture cannot be loaded or the child window cannot be made; the caller then
  // drops the whole object. The slides and their transition are in place before the window exists.
  bool Create(QWidget* parent, const QRect& area, UINT id, int transition) {
    for (int i = 0; i < 2; ++i)
      if (!sources_[i].LoadResourceImage(kPreviewPictures[i])) return false;
    show_ = std::make_unique<CSlideShow>();
    show_->SetDelay(kDelayMs);
    for (int i = 0; i < 2; ++i) {
      slides_[i] = new CSlideShowItem(&sources_[i]);
      slides_[i]->background = 0;
      show_->AddSlide(slides_[i]);
    }
    Pick(transition);
    show_->SetTransitionFrames(kFrames);
    show_->SetShowControlBar(0);
    if (!show_->CreateChild(parent, area, int(id))) return false;
    ui::SetControlId(show_.get(), id);
    show_->show();
    return true;
  }
  ~EngineTransitionPreview() override {
    // The slides borrow the sources: the engine goes first.
    show_.reset();
  }
  QWidget* Widget() override { return show_.get(); }
  // Needs a successful Create, since the show and both slides are null until then.
  void SetTransition(int transition) override {
    Pick(transition);
    show_->Pause(1);
    show_->Resume(1);
  }
  int GetTransition() const override { return transition_; }

 private:
  static constexpr UINT kPreviewPictures[2] = {4069, 4070};

  // -2 gives both slides the full list, indices 0 to kTransitionCount - 1; any other value goes to
  // them unchanged as their single transition.
  void Pick(int transition) {
    transition_ = transition;
    std::vector<int> all;
    for (int i = 0; i < kTransitionCount; ++i) all.push_back(i);
    for (CSlideShowItem* slide : slides_) {
      if (transition == -2)
        slide->SetTransitions(all, -1);
      else
        slide->SetTransition(transition);
    }
  }

  CSlideShowBasicPage::CImageSrcEx sources_[2];
  // Handed to the show by AddSlide and not deleted here; kept so that Pick can reach them later.
  CSlideShowItem* slides_[2] = {nullptr, nullptr};
  std::unique_ptr<CSlideShow> show_;
  int transition_ = -1;
};

class EngineSlideShows : public SlideShows {
 public:
  std::vector<std::string> GetTransitionNames() const override {
    // A temporary engine that never gets a window, made only to be asked for its names.
    CSlideShow engine;
    std::vector<std::string> names;
    engine.GetTransitionNames(names);
    return names;
  }
  std::unique_ptr<TransitionPreview> CreateTransitionPreview(QWidget* parent, const QRect& area,
                                                             UINT id, int transition) override {
    if (!CSlideShow::IsDirectXAvailable()) return nullptr;
    auto preview = std::make_unique<EngineTransitionPreview>();
    if (!preview->Create(parent, area, id, transition)) return nullptr;
    return preview;
  }
  int ConfigureScreenSaver(QWidget* owner, DataManager* hub,
                           const std::string& registryRoot) override {
    // Locals go in reverse order: the dialog first, then the options, which save, and this engine
    // last.
    CSlideShow preview;
    // Saved when it goes, whatever the dialog did with it.
    app::CSlideShowOptions options(registryRoot, app::kScreenSaverPrefix);
    CSlideShowDlg dialog(owner);
    dialog.SetScreenSaverMode();
    dialog.SetOptions(&options);
    dialog.SetDataManager(hub);
    dialog.SetSlideShow(&preview);
    return dialog.DoModal();
  }
  void RunSlideShow(const SlideShowRequest& request) override {
    if (!CSlideShow::IsDirectXAvailable()) {
      ui::MessageBox(request.owner, kStringNeedsDisplay, kStringSlideShowCaption,
                     ui::MB_OK | ui::MB_ICONINFORMATION);
      return;
    }
    // An earlier show of the caller's is destroyed before the dialog opens, so it is gone even if
    // the user then cancels.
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
    // A browser request with configure off and a dialog that reports no need to be shown goes
    // straight to StartShow. A viewer request or one with configure on always opens the dialog.
    const bool quickStart = !request.viewerMode && !request.configure && !dialog.NeedsDialog();
    if (!quickStart) {
      if (!request.configure && !request.viewerMode) dialog.SetStartOnFileSelection();
      // Leaving here, or after a failed start below, destroys the new show with its unique_ptr,
      // and the caller's slot stays empty.
      if (dialog.DoModal() != ui::IDOK) return;
    }
    if (!dialog.StartShow()) return;
    // With a slot the caller owns the running show; without one nobody holds it, so the window
    // must delete itself when it closes.
    if (request.show)
      *request.show = std::move(show);
    else
      show.release()->setAttribute(Qt::WA_DeleteOnClose);
  }
};

}  // namespace

// The static object lives until the program ends, so the pointer in the slot stays valid; a second
// call stores the same address.
void RegisterSlideShows() {
  static EngineSlideShows shows;
  SlideShowsSlot() = &shows;
}

}  // namespace viewer
