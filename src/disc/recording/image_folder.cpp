/*
 * Makes a new, uniquely named folder under the temporary path with mkdtemp, and answers empty when
 * either step fails.
 */
#include "disc/recording/image_folder.h"

#include <cstdlib>

#include "platform/folders.h"

namespace disc {

std::string MakeImageFolder() {
  const std::string temp = platform::GetTempPath();  // ends in '/'
  if (temp.empty()) return {};
  std::string pattern = temp + "discXXXXXX";
  if (!::mkdtemp(pattern.data())) return {};  // mode 0700
  return pattern;
}

}  // namespace disc
