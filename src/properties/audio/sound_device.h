#pragma once
// The sound output: a device that makes sounds from WAVE files (CSoundDevice), the playable
// buffers a sound is held in, and the table that tells whether the sound back end (the
// desktop's sound server through Qt Multimedia) can be used. The program starts without it;
// a missing back end is reported only when sound is needed.
#include <memory>
#include <string>

#include "foundation/util/hresult.h"
#include "platform/wintypes.h"
#include "properties/audio/wave_stream.h"

class QAudioFormat;
class QWidget;
class CSound;

// The sample format Qt plays or records for a WAVE format; invalid for what it cannot.
QAudioFormat ToQtFormat(const WaveFormat& wave);

// One playable buffer holding a whole sound in the device's memory.
class SoundBuffer {
 public:
  virtual ~SoundBuffer() = default;
  virtual DWORD GetSize() const = 0;
  // The whole buffer for writing; Unlock hands it back.
  virtual BYTE* Lock() = 0;
  virtual void Unlock() = 0;
  // Flag 1 plays in a loop.
  virtual foundation::HRESULT Play(DWORD priority, DWORD flags) = 0;
  virtual foundation::HRESULT Stop() = 0;
  virtual foundation::HRESULT SetCurrentPosition(DWORD position) = 0;
  // The play position in bytes, from what the output has processed.
  virtual DWORD GetCurrentPosition() const = 0;
  virtual bool IsPlaying() const = 0;
  // A buffer whose memory the output took away; never on this platform's outputs, kept for
  // the refill path.
  virtual bool IsLost() const = 0;
  virtual foundation::HRESULT Restore() = 0;
  // A second buffer playing the same memory.
  virtual std::unique_ptr<SoundBuffer> Duplicate() = 0;
};

// The sound output a device plays through.
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual foundation::HRESULT SetPrimaryFormat(const WaveFormat& format) = 0;
  virtual foundation::HRESULT CreateBuffer(const WaveFormat& format, DWORD size, DWORD flags,
                                           std::unique_ptr<SoundBuffer>* out) = 0;
};

// Whether the sound back end can be used, with a use count: Load answers false when there is
// no sound output (no server, no device); Unload at a count of 1 forgets the answer.
class DirectSoundLibrary {
 public:
  static bool Load();
  static void Unload();
  static int UseCount();
};

class CSoundDevice {
 public:
  CSoundDevice();
  ~CSoundDevice();
  CSoundDevice(const CSoundDevice&) = delete;
  CSoundDevice& operator=(const CSoundDevice&) = delete;

  // Opens the default output (a previous one is released) and sets its primary format; the
  // window and cooperative level are kept for the caller's sake only.
  foundation::HRESULT Initialize(QWidget* window, DWORD cooperativeLevel, WORD channels,
                                 DWORD samplesPerSec, WORD bitsPerSample);
  foundation::HRESULT SetPrimaryFormat(WORD channels, DWORD samplesPerSec, WORD bitsPerSample);
  // A sound from a WAVE file in `count` buffers (the first filled from the file, the others
  // duplicates of it).
  foundation::HRESULT CreateSound(std::unique_ptr<CSound>* out, const std::string& file,
                                  DWORD creationFlags, int algorithm, DWORD count);
  void Release();

  bool IsInitialized() const { return output_ != nullptr; }

 private:
  std::unique_ptr<SoundOutput> output_;
  bool held_ = false;       // this device holds a use of the back-end table
  bool available_ = false;  // and the back end answered that it can play
};
