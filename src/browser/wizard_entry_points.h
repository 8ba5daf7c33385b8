#pragma once
// What the browser shares with the wizards of other subsystems it starts.

namespace wizards {

inline constexpr int kWizardFinish = 12325;  // a wizard's answer on Finish

}  // namespace wizards
