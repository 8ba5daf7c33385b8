#pragma once
// The sounds of an executable slide show: any sound file FFmpeg reads becomes a WMA file
// (wmav2 in ASF, 22,050 Hz stereo), trimmed to a length and faded out when it is cut. The
// conversion is a small timeline of our own: a group of tracks, each holding sources placed
// on it and effects over spans of it (a volume envelope), rendered through FFmpeg's decoders,
// resampler and the WMA encoder. It runs on the caller's thread; a progress callback keeps
// the caller's window alive and can stop it. The conversion lives in a module of its own
// (slide_audio_calls.h), loaded on its first call, so that the program starts without FFmpeg.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace create {

// Position and total in 100-nanosecond units; false stops the conversion.
using AudioProgressFn = BOOL (*)(void* context, UINT64 position, UINT64 total);

// The sound's length in milliseconds: 0, or -1 when the file holds no sound FFmpeg can
// decode.
int GetAudioDurationMs(const std::string& path, DWORD& durationMs);

struct SlideAudioExportRequest {
  std::string source;
  std::string destination;
  DWORD limit = 0xFFFFFFFF;  // the longest length in ms; 0xFFFFFFFF for none
  int noLimit = 0;           // non-zero: ignore the limit
  int fade = 0;              // non-zero: fade out when the sound is cut to the limit
  void* callbackContext = nullptr;
  AudioProgressFn callback = nullptr;
};

// The encoder settings the slide show's sounds are written with ("Glimmerbox Music
// Profile"). FFmpeg's WMA encoder takes no less than 24 kbit/s for this rate and channels.
struct MusicProfile {
  std::string name = "Glimmerbox Music Profile";
  std::string description = "Convert to WMA";
  std::string codec = "wmav2";
  std::string container = "asf";
  int sampleRate = 22050;
  int channels = 2;
  std::int64_t bitRate = 24000;
};

class SlideAudioTimeline {
 public:
  enum class Effect { kVolume };
  // A property value at `time` seconds after the effect's start: reached at once (a jump) or
  // linearly from the value before.
  struct Value {
    double time = 0;
    double value = 0;
    bool linear = false;
  };
  struct Property {
    std::string name;
    std::vector<Value> values;
  };

  SlideAudioTimeline();
  ~SlideAudioTimeline();
  SlideAudioTimeline(const SlideAudioTimeline&) = delete;
  SlideAudioTimeline& operator=(const SlideAudioTimeline&) = delete;

  void CreateAudioGroup();
  // A new track after the others; sources and effects go to it from now on. 0 or -1.
  int AddTrack();
  // The source's media from `mediaStart` to `mediaStop` seconds plays on the track from
  // `start` to `stop` (the same length); past the file's end it is silent. 0 or -1 (no
  // track, an empty or reversed span, a span of another length, or one that overlaps another
  // source of the track).
  int AddSource(const std::string& path, double start, double stop, double mediaStart,
                double mediaStop);
  // An effect over `start` .. `stop` of the track; the volume effect takes the property
  // "Vol" (its level, 1.0 unchanged). 0 or -1.
  int AddEffect(Effect effect, double start, double stop, std::vector<Property> properties);
  // The level 1 + percent / 100 over start .. stop; with `fade` it holds until 3.8 s before
  // the end (or a quarter of the span, when shorter) and falls linearly to silence at the end.
  int AddVolumeFade(bool fade, double percent, double start, double stop);
  // The encoder and container the profile names must be there; 0 or -1.
  int LoadMusicProfile();
  // Renders the timeline into `destination`: 0, or -1 on failure or when the callback stopped
  // it. Without a timeline nothing is written and the answer is 0.
  int RenderToWma(const std::string& destination, void* context, AudioProgressFn callback);
  void Release();

  const MusicProfile* GetProfile() const { return profileLoaded_ ? &profile_ : nullptr; }

 private:
  struct Source;
  struct EffectSpan;
  struct Track;
  struct Timeline;

  // Owned; a plain pointer, so that the program's side of the module (slide_audio_calls.h)
  // holds the class without knowing the timeline.
  Timeline* timeline_ = nullptr;
  Track* track_ = nullptr;
  MusicProfile profile_;
  bool profileLoaded_ = false;
};

// Converts the request's source: its whole length plus one second (cut to the limit plus one
// second when it is longer and a limit applies, then faded out when asked). 0, or -1 with no
// destination left behind.
int ExportSlideAudio(const SlideAudioExportRequest& request);

}  // namespace create
