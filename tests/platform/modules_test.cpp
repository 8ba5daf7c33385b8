// The program's modules, found beside the test program as beside the executable: a module is
// loaded once and keeps handing out the same table; a missing module or entry is null, every
// time, without another attempt to load it.
#include "platform/modules.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/folders.h"
#include "platform/printers_calls.h"

namespace {

TEST(Modules, LoadsAModuleOnceAndRefusesWhatIsMissing) {
  EXPECT_EQ(platform::GetModuleFolder(), platform::GetProgramFolder() + "/modules");
  ASSERT_TRUE(std::filesystem::exists(platform::GetModuleFolder() + "/" +
                                      platform::kPrinterListModule + ".so"));

  const auto* calls = platform::ModuleCalls<platform::PrinterListCalls>(
      platform::kPrinterListModule, platform::kPrinterListEntry);
  ASSERT_NE(calls, nullptr);
  EXPECT_NE(calls->listPrinters, nullptr);
  EXPECT_EQ(calls, platform::ModuleCalls<platform::PrinterListCalls>(platform::kPrinterListModule,
                                                                     platform::kPrinterListEntry))
      << "the same table, from the module loaded once";

  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(platform::LoadModuleCalls(platform::kPrinterListModule, "no_such_entry"), nullptr)
        << "an entry the module does not export";
    EXPECT_EQ(platform::LoadModuleCalls("no_such_module", platform::kPrinterListEntry), nullptr)
        << "a module that is not there";
  }
}

}  // namespace
