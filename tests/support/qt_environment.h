#pragma once
// One QApplication for a whole test process, for test executables whose tests need widgets,
// message boxes or the clipboard. Register it once per executable, at namespace scope:
//   const auto* const kQt = picora::test::AddQtEnvironment();
#include <gtest/gtest.h>

#include <functional>

namespace picora::test {

testing::Environment* AddQtEnvironment();

// Runs the event loop until `done` answers true or `timeoutMs` passed; answers `done` then.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

}  // namespace picora::test
