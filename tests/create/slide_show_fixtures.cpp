/*
 * Makes the pictures and sounds the slide-show tests need by running outside tools, then measures
 * the results with other tools and with a byte-level package reader. Every tool goes through
 * RunProgram, which captures both output streams and the exit code, so a missing or failing tool
 * shows up as a status other than 0. ReadRawPackage walks the table at the end of a file, and
 * EntryData cuts out the bytes one of its entries points at.
 */
#include "slide_show_fixtures.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "test_env.h"

extern char** environ;

namespace slideshow_test {

namespace fs = std::filesystem;

namespace {

// Reads a little-endian number from its highest byte down: 2C 01 00 00 gives 300. The caller must
// have checked that four bytes lie at `at`.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast to an unsigned byte stops a char of 0x80 or more from being sign-extended over the
  // higher bits.
  for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
  return value;
}

// posix_spawn does not search PATH, so the full path is found here. A tool found in none of the
// folders keeps its bare name, and running it then fails in RunProgram.
std::string Which(const std::string& name) {
  for (const char* folder : {"/usr/local/bin/", "/usr/bin/", "/bin/"}) {
    const std::string path = std::string(folder) + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return name;
}

}  // namespace

Run RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  Run run;
  int out[2], err[2];
  if (::pipe(out) != 0) return run;
  if (::pipe(err) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<std::string> environment;
  // An inherited variable that `env` also sets is dropped, so the child sees one value for it.
  // Names are compared whole up to the '=': "HOME=/tmp" replaces HOME but leaves HOMEDIR alone.
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& extra : env)
      if (extra.substr(0, extra.find('=')) == name) replaced = true;
    if (!replaced) environment.push_back(entry);
  }
  environment.insert(environment.end(), env.begin(), env.end());
  // These arrays only point into the strings of `argv` and `environment`, so `environment` must be
  // complete before this and stay unchanged until the spawn.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  // Both pipes are read as the program writes them, so neither fills and holds it.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  // Same order as `fds`, so index i names both a pipe and the string it fills.
  std::string* texts[2] = {&run.out, &run.err};
  // Counts the pipes not yet at their end. A failed spawn starts at 0, which skips the reading and
  // leaves the status at -1.
  int open = spawned == 0 ? 2 : 0;
  char buffer[4096];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // POLLHUP counts as readable because a pipe closed without further data may report only
      // that, and the read returning 0 is what ends it.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, std::size_t(got));
      } else if (got == 0 || errno != EINTR) {
        // poll ignores a negative descriptor, so a finished pipe no longer wakes the loop while
        // the other is still open.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  ::close(out[0]);
  ::close(err[0]);
  int status = 0;
  // Waiting comes after both pipes have ended, since a child blocked on a full pipe would never
  // exit. A child killed by a signal keeps the status -1.
  if (spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
    run.status = WEXITSTATUS(status);
  return run;
}

bool Convert(const std::vector<std::string>& args) {
  std::vector<std::string> argv{Which("convert")};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv).status == 0;
}

bool MakePicture(const fs::path& path, int width, int height,
                 const std::vector<std::string>& colours) {
  // Two colours at 40 x 30 give "-size 40x30 xc:red xc:blue -depth 8 PATH", one image for each
  // colour.
  std::vector<std::string> args{"-size", std::to_string(width) + "x" + std::to_string(height)};
  for (const std::string& colour : colours) args.push_back("xc:" + colour);
  args.insert(args.end(), {"-depth", "8", path.string()});
  return Convert(args);
}

bool MakeSound(const fs::path& path, double seconds, double amplitude, int frequency) {
  // Sox writes only the WAVE. For another extension it goes to a temporary folder first and ffmpeg
  // encodes it from there.
  const fs::path wave =
      path.extension() == ".wav" ? path : picora::test::MakeTempDir("sound") / "sine.wav";
  std::ostringstream length, gain;
  length << seconds;
  gain << amplitude;
  if (RunProgram({Which("sox"), "-n", "-r", "44100", "-c", "2", "-b", "16", wave.string(), "synth",
                  length.str(), "sine", std::to_string(frequency), "vol", gain.str()})
          .status != 0)
    return false;
  if (wave == path) return true;
  return RunProgram({Which("ffmpeg"), "-hide_banner", "-loglevel", "error", "-y", "-i",
                     wave.string(), path.string()})
             .status == 0;
}

// The last 12 bytes hold the table offset and an 8-byte signature. The table is a count, then for
// each entry a name length, the name, an offset and a size. In a file of 100 bytes the table must
// therefore end exactly at byte 88. On an error the entries read so far stay in the result.
RawPackage ReadRawPackage(const std::string& bytes) {
  RawPackage package;
  static const std::string kSignature("\x27\x3D\x26\x29\x31\x25\x3C\x36", 8);
  // The size test must come first, because size() - 8 would wrap round on a shorter string.
  if (bytes.size() < 12 || bytes.compare(bytes.size() - 8, 8, kSignature) != 0) {
    package.error = "no signature at the end";
    return package;
  }
  package.tableOffset = Get32(bytes, bytes.size() - 12);
  std::size_t at = package.tableOffset;
  if (at + 4 > bytes.size() - 12) {
    package.error = "the table offset lies outside the file";
    return package;
  }
  const std::uint32_t count = Get32(bytes, at);
  at += 4;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (at + 4 > bytes.size() - 12) {
      package.error = "the table ends early";
      return package;
    }
    RawEntry entry;
    const std::uint32_t length = Get32(bytes, at);
    at += 4;
    // The 8 covers the offset and size that follow the name. Those two values are not checked
    // against the file here; EntryData does that.
    if (at + length + 8 > bytes.size() - 12) {
      package.error = "an entry runs past the table";
      return package;
    }
    entry.name = bytes.substr(at, length);
    at += length;
    entry.offset = Get32(bytes, at);
    entry.size = Get32(bytes, at + 4);
    at += 8;
    package.entries.push_back(entry);
  }
  if (at != bytes.size() - 12) package.error = "bytes between the table and its offset";
  return package;
}

std::string EntryData(const std::string& bytes, const RawEntry& entry) {
  // The sum is taken in 64 bits because two 32-bit values could wrap round and pass the test. An
  // entry out of range gives the same empty string as one of size 0.
  if (std::uint64_t(entry.offset) + entry.size > bytes.size()) return {};
  return bytes.substr(entry.offset, entry.size);
}

std::map<std::string, std::string> Probe(const fs::path& path) {
  const Run run = RunProgram({Which("ffprobe"), "-v", "error", "-show_entries",
                              "format=format_name,duration:stream=codec_name,sample_rate,channels",
                              "-of", "default=noprint_wrappers=1", path.string()});
  std::map<std::string, std::string> values;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t equals = line.find('=');
    // Format and stream values share one map, so with several streams the last value of a key
    // wins. A failed probe prints no pairs and gives an empty map.
    if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

// A full-length sine made by MakeSound at amplitude 0.25 should measure about 0.25 / 1.414 =
// 0.177.
double RmsAmplitude(const fs::path& path, double start, double seconds) {
  fs::path wave = path;
  if (path.extension() != ".wav") {
    wave = picora::test::MakeTempDir("decoded") / "sound.wav";
    if (RunProgram({Which("ffmpeg"), "-hide_banner", "-loglevel", "error", "-y", "-i",
                    path.string(), wave.string()})
            .status != 0)
      return -1;
  }
  std::ostringstream from, length;
  from << start;
  length << seconds;
  const Run run =
      RunProgram({Which("sox"), wave.string(), "-n", "trim", from.str(), length.str(), "stat"});
  // The stat effect reports on standard error, hence `err`. The spaces inside the label are part
  // of sox's layout and must match exactly; stod skips those after it.
  const std::size_t at = run.err.find("RMS     amplitude:");
  if (run.status != 0 || at == std::string::npos) return -1;
  return std::stod(run.err.substr(at + std::strlen("RMS     amplitude:")));
}

}  // namespace slideshow_test
