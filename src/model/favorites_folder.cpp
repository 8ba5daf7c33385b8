/*
 * Works out where the favourites live, below the user's data folder or, when the system names
 * none, below the program's folder, makes the folder when nothing is there yet and warns the user
 * when that fails.
 */
#include "model/favorites_folder.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace {

// The first snprintf only measures; its count leaves out the ending zero, so a text of 5 bytes
// needs a buffer of 6, cut back to 5 afterwards. A failed or empty result gives the format itself.
std::string Format3(const std::string& format, const std::string& a, const std::string& b,
                    const std::string& c) {
  const int n = std::snprintf(nullptr, 0, format.c_str(), a.c_str(), b.c_str(), c.c_str());
  if (n <= 0) return format;
  std::string out(std::size_t(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format.c_str(), a.c_str(), b.c_str(), c.c_str());
  out.resize(std::size_t(n));
  return out;
}

}  // namespace

bool GetFavoritesFolderPath(std::string& out) {
  const std::string name = resources::LoadString(1111);
  std::string base = platform::GetUserFolder(platform::UserFolder::kAppData);
  if (!base.empty())
    out = base + "/Zav Systems/Picora/" + name;
  else
    out = platform::GetProgramFolder() + "/" + name;
  if (platform::GetFileAttributes(out) != platform::INVALID_FILE_ATTRIBUTES) return true;
  if (platform::CreateDirectories(out)) return true;
  ui::MessageBox(nullptr, Format3(resources::LoadString(1112), name, out, name), "Picora",
                 ui::MB_OK | ui::MB_ICONWARNING);
  return false;
}
