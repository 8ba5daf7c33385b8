#include "xbase/table_files.h"

#include <cctype>
#include <filesystem>

namespace xbase {

namespace {
bool EndsInDbf(const std::string& path) {
  if (path.size() <= 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".dbf";
}
}  // namespace

std::string TableBase(const std::string& path) {
  return EndsInDbf(path) ? path.substr(0, path.size() - 4) : path;
}

std::string DbfPath(const std::string& path) {
  return EndsInDbf(path) ? path : path + ".dbf";
}

std::string TableAlias(const std::string& path) {
  std::string s = std::filesystem::path(TableBase(path)).filename().string();
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace xbase
