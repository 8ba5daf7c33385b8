// Picora's entry point: the application object does the rest (app/program.h).
#include "app/program.h"
#include "browser/browser_frame.h"

int main(int argc, char* argv[]) {
  // The browser windows the application opens are the real ones.
  RegisterBrowserFactory();
  return app::RunProgram(argc, argv);
}
