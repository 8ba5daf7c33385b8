// The program's side of the module "slide_audio": each call loads the module on first use. The
// timeline is made here and worked on there; without the module it holds nothing.
#include "create/slideshow/slide_audio_calls.h"

#include <utility>

#include "platform/modules.h"

namespace create {
namespace {

// A null result stands for a module that could not be had. Every function below tests for it
// before using the table.
const SlideAudioCalls* Calls() {
  return platform::ModuleCalls<SlideAudioCalls>(kSlideAudioModule, kSlideAudioModuleEntry);
}

}  // namespace

// Without the module durationMs stays as the caller set it.
int GetAudioDurationMs(const std::string& path, DWORD& durationMs) {
  const SlideAudioCalls* calls = Calls();
  return calls ? calls->getAudioDurationMs(path, durationMs) : -1;
}

int ExportSlideAudio(const SlideAudioExportRequest& request) {
  const SlideAudioCalls* calls = Calls();
  return calls ? calls->exportSlideAudio(request) : -1;
}

SlideAudioTimeline::SlideAudioTimeline() = default;

// Timeline is an incomplete type here, so the pointer cannot be deleted on this side and goes back
// through the module's release call.
SlideAudioTimeline::~SlideAudioTimeline() {
  Release();
}

// There is no answer to test: a missing module first shows at the next call that returns a value,
// such as AddTrack with -1.
void SlideAudioTimeline::CreateAudioGroup() {
  if (const SlideAudioCalls* calls = Calls()) calls->createAudioGroup(*this);
}

int SlideAudioTimeline::AddTrack() {
  const SlideAudioCalls* calls = Calls();
  return calls ? calls->addTrack(*this) : -1;
}

int SlideAudioTimeline::AddSource(const std::string& path, double start, double stop,
                                  double mediaStart, double mediaStop) {
  const SlideAudioCalls* calls = Calls();
  return calls ? calls->addSource(*this, path, start, stop, mediaStart, mediaStop) : -1;
}

// The properties arrive by value and go on as a non-const reference, so whatever the module does
// to them touches this copy and not the caller's vector.
int SlideAudioTimeline::AddEffect(Effect effect, double start, double stop,
                                  std::vector<Property> properties) {
  const SlideAudioCalls* calls = Calls();
  return calls ? calls->addEffect(*this, effect, start, stop, properties) : -1;
}

int SlideAudioTimeline::AddVolumeFade(bool fade, double percent, double start, double stop) {
  const SlideAudioCalls* calls = Calls();
  return calls ? calls->addVolumeFade(*this, fade, percent, start, stop) : -1;
}

int SlideAudioTimeline::LoadMusicProfile() {
  const SlideAudioCalls* calls = Calls();
  return calls ? calls->loadMusicProfile(*this) : -1;
}

// Without the module the callback is not called once and no destination is written.
int SlideAudioTimeline::RenderToWma(const std::string& destination, void* context,
                                    AudioProgressFn callback) {
  const SlideAudioCalls* calls = Calls();
  return calls ? calls->renderToWma(*this, destination, context, callback) : -1;
}

// The methods here change the timeline only through the module, so without it timeline_ is still
// null and nothing is left to free.
void SlideAudioTimeline::Release() {
  if (const SlideAudioCalls* calls = Calls()) calls->release(*this);
}

}  // namespace create
