// The id-list holder's ownership moves and the favourites folder of the profile.
#include "model/pidl_holder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "model/favorites_folder.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;

PidlHolder Of(const std::string& path) {
  PidlHolder h;
  h.Set(foundation::PathToPidl(path), true);
  return h;
}

TEST(PidlHolder, MovesCopiesAndParents) {
  const fs::path dir = picora::test::MakeTempDir("pidl");
  CPidlHolder source = Of(dir.string());
  // A non-zero word lets the later checks tell a word that was copied (7 in the copy) from one
  // that was cleared (0 in the source after the move).
  source.SetWord(7);
  ASSERT_TRUE(source.IsValid());
  CPidlHolder copy;
  copy.Assign(source, true);
  EXPECT_TRUE(copy.IsSame(source));
  EXPECT_EQ(copy.Word(), 7u);
  CPidlHolder moved;
  moved.Assign(source, false);
  EXPECT_FALSE(source.IsValid()) << "the list moved away";
  EXPECT_EQ(source.Word(), 0u);
  EXPECT_TRUE(moved.IsSame(copy));
  moved.AssignList(nullptr, true);
  EXPECT_FALSE(moved.IsValid()) << "a null list leaves the holder empty";

  // "/tmp" lies directly under the root, so its parent is the top of the name space, where a valid
  // list and an empty one are easily confused.
  CPidlHolder one = Of("/tmp"), parent;
  ASSERT_TRUE(one.GetParent(parent));
  EXPECT_TRUE(parent.IsValid()) << "the top of the name space is a valid, empty list";
  EXPECT_EQ(foundation::PidlToPath(parent.Get()).value_or(""), "/");
}

TEST(FavoritesFolder, MadeOnceAndReportedWhenItCannotBe) {
  const fs::path home = picora::test::MakeTempDir("favourites");
  // Put back for the tests after this one in the same process (the trash reads it).
  picora::test::ScopedEnv dataHome("XDG_DATA_HOME", home.string());
  std::string path;
  ASSERT_TRUE(GetFavoritesFolderPath(path));
  // The last path part comes from the string resources, so the expectation follows the resource
  // text instead of repeating it.
  EXPECT_EQ(path, (home / "Zav Systems/Picora" / resources::LoadString(1111)).string());
  EXPECT_TRUE(fs::is_directory(path));
  picora::test::WriteFile(fs::path(path) / "kept", "x");
  ASSERT_TRUE(GetFavoritesFolderPath(path)) << "found the second time";
  EXPECT_TRUE(fs::exists(fs::path(path) / "kept"));

  // A profile where the folder cannot be made: one warning, and false.
  picora::test::WriteFile(home / "file", "");
  ::setenv("XDG_DATA_HOME", (home / "file").c_str(), 1);
  std::vector<ui::MessageBoxRequest> shown;
  // The hook answers 1 in place of a dialog and keeps a reference to the local vector, so it must
  // not stay installed after this test returns.
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    shown.push_back(r);
    return 1;
  });
  EXPECT_FALSE(GetFavoritesFolderPath(path));
  // The old hook goes back before the ASSERT below, which leaves the test at once on failure and
  // would otherwise skip the restoring.
  ui::SetMessageBoxHook(previous);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Picora");
  EXPECT_EQ(shown[0].type & ui::MB_ICONMASK, ui::MB_ICONWARNING);
  EXPECT_NE(shown[0].text.find(path), std::string::npos) << shown[0].text;
}

}  // namespace
