#pragma once
// The recording and editing side of the audio annotation editor: the sixteen input formats,
// the capture devices and their capture streams, the check of a recording's format against
// the sound it joins, the byte work of combining (append, insert, mix, overwrite) and of
// saving a range (keep or cut), the 50 slider positions and the time display, writing a
// WAVE file whole or not at all, and the conversion of an edited sound back to 4-bit audio.
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundation/util/hresult.h"
#include "platform/wintypes.h"
#include "properties/audio/wave_stream.h"

namespace audio_recording {

// The sliders' positions: 0 .. kPositions - 1.
inline constexpr int kPositions = 50;
inline constexpr int kInputFormatCount = 16;
inline constexpr std::size_t kMaxCaptureDevices = 20;

// Input format `index` (0..15): rates 8000, 11025, 22050, 44100 by index / 4; by index mod 4
// 8-bit mono, 16-bit mono, 8-bit stereo, 16-bit stereo; PCM.
WaveFormat InputFormat(int index);
// "%u Hz, %u-bit %s" with "Mono" or "Stereo".
std::string FormatText(const WaveFormat& format);
// Bytes per second / 8 (1024 at 8191 bytes per second or fewer), in whole blocks.
DWORD NotifySize(const WaveFormat& format);

// One position is (size + 1) / 50 bytes; a sound of fewer than 49 bytes has a step of 0 and
// all its positions are 0.
DWORD StepOf(DWORD bufferSize);
int PositionOf(DWORD offset, DWORD step);
DWORD OffsetOf(int position, DWORD step);
// "%02d:%02d.%d": minutes, seconds, tenths.
std::string ClockText(double seconds);
// "current / total" for a position in a sound; true when both texts are equal (the end).
bool TimeText(DWORD size, DWORD bytesPerSecond, DWORD current, std::string* text);

// Whether a recording in `capture` may join a sound in `sound`.
enum class FormatCheck {
  kAccept,
  kEightIntoSixteen,  // the sound has 8 bits, the recording 16
  kSixteenIntoEight,  // the sound has 16 bits, the recording 8
  kWideSamples,       // the sound has 24 or 32 bits
  kLayoutDiffers,     // rate or channel count differ: never combined, the bytes would not fit
};
FormatCheck CheckFormats(const WaveFormat& sound, const WaveFormat& capture);
// Whether the bytes of two formats can be combined at all.
bool SameSampleLayout(const WaveFormat& a, const WaveFormat& b);

// Mixes `recording` into `sound` from `start` (rounded up to whole samples) for at most the
// recording's length and up to `end`: 8-bit bytes are averaged (each halved), 16-bit samples
// added and clamped; `overwrite` copies the recording instead. 0, or -4 for a region of
// fewer than 2 bytes, -7 when the layouts differ.
int MixInto(std::span<BYTE> sound, const WaveFormat& soundFormat, std::span<const BYTE> recording,
            const WaveFormat& recordingFormat, DWORD start, DWORD end, bool overwrite);

// The bytes SaveRange writes from a sound of `size` bytes: the start rounded up to whole
// frames, the end moved up to whole frames past it, an end of 0 or past the size at the
// size, a start out of the sound at 0, the two swapped when the start is after the end.
struct ByteRange {
  DWORD start = 0, end = 0;
};
ByteRange SaveRangeBounds(long long start, long long end, DWORD size, WORD blockAlign);

// What a written file must survive once it is in place. A file the user keeps (an annotation,
// a Save As) is on the disk before it replaces anything, so that not even a system crash
// leaves it half there. The editor's working copy in its private temporary folder, which such
// a crash loses anyway, is renamed into place without waiting for the disk.
enum class Durability { kOnDisk, kWorkingCopy };

// Writes a WAVE file of `format` holding the parts one after another: into a new file in the
// same folder, renamed over `path` only once complete, so that a failure half-way leaves an
// older file at `path` as it was. S_OK or E_FAIL.
foundation::HRESULT WriteWaveFile(const std::string& path, const WaveFormat& format,
                                  std::initializer_list<std::span<const BYTE>> parts,
                                  Durability durability = Durability::kOnDisk);

// Writes the bytes of `sound` in the range SaveRangeBounds makes of start and end (`cut`: the
// bytes before and after it) as a WAVE file of `format`, through WriteWaveFile.
foundation::HRESULT SaveRange(const std::string& path, const WaveFormat& format,
                              std::span<const BYTE> sound, long long start, long long end, bool cut,
                              Durability durability = Durability::kOnDisk);

// Converts a 16-bit PCM WAVE file into a 4-bit IMA ADPCM WAVE file (whole or not at all).
// 0 on success, negative otherwise.
int ConvertTo4Bit(const std::string& pcm, const std::string& destination);
using FourBitConverter = std::function<int(const std::string&, const std::string&)>;
// Tests replace the converter; an empty one restores ConvertTo4Bit. Returns the previous one.
FourBitConverter SetFourBitConverter(FourBitConverter converter);
int RunFourBitConverter(const std::string& pcm, const std::string& destination);

// ---------------------------------------------------------------- capture

struct CaptureDeviceInfo {
  std::string id;  // empty: the default input, whichever it is
  std::string description;
};

// One capture device recording into a ring of captured bytes that its user drains.
class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  virtual bool IsFormatSupported(const WaveFormat& format) = 0;
  // Starts capturing in `format`; the ring holds `capacity` bytes (older unread bytes give
  // way to newer ones).
  virtual bool Start(const WaveFormat& format, DWORD capacity) = 0;
  // Captured bytes not yet read, and reading them.
  virtual DWORD Available() = 0;
  virtual DWORD Read(BYTE* out, DWORD size) = 0;
  // Stops capturing; what was captured stays to be read.
  virtual bool Stop() = 0;
  virtual bool IsCapturing() const = 0;
};

class CaptureBackend {
 public:
  virtual ~CaptureBackend() = default;
  // The default input first, then every input; at most kMaxCaptureDevices.
  virtual std::vector<CaptureDeviceInfo> Devices() = 0;
  // Null when the device cannot be opened.
  virtual std::unique_ptr<CaptureStream> Open(const std::string& deviceId) = 0;
};

// The desktop's sound inputs (Qt Multimedia) unless a test set its own backend.
CaptureBackend& Capture();
// Null restores the desktop's; returns the previous test backend.
CaptureBackend* SetCaptureBackend(CaptureBackend* backend);

}  // namespace audio_recording
