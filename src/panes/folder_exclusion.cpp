/*
 * Runs the model's folder exclusion on a copy of the window's inform setting, then writes the copy
 * back.
 */
#include "panes/folder_exclusion.h"

#include "app/settings/options.h"
#include "model/excluded_folders.h"

namespace panes {

bool SetWindowFoldersExcluded(QWidget* owner, bool exclude, const CDirRefTable& items,
                              DataManager* hub, app::COptions* options, bool showMessages) {
  if (!hub) return false;
  int inform = options ? options->GetBrowserOptions().Access()->informAboutFolderExclusion : 0;
  const int before = inform;
  const int done =
      ::SetFoldersExcluded(owner, exclude, items, hub, options ? &inform : nullptr, showMessages);
  // Does not depend on `done`: a setting changed during the call is kept even when it returns 0.
  if (options && inform != before)
    options->GetBrowserOptions().Access()->informAboutFolderExclusion = inform;
  return done != 0;
}

}  // namespace panes
