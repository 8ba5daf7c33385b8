#pragma once
// Desktop entries (".desktop" files): groups of keys with localized variants ("Name[zh_TW]"),
// string escapes, the Exec line with its quoting and field codes. Shortcuts, autostart and
// the external editors read and write them here; the installed applications that open a
// type and starting them are GIO's (applications.h).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace foundation {

class DesktopEntry {
 public:
  // Reads a file (at most 1 MiB); false with `error` set for a file that cannot be read or
  // does not parse.
  bool Load(const std::string& path, std::string* error = nullptr);
  bool Parse(const std::string& text, std::string* error = nullptr);
  // The text of the file, groups and keys in their order.
  std::string ToText() const;
  // Writes through a temporary file beside the target, renamed when complete.
  bool Save(const std::string& path) const;

  bool HasGroup(const std::string& group) const;
  // The raw value (escapes kept) of a key in a group ("Desktop Entry" by default).
  std::optional<std::string> GetRaw(const std::string& key,
                                    const std::string& group = kMainGroup) const;
  // A string value with its escapes (\s \n \t \r \\) resolved.
  std::optional<std::string> GetString(const std::string& key,
                                       const std::string& group = kMainGroup) const;
  // The localized value for a locale such as "zh_TW.UTF-8@mod": lang_COUNTRY@MODIFIER,
  // lang_COUNTRY, lang@MODIFIER, lang, then the plain key.
  std::optional<std::string> GetLocaleString(const std::string& key, const std::string& locale,
                                             const std::string& group = kMainGroup) const;
  bool GetBool(const std::string& key, bool fallback = false,
               const std::string& group = kMainGroup) const;
  // A ';'-separated list, escapes resolved ("\;" keeps a semicolon).
  std::vector<std::string> GetList(const std::string& key,
                                   const std::string& group = kMainGroup) const;

  // Sets a string (escaped as needed); `locale` gives the key its "[locale]" suffix.
  void SetString(const std::string& key, const std::string& value,
                 const std::string& group = kMainGroup, const std::string& locale = {});
  void SetRaw(const std::string& key, const std::string& raw,
              const std::string& group = kMainGroup);
  void SetList(const std::string& key, const std::vector<std::string>& values,
               const std::string& group = kMainGroup);

  static constexpr const char* kMainGroup = "Desktop Entry";

 private:
  struct Group {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;  // key (with locale), raw value
  };
  Group* FindGroup(const std::string& name);
  const Group* FindGroup(const std::string& name) const;
  std::vector<std::string> leading_;  // comments before the first group
  std::vector<Group> groups_;
};

std::string EscapeDesktopString(const std::string& value);
std::string UnescapeDesktopString(const std::string& raw);

// Splits an Exec value (string escapes already resolved) into arguments: blanks separate,
// double quotes group with \" \` \$ \\ escapes inside. nullopt for an unclosed quote or a
// reserved character outside quotes.
std::optional<std::vector<std::string>> SplitExec(const std::string& exec);
// The Exec value of an argument vector, each argument quoted when it needs it.
std::string JoinExec(const std::vector<std::string>& arguments);
// JoinExec for an Exec key: a percent sign doubled, so that no argument reads as a field code.
std::string ExecValue(const std::vector<std::string>& arguments);
// The command's arguments with the field codes replaced: %f the first file, %F every file,
// %u / %U the same as file URLs, %i the icon ("--icon" and its name), %c the name, %k the
// entry's path, %% a percent sign; deprecated codes are dropped. Each file stays one
// argument whatever it holds.
std::optional<std::vector<std::string>> ExpandExec(const DesktopEntry& entry,
                                                   const std::vector<std::string>& files,
                                                   const std::string& entryPath = {});

// Where the entries started at log-on live: $XDG_CONFIG_HOME/autostart (~/.config/autostart).
std::string AutostartFolder();

}  // namespace foundation
