#pragma once
// The process-wide maker and cache of folder objects. Every window shares the folders: one
// object per folder path (several when one path names items of different id lists), kept in
// a cache keyed by the lower-cased path and handed out as counted handles. The factory also
// keeps the map from a volume's key to its catalog folder-root ID.
//
// Locks: the cache lock is never held while a folder's own lock is taken (folders look up
// their parents and catalog IDs under their own lock, and may ask the factory from there).
#include <cstdint>
#include <string>

#include "model/pidl_holder.h"
#include "model/virtual_folder.h"

class ItemHub;

class FolderFactory {
 public:
  // Longest path that makes a folder: a path of this many bytes or more gives none.
  static constexpr std::size_t kMaxFolderPath = 4096;  // PATH_MAX

  // At the start-up of the cache's owner (the program, a test suite); a second call does
  // nothing until Exit.
  static void Init();
  // At the owner's shut-down, before the plug-ins go: empties the cache (closing every
  // folder and every archive still open). GetFolder answers empty afterwards.
  static void Exit();
  static bool IsInitialized();

  // The folder of a path: from the cache, else made (with all its ancestors for a
  // file-system folder). `pidl` may be empty or null; an empty holder is filled with the id
  // list parsed from the path. Empty before Init, after Exit and for an over-long path; an
  // unknown path gives the empty folder kind, which is not cached.
  static FolderPtr GetFolder(const std::string& path, PidlHolder* pidl, ItemHub* hub,
                             const FolderPtr& parent);
  // The top folder ("Picora Root") and the offline-media folder.
  static FolderPtr GetRootFolder();
  static FolderPtr GetOfflineMediaFolder();
  // The file-system folder of a parsed id list (path and list name the same place).
  static FolderPtr GetFileFolderForPidl(const std::string& path, const PidlHolder& pidl,
                                        FolderPtr parent);
  // The folder of the id list without its last id.
  static FolderPtr GetParentFolderFromPidl(const PidlHolder& pidl);

  // Forgets the folder and every cached folder below it (at a path-component boundary).
  static void RemoveFolder(const FolderPtr& folder);
  // Re-keys the folder and the cached folders below it onto `newPath`.
  static void RenameFolder(const FolderPtr& folder, const std::string& newPath);
  // Gives the exclusion state to every cached folder below the folder (no catalog request).
  static void PropagateExclusion(const FolderPtr& folder, bool excluded);
  // Refills the volume-key → folder-root ID map from the hub's catalog, when a catalog is
  // opened. The cached folders forget the IDs and records they had from the catalog open
  // before, which would otherwise file new rows under that catalog's IDs.
  static void LoadCatalogIds(ItemHub* hub);
  // When the catalog closes: the map is emptied and the cached folders forget their links.
  static void ForgetCatalogIds();

  // The archive folder of a path (an archive file, a folder or archive inside one), made
  // with the archive folders above it; empty when the path lies in no archive.
  static FolderPtr GetArchiveFolder(const std::string& path, ItemHub* hub, const FolderPtr& parent);

  // How many folders the cache holds (for the tests and the diagnostics).
  static std::size_t CachedFolderCount();
};
