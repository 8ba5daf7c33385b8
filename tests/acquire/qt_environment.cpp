// One QApplication for the whole test process: the wizard and its lists are widgets.
#include "qt_environment.h"

namespace {
const auto* const kQtEnvironment = picora::test::AddQtEnvironment();
}  // namespace
