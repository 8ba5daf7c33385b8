#include "maintenance/convert/catalog_converter.h"

#include <cstdio>
#include <vector>

#include "catalog/services/folder_interface.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/records.h"
#include "catalog/storage/result_codes.h"
#include "foundation/util/code_page.h"

namespace maintenance::convert {
namespace {

using catalog::kDbExists;
using catalog::kDbInvalidArg;
using catalog::kDbNoCatalog;
using catalog::kDbOk;

std::string Text(const std::string& oldBytes) {
  return foundation::ToUtf8From(oldBytes, kOldCatalogCodePage);
}

bool IsVolume(const DdfNode& node) {
  return (node.flags & (kDdfNodeInUse | kDdfNodeContainer)) == (kDdfNodeInUse | kDdfNodeContainer);
}

// A volume's root path without its last backslash and what follows ("C:\" gives "C:").
std::string WithoutLastPart(const std::string& path) {
  const size_t last = path.rfind('\\');
  return last == std::string::npos ? path : path.substr(0, last);
}

}  // namespace

ConversionParams ConversionParams::From(const catalog::CDBConvertParamsRec* record) {
  ConversionParams p;
  if (!record) return p;
  p.keywordsField = record->fieldIds[12];
  p.keywordList = record->fieldIds[15];
  p.imageTypeList = record->fieldIds[16];
  p.categoryRoot = record->fieldIds[17];
  p.fieldSetDefinition1 = record->fieldIds[18];
  p.fieldSetDefinition2 = record->fieldIds[19];
  return p;
}

CatalogConverter::CatalogConverter(const catalog::ConversionJobArgs& args)
    : args_(args), params_(ConversionParams::From(args.params)) {}

CatalogConverter::~CatalogConverter() {
  Close();
}

int CatalogConverter::Open() {
  return store_.Open(args_.sourcePath) == 0 ? kDbOk : kDbNoCatalog;
}

int CatalogConverter::Close() {
  if (store_.IsOpen()) store_.Close();
  return kDbOk;
}

int CatalogConverter::Run() {
  int rc = Open();
  const bool opened = rc == kDbOk;
  if (opened) {
    folders_ = args_.core ? args_.core->GetFolderInterface() : nullptr;
    if (!folders_) rc = catalog::kDbNotOpen;
  }
  visited_.clear();
  if (rc == kDbOk) rc = ConvertGroup(kDdfLocalGroup);
  if (rc == kDbOk) rc = ConvertGroup(kDdfRemoteGroup);
  PostFinal(rc);
  if (opened) Close();
  return rc;
}

void CatalogConverter::PostFinal(int code) {
  if (!args_.queue) return;
  if (code == kDbOk && args_.lines)
    args_.lines->PostDone(args_.queue, std::string());
  else
    args_.queue->Insert(nullptr, code == kDbOk ? catalog::kQueryStatusDone : code,
                        code == kDbOk ? 100 : 0);
}

int CatalogConverter::ConvertGroup(int type) {
  const DdfNode* group = store_.GetRootNode(type);
  if (!group) return kDbOk;  // a group the store lacks is an empty one
  Place volume;
  bool first = true;
  // The store refused sibling chains that loop when it opened, so this walk ends.
  for (const DdfNode* node = store_.GetNode(group->firstChild); node;
       node = store_.GetNode(node->nextSibling), first = false) {
    if (IsVolume(*node)) {
      Place added;
      const int rc = AddVolumeRoot(*node, &added);
      if (rc != kDbOk && (first || rc != kDbExists)) return rc;
      // A root of that name exists already: the service gives no IDs, so what this volume
      // holds has nowhere to go and is left out.
      volume = added;
    }
    if (volume.folderId <= 0) continue;
    if (const DdfNode* child = store_.GetNode(node->firstChild)) {
      const int rc = ConvertFolder(child, volume, 1);
      if (rc != kDbOk) return rc;
    }
  }
  return kDbOk;
}

int CatalogConverter::AddVolumeRoot(const DdfNode& volume, Place* place) {
  catalog::CDBFolderRootRec root;
  char serial[16];
  std::snprintf(serial, sizeof serial, "%08X", volume.serial);
  root.discId = serial;
  switch (volume.type) {
    case kDdfNetworkVolume:
      root.rootType = "Remote";
      root.name = "\\\\" + Text(volume.name);
      break;
    case kDdfLocalVolume:
    case kDdfRemovableVolume:
      root.rootType = volume.type == kDdfLocalVolume ? "Local" : "Removable";
      root.name = Text(WithoutLastPart(volume.rootPath));
      break;
    default:
      root.rootType = "Local";
      break;
  }
  root.systemPath = root.name;
  root.catalogRootPath = root.rootType + "\\" + Text(volume.name);
  std::int64_t rootFolder = 0;
  const int rc = folders_->AddFolderRoot(&root, &rootFolder);
  if (rc == kDbOk) {
    place->rootId = root.id;
    place->folderId = rootFolder;
  }
  if (rc == kDbOk || rc == kDbExists) place->path = root.name;
  return rc;
}

int CatalogConverter::ConvertFolder(const DdfNode* node, const Place& parent, int depth) {
  if (depth > kMaxFolderDepth) return kDbOk;
  // Each node of the chain gets its folder before any of them is entered, and the last one
  // is entered first: the order in which the old catalog's converter met them, which
  // decides which of two equal names below one folder wins. The chain is walked here, not
  // by recursion, so a long chain of siblings needs no stack.
  struct Added {
    const DdfNode* node;
    Place place;
  };
  std::vector<Added> chain;
  for (; node; node = store_.GetNode(node->nextSibling)) {
    if (!visited_.insert(node->index).second) break;
    if (!store_.GetFolderFiles(node)) break;  // this node and its later siblings are left out
    Place place;
    const int rc = AddFolderForNode(*node, parent, &place);
    if (rc == kDbOk) {
      chain.push_back({node, place});
    } else if (rc != kDbExists && rc != kDbInvalidArg) {
      return rc;
    }
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (const DdfNode* child = store_.GetNode(it->node->firstChild)) {
      const int rc = ConvertFolder(child, it->place, depth + 1);
      if (rc != kDbOk) return rc;
    }
  }
  return kDbOk;
}

int CatalogConverter::AddFolderForNode(const DdfNode& node, const Place& parent, Place* place) {
  const DdfNode* parentNode = store_.GetNode(node.parent);
  if (!parentNode || !store_.GetFolderFiles(parentNode)) return kDbInvalidArg;
  // A slot no longer in use holds no folder: nothing below it has a place to go.
  if (!(node.flags & kDdfNodeInUse)) return kDbInvalidArg;
  catalog::CDBFolderRec folder;
  folder.rootId = parent.rootId;
  folder.name = Text(node.name);
  const int rc = folders_->AddFolder(parent.folderId, &folder);
  if (rc != kDbOk) return rc;
  place->rootId = parent.rootId;
  place->folderId = folder.id;
  place->path = parent.path + "\\" + folder.name;
  return kDbOk;
}

}  // namespace maintenance::convert
