#pragma once
// Where a captured picture goes: what the dialog hands over to the callbacks for the whole
// process (the editor, the fixed folder, the windows to restore), the clipboard, Save-As
// and editor callbacks, and the BMP file writer the editor hand-off uses.
#include <QPointer>
#include <string>
#include <vector>

#include "imaging/handles.h"
#include "platform/wintypes.h"

class QWidget;

namespace app {

inline constexpr const char* kScreenCaptureKey = "Software\\Zav Systems\\ZavScreenCapture";
inline constexpr const char* kCaptureOptionsName = "CapImgSaveOs";

struct CaptureHandOver {
  std::string editorPath;  // the default external editor's program
  int useFixedFolder = 0;
  std::string fixedFolder;
  std::string registryRoot;
  std::string helpFile = "Picora7.chm";
  // The program's windows that were not minimised when the capture started.
  std::vector<QPointer<QWidget>> windows;
};
CaptureHandOver& GetCaptureHandOver();

// Shows again every window of the hand-over list.
void RestoreCaptureWindows();
// Minimises the windows of the list in order while they are enabled and visible.
void MinimiseCaptureWindows();

int CaptureClipboardCallback();
int CaptureSaveCallback(imaging::HGLOBAL packedDib, int reserved);
int CaptureEditorCallback(imaging::HGLOBAL packedDib, int reserved);

// The BMP writer's results.
inline constexpr int kBmpWritten = 0;
inline constexpr int kBmpNotLocked = 2;
inline constexpr int kBmpNotWritten = 3;
inline constexpr int kBmpNoBitmap = 7;
// Writes a packed bitmap (40-byte header, colour table, rows) as a BMP file and frees the
// block. A block that is too short for what its header says, a header of another size, and
// a write that fails write nothing: the file is written beside the target and renamed into
// place only when complete.
int WriteCaptureBmp(imaging::HGLOBAL packedDib, const std::string& path);

// The argument vector that opens `file` in `editor`, and the folder the editor's file goes
// to: the temporary folder for the maker's editors that take "/[TEMP]", else the desktop.
// This program gets "/ee" after the file, so the file opens in its editor.
struct EditorHandOff {
  std::string folder;
  bool temporary = false;
  bool thisProgram = false;
};
EditorHandOff ClassifyCaptureEditor(const std::string& editorPath);
std::vector<std::string> CaptureEditorArguments(const std::string& editorPath,
                                                const std::string& file);

}  // namespace app
