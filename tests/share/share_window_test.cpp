// Sharing as the user meets it in the real browser window over a real catalog and the real
// picora-share on loopback: the share command on a folder of pictures runs the share wizard
// (through its account pages, the server having no public name yet) to its complete page, whose
// link and mailed link reach the pages curl then fetches; the properties command puts a password on
// the share; unsharing a category from the category tree takes its page off the server.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/nav_bars.h"
#include "browser/sync_share_commands.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/controls/my_hyperlink.h"
#include "frames/photo_sharing.h"
#include "frames/tree_choosers.h"
#include "model/category_tree.h"
#include "model/database_session.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "share/dialogs/server_config_dialog.h"
#include "share/dialogs/share_links.h"
#include "share/dialogs/share_list_dialogs.h"
#include "share/dialogs/share_wizard.h"
#include "share/dialogs/sharing_slot.h"
#include "share/dialogs/web_page_dialog.h"
#include "share/server/catalog_location.h"
#include "share/server/photo_server_slot.h"
#include "share_fixture.h"
#include "trees/category_tree_ctrl.h"
#include "trees/category_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using namespace sync_share;
using picora::test::PumpUntil;
using share_test::Curl;
using share_test::Reply;

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

class ShareWindow : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    // No session bus: the server runs as a process of its own, not as a service.
    noBus_ = std::make_unique<picora::test::ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", "");
    ForgetServerSettings();
    OpenCatalog();
    share::SetApplicationCatalogPathSource([this] { return catalogFolder; });
    root = picora::test::MakeTempDir("share-window");
    album = root / "Album";
    holiday = album / "holiday";
    fs::create_directories(holiday);
    for (int i = 0; i < 12; ++i) {
      QImage image(64, 48, QImage::Format_RGB32);
      image.fill(qRgb(20 * i % 256, 255 - 10 * i % 256, 90));
      const fs::path file = holiday / ("picture-" + std::to_string(i) + ".jpg");
      ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "JPEG"));
    }
    port = share_test::FreePort();
    share::PhotoServerSettings settings;
    settings.Load();
    settings.paths.dbPath = catalogFolder;
    settings.paths.svcPath = (picora::test::ExecutableDir() / "picora-share").string();
    settings.server.ipAddress = "127.0.0.1";
    settings.server.port = port;
    settings.server.runMonitor = false;
    settings.server.autoStart = false;
    // The reachability test asks a service on loopback where nobody listens.
    settings.dns.server = "127.0.0.1:" + std::to_string(share_test::FreePort());
    ASSERT_TRUE(settings.Save());
    share::RegisterPhotoServer();
    share::RegisterPhotoSharing();
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;
    previousUrlHook_ =
        foundation::SetOpenUrlHook([this](const std::string& url) { opened.push_back(url); });
  }
  void TearDown() override {
    driver.stop();
    foundation::SetOpenUrlHook(previousUrlHook_);
    if (share::ReadServerState().held) {
      share::StopPhotoServerApp();
      PumpUntil([] { return share::GetPhotoServerState() == share::kServerStopped; }, 60000);
    }
    PhotoSharingSlot() = nullptr;
    PhotoServerSlot() = nullptr;
    CloseWindow(browser);
    share::SetApplicationCatalogPathSource({});
    BrowserWindowFixture::TearDown();
    ForgetServerSettings();
    noBus_.reset();
    fs::remove_all(root);
  }
  static void ForgetServerSettings() {
    platform::RegDeleteTree(platform::HKEY_LOCAL_MACHINE, share::kPhotoServerRootKey);
  }

  // The pictures in the catalog under the folder's record, as a scan would put them.
  void Catalogue(const fs::path& folder) {
    share::CShareHelper helper(hub.get());
    std::int64_t folderId = 0, shareId = 0;
    ASSERT_TRUE(helper.GetFolderRecordIds(folder.string(), folderId, shareId));
    for (const auto& entry : fs::directory_iterator(folder)) {
      std::int64_t assetId = 0;
      ASSERT_TRUE(
          hub->GetDatabase()->AddAsset(entry.path().filename().string(), folderId, assetId, 2));
    }
  }

  // The window on the album, the file list focused with its first item selected.
  void Open(int items = 1) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(album.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == items; }, 30000));
    List()->GetList()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->GetList()->hasFocus(); }));
    List()->SelectItemsById({List()->GetItem(0)->GetSerial()});
    QApplication::processEvents();
  }
  CFileListController* List() { return browser->GetFileListController(); }
  bool Run(UINT id) { return ui::ExecuteCommand(QApplication::focusWidget(), id); }
  ui::CmdUI State(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(QApplication::focusWidget() ? QApplication::focusWidget() : browser.get());
    return state;
  }
  // Runs `act` on the topmost modal window at every turn of the event loop.
  void Drive(const std::function<void(QWidget*)>& act) {
    driver.setInterval(0);
    QObject::disconnect(&driver, nullptr, nullptr, nullptr);
    QObject::connect(&driver, &QTimer::timeout, [act] {
      if (QWidget* modal = QApplication::activeModalWidget()) act(modal);
    });
    driver.start();
  }
  // Whether the server comes to answer `url` with `status`: it may answer from what it read
  // of the catalog a moment ago.
  static bool AnswersWith(const std::string& url, int status) {
    return PumpUntil([&] { return Curl({QString::fromStdString(url)}).status == status; }, 60000);
  }
  // The window and `widget` in it get the focus back once a modal wizard is gone.
  void Refocus(QWidget* widget) {
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    widget->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return widget->hasFocus(); }));
  }
  std::string Url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port) + target;
  }
  static std::vector<catalog::CDBShareDefinitionRec> Shares(DataManager& hub) {
    share::CShareHelper helper(&hub);
    share::ShareDefinitionList list;
    EXPECT_TRUE(helper.GetShareDefinitionList(list));
    std::vector<catalog::CDBShareDefinitionRec> out;
    for (catalog::CDBShareDefinitionRec* s = list.GetFirst(); s; s = list.GetNext())
      out.push_back(*s);
    return out;
  }

  app::COptions options{"Software\\PicoraTest\\ShareWindow"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  QTimer driver;
  fs::path root, album, holiday;
  unsigned port = 0;
  std::vector<std::string> opened;  // links the desktop was asked to open

 private:
  std::unique_ptr<picora::test::ScopedEnv> noBus_;
  foundation::OpenUrlHook previousUrlHook_;
};

// An xdg-email on PATH that records its arguments, one to a line.
class RecordingMailer {
 public:
  explicit RecordingMailer(const fs::path& folder) : bin_(folder / "bin") {
    fs::create_directories(bin_);
    record_ = bin_ / "record";
    oldPath_ = getenv("PATH") ? getenv("PATH") : "";
    const fs::path stub = bin_ / "xdg-email";
    std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                        << record_.string() << ".part\"\nmv \"" << record_.string() << ".part\" \""
                        << record_.string() << "\"\n";
    fs::permissions(stub, fs::perms::owner_all);
    setenv("PATH", (bin_.string() + ":" + oldPath_).c_str(), 1);
  }
  ~RecordingMailer() { setenv("PATH", oldPath_.c_str(), 1); }
  std::string WaitForRecord() {
    PumpUntil([&] { return fs::exists(record_); }, 60000);
    std::ifstream in(record_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  fs::path bin_, record_;
  std::string oldPath_;
};

TEST_F(ShareWindow, TheShareCommandRunsTheWizardAndTheServerServesTheFolder) {
  RecordingMailer mailer(root);
  Open();
  ASSERT_TRUE(State(SHARE).IsEnabled());
  EXPECT_EQ(State(SHARE).GetText(), std::optional<std::string>(kShareText));

  std::vector<UINT> pages;
  std::string link;
  bool warned = false, tellFriendOffered = false, nextPressed = false;
  Drive([&](QWidget* modal) {
    share::CShareWithPhotoServerWizard* wizard = share::RunningShareWizard();
    if (!wizard || modal != wizard || !wizard->GetActivePage()) return;
    ui::PropertyPage& page = *wizard->GetActivePage();
    const UINT id = page.GetTemplate().id;
    if (pages.empty() || pages.back() != id) pages.push_back(id);
    using Welcome = share::CShareWithPhotoServerPage_Welcome;
    using Complete = share::CShareWithPhotoServerPage_Complete;
    switch (id) {
      case Welcome::kTemplateId:
        static_cast<QAbstractButton*>(page.GetDlgItem(Welcome::kSkipCheck))->click();
        wizard->PressButton(ui::PSBTN_NEXT);
        break;
      // No public name yet: the account pages come first; the user goes on without one.
      case share::CPhotoServerDNSPage_1::kTemplateId:
        static_cast<QAbstractButton*>(page.GetDlgItem(share::CPhotoServerDNSPage_1::kNoRadio))
            ->click();
        wizard->PressButton(ui::PSBTN_NEXT);
        break;
      case share::CPhotoServerDNSPage_UseOwnDomain::kTemplateId:
        wizard->PressButton(ui::PSBTN_NEXT);
        break;
      case share::CShareWithPhotoServerPage_ShareProp::kTemplateId: {
        if (nextPressed) break;  // the start and test dialogs run on top of it
        auto& prop = static_cast<share::CShareWithPhotoServerPage_ShareProp&>(page);
        // The form starts with the folder's name, a user's text is taken as plain text.
        EXPECT_EQ(prop.Form()->GetDlgItemText(share::CPhotoServerSharesPropOnlyDlg::kNameEdit),
                  "holiday");
        prop.Form()->SetDlgItemText(share::CPhotoServerSharesPropOnlyDlg::kTitleEdit,
                                    "<b>Summer</b> & sea");
        nextPressed = true;
        wizard->PressButton(ui::PSBTN_NEXT);
        break;
      }
      case Complete::kTemplateId: {
        auto& complete = static_cast<Complete&>(page);
        warned = complete.GetDlgItem(Complete::kWarningText)->isVisibleTo(&complete);
        tellFriendOffered = complete.IsDlgButtonChecked(Complete::kTellFriendCheck) != 0;
        QTest::mouseClick(complete.Link(), Qt::LeftButton);
        if (!opened.empty()) link = opened.back();
        wizard->PressButton(ui::PSBTN_FINISH);
        break;
      }
      default:
        break;
    }
  });
  ASSERT_TRUE(Run(SHARE));
  driver.stop();
  Refocus(List()->GetList());
  EXPECT_EQ(pages, (std::vector<UINT>{share::CShareWithPhotoServerPage_Welcome::kTemplateId,
                                      share::CPhotoServerDNSPage_1::kTemplateId,
                                      share::CPhotoServerDNSPage_UseOwnDomain::kTemplateId,
                                      share::CShareWithPhotoServerPage_ShareProp::kTemplateId,
                                      share::CShareWithPhotoServerPage_Complete::kTemplateId}));
  EXPECT_EQ(boxes, std::vector<std::string>{});

  // The catalog holds one share of the folder, named after it (stored empty), with the title.
  const std::vector<catalog::CDBShareDefinitionRec> shares = Shares(*hub);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0].name, "");
  EXPECT_EQ(shares[0].htmlTitle, "<b>Summer</b> & sea");
  EXPECT_EQ(shares[0].recursive, 1);
  const std::int64_t shareId = shares[0].id;
  EXPECT_EQ(State(SHARE).GetText(), resources::LoadString(kStringUnshare));

  // The settings: saved with the run state, the welcome step skipped from now on, and the
  // program's catalog as the one published.
  share::PhotoServerSettings settings;
  settings.Load();
  EXPECT_TRUE(settings.runState);
  EXPECT_FALSE(settings.sharedRoots.welcomePage);
  EXPECT_EQ(settings.paths.dbPath, catalogFolder);

  // The server runs; once the twelve pictures are catalogued its share page lists them, and
  // the page title is text.
  ASSERT_EQ(share::GetPhotoServerState(), share::kServerRunning);
  Catalogue(holiday);
  const std::string sharePage =
      Url("/index.html?op=index&shareid=" + std::to_string(shareId) + "&folderid=0");
  Reply listing;
  EXPECT_TRUE(PumpUntil(
      [&] {
        listing = Curl({QString::fromStdString(sharePage)});
        return Count(listing.body, "class=\"thumb\"") == 12;
      },
      60000));
  ASSERT_EQ(listing.status, 200);
  EXPECT_EQ(listing.body.find("<b>Summer</b>"), std::string::npos);

  // The service could not be asked: the complete page warned. Its link is the site's page.
  EXPECT_TRUE(warned);
  EXPECT_EQ(link, Url("/index.html?op=index&shareid=0&folderid=0"));
  EXPECT_EQ(Curl({QString::fromStdString(link)}).status, 200);

  // Tell a friend was on: the composer got the share's link in its mail form.
  EXPECT_TRUE(tellFriendOffered);
  const std::string mail = mailer.WaitForRecord();
  EXPECT_NE(
      mail.find("--body\n" +
                Url("/index.html?op=index%26shareid=" + std::to_string(shareId) + "%26folderid=0") +
                "\n"),
      std::string::npos)
      << mail;

  // Sharing the shared folder again is the unshare: the share goes and its page with it.
  ASSERT_TRUE(Run(SHARE));
  EXPECT_TRUE(Shares(*hub).empty());
  EXPECT_EQ(State(SHARE).GetText(), std::optional<std::string>(kShareText));
  EXPECT_TRUE(AnswersWith(sharePage, 404));
}

TEST_F(ShareWindow, PropertiesPutAPasswordOnTheShareThatTheServerThenAsksFor) {
  share::CShareHelper helper(hub.get());
  catalog::CDBShareDefinitionRec record;
  share::CShareHelper::InitFolderShare(record, holiday.string());
  ASSERT_TRUE(helper.ShareFolder(record, holiday.string()));
  Catalogue(holiday);
  ASSERT_TRUE(share::StartPhotoServer(false, false));
  ASSERT_TRUE(
      PumpUntil([] { return share::GetPhotoServerState() == share::kServerRunning; }, 60000));
  Open();
  ASSERT_TRUE(State(SHARE_PROPERTIES).IsEnabled());
  const std::string page =
      Url("/index.html?op=index&shareid=" + std::to_string(record.id) + "&folderid=0");
  ASSERT_EQ(Curl({QString::fromStdString(page)}).status, 200);

  using Props = share::CPhotoServerSharesChildPropertiesDlg;
  // Each row: the two passwords typed; whether the dialog closes with them.
  struct Case {
    const char* password;
    const char* confirmation;
    bool closes;
  };
  const Case cases[] = {{"Secret1", "secret1", false}, {"Secret1", "Secret1", true}};
  std::vector<std::string> shown;
  std::size_t step = 0;
  Drive([&](QWidget* modal) {
    auto* props = dynamic_cast<Props*>(modal);
    if (!props || step >= std::size(cases)) return;
    if (step == 0) {
      shown = {props->GetDlgItemText(Props::kLocationEdit), props->GetDlgItemText(Props::kNameEdit),
               props->GetDlgItemText(Props::kPasswordEdit)};
    }
    props->SetDlgItemText(Props::kPasswordEdit, cases[step].password);
    props->SetDlgItemText(Props::kConfirmEdit, cases[step].confirmation);
    ++step;
    props->OnOK();
  });
  ASSERT_TRUE(Run(SHARE_PROPERTIES));
  driver.stop();
  EXPECT_EQ(step, 2u);
  // The stored password is not shown; the mismatch (only in case) said so and kept the dialog.
  EXPECT_EQ(shown, (std::vector<std::string>{holiday.string(), "holiday", ""}));
  EXPECT_EQ(boxes, std::vector<std::string>{"Passwords do not match!"});

  const std::vector<catalog::CDBShareDefinitionRec> shares = Shares(*hub);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_TRUE(shares[0].HasPassword());
  EXPECT_EQ(shares[0].passwordHash.find("Secret1"), std::string::npos);
  EXPECT_TRUE(AnswersWith(page, 403));
  EXPECT_EQ(Count(Curl({QString::fromStdString(page)}).body, "class=\"thumb\""), 0);
}

TEST_F(ShareWindow, TheCategoryTreeUnsharesACategoryAndSharesItAgainThroughTheWizard) {
  CCategoryTree* model = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* trips = model->CreateNode(nullptr, "Trips", 0);
  ASSERT_TRUE(trips);
  const std::int64_t categoryId = CCategoryTreeNode::GetCategory(trips)->GetCategoryID();
  share::CShareHelper helper(hub.get());
  catalog::CDBShareDefinitionRec record;
  share::CShareHelper::InitCategoryShare(record, "Trips");
  ASSERT_TRUE(helper.ShareCategory(record, categoryId));
  ASSERT_TRUE(share::StartPhotoServer(false, false));
  ASSERT_TRUE(
      PumpUntil([] { return share::GetPhotoServerState() == share::kServerRunning; }, 60000));
  const std::string page =
      Url("/index.html?op=index&shareid=" + std::to_string(record.id) + "&folderid=0");
  ASSERT_EQ(Curl({QString::fromStdString(page)}).status, 200);

  Open();
  browser->ShowPane(browser->GetCategoryBar(), true, false, false);
  CCategoryTreeCtrl* tree = browser->GetCategoryBar()->GetTreeMain().GetTree();
  ASSERT_TRUE(tree);
  ui::HTREEITEM item = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    CCategoryTreeNode* node =
        tree->GetModel()->FindNode(tree->GetModel()->GetRootNode(), categoryId, true);
    item = node ? tree->ItemOfCategoryNode(node) : nullptr;
    return item != nullptr;
  }));
  tree->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return tree->hasFocus(); }));
  tree->SelectItem(item);
  ASSERT_TRUE(PumpUntil([&] { return tree->GetSelectedCategory() != nullptr; }));
  tree->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return tree->hasFocus(); }));
  ASSERT_TRUE(State(SHARE).IsEnabled());
  EXPECT_EQ(State(SHARE).GetText(), resources::LoadString(kStringUnshare));

  ASSERT_TRUE(Run(SHARE));
  EXPECT_FALSE(helper.IsCategorySharedById(categoryId));
  EXPECT_TRUE(Shares(*hub).empty());
  EXPECT_EQ(State(SHARE).GetText(), std::optional<std::string>(kShareText));
  EXPECT_TRUE(AnswersWith(page, 404));

  // The same command now runs the share wizard on the category (no mail this time): the
  // category is shared again under a new share, whose page the server shows. The user's own
  // domain, which the wizard has no page for, stays as it was.
  share::PhotoServerSettings own;
  own.Load();
  own.dns.userDns = "photos.example.org";
  ASSERT_TRUE(own.Save());
  bool nextPressed = false;
  Drive([&](QWidget* modal) {
    share::CShareWithPhotoServerWizard* wizard = share::RunningShareWizard();
    if (!wizard || modal != wizard || !wizard->GetActivePage()) return;
    ui::PropertyPage& active = *wizard->GetActivePage();
    using Complete = share::CShareWithPhotoServerPage_Complete;
    switch (active.GetTemplate().id) {
      case share::CShareWithPhotoServerPage_Welcome::kTemplateId:
        wizard->PressButton(ui::PSBTN_NEXT);
        break;
      case share::CShareWithPhotoServerPage_ShareProp::kTemplateId:
        if (!nextPressed) wizard->PressButton(ui::PSBTN_NEXT);
        nextPressed = true;
        break;
      case Complete::kTemplateId:
        active.CheckDlgButton(Complete::kTellFriendCheck, 0);
        wizard->PressButton(ui::PSBTN_FINISH);
        break;
      default:
        break;
    }
  });
  ASSERT_TRUE(Run(SHARE));
  driver.stop();
  const std::vector<catalog::CDBShareDefinitionRec> shares = Shares(*hub);
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_NE(shares[0].id, record.id);
  std::int64_t shareId = 0;
  ASSERT_TRUE(helper.GetCategoryShareId(categoryId, shareId));
  EXPECT_EQ(shareId, shares[0].id);
  Refocus(tree);
  EXPECT_EQ(State(SHARE).GetText(), resources::LoadString(kStringUnshare));
  EXPECT_TRUE(AnswersWith(
      Url("/index.html?op=index&shareid=" + std::to_string(shareId) + "&folderid=0"), 200));
  share::PhotoServerSettings saved;
  saved.Load();
  EXPECT_EQ(saved.dns.userDns, "photos.example.org");
  EXPECT_TRUE(saved.runState);
  EXPECT_EQ(boxes, std::vector<std::string>{});

  // The tree's server options command opens the server configuration.
  Refocus(tree);
  EXPECT_TRUE(State(SHARE_CONFIGURE).IsEnabled());
  bool configShown = false;
  Drive([&](QWidget* modal) {
    auto* config = dynamic_cast<share::COptionsPhotoServerWebserverDlg*>(modal);
    if (!config || configShown) return;
    configShown = true;
    QTimer::singleShot(0, config, [config] { config->OnCancel(); });
  });
  ASSERT_TRUE(Run(SHARE_CONFIGURE));
  driver.stop();
  EXPECT_TRUE(configShown);
}

}  // namespace

namespace {

// The choosers answer with what the test put in them (the trees' own choosers are tested
// with the trees).
struct FixedChoosers : TreeChoosers {
  DirEntryRefCountPtr folder;
  std::optional<CCategory> category;
  int ChooseCategory(IBrowser*, QWidget*, std::optional<CCategory>& chosen) override {
    chosen = category;
    return ui::IDOK;
  }
  int ChooseFolder(IBrowser*, QWidget*, DirEntryRefCountPtr& chosen) override {
    chosen = folder;
    return ui::IDOK;
  }
};

TEST_F(ShareWindow, TheSharesDialogAddsEditsAndRemovesShares) {
  share::CShareHelper helper(hub.get());
  catalog::CDBShareDefinitionRec locked;
  share::CShareHelper::InitFolderShare(locked, holiday.string());
  locked.newPassword = "Secret1";
  ASSERT_TRUE(helper.ShareFolder(locked, holiday.string()));
  share::PhotoServerSettings start;
  start.Load();
  start.html.homePage.type = 1;
  start.html.homePage.shareId = locked.id;
  ASSERT_TRUE(start.Save());
  const fs::path other = album / "other";
  fs::create_directories(other);
  CCategoryTree* model = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* trips = model->CreateNode(nullptr, "Trips", 0);
  ASSERT_TRUE(trips);
  Open(2);

  FixedChoosers choosers;
  TreeChoosers* previousChoosers = TreeChoosersSlot();
  TreeChoosersSlot() = &choosers;
  using Child = share::CPhotoServerSharesChildDlg;
  using Props = share::CPhotoServerSharesChildPropertiesDlg;
  // Each step acts on the shares dialog once the step before is done; a properties dialog
  // it opens is answered with a title.
  std::vector<std::function<void(Child&)>> steps;
  std::vector<std::vector<std::string>> rows;  // the list's names after each step
  std::vector<bool> lockShown;
  std::vector<bool> removeEnabled;
  auto names = [](Child& child) {
    std::vector<std::string> out;
    auto* list = child.GetDlgItem<ui::ListCtrl>(Child::kListId);
    for (int i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, 0));
    return out;
  };
  auto click = [](Child& child, UINT id) {
    static_cast<QAbstractButton*>(child.GetDlgItem(id))->click();
  };
  steps.push_back([&](Child& child) {
    auto* list = child.GetDlgItem<ui::ListCtrl>(Child::kListId);
    lockShown.push_back(list->GetSubItemImage(0, 0) >= 0);
    removeEnabled.push_back(child.GetDlgItem(Child::kRemoveButton)->isEnabled());
    choosers.folder = hub->GetItem(holiday.string());
    click(child, Child::kAddFolderButton);  // shared already: refused
  });
  steps.push_back([&](Child& child) {
    choosers.folder = hub->GetItem(other.string());
    click(child, Child::kAddFolderButton);
  });
  steps.push_back([&](Child& child) {
    choosers.category = *CCategoryTreeNode::GetCategory(trips);
    click(child, Child::kAddCategoryButton);
  });
  steps.push_back([&](Child& child) {
    click(child, Child::kAddCategoryButton);  // shared already: refused
  });
  steps.push_back([&](Child& child) {
    auto* list = child.GetDlgItem<ui::ListCtrl>(Child::kListId);
    lockShown.push_back(list->GetSubItemImage(1, 0) >= 0);
    list->SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    removeEnabled.push_back(child.GetDlgItem(Child::kRemoveButton)->isEnabled());
    click(child, Child::kRemoveButton);
  });
  steps.push_back([&](Child& child) {
    child.SetDlgItemText(Child::kTitleEdit, "Our pictures");
    static_cast<ui::Dialog*>(child.parentWidget()->window())->OnOK();
  });
  std::size_t step = 0;
  bool busy = false;
  Drive([&](QWidget* modal) {
    if (auto* props = dynamic_cast<Props*>(modal)) {
      if (props->property("answered").toBool()) return;
      props->setProperty("answered", true);
      props->SetDlgItemText(Props::kTitleEdit,
                            "Title of " + props->GetDlgItemText(Props::kNameEdit));
      QTimer::singleShot(0, props, [props] { props->OnOK(); });
      return;
    }
    auto* dialog = dynamic_cast<share::COptionsPhotoServerSharesDlg*>(modal);
    if (!dialog || busy || step >= steps.size()) return;
    busy = true;
    QTimer::singleShot(0, dialog, [&, dialog] {
      Child& child = dialog->Child();
      steps[step](child);
      if (step + 1 < steps.size()) rows.push_back(names(child));
      ++step;
      busy = false;
    });
  });
  ASSERT_TRUE(Run(SHARE_SETTINGS));
  driver.stop();
  TreeChoosersSlot() = previousChoosers;
  EXPECT_EQ(step, steps.size());

  using Names = std::vector<std::string>;
  EXPECT_EQ(rows, (std::vector<Names>{{"holiday"},
                                      {"holiday", "other"},
                                      {"holiday", "other", "Trips"},
                                      {"holiday", "other", "Trips"},
                                      {"other", "Trips"}}));
  EXPECT_EQ(lockShown, (std::vector<bool>{true, false}));
  EXPECT_EQ(removeEnabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(boxes,
            (std::vector<std::string>{resources::LoadString(Child::kAlreadySharedFolder),
                                      resources::LoadString(Child::kAlreadySharedCategory)}));

  // What the catalog holds: the new shares with the titles given, named after their places.
  std::vector<std::string> titles;
  for (const catalog::CDBShareDefinitionRec& s : Shares(*hub)) {
    EXPECT_EQ(s.name, "");
    titles.push_back(s.htmlTitle);
  }
  EXPECT_EQ(titles, (Names{"Title of other", "Title of Trips"}));
  EXPECT_FALSE(helper.IsFolderPathShared(holiday.string()));
  // The home page left the removed share; the site's title is saved.
  share::PhotoServerSettings saved;
  saved.Load();
  EXPECT_EQ(saved.html.homePage.type, 0);
  EXPECT_EQ(saved.html.homePage.shareId, 0);
  EXPECT_EQ(saved.sharedRoots.websiteName, "Our pictures");
}

TEST_F(ShareWindow, TheWebSettingsCommandOpensTheWebPageSheetWhoseOkIsStored) {
  share::COptionsPhotoServerWebDlg::RememberedPage() = 0;  // opens on the home page
  Open();
  EXPECT_TRUE(State(SHARE_WEB_SETTINGS).IsEnabled());
  bool seen = false;
  Drive([&](QWidget* modal) {
    auto* sheet = dynamic_cast<share::COptionsPhotoServerWebDlg*>(modal);
    if (!sheet || seen) return;
    seen = true;
    QTimer::singleShot(0, sheet, [sheet] {
      sheet->HomePage().SetDlgItemText(share::CWebHomePage::kWelcomeText, "From the browser");
      sheet->OnOKPressed();
    });
  });
  ASSERT_TRUE(Run(SHARE_WEB_SETTINGS));
  driver.stop();
  EXPECT_TRUE(seen);
  share::PhotoServerSettings saved;
  ASSERT_TRUE(saved.Load());
  EXPECT_EQ(saved.html.homePage.text, "From the browser");
  EXPECT_EQ(saved.server.port, port);  // the rest of the record as it was
}

}  // namespace
