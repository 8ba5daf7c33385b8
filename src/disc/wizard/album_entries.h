#pragma once
// Which nodes of a disc's content tree the HTML album shows, and the addresses its data file
// gives their thumbnails and images: the album's own reduced copy or thumbnail when one was
// made, else the picture itself where it lies on the disc.
#include <string>
#include <vector>

#include "disc/wizard/album_data.h"
#include "disc/wizard/burn_wizard_sheet.h"

namespace disc {

using AlbumNodes = std::vector<CBurnWizardSheet::CNode*>;

// A picture of the user's that the album can show: a file node of the user's files, not
// dropped from the album, whose item is an image and not a sound or a video.
bool IsAlbumImage(const CBurnWizardSheet::CNode& node);

// Adds the album images of `nodes` and of the folders below them to `count`; false on a null
// node in a list.
bool CountAlbumImages(const AlbumNodes& nodes, int& count);

// The thumbnail and image addresses of every album image below `nodes`, in tree order
// (children in order, folders where they stand), relative to the album's "Data" folder.
// False when a made copy has no local path.
bool AlbumEntries(const AlbumNodes& nodes, std::vector<AlbumDataEntry>& entries);

}  // namespace disc
