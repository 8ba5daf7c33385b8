#pragma once
// Writes one image file of a batch tool: every page of the opened source goes through the
// caller's page routine into an encoding session on a temporary file in a staging folder
// beside the target (staged_output.h), which then takes the target's name in one rename; the
// old file stays whole until that rename and whenever anything fails. Times, the read-only state,
// metadata, embedded blocks, colour profile and audio are carried across.
//
// The file work runs on a worker; what touches the window and the catalog (the path lists,
// the copied catalog record, the rescan) is RecordWrittenFile, on the user-interface thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "batch/existing_target.h"
#include "model/item_fwd.h"
#include "plugins/image/encoder_options.h"
#include "plugins/plugin_abi.h"

namespace imaging {
class Dib;
}  // namespace imaging
namespace plugins {
class Image;
}  // namespace plugins

namespace batch {

class BatchRun;
class BatchTool;

inline constexpr uint32_t kJpegFormatId = 0x0047504A;

// A file of the program's private temporary folder, gone with the object.
class PrivateTemp {
 public:
  PrivateTemp() = default;
  PrivateTemp(const PrivateTemp&) = delete;
  PrivateTemp& operator=(const PrivateTemp&) = delete;
  ~PrivateTemp();
  // A new empty file whose name starts with the first three characters of `prefix`.
  bool Make(std::string_view prefix = "zav");
  void Remove();
  const char* c_str() const { return path_.c_str(); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// One page's record for an encoder and the temporary files it refers to. With `withData`
// the page also carries the image's metadata and embedded data, and its audio and colour
// profile where the format (its `formatFlags`) keeps them.
struct PageRecord {
  IEP_PageS record{};
  PrivateTemp audio, profile;

  void Fill(plugins::Image& image, int page, const imaging::Dib& pixels, uint32_t formatFlags,
            bool withData = true);
  // The same for pixels described by `header` (with its colour table after it) at `bits`,
  // which may be null for pixels handed over row by row.
  void Fill(plugins::Image& image, int page, const PI_BITMAPINFOHEADER* header, const void* bits,
            uint32_t formatFlags, bool withData = true);
};

// The decoded page's pixels taken from the image as a Dib of their own.
std::unique_ptr<imaging::Dib> TakePagePixels(plugins::Image& image, int page);

// Why DecodeOwnPage gave no pixels.
enum class PageFailure { kNone, kNoPage, kNotDecoded, kNotTaken };
struct OwnPage {
  std::unique_ptr<imaging::Dib> pixels;
  PageFailure failure = PageFailure::kNone;
  std::string error;  // the decoder's text when the page did not decode; may be empty
};
// Selects page `page`, decodes it raw at 64 bits per pixel (reporting to `progress`) and takes
// its pixels; the image keeps no copy of a page it gave away.
OwnPage DecodeOwnPage(plugins::Image& image, int page, PI_ProgressFn progress, void* context);

// The IEP_FORMAT_ flags of the enabled encoder entry that writes the format; 0 without one.
uint32_t EncoderFormatFlags(uint32_t formatId);

struct TransformRequest {
  std::string SourcePath;
  std::string TargetPath;  // may equal SourcePath
  plugins::Image* SourceImage = nullptr;
  int PageCount = 0;
  bool KeepModifiedTime = false;
  const plugins::EncoderOptions* EncoderOptions = nullptr;  // null or empty: the defaults
  // The transformed page, or null when the page is declined (the routine says why).
  std::function<std::unique_ptr<imaging::Dib>(int page)> PageRoutine;
  PI_ProgressFn ProgressRoutine = nullptr;
  void* ProgressContext = nullptr;
  std::string* ErrorText = nullptr;
  // Whether the finished file may replace what stands at TargetPath; false for a name the
  // run claimed as free, which the file then takes only where nothing stands.
  bool ReplaceTarget = true;
  // Out: the target held a file before (a replace, not a new file).
  bool TargetExisted = false;
};

bool TransformAndSaveImageFile(TransformRequest& request);

// The message of an encoding session's failure: the encoder's own text for its error, else
// the host's text of the session's code.
std::string EncodeErrorText(int code, int encoderError, uint32_t formatId);

// User-interface thread, after a successful write: the target goes into the tool's changed
// or new files, a new target gets a copy of the source's catalog record, and the window
// catalogues the file again.
void RecordWrittenFile(BatchTool& tool, const DirEntryRefCountPtr& sourceItem,
                       const std::string& sourcePath, const std::string& targetPath,
                       bool targetExisted);

// What a decode, a filter or the encoder reports for the file of `index`: 0 (stop) once the
// run is cancelled, else `progress` (may be null or empty) hears it and the work goes on.
struct FileProgressSink {
  const std::function<void(int index, int done, int total)>* progress = nullptr;
  BatchRun* run = nullptr;
  int index = 0;

  int Report(int done, int total) const;
  // The sink as a codec's and as a pixel routine's progress context.
  static int32_t Codec(void* context, int32_t done, int32_t total);
  static int Pixels(std::intptr_t context, int done, int total);
  std::intptr_t PixelsContext() const { return reinterpret_cast<std::intptr_t>(this); }
};

// One file of a transforming tool's run, from its settled target to the catalogued result.
struct ToolFileJob {
  ToolFileJob(int index, BatchRun* run, std::string source, std::string target,
              const ResolvedTarget& resolved, TargetClaims* claims, plugins::Image& image)
      : Index(index),
        Run(run),
        SourcePath(std::move(source)),
        TargetPath(std::move(target)),
        Target(resolved),
        Claims(claims),
        SourceImage(&image) {}

  int Index = 0;
  BatchRun* Run = nullptr;  // null: on the calling thread
  std::string SourcePath;
  std::string TargetPath;
  ResolvedTarget Target;
  TargetClaims* Claims = nullptr;  // the run's claim on TargetPath; null when written in place
  plugins::Image* SourceImage = nullptr;
  // Reserved from the run's memory per pixel of the largest page before any is decoded.
  std::uint64_t BytesPerPixel = 8;
  bool KeepModifiedTime = false;
  const plugins::EncoderOptions* JpegOptions = nullptr;  // used for JPEG sources only
  std::function<std::unique_ptr<imaging::Dib>(int page)> PageRoutine;
  PI_ProgressFn ProgressRoutine = nullptr;
  void* ProgressContext = nullptr;
  std::string ErrorText;  // out: why the write failed; empty when a page routine said why
};

enum class ToolFileResult { kWritten, kNotWritten, kFailed };

// Reserves the memory, writes the file and, once written, records it on the user-interface
// thread; the target's claim is given up either way. kNotWritten: the run was cancelled or
// no memory came (the cancel's line is written here); kFailed: the caller reports ErrorText.
ToolFileResult WriteToolFile(BatchTool& tool, ToolFileJob& job);

}  // namespace batch
