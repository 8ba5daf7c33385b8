// The quarantine list matches a file by what the file system calls the same file: names that
// differ only in case are two files on a file system that tells case apart.
#include "plugins/quarantine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plugins/fault_prompts.h"
#include "plugins/settings_key.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

class AlwaysYes : public plugins::FaultPrompts {
 public:
  bool AskQuarantine(const std::string&, const std::string&) override { return true; }
  plugins::FaultDialogAnswer ShowFaultDialog(plugins::PlugIn&, const std::string&) override {
    return {};
  }
};

bool Blocked(plugins::Quarantine& quarantine, const fs::path& path) {
  const std::string name = path.string();
  IDP_OpenRequestS request{};
  request.name = name.c_str();
  return quarantine.IsQuarantined(&request);
}

TEST(Quarantine, NamesDifferingInCaseAreDifferentFiles) {
  const fs::path folder = picora::test::MakeTempDir("quarantine");
  for (const char* name : {"IMG_0001.JPG", "img_0001.jpg"})
    picora::test::WriteFile(folder / name, name);
  fs::create_hard_link(folder / "IMG_0001.JPG", folder / "Img_0001.Jpg");

  plugins::MemorySettingsKey key;
  AlwaysYes prompts;
  plugins::Quarantine quarantine(&key, &prompts);
  ASSERT_TRUE(quarantine.AskToQuarantine(nullptr, (folder / "IMG_0001.JPG").string()));

  struct Case {
    const char* name;
    bool blocked;
  };
  const Case cases[] = {
      {"IMG_0001.JPG", true},
      {"img_0001.jpg", false},  // another file whose name differs only in case
      {"Img_0001.Jpg", true},   // another spelling that leads to the same file
      {"IMG_0002.JPG", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Blocked(quarantine, folder / c.name), c.blocked) << c.name;

  // A quarantined file that is gone still blocks its own name only.
  fs::remove(folder / "IMG_0001.JPG");
  fs::remove(folder / "Img_0001.Jpg");
  EXPECT_TRUE(Blocked(quarantine, folder / "IMG_0001.JPG"));
  EXPECT_FALSE(Blocked(quarantine, folder / "img_0001.jpg"));
}

}  // namespace
