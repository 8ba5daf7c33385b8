#pragma once
// Item lists: the operations every view, command and job uses on a table of item handles,
// and the one helper that reads catalog columns for many items with a single request.
//
// The handle is the shared pointer of dir_entry.h (its count is atomic; the hub's map holds
// no count of its own), and the list is a vector of handles; the names below are the ones
// the folder and list code uses for them.
#include <cstdint>
#include <vector>

#include "model/dir_entry.h"

class ItemHub;

// Room a new list has, and how many handles it grows by when full.
inline constexpr std::size_t kDirRefTableFirstCapacity = 32;
inline constexpr std::size_t kDirRefTableGrowStep = 64;

// Appends a copy of the handle; an empty handle is ignored. A full list grows by the step
// (32, then 96, 160, ...), so large lists are not copied on every append.
void DirRefTableAdd(CDirRefTable& table, DirEntryRefCountPtr item);
// Drops handle i and moves the ones behind it down; an index outside the list does nothing.
void DirRefTableRemoveAt(CDirRefTable& table, std::ptrdiff_t index);
// A copy of handle i, or an empty handle outside the list.
DirEntryRefCountPtr DirRefTableGetAt(const CDirRefTable& table, std::ptrdiff_t index);

// Reads the catalog columns of `mask` for every item in one request and merges them into
// the items' records. No record lock is held over the request: each item's identity (asset
// ID, folder ID, name) is copied under its own lock, the copies are filled by the catalog,
// and each answer is merged back under that item's lock alone. Items whose folder is
// excluded from the catalog are skipped. False without a catalog or when the request failed.
bool LoadAssetColumns(ItemHub* hub, const std::vector<CDirEntry*>& items, std::uint32_t mask);
