#pragma once
// Sharing as the browser and the category tree reach it (frames/photo_sharing.h).
namespace share {

// Fills PhotoSharingSlot() for the rest of the process.
void RegisterPhotoSharing();

}  // namespace share
