// The windows of the fault handling, driven headless: the quarantine question through the
// program's message box, the error dialog, the quarantine list dialog and the registration
// progress window.
#include "plugins/view/fault_dialogs.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "test_env.h"
#include "ui/controls/buttons.h"
#include "ui/controls/static.h"
#include "ui/message_box.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;

fs::path TestPlugIn(const std::string& name) {
  return fs::path(PICORA_TEST_PLUGIN_DIR) / (name + ".apl");
}

// Gives each test its own plug-in folder, application folder and in-memory settings, so a
// quarantine or registration left by one test can't reach the next.
class FaultWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempDir("apl");
    // The folder setting goes into the store before the manager is created and initialized, so
    // plug-ins a test copies into folder_ are found by RegisterPlugIns.
    store_.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder_.string());
    manager_ = std::make_unique<plugins::PlugInManager>(&store_, &prompts_);
    plugins::InitRecord record;
    record.applicationFolder = MakeTempDir("app").string();
    manager_->Initialize(record);
  }

  plugins::MemorySettingsStore store_;
  plugins::WindowFaultPrompts prompts_;
  fs::path folder_;
  // Declared after store_ and prompts_, so it is destroyed first, while the pointers it was given
  // still refer to live objects.
  std::unique_ptr<plugins::PlugInManager> manager_;
};

TEST_F(FaultWindows, QuarantineQuestionUsesTheMessageBox) {
  fs::copy_file(TestPlugIn("id_crash"), folder_ / "id_crash.apl");
  manager_->RegisterPlugIns(plugins::kDecoder);
  std::vector<ui::MessageBoxRequest> asked;
  // The hook answers Yes without opening a window. It writes to the local vector by reference, so
  // the previous hook is put back before the first ASSERT could return early.
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked.push_back(r);
    return ui::IDYES;
  });
  const std::string path = (folder_ / "bad.tst").string();
  const std::string bytes = "CRASH";
  // The request only points into path and bytes, so both must outlive the search below.
  IDP_OpenRequestS request{};
  request.name = path.c_str();
  request.data = reinterpret_cast<const uint8_t*>(bytes.data());
  request.size = bytes.size();
  EXPECT_EQ(manager_->FindDecoderForFile(&request, nullptr, nullptr, true), nullptr);
  ui::SetMessageBoxHook(previous);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Unrecoverable Plug-in Error");
  // The question names just the file, bad.tst, while the quarantine checked below records the full
  // path.
  EXPECT_EQ(asked[0].text,
            "The file bad.tst is corrupt and causing plug-in errors. Should this file be added to "
            "the quarantine?");
  EXPECT_EQ(asked[0].type, ui::MB_YESNO | ui::MB_ICONERROR);
  EXPECT_EQ(manager_->GetQuarantine().files(), std::vector<std::string>{path});
}

TEST_F(FaultWindows, ErrorDialogAnswersDisableAndForever) {
  plugins::ID_PlugIn decoder(manager_.get());
  decoder.path = TestPlugIn("id_crash").string();
  struct Case {
    bool permanently;
    UINT button;
    bool disable;
  };
  // The third case ticks the box but answers No: disable is false, so permanently must be false
  // too, whatever the box says.
  for (const Case& c :
       {Case{true, ui::IDYES, true}, Case{false, ui::IDYES, true}, Case{true, ui::IDNO, false}}) {
    plugins::PlugInErrorDlg dlg(decoder,
                                "Picora 偵測到此外掛程式已造成無法復原的錯誤。外掛程式已終止。");
    // DoModal blocks until a button ends the dialog, so the checks and the click are queued first
    // and run inside its event loop. The references stay valid because DoModal returns within the
    // same iteration.
    QTimer::singleShot(0, [&] {
      EXPECT_EQ(dlg.GetDlgItem<ui::Static>(plugins::PlugInErrorDlg::kPath)->GetWindowText(),
                decoder.path);
      dlg.CheckDlgButton(plugins::PlugInErrorDlg::kForever, c.permanently ? 1 : 0);
      dlg.GetDlgItem<ui::Button>(c.button)->Click();
    });
    EXPECT_EQ(dlg.DoModal(), int(c.button));
    EXPECT_EQ(dlg.answer.disable, c.disable);
    EXPECT_EQ(dlg.answer.permanently, c.disable && c.permanently);
  }
}

TEST_F(FaultWindows, QuarantineDialogListsRemovesAndSwitchesOff) {
  plugins::SettingsKey* key = store_.Key(std::string(plugins::kSettingsKeyPath) + "\\Quarantine");
  key->SetStringList("quarantinedfiles", {"/photos/a/one.jpg", "/photos/b/two.jpg"});
  plugins::Quarantine& quarantine = manager_->GetQuarantine();
  plugins::QuarantineDlg dlg(quarantine);
  // Created without a modal loop, so the test can work the controls directly, one step after
  // another.
  ASSERT_TRUE(dlg.Create());
  QTreeWidget* list = dlg.List();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  // A stored path is split over two columns: /photos/b/two.jpg shows as two.jpg and /photos/b.
  EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), "two.jpg");
  EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "/photos/b");
  EXPECT_EQ(list->headerItem()->text(1).toStdString(), "路徑");
  EXPECT_FALSE(dlg.GetDlgItem(plugins::QuarantineDlg::kRemove)->isEnabled());
  EXPECT_EQ(dlg.IsDlgButtonChecked(plugins::QuarantineDlg::kEnable), 1);

  // Selecting the row of one.jpg is what enables Remove, which had to be disabled while nothing
  // was selected.
  list->topLevelItem(0)->setSelected(true);
  EXPECT_TRUE(dlg.GetDlgItem(plugins::QuarantineDlg::kRemove)->isEnabled());
  dlg.GetDlgItem<ui::Button>(plugins::QuarantineDlg::kRemove)->Click();
  EXPECT_EQ(list->topLevelItemCount(), 1);
  dlg.CheckDlgButton(plugins::QuarantineDlg::kEnable, 0);
  dlg.GetDlgItem<ui::Button>(ui::IDOK)->Click();

  std::vector<std::string> stored;
  ASSERT_TRUE(key->GetStringList("quarantinedfiles", stored));
  EXPECT_EQ(stored, std::vector<std::string>{"/photos/b/two.jpg"});
  // Starts at 1 so that the 0 expected below can only have come from the store.
  DWORD enable = 1;
  ASSERT_TRUE(key->GetDWORD("enable", enable));
  EXPECT_EQ(enable, 0u);
  EXPECT_FALSE(quarantine.enabled());
}

TEST_F(FaultWindows, RegistrationProgressShowsEachFileAsked) {
  fs::copy_file(TestPlugIn("id_good"), folder_ / "id_good.apl");
  plugins::RegistrationProgressWindow progress;
  manager_->SetRegistrationProgress(&progress);
  manager_->SetProgressParent(nullptr);
  manager_->RegisterPlugIns(plugins::kDecoder);
  // The window outlives the registration itself and still shows the last file, until
  // CloseProgressDialog takes it down.
  ASSERT_NE(progress.Window(), nullptr);
  EXPECT_EQ(progress.Window()->GetDlgItemText(6728), "id_good.apl");
  EXPECT_EQ(progress.Window()->GetDlgItemText(6722), "Picora 正在註冊外掛程式模組:");
  manager_->CloseProgressDialog();
  EXPECT_EQ(progress.Window(), nullptr);
  // The progress object is local while the manager belongs to the fixture, so the manager must let
  // go of the pointer before the test body ends.
  manager_->SetRegistrationProgress(nullptr);
}

}  // namespace
}  // namespace picora::test
