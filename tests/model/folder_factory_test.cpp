// The folder factory over real folders: one object per path, the path-length limit, and
// removal, renaming and exclusion of a folder with its cached folders below it, keeping
// to whole path components (/t/a holds /t/a/b, never /t/ab or /t/x/a/b).
#include "model/folder_factory.h"

#include <gtest/gtest.h>
#include <limits.h>

#include <filesystem>

#include "model/dir_entry.h"
#include "model/file_folder.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

struct Factory : ::testing::Test {
  void SetUp() override {
    FolderFactory::Init();
    t = picora::test::MakeTempDir("factory");
    for (const char* sub : {"a/b", "ab", "x/a/b"}) fs::create_directories(t / sub);
  }
  void TearDown() override { FolderFactory::Exit(); }
  FolderPtr Get(const std::string& path) {
    return FolderFactory::GetFolder(path, nullptr, nullptr, {});
  }
  FolderPtr Get(const fs::path& p) { return Get(p.string()); }
  FolderPtr Get(const char* p) { return Get(std::string(p)); }
  fs::path t;
};

TEST_F(Factory, OnePathOneFolderWithItsAncestors) {
  const FolderPtr a = Get(t / "a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetKind(), CVirtualFolder::kFileSystemFolder);
  EXPECT_EQ(a->GetPath(), (t / "a").string());
  EXPECT_EQ(a->GetDisplayName(), "a");
  EXPECT_EQ(Get((t / "a").string() + "/"), a) << "a trailing '/' names the same folder";
  PidlHolder list;
  list.Set(foundation::PathToPidl((t / "a").string()), true);
  EXPECT_EQ(FolderFactory::GetFolder((t / "a").string(), &list, nullptr, {}), a)
      << "the same id list finds the same object";
  // The parent chain reaches "/" and the top folder above it.
  EXPECT_EQ(a->GetParent(), Get(t));
  FolderPtr top = a;
  while (top->GetParent()) top = top->GetParent();
  EXPECT_EQ(top->GetKind(), CVirtualFolder::kRootFolder);
  EXPECT_EQ(Get("/")->GetParent(), top);
  EXPECT_EQ(Get("Picora Root"), top);
}

TEST_F(Factory, PathLengthLimitAndUnknownPaths) {
  const std::string longest(PATH_MAX - 1, 'p');
  const FolderPtr limit = Get("/" + longest.substr(1));
  ASSERT_TRUE(limit) << "a path below the limit gets a folder";
  EXPECT_EQ(limit->GetKind(), CVirtualFolder::kNullFolder) << "it does not exist";
  EXPECT_FALSE(Get("/" + longest)) << "PATH_MAX bytes give none";
  const std::size_t cached = FolderFactory::CachedFolderCount();
  const FolderPtr missing = Get(t / "missing");
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->GetKind(), CVirtualFolder::kNullFolder);
  EXPECT_NE(Get(t / "missing"), missing) << "the empty folder is never cached";
  EXPECT_EQ(FolderFactory::CachedFolderCount(), cached);
  FolderFactory::Exit();
  EXPECT_FALSE(Get(t / "a")) << "nothing after Exit";
}

TEST_F(Factory, RemoveRenameAndExcludeKeepToWholeComponents) {
  const FolderPtr a = Get(t / "a"), ab = Get(t / "ab"), aB = Get(t / "a/b"), xab = Get(t / "x/a/b");
  struct Check {
    const char* what;
    FolderPtr folder;
    bool below;  // at or below /t/a
  };
  const Check checks[] = {
      {"/t/a", a, true}, {"/t/a/b", aB, true}, {"/t/ab", ab, false}, {"/t/x/a/b", xab, false}};

  // Exclusion reaches the folders below, not the folder itself, without the catalog.
  FolderFactory::PropagateExclusion(a, true);
  for (const Check& c : checks)
    EXPECT_EQ(c.folder->IsExcluded(nullptr, true), c.below && c.folder != a) << c.what;

  // Renaming /t/a to /t/z on disk, then in the cache.
  fs::rename(t / "a", t / "z");
  FolderFactory::RenameFolder(a, (t / "z").string());
  EXPECT_EQ(a->GetPath(), (t / "z").string());
  EXPECT_EQ(a->GetDisplayName(), "z");
  EXPECT_EQ(aB->GetPath(), (t / "z/b").string());
  EXPECT_EQ(foundation::PidlToPath(aB->GetPidl().Get()).value_or(""), (t / "z/b").string())
      << "the id list follows the new path";
  EXPECT_EQ(ab->GetPath(), (t / "ab").string());
  EXPECT_EQ(xab->GetPath(), (t / "x/a/b").string());
  EXPECT_EQ(Get(t / "z/b"), aB) << "re-keyed";

  // Removing /t/z drops it and what lies below, nothing else.
  FolderFactory::RemoveFolder(a);
  EXPECT_NE(Get(t / "z"), a);
  EXPECT_NE(Get(t / "z/b"), aB);
  EXPECT_EQ(Get(t / "ab"), ab);
  EXPECT_EQ(Get(t / "x/a/b"), xab);
}

TEST_F(Factory, RenameOntoACachedPathReplacesTheStaleFolder) {
  const FolderPtr a = Get(t / "a"), ab = Get(t / "ab");
  fs::remove_all(t / "ab");
  fs::rename(t / "a", t / "ab");
  FolderFactory::RenameFolder(a, (t / "ab").string());
  EXPECT_EQ(Get(t / "ab"), a) << "the renamed folder, not the one that was there";
  EXPECT_EQ(Get(t / "ab/b")->GetParent(), a);
}

}  // namespace
