#pragma once
// The dialog that asks for an archive's password. The trees subsystem fills the slot at
// start-up; the application's archive prompt shows it (no password is given without it).
#include <functional>
#include <string>

class QWidget;

// Asks for the password of `shown` (a member's name or the archive's path) over `owner`;
// false when the user cancelled.
using ArchivePasswordDialog =
    std::function<bool(QWidget* owner, const std::string& shown, std::string& password)>;

inline ArchivePasswordDialog& ArchivePasswordDialogSlot() {
  static ArchivePasswordDialog dialog;
  return dialog;
}
