#pragma once
// Saving the clipboard's picture as a file through the Save-As dialog; the format chosen is
// remembered in the file-operation settings for the next time.
#include <string>

class QWidget;

namespace app {

// The options name under which the encoder options of clipboard saves are kept.
inline constexpr const char* kClipboardSaveOptionsName = "ClipboardSaveOptions";

// Shows the Save-As dialog for the clipboard's picture with the settings under `key`;
// `proposed` (may be empty) is the proposed file name. On success the chosen file is in
// `chosen` and the format is remembered. False when the user cancelled or the save failed
// (the dialog has said why), or when the clipboard holds no picture.
bool SaveClipboardImageAs(QWidget* owner, const std::string& key, const std::string& folder,
                          const std::string& proposed, std::string& chosen);

}  // namespace app
