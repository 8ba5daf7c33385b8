#pragma once
// The conversions of media_transcoder.h live in the module "disc_media" (platform/modules.h),
// the one part of the program that links FFmpeg's libraries for them: this is the table of
// calls it hands the program.
#include <cstdint>

#include "disc/transcode/media_transcoder.h"

namespace disc {

struct MediaTranscoderCalls {
  int (*transcodeMedia)(const TranscodeRequest& request, void* context,
                        TranscodeProgressFn progress);
  const char* (*wmAttributeName)(int number);
  std::uint32_t (*getMediaDurationMs)(const std::string& path);
  int (*getMediaStreams)(const std::string& path);
};

inline constexpr const char* kMediaModule = "disc_media";
inline constexpr const char* kMediaModuleEntry = "picora_disc_media_calls";

}  // namespace disc
