#pragma once
// A plug-in manager over the bundled codec next to the test program, set as the one every
// plugins::Image of the test uses while the test runs.
#include <gtest/gtest.h>

#include <memory>

#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace picora::test {

class BundledCodecHost : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    manager_->Initialize(record);
    manager_->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(manager_.get());
  }
  void TearDown() override { plugins::Image::SetPlugInManager(nullptr); }

  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
};

}  // namespace picora::test
