#pragma once
// One QApplication for a whole test process, for test executables whose tests need widgets,
// message boxes or the clipboard. Register it once per executable, at namespace scope:
//   const auto* const kQt = picora::test::AddQtEnvironment();
#include <gtest/gtest.h>

#include <functional>

class QWidget;

namespace picora::test {

testing::Environment* AddQtEnvironment();

// Runs the event loop until `done` answers true or `timeoutMs` passed; answers `done` then.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000);

// Makes the window of `widget` the active one, as the user's click into it would, and waits
// until it is; answers whether it is. The offscreen platform has no window manager: a dialog
// that came and went leaves no window active there, and a widget of an inactive window gets
// no focus (nor a focus-in), so a test that gives the focus activates the window first.
bool ActivateWindowOf(QWidget* widget);

}  // namespace picora::test
