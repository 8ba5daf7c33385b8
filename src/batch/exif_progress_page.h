#pragma once
// The progress page of the EXIF tools (Copy EXIF, Set EXIF): one bar and a status line that
// tells which file is being written; the files are written one by one in selection order.
#include <functional>
#include <initializer_list>
#include <string>

#include "batch/wizard_pages.h"

namespace batch {

// String 4195 ("processing file %d of %d") with the numbers.
std::string FormatProcessingFile(int number, int count);

class CExifProgressPage : public CBatchProgressPage {
 public:
  static constexpr UINT kBar = 4241, kStatus = 4328;
  // `labels`: the ids of the lines above the status line.
  CExifProgressPage(UINT templateId, std::initializer_list<UINT> labels, BatchTool& tool,
                    UINT helpContext, UINT startTextId, const std::string& caption);
  // The status line starts at the first file.
  bool OnSetActive() override;

 protected:
  // Starts the run: `check` before the first file (no: the run stops), then `write` for every
  // file, the status line naming it.
  void StartWriting(std::function<bool(BatchRun& run)> check,
                    std::function<void(int index, BatchRun& run)> write,
                    std::function<bool()> autoClose);
};

}  // namespace batch
