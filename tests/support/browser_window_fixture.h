#pragma once
// What a real browser window needs around it, as the program gives it: the hub's services
// (file types, browse and scan, thumbnail cache), the bundled plug-ins, a catalog of the
// test's own, and message boxes of both layers answered instead of shown (a modal box would
// hold the test until it times out). Each test starts as the program's first start for the
// user and leaves no layout or placement behind: a window restores what the last one saved.
// A fixture's options are saved once more when they go, after its TearDown: what a test starts
// with is what SetUp leaves.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/settings/options.h"
#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "bundled_plugins.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/message_box.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "platform/registry.h"
#include "properties/property_framework.h"
#include "test_env.h"
#include "trees/tree_choosers.h"
#include "ui/message_box.h"

namespace browser_test {

class BrowserWindowFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static const bool ready = [] {
      foundation::ThreadLib::Init();
      FileTypeRegistry::InstallServices();
      CCategoryManager::InstallServices();
      CFolderTree::InstallServices();
      InstallMetadataService();
      RegisterBrowseAndScanServices();
      app::RegisterThumbnailCacheService();
      // The side subsystems the windows' panes reach through slots.
      RegisterPropertyPageFramework();
      RegisterTreeChoosers();
      return true;
    }();
    (void)ready;
    // The suite owns the folder cache: the folders (and the archives they opened) are
    // closed at its end, while the plug-ins they use are still there.
    FolderFactory::Init();
    picora::test::BundledPlugInsSuite::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    FolderFactory::Exit();
    picora::test::BundledPlugInsSuite::TearDownTestSuite();
  }

  void SetUp() override {
    ForgetProgramSettings();
    ReleaseHeldKeys();
    previousBox_ = foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return foundation::IDOK;
    });
    previousUiBox_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return ui::IDOK;
    });
  }
  void TearDown() override {
    CloseCatalog();
    ui::SetMessageBoxHook(previousUiBox_);
    foundation::SetMessageBoxHook(previousBox_);
    ForgetProgramSettings();
  }
  // The keyboard as the application last saw it is process-wide: a test that ended with a
  // modifier down (a Shift-click) would hand it to the next, whose Delete then skips the
  // trash. Each test starts with every modifier released.
  static void ReleaseHeldKeys() {
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    if (held == Qt::NoModifier) return;
    QWidget receiver;
    for (const auto& [modifier, key] :
         {std::pair{Qt::ShiftModifier, Qt::Key_Shift},
          std::pair{Qt::ControlModifier, Qt::Key_Control}, std::pair{Qt::AltModifier, Qt::Key_Alt},
          std::pair{Qt::MetaModifier, Qt::Key_Meta}})
      if (held & modifier) QTest::keyRelease(&receiver, key);
  }
  // Closes a browser window as the program's close begins: its size workers and the hub's
  // scan jobs end first, so none of them calls into a window half destroyed.
  template <class Window>
  void CloseWindow(std::unique_ptr<Window>& window) {
    if (!window) return;
    window->QuitTotalSizeWorkers();
    if (auto* jobs = hub->GetBrowseAndScanManager()) jobs->CancelAllJobsAndWait();
    window.reset();
  }
  // The program's settings and the tests' own window settings ("Software\\PicoraTest\\...",
  // where a fixture's COptions keeps what its window saved): a test never meets the view
  // modes, filters or search choices an earlier one left.
  static void ForgetProgramSettings() {
    picora::test::TempRoot();  // the registry lives below it
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kTestSettingsRoot);
  }
  static constexpr const char* kTestSettingsRoot = "Software\\PicoraTest";

  // A new catalog of the test's own, opened as the program opens it at start; the hub over
  // it. A test whose application opens the catalog itself does not call this.
  void OpenCatalog() {
    ASSERT_EQ(catalog::DBClientStartup(&handlers), 1);
    catalogOpen_ = true;
    catalogFolder = picora::test::MakeTempDir("browser-catalog").string() + "/";
    catalog::CLocalDatabase db(catalogFolder);
    ASSERT_EQ(catalog::DBCreateCatalog(&db), catalog::kClientOk);
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
  }
  // The windows over the hub are gone by now.
  void CloseCatalog() {
    hub.reset();
    if (!catalogOpen_) return;
    catalog::DBClientStop();
    catalog::DBClientShutdown();
    FolderFactory::ForgetCatalogIds();
    catalogOpen_ = false;
  }

  CDBNotificationHandlers handlers;
  std::string catalogFolder;
  std::unique_ptr<DataManager> hub;
  std::vector<std::string> boxes;  // the texts of the boxes answered, in order

 private:
  bool catalogOpen_ = false;
  foundation::MessageBoxHook previousBox_;
  ui::MessageBoxHook previousUiBox_;
};

}  // namespace browser_test
