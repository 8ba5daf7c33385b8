// The built program run twice with one settings folder: the browser window's saved layout
// after the second run is byte for byte the one the first run left (a layout that drifted a
// little on every start would wander off over the weeks).
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "app/settings/options_template.h"
#include "browser/browser_frame.h"
#include "platform/registry.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Every value under the key, by name.
std::map<std::string, std::string> Values(const std::string& key) {
  std::map<std::string, std::string> out;
  HKEY k = nullptr;
  if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, key.c_str(), platform::KEY_READ, &k) !=
      ERROR_SUCCESS)
    return out;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof(name);
    std::string data(1 << 16, '\0');
    DWORD dataSize = DWORD(data.size());
    DWORD type = 0;
    if (platform::RegEnumValue(k, i, name, &nameSize, &type, reinterpret_cast<BYTE*>(data.data()),
                               &dataSize) != ERROR_SUCCESS)
      break;
    data.resize(dataSize);
    out[std::string(name, nameSize)] = data;
  }
  platform::RegCloseKey(k);
  return out;
}

class BrowserProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // The program starts as on the user's first start (the settings are shared with it).
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    dir_ = picora::test::MakeTempDir("program");
    log_ = (dir_ / "events.log").string();
  }

  QProcess* Start(const QStringList& args) {
    auto* process = new QProcess();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("PICORA_TEST_EVENT_LOG", QString::fromStdString(log_));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(dir_.string()));
    process->start(QString::fromStdString((picora::test::ExecutableDir() / "picora").string()),
                   args);
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }
  bool WaitForLine(const std::string& line, int count) const {
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < end) {
      const std::string text = picora::test::ReadFile(log_);
      int seen = 0;
      for (std::size_t at = text.find(line + "\n"); at != std::string::npos;
           at = text.find(line + "\n", at + 1))
        ++seen;
      if (seen >= count) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
  // One run of the program: started, its browser through its deferred start, ended by a
  // second start's "/kill".
  void RunOnce(int run) {
    std::unique_ptr<QProcess> first(Start({}));
    ASSERT_TRUE(WaitForLine("tip of the day", run));
    std::unique_ptr<QProcess> kill(Start({"/kill"}));
    ASSERT_TRUE(kill->waitForFinished(15000));
    ASSERT_TRUE(first->waitForFinished(15000));
    EXPECT_EQ(first->exitCode(), 0);
  }

  fs::path dir_;
  std::string log_;
};

TEST_F(BrowserProgram, ASecondRunLeavesTheLayoutByteEqual) {
  const std::string layout = CBrowser::LayoutKey() + "\\Browser";
  RunOnce(1);
  const auto afterFirst = Values(layout);
  ASSERT_TRUE(afterFirst.count("State"));
  ASSERT_FALSE(afterFirst.at("State").empty());
  const auto placementFirst = Values(app::kRegistryRoot).at(kBrowserPlacementValue);
  EXPECT_EQ(placementFirst.size(), 44u);

  RunOnce(2);
  EXPECT_EQ(Values(layout), afterFirst);
  EXPECT_EQ(Values(app::kRegistryRoot).at(kBrowserPlacementValue), placementFirst);
  EXPECT_FALSE(Values(CBrowser::DefaultLayoutKey() + "\\Browser").empty());
}

}  // namespace
