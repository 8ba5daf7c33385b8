#pragma once
// The process's one list of item icons, which the file lists and the trees draw from. An
// item's icon is found by its name alone: folders share the theme's "folder" icon, every
// other item the icon of the type its name gives (the type's icon name, its generic icon name
// as the fallback). Nothing is read from the item and no probe file is made.
//
// Indexes are handed out on any thread (type lookup by name is thread-safe); the icons
// themselves are made from the theme on first use, on the window thread.
#include <QIcon>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class ItemIconList {
 public:
  static ItemIconList& Instance();

  // The index of the icon for an item of that name; the same kind of item always gets the
  // same index. Never negative.
  int IndexForName(const std::string& fileName, bool isFolder);
  // The theme icon names behind an index ("folder", or the type's and its generic one);
  // empty for an index never handed out.
  std::vector<std::string> NamesAt(int index) const;
  // The icon of an index, made on first use; a null icon for an unknown index or when the
  // theme has none. Window thread only.
  QIcon IconAt(int index);
  int Count() const;

 private:
  struct Entry {
    std::string iconName;
    std::string genericName;
    QIcon icon;
    bool made = false;
  };
  mutable std::mutex lock_;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, int> byKey_;
};
