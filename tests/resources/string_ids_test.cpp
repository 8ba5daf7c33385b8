// Every string id the program loads has its text in the table: the sources are read, each
// call that takes a string id (LoadString, the message boxes by id, the progress and wizard
// texts by id) is found, its argument is resolved to a number (a literal, or a named constant
// of the file or of a header it includes) and looked up. A missing text would show an empty
// message box; here it fails the suite, naming the file, the line and the constant.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resources/strings.h"

namespace {

namespace fs = std::filesystem;

// The calls that take string ids, and which of their arguments (from 0) are ids.
struct IdCall {
  const char* name;
  std::vector<int> arguments;
};
const IdCall kIdCalls[] = {
    {"LoadString", {0}},        {"StringView", {0}},           {"MessageBox", {1, 2}},
    {"ResMessageBoxText", {1}}, {"ResMessageBoxCaption", {2}}, {"ShowMessageById", {1, 2}},
    {"SetEmptyTextId", {0}},    {"SetTitleFromId", {0}},       {"SetTextFromId", {0}},
    {"SetHeader", {0, 1}},
};

bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The source without its comments, with the insides of its string and character literals
// blanked (their quotes kept), so that neither a comment nor a text is read as code.
std::string CodeOf(const std::string& text) {
  std::string out = text;
  std::size_t i = 0;
  while (i < out.size()) {
    if (out.compare(i, 2, "//") == 0) {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (out.compare(i, 2, "/*") == 0) {
      const std::size_t end = out.find("*/", i + 2);
      const std::size_t stop = end == std::string::npos ? out.size() : end + 2;
      for (; i < stop; ++i)
        if (out[i] != '\n') out[i] = ' ';
    } else if (out[i] == 'R' && i + 1 < out.size() && out[i + 1] == '"' &&
               (i == 0 || !IsIdentChar(out[i - 1]))) {
      // A raw literal R"delim( ... )delim".
      const std::size_t open = out.find('(', i + 2);
      if (open == std::string::npos) break;
      const std::string close = ")" + out.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = out.find(close, open);
      const std::size_t stop = end == std::string::npos ? out.size() : end + close.size();
      for (std::size_t k = i + 2; k + 1 < stop; ++k)
        if (out[k] != '\n') out[k] = ' ';
      i = stop;
    } else if (out[i] == '"' || (out[i] == '\'' && (i == 0 || !std::isxdigit(out[i - 1])))) {
      // A digit separator (1'000) is no character literal.
      const char quote = out[i++];
      while (i < out.size() && out[i] != quote && out[i] != '\n') {
        if (out[i] == '\\' && i + 1 < out.size()) out[i++] = ' ';
        out[i++] = ' ';
      }
      ++i;
    } else {
      ++i;
    }
  }
  return out;
}

std::optional<unsigned long> ParseNumber(std::string token) {
  std::erase(token, '\'');
  while (!token.empty() &&
         (token.back() == 'u' || token.back() == 'U' || token.back() == 'l' || token.back() == 'L'))
    token.pop_back();
  if (token.empty()) return std::nullopt;
  try {
    std::size_t used = 0;
    const unsigned long value = std::stoul(token, &used, 0);
    if (used != token.size()) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Splits at the commas of depth 0 up to the bracket that closes what `at` opened.
std::vector<std::string> ArgumentsAt(const std::string& code, std::size_t at) {
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  for (std::size_t i = at; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') {
      if (depth == 0) {
        out.push_back(Trim(current));
        return out;
      }
      --depth;
    }
    if (c == ',' && depth == 0) {
      out.push_back(Trim(current));
      current.clear();
      continue;
    }
    current += c;
  }
  return {};
}

// The named integer constants of a file: "constexpr <type> NAME = <number>[, NAME = ...];".
std::map<std::string, unsigned long> ConstantsOf(const std::string& code) {
  std::map<std::string, unsigned long> out;
  for (std::size_t at = code.find("constexpr"); at != std::string::npos;
       at = code.find("constexpr", at + 9)) {
    const std::size_t end = code.find(';', at);
    if (end == std::string::npos) break;
    std::string declaration = code.substr(at + 9, end - at - 9);
    if (declaration.find_first_of("({") != std::string::npos) continue;
    std::stringstream parts(declaration);
    std::string part;
    while (std::getline(parts, part, ',')) {
      const std::size_t equals = part.find('=');
      if (equals == std::string::npos) continue;
      std::string left = Trim(part.substr(0, equals));
      std::size_t nameStart = left.size();
      while (nameStart > 0 && IsIdentChar(left[nameStart - 1])) --nameStart;
      const std::string name = left.substr(nameStart);
      if (const auto value = ParseNumber(Trim(part.substr(equals + 1))); value && !name.empty())
        out[name] = *value;
    }
  }
  return out;
}

struct SourceFile {
  std::string code;
  std::vector<fs::path> includes;  // the quoted includes that are files of the tree
  std::map<std::string, unsigned long> constants;
};

struct Use {
  std::string where;  // file:line
  std::string what;   // the argument as written
  unsigned long id;
};

std::vector<Use> LoadedStringIds(const fs::path& root) {
  std::map<fs::path, SourceFile> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& path = entry.path();
    if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h"))
      continue;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    SourceFile file;
    const std::string raw = text.str();
    std::istringstream lines(raw);
    for (std::string line; std::getline(lines, line);) {
      const std::string trimmed = Trim(line);
      if (trimmed.rfind("#include \"", 0) != 0) continue;
      const std::size_t close = trimmed.find('"', 10);
      if (close != std::string::npos)
        file.includes.push_back(root / trimmed.substr(10, close - 10));
    }
    file.code = CodeOf(raw);
    file.constants = ConstantsOf(file.code);
    files.emplace(path, std::move(file));
  }
  std::vector<Use> uses;
  for (const auto& [path, file] : files) {
    // The file's own constants first, then those of the headers it includes; a name two
    // headers give different values is left out.
    std::map<std::string, unsigned long> visible;
    std::set<std::string> ambiguous;
    for (const fs::path& header : file.includes) {
      const auto found = files.find(header);
      if (found == files.end()) continue;
      for (const auto& [name, value] : found->second.constants) {
        const auto [it, added] = visible.emplace(name, value);
        if (!added && it->second != value) ambiguous.insert(name);
      }
    }
    for (const std::string& name : ambiguous) visible.erase(name);
    for (const auto& [name, value] : file.constants) visible[name] = value;
    const std::string& code = file.code;
    for (const IdCall& call : kIdCalls) {
      const std::string name = call.name;
      for (std::size_t at = code.find(name); at != std::string::npos;
           at = code.find(name, at + name.size())) {
        if (at > 0 && IsIdentChar(code[at - 1])) continue;
        std::size_t open = at + name.size();
        while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open]))) ++open;
        if (open >= code.size() || code[open] != '(') continue;
        const std::vector<std::string> arguments = ArgumentsAt(code, open + 1);
        for (int index : call.arguments) {
          if (index >= int(arguments.size())) continue;
          std::string argument = arguments[std::size_t(index)];
          // A qualified constant (Class::kName, ui::kName) is found by its last name.
          if (const std::size_t colons = argument.rfind("::"); colons != std::string::npos)
            argument = argument.substr(colons + 2);
          std::optional<unsigned long> id = ParseNumber(argument);
          if (!id)
            if (const auto it = visible.find(argument); it != visible.end()) id = it->second;
          if (!id || *id == 0) continue;  // 0: no caption; anything else is not a known id
          const auto line = 1 + std::count(code.begin(), code.begin() + std::ptrdiff_t(at), '\n');
          uses.push_back({fs::relative(path, root).string() + ":" + std::to_string(line),
                          arguments[std::size_t(index)], *id});
        }
      }
    }
  }
  return uses;
}

TEST(StringIds, EveryIdTheProgramLoadsHasItsText) {
  const std::vector<Use> uses = LoadedStringIds(PICORA_SOURCE_TREE);
  // The scan reads the program: hundreds of ids, or it found nothing to check.
  ASSERT_GT(uses.size(), 400u);
  std::set<unsigned long> checked;
  for (const Use& use : uses) {
    checked.insert(use.id);
    EXPECT_TRUE(resources::HasString(UINT(use.id)))
        << use.where << ": " << use.what << " = " << use.id << " has no text in the table";
  }
  EXPECT_GT(checked.size(), 300u);
}

// The scanner itself: what it must find and what it must leave alone.
TEST(StringIds, TheScanResolvesLiteralsAndConstantsAndSkipsCommentsAndTexts) {
  const fs::path root = fs::temp_directory_path() / ("string-ids-" + std::to_string(::getpid()));
  fs::create_directories(root / "a");
  std::ofstream(root / "a" / "ids.h") << "inline constexpr UINT kShared = 1060, kOther = 7;\n";
  std::ofstream(root / "a" / "use.cpp")
      << "#include \"a/ids.h\"\n"
         "namespace { constexpr UINT kOwn = 1433; }\n"
         "// LoadString(999) in a comment\n"
         "void F() {\n"
         "  auto s = \"LoadString(998)\";\n"
         "  resources::LoadString(kShared);\n"
         "  ui::MessageBox(this, kOwn, Dialog::kOther, ui::MB_OK);\n"
         "  ui::MessageBox(this, text, caption);\n"
         "  LoadString(0x2000);\n"
         "}\n";
  const std::vector<Use> uses = LoadedStringIds(root);
  fs::remove_all(root);
  std::set<unsigned long> ids;
  for (const Use& use : uses) ids.insert(use.id);
  EXPECT_EQ(ids, (std::set<unsigned long>{7, 1060, 1433, 0x2000}));
}

}  // namespace
