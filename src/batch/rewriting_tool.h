#pragma once
// What the tools that write every selected file again page by page share (Resize Images and
// the filter tools): the output settings, the run's target rule, claims and read-only
// question, and the steps each file takes: its pages decoded at full depth, the tool's page
// routine, and the write through TransformAndSave in place, beside the source or into a
// folder. The derived tool keeps its own settings, names and page routine.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "batch/batch_tool.h"
#include "batch/existing_target.h"
#include "batch/transform_and_save.h"
#include "plugins/image/encoder_options.h"

namespace batch {

class RewritingTool : public BatchTool {
 public:
  RewritingTool(IBrowser* owner, std::list<std::string>* changedFiles,
                std::list<std::string>* newFiles, std::list<std::string>* removedFiles,
                std::string helpFile, unsigned readOnlyQuestionId = 4185,
                unsigned readOnlyCaptionId = 4175);

  // ---- output settings
  int FileOutput = 1;  // 0 in place, 1 beside the source, 2 into OutputFolder
  int Overwrite = kOverwriteAsk;
  int SaveLastModified = 0;
  int SaveSettings = 1;
  int AutoClose = 0;
  std::string OutputFolder;
  std::string RegistryKeyPath;

  // Per-file progress (done, total) of the file of `index`; may be empty.
  std::function<void(int index, int done, int total)> FileProgress;

 protected:
  // Forgets the answers of the run before (read-only sources, existing targets).
  void ForgetAnswers();
  // User-interface thread, before a run: the source paths, the output folder made absolute,
  // the JPEG options stored under `encoderParams` and the target rule.
  void PrepareTargets(const std::string& encoderParams);
  // The output folder of the run (the stored one until a run is prepared).
  const std::string& TargetFolder() const;

  // Page `page` of `image` at full depth as a Dib of its own. Null when it cannot be had:
  // the file's result line then gives the decoder's text or `failText`, except for a page
  // that cannot be selected (unless `reportNoPage`) and a decode the cancel stopped.
  std::unique_ptr<imaging::Dib> DecodePage(int index, int page, plugins::Image& image,
                                           BatchRun* run, const std::string& failText,
                                           bool reportNoPage);
  // Writes the file of item `index` to its chosen target, each page made by `pageRoutine`,
  // `bytesPerPixel` reserved per pixel of the largest page; `errorText` tells why a write
  // failed (empty when the page routine said why).
  ToolFileResult WritePages(int index, BatchRun* run, const std::string& target,
                            const ResolvedTarget& resolved, plugins::Image& image,
                            std::uint64_t bytesPerPixel,
                            std::function<std::unique_ptr<imaging::Dib>(int page)> pageRoutine,
                            std::string& errorText);

  std::string outputFolder_;  // OutputFolder made absolute for the run
  plugins::EncoderOptions jpegOptions_;
  TargetClaims claims_;
  ExistingTargetRule targetRule_;
  ReadOnlyQuestion readOnly_;
};

}  // namespace batch
