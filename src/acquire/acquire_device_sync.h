#pragma once
// The acquire part's side of the DeviceSync slot (frames/device_sync.h): the folder
// synchronisation wizard, the lists of saved folder and memory-card synchronisations, and
// the scheduling of a synchronisation, for the browser's Sync and Import commands.
namespace acquire {

void RegisterDeviceSync();

}  // namespace acquire
