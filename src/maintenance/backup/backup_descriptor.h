#pragma once
// The descriptor "Picora.bkup" that every backup unit carries in its backup folder: lines of
// key "::" value in a fixed order, ended by one NUL byte. It lets the restore recognise a
// backup and check that a folder or disc holds the unit it expects without the catalog.
#include <string>

#include "maintenance/backup/backup_set.h"

namespace maintenance {

inline constexpr const char* kDescriptorName = "Picora.bkup";
// A descriptor holds a few names and paths; anything larger is not one.
inline constexpr std::size_t kMaxDescriptorBytes = 1 << 20;

// The special folders of the writing machine; an empty text is a folder that could not be
// read (Desktop and My Documents are written empty, the others left out then).
struct DescriptorFolders {
  std::string desktop, myDocuments, myPictures, myVideo, myMusic;
};
// This machine's special folders, read now.
DescriptorFolders CurrentDescriptorFolders();

// The descriptor's text for `set`, without the closing NUL.
std::string DescriptorText(const CDBBackupRec& set, const DescriptorFolders& folders);

// Writes "Picora.bkup" into `folder` (replacing one that is there, never through a link
// standing in its place): the text and its NUL, in full or not at all. 1 on success, 0 when
// the file cannot be made.
int WriteDescriptorFile(const std::string& folder, const CDBBackupRec& set,
                        const DescriptorFolders& folders);

// One line into the record: 1 when it has a key (unknown keys are passed over), 0 when it has
// no "::".
int ParseDescriptorLine(const std::string& line, CDBBackupRec& rec);
// Parses a descriptor's bytes (up to the first NUL) into the record: 1 when every line was
// understood, 0 at the first line without "::" (the fields read so far stay) or when there is
// no line at all.
int ParseDescriptorText(const std::string& bytes, CDBBackupRec& rec);
// Reads the descriptor at `path`: 0 when it cannot be opened, is no regular file or is larger
// than any descriptor, else as ParseDescriptorText.
int ReadDescriptorFile(const std::string& path, CDBBackupRec& rec);

}  // namespace maintenance
