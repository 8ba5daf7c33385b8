#pragma once
// The category tree the Properties pane's catalog page shows beside its fields: check boxes
// that assign the window's selected items to categories, over a fresh tree of the window's
// categories that the control owns; and the rating operation of the category trees, which the
// page's rating control uses. The trees subsystem fills the slot at start-up; while it is
// empty the page has no tree and cannot rate.
#include <QWidget>
#include <functional>
#include <memory>

#include "model/dir_entry.h"

class IBrowser;

class CatalogCategoryTree {
 public:
  virtual ~CatalogCategoryTree() = default;
  virtual QWidget* GetWindow() = 0;
  // Gives the items the rating (0 to 5), as the category trees rate.
  virtual void SetItemsRating(int rating, const CDirRefTable& items) = 0;
};

using CatalogCategoryTreeMaker =
    std::function<std::unique_ptr<CatalogCategoryTree>(IBrowser* host, QWidget* parent)>;

inline CatalogCategoryTreeMaker& CatalogCategoryTreeSlot() {
  static CatalogCategoryTreeMaker maker;
  return maker;
}
