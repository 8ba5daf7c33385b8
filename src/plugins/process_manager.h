#pragma once
// The plug-in manager the process's images find their decoders and encoders through. The
// host sets it once the plug-ins are initialised and clears it before they are released;
// images and lists read it from any thread.
namespace plugins {

class PlugInManager;

void SetProcessPlugInManager(PlugInManager* manager);
PlugInManager* GetProcessPlugInManager();

}  // namespace plugins
