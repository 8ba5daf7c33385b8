// Picora's entry point: the subsystems fill their slots in the application, which does the
// rest (app/program.h).
#include "app/program.h"
#include "browser/browser_frame.h"

int main(int argc, char* argv[]) {
  // The browser windows the application opens are the real ones.
  RegisterBrowserFactory();
#include "viewer/viewer_frame.h"

int main(int argc, char* argv[]) {
  viewer::RegisterViewerFactory();
  return app::RunProgram(argc, argv);
}
