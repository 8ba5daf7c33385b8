/*
 * Filters stored or listed path texts down to those that still lead somewhere and hands the rest
 * on. The recent list goes into a combo box, with the item's folder deciding which test applies.
 * The list file is parsed line by line, its paths are looked up as items through the data manager,
 * and the items found are put into a newly made category.
 */
#include "model/path_lists.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/util/window_helpers.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "ui/controls/combo_box.h"

namespace {

bool ExistsPath(const std::string& path) {
  // The overload with an error code does not throw for a path that cannot be examined; such a path
  // reads as missing.
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

// One line of a list file as the path it names; nullopt ends the list.
std::optional<std::string> ListLinePath(const std::string& line) {
  std::string path;
  if (!line.empty() && line[0] == '"') {
    // Anything after the closing quote is ignored, and a line whose quote is not closed ends the
    // list.
    const auto close = line.find('"', 1);
    if (close == std::string::npos) return std::nullopt;
    path = line.substr(1, close - 1);
  } else {
    // Without quotes a path stops at its first blank, so the line my pics/a.jpg yields just my. A
    // line that begins with a blank yields an empty path and ends the list.
    path = line.substr(0, line.find_first_of(" \t"));
  }
  if (path.empty()) return std::nullopt;
  return path;
}

}  // namespace

bool LoadMruListIntoCombo(ui::ComboBox* combo, const std::string& key, const std::string& value,
                          DataManager* dataManager) {
  std::vector<std::string> texts;
  if (!combo || !foundation::ReadHistoryValue(key, value, texts)) return false;
  for (const std::string& text : texts) {
    bool keep = false;
    // Without a data manager there is no item or folder to ask, and existence on disk alone
    // decides.
    const DirEntryRefCountPtr item = dataManager ? dataManager->LookupItem(text) : nullptr;
    const std::shared_ptr<CVirtualFolder> folder = item ? item->GetFolder() : nullptr;
    if (folder && (folder->GetDriveType() == CVirtualFolder::kDriveCdRom ||
                   folder->GetDriveType() == CVirtualFolder::kDriveRemovable)) {
      keep = true;  // a disc or card that is out now comes back
    } else if (folder && folder->GetKind() == CVirtualFolder::kCatalogued) {
      FolderRecord record;
      keep = folder->GetFolderRecord(record) && record.value > 0;
    } else {
      keep = ExistsPath(text);
    }
    if (keep) combo->AddString(text);
  }
  return true;
}

CCategoryTreeNode* LoadItemListFile(DataManager* dataManager, const std::string& listFile) {
  if (!dataManager) return nullptr;
  dataManager->RefreshCataloguedFolderPaths();
  std::vector<DirEntryRefCountPtr> items;
  // A file that cannot be opened leaves the items empty; the category is still made and returned.
  if (std::FILE* f = std::fopen(listFile.c_str(), "rb")) {
    // Lines of at most 4096 bytes, as they are read; a longer one goes on as the next line.
    char buffer[4097];
    while (std::fgets(buffer, sizeof buffer, f)) {
      std::string line(buffer);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      const auto path = ListLinePath(line);
      // A blank line stops the reading here, while a path that no longer exists is skipped and the
      // next line is read.
      if (!path) break;
      if (!ExistsPath(*path)) continue;
      if (DirEntryRefCountPtr item = dataManager->LookupItem(*path)) items.push_back(item);
    }
    std::fclose(f);
  }
  CCategoryManager* manager = dataManager->GetCategoryManager();
  CCategoryTree* tree = manager ? manager->BuildCategoryTree() : nullptr;
  CCategoryTreeNode* root = tree ? tree->GetAttrib2Root() : nullptr;
  if (!root) return nullptr;
  // Only the last extension is dropped: lists/holiday.v2.txt gives the name holiday.v2.
  std::string name = std::filesystem::path(listFile).stem().string();
  tree->MakeUniqueName(root, name);
  CCategoryTreeNode* node = tree->CreateNode(root, name, 0);
  if (node && !items.empty()) tree->AddItemsToCategory(node, items);
  return node;
}
