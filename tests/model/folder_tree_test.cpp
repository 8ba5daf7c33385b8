/*
 * Drives the folder tree over real folders and checks both the nodes it holds and the messages a
 * view gets about them. Each test builds its own world on disk, opens a tree on it, queues work
 * for the tree's threads, and pumps the view until the expected message arrives. Messages
 * accumulate over a test, so waits and counts cover everything since the view was made. A check
 * that something did not happen first needs a later message or a quiet period as proof that the
 * work is over. Nodes exist only for listed parents, so tests expand from the root downwards
 * before they look up a child.
 */
#include "model/folder_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "folder_tree_support.h"
#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Must equal the tree's GetFavouritesName(), since the shortcut tests depend on the tree
// recognising this folder.
const std::string kFavourites = "我的最愛";

void WriteUrl(const fs::path& file, const std::string& target) {
  WriteFile(file, "[InternetShortcut]\nURL=file://" + target + "\n");
}

// root/
//   alpha/ a1/ a2/ .secret/
//   beta/                        (empty)
//   .hidden/ inner/
//   photos.zip                   (a real archive)
//   notes.txt
//   我的最愛/ album.url -> alpha, gone.url -> nowhere, note.url -> notes.txt
struct TreeWorld {
  fs::path root;
  ItemTable items;
  // Declaration order matters here: the source refers to the items, and the tree, declared last,
  // uses the items, the source and the view.
  GatedSource source{items};
  PostingView view;
  std::unique_ptr<CFolderTree> tree;

  // Builds the folders but opens no tree and makes no items, so a test can still add folders,
  // mounts or exclusions before Open.
  TreeWorld() {
    InitThreads();
    root = NewTreeFolder("tree");
    MakeFolders(root,
                {"alpha/a1", "alpha/a2", "alpha/.secret", "beta", ".hidden/inner", kFavourites});
    fs::copy_file(DataPath("model/photos.zip"), root / "photos.zip");
    WriteFile(root / "notes.txt", "text\n");
    WriteUrl(root / kFavourites / "album.url", (root / "alpha").string());
    WriteUrl(root / kFavourites / "gone.url", (root / "nowhere").string());
    WriteUrl(root / kFavourites / "note.url", (root / "notes.txt").string());
  }
  // The callback goes first, because it may capture test locals that are already destroyed and the
  // view's destructor still delivers queued messages. The tree then ends while its observer and
  // source exist.
  ~TreeWorld() {
    view.onMessage = nullptr;
    tree.reset();
  }

  // Both registrations are needed: the observer hears the events, but the view passes on
  // "populated" and "reveal" only when they are addressed to its window.
  void Open(CFolderTree::Settings settings = {}) {
    tree = std::make_unique<CFolderTree>(items.Get(root.string()), source, settings);
    tree->AddObserver(&view);
    tree->SetNotifyWindow(view.Window());
  }

  DirEntryRefCountPtr Item(const std::string& relative) {
    return items.Get((root / relative).string());
  }
  // Answers 0 when the item has no node, which is also the case for a folder on disk whose parent
  // was not listed.
  FolderTreeNodeId Node(const std::string& relative) { return tree->FindNode(Item(relative)); }
  std::string Name(FolderTreeNodeId id) { return source.GetDisplayName(tree->GetNodeItem(id)); }
  std::vector<std::string> Names(const std::vector<FolderTreeNodeId>& ids) {
    std::vector<std::string> out;
    for (FolderTreeNodeId id : ids) out.push_back(Name(id));
    return out;
  }

  // Looks at `b` alone, so it suits messages about a single node (5, 7 and 8). Messages that carry
  // a list leave `b` at 0.
  static bool Has(const std::vector<ViewMessage>& all, int offset, FolderTreeNodeId b) {
    return std::any_of(all.begin(), all.end(),
                       [&](const ViewMessage& m) { return m.offset == offset && m.b == b; });
  }
  // Expands and waits for the node's "populated" message.
  bool Expand(FolderTreeNodeId id) {
    tree->QueueExpand(id);
    return view.PumpUntil([&](const auto& all) { return Has(all, 5, id); });
  }
  // The node must exist already, so the parent has to be expanded first.
  bool Expand(const std::string& relative) { return Expand(Node(relative)); }
};

TEST(FolderTree, PopulationListsWhatTheSettingsShowThenSaysItIsDone) {
  struct Case {
    const char* what;
    CFolderTree::Settings settings;
    std::vector<std::string> children;
  };
  // The three flags are archives, shortcuts to non-folders, and hidden folders. The last two rows
  // differ only in the middle flag and list the same children, since it matters for shortcuts and
  // the root has none. The plain file notes.txt appears in no row.
  const Case cases[] = {
      {"the hub's defaults", {false, true, false}, {"alpha", "beta", kFavourites}},
      {"archives", {true, true, false}, {"alpha", "beta", "photos.zip", kFavourites}},
      {"hidden folders", {false, true, true}, {".hidden", "alpha", "beta", kFavourites}},
      {"the move dialog's", {false, false, true}, {".hidden", "alpha", "beta", kFavourites}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world for each case keeps earlier messages and nodes out of the counts.
    TreeWorld w;
    w.Open(c.settings);
    const FolderTreeNodeId root = w.tree->GetRootId();
    ASSERT_TRUE(w.Expand(root));
    for (const ViewMessage& m : w.view.Received(3)) EXPECT_EQ(m.a, root);
    const auto listed = w.view.Received(3);
    // All children come in one message, not one message per child.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(w.Names(listed[0].list), c.children);
    EXPECT_EQ(w.Names(w.tree->GetChildren(root)), c.children);
    EXPECT_TRUE(w.tree->IsPopulated(root));
    EXPECT_TRUE(w.tree->GetHasChildren(root));
  }
}

TEST(FolderTree, PopulatedNodeIsAnnouncedAgainWithoutListing) {
  TreeWorld w;
  w.Open();
  const FolderTreeNodeId root = w.tree->GetRootId();
  ASSERT_TRUE(w.Expand(root));
  // The first expansion did list the root; clearing leaves only what the second request lists.
  w.source.ClearListed();
  w.tree->QueueExpand(root);
  // Two, because the message of the first expansion is still among those received.
  ASSERT_TRUE(w.view.PumpUntil([&](const auto& all) {
    return std::count_if(all.begin(), all.end(), [](auto& m) { return m.offset == 5; }) == 2;
  }));
  EXPECT_TRUE(w.source.Listed().empty());
  std::vector<FolderTreeNodeId> announced;
  // For a node that is already populated, the children are announced one by one as message 2,
  // child in `b` and parent in `a`, in the order the tree holds them.
  for (const ViewMessage& m : w.view.Received(2)) {
    EXPECT_EQ(m.a, root);
    announced.push_back(m.b);
  }
  EXPECT_EQ(announced, w.tree->GetChildren(root));
}

TEST(FolderTree, FavouritesFollowShortcuts) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  const FolderTreeNodeId favourites = w.Node(kFavourites);
  ASSERT_NE(favourites, 0u);
  // The favourites node follows shortcuts and hands that on to its children, as the loop below
  // checks; an ordinary folder beside it does not.
  EXPECT_TRUE(w.tree->GetFollowShortcuts(favourites));
  EXPECT_FALSE(w.tree->GetFollowShortcuts(w.Node("alpha")));

  ASSERT_TRUE(w.Expand(favourites));
  // Every shortcut gets a node (the hub's tree accepts non-folders); each is a leaf.
  EXPECT_EQ(w.Names(w.tree->GetChildren(favourites)),
            (std::vector<std::string>{"album.url", "gone.url", "note.url"}));
  // These nodes count as populated from the start, even album.url, whose target has sub-folders.
  for (FolderTreeNodeId child : w.tree->GetChildren(favourites)) {
    EXPECT_TRUE(w.tree->GetFollowShortcuts(child));
    EXPECT_TRUE(w.tree->IsPopulated(child));
    EXPECT_FALSE(w.tree->GetHasChildren(child));
  }

  // Expanding a shortcut whose target is gone says nothing; one that resolves is done at
  // once. The expand worker takes its queue in order, so beta's answer comes last.
  const FolderTreeNodeId gone = w.Node(kFavourites + "/gone.url");
  const FolderTreeNodeId album = w.Node(kFavourites + "/album.url");
  w.tree->QueueExpand(gone);
  w.tree->QueueExpand(album);
  ASSERT_TRUE(w.Expand("beta"));
  // The absence is conclusive: an answer for gone.url would have been posted before beta's, which
  // has already arrived.
  EXPECT_FALSE(TreeWorld::Has(w.view.Received(5), 5, gone));
  EXPECT_TRUE(TreeWorld::Has(w.view.Received(5), 5, album));
}

TEST(FolderTree, WithoutNonFoldersAShortcutToAFileGetsNoNode) {
  TreeWorld w;
  // With the middle flag off, a shortcut needs a target that is a folder: note.url leads to a file
  // and gone.url to nothing, so only album.url is left.
  w.Open({false, false, true});
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  ASSERT_TRUE(w.Expand(kFavourites));
  EXPECT_EQ(w.Names(w.tree->GetChildren(w.Node(kFavourites))),
            (std::vector<std::string>{"album.url"}));
}

TEST(FolderTree, ChildCheckReportsEmptyAndExcludedFolders) {
  TreeWorld w;
  // This has to come before anything asks for alpha's item, because the item copies the flag when
  // it is made.
  w.items.excluded.insert((w.root / "alpha").string());
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  const FolderTreeNodeId alpha = w.Node("alpha"), beta = w.Node("beta");
  w.tree->QueueChildCheck(alpha);
  w.tree->QueueChildCheck(beta);
  // A child check answers by message only for "nothing to expand". The excluded alpha gets that
  // message too, although its sub-folders exist.
  ASSERT_TRUE(w.view.PumpUntil([&](const auto& all) {
    return TreeWorld::Has(all, 8, alpha) && TreeWorld::Has(all, 8, beta);
  }));
  EXPECT_TRUE(w.tree->GetHasChildren(alpha));  // excluded, yet it has sub-folders
  EXPECT_FALSE(w.tree->GetHasChildren(beta));
}

// More outstanding requests than a one-byte count holds: every child is answered once.
TEST(FolderTree, ThreeHundredSubfoldersAreEachCheckedOnce) {
  TreeWorld w;
  std::vector<std::string> folders;
  for (int i = 0; i < 300; ++i) {
    char name[32];
    // Odd numbers get a sub-folder: 7 gives "many/f007/sub", 8 gives "many/f008". The zero padding
    // makes name order equal number order, so children[i] below is folder i.
    std::snprintf(name, sizeof name, "many/f%03d", i);
    folders.push_back(i % 2 ? std::string(name) + "/sub" : std::string(name));
  }
  MakeFolders(w.root, folders);
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  const FolderTreeNodeId many = w.Node("many");
  ASSERT_TRUE(w.Expand(many));
  const auto children = w.tree->GetChildren(many);
  ASSERT_EQ(children.size(), 300u);
  for (FolderTreeNodeId c : children) w.tree->QueueChildCheck(c);
  // 150 of the 300 folders are empty, so 150 answers are due. The Drain that follows gives surplus
  // answers time to show up.
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return w.view.Received(8).size() >= 150; }));
  w.view.Drain();
  std::set<FolderTreeNodeId> empty;
  // insert() reports false for an id already in the set, so a folder answered twice fails here.
  for (const ViewMessage& m : w.view.Received(8)) EXPECT_TRUE(empty.insert(m.b).second);
  EXPECT_EQ(empty.size(), 150u);
  for (std::size_t i = 0; i < children.size(); ++i) {
    EXPECT_EQ(w.tree->GetHasChildren(children[i]), i % 2 == 1) << i;
    EXPECT_EQ(empty.count(children[i]), i % 2 == 0 ? 1u : 0u) << i;
  }
}

TEST(FolderTree, DeepRevealRaisesOneEvent) {
  TreeWorld w;
  std::string deep = "deep";
  // Gives deep/l1/.../l12, 13 levels below the root, none of which has a node when the reveal
  // starts.
  for (int i = 1; i <= 12; ++i) deep += "/l" + std::to_string(i);
  MakeFolders(w.root, {deep});
  w.Open();
  // The value has no effect on which node is revealed here; it comes back in the message, so the
  // caller can recognise its request.
  w.tree->RevealItem(w.Item(deep), 7);
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return !w.view.Received(7).empty(); }));
  // One reveal has arrived; a further one, say for an ancestor, would turn up during this quiet
  // period and break the count.
  w.view.Drain();
  const auto reveals = w.view.Received(7);
  ASSERT_EQ(reveals.size(), 1u);
  EXPECT_EQ(reveals[0].value, 7);
  ASSERT_NE(reveals[0].b, 0u);
  EXPECT_EQ(w.tree->GetNodeItem(reveals[0].b), w.Item(deep));
  // Each ancestor was listed on the way down.
  for (FolderTreeNodeId n = w.tree->GetParent(reveals[0].b); n; n = w.tree->GetParent(n))
    EXPECT_TRUE(w.tree->IsPopulated(n));
}

TEST(FolderTree, RevealStopsAtAHiddenAncestor) {
  TreeWorld w;
  w.Open();
  w.tree->RevealItem(w.Item(".hidden/inner"), 3);
  // The wait is for a "populated" message, because a walk that stops early sends no reveal to wait
  // for.
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return !w.view.Received(5).empty(); }));
  w.view.Drain();
  // The walk stops at the hidden folder, which gets no node: no reveal message.
  EXPECT_TRUE(w.view.Received(7).empty());
  EXPECT_EQ(w.Node(".hidden"), 0u);
}

TEST(FolderTree, PathsRemovedDeleteNodesAndCountEveryPath) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  ASSERT_TRUE(w.Expand("alpha"));
  const FolderTreeNodeId a1 = w.Node("alpha/a1"), a2 = w.Node("alpha/a2");
  const FolderTreeNodeId alpha = w.Node("alpha");
  // The result counts the paths passed in, not the nodes deleted: three paths, none with a node,
  // still give 3.
  EXPECT_EQ(w.tree->OnPathsRemoved(
                {(w.root / "ALPHA/A1").string(), (w.root / "none").string(), "/no/such/path"}),
            3);
  EXPECT_TRUE(w.tree->IsLive(a1)) << "another case is another folder";
  w.tree->OnPathsRemoved({(w.root / "alpha/a1").string()});
  EXPECT_FALSE(w.tree->IsLive(a1));
  EXPECT_TRUE(w.tree->IsLive(a2));
  // No pumping is needed, since the view records removals while OnPathsRemoved is still running.
  EXPECT_EQ(w.view.Removed(), std::set<FolderTreeNodeId>{a1});
  EXPECT_TRUE(w.tree->GetHasChildren(alpha));
  w.tree->OnPathsRemoved({(w.root / "alpha/a2").string()});
  // Removing the last child also clears the parent's "has children" state; after a1 alone it was
  // still set, thanks to a2.
  EXPECT_FALSE(w.tree->GetHasChildren(alpha));
}

TEST(FolderTree, ChangedAndSelectedItems) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));

  // Changed items the tree does not hold still tell the views to look (empty list).
  w.tree->OnItemsChanged({w.Item("alpha/a1")});
  w.tree->OnItemsChanged({w.Item("beta")});
  // Each call posts a message of its own, even when none of its items has a node: alpha was not
  // expanded, so a1 is unknown to the tree.
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return w.view.Received(4).size() == 2; }));
  EXPECT_TRUE(w.view.Received(4)[0].list.empty());
  EXPECT_EQ(w.view.Received(4)[1].list, std::vector<FolderTreeNodeId>{w.Node("beta")});

  // An item without a node is revealed instead of selected.
  w.tree->SelectItems({w.Item("alpha/a2")}, 9);
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return !w.view.Received(7).empty(); }));
  // A selection without any node to select posts no empty list; the reveal takes its place and
  // carries the same value, 9.
  EXPECT_TRUE(w.view.Received(12).empty());
  EXPECT_EQ(w.view.Received(7)[0].b, w.Node("alpha/a2"));
  EXPECT_EQ(w.view.Received(7)[0].value, 9);

  // The list keeps the order of the request, beta before alpha, rather than the order in the tree.
  w.tree->SelectItems({w.Item("beta"), w.Item("alpha")}, 4);
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return !w.view.Received(12).empty(); }));
  EXPECT_EQ(w.view.Received(12)[0].list,
            (std::vector<FolderTreeNodeId>{w.Node("beta"), w.Node("alpha")}));
  EXPECT_EQ(w.view.Received(12)[0].value, 4);
}

TEST(FolderTree, ItemsAddedJoinAListedParent) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  // Listed while still empty, so the additions below meet a parent that is already populated and
  // do not trigger a listing.
  ASSERT_TRUE(w.Expand("beta"));
  MakeFolders(w.root, {"beta/new"});
  WriteFile(w.root / "beta/file.txt", "x");
  const FolderTreeNodeId beta = w.Node("beta");
  // The plain file is offered along with the folder, but gets no node.
  w.tree->OnItemsAdded(w.Item("beta"), {w.Item("beta/new"), w.Item("beta/file.txt")});
  w.tree->OnItemsAdded(w.Item("beta"), {w.Item("beta/new")});  // already there
  EXPECT_EQ(w.Names(w.tree->GetChildren(beta)), std::vector<std::string>{"new"});
  EXPECT_TRUE(w.tree->GetHasChildren(beta));
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return !w.view.Received(1).empty(); }));
  w.view.Drain();
  // One message for two calls: adding an item that already has a node announces nothing.
  ASSERT_EQ(w.view.Received(1).size(), 1u);
  EXPECT_EQ(w.view.Received(1)[0].a, beta);
}

// A folder made under a parent whose listing has not run yet still gets its node's id back:
// callers select and follow it at once.
TEST(FolderTree, AddChildNodeAnswersTheNewNodeWhetherOrNotItsParentWasListed) {
  for (const bool listed : {true, false}) {
    SCOPED_TRACE(listed);
    TreeWorld w;
    w.Open();
    ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
    if (listed) {
      ASSERT_TRUE(w.Expand("alpha"));
    }
    // Made after alpha's listing in the first case, so there the node can come only from
    // AddChildNode. In the second case alpha has not been listed when the call is made.
    MakeFolders(w.root, {"alpha/made"});
    const FolderTreeNodeId made = w.tree->AddChildNode(w.Node("alpha"), w.Item("alpha/made"),
                                                       true, false);
    EXPECT_NE(made, 0u);
    EXPECT_EQ(made, w.Node("alpha/made"));
    // A repeated call answers the existing node and makes no second one for the same item.
    EXPECT_EQ(w.tree->AddChildNode(w.Node("alpha"), w.Item("alpha/made"), true, false), made);
  }
}

TEST(FolderTree, SecondRefreshBeforeThePassIsIgnoredWithItsSettings) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  // Holding the pass inside alpha's listing makes sure the second Refresh arrives while the first
  // is still running.
  w.source.Gate((w.root / "alpha").string());
  w.tree->Refresh(true, true);
  ASSERT_TRUE(w.source.WaitUntilHeld(10s));
  w.tree->Refresh(false, false);
  // Both settings come from the first call. The second is ignored as a whole, so it cannot change
  // what the running pass shows.
  EXPECT_TRUE(w.tree->GetSettings().includeArchives);
  EXPECT_TRUE(w.tree->GetSettings().includeHidden);
  w.source.Release();
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return !w.view.Received(6).empty(); }));
  // A second pass would end with another message 6, and this gives it time to arrive before the
  // count.
  w.view.Drain();
  EXPECT_EQ(w.view.Received(6).size(), 1u);
}

TEST(FolderTree, RefreshPassFollowsTheDiskButNeverListsSlowMounts) {
  TreeWorld w;
  MakeFolders(w.root, {"usb/card", "net/share"});
  // The mount table: usb a removable card (sysfs says so), net an NFS export.
  const fs::path sys = NewTreeFolder("sysblock");
  // The removable flag is read from a directory named after the device number, so "8:17" must
  // match the third field of usb's line in the mount table below.
  WriteFile(sys / "8:17/removable", "1\n");
  const std::string mountinfo =
      "22 1 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "40 22 8:17 / " +
      (w.root / "usb").string() +
      " rw - vfat /dev/sdb1 rw\n"
      "41 22 0:45 / " +
      (w.root / "net").string() + " rw - nfs4 nas:/photos rw\n";
  // The mounts are set before Open, so no tree thread can ask the source about them earlier.
  w.source.SetMounts(platform::ParseMountInfo(mountinfo, {sys.string(), sys.string()}));
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  ASSERT_TRUE(w.Expand("alpha"));
  // An expansion asked for by name does list the card; it is the refresh pass that must leave it
  // alone.
  ASSERT_TRUE(w.Expand("usb"));
  const FolderTreeNodeId a2 = w.Node("alpha/a2");

  fs::remove(w.root / "alpha/a2");
  MakeFolders(w.root, {"alpha/a3"});
  // The listings made so far include usb, so they are dropped and only those of the pass are
  // judged.
  w.source.ClearListed();
  w.tree->Refresh(false, false);
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return !w.view.Received(6).empty(); }));

  EXPECT_EQ(w.view.Removed(), std::set<FolderTreeNodeId>{a2});
  const FolderTreeNodeId alpha = w.Node("alpha");
  EXPECT_EQ(w.Names(w.tree->GetChildren(alpha)), (std::vector<std::string>{"a1", "a3"}));
  // Message 3 was also sent by the earlier expansions, so the search is for alpha's listing with
  // exactly a3: a refresh announces the new children and leaves out a1, which was known before.
  bool announced = false;
  for (const ViewMessage& m : w.view.Received(3))
    if (m.a == alpha && w.Names(m.list) == std::vector<std::string>{"a3"}) announced = true;
  EXPECT_TRUE(announced);
  // Searching for the mount point anywhere in the path also catches listings of folders below it,
  // such as usb/card.
  for (const std::string& listed : w.source.Listed()) {
    EXPECT_EQ(listed.find((w.root / "usb").string()), std::string::npos) << listed;
    EXPECT_EQ(listed.find((w.root / "net").string()), std::string::npos) << listed;
  }
  // Without a listing the pass has no ground to say these are empty, so they stay expandable.
  EXPECT_TRUE(w.tree->GetHasChildren(w.Node("usb")));
  EXPECT_TRUE(w.tree->GetHasChildren(w.Node("net")));
}

TEST(FolderTree, ChildCheckNeverReadsASlowDriveRoot) {
  TreeWorld w;
  MakeFolders(w.root, {"usb"});  // an empty card
  const fs::path sys = NewTreeFolder("sysblock");
  WriteFile(sys / "8:17/removable", "1\n");
  w.source.SetMounts(platform::ParseMountInfo(
      "40 22 8:17 / " + (w.root / "usb").string() + " rw - vfat /dev/sdb1 rw\n",
      {sys.string(), sys.string()}));
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  const FolderTreeNodeId usb = w.Node("usb"), beta = w.Node("beta");
  // The card really is empty on disk, so reading it would produce "no children". Keeping
  // GetHasChildren true shows that the tree answered without looking.
  w.tree->QueueChildCheck(usb);
  w.tree->QueueChildCheck(beta);
  ASSERT_TRUE(w.view.PumpUntil([&](const auto& all) { return TreeWorld::Has(all, 8, beta); }));
  w.view.Drain();
  EXPECT_TRUE(w.tree->GetHasChildren(usb));
  EXPECT_FALSE(TreeWorld::Has(w.view.Received(8), 8, usb));
}

TEST(FolderTree, DestroyingDuringADeepRevealWaitsForTheThreadToSeeItsToken) {
  TreeWorld w;
  std::string deep = "deep";
  for (int i = 1; i <= 12; ++i) deep += "/l" + std::to_string(i);
  MakeFolders(w.root, {deep});
  w.Open();
  // The gate lies halfway down the chain, so the tree is destroyed with levels listed above it and
  // levels still to come below.
  w.source.Gate((w.root / "deep/l1/l2/l3/l4/l5/l6").string());
  w.tree->RevealItem(w.Item(deep), 1);
  ASSERT_TRUE(w.source.WaitUntilHeld(10s));
  // The gate is not released in this test, so only the quit token can end the held listing. The
  // destructor has to set it and wait for the thread, which may not use the tree or the source
  // afterwards.
  w.tree.reset();
  EXPECT_TRUE(w.source.SawQuitAtGate());
  // False right after the destructor returns, so the listing had left the gate by then.
  EXPECT_FALSE(w.source.IsHeld());
  w.view.Drain();
  EXPECT_TRUE(w.view.Received(7).empty());
}

// A reveal that asks for it (value 0) stops the population in progress: the node stays
// unlisted and announces nothing, and what was queued for expansion is dropped.
TEST(FolderTree, RevealWithValueZeroCancelsThePopulationAndTheQueue) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  const FolderTreeNodeId alpha = w.Node("alpha"), beta = w.Node("beta");
  w.source.Gate((w.root / "alpha").string());
  w.tree->QueueExpand(alpha);
  // Beta must be queued only after the worker is inside alpha's listing; otherwise it would not be
  // certain that beta is still waiting when the reveal comes.
  ASSERT_TRUE(w.source.WaitUntilHeld(10s));
  w.tree->QueueExpand(beta);
  w.tree->RevealItem(w.Item("beta"), 0);
  ASSERT_TRUE(w.view.PumpUntil([&](const auto& all) { return TreeWorld::Has(all, 7, beta); }));
  // The reveal may arrive before the held listing notices its token, so this polls, for 5000 steps
  // of 2 ms or about 10 seconds at most.
  for (int i = 0; i < 5000 && !w.source.SawQuitAtGate(); ++i) std::this_thread::sleep_for(2ms);
  EXPECT_TRUE(w.source.SawQuitAtGate());
  // The checks below are all for things that must not happen, hence a longer quiet period than
  // usual.
  w.view.Drain(200ms);
  EXPECT_FALSE(w.tree->IsPopulated(alpha));
  EXPECT_FALSE(w.tree->IsPopulated(beta));
  EXPECT_TRUE(w.tree->GetChildren(alpha).empty());
  // Neither node may have been answered: alpha was stopped in mid-listing, and beta was dropped
  // from the queue although it is the node revealed.
  for (FolderTreeNodeId n : {alpha, beta}) {
    EXPECT_FALSE(TreeWorld::Has(w.view.Received(5), 5, n));
    for (const ViewMessage& m : w.view.Received(3)) EXPECT_NE(m.a, n);
  }
  // The next expansion lists it again.
  w.source.Release();
  // The gate still names alpha, so it had to be released first, or this listing would be held as
  // well. The cancelled population must not have marked the node as done.
  ASSERT_TRUE(w.Expand(alpha));
  EXPECT_EQ(w.Names(w.tree->GetChildren(alpha)), (std::vector<std::string>{"a1", "a2"}));
}

// Nodes die while messages naming them wait in the queue; the view's calls then do nothing
// (under AddressSanitizer a freed node would be reported).
TEST(FolderTree, StaleNodeIdsInQueuedMessagesDoNothing) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  const FolderTreeNodeId alpha = w.Node("alpha");
  w.tree->QueueExpand(alpha);
  // The worker raises its events in the same step that attaches the children: once they
  // stand, the messages naming them are queued, not yet delivered.
  for (int i = 0; i < 5000 && w.tree->GetChildren(alpha).size() < 2; ++i)
    std::this_thread::sleep_for(2ms);
  const auto children = w.tree->GetChildren(alpha);
  ASSERT_EQ(children.size(), 2u);
  // Nothing has been pumped since the children were attached, so the messages that name alpha, a1
  // and a2 are delivered only after the nodes are deleted.
  w.tree->OnPathsRemoved({(w.root / "alpha").string()});

  int stale = 0;
  // Runs inside the pump, where a real view would act on the ids it was just given. Live ids are
  // passed over; for dead ones, queries must answer "none" and requests must be ignored.
  w.view.onMessage = [&](const ViewMessage& m) {
    std::vector<FolderTreeNodeId> ids = m.list;
    // An id of 0 means the message did not carry that field, so it is not counted as stale.
    for (FolderTreeNodeId id : {m.a, m.b})
      if (id) ids.push_back(id);
    for (FolderTreeNodeId id : ids) {
      if (w.tree->IsLive(id)) continue;
      ++stale;
      EXPECT_FALSE(w.tree->GetHasChildren(id));
      EXPECT_FALSE(w.tree->GetFollowShortcuts(id));
      EXPECT_EQ(w.tree->GetNodeItem(id), nullptr);
      w.tree->QueueExpand(id);
      w.tree->QueueChildCheck(id);
      EXPECT_EQ(w.tree->AddChildNode(id, w.Item("beta"), true, false), 0u);
      EXPECT_FALSE(w.tree->RemoveNode(id));
    }
  };
  w.view.Drain();
  // With message 3 alone the count is 1 + 2 = 3. A "populated" message naming alpha would add to
  // it, hence "at least".
  EXPECT_GE(stale, 3);  // alpha's listing names alpha and its two children
  // The ids of deleted nodes are never handed out again.
  ASSERT_TRUE(w.Expand("beta"));
  MakeFolders(w.root, {"beta/x"});
  w.tree->OnItemsAdded(w.Item("beta"), {w.Item("beta/x")});
  // Ids grow, so a node made now must lie above the deleted children. If a1 and a2 had been 7 and
  // 8, reusing either number would fail here.
  EXPECT_GT(w.Node("beta/x"), *std::max_element(children.begin(), children.end()));
}

// The window thread never waits for a listing: with a population held inside its listing,
// the calls a view makes return while the listing is still held.
TEST(FolderTree, WindowThreadCallsReturnWhileAListingIsHeld) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  w.source.Gate((w.root / "alpha").string());
  w.tree->QueueExpand(w.Node("alpha"));
  ASSERT_TRUE(w.source.WaitUntilHeld(10s));
  w.tree->QueueExpand(w.Node("beta"));
  w.tree->Refresh(false, false);
  // One item has a node and the other, below the unlisted alpha, has none, so the call meets both
  // cases while the listing is held.
  w.tree->SelectItems({w.Item("beta"), w.Item("alpha/a1")}, 2);
  // Alpha's children are not known yet, and the tree answers "has children" rather than wait to
  // find out.
  EXPECT_TRUE(w.tree->GetHasChildren(w.Node("alpha")));
  EXPECT_NE(w.tree->FindNodeByPath(w.tree->GetRootId(), (w.root / "beta").string()), 0u);
  // Still held, so none of the calls above depended on the listing. One that did would hang the
  // test, since this same thread opens the gate.
  EXPECT_TRUE(w.source.IsHeld());
  w.source.Release();
  ASSERT_TRUE(
      w.view.PumpUntil([&](const auto& all) { return TreeWorld::Has(all, 5, w.Node("alpha")); }));
}

TEST(FolderTree, FindOperations) {
  TreeWorld w;
  w.Open({false, true, true});
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  ASSERT_TRUE(w.Expand("alpha"));
  const FolderTreeNodeId root = w.tree->GetRootId(), alpha = w.Node("alpha");
  const std::string a1 = (w.root / "alpha/a1").string();
  EXPECT_EQ(w.tree->FindNodeByPath(root, a1), w.Node("alpha/a1"));
  // The node the search starts from counts as a match itself.
  EXPECT_EQ(w.tree->FindNodeByPath(alpha, (w.root / "alpha").string()), alpha);
  EXPECT_EQ(w.tree->FindNodeByPath(alpha, (w.root / "ALPHA").string()), 0u);  // another path
  // The last argument decides on depth: without it only direct children are searched. a1 lies two
  // levels below the root and is missed, but is found from alpha.
  EXPECT_EQ(w.tree->FindByPath(root, a1, false), 0u);
  EXPECT_EQ(w.tree->FindByPath(root, a1, true), w.Node("alpha/a1"));
  EXPECT_EQ(w.tree->FindByPath(alpha, a1, false), w.Node("alpha/a1"));
  // The search stays below the given node, so an item that has a node elsewhere in the tree still
  // gives 0.
  EXPECT_EQ(w.tree->FindNodeForItem(w.Node("beta"), w.Item("alpha/a1")), 0u);

  // A view made later learns the existing nodes, parents first.
  w.tree->AnnounceSubtree(0);
  // Hidden folders are on, so the root has 4 children and alpha has 3 (.secret, a1, a2): 7
  // announcements in all. The first expansions used message 3 and do not count here.
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) {
    return w.view.Received(2).size() == w.tree->GetChildren(root).size() + 3;
  }));
  // Starts with the root, which is named as a parent but not announced as a child. Adding each
  // child after its check makes a wrong order fail.
  std::set<FolderTreeNodeId> seen{root};
  for (const ViewMessage& m : w.view.Received(2)) {
    EXPECT_TRUE(seen.count(m.a)) << "child before its parent";
    seen.insert(m.b);
  }
}

TEST(DirEntryTree, BrowserEventsReachTheTree) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  BrowserScopeEvent removed;
  removed.code = kBrowserPathsRemoved;
  removed.paths = {(w.root / "beta").string()};
  const FolderTreeNodeId beta = w.Node("beta");
  // Events are handed over directly, without a browser. The result 1 means the tree took the
  // event, and 0, as checked below, that it did not.
  EXPECT_EQ(w.tree->OnNotify(nullptr, &removed), 1);
  EXPECT_FALSE(w.tree->IsLive(beta));

  BrowserScopeEvent changed;
  changed.code = kBrowserAttributesChanged;
  changed.items = {w.Item("alpha")};
  EXPECT_EQ(w.tree->OnNotify(nullptr, &changed), 1);
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return !w.view.Received(4).empty(); }));
  EXPECT_EQ(w.view.Received(4)[0].list, std::vector<FolderTreeNodeId>{w.Node("alpha")});

  // A code the tree does not handle and a null event are both turned down with 0, so the tree may
  // sit among observers that get unrelated events.
  foundation::ObserverEvent other{11};
  EXPECT_EQ(w.tree->OnNotify(nullptr, &other), 0);
  EXPECT_EQ(w.tree->OnNotify(nullptr, nullptr), 0);
  EXPECT_TRUE(w.tree->CanCopyItem(w.Node("alpha")));
  EXPECT_EQ(w.tree->GetFavouritesName(), kFavourites);
  EXPECT_TRUE(w.tree->GetNetworkName().empty());
}

// Hears the tree's notifications on the thread that raises them, in order.
class RecordingObserver : public foundation::Observer {
 public:
  // Called from the tree's threads as well as the test's, hence the lock. Codes 6, 7, 8 and 10 are
  // left out, so the expected sequences hold only the changes listed in the test.
  int OnNotify(foundation::Observable* /*source*/, foundation::ObserverEvent* event) override {
    const auto* e = static_cast<const FolderTreeEvent*>(event);
    std::lock_guard lock(lock_);
    if (e->code <= 5 || e->code == 9) codes_.push_back(e->code);
    return 1;
  }
  std::vector<int> Codes() {
    std::lock_guard lock(lock_);
    return codes_;
  }
  void Clear() {
    std::lock_guard lock(lock_);
    codes_.clear();
  }

 private:
  std::mutex lock_;
  std::vector<int> codes_;
};

TEST(DirEntryTree, ObserversHearEachChangeInTheOrderItHappens) {
  TreeWorld w;
  w.Open();
  RecordingObserver recorder;
  w.tree->AddObserver(&recorder);
  // A population: the children in one listing, then "complete".
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  // The recorder hears events directly, not through the queue, so PumpUntil serves here just as a
  // wait with a time limit.
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return recorder.Codes().size() == 2; }));
  EXPECT_EQ(recorder.Codes(), (std::vector<int>{2, 3}));

  recorder.Clear();
  MakeFolders(w.root, {"beta/new"});
  w.tree->OnItemsAdded(w.Item("beta"), {w.Item("beta/new")});  // beta not listed: listed now
  MakeFolders(w.root, {"beta/later"});
  w.tree->OnItemsAdded(w.Item("beta"), {w.Item("beta/later")});  // one node inserted
  w.tree->RemoveNode(w.Node("beta/new"));
  w.tree->RevealItem(w.Item("alpha/a2"), 7);  // a load on a thread of its own
  // The load runs beside the test thread. Waiting for its reveal first puts its notifications
  // ahead of the change raised next.
  ASSERT_TRUE(w.view.PumpUntil(
      [&](const auto& all) { return TreeWorld::Has(all, 7, w.Node("alpha/a2")); }));
  w.tree->OnItemsChanged({w.Item("alpha")});
  // beta listed on demand (2, 3), the insertion (1), the removal (4); the load: the root's
  // children there already (3), alpha listed (2, 3), the item loaded (5); the change (9).
  // (The load's first step may also find the root's listing still running and wait for it,
  // without a notification of its own.)
  std::vector<int> codes = recorder.Codes();
  // Brings the shorter sequence to the full form: 2 3 1 4 2 3 5 9 has 8 codes, and a 3 at index 4
  // gives 2 3 1 4 3 2 3 5 9. Sequences of other lengths are compared as they are.
  if (codes.size() == 8) codes.insert(codes.begin() + 4, 3);
  EXPECT_EQ(codes, (std::vector<int>{2, 3, 1, 4, 3, 2, 3, 5, 9}));
  // The recorder is declared after the world and so is destroyed before the tree, which must not
  // keep a pointer to it.
  w.tree->RemoveObserver(&recorder);
}

TEST(DirEntryTree, BrowserScopeEventsReachTheTreesOperations) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  // With beta listed, the added folder joins it directly, and its node can be looked up as soon as
  // OnNotify returns.
  ASSERT_TRUE(w.Expand("beta"));

  MakeFolders(w.root, {"beta/added"});
  BrowserScopeEvent added;
  added.code = kBrowserItemsAdded;
  added.item = w.Item("beta");
  added.items = {w.Item("beta/added")};
  EXPECT_EQ(w.tree->OnNotify(nullptr, &added), 1);
  EXPECT_NE(w.Node("beta/added"), 0u);

  BrowserScopeEvent changed;
  changed.code = kBrowserItemsChanged;
  changed.items = {w.Item("beta")};
  EXPECT_EQ(w.tree->OnNotify(nullptr, &changed), 1);
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return !w.view.Received(4).empty(); }));
  EXPECT_EQ(w.view.Received(4).back().list, std::vector<FolderTreeNodeId>{w.Node("beta")});

  BrowserScopeEvent scope;
  scope.code = kBrowserFolderScopeSet;
  scope.items = {w.Item("alpha")};
  EXPECT_EQ(w.tree->OnNotify(nullptr, &scope), 1);
  BrowserScopeEvent byPath;
  byPath.code = kBrowserScopeSetByPath;
  byPath.items = {w.Item("beta")};
  byPath.value = 3;
  EXPECT_EQ(w.tree->OnNotify(nullptr, &byPath), 1);
  // Both scope events end in a selection, because alpha and beta have nodes; an item without one
  // would be revealed instead and post no message 12.
  ASSERT_TRUE(w.view.PumpUntil([&](const auto&) { return w.view.Received(12).size() == 2; }));
  EXPECT_EQ(w.view.Received(12)[0].list, std::vector<FolderTreeNodeId>{w.Node("alpha")});
  // No value was set on the first event, so 0 goes with its selection, while the second passes on
  // its 3.
  EXPECT_EQ(w.view.Received(12)[0].value, 0);
  EXPECT_EQ(w.view.Received(12)[1].list, std::vector<FolderTreeNodeId>{w.Node("beta")});
  EXPECT_EQ(w.view.Received(12)[1].value, 3);
}

TEST(DirEntryTree, ANodeAnswersFromItsItem) {
  TreeWorld w;
  w.Open();
  ASSERT_TRUE(w.Expand(w.tree->GetRootId()));
  ASSERT_TRUE(w.Expand(kFavourites));
  const FolderTreeNodeId alpha = w.Node("alpha");
  const FolderTreeNodeId note = w.Node(kFavourites + "/note.url");
  ASSERT_NE(note, 0u);
  EXPECT_EQ(w.tree->GetNodeText(alpha), "alpha");
  // A shortcut to a file opens as no folder: its own name, and nothing dropped on it.
  EXPECT_EQ(w.tree->GetNodeText(note), w.Item(kFavourites + "/note.url")->GetDisplayName());
  EXPECT_FALSE(w.tree->CanDropOnNode(note));
  EXPECT_EQ(w.tree->GetNodeIconIndex(note), w.Item(kFavourites + "/note.url")->GetIconIndex(false));
  // A node gone answers "none".
  w.tree->RemoveNode(note);
  // The id is still held by the test after its node is gone. Text, icon and permissions then fall
  // back to empty, -1 and false.
  EXPECT_EQ(w.tree->GetNodeText(note), "");
  EXPECT_EQ(w.tree->GetNodeIconIndex(note), -1);
  EXPECT_FALSE(w.tree->CanDeleteNode(note));
  EXPECT_FALSE(w.tree->CanRenameNode(note));
  // The base forms the hub's tree keeps.
  EXPECT_TRUE(w.tree->CanCutItem(alpha));
  w.tree->CreateFolder(alpha);
  EXPECT_EQ(w.Names(w.tree->GetChildren(alpha)), std::vector<std::string>{}) << "nothing made";
}
}  // namespace
}  // namespace picora::test
