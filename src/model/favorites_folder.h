#pragma once
// The folder that holds the user's favourites: below the application-data folder
// (".../Zav Systems/Picora/<name>"), made with its parents when missing. The top folder
// shows it among its items and the folder trees use it.
#include <string>

// The folder's path in `out` (also on failure); true when it exists or was made. A folder
// that cannot be made is reported once per call in a warning box.
bool GetFavoritesFolderPath(std::string& out);
