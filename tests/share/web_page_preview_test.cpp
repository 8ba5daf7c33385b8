// The web page sheet's preview over the real store: the edited look is written as the "HTML"
// key only, and Cancel puts back the key the sheet opened with byte for byte, also when the
// browser could not be opened.
#include "share/dialogs/web_page_preview.h"

#include <gtest/gtest.h>

#include <string>

#include "share_fixture.h"

namespace share_test {
namespace {

using namespace share;

class WebPagePreview : public ShareFixture {};

TEST_F(WebPagePreview, CancelPutsTheOpeningHtmlKeyBack) {
  PhotoServerSettings stored;
  stored.html.homePage.text = "Welcome & hello";
  stored.html.view.thumbRows = 3;
  stored.server.port = 9123;
  ASSERT_TRUE(stored.Save());
  PhotoServerSettings loaded;
  ASSERT_TRUE(loaded.Load());
  const std::string openingHtml = Dump(SettingsPath("HTML"));
  ASSERT_NE(openingHtml.find("Welcome & hello"), std::string::npos);

  PhotoServerHtmlSettings working = loaded.html;
  working.homePage.text = "<script>alert(1)</script>";
  working.view.thumbRows = 5;

  // Each row: whether the browser opens.
  for (const bool browserOpens : {true, false}) {
    HtmlPreview preview(loaded.html);
    EXPECT_TRUE(preview.Restore());  // nothing previewed: nothing written
    EXPECT_EQ(Dump(SettingsPath("HTML")), openingHtml);

    std::string seenByServer;
    const bool shown = preview.Show(working, [&] {
      PhotoServerSettings server;
      server.Load();
      seenByServer = server.html.homePage.text;
      return browserOpens;
    });
    EXPECT_EQ(shown, browserOpens);
    EXPECT_TRUE(preview.Previewed());
    // The server read the edited look when the browser was asked for the page.
    EXPECT_EQ(seenByServer, "<script>alert(1)</script>");
    PhotoServerSettings during;
    during.Load();
    EXPECT_EQ(during.html.view.thumbRows, 5u);
    EXPECT_EQ(during.server.port, 9123u);  // only the "HTML" key was written

    EXPECT_TRUE(preview.Restore());
    EXPECT_FALSE(preview.Previewed());
    EXPECT_EQ(Dump(SettingsPath("HTML")), openingHtml) << browserOpens;
  }
}

}  // namespace
}  // namespace share_test
