// The photo web server's page of the Options dialog, driven through the real Options dialog
// over the test's catalog with the real picora-share on loopback: the page offered only while
// the server is installed, its state and start/stop following the server on its timer, the
// server configuration moving the server to another port, the block list turning an address
// away after the restart, and the web page sheet whose welcome text reaches the home page
// escaped and whose grid sets the thumbnails of a share page. The sheet's own checks and its
// preview's restore of the "HTML" key run on the sheet alone.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <functional>

#include "app/options_dialog/options_dlg.h"
#include "app/settings/options.h"
#include "qt_environment.h"
#include "share/dialogs/dns_wizard.h"
#include "share/dialogs/photo_server_page.h"
#include "share/dialogs/restrictions_dialog.h"
#include "share/dialogs/server_config_dialog.h"
#include "share/dialogs/web_page_dialog.h"
#include "share/server/photo_server_slot.h"
#include "share_fixture.h"
#include "ui/controls/combo_box.h"

namespace share_test {
namespace {

using share::COptionsPhotoServerDlg;
using share::COptionsPhotoServerWebDlg;

// Runs `act` on the modal dialog of type T once it is the active modal widget; `seen` tells
// whether it came.
template <class T>
void WhenModalOpens(std::function<void(T&)> act, bool& seen) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [act, poll, &seen] {
    if (auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget())) {
      seen = true;
      act(*dialog);
      *poll = nullptr;  // ends the cycle of the poll holding itself
      return;
    }
    QTimer::singleShot(20, [poll] {
      if (*poll) (*poll)();
    });
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
}

// The element of class "welcome" on a page as html5lib reads it: its text, then how many
// script elements the whole page holds, one to a line.
std::string ParsedWelcome(const std::string& html) {
  const fs::path file = picora::test::MakeTempDir("share-home") / "home.html";
  std::ofstream(file, std::ios::binary) << html;
  const char* script = R"(
import html5lib, sys
doc = html5lib.parse(open(sys.argv[1], 'rb').read(), namespaceHTMLElements=False)
welcome = [e for e in doc.iter() if e.get('class') == 'welcome']
sys.stdout.write((''.join(welcome[0].itertext()) if welcome else '<none>') + '\n')
sys.stdout.write(str(len(list(doc.iter('script')))) + '\n')
)";
  Child python({"/usr/bin/python3", "-c", script, file.string()});
  const std::string out = python.ReadAll();
  return python.Wait() == 0 ? out : "html5lib failed: " + out;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class PhotoServerOptions : public ShareFixture {
 protected:
  void SetUp() override {
    ShareFixture::SetUp();
    share::RegisterPhotoServer();
    share::RegisterPhotoServerOptionsPage();
    COptionsPhotoServerWebDlg::RememberedPage() = 0;
  }
  void TearDown() override {
    dlg.reset();
    options.reset();
    COptionsPhotoServerWebDlg::RememberedPage() = 0;
    ShareFixture::TearDown();
  }

  // The Options dialog opened at the photo web server's page, as the browser's command does.
  COptionsPhotoServerDlg* OpenPage() {
    dlg.reset();
    options = std::make_unique<app::COptions>();
    dlg = std::make_unique<app::COptionsDlg>(nullptr, options.get(), hub.get(), true);
    dlg->SetStartPage(COptionsPhotoServerDlg::kPageId);
    dlg->Create();
    return dynamic_cast<COptionsPhotoServerDlg*>(dlg->GetActivePage());
  }

  static void Click(ui::Dialog* page, UINT id) { page->GetDlgItem<QAbstractButton>(id)->click(); }

  std::unique_ptr<app::COptions> options;
  std::unique_ptr<app::COptionsDlg> dlg;
};

TEST_F(PhotoServerOptions, ThePageFollowsTheServerAndIsOfferedOnlyWhenItIsInstalled) {
  share::PhotoServerSettings missing = Settings();
  missing.paths.svcPath = "/nonexistent/picora-share";
  ASSERT_TRUE(missing.Save());
  OpenPage();
  EXPECT_EQ(dlg->GetPage(COptionsPhotoServerDlg::kPageId), nullptr);

  StartServer();
  COptionsPhotoServerDlg* page = OpenPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetTitle(), "Picora 分享");
  EXPECT_EQ(page->PendingAction(), -1);
  EXPECT_EQ(page->GetDlgItemText(COptionsPhotoServerDlg::kStartStopButton), "停止(&S)");
  // Without a public name the account button starts the account wizard.
  bool wizard = false;
  WhenModalOpens<share::CPhotoServerDNSWizard>(
      [](share::CPhotoServerDNSWizard& w) { w.PressButton(ui::PSBTN_CANCEL); }, wizard);
  Click(page, COptionsPhotoServerDlg::kAccountButton);
  ASSERT_TRUE(picora::test::PumpUntil([&] { return wizard; }, 60000));

  // Stop: the page does not wait; its timer shows the stopped server.
  Click(page, COptionsPhotoServerDlg::kStartStopButton);
  ASSERT_TRUE(picora::test::PumpUntil([&] { return page->PendingAction() == 1; }, 60000));
  EXPECT_EQ(page->GetDlgItemText(COptionsPhotoServerDlg::kStartStopButton), "開始(&S)");
  EXPECT_TRUE(page->GetDlgItem(COptionsPhotoServerDlg::kStartStopButton)->isEnabled());
  EXPECT_EQ(Curl({QString::fromStdString(Url("/"))}).status, 0);

  // Start again, then the welcome step's choice is stored by the Options dialog's OK.
  Click(page, COptionsPhotoServerDlg::kStartStopButton);
  ASSERT_TRUE(picora::test::PumpUntil([&] { return page->PendingAction() == -1; }, 60000));
  EXPECT_EQ(Curl({QString::fromStdString(Url("/"))}).status, 200);
  page->CheckDlgButton(COptionsPhotoServerDlg::kWelcomeCheck, 0);
  dlg->OnOK();
  // The server's settings are no option group of the window: the dialog closed, the page
  // saved its own record.
  EXPECT_NE(dlg->GetResult(), 0);
  EXPECT_TRUE(page->Saved());
  share::PhotoServerSettings stored;
  ASSERT_TRUE(stored.Load());
  EXPECT_FALSE(stored.sharedRoots.welcomePage);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PhotoServerOptions, ResetGivesTheWelcomeTextAndTheServersOwnPictures) {
  struct Case {
    const char* srvPath;
    bool pictures;
  };
  for (const Case& c : {Case{"", false}, Case{"/opt/picora-share", true}}) {
    share::PhotoServerSettings settings = Settings();
    settings.paths.srvPath = c.srvPath;
    settings.html.homePage.text = "old";
    ASSERT_TRUE(settings.Save());
    COptionsPhotoServerDlg* page = OpenPage();
    ASSERT_NE(page, nullptr);
    page->SetDefaults();
    const auto& html = page->Settings().html;
    EXPECT_EQ(html.homePage.text, "歡迎使用 Picora 分享");
    EXPECT_EQ(html.header.useBkgImage, c.pictures) << c.srvPath;
    EXPECT_EQ(html.page.bkgColorType, c.pictures ? 1 : 0) << c.srvPath;
    if (c.pictures) {
      EXPECT_EQ(html.header.bkgImage, "/opt/picora-share/images/photo-server-header.jpg");
      EXPECT_EQ(html.page.bkgImage, "/opt/picora-share/images/photo-server-homepage-bg.gif");
    }
  }
}

TEST_F(PhotoServerOptions, TheConfigurationMovesTheServerToTheNewPort) {
  StartServer();
  COptionsPhotoServerDlg* page = OpenPage();
  ASSERT_NE(page, nullptr);
  const unsigned oldPort = port;
  const unsigned newPort = FreePort();
  ASSERT_NE(newPort, oldPort);
  answer = ui::IDYES;  // the restart it offers
  bool seen = false;
  WhenModalOpens<share::COptionsPhotoServerWebserverDlg>(
      [&](share::COptionsPhotoServerWebserverDlg& config) {
        config.SetDlgItemText(share::COptionsPhotoServerWebserverDlg::kPortEdit,
                              std::to_string(newPort));
        config.SetDlgItemText(share::COptionsPhotoServerWebserverDlg::kTimeoutEdit, "60");
        config.OnOK();
      },
      seen);
  Click(page, COptionsPhotoServerDlg::kConfigButton);
  ASSERT_TRUE(seen);
  ASSERT_EQ(boxes.size(), 1u);  // the restart question, nothing failed
  EXPECT_NE(boxes[0].find("重新啟動"), std::string::npos) << boxes[0];

  share::PhotoServerSettings stored;
  ASSERT_TRUE(stored.Load());
  EXPECT_EQ(stored.server.port, newPort);
  EXPECT_EQ(stored.server.connectionTimeoutSec, 60u);
  EXPECT_EQ(page->Settings().server.port, newPort);
  ASSERT_TRUE(WaitForState(share::kServerRunning));
  port = newPort;
  EXPECT_EQ(Curl({QString::fromStdString(Url("/"))}).status, 200);
  port = oldPort;
  EXPECT_EQ(Curl({QString::fromStdString(Url("/"))}).status, 0);
  port = newPort;

  // Cancelling the Options dialog leaves what the configuration saved.
  dlg->OnCancel();
  ASSERT_TRUE(stored.Load());
  EXPECT_EQ(stored.server.port, newPort);
}

TEST_F(PhotoServerOptions, TheBlockListTurnsAnAddressAwayAfterTheRestart) {
  StartServer();
  COptionsPhotoServerDlg* page = OpenPage();
  ASSERT_NE(page, nullptr);
  answer = ui::IDYES;
  bool seen = false;
  using R = share::COptionsPhotoServerRestrictionsDlg;
  WhenModalOpens<R>(
      [&](R& blocks) {
        for (const char* address : {"1.2.3", "127.0.0.2"}) {
          blocks.SetDlgItemText(R::kAddressEdit, address);
          blocks.OnAdd();
        }
        blocks.OnOK();
      },
      seen);
  Click(page, COptionsPhotoServerDlg::kBlockButton);
  ASSERT_TRUE(seen);
  // The malformed entry was refused, then the restart was offered.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("IP"), std::string::npos) << boxes[0];
  share::PhotoServerSettings stored;
  ASSERT_TRUE(stored.Load());
  EXPECT_EQ(stored.ipRestrictions, std::vector<std::string>{"127.0.0.2"});

  ASSERT_TRUE(WaitForState(share::kServerRunning));
  EXPECT_EQ(Curl({"--interface", "127.0.0.2", QString::fromStdString(Url("/"))}).status, 403);
  EXPECT_EQ(Curl({"--interface", "127.0.0.1", QString::fromStdString(Url("/"))}).status, 200);
}

TEST_F(PhotoServerOptions, TheWebPageSheetSetsTheHomeTextEscapedAndTheThumbnailGrid) {
  const fs::path pictures = MakePictures("share-grid", 13);
  const std::int64_t shareId = ShareFolder(pictures);
  ASSERT_NE(shareId, 0);
  StartServer();
  COptionsPhotoServerDlg* page = OpenPage();
  ASSERT_NE(page, nullptr);
  const std::string welcome = "<script>alert('x')</script> & \"friends\"";
  bool seen = false;
  WhenModalOpens<COptionsPhotoServerWebDlg>(
      [&](COptionsPhotoServerWebDlg& sheet) {
        using H = share::CWebHomePage;
        using T = share::CWebThumbnailsPage;
        sheet.HomePage().SetDlgItemText(H::kWelcomeText, welcome);
        sheet.HomePage().CheckDlgButton(H::kHeaderTextCheck, 1);
        sheet.HomePage().SetDlgItemText(H::kHeaderText, "<b>Top</b>");
        ASSERT_TRUE(sheet.SetActivePage(3));
        sheet.ThumbnailsPage().SetDlgItemText(T::kRowsEdit, "3");
        sheet.ThumbnailsPage().SetDlgItemText(T::kColsEdit, "4");
        sheet.OnOKPressed();
      },
      seen);
  Click(page, COptionsPhotoServerDlg::kWebPageButton);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(boxes.empty());
  share::PhotoServerSettings stored;
  ASSERT_TRUE(stored.Load());
  EXPECT_EQ(stored.html.homePage.text, welcome);
  EXPECT_EQ(stored.html.view.thumbRows, 3u);
  EXPECT_EQ(stored.html.view.thumbCols, 4u);

  // The running server reads the page settings again on its own.
  Reply home;
  ASSERT_TRUE(picora::test::WaitUntil([&] {
    home = Curl({QString::fromStdString(Url("/"))});
    return home.body.find("&lt;script&gt;") != std::string::npos;
  }));
  EXPECT_EQ(home.body.find("<script>"), std::string::npos);
  EXPECT_NE(home.body.find(">&lt;b&gt;Top&lt;/b&gt;</div>"), std::string::npos) << home.body;
  EXPECT_NE(home.body.find("max-width:800px"), std::string::npos) << home.body;
  EXPECT_EQ(ParsedWelcome(home.body), welcome + "\n0\n");

  const std::string shareUrl =
      "/index.html?op=index&shareid=" + std::to_string(shareId) + "&folderid=0";
  const Reply first = Curl({QString::fromStdString(Url(shareUrl))});
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(Count(first.body, "class=\"thumb\""), 12u);
  EXPECT_EQ(Count(first.body, "<tr>"), 3u);
  const Reply second = Curl({QString::fromStdString(Url(shareUrl + "&page=1"))});
  EXPECT_EQ(Count(second.body, "class=\"thumb\""), 1u);
}

TEST_F(PhotoServerOptions, ThePreviewShowsTheEditAndCancelRestoresTheKeyByteForByte) {
  StartServer();
  share::PhotoServerSettings settings;
  ASSERT_TRUE(settings.Load());
  const std::string opening = Dump(SettingsPath("HTML"));
  for (const bool browserOpens : {false, true}) {
    COptionsPhotoServerWebDlg sheet(settings.html, hub.get(), nullptr);
    std::string seenByServer;
    sheet.openHomePage = [&] {
      seenByServer = Curl({QString::fromStdString(Url("/"))}).body;
      return browserOpens;
    };
    sheet.Create();
    sheet.HomePage().SetDlgItemText(share::CWebHomePage::kWelcomeText, "Preview & see");
    ASSERT_NE(sheet.PreviewButton(), nullptr);
    EXPECT_EQ(sheet.PreviewButton()->text(), "預覽...");
    // The server reads the settings at most once a second: the edit shows within a while.
    ASSERT_TRUE(picora::test::WaitUntil([&] {
      sheet.PreviewButton()->click();
      return seenByServer.find("Preview &amp; see") != std::string::npos;
    }));
    EXPECT_TRUE(sheet.Previewed());
    EXPECT_NE(Dump(SettingsPath("HTML")), opening);
    sheet.OnCancelPressed();
    EXPECT_EQ(sheet.GetResult(), ui::IDCANCEL);
    EXPECT_EQ(Dump(SettingsPath("HTML")), opening) << browserOpens;
  }
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PhotoServerOptions, TheSheetRefusesBadGridsAndSizesAndOffersTheReset) {
  using T = share::CWebThumbnailsPage;
  using P = share::CWebPagesPage;
  struct Case {
    const char* rows;
    const char* cols;
    const char* message;
  };
  const Case grids[] = {
      {"30", "4", "無效的 行/列 號"},
      {"4", "30", "無效的 行/列 號"},
      {"1", "1", "無效的 行/列 號"},
      {"29", "29", "縮圖大小排列錯誤"},
      {"3", "4", nullptr},
  };
  for (const Case& c : grids) {
    boxes.clear();
    COptionsPhotoServerWebDlg sheet(share::PhotoServerHtmlSettings{}, hub.get(), nullptr);
    sheet.Create();
    ASSERT_TRUE(sheet.SetActivePage(3));
    sheet.ThumbnailsPage().SetDlgItemText(T::kRowsEdit, c.rows);
    sheet.ThumbnailsPage().SetDlgItemText(T::kColsEdit, c.cols);
    // Leaving the page is refused with the message.
    EXPECT_EQ(sheet.SetActivePage(0), c.message == nullptr) << c.rows << "x" << c.cols;
    if (c.message) {
      ASSERT_EQ(boxes.size(), 1u) << c.rows << "x" << c.cols;
      EXPECT_NE(boxes[0].find(c.message), std::string::npos) << boxes[0];
      EXPECT_EQ(sheet.ThumbnailsPage().GetDlgItemText(T::kSizeText), "無效的縮圖尺寸");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
  }

  // OK on a grid too dense for the page offers the reset; Yes resets the layout and stays.
  boxes.clear();
  answer = ui::IDYES;
  {
    share::PhotoServerHtmlSettings dense;
    dense.view.thumbRows = 29;
    dense.view.thumbCols = 29;
    dense.homePage.text = "kept";
    COptionsPhotoServerWebDlg sheet(dense, hub.get(), nullptr);
    sheet.Create();
    sheet.OnOKPressed();
    EXPECT_EQ(sheet.GetResult(), 0);  // still open
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("您要重設為默認設置嗎"), std::string::npos) << boxes[0];
    EXPECT_EQ(sheet.working.view.thumbRows, share::PhotoServerHtmlSettings{}.view.thumbRows);
    EXPECT_EQ(sheet.working.homePage.text, "kept");
    sheet.OnOKPressed();
    EXPECT_EQ(sheet.GetResult(), ui::IDOK);
  }

  // A page width typed outside 600..1600 is refused on leaving the Pages page.
  boxes.clear();
  COptionsPhotoServerWebDlg sheet(share::PhotoServerHtmlSettings{}, hub.get(), nullptr);
  sheet.Create();
  ASSERT_TRUE(sheet.SetActivePage(1));
  P& pages = sheet.PagesPage();
  pages.CheckDlgButton(P::kPresetRadio, 0);
  pages.CheckDlgButton(P::kCustomRadio, 0);
  pages.CheckDlgButton(P::kPageWidthRadio, 1);
  pages.GetDlgItem<ui::ComboBox>(P::kPageWidthList)->SetWindowText("500");
  EXPECT_FALSE(sheet.SetActivePage(2));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("600"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[0].find("1600"), std::string::npos) << boxes[0];
}

TEST_F(PhotoServerOptions, OpeningOnAnotherPageKeepsTheHomePageType) {
  const std::int64_t shareId = ShareFolder(MakePictures("share-home-type", 2));
  share::PhotoServerHtmlSettings html;
  html.homePage.type = 1;
  html.homePage.shareId = shareId;
  COptionsPhotoServerWebDlg::RememberedPage() = 2;
  COptionsPhotoServerWebDlg sheet(html, hub.get(), nullptr);
  sheet.Create();
  EXPECT_EQ(sheet.GetActiveIndex(), 2);
  EXPECT_FALSE(sheet.HomePage().IsCreated());
  sheet.OnOKPressed();
  EXPECT_EQ(sheet.GetResult(), ui::IDOK);
  EXPECT_EQ(sheet.working.homePage.type, 1);
  EXPECT_EQ(sheet.working.homePage.shareId, shareId);
  EXPECT_EQ(COptionsPhotoServerWebDlg::RememberedPage(), 2);
}

TEST_F(PhotoServerOptions, TheHomePageRedirectsOnlyToAShareAndTheServerFollows) {
  using H = share::CWebHomePage;
  {
    COptionsPhotoServerWebDlg sheet(share::PhotoServerHtmlSettings{}, hub.get(), nullptr);
    sheet.Create();
    EXPECT_FALSE(sheet.HomePage().GetDlgItem(H::kRedirectRadio)->isEnabled());
    EXPECT_TRUE(sheet.HomePage().IsDlgButtonChecked(H::kWelcomeRadio));
  }
  const std::int64_t first = ShareFolder(MakePictures("share-first", 1));
  const std::int64_t second = ShareFolder(MakePictures("share-second", 1));
  ASSERT_TRUE(first && second);
  StartServer();
  share::PhotoServerSettings settings;
  ASSERT_TRUE(settings.Load());
  COptionsPhotoServerWebDlg sheet(settings.html, hub.get(), nullptr);
  sheet.Create();
  H& home = sheet.HomePage();
  auto* list = home.GetDlgItem<ui::ComboBox>(H::kShareList);
  ASSERT_EQ(list->GetCount(), 2);
  // Listed in catalog order under the names of their folders.
  EXPECT_EQ(list->GetLBText(0).rfind("share-first", 0), 0u) << list->GetLBText(0);
  EXPECT_EQ(list->GetLBText(1).rfind("share-second", 0), 0u) << list->GetLBText(1);
  EXPECT_FALSE(list->isEnabled());
  Click(&home, H::kRedirectRadio);
  EXPECT_TRUE(list->isEnabled());
  EXPECT_FALSE(home.GetDlgItem(H::kWelcomeText)->isEnabled());
  list->SetCurSel(1);
  sheet.OnOKPressed();
  ASSERT_EQ(sheet.GetResult(), ui::IDOK);
  EXPECT_EQ(sheet.working.homePage.type, 1);
  EXPECT_EQ(sheet.working.homePage.shareId, second);
  settings.html = sheet.working;
  ASSERT_TRUE(settings.Save());
  Reply reply;
  ASSERT_TRUE(picora::test::WaitUntil([&] {
    reply = Curl({QString::fromStdString(Url("/"))});
    return reply.status == 302;
  }));
  EXPECT_NE(reply.head.find("shareid=" + std::to_string(second) + "&folderid=0"), std::string::npos)
      << reply.head;
}

TEST_F(PhotoServerOptions, TheHeaderHeightFollowsItsPictureAndTheImagePageShowsItsSize) {
  struct Case {
    int pictureHeight;  // 0: no picture file
    int stored;
    int height;
  };
  const fs::path folder = picora::test::MakeTempDir("share-header");
  for (const Case& c :
       {Case{50, 100, 90}, Case{120, 100, 130}, Case{300, 100, 200}, Case{0, 100, 90}}) {
    share::PhotoServerHtmlSettings html;
    html.header.useBkgImage = true;
    html.header.height = c.stored;
    html.header.bkgImage =
        (folder / ("header-" + std::to_string(c.pictureHeight) + ".png")).string();
    if (c.pictureHeight > 0) {
      QImage picture(400, c.pictureHeight, QImage::Format_RGB32);
      picture.fill(Qt::darkBlue);
      ASSERT_TRUE(picture.save(QString::fromStdString(html.header.bkgImage), "PNG"));
    }
    COptionsPhotoServerWebDlg::RememberedPage() = 0;  // the home page first
    COptionsPhotoServerWebDlg sheet(html, hub.get(), nullptr);
    sheet.Create();
    // Leaving the home page fits the header to its picture.
    ASSERT_TRUE(sheet.SetActivePage(2));
    EXPECT_EQ(sheet.working.header.height, c.height) << c.pictureHeight;
    const std::string size = sheet.ImagesPage().GetDlgItemText(share::CWebImagesPage::kSizeText);
    EXPECT_EQ(size.rfind("圖像大小: ", 0), 0u) << size;
    sheet.OnOKPressed();
    EXPECT_EQ(sheet.GetResult(), ui::IDOK);
  }
}

}  // namespace
}  // namespace share_test
