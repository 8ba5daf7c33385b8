/*
 * Runs one import from start to end: a job held on the stack loads its settings, shows its wizard
 * and saves when destroyed.
 */
#include "acquire/phone/mobile_phone_entry.h"

#include "acquire/phone/mobile_phone_job.h"
#include "app/settings/options.h"
#include "frames/browser.h"

namespace acquire {

void RunMobilePhoneImportWizard(IBrowser* browser) {
  if (!browser) return;
  app::COptions* options = browser->GetOptions();
  MobilePhoneImportJob job(options ? options->GetKeyPath() : std::string(),
                           browser->GetDataManager());
  job.RunWizard(browser);
}

}  // namespace acquire
