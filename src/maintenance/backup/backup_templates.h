#pragma once
// The dialog templates of the backup wizard's pages.
#include "ui/dialog_template.h"

namespace maintenance {

ui::DialogTemplate BackupWelcomeTemplate();
ui::DialogTemplate BackupUpdateTemplate();
ui::DialogTemplate BackupTypeTemplate();
ui::DialogTemplate BackupLocationTemplate();
ui::DialogTemplate BackupSummaryTemplate();
ui::DialogTemplate BackupWriteTemplate();
ui::DialogTemplate BackupProgressTemplate();
ui::DialogTemplate BackupFinishTemplate();

}  // namespace maintenance
