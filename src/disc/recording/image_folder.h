#pragma once
// A folder for an image file of its own: made new (mkdtemp) below the user's private
// temporary folder, so that an image of a fixed name ("Image.iso") is never written where
// another user could have put a file or a link of that name first.
#include <string>

namespace disc {

// The new folder's path, or empty when none could be made.
std::string MakeImageFolder();

}  // namespace disc
