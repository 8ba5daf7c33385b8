#pragma once
// An application object built in the test process, without its run: the command line, the
// window tables and the tray are driven directly. Its browsers are the real browser windows
// over the real folder model, registered for each application object as the program's start
// registers them; its viewers are doubles that record what they were asked to show. Message
// boxes are collected, not shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/instance_channel.h"
#include "app/picora_app.h"
#include "browser/browser_frame.h"
#include "foundation/registry/reg_key.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/message_box.h"
#include "model/folder_factory.h"
#include "model/folder_model.h"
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
    // The tip of the day would hold every first browser of a user; the test that looks at it
    // asks for it.
    SetNumber("ShowTipOfDay", 0);
    previousHook_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& request) {
      messages.push_back(request.text);
      return ui::MessageBoxButtons(request.type).front();
    });
    previousFoundationHook_ =
        foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& request) {
          messages.push_back(request.text);
          return foundation::IDOK;
        });
    cwd = picora::test::MakeTempDir("cwd").string();
    // A browser started without a folder opens the pictures folder: the test's own.
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    previousPictures_ = pictures ? std::optional<std::string>(pictures) : std::nullopt;
    pictures_ = MakeFolder("Pictures");
    setenv("XDG_PICTURES_DIR", pictures_.c_str(), 1);
    // The program's start-up registers its main thread before any window opens the catalog
    // client, whose threads answer only registered threads.
    foundation::ThreadLib::Init();
    // The test owns the folder cache, as the program's start-up does for its run: the
    // windows made without a run list their folders through it too.
    FolderFactory::Init();
  }
  void TearDown() override {
    application.reset();
    FolderFactory::Exit();
    if (previousPictures_)
      setenv("XDG_PICTURES_DIR", previousPictures_->c_str(), 1);
    else
      unsetenv("XDG_PICTURES_DIR");
    foundation::SetMessageBoxHook(previousFoundationHook_);
    ui::SetMessageBoxHook(previousHook_);
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, kRegistryRoot);
  }

  // A new application object (the last one goes first) with the parts the program's start
  // registers for it: the folder model and the browser windows; the viewers are doubles.
  CPicoraApp& MakeApp(std::vector<std::string> args = {}) {
    application.reset();
    application = std::make_unique<CPicoraApp>(channel, std::move(args), cwd);
    RegisterFolderModel();
    RegisterBrowserFactory();
    ViewerFactorySlot() = &viewers_;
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

  CBrowser* Browser(std::size_t i) const {
    return dynamic_cast<CBrowser*>(application->Browsers().at(i));
  }
  // The one folder the browser shows; empty when it shows none or several.
  std::string FolderOf(std::size_t i) const {
    DirEntryRefCountPtr folder;
    if (!Browser(i)->GetSingleFolder(folder)) return {};
    return folder->GetPath();
  }
  ViewerDouble* Viewer(std::size_t i) const {
    return dynamic_cast<ViewerDouble*>(application->Viewers().at(i));
  }
  std::string MakeFolder(const std::string& name) const {
    const auto path = std::filesystem::path(cwd) / name;
    std::filesystem::create_directories(path);
    return path.string();
  }
  const std::string& PicturesFolder() const { return pictures_; }

  CInstanceChannel channel;
  std::unique_ptr<CPicoraApp> application;
  std::vector<std::string> messages;
  std::string cwd;

 private:
  ui::MessageBoxHook previousHook_;
  foundation::MessageBoxHook previousFoundationHook_;
  std::optional<std::string> previousPictures_;
  std::string pictures_;
  ViewerDoubleFactory viewers_;
};

}  // namespace app::test
