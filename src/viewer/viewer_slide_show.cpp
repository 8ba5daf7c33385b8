// Stepping through the viewer's list: the navigation commands with their enabling, the
// pages of a multi-page image, reloading in place, and the auto advance (slide show) that
// the viewer window runs itself on timer 100.
#include <QCursor>
#include <QToolBar>
#include <algorithm>

#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "ui/cmd_ui.h"
#include "viewer/viewer_frame.h"

namespace {

constexpr int kPaneLoadTime = 6;

}  // namespace

// The map is a function-local static, so it is built on the first call and the same object is
// returned afterwards. The page commands are registered as one id range with a single handler
// pair, and the handlers tell them apart by id. An id added between VIEWER_VIEW_PAGEFIRST and
// VIEWER_VIEW_PAGELAST would therefore reach OnPageCommand too.
const ui::MessageMap& Viewer::ItemListMap() {
  static const auto map =
      ui::MessageMap::For<Viewer>(ui::FrameWnd::BaseMap())
          .Message(WM_VIEWER_SET_ITEMS, &Viewer::OnSetItemsMessage)
          .Command(NEXTIMAGE, &Viewer::OnNextImage)
          .Update(NEXTIMAGE, &Viewer::OnUpdateNextImage)
          .Command(PREVIMAGE, &Viewer::OnPrevImage)
          .Update(PREVIMAGE, &Viewer::OnUpdatePrevImage)
          .Command(VIEWER_VIEW_FIRST, &Viewer::OnViewFirst)
          .Update(VIEWER_VIEW_FIRST, &Viewer::OnUpdateViewFirst)
          .Command(VIEWER_VIEW_LAST, &Viewer::OnViewLast)
          .Update(VIEWER_VIEW_LAST, &Viewer::OnUpdateViewLast)
          .Command(VIEWER_VIEW_SSNEXT, &Viewer::OnSlideShowNext)
          .Update(VIEWER_VIEW_SSNEXT, &Viewer::OnUpdateSlideShowStep)
          .Command(VIEWER_VIEW_SSPREV, &Viewer::OnSlideShowPrev)
          .Update(VIEWER_VIEW_SSPREV, &Viewer::OnUpdateSlideShowStep)
          .CommandRange(VIEWER_VIEW_PAGEFIRST, VIEWER_VIEW_PAGELAST, &Viewer::OnPageCommand)
          .UpdateRange(VIEWER_VIEW_PAGEFIRST, VIEWER_VIEW_PAGELAST, &Viewer::OnUpdatePageCommand)
          .Command(VIEWER_VIEW_RELOAD, &Viewer::OnReload)
          .Update(VIEWER_VIEW_RELOAD, &Viewer::OnUpdateReload)
          .Command(VIEWER_TOOLS_STOPRESUME, &Viewer::OnStopResume)
          .Update(VIEWER_TOOLS_STOPRESUME, &Viewer::OnUpdateStopResume)
          .Command(VIEWER_SS_PAUSE, &Viewer::OnSlideShowPause)
          .Update(VIEWER_SS_PAUSE, &Viewer::OnUpdateSlideShowPause)
          .Command(VIEWER_SS_PLAY, &Viewer::OnSlideShowPlay)
          .Update(VIEWER_SS_PLAY, &Viewer::OnUpdateSlideShowPlay)
          .Command(VIEWER_TOOLS_SYNCTOFOLDER, &Viewer::OnSyncToFolder)
          .Update(VIEWER_TOOLS_SYNCTOFOLDER, &Viewer::OnUpdateSyncToFolder)
          // the full-screen slide show
          .Command(VIEWER_TOOLS_SLIDESHOW, &Viewer::OnToolsSlideShow)
          .Update(VIEWER_TOOLS_SLIDESHOW, &Viewer::OnUpdateToolsSlideShow);
  return map;
}

int Viewer::NextIndex(int direction, bool wrap) {
  // In edit mode the steps pass over media items, which the editor cannot take.
  return items_.NextIndex(direction, wrap, editMode_, [this](int index) {
    // The index is used unchecked, so the list must call back only with positions inside items. An
    // empty entry answers false and counts as an ordinary item, not as one to pass over.
    const DirEntryRefCountPtr& item = items_.items[std::size_t(index)];
    return item && item->IsMedia();
  });
}

void Viewer::BuildRandomOrder() {
  items_.BuildRandomOrder();
}

// Callers test this before they touch the slide show, so a refused step leaves a running show
// running.
bool Viewer::NavigationGuarded() const {
  // An open edit operation or a running save.
  return saving_ || editOperationOpen_;
}

// ---------------------------------------------------------------- steps

void Viewer::OnNextImage() {
  if (NavigationGuarded()) return;
  StopSlideShow();
  if (items_.current >= items_.LastIndex()) return;
  const int next = NextIndex(viewer::kStepForward, false);
  // Arriving at the last item turns the direction round, because nothing lies beyond it. With a
  // LastIndex of 4, a step from 2 to 3 stays forward, while a step from 3 to 4 leaves
  // stepDirection_ backward.
  stepDirection_ = next == items_.LastIndex() ? viewer::kStepBackward : viewer::kStepForward;
  StepKeepingPointer(NEXTIMAGE, next);
}

void Viewer::OnPrevImage() {
  if (NavigationGuarded()) return;
  StopSlideShow();
  if (items_.current <= 0) return;
  const int next = NextIndex(viewer::kStepBackward, false);
  // The mirror of OnNextImage: a step from 1 to 0 leaves the direction forward, since index 0 has
  // nothing before it.
  stepDirection_ = next == 0 ? viewer::kStepForward : viewer::kStepBackward;
  StepKeepingPointer(PREVIMAGE, next);
}

void Viewer::StepKeepingPointer(UINT command, int index) {
  // The lambda captures index by reference, so it has to run before this method returns and must
  // not be stored for later.
  KeepPointerOnButton(command, [&] { ShowImage(index, false); });
}

void Viewer::OnUpdateNextImage(ui::CmdUI& cmd) {
  cmd.Enable(items_.current < items_.LastIndex());
}

void Viewer::OnUpdatePrevImage(ui::CmdUI& cmd) {
  cmd.Enable(items_.Count() > 0 && items_.current > 0);
}

void Viewer::OnViewFirst() {
  // The show ends even when the first item is already shown and the command then moves nowhere.
  StopSlideShow();
  if (items_.current <= 0) return;
  stepDirection_ = viewer::kStepForward;
  ShowImage(0, false);
}

void Viewer::OnUpdateViewFirst(ui::CmdUI& cmd) {
  cmd.Enable(items_.current > 0);
}

void Viewer::OnViewLast() {
  StopSlideShow();
  if (items_.current >= items_.LastIndex()) return;
  stepDirection_ = viewer::kStepBackward;
  ShowImage(items_.LastIndex(), false);
}

void Viewer::OnUpdateViewLast(ui::CmdUI& cmd) {
  cmd.Enable(items_.current + 1 != items_.Count());
}

// One manual step within the show. The timer is killed first and set again after the load, so the
// new picture gets a full delay instead of the rest of the old one. Dropping advancePending_
// cancels a flip still waiting for the read-ahead, which would otherwise follow this step with a
// second one.
void Viewer::SlideShowStep(int direction) {
  KillTimer(kAutoAdvanceTimer);
  advancePending_ = false;
  stepDirection_ = direction;
  const viewer::ItemSettings s = ReadItemSettings();
  ShowImage(NextIndex(direction, s.wrap), false);
  if (autoAdvanceRunning_) SetTimer(kAutoAdvanceTimer, UINT(std::max(1, s.flipDelay)));
}

void Viewer::OnSlideShowNext() {
  if (NavigationGuarded()) return;
  const viewer::ItemSettings s = ReadItemSettings();
  // Sequence mode 2 walks the random order. Without wrapping, its last position is the end of the
  // show, so the command does nothing there and the timer keeps its state.
  if (s.sequenceMode == 2 && !s.wrap && items_.random.IsBuilt() &&
      items_.RandomPosition() == items_.LastIndex())
    return;
  SlideShowStep(viewer::SlideShowDirection(s.sequenceMode));
}

void Viewer::OnSlideShowPrev() {
  if (NavigationGuarded()) return;
  const viewer::ItemSettings s = ReadItemSettings();
  // Going back in random mode needs an order that exists and a position past its start. With
  // wrapping on, neither is asked for and NextIndex decides.
  if (s.sequenceMode == 2 && !s.wrap && (!items_.random.IsBuilt() || items_.RandomPosition() == 0))
    return;
  SlideShowStep(viewer::SlideShowBackDirection(s.sequenceMode));
}

void Viewer::OnUpdateSlideShowStep(ui::CmdUI& cmd) {
  cmd.Enable(items_.Count() > 1);
}

// ---------------------------------------------------------------- pages

bool Viewer::PageTarget(UINT id, int& target) const {
  // Computes the page a command leads to and returns false when there is nowhere to go.
  // OnPageCommand and OnUpdatePageCommand both rely on it, so a command is greyed exactly when
  // running it would do nothing.
  plugins::Image* image = items_.currentImage.get();
  if (!image || items_.pluginViewShown) return false;
  // While the decode thread runs, only an image already known to be multi-page gets as far as the
  // page count below.
  if (view_ && view_->IsDecodeThreadRunning() && !image->IsMultiPage()) return false;
  const int pages = image->GetPageCount();
  if (pages < 2 || image->IsAnimated()) return false;
  const int page = view_ ? view_->GetShownFrame() : image->GetCurrentPage();
  switch (id) {
    case VIEWER_VIEW_PAGEFIRST:
      target = 0;
      break;
    case VIEWER_VIEW_PAGENEXT:
      target = page + 1;
      break;
    case VIEWER_VIEW_PAGEPREV:
      target = page - 1;
      break;
    default:
      target = pages - 1;
      break;
  }
  // Page numbers start at 0. With 4 pages and page 3 shown, next gives 4 and fails the upper
  // bound; with page 0 shown, first gives 0 and fails because it is the current page.
  return target >= 0 && target < pages && target != page;
}

void Viewer::OnPageCommand(UINT id) {
  int target = 0;
  if (!PageTarget(id, target)) return;
  ShowPageOf(target);
}

void Viewer::OnUpdatePageCommand(ui::CmdUI& cmd) {
  int target = 0;
  cmd.Enable(PageTarget(cmd.Id(), target));
}

void Viewer::ShowPage(int n) {
  plugins::Image* image = items_.currentImage.get();
  if (!image) return;
  const int page = view_ ? view_->GetShownFrame() : image->GetCurrentPage();
  // The page already shown and numbers out of range are ignored, so callers can pass a computed
  // page without checking it first.
  if (n == page || n < 0 || n >= image->GetPageCount()) return;
  ShowPageOf(n);
}

void Viewer::ShowPageOf(int n) {
  plugins::Image* image = items_.currentImage.get();
  if (!image || !view_) return;
  // The background decode is stopped before any page is freed, and the new page is set before
  // ShowImage is called again for the same list index. Setting it later would have ShowImage run
  // with the old page.
  view_->StopBackgroundDecode();
  // A decode thread still inside the image keeps its page; nothing is freed under it.
  if (!view_->IsDecodeThreadRunning()) image->FreePage(-1);
  if (n != 0) view_->SetPlaceholder(nullptr, 2);
  view_->SetPage(n);
  ScrollViewToOrigin();
  ShowImage(items_.current, false);
}

// ---------------------------------------------------------------- reload in place

void Viewer::OnReload() {
  if (!GetCurrentItem()) return;
  ReloadImage(false, true);
}

void Viewer::OnUpdateReload(ui::CmdUI& cmd) {
  cmd.Enable(GetCurrentItem() != nullptr);
}

// ---------------------------------------------------------------- the auto advance

bool Viewer::IsSlideShowRunning() const {
  return autoAdvanceRunning_;
}

void Viewer::StartSlideShow() {
  const viewer::ItemSettings s = ReadItemSettings();
  // The random order is made whatever the sequence mode, as long as there are items, so that it
  // exists if the mode changes during the show.
  if (!items_.random.IsBuilt() && items_.Count() > 0) items_.BuildRandomOrder();
  // A random show that starts on the last position of its order would have nothing left to play,
  // so the items are shuffled anew.
  if (s.sequenceMode == 2 && items_.RandomPosition() == items_.LastIndex())
    items_.BuildRandomOrder();
  // The delay is raised to at least 1 before the cast, because a negative value would become a
  // huge unsigned one: -5 gives 1. If no timer can be had, the method leaves before the running
  // flag is set.
  if (!SetTimer(kAutoAdvanceTimer, UINT(std::max(1, s.flipDelay)))) return;
  stepDirection_ = viewer::SlideShowDirection(s.sequenceMode);
  autoAdvanceRunning_ = true;
  autoAdvancePaused_ = false;
  ReadAhead();
  lastAutoAdvanceCursor_ = QCursor::pos();
  // This has to follow the setting of autoAdvanceRunning_, since PlaySlideSound stays silent while
  // the flag is false.
  PlaySlideSound(s);
}

void Viewer::PlaySlideSound(const viewer::ItemSettings& s) {
  // The sound of the picture now shown replaces whatever played; a picture without one
  // leaves the last sound to end by itself.
  if (autoAdvanceRunning_ && s.playAudio && CurrentItemHasAudio()) PlayItemAudio(1);
}

void Viewer::StopSlideShow() {
  // Safe to call without a show, which is why the navigation commands call it unconditionally. The
  // paused flag is left alone here; StartSlideShow clears it.
  if (!autoAdvanceRunning_) return;
  KillTimer(kAutoAdvanceTimer);
  autoAdvanceRunning_ = false;
  advancePending_ = false;
}

void Viewer::OnStopResume() {
  if (autoAdvanceRunning_) {
    StopSlideShow();
    return;
  }
  plugins::Image* image = items_.currentImage.get();
  const bool pages =
      image && !(view_ && view_->IsDecodeThreadRunning()) && image->GetPageCount() > 1;
  // A single item is enough when it has several pages, because the timer steps through pages
  // before it moves to another item.
  if (items_.Count() > 1 || pages) StartSlideShow();
}

void Viewer::OnUpdateStopResume(ui::CmdUI& cmd) {
  cmd.SetCheck(autoAdvanceRunning_ ? 1 : 0);
  plugins::Image* image = items_.currentImage.get();
  const bool pages =
      image && !(view_ && view_->IsDecodeThreadRunning()) && image->GetPageCount() > 1;
  cmd.Enable(items_.Count() > 1 || pages);
}

void Viewer::OnSlideShowPause() {
  // The timer keeps ticking during a pause and OnAutoAdvanceTimer returns at once. After Play, the
  // show therefore moves on at the next tick, not after a fresh delay.
  autoAdvancePaused_ = true;
}

void Viewer::OnSlideShowPlay() {
  autoAdvancePaused_ = false;
}

void Viewer::OnUpdateSlideShowPause(ui::CmdUI& cmd) {
  cmd.Enable(!autoAdvancePaused_);
}

void Viewer::OnUpdateSlideShowPlay(ui::CmdUI& cmd) {
  cmd.Enable(autoAdvancePaused_);
}

void Viewer::OnAutoAdvanceTimer() {
  // This return and the two decoding checks below leave the timer set, so the flip is simply tried
  // again one delay later.
  if (autoAdvancePaused_) return;
  plugins::Image* image = items_.currentImage.get();
  if (view_ && view_->IsDecodeThreadRunning()) return;
  if (image && image->IsDecoding()) return;
  const viewer::ItemSettings s = ReadItemSettings();
  plugins::Image* ahead = items_.ahead.image.get();
  if (s.autoFlipReady && ahead && ahead->IsDecoding()) {
    // The flip waits for the next image; the ahead decode runs it when it completes.
    advancePending_ = true;
    // The timer is not needed while the flip waits, and a further tick would only find the same
    // state.
    KillTimer(kAutoAdvanceTimer);
    return;
  }
  KillTimer(kAutoAdvanceTimer);
  advancePending_ = false;
  stepDirection_ = viewer::SlideShowDirection(s.sequenceMode);
  const int pages = image ? image->GetPageCount() : 0;
  const int page = image ? (view_ ? view_->GetShownFrame() : image->GetCurrentPage()) : 0;
  // Pages come before items. For an image of 3 pages on page 0, 1 < 3 shows page 1; on page 2, 3 <
  // 3 fails. A lone image then starts again at page 0 whatever the wrap setting, while a longer
  // list goes on to its next item.
  if (image && page + 1 < pages && !items_.pluginViewShown) {
    ShowPage(page + 1);
  } else if (items_.Count() == 1 && pages > 1 && page == pages - 1) {
    ShowPage(0);
  } else {
    ShowImage(NextIndex(stepDirection_, s.wrap), false);
  }
  // The flag is tested again after the step, so a show that was stopped during the load is not
  // started again by its own timer.
  if (autoAdvanceRunning_) SetTimer(kAutoAdvanceTimer, UINT(std::max(1, s.flipDelay)));
}
