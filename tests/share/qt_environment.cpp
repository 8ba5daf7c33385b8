// One QApplication for the whole test process: the start dialog is a window, and the
// service mode talks over QtDBus.
#include "qt_environment.h"

namespace {
const auto* const kQtEnvironment = picora::test::AddQtEnvironment();
}  // namespace
