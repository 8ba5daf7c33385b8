#pragma once
// The control classes the ui layer gives templates by name: the hot-key control
// ("msctls_hotkey32") and the page-host area ("PageHost"). Dialogs register them before
// they build their first controls; other code that builds templates may call it too.
namespace ui {
void RegisterCommonControlClasses();
}  // namespace ui
