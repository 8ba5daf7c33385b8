#pragma once
// Helpers the windows of several subsystems share: opening a file with its program, the
// help callback, operating-system tests, the My Pictures folder and saving a stream.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/util/item_id_list.h"

class QIODevice;
class QWidget;

namespace foundation {

// Opens the file with the program the desktop associates with its type, started with the
// file as one argument (no shell). Without an association the Open-With chooser offers the
// desktop's applications, those of the file's type first. `verb` "open" (or empty) is the
// only verb there is. True when a program started.
bool ShellOpenFile(const std::string& file, const std::string& folder, const std::string& verb);

// The chooser of ShellOpenFile when no program is associated: gets the file and the
// candidate entry paths, answers the chosen entry's path or nullopt. Tests set their own.
using OpenWithChooser = std::function<std::optional<std::string>(
    QWidget* owner, const std::string& file, const std::vector<std::string>& entries)>;
void SetOpenWithChooser(OpenWithChooser chooser);
// The desktop entries offered for a file: those of its MIME type (and the types it derives
// from) first, then every other application entry that is shown in menus.
std::vector<std::string> OpenWithCandidates(const std::string& file);

// The help callback handed to panes and dialogs: kind 1 a context id, 11 the contents, 12 a
// control-to-topic table (its first topic), 0 nothing, any other the help file's start page.
void HelpRequestCallback(QWidget* window, int kind, std::uintptr_t data);
// The help file the callback opens (set at start-up).
void SetHelpFileName(const std::string& name);

// The platform profile is fixed: the later of the two systems the program tells apart.
bool IsWindowsXPOrLater();
bool IsWindows2000();

// The item id list of the user's pictures folder (XDG), else of the documents folder.
bool GetMyPicturesPidl(LPITEMIDLIST* list);

// Copies the stream into the file through a temporary file beside it, which replaces the
// file only when the whole stream was read and written; else false and the old file stays.
bool SaveStreamToFile(QIODevice* stream, const std::string& path);

}  // namespace foundation
