/*
 * Plays sounds through Qt Multimedia from sample bytes held in memory. A device asks once whether
 * an audio output exists, makes its output object in Initialize, and CreateSound then opens a WAVE
 * file, has one buffer made for its format and size, and duplicates that buffer for overlapping
 * play. Duplicates share a single byte array, while each has its own reader, sink and position;
 * during play the sink pulls bytes through the reader. The availability answer and its use count
 * belong to the whole process, so each Load needs a matching Unload.
 */
#include "properties/audio/sound_device.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>

#include "properties/audio/sound.h"

using foundation::CO_E_NOTINITIALIZED;
using foundation::E_FAIL;
using foundation::E_INVALIDARG;
using foundation::E_OUTOFMEMORY;
using foundation::HRESULT;
using foundation::S_OK;

namespace {

// Load counts a use even when it answers false, so an Unload is owed either way.
int g_soundUses = 0;
int g_soundAvailable = -1;  // -1 not asked yet

// Reads a sound's bytes from a position, from the start again when looping.
class SoundReader : public QIODevice {
 public:
  SoundReader(std::shared_ptr<QByteArray> data, qint64 start, bool loop)
      : data_(std::move(data)), at_(start), loop_(loop) {}
  bool isSequential() const override { return true; }
  // A loop has no end, so it reports the whole array at any position. With 1000 bytes and at_ 900,
  // a looping reader gives 1000 and a plain one 100, plus whatever QIODevice itself has buffered.
  qint64 bytesAvailable() const override {
    return (loop_ ? data_->size() : data_->size() - at_) + QIODevice::bytesAvailable();
  }
  bool atEnd() const override { return !loop_ && at_ >= data_->size(); }

 protected:
  qint64 readData(char* out, qint64 max) override {
    qint64 done = 0;
    // The empty check keeps a looping reader from spinning for ever. One call may wrap several
    // times: 250 bytes asked of a 100-byte loop at position 80 are copied as 20, 100, 100 and 30.
    while (done < max && !data_->isEmpty()) {
      if (at_ >= data_->size()) {
        if (!loop_) break;
        at_ = 0;
      }
      const qint64 n = std::min(max - done, qint64(data_->size()) - at_);
      std::memcpy(out + done, data_->constData() + at_, std::size_t(n));
      done += n;
      at_ += n;
    }
    return done;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<QByteArray> data_;
  qint64 at_;
  bool loop_;
};

class QtSoundBuffer : public SoundBuffer {
 public:
  QtSoundBuffer(std::shared_ptr<QByteArray> data, const QAudioFormat& format, DWORD bytesPerSec)
      : data_(std::move(data)), format_(format), bytesPerSec_(bytesPerSec) {}
  ~QtSoundBuffer() override { Halt(); }

  DWORD GetSize() const override { return DWORD(data_->size()); }
  // Duplicates point at the same array, so filling one buffer fills them all.
  BYTE* Lock() override { return reinterpret_cast<BYTE*>(data_->data()); }
  void Unlock() override {}
  HRESULT Play(DWORD /*priority*/, DWORD flags) override {
    // A buffer that is sounding starts over from 0; otherwise play begins at position_. This must
    // be worked out before Halt, because IsPlaying asks the sink.
    const DWORD from = IsPlaying() ? 0 : position_;
    Halt();
    looping_ = (flags & 1) != 0;
    start_ = from;
    reader_ = std::make_unique<SoundReader>(data_, from, looping_);
    reader_->open(QIODevice::ReadOnly);
    sink_ = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format_);
    sink_->start(reader_.get());
    if (sink_->error() != QAudio::NoError) {
      Halt();
      return E_FAIL;
    }
    return S_OK;
  }
  HRESULT Stop() override {
    // The position is computed from the sink, so it is saved before Halt destroys the sink.
    if (sink_) position_ = GetCurrentPosition();
    Halt();
    return S_OK;
  }
  HRESULT SetCurrentPosition(DWORD position) override {
    position_ = std::min(position, GetSize());
    if (IsPlaying()) return Play(0, looping_ ? 1 : 0);
    return S_OK;
  }
  DWORD GetCurrentPosition() const override {
    if (!sink_) return position_;
    // Processed time becomes bytes: at 176400 bytes per second, 500000 microseconds are 88200
    // bytes. Started at 50000 in a 100000-byte sound, a loop reports 138200 % 100000 = 38200,
    // while a plain sound stops at 100000. The size is held at 1 or more so that the remainder
    // never divides by zero.
    const qint64 played = sink_->processedUSecs() * qint64(bytesPerSec_) / 1000000;
    const qint64 size = std::max<qint64>(1, data_->size());
    const qint64 at = start_ + played;
    return DWORD(looping_ ? at % size : std::min(at, size));
  }
  // A plain sound that has run out leaves the active state, so it is no longer playing although
  // its sink still exists.
  bool IsPlaying() const override { return sink_ && sink_->state() == QAudio::ActiveState; }
  bool IsLost() const override { return false; }
  HRESULT Restore() override { return S_OK; }
  std::unique_ptr<SoundBuffer> Duplicate() override {
    return std::make_unique<QtSoundBuffer>(data_, format_, bytesPerSec_);
  }

 private:
  // The sink pulls from the reader through a bare pointer, so it is stopped and destroyed before
  // the reader goes.
  void Halt() {
    if (sink_) sink_->stop();
    sink_.reset();
    reader_.reset();
  }

  std::shared_ptr<QByteArray> data_;
  QAudioFormat format_;
  DWORD bytesPerSec_;
  DWORD position_ = 0;
  DWORD start_ = 0;
  bool looping_ = false;
  std::unique_ptr<SoundReader> reader_;
  std::unique_ptr<QAudioSink> sink_;
};

class QtSoundOutput : public SoundOutput {
 public:
  HRESULT SetPrimaryFormat(const WaveFormat& format) override {
    // The server mixes every stream; the device's own format is only checked.
    return QMediaDevices::defaultAudioOutput().isFormatSupported(ToQtFormat(format)) ? S_OK
                                                                                     : E_FAIL;
  }
  HRESULT CreateBuffer(const WaveFormat& format, DWORD size, DWORD /*flags*/,
                       std::unique_ptr<SoundBuffer>* out) override {
    const QAudioFormat qt = ToQtFormat(format);
    if (!qt.isValid() || size == 0) return E_INVALIDARG;
    auto data = std::make_shared<QByteArray>();
    try {
      data->resize(qsizetype(size));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    *out = std::make_unique<QtSoundBuffer>(std::move(data), qt, format.avgBytesPerSec);
    return S_OK;
  }
};

}  // namespace

// A format that matches no branch, such as 24-bit PCM or a compressed tag, keeps Qt's unknown
// sample format. That makes it invalid, and CreateBuffer refuses it by this.
QAudioFormat ToQtFormat(const WaveFormat& wave) {
  QAudioFormat format;
  format.setChannelCount(wave.channels);
  format.setSampleRate(int(wave.samplesPerSec));
  const bool pcm = wave.formatTag == 1;
  const bool real = wave.formatTag == 3;
  if (pcm && wave.bitsPerSample == 8)
    format.setSampleFormat(QAudioFormat::UInt8);
  else if (pcm && wave.bitsPerSample == 16)
    format.setSampleFormat(QAudioFormat::Int16);
  else if (pcm && wave.bitsPerSample == 32)
    format.setSampleFormat(QAudioFormat::Int32);
  else if (real && wave.bitsPerSample == 32)
    format.setSampleFormat(QAudioFormat::Float);
  return format;
}

bool DirectSoundLibrary::Load() {
  ++g_soundUses;
  if (g_soundAvailable < 0) g_soundAvailable = QMediaDevices::audioOutputs().isEmpty() ? 0 : 1;
  return g_soundAvailable == 1;
}

void DirectSoundLibrary::Unload() {
  if (g_soundUses == 0) return;
  // The last user gone: the next Load asks again (a server may have come or gone).
  if (--g_soundUses == 0) g_soundAvailable = -1;
}

int DirectSoundLibrary::UseCount() {
  return g_soundUses;
}

CSoundDevice::CSoundDevice() {
  available_ = DirectSoundLibrary::Load();
  held_ = true;
}

CSoundDevice::~CSoundDevice() {
  Release();
}

HRESULT CSoundDevice::Initialize(QWidget* /*window*/, DWORD /*cooperativeLevel*/, WORD channels,
                                 DWORD samplesPerSec, WORD bitsPerSample) {
  // Dropped before the check, so a failed Initialize leaves the device uninitialized instead of on
  // its former output.
  output_.reset();
  if (!available_) return E_FAIL;
  output_ = std::make_unique<QtSoundOutput>();
  // The result is not passed on: an output that does not support this format still counts as
  // initialized.
  SetPrimaryFormat(channels, samplesPerSec, bitsPerSample);
  return S_OK;
}

HRESULT CSoundDevice::SetPrimaryFormat(WORD channels, DWORD samplesPerSec, WORD bitsPerSample) {
  if (!output_) return CO_E_NOTINITIALIZED;
  return output_->SetPrimaryFormat(WaveFormat::Pcm(channels, samplesPerSec, bitsPerSample));
}

HRESULT CSoundDevice::CreateSound(std::unique_ptr<CSound>* out, const std::string& file,
                                  DWORD creationFlags, int /*algorithm*/, DWORD count) {
  if (!output_) return CO_E_NOTINITIALIZED;
  if (!out || file.empty() || count == 0) return E_INVALIDARG;
  auto stream = std::make_unique<CWaveStream>();
  // After a successful Open the stream has a format, which is why GetFormat is dereferenced below
  // without a check.
  if (stream->Open(file, nullptr, CWaveStream::kRead) != S_OK || stream->GetSize() == 0)
    return E_FAIL;
  std::vector<std::unique_ptr<SoundBuffer>> buffers;
  try {
    buffers.reserve(count);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  std::unique_ptr<SoundBuffer> first;
  const HRESULT hr =
      output_->CreateBuffer(*stream->GetFormat(), stream->GetSize(), creationFlags, &first);
  if (foundation::FAILED(hr)) return hr;
  buffers.push_back(std::move(first));
  for (DWORD i = 1; i < count; ++i) buffers.push_back(buffers.front()->Duplicate());
  const DWORD size = stream->GetSize();
  *out = std::make_unique<CSound>(std::move(buffers), size, std::move(stream));
  return hr;
}

void CSoundDevice::Release() {
  output_.reset();
  // held_ lets Release run twice, here and from the destructor, while giving back one use. Since
  // available_ is cleared too, a later Initialize on this object fails.
  if (held_) DirectSoundLibrary::Unload();
  held_ = available_ = false;
}
