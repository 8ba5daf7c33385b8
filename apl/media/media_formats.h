#pragma once
// The media files the media plug-in claims: common video and sound containers, told apart by
// the bytes they start with. The extension only chooses between the video and the sound
// format of a container that holds either.
#include <cstddef>
#include <cstdint>
#include <string>

namespace media {

struct MediaFormat {
  uint32_t id;
  bool video;
};

// The format of a file named `name` that starts with the `size` bytes at `data`; id 0 when
// they begin no container this plug-in knows.
MediaFormat SniffMediaFormat(const uint8_t* data, size_t size, const std::string& name);

}  // namespace media
