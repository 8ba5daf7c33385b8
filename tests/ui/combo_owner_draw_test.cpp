// Combo items with images, owner drawing through the owner's WM_DRAWITEM, and the Qt
// setters that would bypass the notifications kept out of the public interface.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>

#include "ui/controls/combo_box.h"
#include "ui/draw.h"
#include "ui/views/image_list.h"
#include "ui/views/tree_ctrl.h"
#include "ui/window.h"

namespace {

// Changing items or selection by code goes through the members that keep the rules.
template <class T>
concept QtSelects = requires(T& c) {
  c.setCurrentIndex(0);
};
template <class T>
concept QtAdds = requires(T& c) {
  c.addItem(QString());
};
template <class T>
concept QtClears = requires(T& c) {
  c.clear();
};
template <class T>
concept QtSelectsItem = requires(T& t) {
  t.setCurrentItem(nullptr);
};
template <class T>
concept QtExpands = requires(T& t) {
  t.expandItem(nullptr);
};
static_assert(!QtSelects<ui::ComboBox> && !QtAdds<ui::ComboBox> && !QtClears<ui::ComboBox>);
static_assert(!QtSelectsItem<ui::TreeCtrl> && !QtClears<ui::TreeCtrl> && !QtExpands<ui::TreeCtrl>);
static_assert(QtSelects<QComboBox> && QtSelectsItem<QTreeWidget>);  // the probes themselves work

QPixmap Tile(QColor c) {
  QPixmap p(16, 16);
  p.fill(c);
  return p;
}

TEST(ComboImages, ItemsShowTheirImageFromTheList) {
  ui::ImageList images(16, 16);
  images.Add(Tile(Qt::red));
  images.Add(Tile(Qt::blue));
  ui::ComboBox combo;
  combo.InsertItem(-1, "紅", 0);
  combo.InsertItem(-1, "無", -1);
  combo.SetImageList(&images);  // set after the items: they get their images now
  EXPECT_EQ(combo.InsertItem(0, "藍", 1), 0);
  struct Case {
    int index, image;
    QRgb colour;
  };
  const Case cases[] = {{0, 1, qRgb(0, 0, 255)}, {1, 0, qRgb(255, 0, 0)}, {2, -1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(combo.GetItemImage(c.index), c.image) << c.index;
    const QIcon icon = combo.itemIcon(c.index);
    EXPECT_EQ(icon.isNull(), c.image < 0) << c.index;
    if (!icon.isNull()) {
      EXPECT_EQ(icon.pixmap(16, 16).toImage().pixel(8, 8), c.colour);
    }
  }
  EXPECT_EQ(combo.GetItemImage(7), -1);
  EXPECT_FALSE(combo.SetItemImage(7, 0));
}

class Owner : public ui::Wnd {
 public:
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<Owner>(ui::Wnd::BaseMap())
                                .Message(ui::WM_DRAWITEM, &Owner::OnDrawItem)
                                .Message(ui::WM_MEASUREITEM, &Owner::OnMeasureItem);
    return map;
  }
  LRESULT OnDrawItem(WPARAM id, LPARAM l) {
    auto& item = *reinterpret_cast<ui::DRAWITEMSTRUCT*>(l);
    drawn.push_back(item);
    EXPECT_EQ(id, 500u);
    if (!paint) return 0;
    // Colour by item data, so the test can tell which item was drawn where.
    item.hDC->fillRect(ui::ToQRect(item.rcItem), QColor::fromRgb(QRgb(item.itemData)));
    return 1;
  }
  LRESULT OnMeasureItem(WPARAM, LPARAM l) {
    reinterpret_cast<ui::MEASUREITEMSTRUCT*>(l)->itemHeight = 21;
    ++measured;
    return 1;
  }
  std::vector<ui::DRAWITEMSTRUCT> drawn;
  int measured = 0;
  bool paint = true;
};

TEST(ComboOwnerDraw, TheOwnerDrawsTheFaceAndTheRows) {
  Owner owner;
  auto* combo = new ui::ComboBox(ui::ComboBox::Kind::DropList, false, &owner);
  ui::SetControlId(combo, 500);
  combo->resize(160, 28);
  for (QRgb c : {qRgb(0, 200, 0), qRgb(200, 0, 200)}) {
    const int i = combo->AddString("");
    combo->SetItemData(i, c);
  }
  combo->SetOwnerDraw(true);
  combo->SetCurSel(1);

  // The closed box's face is the selected item, drawn by the owner.
  const QImage face = combo->grab().toImage();
  ASSERT_FALSE(owner.drawn.empty());
  const ui::DRAWITEMSTRUCT& f = owner.drawn.back();
  EXPECT_EQ(f.CtlType, ui::ODT_COMBOBOX);
  EXPECT_EQ(f.itemID, 1);
  EXPECT_TRUE(f.itemState & ui::ODS_COMBOBOXEDIT);
  const QRect r = ui::ToQRect(f.rcItem);
  EXPECT_EQ(face.pixel(r.center()), qRgb(200, 0, 200));

  // The rows of the list: every item, the height asked once.
  owner.drawn.clear();
  owner.show();
  static_cast<QComboBox*>(combo)->showPopup();
  QAbstractItemView* view = combo->view();
  view->grab();
  static_cast<QComboBox*>(combo)->hidePopup();
  EXPECT_EQ(owner.measured, 1);
  EXPECT_EQ(view->sizeHintForRow(0), 21);
  std::vector<int> rows;
  for (const auto& d : owner.drawn) rows.push_back(d.itemID);
  EXPECT_EQ(rows, (std::vector<int>{0, 1}));

  // An owner that draws nothing leaves the usual drawing (no crash, text drawn by us).
  owner.paint = false;
  combo->grab();
  EXPECT_FALSE(owner.drawn.empty());
}

// A derived combo box draws its items itself, as an icon combo box does.
class SwatchCombo : public ui::ComboBox {
 public:
  using ui::ComboBox::ComboBox;
  int calls = 0;

 protected:
  void DrawItem(ui::DRAWITEMSTRUCT& item) override {
    ++calls;
    item.hDC->fillRect(ui::ToQRect(item.rcItem), Qt::yellow);
    item.drawn = true;
  }
  void MeasureItem(ui::MEASUREITEMSTRUCT& item) override { item.itemHeight = 18; }
};

TEST(ComboOwnerDraw, ADerivedControlDrawsItselfWithoutItsOwner) {
  Owner owner;
  auto* combo = new SwatchCombo(ui::ComboBox::Kind::DropList, false, &owner);
  ui::SetControlId(combo, 500);
  combo->resize(120, 26);
  combo->AddString("x");
  combo->SetOwnerDraw(true);
  combo->SetCurSel(0);
  combo->grab();
  EXPECT_GE(combo->calls, 1);
  EXPECT_TRUE(owner.drawn.empty());
  EXPECT_EQ(combo->view()->sizeHintForRow(0), 18);
}

}  // namespace
