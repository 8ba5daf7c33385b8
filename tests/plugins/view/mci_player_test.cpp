// The annotation player over an output of the test's own: what its owner hears and when,
// which item it remembers, and a late end of a sound already replaced.
#include "plugins/view/mci_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using plugins::CMCIPlayer;

// Plays nothing; keeps the end-of-sound call of every start so a test can end any of them.
struct Output : plugins::AudioOutput {
  struct Log {
    std::vector<std::function<void()>> ends;
    int stops = 0;
  };
  explicit Output(Log* log) : log(log) {}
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
    previous_ = plugins::SetAudioOutputFactory([this] { return std::make_unique<Output>(&log); });
  }
  void TearDown() override { plugins::SetAudioOutputFactory(previous_); }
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
  log.ends.back()();
  EXPECT_EQ(heard, std::vector<int>({CMCIPlayer::kStarted, CMCIPlayer::kStopped}));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.GetItemPath(), "");
  EXPECT_EQ(player.GetItemSerial(), 0u);
}

TEST_F(MCIPlayer, CloseReportsClosedOnceAndALateEndOfAReplacedSoundIsIgnored) {
  CMCIPlayer player;
  ASSERT_TRUE(player.Play(nullptr, "/tmp/a.wav", "/photos/a.jpg", 1, Hear()));
  ASSERT_TRUE(player.Play(nullptr, "/tmp/b.wav", "/photos/b.jpg", 2, Hear()));
  // The first sound ends after the second took its place: nobody hears of it.
  log.ends.front()();
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_EQ(player.GetItemSerial(), 2u);
  player.Close();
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
  plugins::SetAudioOutputFactory([] { return std::make_unique<Missing>(); });
  CMCIPlayer player;
  EXPECT_FALSE(player.Play(nullptr, "/tmp/a.wav", "/photos/a.jpg", 3, Hear()));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.GetItemSerial(), 0u);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
