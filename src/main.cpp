// Picora's entry point: the application object does the rest (app/program.h).
#include "app/program.h"

int main(int argc, char* argv[]) {
  return app::RunProgram(argc, argv);
}
