/*
 * Makes a BMP from a picture file, sized for the primary screen, and registers it as the desktop
 * wallpaper under one progress dialog. The picture is decoded near its final size, then turned,
 * cropped and optionally fitted, in that order, because the crop is given in the turned picture's
 * coordinates. The BMP is written under a temporary name and renamed over the old one before
 * registration. With a null path no file is made, and registration is called without one.
 */
#include "plugins/view/set_desktop_wallpaper.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/controls/progress_dialog.h"
#include "foundation/util/desktop_wallpaper.h"
#include "foundation/util/message_box.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/window_helpers.h"
#include "imaging/resize.h"
#include "imaging/rotate_flip.h"
#include "plugins/image/encode.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/wait_cursor.h"
#include "ui/window.h"

namespace plugins {
namespace {

using foundation::ProgressDialog;
using imaging::Dib;

constexpr UINT IDS_WALLPAPER_FILE = 3700;
constexpr UINT IDS_SET_WALLPAPER = 3701;
constexpr UINT IDS_DECODING = 3702;
constexpr UINT IDS_FITTING = 3703;
constexpr UINT IDS_WRITING_BMP = 3704;
constexpr UINT IDS_SETTING = 3705;
constexpr uint32_t kBmpFormat = PI_FORMAT_ID('B', 'M', 'P', 0);

// The decoders' and encoders' progress through the dialog.
int32_t Progress(void* dialog, int32_t done, int32_t total) {
  return ProgressDialog::ProgressProc(imaging::DibProgressContext(dialog), done, total);
}

SIZE ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a screen a size of 1024 by 768 is assumed. Otherwise Qt's logical size is scaled to
  // real pixels: 1280 by 720 at a ratio of 2 gives 2560 by 1440.
  if (!screen) return {1024, 768};
  const QSize size = screen->size() * screen->devicePixelRatio();
  return {size.width(), size.height()};
}

// The one turn the flags ask for: a half turn before a left turn before a right turn.
int TurnOf(int flags) {
  if (flags & kWallpaperRotate180) return 180;
  if (flags & kWallpaperRotateLeft) return -90;
  if (flags & kWallpaperRotateRight) return 90;
  return 0;
}

// The page's pixels as a Dib of their own, the image's pages released.
std::unique_ptr<Dib> TakePixels(Image& image) {
  // A detached Dib is taken over directly; otherwise the page's bitmap is converted, which must
  // happen before FreePage. Null means that the page had neither or that the conversion came out
  // empty.
  std::unique_ptr<Dib> dib = image.DetachPageDib();
  if (!dib) {
    if (imaging::HBITMAP bitmap = image.GetPageBitmap()) {
      dib = std::make_unique<Dib>();
      dib->FromBitmap(bitmap);
      if (dib->IsEmpty()) dib.reset();
    }
  }
  image.FreePage();
  return dib;
}

HWND OwnerHandle(QWidget* owner) {
  const ui::Window* window = ui::Window::FromWidget(owner);
  return window ? window->GetSafeHwnd() : nullptr;
}

// Ends a failed run in one place: the dialog is hidden so that it does not cover the message, and
// a cancelled run shows none. It destroys the dialog and returns false, so callers must not use
// the dialog afterwards.
bool Fail(ProgressDialog& dialog, QWidget* owner, const std::string& text) {
  dialog.Hide();
  if (!dialog.IsCancelled())
    foundation::ResMessageBoxCaption(OwnerHandle(owner), text, IDS_SET_WALLPAPER,
                                     foundation::MB_OK);
  dialog.Destroy();
  return false;
}

// Steps 1 to 10: the picture decoded, turned, cropped, fitted and written to `target`.
bool MakeWallpaperFile(ProgressDialog& dialog, QWidget* owner, const char* path, int flags,
                       double gamma, const RECT* crop, const std::string& target) {
  Image image(path);
  dialog.SetText(resources::LoadString(IDS_DECODING) + " " +
                 std::filesystem::path(path).filename().string());
  dialog.PumpMessages();

  // Decoding comes before turning, so a quarter turn swaps the box: for a 1920 by 1080 screen the
  // file is decoded for 1080 by 1920.
  const int turn = TurnOf(flags);
  const bool quarter = turn == 90 || turn == -90;
  const SIZE screen = ScreenSize();
  DecodeParams params;
  params.width = quarter ? screen.cy : screen.cx;
  params.height = quarter ? screen.cx : screen.cy;
  // An empty or inverted rectangle counts as no crop, which also keeps zero out of the divisions
  // below.
  const bool cropping = crop && crop->right > crop->left && crop->bottom > crop->top;
  int originalWidth = 0, originalHeight = 0;
  if (cropping) {
    // The crop is in the turned picture's pixels; the decode box is in the file's, enlarged
    // so that the cropped part, not the whole picture, comes out about screen-sized.
    originalWidth = image.GetWidth();
    originalHeight = image.GetHeight();
    if (quarter) std::swap(originalWidth, originalHeight);
    const int cropWidth = crop->right - crop->left, cropHeight = crop->bottom - crop->top;
    // With a screen 1920 wide, a picture 4000 wide and a crop of 1000, the box is 1920 * 4000 /
    // 1000 = 7680 wide, so the cropped quarter comes out 1920 wide.
    const int boxWidth = MulDiv(screen.cx, originalWidth, cropWidth);
    const int boxHeight = MulDiv(screen.cy, originalHeight, cropHeight);
    params.width = quarter ? boxHeight : boxWidth;
    params.height = quarter ? boxWidth : boxHeight;
  }
  const int depth = foundation::GetScreenBitDepth();
  // Depths of 8 and 16 are kept for the decoder; other values, 32 among them, become 24.
  params.bitsPerPixel = depth == 8 || depth == 16 ? depth : 24;
  params.ditherMode = depth == 8 ? 3 : 1;
  params.gamma = gamma;
  params.progress = Progress;
  params.progressContext = &dialog;
  // Cancelling is tested separately, since the user may have cancelled even though the decoder
  // reports success.
  if (!image.DecodePage(params) || dialog.IsCancelled())
    return Fail(dialog, owner, image.GetErrorText());

  std::unique_ptr<Dib> dib = TakePixels(image);
  if (!dib) return Fail(dialog, owner, image.GetErrorText());
  if (turn) {
    if (Dib* turned = imaging::RotateDib(dib.get(), turn)) dib.reset(turned);
  }
  if (cropping && originalWidth > 0 && originalHeight > 0) {
    // The crop refers to the original size, but the picture may have been decoded smaller or
    // larger. A left edge of 1000 in a width of 4000 becomes 500 when the decoded width is 2000.
    const RECT scaled{MulDiv(crop->left, dib->GetWidth(), originalWidth),
                      MulDiv(crop->top, dib->GetHeight(), originalHeight),
                      MulDiv(crop->right, dib->GetWidth(), originalWidth),
                      MulDiv(crop->bottom, dib->GetHeight(), originalHeight)};
    if (Dib* part = imaging::CropDib(dib.get(), scaled)) dib.reset(part);
  }
  if (flags & kWallpaperFit) {
    dialog.SetTextFromId(IDS_FITTING);
    // A picture that already spans the screen in one direction stays as it is.
    if (dib->GetWidth() != screen.cx && dib->GetHeight() != screen.cy) {
      // The smaller ratio keeps the whole picture on the screen: 800 by 600 on 1920 by 1080 gives
      // min(2.4, 1.8) = 1.8, so 1440 by 1080. Adding 0.5 rounds to the nearest pixel, and a very
      // thin picture keeps at least one.
      const float scale = std::min(float(screen.cx) / float(dib->GetWidth()),
                                   float(screen.cy) / float(dib->GetHeight()));
      const int width = std::max(1, int(float(dib->GetWidth()) * scale + 0.5f));
      const int height = std::max(1, int(float(dib->GetHeight()) * scale + 0.5f));
      if (Dib* fitted =
              imaging::ResampleDib(dib.get(), width, height, 5, ProgressDialog::ProgressProc,
                                   imaging::DibProgressContext(&dialog)))
        dib.reset(fitted);
      // The text can be empty because Fail shows no message after a cancel.
      if (dialog.IsCancelled()) return Fail(dialog, owner, {});
    }
  }

  // The temporary file sits beside the target, so the rename stays within one file system. A
  // leftover from an earlier run is removed first.
  const std::string temporary = target + ".tmp";
  std::remove(temporary.c_str());
  dialog.SetTextFromId(IDS_WRITING_BMP);
  dialog.SetPos(0, 1);
  const int written =
      EncodeDibToFile(*dib, kBmpFormat, nullptr, temporary.c_str(), Progress, &dialog);
  dib.reset();
  if (written != 0) {
    std::remove(temporary.c_str());
    return Fail(dialog, owner, resources::LoadString(IDS_WRITING_BMP) + "\n" + target);
  }
  // One rename replaces the old file, so the desktop never sees it missing.
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    return Fail(dialog, owner, resources::LoadString(IDS_WRITING_BMP) + "\n" + target);
  }
  return true;
}

}  // namespace

bool SetDesktopWallpaper(QWidget* owner, const char* path, int flags, double gamma,
                         const RECT* crop) {
  ui::WaitCursor wait;
  ProgressDialog dialog;
  dialog.Create(owner, 0, false);
  dialog.SetTitleFromId(IDS_SET_WALLPAPER);
  dialog.PumpMessages();

  const std::string target = foundation::CombinePath(foundation::WallpaperFolder(),
                                                     resources::LoadString(IDS_WALLPAPER_FILE));
  // Fail has already shown any message and destroyed the dialog, so nothing is left to do but
  // return.
  if (path && !MakeWallpaperFile(dialog, owner, path, flags, gamma, crop, target)) return false;

  // From here on cancelling is not checked, so the button goes.
  dialog.ShowCancelButton(false);
  dialog.SetTextFromId(IDS_SETTING);
  dialog.SetPos(0, 1);
  dialog.PumpMessages();
  std::string error;
  // Tiling is purely a matter of registration; the other flags were used up in making the file.
  if (!foundation::RegisterDesktopWallpaper(path ? &target : nullptr, (flags & kWallpaperTile) != 0,
                                            &error)) {
    dialog.Hide();
    foundation::ResMessageBoxCaption(OwnerHandle(owner), error, IDS_SET_WALLPAPER,
                                     foundation::MB_OK);
    dialog.Destroy();
    return false;
  }
  dialog.SetPos(1, 1);
  dialog.PumpMessages();
  dialog.Destroy();
  return true;
}

}  // namespace plugins
