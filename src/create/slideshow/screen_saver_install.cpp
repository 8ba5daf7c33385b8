#include "create/slideshow/screen_saver_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/new_file.h"

namespace create {

namespace {

constexpr std::string_view kProgramsKey = "programs:";
constexpr std::string_view kEntryEnd = "\\n";  // the two characters that end an entry

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A line of the file continues on the next one.
bool Continues(std::string_view line) {
  return EndsWith(line, "\\") && !EndsWith(line, "\\\\");
}

// Whether the line (of a resource, not inside a value) sets `key`.
bool SetsKey(std::string_view line, std::string_view key) {
  return TrimLeft(line).substr(0, key.size()) == key;
}

// The name an entry of the list gives itself: after an optional "-" (switched off) and an
// optional visual ("GL:"), the quoted text at its start; empty when it has none.
std::string EntryName(std::string_view entry) {
  entry = TrimLeft(entry);
  if (!entry.empty() && entry.front() == '-') entry = TrimLeft(entry.substr(1));
  if (!entry.empty() && entry.front() != '"') {
    const std::size_t space = entry.find_first_of(" \t");
    const std::string_view word = entry.substr(0, space);
    if (EndsWith(word, ":") && space != std::string_view::npos)
      entry = TrimLeft(entry.substr(space));
  }
  if (entry.empty() || entry.front() != '"') return {};
  const std::size_t close = entry.find('"', 1);
  return close == std::string_view::npos ? std::string() : std::string(entry.substr(1, close - 1));
}

// The entries a stretch of the list's text holds: the pieces ended by "\n" that are not
// blank.
int CountEntries(std::string_view text) {
  int count = 0;
  for (std::size_t at = 0;;) {
    const std::size_t end = text.find(kEntryEnd, at);
    if (end == std::string_view::npos) break;
    if (!TrimLeft(TrimRight(text.substr(at, end - at))).empty()) ++count;
    at = end + kEntryEnd.size();
  }
  return count;
}

// The value's text on a line of the list: after the key on its first line, without the
// continuation.
std::string_view ValuePart(std::string_view line, bool first) {
  if (first) line = TrimLeft(line).substr(kProgramsKey.size());
  if (Continues(line)) line.remove_suffix(1);
  return line;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'')
      quoted += "'\\''";
    else
      quoted += c;
  }
  return quoted + "'";
}

// Backslashes are escapes in a resource file's values.
std::string ResourceEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string SafeName(const std::string& name) {
  std::string out;
  for (const char c : name)
    if (c != '"' && c != '\\' && c != '\n' && c != '\r') out += c;
  return out;
}

void SetLine(std::vector<std::string>& lines, std::size_t from, std::size_t to,
             std::string_view key, const std::string& line) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i >= from && i <= to) continue;  // inside the list
    if (SetsKey(lines[i], key)) {
      lines[i] = line;
      return;
    }
  }
  lines.push_back(line);
}

}  // namespace

std::string XScreenSaverConfigPath() {
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "") + "/.xscreensaver";
}

std::string BuiltScreenSaverName(const std::string& fileName) {
  return std::string(kKespaScreenSaverName) + ": " + fileName;
}

std::string ScreenSaverProgramLine(const std::string& name, const std::string& program) {
  return "  \"" + SafeName(name) + "\"  " + ResourceEscaped(ShellQuoted(program)) + " -s  ";
}

bool InstallScreenSaverInText(std::string& text, const std::string& name,
                              const std::string& program, bool makeDefault) {
  if (program.find_first_of("\n\r") != std::string::npos) return false;
  const std::string wanted = SafeName(name);
  std::vector<std::string> lines;
  {
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
  }
  // The list: from its key to the first line that does not continue.
  std::size_t first = lines.size(), last = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!SetsKey(lines[i], kProgramsKey)) continue;
    first = last = i;
    while (last + 1 < lines.size() && Continues(lines[last])) ++last;
    break;
  }
  const std::string ours = ScreenSaverProgramLine(wanted, program);
  std::size_t at = lines.size();  // our line
  if (first == lines.size()) {
    lines.push_back(std::string(kProgramsKey) + "\t\t\\");
    lines.push_back(ours + "\\n");
    first = lines.size() - 2;
    last = at = lines.size() - 1;
  } else {
    for (std::size_t i = first; i <= last; ++i)
      if (EntryName(ValuePart(lines[i], i == first)) == wanted) at = i;
    if (at != lines.size()) {
      // (On the key's own line the key stays.)
      lines[at] = (at == first ? std::string(kProgramsKey) : std::string()) + ours +
                  (Continues(lines[at]) ? "\\n\\" : "\\n");
    } else {
      // After the last entry: that line now continues onto ours.
      std::string& end = lines[last];
      const std::string_view value = TrimRight(ValuePart(end, last == first));
      if (TrimLeft(value).empty() || EndsWith(value, kEntryEnd))
        end += "\\";
      else
        end += "\\n\\";
      at = last + 1;
      lines.insert(lines.begin() + std::ptrdiff_t(at), ours + "\\n");
      last = at;
    }
  }
  if (makeDefault) {
    std::string before;
    for (std::size_t i = first; i < at; ++i) before += ValuePart(lines[i], i == first);
    SetLine(lines, first, last, "mode:", "mode:\t\tone");
    SetLine(lines, first, last, "selected:", "selected:\t" + std::to_string(CountEntries(before)));
  }
  text.clear();
  for (const std::string& line : lines) text += line + "\n";
  return true;
}

int InstallScreenSaver(const std::string& name, const std::string& program, bool makeDefault,
                       const std::string& configPath) {
  // A settings file kept elsewhere through a link is changed where it lies.
  std::error_code ec;
  std::string target = configPath;
  if (std::filesystem::is_symlink(configPath, ec)) {
    const std::filesystem::path resolved = std::filesystem::canonical(configPath, ec);
    if (ec) return ENOENT;
    target = resolved.string();
  }
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT ? ENOENT : errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  std::ifstream in(target, std::ios::binary);
  if (!in) return EACCES;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return EIO;
  in.close();
  if (!InstallScreenSaverInText(text, name, program, makeDefault)) return EINVAL;
  platform::NewFile file;
  if (const int error = file.Open(target, true, st.st_mode & 0777, ".xscreensaver")) return error;
  if (!platform::WriteAll(file.Fd(), text.data(), text.size())) return file.Discard(errno);
  if (::fsync(file.Fd()) != 0) return file.Discard(errno);
  return file.Finish(target, true);
}

}  // namespace create
