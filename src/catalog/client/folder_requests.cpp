// The folder requests of the protocol: each runs the common frame with the connection's
// folder service. Paths and names pass unchanged in the forms the folder service takes and
// gives.
#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/folder_interface.h"

namespace catalog {
namespace {

constexpr auto kFolders = &CDBConnection::GetFolderInterface;

std::string Text(const char* text) {
  return text ? std::string(text) : std::string();
}

// Runs a look-up that may create folders and hands its bool on to the caller's 32-bit flag,
// which stays as it was when the service was never reached.
template <class Lookup>
int WithCreatedFlag(std::int32_t* created, Lookup&& lookup) {
  bool made = false;
  const int rc = lookup(&made);
  if (created) *created = made ? 1 : 0;
  return rc;
}

void CopyRootRow(const CDBFolderRootRec& from, CDBFolderRootRec& row) {
  row.id = from.id;
  row.name = from.name;
  row.discId = from.discId;
  row.rootType = from.rootType;
  row.systemPath = from.systemPath;
  row.catalogRootPath = from.catalogRootPath;
  row.ts = from.ts;
}

}  // namespace

int CLocalProtocols::GetFolderRootList(CLocalDatabase* db, CDBFolderRootRec** rows,
                                       std::int32_t* rowCount) {
  NotificationGuard guard(catalog::GetNotificationHandlers());
  CollectionClass<CDBFolderRootRec> found;
  int code = 0;
  bool called = false;
  {
    RequestConnection holder(CConnectionManager::Instance());
    CDBFolderInterface* folders = nullptr;
    if (ObtainService(holder, *db, kFolders, folders, code)) {
      code = ServiceCode(folders->GetFolderRootList(&found));
      called = true;
    }
    holder.Release(code);
  }
  // Whatever the service answered, the caller learns what it gathered.
  if (called) {
    const int copied = CopyRowsOut(found.GetCount(), rows, rowCount, [&](CDBFolderRootRec* out) {
      int i = 0;
      for (CDBFolderRootRec* rec = found.GetFirst(); rec; rec = found.GetNext())
        CopyRootRow(*rec, out[i++]);
    });
    if (copied != kClientOk) return copied;
  }
  return ToClientCode(code);
}

int CLocalProtocols::AddFolderRoot(CLocalDatabase* db, CDBFolderRootRec* record, std::int64_t* id) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::AddFolderRoot, record, id);
}

int CLocalProtocols::EditFolderRoot(CLocalDatabase* db, CDBFolderRootRec* record) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::EditFolderRoot, record);
}

int CLocalProtocols::DeleteFolderRoot(CLocalDatabase* db, std::int64_t rootId) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::DeleteFolderRoot, rootId);
}

int CLocalProtocols::GetFolderIDByPath(CLocalDatabase* db, std::int64_t rootId, const char* path,
                                       std::int32_t create, std::int32_t inherit,
                                       std::int32_t* created, std::int64_t* folderId) {
  return RunRequest(*db, kFolders, [&](CDBFolderInterface& folders) {
    return WithCreatedFlag(created, [&](bool* made) {
      return folders.GetFolderID(rootId, Text(path), create != 0, inherit != 0, made, folderId);
    });
  });
}

int CLocalProtocols::GetFolderInfoByPath(CLocalDatabase* db, std::int64_t rootId, const char* path,
                                         std::int32_t create, std::int32_t inherit,
                                         std::int32_t* created, CDBFolderRec* record) {
  return RunRequest(*db, kFolders, [&](CDBFolderInterface& folders) {
    return WithCreatedFlag(created, [&](bool* made) {
      return folders.GetFolderInfo(rootId, Text(path), create != 0, inherit != 0, made, record);
    });
  });
}

int CLocalProtocols::GetFolderInfoByName(CLocalDatabase* db, std::int64_t rootId,
                                         std::int64_t parentId, const char* name,
                                         std::int32_t create, std::int32_t inherit,
                                         std::int32_t* created, CDBFolderRec* record) {
  return RunRequest(*db, kFolders, [&](CDBFolderInterface& folders) {
    return WithCreatedFlag(created, [&](bool* made) {
      return folders.GetFolderInfo(rootId, parentId, Text(name), create != 0, inherit != 0, made,
                                   record);
    });
  });
}

int CLocalProtocols::GetFolderInfo(CLocalDatabase* db, std::int64_t folderId,
                                   CDBFolderRec* record) {
  return RunRequest(*db, kFolders, [&](CDBFolderInterface& folders) {
    return folders.GetFolderInfo(folderId, record);
  });
}

int CLocalProtocols::GetFolderPath(CLocalDatabase* db, std::int64_t folderId, std::string* path) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::GetFolderPath, folderId, path);
}

int CLocalProtocols::AddFolder(CLocalDatabase* db, std::int64_t parentId, CDBFolderRec* record) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::AddFolder, parentId, record);
}

int CLocalProtocols::EditFolder(CLocalDatabase* db, CDBFolderRec* record) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::EditFolder, record);
}

int CLocalProtocols::DeleteFolder(CLocalDatabase* db, std::int64_t folderId, std::int32_t force) {
  // No notification guard: the deletion's many changes reach the windows with the next
  // request that drains (or the connection manager's tick), not in the middle of the
  // caller's own work on the folder.
  RequestConnection holder(CConnectionManager::Instance());
  CDBFolderInterface* folders = nullptr;
  int code = 0;
  if (ObtainService(holder, *db, kFolders, folders, code))
    code = ServiceCode(folders->DeleteFolder(folderId, force != 0));
  holder.Release(code);
  return ToClientCode(code);
}

int CLocalProtocols::GetFolderTree(CLocalDatabase* db, std::int64_t rootId, std::int64_t folderId,
                                   std::int32_t, CollectionClass<CDBFolderRec>* out) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::GetFolderTree, rootId, folderId, out);
}

int CLocalProtocols::MoveFolderTree(CLocalDatabase* db, std::int64_t folderId, std::int64_t rootId,
                                    std::int64_t parentId) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::MoveFolderTree, folderId, rootId,
                        parentId);
}

int CLocalProtocols::GetFolderIDByName(CLocalDatabase* db, std::int64_t rootId,
                                       std::int64_t parentId, const char* name, std::int32_t create,
                                       std::int32_t inherit, std::int32_t* created,
                                       std::int64_t* folderId) {
  return RunRequest(*db, kFolders, [&](CDBFolderInterface& folders) {
    return WithCreatedFlag(created, [&](bool* made) {
      return folders.GetFolderID(rootId, parentId, Text(name), create != 0, inherit != 0, made,
                                 folderId);
    });
  });
}

int CLocalProtocols::SetFolderExclusionState(CLocalDatabase* db, std::int64_t folderId,
                                             std::int32_t exclude) {
  return RunRequest(*db, kFolders, [&](CDBFolderInterface& folders) {
    return folders.SetFolderExclusionState(folderId, exclude != 0);
  });
}

int CLocalProtocols::GetChildList(CLocalDatabase* db, std::int64_t folderId,
                                  CollectionClass<CDBFolderRec>* out) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::GetChildList, folderId, out);
}

int CLocalProtocols::GetExclusionPaths(CLocalDatabase* db, std::int64_t rootId,
                                       std::vector<std::string>* paths) {
  return ForwardRequest(*db, kFolders, &CDBFolderInterface::GetExclusionPaths, rootId, paths);
}

int CLocalProtocols::RebindFolder(CLocalDatabase* db, std::int64_t folderId, std::int64_t rootId,
                                  const char* path) {
  return RunRequest(*db, kFolders, [&](CDBFolderInterface& folders) {
    return folders.RebindFolder(folderId, rootId, Text(path));
  });
}

}  // namespace catalog
