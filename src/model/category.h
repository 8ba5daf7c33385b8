#pragma once
// Categories of the catalog: the manager builds the tree, the tree makes categories and
// assigns items to them. Declared with the operations the shared helpers call.
#include <string>
#include <vector>

#include "model/data_manager.h"

// A node of the category tree (owned by its tree).
struct CCategoryNode;

class CCategoryTree {
 public:
  virtual ~CCategoryTree() = default;
  // Creates a category under the parent, in the catalog and in the tree; null on failure.
  virtual CCategoryNode* AddCategory(CCategoryNode* parent, const std::string& name,
                                     unsigned attributes) = 0;
  virtual void AddItemsToCategory(CCategoryNode* node,
                                  const std::vector<DirEntryRefCountPtr>& items) = 0;
  // The top-level node whose attributes contain 2, or null.
  virtual CCategoryNode* GetAttrib2Root() = 0;
  // The name made unique among the parent's children: "%s (%d)" with 2, 3, ...
  virtual std::string MakeUniqueName(CCategoryNode* parent, const std::string& name) = 0;
};

class CCategoryManager {
 public:
  virtual ~CCategoryManager() = default;
  // The tree under a dummy root, cached unless a fresh one is asked for.
  virtual CCategoryTree* BuildCategoryTree(bool fresh) = 0;
};
