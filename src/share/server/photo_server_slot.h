#pragma once
// The photo web server as the program's windows reach it (frames/photo_server.h): the
// application's exit, the Options dialog and the browser's start/stop command.
namespace share {

// Fills PhotoServerSlot() for the rest of the process.
void RegisterPhotoServer();

}  // namespace share
