#pragma once
// What a conversion pass of the MPV and HighMAT layouts needs around the converter: a private
// folder for the converted copies (made anew for each pass, never a fixed name in a shared
// temporary folder), their names, and the progress callback that moves the progress window's
// file bar and passes its Cancel on to the converter.
#include <cstdint>
#include <string>

#include "disc/transcode/media_rules.h"

namespace disc {

class CTranscodingProgressDlg;

class CConversionFolder {
 public:
  CConversionFolder() = default;
  ~CConversionFolder();
  CConversionFolder(const CConversionFolder&) = delete;
  CConversionFolder& operator=(const CConversionFolder&) = delete;

  // Makes a new private folder (mode 0700) in the temporary folder, removing the one made
  // before. False when none can be made.
  bool Create();
  const std::string& Path() const { return path_; }
  // The converted copy of the file at `position` of the pass: "zav<position>.wmv", ".wma" or
  // ".jpg"; empty for no conversion.
  std::string CopyPath(int position, MediaConversion conversion) const;
  // Removes the folder with what it holds.
  void Remove();

 private:
  std::string path_;
};

// The converter's progress callback over a progress window (`context`): the file bar shows
// position x 100 / total; false (stop) once Cancel was pressed.
bool TranscodeProgressCallback(void* context, std::uint64_t position, std::uint64_t total,
                               const void* frameFormat, const void* frame, std::uint32_t frameSize);

}  // namespace disc
