#pragma once
// The properties subsystem's field pickers as the other windows reach them: fills the
// picker slot (frames/picker_dialogs.h) at start-up.
void RegisterPickerDialogs();
