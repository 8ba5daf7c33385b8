#include "app/settings/color_manager.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/settings/options.h"
#include "store_helpers.h"
#include "test_env.h"

namespace app {
namespace {

using namespace app::test;
namespace fs = std::filesystem;

const std::string kIcc = "/usr/share/color/icc/";
const std::string kSrgbV2 = kIcc + "sRGB.icc";
const std::string kAdobeV2 = kIcc + "compatibleWithAdobeRGB1998.icc";
const std::string kAdobeV4 = kIcc + "colord/AdobeRGB1998.icc";
const std::string kSrgbV4 = kIcc + "colord/sRGB.icc";

class ColorManagerTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    if (!fs::exists(kSrgbV2) || !fs::exists(kSrgbV4))
      GTEST_SKIP() << "icc-profiles-free and colord-data are needed (scripts/install-deps)";
  }
};

// The description as lcms2's own ASCII reader gives it.
std::string LcmsDescription(const std::string& path) {
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  if (!profile) return "(unreadable)";
  char text[512] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  cmsCloseProfile(profile);
  return text;
}

TEST_F(ColorManagerTest, DescriptionsOfRealProfiles) {
  int checked = 0;
  for (const std::string& folder : {kIcc, kIcc + "colord/"}) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      const std::string path = entry.path().string();
      if (entry.path().extension() != ".icc") continue;
      SCOPED_TRACE(path);
      std::string description;
      ASSERT_TRUE(CPicoraColorManager::GetProfileDescription(path, &description));
      EXPECT_FALSE(description.empty());
      EXPECT_EQ(description, LcmsDescription(path));  // plain ASCII descriptions
      ++checked;
    }
  }
  EXPECT_GT(checked, 10);
  std::string description = "old";
  EXPECT_FALSE(CPicoraColorManager::GetProfileDescription(kIcc + "missing.icc", &description));
  EXPECT_EQ(description, "");
}

std::vector<BYTE> Bytes(const std::string& path) {
  return *CPicoraColorManager::LoadProfileFile(path);
}

// Profiles that come out of images are hostile: cut, patched and scrambled ones give an
// answer or none, never a read past their bytes (run under ASan).
TEST_F(ColorManagerTest, DamagedProfilesReadNothingOutOfBounds) {
  for (const std::string& path : {kSrgbV2, kAdobeV4}) {
    const std::vector<BYTE> good = Bytes(path);
    // The description tag's offset pointed near the end, its count left large.
    std::vector<BYTE> crafted = good;
    const std::uint32_t tags =
        (crafted[128] << 24) | (crafted[129] << 16) | (crafted[130] << 8) | crafted[131];
    for (std::uint32_t t = 0; t < tags && 132 + t * 12 + 12 <= crafted.size(); ++t) {
      BYTE* entry = crafted.data() + 132 + t * 12;
      if (std::memcmp(entry, "desc", 4) != 0) continue;
      const std::uint32_t offset = static_cast<std::uint32_t>(crafted.size() - 140);
      entry[4] = BYTE(offset >> 24), entry[5] = BYTE(offset >> 16);
      entry[6] = BYTE(offset >> 8), entry[7] = BYTE(offset);
      entry[8] = 0, entry[9] = 0, entry[10] = 1, entry[11] = 4;  // 260 bytes
    }
    (void)CPicoraColorManager::ReadProfileDescription(crafted.data(), crafted.size());
    for (std::size_t cut = 0; cut < good.size(); cut += 37) {
      const std::vector<BYTE> part(good.begin(), good.begin() + static_cast<long>(cut));
      (void)CPicoraColorManager::ReadProfileDescription(part.data(), part.size());
    }
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
      std::vector<BYTE> noisy = good;
      for (int flips = 0; flips < 8; ++flips)
        noisy[random() % noisy.size()] = static_cast<BYTE>(random());
      (void)CPicoraColorManager::ReadProfileDescription(noisy.data(), noisy.size());
    }
  }
  EXPECT_FALSE(CPicoraColorManager::ReadProfileDescription(nullptr, 0));
  const BYTE tiny[260] = {};
  EXPECT_FALSE(CPicoraColorManager::ReadProfileDescription(tiny, sizeof tiny));
}

TEST_F(ColorManagerTest, SwitchesAndIntents) {
  CPicoraColorManager unbound;
  EXPECT_FALSE(unbound.IsEnabled());
  EXPECT_FALSE(unbound.IsProofing());
  EXPECT_EQ(unbound.GetMonitorProfile(), "");
  EXPECT_EQ(unbound.CreateTransform(), nullptr);
  const std::pair<int, int> intents[] = {{0, INTENT_PERCEPTUAL},
                                         {1, INTENT_RELATIVE_COLORIMETRIC},
                                         {2, INTENT_SATURATION},
                                         {3, INTENT_ABSOLUTE_COLORIMETRIC},
                                         {7, 0},
                                         {-1, 0}};
  for (auto [index, intent] : intents) EXPECT_EQ(CPicoraColorManager::IntentOf(index), intent);

  COptions options;
  CPicoraColorManager manager;
  manager.SetOptions(&options);
  EXPECT_FALSE(manager.IsEnabledForViewer()) << "off until enabled";
  {
    auto colour = options.GetColorMgtOptions().Access();
    colour->enabled = 1;
    colour->enabledPreview = 0;
  }
  EXPECT_TRUE(manager.IsEnabledForViewer());
  EXPECT_TRUE(manager.IsEnabledForEditor());
  EXPECT_FALSE(manager.IsEnabledForPreview());
}

// A row drawn managed equals what lcms2 makes of it with the same profiles and intent.
TEST_F(ColorManagerTest, ManagedPixelsMatchLcms) {
  std::vector<BYTE> row;
  for (int v = 0; v < 256; v += 5) row.insert(row.end(), {BYTE(v), BYTE(255 - v), BYTE(v / 2)});
  const int width = static_cast<int>(row.size() / 3);

  const auto expected = [&](const std::string& proofPath, int intent) {
    cmsHPROFILE source = cmsCreate_sRGBProfile();
    cmsHPROFILE monitor = cmsOpenProfileFromFile(kAdobeV4.c_str(), "r");
    cmsHPROFILE proof =
        proofPath.empty() ? nullptr : cmsOpenProfileFromFile(proofPath.c_str(), "r");
    cmsHTRANSFORM t =
        proof ? cmsCreateProofingTransform(source, TYPE_BGR_8, monitor, TYPE_BGR_8, proof, intent,
                                           INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_SOFTPROOFING)
              : cmsCreateTransform(source, TYPE_BGR_8, monitor, TYPE_BGR_8, intent, 0);
    std::vector<BYTE> out(row.size());
    cmsDoTransform(t, row.data(), out.data(), static_cast<cmsUInt32Number>(width));
    cmsDeleteTransform(t);
    for (cmsHPROFILE p : {source, monitor, proof})
      if (p) cmsCloseProfile(p);
    return out;
  };

  COptions options;
  CPicoraColorManager manager;
  manager.SetOptions(&options);
  {
    auto colour = options.GetColorMgtOptions().Access();
    colour->monitorProfile = kAdobeV4;
    colour->basicIntent = 1;
  }
  EXPECT_EQ(manager.CreateTransform(), nullptr) << "management off: drawn as it is";
  options.GetColorMgtOptions().Access()->enabled = 1;
  auto transform = manager.CreateTransform();
  ASSERT_TRUE(transform);
  std::vector<BYTE> drawn = row;
  transform->ApplyBgrInPlace(drawn.data(), width);
  EXPECT_EQ(drawn, expected({}, INTENT_RELATIVE_COLORIMETRIC));
  EXPECT_NE(drawn, row);

  {
    auto colour = options.GetColorMgtOptions().Access();
    colour->proof = 1;
    colour->proofIntent = 0;
    colour->proofProfile = kIcc + "colord/AppleRGB.icc";
  }
  transform = manager.CreateTransform();
  ASSERT_TRUE(transform);
  drawn = row;
  transform->ApplyBgrInPlace(drawn.data(), width);
  EXPECT_EQ(drawn, expected(kIcc + "colord/AppleRGB.icc", INTENT_PERCEPTUAL));

  // A profile lcms2 cannot open draws unmanaged.
  const auto junk = picora::test::TempRoot() / "junk.icc";
  picora::test::WriteFile(junk, std::string(400, 'x'));
  options.GetColorMgtOptions().Access()->monitorProfile = junk.string();
  EXPECT_EQ(manager.CreateTransform(), nullptr);
}

TEST_F(ColorManagerTest, CacheNamesAndFailedImages) {
  COptions options;
  CPicoraColorManager manager;
  manager.SetOptions(&options);
  const auto cardA = picora::test::MakeTempDir("cardA");
  const auto cardB = picora::test::MakeTempDir("cardB");
  picora::test::WriteFile(cardA / "IMG_0001.JPG", "a");
  picora::test::WriteFile(cardB / "IMG_0001.JPG", "b");
  const std::string a = (cardA / "IMG_0001.JPG").string();
  const std::string b = (cardB / "IMG_0001.JPG").string();
  EXPECT_NE(manager.MakeCacheFileName(a), manager.MakeCacheFileName(b));
  EXPECT_EQ(manager.MakeCacheFileName(a).rfind(manager.GetCacheFolder() + "IMG_0001.JPG[", 0), 0u);

  // Each card's profile is extracted once into its own file.
  int extractions = 0;
  const auto copyFrom = [&](const std::string& profile) {
    return [&, profile](const std::string& file) {
      ++extractions;
      fs::copy_file(profile, file, fs::copy_options::overwrite_existing);
      return true;
    };
  };
  const std::string fileA = manager.GetEmbeddedProfileFile(a, copyFrom(kSrgbV2));
  const std::string fileB = manager.GetEmbeddedProfileFile(b, copyFrom(kAdobeV2));
  EXPECT_EQ(manager.GetEmbeddedProfileFile(a, copyFrom(kSrgbV2)), fileA);
  EXPECT_EQ(extractions, 2);
  std::string da, db;
  ASSERT_TRUE(CPicoraColorManager::GetProfileDescription(fileA, &da));
  ASSERT_TRUE(CPicoraColorManager::GetProfileDescription(fileB, &db));
  EXPECT_NE(da, db);

  // An image without a profile is tried once until it is forgotten.
  const auto none = [&](const std::string&) {
    ++extractions;
    return false;
  };
  extractions = 0;
  EXPECT_EQ(manager.GetEmbeddedProfileFile(cardA.string() + "/plain.jpg", none), "");
  EXPECT_EQ(manager.GetEmbeddedProfileFile(cardA.string() + "/plain.jpg", none), "");
  EXPECT_EQ(extractions, 1);
  EXPECT_TRUE(manager.ForgetImage(cardA.string() + "/plain.jpg", false));
  EXPECT_FALSE(manager.ForgetImage(cardA.string() + "/plain.jpg", false));
  EXPECT_EQ(manager.GetEmbeddedProfileFile(cardA.string() + "/plain.jpg", none), "");
  EXPECT_EQ(extractions, 2);
  EXPECT_TRUE(manager.ForgetImage(a, true));
  EXPECT_FALSE(fs::exists(fileA));
  EXPECT_FALSE(manager.DeleteCachedProfile("../../etc/passwd"));
}

TEST_F(ColorManagerTest, CacheIsEmptiedFromAThousandFiles) {
  for (int count : {999, 1000}) {
    SCOPED_TRACE(count);
    std::string folder;
    {
      COptions options;
      CPicoraColorManager manager;
      manager.SetOptions(&options);
      folder = manager.GetCacheFolder();
      fs::remove_all(folder);
      fs::create_directories(folder);
      for (int i = 0; i < count; ++i)
        std::ofstream(folder + "p" + std::to_string(i) + ".icm") << "x";
    }
    int left = 0;
    for (const auto& entry : fs::directory_iterator(folder)) left += entry.is_regular_file();
    EXPECT_EQ(left, count == 999 ? 999 : 0);
  }
}

}  // namespace
}  // namespace app
