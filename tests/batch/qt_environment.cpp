// One QApplication for the whole test process: the bars are widgets.
#include "qt_environment.h"

namespace {
const auto* const kQtEnvironment = picora::test::AddQtEnvironment();
}  // namespace
