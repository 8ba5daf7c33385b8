// Trimming a 10-minute 16-bit stereo WAVE file (made by sox) to the range from 1:00 to 9:00,
// as the audio editor's Trim does it on its working copy: the sound it holds in memory is
// saved in that range (a new file renamed into place) and the saved file read back as the new
// sound. Against
// `sox in.wav out.wav trim 60 =540` of the same range in the same run, which reads the file
// as well. Goal: at most 1.2 times sox's time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "properties/audio/audio_recording.h"
#include "properties/audio/wave_stream.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrom = 60, kTo = 540;  // seconds

// The run's folder, removed with everything in it when the run ends.
struct Folder {
  fs::path path = fs::temp_directory_path() / ("picora-trim-bench-" + std::to_string(::getpid()));
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

const fs::path& Source() {
  static const Folder folder;
  static const fs::path source = [] {
    const fs::path& made = folder.path;
    fs::create_directories(made);
    const std::string wav = (made / "in.wav").string();
    if (std::system(("sox -n -r 44100 -c 2 -b 16 '" + wav + "' synth 600 pinknoise").c_str()) != 0)
      return fs::path();
    return fs::path(wav);
  }();
  return source;
}

// A sound read whole into memory, as the editor's sound buffer holds it.
struct Loaded {
  WaveFormat format;
  std::unique_ptr<BYTE[]> bytes;
  DWORD size = 0;
};
bool Load(const std::string& path, Loaded* out) {
  CWaveStream in;
  if (in.Open(path, nullptr, CWaveStream::kRead) != 0) return false;
  out->format = *in.GetFormat();
  out->size = in.GetSize();
  out->bytes.reset(new BYTE[out->size]);
  DWORD read = 0;
  return in.Read(out->bytes.get(), out->size, &read) == 0 && read == out->size;
}

void BM_EditorTrim(benchmark::State& state) {
  if (Source().empty()) return state.SkipWithError("sox could not make the source");
  Loaded sound;
  if (!Load(Source().string(), &sound)) return state.SkipWithError("cannot read the source");
  const std::string out = (Source().parent_path() / "ours.wav").string();
  for (auto _ : state) {
    const long long rate = sound.format.avgBytesPerSec;
    if (audio_recording::SaveRange(out, sound.format, {sound.bytes.get(), sound.size}, kFrom * rate,
                                   kTo * rate, false,
                                   audio_recording::Durability::kWorkingCopy) != 0)
      return state.SkipWithError("cannot write");
    Loaded trimmed;
    if (!Load(out, &trimmed)) return state.SkipWithError("cannot read back");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(out)));
}
BENCHMARK(BM_EditorTrim)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: sox trimming the same range (its process start included, a few ms).
void BM_SoxTrim(benchmark::State& state) {
  if (Source().empty()) return state.SkipWithError("sox could not make the source");
  const std::string out = (Source().parent_path() / "sox.wav").string();
  const std::string command = "sox '" + Source().string() + "' '" + out + "' trim " +
                              std::to_string(kFrom) + " =" + std::to_string(kTo);
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("sox failed");
  }
}
BENCHMARK(BM_SoxTrim)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
