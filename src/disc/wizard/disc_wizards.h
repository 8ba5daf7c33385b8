#pragma once
// The Create Disc wizard as the browser reaches it: RegisterDiscWizards fills the disc slot
// of frames at start-up.
namespace disc {

void RegisterDiscWizards();

}  // namespace disc
