// One QApplication for the whole test process: windows, dialogs and message boxes need one.
#include "qt_environment.h"

namespace {
const auto* const kQtEnvironment = picora::test::AddQtEnvironment();
}  // namespace
