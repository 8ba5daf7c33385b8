// The viewer's edits outside edit mode: the image they apply to, the one-step edits
// (rotations, quick effects, automatic exposure) and the colour depths, each committed into
// the image history, and undo and redo over that history.
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "imaging/colour/adjust.h"
#include "imaging/colour/convolve.h"
#include "imaging/colour/levels.h"
#include "imaging/pixel_format.h"
#include "imaging/rotate_flip.h"
#include "panes/docking_control_bar.h"
#include "panes/status_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "viewer/edit_commands.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/zoom_steps.h"

using namespace viewer;

namespace {

constexpr UINT kStringChangeDepth = 601;
constexpr UINT kStringDepthTitle = 6;
constexpr UINT kStringDepthText = 7;
constexpr UINT kStringError = 647;
constexpr UINT kStringStepsDropped = 26171;
// The status bar's stretching pane, where passing messages go.
constexpr int kStatusPaneMessage = 7;

}  // namespace

const ui::MessageMap& Viewer::EditMap() {
  // The map is built on the first call and then reused. It starts from ZoomMap(), and the static
  // keeps the returned reference valid after the call.
  static const auto map = [] {
    auto builder = ui::MessageMap::For<Viewer>(ZoomMap());
    builder.Command(VIEWER_EDIT_UNDO, &Viewer::OnEditUndo)
        .Update(VIEWER_EDIT_UNDO, &Viewer::OnUpdateEditUndo)
        .Command(VIEWER_EDIT_REDO, &Viewer::OnEditRedo)
        .Update(VIEWER_EDIT_REDO, &Viewer::OnUpdateEditRedo)
        .CommandRange(VIEWER_COLOR_2GRAYS, VIEWER_COLOR_64_BIT, &Viewer::OnColourDepth)
        .UpdateRange(VIEWER_COLOR_2GRAYS, VIEWER_COLOR_64_BIT, &Viewer::OnUpdateColourDepth)
        .Command(VIEWER_EDITMODE, &Viewer::OnEditMode)
        .Update(VIEWER_EDITMODE, &Viewer::OnUpdateEditMode)
        .Command(VIEWER_EXITEDITMODE, &Viewer::OnExitEditMode)
        .Update(VIEWER_EXITEDITMODE, &Viewer::OnUpdateExitEditMode)
        .Command(VIEWER_ESCAPE, &Viewer::OnEscape);
    // Each table entry is registered as a range of one id, because these handlers take the id as
    // an argument and serve the whole table. A new row in the table needs no new line here, though
    // a one-step edit also needs its case in RunOneStepEdit.
    for (const OneStepEdit& edit : OneStepEdits()) {
      builder.CommandRange(edit.id, edit.id, &Viewer::OnOneStepEdit);
      builder.UpdateRange(edit.id, edit.id, &Viewer::OnUpdateOneStepEdit);
    }
    for (const FilterGroupCommand& command : FilterGroupCommands()) {
      builder.CommandRange(command.id, command.id, &Viewer::OnEffectCommand);
      builder.UpdateRange(command.id, command.id, &Viewer::OnUpdateEffectCommand);
    }
    return builder;
  }();
  return map;
}

// ---------------------------------------------------------------- the image edited

imaging::Dib* Viewer::GetEditImage() {
  // Once an edit is committed, the next one builds on the history's bitmap and not on the loaded
  // picture, so edits add up. The pointer is borrowed: callers read from it and must not delete
  // it. It can be null.
  if (history_.GetUndoCount() > 0) return history_.GetCurrentDib();
  plugins::Image* image = GetCurrentImage();
  return image ? FullResolutionPage(*image, pageWrapper_) : nullptr;
}

// Tells the format an edit would find without decoding the page, which GetEditImage may have to
// do, so the menu updates can ask it often. It answers -1 when there is no image, distinct from
// kFormatNone for a depth it does not know.
int Viewer::GetEditPixelFormat() {
  if (history_.GetUndoCount() > 0) {
    const imaging::Dib* dib = history_.GetCurrentDib();
    return dib ? dib->GetPixelFormat() : imaging::kFormatNone;
  }
  plugins::Image* image = GetCurrentImage();
  if (!image) return -1;
  const int bits = image->GetBitsPerPixel();
  const bool grey = image->IsGrayscale();
  switch (bits) {
    case 1:
    case 4:
    case 8:
      // Palette depths carry their kind in the sum: 8 bits gives 72 for grey and 136 for colour, 1
      // bit gives 65 or 129.
      return bits + (grey ? 64 : 128);
    case 16:
      return grey ? imaging::kFormatGrey16Bit : imaging::kFormatRgb555;
    case 24:
      return imaging::kFormatRgb24;
    case 48:
    case 64:
      return imaging::kFormatRgb64;
    default:
      return imaging::kFormatNone;
  }
}

// Wraps a bitmap in an image that the view can hold. The answer is null when the copy comes out
// empty or the page cannot be set, so the caller has to test it.
std::shared_ptr<plugins::Image> Viewer::ImageFromDib(const imaging::Dib& dib) {
  auto image = std::make_shared<plugins::Image>();
  // The page must not refer to the history's bitmap, which goes when its entry goes: a
  // full-precision page owns a copy, any other copies the pixels into its own bitmap.
  const int format = dib.GetPixelFormat();
  bool set = false;
  if (format == imaging::kFormatRgb64 || format == imaging::kFormatGrey16Bit) {
    auto copy = std::make_unique<imaging::Dib>();
    copy->Copy(dib);
    set = !copy->IsEmpty() && image->SetPageFromDib(copy.get());
    // The page refers to a full-precision bitmap it is given; this one becomes its own.
    plugins::ImagePage* page = set ? image->GetPage() : nullptr;
    // Ownership passes only if the page really points at this copy. Moving the unique_ptr leaves
    // the bitmap at the same address, and clearing callersDib leaves dib as the one reference. In
    // any other case the copy is freed at the end of the block.
    if (page && page->callersDib == copy.get()) {
      page->callersDib = nullptr;
      page->dib = std::move(copy);
    }
  } else {
    set = image->SetPageFromDib(const_cast<imaging::Dib*>(&dib));
  }
  return set ? image : nullptr;
}

// ---------------------------------------------------------------- committing and showing

void Viewer::CommitOneShotEdit(std::unique_ptr<imaging::Dib> dib, const std::string& description) {
  // The shared last step of the one-step edits and the depth changes. A null or empty result
  // leaves history, view and modified_ untouched.
  if (!dib || dib->IsEmpty()) return;
  // Taken before the move below, since dib is null afterwards while the view still needs the
  // bitmap.
  const imaging::Dib* stored = dib.get();
  GiveHistogramImage(stored);
  AddToHistory(std::move(dib), description);
  ShowEditResult(stored);
  // Undo and redo stay disabled in the menu until this flag is set, even when the history has
  // entries.
  modified_ = true;
  AfterHistoryStep();
}

void Viewer::AddToHistory(std::unique_ptr<imaging::Dib> dib, const std::string& description) {
  // The next edit's result is most likely the size of this one.
  if (dib) history_.SetNextEditBytes(std::uint64_t(std::max<std::int64_t>(dib->GetImageSize(), 0)));
  // The size hint above has to come first, as dib is empty after this move. The hint is clamped at
  // 0 because a negative size cast to unsigned would become enormous: -1 would turn into
  // 18446744073709551615 bytes.
  history_.Add(std::move(dib), description);
  // The notice is taken before statusBar_ is tested, so it is asked for after each addition even
  // when there is no bar to show it.
  if (history_.TakeDroppedNotice() && statusBar_)
    statusBar_->SetPaneText(kStatusPaneMessage, resources::LoadString(kStringStepsDropped));
}

bool Viewer::IsEditorBusy() const {
  return editMode_ && editor_ && editor_->IsBusy();
}

bool Viewer::ReportHistoryReadError(const std::string& error) {
  // An empty text means the step succeeded. On true the caller must return at once, before it uses
  // the bitmap pointer it got from the same call.
  if (error.empty()) return false;
  // The step stays where it was: the file error is said, never a wrong picture shown.
  ui::MessageBox(this, error, resources::LoadString(kStringError), ui::MB_OK | ui::MB_ICONSTOP);
  return true;
}

// Null stands for the picture as loaded, which is what OnEditUndo passes on when the history has
// no bitmap left to show.
void Viewer::ShowEditResult(const imaging::Dib* dib) {
  if (!view_) return;
  if (dib) {
    // The copy shown before goes first, so that an edit never holds two copies at once.
    view_->SetImage(nullptr, plugins::kNoRepaint);
    if (std::shared_ptr<plugins::Image> image = ImageFromDib(*dib))
      view_->SetImage(std::move(image), plugins::kOwnImage | plugins::kNoRepaint);
  } else if (plugins::Image* image = GetCurrentImage()) {
    // The image as loaded, at its own size and depth as an edit would take it.
    if (!image->IsPageDecoded(0)) EnsureFullResolution(*image, 0, true, false);
    // The view gets the shared handle and not the raw pointer, so it shares ownership with the
    // item list.
    view_->SetImage(items_.currentImage, plugins::kNoRepaint);
  }
  // The image was set with kNoRepaint, so the new size is laid out first and painted once.
  view_->Layout();
  view_->update();
}

void Viewer::AfterHistoryStep() {
  if (!view_) return;
  // The factor is read back from the view after the new bitmap is in, so the frame's zoom follows
  // what the view really uses.
  SetZoomFactor(view_->GetZoom(), false);
  bool autoSize = false;
  if (parts_.options) autoSize = parts_.options->GetViewerOptions().Access()->autoSizeWindow != 0;
  // A maximized or full-screen window keeps its size whatever the option says. Without options
  // autoSize stays false.
  if (autoSize && !isMaximized() && !IsFullScreen()) AutoSizeToImage();
  if (navigatorPane_ && navigatorPane_->isVisible()) SetTimer(kNavigatorTimer, 100);
  UpdateStatusBar();
}

// ---------------------------------------------------------------- undo and redo

void Viewer::OnEditUndo() {
  // A save writes the history's current bitmap as it stands: the history keeps still.
  if (history_.GetUndoCount() == 0 || IsEditorBusy() || saving_) return;
  std::string error;
  // The error has to be looked at before the pointer: null with an empty error means the loaded
  // picture is reached, while a filled error means the step was not made.
  const imaging::Dib* dib = history_.Undo(&error);
  if (ReportHistoryReadError(error)) return;
  if (editMode_) {
    // Back at the image as loaded the editor takes the image itself again.
    ShowEditResultInEditor(dib ? dib : GetEditImage());
    // The tab names the edit that is now the latest, and gets an empty text when none is left.
    if (editor_) editor_->SetCurrentTabText(dib ? history_.GetUndoDescription() : std::string());
    return;
  }
  ShowEditResult(dib);
  AfterHistoryStep();
}

void Viewer::OnEditRedo() {
  // The same three guards as undo. The menu state does not look at saving_, so the command has to
  // test it here.
  if (!history_.CanRedo() || IsEditorBusy() || saving_) return;
  std::string error;
  const imaging::Dib* dib = history_.Redo(&error);
  if (ReportHistoryReadError(error)) return;
  if (editMode_) {
    ShowEditResultInEditor(dib);
    if (editor_) editor_->SetCurrentTabText(history_.GetUndoDescription());
    return;
  }
  ShowEditResult(dib);
  AfterHistoryStep();
}

void Viewer::OnUpdateEditUndo(ui::CmdUI& cmd) {
  const bool hasEntry = history_.GetUndoCount() > 0;
  cmd.Enable(modified_ && hasEntry && !IsEditorBusy());
  cmd.SetText(UndoMenuText(history_.GetUndoDescription(), hasEntry));
}

void Viewer::OnUpdateEditRedo(ui::CmdUI& cmd) {
  const bool hasEntry = history_.CanRedo();
  cmd.Enable(modified_ && hasEntry && !IsEditorBusy());
  cmd.SetText(RedoMenuText(history_.GetRedoDescription(), hasEntry));
}

// ---------------------------------------------------------------- one-step edits

std::unique_ptr<imaging::Dib> Viewer::RunOneStepEdit(UINT id, const imaging::Dib& source) {
  // Stays null for an unknown id or a histogram that cannot be computed, and the caller then
  // commits nothing. Any other result is a new bitmap that passes to the caller.
  imaging::Dib* result = nullptr;
  switch (id) {
    case VIEWER_COLOR_NEGATIVE:
      result = imaging::NegativeDib(&source);
      break;
    case VIEWER_COLOR_SEPIA:
      result = imaging::SepiaDib(&source, 8, 24);
      break;
    case VIEWER_EDGE_DETECT:
      result = imaging::EdgeDetectDib(&source);
      break;
    case VIEWER_ARTISTIC_CROSSHATCH:
      result = imaging::CrosshatchDib(&source);
      break;
    case VIEWER_ARTISTIC_PENCIL_DRAWING:
      result = imaging::PencilDrawingDib(&source);
      break;
    case VIEWER_ONE_CLICK_EXPOSURE: {
      imaging::DibHistogram histogram;
      if (histogram.Compute(&source))
        result = imaging::AutoLevelsFromHistogramDib(&source, 0.1, 0.1, &histogram);
      break;
    }
    case VIEWER_ROTATE_CW:
      result = imaging::RotateDib(&source, 90);
      break;
    case VIEWER_ROTATE_CCW:
      // A quarter turn to the left is done as 270 degrees in the direction that RotateDib turns
      // for 90.
      result = imaging::RotateDib(&source, 270);
      break;
    default:
      break;
  }
  // An operation with nothing to do may answer its source, which is not ours to keep.
  if (result == &source) return nullptr;
  return std::unique_ptr<imaging::Dib>(result);
}

void Viewer::OnOneStepEdit(UINT id) {
  if (editMode_ || saving_) return;
  const imaging::Dib* source = GetEditImage();
  if (!source) return;
  std::unique_ptr<imaging::Dib> result = RunOneStepEdit(id, *source);
  if (!result || result->IsEmpty()) return;
  UINT description = 0;
  for (const OneStepEdit& edit : OneStepEdits())
    if (edit.id == id) description = edit.description;
  CommitOneShotEdit(std::move(result), resources::LoadString(description));
  // A quarter turn swaps width and height, so the fitting factor changes: 400 by 300 becomes 300
  // by 400, and in a 400 by 300 area the factor falls from 1 to 0.75. This must follow the commit,
  // when the view holds the turned picture.
  if ((id == VIEWER_ROTATE_CW || id == VIEWER_ROTATE_CCW) && IsFitMode(zoomMode_)) ApplyFitZoom();
}

void Viewer::OnUpdateOneStepEdit(ui::CmdUI& cmd) {
  if (items_.pluginViewShown || !GetCurrentItem()) {
    cmd.Enable(false);
    return;
  }
  const UINT id = cmd.Id();
  // Rotation is offered whatever the pixel format, so it is settled before the format is asked
  // for. Automatic exposure is tested against kColour and the remaining edits against kTrueColour.
  if (id == VIEWER_ROTATE_CW || id == VIEWER_ROTATE_CCW) {
    cmd.Enable(true);
    return;
  }
  const int format = GetEditPixelFormat();
  cmd.Enable(id == VIEWER_ONE_CLICK_EXPOSURE ? AcceptsFormat(EditFormats::kColour, format)
                                             : AcceptsFormat(EditFormats::kTrueColour, format));
}

// ---------------------------------------------------------------- colour depth

void Viewer::OnColourDepth(UINT id) {
  if (editMode_ || saving_) return;
  const imaging::Dib* source = GetEditImage();
  if (!source) return;
  const int target = ColourDepthTarget(id);
  int format = source->GetPixelFormat();
  // kFormatPal2 counts as black and white, so choosing that depth for such a picture ends here and
  // adds no empty step to the history. OnUpdateColourDepth maps it the same way, which keeps the
  // check mark in agreement.
  if (format == imaging::kFormatPal2) format = imaging::kFormatBW;
  if (format == target) return;

  // The dialog exists only around the conversion, which reports to it through the callback and
  // context. It is destroyed before the result is tested, so it also goes away on a cancel or
  // failure.
  foundation::ProgressDialog progress;
  progress.Create(this, 0, false);
  progress.SetTitleFromId(kStringDepthTitle);
  progress.SetTextFromId(kStringDepthText);
  progress.ShowCancelButton(true);
  progress.Show();
  imaging::Dib* converted =
      imaging::ConvertDibFormat(source, target, foundation::ProgressDialog::ProgressProc,
                                imaging::DibProgressContext(&progress));
  progress.Destroy();
  // Cancelled, failed, or nothing to do: nothing is committed.
  if (!converted || converted == source) return;
  CommitOneShotEdit(std::unique_ptr<imaging::Dib>(converted),
                    resources::LoadString(kStringChangeDepth));
}

void Viewer::OnUpdateColourDepth(ui::CmdUI& cmd) {
  const bool enabled = GetCurrentImage() != nullptr && !items_.pluginViewShown && !IsEditorBusy();
  cmd.Enable(enabled);
  // The format is asked for only when the command is enabled. Otherwise -1 is used and no depth is
  // checked.
  int format = enabled ? GetEditPixelFormat() : -1;
  if (format == imaging::kFormatPal2) format = imaging::kFormatBW;
  cmd.SetCheck(enabled && format == ColourDepthTarget(cmd.Id()) ? 1 : 0);
}
