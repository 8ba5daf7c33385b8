#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "plugins/image/image.h"
#include "plugins/plugin_host.h"
#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<plugins::MemorySettingsStore> StoreWithFolder(const fs::path& folder) {
  auto store = std::make_unique<plugins::MemorySettingsStore>();
  store->Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder.string());
  store->Key(plugins::kLegacyKeyPath)->SetString("PIFolder", folder.string());
  return store;
}

plugins::InitRecord QuietRecord() {
  plugins::InitRecord record;
  record.applicationFolder = ExecutableDir().string();
  record.quiet = true;
  return record;
}

// The program's start-up: decoders first for a quick start, the other kinds when first
// needed; the standard codec file is loaded and stays so.
TEST(PlugInOwner, DecodersFirstThenTheRest) {
  plugins::PlugInHost host(StoreWithFolder(ExecutableDir() / "apl"));
  host.Initialize(QuietRecord());
  EXPECT_GE(host.RegisterPlugIns(plugins::kDecoder), 1);
  plugins::ID_PlugIn* codec = host.manager().FindDecoderByExtension("webp", nullptr);
  ASSERT_NE(codec, nullptr);
  EXPECT_EQ(codec->FileName(), plugins::kStandardCodecFile);
  EXPECT_NE(codec->module, nullptr);
  // The second phase adds the other kinds: the standard codec file's encoders, and the
  // bundled archive and camera files.
  EXPECT_EQ(host.RegisterPlugIns(0x3B), 3);
  plugins::IE_PlugIn* encoder = host.manager().FindEncoderById(PI_FORMAT_JPG, nullptr);
  ASSERT_NE(encoder, nullptr);
  EXPECT_EQ(encoder->FileName(), plugins::kStandardCodecFile);
  EXPECT_NE(host.manager().FindArchiveHandler("backup.zip"), nullptr);
  EXPECT_NE(host.manager().FindCameraPlugIn("Directory Browse", nullptr), nullptr);
  plugins::PlugInTable decoders;
  host.manager().GetDecoderPlugIns(decoders);
  // The standard codec file and the media plug-in.
  EXPECT_EQ(decoders.size(), 2u);
}

// What the test plug-in logs when the host lets it go: its Free entry, then its library
// leaving the process. Sanitizer builds keep plug-in libraries mapped to the end (the leak
// checker walks thread-local storage at exit, which must not point into unmapped code), so
// there the library never leaves.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kReleasedLog = "free\n";
#else
constexpr const char* kReleasedLog = "free\nunloaded\n";
#endif

// The owner's shut-down stages release every plug-in library while the owner still runs:
// the plug-in records its Free entry and its library leaving the process, in that order, and
// images stop finding the released decoders.
TEST(PlugInOwner, ShutDownStagesReleaseEveryPlugInBeforeTheOwnerReturns) {
  const fs::path log = MakeTempDir("unload") / "log";
  ASSERT_EQ(setenv("PICORA_TEST_UNLOAD_LOG", log.c_str(), 1), 0);
  const std::string picture = std::string("TST1") + char(2) + char(1) + "ab";
  {
    plugins::PlugInHost host(StoreWithFolder(fs::path(PICORA_TEST_PLUGIN_DIR) / "unload"));
    host.Initialize(QuietRecord());
    ASSERT_EQ(host.RegisterPlugIns(plugins::kDecoder), 1);
    EXPECT_EQ(plugins::Image::GetPlugInManager(), &host.manager());
    WriteFile(log, "");  // registration loads and unloads the file once: start afresh
    plugins::Image image("picture.tst", picture.data(), picture.size());
    ASSERT_TRUE(image.DecodePage(plugins::DecodeParams{}));
    EXPECT_EQ(image.GetWidth(), 2);

    host.CloseWindows();
    EXPECT_EQ(ReadFile(log), "");  // windows closed, plug-ins still there
    host.ReleasePlugIns();
    EXPECT_EQ(ReadFile(log), kReleasedLog);
    EXPECT_EQ(plugins::Image::GetPlugInManager(), nullptr);
    plugins::Image after("picture.tst", picture.data(), picture.size());
    EXPECT_FALSE(after.DecodePage(plugins::DecodeParams{}));
    EXPECT_EQ(after.GetLastError(), plugins::kImageNoDecoder);
  }
  // The owner's end runs no stage twice.
  EXPECT_EQ(ReadFile(log), kReleasedLog);
  unsetenv("PICORA_TEST_UNLOAD_LOG");
}

// An owner that never ran its stages still releases everything when it ends.
TEST(PlugInOwner, AnOwnerEndingWithoutItsStagesReleasesThePlugIns) {
  const fs::path log = MakeTempDir("unload") / "log";
  ASSERT_EQ(setenv("PICORA_TEST_UNLOAD_LOG", log.c_str(), 1), 0);
  {
    plugins::PlugInHost host(StoreWithFolder(fs::path(PICORA_TEST_PLUGIN_DIR) / "unload"));
    host.Initialize(QuietRecord());
    ASSERT_EQ(host.RegisterPlugIns(plugins::kDecoder), 1);
    WriteFile(log, "");
    ASSERT_EQ(host.manager().LoadPlugInsByFileName("id_unload.apl"), 0);
  }
  EXPECT_EQ(ReadFile(log), kReleasedLog);
  EXPECT_EQ(plugins::Image::GetPlugInManager(), nullptr);
  unsetenv("PICORA_TEST_UNLOAD_LOG");
}

// Many threads decoding at once on a freshly started manager all find the codec while its
// first use loads it and publishes its information anew: none may see the information half
// made or gone ("no decoder"), nor read it after it was freed.
TEST(PlugInOwner, ThreadsDecodingAtOnceOnAFreshManagerAllFindTheirDecoder) {
  constexpr int kThreads = 16;
  constexpr int kRounds = 12;
  const std::string photo = DataPath("plugins/photo.jpg").string();
  for (int round = 0; round < kRounds; ++round) {
    plugins::PlugInHost host(StoreWithFolder(ExecutableDir() / "apl"));
    host.Initialize(QuietRecord());
    // Registration only: the codec is unloaded again and loads on the threads' first use.
    // The standard codec file and the media plug-in.
    ASSERT_EQ(host.manager().RegisterPlugIns(plugins::kDecoder), 2);
    std::atomic<int> failed{0};
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&] {
        start.arrive_and_wait();
        plugins::Image image(photo.c_str());
        plugins::DecodeParams params;
        params.width = 16;
        params.height = 16;
        if (!image.DecodePage(params) || image.GetDecodedWidth() != 16) ++failed;
      });
    for (auto& thread : threads) thread.join();
    ASSERT_EQ(failed, 0) << "round " << round;
  }
}

}  // namespace
}  // namespace picora::test
