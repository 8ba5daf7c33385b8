/*
 * Drives one news client per test and checks what Connect, QueryConnectionText and UpdateNewsgate
 * return, hand back and remember. The fixture's hook answers each message box with IDYES and keeps
 * its text, so no box waits for a user and a test can also show that none appeared. Connect
 * reports through its text argument but UpdateNewsgate through a box, which is why the two tests
 * look in different places.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/picora_newsgate.h"
#include "foundation/util/message_box.h"
#include "test_env.h"

namespace app {
namespace {

namespace fs = std::filesystem;

class NewsgateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
      messages_.push_back(r.text);
      return foundation::IDYES;
    });
  }
  // The hook captured this fixture, so left set it would write into a destroyed messages_.
  void TearDown() override { foundation::SetMessageBoxHook(nullptr); }

  CPicoraAppInfo info_;
  std::vector<std::string> messages_;
};

TEST_F(NewsgateTest, ConnectFindsNoServiceAndSaysSo) {
  CPicoraNewsgate client(&info_, NewsgateDataFolder());
  EXPECT_EQ(client.GetDataFolder(), (picora::test::TempRoot() / "data/picora/news").string());
  EXPECT_TRUE(fs::is_directory(client.GetDataFolder()));
  struct Case {
    int lastStatus;
    bool hasConnected;
    int kind, mode;
    bool connects;  // whether a connection is tried at all
  };
  const Case cases[] = {
      {-1, false, kNewsStandardConnection, kNewsModeQuiet, true},
      {5, true, kNewsStandardConnection, kNewsModeQuiet, true},
      // Nothing new to ask for in this run: no connection.
      {0, true, kNewsStandardConnection, kNewsModeQuiet, false},
      {0, true, kNewsStandardConnection, kNewsModeQuery, true},
      {0, true, 4, kNewsModeQuiet, true},
  };
  for (const Case& c : cases) {
    // One client serves all rows, so state left by the row before is overwritten and connections
    // are counted as a difference.
    client.SetLastStatus(c.lastStatus);
    client.SetHasConnected(c.hasConnected);
    const int before = client.GetConnectionCount();
    // A skipped connection leaves this preset alone; a tried one replaces it.
    std::string text = "sent";
    int result = -1;
    EXPECT_EQ(client.Connect(nullptr, c.kind, c.mode, &result, text), 0);
    EXPECT_EQ(client.GetConnectionCount() - before, c.connects ? 1 : 0);
    if (c.connects) {
      EXPECT_EQ(text, "目前沒有可連接的新聞服務。");
      // A try that finds no service drops the connected flag and keeps the kind as status: row {0,
      // true, 4, quiet} ends with false and 4.
      EXPECT_FALSE(client.GetHasConnected());
      EXPECT_EQ(client.GetLastStatus(), c.kind);
    } else {
      EXPECT_EQ(text, "sent");
      EXPECT_TRUE(client.GetHasConnected());
    }
  }
  std::string text = "old";
  EXPECT_EQ(client.QueryConnectionText(nullptr, text), 0);
  EXPECT_EQ(text, "目前沒有可連接的新聞服務。");
  EXPECT_TRUE(messages_.empty());
}

TEST_F(NewsgateTest, UpdatesInstallNothing) {
  CPicoraNewsgate client(&info_, NewsgateDataFolder());
  std::string text;
  int result = 0;
  EXPECT_EQ(client.Connect(nullptr, kNewsUpdateCheck, kNewsModeQuiet, &result, text), 0);
  EXPECT_NE(text.find("套件"), std::string::npos);
  // Asked to replace itself, the client refuses and says where updates come from.
  EXPECT_FALSE(client.UpdateNewsgate(nullptr));
  // Fatal, because the next line indexes the first message.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("套件"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(client.GetDataFolder()));
}

}  // namespace
}  // namespace app
