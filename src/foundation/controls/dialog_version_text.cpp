/*
 * Fills the "%s" in a dialog control's text with a module's product version. The version is
 * formatted first, and an empty result stops the update before the control is written.
 */
#include "foundation/controls/dialog_version_text.h"

#include "foundation/util/version_info.h"
#include "ui/dialog.h"

namespace foundation {

namespace {

// The first `chars` code points of UTF-8 text.
std::string FirstChars(const std::string& text, int chars) {
  std::size_t i = 0;
  for (int n = 0; i < text.size() && n < chars; ++n) {
    // Steps over the lead byte, then its continuation bytes (10xxxxxx), so the cut never splits a
    // character.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return text.substr(0, i);
}

}  // namespace

std::string FormatVersionText(VersionInfo& module, const char* extra) {
  DWORD major = 0, minor = 0, build = 0, revision = 0;
  // Nonzero means the version could not be read; the revision is fetched but not shown.
  if (module.GetProductVersion(major, minor, build, revision) != 0) return {};
  return std::to_string(major) + "." + std::to_string(minor) + " (" + (extra ? extra : "") + " " +
         std::to_string(build) + ")";
}

std::string InsertVersionText(const std::string& controlText, const std::string& versionText) {
  const std::string format = FirstChars(controlText, kVersionFormatChars);
  const std::size_t at = format.find("%s");
  // The cut comes before the search, so a "%s" past the limit is not found and the shortened text
  // is returned.
  if (at == std::string::npos) return format;
  return format.substr(0, at) + versionText + format.substr(at + 2);
}

bool SetDlgItemVersionText(VersionInfo& module, ui::Dialog& dialog, UINT controlId,
                           const char* extra) {
  if (!dialog.GetDlgItem(controlId)) return false;
  const std::string version = FormatVersionText(module, extra);
  if (version.empty()) return false;
  dialog.SetDlgItemText(controlId, InsertVersionText(dialog.GetDlgItemText(controlId), version));
  return true;
}

}  // namespace foundation
