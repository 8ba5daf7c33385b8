/*
 * Publishes one process-wide pointer without owning it; the release store and acquire load let a
 * reader see the setup done before it was set.
 */
#include "plugins/process_manager.h"

#include <atomic>

namespace plugins {
namespace {
std::atomic<PlugInManager*> g_manager{nullptr};
}  // namespace

void SetProcessPlugInManager(PlugInManager* manager) {
  g_manager.store(manager, std::memory_order_release);
}

PlugInManager* GetProcessPlugInManager() {
  return g_manager.load(std::memory_order_acquire);
}

}  // namespace plugins
