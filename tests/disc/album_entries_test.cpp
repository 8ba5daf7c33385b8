// The album's view of a content tree over items of a real catalog: which pictures it shows,
// in tree order, and the addresses of their made copies or of the pictures themselves.
#include "disc/wizard/album_entries.h"

#include "burn_wizard_fixture.h"

namespace burn_test {
namespace {

using CNode = CBurnWizardSheet::CNode;

class AlbumEntriesTest : public BurnWizardFixture {};

TEST_F(AlbumEntriesTest, PicturesInTreeOrderWithTheirCopies) {
  const fs::path media = dir / "Media";
  MakePictures(media, 4, "p");
  int status = -1;
  disc_test::RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=s=64x48:d=0.5", "-c:v",
                      "mjpeg", "-y", (media / "clip.avi").string()},
                     &status);
  ASSERT_EQ(status, 0);
  picora::test::WriteFile(media / "notes.txt", "not a picture");
  OpenBrowser(media, 6);
  const auto item = [&](const std::string& name) { return hub->GetItem((media / name).string()); };
  const auto file = [&](const std::string& name, const std::string& shown) {
    return std::make_unique<CNode>(CBurnWizardSheet::kNodeFiles, shown, false, item(name));
  };

  // Data / {p00 (both copies made), Trip 旅 / {p01 "R&D \"x\".jpg", clip, notes}, p02 dropped,
  // p03 of the album's own kind}
  CNode root;
  CNode* data = root.Append(std::make_unique<CNode>(CBurnWizardSheet::kNodeFiles, "Data", true));
  CNode* first = data->Append(file("p00.jpg", "p00.jpg"));
  first->thumbnail = item("p01.jpg");     // stands for the made thumbnail
  first->reducedImage = item("p02.jpg");  // and the reduced copy
  CNode* trip =
      data->Append(std::make_unique<CNode>(CBurnWizardSheet::kNodeFiles, "Trip 旅", true));
  trip->Append(file("p01.jpg", "R&D \"x\".jpg"));
  trip->Append(file("clip.avi", "clip.avi"));
  trip->Append(file("notes.txt", "notes.txt"));
  data->Append(file("p02.jpg", "p02.jpg"))->flags = 1;  // the album could not use it
  data->Append(file("p03.jpg", "p03.jpg"));
  root.Append(std::make_unique<CNode>(CBurnWizardSheet::kNodeAlbum, "Slide show", true));

  int count = 0;
  ASSERT_TRUE(disc::CountAlbumImages(root.children, count));
  EXPECT_EQ(count, 3);
  std::vector<disc::AlbumDataEntry> entries;
  ASSERT_TRUE(disc::AlbumEntries(root.children, entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].thumbnail, "../p01.jpg");
  EXPECT_EQ(entries[0].image, "../p02.jpg");
  EXPECT_EQ(entries[1].thumbnail, "../../Data/Trip 旅/R&D \"x\".jpg");
  EXPECT_EQ(entries[1].image, "../../Data/Trip 旅/R&D \"x\".jpg");
  EXPECT_EQ(entries[2].image, "../../Data/p03.jpg");

  // A hole in a list is an error, not a picture less.
  trip->children.push_back(nullptr);
  count = 0;
  EXPECT_FALSE(disc::CountAlbumImages(root.children, count));
  entries.clear();
  EXPECT_FALSE(disc::AlbumEntries(root.children, entries));
  trip->children.pop_back();
}

}  // namespace
}  // namespace burn_test
