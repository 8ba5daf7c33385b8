// The browser's acquire, synchronisation and sharing commands in the real window over a real
// catalog: a synchronisation created through a recording wizard lands in the catalog and in
// its settings file, and starts a recorder script in place of the synchronisation program;
// the Sync menu lists only records whose rules read whole and each item runs its own record
// or nothing; a memory card is found on an injected mount table or string 15 is shown; the
// share commands are greyed (saying why) while their slot is empty and hand a recording
// slot the Part's arguments. The stored forms (the 804-byte rules, the settings file, the
// names) are checked on their own first.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "acquire_wizards_double.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/memory_card_lookup.h"
#include "browser/nav_bars.h"
#include "browser/sync_share_commands.h"
#include "browser/wizard_entry_points.h"
#include "browser_window_fixture.h"
#include "catalog/storage/records.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/device_sync.h"
#include "frames/photo_sharing.h"
#include "frames/sync_profile.h"
#include "model/database_session.h"
#include "model/folder_tree.h"
#include "platform/volume_serial.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/folder_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/menu.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using namespace sync_share;
using picora::test::PumpUntil;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

SyncSettings SampleSettings() {
  SyncSettings s;
  s.conflictResult = 2;
  s.sourcePath = "/home/u/相片";
  s.destinationPath = "/media/backup/photos";
  s.logFilePath = "/home/u/sync.log";
  s.stopOnErrors = true;
  s.autoReplaceOldFiles = false;
  s.logFileDetails = true;
  s.showCompletionDialog = true;
  s.destDriveSignature = -5;
  return s;
}

// ---------------------------------------------------------------- the stored forms

TEST(SyncSettingsRecord, RoundTripsAndRefusesRecordsThatDoNotReadWhole) {
  const std::optional<std::string> record = sync_settings::Pack(SampleSettings());
  ASSERT_TRUE(record.has_value());
  ASSERT_EQ(record->size(), 804u);
  EXPECT_EQ(record->substr(800, 4), std::string("\xfb\xff\xff\xff", 4));  // -5, little-endian
  const std::optional<SyncSettings> back = sync_settings::Unpack(*record);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->sourcePath, "/home/u/相片");
  EXPECT_EQ(back->logFilePath, "/home/u/sync.log");
  EXPECT_EQ(back->conflictResult, 2);
  EXPECT_TRUE(back->stopOnErrors && back->logFileDetails && back->showCompletionDialog);
  EXPECT_FALSE(back->autoReplaceOldFiles);
  EXPECT_EQ(back->destDriveSignature, -5);

  // A blob of another size, or a path that fills its field without a terminator.
  EXPECT_FALSE(sync_settings::Unpack(std::string(803, 'x')));
  EXPECT_FALSE(sync_settings::Unpack(*record + '\0'));
  EXPECT_FALSE(sync_settings::Unpack(std::string(804, 'x')));
  std::string unterminated = *record;
  std::fill(unterminated.begin() + 264, unterminated.begin() + 524, 'd');
  EXPECT_FALSE(sync_settings::Unpack(unterminated));
  // A path too long for its field is not stored cut.
  SyncSettings tooLong = SampleSettings();
  tooLong.destinationPath = "/" + std::string(259, 'a');
  EXPECT_FALSE(sync_settings::Pack(tooLong));
}

TEST(SyncSettingsFile, KeysInOrderWithNumbersAsDecimal) {
  const std::optional<std::string> text = sync_settings::FileText("夜間備份", SampleSettings());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text,
            "[Settings]\r\n"
            "ConflictResult=2\r\n"
            "srcpath=/home/u/相片\r\n"
            "dstpath=/media/backup/photos\r\n"
            "LogFilePath=/home/u/sync.log\r\n"
            "StopOnErrors=1\r\n"
            "AutoReplaceOldFiles=0\r\n"
            "LogFileDetails=1\r\n"
            "ShowCompletionDiag=1\r\n"
            "DestDriveSignature=-5\r\n"
            "syncname=夜間備份\r\n");
  // A path with a line break would add keys of its own.
  SyncSettings injected = SampleSettings();
  injected.logFilePath = "/tmp/x\r\nAutoReplaceOldFiles=1";
  EXPECT_FALSE(sync_settings::FileText("n", injected));
}

TEST(SyncSettingsFile, NamesThatLeaveTheFolderAreRefusedOthersWrittenWhole) {
  const fs::path root = picora::test::MakeTempDir("sync-names");
  const fs::path folder = root / "Sync";
  struct Case {
    const char* name;
    bool written;
  };
  for (const Case& c :
       {Case{"../x", false}, Case{"a/b", false}, Case{"..", false}, Case{"a\nb", false},
        Case{"", false}, Case{"a b", true}, Case{"名稱", true}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sync_settings::WriteFile(folder.string(), c.name, SampleSettings()), c.written);
    if (c.written) {
      const std::string text = ReadFile(folder / (std::string(c.name) + ".ini"));
      EXPECT_NE(text.find("\r\nsyncname=" + std::string(c.name) + "\r\n"), std::string::npos);
    }
  }
  // Nothing was written outside the folder, and only the two files inside it.
  EXPECT_FALSE(fs::exists(root / "x.ini"));
  EXPECT_FALSE(fs::exists(folder / "a"));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST(MemoryCardLookup, FirstRemovableVolumeByMountPointWithTheSerial) {
  const auto mount = [](std::string at, UINT type, DWORD serial) {
    platform::MountPoint m;
    m.mountPoint = std::move(at);
    m.driveType = type;
    m.serial = serial;
    return m;
  };
  const std::vector<platform::MountPoint> mounts = {
      mount("/media/u/zeta", platform::DRIVE_REMOVABLE, 439041101),
      mount("/", platform::DRIVE_FIXED, 439041101),
      mount("/media/u/alpha", platform::DRIVE_REMOVABLE, 439041101),
      mount("/media/u/beta", platform::DRIVE_REMOVABLE, 7)};
  const memory_card::SerialOf serial = [](const platform::MountPoint& m) { return m.serial; };
  EXPECT_EQ(memory_card::FindCard(mounts, 439041101, serial), "/media/u/alpha");
  EXPECT_EQ(memory_card::FindCard(mounts, 7, serial), "/media/u/beta");
  EXPECT_FALSE(memory_card::FindCard(mounts, 8, serial));

  struct Identity {
    const char* text;
    std::optional<DWORD> serial;
  };
  for (const Identity& c : {Identity{"439041101", 439041101u}, Identity{"-1", 0xffffffffu},
                            Identity{"4294967295", 0xffffffffu}, Identity{"4294967296", {}},
                            Identity{"12ab", {}}, Identity{"", {}}}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(memory_card::ParseIdentity(c.text), c.serial);
  }
}

// ---------------------------------------------------------------- the window

// The synchronisation part as a recorder: it answers the wizard as told.
struct RecordingSync : DeviceSync {
  SyncWizardResult answer;
  std::vector<std::string> proposed;
  std::vector<UINT> editors;
  std::vector<std::string> scheduled;
  int phoneImports = 0;
  SyncWizardResult RunSyncWizard(QWidget*, const std::string& folder) override {
    proposed.push_back(folder);
    return answer;
  }
  void RunSyncMainSettings(UINT templateId, QWidget*) override { editors.push_back(templateId); }
  void RunMobilePhoneImport(IBrowser*) override { ++phoneImports; }
  void ScheduleSync(const std::string& name) override { scheduled.push_back(name); }
};

// The server's part as a recorder: its state as told, start and stop into the sharing
// part's record of calls.
struct RecordingServer : PhotoServer {
  int state = kPhotoServerStopped;
  std::vector<std::string>* calls = nullptr;
  QWidget* window = nullptr;
  bool IsPhotoServerInstalled() override { return true; }
  int GetPhotoServerState() override { return state; }
  void StartPhotoServer(QWidget* parent) override {
    calls->push_back(parent == window ? "start" : "start elsewhere");
  }
  void StopPhotoServer(QWidget* parent) override {
    calls->push_back(parent == window ? "stop" : "stop elsewhere");
  }
  void NotePhotoServerCatalogChange(const std::string&) override {}
  void StopPhotoServerOnExit() override {}
};

// The sharing part as a recorder: every call as a line of text.
struct RecordingSharing : PhotoSharing {
  std::string sharedPath;  // the folder that counts as shared
  std::vector<std::string> calls;
  DataManager* hub = nullptr;
  IBrowser* owner = nullptr;
  QWidget* window = nullptr;
  std::string Hub(DataManager& h) { return &h == hub ? "hub" : "other hub"; }
  std::string Owner(const void* o) { return o == owner ? "browser" : "other owner"; }
  bool IsFolderShared(const DirEntryRefCountPtr& item) override {
    return item && item->GetPath() == sharedPath;
  }
  bool IsCategoryShared(DataManager&, std::int64_t) override { return false; }
  void ShareFolderWizard(DataManager& h, const DirEntryRefCountPtr& item, IBrowser* o) override {
    calls.push_back("share " + item->GetPath() + " " + Hub(h) + " " + Owner(o));
  }
  void ShareCategoryWizard(DataManager&, std::int64_t, IBrowser*) override {
    calls.push_back("share category");
  }
  void UnshareFolder(DataManager& h, const DirEntryRefCountPtr& item) override {
    calls.push_back("unshare " + item->GetPath() + " " + Hub(h));
  }
  void UnshareCategory(DataManager&, std::int64_t) override { calls.push_back("unshare category"); }
  void ShowFolderShareProperties(DataManager&, const DirEntryRefCountPtr& item,
                                 IBrowser* o) override {
    calls.push_back("properties " + item->GetPath() + " " + Owner(o));
  }
  void ShowCategoryShareProperties(DataManager&, std::int64_t) override {}
  void TellFriendAboutFolder(DataManager&, const DirEntryRefCountPtr& item) override {
    calls.push_back("tell " + item->GetPath());
  }
  void TellFriendAboutCategory(DataManager&, std::int64_t) override {}
  void ShowShareSettingsDialog(DataManager& h, QWidget* o) override {
    calls.push_back("settings " + Hub(h) + " " + Owner(o == window ? owner : nullptr));
  }
  void ShowWebSettingsDialog(DataManager& h, QWidget* o) override {
    calls.push_back("web settings " + Hub(h) + " " + Owner(o == window ? owner : nullptr));
  }
  bool OffersWebSettings() const override { return true; }
  void ShowWebServerOptionsDialog(QWidget*) override { calls.push_back("server options"); }
  void OpenFolderWebPage(DataManager& h, const DirEntryRefCountPtr& item) override {
    calls.push_back("web page " + item->GetPath() + " " + Hub(h));
  }
  void OpenCategoryWebPage(DataManager&, std::int64_t) override {}
};

class SyncCommands : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("sync-commands");
    folder = root / "Album";
    fs::create_directories(folder / "Trips");
    ASSERT_EQ(
        std::system(
            ("convert -size 32x24 xc:'#3070c0' '" + (folder / "a.jpg").string() + "'").c_str()),
        0);
    // The recorder stands in for the synchronisation program, found first on the path.
    const fs::path bin = root / "bin";
    fs::create_directories(bin);
    record = root / "sync-run.txt";
    const fs::path script = bin / sync_settings::kProgram;
    std::ofstream(script) << "#!/bin/sh\n"
                          << "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                          << record.string() << ".part'\n"
                          << "mv '" << record.string() << ".part' '" << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    previousPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + previousPath_).c_str(), 1);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;
  }
  void TearDown() override {
    DeviceSyncSlot() = nullptr;
    PhotoSharingSlot() = nullptr;
    PhotoServerSlot() = nullptr;
    setenv("PATH", previousPath_.c_str(), 1);
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  void Open(WindowHost* program = nullptr) {
    browser =
        std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, program});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 2; }, 20000));
    List()->GetList()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->GetList()->hasFocus(); }));
  }
  CFileListController* List() { return browser->GetFileListController(); }
  void Select(const std::string& name) {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (List()->GetItem(i)->GetName() == name) {
        List()->SelectItemsById({List()->GetItem(i)->GetSerial()});
        QApplication::processEvents();
        return;
      }
    ADD_FAILURE() << name << " is not listed";
  }
  bool Run(UINT id) { return ui::ExecuteCommand(QApplication::focusWidget(), id); }
  ui::CmdUI State(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(QApplication::focusWidget() ? QApplication::focusWidget() : browser.get());
    return state;
  }
  std::vector<catalog::CDBSyncDeviceRec> Records() {
    catalog::CollectionClass<catalog::CDBSyncDeviceRec> list;
    EXPECT_TRUE(hub->GetDatabase()->GetSyncDeviceList(list));
    std::vector<catalog::CDBSyncDeviceRec> out;
    for (catalog::CDBSyncDeviceRec* d = list.GetFirst(); d; d = list.GetNext()) out.push_back(*d);
    return out;
  }
  std::int64_t AddRecord(const std::string& name, std::uint8_t push, const std::string& rules,
                         const std::string& identity = "0") {
    catalog::CDBSyncDeviceRec r;
    r.name = name;
    r.identity = identity;
    r.push = push;
    r.pull = catalog::kFlagUnset;
    if (!rules.empty()) r.SetSyncRules(rules.data(), std::uint32_t(rules.size()));
    EXPECT_TRUE(hub->GetDatabase()->AddSyncDevice(r));
    return r.id;
  }
  // The pop-up as the menu bar shows it: loaded from its resource, filled as it opens.
  std::unique_ptr<QMenu> Menu(UINT resource, int index) {
    std::unique_ptr<QMenu> menu(ui::LoadPopupMenu(resource, index, browser.get()));
    browser->OnShowPopupMenu(menu.get());
    return menu;
  }
  static std::vector<std::string> Texts(const QMenu* menu, UINT first, UINT last) {
    std::vector<std::string> texts;
    for (const QAction* action : menu->actions())
      if (ui::CommandOf(action) >= first && ui::CommandOf(action) <= last)
        texts.push_back(action->text().toStdString());
    return texts;
  }
  // The recorder's lines: its working folder, then its arguments.
  std::vector<std::string> Recorded() {
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(record); }, 10000));
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(record));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path SyncFolder() const { return fs::path(sync_settings::Folder()); }

  app::COptions options{"Software\\PicoraTest\\SyncCommands"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, folder, record;
  RecordingSync sync;
  RecordingSharing sharing;
  RecordingServer server;
  picora::test::WindowHostDouble program;

 private:
  std::string previousPath_;
};

TEST_F(SyncCommands, CreatingASynchronisationStoresTheRecordWritesItsFileAndRunsIt) {
  Open();
  // Without the synchronisation part the commands that need it are greyed and say why.
  for (UINT id :
       {SYNC_CREATESYNC, SYNC_EDITSYNC, FILE_GETPHOTOSFROMMOBILEPHONE, ACQUIRE_EDITMEMCARDSYNC})
    EXPECT_FALSE(State(id).IsEnabled()) << id;
  std::unique_ptr<QMenu> menu = Menu(2, 7);
  const QAction* create = nullptr;
  for (const QAction* action : menu->actions())
    if (ui::CommandOf(action) == SYNC_CREATESYNC) create = action;
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->statusTip().toStdString(), resources::LoadString(kStringNoDeviceSync));

  DeviceSyncSlot() = &sync;
  ASSERT_TRUE(Run(FILE_GETPHOTOSFROMMOBILEPHONE));
  EXPECT_EQ(sync.phoneImports, 1);
  EXPECT_FALSE(State(SYNC_EDITSYNC).IsEnabled());  // no folder synchronisation yet
  sync.answer.result = wizards::kWizardFinish;
  sync.answer.name = "夜間 備份";
  sync.answer.settings = SampleSettings();
  sync.answer.settings.destinationPath = (root / "dest").string();
  sync.answer.schedule = true;
  sync.answer.runNow = true;
  Select("Trips");
  ASSERT_TRUE(Run(SYNC_CREATESYNC));
  ASSERT_EQ(sync.proposed.size(), 1u);
  EXPECT_EQ(sync.proposed[0], (folder / "Trips").string());  // the selected folder

  const std::vector<catalog::CDBSyncDeviceRec> records = Records();
  ASSERT_EQ(records.size(), 1u);
  const DWORD serial = platform::VolumeSerialOfPath(root.string());
  EXPECT_EQ(records[0].name, "夜間 備份");
  EXPECT_EQ(records[0].push, 1);
  EXPECT_EQ(records[0].pull, 255);
  EXPECT_EQ(records[0].identity, std::to_string(serial));
  SyncSettings expected = sync.answer.settings;
  expected.destDriveSignature = std::int32_t(serial);
  EXPECT_EQ(records[0].SyncRules(), *sync_settings::Pack(expected));
  EXPECT_EQ(ReadFile(SyncFolder() / "夜間 備份.ini"),
            *sync_settings::FileText("夜間 備份", expected));
  EXPECT_EQ(sync.scheduled, std::vector<std::string>{"夜間 備份"});
  EXPECT_EQ(Recorded(),
            (std::vector<std::string>{SyncFolder().string(), "jfmstx", "夜間 備份.ini"}));

  // A name that would leave the folder is refused with the wizard's message; nothing stored.
  sync.answer.name = "../evil";
  ASSERT_TRUE(Run(SYNC_CREATESYNC));
  EXPECT_EQ(Records().size(), 1u);
  EXPECT_FALSE(fs::exists(SyncFolder().parent_path() / "evil.ini"));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), resources::LoadString(kStringBadSyncName));
  // Cancelled: nothing.
  sync.answer.result = 2;
  ASSERT_TRUE(Run(SYNC_CREATESYNC));
  EXPECT_EQ(Records().size(), 1u);
}

TEST_F(SyncCommands, TheSyncMenuListsWholeRecordsAndEachItemRunsItsOwnRecordOrNothing) {
  const std::string rules = *sync_settings::Pack(SampleSettings());
  AddRecord("A", 1, "");                            // no rules
  const std::int64_t b = AddRecord("B", 1, rules);  // a folder synchronisation
  AddRecord("C", 1, std::string(803, 'x'));         // corrupt: not listed
  AddRecord("Card", catalog::kFlagUnset, "rules");  // a memory card: not in this menu
  const std::int64_t d = AddRecord("D", 1, rules);
  AddRecord("../evil", 1, rules);  // as an imported catalog may bring it
  Open();
  std::unique_ptr<QMenu> menu = Menu(2, 7);
  // Inserted one by one at the top: the list's order reversed.
  EXPECT_EQ(Texts(menu.get(), kFolderSyncFirst, kFolderSyncLast),
            (std::vector<std::string>{"../evil", "D", "B"}));
  DeviceSyncSlot() = &sync;
  EXPECT_TRUE(State(SYNC_EDITSYNC).IsEnabled());
  ASSERT_TRUE(Run(SYNC_EDITSYNC));
  EXPECT_EQ(sync.editors, std::vector<UINT>{kSyncEditFolderSyncs});

  // B was deleted after the menu was made: its item (25000) runs nothing, not D.
  ASSERT_TRUE(hub->GetDatabase()->DeleteSyncDevice(b));
  ASSERT_TRUE(Run(kFolderSyncFirst));
  EXPECT_FALSE(fs::exists(SyncFolder() / "B.ini"));
  EXPECT_FALSE(fs::exists(SyncFolder() / "D.ini"));
  // D's item runs D.
  ASSERT_TRUE(Run(kFolderSyncFirst + 1));
  EXPECT_EQ(ReadFile(SyncFolder() / "D.ini"), *sync_settings::FileText("D", SampleSettings()));
  EXPECT_EQ(Recorded(), (std::vector<std::string>{SyncFolder().string(), "jfmstx", "D.ini"}));
  (void)d;
  // The imported name would write outside the folder: refused with the wizard's message.
  ASSERT_TRUE(Run(kFolderSyncFirst + 2));
  EXPECT_FALSE(fs::exists(SyncFolder().parent_path() / "evil.ini"));
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), resources::LoadString(kStringBadSyncName));
}

TEST_F(SyncCommands, AMemoryCardSyncOpensTheAcquireWizardOnItsCardOrSaysItIsMissing) {
  AddRecord("Card", catalog::kFlagUnset, "rules", "439041101");
  Open();
  AcquireWizardsDouble acquire;
  std::vector<platform::MountPoint> mounts(2);
  mounts[0].mountPoint = "/media/u/CARD";
  mounts[0].driveType = platform::DRIVE_REMOVABLE;
  mounts[0].serial = 439041101;
  mounts[1].mountPoint = "/media/u/OTHER";
  mounts[1].driveType = platform::DRIVE_REMOVABLE;
  mounts[1].serial = 1;
  browser->SetMountTableForTesting([&] { return mounts; },
                                   [](const platform::MountPoint& m) { return m.serial; });
  std::unique_ptr<QMenu> menu = Menu(421, 0);
  ASSERT_EQ(Texts(menu.get(), kCardSyncFirst, kCardSyncLast), std::vector<std::string>{"Card"});
  ASSERT_TRUE(Run(kCardSyncFirst));
  ASSERT_EQ(acquire.calls.size(), 1u);
  EXPECT_EQ(acquire.calls[0].kind, DeviceArrivalRecord::kDrivePath);
  EXPECT_EQ(acquire.calls[0].device, "/media/u/CARD");
  EXPECT_FALSE(acquire.calls[0].scanner);

  mounts.resize(1);
  mounts[0].serial = 2;  // another card in the reader
  ASSERT_TRUE(Run(kCardSyncFirst));
  EXPECT_EQ(acquire.calls.size(), 1u);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), resources::LoadString(kStringCardNotConnected));

  // Editing the memory-card synchronisations waits for the synchronisation part, then opens
  // its settings on the cards' page.
  EXPECT_FALSE(State(ACQUIRE_EDITMEMCARDSYNC).IsEnabled());
  DeviceSyncSlot() = &sync;
  ASSERT_TRUE(State(ACQUIRE_EDITMEMCARDSYNC).IsEnabled());
  ASSERT_TRUE(Run(ACQUIRE_EDITMEMCARDSYNC));
  EXPECT_EQ(sync.editors, std::vector<UINT>{kSyncEditCardSyncs});

  // The acquire commands reach the device-arrival handler without a device; the detector
  // is started through the acquire part.
  ASSERT_TRUE(Run(FILE_ACQUIREIMAGES));
  ASSERT_EQ(acquire.calls.size(), 2u);
  EXPECT_FALSE(acquire.calls[1].scanner);
  EXPECT_FALSE(acquire.calls[1].hasDevice);
  ASSERT_TRUE(Run(FILE_ACQUIREIMAGESSCANNER));
  ASSERT_EQ(acquire.calls.size(), 3u);
  EXPECT_TRUE(acquire.calls[2].scanner);
  EXPECT_FALSE(acquire.calls[2].hasDevice);
  ASSERT_TRUE(Run(TOOLS_DEVDETECT));
  EXPECT_EQ(acquire.detectorStarts, 1);
}

// Without scanners the scanner command is greyed and its menu item says why; without the
// acquire part every acquire command is, and nothing reaches a wizard.
TEST_F(SyncCommands, AcquireCommandsAreGreyedWithTheirReason) {
  Open();
  const auto tipOf = [&](UINT id) {
    std::unique_ptr<QMenu> menu = Menu(421, 0);
    for (const QAction* action : menu->actions())
      if (ui::CommandOf(action) == id) return action->statusTip().toStdString();
    ADD_FAILURE() << id << " is not in the menu";
    return std::string();
  };
  for (UINT id : {FILE_ACQUIREIMAGES, FILE_ACQUIREIMAGESSCANNER, TOOLS_DEVDETECT}) {
    EXPECT_FALSE(State(id).IsEnabled()) << id;
    EXPECT_EQ(tipOf(id), resources::LoadString(kStringNoDeviceSync)) << id;
  }
  {
    AcquireWizardsDouble acquire;
    acquire.scanners = false;
    EXPECT_TRUE(State(FILE_ACQUIREIMAGES).IsEnabled());
    EXPECT_TRUE(State(TOOLS_DEVDETECT).IsEnabled());
    EXPECT_FALSE(State(FILE_ACQUIREIMAGESSCANNER).IsEnabled());
    EXPECT_EQ(tipOf(FILE_ACQUIREIMAGESSCANNER), resources::LoadString(kStringNoScanners));
    EXPECT_NE(tipOf(FILE_ACQUIREIMAGES), resources::LoadString(kStringNoDeviceSync));
    EXPECT_FALSE(Run(FILE_ACQUIREIMAGESSCANNER));
    EXPECT_TRUE(acquire.calls.empty());
  }
  // A device that arrives with no acquire part starts nothing.
  browser->SendMessage(WM_DEVICE_ARRIVED, 0, LPARAM(new DeviceArrivalRecord{0, "/media/u/CARD"}));
}

TEST_F(SyncCommands, ShareCommandsAreGreyedWithoutTheirPartAndHandItTheirArguments) {
  Open();
  Select("Trips");
  std::unique_ptr<QMenu> menu = Menu(422, 0);
  for (UINT id : {SHARE, SHARE_TELLFRIEND, SHARE_PROPERTIES, SHARE_SETTINGS, SHARE_WEB_SETTINGS,
                  SHARE_STARTSTOP, SHARE_GOTOMYWEBPAGE}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(State(id).IsEnabled());
    for (const QAction* action : menu->actions()) {
      if (ui::CommandOf(action) == id) {
        EXPECT_EQ(action->statusTip().toStdString(), resources::LoadString(kStringNoSharing));
      }
    }
  }
  EXPECT_TRUE(State(SHARE_CONFIGURE).IsEnabled());  // the options dialog is there

  PhotoSharingSlot() = &sharing;
  sharing.hub = hub.get();
  sharing.owner = browser.get();
  sharing.window = browser.get();
  const std::string trips = (folder / "Trips").string();
  // Not shared yet: share starts the wizard; tell and properties wait for a share.
  ASSERT_TRUE(State(SHARE).IsEnabled());
  EXPECT_EQ(State(SHARE).GetText(), std::optional<std::string>(kShareText));
  EXPECT_FALSE(State(SHARE_TELLFRIEND).IsEnabled());
  EXPECT_FALSE(State(SHARE_GOTOMYWEBPAGE).IsEnabled());
  ASSERT_TRUE(Run(SHARE));
  // Shared: the same command unshares, and the others run on the folder.
  sharing.sharedPath = trips;
  EXPECT_EQ(State(SHARE).GetText(), resources::LoadString(kStringUnshare));
  ASSERT_TRUE(Run(SHARE));
  ASSERT_TRUE(Run(SHARE_TELLFRIEND));
  ASSERT_TRUE(Run(SHARE_PROPERTIES));
  ASSERT_TRUE(Run(SHARE_GOTOMYWEBPAGE));
  ASSERT_TRUE(Run(SHARE_WEB_SETTINGS));
  // The server: its own part, greyed without it; stopped starts, running stops (with the
  // stop text), starting is greyed.
  EXPECT_FALSE(State(SHARE_STARTSTOP).IsEnabled());
  PhotoServerSlot() = &server;
  server.calls = &sharing.calls;
  server.window = browser.get();
  ASSERT_TRUE(Run(SHARE_STARTSTOP));
  server.state = kPhotoServerRunning;
  EXPECT_EQ(State(SHARE_STARTSTOP).GetText(), resources::LoadString(kStringStopSharing));
  ASSERT_TRUE(Run(SHARE_STARTSTOP));
  server.state = kPhotoServerStarting;
  EXPECT_FALSE(State(SHARE_STARTSTOP).IsEnabled());
  EXPECT_EQ(State(SHARE_STARTSTOP).GetText(), std::optional<std::string>(kStartSharingText));
  EXPECT_EQ(sharing.calls,
            (std::vector<std::string>{
                "share " + trips + " hub browser", "unshare " + trips + " hub", "tell " + trips,
                "properties " + trips + " browser", "web page " + trips + " hub",
                "web settings hub browser", "start", "stop"}));
  // A picture is no folder to share.
  Select("a.jpg");
  EXPECT_FALSE(State(SHARE).IsEnabled());
}

TEST_F(SyncCommands, ConfigureOpensThePhotoServerPageAndTheFoldersPaneSharesItsFolder) {
  std::vector<int> pages;
  program.answerOptions = [&](const OptionsDialogRequest& request) {
    pages.push_back(request.startPage);
    return OptionsDialogResult{int(ui::IDCANCEL)};
  };
  Open(&program);
  // Configure needs no sharing part: the Options dialog opens on the photo server's page.
  ASSERT_TRUE(Run(SHARE_CONFIGURE));
  EXPECT_EQ(pages, std::vector<int>{kPhotoServerOptionsPage});

  PhotoSharingSlot() = &sharing;
  sharing.hub = hub.get();
  sharing.owner = browser.get();
  sharing.window = browser.get();
  ASSERT_TRUE(Run(SHARE_SETTINGS));
  EXPECT_EQ(sharing.calls, std::vector<std::string>{"settings hub browser"});

  // The Folders pane's menu: 使用 Picora 分享 > 分享資料夾 shares the folder under the pointer.
  CFolderTreeCtrl* tree = browser->GetFolderBar()->GetTreeMain().GetTree();
  ASSERT_TRUE(tree);
  tree->setIndentation(6);  // the temporary folder lies deep: its label stays in the pane
  ui::HTREEITEM trips = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    const auto album = hub->GetFolderTree()->FindNode(hub->GetItem(folder.string()));
    if (ui::HTREEITEM item = album ? tree->ItemOfNodeId(album) : nullptr)
      tree->Expand(item, ui::TVE_EXPAND);
    const auto node = hub->GetFolderTree()->FindNode(hub->GetItem((folder / "Trips").string()));
    trips = node ? tree->ItemOfNodeId(node) : nullptr;
    return trips != nullptr;
  }));
  tree->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return tree->hasFocus(); }));
  std::vector<UINT> offered;
  const auto previous = ui::SetPopupMenuHook([&](QMenu* menu) -> UINT {
    if (QAction* share = ui::FindMenuItem(menu, SHARE_WITHZAVPHOTOSERVER))
      if (share->isEnabled()) offered.push_back(SHARE_WITHZAVPHOTOSERVER);
    return SHARE_WITHZAVPHOTOSERVER;
  });
  tree->scrollToItem(trips);
  const RECT label = tree->GetItemRect(trips, true);
  tree->ShowContextMenu(
      tree->viewport()->mapToGlobal(QPoint(label.left + 4, (label.top + label.bottom) / 2)));
  ui::SetPopupMenuHook(previous);
  EXPECT_EQ(offered, std::vector<UINT>{SHARE_WITHZAVPHOTOSERVER});
  EXPECT_EQ(sharing.calls.back(), "share " + (folder / "Trips").string() + " hub browser");
}

}  // namespace
