#pragma once
// The sound conversion of slide_audio.h lives in the module "slide_audio" (platform/modules.h),
// the one part of the program that links FFmpeg's libraries for it: this is the table of calls
// it hands the program. The timeline's calls take the object the program made.
#include <string>
#include <vector>

#include "create/slideshow/slide_audio.h"

namespace create {

struct SlideAudioCalls {
  int (*getAudioDurationMs)(const std::string& path, DWORD& durationMs);
  int (*exportSlideAudio)(const SlideAudioExportRequest& request);
  void (*createAudioGroup)(SlideAudioTimeline& timeline);
  int (*addTrack)(SlideAudioTimeline& timeline);
  int (*addSource)(SlideAudioTimeline& timeline, const std::string& path, double start, double stop,
                   double mediaStart, double mediaStop);
  int (*addEffect)(SlideAudioTimeline& timeline, SlideAudioTimeline::Effect effect, double start,
                   double stop, std::vector<SlideAudioTimeline::Property>& properties);
  int (*addVolumeFade)(SlideAudioTimeline& timeline, bool fade, double percent, double start,
                       double stop);
  int (*loadMusicProfile)(SlideAudioTimeline& timeline);
  int (*renderToWma)(SlideAudioTimeline& timeline, const std::string& destination, void* context,
                     AudioProgressFn callback);
  void (*release)(SlideAudioTimeline& timeline);
};

inline constexpr const char* kSlideAudioModule = "slide_audio";
inline constexpr const char* kSlideAudioModuleEntry = "picora_slide_audio_calls";

}  // namespace create
