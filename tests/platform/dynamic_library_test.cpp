/*
 * Loads a small test module by path and checks what comes back from the platform's library calls:
 * resolved functions, error numbers, error text and whether static state survives a free. The
 * tests that load it free it again at their end, because a load still open in the process would
 * keep the module and its counters alive for the next one.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/last_error.h"
#include "test_env.h"

namespace {

using namespace platform;

std::string ModulePath() {
  return (picora::test::ExecutableDir() / "test_modules/platform_test_module.apl").string();
}

TEST(DynamicLibrary, LoadsResolvesAndFrees) {
  HMODULE module = LoadLibrary(ModulePath());
  ASSERT_TRUE(module) << GetLoadErrorText();
  auto add = GetProcAddressAs<int (*)(int, int)>(module, "TMP_Add");
  ASSERT_TRUE(add);
  EXPECT_EQ(add(2, 3), 5);

  SetLastError(0);
  EXPECT_FALSE(GetProcAddress(module, "tmp_add")) << "names are exact, case included";
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_FALSE(GetLoadErrorText().empty());

  EXPECT_FALSE(dlsym(RTLD_DEFAULT, "TMP_Add")) << "a plug-in's symbols stay its own";
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(DynamicLibrary, FreeingUnloadsTheLibrary) {
  // Sanitizer builds keep modules mapped: their statics then carry on from the last load.
  const int perRound = FreeLibraryUnmaps() ? 0 : 2;
  int first = 0;
  for (int round = 0; round < 2; ++round) {
    HMODULE module = LoadLibrary(ModulePath());
    ASSERT_TRUE(module);
    auto count = GetProcAddressAs<int (*)()>(module, "TMP_Count");
    const int start = count();
    if (round == 0) first = start;
    // If freeing unmaps the module, both rounds start at the same count. If it stays mapped, the
    // two count() calls of round 0 carry over: a first value of 1 makes round 1 start at 1 + 1 * 2
    // = 3.
    EXPECT_EQ(start, first + round * perRound) << "round " << round;
    EXPECT_EQ(count(), start + 1);
    EXPECT_TRUE(FreeLibrary(module));
  }
  if (FreeLibraryUnmaps()) {
    EXPECT_EQ(first, 1) << "static state starts afresh";
  }
}

TEST(DynamicLibrary, ReportsFilesThatCannotBeLoaded) {
  const auto dir = picora::test::MakeTempDir("dl");
  picora::test::WriteFile(dir / "broken.apl", "not an ELF file");
  for (const std::string& path : {(dir / "missing.apl").string(), (dir / "broken.apl").string()}) {
    SetLastError(0);
    EXPECT_FALSE(LoadLibrary(path)) << path;
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_NE(GetLoadErrorText().find(path.substr(path.rfind('/') + 1)), std::string::npos)
        << GetLoadErrorText();
  }
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_FALSE(GetProcAddress(nullptr, "TMP_Add"));
}

}  // namespace
