#include "app/program.h"

#include <QApplication>
#include <QEvent>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/command_line.h"
#include "app/fatal_errors.h"
#include "app/instance_channel.h"
#include "app/picora_app.h"
#include "platform/datetime.h"
#include "platform/test_hooks.h"
#include "ui/common_dialogs.h"

namespace app {
namespace {

// Ends the process at the first expose of any window: the start-up benchmark times exec to
// that moment, and its bare Qt peer ends the same way.
class ExitAtFirstExpose : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose)
      if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed())
        std::_Exit(0);
    return false;
  }
};

}  // namespace

int RunProgram(int argc, char** argv, void (*registerParts)()) {
  InstallFatalErrorHandlers();
  platform::PinLocalTimeZone();
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::error_code ec;
  std::string workingFolder = std::filesystem::current_path(ec).string();
  if (ec || workingFolder.empty()) workingFolder = "/";

  CInstanceChannel channel;
  if (channel.Open(args, workingFolder) == CInstanceChannel::Side::kSecond)
    return channel.GetHandOverResult() == HandOverResult::kTaken ? 0 : 1;
  // A first instance asked only to end another one has nothing to end.
  if (args.size() == 1 && ParseSwitch(args[0]).kind == Switch::kKill) return 0;

  QApplication qt(argc, argv);
  ExitAtFirstExpose exitAtExpose;
  if (platform::testhooks::ExitAtFirstExpose()) qt.installEventFilter(&exitAtExpose);
  QApplication::setApplicationName(kProductName);
  QApplication::setApplicationVersion(kVersionText);
  // Qt's own dialogs and buttons in the program's language.
  ui::InstallToolkitTranslations(&qt);
  CPicoraApp application(channel, args, workingFolder);
  registerParts();
  return application.Run();
}

}  // namespace app
