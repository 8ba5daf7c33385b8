/*
 * Turns Microsoft and IMA ADPCM wave files into 16-bit PCM ones. ConvertToPcm opens both files and
 * lets Convert check the source's header, write a 44-byte PCM header and then decode block by
 * block; each block starts with its own predictor state, so nothing carries over between blocks.
 * The sizes in the new header are corrected at the end, which needs an output that can seek.
 * Convert's checks of the format are what the two block decoders rely on for their bounds, and a
 * failed conversion leaves no destination file behind.
 */
#include "properties/audio/adpcm_converter.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/regular_file.h"

namespace WaveAdpcmConverter {
namespace {

constexpr std::uint16_t kMsAdpcm = 2;
constexpr std::uint16_t kImaAdpcm = 17;

// The standard Microsoft ADPCM predictor pairs: the file's own table is never used.
constexpr int kCoef1[7] = {256, 512, 0, 192, 240, 460, 392};
// Weights of the last two samples in 256ths. Pair 1, 512 and -256, continues a straight line:
// after 90 and 100 it predicts (100 * 512 - 90 * 256) / 256 = 110.
constexpr int kCoef2[7] = {0, -256, 0, 64, 0, -208, -232};
// Factors for the next delta, also in 256ths and indexed by the raw code: a delta of 100 shrinks
// to 89 after code 0 and grows to 300 after code 8.
constexpr int kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                            768, 614, 512, 409, 307, 230, 230, 230};

// Indexed by the code without its sign bit: small codes move one step down the table below, large
// ones up to eight steps up.
constexpr int kImaIndex[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
constexpr int kImaStep[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// Put together byte by byte, so neither the machine's byte order nor the alignment of p matters.
std::uint32_t Le32(const unsigned char* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
std::uint16_t Le16(const unsigned char* p) {
  return std::uint16_t(p[0] | p[1] << 8);
}
std::int16_t S16(const unsigned char* p) {
  return std::int16_t(Le16(p));
}
void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void Put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
std::int16_t Clamp16(int v) {
  return std::int16_t(std::clamp(v, -32768, 32767));
}

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A stream over a descriptor of platform::OpenRegularFile...: a FIFO or a device named like
// a sound is never opened, so nothing waits for a writer. Null when there is no descriptor.
File OpenStream(int fd, const char* mode) {
  if (fd < 0) return File();
  std::FILE* file = ::fdopen(fd, mode);
  // A failed fdopen does not take over the descriptor, so it is closed here; after a success
  // fclose closes it.
  if (!file) ::close(fd);
  return File(file);
}

bool ReadBytes(std::FILE* f, void* out, std::size_t n) {
  return std::fread(out, 1, n, f) == n;
}

// One Microsoft ADPCM block into `out` (samplesPerBlock x channels samples); false for a
// predictor index outside the table.
bool DecodeMsBlock(const unsigned char* block, std::size_t bytes, int channels, std::size_t samples,
                   std::int16_t* out) {
  // Room for two channels, the most Convert lets through. The header takes 7 bytes per channel: a
  // predictor index, then a delta and two samples of 16 bits each, with every field stored for all
  // channels before the next field begins.
  int predictor[2], delta[2], s1[2], s2[2];
  const unsigned char* p = block;
  for (int c = 0; c < channels; ++c) {
    predictor[c] = p[c];
    if (predictor[c] > 6) return false;
  }
  p += channels;
  for (int c = 0; c < channels; ++c) delta[c] = S16(p + 2 * c);
  p += 2 * channels;
  for (int c = 0; c < channels; ++c) s1[c] = S16(p + 2 * c);
  p += 2 * channels;
  for (int c = 0; c < channels; ++c) s2[c] = S16(p + 2 * c);
  p += 2 * channels;
  std::size_t n = 0;
  // The second sample comes first, then the first.
  for (int c = 0; c < channels && n < samples; ++c) out[n++] = std::int16_t(s2[c]);
  for (int c = 0; c < channels && n < samples; ++c) out[n++] = std::int16_t(s1[c]);
  const unsigned char* end = block + bytes;
  int channel = 0;
  auto decode = [&](int nibble) {
    // The code is a signed 4-bit number: 7 stays 7, 8 means -8 and 15 means -1.
    const int code = nibble >= 8 ? nibble - 16 : nibble;
    const int k = channel;
    // With predictor 0, a last sample of 1000, a delta of 16 and code 15, this gives 1000 - 16 =
    // 984. The delta then becomes 16 * 230 / 256 = 14 and is raised to its minimum of 16.
    const std::int64_t predicted =
        (s1[k] * kCoef1[predictor[k]] + s2[k] * kCoef2[predictor[k]]) / 256 +
        std::int64_t(code) * delta[k];
    const std::int16_t sample = std::int16_t(std::clamp<std::int64_t>(predicted, -32768, 32767));
    // The older sample has to be moved before s1 is overwritten.
    s2[k] = s1[k];
    s1[k] = sample;
    // A hostile stream can grow the delta without end; far beyond any real step it is held
    // so that the arithmetic stays defined (real files never come near).
    const std::int64_t next = std::int64_t(delta[k]) * kAdapt[nibble & 15] / 256;
    delta[k] = int(std::clamp<std::int64_t>(next, 16, 1 << 24));
    out[n++] = sample;
    // Codes of a stereo block alternate between the channels, so the high half of a byte is the
    // first channel's and the low half the second's.
    channel = (channel + 1) % channels;
  };
  for (; p < end && n < samples; ++p) {
    decode(*p >> 4);
    // A block can end in the middle of a byte: for 5 mono samples, two come from the header, two
    // from the first byte and one from the second, whose low half is skipped.
    if (n < samples) decode(*p & 15);
  }
  return true;
}

// One IMA ADPCM block: per channel a 4-byte header, then 4 bytes of 8 codes per channel in
// turn, the low nibble first.
void DecodeImaBlock(const unsigned char* block, std::size_t bytes, int channels,
                    std::size_t samplesPerChannel, std::int16_t* out) {
  int sample[2], index[2];
  for (int c = 0; c < channels; ++c) {
    sample[c] = S16(block + 4 * c);
    // Held to 88, the last entry of kImaStep, as the file could name any byte.
    index[c] = std::min<int>(block[4 * c + 2], 88);
    // The header's sample is itself the first one put out, which is why done starts at 1.
    out[c] = std::int16_t(sample[c]);
  }
  const unsigned char* p = block + 4 * channels;
  const unsigned char* end = block + bytes;
  std::size_t done = 1;  // samples of each channel decoded
  // Runs only on complete groups of 4 bytes per channel. Samples that a shorter tail leaves
  // undecoded keep the zeros Convert put into the buffer.
  while (done < samplesPerChannel && p + 4 * std::size_t(channels) <= end) {
    for (int c = 0; c < channels; ++c) {
      for (int j = 0; j < 8; ++j) {
        const std::size_t at = done + std::size_t(j);
        // Code 0 is the low half of byte 0, code 1 its high half, and code 5 the high half of byte
        // 2.
        const int code = (p[j / 2] >> ((j & 1) * 4)) & 15;
        const int step = kImaStep[index[c]];
        // Adds up the parts of the step that the code's bits select, plus an eighth for rounding.
        // Step 16 with code 5 gives 2 + 16 + 4 = 22, and code 13, the same with the sign bit,
        // gives -22; either moves the index up by 4.
        int diff = step >> 3;
        if (code & 4) diff += step;
        if (code & 2) diff += step >> 1;
        if (code & 1) diff += step >> 2;
        if (code & 8) diff = -diff;
        sample[c] = Clamp16(sample[c] + diff);
        index[c] = std::clamp(index[c] + kImaIndex[code & 7], 0, 88);
        // A group always decodes 8 samples per channel, but the block may want fewer; the surplus
        // is dropped here.
        if (at < samplesPerChannel)
          out[at * std::size_t(channels) + std::size_t(c)] = std::int16_t(sample[c]);
      }
      p += 4;
    }
    done += 8;
  }
}

int Convert(std::FILE* in, std::FILE* out, long sourceLength) {
  const int tag = ReadFormatTag(in);
  if (tag < 0) return tag;
  if (tag != kMsAdpcm && tag != kImaAdpcm) return kNotAdpcm;
  // ReadFormatTag has rewound the file, so this reads from its beginning again.
  unsigned char head[20];
  if (!ReadBytes(in, head, 20)) return kShortRead;  // RIFF, size, WAVE, fmt , fmt size
  const bool ms = tag == kMsAdpcm;
  unsigned char fmt[24];
  if (!ReadBytes(in, fmt, ms ? 24 : 20)) return kShortRead;
  const std::uint16_t channels = Le16(fmt + 2);
  const std::uint32_t rate = Le32(fmt + 4);
  const std::uint16_t blockAlign = Le16(fmt + 12);
  const std::uint16_t bits = Le16(fmt + 14);
  const std::uint16_t samplesPerBlock = Le16(fmt + 18);
  if (Le16(fmt) != tag || (channels != 1 && channels != 2) || bits != 4) return kBadFormat;
  // A block must hold its own header, and the header's samples must fit the block's count;
  // the decoder then never reads or writes outside its two buffers.
  if (ms && (Le16(fmt + 20) != 7 || blockAlign < 7 * channels || samplesPerBlock < 2))
    return kBadFormat;
  if (!ms && (blockAlign < 4 * channels || samplesPerBlock < 1)) return kBadFormat;
  // Nor may a block claim more samples than its bytes carry: such a file would turn a few
  // bytes into gigabytes of silence.
  const int blockHeader = ms ? 7 : 4, headerSamples = ms ? 2 : 1;
  // Two codes fit in a byte. A mono Microsoft block of 256 bytes carries at most 2 + (256 - 7) * 2
  // = 500 samples, and a stereo one of 1024 bytes at most 2 + (1024 - 14) * 2 / 2 = 1012 per
  // channel.
  if (samplesPerBlock > headerSamples + (blockAlign - blockHeader * channels) * 2 / channels)
    return kBadFormat;
  // Seven coefficient pairs take 28 bytes, and the 24 bytes read above already include the first 2
  // of them.
  if (ms && std::fseek(in, 26, SEEK_CUR) != 0) return kShortRead;
  unsigned char id[4];
  if (!ReadBytes(in, id, 4)) return kShortRead;
  // An optional fact chunk is skipped, its size and sample count being 4 bytes each; any other
  // chunk before the data is refused.
  if (std::memcmp(id, "fact", 4) == 0) {
    unsigned char skip[8];
    if (!ReadBytes(in, skip, 8) || !ReadBytes(in, id, 4)) return kShortRead;
  }
  if (std::memcmp(id, "data", 4) != 0) return kBadFormat;

  unsigned char header[44];
  std::memcpy(header, "RIFF", 4);
  Put32(header + 4, 0);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  Put32(header + 16, 16);
  Put16(header + 20, 1);
  Put16(header + 22, channels);
  Put32(header + 24, rate);
  Put32(header + 28, rate * channels * 2);
  Put16(header + 32, std::uint16_t(channels * 2));
  Put16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  unsigned char size[4];
  if (!ReadBytes(in, size, 4)) return kShortRead;
  // Read as signed, so a size from 0x80000000 up turns negative and counts as no data.
  std::int64_t left = std::int32_t(Le32(size));
  if (left <= 0) return kNoData;
  // A size beyond the file is taken as what the file holds.
  const long here = std::ftell(in);
  if (here < 0) return kShortRead;
  left = std::min<std::int64_t>(left, sourceLength - here);
  if (left <= 0) return kNoData;
  const std::size_t samples = std::size_t(samplesPerBlock) * channels;
  // Rounded up to count a short last block: 1000 bytes in blocks of 256 make 4.
  const std::int64_t blocks = (left + blockAlign - 1) / blockAlign;
  const std::uint64_t outBytes = std::uint64_t(blocks) * samples * 2;
  // The RIFF size covers the data and 36 bytes of header: all 44 but the first 8.
  if (outBytes + 36 > 0xFFFFFFFFull) return kBadFormat;  // the RIFF sizes would wrap
  Put32(header + 40, std::uint32_t(outBytes));
  if (std::fwrite(header, 1, 44, out) != 44) return kCannotOpen;

  std::vector<unsigned char> block;
  std::vector<std::int16_t> pcm;
  try {
    block.resize(blockAlign);
    pcm.resize(samples);
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  std::vector<unsigned char> bytes(samples * 2);
  while (left > 0) {
    const std::size_t want = blockAlign;
    const std::size_t got = std::fread(block.data(), 1, want, in);
    // The file may end early; the sizes written below then follow what was decoded.
    if (got == 0) break;
    // A short last block is decoded as if complete.
    std::fill(block.begin() + std::ptrdiff_t(got), block.end(), 0);
    // Cleared for each block, so samples the decoder leaves out are silence and not the previous
    // block's.
    std::fill(pcm.begin(), pcm.end(), 0);
    if (ms) {
      if (!DecodeMsBlock(block.data(), block.size(), channels, samples, pcm.data()))
        return kBadFormat;
    } else {
      DecodeImaBlock(block.data(), block.size(), channels, samplesPerBlock, pcm.data());
    }
    for (std::size_t i = 0; i < samples; ++i) Put16(&bytes[2 * i], std::uint16_t(pcm[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) return kCannotOpen;
    left -= blockAlign;
  }
  // The sizes of what was really written.
  const long length = std::ftell(out);
  if (length < 44) return kCannotOpen;
  unsigned char value[4];
  // For a file of 2044 bytes the data size is 2000 and the RIFF size 2036.
  Put32(value, std::uint32_t(length - 44));
  if (std::fseek(out, 40, SEEK_SET) != 0 || std::fwrite(value, 1, 4, out) != 4) return kCannotOpen;
  Put32(value, std::uint32_t(length - 8));
  if (std::fseek(out, 4, SEEK_SET) != 0 || std::fwrite(value, 1, 4, out) != 4) return kCannotOpen;
  return kConverted;
}

}  // namespace

int ReadFormatTag(std::FILE* file) {
  if (!file) return kShortRead;
  unsigned char head[22];
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  // Rewinds before the length check, so the caller finds the file at its beginning on failure too.
  std::rewind(file);
  if (got != sizeof head) return kShortRead;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
      std::memcmp(head + 12, "fmt ", 4) != 0)
    return kBadFormat;
  // A tag is 0 or more, which lets Convert tell it from the negative error codes.
  return Le16(head + 20);
}

int ReadPcmFormat(const std::string& path, PcmFormat* format) {
  File in = OpenStream(platform::OpenRegularFile(path), "rb");
  if (!in) return kCannotOpen;
  unsigned char head[36];
  // Checked in two steps, so that a short file of another kind is reported as a bad format and not
  // as a short read.
  if (!ReadBytes(in.get(), head, 20)) return kShortRead;
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
      std::memcmp(head + 12, "fmt ", 4) != 0)
    return kBadFormat;
  if (!ReadBytes(in.get(), head + 20, 16)) return kShortRead;
  // With a null format the call only checks that the header is there.
  if (format) {
    format->formatTag = Le16(head + 20);
    format->channels = Le16(head + 22);
    format->samplesPerSec = Le32(head + 24);
    format->avgBytesPerSec = Le32(head + 28);
    format->blockAlign = Le16(head + 32);
    format->bitsPerSample = Le16(head + 34);
  }
  return kConverted;
}

int ConvertToPcm(const std::string& source, const std::string& destination) {
  File in = OpenStream(platform::OpenRegularFile(source), "rb");
  if (!in) return kCannotOpen;
  if (std::fseek(in.get(), 0, SEEK_END) != 0) return kCannotOpen;
  const long length = std::ftell(in.get());
  std::rewind(in.get());
  if (length < 0) return kCannotOpen;
  // Opened only after the source has proved readable, so a missing source leaves an existing
  // destination untouched.
  File out = OpenStream(platform::OpenRegularFileForWriting(destination, true, false), "wb");
  if (!out) return kCannotOpen;
  int result = Convert(in.get(), out.get(), length);
  // Closing writes out what is still buffered, so a full disk may show only here. release() keeps
  // the deleter from closing the stream a second time.
  if (std::fclose(out.release()) != 0 && result == kConverted) result = kCannotOpen;
  if (result != kConverted) std::remove(destination.c_str());
  return result;
}

}  // namespace WaveAdpcmConverter
