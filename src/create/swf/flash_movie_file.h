#pragma once
// The movie's tags in file order, the frame count, the 29-byte header and the output: an
// uncompressed SWF file of version 4. The file is written under a temporary name in its
// folder and takes its name only once whole; a failure leaves no file of its own behind.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "create/swf/flash_tag.h"

namespace create {

class FlashMovieFile {
 public:
  // The header's room: "FWS", the version, the file length, the frame RECT (always 31-bit
  // fields, 17 bytes), the 8.8 frame rate and the frame count.
  static constexpr int kHeaderLength = 29;
  static constexpr int kVersion = 4;

  // Counts a frame for a ShowFrame tag; takes the tag.
  void AddTag(std::unique_ptr<FlashTag> tag);
  std::uint64_t FrameCount() const { return frames_; }
  std::size_t TagCount() const { return tags_.size(); }

  // The whole movie into `out`: the header, every tag in order, the End tag. Throws
  // FlashBuildErrorException when the movie exceeds what the header's fields hold (frames,
  // file length, frame size) or the rate is not 1 to 255 frames per second.
  void Serialise(FlashBuffer& out, std::int32_t widthTwips, std::int32_t heightTwips,
                 int frameRate) const;
  // Serialises and writes the movie to `path`, replacing what stands there only once the new
  // file is whole. Throws FlashBuildErrorException (the file that failed and why); nothing
  // of the failed write is left.
  void WriteFile(const std::string& path, std::int32_t widthTwips, std::int32_t heightTwips,
                 int frameRate) const;

 private:
  std::uint64_t frames_ = 0;
  std::vector<std::unique_ptr<FlashTag>> tags_;
};

}  // namespace create
