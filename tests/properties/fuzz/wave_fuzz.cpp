// libFuzzer target: any bytes as a WAVE file, read by CWaveStream (header and samples) and
// converted by WaveAdpcmConverter. Nothing may read or write outside its buffers, hang or
// allocate without bound. Built with clang (-fsanitize=fuzzer,address,undefined) by the
// target "properties_wave_fuzz"; run: properties_wave_fuzz -max_total_time=60.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "properties/audio/adpcm_converter.h"
#include "properties/audio/wave_stream.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    std::string name = "/tmp/picora-wave-fuzz-XXXXXX";
    return std::string(::mkdtemp(name.data()) ? name : "/tmp");
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string in = Folder() + "/in.wav", out = Folder() + "/out.wav";
  if (FILE* f = std::fopen(in.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  {
    CWaveStream stream;
    if (stream.Open(in, nullptr, CWaveStream::kRead) == 0) {
      std::vector<BYTE> buffer(4096);
      DWORD read = 0;
      while (stream.Read(buffer.data(), DWORD(buffer.size()), &read) == 0 && read) {
      }
    }
  }
  WaveAdpcmConverter::ConvertToPcm(in, out);
  WaveAdpcmConverter::PcmFormat format;
  WaveAdpcmConverter::ReadPcmFormat(in, &format);
  std::remove(out.c_str());
  return 0;
}
