// The built synchronisation program as the browser and the timers start it, over real
// folders: 500 files mirrored byte-equal and only the 12 changed copied again; the conflict
// rules in a table (a destination file newer or older than the source's, asked on screen or
// not); a destination on another volume than the one recorded is refused; "StopOnErrors"
// ends at the first file that cannot be written; a run killed in the middle of a copy leaves
// no partial file under its name and the next run completes; the log; settings files that are
// no settings files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "frames/sync_profile.h"
#include "platform/volume_serial.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using picora::test::ReadFile;
using picora::test::WriteFile;

class SyncProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = picora::test::MakeTempDir("sync-program");
    source = dir / "source";
    destination = dir / "destination";
    fs::create_directories(source);
    settings.sourcePath = source.string();
    settings.destinationPath = destination.string();
    settings.logFilePath = (dir / "logs/sync.log").string();
    settings.stopOnErrors = true;
    settings.autoReplaceOldFiles = true;
    settings.logFileDetails = true;
  }
  void TearDown() override {
    if (process && process->state() != QProcess::NotRunning) {
      process->kill();
      process->waitForFinished(10000);
    }
  }
  fs::path Profile() {
    const std::optional<std::string> text = sync_settings::FileText("p", settings);
    EXPECT_TRUE(text);
    WriteFile(dir / "p.ini", text.value_or(""));
    return dir / "p.ini";
  }
  void Start(const std::string& kind, const fs::path& profile,
             const std::vector<std::pair<QString, QString>>& extra = {}) {
    process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("PICORA_TEST_EVENT_LOG", QString::fromStdString(events().string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((dir / "data").string()));
    for (const auto& [name, value] : extra) environment.insert(name, value);
    process->setProcessEnvironment(environment);
    process->start(QString::fromStdString((picora::test::ExecutableDir() / "picora-sync").string()),
                   {QString::fromStdString(kind), QString::fromStdString(profile.string())});
    ASSERT_TRUE(process->waitForStarted(10000));
  }
  // The program's exit status for a run of `kind` on the current settings.
  int Run(const std::string& kind = sync_settings::kScheduledSwitches) {
    Start(kind, Profile());
    EXPECT_TRUE(process->waitForFinished(120000));
    return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
  }
  fs::path events() const { return dir / "events.log"; }
  // The log lines of the last run that begin with `word`.
  std::vector<std::string> LastRun(const std::string& word) const {
    std::vector<std::string> lines, last;
    std::istringstream in(ReadFile(settings.logFilePath));
    for (std::string line; std::getline(in, line);) {
      if (line.find(" picora-sync \"") != std::string::npos) last.clear();
      if (line.rfind(word + "\t", 0) == 0) last.push_back(line.substr(word.size() + 1));
    }
    return last;
  }
  static void SetTime(const fs::path& path, std::int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
  }
  // Every file of the source, byte-equal at the destination.
  void ExpectMirrored() const {
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(source)) {
      if (!e.is_regular_file()) continue;
      ++files;
      const fs::path copy = destination / fs::relative(e.path(), source);
      ASSERT_TRUE(fs::exists(copy)) << copy;
      EXPECT_EQ(ReadFile(copy), ReadFile(e.path())) << copy;
    }
    EXPECT_GT(files, 0);
    for (const auto& e : fs::recursive_directory_iterator(destination))
      EXPECT_EQ(e.path().filename().string().find(".picora-sync-"), std::string::npos)
          << "a temporary file was left: " << e.path();
  }

  fs::path dir, source, destination;
  SyncSettings settings;
  std::unique_ptr<QProcess> process;
};

TEST_F(SyncProgram, MirrorsFiveHundredFilesAndThenOnlyTheTwelveChanged) {
  std::mt19937 random(7);
  std::vector<fs::path> files;
  for (int i = 0; i < 500; ++i) {
    const fs::path file = source / ("album" + std::to_string(i % 7)) / (i % 3 ? "" : "deeper") /
                          ("photo " + std::to_string(i) + ".jpg");
    std::string bytes(std::size_t(random() % 20000), '\0');
    for (char& c : bytes) c = char(random());
    WriteFile(file, bytes);
    SetTime(file, 1'600'000'000 + i);
    files.push_back(file);
  }
  ASSERT_EQ(Run(), 0);
  ExpectMirrored();
  EXPECT_EQ(LastRun("copied").size(), 500u);
  // The copies keep the source's times: the next run sees them up to date.
  EXPECT_EQ(fs::last_write_time(destination / fs::relative(files[3], source)),
            fs::last_write_time(files[3]));

  for (int i = 0; i < 12; ++i) {
    const fs::path& file = files[std::size_t(i * 41)];
    WriteFile(file, "changed " + std::to_string(i));
    SetTime(file, 1'700'000'000 + i);
  }
  ASSERT_EQ(Run(), 0);
  ExpectMirrored();
  EXPECT_EQ(LastRun("copied").size(), 12u);
  EXPECT_EQ(LastRun("unchanged").size(), 488u);
  // The summary closes the run's block in the log.
  EXPECT_NE(ReadFile(settings.logFilePath).find("已複製 12 個檔案，488 個未變更"),
            std::string::npos);
}

TEST_F(SyncProgram, TheConflictRulesDecideWhoseFileStays) {
  struct Case {
    const char* what;
    int conflict;
    bool autoReplace;
    bool destinationNewer;
    const char* kind;
    bool replaced;
    bool asked;
  };
  const std::string now = sync_settings::kProgramSwitches,
                    timer = sync_settings::kScheduledSwitches;
  const Case cases[] = {
      {"newer, replace", 1, false, true, timer.c_str(), true, false},
      {"newer, skip", 2, true, true, now.c_str(), false, false},
      {"newer, ask, on screen: the first button", 0, true, true, now.c_str(), true, true},
      {"newer, ask, by the timer: kept", 0, true, true, timer.c_str(), false, false},
      {"older, replace old files", 2, true, false, timer.c_str(), true, false},
      {"older, not automatically, on screen", 2, false, false, now.c_str(), true, true},
      {"older, not automatically, by the timer", 1, false, false, timer.c_str(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(source);
    fs::remove_all(destination);
    fs::remove(events());
    WriteFile(source / "a.jpg", "source");
    WriteFile(destination / "a.jpg", "destination");
    SetTime(source / "a.jpg", 1'600'000'000);
    SetTime(destination / "a.jpg", c.destinationNewer ? 1'600'000'100 : 1'599'999'900);
    settings.conflictResult = c.conflict;
    settings.autoReplaceOldFiles = c.autoReplace;
    // A file kept by a rule is no failure.
    EXPECT_EQ(Run(c.kind), 0);
    EXPECT_EQ(ReadFile(destination / "a.jpg"), c.replaced ? "source" : "destination");
    EXPECT_EQ(ReadFile(events()).find("sync asks") != std::string::npos, c.asked);
    EXPECT_EQ(LastRun(c.replaced ? "copied" : "skipped").size(), 1u);
  }
}

TEST_F(SyncProgram, ADestinationOnAnotherVolumeIsRefused) {
  WriteFile(source / "a.jpg", "a");
  const DWORD serial = platform::VolumeSerialOfPath(destination.string());
  settings.destDriveSignature = std::int32_t(serial + 1);
  EXPECT_EQ(Run(), 3);
  EXPECT_FALSE(fs::exists(destination / "a.jpg"));
  EXPECT_NE(ReadFile(settings.logFilePath).find("refused"), std::string::npos);
  // The volume it was set up with is taken.
  settings.destDriveSignature = std::int32_t(serial);
  EXPECT_EQ(Run(), 0);
  ExpectMirrored();
}

TEST_F(SyncProgram, StopOnErrorsEndsAtTheFirstFileThatCannotBeWritten) {
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) WriteFile(source / name, name);
  // Two destination places taken by folders: their files cannot be written (as root too).
  fs::create_directories(destination / "2.jpg" / "x");
  fs::create_directories(destination / "3.jpg" / "x");
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(LastRun("failed").size(), 1u);
  EXPECT_NE(ReadFile(settings.logFilePath).find("stopped at the first error"), std::string::npos);

  settings.stopOnErrors = false;
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(LastRun("failed").size(), 2u);
  EXPECT_EQ(ReadFile(destination / "1.jpg"), "1.jpg");
  EXPECT_EQ(ReadFile(destination / "4.jpg"), "4.jpg");
  // The folders in the way were left alone: nothing is ever deleted at the destination.
  EXPECT_TRUE(fs::exists(destination / "2.jpg" / "x"));
}

TEST_F(SyncProgram, AKillInTheMiddleOfACopyLeavesNoPartialFile) {
  std::string big(6 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 131);
  WriteFile(source / "big.tif", big);
  WriteFile(source / "small.jpg", "small");
  Start(sync_settings::kScheduledSwitches, Profile(),
        {{"PICORA_SYNC_TEST_HOLD", QString::fromStdString((dir / "never").string())}});
  // Held after the first block of a copy: the temporary file is there, partly written.
  ASSERT_TRUE(picora::test::WaitUntil(
      [&] { return ReadFile(events()).find("sync copying") != std::string::npos; }));
  process->kill();
  ASSERT_TRUE(process->waitForFinished(10000));
  bool temporary = false;
  for (const auto& e : fs::recursive_directory_iterator(destination)) {
    const std::string name = e.path().filename().string();
    temporary |= name.find(".picora-sync-") != std::string::npos;
    if (name == "big.tif") {
      EXPECT_EQ(ReadFile(e.path()), big) << "a partial file under its name";
    }
  }
  EXPECT_TRUE(temporary);
  // The next run completes the mirror and takes the killed run's temporary file away.
  EXPECT_EQ(Run(), 0);
  ExpectMirrored();
}

TEST_F(SyncProgram, WhatIsNoSettingsFileIsRefused) {
  WriteFile(source / "a.jpg", "a");
  const std::string valid = *sync_settings::FileText("p", settings);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"no section", "srcpath=/x\n"},
      {"a number that does not read", "[Settings]\nConflictResult=1x\n"},
      {"a path too long for its field", "[Settings]\nsrcpath=/" + std::string(300, 'a') + "\n"},
      {"larger than any settings file", valid + std::string(70000, ';')},
      {"an unclosed section", "[Settings\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "bad.ini", c.text);
    Start(sync_settings::kScheduledSwitches, dir / "bad.ini");
    ASSERT_TRUE(process->waitForFinished(30000));
    EXPECT_EQ(process->exitCode(), 2);
  }
  EXPECT_FALSE(fs::exists(destination / "a.jpg"));
  // Neither an unknown run kind.
  Start("rm", Profile());
  ASSERT_TRUE(process->waitForFinished(30000));
  EXPECT_EQ(process->exitCode(), 2);
  // A bare name is looked for in the settings folder.
  ASSERT_TRUE(
      sync_settings::WriteFile((dir / "data/Zav Systems/Sync").string(), "名稱 x%d", settings));
  Start(sync_settings::kScheduledSwitches, "名稱 x%d.ini");
  ASSERT_TRUE(process->waitForFinished(30000));
  EXPECT_EQ(process->exitCode(), 0);
  EXPECT_EQ(ReadFile(destination / "a.jpg"), "a");
  // The summary names it whole, whatever it holds.
  EXPECT_NE(
      process->readAllStandardOutput().toStdString().find("同步「名稱 x%d」已完成：已複製 1 個"),
      std::string::npos);
}

}  // namespace
