// The server configuration dialog headless: the address choice it opens on and what it
// stores, the range checks of port and time-out before any port test, a port that another
// program holds on this machine refused with a message, and the enables of the log folder and
// the notification-area option.
#include "share/dialogs/server_config_dialog.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QComboBox>
#include <string>
#include <vector>

#include "share/dialogs/server_option_rules.h"
#include "ui/controls/combo_box.h"
#include "ui/message_box.h"

namespace share_test {
namespace {

using Dlg = share::COptionsPhotoServerWebserverDlg;
using Strings = std::vector<std::string>;

// A socket of another program, listening on every interface at a port the system chose.
class HeldPort {
 public:
  HeldPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(fd_, 4) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~HeldPort() {
    if (fd_ >= 0) close(fd_);
  }
  // Frees the port and answers it: nothing listens there afterwards.
  int Release() {
    close(fd_);
    fd_ = -1;
    return port_;
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class ServerConfigDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& request) {
      boxes.push_back(request.text);
      return ui::IDOK;
    });
  }
  void TearDown() override { ui::SetMessageBoxHook(previous_); }

  Strings boxes;

 private:
  ui::MessageBoxHook previous_;
};

TEST_F(ServerConfigDialog, OpensOnTheStoredAddressAndStoresTheChoice) {
  struct Case {
    const char* stored;
    int selected;
    int chosen;
    const char* result;
  };
  const Case cases[] = {
      {"", 0, 2, "192.168.7.9"},
      {"192.168.7.9", 2, 1, "127.0.0.1"},
      {"10.9.9.9", 0, 0, ""},  // no longer a local address: every address
  };
  HeldPort probe;
  const int freePort = probe.Release();
  for (const Case& c : cases) {
    Dlg dlg(nullptr, {"192.168.7.9"});
    dlg.address = c.stored;
    dlg.port = freePort;
    ASSERT_TRUE(dlg.Create());
    auto* list = dlg.GetDlgItem<ui::ComboBox>(Dlg::kAddressList);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetCurSel(), c.selected) << c.stored;
    static_cast<QComboBox*>(list)->setCurrentIndex(c.chosen);  // as the user chooses
    // Every address and a network address let other computers in; loopback does not.
    EXPECT_EQ(dlg.GetDlgItem(Dlg::kNetworkNote)->isVisibleTo(&dlg), c.chosen != 1) << c.chosen;
    dlg.OnOK();
    EXPECT_EQ(dlg.GetResult(), ui::IDOK) << c.stored;
    EXPECT_EQ(dlg.address, c.result) << c.stored;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(ServerConfigDialog, RangesAndAHeldPortKeepTheDialogOpen) {
  HeldPort held;
  ASSERT_GT(held.port(), 0);
  HeldPort probe;
  const int freePort = probe.Release();
  struct Case {
    std::string port, timeout;
    bool closes;
    const char* messagePart;
  };
  const Case cases[] = {
      {"0", "60", false, "65535"},
      {"65536", "60", false, "65535"},
      {std::to_string(freePort), "9", false, "300"},
      {std::to_string(freePort), "301", false, "300"},
      {std::to_string(held.port()), "60", false, "請更改端口"},
      {std::to_string(freePort), "60", true, nullptr},
  };
  for (const Case& c : cases) {
    boxes.clear();
    Dlg dlg(nullptr, {});
    ASSERT_TRUE(dlg.Create());
    dlg.SetDlgItemText(Dlg::kPortEdit, c.port);
    dlg.SetDlgItemText(Dlg::kTimeoutEdit, c.timeout);
    dlg.OnOK();
    EXPECT_EQ(dlg.GetResult() == ui::IDOK, c.closes) << c.port << " " << c.timeout;
    if (c.closes) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(dlg.port, freePort);
      EXPECT_EQ(dlg.timeoutSec, 60);
    } else {
      ASSERT_EQ(boxes.size(), 1u) << c.port << " " << c.timeout;
      EXPECT_NE(boxes[0].find(c.messagePart), std::string::npos) << boxes[0];
    }
  }
}

TEST_F(ServerConfigDialog, ChecksEnableTheirDependents) {
  Dlg dlg(nullptr, {});
  dlg.logEnabled = false;
  dlg.runOnExit = true;
  ASSERT_TRUE(dlg.Create());
  EXPECT_FALSE(dlg.GetDlgItem(Dlg::kLogPathEdit)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(Dlg::kBrowseButton)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(Dlg::kRunMonitorCheck)->isEnabled());
  dlg.CheckDlgButton(Dlg::kLogCheck, 1);
  dlg.OnLogCheck();
  dlg.CheckDlgButton(Dlg::kRunOnExitCheck, 0);
  dlg.OnRunOnExitCheck();
  EXPECT_TRUE(dlg.GetDlgItem(Dlg::kLogPathEdit)->isEnabled());
  EXPECT_TRUE(dlg.GetDlgItem(Dlg::kBrowseButton)->isEnabled());
  EXPECT_FALSE(dlg.GetDlgItem(Dlg::kRunMonitorCheck)->isEnabled());
}

}  // namespace
}  // namespace share_test
