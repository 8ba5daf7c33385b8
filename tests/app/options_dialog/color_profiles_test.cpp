/*
 * Checks how colour profiles are found in folders, how their texts are read and how the report is
 * put together from both. Gathering goes by file name alone, so its test makes do with one-byte
 * files, while reading and reporting are tried on real profiles. ReadColorProfileInfo is first
 * compared with lcms2 itself and then supplies the texts expected in the report. Tests that need
 * the two Debian files skip themselves when either is absent. Apart from the constant paths the
 * tests share no state and may run in any order.
 */
#include "app/options_dialog/color_profiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>
#include <random>

#include "app/settings/color_manager.h"
#include "test_env.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::WriteFile;

// Must stand before the two paths built from it: globals of one file are initialised in the order
// of their definition.
const std::string kIcc = "/usr/share/color/icc/";
const std::string kSrgbV2 = kIcc + "sRGB.icc";         // icc-profiles-free
const std::string kSrgbV4 = kIcc + "colord/sRGB.icc";  // colord-data

bool HaveDebianProfiles() {
  return fs::exists(kSrgbV2) && fs::exists(kSrgbV4);
}

std::vector<std::string> Displays(const std::vector<ColorProfileFile>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.display);
  return out;
}

TEST(ColorProfilesTest, GathersProfilesBelowEveryFolderSortedWithoutCase) {
  const fs::path one = MakeTempDir("icc1");
  const fs::path two = MakeTempDir("icc2");
  for (const char* name :
       {"b.ICC", "A.icm", "sub/c.icc", "sub/deeper/D.IcM", "notes.txt", "fake.icc.txt", "a.icc"})
    WriteFile(one / name, "x");
  WriteFile(two / "B.icc", "x");
  fs::create_directory(one / "empty.icc");  // a folder so named is no profile
  // A link back up must not make the walk endless.
  fs::create_directory_symlink(one, one / "sub" / "loop");

  // A folder that does not exist adds nothing and does not stop the others from being read.
  const auto files = GatherColorProfiles({one.string(), two.string(), (one / "missing").string()});
  // Sorting ignores case but stays within each folder: B.icc of the second folder comes last and
  // is not merged in beside b.ICC. Names are shown relative to the folder they were found under.
  EXPECT_EQ(Displays(files), (std::vector<std::string>{"a.icc", "A.icm", "b.ICC", "sub/c.icc",
                                                       "sub/deeper/D.IcM", "B.icc"}));
  EXPECT_EQ(files.front().path, (one / "a.icc").string());
  EXPECT_EQ(files.back().path, (two / "B.icc").string());
}

TEST(ColorProfilesTest, ProfileNamesByExtensionInAnyCase) {
  // The name "/x/icc" has no dot and is refused, whereas a bare ".icm" counts. std::filesystem
  // would give that last name an empty extension, so path::extension() cannot replace this rule.
  struct Case {
    const char* path;
    bool profile;
  } cases[] = {
      {"/x/sRGB.icc", true},   {"/x/a.ICM", true}, {"/x/a.IcC", true}, {"/x/icc", false},
      {"/x/a.icc.bak", false}, {"/x/.icm", true},  {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsColorProfileName(c.path), c.profile) << c.path;
}

TEST(ColorProfilesTest, TheTwoDebianSrgbProfilesStayApart) {
  if (!HaveDebianProfiles()) GTEST_SKIP() << "icc-profiles-free and colord-data are needed";
  const auto files = GatherColorProfiles({"/usr/share/color/icc"});
  std::vector<std::string> srgb;
  for (const auto& f : files)
    if (ProfileFileName(f.path) == "sRGB.icc") srgb.push_back(f.display);
  // The folder is part of the shown name, which tells the two files apart and also puts "colord/"
  // ahead of "sRGB".
  EXPECT_EQ(srgb, (std::vector<std::string>{"colord/sRGB.icc", "sRGB.icc"}));
}

// v4 profiles keep their texts as 'mluc' records: the report must read them as lcms2 does,
// not as the ASCII of a v2 text record.
TEST(ColorProfilesTest, DescriptionsOfV2AndV4ProfilesAsLcmsReadsThem) {
  if (!HaveDebianProfiles()) GTEST_SKIP() << "icc-profiles-free and colord-data are needed";
  for (const std::string& path : {kSrgbV2, kSrgbV4}) {
    SCOPED_TRACE(path);
    cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
    ASSERT_NE(profile, nullptr);
    char expected[512] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", expected, sizeof expected);
    // The major version sits in the top byte, so 4.0 is 0x4000000 and a 2.1 profile, 0x2100000,
    // falls below it. It has to be read before the profile is closed.
    const bool v4 = cmsGetEncodedICCversion(profile) >= 0x4000000;
    cmsCloseProfile(profile);
    const auto info = ReadColorProfileInfo(path);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->hasDescription);
    EXPECT_EQ(info->description, expected);
    EXPECT_EQ(info->deviceClass, static_cast<std::uint32_t>(cmsSigDisplayClass));
    EXPECT_EQ(info->colorSpace, static_cast<std::uint32_t>(cmsSigRgbData));
    EXPECT_EQ(v4, path == kSrgbV4) << "the two kinds of text record are both covered";
  }
}

TEST(ColorProfilesTest, ReportNamesEveryProfileThatOpens) {
  if (!HaveDebianProfiles()) GTEST_SKIP() << "icc-profiles-free and colord-data are needed";
  const fs::path dir = MakeTempDir("report");
  // With 300 bytes the file is longer than the 128-byte header and the tag count after it, so it
  // is its content that must be refused and not its length.
  WriteFile(dir / "broken.icc", std::string(300, 'z'));
  fs::copy_file(kSrgbV4, dir / "v4.icc");
  const auto files = GatherColorProfiles({dir.string()});
  // Both files are gathered, since their names fit; the broken one drops out only when the report
  // tries to read it.
  ASSERT_EQ(files.size(), 2u);
  const std::string report = ColorProfileReport({dir.string()}, files);
  const auto info = ReadColorProfileInfo(kSrgbV4);
  ASSERT_TRUE(info);
  EXPECT_NE(report.find(dir.string()), std::string::npos);
  EXPECT_NE(report.find((dir / "v4.icc").string()), std::string::npos);
  EXPECT_EQ(report.find("broken.icc"), std::string::npos);
  // colord's profile names its maker and model; the name line joins them.
  const std::string name = info->hasManufacturer
                               ? info->manufacturer + (info->hasModel ? " - " + info->model : "")
                               : info->description;
  EXPECT_NE(report.find("名稱:\t\t" + name + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("描述:\t" + info->description + "\n"), std::string::npos);
  EXPECT_NE(report.find("類型:\t\t顯示\n"), std::string::npos);
  EXPECT_NE(report.find("顏色區間:\tRGB\n"), std::string::npos);
}

// Damaged profiles: truncated at every tag-table boundary, bytes flipped at random. Each
// answers with or without an info record, never with a crash or a hang.
TEST(ColorProfilesTest, DamagedProfilesAreRefusedOrReadSafely) {
  if (!HaveDebianProfiles()) GTEST_SKIP() << "icc-profiles-free and colord-data are needed";
  for (const std::string& path : {kSrgbV2, kSrgbV4}) {
    const auto bytes = CPicoraColorManager::LoadProfileFile(path);
    ASSERT_TRUE(bytes);
    // The header takes 128 bytes and the tag count 4 more. So 127 and 131 end one byte short of
    // each, 132 has a count but no entries, and 140 ends inside the first 12-byte entry.
    for (std::size_t cut :
         {std::size_t{0}, std::size_t{1}, std::size_t{127}, std::size_t{131}, std::size_t{132},
          std::size_t{140}, bytes->size() / 2, bytes->size() - 1})
      ReadColorProfileInfo(bytes->data(), cut);
    // A fixed seed gives the same damage in each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
      // Each round starts from the undamaged bytes, so at most 8 of them differ and much of the
      // structure still leads the reader onward.
      auto copy = *bytes;
      for (int flips = 0; flips < 8; ++flips)
        copy[random() % copy.size()] = static_cast<BYTE>(random());
      ReadColorProfileInfo(copy.data(), copy.size());
    }
  }
  // The size claims 500 bytes behind a null pointer, so the pointer must be checked on its own and
  // not only the length.
  EXPECT_FALSE(ReadColorProfileInfo(nullptr, 500));
  EXPECT_FALSE(ReadColorProfileInfo("/no/such/profile.icc"));
}

}  // namespace
}  // namespace app
