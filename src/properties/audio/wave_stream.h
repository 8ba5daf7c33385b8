#pragma once
// CWaveStream: one RIFF WAVE file opened for reading its sample bytes or for writing a new
// sound, chunk by chunk. A written file becomes valid only at Close, which fills in the chunk
// sizes; it always carries a "fact" chunk (holding 0 after Close), also for PCM.
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/util/hresult.h"
#include "platform/wintypes.h"

// The format of a sound as a WAVE file's "fmt " chunk holds it: the 16 bytes every format has,
// the extra-size field and the extra bytes of a non-PCM format.
struct WaveFormat {
  WORD formatTag = 1;  // 1 PCM, 2 Microsoft ADPCM, 17 IMA ADPCM, ...
  WORD channels = 1;
  DWORD samplesPerSec = 0;
  DWORD avgBytesPerSec = 0;
  WORD blockAlign = 0;
  WORD bitsPerSample = 0;
  std::vector<BYTE> extra;  // its size is the extra-size field; empty for PCM

  static WaveFormat Pcm(WORD channels, DWORD rate, WORD bits);
};

// The file I/O the wave streams use: always present on Linux, kept as a use-counted table so
// that a user can hold it across several streams as it holds the sound back end.
class MmioLibrary {
 public:
  static bool Load();
  static void Unload();
  static int UseCount();
};

class CWaveStream {
 public:
  enum Mode : int { kRead = 1, kCreate = 2, kWriteExisting = 4 };

  CWaveStream();
  ~CWaveStream();
  CWaveStream(const CWaveStream&) = delete;
  CWaveStream& operator=(const CWaveStream&) = delete;

  // Mode 1 reads the header and stops at the first sample byte; modes 2 (create, truncate)
  // and 4 (an existing file, not created) write the header for `format` and start "data".
  foundation::HRESULT Open(const std::string& name, const WaveFormat* format, int mode);
  // Up to `size` bytes of the "data" chunk; `read` gets how many came.
  foundation::HRESULT Read(BYTE* destination, DWORD size, DWORD* read);
  // Appends sample bytes; a sound that would pass the 32-bit RIFF sizes is refused whole.
  foundation::HRESULT Write(DWORD size, const BYTE* data, DWORD* written);
  // Read mode: back to the first sample byte; write mode: starts the "data" chunk.
  foundation::HRESULT ResetFile();
  foundation::HRESULT Close();

  // The file's format (read mode), null before it was read.
  const WaveFormat* GetFormat() const { return haveFormat_ ? &format_ : nullptr; }
  // Bytes of the "data" chunk (read mode), clamped to the bytes the file holds.
  DWORD GetSize() const { return dataSize_; }
  bool IsOpen() const { return file_ != nullptr; }

 private:
  foundation::HRESULT ReadHeader();
  foundation::HRESULT WriteHeader(const WaveFormat& format);
  // Finds the chunk with the id between `from` and `end`; its data offset and size (clamped
  // to `end`).
  bool FindChunk(const char id[4], long from, long end, long* dataOffset, DWORD* size);

  std::FILE* file_ = nullptr;
  int mode_ = 0;
  WaveFormat format_;
  bool haveFormat_ = false;
  long fileEnd_ = 0;     // read mode: the file's length
  long riffEnd_ = 0;     // read mode: the end of the RIFF chunk's data
  long dataStart_ = 0;   // the first sample byte
  DWORD dataSize_ = 0;   // read mode: size of "data"
  DWORD dataLeft_ = 0;   // read mode: bytes not yet read
  DWORD written_ = 0;    // write mode: sample bytes written
  long factOffset_ = 0;  // write mode: where the "fact" value is
};
