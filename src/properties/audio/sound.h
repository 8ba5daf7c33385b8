#pragma once
// CSound: one sound held in one or more playable buffers of the same bytes, so that it can
// play over itself; it keeps its WAVE file open to fill a buffer again.
#include <memory>
#include <vector>

#include "properties/audio/sound_device.h"
#include "properties/audio/wave_stream.h"

class CSound {
 public:
  // Takes the buffers and the open stream; fills the first buffer from the file and rewinds
  // every buffer.
  CSound(std::vector<std::unique_ptr<SoundBuffer>> buffers, DWORD bufferSize,
         std::unique_ptr<CWaveStream> stream);
  virtual ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  SoundBuffer* GetBuffer(DWORD index) const;
  DWORD GetBufferBytes(DWORD index) const;
  DWORD GetBufferCount() const { return DWORD(buffers_.size()); }
  const CWaveStream* GetStream() const { return stream_.get(); }

  // Plays a free buffer with the priority and flags (1 loops).
  foundation::HRESULT Play(DWORD priority, DWORD flags);
  foundation::HRESULT Stop();
  foundation::HRESULT Rewind();
  bool IsPlaying() const;
  // Fills the buffer from the file's start: a shorter file is repeated or padded with
  // silence (0x80 for 8-bit sound, 0 otherwise).
  foundation::HRESULT FillBuffer(SoundBuffer* buffer, bool repeatWhenShorter);
  foundation::HRESULT RestoreBuffer(SoundBuffer* buffer, bool* restored);

 private:
  SoundBuffer* GetFreeBuffer();

  DWORD bufferSize_;
  std::unique_ptr<CWaveStream> stream_;
  std::vector<std::unique_ptr<SoundBuffer>> buffers_;
};
