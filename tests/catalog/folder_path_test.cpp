// Native paths and the catalog's stored form: the one place where one becomes the other.
#include "catalog/storage/folder_path.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/utf8.h"

using namespace catalog::folder_path;

TEST(CatalogFolderPath, NamesSurviveTheStoredForm) {
  const struct {
    std::string native, stored;
  } cases[] = {
      {"Photos", "Photos"},       {"2004 Summer", "2004 Summer"}, {"日本の写真", "日本の写真"},
      {"a\\b", "a%5Cb"},           // a separator of the stored form
      {"100%", "100%25"},          // the escape character itself
      {"%5C", "%255C"},            // a name that looks escaped already
      {"trail  ", "trail%20%20"},  // blanks a text column would drop
      {" lead", " lead"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.native);
    EXPECT_EQ(EscapeName(c.native), c.stored);
    EXPECT_EQ(UnescapeName(c.stored), c.native);
    EXPECT_EQ(EscapeName(c.native).find('\\'), std::string::npos);
  }
  // A '%' without two hex digits after it stays as it stands.
  EXPECT_EQ(UnescapeName("50%"), "50%");
  EXPECT_EQ(UnescapeName("%zz%4"), "%zz%4");
}

TEST(CatalogFolderPath, NativePathsBecomeRootAndStoredPath) {
  const std::vector<std::string> roots = {"/", "/media/usb", "/media/usb/inner", "/home/ann"};
  const struct {
    std::string native;
    bool ok;
    int root;
    std::string stored;
  } cases[] = {
      {"/", true, 0, "\\"},
      {"/srv/photos/", true, 0, "\\srv\\photos\\"},
      {"/media/usb", true, 1, "\\"},
      {"/media/usb/a/b", true, 1, "\\a\\b\\"},
      {"/media/usbstick/a", true, 0, "\\media\\usbstick\\a\\"},  // whole components only
      {"/media/usb/inner/x", true, 2, "\\x\\"},                  // the longest root wins
      {"//media//usb/./a/../b/", true, 1, "\\b\\"},
      {"/home/ann/My Photos/日本/a\\b", true, 3, "\\My Photos\\日本\\a%5Cb\\"},
      {"", false, -1, ""},
      {"relative/path", false, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.native);
    int root = 7;
    std::string stored = "old";
    EXPECT_EQ(StoredFromNative(c.native, roots, root, stored), c.ok);
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(stored, c.stored);
    if (!c.ok) continue;
    // And back: the same folder, as a native path ending with '/'.
    std::vector<std::string> parts;
    ASSERT_TRUE(SplitNative(c.native, parts));
    std::string expected = "/";
    for (const auto& p : parts) expected += p + "/";
    EXPECT_EQ(NativeFromStored(roots[std::size_t(c.root)], c.stored), expected);
  }
  // Without a root that holds the path there is no stored form.
  int root = 0;
  std::string stored;
  EXPECT_FALSE(StoredFromNative("/srv/x", {"/media/usb"}, root, stored));
  EXPECT_EQ(root, -1);
}

TEST(CatalogFolderPath, StoredPathsSplitIntoNames) {
  EXPECT_EQ(SplitStored("\\"), std::vector<std::string>{});
  EXPECT_EQ(SplitStored("\\a\\b c\\"), (std::vector<std::string>{"a", "b c"}));
  EXPECT_EQ(SplitStored("a\\\\b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(StoredFromParts({}), "\\");
  EXPECT_EQ(StoredFromParts({"x", "y\\z"}), "\\x\\y%5Cz\\");
  // ".." never climbs above "/".
  std::vector<std::string> parts;
  ASSERT_TRUE(SplitNative("/../../etc", parts));
  EXPECT_EQ(parts, std::vector<std::string>{"etc"});
}

TEST(CatalogFolderPath, AnyBytesRoundTrip) {
  std::mt19937 random(36);
  const std::string alphabet = std::string("ab%5C\\/ .\x00\xff", 12) + "日";
  for (int round = 0; round < 2000; ++round) {
    std::string name;
    const int length = int(random() % 12);
    for (int i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
    SCOPED_TRACE(::testing::PrintToString(name));
    const std::string stored = EscapeName(name);
    EXPECT_EQ(UnescapeName(stored), name);
    EXPECT_EQ(stored.find('\\'), std::string::npos);
    EXPECT_TRUE(stored.empty() || stored.back() != ' ');
    // As one name of a stored path it comes back as one native component.
    const std::string stored2 = "\\" + stored + "\\x\\";
    if (!name.empty() && name.find('/') == std::string::npos) {
      EXPECT_EQ(NativeFromStored("/media/usb", stored2), "/media/usb/" + name + "/x/");
    }
  }
}

// A file's name in the asset table: UTF-8 names as they are (a '%' too: catalogs written
// before read the same), others escaped behind U+FFFD; every stored form is UTF-8 text and
// reads back to the bytes it came from.
TEST(CatalogFolderPath, FileNamesAreStoredAsUtf8TextAndReadBackWhole) {
  const std::string mark = "\xEF\xBF\xBD";
  const struct {
    std::string native, stored;
  } cases[] = {
      {"IMG_0001.JPG", "IMG_0001.JPG"},
      {"100%.jpg", "100%.jpg"},
      {"caf%E9.jpg", "caf%E9.jpg"},  // looks escaped, but is a valid name as it stands
      {"日本.png", "日本.png"},
      {"caf\xE9.jpg", mark + "caf%E9.jpg"},
      {"50%\xFF.jpg", mark + "50%25%FF.jpg"},
      {mark + "x.jpg", mark + mark + "x.jpg"},  // a name that starts with the mark itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.native);
    EXPECT_EQ(StoredFileName(c.native), c.stored);
    EXPECT_EQ(NativeFileName(c.stored), c.native);
  }
  std::mt19937 random(77);
  const std::string alphabet = std::string("a%5\x00\xe9\xff", 6) + "日" + mark;
  for (int round = 0; round < 2000; ++round) {
    std::string name;
    const int length = int(random() % 10);
    for (int i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
    SCOPED_TRACE(::testing::PrintToString(name));
    const std::string stored = StoredFileName(name);
    EXPECT_TRUE(platform::utf8::IsValid(stored));
    EXPECT_EQ(NativeFileName(stored), name);
  }
}
