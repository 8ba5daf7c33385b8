#pragma once
// Lists of paths a window reads back as items of its hub: the recent paths of an extended
// combo box, kept only while their items can still be reached, and a text file of paths
// imported as a category named after the file.
#include <string>

class DataManager;
class CCategoryTreeNode;
namespace ui {
class ComboBox;
}  // namespace ui

// Appends each text stored under the registry value (foundation::SaveMruList writes it)
// whose item can still be reached: on a removable or CD drive always; in a catalogued folder
// when its catalog record has a positive value; otherwise when the path exists. True when the
// value was read.
bool LoadMruListIntoCombo(ui::ComboBox* combo, const std::string& key, const std::string& value,
                          DataManager* dataManager);

// Lines give a path (in double quotes, or up to the first blank or tab); the first line
// without one ends the list. The existing files go into a new category under the top-level
// group with attribute 2. The new node, or null.
CCategoryTreeNode* LoadItemListFile(DataManager* dataManager, const std::string& listFile);
