/*
 * Checks the colour manager with lcms2 as the reference: descriptions, transforms and drawn pixels
 * must equal what lcms2 gives for the same profiles and intents. A manager reads its settings
 * through the COptions bound with SetOptions, so the tests change the options first and then ask
 * for a transform, a colour space or a prepared painter. The same tests cover managers with no
 * options bound, damaged profile bytes, and the cache folder into which profiles embedded in
 * images are extracted. They need ICC profiles installed on the system and are skipped without
 * them. The last fixture adds the image plug-ins, so that profiles come out of real pictures.
 */
#include "app/settings/color_manager.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QImage>
#include <QPainter>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/settings/options.h"
#include "imaging/dib.h"
#include "imaging/gamma.h"
#include "imaging/scaled_draw.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "store_helpers.h"
#include "test_env.h"

namespace app {
namespace {

using namespace app::test;
namespace fs = std::filesystem;

// Ends in a slash, because file and folder names are appended to it directly.
const std::string kIcc = "/usr/share/color/icc/";
const std::string kSrgbV2 = kIcc + "sRGB.icc";
const std::string kAdobeV2 = kIcc + "compatibleWithAdobeRGB1998.icc";
const std::string kAdobeV4 = kIcc + "colord/AdobeRGB1998.icc";
const std::string kSrgbV4 = kIcc + "colord/sRGB.icc";

class ColorManagerTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // One file from each of the two folders stands for the whole set; the other profiles the tests
    // name are taken to be there with it.
    if (!fs::exists(kSrgbV2) || !fs::exists(kSrgbV4))
      GTEST_SKIP() << "icc-profiles-free and colord-data are needed (scripts/install-deps)";
  }
};

// The description as lcms2's own ASCII reader gives it.
std::string LcmsDescription(const std::string& path) {
  cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
  // A text no profile is expected to carry, so a file lcms2 cannot open shows as a mismatch and
  // not as two equal empty strings.
  if (!profile) return "(unreadable)";
  // Filled with zeros, so a profile without a description gives an empty string.
  char text[512] = {};
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
  cmsCloseProfile(profile);
  return text;
}

TEST_F(ColorManagerTest, DescriptionsOfRealProfiles) {
  // Counts the profiles compared, so that a folder with hardly any .icc files cannot let the test
  // pass without checking much.
  int checked = 0;
  // The directory iterator does not descend, so the colord folder is named separately.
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
  // Starts with some text, to show that a failed call does not leave the caller with the
  // description of an earlier profile.
  std::string description = "old";
  EXPECT_FALSE(CPicoraColorManager::GetProfileDescription(kIcc + "missing.icc", &description));
  EXPECT_EQ(description, "");
}

// The bytes of a profile file. The path has to name a file that loads, as the result is
// dereferenced at once.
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
    // An ICC profile starts with a 128 byte header, followed by the number of tags as a big-endian
    // 32 bit value and then 12 bytes per tag: signature, offset and size.
    const std::uint32_t tags =
        (crafted[128] << 24) | (crafted[129] << 16) | (crafted[130] << 8) | crafted[131];
    // The second condition keeps the walk inside the file whatever the count says: entry 0 takes
    // bytes 132 to 143, entry 1 bytes 144 to 155.
    for (std::uint32_t t = 0; t < tags && 132 + t * 12 + 12 <= crafted.size(); ++t) {
      BYTE* entry = crafted.data() + 132 + t * 12;
      if (std::memcmp(entry, "desc", 4) != 0) continue;
      // The tag now starts 140 bytes before the end but claims 260 (1 * 256 + 4), so it runs 120
      // bytes past the last byte. The offset itself is valid, so a check of the offset alone would
      // not catch it.
      const std::uint32_t offset = static_cast<std::uint32_t>(crafted.size() - 140);
      entry[4] = BYTE(offset >> 24), entry[5] = BYTE(offset >> 16);
      entry[6] = BYTE(offset >> 8), entry[7] = BYTE(offset);
      entry[8] = 0, entry[9] = 0, entry[10] = 1, entry[11] = 4;  // 260 bytes
    }
    (void)CPicoraColorManager::ReadProfileDescription(crafted.data(), crafted.size());
    // Cuts at 0, 37, 74 and so on fall in the header, in the tag table and in the tag data. Each
    // part is copied to a vector of its own, so that a read past the cut leaves the allocation and
    // is noticed, which it would not be inside good.
    for (std::size_t cut = 0; cut < good.size(); cut += 37) {
      const std::vector<BYTE> part(good.begin(), good.begin() + static_cast<long>(cut));
      (void)CPicoraColorManager::ReadProfileDescription(part.data(), part.size());
    }
    // A fixed seed, so a failing round comes back the same on the next run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
      // Every round starts again from the good bytes and changes at most eight of them, which
      // leaves most of the structure in place for the reader to follow. The answers are dropped,
      // since a scrambled profile may still have a readable description.
      std::vector<BYTE> noisy = good;
      for (int flips = 0; flips < 8; ++flips)
        noisy[random() % noisy.size()] = static_cast<BYTE>(random());
      (void)CPicoraColorManager::ReadProfileDescription(noisy.data(), noisy.size());
    }
  }
  EXPECT_FALSE(CPicoraColorManager::ReadProfileDescription(nullptr, 0));
  // Long enough for the header and the tag count, but the count is zero, so there is no
  // description to find.
  const BYTE tiny[260] = {};
  EXPECT_FALSE(CPicoraColorManager::ReadProfileDescription(tiny, sizeof tiny));
}

TEST_F(ColorManagerTest, SwitchesAndIntents) {
  // Without options the manager answers as switched off and hands out no transform; none of these
  // calls may depend on options being there.
  CPicoraColorManager unbound;
  EXPECT_FALSE(unbound.IsEnabled());
  EXPECT_FALSE(unbound.IsProofing());
  EXPECT_EQ(unbound.GetMonitorProfile(), "");
  EXPECT_EQ(unbound.CreateTransform(), nullptr);
  // The stored index maps to the lcms2 intents in order from 0 to 3. Anything outside that range,
  // above or below, gives 0, which is the perceptual intent.
  const std::pair<int, int> intents[] = {{0, INTENT_PERCEPTUAL},
                                         {1, INTENT_RELATIVE_COLORIMETRIC},
                                         {2, INTENT_SATURATION},
                                         {3, INTENT_ABSOLUTE_COLORIMETRIC},
                                         {7, 0},
                                         {-1, 0}};
  for (auto [index, intent] : intents) EXPECT_EQ(CPicoraColorManager::IntentOf(index), intent);

  // Declared before the manager, which keeps a pointer to it, so that the manager is destroyed
  // first. The other tests keep the same order.
  COptions options;
  CPicoraColorManager manager;
  manager.SetOptions(&options);
  EXPECT_FALSE(manager.IsEnabledForViewer()) << "off until enabled";
  {
    auto colour = options.GetColorMgtOptions().Access();
    colour->enabled = 1;
    colour->enabledPreview = 0;
  }
  // Only the main switch was turned on here, so the viewer and the editor must be enabled by
  // default. The preview shows that a surface can still be turned off by itself.
  EXPECT_TRUE(manager.IsEnabledForViewer());
  EXPECT_TRUE(manager.IsEnabledForEditor());
  EXPECT_FALSE(manager.IsEnabledForPreview());
}

// A row drawn managed equals what lcms2 makes of it with the same profiles and intent.
TEST_F(ColorManagerTest, ManagedPixelsMatchLcms) {
  std::vector<BYTE> row;
  // v runs from 0 to 255 in steps of 5, which gives 52 pixels in B G R order; v = 10 makes 10,
  // 245, 5. The channels move differently, so swapped channels would show.
  for (int v = 0; v < 256; v += 5) row.insert(row.end(), {BYTE(v), BYTE(255 - v), BYTE(v / 2)});
  const int width = static_cast<int>(row.size() / 3);

  // The reference result, made with lcms2 alone: from sRGB to the monitor profile, by way of the
  // proof profile when a path is given.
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
    // proof is null when there is no proofing, so each handle is tested before it is closed.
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
  // Made again after the switch is on, with basicIntent 1, which is the relative colorimetric
  // intent expected below.
  auto transform = manager.CreateTransform();
  ASSERT_TRUE(transform);
  std::vector<BYTE> drawn = row;
  // The pixels are changed in place, so the work is done on a copy and row stays as the input of
  // the reference.
  transform->ApplyBgrInPlace(drawn.data(), width);
  EXPECT_EQ(drawn, expected({}, INTENT_RELATIVE_COLORIMETRIC));
  // Without this, a transform that changes nothing on either side would pass as a match.
  EXPECT_NE(drawn, row);

  {
    auto colour = options.GetColorMgtOptions().Access();
    colour->proof = 1;
    colour->proofIntent = 0;
    colour->proofProfile = kIcc + "colord/AppleRGB.icc";
  }
  // The transform already held was made without proofing, so a new one is needed. With proofing on
  // it follows proofIntent, here 0 for perceptual, and no longer basicIntent.
  transform = manager.CreateTransform();
  ASSERT_TRUE(transform);
  drawn = row;
  transform->ApplyBgrInPlace(drawn.data(), width);
  EXPECT_EQ(drawn, expected(kIcc + "colord/AppleRGB.icc", INTENT_PERCEPTUAL));

  // A profile lcms2 cannot open draws unmanaged.
  const auto junk = picora::test::TempRoot() / "junk.icc";
  // As long as a small profile but without any valid structure, so lcms2 refuses to open it. The
  // null result means that pixels are drawn unchanged, not that drawing fails.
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
  // Cameras reuse file names, so two folders hold the same name. The cache name has to depend on
  // the whole path and not on the name alone.
  picora::test::WriteFile(cardA / "IMG_0001.JPG", "a");
  picora::test::WriteFile(cardB / "IMG_0001.JPG", "b");
  const std::string a = (cardA / "IMG_0001.JPG").string();
  const std::string b = (cardB / "IMG_0001.JPG").string();
  EXPECT_NE(manager.MakeCacheFileName(a), manager.MakeCacheFileName(b));
  // rfind with position 0 finds the text only at the very start, so this tests the prefix: the
  // cache folder, then the image's own name, then a bracket that opens the distinguishing part.
  EXPECT_EQ(manager.MakeCacheFileName(a).rfind(manager.GetCacheFolder() + "IMG_0001.JPG[", 0), 0u);

  // Each card's profile is extracted once into its own file.
  int extractions = 0;
  // Makes an extractor that copies a given profile to the cache file it is asked to fill. profile
  // is captured by value, because the parameter is gone by the time the extractor runs; the
  // counter is shared by reference.
  const auto copyFrom = [&](const std::string& profile) {
    return [&, profile](const std::string& file) {
      ++extractions;
      fs::copy_file(profile, file, fs::copy_options::overwrite_existing);
      return true;
    };
  };
  const std::string fileA = manager.GetEmbeddedProfileFile(a, copyFrom(kSrgbV2));
  const std::string fileB = manager.GetEmbeddedProfileFile(b, copyFrom(kAdobeV2));
  // The third request is answered from the file already in the cache. The extractor is not called,
  // so the count stays at 2.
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
  // No such picture is written to disk; the path serves only as the key under which the failure is
  // remembered. The second request returns at once, so one attempt is counted for two requests.
  EXPECT_EQ(manager.GetEmbeddedProfileFile(cardA.string() + "/plain.jpg", none), "");
  EXPECT_EQ(manager.GetEmbeddedProfileFile(cardA.string() + "/plain.jpg", none), "");
  EXPECT_EQ(extractions, 1);
  // True when there was something to forget, and false the second time. Once forgotten, the
  // picture is tried again and the count goes to 2.
  EXPECT_TRUE(manager.ForgetImage(cardA.string() + "/plain.jpg", false));
  EXPECT_FALSE(manager.ForgetImage(cardA.string() + "/plain.jpg", false));
  EXPECT_EQ(manager.GetEmbeddedProfileFile(cardA.string() + "/plain.jpg", none), "");
  EXPECT_EQ(extractions, 2);
  // The second argument asks for the extracted file to be deleted along with the record.
  EXPECT_TRUE(manager.ForgetImage(a, true));
  EXPECT_FALSE(fs::exists(fileA));
  // A name that leads out of the cache folder has to be refused.
  EXPECT_FALSE(manager.DeleteCachedProfile("../../etc/passwd"));

  // A manager bound to no options (the Properties pane reads descriptions through one) caches
  // in the same folder, never in the working folder.
  CPicoraColorManager unbound;
  picora::test::WriteFile(cardA / "IMG_0002.JPG", "c");
  const std::string c = (cardA / "IMG_0002.JPG").string();
  const std::string fileC = unbound.GetEmbeddedProfileFile(c, copyFrom(kSrgbV2));
  // The bound and the unbound manager must agree on the name, or the same picture would be
  // extracted once for each of them.
  EXPECT_EQ(fileC, manager.MakeCacheFileName(c));
  EXPECT_EQ(fileC.rfind(manager.GetCacheFolder(), 0), 0u);
  EXPECT_TRUE(fs::exists(fileC));
}

TEST_F(ColorManagerTest, CacheIsEmptiedFromAThousandFiles) {
  // The two sides of the limit: 999 files stay, 1000 are removed.
  for (int count : {999, 1000}) {
    SCOPED_TRACE(count);
    std::string folder;
    {
      COptions options;
      CPicoraColorManager manager;
      manager.SetOptions(&options);
      // Kept outside the block, since the manager is gone when the files are counted.
      folder = manager.GetCacheFolder();
      // Files left by other tests would shift the count, and the limit is exact.
      fs::remove_all(folder);
      fs::create_directories(folder);
      for (int i = 0; i < count; ++i)
        std::ofstream(folder + "p" + std::to_string(i) + ".icm") << "x";
    }
    int left = 0;
    // The files were made after the manager was set up and nothing was called on it since, so it
    // is the manager's destructor at the end of the block above that empties the folder.
    for (const auto& entry : fs::directory_iterator(folder)) left += entry.is_regular_file();
    EXPECT_EQ(left, count == 999 ? 999 : 0);
  }
}

// What lcms2 itself makes of B G R pixels: from `source` (empty: its built-in sRGB) to
// `monitor`, proofing against `proof` when given.
std::vector<BYTE> LcmsTransform(const std::vector<BYTE>& bgr, const std::string& source,
                                const std::string& monitor, const std::string& proof, int intent) {
  cmsHPROFILE in =
      source.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromFile(source.c_str(), "r");
  cmsHPROFILE out = cmsOpenProfileFromFile(monitor.c_str(), "r");
  cmsHPROFILE device = proof.empty() ? nullptr : cmsOpenProfileFromFile(proof.c_str(), "r");
  cmsHTRANSFORM t =
      device ? cmsCreateProofingTransform(in, TYPE_BGR_8, out, TYPE_BGR_8, device,
                                          static_cast<cmsUInt32Number>(intent),
                                          INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_SOFTPROOFING)
             : cmsCreateTransform(in, TYPE_BGR_8, out, TYPE_BGR_8,
                                  static_cast<cmsUInt32Number>(intent), 0);
  std::vector<BYTE> result(bgr.size());
  // lcms2 wants a number of pixels, not bytes, so the three bytes of a pixel are divided out. The
  // rows here carry no padding.
  cmsDoTransform(t, bgr.data(), result.data(), static_cast<cmsUInt32Number>(bgr.size() / 3));
  cmsDeleteTransform(t);
  for (cmsHPROFILE p : {in, out, device})
    if (p) cmsCloseProfile(p);
  return result;
}

// A managed window: the scaled drawing of a picture one row high at its own size, from the
// picture and from a section of it, read back from the target as B G R.
struct ManagedDraw {
  imaging::Dib picture;
  std::vector<BYTE> row;  // the picture's pixels

  ManagedDraw() {
    for (int v = 0; v < 256; v += 5) row.insert(row.end(), {BYTE(v), BYTE(255 - v), BYTE(v / 2)});
    picture.Create(Width(), 1, 24);
    // One row of 52 pixels is 156 bytes, a multiple of four, so the row needs no padding and can
    // be copied in one piece. With a single row the bottom-up order of a DIB does not matter
    // either.
    std::memcpy(picture.bits, row.data(), row.size());
  }
  int Width() const { return static_cast<int>(row.size() / 3); }

  // Both ways of drawing; they must agree.
  std::vector<BYTE> Draw(CPicoraColorManager& manager, bool enable,
                         const imaging::GammaTable* gamma) const {
    // Way 0 draws from the header and bits of the picture, way 1 from a bitmap section made of it.
    std::vector<BYTE> drawn[2];
    imaging::HBITMAP section = picture.ToDIBSection();
    for (int way = 0; way < 2; ++way) {
      QImage target(Width(), 1, QImage::Format_RGB32);
      target.fill(Qt::black);
      QPainter painter(&target);
      // Has to come after the painter is open and before the drawing, as it is the painter that
      // gets prepared. The drawing calls below are given no colour manager; they find the
      // preparation through the painter.
      manager.PrepareDC(&painter, enable);
      if (way == 0 && !gamma)
        imaging::DrawDibScaled(&painter, 0, 0, Width(), 1, picture.header, picture.bits, 0, 0,
                               Width(), 1, 1);
      else if (way == 0)
        imaging::DrawReducedSampled(&painter, 0, 0, Width(), 1, picture.header, picture.bits,
                                    nullptr, 0, 0, Width(), 1, 1, {}, gamma);
      else
        imaging::DrawBitmapReducedSampled(&painter, 0, 0, Width(), 1, section, 0, 0, Width(), 1, 1,
                                          {}, gamma);
      // Detached while the painter is still active, before end().
      manager.PrepareDC(&painter, false);  // the image ends with this test
      painter.end();
      // Read back in the order B, G, R, so the result compares directly with row and with the
      // lcms2 output.
      for (int x = 0; x < Width(); ++x) {
        const QRgb c = target.pixel(x, 0);
        drawn[way].insert(drawn[way].end(), {BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c))});
      }
    }
    // The section belongs to this function and is made anew on each call.
    imaging::DeleteObject(section);
    EXPECT_EQ(drawn[0], drawn[1]);
    return drawn[0];
  }
};

// PrepareDC makes the scaled drawing of a window colour-matched: a pixel drawn managed is
// lcms2's transform of it (after the gamma step, proofing included); off, or not enabled for
// the surface, the pixels are drawn as they are.
TEST_F(ColorManagerTest, DrawingOnAPreparedDeviceIsColourMatched) {
  const ManagedDraw draw;
  imaging::GammaTable gamma;
  gamma.SetGamma(1.8);
  // The pixels as they appear with gamma but without colour management. The correction comes first
  // and the transform works on its result, so this is the input for the reference in the gamma
  // cases.
  std::vector<BYTE> corrected = draw.row;
  gamma.ApplyRgbInPlace(corrected.data(), draw.Width());

  COptions options;
  CPicoraColorManager manager;
  manager.SetOptions(&options);
  {
    auto colour = options.GetColorMgtOptions().Access();
    colour->monitorProfile = kAdobeV4;
    colour->basicIntent = 1;
  }
  EXPECT_EQ(draw.Draw(manager, true, nullptr), draw.row) << "management off";

  struct Case {
    const char* name;
    std::string proof;
    const imaging::GammaTable* gamma;
    int intent;
  };
  const Case cases[] = {
      {"plain", "", nullptr, INTENT_RELATIVE_COLORIMETRIC},
      {"after gamma", "", &gamma, INTENT_RELATIVE_COLORIMETRIC},
      {"proofing", kIcc + "colord/AppleRGB.icc", nullptr, INTENT_PERCEPTUAL},
      {"proofing after gamma", kIcc + "colord/AppleRGB.icc", &gamma, INTENT_PERCEPTUAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto colour = options.GetColorMgtOptions().Access();
      colour->enabled = 1;
      // Set in every case and not only in the proofing ones, so that no case depends on the one
      // before it.
      colour->proof = c.proof.empty() ? 0 : 1;
      colour->proofProfile = c.proof;
      colour->proofIntent = 0;
    }
    // No image is given, so the source is plain sRGB, the same as in the reference below.
    manager.CreateImageColorSpace(nullptr);  // after the options change
    const std::vector<BYTE>& shown = c.gamma ? corrected : draw.row;
    const std::vector<BYTE> expected = LcmsTransform(shown, {}, kAdobeV4, c.proof, c.intent);
    EXPECT_EQ(draw.Draw(manager, true, c.gamma), expected);
    // The transform must change something, or the comparison above would also pass for pixels
    // drawn unmanaged.
    EXPECT_NE(expected, shown);
    EXPECT_EQ(draw.Draw(manager, false, c.gamma), shown) << "not enabled for the surface";
  }
  options.GetColorMgtOptions().Access()->enabled = 0;
  // No new colour space is made after switching off: PrepareDC has to look at the switch itself
  // and ignore the colour space that is still there.
  EXPECT_EQ(draw.Draw(manager, true, nullptr), draw.row) << "switched off again";
}

// The program's plug-ins, for the images the colour manager reads profiles from.
class ColorManagerImageTest : public ColorManagerTest {
 protected:
  void SetUp() override {
    ColorManagerTest::SetUp();
    // A skip in the base SetUp only leaves that function, so without this test the plug-ins would
    // be loaded for a test that will not run.
    if (IsSkipped()) return;
    plugins::InitRecord record;
    record.applicationFolder = picora::test::ExecutableDir().string();
    record.quiet = true;
    manager_.Initialize(record);
    manager_.RegisterPlugIns(-1);
    // Images find their plug-ins through this shared pointer, so it is set after the plug-ins have
    // been registered.
    plugins::Image::SetPlugInManager(&manager_);
  }
  void TearDown() override { plugins::Image::SetPlugInManager(nullptr); }

  // Declared before manager_, which is given its address, so the store is built first and
  // destroyed last.
  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_{&store_};
};

// Two cards' IMG_0001.JPG with different embedded profiles get a cache file each, and each
// draws through its own profile; a picture without one draws from the input profile.
TEST_F(ColorManagerImageTest, SameNamedImagesKeepTheirOwnProfiles) {
  const std::string a = picora::test::DataPath("app/colour/cardA/IMG_0001.JPG").string();
  const std::string b = picora::test::DataPath("app/colour/cardB/IMG_0001.JPG").string();
  const std::string plain = picora::test::DataPath("app/colour/plain.jpg").string();
  COptions options;
  CPicoraColorManager manager;
  manager.SetOptions(&options);
  {
    auto colour = options.GetColorMgtOptions().Access();
    colour->enabled = 1;
    colour->useEmbedded = 1;
    colour->monitorProfile = kAdobeV4;
    colour->basicIntent = 1;
    colour->inputProfile = kIcc + "colord/AppleRGB.icc";
  }
  // One pixel in B G R with three distinct values is enough to tell the source profiles apart.
  const std::vector<BYTE> pixel = {40, 200, 90};
  struct Case {
    std::string image;
    std::string embedded;  // empty: none, the input profile is used
  };
  const Case cases[] = {{a, kSrgbV2}, {b, kAdobeV2}, {plain, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    plugins::Image image(c.image.c_str());
    const auto space = manager.CreateImageColorSpace(&image);
    ASSERT_TRUE(space);
    // The colour space just made is also kept as the manager's current one.
    EXPECT_EQ(manager.GetColorSpace(), space);
    std::vector<BYTE> drawn = pixel;
    space->ApplyBgrInPlace(drawn.data(), 1);
    const std::string source = c.embedded.empty() ? kIcc + "colord/AppleRGB.icc" : c.embedded;
    // The reference reads the source profile from its installed file, while the manager takes it
    // out of the picture. Equal pixels show that the embedded profile, and the right one of the
    // two, was used.
    EXPECT_EQ(drawn, LcmsTransform(pixel, source, kAdobeV4, "", INTENT_RELATIVE_COLORIMETRIC));
    const std::string cached = manager.MakeCacheFileName(c.image);
    // A cache file exists exactly when the picture had a profile to extract.
    EXPECT_EQ(fs::exists(cached), !c.embedded.empty());
    if (!c.embedded.empty()) {
      std::string description;
      ASSERT_TRUE(CPicoraColorManager::GetProfileDescription(cached, &description));
      // The cached file must hold this card's profile, not the one of the other picture with the
      // same name.
      EXPECT_EQ(description, LcmsDescription(c.embedded));
    }
  }
  EXPECT_NE(manager.MakeCacheFileName(a), manager.MakeCacheFileName(b));
  EXPECT_EQ(manager.GetFailedCount(), 1) << "the picture without a profile";

  // Embedded profiles unused: the input profile for every picture, nothing extracted.
  EXPECT_TRUE(manager.ForgetImage(a, true));
  options.GetColorMgtOptions().Access()->useEmbedded = 0;
  plugins::Image image(a.c_str());
  // A colour space is still made, now from the input profile, although the picture carries a
  // profile of its own.
  ASSERT_TRUE(manager.CreateImageColorSpace(&image));
  EXPECT_FALSE(fs::exists(manager.MakeCacheFileName(a)));

  // Without bound options nothing is made and the colour space made before stays.
  CPicoraColorManager unbound;
  EXPECT_EQ(unbound.CreateImageColorSpace(&image), nullptr);
  EXPECT_EQ(unbound.GetColorSpace(), nullptr);
}

}  // namespace
}  // namespace app
