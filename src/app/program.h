#pragma once
// The whole run of the program, for main: the single-instance decision before Qt starts
// (a second start hands over and ends in milliseconds, without a display), then the
// QApplication and the application object, whose shut-down stages run before this returns.
namespace app {

// `registerParts` fills the slots of the subsystems (the folder model, the window factories,
// the dialogs the windows reach through frames). It runs once the application object is
// made, before its start-up, so that what it registers belongs to that object and goes with
// it.
int RunProgram(int argc, char** argv, void (*registerParts)());

}  // namespace app
