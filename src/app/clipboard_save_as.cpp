/*
 * Pastes the clipboard's picture, runs the Save-As dialog on it and carries the format number from
 * the stored options into the dialog and back. The dialog only borrows the picture: the unique_ptr
 * here keeps it until the function returns.
 */
#include "app/clipboard_save_as.h"

#include <memory>

#include "app/settings/options.h"
#include "imaging/clipboard.h"
#include "plugins/view/save_image_as_dialog.h"
#include "resources/strings.h"

namespace app {
namespace {

constexpr UINT kStringClipboardSaveTitle = 644;

}  // namespace

bool SaveClipboardImageAs(QWidget* owner, const std::string& key, const std::string& folder,
                          const std::string& proposed, std::string& chosen) {
  const std::unique_ptr<imaging::Dib> dib(imaging::PasteDibFromClipboard());
  COptions options(key);
  COptions::Handle<CFileOperationOptions> group = options.GetFileOperationOptions();
  uint32_t remembered = 0;
  {
    // The access ends with this block, before the dialog runs; without an options group the format
    // stays 0.
    auto access = group.Access();
    if (access.Get()) remembered = uint32_t(access->saveClipFormatID);
  }

  plugins::SaveImageAsDialog dialog;
  dialog.owner = owner;
  dialog.dib = dib.get();
  dialog.optionsKey = key;
  dialog.optionsName = kClipboardSaveOptionsName;
  dialog.initialDir = folder;
  dialog.title = resources::LoadString(kStringClipboardSaveTitle);
  dialog.formatId = remembered;
  dialog.fileName = proposed;
  const int result = dialog.Run();
  // A result of 0 leaves the stored format and `chosen` untouched.
  if (result != 0) {
    {
      auto access = group.Access();
      if (access.Get()) {
        access->saveClipFormatID = int(dialog.formatId);
        access->Save();
      }
    }
    chosen = dialog.fileName;
  }
  return result != 0;
}

}  // namespace app
