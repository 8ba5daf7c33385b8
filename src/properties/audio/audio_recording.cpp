/*
 * Captures sound from the desktop's audio inputs and combines, cuts and writes WAVE data. Captured
 * bytes flow from a QAudioSource into a ring, from which the caller drains them in pieces; the
 * mixing and range functions then work on plain byte spans in memory. File output goes to a
 * uniquely named neighbour that is renamed over the destination only once complete, so a failed
 * write leaves the old file as it was. Two function-local slots, one for the 4-bit converter and
 * one for the capture backend, are shared state that replaces the built-in behaviour while filled.
 */
#include "properties/audio/audio_recording.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QByteArray>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "properties/audio/sound_device.h"

using foundation::E_FAIL;
using foundation::HRESULT;
using foundation::S_OK;

namespace audio_recording {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kRates[4] = {8000, 11025, 22050, 44100};

// A new file beside `path` that no other name can be: "." + the name + a unique tail. The
// caller closes the descriptor; empty when none could be made.
std::string MakeNeighbour(const std::string& path, int* fd) {
  // The neighbour lies in the target's own folder because rename cannot move a file across file
  // systems. mkstemp replaces the X's inside `name` itself, so the string returned is the name
  // really created.
  const fs::path target(path);
  std::string name =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  *fd = ::mkstemp(name.data());
  if (*fd < 0) return {};
  // A new annotation is readable as other files the user makes are (mkstemp gives 0600).
  ::fchmod(*fd, platform::NewFileMode());
  return name;
}

// Moves a complete new file over `path`; the new file is gone either way.
bool PutInPlace(const std::string& made, const std::string& path) {
  // rename replaces an existing file in one step, so a reader of `path` finds either the old
  // content or the new, not a part of it.
  if (std::rename(made.c_str(), path.c_str()) == 0) return true;
  std::remove(made.c_str());
  return false;
}

FourBitConverter& ConverterSlot() {
  static FourBitConverter converter;
  return converter;
}

// ---------------------------------------------------------------- the desktop's inputs

// The ring the input writes into; the editor drains it.
class CaptureRing : public QIODevice {
 public:
  // At least one byte, so that a capacity of 0 still leaves a ring that holds the newest byte.
  void SetCapacity(qint64 capacity) { capacity_ = std::max<qint64>(1, capacity); }
  qint64 Available() const { return data_.size(); }
  // Hands out the oldest bytes first and removes them; the result is smaller than `size` when less
  // is waiting, and 0 when the ring is empty.
  qint64 Take(char* out, qint64 size) {
    const qint64 n = std::min(size, qint64(data_.size()));
    std::memcpy(out, data_.constData(), std::size_t(n));
    data_.remove(0, n);
    return n;
  }
  void Clear() { data_.clear(); }

 protected:
  // Reading through QIODevice is refused; the bytes leave through Take.
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    // With a capacity of 8 and 6 bytes held, a write of 4 makes 10 and the oldest 2 are dropped.
    // The full size is reported even then, so the audio source does not see a short write.
    data_.append(data, size);
    // A ring: when nobody drains it, the oldest bytes give way.
    if (data_.size() > capacity_) data_.remove(0, data_.size() - capacity_);
    return size;
  }

 private:
  QByteArray data_;
  qint64 capacity_ = 1;
};

// A capture runs exactly as long as `source_` is set. The source writes into `ring_` through a
// plain pointer, so the ring has to outlive it; Stop in the destructor and the member order both
// see to that.
class QtCaptureStream : public CaptureStream {
 public:
  explicit QtCaptureStream(const QAudioDevice& device) : device_(device) {}
  ~QtCaptureStream() override { Stop(); }
  bool IsFormatSupported(const WaveFormat& format) override {
    const QAudioFormat qt = ToQtFormat(format);
    return qt.isValid() && device_.isFormatSupported(qt);
  }
  bool Start(const WaveFormat& format, DWORD capacity) override {
    // A running capture is ended first, since the ring is about to be cleared and must have only
    // one writer. Bytes of an earlier capture that were not drained are lost here.
    Stop();
    const QAudioFormat qt = ToQtFormat(format);
    if (!qt.isValid()) return false;
    ring_.Clear();
    ring_.SetCapacity(capacity);
    if (!ring_.isOpen()) ring_.open(QIODevice::WriteOnly);
    source_ = std::make_unique<QAudioSource>(device_, qt);
    source_->start(&ring_);
    // A device that refuses to start reports it through error(), not through a return value. The
    // source is dropped then, so that IsCapturing stays false.
    if (source_->error() != QAudio::NoError) {
      source_.reset();
      return false;
    }
    return true;
  }
  DWORD Available() override { return DWORD(ring_.Available()); }
  DWORD Read(BYTE* out, DWORD size) override {
    return DWORD(ring_.Take(reinterpret_cast<char*>(out), size));
  }
  // The ring is left filled, so the last bytes can still be read after stopping, until the next
  // Start clears them. Stopping without a running capture counts as success.
  bool Stop() override {
    if (!source_) return true;
    source_->stop();
    // The error has to be read before reset destroys the source. An IOError is accepted as a
    // normal end; other errors make the result false.
    const bool ok = source_->error() == QAudio::NoError || source_->error() == QAudio::IOError;
    source_.reset();
    return ok;
  }
  bool IsCapturing() const override { return source_ != nullptr; }

 private:
  QAudioDevice device_;
  CaptureRing ring_;
  std::unique_ptr<QAudioSource> source_;
};

class QtCaptureBackend : public CaptureBackend {
 public:
  // The default input comes first with an empty id, which Open understands as "the default"; it
  // appears again under its own id in the list that follows. The limit counts that first entry
  // too.
  std::vector<CaptureDeviceInfo> Devices() override {
    std::vector<CaptureDeviceInfo> out;
    const QAudioDevice primary = QMediaDevices::defaultAudioInput();
    if (!primary.isNull()) out.push_back({std::string(), primary.description().toStdString()});
    for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
      if (out.size() >= kMaxCaptureDevices) break;
      out.push_back({device.id().toStdString(), device.description().toStdString()});
    }
    return out;
  }
  std::unique_ptr<CaptureStream> Open(const std::string& deviceId) override {
    // An id that is no longer present, such as that of an unplugged device, falls back to the
    // default input. Null is returned only when there is no default either.
    QAudioDevice chosen = QMediaDevices::defaultAudioInput();
    if (!deviceId.empty()) {
      for (const QAudioDevice& device : QMediaDevices::audioInputs())
        if (device.id().toStdString() == deviceId) chosen = device;
    }
    if (chosen.isNull()) return nullptr;
    return std::make_unique<QtCaptureStream>(chosen);
  }
};

CaptureBackend*& TestBackend() {
  static CaptureBackend* backend = nullptr;
  return backend;
}

}  // namespace

// ---------------------------------------------------------------- formats and positions

WaveFormat InputFormat(int index) {
  // Four layouts per rate, in the order 8-bit mono, 16-bit mono, 8-bit stereo, 16-bit stereo.
  // Index 6 is kind 2 of the second rate: 11025 Hz, 8-bit stereo. An index out of range is clamped
  // to the nearest valid one.
  index = std::clamp(index, 0, kInputFormatCount - 1);
  const int kind = index % 4;
  const WORD bits = kind == 1 || kind == 3 ? 16 : 8;
  const WORD channels = kind >= 2 ? 2 : 1;
  return WaveFormat::Pcm(channels, kRates[index / 4], bits);
}

std::string FormatText(const WaveFormat& format) {
  char text[64];
  std::snprintf(text, sizeof text, "%u Hz, %u-bit %s", unsigned(format.samplesPerSec),
                unsigned(format.bitsPerSample), format.channels == 1 ? "Mono" : "Stereo");
  return text;
}

DWORD NotifySize(const WaveFormat& format) {
  // About an eighth of a second of sound, or 1024 bytes at low rates, rounded down to whole
  // frames. For 176400 bytes per second and 4-byte frames, 22050 becomes 22048. The result is
  // never below one frame, so it cannot be 0.
  DWORD size = format.avgBytesPerSec > 8191 ? format.avgBytesPerSec / 8 : 1024;
  const DWORD block = std::max<DWORD>(1, format.blockAlign);
  size -= size % block;
  return std::max(size, block);
}

DWORD StepOf(DWORD bufferSize) {
  return DWORD((unsigned long long)bufferSize + 1) / kPositions;
}

int PositionOf(DWORD offset, DWORD step) {
  // The step is 0 for a sound with fewer bytes than the slider has positions; everything then maps
  // to position 0 instead of dividing by zero.
  if (step == 0) return 0;
  return int(std::min<DWORD>(offset / step, kPositions - 1));
}

DWORD OffsetOf(int position, DWORD step) {
  return DWORD(std::clamp(position, 0, kPositions - 1)) * step;
}

std::string ClockText(double seconds) {
  seconds = std::max(0.0, seconds);
  const long whole = long(seconds);
  // Adding 0.05 rounds to the nearest tenth, and the cap keeps the digit single: 59.97 seconds
  // would give 10 tenths and is shown as 00:59.9.
  const int tenths = std::min(9, int((seconds - double(whole) + 0.05) * 10));
  char text[64];
  std::snprintf(text, sizeof text, "%02ld:%02ld.%d", whole / 60, whole % 60, tenths);
  return text;
}

// Returns true when both clocks read the same, which tells the caller that the end is reached. A
// byte rate of 0 yields "00:00.0 / 00:01.0" and false.
bool TimeText(DWORD size, DWORD bytesPerSecond, DWORD current, std::string* text) {
  const double total = bytesPerSecond ? double(size) / bytesPerSecond : 1.0;
  double now = bytesPerSecond ? double(current) / bytesPerSecond : 0.0;
  // The last tenth of a second, and a position past the end, count as the end; otherwise rounding
  // could leave the two texts different on a finished sound.
  if (total - now < 0.1) now = total;
  const std::string a = ClockText(now), b = ClockText(total);
  if (text) *text = a + " / " + b;
  return a == b;
}

// ---------------------------------------------------------------- combining

FormatCheck CheckFormats(const WaveFormat& sound, const WaveFormat& capture) {
  // The order decides which reason is reported: a mismatch of 8 and 16 bits wins over a differing
  // rate or channel count.
  if (sound.bitsPerSample == 8 && capture.bitsPerSample == 16)
    return FormatCheck::kEightIntoSixteen;
  if (sound.bitsPerSample == 16 && capture.bitsPerSample == 8)
    return FormatCheck::kSixteenIntoEight;
  if (sound.bitsPerSample == 24 || sound.bitsPerSample == 32) return FormatCheck::kWideSamples;
  if (sound.samplesPerSec != capture.samplesPerSec || sound.channels != capture.channels)
    return FormatCheck::kLayoutDiffers;
  return FormatCheck::kAccept;
}

bool SameSampleLayout(const WaveFormat& a, const WaveFormat& b) {
  return a.formatTag == 1 && b.formatTag == 1 && a.bitsPerSample == b.bitsPerSample &&
         a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
         (a.bitsPerSample == 8 || a.bitsPerSample == 16);
}

// Changes `sound` in place and never its length: the recording's first byte lands on the start
// offset, and whatever would run past `end` is left out. Returns 0, -7 when the layouts differ, or
// -4 when the range holds nothing to combine.
int MixInto(std::span<BYTE> sound, const WaveFormat& soundFormat, std::span<const BYTE> recording,
            const WaveFormat& recordingFormat, DWORD start, DWORD end, bool overwrite) {
  if (!SameSampleLayout(soundFormat, recordingFormat)) return -7;
  const DWORD size = DWORD(sound.size());
  if (start > end) std::swap(start, end);
  end = std::min(end, size);
  // An odd start moves up by one, 101 to 102, so that a 16-bit sample is not split.
  start += start & 1;
  if (start >= end) return -4;
  end = DWORD(std::min<unsigned long long>(end, (unsigned long long)start + recording.size()));
  if (end - start < 2) return -4;
  BYTE* s = sound.data() + start;
  const BYTE* r = recording.data();
  const DWORD count = end - start;
  if (soundFormat.bitsPerSample == 8) {
    if (overwrite) {
      std::memcpy(s, r, count);
    } else {
      // Halving before adding keeps the sum within a byte: 200 and 100 give 150. Unsigned 8-bit
      // silence is 128, and two silences give 128 again.
      for (DWORD i = 0; i < count; ++i) s[i] = BYTE(r[i] / 2 + s[i] / 2);
    }
    return 0;
  }
  for (DWORD i = 0; i + 1 < count; i += 2) {
    const int recorded = std::int16_t(WORD(r[i] | r[i + 1] << 8));
    const int current = std::int16_t(WORD(s[i] | s[i + 1] << 8));
    // 16-bit samples are added at full level and limited, so 30000 + 10000 becomes 32767 instead
    // of wrapping to a negative value.
    const int value = overwrite ? recorded : std::clamp(current + recorded, -32768, 32767);
    s[i] = BYTE(value & 0xFF);
    s[i + 1] = BYTE((value >> 8) & 0xFF);
  }
  return 0;
}

ByteRange SaveRangeBounds(long long start, long long end, DWORD size, WORD blockAlign) {
  // Whole frames: an offset inside a frame would swap a stereo sound's channels.
  const long long frame = std::max<long long>(2, blockAlign);
  // With 4-byte frames and a size of 1000, a range of 101 to 203 becomes 104 to 204. Rounding
  // comes before the bounds checks, because it can push the end past the size.
  if (start > 0 && start % frame) start += frame - start % frame;
  if (end > start && (end - start) % frame) end += frame - (end - start) % frame;
  // An end of 0, below 0 or past the sound means the sound's end; a start outside the sound means
  // its beginning.
  if (end <= 0 || end > (long long)size) end = size;
  if (start < 0 || start > (long long)size) start = 0;
  if (start > end) std::swap(start, end);
  return {DWORD(start), DWORD(end)};
}

// ---------------------------------------------------------------- files

HRESULT WriteWaveFile(const std::string& path, const WaveFormat& format,
                      std::initializer_list<std::span<const BYTE>> parts, Durability durability) {
  if (path.empty()) return E_FAIL;
  int fd = -1;
  const std::string made = MakeNeighbour(path, &fd);
  if (made.empty()) return E_FAIL;
  ::close(fd);
  // The inner scope ends the writer before the file is synced, renamed or removed.
  bool ok = false;
  {
    CWaveStream writer;
    ok = writer.Open(made, &format, CWaveStream::kWriteExisting) == S_OK;
    for (const std::span<const BYTE>& part : parts) {
      // Written in slices: a WAVE chunk is bounded by 32 bits and a write by its DWORD.
      for (std::size_t at = 0; ok && at < part.size();) {
        const DWORD n = DWORD(std::min<std::size_t>(part.size() - at, 1u << 26));
        DWORD written = 0;
        ok = writer.Write(n, part.data() + at, &written) == S_OK && written == n;
        at += n;
      }
    }
    // Close is called first in the expression, so it also runs after a failed write, and its own
    // failure counts too.
    ok = writer.Close() == S_OK && ok;
  }
  if (ok && durability == Durability::kOnDisk) {
    // On the disk before it replaces anything.
    const int sync = ::open(made.c_str(), O_RDONLY);
    ok = sync >= 0 && ::fsync(sync) == 0;
    if (sync >= 0) ::close(sync);
  }
  if (!ok) {
    std::remove(made.c_str());
    return E_FAIL;
  }
  return PutInPlace(made, path) ? S_OK : E_FAIL;
}

HRESULT SaveRange(const std::string& path, const WaveFormat& format, std::span<const BYTE> sound,
                  long long start, long long end, bool cut, Durability durability) {
  const ByteRange range = SaveRangeBounds(start, end, DWORD(sound.size()), format.blockAlign);
  // Cutting keeps what lies around the range, trimming keeps the range itself: for 104 to 204 of
  // 1000 bytes, a cut writes 900 bytes and a trim 100.
  if (cut)
    return WriteWaveFile(path, format, {sound.first(range.start), sound.subspan(range.end)},
                         durability);
  return WriteWaveFile(path, format, {sound.subspan(range.start, range.end - range.start)},
                       durability);
}

// Accepts only 16-bit PCM WAVE files with one or two channels and writes IMA ADPCM at the same
// rate. Returns 0, -3 for another input format, -1 when encoding or closing fails, and -2 when a
// file cannot be opened, created or put in place.
int ConvertTo4Bit(const std::string& pcm, const std::string& destination) {
  SF_INFO in{};
  SNDFILE* source = sf_open(pcm.c_str(), SFM_READ, &in);
  if (!source) return -2;
  if ((in.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV ||
      (in.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16 || in.channels < 1 || in.channels > 2) {
    sf_close(source);
    return -3;
  }
  int fd = -1;
  const std::string made = MakeNeighbour(destination, &fd);
  if (made.empty()) {
    sf_close(source);
    return -2;
  }
  SF_INFO out{};
  out.samplerate = in.samplerate;
  out.channels = in.channels;
  out.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
  // SF_TRUE hands the descriptor to the library, so sf_close closes it and no separate close may
  // follow.
  SNDFILE* target = sf_open_fd(fd, SFM_WRITE, &out, SF_TRUE);
  if (!target) {
    sf_close(source);
    std::remove(made.c_str());
    return -2;
  }
  bool ok = true;
  // libsndfile counts in frames here, so the buffer needs 4096 samples for each channel.
  std::vector<short> frames(std::size_t(4096) * std::size_t(in.channels));
  for (;;) {
    const sf_count_t n = sf_readf_short(source, frames.data(), 4096);
    if (n <= 0) break;
    if (sf_writef_short(target, frames.data(), n) != n) {
      ok = false;
      break;
    }
  }
  sf_close(source);
  sf_write_sync(target);
  // The error state is read while the handle still exists; sf_close then reports what goes wrong
  // when the file is finished.
  ok = sf_error(target) == SF_ERR_NO_ERROR && ok;
  ok = sf_close(target) == 0 && ok;
  if (!ok) {
    std::remove(made.c_str());
    return -1;
  }
  return PutInPlace(made, destination) ? 0 : -2;
}

FourBitConverter SetFourBitConverter(FourBitConverter converter) {
  // The old converter is moved out before the slot is overwritten and goes back to the caller, who
  // can restore it later.
  FourBitConverter previous = std::move(ConverterSlot());
  ConverterSlot() = std::move(converter);
  return previous;
}

int RunFourBitConverter(const std::string& pcm, const std::string& destination) {
  if (ConverterSlot()) return ConverterSlot()(pcm, destination);
  return ConvertTo4Bit(pcm, destination);
}

// ---------------------------------------------------------------- capture

CaptureBackend& Capture() {
  static QtCaptureBackend desktop;
  // The replacement is looked up on every call, so a change takes effect at the next one. Streams
  // opened earlier stay with the backend that made them.
  if (CaptureBackend* test = TestBackend()) return *test;
  return desktop;
}

CaptureBackend* SetCaptureBackend(CaptureBackend* backend) {
  // The pointer is not owned: the backend has to live as long as it is installed. Null brings the
  // desktop's inputs back.
  CaptureBackend* previous = TestBackend();
  TestBackend() = backend;
  return previous;
}

}  // namespace audio_recording
