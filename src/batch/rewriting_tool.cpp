/*
 * Carries out the steps shared by tools that rewrite files page by page. PrepareTargets must run
 * before the files are worked on, because it fills the paths, folder, JPEG options and target rule
 * they use. For each file, WritePages then packs these into a job and WriteToolFile does the
 * writing, while DecodePage supplies source pixels and reports failures.
 */
#include "batch/rewriting_tool.h"

#include "batch/batch_run.h"
#include "imaging/dib.h"
#include "plugins/image/image.h"

namespace batch {

RewritingTool::RewritingTool(IBrowser* owner, std::list<std::string>* changedFiles,
                             std::list<std::string>* newFiles, std::list<std::string>* removedFiles,
                             std::string helpFile, unsigned readOnlyQuestionId,
                             unsigned readOnlyCaptionId)
    : BatchTool(owner, changedFiles, newFiles, removedFiles, std::move(helpFile)),
      readOnly_(readOnlyQuestionId, readOnlyCaptionId) {}

void RewritingTool::ForgetAnswers() {
  readOnly_.Reset();
  targetRule_.yesToAll = targetRule_.noToAll = false;
}

void RewritingTool::PrepareTargets(const std::string& encoderParams) {
  TakeSourcePaths();
  outputFolder_ = RunOutputFolder(FileOutput, OutputFolder);
  jpegOptions_ = plugins::LoadEncoderOptions(RegistryKeyPath, encoderParams, kJpegFormatId);
  targetRule_.overwrite = Overwrite;
  // The rule keeps a pointer to a member of this object, so the tool must stay in place while the
  // rule is in use.
  targetRule_.claims = &claims_;
  targetRule_.ask = nullptr;
}

const std::string& RewritingTool::TargetFolder() const {
  return outputFolder_.empty() ? OutputFolder : outputFolder_;
}

std::unique_ptr<imaging::Dib> RewritingTool::DecodePage(int index, int page, plugins::Image& image,
                                                        BatchRun* run, const std::string& failText,
                                                        bool reportNoPage) {
  FileProgressSink sink{&FileProgress, run, index};
  OwnPage own = DecodeOwnPage(image, page, &FileProgressSink::Codec, &sink);
  if (own.pixels) return std::move(own.pixels);
  // A failed decode is passed over only if the run was cancelled; with a null run it is reported.
  const bool quiet = (own.failure == PageFailure::kNoPage && !reportNoPage) ||
                     (own.failure == PageFailure::kNotDecoded && run && run->IsCancelled());
  if (!quiet) AddResultLine(index, SourcePathOf(index), own.error.empty() ? failText : own.error);
  return nullptr;
}

ToolFileResult RewritingTool::WritePages(
    int index, BatchRun* run, const std::string& target, const ResolvedTarget& resolved,
    plugins::Image& image, std::uint64_t bytesPerPixel,
    std::function<std::unique_ptr<imaging::Dib>(int page)> pageRoutine, std::string& errorText) {
  FileProgressSink sink{&FileProgress, run, index};
  // In-place output passes no claims, as each file's target is then its own source.
  ToolFileJob job(index, run, SourcePathOf(index), target, resolved,
                  FileOutput != 0 ? &claims_ : nullptr, image);
  job.BytesPerPixel = bytesPerPixel;
  job.KeepModifiedTime = SaveLastModified != 0;
  job.JpegOptions = &jpegOptions_;
  job.PageRoutine = std::move(pageRoutine);
  job.ProgressRoutine = &FileProgressSink::Codec;
  job.ProgressContext = &sink;
  const ToolFileResult result = WriteToolFile(*this, job);
  // Taken only after the write, which may fill it.
  errorText = std::move(job.ErrorText);
  return result;
}

}  // namespace batch
