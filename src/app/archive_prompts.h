#pragma once
// The questions archive folders ask the user: the password of an archive or a member (the
// archive password dialog the trees offer, frames/archive_password_dialog.h) and whether to
// try again after a wrong one. Both are owned by the first of the program's own top-level
// windows.
namespace app {

// Fills the archive folders' prompt slot; the application calls it once at start.
void InstallArchivePrompts();

}  // namespace app
