// The MPV album over items of a real catalog: the manifest is well-formed XML whatever the
// texts hold, lists songs behind and stills and videos in front, names only what it lists,
// gives every file an id no other file of the process has, and has a thumbnail made for
// each still. The HighMAT builder, without a writer, leaves its folder empty.
#include "disc/transcode/mpv_builder.h"

#include <QImageReader>
#include <QRegularExpression>
#include <set>

#include "burn_wizard_fixture.h"
#include "disc/recording/disc_content_node.h"
#include "disc/transcode/highmat_builder.h"
#include "model/data_manager.h"

namespace burn_test {
namespace {

// Builds an MPV album from pictures, a song, a clip and a text file taken out of a real catalog,
// and checks the manifest from outside with xmllint and regular expressions. Files go in through
// AddFile, which gives out ids, and WriteManifest then produces the XML and the thumbnails that
// the later checks look up by those ids. The order matters near the end: a second builder empties
// the MPV folder, so the thumbnails have to be checked before it is made.
class MpvBuilderTest : public BurnWizardFixture {
 protected:
  std::string Manifest(const fs::path& path) { return picora::test::ReadFile(path); }
};

// Returns the first capture group of each match in text order, so a pattern needs one capturing
// group; further groups must be written as (?:...).
std::vector<std::string> Matches(const std::string& text, const char* pattern) {
  std::vector<std::string> out;
  auto it = QRegularExpression(pattern).globalMatch(QString::fromStdString(text));
  while (it.hasNext()) out.push_back(it.next().captured(1).toStdString());
  return out;
}

TEST_F(MpvBuilderTest, ManifestListsWhatPlayersShowWithUniqueIds) {
  const fs::path media = dir / "Media";
  MakePictures(media, 2, "p");
  int status = -1;
  disc_test::RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=d=0.5", "-y",
                      (media / "song.mp3").string()},
                     &status);
  ASSERT_EQ(status, 0);
  disc_test::RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=s=64x48:d=0.5", "-c:v",
                      "mjpeg", "-y", (media / "clip.avi").string()},
                     &status);
  ASSERT_EQ(status, 0);
  picora::test::WriteFile(media / "notes.txt", "not media");
  // Five items: two pictures, the song, the clip and the text file.
  OpenBrowser(media, 5);
  const auto item = [&](const char* name) { return hub->GetItem((media / name).string()); };

  const fs::path temp = dir / "temp";
  fs::create_directories(temp);
  std::vector<std::string> registered;
  disc::CMPVBuilder builder(temp.string());
  builder.RegisterFolder(registered);
  EXPECT_EQ(registered, std::vector<std::string>{(temp / "MPV").string()});
  builder.SetCreator("Ann <ann@example.org> & \"co\"");
  // The control character \x01 is not allowed in XML 1.0, so it has to vanish from the title,
  // while the ampersand and angle brackets must come back unchanged after parsing.
  builder.SetTitle("Trip & <Friends> 旅行\x01");
  builder.SetDescription("it's");
  const struct {
    const char* name;
    std::string discPath;
    int kind;
  } files[] = {{"p00.jpg", "Data\\p00.jpg", 1},
               {"song.mp3", "Data\\song.mp3", 2},
               {"clip.avi", "Data\\a&b\\clip.avi", 3},
               {"notes.txt", "Data\\notes.txt", 0},
               {"p01.jpg", "Data\\Trip\\p01.jpg", 1}};
  for (const auto& f : files) ASSERT_EQ(builder.AddFile(item(f.name), f.discPath), 1);
  ASSERT_EQ(builder.Files().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(builder.Files()[i].kind, files[i].kind) << files[i].name;
    // Ids rise by one for each added file, including notes.txt, which the manifest leaves out. Its
    // number is used up all the same.
    if (i > 0) {
      EXPECT_EQ(builder.Files()[i].id, builder.Files()[i - 1].id + 1);
    }
  }
  const fs::path manifest = temp / "album.pvm";
  ASSERT_EQ(builder.WriteManifest(manifest.string()), 1);
  ASSERT_EQ(disc::WritePlayerPage((temp / "player.htm").string()), 1);

  disc_test::RunTool({"xmllint", "--noout", manifest.string()}, &status);
  EXPECT_EQ(status, 0) << Manifest(manifest);
  const std::string text = Manifest(manifest);
  std::string title = disc_test::RunTool(
      {"xmllint", "--xpath", "string(//*[local-name()='title'])", manifest.string()});
  // xmllint ends its answer with a newline that isn't part of the title.
  if (!title.empty() && title.back() == '\n') title.pop_back();
  EXPECT_EQ(title, "Trip & <Friends> 旅行");

  // Songs behind, stills and videos in front, in the files' order; the text file nowhere.
  const auto id = [&](int i) {
    char text[16];
    // Six upper-case hex digits after "ID", so a file id of 255 reads ID0000FF.
    std::snprintf(text, sizeof text, "ID%06X", unsigned(builder.Files()[std::size_t(i)].id));
    return std::string(text);
  };
  EXPECT_EQ(Matches(text, "<mpv:AudioRef mpv:idRef=\"(ID[0-9A-F]{6})\"/>"),
            std::vector<std::string>{id(1)});
  EXPECT_EQ(Matches(text, "<mpv:(?:Still|Video)Ref mpv:idRef=\"(ID[0-9A-F]{6})\"/>"),
            (std::vector<std::string>{id(0), id(2), id(4)}));
  // The closing quote ties the search to a complete id in an attribute.
  EXPECT_EQ(text.find(id(3) + "\""), std::string::npos);
  const std::vector<std::string> ids = Matches(text, " mpv:id=\"([^\"]+)\"");
  // Stills and videos each bring a second id, their own with a "t" behind it, for the thumbnail;
  // the song has none.
  EXPECT_EQ(ids, (std::vector<std::string>{"ALB001", id(0), id(0) + "t", id(1), id(2), id(2) + "t",
                                           id(4), id(4) + "t"}));
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
  // The text is matched raw, without an XML parser, so the folder a&b still shows its escaped
  // form. substr(2) drops the "ID": ID00002A gives th00002A.jpg.
  EXPECT_EQ(Matches(text, "<mpv:LastURL>([^<]*)</mpv:LastURL>"),
            (std::vector<std::string>{"Data\\p00.jpg", "MPV\\th" + id(0).substr(2) + ".jpg",
                                      "Data\\song.mp3", "Data\\a&amp;b\\clip.avi",
                                      "MPV\\th" + id(2).substr(2) + ".jpg", "Data\\Trip\\p01.jpg",
                                      "MPV\\th" + id(4).substr(2) + ".jpg"}));

  // Each still's thumbnail is a JPEG within 160 x 120.
  for (const int still : {0, 4}) {
    QImageReader reader(
        QString::fromStdString((temp / "MPV" / ("th" + id(still).substr(2) + ".jpg")).string()));
    // The format is found from the file's content, and size() then gives its dimensions.
    EXPECT_EQ(reader.format(), "jpeg") << id(still);
    const QSize size = reader.size();
    EXPECT_TRUE(size.width() > 0 && size.width() <= 160 && size.height() <= 120) << id(still);
  }

  // A second builder goes on where the first stopped, so two albums never share an id.
  disc::CMPVBuilder second(temp.string());
  second.AddFile(item("p00.jpg"), "p00.jpg");
  EXPECT_EQ(second.Files()[0].id, builder.Files()[4].id + 1);
  EXPECT_TRUE(fs::is_empty(temp / "MPV"));  // the folder is made anew

  disc::CHighMATBuilder highMat(temp.string());
  // Even a null item is accepted with 1; Build then answers 0 and writes nothing.
  EXPECT_EQ(highMat.AddFile(nullptr, "Data\\p00.jpg"), 1);
  EXPECT_EQ(highMat.Build(), 0);
  EXPECT_TRUE(fs::is_directory(temp / "HIGHMAT"));
  EXPECT_TRUE(fs::is_empty(temp / "HIGHMAT"));
  EXPECT_FALSE(disc::HasHighMatWriter());
}

TEST(MpvBuilderText, UtcTimeAndEscapes) {
  EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")
                  .match(QString::fromStdString(disc::CMPVBuilder::FormatUtcNow()))
                  .hasMatch());
  // Each case is one rule: the five markup characters become entities, a control character is
  // dropped while a tab stays, an invalid byte becomes U+FFFD (EF BF BD in UTF-8), and valid UTF-8
  // passes unchanged.
  struct Case {
    std::string in, out;
  } cases[] = {{"a&b<c>\"d'", "a&amp;b&lt;c&gt;&quot;d&apos;"},
               {"bell\x07 tab\t", "bell tab\t"},
               {"bad\xFF", "bad\xEF\xBF\xBD"},
               {"旅", "旅"}};
  for (const Case& c : cases) EXPECT_EQ(disc::XmlEscape(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace burn_test
