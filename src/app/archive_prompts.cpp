#include "app/archive_prompts.h"

#include "app/picora_app.h"
#include "frames/archive_password_dialog.h"
#include "model/archive_folder.h"
#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace app {
namespace {

// The string ids of the retry question and of the program's title.
constexpr UINT kWrongPasswordText = 1253;
constexpr UINT kProgramTitle = 57344;

QWidget* OwnerWindow() {
  ui::Window* window = ui::Window::FindTopLevelWindow(kProgramWindowMarker);
  return window ? window->GetWidget() : nullptr;
}

// The archive password dialog of the trees, over the program's window.
bool AskPassword(const std::string& shown, std::string& password) {
  const ArchivePasswordDialog& dialog = ArchivePasswordDialogSlot();
  return dialog && dialog(OwnerWindow(), shown, password);
}

bool AskRetry() {
  return ui::MessageBox(OwnerWindow(), kWrongPasswordText, kProgramTitle,
                        ui::MB_YESNO | ui::MB_ICONQUESTION) == ui::IDYES;
}

}  // namespace

void InstallArchivePrompts() {
  ArchivePromptSlot() = ArchivePrompts{&AskPassword, &AskRetry};
}

}  // namespace app
