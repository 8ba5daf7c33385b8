// Folders excluded from a real catalog and included again through the command the windows
// run, its refusals and its confirmation, and the list of folders a catalog leaves out by
// default: built from paths alone, never by changing the catalog.
#include "model/excluded_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalog/client/db_entry_points.h"
#include "catalog_hub.h"
#include "dialog_script.h"
#include "foundation/controls/tip_dialog.h"
#include "item_fixture.h"
#include "model/dir_entry.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/dialog.h"
#include "ui/message_box.h"

namespace fs = std::filesystem;

namespace {

using picora::test::ScopedEnv;

// The do-not-show box's check box and its buttons.
constexpr UINT kConfirmationTextId = 31001;
constexpr UINT kNoShowCheckId = 31002;

// A drive of a kind whose exclusion is fixed (a disc drive, say): always excluded, and no
// plain folder whose state the catalog keeps.
class FixedStateFolder : public CVirtualFolder {
 public:
  explicit FixedStateFolder(const std::string& path) : CVirtualFolder(nullptr, path, "disc", 0) {}
  // Both arguments are ignored, so the answer is the same with or without a hub and whether or not
  // only cached state is wanted. No command can turn it to false.
  bool IsExcluded(ItemHub* /*hub*/, bool /*cachedOnly*/) override { return true; }
  bool IsFolderValueUnset() const override { return false; }
};

// The real catalog hub, with one path standing for such a drive.
struct DriveHub : model_test::CatalogHub {
  using CatalogHub::CatalogHub;
  // Only an exact match of the string is redirected; a different spelling of the same path, with a
  // trailing slash for example, goes to the real hub. A test must set fixedPath and fixed
  // together, because a path without its folder would return a null pointer here.
  FolderPtr GetFolder(const std::string& path, const PidlHolder* list,
                      const FolderPtr& parent) override {
    // While fixedPath is empty the hub behaves like its base, so the tests that never set it run
    // against ordinary folders. The same shared object is returned for each lookup.
    if (!fixedPath.empty() && path == fixedPath) return fixed;
    return CatalogHub::GetFolder(path, list, parent);
  }
  std::string fixedPath;
  FolderPtr fixed;
};

// Each test works on its own folders under t and calls the same functions as the program.
// SetFoldersExcluded answers 1 when the command was carried out and 0 when it was refused or
// cancelled.
struct ExcludedFolders : model_test::CatalogHubTest<DriveHub> {
  static void SetUpTestSuite() { model_test::PlugInSuite::SetUpTestSuite(); }
  static void TearDownTestSuite() { model_test::PlugInSuite::TearDownTestSuite(); }
  void SetUp() override {
    CatalogHubTest::SetUp();
    // One line in the layout of Linux's mountinfo: mount 1 with parent 0, device 8:2, mounted on
    // the root as ext4. Every path the tests use then lies on one known volume.
    Mounts("1 0 8:2 / / rw - ext4 /dev/sda2 rw\n");
    // Without the hook a refusal would open a real box and wait for someone to close it. The hook
    // answers OK at once and keeps caption and text joined by a bar, the same form that Box()
    // builds.
    previousBox = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.caption + "|" + r.text);
      return ui::IDOK;
    });
  }
  void TearDown() override {
    // The hook captures this fixture, so it has to go before the fixture does; a box shown later
    // would otherwise write into a destroyed vector.
    ui::SetMessageBoxHook(previousBox);
    CatalogHubTest::TearDown();
  }
  // A folder of `count` pictures, each with its catalog record made.
  DirEntryRefCountPtr CataloguedFolder(const fs::path& folder, int count,
                                       std::vector<std::int64_t>* assets = nullptr) {
    fs::create_directories(folder);
    // The names p0.jpg, p1.jpg and so on are a convention shared with AssetsLeft, which asks for
    // the same names again. Change them in both places or the count there drops to zero.
    for (int i = 0; i < count; ++i) {
      const fs::path file = folder / ("p" + std::to_string(i) + ".jpg");
      model_test::WritePicture(file, 8, 8);
      DirEntryRefCountPtr item = hub->LookupItem(file.string());
      // A missing item gives 0 and fails the expectation below, so a picture that never reached
      // the catalog shows up here and not as a puzzling count later.
      const std::int64_t id = item ? item->GetAssetId(2) : 0;
      EXPECT_GT(id, 0) << file;
      if (assets) assets->push_back(id);
    }
    return hub->LookupItem(folder.string());
  }
  // How many of the folder's pictures the catalog still holds, asked of the catalog itself
  // (an excluded item would answer from memory).
  int AssetsLeft(const fs::path& folder, int count) {
    const FolderPtr f = Folder(folder);
    std::int64_t folderId = 0, folderAsset = 0;
    // A folder without a record of its own counts as holding nothing, so 0 covers both a dropped
    // folder record and dropped picture records.
    if (!f || !f->GetFolderRecord(folderId, folderAsset, hub.get(), false) || folderId == 0)
      return 0;
    int left = 0;
    for (int i = 0; i < count; ++i) {
      std::int64_t id = 0;
      bool found = false;
      hub->session.GetAssetID(folderId, "p" + std::to_string(i) + ".jpg", id, found);
      // Both conditions are needed: the id starts at 0, and only a positive one stands for a
      // record.
      if (found && id > 0) ++left;
    }
    return left;
  }
  static std::string Box(UINT text) {
    return resources::LoadString(kExcludedFoldersCaptionId) + "|" + resources::LoadString(text);
  }

  std::vector<std::string> boxes;
  ui::MessageBoxHook previousBox;
};

TEST_F(ExcludedFolders, ExcludingDropsTheRecordsAndIncludingAgainKeepsTheFolderOut) {
  const DirEntryRefCountPtr a = CataloguedFolder(t / "a", 3);
  const DirEntryRefCountPtr b = CataloguedFolder(t / "b", 2);
  ASSERT_TRUE(a && b);
  // Without this check the zero expected after excluding could also come from pictures that were
  // never catalogued.
  ASSERT_EQ(AssetsLeft(t / "a", 3), 3);

  picora::test::DialogScript script;
  int confirmations = 0;
  // The confirmation comes once for the command, with the first folder: ticked and OK.
  script.Then([&](QWidget* box) {
    ++confirmations;
    // An ASSERT inside the lambda leaves only the lambda, not the test, so a wrong kind of box
    // also shows as failed expectations further down.
    auto* dialog = dynamic_cast<foundation::COkCancelNoShowMessageBox*>(box);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->GetDlgItemText(kConfirmationTextId),
              resources::LoadString(kExcludeConfirmationId));
    // The tick has to come before OK, because the command reads the check box as part of the
    // accepted answer. Ticking is what turns inform from 1 to 0.
    dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(kNoShowCheckId))->click();
    dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
  });
  // The option is passed by pointer and written back: 1 means ask first, 0 means go ahead without
  // asking.
  int inform = 1;
  EXPECT_EQ(SetFoldersExcluded(nullptr, true, {a, b}, hub.get(), &inform, true), 1);
  EXPECT_EQ(confirmations, 1);
  EXPECT_EQ(inform, 0) << "ticked with OK: the option is off";
  EXPECT_TRUE(a->IsExcluded());
  EXPECT_TRUE(b->IsExcluded());
  EXPECT_EQ(AssetsLeft(t / "a", 3), 0) << "the records of an excluded folder are dropped";
  EXPECT_TRUE(boxes.empty());

  // With the option off nothing is asked; including needs no confirmation either way.
  EXPECT_EQ(SetFoldersExcluded(nullptr, false, {a, b}, hub.get(), &inform, true), 1);
  EXPECT_FALSE(a->IsExcluded());
  EXPECT_FALSE(b->IsExcluded());
  EXPECT_EQ(script.Left(), 0u);
}

// Cancelling gives the result 0 and leaves all three states as they were: the option stays 1, the
// folder stays included and both records are still there.
TEST_F(ExcludedFolders, CancellingTheConfirmationChangesNothing) {
  const DirEntryRefCountPtr a = CataloguedFolder(t / "a", 2);
  picora::test::DialogScript script;
  script.Then([](QWidget* box) {
    auto* dialog = dynamic_cast<ui::Dialog*>(box);
    ASSERT_TRUE(dialog);
    dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDCANCEL))->click();
  });
  int inform = 1;
  EXPECT_EQ(SetFoldersExcluded(nullptr, true, {a}, hub.get(), &inform, true), 0);
  EXPECT_EQ(inform, 1);
  EXPECT_FALSE(a->IsExcluded());
  EXPECT_EQ(AssetsLeft(t / "a", 2), 2);
}

TEST_F(ExcludedFolders, RefusalsNameTheFirstFailingFolderAndChangeNothing) {
  // A disc drive: its state is fixed (always excluded).
  fs::create_directories(t / "disc");
  // The path must be set before LookupItem runs, so that the item is built on the fixed folder and
  // not on the plain directory of the same path.
  hub->fixedPath = (t / "disc").string();
  hub->fixed = std::make_shared<FixedStateFolder>(hub->fixedPath);
  const DirEntryRefCountPtr card = hub->LookupItem(hub->fixedPath);
  const DirEntryRefCountPtr plain = CataloguedFolder(t / "plain", 1);
  const DirEntryRefCountPtr other = CataloguedFolder(t / "other", 1);
  ASSERT_TRUE(card && plain && other);
  int inform = 0;
  // This folder is excluded beforehand, with messages off and the option at 0, so nothing is
  // asked. It is then wrong to exclude again and right to include, which the second and third
  // cases use.
  ASSERT_EQ(SetFoldersExcluded(nullptr, true, {other}, hub.get(), &inform, false), 1);

  // In each case the first item is acceptable and the second is not. A command that changed items
  // one after another would already have altered the first before refusing; the expectations in
  // the loop hold only if all items are checked before any is changed.
  struct Case {
    const char* name;
    bool exclude;
    CDirRefTable items;
    UINT message;
  } cases[] = {
      {"a drive whose state is fixed", true, {plain, card}, kFolderStateFixedId},
      {"a folder already excluded", true, {plain, other}, kFolderAlreadyExcludedId},
      {"a folder already included", false, {other, plain}, kFolderAlreadyIncludedId},
      {"an empty handle", true, {plain, nullptr}, kExcludedPathUnavailableId},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    EXPECT_EQ(SetFoldersExcluded(nullptr, c.exclude, c.items, hub.get(), &inform, true), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Box(c.message));
    // These three checks run after each case, so the starting state also carries over unchanged to
    // the next one.
    EXPECT_FALSE(plain->IsExcluded()) << "nothing changed";
    EXPECT_TRUE(other->IsExcluded());
    EXPECT_EQ(AssetsLeft(t / "plain", 1), 1);
    // Refused quietly when messages are not shown.
    boxes.clear();
    EXPECT_EQ(SetFoldersExcluded(nullptr, c.exclude, c.items, hub.get(), &inform, false), 0);
    EXPECT_TRUE(boxes.empty());
  }
}

// The function takes candidates and folders to keep as plain strings, so neither a hub nor the
// fixture is needed. With /var/home/me kept, /var is dropped as its ancestor, while /var2 survives
// because only whole path components count.
TEST(DefaultExcludedFolderPaths, KeepsOnlyExistingFoldersAboveNothingKept) {
  const fs::path t = picora::test::MakeTempDir("default-excluded");
  for (const char* d : {"sys", "var/home/me", "var2", "usr", "cache/sub"})
    fs::create_directories(t / d);
  // The link and its target are both offered as candidates in one case. The expected result is the
  // target's path once, so links are resolved before duplicates are removed.
  fs::create_directory_symlink(t / "usr", t / "usr-link");
  const auto p = [&](const char* relative) { return (t / relative).string(); };
  struct Case {
    const char* name;
    std::vector<std::string> candidates;
    std::vector<std::string> keep;
    std::vector<std::string> expected;
  } cases[] = {
      {"a folder above the home stays catalogued",
       {p("sys"), p("var")},
       {p("var/home/me")},
       {p("sys")}},
      {"the kept folder itself stays catalogued",
       {p("var/home/me"), p("usr")},
       {p("var/home/me")},
       {p("usr")}},
      {"a name sharing a prefix is not above", {p("var2")}, {p("var/home/me")}, {p("var2")}},
      {"missing folders are left out", {p("nowhere"), p("usr")}, {}, {p("usr")}},
      {"a link counts as its target, listed once", {p("usr-link"), p("usr")}, {}, {p("usr")}},
      {"a trailing separator changes nothing", {p("cache/sub") + "/"}, {p("cache/sub")}, {}},
      {"the root is above everything", {"/"}, {p("sys")}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DefaultExcludedFolderPaths(c.candidates, c.keep), c.expected);
  }
}

TEST_F(ExcludedFolders, TheDefaultListLeavesOutFoldersAboveTheHome) {
  // A home inside /var: /var stays catalogued, the system folders that exist are listed.
  std::error_code ec;
  // The process id keeps test runs going on at the same time from sharing, and deleting, one
  // another's home folder.
  const fs::path home = fs::path("/var/tmp") / ("picora-home-" + std::to_string(::getpid()));
  fs::create_directories(home, ec);
  if (ec) GTEST_SKIP() << "no writable /var/tmp";
  // HOME must point into /var before the list is built, since the list is worked out from the home
  // in force at that moment.
  const ScopedEnv homeEnv("HOME", home.string());
  CDirRefTable items;
  GetDefaultExcludedFolders(hub.get(), items);
  std::vector<std::string> paths;
  for (const DirEntryRefCountPtr& item : items) paths.push_back(item->GetPath());
  // The folder is removed before the expectations, so a failing check leaves nothing in /var/tmp.
  // The collected paths are strings and stay valid.
  fs::remove_all(home, ec);
  const auto listed = [&](const std::string& path) {
    return std::find(paths.begin(), paths.end(), path) != paths.end();
  };
  EXPECT_FALSE(listed("/var"));
  EXPECT_TRUE(listed("/proc"));
  EXPECT_TRUE(listed("/usr"));
  // The listed paths are resolved ones, so the expected path is resolved too; otherwise a
  // temporary folder reached through a link would not be found.
  EXPECT_TRUE(listed(fs::weakly_canonical(platform::GetTempPath()).string()))
      << "the private temporary folder";
  // The added slash makes this a test for real ancestors: /var/tm is a prefix of /var/tmp as text
  // but not a folder above it.
  for (const std::string& path : paths)
    EXPECT_FALSE(fs::path(home).string().starts_with(path + "/")) << path;
}

TEST_F(ExcludedFolders, TheDefaultListChangesNothingInTheCatalog) {
  // Pictures catalogued inside the cache folder, one of the default folders.
  const char* cache = std::getenv("XDG_CACHE_HOME");
  // A null value must stop the test here, because building a path from a null pointer is undefined
  // behaviour.
  ASSERT_TRUE(cache);
  const fs::path pictures = fs::path(cache) / "kept";
  const DirEntryRefCountPtr folder = CataloguedFolder(pictures, 4);
  ASSERT_TRUE(folder);
  CDirRefTable items;
  GetDefaultExcludedFolders(hub.get(), items);
  bool cacheListed = false;
  for (const DirEntryRefCountPtr& item : items) {
    cacheListed = cacheListed || item->GetPath() == fs::weakly_canonical(cache).string();
    EXPECT_FALSE(item->IsExcluded()) << item->GetPath() << ": listing excludes nothing";
  }
  EXPECT_TRUE(cacheListed);
  EXPECT_FALSE(folder->IsExcluded());
  EXPECT_EQ(AssetsLeft(pictures, 4), 4) << "no record was dropped";

  // Excluding the list is what drops them.
  ExcludeDefaultFolders(hub.get());
  // The default list names the cache folder, not this one below it, so exclusion reaches down to
  // subfolders and drops their records as well.
  EXPECT_TRUE(folder->IsExcluded());
  EXPECT_EQ(AssetsLeft(pictures, 4), 0);
}

}  // namespace
