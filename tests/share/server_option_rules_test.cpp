// The option dialogs' rules on their own: the block list's editing as a user adds and removes
// addresses (and what a stored list of other forms keeps), the new password's checks, the
// listening address choice, the range checks, the page presets, the thumbnail grid and the
// header height.
#include "share/dialogs/server_option_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace share_test {
namespace {

using namespace share;
using Strings = std::vector<std::string>;

TEST(ServerOptionRules, DottedIPv4) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"127.0.0.2", true},   {"0.0.0.0", true},    {"255.255.255.255", true},
      {"1.2.3", false},      {"1.2.3.4.5", false}, {"256.1.1.1", false},
      {"1.2.3.4 ", false},   {" 1.2.3.4", false},  {"0x7f.0.0.1", false},
      {"01.2.3.4", false},   {"", false},          {"fe80::1", false},
      {"10.0.0.0/8", false}, {"a.b.c.d", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsDottedIPv4(c.text), c.valid) << c.text;
  EXPECT_FALSE(IsDottedIPv4(std::string("1.2.3.4\0junk", 12)));
}

TEST(ServerOptionRules, DenyListAddKeepsOneSortedEntryEach) {
  DenyListEdit list({"192.168.1.9", "10.0.0.2"});
  // Sorting the stored entries on construction is not an edit, so the flag starts false even
  // though the order differs from the input.
  EXPECT_FALSE(list.Changed());
  EXPECT_EQ(list.Add("127.0.0.2"), DenyListEdit::AddResult::kAdded);
  EXPECT_TRUE(list.Changed());
  // Listed in the list's text order, not in the order of entry.
  EXPECT_EQ(list.Result(), (Strings{"10.0.0.2", "127.0.0.2", "192.168.1.9"}));

  // A second list, because the flag of the first is already set. A duplicate and a refused text
  // both leave Changed() false, unlike Remove(), which sets it even when nothing goes.
  DenyListEdit again({"10.0.0.2"});
  EXPECT_EQ(again.Add("10.0.0.2"), DenyListEdit::AddResult::kAlreadyListed);
  EXPECT_FALSE(again.Changed());
  EXPECT_EQ(again.Add("1.2.3"), DenyListEdit::AddResult::kNotAnAddress);
  EXPECT_EQ(again.Add("10.0.0.2; rm"), DenyListEdit::AddResult::kNotAnAddress);
  EXPECT_FALSE(again.Changed());
  EXPECT_EQ(again.Result(), (Strings{"10.0.0.2"}));
}

TEST(ServerOptionRules, DenyListKeepsStoredEntriesOfOtherForms) {
  // The server also takes IPv6 and prefix entries; a malformed stored line stays visible so
  // the user can remove it, and empty lines are not stored again.
  DenyListEdit list({"zzz", "", "fe80::1", "10.0.0.0/8", "fe80::1"});
  // Both views are sorted as text, so the blank comes first and digits precede letters, and the
  // second "fe80::1" has merged into the first. Only Result() drops the blank.
  EXPECT_EQ(list.Entries(), (Strings{"", "10.0.0.0/8", "fe80::1", "zzz"}));
  EXPECT_EQ(list.Result(), (Strings{"10.0.0.0/8", "fe80::1", "zzz"}));
}

TEST(ServerOptionRules, DenyListRemoveSelectsTheNextEntry) {
  struct Case {
    int selected;
    Strings left;
    int nextSelection;
  };
  const Strings stored{"1.1.1.1", "2.2.2.2", "3.3.3.3"};
  const Case cases[] = {
      {0, {"2.2.2.2", "3.3.3.3"}, 0},
      {1, {"1.1.1.1", "3.3.3.3"}, 1},
      {2, {"1.1.1.1", "2.2.2.2"}, 1},  // past the end: the last entry
      {-1, stored, -1},                // nothing selected: nothing removed, still changed
      {3, stored, -1},
  };
  for (const Case& c : cases) {
    // Remove() alters the list, so each row starts from its own copy of the three entries.
    DenyListEdit list(stored);
    EXPECT_EQ(list.Remove(c.selected), c.nextSelection) << c.selected;
    EXPECT_EQ(list.Result(), c.left) << c.selected;
    EXPECT_TRUE(list.Changed()) << c.selected;
  }
  DenyListEdit single({"1.1.1.1"});
  // With the only entry gone there is no last entry to fall back to, so the answer is -1, the same
  // as for no selection.
  EXPECT_EQ(single.Remove(0), -1);
  EXPECT_TRUE(single.Result().empty());
}

// The two texts are compared exactly, case and trailing blanks included, before any character
// test. Two empty fields are accepted, so an empty password passes this check; non-ASCII bytes
// count as not alphanumeric.
TEST(ServerOptionRules, SetPasswordChecks) {
  struct Case {
    const char* password;
    const char* confirmation;
    SetPasswordCheck result;
  };
  const Case cases[] = {
      {"", "", SetPasswordCheck::kAccepted},
      {"abc123XYZ", "abc123XYZ", SetPasswordCheck::kAccepted},
      {"abc", "ABC", SetPasswordCheck::kMismatch},
      {"abc", "abc ", SetPasswordCheck::kMismatch},
      // The mismatch is told before the characters.
      {"a b", "a-b", SetPasswordCheck::kMismatch},
      {"a b", "a b", SetPasswordCheck::kNotAlphanumeric},
      {"pass_1", "pass_1", SetPasswordCheck::kNotAlphanumeric},
      {"\xE5\xAF\x86", "\xE5\xAF\x86", SetPasswordCheck::kNotAlphanumeric},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckSetPassword(c.password, c.confirmation), c.result) << c.password;
}

TEST(ServerOptionRules, ListenAddressChoice) {
  const Strings choices = ListenAddressChoices({"192.168.1.5", "127.0.0.1", "10.1.2.3"});
  EXPECT_EQ(choices, (Strings{kEveryAddressEntry, "127.0.0.1", "192.168.1.5", "10.1.2.3"}));
  struct Case {
    const char* stored;
    int index;
    const char* storedAgain;
  };
  const Case cases[] = {
      {"", 0, ""},
      {"192.168.1.5", 2, "192.168.1.5"},
      {"10.1", 3, "10.1.2.3"},  // a prefix finds its entry
      {"172.16.0.1", 0, ""},    // no longer a local address: every address
      {"(", 0, ""},             // never matches the every-address entry's text
  };
  for (const Case& c : cases) {
    const int index = SelectListenAddress(choices, c.stored);
    EXPECT_EQ(index, c.index) << c.stored;
    EXPECT_EQ(ListenAddressFromChoice(choices, index), c.storedAgain) << c.stored;
  }
  // An index past the four choices also gives "", the every-address form, instead of reading
  // outside the list.
  EXPECT_EQ(ListenAddressFromChoice(choices, 9), "");
  EXPECT_TRUE(IsLoopbackOnly("127.0.0.1"));
  EXPECT_TRUE(IsLoopbackOnly("127.0.0.2"));
  // The empty address stands for every interface, so it must not count as loopback even though no
  // network address is named.
  EXPECT_FALSE(IsLoopbackOnly(""));
  EXPECT_FALSE(IsLoopbackOnly("192.168.1.5"));
}

TEST(ServerOptionRules, RangesOfTheConfigurationAndPages) {
  struct Case {
    RangeCheck range;
    // Wider than 32 bits on purpose: 4294967296 + 80 cut to 32 bits would be 80, a valid port.
    // Both ends of a range belong to it, as 1 and 65535 show.
    long long value;
    bool holds;
  };
  const Case cases[] = {
      {kPortRange, 0, false},
      {kPortRange, 1, true},
      {kPortRange, 65535, true},
      {kPortRange, 65536, false},
      {kConnectionTimeoutRange, 9, false},
      {kConnectionTimeoutRange, 10, true},
      {kConnectionTimeoutRange, 300, true},
      {kConnectionTimeoutRange, 301, false},
      {kPageWidthRange, 500, false},
      {kPageHeightRange, 6000, true},
      {kImageHeightRange, 1201, false},
      {kPortRange, 4294967296LL + 80, false},  // no wrap of a long typed number
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.range.Holds(c.value), c.holds) << c.range.low << ".." << c.value;
  EXPECT_EQ(PageSizeMessage("width", kPageWidthRange), "Page width must be between 600 and 1600.");
}

// The numbers are positions in PagePresets(), so inserting or reordering a preset moves them.
// Width and height must both match; 800 x 601 finds none and gives -1.
TEST(ServerOptionRules, PagePresets) {
  ASSERT_EQ(PagePresets().size(), 6u);
  EXPECT_EQ(FindPagePreset(800, 600), 2);
  EXPECT_EQ(FindPagePreset(1600, 1200), 5);
  EXPECT_EQ(FindPagePreset(600, 400), 0);
  EXPECT_EQ(FindPagePreset(800, 601), -1);
  EXPECT_STREQ(PagePresets()[3].label, "1024x768");
}

TEST(ServerOptionRules, StoredSizesChooseTheirMode) {
  struct Case {
    DWORD width, height;
    bool autoHeight;
    PageSizeMode mode;
  };
  const Case cases[] = {
      {800, 600, false, PageSizeMode::kPreset},    {800, 600, true, PageSizeMode::kPageWidth},
      {1000, 600, true, PageSizeMode::kPageWidth}, {800, 601, false, PageSizeMode::kCustom},
      {600, 400, false, PageSizeMode::kPreset},
  };
  // Auto height is decided before the presets: 800 x 600 is preset 2, yet with autoHeight set the
  // mode is kPageWidth. Without it, a size that is no preset is kCustom.
  for (const Case& c : cases) {
    PhotoServerHtmlSettings::Page page;
    page.width = c.width;
    page.height = c.height;
    page.autoHeight = c.autoHeight;
    EXPECT_EQ(PageSizeModeOf(page), c.mode) << c.width << "x" << c.height;
  }
  PhotoServerHtmlSettings::View view;
  view.imgMaxWidth = 1024;
  view.imgMaxHeight = 768;
  EXPECT_TRUE(IsImageSizePreset(view));
  view.imgMaxHeight = 700;
  EXPECT_FALSE(IsImageSizePreset(view));
}

TEST(ServerOptionRules, ResetLayoutKeepsWhatIsNotLayout) {
  // Values are set in both groups, layout and other, so the test notices a reset that does too
  // little as well as one that does too much.
  PhotoServerHtmlSettings html;
  html.view.thumbRows = 29;
  html.view.thumbLabel = 0xFF;
  html.view.imgQuality = 10;
  html.page.width = 1600;
  html.page.height = 5000;
  html.page.treeWidth = 10;
  html.page.autoHeight = true;
  html.page.bkgColor = 0x123456;
  html.homePage.text = "kept";
  html.header.height = 150;
  ResetLayoutToDefaults(html);
  // Compared with a default-constructed object, not with literals, so a changed default needs no
  // edit here.
  const PhotoServerHtmlSettings defaults;
  EXPECT_EQ(html.view.thumbRows, defaults.view.thumbRows);
  EXPECT_EQ(html.view.thumbLabel, defaults.view.thumbLabel);
  EXPECT_EQ(html.view.imgQuality, defaults.view.imgQuality);
  EXPECT_EQ(html.page.width, defaults.page.width);
  EXPECT_EQ(html.page.height, defaults.page.height);
  EXPECT_EQ(html.page.treeWidth, defaults.page.treeWidth);
  EXPECT_EQ(html.page.autoHeight, defaults.page.autoHeight);
  // The background colour, the home page text and the header height are the user's own choices
  // outside the layout and must survive the reset.
  EXPECT_EQ(html.page.bkgColor, 0x123456u);
  EXPECT_EQ(html.homePage.text, "kept");
  EXPECT_EQ(html.header.height, 150);
}

// The grid is judged before the thumbnail size. One row of two passes but a single thumbnail does
// not, and 29 is the largest count accepted. With 29 x 29 the grid holds, so the width and height
// of 24 are what fails.
TEST(ServerOptionRules, ThumbnailGrid) {
  struct Case {
    long long rows, cols;
    int width, height;
    ThumbnailGridCheck result;
  };
  const Case cases[] = {
      {4, 3, 120, 90, ThumbnailGridCheck::kAccepted},
      {1, 2, 240, 25, ThumbnailGridCheck::kAccepted},
      {1, 1, 120, 90, ThumbnailGridCheck::kBadGrid},
      {30, 4, 120, 90, ThumbnailGridCheck::kBadGrid},
      {4, 30, 120, 90, ThumbnailGridCheck::kBadGrid},
      {0, 4, 120, 90, ThumbnailGridCheck::kBadGrid},
      {29, 29, 24, 24, ThumbnailGridCheck::kBadThumbnailSize},
      {2, 2, 241, 90, ThumbnailGridCheck::kBadThumbnailSize},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckThumbnailGrid(c.rows, c.cols, c.width, c.height), c.result)
        << c.rows << "x" << c.cols;
}

TEST(ServerOptionRules, AccountFieldsInTheDialogsOrder) {
  // The order is site, domain, e-mail, password, which is also the order in which missing fields
  // are reported.
  const AccountFields good{"my-site_1", "example.org", "me@example.org", "secret"};
  struct Case {
    AccountFields fields;
    AccountCheck result;
  };
  const Case cases[] = {
      {good, AccountCheck::kAccepted},
      {{"", "", "", ""}, AccountCheck::kNoSite},
      {{"site", "", "", ""}, AccountCheck::kNoDomain},
      {{"site", "example.org", "", ""}, AccountCheck::kNoEmail},
      // Missing fields are told before malformed ones.
      {{"bad site", "example.org", "not-mail", ""}, AccountCheck::kNoPassword},
      {{"bad site", "example.org", "not-mail", "pw"}, AccountCheck::kBadSite},
      {{"site.sub", "example.org", "me@example.org", "pw"}, AccountCheck::kBadSite},
      {{"site", "example.org", "not-mail", "pw"}, AccountCheck::kBadEmail},
      // The password gets no character test here.
      {{"site", "example.org", "me@example.org", "p w!"}, AccountCheck::kAccepted},
  };
  for (const Case& c : cases) {
    const AccountCheck result = CheckAccountFields(c.fields);
    EXPECT_EQ(result, c.result) << c.fields.site << "|" << c.fields.email;
    // The message is "" exactly when the fields are accepted, and never null, since it is
    // dereferenced here. A new AccountCheck value therefore needs a text of its own.
    EXPECT_EQ(*AccountCheckMessage(result) == '\0', result == AccountCheck::kAccepted);
  }
  EXPECT_STREQ(AccountCheckMessage(AccountCheck::kNoDomain), "請選取一個域。");

  const Strings domains{"picora-home.net", "Picora.org", "example.org"};
  // Case is ignored, and a bare prefix gives the first entry that starts with it. The empty text
  // is a prefix of everything but must give -1, not the first domain.
  EXPECT_EQ(FindDomainChoice(domains, "picora.ORG"), 1);
  EXPECT_EQ(FindDomainChoice(domains, "picora"), 0);
  EXPECT_EQ(FindDomainChoice(domains, "gone.example"), -1);
  EXPECT_EQ(FindDomainChoice(domains, ""), -1);
}

TEST(ServerOptionRules, ResultingSizeTexts) {
  // "fitted" stands for the computed layout and "asked" for the grid the user wants; std::nullopt
  // means there is no computed layout.
  PhotoServerHtmlSettings::View fitted;
  fitted.imgWidth = 640;
  fitted.imgHeight = 30;
  fitted.thumbWidth = 120;
  fitted.thumbHeight = 90;
  EXPECT_EQ(ImageSizeText(fitted), "圖像大小: 640 x 30");
  EXPECT_EQ(ImageSizeText(std::nullopt), "圖像大小無效");
  fitted.imgHeight = 29;
  EXPECT_EQ(ImageSizeText(fitted), "圖像大小無效");

  PhotoServerHtmlSettings::View asked;
  asked.thumbRows = 4;
  asked.thumbCols = 3;
  // The grid comes from the first argument and the thumbnail size from the second. The image
  // height of 29 set above does not matter to this text.
  EXPECT_EQ(ThumbnailSizeText(asked, fitted), "120 x 90 縮圖");
  EXPECT_EQ(ThumbnailSizeText(asked, std::nullopt), "無效的縮圖尺寸");
  asked.thumbCols = 30;
  EXPECT_EQ(ThumbnailSizeText(asked, fitted), "無效的縮圖尺寸");
  // The columns go back to 3 so that the width of 24 is the only reason left for the refusal.
  asked.thumbCols = 3;
  fitted.thumbWidth = 24;
  EXPECT_EQ(ThumbnailSizeText(asked, fitted), "無效的縮圖尺寸");
}

// With an image the stored height is ignored: the result is the image height plus 10, held within
// 90 to 200. So 120 gives 130, 80 gives 90, 300 gives 200, and an image of unknown height gives
// 90. Without one, the stored height is held to the same limits.
TEST(ServerOptionRules, HeaderHeight) {
  struct Case {
    int stored;
    bool useImage;
    std::optional<int> imageHeight;
    int height;
  };
  const Case cases[] = {
      {100, false, std::nullopt, 100}, {40, false, std::nullopt, 90},
      {500, false, std::nullopt, 200}, {100, true, 50, 90},
      {100, true, 300, 200},           {100, true, 80, 90},
      {100, true, 120, 130},           {150, true, std::nullopt, 90},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeaderHeight(c.stored, c.useImage, c.imageHeight), c.height)
        << c.stored << " " << c.imageHeight.value_or(-1);
}

}  // namespace
}  // namespace share_test
