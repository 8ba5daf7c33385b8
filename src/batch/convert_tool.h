#pragma once
// The Convert File Format tool: its settings (values under the key the caller names), the
// names of its outputs, the data-loss questions and the work on one file, which runs on a
// worker of the progress page's run.
//
// An output is written under a temporary name beside its final one and takes that name in
// one rename once it is finished, so an existing file stays whole until then. Sources are
// removed (with replace originals) only after the output holding their pages is in place
// and its catalog data was copied. Outputs of one file (normal and split output) are
// independent and run in parallel; a merged output gathers the pages of every source in
// selection order and therefore runs on one worker.
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batch/batch_tool.h"
#include "batch/existing_target.h"
#include "plugins/image/encoder_options.h"
#include "plugins/plugin_abi.h"

namespace plugins {
class EncodeSession;
class Image;
}  // namespace plugins

namespace batch {

class StagedOutput;

class BatchRun;

inline constexpr const char* kConvertEncoderParams = "BatchConvertEncoderParams";
inline constexpr const char* kConvertFolderHistory = "ConvertHistDstFolders";

// Output modes of a multi-page format.
enum ConvertOutputMode : int { kOutputNormal = 1, kOutputSplit = 2, kOutputMerged = 3 };

// The output being written: one per file (or page), or one for a whole merged run.
struct ConvertOutput {
  std::unique_ptr<plugins::EncodeSession> Session;
  int PagesWritten = -1;
  timespec NewestSourceTime{};           // zero: none
  std::unique_ptr<StagedOutput> Staged;  // where WritePath lies until it takes its name
  std::string WritePath;                 // the temporary file the session writes
  std::string OutputPath;                // the name it takes when finished
  bool OutputExisted = false;            // OutputPath held a file before this run
  bool Claimed = false;                  // this run holds OutputPath
  bool Placeholder = false;              // OutputPath is an empty file this run made to reserve it
  bool SourceReadOnly = false;
  int FirstIndex = -1;  // the item whose catalog data goes to the output
  std::vector<std::string> SourcesToDelete;

  ConvertOutput();
  ~ConvertOutput();
  ConvertOutput(ConvertOutput&&) noexcept;
  ConvertOutput& operator=(ConvertOutput&&) noexcept;
};

class BatchToolConvert : public BatchTool {
 public:
  using BatchTool::BatchTool;
  ~BatchToolConvert() override;

  // ---- settings
  int PreserveTimeStamps = 1;
  int Overwrite = kOverwriteAsk;
  int SaveSettings = 1;
  std::string HistoryValueName = kConvertFolderHistory;
  std::string OutputFolder;
  std::string RegistryKeyPath;
  int MultiPageOutput = 0;
  int InputPages = 2;  // 1 first page only, 2 all pages
  int OutputMode = kOutputNormal;
  int VectorSpecificRes = 0;
  int VectorResolution = 1;  // megapixels
  int VectorAntialias = 0;
  int SkipOptions = 0;
  int AutoClose = 0;
  plugins::EncoderOptions EncoderOptions;  // empty: not loaded yet
  uint32_t FormatId = 0;
  int AskAudioLoss = 1, AskColorProfileLoss = 1, AskMetadataLoss = 1;
  int AudioLossAnswer = 0, ColorProfileLossAnswer = 0, MetadataLossAnswer = 0;
  int UseOutputFolder = 0;
  int ReplaceOriginals = 0;

  // Reads every value (missing ones keep their defaults), takes the items and forgets the
  // run's answers.
  void ReadSettings(const std::string& keyPath, const std::string& defaultFolder,
                    const CDirRefTable* items);
  void WriteSettings() const;

  // Runs the wizard modally over `owner`; true when it ended with Finish.
  bool RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                 const CDirRefTable* items, QWidget* owner);

  // The format entry of FormatId: its flags (0 when no enabled encoder writes it) and its
  // default extension in lower case.
  uint32_t FormatFlags() const;
  std::string FormatExtension() const;
  // Follows the chosen format: multi-page output only where the format holds pages.
  void ApplyFormat(uint32_t formatId);
  bool IsMerged() const { return MultiPageOutput && OutputMode == kOutputMerged; }

  // ---- the work on one file
  // User-interface thread, before a run: local paths, the output folder made absolute, the
  // option block, the format's entry.
  void PrepareRun();
  // Converts item `index`; on a worker of `run` (null: on the calling thread). Merged
  // output must be run in selection order on one worker.
  void ConvertFile(int index, BatchRun* run);
  // After a merged run that did not reach its last page: the open output is dropped.
  void AbortOpenOutput();
  // The final name for page `page` of `pageCount` of item `index` before the overwrite
  // policy: folder, the source's name with the format's extension, "_p<n>" per page when
  // pages go to files of their own.
  std::string ComposeOutputPath(int index, int page, int pageCount) const;
  // Picks the output's name by the overwrite policy; false: this output is skipped.
  bool MakeOutputName(int index, int page, int pageCount, ConvertOutput& out, BatchRun* run);
  // Asks before the output loses audio, colour profile or metadata; false (with a result
  // line) when the file is skipped.
  bool CheckDataLoss(plugins::Image& image, int index, BatchRun* run);

  void AddDecodeErrorLine(int index, plugins::Image& image, const std::string& path);
  void AddEncodeErrorLine(int index, int code, const plugins::EncodeSession& session,
                          const std::string& path);

  // The same for files given by path, without items (nothing is catalogued).
  void PrepareRunForPaths(std::vector<std::string> paths);
  // Set when a merged output was skipped: the run stops after this file.
  bool StopRequested() const { return stopRequested_; }

  // Per-file progress (done, total) of item `index`; may be empty.
  std::function<void(int index, int done, int total)> FileProgress;

 private:
  bool ConvertPages(int index, plugins::Image& image, ConvertOutput& out, BatchRun* run);
  bool StartOutput(int index, int page, int pageCount, plugins::Image& image, ConvertOutput& out,
                   BatchRun* run, bool& skipPage);
  bool AddPage(int index, int page, plugins::Image& image, ConvertOutput& out, BatchRun* run);
  // The page begun by Image::BeginRows written as its rows come (the rows are ended here).
  enum class RowsOutcome { kWritten, kFailed, kNotTaken };
  RowsOutcome AddPageByRows(int index, int page, plugins::Image& image,
                            const IDP_BandLayoutS& layout, ConvertOutput& out, BatchRun* run);
  bool FinishOutput(int index, ConvertOutput& out, BatchRun* run, bool withSources);
  void DropOutput(ConvertOutput& out);
  // One data-loss kind: true to go on.
  bool AskLoss(int& askAgain, int& answer, unsigned questionId, int index, BatchRun* run);

  std::string outputFolder_;
  uint32_t formatFlags_ = 0;
  std::string extension_;
  TargetClaims claims_;
  ExistingTargetRule targetRule_;
  std::mutex lossLock_;
  ConvertOutput merged_;
  std::atomic<bool> stopRequested_{false};
};

}  // namespace batch
