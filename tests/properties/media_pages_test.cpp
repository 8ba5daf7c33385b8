// The sound and video pages in the running window: a picture with a sound file beside it
// shows the annotation page with its player holding a private temporary copy; a picture
// without one takes the player and the copy away; a video shows the video page with empty
// texts for what its format does not report; the exit clean-up keeps to the private
// temporary folder. A sound file catalogued by the window keeps the media decoder's facts
// (length, channels, rate, bits) in the catalog, and broken ones are catalogued without them.
#include "properties/media_pages.h"

#include <unistd.h>

#include <QLineEdit>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/app_paths.h"
#include "foundation/util/format_helpers.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/folder_factory.h"
#include "model/metadata_value.h"
#include "platform/folders.h"
#include "properties/audio/media_player.h"
#include "properties/image_page.h"
#include "properties_pane_fixture.h"
#include "resources/strings.h"
#include "sound_server.h"

namespace properties_test {

using picora::test::PrivateSoundServer;
using picora::test::SharedSoundServer;
namespace {

class MediaPagesTest : public PropertiesPaneFixture {
 protected:
  static void SetUpTestSuite() {
    PropertiesPaneFixture::SetUpTestSuite();
    // Test videos ("VID1" files) are told by a decoder of their own.
    ASSERT_TRUE(picora::test::BundledPlugInsSuite::manager->RegisterPlugInFile(
        plugins::kDecoder, PICORA_PROPERTIES_VIDEO_DECODER));
  }
  void SetUp() override {
    SharedSoundServer();  // the players play into the private server
    PropertiesPaneFixture::SetUp();
  }
  // Opens the window on the folder and waits for the named items.
  void OpenWith(const std::vector<std::string>& names) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    browser->BrowsePath(root.string());
    ASSERT_TRUE(PumpUntil(
        [&] {
          std::size_t found = 0;
          for (const DirEntryRefCountPtr& item : Items())
            found += std::count(names.begin(), names.end(), item->GetName());
          return found == names.size();
        },
        20000));
    browser->ShowPane(Bar(), true, false, false);
    ASSERT_TRUE(PumpUntil([&] { return Bar()->IsContentCreated() && Bar()->GetTabStrip(); }));
  }
  std::vector<fs::path> TemporarySounds() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(platform::GetTempPath())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("PicoraAudio-", 0) == 0) out.push_back(entry.path());
    }
    return out;
  }
};

// Also the case where letting go of the sound runs the event loop and the selection changes
// meanwhile: the page refreshes again afterwards, never inside its own refresh.
TEST_F(MediaPagesTest, APictureWithASoundBesideItPlaysAPrivateCopy) {
  MakeImage("x.jpg");
  MakeImage("plain.jpg");
  Shell("sox -n -r 8000 -c 1 -b 16 '" + (root / "x.wav").string() + "' synth 0.5 sine 440");
  OpenWith({"x.jpg", "plain.jpg"});
  CPropsAudioDlg* page = FindPage<CPropsAudioDlg>();
  ASSERT_NE(page, nullptr);
  // Its sound file is "PicoraAudio-XXXXXX.wav" in the private temporary folder.
  const fs::path sound = page->GetSoundFile();
  EXPECT_EQ(sound.parent_path().string() + "/", platform::GetTempPath());
  EXPECT_EQ(sound.filename().string().size(), std::string("PicoraAudio-XXXXXX.wav").size());
  EXPECT_EQ(sound.filename().string().rfind("PicoraAudio-", 0), 0u);

  Select({"x.jpg"});
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabFile);
  EXPECT_TRUE(page->isVisible());
  EXPECT_TRUE(FindPage<CPropsImageDlg>()->isVisible());
  CMediaPlayer2* player = page->GetPlayer();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(page->rect().contains(player->geometry()));
  EXPECT_TRUE(player->isVisible());
  EXPECT_EQ(player->GetFileName(), sound.string());
  EXPECT_FALSE(player->GetProperty(CMediaPlayer2::kAutoStart));
  EXPECT_TRUE(player->GetProperty(CMediaPlayer2::kShowControls));
  EXPECT_FALSE(player->GetProperty(CMediaPlayer2::kShowDisplay));
  EXPECT_FALSE(player->GetProperty(CMediaPlayer2::kShowStatusBar));
  // The copy holds the annotation's bytes; the player knows its length.
  std::ifstream a(sound, std::ios::binary), b(root / "x.wav", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}),
            std::string(std::istreambuf_iterator<char>(b), {}));
  EXPECT_TRUE(PumpUntil([&] { return player->GetDuration() > 400; }, 10000));

  // A picture without a sound: the player goes, the copy is deleted and nothing holds it.
  // (The selection keeps its count, so the refresh may still be on its way.)
  Select({"plain.jpg"});
  EXPECT_TRUE(PumpUntil([&] { return page->GetPlayer() == nullptr; }));
  EXPECT_FALSE(page->isVisible());
  EXPECT_FALSE(fs::exists(sound));
  EXPECT_FALSE(ProcessHoldsFile(sound.string()));

  // Back to the annotated picture, then two items: the page does not apply.
  Select({"x.jpg"});
  ASSERT_NE(page->GetPlayer(), nullptr);
  EXPECT_TRUE(fs::exists(sound));
  Select({"x.jpg", "plain.jpg"});
  EXPECT_FALSE(page->isVisible());
  EXPECT_FALSE(fs::exists(sound));
}

TEST_F(MediaPagesTest, ReleasingTheFileWaitsUntilThePlayerLetsGoOfIt) {
  const fs::path file = root / "a.wav";
  Shell("sox -n -r 8000 -c 1 -b 16 '" + file.string() + "' synth 1 sine 440");
  CMediaPlayer2 player;
  player.SetProperty1017(false);
  player.SetFileName(file.string());
  ASSERT_TRUE(PumpUntil([&] { return player.GetDuration() > 900; }, 10000));
  player.SetFileName("");
  EXPECT_FALSE(ProcessHoldsFile(file.string()));
  EXPECT_TRUE(player.GetFileName().empty());
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MediaPagesTest, AVideoShowsTheVideoPageWithEmptyTextsForWhatItsFormatLacks) {
  MakeImage("photo.jpg");
  picora::test::WriteFile(root / "clip.vid", std::string("VID1\x08\x06", 6));
  OpenWith({"photo.jpg", "clip.vid"});
  Select({"clip.vid"});
  auto* video = FindPage<CPropsMediaVideoDlg>();
  auto* audio = FindPage<CPropsMediaAudioDlg>();
  ASSERT_NE(video, nullptr);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabFile);
  EXPECT_TRUE(video->isVisible());
  EXPECT_FALSE(audio->isVisible());
  EXPECT_FALSE(FindPage<CPropsAudioDlg>()->isVisible());
  for (UINT id : {CPropsMediaVideoDlg::kLengthId, CPropsMediaVideoDlg::kChannelsId,
                  CPropsMediaVideoDlg::kFrameRateId, CPropsMediaVideoDlg::kSamplesId,
                  CPropsMediaVideoDlg::kBitsId})
    EXPECT_EQ(FieldText(video, id), "") << id;
  EXPECT_EQ(FieldText(video, 3366), "視訊屬性");

  Select({"photo.jpg"});
  EXPECT_FALSE(video->isVisible());
}

// With the media decoder, sound files are audio items whose facts it reports.
class MediaAudioPageTest : public MediaPagesTest {
 protected:
  static void SetUpTestSuite() {
    MediaPagesTest::SetUpTestSuite();
    ASSERT_TRUE(picora::test::BundledPlugInsSuite::manager->RegisterPlugInFile(
        plugins::kDecoder, PICORA_PROPERTIES_SOUND_DECODER));
  }
};

// The window's scan catalogues the sound with the facts the media decoder reports; the page
// shows them, and the catalog holds them for a later reader that never opens the file.
TEST_F(MediaAudioPageTest, ASoundFileShowsTheMediaAudioPage) {
  MakeImage("photo.jpg");
  const fs::path song = root / "song.wav";
  Shell("sox -n -r 22050 -c 2 -b 16 '" + song.string() + "' synth 3 sine 440");
  OpenWith({"photo.jpg", "song.wav"});
  DirEntryRefCountPtr item = hub->GetItem(song.string());
  ASSERT_TRUE(item);
  ASSERT_TRUE(PumpUntil([&] { return item->GetAssetId(1) != 0; }, 20000)) << "catalogued";
  Select({"song.wav"});
  auto* audio = FindPage<CPropsMediaAudioDlg>();
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabFile);
  EXPECT_TRUE(audio->isVisible());
  EXPECT_FALSE(FindPage<CPropsMediaVideoDlg>()->isVisible());
  EXPECT_FALSE(FindPage<CPropsAudioDlg>()->isVisible()) << "a sound file is no annotation";
  EXPECT_FALSE(FindPage<CPropsImageDlg>()->isVisible());
  EXPECT_EQ(FieldText(audio, 3366), "音效屬性");
  const std::string stereo = resources::LoadString(35291);
  const std::string rate = foundation::FormatNumber64(22050);
  EXPECT_EQ(FieldText(audio, CPropsMediaAudioDlg::kLengthId), "0:03");
  EXPECT_EQ(FieldText(audio, CPropsMediaAudioDlg::kChannelsId), stereo);
  EXPECT_EQ(FieldText(audio, CPropsMediaAudioDlg::kSamplesId), rate);
  EXPECT_EQ(FieldText(audio, CPropsMediaAudioDlg::kBitsId), "16");
  // What the decoder does not report stays empty.
  EXPECT_EQ(FieldText(audio, CPropsMediaAudioDlg::kArtistId), "");
  EXPECT_EQ(FieldText(audio, CPropsMediaAudioDlg::kAlbumId), "");

  // Another hub over the same catalog answers from the catalog alone.
  CloseWindow(browser);
  DataManager other(catalogFolder);
  FolderFactory::LoadCatalogIds(&other);
  DirEntryRefCountPtr stored = other.GetItem(song.string());
  ASSERT_TRUE(stored);
  constexpr int kCatalogOnly = 1;
  for (const auto& [code, text] : {std::pair{143, std::string("0:03")}, std::pair{145, stereo},
                                   std::pair{146, rate}, std::pair{147, std::string("16")}}) {
    MetadataValue value;
    std::string shown;
    ASSERT_TRUE(stored->GetFieldValue(5, code, value, kCatalogOnly)) << code;
    value.FormatExifValue(shown);
    EXPECT_EQ(shown, text) << code;
  }
}

// Sound files cut short or lying about their sizes are catalogued like any other file, with
// no facts and without harm.
TEST_F(MediaAudioPageTest, BrokenSoundFilesAreCataloguedWithoutFacts) {
  MakeImage("photo.jpg");
  const fs::path good = root / "good.wav";
  Shell("sox -n -r 8000 -c 1 -b 8 '" + good.string() + "' synth 1 sine 440");
  const std::string bytes = picora::test::ReadFile(good);
  ASSERT_GT(bytes.size(), 44u);
  std::string huge = bytes;
  huge.replace(40, 4, std::string("\xff\xff\xff\x7f", 4));  // "data" far beyond the file
  std::string zeroRate = bytes;
  zeroRate.replace(28, 4, std::string(4, '\0'));  // no bytes per second
  picora::test::WriteFile(root / "short.wav", bytes.substr(0, 30));
  picora::test::WriteFile(root / "huge.wav", huge);
  picora::test::WriteFile(root / "zero.wav", zeroRate);
  picora::test::WriteFile(root / "empty.wav", "");
  const std::vector<std::string> names = {"photo.jpg", "good.wav", "short.wav",
                                          "huge.wav",  "zero.wav", "empty.wav"};
  OpenWith(names);
  DirEntryRefCountPtr photo = hub->GetItem((root / "photo.jpg").string());
  ASSERT_TRUE(PumpUntil([&] { return photo->GetAssetId(1) != 0; }, 20000));
  for (const char* name : {"short.wav", "zero.wav", "empty.wav"}) {
    Select({name});
    auto* audio = FindPage<CPropsMediaAudioDlg>();
    for (UINT id : {CPropsMediaAudioDlg::kLengthId, CPropsMediaAudioDlg::kChannelsId,
                    CPropsMediaAudioDlg::kSamplesId, CPropsMediaAudioDlg::kBitsId})
      EXPECT_EQ(FieldText(audio, id), "") << name << " " << id;
  }
  // A size past the end still gives the facts of the header, and a length from the size.
  Select({"huge.wav"});
  auto* audio = FindPage<CPropsMediaAudioDlg>();
  EXPECT_TRUE(audio->isVisible());
  EXPECT_EQ(FieldText(audio, CPropsMediaAudioDlg::kSamplesId), foundation::FormatNumber64(8000));
  Select({"good.wav"});
  EXPECT_EQ(FieldText(audio, CPropsMediaAudioDlg::kLengthId), "0:01");
}

TEST_F(MediaPagesTest, TheExitCleanUpKeepsToThePrivateTemporaryFolder) {
  // A sound of the user's own in the shared temporary folder, and the pane's leftovers in the
  // private one.
  const fs::path picnic =
      fs::temp_directory_path() / ("Picnic-" + std::to_string(::getpid()) + ".wav");
  picora::test::WriteFile(picnic, "RIFF");
  const std::string privateFolder = platform::GetTempPath();
  const std::string leftover = MakeAnnotationSoundFile();
  ASSERT_FALSE(leftover.empty());
  const fs::path other = fs::path(privateFolder) / "notes.txt";
  picora::test::WriteFile(other, "x");
  EXPECT_GE(app::RemoveTemporarySounds(), 1);
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_TRUE(fs::exists(picnic));
  EXPECT_TRUE(fs::exists(other));
  fs::remove(other);
  fs::remove(picnic);
}

}  // namespace
}  // namespace properties_test
