// The sound layer against real tools: WAVE files made by sox are read; files written here
// open in soxi and libsndfile; ADPCM files made by sox convert sample for sample as sox
// (IMA) and ffmpeg (Microsoft ADPCM, whose prediction rounds toward zero as here) decode
// them; crafted hostile files are refused; a sound plays through a private sound server.
#include "properties/audio/sound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "properties/audio/adpcm_converter.h"
#include "properties/audio/sound_device.h"
#include "properties/audio/wave_stream.h"
#include "qt_environment.h"
#include "sound_server.h"
#include "test_env.h"

// POSIX leaves this declaration to the program. It is passed to posix_spawnp so that the recorder
// started there inherits this process's environment.
extern char** environ;

namespace properties_test {

using picora::test::PrivateSoundServer;
using picora::test::SharedSoundServer;
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A failed assertion leaves only this helper: the failure is recorded with the command's text, and
// the calling test runs on.
void Sh(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Collects standard output only and drops trailing newlines and spaces, so that soxi's "1\n"
// compares equal to "1". The exit status is not looked at, and a pipe that cannot be opened gives
// an empty string.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A file that cannot be opened reads as an empty vector, not as an error.
Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The caller must make sure that four bytes exist from at onwards. The casts come before the
// shifts so that a high top byte does not shift into the sign bit of an int. The bytes 10 00 00 00
// (hex) give 16.
std::uint32_t Le32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

// The 16-bit samples of a PCM WAVE file's "data" chunk, found by a plain scan.
std::vector<std::int16_t> Samples(const fs::path& path) {
  const Bytes b = ReadAll(path);
  // The walk starts behind the 12 bytes of "RIFF", size and "WAVE", and goes on only while a whole
  // 8-byte chunk header is left.
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = Le32(b, at + 4);
    if (std::equal(b.begin() + long(at), b.begin() + long(at) + 4, "data")) {
      std::vector<std::int16_t> out;
      // A size larger than the file is cut to the bytes present, and an odd last byte is dropped
      // because a sample needs two.
      for (std::size_t i = at + 8; i + 1 < std::min<std::size_t>(b.size(), at + 8 + size); i += 2)
        out.push_back(std::int16_t(b[i] | b[i + 1] << 8));
      return out;
    }
    // RIFF chunks are padded to an even length and the pad byte is not counted in the size: a
    // chunk of 5 bytes moves the walk on by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  return {};
}

class SoundFiles : public ::testing::Test {
 protected:
  void SetUp() override { dir = picora::test::MakeTempDir("sound"); }
  std::string P(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

// ---------------------------------------------------------------- ADPCM to PCM

struct ConversionCase {
  const char* encoding;  // sox's name
  int rate, channels;
  // Pasted behind "synth 1.5" in the sox command, so it may name a tone for each channel and add
  // further effects such as vol.
  const char* synth;
};

TEST_F(SoundFiles, AdpcmConvertsAsTheReferenceDecodersDo) {
  const ConversionCase cases[] = {
      {"ima-adpcm", 8000, 1, "sine 300"},           {"ima-adpcm", 22050, 2, "sine 440 sine 660"},
      {"ima-adpcm", 44100, 1, "pinknoise"},         {"ms-adpcm", 8000, 1, "sine 300"},
      {"ms-adpcm", 11025, 2, "whitenoise vol 0.3"}, {"ms-adpcm", 44100, 1, "pinknoise"},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(std::string(c.encoding) + " " + std::to_string(c.rate) + " Hz " +
                 std::to_string(c.channels) + " ch");
    const std::string source = P("src.wav"), adpcm = P("adpcm.wav"), ours = P("ours.wav"),
                      theirs = P("theirs.wav");
    Sh("sox -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b 16 '" +
       source + "' synth 1.5 " + c.synth);
    Sh("sox '" + source + "' -e " + c.encoding + " '" + adpcm + "'");
    ASSERT_EQ(WaveAdpcmConverter::ConvertToPcm(adpcm, ours), 0);
    const bool ms = std::string(c.encoding) == "ms-adpcm";
    if (ms)
      Sh("ffmpeg -v error -y -i '" + adpcm + "' -c:a pcm_s16le '" + theirs + "'");
    else
      Sh("sox '" + adpcm + "' -e signed -b 16 '" + theirs + "'");
    // The comparison is exact, in length and in every sample, so a single value rounded the other
    // way fails the case.
    EXPECT_EQ(Samples(ours), Samples(theirs));
    // The written file is a 16-bit PCM file of the source's shape, as soxi reads it.
    EXPECT_EQ(Output("soxi -c '" + ours + "'"), std::to_string(c.channels));
    EXPECT_EQ(Output("soxi -r '" + ours + "'"), std::to_string(c.rate));
    EXPECT_EQ(Output("soxi -b '" + ours + "'"), "16");
    EXPECT_EQ(Output("soxi -e '" + ours + "'"), "Signed Integer PCM");
    // The probe is run on the ADPCM source, not on the converted file, so it must report the
    // compressed tag: 2 for Microsoft ADPCM, 17 for IMA.
    WaveAdpcmConverter::PcmFormat format;
    ASSERT_EQ(WaveAdpcmConverter::ReadPcmFormat(adpcm, &format), 0);
    EXPECT_EQ(format.formatTag, ms ? 2 : 17);
    EXPECT_EQ(format.channels, c.channels);
  }
}

// Offsets in a sox-made Microsoft ADPCM file (fmt of 50 bytes at 20).
constexpr std::size_t kMsBlockAlign = 20 + 12;
// The fmt payload starts at 20, after 12 bytes of RIFF header and 8 of chunk header. Its common
// part takes 18 bytes, the last two being the count of extra bytes. The extra part then holds the
// samples per block at 18, the number of coefficient pairs at 20 and the pairs themselves from 22.
constexpr std::size_t kMsSamplesPerBlock = 20 + 18;
constexpr std::size_t kMsCoefficients = 20 + 22;

TEST_F(SoundFiles, MicrosoftAdpcmAlwaysUsesTheStandardCoefficients) {
  Sh("sox -n -r 11025 -c 1 -b 16 '" + P("s.wav") + "' synth 1 sine 500");
  Sh("sox '" + P("s.wav") + "' -e ms-adpcm '" + P("ms.wav") + "'");
  ASSERT_EQ(WaveAdpcmConverter::ConvertToPcm(P("ms.wav"), P("standard.wav")), 0);
  Bytes file = ReadAll(P("ms.wav"));
  // 28 bytes are the seven standard pairs of 16-bit coefficients. The XOR changes every one of
  // these bytes, so a converter that used the file's own table would give different samples below.
  for (std::size_t i = 0; i < 28; ++i) file[kMsCoefficients + i] ^= 0x5A;  // a table of its own
  WriteAll(P("own.wav"), file);
  ASSERT_EQ(WaveAdpcmConverter::ConvertToPcm(P("own.wav"), P("decoded.wav")), 0);
  EXPECT_EQ(Samples(P("decoded.wav")), Samples(P("standard.wav")));
}

TEST_F(SoundFiles, AdpcmFilesThatCannotBeConvertedAreRefused) {
  Sh("sox -n -r 8000 -c 1 -b 16 '" + P("s.wav") + "' synth 0.5 sine 300");
  Sh("sox '" + P("s.wav") + "' -e ms-adpcm '" + P("ms.wav") + "'");
  Sh("sox '" + P("s.wav") + "' -e ima-adpcm '" + P("ima.wav") + "'");
  Sh("sox -n -r 8000 -c 3 -b 16 '" + P("s3.wav") + "' synth 0.2 sine 300");
  Sh("sox '" + P("s3.wav") + "' -e ima-adpcm '" + P("ima3.wav") + "'");
  Sh("sox -n -r 8000 -c 1 -e a-law '" + P("alaw.wav") + "' synth 0.2 sine 300");
  const Bytes ms = ReadAll(P("ms.wav"));
  const Bytes ima = ReadAll(P("ima.wav"));
  // Offset of the chunk's id: the size field follows at +4 and the first block at +8. In a
  // Microsoft ADPCM mono block the first byte is the predictor index.
  const std::size_t msData =
      std::size_t(std::search(ms.begin(), ms.end(), "data", "data" + 4) - ms.begin());
  // Overwrites bytes in a copy without changing its length, so the other offsets stay valid. The
  // patch has to fit inside the file.
  auto patched = [&](const Bytes& from, std::size_t at, std::vector<unsigned char> bytes) {
    Bytes b = from;
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
    // The exact code matters, not just a failure: -1 for a header cut short, -3 for a shape or
    // field that cannot be decoded, -5 for empty data, -6 for a format tag that is not converted.
    // The open failures at the end of the test give -2.
    int expected;
  };
  // The patched values sit below what a block needs. A Microsoft block header already carries two
  // samples, so 1 per block is too few, and an IMA header alone takes 4 bytes, so a block of 3
  // cannot hold it. The predictor cases added afterwards run from 7 to 255 in steps of 31, nine
  // values, since the seven standard pairs have the indexes 0 to 6.
  std::vector<Case> cases = {
      {"3 channels", ReadAll(P("ima3.wav")), -3},
      {"A-law, tag 6", ReadAll(P("alaw.wav")), -6},
      {"no RIFF", patched(ms, 0, {'R', 'I', 'F', 'X'}), -3},
      {"cut in the header", Bytes(ms.begin(), ms.begin() + 30), -1},
      {"data size 0", patched(ms, msData + 4, {0, 0, 0, 0}), -5},
      {"block align 3", patched(ms, kMsBlockAlign, {3, 0}), -3},
      {"samples per block 1", patched(ms, kMsSamplesPerBlock, {1, 0}), -3},
      {"more samples per block than the block holds", patched(ms, kMsSamplesPerBlock, {0xFF, 0xFF}),
       -3},
      {"IMA block align 3", patched(ima, 20 + 12, {3, 0}), -3},
      {"IMA samples per block 0", patched(ima, 20 + 18, {0, 0}), -3},
  };
  // Every predictor index the table does not have, in the first block.
  for (int p = 7; p <= 255; p += 31)
    cases.push_back({"predictor", patched(ms, msData + 8, {static_cast<unsigned char>(p)}), -3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both names are reused in each round. The check that out.wav is absent therefore also leaves
    // a clean start for the next case.
    WriteAll(P("in.wav"), c.bytes);
    EXPECT_EQ(WaveAdpcmConverter::ConvertToPcm(P("in.wav"), P("out.wav")), c.expected);
    EXPECT_FALSE(fs::exists(P("out.wav"))) << "a failed conversion leaves no file";
  }
  // A data size beyond the file is taken as the bytes that are there.
  WriteAll(P("long.wav"), patched(ms, msData + 4, {0xFF, 0xFF, 0xFF, 0x7F}));
  // The patched size is 0x7FFFFFFF, nearly 2 GiB, on a half-second sound. The result must equal
  // the conversion of the unpatched file.
  ASSERT_EQ(WaveAdpcmConverter::ConvertToPcm(P("long.wav"), P("long-out.wav")), 0);
  ASSERT_EQ(WaveAdpcmConverter::ConvertToPcm(P("ms.wav"), P("ms-out.wav")), 0);
  EXPECT_EQ(Samples(P("long-out.wav")), Samples(P("ms-out.wav")));
  // A source that is not there, a destination that cannot be made.
  EXPECT_EQ(WaveAdpcmConverter::ConvertToPcm(P("missing.wav"), P("x.wav")), -2);
  // The source is the valid one, so only the destination, whose folder does not exist, can cause
  // this failure.
  EXPECT_EQ(WaveAdpcmConverter::ConvertToPcm(P("ms.wav"), P("no/such/folder.wav")), -2);
}

// A FIFO, a folder or a device named like a sound (an annotation, a slide-show sound) is
// refused at once by every way in: reading, writing, the format probe and the conversion,
// either end of it. Each call runs on a thread of its own; one still waiting on the FIFO after
// a minute is woken by opening the FIFO's other ends, and fails the test.
TEST_F(SoundFiles, OnlyRegularFilesAreOpened) {
  // No other process opens this FIFO, so a plain blocking open of either end would wait without
  // end.
  ASSERT_EQ(::mkfifo(P("fifo.wav").c_str(), 0600), 0);
  fs::create_directory(P("folder.wav"));
  Sh("sox -n -r 8000 -c 1 -b 16 '" + P("pcm.wav") + "' synth 0.1 sine 440");
  WaveFormat format;
  {
    CWaveStream probe;
    ASSERT_EQ(probe.Open(P("pcm.wav"), nullptr, CWaveStream::kRead), 0);
    // The format is copied because the pointer belongs to the probe, which is gone after this
    // block. The ways that write need a valid format, so that a refusal comes from the path and
    // not from the format.
    format = *probe.GetFormat();
  }
  const struct {
    const char* what;
    // Returns true when the call reported an error, whichever error it was.
    std::function<bool(const std::string&)> refused;
  } ways[] = {
      {"read",
       [](const std::string& path) {
         CWaveStream s;
         return s.Open(path, nullptr, CWaveStream::kRead) != 0;
       }},
      {"create",
       [&](const std::string& path) {
         CWaveStream s;
         return s.Open(path, &format, CWaveStream::kCreate) != 0;
       }},
      {"write into",
       [&](const std::string& path) {
         CWaveStream s;
         return s.Open(path, &format, CWaveStream::kWriteExisting) != 0;
       }},
      {"format probe",
       [](const std::string& path) {
         WaveAdpcmConverter::PcmFormat f;
         return WaveAdpcmConverter::ReadPcmFormat(path, &f) != 0;
       }},
      {"convert from",
       [&](const std::string& path) {
         return WaveAdpcmConverter::ConvertToPcm(path, P("out.wav")) != 0;
       }},
      {"convert into",
       [&](const std::string& path) {
         return WaveAdpcmConverter::ConvertToPcm(P("pcm.wav"), path) != 0;
       }},
  };
  for (const auto& way : ways) {
    for (const char* name : {"fifo.wav", "folder.wav", "/dev/null"}) {
      SCOPED_TRACE(std::string(way.what) + " " + name);
      const std::string path = name[0] == '/' ? name : P(name);
      // The async policy forces a separate thread; a deferred call would run only when asked for
      // its result, and wait_for could not time it. The future's destructor waits for the thread
      // too, so a stuck call has to be woken before the loop can go on.
      auto call = std::async(std::launch::async, way.refused, path);
      if (call.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // A reader wakes an open for writing (and takes what it writes); a writer closed at
        // once wakes an open for reading, whose reads then end.
        const int reader = ::open(P("fifo.wav").c_str(), O_RDONLY | O_NONBLOCK);
        // Opening a FIFO for writing with O_NONBLOCK fails when nobody has it open for reading, so
        // this has to come after the reader's open.
        const int writer = ::open(P("fifo.wav").c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "the call waited on the FIFO";
        call.wait();
        // Closed only after the call has ended, because a writer without any reader left would be
        // hit by SIGPIPE.
        if (reader >= 0) ::close(reader);
        continue;
      }
      EXPECT_TRUE(call.get());
    }
  }
  // None of the ways may have replaced or removed the FIFO, for example by creating a regular file
  // under its name.
  EXPECT_TRUE(fs::is_fifo(P("fifo.wav")));
  EXPECT_FALSE(fs::exists(P("out.wav")));
}

// ---------------------------------------------------------------- WAVE files

TEST_F(SoundFiles, ReadsWhatSoxWritesFromTheFormatToTheLastByte) {
  struct Case {
    int rate, channels, bits;
  };
  for (const Case& c : {Case{8000, 1, 8}, Case{22050, 2, 16}, Case{44100, 1, 16}}) {
    const std::string name = P("pcm.wav");
    Sh("sox -n -r " + std::to_string(c.rate) + " -c " + std::to_string(c.channels) + " -b " +
       std::to_string(c.bits) + " '" + name + "' synth 0.25 sine 440");
    CWaveStream stream;
    ASSERT_EQ(stream.Open(name, nullptr, CWaveStream::kRead), 0);
    const WaveFormat* format = stream.GetFormat();
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->formatTag, 1);
    EXPECT_EQ(format->channels, c.channels);
    EXPECT_EQ(format->samplesPerSec, DWORD(c.rate));
    EXPECT_EQ(format->bitsPerSample, c.bits);
    // A quarter of a second: for 22050 Hz, stereo, 16 bits the integer division gives 5512 frames,
    // and 5512 * 2 * 16 / 8 = 22048 bytes.
    const DWORD expected = DWORD(c.rate / 4 * c.channels * c.bits / 8);
    EXPECT_EQ(stream.GetSize(), expected);
    // The buffer has 100 bytes to spare and all of it is asked for, so reading on past the data
    // chunk would show in the count.
    std::vector<BYTE> data(expected + 100);
    DWORD read = 0;
    EXPECT_EQ(stream.Read(data.data(), DWORD(data.size()), &read), 0);
    EXPECT_EQ(read, expected) << "reading stops at the end of the data chunk";
  }
}

TEST_F(SoundFiles, FormatChunksShortLongAndWithExtraBytes) {
  Sh("sox -n -r 8000 -c 1 -b 16 '" + P("pcm.wav") + "' synth 0.1 sine 440");
  const Bytes pcm = ReadAll(P("pcm.wav"));
  // The cuts below rely on a 16-byte format: it fills bytes 20 to 35, and the next chunk starts at
  // 36.
  ASSERT_EQ(Le32(pcm, 16), 16u);
  // The fmt chunk cut to 14 bytes: refused.
  Bytes shortFmt(pcm.begin(), pcm.begin() + 20);
  shortFmt[16] = 14;
  // Fourteen format bytes, 20 to 33, are kept. The two at 34, which hold the bits per sample, are
  // left out, and the rest of the file follows from 36.
  shortFmt.insert(shortFmt.end(), pcm.begin() + 20, pcm.begin() + 34);
  shortFmt.insert(shortFmt.end(), pcm.begin() + 36, pcm.end());
  WriteAll(P("short.wav"), shortFmt);
  CWaveStream refused;
  EXPECT_NE(refused.Open(P("short.wav"), nullptr, CWaveStream::kRead), 0);
  // A PCM fmt chunk of 20 bytes: read, only its first 16 used.
  Bytes longFmt(pcm.begin(), pcm.begin() + 36);
  longFmt[16] = 20;
  longFmt.insert(longFmt.end(), {0xAA, 0xBB, 0xCC, 0xDD});
  longFmt.insert(longFmt.end(), pcm.begin() + 36, pcm.end());
  // Only the low byte is changed, which works because nothing carries: the RIFF size is 36 + 1600
  // = 1636, or 0x664, and 0x64 + 4 stays within the byte.
  longFmt[4] = static_cast<unsigned char>(longFmt[4] + 4);  // the RIFF size grows too
  WriteAll(P("long.wav"), longFmt);
  CWaveStream read;
  ASSERT_EQ(read.Open(P("long.wav"), nullptr, CWaveStream::kRead), 0);
  EXPECT_TRUE(read.GetFormat()->extra.empty());
  // A tenth of a second at 8000 Hz is 800 samples of two bytes. Finding this size shows that the
  // reader stepped over all 20 format bytes to reach the data chunk.
  EXPECT_EQ(read.GetSize(), 1600u);
  // An IMA file keeps its two extra bytes (samples per block).
  Sh("sox '" + P("pcm.wav") + "' -e ima-adpcm '" + P("ima.wav") + "'");
  CWaveStream ima;
  ASSERT_EQ(ima.Open(P("ima.wav"), nullptr, CWaveStream::kRead), 0);
  EXPECT_EQ(ima.GetFormat()->formatTag, 17);
  EXPECT_EQ(ima.GetFormat()->extra.size(), 2u);
}

// libsndfile's view of a file: channels, rate, frames and its major and minor format.
struct SndInfo {
  int channels = 0, rate = 0, format = 0;
  // The default of -1 tells a file that could not be opened from one that opened with no frames.
  long long frames = -1;
};
SndInfo Libsndfile(const std::string& path) {
  // libsndfile wants the format field to be zero before a file is opened for reading, hence the
  // empty braces.
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (!file) return {};
  sf_close(file);
  return {info.channels, info.samplerate, info.format, static_cast<long long>(info.frames)};
}

TEST_F(SoundFiles, WrittenFilesOpenInOtherReadersWithAFactOfZero) {
  struct Case {
    WaveFormat format;
    DWORD bytes;
    int sndFormat;
  };
  WaveFormat ima;
  ima.formatTag = 17;
  ima.channels = 1;
  ima.samplesPerSec = 8000;
  // Bytes per second follow from the block: 8000 samples * 256 bytes / 505 samples is 4055 when
  // rounded down.
  ima.avgBytesPerSec = 4055;
  ima.blockAlign = 256;
  ima.bitsPerSample = 4;
  // The 4-byte block header carries the first sample and the other 252 bytes carry two each: 1 +
  // 504 = 505, or 0x01F9, low byte first.
  ima.extra = {0xF9, 0x01};  // 505 samples per block
  // The first case has an odd length on purpose: the data size must read 8001, without counting a
  // pad byte.
  const Case cases[] = {
      {WaveFormat::Pcm(1, 8000, 8), 8001, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
      {WaveFormat::Pcm(2, 44100, 16), 44100 * 4, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {ima, 256 * 4, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.formatTag);
    const std::string name = P("written.wav");
    {
      CWaveStream stream;
      ASSERT_EQ(stream.Open(name, &c.format, CWaveStream::kCreate), 0);
      std::vector<BYTE> bytes(c.bytes, 0x80);
      DWORD written = 0;
      ASSERT_EQ(stream.Write(DWORD(bytes.size()), bytes.data(), &written), 0);
      EXPECT_EQ(written, c.bytes);
      // The header is checked only after Close has succeeded and the stream is gone.
      ASSERT_EQ(stream.Close(), 0);
    }
    const Bytes b = ReadAll(name);
    // The RIFF size counts everything after its own first 8 bytes.
    EXPECT_EQ(Le32(b, 4), b.size() - 8);
    const std::size_t fmtSize = Le32(b, 16);
    // PCM is written as the bare 16 bytes. Other formats add the two-byte count of extra bytes and
    // the extra bytes themselves, which makes 18 + 2 = 20 for IMA.
    EXPECT_EQ(fmtSize, c.format.formatTag == 1 ? 16u : 18u + c.format.extra.size());
    // The fact chunk must follow the format directly, at 36 for PCM. From its start, the value
    // lies at +8, the "data" id at +12 and the data size at +16.
    const std::size_t fact = 20 + fmtSize;
    ASSERT_TRUE(std::equal(b.begin() + long(fact), b.begin() + long(fact) + 4, "fact"));
    EXPECT_EQ(Le32(b, fact + 8), 0u) << "fact holds 0 after Close, also for PCM";
    EXPECT_EQ(Le32(b, fact + 16), c.bytes) << "the data size";
    const SndInfo info = Libsndfile(name);
    EXPECT_EQ(info.channels, c.format.channels);
    EXPECT_EQ(info.rate, int(c.format.samplesPerSec));
    EXPECT_EQ(info.format, c.sndFormat);
    // Frames are compared for PCM alone, where a block is one frame: 8001 / 1 for the first case
    // and 176400 / 4 = 44100 for the second.
    if (c.format.formatTag == 1) {
      EXPECT_EQ(info.frames, (long long)(c.bytes / c.format.blockAlign));
      EXPECT_EQ(Output("soxi -s '" + name + "'"), std::to_string(c.bytes / c.format.blockAlign));
    }
  }
  // Mode 4 writes into an existing file and never makes one.
  CWaveStream existing;
  const WaveFormat pcm = WaveFormat::Pcm(1, 8000, 16);
  EXPECT_NE(existing.Open(P("absent.wav"), &pcm, CWaveStream::kWriteExisting), 0);
  EXPECT_FALSE(fs::exists(P("absent.wav")));
  // The file still holds the IMA sound of the last case, so the header has to be replaced along
  // with the data.
  ASSERT_EQ(existing.Open(P("written.wav"), &pcm, CWaveStream::kWriteExisting), 0);
  // 16000 bytes of 16-bit mono at 8000 Hz last exactly one second, which is what soxi must report.
  // The null count pointer shows that the caller may leave it out.
  std::vector<BYTE> two(16000, 0);
  ASSERT_EQ(existing.Write(DWORD(two.size()), two.data(), nullptr), 0);
  ASSERT_EQ(existing.Close(), 0);
  EXPECT_EQ(Output("soxi -D '" + P("written.wav") + "'"), "1.000000");
}

TEST_F(SoundFiles, ASoundPastTheRiffSizesIsRefusedNotWrapped) {
  // Sparse: the file grows by seeking, so no 4 GiB are written.
  CWaveStream stream;
  const WaveFormat pcm = WaveFormat::Pcm(2, 44100, 16);
  ASSERT_EQ(stream.Open(P("big.wav"), &pcm, CWaveStream::kCreate), 0);
  // The buffer holds 1 MiB, far less than the size claimed in the first write, so that write has
  // to be refused before the buffer is read.
  std::vector<BYTE> chunk(1 << 20, 0);
  DWORD written = 0;
  // The sizes of a sound this long would pass 32 bits: refused before a byte is written.
  EXPECT_EQ(stream.Write(0xFFFFFFF0u, chunk.data(), &written), foundation::E_FAIL);
  EXPECT_EQ(written, 0u) << "nothing of a refused sound is written";
  // The stream stays usable after the refusal. The frame count at the end, 1048576 / 4 = 262144,
  // shows that the refused sound was not added to the sizes.
  ASSERT_EQ(stream.Write(DWORD(chunk.size()), chunk.data(), &written), 0);
  ASSERT_EQ(stream.Close(), 0);
  EXPECT_EQ(Libsndfile(P("big.wav")).frames, (long long)(chunk.size() / 4));
}

// ---------------------------------------------------------------- sound output

TEST(SoundLibraries, TheBackEndIsCountedAndTheFileLayerAlwaysThere) {
  SharedSoundServer();  // before the first look at the sound outputs
  // Taken as a base, because the test is about the difference that two streams make and not about
  // an absolute count.
  const int before = MmioLibrary::UseCount();
  {
    CWaveStream a, b;
    EXPECT_EQ(MmioLibrary::UseCount(), before + 2);
  }
  EXPECT_EQ(MmioLibrary::UseCount(), before);
  CSoundDevice device;
  // An absolute count here: no other CSoundDevice may be alive in the process, which is one reason
  // why the playback fixture drops its device in TearDown.
  EXPECT_EQ(DirectSoundLibrary::UseCount(), 1);
  device.Release();
  EXPECT_EQ(DirectSoundLibrary::UseCount(), 0);
  // Without a device nothing is made.
  std::unique_ptr<CSound> sound;
  // The device was never initialized, so both calls must report that instead of reaching for an
  // output.
  EXPECT_EQ(device.CreateSound(&sound, "x.wav", 0, 0, 1), foundation::CO_E_NOTINITIALIZED);
  EXPECT_EQ(device.SetPrimaryFormat(1, 8000, 8), foundation::CO_E_NOTINITIALIZED);
}

class SoundPlayback : public SoundFiles {
 protected:
  void SetUp() override {
    SoundFiles::SetUp();
    // When this fails, GoogleTest skips the test body but still runs TearDown, which copes with
    // the empty pointers.
    ASSERT_TRUE(SharedSoundServer().Running()) << "pulseaudio could not be started";
  }
  void TearDown() override {
    // The sound goes before the device that made it.
    sound.reset();
    device.reset();
  }
  std::unique_ptr<CSound> MakeSound(const std::string& file, DWORD count) {
    device = std::make_unique<CSoundDevice>();
    // EXPECT is used because the ASSERT macros need a function returning void. A failure can
    // therefore still return null, which the caller checks.
    EXPECT_EQ(device->Initialize(nullptr, 2, 2, 44100, 16), 0);
    std::unique_ptr<CSound> made;
    EXPECT_EQ(device->CreateSound(&made, file, 0, 0, count), 0);
    return made;
  }
  std::unique_ptr<CSoundDevice> device;
  std::unique_ptr<CSound> sound;
};

// A buffer in plain memory, for what CSound does with its buffers.
class MemoryBuffer : public SoundBuffer {
 public:
  // The fill value 0x55 is neither of the two silence bytes, 0x80 and 0x00, so padding that was
  // left unwritten is noticed.
  explicit MemoryBuffer(DWORD size) : bytes(size, 0x55) {}
  DWORD GetSize() const override { return DWORD(bytes.size()); }
  BYTE* Lock() override { return bytes.data(); }
  void Unlock() override {}
  foundation::HRESULT Play(DWORD, DWORD) override {
    playing = true;
    ++plays;
    return 0;
  }
  foundation::HRESULT Stop() override {
    playing = false;
    return 0;
  }
  foundation::HRESULT SetCurrentPosition(DWORD p) override {
    position = p;
    return 0;
  }
  DWORD GetCurrentPosition() const override { return position; }
  // Unlike a real output, this buffer does not finish by itself: it counts as playing from Play
  // until Stop. That keeps the first buffer busy while the second Play looks for a free one.
  bool IsPlaying() const override { return playing; }
  bool IsLost() const override { return false; }
  foundation::HRESULT Restore() override { return 0; }
  std::unique_ptr<SoundBuffer> Duplicate() override {
    // The duplicate shares only the size. Its bytes start at the fill value again, not as a copy.
    return std::make_unique<MemoryBuffer>(GetSize());
  }
  std::vector<BYTE> bytes;
  bool playing = false;
  int plays = 0;
  // Starts away from 0 so that a rewind can be seen.
  DWORD position = 7;
};

TEST_F(SoundFiles, FillBufferPadsWithTheSilenceOfTheFormatOrRepeats) {
  struct Case {
    int bits;
    BYTE silence;
  };
  for (const Case& c : {Case{8, 0x80}, Case{16, 0x00}}) {
    SCOPED_TRACE(c.bits);
    // 100 samples of sound in a buffer of 400.
    Sh("sox -n -r 8000 -c 1 -b " + std::to_string(c.bits) + " '" + P("s.wav") +
       "' synth 0.0125 sine 440");
    auto stream = std::make_unique<CWaveStream>();
    ASSERT_EQ(stream->Open(P("s.wav"), nullptr, CWaveStream::kRead), 0);
    const DWORD fileBytes = stream->GetSize(), size = 4 * fileBytes;
    ASSERT_GT(fileBytes, 0u);
    std::vector<BYTE> samples(fileBytes);
    // This leaves the stream at its end, and it is then handed to CSound. The first buffer can
    // hold the same samples only if filling goes back to the start of the data first.
    ASSERT_EQ(stream->Read(samples.data(), fileBytes, nullptr), 0);
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    buffers.push_back(std::make_unique<MemoryBuffer>(size));
    buffers.push_back(std::make_unique<MemoryBuffer>(size));
    // The plain pointers are taken before the vector is moved into the sound. They stay usable
    // because the move transfers ownership without relocating the buffers.
    auto* first = static_cast<MemoryBuffer*>(buffers[0].get());
    auto* second = static_cast<MemoryBuffer*>(buffers[1].get());
    CSound sound(std::move(buffers), size, std::move(stream));
    // Construction filled the first buffer, padded, and rewound both.
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), first->bytes.begin()));
    EXPECT_TRUE(std::all_of(first->bytes.begin() + fileBytes, first->bytes.end(),
                            [&](BYTE b) { return b == c.silence; }));
    EXPECT_EQ(first->position, 0u);
    EXPECT_EQ(second->position, 0u);
    // Repeating: the file four times over.
    ASSERT_EQ(sound.FillBuffer(second, true), 0);
    // The buffer is four times the file, so the copies start at 0, 1, 2 and 3 times fileBytes and
    // leave no rest to pad.
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(
          std::equal(samples.begin(), samples.end(), second->bytes.begin() + i * fileBytes));
    // Play takes a free buffer: the first, then the second while the first plays.
    ASSERT_EQ(sound.Play(0, 0), 0);
    ASSERT_EQ(sound.Play(0, 0), 0);
    EXPECT_EQ(first->plays, 1);
    EXPECT_EQ(second->plays, 1);
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_EQ(sound.Stop(), 0);
    // Both buffers were playing, so a Stop that reached only one of them would fail here.
    EXPECT_FALSE(sound.IsPlaying());
  }
}

// The strength of one frequency in 16-bit mono samples (Goertzel).
double Power(const std::vector<std::int16_t>& s, double frequency, double rate) {
  // Only one cosine is needed per frequency, since each step combines the sample with the two
  // previous results. At a quarter of the rate k is 0, and the samples 1, 0, -1, 0 leave a = 0 and
  // b = -2.
  const double k = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
  double a = 0, b = 0;
  for (std::int16_t x : s) {
    const double y = x + k * a - b;
    b = a;
    a = y;
  }
  // The squared magnitude, 4 in the example above. It is not divided by the length, so values
  // compare only over the same samples.
  return a * a + b * b - k * a * b;
}

TEST_F(SoundPlayback, ASinePlaysThroughTheSoundServer) {
  Sh("sox -n -r 44100 -c 1 -b 16 '" + P("a440.wav") + "' synth 1 sine 440 vol 0.8");
  sound = MakeSound(P("a440.wav"), 2);
  ASSERT_TRUE(sound);
  // Record the null sink's monitor while the sound plays.
  const std::string raw = P("recorded.raw");
  // The exec makes the shell become parec, so the process id kept below is the recorder's own and
  // the SIGTERM reaches it directly.
  const std::string command =
      "exec parec --server='" + SharedSoundServer().Server() + "' -d " + PrivateSoundServer::kSink +
      ".monitor --raw --format=s16le --rate=44100 --channels=1 > '" + raw + "'";
  pid_t recorder = 0;
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  ASSERT_EQ(::posix_spawnp(&recorder, "sh", nullptr, nullptr, const_cast<char**>(argv), environ),
            0);
  // The shell's redirection creates the file, so its presence shows that the command has started.
  ASSERT_TRUE(picora::test::PumpUntil([&] { return fs::exists(raw); }, 5000));
  EXPECT_FALSE(sound->IsPlaying());
  ASSERT_EQ(sound->Play(0, 0), 0);
  // The start is awaited before the end; otherwise the next wait could be satisfied by a sound
  // that has not begun yet.
  EXPECT_TRUE(picora::test::PumpUntil([&] { return sound->IsPlaying(); }, 5000));
  EXPECT_TRUE(picora::test::PumpUntil([&] { return !sound->IsPlaying(); }, 10000));
  ::kill(recorder, SIGTERM);
  // Waiting for the recorder's exit reaps the child and makes sure it writes nothing more before
  // the file is read.
  int status = 0;
  ::waitpid(recorder, &status, 0);
  const Bytes bytes = ReadAll(raw);
  std::vector<std::int16_t> recorded;
  // Pairs of bytes are joined low byte first, and a single byte left over at the end is ignored.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    recorded.push_back(std::int16_t(bytes[i] | bytes[i + 1] << 8));
  // The sound lasts one second, 44100 samples, so asking for half leaves room for a recorder that
  // joins late.
  ASSERT_GT(recorded.size(), 22050u) << "at least half a second reached the sink";
  const double at440 = Power(recorded, 440, 44100);
  // A factor of 100 in power is a factor of 10 in amplitude. The list includes the octaves 220 and
  // 880 as well as unrelated tones, so sound at the wrong pitch fails.
  for (double other : {220.0, 330.0, 550.0, 880.0, 1000.0})
    EXPECT_GT(at440, 100 * Power(recorded, other, 44100)) << other;
  // Stop and Rewind reach every buffer.
  EXPECT_EQ(sound->Stop(), 0);
  EXPECT_EQ(sound->Rewind(), 0);
  EXPECT_EQ(sound->GetBuffer(0)->GetCurrentPosition(), 0u);
}

}  // namespace
}  // namespace properties_test
