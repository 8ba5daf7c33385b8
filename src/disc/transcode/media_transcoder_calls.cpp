// The program's side of the module "disc_media": each call loads the module on first use.
#include "disc/transcode/media_transcoder_calls.h"

#include "platform/modules.h"

namespace disc {
namespace {

// Forwards the transcoding functions to a table of function pointers fetched through Calls(), and
// gives each function's own failure value when there is no table.
const MediaTranscoderCalls* Calls() {
  return platform::ModuleCalls<MediaTranscoderCalls>(kMediaModule, kMediaModuleEntry);
}

}  // namespace

int TranscodeMedia(const TranscodeRequest& request, void* context, TranscodeProgressFn progress) {
  const MediaTranscoderCalls* calls = Calls();
  // Without the module this looks like any failed conversion, and `progress` is not called.
  return calls ? calls->transcodeMedia(request, context, progress) : -1;
}

const char* WmAttributeName(int number) {
  const MediaTranscoderCalls* calls = Calls();
  return calls ? calls->wmAttributeName(number) : nullptr;
}

std::uint32_t GetMediaDurationMs(const std::string& path) {
  const MediaTranscoderCalls* calls = Calls();
  return calls ? calls->getMediaDurationMs(path) : 0;
}

int GetMediaStreams(const std::string& path) {
  const MediaTranscoderCalls* calls = Calls();
  // -1, since 0 would mean a readable source with neither stream.
  return calls ? calls->getMediaStreams(path) : -1;
}

}  // namespace disc
