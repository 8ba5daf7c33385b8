/*
 * Supplies the SWF tests with JPEG records, movies written and parsed back, and expected bytes
 * read from hex text. WriteAndRead and Serialised both end in the tests' own reader, one by way of
 * a file and the other through a buffer in memory. CommandOutput runs a tool and returns its
 * standard output; MakeJpeg uses it to create pictures.
 */
#include "swf_fixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "test_env.h"

extern char** environ;

namespace swf_test {

namespace fs = std::filesystem;

create::FlashImageInfo Fixture(const std::string& name, int width, int height) {
  create::FlashImageInfo info;
  info.path = picora::test::DataPath("create/" + name).string();
  info.width = std::uint16_t(width);
  info.height = std::uint16_t(height);
  // file_size throws when the file is missing, so a wrong fixture name stops the test here.
  info.size = std::uint32_t(fs::file_size(info.path));
  return info;
}

create::FlashImageInfo MakeJpeg(int width, int height, const std::string& source) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const fs::path path = picora::test::MakeTempDir("jpeg") / (size + ".jpg");
  // env looks convert up in PATH, which posix_spawn itself does not do. The output is ignored: in
  // a fresh folder, the file's absence below is the sign of failure.
  CommandOutput(
      {"/usr/bin/env", "convert", "-size", size, source, "-quality", "85", path.string()});
  create::FlashImageInfo info;
  std::error_code error;
  const auto bytes = fs::file_size(path, error);
  if (error) return info;
  info.path = path.string();
  info.width = std::uint16_t(width);
  info.height = std::uint16_t(height);
  info.size = std::uint32_t(bytes);
  return info;
}

Movie WriteAndRead(const create::FlashMovieFile& file, int width, int height, int rate) {
  const fs::path path = picora::test::MakeTempDir("movie") / "movie.swf";
  // The writer takes its frame size in twips, 20 to a pixel, so 400 pixels become 8000.
  file.WriteFile(path.string(), width * 20, height * 20, rate);
  return ReadMovieFile(path.string());
}

Movie Serialised(const create::FlashMovieFile& file, int width, int height, int rate) {
  create::FlashBuffer buffer;
  file.Serialise(buffer, width * 20, height * 20, rate);
  return ReadMovie({buffer.Bytes().begin(), buffer.Bytes().end()});
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadHexFile(const fs::path& path) {
  std::ifstream in(path);
  std::string bytes, line;
  while (std::getline(in, line)) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string word;
    while (words >> word) {
      if (word == "@file") {
        // The name is the next word on the same line, so it cannot contain spaces.
        words >> word;
        bytes += ReadBytes(path.parent_path() / word);
        continue;
      }
      // The length is tested first so that word[1] exists. Together the tests leave stoi only
      // values from 00 to FF.
      if (word.size() != 2 || !std::isxdigit(word[0]) || !std::isxdigit(word[1]))
        throw std::runtime_error("not a hex byte in " + path.string() + ": " + word);
      bytes += char(std::stoi(word, nullptr, 16));
    }
  }
  return bytes;
}

// `argv` needs at least the program's path. Output of a command that exits with another code than
// 0 is dropped, so an empty result means either failure or a command that printed nothing.
std::string CommandOutput(const std::vector<std::string>& argv) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  // Errors are discarded, which leaves a single pipe that a plain read loop can drain.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  std::string output;
  char buffer[4096];
  // The loop ends when read returns 0, which needs the parent's own write end closed beforehand.
  // Draining before waitpid keeps a long output from blocking the child.
  for (ssize_t got; spawned == 0 && (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(buffer, std::size_t(got));
  }
  ::close(pipeEnds[0]);
  // -1 does not decode as a normal exit, so a failed spawn returns the empty string too.
  int status = -1;
  if (spawned == 0) ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  // directory_iterator promises no order, so sorting gives the tests a stable list to compare.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace swf_test
