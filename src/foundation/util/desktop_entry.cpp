#include "foundation/util/desktop_entry.h"

#include <unistd.h>

#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/regular_file.h"

// GLib's key-file reader is not used here: it takes keys with blanks and merges a group given
// twice, both of which this reader refuses. Finding and starting the installed applications
// is GIO's (applications.h).
namespace foundation {
namespace {

constexpr std::size_t kMaxEntryFileBytes = 1 << 20;

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Entry keys are letters, digits and '-'; the association files of the same format use MIME
// type names as keys, which add '/', '+', '.' and '_'.
bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '/' || c == '+' || c == '.' || c == '_';
}

// "Key" or "Key[locale]" with the characters the format allows.
bool IsValidKey(const std::string& key) {
  const auto open = key.find('[');
  const std::string base = key.substr(0, open);
  if (base.empty() || !std::all_of(base.begin(), base.end(), IsKeyChar)) return false;
  if (open == std::string::npos) return true;
  return key.back() == ']' && key.size() > open + 2 &&
         key.find_first_of("[]", open + 1) == key.size() - 1;
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
  // Only a regular file is read: opening a FIFO would wait for a writer.
  if (!platform::IsRegularFile(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  char buffer[8192];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, std::size_t(in.gcount()));
    if (text.size() > limit) return std::nullopt;
  }
  return text;
}

std::string Env(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : fallback;
}

std::string Home() {
  return Env("HOME", "/");
}

// Splits on unescaped ';' and resolves escapes in each part.
std::vector<std::string> SplitList(const std::string& raw) {
  std::vector<std::string> out;
  std::string current;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size() && raw[i + 1] == ';') {
      current += raw[++i];
    } else if (raw[i] == '\\' && i + 1 < raw.size()) {
      current += raw[i];
      current += raw[++i];
    } else if (raw[i] == ';') {
      out.push_back(UnescapeDesktopString(current));
      current.clear();
    } else {
      current += raw[i];
    }
  }
  if (!current.empty()) out.push_back(UnescapeDesktopString(current));
  return out;
}

bool NeedsQuoting(const std::string& arg) {
  if (arg.empty()) return true;
  return arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
}

std::string ToUrl(const std::string& file) {
  if (file.find("://") != std::string::npos) return file;
  return QUrl::fromLocalFile(QString::fromStdString(file))
      .toString(QUrl::FullyEncoded)
      .toStdString();
}

}  // namespace

std::string EscapeDesktopString(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += i == 0 ? "\\s" : " ";
        break;  // a leading blank would be trimmed
      default:
        out += c;
        break;
    }
  }
  return out;
}

std::string UnescapeDesktopString(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\' || i + 1 == raw.size()) {
      out += raw[i];
      continue;
    }
    const char n = raw[++i];
    switch (n) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:  // unknown escapes (";" of lists) stay as written
        out += '\\';
        out += n;
        break;
    }
  }
  return out;
}

bool DesktopEntry::Load(const std::string& path, std::string* error) {
  const auto text = ReadSmallFile(path, kMaxEntryFileBytes);
  if (!text) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  return Parse(*text, error);
}

bool DesktopEntry::Parse(const std::string& text, std::string* error) {
  leading_.clear();
  groups_.clear();
  std::stringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    groups_.clear();
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') {
      if (groups_.empty())
        leading_.push_back(line);
      else
        groups_.back().entries.emplace_back(std::string(), line);
      continue;
    }
    if (trimmed[0] == '[') {
      if (trimmed.back() != ']' || trimmed.size() < 3) return fail("bad group header");
      const std::string name = trimmed.substr(1, trimmed.size() - 2);
      if (name.find_first_of("[]") != std::string::npos) return fail("bad group name");
      if (FindGroup(name)) return fail("group given twice: " + name);
      groups_.push_back(Group{name, {}});
      continue;
    }
    if (groups_.empty()) return fail("key before the first group");
    const auto eq = line.find('=');
    if (eq == std::string::npos) return fail("no '=' in a key line");
    const std::string key = Trim(line.substr(0, eq));
    if (!IsValidKey(key)) return fail("bad key: " + key);
    std::string value = line.substr(eq + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    groups_.back().entries.emplace_back(key, value);
  }
  return true;
}

std::string DesktopEntry::ToText() const {
  std::string out;
  for (const std::string& line : leading_) out += line + "\n";
  for (const Group& g : groups_) {
    out += "[" + g.name + "]\n";
    for (const auto& [key, raw] : g.entries)
      out += key.empty() ? raw + "\n" : key + "=" + raw + "\n";
  }
  return out;
}

bool DesktopEntry::Save(const std::string& path) const {
  const std::string temp = path + ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << ToText();
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

DesktopEntry::Group* DesktopEntry::FindGroup(const std::string& name) {
  for (Group& g : groups_)
    if (g.name == name) return &g;
  return nullptr;
}

const DesktopEntry::Group* DesktopEntry::FindGroup(const std::string& name) const {
  for (const Group& g : groups_)
    if (g.name == name) return &g;
  return nullptr;
}

bool DesktopEntry::HasGroup(const std::string& group) const {
  return FindGroup(group) != nullptr;
}

std::optional<std::string> DesktopEntry::GetRaw(const std::string& key,
                                                const std::string& group) const {
  const Group* g = FindGroup(group);
  if (!g) return std::nullopt;
  for (const auto& [k, raw] : g->entries)
    if (!k.empty() && k == key) return raw;
  return std::nullopt;
}

std::optional<std::string> DesktopEntry::GetString(const std::string& key,
                                                   const std::string& group) const {
  auto raw = GetRaw(key, group);
  if (!raw) return std::nullopt;
  return UnescapeDesktopString(*raw);
}

std::optional<std::string> DesktopEntry::GetLocaleString(const std::string& key,
                                                         const std::string& locale,
                                                         const std::string& group) const {
  // lang_COUNTRY.ENCODING@MODIFIER: the encoding plays no part in matching.
  std::string lang = locale, country, modifier;
  if (auto at = lang.find('@'); at != std::string::npos) {
    modifier = lang.substr(at + 1);
    lang.erase(at);
  }
  if (auto dot = lang.find('.'); dot != std::string::npos) lang.erase(dot);
  if (auto us = lang.find('_'); us != std::string::npos) {
    country = lang.substr(us + 1);
    lang.erase(us);
  }
  std::vector<std::string> tries;
  if (!country.empty() && !modifier.empty()) tries.push_back(lang + "_" + country + "@" + modifier);
  if (!country.empty()) tries.push_back(lang + "_" + country);
  if (!modifier.empty()) tries.push_back(lang + "@" + modifier);
  if (!lang.empty() && lang != "C" && lang != "POSIX") tries.push_back(lang);
  for (const std::string& t : tries)
    if (auto v = GetString(key + "[" + t + "]", group)) return v;
  return GetString(key, group);
}

bool DesktopEntry::GetBool(const std::string& key, bool fallback, const std::string& group) const {
  const auto raw = GetRaw(key, group);
  if (!raw) return fallback;
  if (*raw == "true") return true;
  if (*raw == "false") return false;
  return fallback;
}

std::vector<std::string> DesktopEntry::GetList(const std::string& key,
                                               const std::string& group) const {
  const auto raw = GetRaw(key, group);
  if (!raw) return {};
  return SplitList(*raw);
}

void DesktopEntry::SetRaw(const std::string& key, const std::string& raw,
                          const std::string& group) {
  Group* g = FindGroup(group);
  if (!g) {
    groups_.push_back(Group{group, {}});
    g = &groups_.back();
  }
  for (auto& [k, value] : g->entries) {
    if (k == key) {
      value = raw;
      return;
    }
  }
  g->entries.emplace_back(key, raw);
}

void DesktopEntry::SetString(const std::string& key, const std::string& value,
                             const std::string& group, const std::string& locale) {
  SetRaw(locale.empty() ? key : key + "[" + locale + "]", EscapeDesktopString(value), group);
}

void DesktopEntry::SetList(const std::string& key, const std::vector<std::string>& values,
                           const std::string& group) {
  std::string raw;
  for (const std::string& v : values) {
    std::string escaped = EscapeDesktopString(v);
    std::string withSemicolons;
    for (char c : escaped) {
      if (c == ';') withSemicolons += '\\';
      withSemicolons += c;
    }
    raw += withSemicolons + ";";
  }
  SetRaw(key, raw, group);
}

std::optional<std::vector<std::string>> SplitExec(const std::string& exec) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false, quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size() &&
          std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
        current += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (inArg) args.push_back(current);
      current.clear();
      inArg = false;
    } else if (c == '"') {
      quoted = true;
      inArg = true;
    } else {
      current += c;
      inArg = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inArg) args.push_back(current);
  return args;
}

std::string JoinExec(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& arg : arguments) {
    if (!out.empty()) out += ' ';
    if (!NeedsQuoting(arg)) {
      out += arg;
      continue;
    }
    out += '"';
    for (char c : arg) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::string ExecValue(const std::vector<std::string>& arguments) {
  std::string exec;
  for (char c : JoinExec(arguments)) {
    exec += c;
    if (c == '%') exec += '%';
  }
  return exec;
}

std::optional<std::vector<std::string>> ExpandExec(const DesktopEntry& entry,
                                                   const std::vector<std::string>& files,
                                                   const std::string& entryPath) {
  const auto exec = entry.GetString("Exec");
  if (!exec) return std::nullopt;
  const auto args = SplitExec(*exec);
  if (!args || args->empty()) return std::nullopt;
  std::vector<std::string> out;
  for (const std::string& arg : *args) {
    if (arg == "%F" || arg == "%U") {
      for (const std::string& f : files) out.push_back(arg == "%F" ? f : ToUrl(f));
      continue;
    }
    if (arg == "%i") {
      if (auto icon = entry.GetString("Icon"); icon && !icon->empty()) {
        out.push_back("--icon");
        out.push_back(*icon);
      }
      continue;
    }
    if ((arg == "%f" || arg == "%u") && files.empty()) continue;
    std::string expanded;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      if (arg[i] != '%' || i + 1 == arg.size()) {
        expanded += arg[i];
        continue;
      }
      switch (arg[++i]) {
        case '%':
          expanded += '%';
          break;
        case 'f':
          if (!files.empty()) expanded += files.front();
          break;
        case 'u':
          if (!files.empty()) expanded += ToUrl(files.front());
          break;
        case 'c':
          expanded += entry.GetLocaleString("Name", Env("LANG", "C")).value_or("");
          break;
        case 'k':
          expanded += entryPath;
          break;
        default:
          break;  // %F, %U, %i inside an argument and the deprecated codes
      }
    }
    out.push_back(expanded);
  }
  return out;
}

std::string AutostartFolder() {
  const std::string config = Env("XDG_CONFIG_HOME", "");
  return (!config.empty() && config.front() == '/' ? config : Home() + "/.config") + "/autostart";
}

}  // namespace foundation
