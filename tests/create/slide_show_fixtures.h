#pragma once
// What the slide-show tests share: pictures and sounds made by real tools (ImageMagick, sox,
// ffmpeg), the tests' own reader of the package layout (independent of PackageFile), the
// sound checks of ffprobe and sox, and programs run without a shell.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace slideshow_test {

// A program's exit status and what it wrote.
struct Run {
  int status = -1;  // the exit code; -1 when it did not exit normally or could not start
  std::string out, err;
};
// Runs `argv` (argv[0] a path) without a shell, with `env` ("NAME=value") added to this
// process's environment.
Run RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});

// ImageMagick's `convert` with these arguments; false when it fails.
bool Convert(const std::vector<std::string>& args);
// A picture of one colour ("red", "#00ff00") of width x height; `pages` colours make a
// multi-page TIFF.
bool MakePicture(const std::filesystem::path& path, int width, int height,
                 const std::vector<std::string>& colours);
// A stereo sine of `seconds` at `amplitude` (0..1): WAVE by sox, anything else by ffmpeg
// (MP3 by its extension).
bool MakeSound(const std::filesystem::path& path, double seconds, double amplitude = 0.25,
               int frequency = 440);

// The package at the end of a file, read from its bytes alone.
struct RawEntry {
  std::string name;  // the stored name bytes, zero byte included
  std::uint32_t offset = 0, size = 0;
};
struct RawPackage {
  std::uint32_t tableOffset = 0;
  std::vector<RawEntry> entries;
  std::string error;  // the first thing wrong, empty when none
};
RawPackage ReadRawPackage(const std::string& bytes);
std::string EntryData(const std::string& bytes, const RawEntry& entry);

// ffprobe's answers about a sound file: "format_name", "duration", "codec_name",
// "sample_rate", "channels".
std::map<std::string, std::string> Probe(const std::filesystem::path& path);
// The RMS amplitude sox measures over `seconds` from `start` of the sound (decoded by ffmpeg
// first when sox cannot read it); negative when it cannot.
double RmsAmplitude(const std::filesystem::path& path, double start, double seconds);

}  // namespace slideshow_test
