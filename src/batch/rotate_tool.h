#pragma once
// The Rotate/Flip tool: its settings (values under the key the caller names), the operation
// chosen for each picture, the output path, and the work on one file, which runs on a worker
// of the progress page's run.
//
// An operation turns or mirrors the picture as it is shown, that is upright by its EXIF
// orientation, and the written file says Orientation 1. A JPEG goes through an encoder's
// lossless transform when its sides are whole 16-pixel blocks or lossless is forced (partial
// edge blocks are then trimmed); every other file is decoded, transformed page by page and
// written again in its own format. Either way the new file takes the old one's place in one
// rename, so a failure never loses the original.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_tool.h"
#include "batch/existing_target.h"
#include "imaging/dib.h"
#include "plugins/plugin_abi.h"

namespace plugins {
class Image;
}  // namespace plugins

namespace batch {

class BatchRun;

inline constexpr const char* kRotateFolderHistory = "BatchRotateHistDstFolders";

// Operation codes: 0 none, 1 a quarter turn counter-clockwise, 2 a half turn, 3 a quarter
// turn clockwise, 4 upright by the EXIF orientation (6 or 8), 5 mirror left and right,
// 6 upside down, 7 turn clockwise and mirror, 8 turn counter-clockwise and mirror.
inline constexpr int kRotateOperationCount = 9;
// The lossless JPEG transform code (IJG numbering) of operations 1 to 8 (4: none of its own).
int LosslessCodeOf(int operation);
// The operation on `pixels` (1 to 3, 5 to 8); null when the library refuses or for 0 and 4.
std::unique_ptr<imaging::Dib> TransformPixels(const imaging::Dib& pixels, int operation,
                                              imaging::DibProgressProc progress = nullptr,
                                              imaging::DibProgressContext context = 0);

struct RotateItemOperation {
  int Operation = 0;
  int AllPages = 0;
};

class BatchToolRotate : public BatchTool {
 public:
  using BatchTool::BatchTool;

  // ---- settings
  int ForceLossless = 1;
  int FileOutput = 0;  // 0 in place, 1 beside the source with "_rotation", 2 into OutputFolder
  int Overwrite = kOverwriteAsk;
  int CurrentOperation = 0;
  int PreviousOperation = 0;
  int UsePreviousOperation = 1;
  int SaveLastModified = 0;
  int SaveSettings = 1;
  int ApplyToAll = 0;
  int AllPages = 0;
  int AutoClose = 0;
  std::string OutputFolder;
  std::string RegistryKeyPath;
  std::vector<RotateItemOperation> ItemOperations;

  // Reads every value (missing ones keep their defaults), takes the items, starts each
  // picture with the current operation and forgets the run's answers.
  void ReadSettings(const std::string& keyPath, const std::string& defaultFolder,
                    const CDirRefTable* items);
  void WriteSettings() const;

  // Runs the wizard modally over `owner`; true when it ended with Finish.
  bool RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                 const CDirRefTable* items, QWidget* owner);

  // ---- the work on one file
  std::string MakeOutputPath(const std::string& source) const;
  // The operation and the all-pages choice of item `index` (one for all with ApplyToAll).
  int OperationOf(int index) const;
  bool AllPagesOf(int index) const;

  // User-interface thread, before a run: local paths, the output folder made absolute.
  void PrepareRun();
  // The same for files given by path, without items (nothing is catalogued).
  void PrepareRunForPaths(std::vector<std::string> paths);

  // Turns the file of item `index`; true when it was written. Every file that is not written
  // gets a result line. Runs on a worker of `run` (null: on the calling thread).
  bool RotateFile(int index, BatchRun* run);

 private:
  // Page `page` of `image` for the re-encoding route: a Dib of its own, turned when the page
  // is one to turn; null (with `error` set) when it cannot be decoded.
  std::unique_ptr<imaging::Dib> RotatePage(int page, plugins::Image& image, int operation,
                                           bool allPages, BatchRun* run, std::string& error);
  // The lossless route: true when the route was taken (the file is done, written or with a
  // line); false to re-encode instead.
  // `replace`: the target may be replaced; else it is taken only where nothing stands.
  bool RotateLosslessly(int index, plugins::Image& image, int operation, const std::string& source,
                        const std::string& target, bool replace, BatchRun* run, bool& written);

  std::string outputFolder_;
  TargetClaims claims_;
  ExistingTargetRule targetRule_;
  ReadOnlyQuestion readOnly_;
};

}  // namespace batch
