#pragma once
// The creation tools as the browser starts them: the slide-show wizard (Create > slide show)
// and the screen saver's set-up (Create > screen saver). The PDF wizard (Create > PDF) stands
// beside them in the slot (create/pdf/wizard/pdf_wizard.h).
namespace create {

// Puts the two in the creation wizards' slot.
void RegisterCreationWizards();

}  // namespace create
