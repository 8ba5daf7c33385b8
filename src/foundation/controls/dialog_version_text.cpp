#include "foundation/controls/dialog_version_text.h"

#include "foundation/util/version_info.h"
#include "ui/dialog.h"

namespace foundation {

std::string FormatVersionText(VersionInfo& version, const std::string& label) {
  DWORD major = 0, minor = 0, build = 0, revision = 0;
  if (version.GetFileVersion(major, minor, build, revision) != 0) return {};
  return std::to_string(major) + "." + std::to_string(minor) + " (" + label + " " +
         std::to_string(build) + ")";
}

std::string InsertVersionText(const std::string& controlText, const std::string& versionText) {
  const std::size_t at = controlText.find("%s");
  if (at == std::string::npos) return controlText;
  return controlText.substr(0, at) + versionText + controlText.substr(at + 2);
}

bool SetDialogVersionText(ui::Dialog& dialog, UINT controlId, const std::string& label) {
  if (!dialog.GetDlgItem(controlId)) return false;
  VersionInfo own = VersionInfo::ForOwnModule();
  const std::string version = FormatVersionText(own, label);
  if (version.empty()) return false;
  dialog.SetDlgItemText(controlId, InsertVersionText(dialog.GetDlgItemText(controlId), version));
  return true;
}

}  // namespace foundation
