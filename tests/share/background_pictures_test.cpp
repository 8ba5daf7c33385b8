// The pictures the web page settings choose for the pages' look, served by the real
// picora-share: a chosen picture is referred to by the pages and served as it is; a setting
// that names no picture (text under a picture's name, a missing file, a folder, a FIFO) is
// neither referred to nor served; no request path reaches any other file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "share_fixture.h"

namespace share_test {
namespace {

using namespace share;

// Lies in a file next to the chosen pictures; no answer may ever hold it.
constexpr const char* kNeighbourSecret = "next-to-the-pictures-7c21";

class BackgroundPictures : public ShareFixture {
 protected:
  void SetUp() override {
    ShareFixture::SetUp();
    pictures = MakePictures("backgrounds", 3);
    std::ofstream(pictures / "notes.txt") << kNeighbourSecret;
  }

  // Saves the page settings with the three pictures set to `home`, `header` and `page`, and
  // starts the server on them.
  void StartWith(const std::string& home, const std::string& header, const std::string& page) {
    PhotoServerSettings settings = Settings();
    settings.html.homePage.type = 0;
    settings.html.homePage.text = "Welcome";
    settings.html.homePage.useBkgImage = true;
    settings.html.homePage.bkgImage = home;
    settings.html.header.useBkgImage = true;
    settings.html.header.bkgImage = header;
    settings.html.header.height = 120;
    settings.html.page.bkgColorType = 1;
    settings.html.page.bkgImage = page;
    ASSERT_TRUE(settings.Save());
    StartServer();
  }

  Reply Get(const std::string& target) const {
    return Curl({"--path-as-is", QString::fromStdString(Url(target))});
  }

  fs::path pictures;
};

const char* const kAddresses[] = {"/background/home", "/background/header", "/background/page"};

TEST_F(BackgroundPictures, ChosenPicturesAreReferredToAndServedAsTheyAre) {
  // A picture under a name that is no picture's: the content decides.
  fs::copy_file(pictures / "picture-2.jpg", pictures / "page-tile.dat");
  const fs::path files[] = {pictures / "picture-0.jpg", pictures / "picture-1.jpg",
                            pictures / "page-tile.dat"};
  StartWith(files[0].string(), files[1].string(), files[2].string());

  const Reply home = Get("/");
  ASSERT_EQ(home.status, 200);
  for (const char* address : kAddresses)
    EXPECT_NE(home.body.find(std::string("url(") + address + ")"), std::string::npos)
        << address << "\n"
        << home.body;
  EXPECT_NE(home.body.find("height:120px"), std::string::npos) << home.body;
  for (std::size_t i = 0; i < std::size(kAddresses); ++i) {
    const Reply picture = Get(kAddresses[i]);
    EXPECT_EQ(picture.status, 200) << kAddresses[i];
    EXPECT_NE(picture.head.find("Content-Type: image/jpeg"), std::string::npos) << picture.head;
    EXPECT_EQ(picture.body, picora::test::ReadFile(files[i])) << kAddresses[i];
  }
  // The header and the tiles stand on a share's page too; the welcome picture only on the
  // home page.
  const std::int64_t shareId = ShareFolder(MakePictures("shared", 1));
  ASSERT_NE(shareId, 0);
  Reply listing;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    listing = Get("/index.html?op=index&shareid=" + std::to_string(shareId) + "&folderid=0");
  } while (listing.status != 200 && std::chrono::steady_clock::now() < end);
  ASSERT_EQ(listing.status, 200);
  EXPECT_NE(listing.body.find("url(/background/header)"), std::string::npos);
  EXPECT_NE(listing.body.find("url(/background/page)"), std::string::npos);
  EXPECT_EQ(listing.body.find("/background/home"), std::string::npos);
}

TEST_F(BackgroundPictures, ASettingThatNamesNoPictureIsNeitherReferredToNorServed) {
  // Text under a picture's name, a missing file and a folder.
  fs::copy_file(pictures / "notes.txt", pictures / "fake.jpg");
  StartWith((pictures / "fake.jpg").string(), (pictures / "missing.jpg").string(),
            pictures.string());
  const Reply home = Get("/");
  ASSERT_EQ(home.status, 200);
  EXPECT_EQ(home.body.find("/background/"), std::string::npos) << home.body;
  // The welcome text stands without its picture.
  EXPECT_NE(home.body.find("Welcome"), std::string::npos);
  for (const char* address : kAddresses) {
    const Reply reply = Get(address);
    EXPECT_EQ(reply.status, 404) << address;
    EXPECT_EQ(reply.body.find(kNeighbourSecret), std::string::npos) << address;
  }
}

TEST_F(BackgroundPictures, AFifoOrAPictureSwitchedOffIsNotServedAndTheServerGoesOn) {
  const fs::path fifo = pictures / "tile.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PhotoServerSettings settings = Settings();
  // Paths that name real pictures but whose switches are off.
  settings.html.homePage.useBkgImage = false;
  settings.html.homePage.bkgImage = (pictures / "picture-0.jpg").string();
  settings.html.header.useBkgImage = false;
  settings.html.header.bkgImage = (pictures / "picture-1.jpg").string();
  settings.html.page.bkgColorType = 1;
  settings.html.page.bkgImage = fifo.string();
  ASSERT_TRUE(settings.Save());
  StartServer();
  const Reply home = Get("/");
  ASSERT_EQ(home.status, 200);
  EXPECT_EQ(home.body.find("/background/"), std::string::npos) << home.body;
  for (const char* address : kAddresses) EXPECT_EQ(Get(address).status, 404) << address;
  // Nothing was left waiting on the FIFO: the server still answers.
  EXPECT_EQ(Get("/").status, 200);
}

TEST_F(BackgroundPictures, NoRequestPathReachesAnyOtherFile) {
  const fs::path chosen = pictures / "picture-0.jpg";
  StartWith(chosen.string(), chosen.string(), chosen.string());
  const std::string neighbour = (pictures / "notes.txt").string();
  const std::string relative = fs::relative(pictures / "notes.txt", "/").string();
  const std::vector<std::string> targets = {
      "/background",
      "/background/",
      "/background/other",
      "/background/page/",
      "/background/page/x",
      "/background/pagex",
      "/background/" + neighbour,
      "/background/page/../../" + relative,
      "/background/../" + relative,
      "/background/..%2F..%2F" + relative,
      "/background/page%2F..%2F..%2F" + relative,
      "/background%2F..%2F..%2F" + relative,
      "/background/%2e%2e/%2e%2e/" + relative,
      neighbour,
      chosen.string(),
      "/" + relative,
      "/images/" + chosen.filename().string(),
      "/" + chosen.filename().string(),
  };
  for (const std::string& target : targets) {
    const Reply reply = Get(target);
    EXPECT_EQ(reply.status, 404) << target;
    EXPECT_EQ(reply.body.find(kNeighbourSecret), std::string::npos) << target;
  }
  // The same tricks as raw bytes that no client would tidy.
  for (const std::string& target :
       {"/background/page/../../" + relative, "/background/home/.." + neighbour}) {
    const Reply raw =
        RawRequest(port, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(raw.status, 404) << target;
    EXPECT_EQ(raw.body.find(kNeighbourSecret), std::string::npos) << target;
  }
  EXPECT_EQ(Get("/background/page").status, 200);
}

}  // namespace
}  // namespace share_test
