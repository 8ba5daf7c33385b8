// The folder tree over the hub's own item records: the items answer for themselves, so ".lnk"
// links count as shortcuts, archives are found by the archive plug-in, and every node holds
// the hub's one item of its path.
#include <gtest/gtest.h>

#include <algorithm>

#include "folder_tree_support.h"
#include "item_fixture.h"
#include "model/folder_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace picora::test;

// The tree follows shortcuts inside the folder of this name, so the links under test lie here.
const std::string kFavourites = "我的最愛";

struct HubTree : model_test::PlugInSuite {
  void SetUp() override {
    InitThreads();
    root = NewTreeFolder("hubtree");
    MakeFolders(root, {"alpha/a1", "beta", kFavourites});
    // The archive is 4 signature bytes and 18 zero bytes, 22 in all. Both strings are built with
    // explicit lengths, since a plain literal would end at its first zero byte.
    WriteFile(root / "pics.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    WriteFile(root / "notes.txt", "text\n");
    // The target is relative to the link's own folder, so "..\\alpha" leads from the favourites up
    // to root/alpha.
    model_test::WriteLink(root / kFavourites / "album.lnk", u"..\\alpha");
    WriteFile(root / kFavourites / "site.url", "[InternetShortcut]\nURL=https://example.org/\n");
    WriteFile(root / kFavourites / "local.url",
              "[InternetShortcut]\nURL=file://" + (root / "beta").string() + "\n");
  }
  DirEntryRefCountPtr Item(const std::string& relative) {
    return hub.GetItem((root / relative).string());
  }

  fs::path root;
  model_test::Hub hub;
  // The source keeps a pointer to the hub, so it must stay declared after it: members are built in
  // this order and destroyed in reverse.
  HubFolderSource source{&hub};
};

TEST_F(HubTree, ItemsAnswerForThemselves) {
  const std::string album = kFavourites + "/album.lnk";
  EXPECT_TRUE(source.IsShortcut(Item(album)));
  // This source gets the same hub items as the other one, so a different answer can come only from
  // the way the source asks.
  FileSystemFolderSource paths([&](const std::string& p) { return hub.GetItem(p); });
  EXPECT_FALSE(paths.IsShortcut(Item(album))) << "a path alone knows no .lnk links";

  struct Case {
    std::string name;
    std::string target;  // relative; empty for none
    bool folderFollowed;
  } cases[] = {
      {album, "alpha", true},
      {kFavourites + "/local.url", "beta", true},
      {kFavourites + "/site.url", "", false},  // a web address is no place in a tree
      {"alpha", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resolving a link and following it in IsFolder are checked together: a link with a target
    // must count as a folder when followed, and one without must not.
    const DirEntryRefCountPtr target = source.GetShortcutTarget(Item(c.name));
    if (c.target.empty()) {
      EXPECT_FALSE(target);
    } else {
      // Shared pointers are compared, so a second item made for the same path would fail even with
      // an equal path.
      EXPECT_EQ(target, Item(c.target)) << "the hub's one item of the target's path";
    }
    EXPECT_EQ(source.IsFolder(Item(c.name), false, true), c.folderFollowed);
  }
  EXPECT_FALSE(source.IsFolder(Item(album), false, false));
  EXPECT_TRUE(source.IsArchive(Item("pics.zip")));
  EXPECT_FALSE(source.IsArchive(Item("alpha")));
  EXPECT_TRUE(source.IsFolder(Item("pics.zip"), true, false));
  EXPECT_EQ(source.GetIconIndex(Item("alpha"), true), Item("alpha")->GetIconIndex(false));
  // The flag is set on the hub's folder object after the fixture is built, and beta alone changes
  // its answer.
  hub.Folder((root / "beta").string())->excluded = true;
  EXPECT_TRUE(source.IsExcluded(Item("beta")));
  EXPECT_FALSE(source.IsExcluded(Item("alpha")));
}

TEST_F(HubTree, FavouritesListTheirLinksAsNodes) {
  PostingView view;
  // Without non-folders, as the move dialog's tree: only shortcuts to folders get nodes.
  auto tree =
      std::make_unique<CFolderTree>(Item(""), source, CFolderTree::Settings{false, false, false});
  tree->AddObserver(&view);
  tree->SetNotifyWindow(view.Window());
  // Queues the expansion and pumps until message 5 names this node. Received messages are kept, so
  // a node answered earlier would satisfy the wait at once.
  auto populated = [&](FolderTreeNodeId id) {
    tree->QueueExpand(id);
    return view.PumpUntil([&](const std::vector<ViewMessage>& all) {
      return std::any_of(all.begin(), all.end(),
                         [&](const ViewMessage& m) { return m.offset == 5 && m.b == id; });
    });
  };
  // The root has to be listed first, because the favourites folder has no node to find until then.
  ASSERT_TRUE(populated(tree->GetRootId()));
  const FolderTreeNodeId favourites = tree->FindNode(Item(kFavourites));
  ASSERT_NE(favourites, FolderTreeNodeId(0));
  ASSERT_TRUE(populated(favourites));
  std::vector<std::string> names;
  for (FolderTreeNodeId id : tree->GetChildren(favourites))
    names.push_back(tree->GetNodeItem(id)->GetName());
  // Sorting keeps the check on which links get nodes, apart from the order of the listing.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"album.lnk", "local.url"}))
      << "links to folders are nodes, the web address is not";
  EXPECT_EQ(tree->GetNodeItem(tree->FindNode(Item("alpha"))), Item("alpha"));
  // The tree has to end while the view still exists, since the view is its observer and its notify
  // window.
  view.onMessage = nullptr;
  tree.reset();
}

}  // namespace
