#pragma once
// What the picker tests share: a fresh catalog's hub with its metadata manager, and the
// ways a user drives a tree of fields: finding a group's item and a field's item, a click on
// an item's tick image or on its label, a key.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "browse/metadata_manager.h"
#include "browser_window_fixture.h"
#include "double_click.h"
#include "ui/dialog.h"
#include "ui/views/tree_ctrl.h"

namespace picker_test {

using HTREEITEM = ui::HTREEITEM;

class PickerFixture : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    metadata = MetadataManagerOf(hub.get());
    ASSERT_NE(metadata, nullptr);
  }

  // Every item in pre-order.
  static std::vector<HTREEITEM> AllItems(const ui::TreeCtrl& tree) {
    std::vector<HTREEITEM> out;
    std::function<void(HTREEITEM)> walk = [&](HTREEITEM parent) {
      for (HTREEITEM c = tree.GetChildItem(parent); c; c = tree.GetNextSiblingItem(c)) {
        out.push_back(c);
        walk(c);
      }
    };
    walk(ui::TVI_ROOT);
    return out;
  }
  // The first item that `match` accepts, in pre-order.
  static HTREEITEM Find(const ui::TreeCtrl& tree, const std::function<bool(HTREEITEM)>& match) {
    for (HTREEITEM item : AllItems(tree))
      if (match(item)) return item;
    return nullptr;
  }
  static int StateImage(const ui::TreeCtrl& tree, HTREEITEM item) {
    return int(tree.GetItemState(item, ui::TVIS_STATEIMAGEMASK) >> 12);
  }
  // The middle of an item's tick image, or of its label.
  static QPoint StatePoint(ui::TreeCtrl& tree, HTREEITEM item) {
    tree.EnsureVisible(item);
    QApplication::processEvents();
    const RECT label = tree.GetItemRect(item, true);
    return QPoint(label.left - 10, (label.top + label.bottom) / 2);
  }
  static QPoint LabelPoint(ui::TreeCtrl& tree, HTREEITEM item) {
    tree.EnsureVisible(item);
    QApplication::processEvents();
    const RECT label = tree.GetItemRect(item, true);
    return QPoint((label.left + label.right) / 2, (label.top + label.bottom) / 2);
  }
  static void ClickTick(ui::TreeCtrl& tree, HTREEITEM item) {
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, StatePoint(tree, item));
  }
  static void ClickLabel(ui::TreeCtrl& tree, HTREEITEM item) {
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, LabelPoint(tree, item));
  }
  // A double click as a user makes it: a click, then the second press and its release.
  static void DoubleClick(QWidget* widget, QPoint point) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    picora::test::DoubleClick(widget, Qt::LeftButton, point);
  }
  static void Click(ui::Dialog& dialog, UINT id) {
    auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
  }
  static bool Enabled(ui::Dialog& dialog, UINT id) {
    QWidget* control = dialog.GetDlgItem(id);
    return control && control->isEnabled();
  }
  // The codes of a group's fields that a picker offers (all but 16 and 23).
  std::vector<int> Offered(int group) const {
    const MetadataGroupInfo* groups = nullptr;
    int count = 0;
    metadata->GetGroups(groups, count);
    std::vector<int> out;
    for (int code : groups[group].members)
      if (code != 16 && code != 23 && metadata->GetField(group, code)) out.push_back(code);
    return out;
  }
  // The (group, code) of the field with this display name.
  std::pair<int, int> FieldNamed(const std::string& name) const {
    const ClientFieldRow* rows = nullptr;
    int count = 0;
    metadata->GetRows(rows, count);
    for (int code = 0; code < count; ++code)
      if (rows[code].field && rows[code].field->name == name) return {rows[code].group, code};
    ADD_FAILURE() << "no field " << name;
    return {-1, -1};
  }

  CMetadataManager* metadata = nullptr;
};

}  // namespace picker_test
