#pragma once
// The common dialogs: choosing a folder, files to open or a name to save under, and a
// colour. Each can be answered by a test hook instead of being shown, the way message
// boxes are; the rules that follow the choice (default extension, overwrite and
// must-exist checks, the kept custom colours) apply to hooked answers too.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class QFileDialog;
class QWidget;

class QObject;

namespace ui {

// ---------------------------------------------------------------- folder picker

struct FolderPickerRequest {
  QWidget* owner = nullptr;
  std::string title;
  std::string initialFolder;
};
// Answers the chosen folder, or nothing for Cancel.
using FolderPickerHook = std::function<std::optional<std::string>(const FolderPickerRequest&)>;
FolderPickerHook SetFolderPickerHook(FolderPickerHook hook);

// Lets the user choose an existing folder; false on Cancel. Paths are never cut.
bool BrowseForFolder(QWidget* owner, const std::string& title, const std::string& initialFolder,
                     std::string& chosen);

// ---------------------------------------------------------------- open and save

inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;  // the current folder never changes here
inline constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// One entry of a filter: "JPEG 檔案 (*.jpg;*.jpeg)" with patterns {"*.jpg", "*.jpeg"}.
struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
};
// Reads a filter string "name|*.a;*.b|name|*.c||" ('|' or NUL separated pairs, ended by
// an empty entry or the end of the text). A name without patterns is dropped.
std::vector<FileFilter> ParseFileFilter(const std::string& filter);

struct FileDialogRequest {
  QWidget* owner = nullptr;
  bool open = true;
  std::string title;
  std::string initialFolder;
  std::string fileName;  // proposed name (save) or selection (open)
  std::vector<FileFilter> filters;
  int filterIndex = 1;  // 1-based, as the dialog reports it
  std::string defaultExt;
  DWORD flags = 0;
  // With a text and OFN_HIDEREADONLY off, the dialog shows the read-only box under that
  // text, checked as OFN_READONLY says.
  std::string checkBoxText;
  // More of the dialog: called with the dialog before it shows (the program's own dialog
  // then, not the desktop's), to add controls under its own and follow what the user points
  // at. A hook's answer never calls it.
  std::function<void(QFileDialog&)> extend;
};
struct FileDialogAnswer {
  int result = 2;                  // IDOK or IDCANCEL
  std::vector<std::string> paths;  // absolute paths (one unless multi-select)
  int filterIndex = 0;             // 0 keeps the request's
  bool checkBoxChecked = false;    // the read-only box's state (when it was shown)
};
using FileDialogHook = std::function<FileDialogAnswer(const FileDialogRequest&)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);

class FileDialog {
 public:
  // `filter` as ParseFileFilter reads it; `defaultExt` without the dot ("jpg").
  FileDialog(bool open, const std::string& defaultExt = {}, const std::string& fileName = {},
             DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const std::string& filter = {},
             QWidget* parent = nullptr);

  void SetTitle(const std::string& title) { request_.title = title; }
  void SetInitialFolder(const std::string& folder) { request_.initialFolder = folder; }
  void SetFilterIndex(int index) { request_.filterIndex = index; }
  const FileDialogRequest& GetRequest() const { return request_; }
  void SetExtension(std::function<void(QFileDialog&)> extend) {
    request_.extend = std::move(extend);
  }

  // Shows the dialog (or asks the hook) until the user cancels or chooses acceptably:
  // a name without an extension gets the default one; with OFN_FILEMUSTEXIST or
  // OFN_PATHMUSTEXIST a missing file or folder is refused with a message; with
  // OFN_OVERWRITEPROMPT an existing file is replaced only when the user agrees.
  int DoModal();

  std::string GetPathName() const;  // the first chosen path
  std::vector<std::string> GetPathNames() const { return paths_; }
  std::string GetFileName() const;   // "photo.jpg"
  std::string GetFileTitle() const;  // "photo"
  std::string GetFileExt() const;    // "jpg"
  std::string GetFolderPath() const;
  int GetFilterIndex() const { return request_.filterIndex; }
  // After OK, OFN_READONLY says whether the read-only box was checked.
  DWORD GetFlags() const { return request_.flags; }

 protected:
  FileDialogRequest& MutableRequest() { return request_; }

 private:
  bool Acceptable(std::vector<std::string>& paths) const;
  FileDialogRequest request_;
  std::vector<std::string> paths_;
};

// ---------------------------------------------------------------- colour

inline constexpr DWORD CC_RGBINIT = 0x00000001;
inline constexpr DWORD CC_FULLOPEN = 0x00000002;
inline constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
inline constexpr DWORD CC_ANYCOLOR = 0x00000100;

using CustomColors = std::array<COLORREF, 16>;

struct ColorDialogRequest {
  QWidget* owner = nullptr;
  COLORREF initial = 0;
  DWORD flags = 0;
  CustomColors custom{};
};
struct ColorDialogAnswer {
  int result = 2;  // IDOK or IDCANCEL
  COLORREF color = 0;
  CustomColors custom{};  // the custom colours as the user left them
};
using ColorDialogHook = std::function<ColorDialogAnswer(const ColorDialogRequest&)>;
ColorDialogHook SetColorDialogHook(ColorDialogHook hook);

class ColorDialog {
 public:
  // Without CC_RGBINIT the dialog starts from black.
  explicit ColorDialog(COLORREF initial = 0, DWORD flags = 0, QWidget* parent = nullptr);

  // The 16 custom colours the dialog shows; the user's changes are written back, on OK
  // and on Cancel alike. By default the process-wide set (GetSavedCustomColors); a caller
  // that stores them in its settings hands its own array (which must outlive the dialog).
  void SetCustomColors(CustomColors* colors) {
    custom_ = colors ? colors : &GetSavedCustomColors();
  }
  static CustomColors& GetSavedCustomColors();

  int DoModal();
  COLORREF GetColor() const { return color_; }
  void SetCurrentColor(COLORREF c) { initial_ = c; }

 private:
  QWidget* parent_;
  COLORREF initial_;
  DWORD flags_;
  COLORREF color_ = 0;
  CustomColors* custom_;
};

// The toolkit's own texts (the buttons and labels of its standard dialogs) in Traditional
// Chinese, the language of every text of the program: the toolkit's translations installed
// beside it (qtbase_zh_TW.qm), owned by `owner`, whose end removes them again. False when
// they are not installed; the toolkit then speaks English.
bool InstallToolkitTranslations(QObject* owner);

}  // namespace ui
