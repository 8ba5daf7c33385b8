#pragma once
// An application object built in the test process, without its run: the command line, the
// window tables and the tray are driven directly. Message boxes are collected, not shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/instance_channel.h"
#include "app/picora_app.h"
#include "app/stand_ins.h"
#include "foundation/registry/reg_key.h"
#include "foundation/threads/thread_lib.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"
#include "viewer_double.h"

namespace app::test {

class AppFixture : public ::testing::Test {
 protected:
  // Each test is the program's first start for its user: the settings a test left (the
  // first-run mark, "RunInTray", the viewer's start-up mode) never reach the next one.
  void SetUp() override {
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, kRegistryRoot);
    previousHook_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& request) {
      messages.push_back(request.text);
      return ui::MessageBoxButtons(request.type).front();
    });
    cwd = picora::test::MakeTempDir("cwd").string();
    // The program's start-up registers its main thread before any window opens the catalog
    // client, whose threads answer only registered threads.
    foundation::ThreadLib::Init();
    previousViewers_ = ViewerFactorySlot();
    ViewerFactorySlot() = &viewers_;
  }
  void TearDown() override {
    application.reset();
    ViewerFactorySlot() = previousViewers_;
    ui::SetMessageBoxHook(previousHook_);
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, kRegistryRoot);
  }

  CPicoraApp& MakeApp(std::vector<std::string> args = {}) {
    application.reset();
    application = std::make_unique<CPicoraApp>(channel, std::move(args), cwd);
    return *application;
  }
  int Process(const std::vector<std::string>& args) {
    if (!application) MakeApp();
    return CCommandLine(*application, cwd).Process(args);
  }
  static void SetNumber(const char* name, DWORD value) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kRegistryRoot);
    key.SetDWORD(name, value);
  }
  static void SetText(const char* name, const std::string& value) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kRegistryRoot);
    key.SetString(name, value);
  }
  static std::string Text(UINT id) { return resources::LoadString(id); }
  static void Pump() {
    QApplication::processEvents();
    QApplication::processEvents();
  }

  StandInBrowser* Browser(std::size_t i) const {
    return dynamic_cast<StandInBrowser*>(application->Browsers().at(i));
  }
  ViewerDouble* Viewer(std::size_t i) const {
    return dynamic_cast<ViewerDouble*>(application->Viewers().at(i));
  }
  std::string MakeFolder(const std::string& name) const {
    const auto path = std::filesystem::path(cwd) / name;
    std::filesystem::create_directories(path);
    return path.string();
  }

  CInstanceChannel channel;
  std::unique_ptr<CPicoraApp> application;
  std::vector<std::string> messages;
  std::string cwd;

 private:
  ui::MessageBoxHook previousHook_;
  ViewerDoubleFactory viewers_;
  ViewerFactory* previousViewers_ = nullptr;
};

}  // namespace app::test
