// picora-sync: carries out a saved folder synchronisation. It reads the synchronisation's
// settings file and mirrors the source folder into the destination folder.
//
//   picora-sync jfmstx <name>.ini   a run the user started: questions are asked on screen
//   picora-sync jfmsts <name>.ini   a scheduled run: nobody answers, a question keeps the file
//
// A bare file name is looked for in the settings folder ("Zav Systems/Sync" of the user's
// data folder). Exit status: 0 when every file was copied, up to date or skipped by a rule;
// 1 when a file failed; 2 for a bad command line or settings file; 3 when the destination
// lies on another volume than the one the synchronisation was set up with.
//
// Test hook: PICORA_SYNC_TEST_HOLD=<file> holds every copy after its first block until the
// file exists (a test kills the program mid-copy without racing it).
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "acquire/sync/program/sync_mirror.h"
#include "frames/sync_profile.h"
#include "platform/test_hooks.h"
#include "platform/volume_serial.h"
#include "resources/strings.h"

namespace {

constexpr UINT kStringAskNewer = 26930, kStringAskOlder = 26931, kStringDone = 26932,
               kStringOtherVolume = 26933, kStringCaption = 26934;

enum Exit { kOk = 0, kFileFailed = 1, kBadUse = 2, kOtherVolume = 3 };

std::string Replace(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

std::string Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

// Questions and reports on screen, for a run the user started.
class Screen {
 public:
  Screen(int& argc, char** argv) : argc_(argc), argv_(argv) {}
  // Whether a window can be shown at all.
  bool Available() const {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
           std::getenv("QT_QPA_PLATFORM");
  }
  bool Ask(const std::string& text) {
    // Under the test hooks every message box takes its first button, as the program's do.
    if (platform::testhooks::EventLogActive()) {
      platform::testhooks::Log("sync asks " + text);
      return true;
    }
    Start();
    return QMessageBox::question(nullptr, Caption(), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  }
  void Tell(const std::string& text) {
    if (platform::testhooks::EventLogActive()) {
      platform::testhooks::Log("sync tells " + text);
      return;
    }
    Start();
    QMessageBox::information(nullptr, Caption(), QString::fromStdString(text));
  }

 private:
  static QString Caption() { return QString::fromStdString(resources::LoadString(kStringCaption)); }
  void Start() {
    if (!app_) app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  int& argc_;
  char** argv_;
  std::unique_ptr<QApplication> app_;
};

class Log {
 public:
  Log(const std::string& path, bool details) : details_(details) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    file_ = std::fopen(path.c_str(), "ae");
  }
  ~Log() {
    if (file_) std::fclose(file_);
  }
  void Line(const std::string& text) {
    if (file_) std::fprintf(file_, "%s\n", text.c_str());
  }
  void File(sync_program::Outcome outcome, const std::string& relative, const std::string& reason) {
    using sync_program::Outcome;
    // Failures are always written; the other files only in a detailed log.
    if (!details_ && outcome != Outcome::kFailed) return;
    static const char* const kWords[] = {"copied", "unchanged", "skipped", "failed"};
    std::string line = std::string(kWords[int(outcome)]) + "\t" + relative;
    if (!reason.empty()) line += "\t" + reason;
    Line(line);
  }

 private:
  bool details_;
  std::FILE* file_ = nullptr;
};

std::optional<std::string> ReadBounded(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(sync_settings::kMaxFileSize + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(in.gcount()));
  if (text.size() > sync_settings::kMaxFileSize) return std::nullopt;
  return text;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: picora-sync jfmstx|jfmsts <name>.ini\n");
    return kBadUse;
  }
  const std::string switches = argv[1];
  const bool interactive = switches == sync_settings::kProgramSwitches;
  if (!interactive && switches != sync_settings::kScheduledSwitches) {
    std::fprintf(stderr, "picora-sync: unknown run kind \"%s\"\n", argv[1]);
    return kBadUse;
  }
  std::string path = argv[2];
  if (path.find('/') == std::string::npos) path = sync_settings::Folder() + "/" + path;
  const std::optional<std::string> text = ReadBounded(path);
  const std::optional<sync_settings::SyncProfile> profile =
      text ? sync_settings::ParseFileText(*text) : std::nullopt;
  if (!profile) {
    std::fprintf(stderr, "picora-sync: %s is no synchronisation settings file\n", path.c_str());
    return kBadUse;
  }
  const SyncSettings& s = profile->settings;
  Screen screen(argc, argv);
  const bool canAsk = interactive && screen.Available();
  Log log(s.logFilePath, s.logFileDetails);
  log.Line(Now() + " picora-sync \"" + profile->name + "\": " + s.sourcePath + " -> " +
           s.destinationPath);

  // A different disk mounted where the destination was would receive a mirror it was never
  // meant to hold.
  if (s.destDriveSignature != 0 &&
      std::int32_t(platform::VolumeSerialOfPath(s.destinationPath)) != s.destDriveSignature) {
    const std::string message = resources::LoadString(kStringOtherVolume);
    log.Line("refused\t" + message);
    std::fprintf(stderr, "picora-sync: %s\n", message.c_str());
    if (canAsk && s.showCompletionDialog) screen.Tell(message);
    return kOtherVolume;
  }

  sync_program::MirrorHooks hooks;
  if (canAsk)
    hooks.ask = [&](const std::string& relative, bool newer) {
      const std::string to = s.destinationPath + "/" + relative;
      return screen.Ask(
          Replace(resources::LoadString(newer ? kStringAskNewer : kStringAskOlder), "%s", to));
    };
  hooks.each = [&](sync_program::Outcome outcome, const std::string& relative,
                   const std::string& reason) { log.File(outcome, relative, reason); };
  if (const char* hold = std::getenv("PICORA_SYNC_TEST_HOLD"))
    hooks.copying = [hold](const std::string& temporary) {
      platform::testhooks::Log("sync copying " + temporary);
      while (::access(hold, F_OK) != 0) ::usleep(10000);
    };
  const sync_program::MirrorTotals totals = sync_program::Mirror(s, hooks);

  // The numbers first: the name may hold a "%d" of its own.
  std::string summary = resources::LoadString(kStringDone);
  for (const int n : {totals.copied, totals.unchanged, totals.skipped, totals.failed})
    summary = Replace(summary, "%d", std::to_string(n));
  summary = Replace(summary, "%s", profile->name);
  log.Line(Now() + " " + summary + (totals.stopped ? " (stopped at the first error)" : ""));
  std::printf("%s\n", summary.c_str());
  if (canAsk && s.showCompletionDialog) screen.Tell(summary);
  return totals.failed ? kFileFailed : kOk;
}
