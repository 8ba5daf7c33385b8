#pragma once
// Folders of many pictures for the benchmarks of the browser's main road, made once below the
// temporary folder and kept for later runs: `count` files p00000.jpg... that are links (or
// copies) of one seed picture. The marker "<folder>.done" is written last, so a run stopped
// half way makes the folder again.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace bench {

// Runs a shell command; true when it succeeded.
inline bool Shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// The name of file `i` of a picture folder.
inline std::string PictureName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "p%05d.jpg", i);
  return name;
}

// The folder "<temp>/<name>-<count>"; `makeSeed` writes the seed picture to the path it is
// given. Hard links keep the disk to one picture while the catalog sees distinct files.
// Empty when the seed could not be made.
inline std::filesystem::path PictureFolder(
    const std::string& name, int count,
    const std::function<bool(const std::filesystem::path&)>& makeSeed, bool link) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / (name + "-" + std::to_string(count));
  if (fs::exists(folder.string() + ".done")) return folder;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path seed = folder.string() + ".seed.jpg";
  if (!makeSeed(seed)) return {};
  for (int i = 0; i < count; ++i) {
    if (link)
      fs::create_hard_link(seed, folder / PictureName(i));
    else
      fs::copy_file(seed, folder / PictureName(i), fs::copy_options::overwrite_existing);
  }
  std::ofstream(folder.string() + ".done") << count;
  return folder;
}

// Seeds ImageMagick makes: a gradient of `width` x `height` at quality 90.
inline std::function<bool(const std::filesystem::path&)> GradientSeed(int width, int height) {
  return [width, height](const std::filesystem::path& seed) {
    return Shell("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                 " gradient:'#204080-#e0c040' -quality 90 '" + seed.string() + "'");
  };
}

}  // namespace bench
