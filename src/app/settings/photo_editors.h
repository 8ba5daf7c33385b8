#pragma once
// The external photo editors: programs the user opens selected images in. A list holds the
// entries the program finds by itself (this program first, then the maker's editors it finds
// installed) followed by the user's own entries, one of them the default. Every browser,
// viewer and the screen-capture hand-off keeps its own copy, loaded from
// "Software\Zav Systems\Picora\70\Editors" below HKEY_CURRENT_USER.
//
// On Linux an editor is an executable or a desktop entry. The maker's editors are looked up
// by their lower-case program names on PATH and among the desktop entries. Program files
// carry no version resource here, so display names have no version suffix and the maker's
// editors never take a file list.
#include <QIcon>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QPixmap;
class QWidget;

namespace app {

inline constexpr const char* kPhotoEditorsKey = "Software\\Zav Systems\\Picora\\70\\Editors";
inline constexpr const char* kMultipleSupportKey = "MultipleSupport";
// Command ids of the open-in-editor items: entry i has kFirstEditorCommand + i.
inline constexpr int kFirstEditorCommand = 33000;
inline constexpr int kEditorNameMax = 260;

class PhotoEditor {
 public:
  PhotoEditor() = default;
  // With a path its small icon is loaded; without a name one is computed from the path.
  PhotoEditor(const char* path, const char* name, int builtIn, int internal);

  const char* GetPath() const { return path_.c_str(); }
  const char* GetName() const { return name_.c_str(); }
  void SetName(const char* name);
  // Also reloads the icon.
  void SetPath(const char* path);
  const QIcon& GetIcon() const { return icon_; }
  void DestroyIcon() { icon_ = QIcon(); }

  int IsBuiltIn() const { return builtIn_; }
  int IsInternalEditor() const { return internal_; }
  int multipleSupport = 0;

  // The name shown for the path: a desktop entry's localized Name, else the file name
  // without its extension.
  void ComputeDisplayName();
  static std::string DisplayNameOf(const std::string& path);
  // Whether the editor takes "/FileList <list file>" rather than the paths themselves.
  bool AcceptsFileList();
  int GetProductVersion() const { return productVersion_; }

 private:
  std::string path_;
  std::string name_;
  QIcon icon_;
  int builtIn_ = 0;
  int internal_ = 0;
  int productVersion_ = 0;  // major x 100 + minor x 10 + build; 0 until read
};

class PhotoEditorList {
 public:
  PhotoEditorList() = default;
  PhotoEditorList(const PhotoEditorList&) = delete;
  PhotoEditorList& operator=(const PhotoEditorList&) = delete;

  void SetKeyAndLoad(const std::string& keyPath);
  void Load();
  // Writes the user's entries, their multiple support and the default. A key that cannot
  // be created writes nothing and deletes nothing.
  void Save() const;

  // The maker's editor of that program name (on PATH or as a desktop entry): true when it
  // exists, appended as a built-in entry unless its path is already listed.
  bool AddAppPathEditor(const std::string& programName, bool makeDefault);

  // False (the caller keeps the entry) when its path is already listed. The name is made
  // unique ("name (2)") so that no two entries share one registry value.
  bool AddEditor(std::unique_ptr<PhotoEditor> editor);
  // Built-in entries are refused.
  bool RemoveEditor(PhotoEditor* editor);
  int IndexOf(const PhotoEditor* editor) const;
  // The name made unique against every entry but `except` (compared without case, as
  // registry value names are).
  std::string UniqueName(const std::string& name, const PhotoEditor* except) const;

  PhotoEditor* GetEditorByCommand(int commandId) const;
  PhotoEditor* GetAt(int index) const {
    return index >= 0 && index < GetSize() ? editors_[size_t(index)].get() : nullptr;
  }
  int GetSize() const { return int(editors_.size()); }
  PhotoEditor* GetDefault() const { return GetAt(defaultIndex); }

  // One item per entry at positions 0.., the default one marked default.
  void BuildMenu(QMenu* menu, QWidget* target) const;
  // A strip of (16 x count) x 16 pixels, one image per entry over the caption gradient, and
  // the command id of each; an empty strip for an empty list.
  void BuildMenuImages(QPixmap& strip, std::vector<int>& commandIds) const;

  int defaultIndex = -1;
  const std::string& GetKeyPath() const { return keyPath_; }

 private:
  bool HasPath(const std::string& path) const;
  std::string keyPath_;
  std::vector<std::unique_ptr<PhotoEditor>> editors_;
};

// The program that stands for a maker's editor: an executable of that name on PATH, else a
// desktop entry "<name>.desktop"; empty when neither exists.
std::string FindInstalledProgram(const std::string& programName);

// The argument vectors that open `files` in the editor: one run with every file (or
// "/FileList <list>" when it takes a list, the list written into the private temporary
// folder) when it takes several files, else one run per file. A desktop entry's runs start
// with the entry's path; they are expanded through its Exec line by LaunchPhotoEditor.
std::vector<std::vector<std::string>> PhotoEditorRuns(PhotoEditor& editor,
                                                      const std::vector<std::string>& files);
// Starts the runs, detached and never through a shell; true when every run started.
bool LaunchPhotoEditor(PhotoEditor& editor, const std::vector<std::string>& files);

}  // namespace app
