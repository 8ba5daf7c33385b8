#include "xbase/table_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>

namespace xbase {

namespace {
bool EndsInDbf(const std::string& path) {
  if (path.size() <= 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".dbf";
}

// Where the extension of a table file named with one of its own begins (the tables of older
// catalogs are "PATHID.DBP", "CATFILE.DB3" and the like), npos for every other path: only a
// regular file that is there under that name, with no ".dbf" beside it, is such a table.
size_t OwnExtension(const std::string& path) {
  if (EndsInDbf(path)) return std::string::npos;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  if (dot == std::string::npos || dot <= nameStart || dot + 1 == path.size())
    return std::string::npos;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec) || std::filesystem::exists(path + ".dbf", ec))
    return std::string::npos;
  return dot;
}
}  // namespace

std::string TableBase(const std::string& path) {
  if (EndsInDbf(path)) return path.substr(0, path.size() - 4);
  const size_t own = OwnExtension(path);
  return own == std::string::npos ? path : path.substr(0, own);
}

std::string DbfPath(const std::string& path) {
  return EndsInDbf(path) || OwnExtension(path) != std::string::npos ? path : path + ".dbf";
}

std::string TableAlias(const std::string& path) {
  std::string s = std::filesystem::path(TableBase(path)).filename().string();
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

namespace {
constexpr char kStagingMark = '~';

std::string StagingPrefix(const std::filesystem::path& finalBase) {
  return "." + finalBase.filename().string() + kStagingMark;
}
}  // namespace

std::string StagingBase(const std::string& finalBase) {
  static std::atomic<unsigned> counter{0};
  const std::filesystem::path base(finalBase);
  return (base.parent_path() / StagingPrefix(base)).string() + std::to_string(::getpid()) + "_" +
         std::to_string(counter++);
}

void RemoveStagingLeftovers(const std::string& finalBase) {
  const std::filesystem::path base(finalBase);
  // A table made under a staging name (a column change makes its new files so) is made in
  // turn under a staging name of that name: those leftovers carry the same process mark.
  const std::string prefix = StagingPrefix(base), nested = "." + prefix;
  std::error_code ec;
  std::filesystem::directory_iterator it(base.has_parent_path() ? base.parent_path() : ".", ec);
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.compare(0, nested.size(), nested) == 0) name.erase(0, 1);
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::size_t end = name.find('_', prefix.size());
    if (end == std::string::npos || end == prefix.size()) continue;
    const std::string digits = name.substr(prefix.size(), end - prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    const pid_t maker = pid_t(std::stol(digits));
    if (maker == ::getpid() || ::kill(maker, 0) == 0 || errno != ESRCH) continue;
    ::unlink(it->path().c_str());
  }
}

}  // namespace xbase
