// Converting a 10-minute IMA ADPCM mono file (made by sox) to 16-bit PCM, against sox doing
// the same conversion of the same file in the same run. Goal: at most 1.5 times sox's time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "properties/audio/adpcm_converter.h"

namespace {

namespace fs = std::filesystem;

// The source file, made once per run.
const fs::path& Source() {
  static const fs::path folder = [] {
    fs::path made =
        fs::temp_directory_path() / ("picora-adpcm-bench-" + std::to_string(::getpid()));
    fs::create_directories(made);
    const std::string pcm = (made / "pcm.wav").string();
    const std::string ima = (made / "ima.wav").string();
    if (std::system(("sox -n -r 22050 -c 1 -b 16 '" + pcm + "' synth 600 pinknoise").c_str()) !=
            0 ||
        std::system(("sox '" + pcm + "' -e ima-adpcm '" + ima + "'").c_str()) != 0)
      return fs::path();
    fs::remove(pcm);
    return made;
  }();
  static const fs::path source = folder.empty() ? fs::path() : folder / "ima.wav";
  return source;
}

void BM_ConvertToPcm(benchmark::State& state) {
  if (Source().empty()) return state.SkipWithError("sox could not make the source");
  const std::string out = (Source().parent_path() / "ours.wav").string();
  for (auto _ : state) {
    if (WaveAdpcmConverter::ConvertToPcm(Source().string(), out) != 0)
      return state.SkipWithError("conversion failed");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(out)));
}
BENCHMARK(BM_ConvertToPcm)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: sox decoding the same file to 16-bit PCM (its process start included, a few ms).
void BM_SoxToPcm(benchmark::State& state) {
  if (Source().empty()) return state.SkipWithError("sox could not make the source");
  const std::string out = (Source().parent_path() / "sox.wav").string();
  const std::string command = "sox '" + Source().string() + "' -e signed -b 16 '" + out + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) return state.SkipWithError("sox failed");
  }
}
BENCHMARK(BM_SoxToPcm)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
