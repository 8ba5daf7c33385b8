#pragma once
// What the recording layer reads of a disc's content tree when it builds an image from it:
// the disc wizard's nodes implement this. A folder node becomes a folder of the disc named
// after its display name (with its item's attributes when it has an item) holding its
// children; a file node with an item becomes a file read from its local path; a file node
// without an item is left out.
#include <cstddef>
#include <string>

namespace disc {

class IDiscContentNode {
 public:
  virtual ~IDiscContentNode() = default;
  // The kind the tree gives the node (0: a plain file or folder of the content).
  virtual int GetKind() const = 0;
  // The name on the disc.
  virtual std::string GetDisplayName() const = 0;
  virtual bool IsFolder() const = 0;
  // Whether the node stands for an item (a file or folder of the user's).
  virtual bool HasItem() const = 0;
  // A real file-system path of the node's item (for an archive member or a disc item, a
  // local copy); false when none can be had.
  virtual bool GetLocalPath(std::string& path) const = 0;
  // The children in their order.
  virtual std::size_t GetChildCount() const = 0;
  virtual const IDiscContentNode* GetChild(std::size_t index) const = 0;
};

}  // namespace disc
