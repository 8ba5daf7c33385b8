#include "plugins/view/plugin_startup.h"

#include <gtest/gtest.h>

#include "test_env.h"

namespace picora::test {
namespace {

// The program's start-up: decoders first for a quick start, the other kinds when first
// needed; the standard codec file is loaded and stays so.
TEST(PlugInStartup, DecodersFirstThenTheRest) {
  plugins::InitRecord record;
  record.applicationFolder = ExecutableDir().string();
  // Whatever folders earlier tests of this process configured, point both at the bundled one.
  plugins::RegistrySettingsStore store;
  const std::string bundled = (ExecutableDir() / "apl").string();
  store.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", bundled);
  store.Key(plugins::kLegacyKeyPath)->SetString("PIFolder", bundled);
  EXPECT_GE(plugins::StartPlugIns(record, plugins::kDecoder), 1);
  plugins::PlugInManager& manager = plugins::ThePlugInManager();
  plugins::ID_PlugIn* codec = manager.FindDecoderByExtension("webp", nullptr);
  ASSERT_NE(codec, nullptr);
  EXPECT_EQ(codec->FileName(), plugins::kStandardCodecFile);
  EXPECT_NE(codec->module, nullptr);
  // The standard codec file implements no other kind: the second phase adds nothing.
  EXPECT_EQ(plugins::StartPlugIns(record, 0x3B), 0);
  plugins::PlugInTable decoders;
  manager.GetDecoderPlugIns(decoders);
  EXPECT_EQ(decoders.size(), 1u);
}

}  // namespace
}  // namespace picora::test
