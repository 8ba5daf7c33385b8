#pragma once
// Help by file and context id, in place of the compiled help viewer: a topic opens the
// installed HTML page of that context with the desktop's browser when one exists, and
// otherwise says that help is not installed. Tests (and a later help viewer) install a
// handler of their own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QWidget;

namespace ui {

struct DialogTemplate;

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;
inline constexpr UINT HH_DISPLAY_TOC = 0x0001;  // the file's contents page
inline constexpr UINT HH_HELP_CONTEXT = 0x000F;
inline constexpr UINT HH_TP_HELP_CONTEXTMENU = 0x0010;
inline constexpr UINT HH_TP_HELP_WM_HELP = 0x0011;
inline constexpr UINT HH_CLOSE_ALL = 0x0012;

// `data` is the context id for HH_HELP_CONTEXT, or a pointer to a zero-terminated table
// of (control id, topic id) DWORD pairs for the two pop-up commands.
using HelpHandler =
    std::function<bool(QWidget* owner, const std::string& file, UINT command, std::uintptr_t data)>;
HelpHandler SetHelpHandler(HelpHandler handler);

bool HtmlHelp(QWidget* owner, const std::string& file, UINT command, std::uintptr_t data);

// Where the page of a context lives: <help folder>/<file name without extension>/<id>.html,
// the help folder being $PICORA_HELP_DIR or share/picora/help beside the program.
std::string HelpPagePath(const std::string& file, UINT contextId);

// Pop-up help for the controls of a dialog: the (control id, topic id) pairs of every
// control of the template with an id, each topic being the dialog id times 10000 plus the
// control id, ended by two zeros.
std::vector<DWORD> ControlHelpIds(const DialogTemplate& t);
// Shows the pop-up help of `control` (or of its nearest ancestor with an id, below
// `dialog`) with HH_TP_HELP_WM_HELP or HH_TP_HELP_CONTEXTMENU; false when there is none.
bool ShowControlHelp(QWidget* control, const std::string& file, UINT command,
                     const std::vector<DWORD>& ids, const QWidget* dialog);
// A dialog's answers to the two pop-up help messages with the pairs of `ids`: WM_HELP (F1,
// `info` its HELPINFO) names the request's control and answers 1; WM_CONTEXTMENU (`window`
// the one clicked) names the control clicked and answers 0.
LRESULT ShowHelpRequest(const QWidget* dialog, const std::string& file, LPARAM info,
                        const std::vector<DWORD>& ids);
LRESULT ShowContextHelp(const QWidget* dialog, const std::string& file, WPARAM window,
                        const std::vector<DWORD>& ids);

}  // namespace ui
