#pragma once
// Loops written plainly for the compiler to turn into vectors, built twice on x86-64: for the
// baseline processor the build targets and for one with AVX2, whose 32-byte vectors take half
// the steps. The loader picks the version when the program starts. A function so marked is
// called through that choice, so it should do a whole row's worth of work per call. Not
// under the thread checker: the loader runs the choosing code before the checker's run-time
// is set up, and the checker's hooks in that code crash the program at its start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define PICORA_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define PICORA_AVX2_CLONES
#endif
