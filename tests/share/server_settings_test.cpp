// The photo web server's settings in the machine-wide store: what a fresh store gives, every
// range correction of a load, the "Deny" list's stored form, "Share-ID" as eight bytes, a
// save that meets a read-only root, and the dynamic-DNS password kept out of the store.
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/registry/reg_key.h"
#include "share/server/catalog_location.h"
#include "share/server/settings/dns_secret.h"
#include "share_fixture.h"

namespace share_test {
namespace {

using namespace share;

// The key below "Settings" where a value lives.
std::string KeyPath(const std::string& below) {
  // An empty "below" gives the settings key itself, without a trailing backslash.
  std::string path = std::string(kPhotoServerRootKey) + "\\" + kPhotoServerSettingsKey;
  return below.empty() ? path : path + "\\" + below;
}

void WriteDword(const std::string& below, const char* name, DWORD value) {
  foundation::RegKey key;
  key.Open(platform::HKEY_LOCAL_MACHINE, KeyPath(below).c_str());
  // ASSERT_EQ leaves only this helper, which has to return void for it; the calling test runs on.
  ASSERT_EQ(key.SetDWORD(name, value), DWORD(ERROR_SUCCESS));
}

class ServerSettings : public ShareFixture {};

TEST_F(ServerSettings, AFreshStoreGivesTheDefaults) {
  PhotoServerSettings settings;
  // Missing values are no error: Load() answers true for an empty store and false for a malformed
  // one, as the "Share-ID" case further down shows.
  EXPECT_TRUE(settings.Load());
  EXPECT_EQ(settings.server.port, 8080u);    // 80 needs a privileged process here
  EXPECT_EQ(settings.server.ipAddress, "");  // every interface
  EXPECT_EQ(settings.server.connectionTimeoutSec, 30u);
  EXPECT_TRUE(settings.server.runOnExit);
  EXPECT_TRUE(settings.server.runMonitor);
  EXPECT_TRUE(settings.server.autoStart);
  EXPECT_EQ(settings.advanced.dbPoolTimeoutSec, 5u);
  EXPECT_EQ(settings.advanced.sessionExpirationSeconds, 90u);
  EXPECT_EQ(settings.advanced.dnsUpdateSeconds, 60u);
  EXPECT_EQ(settings.advanced.thumbExpirationMinutes, 5u);
  EXPECT_EQ(settings.html.page.width, 800u);
  EXPECT_EQ(settings.html.page.treeWidth, 300u);
  EXPECT_EQ(settings.html.view.thumbRows, 4u);
  EXPECT_EQ(settings.html.view.imgQuality, 75u);
  EXPECT_TRUE(settings.ipRestrictions.empty());
  // The catalog it publishes is the program's own until one is set.
  SetApplicationCatalogPathSource([this] { return catalogFolder; });
  PhotoServerSettings filled;
  // Nothing is stored for the catalog path, so dbPath can only come from the source set just
  // above.
  LoadPhotoServerSettings(filled);
  EXPECT_EQ(filled.paths.dbPath, catalogFolder);
  // The lambda holds this fixture's "this", which is gone after the test, so the source has to be
  // cleared. The checks before it are EXPECT, not ASSERT, so a failure cannot skip this line.
  SetApplicationCatalogPathSource({});
}

// Out-of-range values are replaced, not clamped to the nearest limit, and the load still answers
// true. The replacement need not be the fresh default: a missing "DB-Pool-Timeout-Sec" loads as 5,
// but a stored 4 loads as 30.
TEST_F(ServerSettings, EveryRangeIsCorrectedOnLoad) {
  struct Case {
    const char* key;
    const char* name;
    DWORD stored;
    DWORD loaded;
    DWORD PhotoServerSettings::*unused = nullptr;
  };
  // Maps a stored name to the field it is loaded into. The value names are unique across the keys
  // used here, so the key is not needed.
  auto value = [](const PhotoServerSettings& s, const std::string& name) -> DWORD {
    if (name == "Port") return s.server.port;
    if (name == "Connection-Timeout-Sec") return s.server.connectionTimeoutSec;
    if (name == "Max-Size-MB") return s.log.maxSizeMB;
    if (name == "DB-Pool-Size") return s.advanced.dbPoolSize;
    if (name == "DB-Pool-Timeout-Sec") return s.advanced.dbPoolTimeoutSec;
    if (name == "TH-Pool-Size") return s.advanced.thPoolSize;
    if (name == "Tbumb-Expiration-Minutes") return s.advanced.thumbExpirationMinutes;
    if (name == "Recv-Buf-Size") return s.advanced.recvBufSize;
    if (name == "Send-Buf-Size") return s.advanced.sendBufSize;
    if (name == "Session-Expiration-Seconds") return s.advanced.sessionExpirationSeconds;
    if (name == "DNS-Update-Seconds") return s.advanced.dnsUpdateSeconds;
    if (name == "Width") return s.html.page.width;
    if (name == "Height") return s.html.page.height;
    if (name == "Tree-Width") return s.html.page.treeWidth;
    if (name == "Thumb-Rows") return s.html.view.thumbRows;
    if (name == "Thumb-Quality") return s.html.view.thumbQuality;
    if (name == "IMG-Quality") return s.html.view.imgQuality;
    if (name == "IMG-Max-Width") return s.html.view.imgMaxWidth;
    // No row expects this number, so a row whose name has no branch above fails instead of passing
    // by chance.
    return 0xDEAD;
  };
  // Rows sit on both sides of a limit where it matters: time-outs of 10 and 600 stay, 9 and 601
  // become 30. These are the load's own limits; the dialogs' kConnectionTimeoutRange already ends
  // at 300.
  const std::vector<Case> cases = {
      {"Server", "Port", 0, 8080},
      {"Server", "Port", 65535, 8080},
      {"Server", "Port", 65534, 65534},
      {"Server", "Port", 80, 80},
      {"Server", "Connection-Timeout-Sec", 9, 30},
      {"Server", "Connection-Timeout-Sec", 10, 10},
      {"Server", "Connection-Timeout-Sec", 600, 600},
      {"Server", "Connection-Timeout-Sec", 601, 30},
      {"Log", "Max-Size-MB", 1025, 50},
      {"Advanced", "DB-Pool-Size", 11, 0},
      {"Advanced", "DB-Pool-Timeout-Sec", 4, 30},
      {"Advanced", "DB-Pool-Timeout-Sec", 301, 30},
      {"Advanced", "TH-Pool-Size", 21, 0},
      {"Advanced", "Tbumb-Expiration-Minutes", 525601, 5},
      {"Advanced", "Recv-Buf-Size", 24577, 0},
      {"Advanced", "Send-Buf-Size", 24576, 24576},
      {"Advanced", "Session-Expiration-Seconds", 89, 300},
      {"Advanced", "Session-Expiration-Seconds", 86401, 300},
      {"Advanced", "DNS-Update-Seconds", 59, 300},
      {"Advanced", "DNS-Update-Seconds", 3601, 300},
      {"Advanced", "DNS-Update-Seconds", 3600, 3600},
      {"HTML\\Page", "Width", 599, 800},
      {"HTML\\Page", "Height", 12001, 600},
      {"HTML\\Page", "Tree-Width", 601, 300},
      {"HTML\\View", "Thumb-Rows", 0, 4},
      {"HTML\\View", "Thumb-Quality", 29, 80},
      {"HTML\\View", "IMG-Quality", 101, 75},
      {"HTML\\View", "IMG-Max-Width", 2401, 640},
  };
  for (const Case& c : cases) {
    // Clears what the previous row wrote, so each load sees a single stored value and the rest
    // missing.
    ForgetServerSettings();
    WriteDword(c.key, c.name, c.stored);
    PhotoServerSettings settings;
    EXPECT_TRUE(settings.Load());
    EXPECT_EQ(value(settings, c.name), c.loaded) << c.key << "\\" << c.name << " " << c.stored;
  }
  // The choices: a redirect to share 0 is the welcome text; a tiled page without an image
  // is a solid one.
  ForgetServerSettings();
  // Both values are valid by themselves. They fall back to 0 because the value they depend on, the
  // share or the background image, is not in the store after the clearing.
  WriteDword("HTML\\HomePage", "Type", 1);
  WriteDword("HTML\\Page", "Bkg-Color-Type", 1);
  PhotoServerSettings settings;
  settings.Load();
  EXPECT_EQ(settings.html.homePage.type, 0);
  EXPECT_EQ(settings.html.page.bkgColorType, 0);
}

TEST_F(ServerSettings, DenyListAndShareIdKeepTheirStoredForms) {
  PhotoServerSettings settings;
  settings.Load();
  settings.ipRestrictions = {"10.0.0.7", "192.168.1.0/24"};
  // Type 1 needs a share other than 0, or the load would turn it back to 0, so both are set for
  // the round trip.
  settings.html.homePage.type = 1;
  settings.html.homePage.shareId = 0x0102030405060708LL;
  ASSERT_TRUE(settings.Save());

  // The raw values are read past the settings class, so a format change made in Save() and Load()
  // alike is still noticed; existing stores depend on these forms.
  foundation::RegKey restrictions;
  restrictions.Open(platform::HKEY_LOCAL_MACHINE, KeyPath("IP-Restrictions").c_str());
  DWORD size = 0;
  auto deny = restrictions.GetString("Deny", &size);
  ASSERT_TRUE(deny);
  // Every address ends with a newline, the last one too, and a prefix entry is stored as it is.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(deny.get())), "10.0.0.7\n192.168.1.0/24\n");
  foundation::RegKey home;
  home.Open(platform::HKEY_LOCAL_MACHINE, KeyPath("HTML\\HomePage").c_str());
  // Twice the expected size, so a value that is too long shows up in "length" and not as a failed
  // query.
  BYTE bytes[16] = {};
  DWORD type = 0, length = sizeof bytes;
  ASSERT_EQ(home.QueryValue("Share-ID", &type, bytes, &length), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(length, 8u);
  // The low byte comes first: 0x0102030405060708 ends in 08, which is byte 0 of the stored value.
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 8), (std::vector<BYTE>{8, 7, 6, 5, 4, 3, 2, 1}));

  PhotoServerSettings again;
  EXPECT_TRUE(again.Load());
  EXPECT_EQ(again.ipRestrictions, settings.ipRestrictions);
  EXPECT_EQ(again.html.homePage.shareId, settings.html.homePage.shareId);
  EXPECT_EQ(again.html.homePage.type, 1);

  // Empty lines are skipped; a line of 1024 bytes or more ends the list.
  EXPECT_EQ(SplitDenyList("\n\na\n\nb\n"), (std::vector<std::string>{"a", "b"}));
  // 1023 bytes is the longest line kept, and a last line without a newline still counts.
  EXPECT_EQ(SplitDenyList("a\n" + std::string(1023, 'x') + "\nb"),
            (std::vector<std::string>{"a", std::string(1023, 'x'), "b"}));
  // The line that is too long is dropped together with everything after it, so "b" is lost as
  // well.
  EXPECT_EQ(SplitDenyList("a\n" + std::string(1024, 'x') + "\nb\n"),
            (std::vector<std::string>{"a"}));
  EXPECT_EQ(SplitDenyList(""), std::vector<std::string>{});

  // A "Share-ID" of another length is malformed: the load says so.
  const BYTE four[4] = {1, 2, 3, 4};
  // Replaces the eight bytes saved above with four; everything else in the store stays valid, so
  // this alone makes the load answer false.
  ASSERT_EQ(home.SetBinary("Share-ID", four, sizeof four), DWORD(ERROR_SUCCESS));
  PhotoServerSettings malformed;
  EXPECT_FALSE(malformed.Load());
}

TEST_F(ServerSettings, ASaveThatCannotWriteSaysSo) {
  PhotoServerSettings settings;
  settings.Load();
  // A port other than the default 8080 is saved first, so the final check can tell a kept value
  // from a store that was lost.
  settings.server.port = 9123;
  ASSERT_TRUE(settings.Save());
  platform::SetRegistryRootWritable(platform::HKEY_LOCAL_MACHINE, false);
  settings.server.port = 9124;
  settings.html.view.thumbRows = 7;
  // Only EXPECT is used while the root is read-only: an ASSERT that failed would return before the
  // root is made writable again.
  EXPECT_FALSE(settings.Save());
  EXPECT_FALSE(settings.SaveHtml());
  platform::SetRegistryRootWritable(platform::HKEY_LOCAL_MACHINE, true);
  PhotoServerSettings stored;
  stored.Load();
  // The refused save must leave the earlier one whole: port 9123, and the 4 rows that were saved
  // with it.
  EXPECT_EQ(stored.server.port, 9123u);
  EXPECT_EQ(stored.html.view.thumbRows, 4u);
}

TEST_F(ServerSettings, TheDnsPasswordIsKeptOutOfTheStore) {
  const std::string password = "dns-Secret-5521";
  PhotoServerSettings settings;
  settings.Load();
  settings.dns.name = "me";
  settings.dns.SetPassword(password);
  // Save() is what moves the password out; afterwards the settings hold a reference in its place.
  ASSERT_TRUE(settings.Save());
  // No secret service on this (absent) bus: a private file, and only its reference stored.
  EXPECT_TRUE(secrets::IsReference(settings.dns.GetPasswordReference()));
  // The whole store file is searched as bytes, so the password would be found under any key or
  // value name.
  std::ifstream store(platform::RegistryStorePath(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(store)), {});
  EXPECT_EQ(bytes.find(password), std::string::npos);
  const fs::path file = fs::path(secrets::SecretFileFolder()) / "dns-account";
  ASSERT_TRUE(fs::exists(file));
  // The mask covers the read, write and execute bits of owner, group and others, so a bit set for
  // anyone but the owner fails the comparison.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  PhotoServerSettings again;
  again.Load();
  // A new object has only the stored reference to go by, so this shows that the reference leads
  // back to the password.
  EXPECT_EQ(again.dns.GetPassword(), password);

  // A clear "Pwd" an older version left moves into the secret file at the next save.
  foundation::RegKey dns;
  dns.Open(platform::HKEY_LOCAL_MACHINE, KeyPath("DNS").c_str());
  // Overwrites the reference that Save() stored, which puts the store back into the clear form.
  ASSERT_EQ(dns.SetString("Pwd", "old-clear-pw"), DWORD(ERROR_SUCCESS));
  PhotoServerSettings older;
  older.Load();
  // Load() accepts a clear value and uses it as the password, so the user need not type it again.
  EXPECT_EQ(older.dns.GetPassword(), "old-clear-pw");
  ASSERT_TRUE(older.Save());
  DWORD size = 0;
  auto stored = dns.GetString("Pwd", &size);
  ASSERT_TRUE(stored);
  // Read through the same open key, which sees the value that Save() has replaced meanwhile.
  EXPECT_TRUE(secrets::IsReference(reinterpret_cast<const char*>(stored.get())));
  PhotoServerSettings moved;
  moved.Load();
  EXPECT_EQ(moved.dns.GetPassword(), "old-clear-pw");
}

TEST_F(ServerSettings, PageLayoutFitsThePage) {
  // The defaults: 800 x 600, tree 300, 4 x 4 thumbnails, file names only.
  const PhotoServerHtmlSettings defaults;
  PhotoServerHtmlSettings fitted;
  // The first argument holds the wishes and is not changed; the sizes that fit go into the second.
  // The same "fitted" serves all three calls, so each call must overwrite the results of the one
  // before.
  FitPageLayout(defaults, fitted);
  EXPECT_EQ(fitted.view.thumbWidth, 62);
  EXPECT_EQ(fitted.view.thumbHeight, 64);
  EXPECT_EQ(fitted.view.imgWidth, 390);
  EXPECT_EQ(fitted.view.imgHeight, 409);
  EXPECT_EQ(fitted.page.treeWidth, 240u);
  EXPECT_EQ(fitted.page.height, 600u);
  // A page narrower than its tree: the negative candidate becomes the limit.
  PhotoServerHtmlSettings narrow;
  // Both are 600, so the tree alone would take up the full page width and leave nothing for the
  // image.
  narrow.page.width = 600;
  narrow.page.treeWidth = 600;
  FitPageLayout(narrow, fitted);
  EXPECT_EQ(fitted.view.imgWidth, 640);
  EXPECT_EQ(fitted.page.treeWidth, 200u);
  // Auto height: square thumbnails, the page as tall as its rows.
  PhotoServerHtmlSettings automatic;
  automatic.page.autoHeight = true;
  FitPageLayout(automatic, fitted);
  EXPECT_EQ(fitted.view.thumbWidth, 62);
  EXPECT_EQ(fitted.view.thumbHeight, 62);
  // The larger of the rows ((16 + 62 + 30) * 4 + 190) and the image page (480 + 16 + 16 + 135).
  EXPECT_EQ(fitted.page.height, 647u);
  // In this mode the image box is square too, 440 by 440, where the fixed page gave 390 by 409.
  EXPECT_EQ(fitted.view.imgWidth, 440);
  EXPECT_EQ(fitted.view.imgHeight, 440);
}

TEST_F(ServerSettings, ResetKeepsTheTextsAndPaths) {
  PhotoServerSettings settings;
  settings.Load();
  settings.log.path = "/var/log/share.log";
  settings.paths.dbPath = "/photos/catalog/";
  settings.sharedRoots.websiteName = "Family";
  settings.html.homePage.text = "Welcome";
  settings.html.page.bkgImage = "/tile.png";
  settings.server.port = 9000;
  settings.ipRestrictions = {"10.0.0.1"};
  // Paths, the website name and the home page text stay. The background image, the port and the
  // deny list go back to their defaults.
  settings.ResetToDefaults();
  EXPECT_EQ(settings.log.path, "/var/log/share.log");
  EXPECT_EQ(settings.paths.dbPath, "/photos/catalog/");
  EXPECT_EQ(settings.sharedRoots.websiteName, "Family");
  EXPECT_EQ(settings.html.homePage.text, "Welcome");
  EXPECT_EQ(settings.html.page.bkgImage, "");
  // These differ from a fresh store, which loads a tree width of 300. The 270 and the auto height
  // belong to this reset, so the two sets of defaults must not be merged without changing one of
  // the tests.
  EXPECT_EQ(settings.html.page.treeWidth, 270u);
  EXPECT_TRUE(settings.html.page.autoHeight);
  EXPECT_EQ(settings.server.port, 8080u);
  EXPECT_TRUE(settings.ipRestrictions.empty());
}

}  // namespace
}  // namespace share_test
