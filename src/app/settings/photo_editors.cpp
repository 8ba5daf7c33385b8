/*
 * Keeps a list of image editors in the registry and starts them on files. A load rebuilds the list
 * from scratch: this program first, then the known editors found on the machine, then the user's
 * entries from the key, and after them the multiple-file flags and the default, both matched by
 * name. Menu items, their images and command ids follow an entry's index, so they hold only until
 * the list changes. Launching first turns the files into argument vectors and then starts each
 * vector detached.
 */
#include "app/settings/photo_editors.h"

#include <unistd.h>

#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "foundation/controls/theme.h"
#include "foundation/util/applications.h"
#include "foundation/util/desktop_entry.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/ui_helpers.h"
#include "foundation/util/version_info.h"
#include "platform/folders.h"
#include "platform/registry.h"
#include "platform/text_case.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/menu.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using namespace platform;

// 4 x 260 = 1040 bytes, used for value names as well as for their data.
constexpr UINT IDS_PRODUCT_NAME = 1340;

// Registry texts are read into buffers this large: 260 characters of any script in UTF-8.
constexpr DWORD kTextBytes = 4 * kEditorNameMax;

// Shifts ASCII letters alone, 'B' (66) to 'b' (98). The bytes of multi-byte UTF-8 characters lie
// above 127 and pass through unchanged.
std::string Lower(const std::string& s) {
  std::string out = s;
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return out;
}

// Case-sensitive, and something must stand before the suffix: the bare name ".desktop" has just 8
// characters and does not count.
bool IsDesktopEntry(const std::string& path) {
  return path.size() > 8 && path.compare(path.size() - 8, 8, ".desktop") == 0;
}

// The maker's editors are known by their program's name; the folders above it say nothing.
bool IsMakersEditor(const std::string& path) {
  const std::string name = Lower(fs::path(path).filename().string());
  return name.find("brushmill") != std::string::npos ||
         name.find("vizorovazudero") != std::string::npos;
}

// A file the user can still start: a desktop entry, or a regular file.
bool ProgramExists(const std::string& path) {
  // With the error code, a path that cannot be examined gives false instead of throwing.
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// A REG_SZ value's text out of its bytes (without its NUL, if it has one).
std::string TextOf(const BYTE* data, DWORD size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  // The data need not end in a NUL, so the text is built from the size first and then cut at the
  // first NUL found.
  const auto nul = s.find('\0');
  if (nul != std::string::npos) s.resize(nul);
  return s;
}

// The null value name selects the key's default value. A failed read or a value of another type
// gives an empty text, which Load takes as no stored default.
std::string ReadDefaultValue(HKEY key) {
  BYTE data[kTextBytes];
  DWORD size = sizeof data, type = 0;
  if (RegQueryValueEx(key, nullptr, &type, data, &size) != ERROR_SUCCESS || type != REG_SZ)
    return {};
  return TextOf(data, size);
}

// The size counts the closing NUL, so "abc" is stored as 4 bytes. A null name writes the key's
// default value, the one ReadDefaultValue reads.
DWORD WriteText(HKEY key, const char* name, const std::string& text) {
  return RegSetValueEx(key, name, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       DWORD(text.size() + 1));
}

// Every value name of a key (the default value's empty name left out).
std::vector<std::string> ValueNames(HKEY key) {
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    char name[kTextBytes];
    // Set anew in each round, because the call replaces the buffer's size with the length of the
    // name it returns.
    DWORD nameSize = sizeof name;
    const DWORD rc = RegEnumValue(key, i, name, &nameSize, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_SUCCESS && name[0]) names.emplace_back(name, nameSize);
  }
  return names;
}

}  // namespace

// ---------------------------------------------------------------- PhotoEditor

PhotoEditor::PhotoEditor(const char* path, const char* name, int builtIn, int internal)
    : builtIn_(builtIn), internal_(internal) {
  // The path comes first, since the computed name is derived from it. Only a null name is
  // computed; an empty one is kept as given.
  if (path) SetPath(path);
  if (name) {
    SetName(name);
  } else {
    ComputeDisplayName();
  }
}

void PhotoEditor::SetName(const char* name) {
  name_ = name ? name : "";
}

// An empty or null path clears the icon without a lookup. The name stays as it was, so a caller
// that wants it to follow the path must call ComputeDisplayName afterwards.
void PhotoEditor::SetPath(const char* path) {
  path_ = path ? path : "";
  icon_ = path_.empty() ? QIcon() : foundation::ExtractFileIcon(path_, 0, false);
}

std::string PhotoEditor::DisplayNameOf(const std::string& path) {
  if (IsDesktopEntry(path)) {
    foundation::DesktopEntry entry;
    if (entry.Load(path)) {
      // Asks for the name in the language of the default QLocale, such as "de_DE". An entry that
      // does not load or has no name falls through to the file name, "paint.desktop" becoming
      // "paint".
      const auto name = entry.GetLocaleString("Name", QLocale().name().toStdString());
      if (name && !name->empty()) return *name;
    }
  }
  std::string title = fs::path(path).filename().string();
  const auto dot = title.rfind('.');
  // A dot in first place is no extension: ".paint" stays whole, while "paint.bin" becomes "paint".
  if (dot != std::string::npos && dot > 0) title.resize(dot);
  foundation::VersionInfo version(path);
  const std::string description = version.GetFileDescription();
  return description.empty() ? title : description;
}

void PhotoEditor::ComputeDisplayName() {
  name_ = DisplayNameOf(path_);
}

bool PhotoEditor::AcceptsFileList() {
  if (internal_) return false;
  // A version read earlier answers at once; 0 means not read yet, so a failed read is tried again
  // at the next call.
  if (productVersion_ > 302) return true;
  if (productVersion_ >= 1) return false;
  if (!IsMakersEditor(path_)) return false;
  DWORD major = 0, minor = 0, build = 0, revision = 0;
  foundation::VersionInfo version(path_);
  // Version 3.0.2 gives 3 x 100 + 0 x 10 + 2 = 302 and is still refused, 3.0.3 gives 303 and is
  // accepted.
  if (version.GetProductVersion(major, minor, build, revision) == 0)
    productVersion_ = int(major * 100 + minor * 10 + build);
  return productVersion_ > 302;
}

// ---------------------------------------------------------------- PhotoEditorList

std::string FindInstalledProgram(const std::string& programName) {
  // A name with a slash would reach outside the folders being searched, so it is refused.
  if (programName.empty() || programName.find('/') != std::string::npos) return {};
  const char* pathVariable = getenv("PATH");
  std::string folders = pathVariable ? pathVariable : "";
  size_t start = 0;
  // For "/usr/bin:/bin" the rounds cover positions 0 to 8 and 9 to 13, then start becomes 14, past
  // the size of 13, and the loop ends. Empty parts are skipped rather than taken as the current
  // folder.
  while (start <= folders.size()) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty()) {
      const std::string candidate = folder + "/" + programName;
      // The execute permission is checked too, so a plain file of the same name does not hide a
      // real program in a later folder.
      if (ProgramExists(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  if (auto entry = foundation::FindDesktopFile(programName + ".desktop")) return *entry;
  return {};
}

void PhotoEditorList::SetKeyAndLoad(const std::string& keyPath) {
  keyPath_ = keyPath;
  Load();
}

bool PhotoEditorList::HasPath(const std::string& path) const {
  // Paths are compared as exact text: two spellings or links that lead to one program count as
  // different entries.
  return std::any_of(editors_.begin(), editors_.end(),
                     [&](const auto& e) { return path == e->GetPath(); });
}

bool PhotoEditorList::AddAppPathEditor(const std::string& programName, bool makeDefault) {
  const std::string path = FindInstalledProgram(programName);
  if (path.empty()) return false;
  // An editor that is already listed still returns true, but it is neither added again nor made
  // the default.
  if (!HasPath(path)) {
    editors_.push_back(std::make_unique<PhotoEditor>(path.c_str(), nullptr, 1, 0));
    if (makeDefault) defaultIndex = GetSize() - 1;
  }
  return true;
}

void PhotoEditorList::Load() {
  // Destroys the old entries, so pointers obtained earlier from GetAt, GetDefault or
  // GetEditorByCommand must not be used after a load.
  editors_.clear();
  const std::string self = GetProgramPath();
  const std::string productName = resources::LoadString(IDS_PRODUCT_NAME);
  editors_.push_back(std::make_unique<PhotoEditor>(self.c_str(), productName.c_str(), 1, 1));
  defaultIndex = 0;

  // The order here fixes the menu positions and command ids of the editors found; none of these
  // becomes the default.
  for (const char* name : {"brushmill2", "brushmilllite2", "brushmill", "brushmilllite"})
    AddAppPathEditor(name, false);
  // The second program is looked for only when the first is missing. Whichever is found replaces
  // this program as the default, unless the stored default below names another entry.
  if (!AddAppPathEditor("vizorovazudero3", true)) AddAppPathEditor("brushmill3", true);

  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, keyPath_.c_str(), KEY_READ, &key) != ERROR_SUCCESS)
    key = nullptr;
  if (key) {
    for (DWORD i = 0;; ++i) {
      char name[kTextBytes];
      BYTE data[kTextBytes];
      DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
      const DWORD rc = RegEnumValue(key, i, name, &nameSize, &type, data, &dataSize);
      if (rc == ERROR_NO_MORE_ITEMS) break;
      // The unnamed value holds the default editor's name, not an entry, and is read further down.
      if (rc != ERROR_SUCCESS || !name[0] || type != REG_SZ) continue;
      const std::string path = TextOf(data, dataSize);
      // A program that has disappeared is not listed, and the next complete Save removes its
      // value.
      if (!ProgramExists(path)) continue;
      editors_.push_back(
          std::make_unique<PhotoEditor>(path.c_str(), std::string(name, nameSize).c_str(), 0, 0));
    }
  }

  HKEY multiple = nullptr;
  // Once the subkey exists it alone decides, even when it is empty; the assumptions in the other
  // branch serve only a user without stored flags.
  if (key && RegOpenKeyEx(key, kMultipleSupportKey, KEY_READ, &multiple) == ERROR_SUCCESS) {
    const std::vector<std::string> names = ValueNames(multiple);
    for (auto& e : editors_) {
      for (const std::string& n : names)
        if (EqualsNoCase(n, e->GetName())) e->multipleSupport = 1;
    }
    RegCloseKey(multiple);
  } else {
    for (auto& e : editors_)
      if (e->IsInternalEditor() || IsMakersEditor(e->GetPath())) e->multipleSupport = 1;
  }

  if (key) {
    const std::string wanted = ReadDefaultValue(key);
    if (!wanted.empty()) {
      // The first entry with that name wins. If none matches, for instance because the program is
      // gone, the default chosen above stays.
      for (int i = 0; i < GetSize(); ++i) {
        if (EqualsNoCase(wanted, editors_[size_t(i)]->GetName())) {
          defaultIndex = i;
          break;
        }
      }
    }
    RegCloseKey(key);
  }
}

void PhotoEditorList::Save() const {
  // The entries are written before anything is deleted, so a store that refuses the writes
  // keeps the user's editors as they were.
  HKEY key = nullptr;
  if (RegCreateKeyEx(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return;
  HKEY multiple = nullptr;
  // Without the subkey the flags are not stored, but the entries and the default still are.
  if (RegCreateKeyEx(key, kMultipleSupportKey, 0, KEY_ALL_ACCESS, &multiple) != ERROR_SUCCESS)
    multiple = nullptr;

  std::vector<std::string> written, writtenMultiple;
  bool complete = true;
  for (const auto& e : editors_) {
    // Built-in entries are found again at each load, so their paths are not stored here; their
    // flags and a default that names one of them are.
    if (!e->IsBuiltIn()) {
      if (WriteText(key, e->GetName(), e->GetPath()) == ERROR_SUCCESS) {
        written.push_back(e->GetName());
      } else {
        complete = false;
      }
    }
    if (e->multipleSupport == 1 && multiple) {
      if (WriteText(multiple, e->GetName(), e->GetPath()) == ERROR_SUCCESS) {
        writtenMultiple.push_back(e->GetName());
      } else {
        complete = false;
      }
    }
  }
  if (const PhotoEditor* d = GetDefault()) {
    if (WriteText(key, nullptr, d->GetName()) != ERROR_SUCCESS) complete = false;
  }

  // Values of entries that are gone; kept when a write failed, so nothing is lost.
  auto prune = [](HKEY k, const std::vector<std::string>& keep) {
    // ValueNames has collected the names before the first deletion, since deleting during the
    // enumeration would shift the indexes.
    for (const std::string& name : ValueNames(k)) {
      // Value names ignore case, so after a rename from "Paint" to "paint" an exact comparison
      // could delete the value just written.
      const bool used = std::any_of(keep.begin(), keep.end(),
                                    [&](const std::string& n) { return EqualsNoCase(n, name); });
      if (!used) RegDeleteValue(k, name.c_str());
    }
  };
  if (complete) {
    prune(key, written);
    if (multiple) prune(multiple, writtenMultiple);
  }
  if (multiple) RegCloseKey(multiple);
  RegCloseKey(key);
}

std::string PhotoEditorList::UniqueName(const std::string& name, const PhotoEditor* except) const {
  // Leaving out `except` lets an entry that is being renamed keep its own name.
  auto taken = [&](const std::string& candidate) {
    return std::any_of(editors_.begin(), editors_.end(), [&](const auto& e) {
      return e.get() != except && EqualsNoCase(candidate, e->GetName());
    });
  };
  if (!taken(name)) return name;
  // With "paint" and "Paint (2)" in the list, "Paint" is taken, n = 2 is taken as well, and n = 3
  // gives "Paint (3)".
  for (int n = 2;; ++n) {
    const std::string candidate = name + " (" + std::to_string(n) + ")";
    if (!taken(candidate)) return candidate;
  }
}

bool PhotoEditorList::AddEditor(std::unique_ptr<PhotoEditor> editor) {
  if (!editor || HasPath(editor->GetPath())) return false;
  editor->SetName(UniqueName(editor->GetName(), nullptr).c_str());
  editors_.push_back(std::move(editor));
  // The first entry of an empty list becomes the default, so that GetDefault has something to
  // return.
  if (GetSize() == 1) defaultIndex = 0;
  return true;
}

bool PhotoEditorList::RemoveEditor(PhotoEditor* editor) {
  const int index = IndexOf(editor);
  // The index is tested before the pointer is used, so null or an editor of another list is
  // refused without being dereferenced.
  if (index < 0 || editor->IsBuiltIn()) return false;
  if (index == defaultIndex) {
    defaultIndex = -1;
    // The default passes to the last built-in entry, the one nearest the user's entries, or to
    // none (-1) if there is no built-in.
    for (int i = GetSize() - 1; i >= 0; --i) {
      if (editors_[size_t(i)]->IsBuiltIn()) {
        defaultIndex = i;
        break;
      }
    }
  }
  editors_.erase(editors_.begin() + index);
  // Entries behind the gap move down by one: with default 4, removing entry 3 makes the default 3,
  // still the same editor.
  if (defaultIndex > index) --defaultIndex;
  return true;
}

int PhotoEditorList::IndexOf(const PhotoEditor* editor) const {
  for (int i = 0; i < GetSize(); ++i)
    if (editors_[size_t(i)].get() == editor) return i;
  return -1;
}

// Command 33002 gives index 2; an id outside the list's range gives null through GetAt.
PhotoEditor* PhotoEditorList::GetEditorByCommand(int commandId) const {
  return GetAt(commandId - kFirstEditorCommand);
}

void PhotoEditorList::BuildMenu(QMenu* menu, QWidget* target) const {
  if (!menu || editors_.empty()) return;
  for (int i = 0; i < GetSize(); ++i) {
    ui::InsertMenuItem(menu, i, UINT(kFirstEditorCommand + i), editors_[size_t(i)]->GetName(),
                       target, i == defaultIndex ? resources::MFS_DEFAULT : 0);
  }
}

void PhotoEditorList::BuildMenuImages(QPixmap& strip, std::vector<int>& commandIds) const {
  commandIds.clear();
  const int count = GetSize();
  strip = QPixmap(std::max(16 * count, 0), 16);
  // A pixmap of width 0 is null and cannot be painted on, so the painter is created only after
  // this.
  if (count == 0) return;
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  const COLORREF caption = foundation::GetThemedCaptionColor();
  const COLORREF pane = foundation::GetPaneBackgroundColor();
  for (int i = 0; i < count; ++i) {
    commandIds.push_back(kFirstEditorCommand + i);
    const RECT band{16 * i - 3, 0, 16 * i + 19, 16};
    foundation::FillGradientRect(p, band, caption, pane, true);
    const QIcon& icon = editors_[size_t(i)]->GetIcon();
    if (!icon.isNull()) icon.paint(&p, QRect(16 * i, 0, 16, 16));
  }
}

// ---------------------------------------------------------------- launching

std::vector<std::vector<std::string>> PhotoEditorRuns(PhotoEditor& editor,
                                                      const std::vector<std::string>& files) {
  std::vector<std::vector<std::string>> runs;
  if (files.empty()) return runs;
  const std::string program = editor.GetPath();
  // A single file takes the other branch even for an editor of several files, so no list file is
  // written for it. Three files give one run of program, a, b, c here, and three runs of program
  // and one file there.
  if (editor.multipleSupport == 1 && files.size() > 1) {
    if (editor.AcceptsFileList()) {
      std::string list;
      if (GetTempFileName(GetTempPath(), "fl", 0, &list) == 0) return runs;
      std::ofstream out(list, std::ios::binary | std::ios::trunc);
      for (const std::string& f : files) out << f << '\n';
      // Closed before the test, because a failed write may show only when the buffer is flushed.
      // The editor must also find the complete list when it starts.
      out.close();
      if (!out) return runs;
      runs.push_back({program, "/FileList", list});
    } else {
      std::vector<std::string> run{program};
      run.insert(run.end(), files.begin(), files.end());
      runs.push_back(std::move(run));
    }
  } else {
    for (const std::string& f : files) runs.push_back({program, f});
  }
  return runs;
}

bool LaunchPhotoEditor(PhotoEditor& editor, const std::vector<std::string>& files) {
  bool all = true;
  for (const auto& run : PhotoEditorRuns(editor, files)) {
    // The first element of a run is the program; the rest are its arguments.
    const std::vector<std::string> arguments(run.begin() + 1, run.end());
    if (IsDesktopEntry(run.front())) {
      // The launch stands before "&& all", so one failure does not keep the remaining runs from
      // starting.
      all = foundation::LaunchDesktopEntry(run.front(), arguments) && all;
      continue;
    }
    QStringList list;
    for (const std::string& a : arguments) list << QString::fromStdString(a);
    all = QProcess::startDetached(QString::fromStdString(run.front()), list) && all;
  }
  return all;
}

}  // namespace app
