// The entry of the module "disc_media": the conversions over FFmpeg.
#include "disc/transcode/media_transcoder_calls.h"

namespace {

constexpr disc::MediaTranscoderCalls kCalls{&disc::TranscodeMedia, &disc::WmAttributeName,
                                            &disc::GetMediaDurationMs, &disc::GetMediaStreams};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* picora_disc_media_calls() {
  return &kCalls;
}
