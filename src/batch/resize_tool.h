#pragma once
// The Resize Images tool: its settings (values under the key the caller names), the new
// size of a page by percentage, pixel size or print size, the output path, and the work on
// one file, which runs on a worker of the progress page's run.
#include <functional>
#include <memory>
#include <string>

#include "batch/rewriting_tool.h"
#include "platform/wintypes.h"

namespace batch {

inline constexpr const char* kResizeEncoderParams = "BatchResizeEncoderParams";
inline constexpr const char* kResizeFolderHistory = "BatchRotateHistDstFolders";

// The fit rules: 0 width only, 1 height only, 2 inside the box, 3 covering the box.
SIZE FitSizeToAspect(SIZE source, SIZE target, int fitMode);

class BatchToolResize : public RewritingTool {
 public:
  using RewritingTool::RewritingTool;

  // ---- settings
  int Operation = 1;  // 0 percentage, 1 pixel size, 2 actual size
  int Percent = 50;
  int PercentageApplyTo = 2;
  int PixelWidth = 800;
  int PixelHeight = 600;
  int KeepAspect = 1;
  int FitMode = 2;
  int ResizeDirection = 2;  // 0 enlarge only, 1 shrink only, 2 either
  double ActualWidth = 6.0;
  double ActualHeight = 4.0;
  int ActualUnit = 0;  // 0 inches, 1 centimetres, 2 millimetres
  int ActualResolution = 3;
  int KeepAspectForActual = 1;
  int FitModeForActual = 2;

  // Reads every value (missing ones keep their defaults) and forgets the run's answers.
  void ReadSettings(const std::string& keyPath, const std::string& defaultFolder);
  void WriteSettings() const;

  // Runs the wizard modally over `owner`; true when it ended with Finish.
  bool RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                 const CDirRefTable* items, QWidget* owner);

  // ---- the work on one file
  std::string MakeOutputPath(const std::string& source) const;
  // False (with a result line for item `index`) when the page is to be left alone.
  bool ComputeNewSize(SIZE source, SIZE& out, int index, const std::string& path);
  // Makes the file of item `index`; true when it was written. Runs on a worker of `run`
  // (null: on the calling thread, asking with `owner`).
  bool ResizeFile(int index, BatchRun* run);

  // The local paths of the items, taken on the user-interface thread before a run.
  void PrepareRun();
  // The same for files given by path, without items (nothing is catalogued).
  void PrepareRunForPaths(std::vector<std::string> paths);

 private:
  std::unique_ptr<imaging::Dib> ResizePage(int index, int page, plugins::Image& image,
                                           BatchRun* run);
};

}  // namespace batch
