#pragma once
// WaveAdpcmConverter: turns a 4-bit ADPCM WAVE file (Microsoft ADPCM, tag 2, or IMA ADPCM,
// tag 17; mono or stereo) into a 16-bit PCM WAVE file. Stateless.
#include <cstdint>
#include <cstdio>
#include <string>

namespace WaveAdpcmConverter {

// Results of ConvertToPcm, ReadFormatTag and ReadPcmFormat.
enum : int {
  kConverted = 0,
  kShortRead = -1,   // a header field is missing
  kCannotOpen = -2,  // the source cannot be opened or the destination cannot be made
  kBadFormat = -3,   // a signature, tag, channel count, bits, coefficients, block layout or
                     // "data" position is wrong, or the sound would not fit a WAVE file
  kNoMemory = -4,    // the block or sample buffer could not be had
  kNoData = -5,      // the source's data size is not positive
  kNotAdpcm = -6,    // the format tag is neither 2 nor 17
};

// The 16 bytes every WAVE format starts with.
struct PcmFormat {
  std::uint16_t formatTag = 0, channels = 0;
  std::uint32_t samplesPerSec = 0, avgBytesPerSec = 0;
  std::uint16_t blockAlign = 0, bitsPerSample = 0;
};

// Writes `destination` as 16-bit PCM with the source's channels and rate; on failure the
// destination is deleted. 0 or one of the codes above.
int ConvertToPcm(const std::string& source, const std::string& destination);
// The format tag of an open WAVE file ("RIFF", size, "WAVE", "fmt ", size, tag), the file
// rewound to its start; -1 on a short read, -3 on a wrong signature.
int ReadFormatTag(std::FILE* file);
// The first 16 bytes of a WAVE file's format; 0, -1, -3 as above, -2 when it cannot be opened.
int ReadPcmFormat(const std::string& path, PcmFormat* format);

}  // namespace WaveAdpcmConverter
