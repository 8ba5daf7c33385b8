// One QApplication for the whole test process: the dialogs, controls and drawing helpers
// need one.
#include "qt_environment.h"

namespace {
const auto* const kQtEnvironment = picora::test::AddQtEnvironment();
}  // namespace
