#include "create/slideshow/player_program.h"

#include <filesystem>

#include "platform/folders.h"

namespace create {

std::string PlayerProgramPath() {
  const std::filesystem::path path =
      std::filesystem::path(platform::GetProgramFolder()) / kPlayerProgramName;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? path.string() : std::string();
}

std::uint64_t PlayerProgramSize() {
  const std::string path = PlayerProgramPath();
  if (path.empty()) return 0;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : std::uint64_t(size);
}

}  // namespace create
