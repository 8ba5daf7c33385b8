#pragma once
// Making one of the program's screen savers available to XScreenSaver, and the one it runs.
// XScreenSaver keeps its settings in ~/.xscreensaver, a resource file whose "programs:" value
// lists the screen savers, one per line, each line but the last ending in "\n\" (the
// continuation). Ours is one line there, named after the screen saver ("Picora" for the
// pictures of the screen-saver dialog, "Picora: <file name>" for a screen saver the
// slide-show wizard built); installing again replaces that line. Making it the default sets
// "mode:" to "one" and "selected:" to its place in the list. Every other line of the file
// stays as it was, and the file is rewritten through a temporary file renamed over it.
#include <string>

namespace create {

// $HOME/.xscreensaver.
std::string XScreenSaverConfigPath();

// The "programs:" line of the screen saver `name` running `program -s`: the program's path
// quoted for the shell that starts it and escaped for the resource file.
std::string ScreenSaverProgramLine(const std::string& name, const std::string& program);

// The file's text with our line for `name` added at the end of the list (or put in place of
// the one there), and with `makeDefault` the mode and the selection set to it. False when
// the program's path cannot stand on one line (it holds a line break).
bool InstallScreenSaverInText(std::string& text, const std::string& name,
                              const std::string& program, bool makeDefault);

// The file changed as above. 0; ENOENT when XScreenSaver is not in use here (no settings
// file); else the errno of the failure, the file as it was.
int InstallScreenSaver(const std::string& name, const std::string& program, bool makeDefault,
                       const std::string& configPath = XScreenSaverConfigPath());

// The names of ours: the screen-saver dialog's, and one per built screen saver.
inline constexpr const char* kKespaScreenSaverName = "Picora";
std::string BuiltScreenSaverName(const std::string& fileName);

}  // namespace create
