/*
 * Turns an item's name into a small index and, later, that index into a theme icon. IndexForName
 * only records icon names, while IconAt does the theme look-up on first use; `lock_` guards the
 * list and the key map they share.
 */
#include "model/item_images_icons.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QString>

ItemIconList& ItemIconList::Instance() {
  static ItemIconList list;
  return list;
}

int ItemIconList::IndexForName(const std::string& fileName, bool isFolder) {
  std::string iconName = "folder";
  std::string genericName = "folder";
  if (!isFolder) {
    // By name only: the item may be an archive member or a file on a slow drive.
    static const QMimeDatabase types;
    const QMimeType type =
        types.mimeTypeForFile(QString::fromStdString(fileName), QMimeDatabase::MatchExtension);
    iconName = type.iconName().toStdString();
    genericName = type.genericIconName().toStdString();
  }
  // The line break keeps the two names apart, so "a" with "bc" and "ab" with "c" get different
  // keys.
  const std::string key = iconName + '\n' + genericName;
  std::lock_guard lock(lock_);
  const auto it = byKey_.find(key);
  if (it != byKey_.end()) return it->second;
  // Entries are only ever appended, so an index stays valid: the first kind gets 0, the next 1.
  const int index = int(entries_.size());
  entries_.push_back({iconName, genericName, {}, false});
  byKey_.emplace(key, index);
  return index;
}

std::vector<std::string> ItemIconList::NamesAt(int index) const {
  std::lock_guard lock(lock_);
  if (index < 0 || index >= int(entries_.size())) return {};
  return {entries_[std::size_t(index)].iconName, entries_[std::size_t(index)].genericName};
}

QIcon ItemIconList::IconAt(int index) {
  std::lock_guard lock(lock_);
  if (index < 0 || index >= int(entries_.size())) return {};
  Entry& e = entries_[std::size_t(index)];
  // The flag, not the icon, marks the look-up as done, so a null icon is not looked up again.
  if (!e.made) {
    e.icon = QIcon::fromTheme(QString::fromStdString(e.iconName),
                              QIcon::fromTheme(QString::fromStdString(e.genericName)));
    e.made = true;
  }
  return e.icon;
}

int ItemIconList::Count() const {
  std::lock_guard lock(lock_);
  return int(entries_.size());
}
