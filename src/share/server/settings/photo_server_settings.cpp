/*
 * Moves the photo web server's settings record between memory and the registry through one table,
 * in which each row ties a key and a value name to a member of the record. Load and the save calls
 * walk that table in its order, and the type of the member in a row picks how the value is
 * converted. Load finishes with Validate, while the save calls write what the record holds
 * unchecked. The DNS password takes a detour: its row carries only a reference, and a full save
 * hands the password to the secret store first. The remaining functions work on records and
 * strings in memory: checks, defaults, page fitting and the text form of the block list.
 */
#include "share/server/settings/photo_server_settings.h"

#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <variant>

#include "foundation/registry/reg_key.h"
#include "platform/folders.h"
#include "share/server/settings/dns_secret.h"

namespace share {
namespace {

using S = PhotoServerSettings;
// A plain function pointer that picks a member out of a record. The unary plus in the table's rows
// turns each captureless lambda into such a pointer, so its return type decides which alternative
// of Member the row gets.
template <class T>
using Ref = T& (*)(S&);

// What "Pwd" stands for: the account, whose password lives in the secret store.
struct PasswordField {
  // A type of its own, so that the visitors treat the password apart from the ordinary strings.
  PhotoServerDnsAccount& (*account)(S&);
};
// "Share-ID": a 64-bit id as exactly eight bytes, low half first.
struct ShareIdField {
  std::int64_t& (*id)(S&);
};

using Member = std::variant<Ref<bool>, Ref<DWORD>, Ref<int>, Ref<std::string>, ShareIdField,
                            Ref<std::vector<std::string>>, PasswordField>;

// One stored value: the key below "Settings" that holds it ("" for "Settings" itself), its
// name and the member it fills.
struct Field {
  const char* key;
  const char* name;
  // Its alternative also fixes the stored format: bool, DWORD and int as a DWORD, strings and the
  // block list as text, "Share-ID" as binary.
  Member member;
};

// With the closing backslash, so only keys below "HTML" match it.
constexpr const char* kHtmlPrefix = "HTML\\";
// One fixed id, so a new password replaces the stored one instead of adding a second secret.
constexpr const char* kSecretId = "dns-account";

// Every value in the order of loading and saving: one row per value.
const std::vector<Field>& Fields() {
  // Built once, at the first call. The order matters: a malformed "Share-ID" ends a load, so the
  // rows below it are then not read, and a failing write leaves the rows below it unwritten.
  // "Run-State" is last and so is written only after all the other rows succeeded.
  static const std::vector<Field> fields = {
      {"", "DB-Path", +[](S& s) -> std::string& { return s.paths.dbPath; }},
      {"", "SRV-Path", +[](S& s) -> std::string& { return s.paths.srvPath; }},
      {"", "SVC-Path", +[](S& s) -> std::string& { return s.paths.svcPath; }},
      {"", "MON-Path", +[](S& s) -> std::string& { return s.paths.monPath; }},
      {"Log", "Enable", +[](S& s) -> bool& { return s.log.enable; }},
      {"Log", "Max-Size-MB", +[](S& s) -> DWORD& { return s.log.maxSizeMB; }},
      {"Log", "Use-Max-Size", +[](S& s) -> bool& { return s.log.useMaxSize; }},
      {"Log", "Path", +[](S& s) -> std::string& { return s.log.path; }},
      {"Server", "IP-Address", +[](S& s) -> std::string& { return s.server.ipAddress; }},
      {"Server", "Port", +[](S& s) -> DWORD& { return s.server.port; }},
      {"Server", "Connection-Timeout-Sec",
       +[](S& s) -> DWORD& { return s.server.connectionTimeoutSec; }},
      {"Server", "RunOnExit", +[](S& s) -> bool& { return s.server.runOnExit; }},
      {"Server", "RunMonitor", +[](S& s) -> bool& { return s.server.runMonitor; }},
      {"Server", "AutoStart", +[](S& s) -> bool& { return s.server.autoStart; }},
      {"Advanced", "DB-Pool-Size", +[](S& s) -> DWORD& { return s.advanced.dbPoolSize; }},
      {"Advanced", "DB-Pool-Timeout-Sec",
       +[](S& s) -> DWORD& { return s.advanced.dbPoolTimeoutSec; }},
      {"Advanced", "TH-Pool-Size", +[](S& s) -> DWORD& { return s.advanced.thPoolSize; }},
      // Spelled so in every installed store.
      {"Advanced", "Tbumb-Expiration-Minutes",
       +[](S& s) -> DWORD& { return s.advanced.thumbExpirationMinutes; }},
      {"Advanced", "Recv-Buf-Size", +[](S& s) -> DWORD& { return s.advanced.recvBufSize; }},
      {"Advanced", "Send-Buf-Size", +[](S& s) -> DWORD& { return s.advanced.sendBufSize; }},
      {"Advanced", "Session-Expiration-Seconds",
       +[](S& s) -> DWORD& { return s.advanced.sessionExpirationSeconds; }},
      {"Advanced", "DNS-Update-Seconds",
       +[](S& s) -> DWORD& { return s.advanced.dnsUpdateSeconds; }},
      {"HTML\\HomePage", "Type", +[](S& s) -> int& { return s.html.homePage.type; }},
      {"HTML\\HomePage", "Use-Bkg-Image",
       +[](S& s) -> bool& { return s.html.homePage.useBkgImage; }},
      {"HTML\\HomePage", "Text", +[](S& s) -> std::string& { return s.html.homePage.text; }},
      {"HTML\\HomePage", "Bkg-Image",
       +[](S& s) -> std::string& { return s.html.homePage.bkgImage; }},
      {"HTML\\HomePage", "Share-ID",
       ShareIdField{+[](S& s) -> std::int64_t& { return s.html.homePage.shareId; }}},
      {"HTML\\Header", "Text", +[](S& s) -> std::string& { return s.html.header.text; }},
      {"HTML\\Header", "Use-Bkg-Image", +[](S& s) -> bool& { return s.html.header.useBkgImage; }},
      {"HTML\\Header", "Bkg-Image", +[](S& s) -> std::string& { return s.html.header.bkgImage; }},
      {"HTML\\Header", "Use-Text", +[](S& s) -> bool& { return s.html.header.useText; }},
      {"HTML\\Header", "Height", +[](S& s) -> int& { return s.html.header.height; }},
      {"HTML\\View", "Thumb-Label", +[](S& s) -> DWORD& { return s.html.view.thumbLabel; }},
      {"HTML\\View", "Thumb-Rows", +[](S& s) -> DWORD& { return s.html.view.thumbRows; }},
      {"HTML\\View", "Thumb-Cols", +[](S& s) -> DWORD& { return s.html.view.thumbCols; }},
      {"HTML\\View", "Thumb-Width", +[](S& s) -> int& { return s.html.view.thumbWidth; }},
      {"HTML\\View", "Thumb-Height", +[](S& s) -> int& { return s.html.view.thumbHeight; }},
      {"HTML\\View", "Thumb-Quality", +[](S& s) -> DWORD& { return s.html.view.thumbQuality; }},
      {"HTML\\View", "IMG-Label", +[](S& s) -> DWORD& { return s.html.view.imgLabel; }},
      {"HTML\\View", "IMG-Width", +[](S& s) -> int& { return s.html.view.imgWidth; }},
      {"HTML\\View", "IMG-Height", +[](S& s) -> int& { return s.html.view.imgHeight; }},
      {"HTML\\View", "IMG-Quality", +[](S& s) -> DWORD& { return s.html.view.imgQuality; }},
      {"HTML\\View", "IMG-Max-Width", +[](S& s) -> DWORD& { return s.html.view.imgMaxWidth; }},
      {"HTML\\View", "IMG-Max-Height", +[](S& s) -> DWORD& { return s.html.view.imgMaxHeight; }},
      {"HTML\\Page", "Bkg-Color-Type", +[](S& s) -> int& { return s.html.page.bkgColorType; }},
      {"HTML\\Page", "Bkg-Color", +[](S& s) -> DWORD& { return s.html.page.bkgColor; }},
      {"HTML\\Page", "Width", +[](S& s) -> DWORD& { return s.html.page.width; }},
      {"HTML\\Page", "Height", +[](S& s) -> DWORD& { return s.html.page.height; }},
      {"HTML\\Page", "Tree-Width", +[](S& s) -> DWORD& { return s.html.page.treeWidth; }},
      {"HTML\\Page", "Auto-Height", +[](S& s) -> bool& { return s.html.page.autoHeight; }},
      {"HTML\\Page", "Caption-Bkg-Color",
       +[](S& s) -> DWORD& { return s.html.page.captionBkgColor; }},
      {"HTML\\Page", "Caption-Text-Color",
       +[](S& s) -> DWORD& { return s.html.page.captionTextColor; }},
      {"HTML\\Page", "Bkg-Image", +[](S& s) -> std::string& { return s.html.page.bkgImage; }},
      {"IP-Restrictions", "Deny",
       +[](S& s) -> std::vector<std::string>& { return s.ipRestrictions; }},
      {"Shared-Roots", "WebSite-Name",
       +[](S& s) -> std::string& { return s.sharedRoots.websiteName; }},
      {"Shared-Roots", "Welcome-Page", +[](S& s) -> bool& { return s.sharedRoots.welcomePage; }},
      {"Shared-Roots", "EmailLink", +[](S& s) -> bool& { return s.sharedRoots.emailLink; }},
      {"DNS", "Name", +[](S& s) -> std::string& { return s.dns.name; }},
      {"DNS", "Domain", +[](S& s) -> std::string& { return s.dns.domain; }},
      {"DNS", "Email", +[](S& s) -> std::string& { return s.dns.email; }},
      {"DNS", "Pwd", PasswordField{+[](S& s) -> PhotoServerDnsAccount& { return s.dns; }}},
      {"DNS", "Server", +[](S& s) -> std::string& { return s.dns.server; }},
      {"DNS", "User-DNS", +[](S& s) -> std::string& { return s.dns.userDns; }},
      {"", "Run-State", +[](S& s) -> bool& { return s.runState; }},
  };
  return fields;
}

// The keys of one load or save, each opened once below "Settings".
class Keys {
 public:
  Keys() {
    root_.Open(platform::HKEY_LOCAL_MACHINE, kPhotoServerRootKey);
    settings_.OpenChild(root_, kPhotoServerSettingsKey);
  }
  const foundation::RegKey& Settings() const { return settings_; }
  // Opens a child key when a row first asks for it and hands the same object to later rows. The
  // keys sit behind pointers in the map and live as long as this object, so the references handed
  // out must not outlive it.
  foundation::RegKey& Of(const char* key) {
    if (!*key) return settings_;
    // Creates an empty slot for a key not met before; the test below then fills it.
    auto& slot = children_[key];
    if (!slot) {
      slot = std::make_unique<foundation::RegKey>();
      slot->OpenChild(settings_, key);
    }
    return *slot;
  }

 private:
  foundation::RegKey root_;
  foundation::RegKey settings_;
  std::map<std::string, std::unique_ptr<foundation::RegKey>> children_;
};

// A stored string up to its terminating zero; nullopt when there is none.
std::optional<std::string> ReadString(const foundation::RegKey& key, const char* name) {
  DWORD size = 0;
  const auto data = key.GetString(name, &size);
  if (!data) return std::nullopt;
  const char* text = reinterpret_cast<const char*>(data.get());
  // The search is bounded by the size, so data without a terminating zero is taken whole and
  // nothing past it is read.
  return std::string(text, std::find(text, text + size, '\0'));
}

// False only for a malformed "Share-ID", which ends the load.
bool ReadField(const foundation::RegKey& key, const Field& field, S& s) {
  // One overload for each alternative of Member; a new alternative does not compile until both
  // this visitor and the one in WriteField handle it.
  struct Reader {
    const foundation::RegKey& key;
    const char* name;
    S& s;
    bool operator()(Ref<bool> m) const {
      bool& value = m(s);
      // The member's present value is passed as the fallback. Any number but 0 reads as true, and
      // a later save writes it back as 1.
      value = key.GetDWORD(name, value ? 1 : 0) != 0;
      return true;
    }
    bool operator()(Ref<DWORD> m) const {
      m(s) = key.GetDWORD(name, m(s));
      return true;
    }
    bool operator()(Ref<int> m) const {
      // The casts carry negative numbers through the unsigned store: -1 is kept as 0xFFFFFFFF and
      // comes back as -1.
      m(s) = int(key.GetDWORD(name, DWORD(m(s))));
      return true;
    }
    bool operator()(Ref<std::string> m) const {
      // An empty stored text never clears a default.
      if (auto text = ReadString(key, name); text && !text->empty()) m(s) = *text;
      return true;
    }
    bool operator()(ShareIdField m) const {
      BYTE bytes[8] = {};
      DWORD type = 0, size = sizeof bytes;
      const DWORD rc = key.QueryValue(name, &type, bytes, &size);
      // A value that was never stored is no error: the member keeps what it had.
      if (rc == ERROR_FILE_NOT_FOUND) return true;
      if (rc != ERROR_SUCCESS || size != sizeof bytes) return false;
      std::uint64_t id = 0;
      // Goes from the last byte down, so the first byte ends up lowest: 01 02 00 00 00 00 00 00
      // gives 0x0201, which is 513.
      for (int i = 7; i >= 0; --i) id = (id << 8) | bytes[i];
      m.id(s) = std::int64_t(id);
      return true;
    }
    bool operator()(Ref<std::vector<std::string>> m) const {
      // Unlike the other strings, a missing or empty value replaces the member, here with an empty
      // list.
      m(s) = SplitDenyList(ReadString(key, name).value_or(""));
      return true;
    }
    bool operator()(PasswordField m) const {
      // Takes over the stored text unexamined, be it a reference or an older clear password. The
      // secret store is not asked during a load, only when GetPassword needs it.
      if (auto text = ReadString(key, name); text && !text->empty())
        m.account(s).SetPasswordReference(*text);
      return true;
    }
  };
  return std::visit(Reader{key, field.name, s}, field.member);
}

// The record is not const because saving the password changes it: the account takes the new
// reference and drops the pending password.
bool WriteField(foundation::RegKey& key, const Field& field, S& s) {
  struct Writer {
    foundation::RegKey& key;
    const char* name;
    S& s;
    DWORD operator()(Ref<bool> m) const { return key.SetDWORD(name, m(s) ? 1 : 0); }
    DWORD operator()(Ref<DWORD> m) const { return key.SetDWORD(name, m(s)); }
    DWORD operator()(Ref<int> m) const { return key.SetDWORD(name, DWORD(m(s))); }
    DWORD operator()(Ref<std::string> m) const { return key.SetString(name, m(s)); }
    DWORD operator()(ShareIdField m) const {
      BYTE bytes[8];
      std::uint64_t id = std::uint64_t(m.id(s));
      // Lowest byte first whatever the machine's byte order, the mirror of the read: 513 becomes
      // 01 02 and six zero bytes.
      for (BYTE& b : bytes) {
        b = BYTE(id & 0xFF);
        id >>= 8;
      }
      return key.SetBinary(name, bytes, sizeof bytes);
    }
    DWORD operator()(Ref<std::vector<std::string>> m) const {
      return key.SetString(name, JoinDenyList(m(s)));
    }
    DWORD operator()(PasswordField m) const {
      PhotoServerDnsAccount& account = m.account(s);
      // The secret must be stored before its reference is written; otherwise the registry could
      // name a password that no store took. When the store refuses it, "Pwd" keeps its old content
      // and the save ends here.
      if (!account.StorePendingPassword()) return platform::ERROR_REGISTRY_IO_FAILED;
      // After a password was cleared the reference is empty, and writing it empties "Pwd".
      return key.SetString(name, account.GetPasswordReference());
    }
  };
  return std::visit(Writer{key, field.name, s}, field.member) == ERROR_SUCCESS;
}

bool IsHtmlField(const Field& field) {
  // Searching backwards from position 0 can match only at the very start, so this is a test for
  // the prefix: "HTML\View" passes, "Log" does not.
  return std::string_view(field.key).rfind(kHtmlPrefix, 0) == 0;
}

bool SaveFields(S& s, bool htmlOnly) {
  Keys keys;
  for (const Field& field : Fields()) {
    // Skipped before Keys::Of is called, so an HTML-only save does not open the keys of other
    // groups.
    if (htmlOnly && !IsHtmlField(field)) continue;
    if (!WriteField(keys.Of(field.key), field, s)) return false;
  }
  return true;
}

// "value outside [low, high] -> replacement".
void Limit(DWORD& value, DWORD low, DWORD high, DWORD replacement) {
  // Both ends are allowed. A value outside goes to the replacement and not to the nearer end: with
  // the port's limits 1 and 65534, 70000 becomes 8080. A low end of 0 leaves only the upper check,
  // since DWORD has no negative values.
  if (value < low || value > high) value = replacement;
}

// The height the texts under a picture take: 16 for each line, 15 for the rating; the
// notes (image pages only) take two lines.
int LabelHeight(DWORD bits, bool imagePage) {
  // File name and rating together give 16 + 15 = 31; with the notes on an image page it is 63, on
  // a thumbnail page still 31.
  int height = 0;
  for (DWORD bit : {kLabelFileName, kLabelFileSize, kLabelDimensions, kLabelModified, kLabelCaption,
                    kLabelAuthor})
    if (bits & bit) height += 16;
  if (bits & kLabelRating) height += 15;
  if (imagePage && (bits & kLabelNotes)) height += 32;
  return height;
}

// A candidate size limited as an unsigned number: a negative one becomes the limit.
int LimitedSize(int candidate, DWORD limit) {
  // With a limit of 640, a candidate of -5 turns into 4294967291 and yields 640, while 390 stays
  // 390.
  return int(std::min(DWORD(candidate), limit));
}

}  // namespace

std::string DefaultServerProgram() {
  const std::string program = platform::GetProgramFolder() + "/picora-share";
  // Must exist and be executable for this process. The result is the initial svcPath of every
  // fresh PhotoServerPaths, so the check runs each time one is built.
  return ::access(program.c_str(), X_OK) == 0 ? program : std::string();
}

// ---------------------------------------------------------------- the DNS account

std::string PhotoServerDnsAccount::GetPassword() const {
  // Tests whether a password was set, not whether it has text: one set to empty counts as cleared
  // and hides the stored one.
  if (newPassword_) return *newPassword_;
  if (passwordReference_.empty()) return {};
  if (!secrets::IsReference(passwordReference_)) return passwordReference_;  // an older store
  // A secret that is gone and a store that cannot be reached both read as an empty password.
  return secrets::Lookup(passwordReference_).value_or("");
}

bool PhotoServerDnsAccount::StorePendingPassword() {
  std::optional<std::string> pending = newPassword_;
  // A clear text left by an older version moves into the secret store too.
  if (!pending && !passwordReference_.empty() && !secrets::IsReference(passwordReference_))
    pending = passwordReference_;
  // Nothing was set and "Pwd" is empty or already a reference, so the secret store is left alone.
  if (!pending) return true;
  // Only a password set to empty gets here, as an older clear text is taken up only when it has
  // content. It means "no password": the secret and the reference both go.
  if (pending->empty()) {
    if (secrets::IsReference(passwordReference_)) secrets::Remove(passwordReference_);
    passwordReference_.clear();
  } else {
    const std::optional<std::string> reference = secrets::Store(kSecretId, *pending);
    // Leaves the account as it was, so the pending or clear password is still there for the next
    // save to try again.
    if (!reference) return false;
    passwordReference_ = *reference;
  }
  // Only after success; from here GetPassword answers through the reference.
  newPassword_.reset();
  return true;
}

// ---------------------------------------------------------------- load and save

bool PhotoServerSettings::Load() {
  Keys keys;
  bool ok = true;
  for (const Field& field : Fields()) {
    // Strings and "Share-ID" that the store lacks keep what this record held, so loading into a
    // fresh record yields their defaults.
    if (!ReadField(keys.Of(field.key), field, *this)) {
      ok = false;  // the later values keep theirs
      break;
    }
  }
  Validate();
  return ok;
}

bool PhotoServerSettings::Save() {
  return SaveFields(*this, false);
}

bool PhotoServerSettings::SaveHtml() {
  // Writes just the rows below "HTML\". A password set since the load stays pending until a full
  // Save.
  return SaveFields(*this, true);
}

bool PhotoServerSettings::LoadPaths(PhotoServerPaths& paths) {
  Keys keys;
  PhotoServerSettings record;
  // Seeds the scratch record with the caller's paths, so a path that is missing or empty in the
  // store comes back unchanged.
  record.paths = paths;
  for (const Field& field : Fields()) {
    // Leaves the four path rows: those directly in "Settings" that hold a string. "Run-State" lies
    // there too but is a bool.
    if (*field.key || !std::holds_alternative<Ref<std::string>>(field.member)) continue;
    ReadField(keys.Settings(), field, record);
  }
  paths = record.paths;
  return true;
}

// ---------------------------------------------------------------- checks

void PhotoServerSettings::Validate() {
  // Three replacements below differ from what a fresh record holds: dbPoolTimeoutSec starts at 5
  // but is replaced by 30, sessionExpirationSeconds starts at 90 and dnsUpdateSeconds at 60 but
  // both are replaced by 300. The fresh values lie on the lower limits and so pass unchanged.
  Limit(log.maxSizeMB, 0, 1024, 50);
  Limit(server.port, 1, 65534, kDefaultPhotoServerPort);
  Limit(server.connectionTimeoutSec, 10, 600, 30);
  Limit(advanced.dbPoolSize, 0, 10, 0);
  Limit(advanced.dbPoolTimeoutSec, 5, 300, 30);
  Limit(advanced.thPoolSize, 0, 20, 0);
  Limit(advanced.thumbExpirationMinutes, 0, 525600, 5);
  Limit(advanced.recvBufSize, 0, 24576, 0);
  Limit(advanced.sendBufSize, 0, 24576, 0);
  Limit(advanced.sessionExpirationSeconds, 90, 86400, 300);
  Limit(advanced.dnsUpdateSeconds, 60, 3600, 300);

  auto& home = html.homePage;
  if (home.type != 0 && home.type != 1) home.type = 0;
  // A redirect needs a share to go to; without one the home page falls back to the welcome text.
  if (home.type == 1 && home.shareId == 0) home.type = 0;
  // An image can be in use only when one is named; the header and the tiled page background below
  // follow the same rule.
  if (home.bkgImage.empty()) home.useBkgImage = false;
  if (html.header.bkgImage.empty()) html.header.useBkgImage = false;
  auto& page = html.page;
  if (page.bkgColorType != 0 && page.bkgColorType != 1) page.bkgColorType = 0;
  if (page.bkgColorType == 1 && page.bkgImage.empty()) page.bkgColorType = 0;
  Limit(page.width, 600, 6000, 800);
  Limit(page.height, 400, 12000, 600);
  Limit(page.treeWidth, 100, 600, 300);
  auto& view = html.view;
  // Rows and columns stay at 1 or more because FitPageLayout divides by them.
  Limit(view.thumbRows, 1, 100, 4);
  Limit(view.thumbCols, 1, 100, 4);
  Limit(view.thumbQuality, 30, 100, 80);
  Limit(view.imgQuality, 40, 100, 75);
  Limit(view.imgMaxWidth, 32, 2400, 640);
  Limit(view.imgMaxHeight, 32, 2400, 480);
}

void PhotoServerSettings::ResetToDefaults() {
  log.enable = false;
  log.useMaxSize = false;
  // The size limit keeps the user's value when it is in range, and the log path is not touched.
  Limit(log.maxSizeMB, 0, 1024, 50);
  server = PhotoServerServerSettings{};
  // Advanced keeps its values, checked.
  const PhotoServerSettings checked = [this] {
    PhotoServerSettings copy;
    copy.advanced = advanced;
    copy.Validate();
    return copy;
  }();
  advanced = checked.advanced;

  // Texts and the home and header images are carried over, but the flags that use them start
  // false. The page's own background image, the share id and the label and size choices return to
  // fresh values.
  PhotoServerHtmlSettings fresh;
  // This and the automatic height differ on purpose from the member defaults, 300 and false.
  fresh.page.treeWidth = 270;
  fresh.page.autoHeight = true;
  fresh.homePage.text = html.homePage.text;
  fresh.homePage.bkgImage = html.homePage.bkgImage;
  fresh.header.text = html.header.text;
  fresh.header.bkgImage = html.header.bkgImage;
  html = fresh;

  // The site name, the paths, the DNS account and the run state stay as they are. Nothing reaches
  // the registry until a save.
  ipRestrictions.clear();
  sharedRoots.welcomePage = true;
  sharedRoots.emailLink = true;
}

void FitPageLayout(const PhotoServerHtmlSettings& source, PhotoServerHtmlSettings& destination) {
  destination = source;
  const int width = int(source.page.width), height = int(source.page.height);
  const int tree = int(source.page.treeWidth);
  const int rows = int(source.view.thumbRows), cols = int(source.view.thumbCols);
  // Guards the divisions below; the destination is then a plain copy.
  if (rows <= 0 || cols <= 0) return;  // Validate keeps them above 0
  const int thumbLabel = LabelHeight(source.view.thumbLabel, false);
  const int imageLabel = LabelHeight(source.view.imgLabel, true);
  auto& view = destination.view;
  // Fixed height: the thumbnails share the given page. With 800 x 600, a tree of 300, 4 x 4
  // thumbnails and file names only, a thumbnail gets (800 - 300 - 50) / 4 - 50 = 62 by (600 - 160)
  // / 4 - 16 - 30 = 64, and the image 390 x 409.
  if (!source.page.autoHeight) {
    view.thumbWidth = (width - tree - 50) / cols - 50;
    view.thumbHeight = (height - 160) / rows - thumbLabel - 30;
    view.imgHeight = LimitedSize(height - 160 - imageLabel - 15, source.view.imgMaxHeight);
    view.imgWidth = LimitedSize(width - tree - 110, source.view.imgMaxWidth);
  } else {
    // Automatic height: thumbnails are square and the page grows to hold them. With width 800,
    // tree 270 and 4 columns the side is 480 / 4 - 50 = 70.
    const int side = (width - tree - 50) / cols - 50;
    view.thumbWidth = view.thumbHeight = side;
    // The taller of the thumbnail page and the image page wins: with 4 rows, file names only and
    // an image height of 480, the larger of 654 and 647. The image height is the source's, not the
    // one fitted below.
    destination.page.height =
        DWORD(std::max((thumbLabel + side + 30) * rows + 190,
                       source.view.imgHeight + thumbLabel + imageLabel + 135));
    view.imgWidth = LimitedSize(width - tree - 60, source.view.imgMaxWidth);
    view.imgHeight = LimitedSize(width - tree - 60, source.view.imgMaxHeight);
  }
  const DWORD pageWidth = destination.page.width;
  // Depends on the page width alone: 800 gives 240, 1025 gives 300. The sizes above were worked
  // out with the source's tree width.
  destination.page.treeWidth = pageWidth < 640     ? 200
                               : pageWidth <= 800  ? 240
                               : pageWidth <= 1024 ? 260
                                                   : 300;
}

// ---------------------------------------------------------------- the block list

std::string JoinDenyList(const std::vector<std::string>& entries) {
  std::string stored;
  // "a" and "b" become "a\nb\n". An entry that itself holds a line feed would come back as two.
  for (const std::string& entry : entries) stored += entry + '\n';
  return stored;
}

std::vector<std::string> SplitDenyList(const std::string& stored) {
  constexpr std::size_t kMaxLine = 1023;
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (start < stored.size()) {
    std::size_t end = stored.find('\n', start);
    // A last line without a line feed still counts.
    if (end == std::string::npos) end = stored.size();
    // Entries before the long line are kept; it and everything after it are dropped.
    if (end - start > kMaxLine) break;  // a line that long ends the list
    if (end > start) entries.push_back(stored.substr(start, end - start));
    // Steps over the line feed; after an unterminated last line this lies past the end and stops
    // the loop.
    start = end + 1;
  }
  return entries;
}

}  // namespace share
