// The annotation player over an output of the test's own: what its owner hears and when,
// which item it remembers, and a late end of a sound already replaced. Then over the
// program's own output (Qt Multimedia): sox-made sounds play to their end, and sounds that
// cannot be played are told once.
#include "plugins/view/mci_player.h"

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "test_env.h"
#include "ui/message_box.h"

namespace {

using plugins::CMCIPlayer;

// Plays nothing; keeps the end-of-sound call of every start so a test can end any of them.
struct Output : plugins::AudioOutput {
  // Lives in the fixture, not in the output, since each output is handed away as a unique_ptr and
  // is out of the test's reach afterwards.
  struct Log {
    // In order of starting: front() ends the first sound, back() the latest.
    std::vector<std::function<void()>> ends;
    int stops = 0;
  };
  explicit Output(Log* log) : log(log) {}
  // Accepts each start and leaves the error untouched. The end call is only stored, so a sound
  // counts as playing until a test calls it.
  bool Start(const std::string&, std::function<void()> finished, int&) override {
    log->ends.push_back(std::move(finished));
    return true;
  }
  void Stop() override { ++log->stops; }
  Log* log;
};

class MCIPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Setting a factory answers the one it replaces, which is kept for TearDown. The lambda holds
    // this fixture, so it must not stay installed after the test.
    previous_ = plugins::SetAudioOutputFactory([this] { return std::make_unique<Output>(&log); });
  }
  void TearDown() override { plugins::SetAudioOutputFactory(previous_); }
  // Calls from successive plays land in one list, so a test checks their order across sounds too.
  CMCIPlayer::Callback Hear() {
    return [this](int mode) { heard.push_back(mode); };
  }

  Output::Log log;
  std::vector<int> heard;

 private:
  plugins::AudioOutputFactory previous_;
};

TEST_F(MCIPlayer, ItReportsPlayingThenStoppedAndForgetsTheItemAtTheEnd) {
  CMCIPlayer player;
  ASSERT_TRUE(player.Play(nullptr, "/tmp/a.wav", "/photos/a.jpg", 7, Hear()));
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.GetItemPath(), "/photos/a.jpg");
  EXPECT_EQ(player.GetItemSerial(), 7u);
  // Ends the sound by hand. No events are processed before the checks, so the player has to report
  // and forget within this very call.
  log.ends.back()();
  EXPECT_EQ(heard, std::vector<int>({CMCIPlayer::kStarted, CMCIPlayer::kStopped}));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.GetItemPath(), "");
  EXPECT_EQ(player.GetItemSerial(), 0u);
}

TEST_F(MCIPlayer, CloseReportsClosedOnceAndALateEndOfAReplacedSoundIsIgnored) {
  CMCIPlayer player;
  ASSERT_TRUE(player.Play(nullptr, "/tmp/a.wav", "/photos/a.jpg", 1, Hear()));
  // Played without a Close between: the replaced sound reports neither stopped nor closed, only a
  // second start is heard.
  ASSERT_TRUE(player.Play(nullptr, "/tmp/b.wav", "/photos/b.jpg", 2, Hear()));
  // The first sound ends after the second took its place: nobody hears of it.
  log.ends.front()();
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.GetItemSerial(), 2u);
  player.Close();
  // Nothing is left to close, so this one must add no second kClosed.
  player.Close();
  EXPECT_EQ(heard,
            std::vector<int>({CMCIPlayer::kStarted, CMCIPlayer::kStarted, CMCIPlayer::kClosed}));
  EXPECT_FALSE(player.IsPlaying());
  // The second sound's end after the close is ignored too.
  log.ends.back()();
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(MCIPlayer, WithoutAPlayerOnTheSystemItAnswersFalseAndRemembersNothing) {
  struct Missing : plugins::AudioOutput {
    bool Start(const std::string&, std::function<void()>, int& error) override {
      error = kUnavailable;
      return false;
    }
    void Stop() override {}
  };
  // Takes the place of the factory from SetUp. The answer can be dropped, because TearDown puts
  // back the one saved before either.
  plugins::SetAudioOutputFactory([] { return std::make_unique<Missing>(); });
  CMCIPlayer player;
  EXPECT_FALSE(player.Play(nullptr, "/tmp/a.wav", "/photos/a.jpg", 3, Hear()));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.GetItemSerial(), 0u);
  // A failed start is told by the return value alone; not even kStarted is heard.
  EXPECT_TRUE(heard.empty());
}

// ---------------------------------------------------------------- the program's own output

class MediaOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    // No factory means the program's own output.
    plugins::SetAudioOutputFactory(nullptr);
    folder = picora::test::MakeTempDir("mci-player");
    // Records the text and answers OK at once, so no box waits for a user in an unattended run.
    previousBox_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      told.push_back(r.text);
      return ui::IDOK;
    });
  }
  void TearDown() override { ui::SetMessageBoxHook(previousBox_); }
  // Writes a mono sine tone of `length` seconds at 8000 samples a second: "0.3" gives 2400
  // samples. A failing sox is recorded as a test failure, but the path is still returned.
  std::string Sox(const std::string& name, const std::string& length) {
    const std::string path = (folder / name).string();
    const std::string command = "sox -n -r 8000 -c 1 '" + path + "' synth " + length + " sine 440";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }
  CMCIPlayer::Callback Hear() {
    return [this](int mode) { heard.push_back(mode); };
  }

  std::filesystem::path folder;
  std::vector<int> heard;
  std::vector<std::string> told;

 private:
  ui::MessageBoxHook previousBox_;
};

TEST_F(MediaOutput, ASoxMadeSoundPlaysToItsEndAndIsThenForgotten) {
  const std::string sound = Sox("note.wav", "0.3");
  CMCIPlayer player;
  ASSERT_TRUE(player.Play(nullptr, sound, "/photos/a.jpg", 9, Hear()));
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.GetItemSerial(), 9u);
  // Waiting processes events, which lets the end of the sound arrive; ten seconds is ample for a
  // 0.3-second tone.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player.IsPlaying(); }, 10000))
      << "the sound ends by itself";
  EXPECT_EQ(heard, std::vector<int>({CMCIPlayer::kStarted, CMCIPlayer::kStopped}));
  EXPECT_EQ(player.GetItemPath(), "");
  // told.front() is evaluated only when the expectation fails, thus never on an empty list.
  EXPECT_TRUE(told.empty()) << told.front();
  player.Close();
  EXPECT_EQ(heard.size(), 2u) << "nothing plays any more: no closed report";
}

TEST_F(MediaOutput, ALongSoundStopsAtCloseAndItsFileCanBeReplacedWhilePlaying) {
  // Twenty seconds outlast the waits below, so this sound cannot end by itself during the test.
  const std::string sound = Sox("long.wav", "20");
  CMCIPlayer player;
  ASSERT_TRUE(player.Play(nullptr, sound, "/photos/a.jpg", 1, Hear()));
  QTest::qWait(300);
  EXPECT_TRUE(player.IsPlaying());
  // The next annotation is written in the played file's place while it plays.
  ASSERT_TRUE(plugins::ReplaceSoundFile(sound, [&](const std::string& path) {
    // Overwriting lets the copy succeed whether or not the given path already exists.
    return std::filesystem::copy_file(Sox("next.wav", "0.2"), path,
                                      std::filesystem::copy_options::overwrite_existing);
  }));
  ASSERT_TRUE(player.Play(nullptr, sound, "/photos/b.jpg", 2, Hear()));
  EXPECT_EQ(player.GetItemSerial(), 2u);
  player.Close();
  player.Close();
  // Gives a late end of either sound time to arrive; it would show up as an extra report.
  QTest::qWait(300);
  EXPECT_EQ(heard,
            std::vector<int>({CMCIPlayer::kStarted, CMCIPlayer::kStarted, CMCIPlayer::kClosed}));
  EXPECT_TRUE(told.empty());
}

TEST_F(MediaOutput, SoundsThatCannotBePlayedAreToldOnce) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty.wav", ""},
      {"text.wav", std::string(4096, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one fixture, so what the first one left must go before the second is
    // counted.
    heard.clear();
    told.clear();
    const std::string path = (folder / c.name).string();
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // Play opens it.
    std::ofstream(path, std::ios::binary) << c.bytes;
    CMCIPlayer player;
    // The output may refuse the sound at once or start it and fail later. Both ways are accepted,
    // and the checks below hold for either.
    if (player.Play(nullptr, path, "/photos/a.jpg", 4, Hear())) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !player.IsPlaying(); }, 10000));
    }
    // A second message would need time to show up, so the count is taken only after this wait.
    QTest::qWait(100);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetItemSerial(), 0u);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told.front().find("此音效無法播放"), std::string::npos) << told.front();
    // Empty when Play refused; a sound that did start must also have reported its stop.
    if (!heard.empty()) {
      EXPECT_EQ(heard, std::vector<int>({CMCIPlayer::kStarted, CMCIPlayer::kStopped}));
    }
  }
}

}  // namespace
