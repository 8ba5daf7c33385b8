// The entry of the module "slide_audio": the slide show's sound conversion over FFmpeg.
#include <utility>

#include "create/slideshow/slide_audio_calls.h"

namespace {

using create::SlideAudioTimeline;

// The table has no state of its own: the timeline handed to each call holds it. Entries match the
// members of SlideAudioCalls by position, so a new one must go in at the same place in both.
constexpr create::SlideAudioCalls kCalls{
    &create::GetAudioDurationMs,
    &create::ExportSlideAudio,
    [](SlideAudioTimeline& t) { t.CreateAudioGroup(); },
    [](SlideAudioTimeline& t) { return t.AddTrack(); },
    [](SlideAudioTimeline& t, const std::string& path, double start, double stop, double mediaStart,
       double mediaStop) { return t.AddSource(path, start, stop, mediaStart, mediaStop); },
    [](SlideAudioTimeline& t, SlideAudioTimeline::Effect effect, double start, double stop,
       std::vector<SlideAudioTimeline::Property>& properties) {
      // The caller's vector is handed on as an rvalue, so its contents must not be relied on after
      // the call.
      return t.AddEffect(effect, start, stop, std::move(properties));
    },
    [](SlideAudioTimeline& t, bool fade, double percent, double start, double stop) {
      return t.AddVolumeFade(fade, percent, start, stop);
    },
    [](SlideAudioTimeline& t) { return t.LoadMusicProfile(); },
    [](SlideAudioTimeline& t, const std::string& destination, void* context,
       create::AudioProgressFn callback) { return t.RenderToWma(destination, context, callback); },
    [](SlideAudioTimeline& t) { t.Release(); },
};

}  // namespace

// C linkage keeps the name unmangled, so the symbol can be looked up by it. The pointer is
// untyped: the receiver must cast it to const SlideAudioCalls* and must not free it.
extern "C" __attribute__((visibility("default"))) const void* picora_slide_audio_calls() {
  return &kCalls;
}
