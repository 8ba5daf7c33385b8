/*
 * Tests the tree control together with an owner window that answers its notifications. The owner
 * fills a node when it first expands, supplies the item texts on demand, and may refuse a
 * selection or a new label; what it was told goes into its lists, which the tests compare. Items
 * are recognised by their data value: 100 is the root, and 101 to 103 are the children in the
 * order they were inserted. Mouse and drag events are sent to the tree's viewport, so the
 * control's own event handling is tested as well.
 */
#include "ui/views/tree_ctrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include "ui/draw.h"
#include "ui/window.h"

namespace {

// A folder-tree owner: children are made when a node first expands.
class Owner : public ui::Wnd {
 public:
  // The root is marked as having children although none exist yet. This is what makes it
  // expandable, and expanding it is what creates them.
  Owner() {
    tree = new ui::TreeCtrl(this);
    ui::SetControlId(tree, 1);
    tree->SetStyle(ui::TVS_HASBUTTONS | ui::TVS_LINESATROOT | ui::TVS_CHECKBOXES |
                   ui::TVS_EDITLABELS);
    tree->setGeometry(0, 0, 300, 300);
    resize(300, 300);
    root = tree->InsertItem("我的圖片");
    tree->SetItemData(root, 100);
    tree->SetItemHasChildren(root, true);
  }
  bool OnControlNotify(UINT, int code, ui::NotifyHeader* h, LRESULT* result) override {
    auto* nm = static_cast<ui::NMTREEVIEW*>(h);
    switch (code) {
      case ui::TVN_ITEMEXPANDING:
        log.push_back("expanding:" + std::to_string(nm->itemNew.lParam));
        // Loads only when the node is being opened and is still empty. Without the second
        // condition, opening it again would add three more children.
        if (nm->action == ui::TVE_EXPAND && tree->GetChildItem(nm->itemNew.hItem) == nullptr) {
          for (int i = 0; i < 3; ++i) {
            // The item is inserted without a text of its own: the tree asks for one through
            // TVN_GETDISPINFO, and the data value set on the next line is what that answer is made
            // from.
            ui::HTREEITEM child = tree->InsertItem(ui::kTextCallback, -1, -1, nm->itemNew.hItem);
            tree->SetItemData(child, 101 + i);
          }
        }
        break;
      case ui::TVN_ITEMEXPANDED:
        log.push_back("expanded");
        break;
      case ui::TVN_GETDISPINFO: {
        auto* di = static_cast<ui::NMTVDISPINFO*>(h);
        di->text = "資料夾 " + std::to_string(di->lParam);
        break;
      }
      // A nonzero result refuses the selection. Mind that TVN_ENDLABELEDIT below works the other
      // way round: there a nonzero result accepts.
      case ui::TVN_SELCHANGING:
        *result = nm->itemNew.lParam == lockedData ? 1 : 0;
        break;
      case ui::TVN_SELCHANGED:
        log.push_back("selected:" + std::to_string(nm->itemNew.lParam));
        break;
      // The item being deleted is described by itemOld, while the other tree notifications handled
      // here use itemNew.
      case ui::TVN_DELETEITEM:
        deleted.push_back(int(nm->itemOld.lParam));
        break;
      case ui::TVN_BEGINDRAG:
        dragged.push_back(int(nm->itemNew.lParam));
        break;
      // Accepts a label only if there is a text and it is not empty; otherwise the item keeps its
      // old one.
      case ui::TVN_ENDLABELEDIT: {
        auto* di = static_cast<ui::NMTVDISPINFO*>(h);
        *result = di->hasText && !di->text.empty();
        break;
      }
      default:
        break;
    }
    return true;
  }
  ui::TreeCtrl* tree;
  ui::HTREEITEM root;
  std::vector<std::string> log;
  std::vector<int> deleted;
  std::vector<int> dragged;
  // The data value of the item that may not be selected. The initial -1 matches none of the items,
  // so nothing is locked at first.
  LPARAM lockedData = -1;
};

TEST(TreeCtrl, ChildrenAreLoadedWhenANodeFirstExpands) {
  Owner owner;
  EXPECT_TRUE(owner.tree->ItemHasChildren(owner.root));
  EXPECT_EQ(owner.tree->GetChildItem(owner.root), nullptr);
  owner.tree->Expand(owner.root, ui::TVE_EXPAND);
  // Exactly one notice before and one after. The children are made during the first, so they exist
  // by the time the node counts as expanded.
  EXPECT_EQ(owner.log, (std::vector<std::string>{"expanding:100", "expanded"}));
  ui::HTREEITEM first = owner.tree->GetChildItem(owner.root);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(owner.tree->GetItemText(first), "資料夾 101");  // asked for on demand
  EXPECT_EQ(owner.tree->GetItemText(owner.tree->GetNextSiblingItem(first)), "資料夾 102");
  // The root and its three children.
  EXPECT_EQ(owner.tree->GetCount(), 4);
  EXPECT_TRUE(owner.tree->GetItemState(owner.root, ui::TVIS_EXPANDED));
  // Collapsing and expanding again does not load twice.
  owner.tree->Expand(owner.root, ui::TVE_TOGGLE);
  // The first toggle collapsed the node and this one opens it, which sends TVN_ITEMEXPANDING
  // again; the count shows that the owner added nothing.
  owner.tree->Expand(owner.root, ui::TVE_TOGGLE);
  EXPECT_EQ(owner.tree->GetCount(), 4);
}

TEST(TreeCtrl, CheckStatesBoldAndStateImages) {
  Owner owner;
  owner.show();
  owner.tree->Expand(owner.root, ui::TVE_EXPAND);
  ui::HTREEITEM child = owner.tree->GetChildItem(owner.root);
  EXPECT_FALSE(owner.tree->GetCheck(child));
  owner.tree->SetCheck(child, true);
  EXPECT_TRUE(owner.tree->GetCheck(child));
  // The check mark is kept as a state image in the item's state bits, 2 being the checked box.
  // GetCheck and GetItemState therefore have to agree.
  EXPECT_EQ(owner.tree->GetItemState(child, ui::TVIS_STATEIMAGEMASK), ui::INDEXTOSTATEIMAGEMASK(2));
  owner.tree->SetItemState(child, ui::TVIS_BOLD | ui::TVIS_CUT, ui::TVIS_BOLD | ui::TVIS_CUT);
  EXPECT_EQ(owner.tree->GetItemState(child, ui::TVIS_BOLD | ui::TVIS_CUT),
            ui::TVIS_BOLD | ui::TVIS_CUT);
  // A click on the state image toggles the box.
  ui::HTREEITEM second = owner.tree->GetNextSiblingItem(child);
  UINT flags = 0;
  QPoint box;
  // Finds the check box without knowing the indent: walks to the right along the middle of the row
  // until the hit test reports the state image. The loop ends before `box` is changed again, so it
  // holds the first point that hit. If nothing is found within 120 pixels, the assertion below
  // stops the test.
  for (int x = 0; x < 120 && !(flags & ui::TVHT_ONITEMSTATEICON); ++x) {
    box = QPoint(x, ui::ToQRect(owner.tree->GetItemRect(second, false)).center().y());
    owner.tree->HitTest(box, &flags);
  }
  ASSERT_TRUE(flags & ui::TVHT_ONITEMSTATEICON);
  QTest::mouseClick(owner.tree->viewport(), Qt::LeftButton, {}, box);
  EXPECT_TRUE(owner.tree->GetCheck(second));
  const QPoint label = ui::ToQRect(owner.tree->GetItemRect(second, true)).center();
  // `flags` still holds the result of the search, so the exact comparison on the next line also
  // shows that HitTest replaces the old value and does not add to it.
  EXPECT_EQ(owner.tree->HitTest(label, &flags), second);
  EXPECT_EQ(flags, ui::TVHT_ONITEMLABEL);
  owner.tree->grab();  // paints every part without trouble
}

TEST(TreeCtrl, SelectionCanBeRefusedAndDeletionIsAnnounced) {
  Owner owner;
  owner.tree->Expand(owner.root, ui::TVE_EXPAND);
  ui::HTREEITEM a = owner.tree->GetChildItem(owner.root);
  ui::HTREEITEM b = owner.tree->GetNextSiblingItem(a);
  EXPECT_TRUE(owner.tree->SelectItem(a));
  // Locks the second child, whose data is 102, after the first one has been selected.
  owner.lockedData = 102;
  EXPECT_FALSE(owner.tree->SelectItem(b));
  EXPECT_EQ(owner.tree->GetSelectedItem(), a);
  // The refused selection must not be announced: the last entry is still that of the first child.
  EXPECT_EQ(owner.log.back(), "selected:101");
  owner.tree->DeleteItem(owner.root);
  // Deleting the root deletes its children too, and each item is reported once. Sorting leaves the
  // order of the reports open.
  std::sort(owner.deleted.begin(), owner.deleted.end());
  EXPECT_EQ(owner.deleted, (std::vector<int>{100, 101, 102, 103}));
  EXPECT_EQ(owner.tree->GetCount(), 0);
}

TEST(TreeCtrl, MovingThePressedMouseStartsADragOfTheItem) {
  Owner owner;
  owner.show();
  const QPoint label = ui::ToQRect(owner.tree->GetItemRect(owner.root, true)).center();
  QTest::mousePress(owner.tree->viewport(), Qt::LeftButton, {}, label);
  // A move event names no button as its cause, but lists the left one as held down, which is what
  // makes it a drag. The 30 pixels are well over the distance of 10 that Qt by default requires
  // before a drag starts.
  QMouseEvent move(QEvent::MouseMove, QPointF(label + QPoint(30, 0)),
                   owner.tree->viewport()->mapToGlobal(QPointF(label + QPoint(30, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(owner.tree->viewport(), &move);
  QTest::mouseRelease(owner.tree->viewport(), Qt::LeftButton, {}, label + QPoint(30, 0));
  EXPECT_EQ(owner.dragged, std::vector<int>{100});
  // The same gesture is repeated with drag and drop disabled, and the count must stay at one.
  owner.tree->SetStyle(owner.tree->GetStyle() | ui::TVS_DISABLEDRAGDROP);
  QTest::mousePress(owner.tree->viewport(), Qt::LeftButton, {}, label);
  QApplication::sendEvent(owner.tree->viewport(), &move);
  QTest::mouseRelease(owner.tree->viewport(), Qt::LeftButton, {}, label);
  EXPECT_EQ(owner.dragged.size(), 1u);
}

TEST(TreeCtrl, LabelEditingAndDropTargets) {
  Owner owner;
  owner.show();
  // The editor needs an active window to receive the keyboard input.
  QApplication::setActiveWindow(&owner);
  QLineEdit* edit = owner.tree->EditLabel(owner.root);
  ASSERT_NE(edit, nullptr);
  edit->setText("圖片");
  // Return ends the editing, and the owner is asked through TVN_ENDLABELEDIT before the text is
  // taken over.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(owner.tree->GetItemText(owner.root), "圖片");
  // A new edit is started, so the pointer is fetched again; the one from the finished edit must
  // not be used any more.
  edit = owner.tree->EditLabel(owner.root);
  edit->setText("");
  QTest::keyClick(edit, Qt::Key_Return);  // refused by the owner: the text stays
  EXPECT_EQ(owner.tree->GetItemText(owner.root), "圖片");

  ui::TreeCtrl::DropTarget target;
  std::vector<std::string> drops;
  // Called while something is dragged over the tree. It accepts a copy only over an item and only
  // for data with URLs; a null item means that the mouse is beside the items.
  target.over = [](ui::HTREEITEM item, const QMimeData* data, Qt::DropAction) {
    return item && data->hasUrls() ? Qt::CopyAction : Qt::IgnoreAction;
  };
  target.drop = [&](ui::HTREEITEM item, const QMimeData* data, Qt::DropAction) {
    drops.push_back(owner.tree->GetItemText(item) + ":" +
                    data->urls().front().toLocalFile().toStdString());
    return true;
  };
  owner.tree->SetDropTarget(target);
  EXPECT_TRUE(owner.tree->acceptDrops());
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile("/tmp/a.jpg")});
  const QPoint at = ui::ToQRect(owner.tree->GetItemRect(owner.root, true)).center();
  // The events follow the order of a real drag: enter, move, drop. The move is where the item
  // under the mouse is determined and highlighted.
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(owner.tree->viewport(), &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(owner.tree->viewport(), &move);
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(owner.tree->GetDropHilightItem(), owner.root);
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(owner.tree->viewport(), &drop);
  // The text is that of the item at the drop position, which shows that the callback was given the
  // right item along with the data.
  EXPECT_EQ(drops, std::vector<std::string>{"圖片:/tmp/a.jpg"});
  // The highlight belongs to the drag and has to be gone once the drop is done.
  EXPECT_EQ(owner.tree->GetDropHilightItem(), nullptr);
}

}  // namespace
