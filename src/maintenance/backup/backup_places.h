#pragma once
// Where a backup puts each file of its set, the rules the folder backup and the disc backup
// share: a file's folder is kept below the parent of the set's root folder (or of the user's
// special folder it lies in), else below the backup with its whole path; two files that meet
// at one place are told apart by asset id, and a third is left out.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "maintenance/backup/backup_engine.h"

namespace maintenance {

std::string FolderOf(const std::string& path);
std::string NameOf(const std::string& path);
// True when `folder` is `prefix` or lies below it.
bool IsBelow(const std::string& folder, const std::string& prefix);
// A file stored under its asset id keeps an extension of up to five characters with its dot.
std::string AssetIdName(std::int64_t assetId, const std::string& name);

// The place the folder or disc backup gives a file: its target folder (ending in '/') and
// name, from the file's folder relative to the backup and its own name.
using PlaceRule = std::function<std::pair<std::string, std::string>(
    const BackupFileRec& file, const std::string& folder, const std::string& name)>;

// Maps every file with a source to a location by `place`, folder by folder in name order;
// `clean` (may be empty) mends a location the medium cannot take. Files whose place is taken
// twice over lose their source and location.
void MapFilesToPlaces(std::vector<BackupFileRec>& files, const std::string& rootFolder,
                      const std::vector<FolderPrefix>& special, const PlaceRule& place,
                      const std::function<void(std::string&)>& clean = {});

}  // namespace maintenance
