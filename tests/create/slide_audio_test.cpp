// The slide show's sounds: any sound file becomes wmav2 in ASF at 22,050 Hz stereo, one second
// longer than the sound (or than the limit it is cut to), faded out and doubled in level when
// it is cut; as ffprobe and sox see the files written.
#include "create/slideshow/slide_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "slide_show_fixtures.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using create::ExportSlideAudio;
using create::SlideAudioExportRequest;

// The -1 for a probe without a duration makes the length comparison fail with a readable number
// instead of throwing on a missing key.
double Seconds(const std::map<std::string, std::string>& probe) {
  const auto it = probe.find("duration");
  return it == probe.end() ? -1 : std::stod(it->second);
}

TEST(SlideAudio, TheDurationOfEveryKindOfSoundFileIsMeasured) {
  const fs::path folder = picora::test::MakeTempDir("sounds");
  for (const char* name : {"sound.wav", "sound.mp3", "sound.ogg"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(slideshow_test::MakeSound(folder / name, 2.5));
    DWORD ms = 0;
    ASSERT_EQ(create::GetAudioDurationMs((folder / name).string(), ms), 0);
    EXPECT_NEAR(double(ms), 2500, 60);
  }
  picora::test::WriteFile(folder / "notes.mp3", "these are words, not a sound");
  picora::test::WriteFile(folder / "empty.wav", "");
  // The 77 is a marker. Three calls in a row fail on it, and the check after the loop shows that a
  // failed measurement leaves the caller's value untouched.
  DWORD ms = 77;
  for (const char* name : {"notes.mp3", "empty.wav", "missing.wav"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(create::GetAudioDurationMs((folder / name).string(), ms), -1);
  }
  EXPECT_EQ(ms, 77u);
}

TEST(SlideAudio, ASoundBecomesAClipOneSecondLongerCutAndFadedWhenALimitApplies) {
  const fs::path folder = picora::test::MakeTempDir("clips");
  const fs::path ten = folder / "ten.mp3";
  const fs::path three = folder / "three.wav";
  ASSERT_TRUE(slideshow_test::MakeSound(ten, 10.0));
  ASSERT_TRUE(slideshow_test::MakeSound(three, 3.0));
  // One level serves every row, those cut from the ten-second MP3 included, so both sounds must be
  // made equally loud. The assertion below keeps the later division away from a silent source.
  const double source = slideshow_test::RmsAmplitude(three, 0.5, 1.0);
  ASSERT_GT(source, 0.1);
  struct Row {
    const char* what;
    fs::path sound;
    DWORD limit;
    int noLimit, fade;
    double seconds;  // the clip's length
    // The level against the source's at a few times (measured over 0.1 s around each).
    std::vector<std::pair<double, double>> levels;
  };
  // The faded rows can be checked by hand. With d = 6 s the fall lasts 3.8 s, so at 4.1 s the
  // level is 2 x 1.9 / 3.8 = 1.0 and at 5.9 s 2 x 0.1 / 3.8, about 0.05. With d = 3 s it lasts
  // 0.75 s, so 2.625 s is halfway down (1.0) and 2.93 s gives 2 x 0.07 / 0.75, about 0.2.
  const Row rows[] = {
      {"no limit: the whole sound and a second of silence",
       ten,
       0xFFFFFFFF,
       0,
       1,
       11.0,
       {{1.0, 1.0}, {9.5, 1.0}, {10.6, 0.0}}},
      {"a limit above the sound does not cut", three, 5000, 0, 1, 4.0, {{1.0, 1.0}, {3.5, 0.0}}},
      {"the no-limit flag wins over the limit", ten, 2000, 1, 1, 11.0, {{5.0, 1.0}}},
      {"cut without fade: the sound goes on to the clip's end",
       ten,
       4000,
       0,
       0,
       5.0,
       {{1.0, 1.0}, {4.8, 1.0}}},
      // d = 3 s and d - 3.8 < 0: doubled until 2.25 s, then down to silence at 3 s.
      {"cut to 2 s and faded",
       three,
       2000,
       0,
       1,
       3.0,
       {{1.0, 2.0}, {2.0, 2.0}, {2.625, 1.0}, {2.93, 0.2}}},
      // d = 6 s: doubled until 2.2 s, then down to silence at 6 s.
      {"cut to 5 s and faded",
       ten,
       5000,
       0,
       1,
       6.0,
       {{1.0, 2.0}, {2.0, 2.0}, {4.1, 1.0}, {5.9, 0.05}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SlideAudioExportRequest request;
    request.source = row.sound.string();
    // Every row writes to the same path, so from the second row on the export also has to replace
    // an existing clip.
    request.destination = (folder / "clip.wma").string();
    request.limit = row.limit;
    request.noLimit = row.noLimit;
    request.fade = row.fade;
    ASSERT_EQ(ExportSlideAudio(request), 0);
    const auto probe = slideshow_test::Probe(request.destination);
    EXPECT_EQ(probe.at("format_name"), "asf");
    EXPECT_EQ(probe.at("codec_name"), "wmav2");
    EXPECT_EQ(probe.at("sample_rate"), "22050");
    EXPECT_EQ(probe.at("channels"), "2");
    EXPECT_NEAR(Seconds(probe), row.seconds, 0.15);
    for (const auto& [at, level] : row.levels) {
      SCOPED_TRACE("at " + std::to_string(at) + " s");
      // The window is centred on the time asked for: 5.9 s is measured from 5.85 to 5.95 s, still
      // inside a six-second clip.
      const double measured = slideshow_test::RmsAmplitude(request.destination, at - 0.05, 0.1);
      ASSERT_GE(measured, 0);
      // The tolerance is absolute, on the ratio: a doubled level may read 1.75 to 2.25, and a
      // silent one up to 0.25.
      EXPECT_NEAR(measured / source, level, 0.25);
    }
  }
}

TEST(SlideAudio, AConversionThatFailsOrIsStoppedLeavesNoFile) {
  const fs::path folder = picora::test::MakeTempDir("stopped");
  const fs::path sound = folder / "sound.wav";
  ASSERT_TRUE(slideshow_test::MakeSound(sound, 2.0));
  struct Row {
    const char* what;
    std::string source;
    create::AudioProgressFn callback;
  };
  // Static, so that the lambda below can count without a capture.
  static int calls = 0;
  const Row rows[] = {
      {"stopped at the first progress", sound.string(),
       [](void*, UINT64, UINT64) -> BOOL {
         ++calls;
         return 0;
       }},
      {"a source that is no sound", (folder / "words.wav").string(), nullptr},
  };
  // The rows hold just the path, so the file can be written after them. It has to exist before the
  // loop, or the row would test a missing file instead of unusable contents.
  picora::test::WriteFile(folder / "words.wav", "RIFF and then nothing sound-like");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    calls = 0;
    SlideAudioExportRequest request;
    request.source = row.source;
    request.destination = (folder / "clip.wma").string();
    request.callback = row.callback;
    request.callbackContext = &calls;
    EXPECT_EQ(ExportSlideAudio(request), -1);
    EXPECT_FALSE(fs::exists(request.destination));
    if (row.callback) {
      // Exactly one call: after an answer of 0 the export must not ask again.
      EXPECT_EQ(calls, 1);
    }
  }
}

TEST(SlideAudio, ProgressReachesTheWholeLengthInHundredNanosecondUnits) {
  const fs::path folder = picora::test::MakeTempDir("progress");
  const fs::path sound = folder / "sound.wav";
  ASSERT_TRUE(slideshow_test::MakeSound(sound, 1.0));
  static UINT64 lastPosition = 0, lastTotal = 0;
  static int calls = 0;
  calls = 0;
  SlideAudioExportRequest request;
  request.source = sound.string();
  request.destination = (folder / "clip.wma").string();
  request.callbackContext = &calls;
  request.callback = [](void*, UINT64 position, UINT64 total) -> BOOL {
    EXPECT_GE(position, lastPosition) << "never backwards";
    lastPosition = position;
    lastTotal = total;
    ++calls;
    return 1;
  };
  ASSERT_EQ(ExportSlideAudio(request), 0);
  EXPECT_GT(calls, 2);
  // The last report must say that all is done, or a progress bar driven by it would stop short of
  // its end.
  EXPECT_EQ(lastPosition, lastTotal);
  // One second is 10,000,000 units, so two seconds are 2.0e7. The tolerance of 1e5 is ten
  // milliseconds.
  EXPECT_NEAR(double(lastTotal), 2.0e7, 1e5) << "one second of sound and one more";
}

TEST(SlideAudio, TheTimelineRefusesWhatItCannotPlay) {
  create::SlideAudioTimeline timeline;
  EXPECT_EQ(timeline.AddTrack(), -1) << "no group";
  // The folder does not exist, so an answer of 0 shows that an empty timeline returns before it
  // opens its output.
  EXPECT_EQ(timeline.RenderToWma("/nonexistent/never.wma", nullptr, nullptr), 0)
      << "nothing to render, nothing written";
  timeline.CreateAudioGroup();
  EXPECT_EQ(timeline.AddSource("/a.wav", 0, 1, 0, 1), -1) << "no track";
  ASSERT_EQ(timeline.AddTrack(), 0);
  // The first pair of numbers is the place on the timeline, the second the part of the sound. Two
  // seconds of timeline cannot hold one second of sound, as nothing is stretched.
  EXPECT_EQ(timeline.AddSource("/a.wav", 0, 2, 0, 1), -1) << "another length";
  EXPECT_EQ(timeline.AddSource("/a.wav", 1, 1, 1, 1), -1) << "an empty span";
  EXPECT_EQ(timeline.AddSource("/a.wav", 0, 2, 0, 2), 0);
  EXPECT_EQ(timeline.AddSource("/b.wav", 1, 3, 0, 2), -1) << "overlaps the first";
  // This one starts exactly where the first ends, so touching spans do not overlap. It also shows
  // that the refused source above reserved nothing from 1 to 3.
  EXPECT_EQ(timeline.AddSource("/b.wav", 2, 3, 0, 1), 0);
  EXPECT_EQ(timeline.LoadMusicProfile(), 0);
  ASSERT_NE(timeline.GetProfile(), nullptr);
  EXPECT_EQ(timeline.GetProfile()->name, "Glimmerbox Music Profile");
  EXPECT_EQ(timeline.GetProfile()->sampleRate, 22050);
}

}  // namespace
