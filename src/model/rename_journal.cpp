/*
 * Keeps a batch rename's plan on disk and, after a run cut short, brings its files out of their
 * temporary names. Write turns the phase and entries into lines of text, and Read accepts them
 * back only when its checks pass. RecoverRenameJournal then picks new or old names by phase, lets
 * FreeName choose a free one, moves each file with MoveName, and calls Remove once nothing is left
 * temporary. No state stays in memory between calls: the folder's contents tell how far a run got.
 */
#include "model/rename_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/file_operation_request.h"
#include "platform/file_copy.h"
#include "resources/strings.h"

namespace model {
namespace {

constexpr const char* kJournalName = ".picora-rename-journal";
constexpr const char* kHeader = "picora rename journal 1";
// A name whose numbered forms are all taken this far stays where it is.
constexpr int kMaxNumbered = 10000;
constexpr unsigned kStringRecovered = 4221;
constexpr unsigned kStringStillTemporary = 4222;

// These words are stored in the journal and matched again by PhaseOf, so changing one makes Read
// refuse journals already on disk.
const char* PhaseName(RenamePhase phase) {
  switch (phase) {
    case RenamePhase::kLeaving:
      return "leaving";
    case RenamePhase::kArriving:
      return "arriving";
    case RenamePhase::kReturning:
      return "returning";
    case RenamePhase::kRestoring:
      return "restoring";
  }
  return "";
}

bool PhaseOf(const std::string& name, RenamePhase& phase) {
  for (const RenamePhase p : {RenamePhase::kLeaving, RenamePhase::kArriving,
                              RenamePhase::kReturning, RenamePhase::kRestoring})
    if (name == PhaseName(p)) {
      phase = p;
      return true;
    }
  return false;
}

// Names may hold any byte but '/' and NUL: the journal's separators are escaped.
std::string Escape(const std::string& name) {
  std::string out;
  for (const char c : name) {
    // The percent sign is escaped as well, or Unescape would take one in a name for the start of a
    // code: the name 50%a is stored as 50%25a.
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& text, std::string& name) {
  name.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      name += text[i];
      continue;
    }
    // Both digits must be there: in ab%2 the sign is at i = 2, and i + 2 reaches the size 4, so
    // the text is refused.
    if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
      return false;
    name += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
    i += 2;
  }
  // Checked after decoding, so a slash written as %2F is refused too; the result has to be a
  // single name inside the journal's folder.
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Syncing the folder makes a rename or unlink in it last through a power cut; a folder that cannot
// be opened is passed over silently.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

// "name_n.ext": the form a taken name gets.
std::string Numbered(const std::string& name, int n) {
  // photo.jpg with n = 2 gives photo_2.jpg, while .profile, whose only dot is at 0, gives
  // .profile_2.
  const std::size_t dot = name.rfind('.');
  const std::string suffix = "_" + std::to_string(n);
  if (dot == std::string::npos || dot == 0) return name + suffix;
  return name.substr(0, dot) + suffix + name.substr(dot);
}

// Moves `from` to `to` in `folder` without replacing anything, through the data manager when
// there is one (the catalog record and the windows follow the file).
bool MoveName(const std::string& folder, const std::string& from, const std::string& to,
              DataManager* data) {
  const std::string source = Join(folder, from), target = Join(folder, to);
  if (Exists(target)) return false;
  if (data) {
    if (DirEntryRefCountPtr item = data->GetItem(source)) {
      FileOperationRequest request;
      request.operation = FileOperationKind::Rename;
      request.items = CDirRefTable{item};
      request.targetFolder = item->GetParentFolder();
      request.newName = to;
      request.flags = FileOperationFlags::NoConfirmReadOnly;
      int result = kFileOperationFailed;
      if (request.targetFolder && data->ExecuteFileOperation(&request, nullptr, false, &result) &&
          result == kFileOperationDone)
        return true;
      // The request did not report success, yet the source may have moved: if it is gone, the
      // target's presence is the answer. If it is still there, the plain rename below is tried.
      if (!Exists(source)) return Exists(target);
    }
  }
  return platform::RenameNoReplace(source, target) == 0;
}

// `name`, or its first numbered form that is free; empty when none is.
std::string FreeName(const std::string& folder, const std::string& name) {
  if (!Exists(Join(folder, name))) return name;
  // For a.txt this tries a_1.txt up to a_9999.txt; the empty result makes the recovery list the
  // file as still temporary.
  for (int n = 1; n < kMaxNumbered; ++n) {
    const std::string candidate = Numbered(name, n);
    if (!Exists(Join(folder, candidate))) return candidate;
  }
  return {};
}

}  // namespace

std::string RenameJournal::PathIn(const std::string& folder) {
  return Join(folder, kJournalName);
}

bool RenameJournal::Write(const std::string& folder, RenamePhase phase,
                          const std::vector<RenameJournalEntry>& entries) {
  std::string text = std::string(kHeader) + "\nphase " + PhaseName(phase) + "\n";
  for (const RenameJournalEntry& e : entries)
    text += "entry " + Escape(e.temporary) + "\t" + Escape(e.old) + "\t" + Escape(e.target) + "\n";
  text += "end " + std::to_string(entries.size()) + "\n";
  // Made whole under a name of its own, then put in the journal's place in one rename: a
  // journal is either the old one or the new one, never half of either.
  const std::string path = PathIn(folder), fresh = path + ".new";
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  // The data is synced before the rename; otherwise a power cut could leave the journal's name on
  // a file whose contents never reached the disk.
  const bool written = done == text.size() && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(fresh.c_str(), path.c_str()) != 0) {
    // unlink may overwrite errno, which the caller reads for the cause.
    const int error = errno;
    ::unlink(fresh.c_str());
    errno = error;
    return false;
  }
  SyncFolder(folder);
  return true;
}

void RenameJournal::Remove(const std::string& folder) {
  if (::unlink(PathIn(folder).c_str()) == 0) SyncFolder(folder);
}

bool RenameJournal::Read(const std::string& folder, RenamePhase& phase,
                         std::vector<RenameJournalEntry>& entries) {
  entries.clear();
  std::ifstream in(PathIn(folder), std::ios::binary);
  if (!in) return false;
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  if (!std::getline(in, line) || line.rfind("phase ", 0) != 0 || !PhaseOf(line.substr(6), phase))
    return false;
  while (std::getline(in, line)) {
    // The count must match the entries read, so a journal that lost a line is refused: end 3 after
    // two entries gives false. On false, entries may hold a part of the list and must not be used.
    if (line.rfind("end ", 0) == 0) return line.substr(4) == std::to_string(entries.size());
    if (line.rfind("entry ", 0) != 0) return false;
    std::istringstream fields(line.substr(6));
    std::string a, b, c;
    RenameJournalEntry e;
    if (!std::getline(fields, a, '\t') || !std::getline(fields, b, '\t') ||
        !std::getline(fields, c) || !Unescape(a, e.temporary) || !Unescape(b, e.old) ||
        !Unescape(c, e.target))
      return false;
    entries.push_back(std::move(e));
  }
  return false;  // no end line: the journal was never whole
}

RenameRecovery RecoverRenameJournal(const std::string& folder, DataManager* data) {
  RenameRecovery result;
  RenamePhase phase = RenamePhase::kLeaving;
  std::vector<RenameJournalEntry> entries;
  if (!RenameJournal::Read(folder, phase, entries)) {
    // A journal that cannot be read whole still counts as found, with all counts 0 and no file
    // moved.
    result.found = Exists(RenameJournal::PathIn(folder));
    return result;
  }
  result.found = true;
  // Going back from the new names: every file first to its temporary name, so that no old
  // name is still held by another file of the run when its own file comes back to it.
  if (phase == RenamePhase::kReturning)
    for (const RenameJournalEntry& e : entries)
      if (!Exists(Join(folder, e.temporary)) && Exists(Join(folder, e.target)))
        MoveName(folder, e.target, e.temporary, data);
  const bool forward = phase == RenamePhase::kArriving;
  for (const RenameJournalEntry& e : entries) {
    // Nothing at the temporary name leaves nothing to move here, which also lets a repeated
    // recovery pass over files it placed before.
    if (!Exists(Join(folder, e.temporary))) continue;
    const std::string wanted = forward ? e.target : e.old;
    // With b.jpg taken, the file becomes b_1.jpg and is counted both as finished or restored and
    // as renamedAside.
    const std::string name = FreeName(folder, wanted);
    if (name.empty() || !MoveName(folder, e.temporary, name, data)) {
      result.stillTemporary.push_back(Join(folder, e.temporary));
      continue;
    }
    (forward ? result.finished : result.restored)++;
    if (name != wanted) ++result.renamedAside;
  }
  // While a file is still temporary the journal stays, so a later recovery can try that file
  // again.
  if (result.stillTemporary.empty()) RenameJournal::Remove(folder);
  return result;
}

}  // namespace model

namespace model {

std::string RenameRecoveryText(const std::string& folder, const RenameRecovery& recovery) {
  if (!recovery.found) return {};
  std::string text = resources::LoadString(kStringRecovered);
  for (const std::string& value :
       {folder, std::to_string(recovery.finished), std::to_string(recovery.restored)}) {
    const std::size_t at = text.find("%s");
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
  }
  if (!recovery.stillTemporary.empty()) {
    text += "\n\n" + resources::LoadString(kStringStillTemporary);
    for (const std::string& path : recovery.stillTemporary) text += "\n" + path;
  }
  return text;
}

// True for a damaged journal too, since only the name is looked up.
bool HasRenameJournal(const std::string& folder) {
  return Exists(RenameJournal::PathIn(folder));
}

}  // namespace model
