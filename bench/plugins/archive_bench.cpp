// The bundled archive plug-in beside the command-line tools doing the same work: listing a
// ZIP of 10,000 members (unzip -l), extracting 100 MB (unzip -o -q) and packing a 200 MB
// catalog-like folder (zip -q -r). Each peer runs in the same process run, so the ratios
// compare like with like. Times are wall-clock times: the peers' work is in child processes.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugins/plugin_abi.h"

namespace {

namespace fs = std::filesystem;

// The field types are taken from the header's declarations with decltype, which names the
// functions without linking to them, so the plug-in stays a run-time dependency. PlugIn() fills
// the fields by position: a new or moved field needs the same change in its initializer list.
struct ArchivePlugIn {
  decltype(&AMP_OpenArchive) open;
  decltype(&AMP_CloseArchive) close;
  decltype(&AMP_GetArchiveInfo) info;
  decltype(&AMP_FileDecode) decode;
  decltype(&AMP_CreateArchive) create;
  decltype(&AMP_AddFiles) add;
};

// dlsym returns an untyped pointer, so nothing checks that Fn fits the name; callers keep the two
// in step by spelling the same function twice. A missing entry throws with its name as the
// message.
template <typename Fn>
Fn Entry(void* module, const char* name) {
  auto* fn = reinterpret_cast<Fn>(dlsym(module, name));
  if (!fn) throw std::runtime_error(name);
  return fn;
}

// The first call loads the module and resolves its entries; later calls return the same table. The
// module is never closed, so the pointers hold until the process ends. If loading throws, the
// static stays unset and the next call tries again.
const ArchivePlugIn& PlugIn() {
  static const ArchivePlugIn p = [] {
    // The plug-in is looked up beside the executable, so the benchmark can be started from another
    // working directory.
    const fs::path self = fs::read_symlink("/proc/self/exe").parent_path();
    // RTLD_NOW binds the module's undefined functions here, so an unresolved one fails at load and
    // no lazy binding falls into the first timed iteration.
    void* module = dlopen((self / "apl" / "AMP_ZavArc.apl").c_str(), RTLD_NOW);
    if (!module) throw std::runtime_error(dlerror());
    return ArchivePlugIn{Entry<decltype(&AMP_OpenArchive)>(module, "AMP_OpenArchive"),
                         Entry<decltype(&AMP_CloseArchive)>(module, "AMP_CloseArchive"),
                         Entry<decltype(&AMP_GetArchiveInfo)>(module, "AMP_GetArchiveInfo"),
                         Entry<decltype(&AMP_FileDecode)>(module, "AMP_FileDecode"),
                         Entry<decltype(&AMP_CreateArchive)>(module, "AMP_CreateArchive"),
                         Entry<decltype(&AMP_AddFiles)>(module, "AMP_AddFiles")};
  }();
  return p;
}

fs::path WorkFolder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    // An unset and an empty TMPDIR both fall back to /tmp. The test data below this folder is left
    // in place for later runs.
    fs::path f = fs::path(tmp && *tmp ? tmp : "/tmp") / "picora-bench-archive";
    fs::create_directories(f);
    return f;
  }();
  return folder;
}

void Shell(const std::string& command) {
  // std::system waits for the command, so a timed call includes starting the shell and the tool. A
  // missing tool gives a nonzero status too, and throws with the command line as the message.
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command);
}

// Bytes that compress about as well as catalog tables and photographs mixed: runs of
// repeated records with random fields.
std::string Content(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  // Each 64-byte record is 40 equal letters and 24 random bytes. Byte 64 opens record 1: 64 % 64 =
  // 0 is below 40, so it is 'A' + 1 = 'B', and bytes 104 to 127 are random. The letters start over
  // after 26 records. The same seed gives the same bytes.
  for (size_t i = 0; i < size; ++i) s[i] = (i % 64) < 40 ? char('A' + (i / 64) % 26) : char(rng());
  return s;
}

void WriteFolder(const fs::path& folder, int files, size_t size) {
  // A folder that exists is taken as it is, whatever files and size ask for. Different contents
  // need a different folder name.
  if (fs::exists(folder)) return;
  fs::create_directories(folder);
  for (int i = 0; i < files; ++i) {
    std::ofstream out(folder / ("file" + std::to_string(i) + ".dat"), std::ios::binary);
    // The file's index is the seed, so the files differ from one another but are the same on each
    // run.
    const std::string bytes = Content(size, unsigned(i));
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
}

// A ZIP of `files` members of `size` bytes each, made by zip.
fs::path Zip(const std::string& name, int files, size_t size) {
  const fs::path zip = WorkFolder() / (name + ".zip");
  // The name alone decides reuse: changing a member count or size without changing the name would
  // go on measuring the earlier archive.
  if (fs::exists(zip)) return zip;
  const fs::path source = WorkFolder() / (name + "-src");
  WriteFolder(source, files, size);
  // zip stores paths as it is given them, so it runs inside the source folder on "."; the members
  // then have no leading work-folder path.
  Shell("cd '" + source.string() + "' && zip -q -r '" + zip.string() + "' .");
  return zip;
}

// The archives here are made without a password, so this only fills the request's callback slot.
// It returns a nonzero code and leaves the buffer untouched.
int32_t NoPassword(void*, uint32_t, const char*, uint32_t, char*) {
  return -9;
}

void ListThroughPlugIn(benchmark::State& state) {
  // Making the archive and loading the plug-in both happen before the loop, so neither is timed.
  const fs::path zip = Zip("many", 10000, 200);
  const ArchivePlugIn& p = PlugIn();
  for (auto _ : state) {
    AMP_OpenRequestS request{1, zip.c_str(), NoPassword, nullptr};
    AMP_HARCHIVE archive = nullptr;
    // Opening, reading the member table and closing are all timed, since each unzip -l run has to
    // do all three as well.
    if (p.open(&request, &archive) != 0) throw std::runtime_error("open");
    AMP_ArchiveInfoS info{};
    p.info(archive, &info);
    benchmark::DoNotOptimize(info.count);
    uint8_t zeroed[12] = {};
    p.close(archive, zeroed);
  }
}
BENCHMARK(ListThroughPlugIn)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

void ListWithUnzip(benchmark::State& state) {
  const fs::path zip = Zip("many", 10000, 200);
  for (auto _ : state) Shell("unzip -l '" + zip.string() + "' >/dev/null");
}
BENCHMARK(ListWithUnzip)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

void ExtractThroughPlugIn(benchmark::State& state) {
  // Ten members of 10 << 20 = 10,485,760 bytes make 104,857,600, the 100 << 20 that
  // SetBytesProcessed counts per iteration. The rate is therefore in uncompressed bytes.
  const fs::path zip = Zip("large", 10, 10 << 20);
  const fs::path target = WorkFolder() / "extract-plugin";
  const ArchivePlugIn& p = PlugIn();
  for (auto _ : state) {
    // Clearing the last iteration's files is timed here and in the unzip benchmark alike, so it
    // weighs on both sides of the ratio.
    fs::remove_all(target);
    fs::create_directories(target);
    AMP_OpenRequestS request{1, zip.c_str(), NoPassword, nullptr};
    AMP_HARCHIVE archive = nullptr;
    if (p.open(&request, &archive) != 0) throw std::runtime_error("open");
    AMP_ArchiveInfoS info{};
    p.info(archive, &info);
    for (int32_t i = 0; i < info.count; ++i) {
      if (info.files[i].flags & AMP_FILE_FOLDER) continue;
      // WriteFolder puts its files directly in the source folder, so the members need no
      // subfolders below the target. The string must outlive the decode call, because the target
      // record holds only its c_str().
      const std::string path = (target / info.files[i].name).string();
      AMP_ExtractTargetS to{0, path.c_str(), nullptr, nullptr, nullptr};
      if (p.decode(archive, &info.files[i], &to) != 0) throw std::runtime_error("extract");
    }
    uint8_t zeroed[12] = {};
    p.close(archive, zeroed);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
}
BENCHMARK(ExtractThroughPlugIn)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void ExtractWithUnzip(benchmark::State& state) {
  const fs::path zip = Zip("large", 10, 10 << 20);
  const fs::path target = WorkFolder() / "extract-unzip";
  for (auto _ : state) {
    fs::remove_all(target);
    // unzip creates the -d folder itself, so here the target is only removed beforehand.
    Shell("unzip -o -q '" + zip.string() + "' -d '" + target.string() + "'");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
}
BENCHMARK(ExtractWithUnzip)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->UseRealTime();

void CreateThroughPlugIn(benchmark::State& state) {
  const fs::path source = WorkFolder() / "catalog-src";
  // Forty files of 5 MiB make the 200 << 20 bytes counted below. CreateWithZip uses the same
  // folder, and whichever benchmark runs first writes it.
  WriteFolder(source, 40, 5 << 20);
  std::vector<std::string> sources, names;
  for (const auto& e : fs::directory_iterator(source)) {
    sources.push_back(e.path().string());
    names.push_back(e.path().filename().string());
  }
  std::vector<const char*> s, n;
  // The pointers are collected in a second pass, once the string vectors have stopped growing: a
  // reallocation moves the strings, and short names kept inside the string object would change
  // address.
  for (size_t i = 0; i < sources.size(); ++i) {
    s.push_back(sources[i].c_str());
    n.push_back(names[i].c_str());
  }
  // No count is passed with the lists; the closing null marks their end.
  s.push_back(nullptr);
  n.push_back(nullptr);
  const fs::path zip = WorkFolder() / "created-plugin.zip";
  const ArchivePlugIn& p = PlugIn();
  for (auto _ : state) {
    // Each iteration packs into a new file instead of meeting the one before it.
    fs::remove(zip);
    AMP_CreateRequestS request{0, zip.c_str(), PI_FORMAT_ID('Z', 'I', 'P', 0), 0, 0};
    AMP_HARCHIVE archive = nullptr;
    if (p.create(&request, &archive) != 0) throw std::runtime_error("create");
    AMP_FileListS list{0, s.data(), n.data(), nullptr, nullptr};
    uint32_t zeroed = 0;
    if (p.add(archive, nullptr, &list, &zeroed) != 0) throw std::runtime_error("add");
    uint8_t closeRecord[12] = {};
    // The close is timed and its result checked like those of create and add, so an iteration
    // counts only when all three steps report success.
    if (p.close(archive, closeRecord) != 0) throw std::runtime_error("close");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (200 << 20));
}
BENCHMARK(CreateThroughPlugIn)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void CreateWithZip(benchmark::State& state) {
  const fs::path source = WorkFolder() / "catalog-src";
  WriteFolder(source, 40, 5 << 20);
  const fs::path zip = WorkFolder() / "created-zip.zip";
  for (auto _ : state) {
    // Given an existing archive, zip updates it, which is different work from packing a new one.
    fs::remove(zip);
    Shell("cd '" + source.string() + "' && zip -q -r '" + zip.string() + "' .");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (200 << 20));
}
BENCHMARK(CreateWithZip)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
