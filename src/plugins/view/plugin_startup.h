#pragma once
// The one process-wide plug-in manager of the program, over the registry store, with the
// program's fault windows and registration progress window, and its start-up sequence.
#include "plugins/plugin_manager.h"

namespace plugins {

// Created on first use; lives until the process ends (Shutdown releases the plug-ins).
PlugInManager& ThePlugInManager();

// One registration phase at start-up: initialise, register the kinds of `mask` (-1 every
// kind, 4 decoders only, 0x3B the rest after a decoders-only start), keep the standard codec
// file loaded and close the progress window. The number of plug-in objects registered.
int StartPlugIns(const InitRecord& record, int mask, void* progressOwner = nullptr);

}  // namespace plugins
