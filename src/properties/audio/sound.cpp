/*
 * Plays one sound through a set of buffers, so that it can overlap itself, with a wave stream as
 * the source of the bytes. The stream is kept until destruction because a lost buffer has to be
 * loaded from it again. Play picks a buffer, restores and refills it if it was lost, and then
 * starts it. Without buffers, Play, Stop and Rewind return CO_E_NOTINITIALIZED.
 */
#include "properties/audio/sound.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using foundation::CO_E_NOTINITIALIZED;
using foundation::E_INVALIDARG;
using foundation::HRESULT;
using foundation::S_OK;

CSound::CSound(std::vector<std::unique_ptr<SoundBuffer>> buffers, DWORD bufferSize,
               std::unique_ptr<CWaveStream> stream)
    : bufferSize_(bufferSize), stream_(std::move(stream)), buffers_(std::move(buffers)) {
  // FillBuffer relies on bufferSize_ and stream_, which the initialiser list has set by now.
  if (!buffers_.empty()) FillBuffer(buffers_.front().get(), false);
  Rewind();
}

CSound::~CSound() {
  Stop();
  buffers_.clear();
  if (stream_) stream_->Close();
}

SoundBuffer* CSound::GetBuffer(DWORD index) const {
  return index < buffers_.size() ? buffers_[index].get() : nullptr;
}

DWORD CSound::GetBufferBytes(DWORD index) const {
  const SoundBuffer* buffer = GetBuffer(index);
  return buffer ? buffer->GetSize() : 0;
}

// When all buffers are playing, a random one of them is handed out; null comes back only when
// there are none.
SoundBuffer* CSound::GetFreeBuffer() {
  if (buffers_.empty()) return nullptr;
  for (const auto& buffer : buffers_)
    if (!buffer->IsPlaying()) return buffer.get();
  return buffers_[std::size_t(std::rand()) % buffers_.size()].get();
}

HRESULT CSound::Play(DWORD priority, DWORD flags) {
  SoundBuffer* buffer = GetFreeBuffer();
  if (!buffer) return CO_E_NOTINITIALIZED;
  bool restored = false;
  HRESULT hr = RestoreBuffer(buffer, &restored);
  if (foundation::FAILED(hr)) return hr;
  if (restored) {
    hr = FillBuffer(buffer, false);
    if (foundation::FAILED(hr)) return hr;
    Rewind();
  }
  return buffer->Play(priority, flags);
}

// A failure does not end the loop, so the remaining buffers are stopped too; the last failure is
// the one returned.
HRESULT CSound::Stop() {
  if (buffers_.empty()) return CO_E_NOTINITIALIZED;
  HRESULT hr = S_OK;
  for (const auto& buffer : buffers_)
    if (HRESULT r = buffer->Stop(); foundation::FAILED(r)) hr = r;
  return hr;
}

HRESULT CSound::Rewind() {
  if (buffers_.empty()) return CO_E_NOTINITIALIZED;
  HRESULT hr = S_OK;
  for (const auto& buffer : buffers_)
    if (HRESULT r = buffer->SetCurrentPosition(0); foundation::FAILED(r)) hr = r;
  return hr;
}

bool CSound::IsPlaying() const {
  for (const auto& buffer : buffers_)
    if (buffer->IsPlaying()) return true;
  return false;
}

// `restored` becomes true only if the buffer was lost and came back, which tells Play to load its
// bytes again.
HRESULT CSound::RestoreBuffer(SoundBuffer* buffer, bool* restored) {
  if (!buffer) return CO_E_NOTINITIALIZED;
  if (restored) *restored = false;
  if (!buffer->IsLost()) return S_OK;
  const HRESULT hr = buffer->Restore();
  if (foundation::FAILED(hr)) return hr;
  if (restored) *restored = true;
  return S_OK;
}

HRESULT CSound::FillBuffer(SoundBuffer* buffer, bool repeatWhenShorter) {
  if (!buffer || !stream_) return CO_E_NOTINITIALIZED;
  if (HRESULT hr = RestoreBuffer(buffer, nullptr); foundation::FAILED(hr)) return hr;
  BYTE* bytes = buffer->Lock();
  const DWORD size = std::min(bufferSize_, buffer->GetSize());
  if (!bytes) return E_INVALIDARG;
  const WaveFormat* format = stream_->GetFormat();
  // 8-bit PCM is unsigned with its middle at 0x80; 16-bit samples are signed and rest at 0.
  const BYTE silence = format && format->bitsPerSample == 8 ? 0x80 : 0;
  HRESULT hr = stream_->ResetFile();
  DWORD read = 0;
  if (hr == S_OK) hr = stream_->Read(bytes, size, &read);
  if (read == 0) {
    std::memset(bytes, silence, size);
  } else if (read < size) {
    if (repeatWhenShorter) {
      // The file again and again from its start until the buffer is full.
      DWORD at = read;
      // With 1000 bytes to fill and 400 in the file, the parts are 400, 400 and 200. A read that
      // brings nothing must end the loop, or it would never finish; silence then takes the rest.
      while (at < size) {
        DWORD more = 0;
        if (stream_->ResetFile() != S_OK || stream_->Read(bytes + at, size - at, &more) != S_OK ||
            more == 0)
          break;
        at += more;
      }
      if (at < size) std::memset(bytes + at, silence, size - at);
    } else {
      std::memset(bytes + read, silence, size - read);
    }
  }
  buffer->Unlock();
  // Once some bytes have arrived the fill counts as a success; otherwise the result of the reset
  // or the read is passed on, with the buffer holding silence.
  return read == 0 ? hr : S_OK;
}
