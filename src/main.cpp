// Picora's entry point. The application object takes over start-up once it exists; until
// then the program starts its plug-ins, opens its main window, and when the window is closed
// takes the plug-ins down in their stages before main returns, so that no plug-in library is
// released during static destruction.
#include <QApplication>
#include <QMainWindow>
#include <memory>

#include "plugins/plugin_host.h"
#include "plugins/view/fault_dialogs.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Picora");
  QApplication::setOrganizationName("Picora");
  QMainWindow window;
  window.setWindowTitle("Picora");
  window.resize(1024, 700);

  // The windows outlive the host that may show them.
  plugins::WindowFaultPrompts faultPrompts;
  plugins::RegistrationProgressWindow registrationProgress;
  plugins::PlugInHost plugIns(std::make_unique<plugins::RegistrySettingsStore>(),
                              {&faultPrompts, &registrationProgress});
  plugins::InitRecord record;
  record.applicationFolder = QCoreApplication::applicationDirPath().toStdString();
  plugIns.Initialize(record);
  // Decoders first, for a quick start; the other kinds follow once the window is up.
  plugIns.RegisterPlugIns(plugins::kDecoder, &window);
  window.show();
  plugIns.RegisterPlugIns(-1 & ~plugins::kDecoder, &window);

  const int result = QApplication::exec();
  plugIns.CloseWindows();
  plugIns.ReleasePlugIns();
  return result;
}
