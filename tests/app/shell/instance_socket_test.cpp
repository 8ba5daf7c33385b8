// The wire of the instance channel: messages survive the trip, hostile bytes are refused
// without large allocations, and a peer that stalls cannot keep others from being heard.
#include "app/instance_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "test_env.h"

namespace {

using app::DecodeHandOver;
using app::EncodeHandOver;
using app::HandOver;
using app::HandOverResult;

std::string U32(std::uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = char((v >> (8 * i)) & 0xFF);
  return s;
}

TEST(HandOverWire, RoundTripsTokenAndCommand) {
  for (const HandOver& message :
       {HandOver{"", "[cmd-line()]"}, HandOver{"token-1", "[cmd-line(\"/home/v/a b.jpg\")]"},
        HandOver{"", std::string("[open(\"\xe5\x9c\x96.jpg\")]")}, HandOver{"", ""}}) {
    bool incomplete = true;
    const auto back = DecodeHandOver(EncodeHandOver(message), &incomplete);
    ASSERT_TRUE(back) << message.command;
    EXPECT_EQ(back->token, message.token);
    EXPECT_EQ(back->command, message.command);
  }
}

TEST(HandOverWire, TellsIncompleteFromNeverValid) {
  const std::string whole = EncodeHandOver({"tok", "[cmd-line()]"});
  struct Case {
    const char* what;
    std::string bytes;
    bool incomplete;
  } cases[] = {
      {"nothing yet", "", true},
      {"half a length", whole.substr(0, 2), true},
      {"token cut", whole.substr(0, 6), true},
      {"command cut", whole.substr(0, whole.size() - 1), true},
      {"bytes after the message", whole + "x", false},
      {"token length past the bound", U32(app::kMaxTokenBytes + 1), false},
      {"command length 4 GiB", U32(0) + U32(0xFFFFFFFFu), false},
      {"command length one past the bound", U32(0) + U32(app::kMaxCommandBytes + 1), false},
  };
  for (const auto& c : cases) {
    bool incomplete = !c.incomplete;
    EXPECT_FALSE(DecodeHandOver(c.bytes, &incomplete)) << c.what;
    EXPECT_EQ(incomplete, c.incomplete) << c.what;
  }
}

TEST(HandOverWire, RandomBytesNeverCrashOrClaimMore) {
  std::mt19937 random(7);
  const std::string seed = EncodeHandOver({"abc", "[cmd-line(\"x\")]"});
  for (int round = 0; round < 20000; ++round) {
    std::string bytes = seed.substr(0, random() % (seed.size() + 1));
    for (int flips = random() % 4; flips > 0 && !bytes.empty(); --flips)
      bytes[random() % bytes.size()] = char(random());
    bool incomplete = false;
    if (auto message = DecodeHandOver(bytes, &incomplete)) {
      EXPECT_LE(message->token.size() + message->command.size() + 8, bytes.size());
    }
  }
}

class Listener : public ::testing::Test {
 protected:
  void SetUp() override { path = (picora::test::MakeTempDir("sock") / "s.sock").string(); }
  std::string path;
  app::InstanceListener listener;
  std::mutex lock;
  std::vector<HandOver> received;
  app::InstanceListener::Handler Collect(bool answer = true) {
    return [this, answer](HandOver m) {
      std::lock_guard<std::mutex> guard(lock);
      received.push_back(std::move(m));
      return answer;
    };
  }
};

TEST_F(Listener, AnswersTakenOrRefusedAsTheHandlerSays) {
  ASSERT_TRUE(listener.Start(path, Collect(true)));
  EXPECT_EQ(app::SendHandOver(path, {"t", "[cmd-line()]"}, 2000), HandOverResult::kTaken);
  listener.Stop();
  ASSERT_TRUE(listener.Start(path, Collect(false)));
  EXPECT_EQ(app::SendHandOver(path, {"", "[edit()]"}, 2000), HandOverResult::kRefused);
  listener.Stop();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].token, "t");
  EXPECT_EQ(received[1].command, "[edit()]");
}

TEST_F(Listener, ReplacesASocketLeftBehindButNothingElse) {
  // A socket file nobody listens on, as a killed instance leaves it.
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
  EXPECT_EQ(app::SendHandOver(path, {"", "[x()]"}, 100), HandOverResult::kNoListener);
  ASSERT_TRUE(listener.Start(path, Collect()));
  EXPECT_EQ(app::SendHandOver(path, {"", "[x()]"}, 2000), HandOverResult::kTaken);
  listener.Stop();
  EXPECT_FALSE(std::filesystem::exists(path));  // removed when the listener stops

  picora::test::WriteFile(path, "a user's file");
  EXPECT_FALSE(listener.Start(path, Collect()));
  EXPECT_EQ(picora::test::ReadFile(path), "a user's file");
}

TEST_F(Listener, StalledPeerIsDroppedAndTheNextOneHeard) {
  ASSERT_TRUE(listener.Start(path, Collect()));
  const int stalled = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::connect(stalled, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string partial = U32(2) + "a";  // promises more than it sends
  ASSERT_EQ(::write(stalled, partial.data(), partial.size()), ssize_t(partial.size()));
  EXPECT_EQ(app::SendHandOver(path, {"", "[cmd-line()]"}, 5000), HandOverResult::kTaken);
  char answer = 9;
  EXPECT_EQ(::read(stalled, &answer, 1), 1);
  EXPECT_EQ(answer, 0);  // refused
  ::close(stalled);
  listener.Stop();
  ASSERT_EQ(received.size(), 1u);
}

TEST_F(Listener, ManyStalledPeersNeverHoldUpARealOne) {
  ASSERT_TRUE(listener.Start(path, Collect()));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  // More silent peers than the listen queue holds, and more than the listener keeps open.
  std::vector<int> stalled;
  for (int i = 0; i < 80; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    stalled.push_back(fd);
  }
  // Far below the two seconds one stalled peer may keep its slot.
  EXPECT_EQ(app::SendHandOver(path, {"", "[cmd-line(\"a\")]"}, 1000), HandOverResult::kTaken);
  for (int fd : stalled) ::close(fd);
  listener.Stop();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].command, "[cmd-line(\"a\")]");
}

// An instance that ends with the connection in its queue closes it without a word: that is
// no listener, told at once, not a silent one waited for to the end.
TEST_F(Listener, AConnectionClosedWithoutAnAnswerMeansNobodyListens) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  std::thread ending([fd] {
    const int connection = ::accept(fd, nullptr, nullptr);
    ::close(connection);
    ::close(fd);
  });
  // Told at once: long before the sender's time-out of a minute, however busy the machine.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(app::SendHandOver(path, {"", "[cmd-line()]"}, 60000), HandOverResult::kNoListener);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  ending.join();
  ::unlink(path.c_str());
}

TEST_F(Listener, SilentListenerLetsTheSenderGiveUpInTime) {
  ASSERT_TRUE(listener.Start(path, Collect(), /*silent=*/true));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(app::SendHandOver(path, {"", "[cmd-line()]"}, 200), HandOverResult::kNoAnswer);
  const auto waited = std::chrono::steady_clock::now() - start;
  // Not before its time-out; and it does give up (a bound only a sender that waited on
  // regardless would reach, however busy the machine).
  EXPECT_GE(waited, std::chrono::milliseconds(190));
  EXPECT_LT(waited, std::chrono::seconds(30));
  listener.Stop();
  EXPECT_TRUE(received.empty());
}

}  // namespace
