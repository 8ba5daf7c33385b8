// The item's audio annotation over real files: a JPEG made by ImageMagick with a ".wav" made
// by sox beside it, found, saved elsewhere and deleted; and a file without an extension in a
// folder whose name has a full stop, whose annotation is never a file outside its folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "item_fixture.h"

namespace {

namespace fs = std::filesystem;

void Tool(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

struct ItemAudio : model_test::PlugInSuite {
  void SetUp() override {
    root = picora::test::MakeTempDir("itemaudio");
    Tool("convert -size 32x24 xc:teal " + Quoted(root / "x.jpg"));
    Tool("sox -n -r 8000 -c 1 " + Quoted(root / "x.wav") + " synth 0.3 sine 440");
  }
  DirEntryRefCountPtr Item(const fs::path& path) { return hub.GetItem(path.string()); }

  fs::path root;
  model_test::Hub hub;
};

TEST_F(ItemAudio, ASiblingWaveIsFoundSavedAndDeleted) {
  DirEntryRefCountPtr item = Item(root / "x.jpg");
  std::string sibling;
  ASSERT_TRUE(item->GetAudioFile(sibling));
  EXPECT_EQ(sibling, (root / "x.wav").string());
  EXPECT_TRUE(item->HasAudio(false));
  EXPECT_FALSE(item->HasEmbeddedAudio());

  // Saving replaces what the target held, through a copy that leaves nothing beside it.
  picora::test::WriteFile(root / "kept.wav", "old bytes");
  ASSERT_TRUE(item->SaveAudioAs((root / "kept.wav").string()));
  EXPECT_EQ(Bytes(root / "kept.wav"), Bytes(root / "x.wav"));
  EXPECT_FALSE(fs::exists(root / "kept.wav.picora-saving"));

  // Over the picture itself or over its own annotation: refused, both kept whole.
  const std::string picture = Bytes(root / "x.jpg"), sound = Bytes(root / "x.wav");
  EXPECT_FALSE(item->SaveAudioAs((root / "x.jpg").string()));
  EXPECT_FALSE(item->SaveAudioAs((root / "." / "x.wav").string()));
  EXPECT_EQ(Bytes(root / "x.jpg"), picture);
  EXPECT_EQ(Bytes(root / "x.wav"), sound);

  ASSERT_TRUE(item->DeleteAudio());
  EXPECT_FALSE(fs::exists(root / "x.wav"));
  EXPECT_FALSE(item->HasAudio(false)) << "the deletion is known without a refresh";
  EXPECT_FALSE(item->DeleteAudio()) << "no audio left to delete";
  EXPECT_FALSE(item->SaveAudioAs((root / "again.wav").string()));
}

TEST_F(ItemAudio, AFileWithoutExtensionKeepsItsAnnotationInItsOwnFolder) {
  // "/…/my.trip/scan": the full stop belongs to the folder, not to the file.
  const fs::path folder = root / "my.trip";
  fs::create_directories(folder);
  fs::copy_file(root / "x.jpg", folder / "scan");
  picora::test::WriteFile(root / "my.wav", "an unrelated recording");
  DirEntryRefCountPtr item = Item(folder / "scan");
  std::string sibling;
  EXPECT_FALSE(item->GetAudioFile(sibling));
  EXPECT_EQ(sibling, (folder / "scan.wav").string());
  EXPECT_FALSE(item->DeleteAudio());
  EXPECT_TRUE(fs::exists(root / "my.wav")) << "a file outside the item's folder is never touched";

  Tool("sox -n -r 8000 -c 1 " + Quoted(folder / "scan.wav") + " synth 0.1 sine 220");
  EXPECT_TRUE(item->GetAudioFile(sibling));
  ASSERT_TRUE(item->DeleteAudio());
  EXPECT_FALSE(fs::exists(folder / "scan.wav"));
  EXPECT_TRUE(fs::exists(root / "my.wav"));
}

TEST_F(ItemAudio, ItemsWithoutAnAnnotationOfTheirOwn) {
  const struct {
    fs::path path;
    const char* why;
  } cases[] = {
      {root / "x.wav", "a sound file is its own sibling"},
      {root / ".hidden", "a leading dot starts no extension"},
      {root / "trip.2020", "a folder with a full stop in its name"},
  };
  picora::test::WriteFile(root / ".hidden", "x");
  fs::create_directories(root / "trip.2020");
  picora::test::WriteFile(root / "trip.wav", "another recording");
  for (const auto& c : cases) {
    DirEntryRefCountPtr item = Item(c.path);
    std::string sibling;
    EXPECT_FALSE(item->GetAudioFile(sibling) && sibling == c.path.string()) << c.why;
    EXPECT_FALSE(item->HasAudio(true)) << c.why;
    EXPECT_FALSE(item->DeleteAudio()) << c.why;
  }
  EXPECT_TRUE(fs::exists(root / "x.wav"));
  EXPECT_TRUE(fs::exists(root / "trip.wav"));
}

}  // namespace
