#pragma once
// The bundled plug-ins beside the test program, registered for every image of the process
// while a suite runs, so that items know their images and decoders are found. Only for test
// programs that link the plug-in host.
#include <gtest/gtest.h>

#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace picora::test {

struct BundledPlugInsSuite : ::testing::Test {
  static void SetUpTestSuite() {
    static plugins::MemorySettingsStore store;
    manager = new plugins::PlugInManager(&store);
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager->Initialize(record);
    manager->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(manager);
  }
  static void TearDownTestSuite() {
    plugins::Image::SetPlugInManager(nullptr);
    delete manager;
    manager = nullptr;
  }
  static inline plugins::PlugInManager* manager = nullptr;
};

}  // namespace picora::test
