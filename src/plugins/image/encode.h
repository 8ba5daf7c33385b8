#pragma once
// Writing image files through encoder plug-ins: one-shot encoding of a bitmap, the in-place
// operations that write metadata or attach audio to an existing file, and the progress range
// that shows pixel conversion and encoding as one progress. Multi-page writing is
// EncodeSession (encode_session.h). Encoders are found through the plug-in manager every
// Image uses.
#include <cstdint>
#include <vector>

#include "imaging/dib.h"
#include "plugins/plugin_abi.h"

namespace plugins {

class IE_PlugIn;
class Metadata;

// The caller's progress seen through a window: `offset` and `scale` place one step of
// `scale` steps (conversion 0 of 2, encoding 1 of 2), so the caller sees one range.
struct ProgressRange {
  PI_ProgressFn function = nullptr;
  void* context = nullptr;
  int offset = 0;
  int scale = 1;
};

// 1 without a function, else the function's answer for (done + total x offset, total x
// scale); `range` is a ProgressRange. Has the shape of a progress function, so an encoder
// receives it with its range as the context.
int32_t ReportScaledProgress(void* range, int32_t done, int32_t total);

// The largest options block the host takes from an encoder.
inline constexpr uint32_t kMaxEncodeParamsSize = 64 * 1024;

// The format's default options block in `block` (empty when the format has none): 0, -11 for
// a size above kMaxEncodeParamsSize or below the block's own header, else the encoder's code.
int GetDefaultEncodeParams(IE_PlugIn* encoder, uint32_t formatId, std::vector<uint8_t>& block);

// 1 when metadata (audio) can be written into this file in place, else 0.
int CanWriteMetadata(const char* path);
int CanWriteAudio(const char* path);

// 0 success; -7 no path; -3 no extension or no encoder; -5 the format cannot take it in place;
// -1 the file (or the given audio file) does not exist; -2 the file cannot be opened for
// writing or the encoder could not write; -9 the encoder refused the audio; 1 other failures.
int WriteMetadataToFile(const char* path, int page, Metadata* metadata, PI_ProgressFn progress,
                        void* context);
int WriteAudioToFile(const char* path, int page, const char* audioPath, PI_ProgressFn progress,
                     void* context);

// Writes one bitmap as a one-page file: 0 success; -1 no encoder writes the format; -8 no
// pixel format fits or the conversion failed; otherwise the encoder's result. 64-bit colour
// is in the imaging library's order (red, green, blue).
int EncodeBitsToFile(const imaging::BITMAPINFOHEADER* header, const void* bits, uint32_t formatId,
                     const void* params, const char* path, PI_ProgressFn progress, void* context);
int EncodeDibToFile(const imaging::Dib& dib, uint32_t formatId, const void* params,
                    const char* path, PI_ProgressFn progress, void* context);

// Bytes an encoder holds beside the page it is given while it writes one of width x height
// (as measured for the bundled encoders): what a batch run reserves on top of the decoded
// page, so that the files in flight stay within its budget. WebP's lossless coder keeps hash
// chains and back references of about 30 bytes a pixel and its lossy coder a YUV copy and
// its tokens of about 5; BMP, JPEG and GIF hold their file or indices in memory; PNG and
// TIFF write their rows as they go.
std::uint64_t EncoderWorkingBytes(uint32_t formatId, const void* params, int width, int height);

// ---- shared with EncodeSession ----

// The format codes an encoder writes with these options (at most 30), or its error.
int ValidPixelFormats(IE_PlugIn* encoder, uint32_t formatId, const void* params,
                      std::vector<int>& formats);
// Converts the pixels to `target` (and 64-bit colour to the interface's order) into `out`;
// false when the conversion failed. `out` stays empty when nothing was to do.
bool ConvertForEncoder(const imaging::BITMAPINFOHEADER* header, const void* bits, int target,
                       ProgressRange* progress, imaging::Dib& out);

}  // namespace plugins
