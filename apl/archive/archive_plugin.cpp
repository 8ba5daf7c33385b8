// The bundled archive plug-in over libarchive: lists and extracts ZIP, 7z, tar (plain or
// compressed with gzip, bzip2 or xz) and RAR archives, and creates ZIP archives. ZIP members
// may be encrypted; the password comes from the host's password function and stays in memory
// only while the archive is open.
//
// The plug-in writes nothing but the one file or buffer the host names, never more bytes than
// the member's listed size, and never creates links or folders: where members land on disk is
// the host's decision.
#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "plugins/plugin_abi.h"

namespace {

constexpr uint32_t kZipId = PI_FORMAT_ID('Z', 'I', 'P', 0);
constexpr uint32_t kSevenZipId = PI_FORMAT_ID('7', 'Z', 0, 0);
constexpr uint32_t kTarId = PI_FORMAT_ID('T', 'A', 'R', 0);
constexpr uint32_t kRarId = PI_FORMAT_ID('R', 'A', 'R', 0);

const AMP_FormatInfoS kFormats[] = {
    {AMP_FORMAT_READ | AMP_FORMAT_WRITE, kZipId, "ZIP archive", "ZIP", "zip\0", "ZIP", 0, 0,
     nullptr},
    {AMP_FORMAT_READ, kSevenZipId, "7-Zip archive", "7Z", "7z\0", "7Z", 0, 0, nullptr},
    {AMP_FORMAT_READ, kTarId, "Tape archive", "TAR", "tar\0tgz\0tbz\0tbz2\0txz\0", "TAR", 0, 0,
     nullptr},
    {AMP_FORMAT_READ, kRarId, "RAR archive", "RAR", "rar\0", "RAR", 0, 0, nullptr},
};
const PI_PlugInInfoS kInfo = {
    0,       0, "Archives (ZIP, 7z, tar, RAR)", 0, int32_t(sizeof kFormats / sizeof kFormats[0]),
    kFormats};

constexpr size_t kBlock = 1 << 20;  // bytes read or written per step
// A member may unpack to this many times the archive bytes read for it, and this much more:
// pictures hardly compress, while a bomb of zeros unpacks a thousand times. The slack keeps
// small members and the reader's read-ahead from ever being mistaken for one.
constexpr uint64_t kMaxExpansion = 200;
constexpr uint64_t kExpansionSlack = uint64_t(1) << 20;
// This plug-in's own code (with its own text, below) for a member that unpacks past that.
constexpr int32_t kErrExpandsTooFar = -1001;
constexpr uint64_t kFileTimeEpoch = 116444736000000000ull;

// The add-parameter block: its own size first, then the compression level (0 stores, 9
// packs hardest) and an optional password that encrypts every added member (AES-256).
struct AddParams {
  uint32_t size;
  uint32_t flags;
  int32_t level;
  char password[128];
};

// Where the plug-in keeps its own data in a member record (bytes the host does not read):
// the member's position among the archive's entries, so extraction finds it without a
// second walk by name.
constexpr size_t kOrdinalOffset = 4;
// A bit of the first byte the plug-in keeps for itself: the member's data is encrypted.
constexpr uint8_t kEncryptedMark = 0x01;

void Wipe(std::string& secret) {
  if (!secret.empty()) explicit_bzero(secret.data(), secret.size());
  secret.clear();
}

using Reader = std::unique_ptr<struct archive, decltype(&archive_read_free)>;

struct Archive {
  std::mutex mutex;
  std::string path;
  AMP_PasswordFn passwordFn = nullptr;
  void* passwordContext = nullptr;
  std::string password;
  bool havePassword = false;
  std::vector<AMP_FileInfoS> members;
  // A reader left after the data of entry `readerOrdinal`: the next extraction further on
  // goes on from there instead of walking the headers again.
  Reader reader{nullptr, archive_read_free};
  int64_t readerOrdinal = -1;
  // Writing.
  // The writer's options (level, encryption) come with the first files, and libarchive
  // takes options only before it opens: the writer opens on the file made at creation then.
  struct archive* writer = nullptr;
  int fd = -1;
  bool writerOpen = false;

  ~Archive() {
    Wipe(password);
    if (writer) archive_write_free(writer);
    if (fd >= 0) close(fd);
  }
};

// One incremental extraction into the host's buffer.
struct Decode {
  Archive* archive;
  Reader reader{nullptr, archive_read_free};
  int64_t ordinal = -1;
  bool encrypted = false;
  uint8_t* buffer = nullptr;
  uint32_t size = 0;
  uint32_t delivered = 0;
  PI_ProgressFn progress = nullptr;
  void* progressContext = nullptr;
  int64_t rawStart = 0;  // the raw input's count when the member's data began
};

uint32_t Ordinal(const AMP_FileInfoS& member) {
  uint32_t v;
  std::memcpy(&v, member.reserved + kOrdinalOffset - 1, sizeof v);
  return v;
}

void SetOrdinal(AMP_FileInfoS& member, uint32_t v) {
  std::memcpy(member.reserved + kOrdinalOffset - 1, &v, sizeof v);
}

Reader NewReader(const Archive& a, int* error) {
  Reader r(archive_read_new(), archive_read_free);
  if (!r) {
    *error = AMP_ERR_DISABLED;
    return r;
  }
  archive_read_support_filter_all(r.get());
  archive_read_support_format_zip(r.get());
  archive_read_support_format_7zip(r.get());
  archive_read_support_format_tar(r.get());
  archive_read_support_format_rar(r.get());
  archive_read_support_format_rar5(r.get());
  if (a.havePassword) archive_read_add_passphrase(r.get(), a.password.c_str());
  struct stat st;
  if (stat(a.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = AMP_ERR_NO_ARCHIVE;
    return Reader(nullptr, archive_read_free);
  }
  if (archive_read_open_filename(r.get(), a.path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    *error = errno == EACCES ? AMP_ERR_NO_ARCHIVE : AMP_ERR_FORMAT;
    return Reader(nullptr, archive_read_free);
  }
  *error = 0;
  return r;
}

// The member's name as the host sees it: '\' separators, no trailing separator. False when
// it does not fit the record.
bool HostName(const char* name, bool folder, char (&out)[304]) {
  if (!name) return false;
  std::string text(name);
  for (char& c : text)
    if (c == '/') c = '\\';
  while (folder && !text.empty() && text.back() == '\\') text.pop_back();
  if (text.empty() || text.size() >= sizeof out) return false;
  std::memset(out, 0, sizeof out);
  std::memcpy(out, text.data(), text.size());
  return true;
}

const char* EntryName(struct archive_entry* e) {
  const char* utf8 = archive_entry_pathname_utf8(e);
  return utf8 ? utf8 : archive_entry_pathname(e);
}

// Lists the regular files and folders. Links, devices and members too big for the record are
// left out: the host would only turn them into something they are not.
int ListMembers(Archive& a, bool* encrypted) {
  int error = 0;
  Reader r = NewReader(a, &error);
  if (!r) return error;
  a.members.clear();
  *encrypted = false;
  struct archive_entry* e = nullptr;
  uint32_t ordinal = 0;
  for (;; ++ordinal) {
    const int rc = archive_read_next_header(r.get(), &e);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN)
      return a.members.empty() && ordinal == 0 ? AMP_ERR_FORMAT : AMP_ERR_CORRUPT;
    const mode_t type = archive_entry_filetype(e);
    const bool folder = type == AE_IFDIR;
    if (!folder && (type != AE_IFREG || archive_entry_hardlink(e))) continue;
    const int64_t size = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
    if (size < 0 || size > int64_t(UINT32_MAX)) continue;
    AMP_FileInfoS m{};
    if (!HostName(EntryName(e), folder, m.name)) continue;
    m.flags = folder ? AMP_FILE_FOLDER : 0;
    m.size = folder ? 0 : uint32_t(size);
    const uint64_t ticks = kFileTimeEpoch +
                           uint64_t(std::max<int64_t>(archive_entry_mtime(e), 0)) * 10000000ull +
                           uint64_t(archive_entry_mtime_nsec(e)) / 100;
    m.modified[0] = uint32_t(ticks);
    m.modified[1] = uint32_t(ticks >> 32);
    SetOrdinal(m, ordinal);
    if (!folder && archive_entry_is_data_encrypted(e)) {
      *encrypted = true;
      m.reserved[0] |= kEncryptedMark;
    }
    a.members.push_back(m);
  }
  return 0;
}

// A reader whose last header read is the member's; takes the cached reader when it has not
// passed the member yet.
Reader ReaderAt(Archive& a, const AMP_FileInfoS& member, bool* encrypted, int* error) {
  const uint32_t ordinal = Ordinal(member);
  Reader r(nullptr, archive_read_free);
  int64_t position = -1;
  if (a.reader && a.readerOrdinal < int64_t(ordinal)) {
    r = std::move(a.reader);
    position = a.readerOrdinal;
  } else {
    r = NewReader(a, error);
    if (!r) return r;
  }
  a.reader.reset();
  a.readerOrdinal = -1;
  struct archive_entry* e = nullptr;
  while (position < int64_t(ordinal)) {
    const int rc = archive_read_next_header(r.get(), &e);
    if (rc == ARCHIVE_EOF || rc < ARCHIVE_WARN) {
      *error = rc == ARCHIVE_EOF ? AMP_ERR_NO_MEMBER : AMP_ERR_CORRUPT;
      return Reader(nullptr, archive_read_free);
    }
    ++position;
  }
  char name[304];
  const bool folder = archive_entry_filetype(e) == AE_IFDIR;
  if (!e || !HostName(EntryName(e), folder, name) ||
      std::strncmp(name, member.name, sizeof name) != 0 || folder) {
    *error = AMP_ERR_NO_MEMBER;
    return Reader(nullptr, archive_read_free);
  }
  *encrypted = archive_entry_is_data_encrypted(e) != 0;
  *error = 0;
  return r;
}

// The code for a failed data read: an encrypted member that does not decrypt wants another
// password.
int ReadFailure(bool encrypted) {
  return encrypted ? AMP_ERR_PASSWORD : AMP_ERR_CORRUPT;
}

// Reads the member's data into `sink`, at most `size` bytes; -2 when the data is longer or
// shorter than that.
// What a member unpacks to, held against the archive bytes read for it since `start` (the
// raw input's count when the member's data began).
class ExpansionBound {
 public:
  explicit ExpansionBound(struct archive* r) : r_(r), start_(RawBytes(r)) {}
  bool Allows(uint64_t unpacked) const {
    const int64_t read = RawBytes(r_) - start_;
    return unpacked <= uint64_t(std::max<int64_t>(read, 0)) * kMaxExpansion + kExpansionSlack;
  }

 private:
  static int64_t RawBytes(struct archive* r) { return archive_filter_bytes(r, -1); }
  struct archive* r_;
  int64_t start_;
};

template <typename Sink>
int ReadInto(struct archive* r, uint32_t size, bool encrypted, PI_ProgressFn progress,
             void* context, Sink&& sink) {
  std::vector<uint8_t> block(kBlock);
  uint64_t done = 0;
  const ExpansionBound bound(r);
  for (;;) {
    const la_ssize_t n = archive_read_data(r, block.data(), block.size());
    if (n < 0) return ReadFailure(encrypted);
    if (n == 0) break;
    if (done + uint64_t(n) > size) return AMP_ERR_CORRUPT;
    if (!bound.Allows(done + uint64_t(n))) return kErrExpandsTooFar;
    if (int rc = sink(block.data(), size_t(n)); rc != 0) return rc;
    done += uint64_t(n);
    if (progress &&
        progress(context, int32_t(done * 10000 / std::max<uint32_t>(size, 1)), 10000) == 0)
      return AMP_ERR_CANCELLED;
  }
  return done == size ? 0 : AMP_ERR_CORRUPT;
}

// The host's password for this archive: -9 when the user gave none.
int AskPassword(Archive& a, uint32_t flags) {
  if (!a.passwordFn) return AMP_ERR_CANCELLED;
  std::string buffer(256, '\0');
  const int rc =
      a.passwordFn(a.passwordContext, flags, nullptr, uint32_t(buffer.size()), buffer.data());
  if (rc != 0) {
    Wipe(buffer);
    return AMP_ERR_CANCELLED;
  }
  buffer.back() = '\0';
  Wipe(a.password);
  a.password.assign(buffer.c_str());
  a.havePassword = true;
  Wipe(buffer);
  return 0;
}

// Whether the password opens the archive: its smallest encrypted member is decrypted whole,
// so that its checksum, not only the password's one-byte check, has to agree.
int CheckPassword(Archive& a) {
  const AMP_FileInfoS* smallest = nullptr;
  for (const AMP_FileInfoS& m : a.members) {
    if ((m.flags & AMP_FILE_FOLDER) || !(m.reserved[0] & kEncryptedMark)) continue;
    if (!smallest || m.size < smallest->size) smallest = &m;
  }
  if (!smallest) return 0;
  int error = 0;
  bool encrypted = false;
  Reader r = ReaderAt(a, *smallest, &encrypted, &error);
  if (!r) return error;
  const int rc = ReadInto(r.get(), smallest->size, true, nullptr, nullptr,
                          [](const uint8_t*, size_t) { return 0; });
  return rc == 0 ? 0 : AMP_ERR_PASSWORD;
}

AddParams DefaultParams() {
  AddParams p{};
  p.size = sizeof p;
  p.level = 6;
  return p;
}

// Sets the writer's options from the add parameters and opens it on the archive's file.
int OpenWriter(Archive& a, const AddParams& p) {
  const std::string level = std::to_string(std::clamp(p.level, 0, 9));
  if (archive_write_set_format_option(a.writer, "zip", "compression-level", level.c_str()) <
      ARCHIVE_WARN)
    return AMP_ERR_PARAM;
  if (p.password[0] &&
      (archive_write_set_format_option(a.writer, "zip", "encryption", "aes256") != ARCHIVE_OK ||
       archive_write_set_passphrase(a.writer, p.password) != ARCHIVE_OK))
    return AMP_ERR_NOT_IMPLEMENTED;
  if (archive_write_open_fd(a.writer, a.fd) != ARCHIVE_OK) return AMP_ERR_OUTPUT;
  a.writerOpen = true;
  return 0;
}

int AddOne(Archive& a, const char* source, const char* name) {
  struct stat st;
  if (lstat(source, &st) != 0) return AMP_ERR_PARAM;
  std::string inside(name);
  for (char& c : inside)
    if (c == '\\') c = '/';
  if (inside.empty()) return AMP_ERR_PARAM;
  struct archive_entry* e = archive_entry_new();
  if (!e) return AMP_ERR_DISABLED;
  std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> entry(e, archive_entry_free);
  archive_entry_set_pathname_utf8(e, inside.c_str());
  archive_entry_set_mtime(e, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  if (S_ISDIR(st.st_mode)) {
    archive_entry_set_filetype(e, AE_IFDIR);
    archive_entry_set_perm(e, 0755);
    return archive_write_header(a.writer, e) == ARCHIVE_OK ? 0 : AMP_ERR_OUTPUT;
  }
  if (!S_ISREG(st.st_mode)) return AMP_ERR_PARAM;
  // O_NONBLOCK: should the name have become a FIFO since the lstat, the open must not wait.
  const int fd = open(source, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return AMP_ERR_PARAM;
  archive_entry_set_filetype(e, AE_IFREG);
  archive_entry_set_perm(e, 0644);
  archive_entry_set_size(e, st.st_size);
  int result = archive_write_header(a.writer, e) == ARCHIVE_OK ? 0 : AMP_ERR_OUTPUT;
  std::vector<uint8_t> block(kBlock);
  int64_t left = st.st_size;
  while (result == 0 && left > 0) {
    const ssize_t n =
        read(fd, block.data(), size_t(std::min<int64_t>(left, int64_t(block.size()))));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      result = AMP_ERR_PARAM;  // the file shrank or cannot be read
      break;
    }
    if (archive_write_data(a.writer, block.data(), size_t(n)) != n) result = AMP_ERR_OUTPUT;
    left -= n;
  }
  close(fd);
  return result;
}

}  // namespace

extern "C" {

int32_t AMP_Init(const PI_HostInfoS* host) {
  return host ? 0 : AMP_ERR_PARAM;
}

int32_t AMP_Free(void) {
  return 0;
}

int32_t AMP_GetPlugInInfo(const void** info) {
  if (!info) return AMP_ERR_PARAM;
  *info = &kInfo;
  return 0;
}

int32_t AMP_OpenArchive(const AMP_OpenRequestS* request, AMP_HARCHIVE* handle) {
  if (!request || !request->path || !handle) return AMP_ERR_PARAM;
  *handle = nullptr;
  auto a = std::make_unique<Archive>();
  a->path = request->path;
  a->passwordFn = request->password;
  a->passwordContext = request->context;
  bool encrypted = false;
  if (int rc = ListMembers(*a, &encrypted); rc != 0) return rc;
  if (encrypted) {
    if (int rc = AskPassword(*a, AMP_PW_ARCHIVE); rc != 0) return rc;
    if (int rc = CheckPassword(*a); rc != 0) return rc;
  }
  *handle = a.release();
  return 0;
}

int32_t AMP_CloseArchive(AMP_HARCHIVE handle, void* zeroed12) {
  (void)zeroed12;
  if (!handle) return AMP_ERR_PARAM;
  std::unique_ptr<Archive> a(static_cast<Archive*>(handle));
  int result = 0;
  if (a->writer) {
    if (!a->writerOpen) result = OpenWriter(*a, DefaultParams());  // an empty archive
    if (result == 0 && archive_write_close(a->writer) != ARCHIVE_OK) result = AMP_ERR_OUTPUT;
    if (close(a->fd) != 0 && result == 0) result = AMP_ERR_OUTPUT;
    a->fd = -1;
  }
  return result;
}

int32_t AMP_GetArchiveInfo(AMP_HARCHIVE handle, AMP_ArchiveInfoS* info) {
  if (!handle || !info) return AMP_ERR_PARAM;
  auto* a = static_cast<Archive*>(handle);
  std::lock_guard lock(a->mutex);
  info->count = int32_t(a->members.size());
  info->files = a->members.empty() ? nullptr : a->members.data();
  return 0;
}

int32_t AMP_FileDecode(AMP_HARCHIVE handle, const AMP_FileInfoS* member,
                       const AMP_ExtractTargetS* target) {
  if (!handle || !member || !target || (!target->path && !target->buffer)) return AMP_ERR_PARAM;
  auto* a = static_cast<Archive*>(handle);
  std::lock_guard lock(a->mutex);
  int error = 0;
  bool encrypted = false;
  Reader r = ReaderAt(*a, *member, &encrypted, &error);
  if (!r) return error;
  int result = 0;
  if (target->buffer) {
    auto* out = static_cast<uint8_t*>(target->buffer);
    size_t at = 0;
    result = ReadInto(r.get(), member->size, encrypted, target->progress, target->progressContext,
                      [&](const uint8_t* bytes, size_t n) {
                        std::memcpy(out + at, bytes, n);
                        at += n;
                        return 0;
                      });
  } else {
    const int fd = open(target->path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return AMP_ERR_OUTPUT;
    result = ReadInto(r.get(), member->size, encrypted, target->progress, target->progressContext,
                      [&](const uint8_t* bytes, size_t n) {
                        while (n > 0) {
                          const ssize_t w = write(fd, bytes, n);
                          if (w < 0 && errno == EINTR) continue;
                          if (w <= 0) return AMP_ERR_OUTPUT;
                          bytes += w;
                          n -= size_t(w);
                        }
                        return 0;
                      });
    if (close(fd) != 0 && result == 0) result = AMP_ERR_OUTPUT;
  }
  if (result == 0) {
    a->reader = std::move(r);
    a->readerOrdinal = Ordinal(*member);
  }
  return result;
}

int32_t AMP_FileDecodeStart(AMP_HARCHIVE handle, AMP_HDECODE* decode, const AMP_FileInfoS* member,
                            const AMP_ExtractTargetS* target) {
  if (!handle || !decode || !member || !target || !target->buffer) return AMP_ERR_PARAM;
  *decode = nullptr;
  auto* a = static_cast<Archive*>(handle);
  std::lock_guard lock(a->mutex);
  auto d = std::make_unique<Decode>();
  int error = 0;
  d->reader = ReaderAt(*a, *member, &d->encrypted, &error);
  if (!d->reader) return error;
  d->archive = a;
  d->ordinal = Ordinal(*member);
  d->buffer = static_cast<uint8_t*>(target->buffer);
  d->size = member->size;
  d->progress = target->progress;
  d->progressContext = target->progressContext;
  d->rawStart = archive_filter_bytes(d->reader.get(), -1);
  if (d->size == 0) {
    uint8_t extra;
    const la_ssize_t n = archive_read_data(d->reader.get(), &extra, 1);
    if (n < 0) return ReadFailure(d->encrypted);
    if (n > 0) return AMP_ERR_CORRUPT;
  }
  *decode = d.release();
  return 0;
}

int32_t AMP_FileDecodeStep(AMP_HDECODE handle, AMP_ExtractStatusS* status) {
  if (!handle || !status) return AMP_ERR_PARAM;
  auto* d = static_cast<Decode*>(handle);
  if (d->delivered < d->size) {
    const size_t want = std::min<size_t>(d->size - d->delivered, kBlock);
    const la_ssize_t n = archive_read_data(d->reader.get(), d->buffer + d->delivered, want);
    if (n < 0) return ReadFailure(d->encrypted);
    if (n == 0) return AMP_ERR_CORRUPT;  // shorter than listed
    d->delivered += uint32_t(n);
    const int64_t read = archive_filter_bytes(d->reader.get(), -1) - d->rawStart;
    if (d->delivered > uint64_t(std::max<int64_t>(read, 0)) * kMaxExpansion + kExpansionSlack)
      return kErrExpandsTooFar;
    if (d->delivered == d->size) {
      // The data must end here: a member longer than listed is corrupt.
      uint8_t extra;
      const la_ssize_t more = archive_read_data(d->reader.get(), &extra, 1);
      if (more < 0) return ReadFailure(d->encrypted);
      if (more > 0) return AMP_ERR_CORRUPT;
    }
    if (d->progress && d->progress(d->progressContext,
                                   int32_t(uint64_t(d->delivered) * 10000 / d->size), 10000) == 0)
      return AMP_ERR_CANCELLED;
  }
  status->delivered = d->delivered;
  return 0;
}

int32_t AMP_FileDecodeStop(AMP_HDECODE handle) {
  if (!handle) return AMP_ERR_PARAM;
  std::unique_ptr<Decode> d(static_cast<Decode*>(handle));
  if (d->delivered == d->size) {
    std::lock_guard lock(d->archive->mutex);
    d->archive->reader = std::move(d->reader);
    d->archive->readerOrdinal = d->ordinal;
  }
  return 0;
}

int32_t AMP_CreateArchive(const AMP_CreateRequestS* request, AMP_HARCHIVE* handle) {
  if (!request || !request->path || !handle) return AMP_ERR_PARAM;
  *handle = nullptr;
  if (request->formatId != kZipId) return AMP_ERR_NOT_IMPLEMENTED;
  auto a = std::make_unique<Archive>();
  a->path = request->path;
  a->writer = archive_write_new();
  if (!a->writer) return AMP_ERR_DISABLED;
  if (archive_write_set_format_zip(a->writer) != ARCHIVE_OK) return AMP_ERR_DISABLED;
  // Nothing is written through a link at the archive's own name.
  a->fd = open(a->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (a->fd < 0) return AMP_ERR_OUTPUT;
  *handle = a.release();
  return 0;
}

int32_t AMP_GetDefaultAddParams(uint32_t formatId, uint32_t* size, void* buffer) {
  if (!size) return AMP_ERR_PARAM;
  if (formatId != kZipId) return AMP_ERR_NOT_IMPLEMENTED;
  if (!buffer || *size < sizeof(AddParams)) {
    *size = sizeof(AddParams);
    return AMP_ERR_PARAM;
  }
  const AddParams p = DefaultParams();
  std::memcpy(buffer, &p, sizeof p);
  *size = sizeof p;
  return 0;
}

int32_t AMP_AddFiles(AMP_HARCHIVE handle, const void* params, const AMP_FileListS* files,
                     uint32_t* zeroed) {
  (void)zeroed;
  if (!handle || !files || !files->sources || !files->names) return AMP_ERR_PARAM;
  auto* a = static_cast<Archive*>(handle);
  std::lock_guard lock(a->mutex);
  if (!a->writer) return AMP_ERR_PARAM;
  AddParams p = DefaultParams();
  if (params) {
    uint32_t given;
    std::memcpy(&given, params, sizeof given);
    if (given < sizeof p) return AMP_ERR_PARAM;
    std::memcpy(&p, params, sizeof p);
    p.password[sizeof p.password - 1] = '\0';
  }
  if (!a->writerOpen) {
    if (int rc = OpenWriter(*a, p); rc != 0) {
      explicit_bzero(p.password, sizeof p.password);
      return rc;
    }
  }
  explicit_bzero(p.password, sizeof p.password);
  int32_t count = 0;
  while (files->sources[count] && files->names[count]) ++count;
  for (int32_t i = 0; i < count; ++i) {
    if (files->progress && files->progress(files->progressContext, i, count, 0, 0) == 0)
      return AMP_ERR_CANCELLED;
    if (int rc = AddOne(*a, files->sources[i], files->names[i]); rc != 0) return rc;
  }
  if (files->progress) files->progress(files->progressContext, count, count, 0, 0);
  return 0;
}

int32_t AMP_GetError(int32_t code, char* buffer, uint32_t size) {
  if (code != kErrExpandsTooFar || !buffer || size == 0) return AMP_ERR_PARAM;
  // Every other code this plug-in returns is a standard one.
  const char* text =
      "壓縮檔中的成員解壓縮後超過其壓縮資料的 200 倍，可能是惡意製作的壓縮檔；已停止解壓縮。";
  std::snprintf(buffer, size, "%s", text);
  return 0;
}

}  // extern "C"
