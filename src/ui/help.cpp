/*
 * Sends help requests either to an installed handler or to HTML pages on disk. HtmlHelp is where
 * they all meet: the dialog functions find the control asked about and pass it on with the id
 * table that ControlHelpIds builds. An installed handler sees every command first, and the
 * built-in rules apply only without one.
 */
#include "ui/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <cstdlib>
#include <filesystem>

#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"
#include "ui/window.h"

namespace ui {
namespace {

// Being local to the function, the handler is built on first use, so it can be set even while
// other static objects are still being constructed.
HelpHandler& Handler() {
  static HelpHandler handler;
  return handler;
}

// An unset or empty variable falls back to a folder beside the program's own: a program in
// /usr/bin looks under /usr/share.
std::filesystem::path HelpFolder() {
  if (const char* dir = std::getenv("PICORA_HELP_DIR"); dir && *dir) return dir;
  const std::filesystem::path exe = QCoreApplication::applicationDirPath().toStdString();
  return exe.parent_path() / "share" / "picora" / "help";
}

}  // namespace

// Answers the previous handler so that a caller can put it back later. An empty handler brings the
// built-in behaviour back.
HelpHandler SetHelpHandler(HelpHandler handler) {
  HelpHandler old = std::move(Handler());
  Handler() = std::move(handler);
  return old;
}

// Folder and last extension of `file` are dropped: docs/guide.chm with context 120 gives
// guide/120.html in the help folder. Whether the page exists is for the caller to test.
std::string HelpPagePath(const std::string& file, UINT contextId) {
  const std::string stem = std::filesystem::path(file).stem().string();
  return (HelpFolder() / stem / (std::to_string(contextId) + ".html")).string();
}

bool HtmlHelp(QWidget* owner, const std::string& file, UINT command, std::uintptr_t data) {
  if (Handler()) return Handler()(owner, file, command, data);
  if (command == HH_CLOSE_ALL) return true;
  if (command == HH_TP_HELP_CONTEXTMENU || command == HH_TP_HELP_WM_HELP)
    return false;  // no pop-up help pages
  // Commands without a context id, such as the contents page, open page 0.
  const UINT context = command == HH_HELP_CONTEXT ? UINT(data) : 0;
  const std::string page = HelpPagePath(file, context);
  std::error_code ec;
  // With the error code this overload does not throw; a path that cannot be examined counts as
  // missing.
  if (std::filesystem::is_regular_file(page, ec))
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
  MessageBox(owner, kIdsHelpNotInstalled, 0, MB_OK | MB_ICONINFORMATION);
  return false;
}

namespace {

void CollectHelpIds(const std::vector<std::vector<ControlTemplate>>& rows, DWORD dialogId,
                    std::vector<DWORD>& out) {
  for (const auto& row : rows) {
    for (const auto& c : row) {
      // An id of 0 would end the table early. Containers skipped here still have their nested rows
      // collected below. Dialog 120 with control 1001 gives the pair 1001, 1201001.
      if (c.id != IDC_STATIC && c.id != 0 && c.id != UINT(IDOK) && c.id != UINT(IDCANCEL)) {
        out.push_back(c.id);
        out.push_back(dialogId * 10000 + c.id);
      }
      CollectHelpIds(c.rows, dialogId, out);
    }
  }
}

}  // namespace

std::vector<DWORD> ControlHelpIds(const DialogTemplate& t) {
  std::vector<DWORD> ids;
  CollectHelpIds(t.rows, t.id, ids);
  ids.push_back(0);
  ids.push_back(0);
  return ids;
}

bool ShowControlHelp(QWidget* control, const std::string& file, UINT command,
                     const std::vector<DWORD>& ids, const QWidget* dialog) {
  // A click may land on a part of a control (a combo box's edit): the control is the
  // nearest widget with an id.
  while (control && control != dialog && ControlId(control) == 0) control = control->parentWidget();
  if (!control || control == dialog) return false;
  // The handler gets a bare pointer into `ids`, which holds only as long as the caller's vector
  // does; it must copy the pairs to keep them.
  return HtmlHelp(control, file, command, std::uintptr_t(ids.data()));
}

// Answers 1 even when no help was shown or `info` is null.
LRESULT ShowHelpRequest(const QWidget* dialog, const std::string& file, LPARAM info,
                        const std::vector<DWORD>& ids) {
  const auto* help = reinterpret_cast<const HELPINFO*>(info);
  if (help) ShowControlHelp(help->item, file, HH_TP_HELP_WM_HELP, ids, dialog);
  return 1;
}

// `window` carries a widget pointer in the message word, so it must be null or point to a living
// QWidget.
LRESULT ShowContextHelp(const QWidget* dialog, const std::string& file, WPARAM window,
                        const std::vector<DWORD>& ids) {
  ShowControlHelp(reinterpret_cast<QWidget*>(window), file, HH_TP_HELP_CONTEXTMENU, ids, dialog);
  return 0;
}

}  // namespace ui
