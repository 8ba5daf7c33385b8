#pragma once
// One QApplication for a whole test process, for test executables whose tests need widgets,
// message boxes or the clipboard. Register it once per executable, at namespace scope:
//   const auto* const kQt = picora::test::AddQtEnvironment();
#include <gtest/gtest.h>

namespace picora::test {

testing::Environment* AddQtEnvironment();

}  // namespace picora::test
