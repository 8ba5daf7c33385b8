// The plug-in settings sheet, headless: its pages follow the kind mask, moves change the
// order that the next start finds, Cancel puts back what the sheet found, and the settings
// dialog of a disabled plug-in is not opened.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "plugins/plugin_manager.h"
#include "plugins/view/plugin_settings_sheet.h"
#include "test_env.h"
#include "ui/views/list_ctrl.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using plugins::PlugInSettingsPage;
using plugins::PlugInSettingsSheet;

fs::path TestPlugIn(const std::string& name) {
  return fs::path(PICORA_TEST_PLUGIN_DIR) / (name + ".apl");
}

// Three copies of the good test decoder (a, b, c) and the file with every other kind.
class SettingsSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempDir("apl");
    for (const char* name : {"a.apl", "b.apl", "c.apl"})
      fs::copy_file(TestPlugIn("id_good"), folder_ / name);
    fs::copy_file(TestPlugIn("all_kinds"), folder_ / "all_kinds.apl");
    appFolder_ = MakeTempDir("app");
    Start();
  }

  void Start() {
    manager_.reset();
    store_.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder_.string());
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = appFolder_.string();
    record.quiet = true;
    manager_->Initialize(record);
    manager_->RegisterPlugIns(-1);
  }

  std::vector<std::string> DecoderOrder() {
    plugins::PlugInTable table;
    manager_->GetDecoderPlugIns(table);
    std::vector<std::string> names;
    for (plugins::PlugIn* p : table) names.push_back(p->FileName());
    return names;
  }

  static void Click(PlugInSettingsPage* page, UINT id) {
    auto* button = qobject_cast<QPushButton*>(page->GetDlgItem(id));
    ASSERT_NE(button, nullptr);
    button->click();
  }

  plugins::MemorySettingsStore store_;
  fs::path folder_, appFolder_;
  std::unique_ptr<plugins::PlugInManager> manager_;
};

TEST_F(SettingsSheetTest, PagesFollowTheMask) {
  EXPECT_EQ(plugins::ShowPlugInSettings(*manager_, nullptr, nullptr, 0), -1);
  struct Case {
    int mask;
    std::vector<std::string> captions;
  };
  const Case cases[] = {
      {-1, {"圖像解碼", "圖像編碼", "壓縮檔", "相機", "指令", "延伸窗格"}},
      {plugins::kCamera | plugins::kDecoder, {"圖像解碼", "相機"}},
      {plugins::kPane, {"延伸窗格"}},
  };
  for (const Case& c : cases) {
    PlugInSettingsSheet sheet(*manager_, nullptr, nullptr, c.mask);
    std::vector<std::string> captions;
    for (int i = 0; i < sheet.GetPageCount(); ++i) captions.push_back(sheet.Page(i)->GetCaption());
    EXPECT_EQ(captions, c.captions);
  }
}

TEST_F(SettingsSheetTest, MovesKeptByOkAreTheOrderOfTheNextStart) {
  ASSERT_EQ(DecoderOrder(), (std::vector<std::string>{"a.apl", "b.apl", "c.apl"}));
  {
    PlugInSettingsSheet sheet(*manager_, nullptr, nullptr, plugins::kDecoder);
    sheet.Create();
    PlugInSettingsPage* page = sheet.Page(0);
    ui::ListCtrl* list = page->List();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(0, 0), page->RowPlugIn(0)->GetDisplayText(0));
    EXPECT_EQ(page->RowPlugIn(0)->FileName(), "a.apl");
    EXPECT_FALSE(page->GetDlgItem(PlugInSettingsPage::kMoveUp)->isEnabled());
    Click(page, PlugInSettingsPage::kMoveDown);
    Click(page, PlugInSettingsPage::kMoveDown);
    EXPECT_EQ(page->RowPlugIn(2)->FileName(), "a.apl");
    EXPECT_EQ(list->GetNextItem(-1, ui::LVNI_FOCUSED), 2);
    EXPECT_FALSE(page->GetDlgItem(PlugInSettingsPage::kMoveDown)->isEnabled());
    sheet.PressButton(ui::PSBTN_OK);
  }
  manager_->SortTables(plugins::kDecoder);
  EXPECT_EQ(DecoderOrder(), (std::vector<std::string>{"b.apl", "c.apl", "a.apl"}));
  Start();  // the next start reads the cache
  EXPECT_EQ(DecoderOrder(), (std::vector<std::string>{"b.apl", "c.apl", "a.apl"}));
}

TEST_F(SettingsSheetTest, CancelPutsBackFlagsAndPriorities) {
  plugins::PlugInTable cameras;
  manager_->GetCameraPlugIns(cameras);
  ASSERT_EQ(cameras.size(), 1u);
  plugins::PlugIn* camera = cameras[0];
  const std::vector<std::string> decoders = DecoderOrder();
  {
    PlugInSettingsSheet sheet(*manager_, nullptr, nullptr, plugins::kCamera | plugins::kDecoder);
    sheet.Create();
    sheet.SetActivePage(1);
    PlugInSettingsPage* page = sheet.Page(1);
    ASSERT_EQ(page->List()->GetItemCount(), 1);
    page->List()->SetCheck(0, false);
    EXPECT_FALSE(camera->flags & plugins::PlugIn::kEnabled);  // at once, while the sheet is open
    sheet.SetActivePage(0);
    Click(sheet.Page(0), PlugInSettingsPage::kMoveDown);
    sheet.PressButton(ui::PSBTN_CANCEL);
  }
  EXPECT_TRUE(camera->flags & plugins::PlugIn::kEnabled);
  manager_->SortTables(plugins::kDecoder);
  EXPECT_EQ(DecoderOrder(), decoders);
  Start();
  manager_->GetCameraPlugIns(cameras);
  EXPECT_TRUE(cameras[0]->flags & plugins::PlugIn::kEnabled);
}

TEST_F(SettingsSheetTest, PropertiesOpensOnlyAnEnabledPlugInsDialog) {
  // Our own load keeps the file's counter alive across the host's loads and unloads.
  void* own = dlopen((folder_ / "a.apl").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(own, nullptr);
  auto count = reinterpret_cast<int32_t (*)()>(dlsym(own, "TestDialogCount"));
  ASSERT_NE(count, nullptr);
  {
    PlugInSettingsSheet sheet(*manager_, nullptr, nullptr, plugins::kDecoder);
    sheet.Create();
    PlugInSettingsPage* page = sheet.Page(0);
    ASSERT_EQ(page->RowPlugIn(0)->FileName(), "a.apl");
    const int before = count();
    page->OnProperties();
    EXPECT_EQ(count(), before + 1);
    page->List()->SetCheck(0, false);
    EXPECT_FALSE(page->GetDlgItem(PlugInSettingsPage::kProperties)->isEnabled());
    page->OnProperties();
    EXPECT_EQ(count(), before + 1);
    sheet.PressButton(ui::PSBTN_CANCEL);
  }
  dlclose(own);
}

}  // namespace
}  // namespace picora::test
