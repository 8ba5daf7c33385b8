#include "create/slideshow/pump_messages.h"

#include <QCoreApplication>

#include "ui/app.h"

namespace create {

void PumpPendingMessages() {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (ui::App* app = ui::App::Instance())
    for (LONG count = 0; app->OnIdle(count); ++count) {
    }
}

}  // namespace create
