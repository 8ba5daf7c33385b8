// Shared main of every test executable: gives the process a mount namespace of its own and
// sets up the per-process folders before any test (or any static initialiser that reads
// them) runs; they are removed at exit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "test_env.h"

#ifdef __SANITIZE_ADDRESS__
// The leak check at exit follows the blocks of loaded libraries' thread-local storage by
// itself, and now and then reads a start and a size from the bytes before one laid out by
// the C library and dies scanning them ("Tracer caught signal 11"). It is told not to: the
// C library's own table of those blocks, in each thread's static storage, still makes what
// they hold reachable. The program's own tests set the same for the program they start.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

#ifdef __SANITIZE_THREAD__
// The race checker follows the C library's lookups of a loaded library's thread-local block,
// and for some (libjpeg's, loaded with Qt's image plug-in) it works out a negative size and
// dies mapping its shadow ("failed to allocate 0xfffffffbffffe000 bytes"). It is told not to
// follow them; a block that reuses freed memory could then be reported, never hidden.
extern "C" const char* __tsan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

int main(int argc, char** argv) {
  picora::test::EnterPrivateMountNamespace();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  picora::test::TempRoot();  // removed at exit unless PICORA_KEEP_TEST_DIRS is set
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
