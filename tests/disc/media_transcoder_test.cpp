// What a media source holds, over files made by ffmpeg: streams and duration of each kind of
// source, and sources that are not plain local media files (protocol names, addresses,
// playlists and concat lists that point at other files, broken files) read as unreadable.
#include "disc/transcode/media_transcoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "disc_fixture.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using disc_test::RunTool;

// Generates small media sources with ffmpeg once for the whole suite, then probes and converts
// them through the media transcoder. The probe test reads stream masks and durations straight from
// the sources. The conversion tests pass a TranscodeRequest and a Stopper to TranscodeMedia, then
// let ffprobe, a separate reader, judge the result through Probe or ProbeEntries. All tests share
// one directory, so the sources must stay unchanged and each test writes under output names of its
// own. Refused or stopped conversions are judged by the return value and by the output file being
// absent.
class MediaProbeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/media_probe_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Every call ends its arguments with the output path, which is why argv.back() names the
    // failing file. The ASSERT leaves only this lambda, not the set-up around it.
    const auto make = [](std::vector<std::string> args) {
      std::vector<std::string> argv = {"ffmpeg", "-v", "error", "-y"};
      argv.insert(argv.end(), args.begin(), args.end());
      int status = -1;
      RunTool(argv, &status);
      ASSERT_EQ(status, 0) << argv.back();
    };
    const std::string d = dir_.string() + "/";
    // Both inputs last one second, so the AVI holds a video and a sound stream of equal length:
    // mask 3 and 1000 ms in the table below.
    make({"-f", "lavfi", "-i", "testsrc=s=64x48:r=25:d=1", "-f", "lavfi", "-i", "sine=d=1", "-c:v",
          "mjpeg", "-c:a", "pcm_s16le", "-shortest", d + "clip.avi"});
    // 1.2 seconds at 30 frames a second is 36 frames, with no sound stream. The upper-case
    // extension also shows that a source's name need not be in lower case.
    make({"-f", "lavfi", "-i", "testsrc=s=64x48:r=30:d=1.2", "-c:v", "libx264", "-pix_fmt",
          "yuv420p", d + "movie.MOV"});
    make({"-f", "lavfi", "-i", "sine=d=1.5", "-c:a", "libmp3lame", d + "song.mp3"});
    make({"-f", "lavfi", "-i", "sine=d=0.8", d + "tone.wav"});
    // Needs song.mp3 from the step above. The first map copies its sound, the second adds a single
    // picture frame, and attached_pic marks that frame as cover art, so the expected mask stays at
    // 2 although the file has two streams.
    make({"-i", d + "song.mp3", "-f", "lavfi", "-i", "color=s=16x16:d=0.1", "-frames:v", "1",
          "-map", "0", "-map", "1", "-c:a", "copy", "-c:v", "mjpeg", "-disposition:v",
          "attached_pic", d + "cover.mp3"});
    picora::test::WriteFile(dir_ / "broken.avi",
                            "RIFF\x10\x00\x00\x00"
                            "AVI LIST junk junk");
    // Both lists point at tone.wav, which exists and is readable. A reader that followed them
    // would report sound and 800 ms, so the expected -1 proves that the list itself was turned
    // down.
    picora::test::WriteFile(dir_ / "list.ffconcat",
                            "ffconcat version 1.0\nfile '" + d + "tone.wav'\n");
    picora::test::WriteFile(dir_ / "list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:0.8,\n" +
                                                    d + "tone.wav\n#EXT-X-ENDLIST\n");
  }
  // Also takes away the converted files, since the tests write them into the same directory.
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static fs::path dir_;
};

fs::path MediaProbeTest::dir_;

TEST_F(MediaProbeTest, StreamsAndDurationOfEachSource) {
  const std::string d = dir_.string() + "/";
  const struct {
    std::string path;
    // A bit mask: 1 for video, 2 for sound, so 3 means both. -1 stands for a source that can't be
    // read, which differs from a readable one that lacks a kind of stream.
    int streams;
    std::uint32_t ms;  // 0: none
  } cases[] = {
      {d + "clip.avi", 3, 1000},
      {d + "movie.MOV", 1, 1200},
      {d + "song.mp3", 2, 1500},
      {d + "tone.wav", 2, 800},
      {d + "cover.mp3", 2, 1500},  // its cover picture is no video
      {d + "broken.avi", -1, 0},
      {d + "missing.avi", -1, 0},
      {"", -1, 0},
      // Not plain local files: a protocol name, an address, lists that point at other files.
      {"concat:" + d + "tone.wav|" + d + "tone.wav", -1, 0},
      {"subfile,,start,0,end,0,,:" + d + "tone.wav", -1, 0},
      {"http://127.0.0.1:9/song.mp3", -1, 0},
      {d + "list.ffconcat", -1, 0},
      {d + "list.m3u8", -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(disc::GetMediaStreams(c.path), c.streams) << c.path;
    const std::uint32_t ms = disc::GetMediaDurationMs(c.path);
    // An unreadable source must give exactly 0. The others get 100 ms of play because coded sound
    // comes in whole frames: an MP3 frame of 1152 samples at 44100 Hz lasts about 26 ms, so
    // song.mp3 may miss 1500 a little.
    if (c.ms == 0) {
      EXPECT_EQ(ms, 0u) << c.path;
    } else {
      EXPECT_NEAR(double(ms), double(c.ms), 100.0) << c.path;
    }
  }
}

// Names exist for the numbers 1 to 35. The cases 0, 36 and -1 lie just outside that range or below
// zero and must give a null pointer, not an empty name.
TEST(WmAttributes, NamesByNumber) {
  const struct {
    int number;
    const char* name;
  } cases[] = {{1, "Title"},         {2, "Author"}, {12, "WM/AlbumTitle"}, {24, "Duration"},
               {35, "CopyrightURL"}, {0, nullptr},  {36, nullptr},         {-1, nullptr}};
  for (const auto& c : cases) {
    const char* name = disc::WmAttributeName(c.number);
    if (!c.name) {
      EXPECT_EQ(name, nullptr) << c.number;
    } else {
      EXPECT_STREQ(name, c.name) << c.number;
    }
  }
}

}  // namespace

namespace {

// What ffprobe reads of a converted file.
struct Probed {
  std::string format, codec, title, artist, album;
  double seconds = 0;
};

// ffprobe is asked for bare key=value lines without section marks. A repeated key overwrites the
// earlier value, so codec ends up as that of the last stream listed; the sound conversions checked
// here expect one codec.
Probed Probe(const fs::path& path) {
  const std::string out =
      RunTool({"ffprobe", "-v", "error", "-show_entries",
               "format=format_name,duration:format_tags=title,artist,author,album,WM/AlbumTitle:"
               "stream=codec_name",
               "-of", "default=noprint_wrappers=1", path.string()});
  Probed probed;
  std::size_t at = 0;
  while (at < out.size()) {
    // If the last line has no newline, find gives npos and min turns it into the text's length.
    // The next start then lies past the end and the loop stops.
    const std::size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    // Splits at the first equals sign only, so a tag value may contain others.
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "format_name") probed.format = value;
    if (key == "codec_name") probed.codec = value;
    if (key == "duration") probed.seconds = std::atof(value.c_str());
    if (key == "TAG:title") probed.title = value;
    // The two spellings cover containers that name the same tag differently; whichever one ffprobe
    // prints fills the field.
    if (key == "TAG:artist" || key == "TAG:author") probed.artist = value;
    if (key == "TAG:album" || key == "TAG:WM/AlbumTitle") probed.album = value;
  }
  return probed;
}

// Serves as the callback's context: it records how far the conversion came and can ask for a stop.
// Use a fresh one for each conversion, because last must start at 0 for the rising check.
struct Stopper {
  std::uint64_t last = 0, total = 0;
  int calls = 0;
  bool stopAtHalf = false;
  // Static, so that it can be passed as a plain function pointer; the object comes back through
  // context.
  static bool Callback(void* context, std::uint64_t position, std::uint64_t total, const void*,
                       const void*, std::uint32_t) {
    auto* self = static_cast<Stopper*>(context);
    ++self->calls;
    EXPECT_GE(position, self->last);
    self->last = position, self->total = total;
    // False asks the conversion to stop. Doubling the position avoids rounding a halved total:
    // with a total of 15000000 the first report at 7500000 or beyond stops it.
    return !(self->stopAtHalf && position * 2 >= total);
  }
};

}  // namespace

TEST_F(MediaProbeTest, AudioKindsConvertTheRangeWithTags) {
  const std::string d = dir_.string() + "/";
  const std::u16string title = u"Trip \"旅行\" <1>", author = u"Ann", album = u"Summer";
  // The attributes form a chain through their last field: author points to album, album to title,
  // and title ends it with null. They are declared from the tail forward so that each address
  // exists when it is needed. The strings must live as long as the chain, which holds only
  // pointers to them.
  disc::WmAttribute titleAttr{1, 1, 0, title.c_str(), nullptr};
  disc::WmAttribute albumAttr{12, 1, 0, album.c_str(), &titleAttr};
  disc::WmAttribute authorAttr{2, 1, 0, author.c_str(), &albumAttr};
  disc::WmaSettings tagged;
  tagged.profileResource = 13831;
  tagged.attributes = &authorAttr;
  disc::MpaSettings mono;
  mono.channels = 1;
  mono.sampleRate = 48000;
  mono.bitRate = 128;
  const struct {
    std::string source;
    std::uint32_t kind, start, end;
    // Untyped, so the kind decides how it is read: WmaSettings must go with kTranscodeWma and
    // MpaSettings with kTranscodeMpa. Null asks for a conversion without settings.
    const void* settings;
    const char *format, *codec;
    bool tags;
  } cases[] = {
      {d + "song.mp3", disc::kTranscodeWma, 0, 1500, &tagged, "asf", "wmav2", true},
      {d + "tone.wav", disc::kTranscodeMpa, 200, 600, nullptr, "mp3", "mp2", false},
      {d + "clip.avi", disc::kTranscodeWma, 300, 900, nullptr, "asf", "wmav2", false},
      {d + "song.mp3", disc::kTranscodeMpa, 500, 1500, &mono, "mp3", "mp2", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The names carry no extension, so the container that ffprobe finds has to come from the
    // requested kind and not from the file name.
    const fs::path out = dir_ / ("out" + std::to_string(n++));
    SCOPED_TRACE(c.source + " -> " + out.string());
    Stopper progress;
    // The request keeps raw pointers into c.source and out, so both must outlive the
    // TranscodeMedia call.
    const disc::TranscodeRequest request{c.source.c_str(), c.start, c.end,
                                         out.c_str(),      c.kind,  c.settings};
    ASSERT_EQ(disc::TranscodeMedia(request, &progress, &Stopper::Callback), 0);
    EXPECT_GT(progress.calls, 1);
    EXPECT_EQ(progress.last, progress.total);
    // Progress counts 10000 units for each millisecond of the range, not of the whole source: 200
    // to 600 gives 400 * 10000 = 4000000.
    EXPECT_EQ(progress.total, std::uint64_t(c.end - c.start) * 10000);
    const Probed probed = Probe(out);
    EXPECT_EQ(probed.format, c.format);
    EXPECT_EQ(probed.codec, c.codec);
    EXPECT_NEAR(probed.seconds, (c.end - c.start) / 1000.0, 0.1);
    if (c.tags) {
      // Quotes, angle brackets and Chinese characters must survive the way from UTF-16 into the
      // file and back out as UTF-8.
      EXPECT_EQ(probed.title, "Trip \"旅行\" <1>");
      EXPECT_EQ(probed.artist, "Ann");
      EXPECT_EQ(probed.album, "Summer");
    }
  }
}

TEST_F(MediaProbeTest, RefusedAndStoppedConversionsLeaveNoOutput) {
  const std::string d = dir_.string() + "/";
  // One path serves all cases. That works because no case may leave a file, and a leftover would
  // also fail the cases after it.
  const fs::path out = dir_ / "refused.out";
  const struct {
    const char* name;
    std::string source;
    std::uint32_t kind, start, end;
    bool stopAtHalf;
  } cases[] = {
      {"an empty range", d + "tone.wav", disc::kTranscodeWma, 500, 500, false},
      {"past the end", d + "tone.wav", disc::kTranscodeWma, 0, 2000, false},
      {"sound of a silent movie", d + "movie.MOV", disc::kTranscodeWma, 0, 1000, false},
      {"video of a song", d + "song.mp3", disc::kTranscodeWmv, 0, 1000, false},
      {"an unknown kind", d + "tone.wav", 0x00766D78, 0, 500, false},
      {"a broken source", d + "broken.avi", disc::kTranscodeWma, 0, 500, false},
      {"a protocol name", "concat:" + d + "tone.wav", disc::kTranscodeWma, 0, 500, false},
      {"stopped at half", d + "song.mp3", disc::kTranscodeWma, 0, 1500, true},
  };
  for (const auto& c : cases) {
    Stopper progress;
    progress.stopAtHalf = c.stopAtHalf;
    const disc::TranscodeRequest request{c.source.c_str(), c.start, c.end,
                                         out.c_str(),      c.kind,  nullptr};
    // A refusal and a stop by the callback give the same -1; the caller has to know by itself
    // whether it asked for the stop.
    EXPECT_EQ(disc::TranscodeMedia(request, &progress, &Stopper::Callback), -1) << c.name;
    EXPECT_FALSE(fs::exists(out)) << c.name;
    if (c.stopAtHalf) {
      EXPECT_GE(progress.last * 2, progress.total) << c.name;
    }
  }
}

namespace {

// ffprobe's answers for one stream selection (or the format with an empty selection).
std::map<std::string, std::string> ProbeEntries(const fs::path& path, const std::string& select,
                                                const std::string& entries) {
  std::vector<std::string> argv = {"ffprobe", "-v", "error"};
  // With an empty selection the option is left out altogether, as the format query needs no
  // stream.
  if (!select.empty()) argv.insert(argv.end(), {"-select_streams", select});
  argv.insert(argv.end(),
              {"-show_entries", entries, "-of", "default=noprint_wrappers=1", path.string()});
  const std::string out = RunTool(argv);
  std::map<std::string, std::string> values;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = std::min(out.find('\n', at), out.size());
    const std::string line = out.substr(at, end - at);
    at = end + 1;
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

}  // namespace

TEST_F(MediaProbeTest, VideoKindsConvertTheRangeAtTheAskedSizeAndRate) {
  const std::string d = dir_.string() + "/";
  disc::WmvSettings wmv;
  // The same settings object is used again for the stopped conversion at the end of the test.
  wmv.profileResource = 13839;
  wmv.width = 320, wmv.height = 240, wmv.frameRate = 25.0;
  disc::MpegSettings mpeg;
  mpeg.width = 640, mpeg.height = 480, mpeg.frameRate = 30.0;
  const struct {
    std::string source;
    std::uint32_t kind, start, end;
    const void* settings;
    const char *format, *video, *audio, *size, *rate;
  } cases[] = {
      {d + "clip.avi", disc::kTranscodeWmv, 0, 1000, &wmv, "asf", "wmv2", "wmav2", "320x240",
       "25/1"},
      {d + "movie.MOV", disc::kTranscodeMpeg, 200, 1000, &mpeg, "mpeg", "mpeg2video", "", "640x480",
       "30/1"},
      {d + "clip.avi", disc::kTranscodeMpeg, 100, 900, nullptr, "mpeg", "mpeg2video", "mp2",
       "320x240", "30/1"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const fs::path out = dir_ / ("video" + std::to_string(n++));
    SCOPED_TRACE(c.source + " -> " + out.string());
    Stopper progress;
    const disc::TranscodeRequest request{c.source.c_str(), c.start, c.end,
                                         out.c_str(),      c.kind,  c.settings};
    ASSERT_EQ(disc::TranscodeMedia(request, &progress, &Stopper::Callback), 0);
    EXPECT_EQ(progress.last, progress.total);
    // Not const, because looking up a key with [] may insert it. A value that ffprobe didn't print
    // therefore reads as an empty string.
    auto format = ProbeEntries(out, "", "format=format_name,duration");
    EXPECT_EQ(format["format_name"], c.format);
    EXPECT_NEAR(std::atof(format["duration"].c_str()), (c.end - c.start) / 1000.0, 0.1);
    auto video = ProbeEntries(out, "v:0", "stream=codec_name,width,height,r_frame_rate");
    EXPECT_EQ(video["codec_name"], c.video);
    EXPECT_EQ(video["width"] + "x" + video["height"], c.size);
    // ffprobe gives the rate as a fraction, so 25 frames a second reads "25/1". The case without
    // settings expects 320x240 at 30/1 from a 64x48 source at 25, which are the values used when
    // none are asked for.
    EXPECT_EQ(video["r_frame_rate"], c.rate);
    // movie.MOV has no sound, so its output has no a:0 stream and the lookup gives the empty
    // string expected in the table.
    EXPECT_EQ(ProbeEntries(out, "a:0", "stream=codec_name")["codec_name"], c.audio);
  }

  // A stop halfway leaves nothing behind.
  const fs::path out = dir_ / "stopped.wmv";
  Stopper progress;
  progress.stopAtHalf = true;
  // Held in a named string because the request stores only its c_str pointer; a temporary would be
  // gone before the conversion starts.
  const std::string clip = d + "clip.avi";
  const disc::TranscodeRequest request{clip.c_str(),        0,   1000, out.c_str(),
                                       disc::kTranscodeWmv, &wmv};
  EXPECT_EQ(disc::TranscodeMedia(request, &progress, &Stopper::Callback), -1);
  EXPECT_FALSE(fs::exists(out));
}
