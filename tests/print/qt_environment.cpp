// One QApplication for the whole test process: the print dialog is a window.
#include "qt_environment.h"

namespace {
const auto* const kQtEnvironment = picora::test::AddQtEnvironment();
}  // namespace
