/*
 * Builds message texts from string resources, shows them under the product name and brings windows
 * to the front.
 */
#include "app/app_messages.h"

#include <QWidget>

#include "app/picora_app.h"
#include "platform/test_hooks.h"
#include "resources/strings.h"

namespace app {

std::string FormatString(UINT id, const std::string& argument) {
  std::string text = resources::LoadString(id);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, argument);
  return text;
}

int ShowMessage(UINT id, UINT type) {
  return ShowMessage(resources::LoadString(id), type);
}

int ShowMessage(const std::string& text, UINT type) {
  return ui::MessageBox(nullptr, text, kProductName, type);
}

// A minimised window is restored first, since raising it alone would leave it minimised. Null is
// ignored.
void ActivateWindow(QWidget* window) {
  if (!window) return;
  if (window->isMinimized()) window->showNormal();
  if (!window->isVisible()) window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace app
