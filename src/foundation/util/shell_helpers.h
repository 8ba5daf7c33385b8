#pragma once
// Shortcuts, folder pickers and file icons. Shortcuts are desktop entries of Type=Link
// (read and written), symbolic links and ".url" Internet shortcuts (read); pickers are Qt's
// folder dialogs; icons come from the icon theme (an entry's Icon= key) or the file's type.
#include <functional>
#include <optional>
#include <string>

#include "foundation/util/hresult.h"
#include "foundation/util/item_id_list.h"

class QIcon;
class QWidget;

namespace foundation {

// Writes a Type=Link desktop entry at `shortcutPath` pointing at the list's file or
// folder, with the description as its Comment.
HRESULT CreateShellLink(LPCITEMIDLIST list, const std::string& shortcutPath,
                        const char* description);
// E_FAIL when the target does not exist.
HRESULT CreateShellLinkFromPath(const std::string& target, const std::string& shortcutPath,
                                const char* description);

inline constexpr DWORD SLR_NO_UI = 0x0001;
// Reads a shortcut: a symbolic link (its target, made absolute), a Type=Link desktop entry
// (its URL: a file URL as a path; other URLs only when Internet shortcuts are accepted), a
// ".lnk" link (its relative path against the link's folder; an absolute target of another
// system gives none) or, when accepted, a ".url" file's URL. With `resolve` a target that no longer
// exists fails. `list`, when given, receives the item id list of a local target.
HRESULT ResolveShortcut(QWidget* owner, const std::string& shortcutPath, std::string* target,
                        DWORD resolveFlags, bool resolve, bool acceptInternetShortcuts,
                        LPITEMIDLIST* list = nullptr);

// The start folder of a picker: the path without a trailing '/', shortened at its last '/'
// until an existing folder remains; empty when none does.
std::string NearestExistingFolder(const std::string& path);
// Lets the user choose a folder; `path` holds the start path and receives the choice (any
// length). True when a folder was chosen.
bool BrowseForFolder(QWidget* owner, std::string& path, const std::string& title,
                     bool allowNewFolder);
// The same with item id lists; the caller frees `result`.
bool BrowseForFolderPidl(QWidget* owner, const std::string& title, LPCITEMIDLIST start,
                         LPITEMIDLIST* result, bool allowNewFolder);
// Tests answer the picker instead of a person: the hook gets the start folder and answers
// the chosen one, or nullopt for Cancel.
using FolderPickerHook = std::function<std::optional<std::string>(const std::string& start)>;
void SetFolderPickerHook(FolderPickerHook hook);

// One icon of a file: a desktop entry's Icon= (a theme name or a path), else the icon of the
// file's type. `index` 0 only; null for other indexes or when there is none.
QIcon ExtractFileIcon(const std::string& file, int index, bool large);
// The pixel size of the small and large file icons.
int GetSystemIconSize(bool small);

}  // namespace foundation
