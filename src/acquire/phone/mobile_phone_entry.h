#pragma once
// The phone-folder import as the browser's command reaches it: a job over the browser's hub
// and the application's registry key, its wizard shown over the browser's window.
class IBrowser;

namespace acquire {

void RunMobilePhoneImportWizard(IBrowser* browser);

}  // namespace acquire
