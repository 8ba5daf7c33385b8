#pragma once
// The plug-in manager the decode benchmarks share: the bundled decoders found beside the
// benchmark program (bin/apl), quiet, settings kept in memory, and registered as the one
// manager `plugins::Image` decodes through.
#include <filesystem>

#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

namespace bench {

inline plugins::PlugInManager& DecoderManager() {
  static plugins::MemorySettingsStore store;
  static plugins::PlugInManager* manager = [] {
    auto* m = new plugins::PlugInManager(&store);
    plugins::InitRecord record;
    std::error_code error;
    record.applicationFolder =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
    record.quiet = true;
    m->Initialize(record);
    m->RegisterPlugIns(PI_KIND_DECODER);
    plugins::Image::SetPlugInManager(m);
    return m;
  }();
  return *manager;
}

}  // namespace bench
