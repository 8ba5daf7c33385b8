#pragma once
// A hub over a new real catalog: its session is the real one working through the client, its
// folders come from the folder factory, and the volumes the folders lie on come from a
// mount-table fixture. Shared by the tests of folder records, stored thumbnails and queries.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog_session_hub.h"
#include "foundation/threads/thread_lib.h"
#include "model/catalog_ids.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/folder_factory.h"
#include "test_env.h"

namespace model_test {

// The started client, a new catalog in a fresh folder `t`, and the folder factory.
template <class Hub = CatalogHub>
struct CatalogHubTest : ::testing::Test {
  void SetUp() override {
    foundation::ThreadLib::Init();
    ASSERT_EQ(catalog::DBClientStartup(&handlers), 1);
    t = picora::test::MakeTempDir("catalog-hub");
    catalogFolder = (t / "catalog").string() + "/";
    catalog::CLocalDatabase db(catalogFolder);
    ASSERT_EQ(catalog::DBCreateCatalog(&db), catalog::kClientOk);
    hub = std::make_unique<Hub>(catalogFolder);
    FolderFactory::Init();
  }
  void TearDown() override {
    FolderFactory::Exit();
    catalog_ids::SetMountTableSource({});
    hub.reset();
    catalog::DBClientStop();
    catalog::DBClientShutdown();
  }
  // Mount tables of the fixture: `text` with "@" standing for the test's folder.
  void Mounts(std::string text) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, t.string());
    const platform::MountProbe probe{(t / "sysblock").string(), (t / "disk").string()};
    catalog_ids::SetMountTableSource(
        [text, probe] { return platform::ParseMountInfo(text, probe); });
  }
  FolderPtr Folder(const std::filesystem::path& p) {
    std::filesystem::create_directories(p);
    return FolderFactory::GetFolder(p.string(), nullptr, hub.get(), {});
  }

  CDBNotificationHandlers handlers;
  std::filesystem::path t;
  std::string catalogFolder;
  std::unique_ptr<Hub> hub;
};

}  // namespace model_test
