/* A small plug-in-like library for the dynamic-library and fault-guard tests. */
#define EXPORT __attribute__((visibility("default")))
#define UNCHECKED __attribute__((no_sanitize("address", "undefined"), noinline))

static int counter;

EXPORT int TMP_Add(int a, int b) {
  return a + b;
}

/* Counts calls; starts again at 1 after the library was really unloaded and loaded again. */
EXPORT int TMP_Count(void) {
  return ++counter;
}

/* A decoder that trips over a damaged file: reads through a null pointer. */
EXPORT UNCHECKED int TMP_Crash(int* volatile data) {
  return *data;
}
