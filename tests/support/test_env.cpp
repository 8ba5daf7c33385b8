#include "test_env.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace picora::test {
namespace {

fs::path MakeRoot() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/picora-test-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return fs::path(pattern);
}

void SetEnv(const char* name, const fs::path& value) {
  fs::create_directories(value);
  fs::permissions(value, fs::perms::owner_all, fs::perm_options::replace);
  setenv(name, value.c_str(), 1);
}

}  // namespace

const fs::path& TempRoot() {
  static const fs::path root = [] {
    fs::path r = MakeRoot();
    SetEnv("PICORA_CONFIG_DIR", r / "config/picora");
    SetEnv("XDG_CONFIG_HOME", r / "config");
    SetEnv("XDG_DATA_HOME", r / "data");
    SetEnv("XDG_CACHE_HOME", r / "cache");
    SetEnv("XDG_RUNTIME_DIR", r / "runtime");
    SetEnv("TMPDIR", r / "tmp");
    return r;
  }();
  return root;
}

fs::path MakeTempDir(const std::string& hint) {
  static std::atomic<int> counter{0};
  fs::path dir = TempRoot() / "work" / (hint + "-" + std::to_string(counter.fetch_add(1)));
  fs::create_directories(dir);
  return dir;
}

fs::path DataPath(const std::string& relative) {
  const char* data = std::getenv("PICORA_TEST_DATA");
  fs::path base = data && *data ? fs::path(data) : fs::path(PICORA_SOURCE_DIR) / "tests/data";
  return base / relative;
}

fs::path ExecutableDir() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace picora::test
