// The viewer's idle work, its timers and what follows an image reaching the screen.
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include "app/settings/browser_options.h"
#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "foundation/util/format_helpers.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "panes/docking_control_bar.h"
#include "panes/status_bar.h"
#include "platform/datetime.h"
#include "platform/thread.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "viewer/page_view.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame.h"

namespace {

// Drives the viewer's work between user events. The idle pass updates page thumbnails, scrolls
// while arrow keys are held and decodes ahead, and its result stays true while a key is held or
// decoding ahead reports work. The view's notification of an image refreshes the status bar,
// completes the start of plug-ins and catalog, tells the observers and sets timers for slower
// work. Those timers come back through one dispatcher, and the date, navigator and decode priority
// handlers stop their own timer first, so each runs once per start.
constexpr UINT kDateLabels[] = {1174, 1175, 1176, 1188, 861};
constexpr UINT kStringNotAvailable = 860;
constexpr int kStatusPaneDate = 4;
constexpr int kStatusPaneProgress = 6;
constexpr int kStatusPaneCaption = 7;

}  // namespace

namespace viewer {

// The type indexes both the label table and the dates, so the two must keep the same order and
// length. A type outside 0 to 4 falls back to 0: 7 gives the first label with the first date. A
// date of 0 counts as unset and shows the "not available" text after the label.
std::string StatusDateText(int dateType, const std::array<std::uint64_t, 5>& dates) {
  if (dateType < 0 || dateType >= int(std::size(kDateLabels))) dateType = 0;
  const std::uint64_t date = dates[size_t(dateType)];
  return resources::LoadString(kDateLabels[dateType]) + ": " +
         (date != 0 ? foundation::FormatFileTimeLocal(FILETIME::From(date), true, true)
                    : resources::LoadString(kStringNotAvailable));
}

}  // namespace viewer

// A tick source set in tick_ replaces the platform clock, and the scroll timing follows it.
DWORD Viewer::Tick() const {
  return tick_ ? tick_() : platform::GetTickCount();
}

// ---------------------------------------------------------------- idle

bool Viewer::OnIdle(LONG) {
  if (!isVisible()) {
    // A hidden viewer makes no page thumbnails: those not made yet wait for the next load.
    if (pageViewPane_) pageViewPane_->StopWorker();
    return false;
  }
  if (pageViewPane_) pageViewPane_->UpdateFirstVisible();
  if (GetCurrentImage()) ScrollByArrowKeys();
  const bool aheadDecoding = IdleDecodeAhead();
  // Visibility is read again after the work above, so a viewer hidden by now returns false even
  // with an arrow key held.
  if (!isVisible()) return false;
  const bool arrowHeld = arrowUp_ || arrowDown_ || arrowLeft_ || arrowRight_;
  return arrowHeld || aheadDecoding;
}

void Viewer::ScrollByArrowKeys() {
  // Opposite keys cancel out: left and right together give 1 - 1 = 0, which counts as no scrolling
  // on that axis.
  const int dx = int(arrowRight_) - int(arrowLeft_);
  const int dy = int(arrowDown_) - int(arrowUp_);
  if (dx == 0 && dy == 0) {
    // Clearing both values makes the next key press start as a first step, not as a continuation
    // of the last scroll.
    lastScrollTick_ = 0;
    scrollInterval_ = 0;
    return;
  }
  const DWORD now = Tick();
  // The interval needs the tick of the previous step, so it is worked out before that tick is
  // overwritten.
  scrollInterval_ = viewer::SmoothScrollInterval(scrollInterval_, lastScrollTick_, now);
  // A tick of 0 would read as "no step yet" next time.
  lastScrollTick_ = now ? now : 1;
  // Asks for the keys as they are now; an idle pass has no key event of its own to take them from.
  const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
  const bool shift = keys & Qt::ShiftModifier;
  const bool ctrl = keys & Qt::ControlModifier;
  const int stepX = viewer::ArrowScrollStep(width(), shift, ctrl, scrollInterval_);
  const int stepY = viewer::ArrowScrollStep(height(), shift, ctrl, scrollInterval_);
  lastScrollStep_ = QPoint(dx * stepX, dy * stepY);
  if (view_) view_->ScrollBy(dx * stepX, dy * stepY);
}

// ---------------------------------------------------------------- timers

void Viewer::OnTimer(UINT id) {
  switch (id) {
    case kAutoAdvanceTimer:
      OnAutoAdvanceTimer();
      break;
    case kHideCursorTimer:
      OnHideCursorTimer();
      break;
    case kDecodePriorityTimer:
      OnDecodePriorityTimer();
      break;
    case kStatusDateTimer:
      OnStatusDateTimer();
      break;
    case kNavigatorTimer:
      OnNavigatorTimer();
      break;
    default:
      break;
  }
}

void Viewer::OnDecodePriorityTimer() {
  KillTimer(kDecodePriorityTimer);
  if (!view_) return;
  int initial = 20, paint = 10, step = 10;
  if (parts_.options) {
    // The values are copied out in this block, so the options access has ended before the view is
    // called.
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    initial = access->decodeInitialQuanta;
    paint = access->decodePaintQuanta;
    step = access->decodeStepQuanta;
  }
  // The quanta are set before the decode starts, so that it begins with the current settings.
  view_->SetDecodeQuanta(initial, paint, step);
  view_->StartBackgroundDecode(platform::THREAD_PRIORITY_HIGHEST, -1);
}

void Viewer::UpdateStatusBarWhenDecodeEnds(int tries) {
  // The decode thread tells of its end a moment before it is gone; until then the status
  // bar leaves out what it still writes, and fills it in once the thread has ended.
  if (!view_ || !view_->IsDecodeThreadRunning()) return;
  // Each try is one look, 10 ms after the last. With tries at 3 the thread is looked at after
  // about 10, 20 and 30 ms; if it still runs at the third, the count reaches 0 and polling ends
  // without an update.
  if (tries <= 0) return;
  // With the viewer as context object, Qt drops the pending call if the viewer is destroyed first.
  QTimer::singleShot(10, this, [this, tries] {
    if (view_ && view_->IsDecodeThreadRunning()) {
      UpdateStatusBarWhenDecodeEnds(tries - 1);
      return;
    }
    UpdateStatusBar();
  });
}

void Viewer::OnStatusDateTimer() {
  KillTimer(kStatusDateTimer);
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item) return;
  // What the item holds in memory: the status bar never waits on the catalog or the file.
  captionText_ = item->GetCaption(3);
  statusBar_->SetPaneText(kStatusPaneCaption, captionText_);
  statusBar_->setToolTip(QString::fromStdString(captionText_));
  int dateType = 0;
  if (parts_.options) {
    auto handle = parts_.options->GetBrowserOptions();
    dateType = handle.Access()->statusbarDateType;
  }
  // The slots follow the order of the date labels: modified, created, accessed, database, Exif.
  // Moving one here without its label would show a date under the wrong name.
  catalog::DBDateTime dates[5];
  item->GetModifiedTime(dates[0], 3);
  item->GetCreatedTime(dates[1], 3);
  item->GetAccessedTime(dates[2], 3);
  item->GetDatabaseTime(dates[3], -1);
  item->GetExifTime(dates[4], 3);
  dateText_ = viewer::StatusDateText(
      dateType,
      {dates[0].Value(), dates[1].Value(), dates[2].Value(), dates[3].Value(), dates[4].Value()});
  statusBar_->SetPaneText(kStatusPaneDate, dateText_);
  // The pane is sized to the text in the status bar's own font plus 10 pixels: a text 120 wide
  // gets a pane of 130.
  const QFontMetrics metrics(statusBar_->font());
  statusBar_->SetPaneWidth(kStatusPaneDate,
                           metrics.horizontalAdvance(QString::fromStdString(dateText_)) + 10);
  UpdateOverlays();
  statusBar_->repaint();
}

void Viewer::OnNavigatorTimer() {
  KillTimer(kNavigatorTimer);
  if (navigatorPane_ && navigatorPane_->isVisible()) RefreshNavigator();
}

// ---------------------------------------------------------------- an image on screen

LRESULT Viewer::OnImageViewNotify(WPARAM, LPARAM) {
  if (IsPanLocked()) {
    RecentreOnPanPoint();
    update();
  }
  // Set anew at each image, so the delay counts from its arrival and a slow decode does not
  // shorten its time on screen.
  if (autoAdvanceRunning_) SetTimer(kAutoAdvanceTimer, FlipDelay());
  // The current image is in: the next one decodes now (a document of several pages keeps
  // the time for its own pages).
  if (plugins::Image* ahead = GetAheadImage(); ahead && GetCurrentImage() &&
                                               items_.shownPages <= 1 && !ahead->IsPageDecoded() &&
                                               !ahead->IsDecoding())
    StartAheadDecode();
  statusBar_->EnablePaneProgressBar(kStatusPaneProgress, 0);
  statusBar_->SetPaneText(kStatusPaneProgress, {});
  UpdateStatusBar();
  UpdateStatusBarWhenDecodeEnds();

  if (WindowHost* application = parts_.application) {
    // A viewer started alone has only the decoders; the rest of the plug-ins come now.
    if (!application->PlugInsStarted()) application->StartPlugInManager(2);
    if (!application->CatalogLayerLoaded() && parts_.dataManager) {
      CDBNotificationHandlers* handlers = application->OpenDatabaseLayer(*parts_.dataManager);
      if (!handlers) {
        // Without a catalog layer the main window closes and the rest is skipped: no date timer,
        // no event to observers, no histogram.
        application->CloseMainWindow();
        return 0;
      }
      // The viewer leaves the old handlers before the pointer changes, and is not added a second
      // time when the layer returns the same ones.
      if (parts_.handlers != handlers) {
        if (parts_.handlers) parts_.handlers->RemoveHandler(this);
        parts_.handlers = handlers;
        parts_.handlers->AddHandler(this);
      }
    }
  }
  // While the flag is set, further images do not restart the timer, so quick paging cannot keep
  // pushing the date text back.
  if (!statusDateTimerSet_) {
    statusDateTimerSet_ = true;
    SetTimer(kStatusDateTimer, 300);
  }
  BrowserItemEvent event;
  event.code = kBrowserEventCurrentItemChanged;
  event.item = GetCurrentItem();
  // The event lives on the stack, so its address is valid only until this method returns.
  NotifyObservers(&event);
  // The pane may be hidden during these 100 ms, which is why the timer's handler checks its
  // visibility again.
  if (navigatorPane_ && navigatorPane_->isVisible()) SetTimer(kNavigatorTimer, 100);
  GiveHistogramImage();
  return 0;
}

UINT Viewer::FlipDelay() const {
  // Milliseconds: 2000 without options. A stored 0 or negative delay becomes 1, since a negative
  // number cast to UINT would turn into a huge wait.
  if (!parts_.options) return 2000;
  auto handle = parts_.options->GetViewerOptions();
  const int delay = handle.Access()->ssFlipDelay;
  return delay > 0 ? UINT(delay) : 1;
}
