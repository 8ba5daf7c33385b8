// Lossless turns of a JPEG file through TurboJPEG's transform: the DCT data is rearranged,
// never decoded, and every marker (EXIF included) is copied. A picture whose size does not
// fill whole MCUs is refused, unless the caller lets its partial edge blocks be trimmed.
#include <turbojpeg.h>

#include <cstdio>
#include <vector>

#include "encoder.h"

namespace {

// The largest JPEG file we load for a transform.
constexpr size_t kMaxJpegBytes = size_t(1) << 30;

// The host's operation numbers, those of the IJG transform set: 0 none, 1 mirror left-right,
// 2 mirror top-bottom, 3 transpose, 4 transverse, 5 a quarter turn clockwise, 6 a half turn,
// 7 three quarters; -1 for the others.
int TransformOf(int32_t operation) {
  switch (operation) {
    case 0:
      return TJXOP_NONE;
    case 1:
      return TJXOP_HFLIP;
    case 2:
      return TJXOP_VFLIP;
    case 3:
      return TJXOP_TRANSPOSE;
    case 4:
      return TJXOP_TRANSVERSE;
    case 5:
      return TJXOP_ROT90;
    case 6:
      return TJXOP_ROT180;
    case 7:
      return TJXOP_ROT270;
    default:
      return -1;
  }
}

// The message for the caller's buffer, when it gave one.
int32_t Refuse(char* errorText, const char* message) {
  if (errorText) std::snprintf(errorText, PI_JPEGTRANS_ERROR_BYTES, "%s", message);
  return 0;
}

}  // namespace

extern "C" {

int32_t JPEGTrans(const char* source, const char* destination, int32_t operation,
                  PI_ProgressFn progress, void* context, char* errorText) {
  if (errorText) errorText[0] = '\0';
  const bool trim = (operation & PI_JPEGTRANS_TRIM) != 0;
  const int op = TransformOf(operation & ~PI_JPEGTRANS_TRIM);
  if (!source || !destination || op < 0) return Refuse(errorText, "Unknown JPEG transform.");
  if (progress && progress(context, 0, 2) == 0) return Refuse(errorText, "Cancelled.");
  std::vector<uint8_t> input;
  if (!codecs::ReadWholeFile(source, input, kMaxJpegBytes) || input.empty())
    return Refuse(errorText, "Cannot read the JPEG file.");
  tjhandle handle = tjInitTransform();
  if (!handle) return Refuse(errorText, "Out of memory.");
  tjtransform transform{};
  transform.op = op;
  transform.options = trim ? TJXOPT_TRIM : TJXOPT_PERFECT;
  unsigned char* output = nullptr;
  unsigned long outputSize = 0;
  const int rc = tjTransform(handle, input.data(), static_cast<unsigned long>(input.size()), 1,
                             &output, &outputSize, &transform, 0);
  std::vector<uint8_t> bytes;
  if (rc == 0 && output) bytes.assign(output, output + outputSize);
  if (rc != 0) Refuse(errorText, tjGetErrorStr2(handle));
  tjFree(output);
  tjDestroy(handle);
  if (rc != 0) return 0;
  if (bytes.empty()) return Refuse(errorText, "The transform gave no data.");
  if (progress && progress(context, 1, 2) == 0) return Refuse(errorText, "Cancelled.");
  if (codecs::ReplaceFile(destination, bytes) != IEP_OK)
    return Refuse(errorText, "Cannot write the transformed file.");
  if (progress) progress(context, 2, 2);
  return 1;
}

}  // extern "C"
