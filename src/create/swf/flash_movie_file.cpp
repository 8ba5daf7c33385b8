/*
 * Collects the tags in memory and lays them out as one image: a block of zeros, the tags, the End
 * tag, and then the real header over the zeros once the length is known. The frame count, rate and
 * size are checked before anything is written, the length after the tags. WriteFile finishes the
 * image before it opens a file, so a movie that cannot be serialised does not touch the disk.
 */
#include "create/swf/flash_movie_file.h"

#include <sys/stat.h>

#include <cstring>

#include "create/swf/flash_build_error.h"
#include "create/swf/flash_tags.h"
#include "platform/files.h"
#include "platform/new_file.h"

namespace create {

namespace {

// The frame RECT's fields are 31-bit signed numbers.
constexpr std::int32_t kMaxFrameTwips = (1 << 30) - 1;

// Has to produce exactly kHeaderLength bytes, since the result is laid over the room kept for it:
// 3 + 1 + 4 + 17 + 2 + 2 = 29. The RECT is 5 + 4 x 31 = 129 bits, padded to 17 bytes.
void WriteHeader(FlashBuffer& header, std::uint64_t total, std::int32_t width, std::int32_t height,
                 int frameRate, std::uint64_t frames) {
  header.WriteString("FWS", false);
  header.WriteU8(FlashMovieFile::kVersion);
  header.WriteU32(std::uint32_t(total));
  header.WriteBits(31, 5);
  header.WriteBits(0, 31);
  header.WriteBits(width, 31);
  header.WriteBits(0, 31);
  header.WriteBits(height, 31);
  header.Align();
  header.WriteU8(0);  // the rate's fraction
  // An 8.8 number is stored low byte first, so the whole part follows its fraction: 30 gives 00
  // 1E.
  header.WriteU8(std::uint32_t(frameRate));
  header.WriteU16(std::uint32_t(frames));
}

}  // namespace

void FlashMovieFile::AddTag(std::unique_ptr<FlashTag> tag) {
  // The tag is examined before the move empties the pointer. It must not be null;
  // FlashMovie::AddTag drops null tags before they get here.
  if (tag->IsShowFrame()) ++frames_;
  tags_.push_back(std::move(tag));
}

void FlashMovieFile::Serialise(FlashBuffer& out, std::int32_t widthTwips, std::int32_t heightTwips,
                               int frameRate) const {
  if (frames_ > 0xFFFF)
    throw FlashBuildErrorException(
        {}, "the movie has " + std::to_string(frames_) + " frames; a movie holds at most 65,535");
  if (frameRate < 1 || frameRate > 255)
    throw FlashBuildErrorException(
        {}, "a frame rate of " + std::to_string(frameRate) + " is not 1 to 255 frames per second");
  if (widthTwips < 0 || heightTwips < 0 || widthTwips > kMaxFrameTwips ||
      heightTwips > kMaxFrameTwips)
    throw FlashBuildErrorException({}, "a frame of " + std::to_string(widthTwips) + " x " +
                                           std::to_string(heightTwips) +
                                           " twips is beyond the format");
  const std::size_t start = out.Bytes().size();
  for (int i = 0; i < kHeaderLength; ++i) out.WriteU8(0);
  for (const auto& tag : tags_) tag->Write(out);
  out.WriteTagHeader(kTagEnd, 0, nullptr);
  // Taken after the End tag, because the length field counts the header and the End tag too.
  const std::uint64_t total = out.Length();
  if (total > 0xFFFFFFFFu)
    throw FlashBuildErrorException(
        {}, "the movie's " + std::to_string(total) + " bytes are more than its length field holds");
  FlashBuffer header;
  WriteHeader(header, total, widthTwips, heightTwips, frameRate, frames_);
  out.Overwrite(start, header.Bytes());
}

void FlashMovieFile::WriteFile(const std::string& path, std::int32_t widthTwips,
                               std::int32_t heightTwips, int frameRate) const {
  FlashBuffer buffer;
  try {
    Serialise(buffer, widthTwips, heightTwips, frameRate);
  } catch (const FlashBuildErrorException& e) {
    // An error that names its own file passes unchanged; the others are thrown again under the
    // movie's path.
    if (!e.FileName().empty()) throw;
    throw FlashBuildErrorException(path, e.Reason());
  }
  platform::NewFile file;
  if (const int error = file.Open(path, true, platform::NewFileMode(), ".picora-swf-"); error != 0)
    throw FlashBuildErrorException(path, "cannot be created: " + std::string(std::strerror(error)));
  // A named temporary starts private; the movie gets the mode of any new file.
  if (::fchmod(file.Fd(), platform::NewFileMode()) != 0)
    throw FlashBuildErrorException(path, "cannot be created: " + std::string(std::strerror(errno)));
  buffer.WriteToFile(file.Fd(), path);
  if (const int error = file.Finish(path, true); error != 0)
    throw FlashBuildErrorException(path, "cannot be written: " + std::string(std::strerror(error)));
}

}  // namespace create
