#pragma once
// The whole run of the program, for main: the single-instance decision before Qt starts
// (a second start hands over and ends in milliseconds, without a display), then the
// QApplication and the application object, whose shut-down stages run before this returns.
namespace app {

int RunProgram(int argc, char** argv);

}  // namespace app
