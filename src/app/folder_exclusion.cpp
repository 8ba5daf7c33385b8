/*
 * Passes the stored inform setting through the model's folder exclusion call and saves it back
 * only if the call changed it.
 */
#include "app/folder_exclusion.h"

#include "app/settings/options.h"
#include "model/excluded_folders.h"

namespace app {

bool SetWindowFoldersExcluded(QWidget* owner, bool exclude, const CDirRefTable& items,
                              DataManager* hub, COptions* options, bool showMessages) {
  if (!hub) return false;
  int inform = options ? options->GetBrowserOptions().Access()->informAboutFolderExclusion : 0;
  const int before = inform;
  // Without options the model gets a null pointer, so the 0 above is never taken for a setting.
  const int done =
      ::SetFoldersExcluded(owner, exclude, items, hub, options ? &inform : nullptr, showMessages);
  if (options && inform != before)
    options->GetBrowserOptions().Access()->informAboutFolderExclusion = inform;
  return done != 0;
}

}  // namespace app
