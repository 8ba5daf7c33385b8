#pragma once
// Opening files in an outside photo editor: one run of the editor's program, in the folder
// of the first file, with the paths as its arguments (never through a shell, so no path can
// turn into a command). An editor that reads a list of files gets the list in a file of the
// private temporary folder instead. The browser's and the viewer's editor commands hand
// their items over.
#include <string>
#include <vector>

namespace app {

class PhotoEditor;

// The length a command line of the editor may reach, in characters. Paths go as separate
// arguments, but the budget is counted as a quoted command line would be (each path in
// double quotes and a blank), so an editor gets the same files it always did.
inline constexpr int kEditorCommandLineLimit = 2048;

// What a launch needs to know of an editor.
struct EditorTraits {
  std::string program;         // an executable, or a desktop entry
  bool multipleFiles = false;  // takes several files at once
  bool takesFileList = false;  // reads "/FileList <file>" with one path a line
};
EditorTraits TraitsOf(PhotoEditor& editor);

// One run of the editor.
struct EditorCommand {
  std::string program;
  std::vector<std::string> arguments;
  std::string workingFolder;
  std::string listFile;  // the list file written for this run; empty when none
};

// The run that opens `paths` (local paths; the first decides the working folder): a list
// file with every path for an editor that reads one and several paths (a path with a line
// break cannot be listed and is left out), else as many paths as the budget allows for an
// editor of several files, else the first path alone. False (nothing to run) without paths
// or when the list file cannot be written.
bool BuildEditorCommand(const std::vector<std::string>& paths, const EditorTraits& editor,
                        EditorCommand& out);

// Starts the run detached; false when it did not start.
bool StartEditorCommand(const EditorCommand& command);

// The number of characters of a UTF-8 text (a broken byte counts as one).
int CountCharacters(const std::string& text);

}  // namespace app
