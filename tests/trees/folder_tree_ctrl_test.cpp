// The folder tree over the real folder model and real folders: lazy expansion with the wait
// cursor, folders another program makes, renames and removes, and the model's removals and
// refresh ends, which reach the window only through its queue.
#include "trees/folder_tree_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "browser_window_fixture.h"
#include "model/folder_tree.h"
#include "model/folder_tree_source.h"
#include "qt_environment.h"
#include "test_env.h"
#include "trees/tree_selector.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using HTREEITEM = ui::HTREEITEM;

class FolderTreeCtrlTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("trees") / "root";
    fs::create_directories(root);
  }
  void TearDown() override {
    pane.reset();
    model.reset();
    source.reset();
    BrowserWindowFixture::TearDown();
  }
  // The tree over a model whose top level is the root's folders, shown in a pane.
  void Show() {
    source = std::make_unique<HubFolderSource>(hub.get());
    model = std::make_unique<CFolderTree>(hub->GetItem(root.string()), *source,
                                          CFolderTree::Settings{false, true, false});
    pane = std::make_unique<ui::Wnd>();
    auto* selector = new CTreeCtrlSelector(pane.get());
    selector->setGeometry(0, 0, 20, 400);
    tree = new CFolderTreeCtrl(nullptr, model.get(), selector, pane.get());
    model->SetNotifyWindow(tree->GetSafeHwnd());
    ASSERT_TRUE(tree->Create(pane.get(), 1, ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT));
    selector->Attach(tree);
    tree->setGeometry(20, 0, 300, 400);
    pane->resize(320, 400);
    pane->show();
  }
  HTREEITEM Child(HTREEITEM parent, const std::string& name) {
    const int n = parent ? parent->childCount() : tree->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
      HTREEITEM item = parent ? parent->child(i) : tree->topLevelItem(i);
      if (tree->GetItemText(item) == name) return item;
    }
    return nullptr;
  }
  std::set<std::string> Names(HTREEITEM parent) {
    std::set<std::string> out;
    for (int i = 0; i < parent->childCount(); ++i) out.insert(tree->GetItemText(parent->child(i)));
    return out;
  }
  // Expands a folder as a click on its button does, and waits until it is open.
  HTREEITEM Open(const std::string& name) {
    HTREEITEM item = nullptr;
    if (!PumpUntil([&] { return (item = Child(nullptr, name)) != nullptr; })) return nullptr;
    tree->Expand(item, ui::TVE_EXPAND);
    return PumpUntil([&] { return item->isExpanded(); }) ? item : nullptr;
  }

  fs::path root;
  std::unique_ptr<HubFolderSource> source;
  std::unique_ptr<CFolderTree> model;
  std::unique_ptr<ui::Wnd> pane;
  CFolderTreeCtrl* tree = nullptr;
};

TEST_F(FolderTreeCtrlTest, AFolderOf300OpensOnceWhenTheModelHasListedIt) {
  for (int i = 0; i < 300; ++i)
    fs::create_directories(root / "big" / ("d" + std::to_string(1000 + i)));
  fs::create_directories(root / "small");
  Show();
  ASSERT_TRUE(
      PumpUntil([&] { return tree->topLevelItemCount() == 2 && tree->GetBusyCount() == 0; }));
  HTREEITEM big = Child(nullptr, "big");
  ASSERT_TRUE(big);
  EXPECT_TRUE(tree->ItemHasChildren(big));

  tree->Expand(big, ui::TVE_EXPAND);
  // Refused until the children are there, with the wait cursor meanwhile.
  EXPECT_FALSE(big->isExpanded());
  EXPECT_TRUE(tree->IsExpandPending());
  EXPECT_EQ(tree->GetBusyCount(), 1);
  EXPECT_EQ(tree->viewport()->cursor().shape(), Qt::WaitCursor);

  ASSERT_TRUE(PumpUntil([&] { return big->isExpanded(); }));
  EXPECT_EQ(big->childCount(), 300);
  EXPECT_EQ(Names(big).size(), 300u);
  EXPECT_EQ(tree->GetItemText(big->child(0)), "d1000");
  EXPECT_EQ(tree->GetItemText(big->child(299)), "d1299");
  EXPECT_EQ(tree->GetBusyCount(), 0);
  EXPECT_EQ(tree->viewport()->cursor().shape(), Qt::ArrowCursor);

  // Open again after closing: no second request.
  tree->Expand(big, ui::TVE_COLLAPSE);
  tree->Expand(big, ui::TVE_EXPAND);
  EXPECT_TRUE(big->isExpanded());
  EXPECT_EQ(tree->GetBusyCount(), 0);
  QApplication::processEvents();
  EXPECT_EQ(big->childCount(), 300);
}

TEST_F(FolderTreeCtrlTest, FoldersAnotherProgramMakesRenamesAndRemovesFollowWithoutARestart) {
  for (const char* name : {"keep", "old", "gone"}) fs::create_directories(root / "watched" / name);
  Show();
  HTREEITEM watched = Open("watched");
  ASSERT_TRUE(watched);
  ASSERT_EQ(Names(watched), (std::set<std::string>{"gone", "keep", "old"}));
  // Let the watch of the open folder start.
  PumpUntil([] { return false; }, 300);

  const fs::path w = root / "watched";
  const std::string command = "mkdir '" + (w / "new").string() + "' && mv '" +
                              (w / "old").string() + "' '" + (w / "renamed").string() +
                              "' && rmdir '" + (w / "gone").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::set<std::string> now{"keep", "new", "renamed"};
  ASSERT_TRUE(PumpUntil([&] { return Names(watched) == now; }, 10000))
      << "still " << Names(watched).size() << " folders";
  EXPECT_TRUE(PumpUntil([&] { return tree->GetBusyCount() == 0; }));
  // In name order.
  EXPECT_EQ(tree->GetItemText(watched->child(1)), "new");
}

TEST_F(FolderTreeCtrlTest, TheModelsWorkersNeverWaitForTheWindow) {
  for (const char* name : {"a", "b"}) fs::create_directories(root / "top" / name);
  Show();
  HTREEITEM top = Open("top");
  ASSERT_TRUE(top);
  HTREEITEM a = Child(top, "a");
  ASSERT_TRUE(a);
  const FolderTreeNodeId node = tree->NodeOf(a);

  // The window thread does not take messages while another thread removes a node: the
  // removal must not wait for it.
  auto removal = std::async(std::launch::async, [&] { return model->RemoveNode(node); });
  ASSERT_EQ(removal.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_TRUE(removal.get());
  EXPECT_EQ(tree->ItemOfNodeId(node), a) << "the item goes when the window takes the message";
  ASSERT_TRUE(PumpUntil([&] { return tree->ItemOfNodeId(node) == nullptr; }));
  EXPECT_EQ(Names(top), std::set<std::string>{"b"});

  // The end of a refresh, raised on the model's worker, lowers the count only on the window.
  tree->RefreshTree();
  tree->RefreshTree();  // dropped by the model: counted once
  EXPECT_EQ(tree->GetBusyCount(), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(tree->GetBusyCount(), 1);
  EXPECT_TRUE(PumpUntil([&] { return tree->GetBusyCount() == 0; }));
}

}  // namespace
