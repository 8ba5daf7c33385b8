#pragma once
// The show a slide-show player carries: the package at the end of its own file read back into
// the slides the engine plays. Every entry is checked before it is used: the settings record
// first, then each slide's picture, its "Audio" flag and its sound in that order, the music
// before them when the settings ask for it. A package that breaks that order or whose records
// are damaged is refused as a whole. No entry's name is ever used as a path: pictures are read
// from the package as they are shown, sounds copied into private temporary files.
#include <memory>
#include <string>
#include <vector>

#include "create/slideshow/package_file.h"
#include "create/slideshow/show_records.h"
#include "frames/slide_show_player.h"

namespace create {

class ShowPackage {
 public:
  ShowPackage() = default;
  // Removes the sound files it made.
  ~ShowPackage();
  ShowPackage(const ShowPackage&) = delete;
  ShowPackage& operator=(const ShowPackage&) = delete;

  // Reads the package of the file at `path`; false with `error` saying why.
  bool Open(const std::string& path, std::string& error);
  // The show to play; `screenSaver` plays it as a screen saver whatever its settings say.
  PlayerShow MakeShow(bool screenSaver) const;

  const GlobalProperties& Properties() const { return properties_; }
  int SlideCount() const { return int(slides_.size()); }

  // The largest picture entry a player reads.
  static constexpr std::uint32_t kLargestPicture = 256u << 20;

 private:
  struct Slide {
    SlideEntryHeader texts;
    int picture = -1;  // the entry holding its JPEG
    std::string sound;
  };
  bool ReadSlides(int first, std::string& error);
  bool ExtractSound(int entry, std::string& path, std::string& error);

  std::shared_ptr<PackageFile> package_;
  GlobalProperties properties_;
  std::string music_;
  std::vector<Slide> slides_;
  std::vector<std::string> madeFiles_;
};

}  // namespace create
