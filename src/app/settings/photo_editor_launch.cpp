#include "app/settings/photo_editor_launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>

#include "app/settings/photo_editors.h"
#include "foundation/util/applications.h"
#include "platform/folders.h"

namespace app {

namespace {

// Writes all of `text` to `fd`; false on any failure.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

// A new "FCL" file in the private temporary folder holding every path followed by CR LF, the
// form the editors that read a list expect. The name is taken and written through one
// descriptor opened with O_EXCL, so no file placed there by someone else is ever written.
// Empty when it cannot be made or written.
std::string WriteListFile(const std::vector<std::string>& paths) {
  std::string pattern = platform::GetTempPath();
  if (pattern.empty()) return {};
  if (pattern.back() != '/') pattern += '/';
  pattern += "FCLXXXXXX.tmp";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkostemps opens with O_CREAT | O_EXCL and mode 0600.
  const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) return {};
  std::string text;
  for (const std::string& path : paths) text += path + "\r\n";
  const bool written = WriteAll(fd, text);
  if (::close(fd) != 0 || !written) {
    ::unlink(name.data());
    return {};
  }
  return std::string(name.data());
}

bool IsDesktopEntry(const std::string& program) {
  return std::filesystem::path(program).extension() == ".desktop";
}

}  // namespace

int CountCharacters(const std::string& text) {
  int count = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

EditorTraits TraitsOf(PhotoEditor& editor) {
  EditorTraits traits;
  traits.program = editor.GetPath();
  traits.multipleFiles = editor.multipleSupport == 1;
  traits.takesFileList = traits.multipleFiles && editor.AcceptsFileList();
  return traits;
}

bool BuildEditorCommand(const std::vector<std::string>& paths, const EditorTraits& editor,
                        EditorCommand& out) {
  out = EditorCommand{};
  if (paths.empty() || editor.program.empty()) return false;
  out.program = editor.program;
  out.workingFolder = std::filesystem::path(paths.front()).parent_path().string();

  if (editor.multipleFiles && editor.takesFileList && paths.size() > 1) {
    // The list holds one path a line: a name with a line break in it would read as two
    // paths (another file of the editor's choosing), so such a file stays out of the list.
    std::vector<std::string> listed;
    for (const std::string& path : paths)
      if (path.find_first_of("\r\n") == std::string::npos) listed.push_back(path);
    if (listed.empty()) return false;
    out.listFile = WriteListFile(listed);
    if (out.listFile.empty()) return false;
    out.arguments = {"/FileList", out.listFile};
    return true;
  }
  if (editor.multipleFiles) {
    // Counted as the quoted line `"path" "path" ` would be, stopping before the path that
    // would bring it to the limit less 4.
    int used = 0;
    for (const std::string& path : paths) {
      const int length = CountCharacters(path) + 3;
      if (used + length >= kEditorCommandLineLimit - 4) break;
      used += length;
      out.arguments.push_back(path);
    }
    return true;
  }
  out.arguments = {paths.front()};
  return true;
}

bool StartEditorCommand(const EditorCommand& command) {
  if (command.program.empty()) return false;
  if (IsDesktopEntry(command.program))
    return foundation::LaunchDesktopEntry(command.program, command.arguments);
  QStringList arguments;
  for (const std::string& argument : command.arguments)
    arguments << QString::fromStdString(argument);
  return QProcess::startDetached(QString::fromStdString(command.program), arguments,
                                 QString::fromStdString(command.workingFolder));
}

}  // namespace app
