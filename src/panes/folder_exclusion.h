#pragma once
// The windows' exclusion command (IBrowser::SetFoldersExcluded of the browser and the viewer):
// the model's operation with the window's "InformAboutFolderExclusion" setting, which the
// user can turn off from the confirmation.
#include "model/item_fwd.h"

class DataManager;
class QWidget;

namespace app {
class COptions;
}  // namespace app

namespace panes {

// Excludes the folders (or includes them again) on the window's hub; `options` null asks no
// confirmation. True when the change was carried out.
bool SetWindowFoldersExcluded(QWidget* owner, bool exclude, const CDirRefTable& items,
                              DataManager* hub, app::COptions* options, bool showMessages);

}  // namespace panes
