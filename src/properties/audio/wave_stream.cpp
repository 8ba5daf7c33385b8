/*
 * Reads and writes RIFF WAVE files over a C stream, decoding the little-endian fields byte by
 * byte. Opening for reading parses the "fmt " chunk, finds "data" and leaves the file at the first
 * sample, from where Read counts down the remaining bytes. Opening for writing lays down the
 * headers with provisional sizes, Write appends samples, and Close goes back to patch the sizes
 * in. Read and Write rely on the file position that the call before them left, so a new seek in
 * between would break them.
 */
#include "properties/audio/wave_stream.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/regular_file.h"

using foundation::E_FAIL;
using foundation::E_INVALIDARG;
using foundation::HRESULT;
using foundation::S_OK;

namespace {

int g_mmioUses = 0;

DWORD Le32(const BYTE* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
  // 24 would run into the sign bit.
  return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}
WORD Le16(const BYTE* p) {
  return WORD(p[0] | p[1] << 8);
}
void Put32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = BYTE(v >> (8 * i));
}
void Put16(BYTE* p, WORD v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}

bool ReadAt(std::FILE* f, long offset, void* out, std::size_t size) {
  return std::fseek(f, offset, SEEK_SET) == 0 && std::fread(out, 1, size, f) == size;
}
bool WriteAt(std::FILE* f, long offset, const void* data, std::size_t size) {
  return std::fseek(f, offset, SEEK_SET) == 0 && std::fwrite(data, 1, size, f) == size;
}
bool Write32At(std::FILE* f, long offset, DWORD value) {
  BYTE b[4];
  Put32(b, value);
  return WriteAt(f, offset, b, 4);
}

// Header bytes before the samples of a written file: RIFF + WAVE, fmt, fact and data headers.
constexpr long kRiffHeader = 12;
// Eight header bytes and one 4-byte value.
constexpr long kFactChunk = 12;
constexpr long kChunkHeader = 8;

}  // namespace

WaveFormat WaveFormat::Pcm(WORD channels, DWORD rate, WORD bits) {
  WaveFormat f;
  f.formatTag = 1;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  // For 16-bit stereo this is 16 / 8 * 2 = 4 bytes per frame, and at 44100 Hz the rate below
  // becomes 176400 bytes per second.
  f.blockAlign = WORD(bits / 8 * channels);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

bool MmioLibrary::Load() {
  ++g_mmioUses;
  return true;
}
void MmioLibrary::Unload() {
  if (g_mmioUses > 0) --g_mmioUses;
}
int MmioLibrary::UseCount() {
  return g_mmioUses;
}

namespace {

// A stream over a descriptor of platform::OpenRegularFile...; null when there is none.
std::FILE* OpenStream(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, mode);
  // A failed fdopen leaves the descriptor open, so it is closed here; on success the stream owns
  // it.
  if (!file) ::close(fd);
  return file;
}

}  // namespace

CWaveStream::CWaveStream() {
  MmioLibrary::Load();
}

CWaveStream::~CWaveStream() {
  // The destructor cannot report a failure. A writer that needs to know whether the sizes reached
  // the file calls Close itself first.
  Close();
  MmioLibrary::Unload();
}

HRESULT CWaveStream::Open(const std::string& name, const WaveFormat* format, int mode) {
  Close();
  if (name.empty()) return E_INVALIDARG;
  if (mode == kRead) {
    // The program ships no sounds of its own, so there is no resource to fall back on. A
    // FIFO named like a sound would wait for a writer for ever: only regular files open.
    file_ = OpenStream(platform::OpenRegularFile(name), "rb");
    if (!file_) return E_FAIL;
    mode_ = kRead;
    // The file's length must be known before ReadHeader, which clamps the RIFF end to it.
    if (std::fseek(file_, 0, SEEK_END) != 0 || (fileEnd_ = std::ftell(file_)) < 0) {
      Close();
      return E_FAIL;
    }
    HRESULT hr = ReadHeader();
    if (hr == S_OK) hr = ResetFile();
    if (hr != S_OK) {
      Close();
      return hr;
    }
    return S_OK;
  }
  if (mode != kCreate && mode != kWriteExisting) return E_INVALIDARG;
  if (!format) return E_INVALIDARG;
  // Mode 4 writes into a file that must exist already; mode 2 makes it anew.
  file_ = mode == kCreate
              ? OpenStream(platform::OpenRegularFileForWriting(name, true, true), "w+b")
              : OpenStream(platform::OpenRegularFileForWriting(name, false, true), "r+b");
  if (!file_) return E_FAIL;
  mode_ = mode;
  HRESULT hr = WriteHeader(*format);
  if (hr == S_OK) hr = ResetFile();
  if (hr != S_OK) {
    // Closed directly and not through Close, which would patch sizes at offsets that a failed
    // header write has not set for this file.
    std::fclose(file_);
    file_ = nullptr;
    mode_ = 0;
  }
  return hr;
}

bool CWaveStream::FindChunk(const char id[4], long from, long end, long* dataOffset, DWORD* size) {
  long pos = from;
  BYTE header[8];
  // Only a chunk whose 8-byte header fits before the end is looked at, so the data offset never
  // passes the end and the clamped size is never negative. A chunk that claims 500 bytes with 300
  // left is reported as 300.
  while (pos + kChunkHeader <= end) {
    if (!ReadAt(file_, pos, header, 8)) return false;
    const DWORD length = Le32(header + 4);
    const long data = pos + kChunkHeader;
    if (std::memcmp(header, id, 4) == 0) {
      *dataOffset = data;
      *size = DWORD(std::min<long>(long(length), end - data));
      return true;
    }
    // Chunks are padded to an even length.
    pos = data + long(length) + long(length & 1);
  }
  return false;
}

HRESULT CWaveStream::ReadHeader() {
  BYTE riff[12];
  if (!ReadAt(file_, 0, riff, 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return E_FAIL;
  // The RIFF size counts from byte 8: a field of 54 puts the end at 62. A field larger than the
  // file is cut to the file's length.
  riffEnd_ = std::min<long>(kChunkHeader + long(Le32(riff + 4)), fileEnd_);
  long fmt = 0;
  DWORD fmtSize = 0;
  if (!FindChunk("fmt ", kRiffHeader, riffEnd_, &fmt, &fmtSize) || fmtSize < 16) return E_FAIL;
  BYTE base[16];
  if (!ReadAt(file_, fmt, base, 16)) return E_FAIL;
  WaveFormat f;
  f.formatTag = Le16(base);
  f.channels = Le16(base + 2);
  f.samplesPerSec = Le32(base + 4);
  f.avgBytesPerSec = Le32(base + 8);
  f.blockAlign = Le16(base + 12);
  f.bitsPerSample = Le16(base + 14);
  if (f.formatTag != 1) {
    // The extra bytes must lie inside the chunk; a short read refuses the file.
    BYTE extraSize[2];
    // This read continues where ReadAt left off, at byte 16 of the chunk, so no other file access
    // may come between. A format other than PCM must have the extra-size field: a 16-byte chunk is
    // accepted for tag 1 only.
    if (fmtSize < 18 || std::fread(extraSize, 1, 2, file_) != 2) return E_FAIL;
    const WORD n = Le16(extraSize);
    if (DWORD(18) + n > fmtSize) return E_FAIL;
    f.extra.resize(n);
    if (n && std::fread(f.extra.data(), 1, n, file_) != n) return E_FAIL;
  }
  format_ = std::move(f);
  haveFormat_ = true;
  return S_OK;
}

HRESULT CWaveStream::WriteHeader(const WaveFormat& format) {
  const bool pcm = format.formatTag == 1;
  const DWORD fmtSize = pcm ? 16 : DWORD(18 + format.extra.size());
  if (!pcm && format.extra.size() > 0xFFFF) return E_INVALIDARG;
  // For PCM this is 12 + 8 + 16 + 12 = 48 bytes, which puts the "fact" value at 44 and, after the
  // 8-byte "data" header, the first sample at 56.
  std::vector<BYTE> bytes(std::size_t(kRiffHeader + kChunkHeader + fmtSize + kFactChunk));
  BYTE* p = bytes.data();
  std::memcpy(p, "RIFF", 4);
  Put32(p + 4, 0);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  Put32(p + 16, fmtSize);
  BYTE* f = p + 20;
  Put16(f, format.formatTag);
  Put16(f + 2, format.channels);
  Put32(f + 4, format.samplesPerSec);
  Put32(f + 8, format.avgBytesPerSec);
  Put16(f + 12, format.blockAlign);
  Put16(f + 14, format.bitsPerSample);
  if (!pcm) {
    Put16(f + 16, WORD(format.extra.size()));
    if (!format.extra.empty()) std::memcpy(f + 18, format.extra.data(), format.extra.size());
  }
  BYTE* fact = f + fmtSize;
  std::memcpy(fact, "fact", 4);
  Put32(fact + 4, 4);
  // A provisional value that stays in the file until Close puts 0 there.
  Put32(fact + 8, 0xFFFFFFFFu);
  if (!WriteAt(file_, 0, bytes.data(), bytes.size())) return E_FAIL;
  factOffset_ = long(fact - p) + kChunkHeader;
  dataStart_ = long(bytes.size()) + kChunkHeader;
  return S_OK;
}

HRESULT CWaveStream::ResetFile() {
  if (!file_) return foundation::CO_E_NOTINITIALIZED;
  if (mode_ == kRead) {
    long data = 0;
    DWORD size = 0;
    if (!FindChunk("data", kRiffHeader, riffEnd_, &data, &size)) return E_FAIL;
    if (std::fseek(file_, data, SEEK_SET) != 0) return E_FAIL;
    dataStart_ = data;
    dataSize_ = dataLeft_ = size;
    return S_OK;
  }
  // A "data" chunk declared with size 0; Close fills it in.
  const BYTE header[8] = {'d', 'a', 't', 'a', 0, 0, 0, 0};
  // Writing the 8 header bytes leaves the file position exactly at dataStart_, where the first
  // Write continues. Calling this again later starts the sound over.
  if (!WriteAt(file_, dataStart_ - kChunkHeader, header, 8)) return E_FAIL;
  written_ = 0;
  return S_OK;
}

HRESULT CWaveStream::Read(BYTE* destination, DWORD size, DWORD* read) {
  if (read) *read = 0;
  if (!file_ || mode_ != kRead) return foundation::CO_E_NOTINITIALIZED;
  if (!destination && size) return E_INVALIDARG;
  // Asking for more than is left is no error: with 10 bytes left, a request for 16 returns S_OK
  // and 10, and the next one S_OK and 0. E_FAIL means that the file itself came up short.
  size = std::min(size, dataLeft_);
  const std::size_t got = size ? std::fread(destination, 1, size, file_) : 0;
  dataLeft_ -= DWORD(got);
  if (read) *read = DWORD(got);
  return got == size ? S_OK : E_FAIL;
}

HRESULT CWaveStream::Write(DWORD size, const BYTE* data, DWORD* written) {
  if (written) *written = 0;
  if (!file_ || mode_ == kRead) return foundation::CO_E_NOTINITIALIZED;
  if (!data && size) return E_INVALIDARG;
  // The RIFF size counts everything after its own 8 bytes, the pad byte of an odd "data"
  // included; a sound that would not fit is refused rather than wrapped.
  const unsigned long long total =
      (unsigned long long)dataStart_ - kChunkHeader + written_ + size + 1;
  // With the PCM header the sum is 56 - 8 + 1 = 49 plus the sample bytes, so 4294967246 of them
  // are the most a file takes. The pad byte is counted for even lengths too.
  if (total > 0xFFFFFFFFull) return E_FAIL;
  const std::size_t put = size ? std::fwrite(data, 1, size, file_) : 0;
  // Counts what really went out, also after a short write, so that Close declares just those
  // bytes.
  written_ += DWORD(put);
  if (written) *written = DWORD(put);
  return put == size ? S_OK : E_FAIL;
}

HRESULT CWaveStream::Close() {
  if (!file_) return S_OK;
  HRESULT hr = S_OK;
  if (mode_ != kRead) {
    bool ok = std::fseek(file_, dataStart_ + long(written_), SEEK_SET) == 0;
    // An odd "data" chunk is padded to an even length, as RIFF wants.
    if (ok && (written_ & 1)) ok = std::fputc(0, file_) != EOF;
    // Five PCM sample bytes end at 56 + 5 + 1 = 62: "data" declares 5, without the pad byte, and
    // RIFF declares 54, with it.
    const long end = dataStart_ + long(written_) + long(written_ & 1);
    ok = ok && Write32At(file_, dataStart_ - 4, written_) &&
         Write32At(file_, 4, DWORD(end - kChunkHeader)) && Write32At(file_, factOffset_, 0);
    ok = std::fflush(file_) == 0 && ok;
    if (!ok) hr = E_FAIL;
  }
  // Buffered bytes may fail to reach the file as late as here, which matters only when writing.
  if (std::fclose(file_) != 0 && mode_ != kRead) hr = E_FAIL;
  file_ = nullptr;
  mode_ = 0;
  dataLeft_ = 0;
  return hr;
}
