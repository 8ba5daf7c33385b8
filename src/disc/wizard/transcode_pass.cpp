// The conversion folder and the progress callback of a conversion pass.
#include "disc/wizard/transcode_pass.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include "disc/wizard/transcoding_progress_dlg.h"

namespace disc {

CConversionFolder::~CConversionFolder() = default;

bool CConversionFolder::Create() {
  // Drops the previous folder first: path_ remembers one path, so overwriting it would leave the
  // older folder on disk.
  Remove();
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  std::string pattern = (error ? std::string("/tmp") : temp.string()) + "/picora-transcode-XXXXXX";
  // mkdtemp writes the chosen name over the X characters inside pattern, so path_ takes the string
  // only after success; on failure path_ stays empty.
  if (!::mkdtemp(pattern.data())) return false;
  path_ = pattern;
  return true;
}

std::string CConversionFolder::CopyPath(int position, MediaConversion conversion) const {
  const char* extension = conversion == MediaConversion::kToWmv    ? "wmv"
                          : conversion == MediaConversion::kToWma  ? "wma"
                          : conversion == MediaConversion::kToJpeg ? "jpg"
                                                                   : nullptr;
  // Without a folder the result is empty too, not a name under the root directory. Position 3 with
  // kToJpeg gives path_ followed by "/zav3.jpg".
  if (!extension || path_.empty()) return {};
  char name[64];
  std::snprintf(name, sizeof name, "/zav%d.%s", position, extension);
  return path_ + name;
}

void CConversionFolder::Remove() {
  if (path_.empty()) return;
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  path_.clear();
}

bool TranscodeProgressCallback(void* context, std::uint64_t position, std::uint64_t total,
                               const void*, const void*, std::uint32_t) {
  auto* dialog = static_cast<CTranscodingProgressDlg*>(context);
  if (!dialog) return true;
  // Computed in double so that position times 100 cannot overflow 64 bits: 250 of 1000 gives 25. A
  // total of 0 reports 0 instead of dividing by it.
  const int percent = total ? int(double(position) * 100.0 / double(total)) : 0;
  return dialog->SendMessage(WM_TRANSCODE_SET_POS, WPARAM(percent)) == 0;
}

}  // namespace disc
