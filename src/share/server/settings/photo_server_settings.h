#pragma once
// PhotoServerSettings: the one record through which the program and the photo web server
// (picora-share) share their configuration, under HKEY_LOCAL_MACHINE
// "SOFTWARE\Zav Systems\Picora\70\Picora Share\Settings". It is a value: every command and
// dialog loads a copy of its own, edits it and saves it whole; what is saved last wins.
//
// The dynamic-DNS account's password is not kept in the store every local process reads: the
// store's "Pwd" holds only a reference to the desktop's secret store (dns_secret.h).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace share {

inline constexpr const char* kPhotoServerRootKey =
    "SOFTWARE\\Zav Systems\\Picora\\70\\Picora Share";
inline constexpr const char* kPhotoServerSettingsKey = "Settings";
// The port a fresh record listens on: 80 needs a privileged process on Linux.
inline constexpr DWORD kDefaultPhotoServerPort = 8080;
// The host of the dynamic-DNS web service the account wizard talks to.
// No such service is run for this program yet: a name that never resolves (RFC 6761), so no
// account data leaves the machine until the user names a service.
inline constexpr const char* kDefaultDnsServiceHost = "dyndns.picora.invalid";
// Bits of the two label sets ("Thumb-Label", "IMG-Label").
enum PhotoServerLabelBits : DWORD {
  kLabelFileName = 1u << 0,
  kLabelFileSize = 1u << 1,
  kLabelDimensions = 1u << 2,
  kLabelModified = 1u << 3,
  kLabelRating = 1u << 4,
  kLabelCaption = 1u << 5,
  kLabelNotes = 1u << 6,  // image pages only
  kLabelAuthor = 1u << 7,
};

struct PhotoServerLogSettings {
  bool enable = false;
  std::string path;
  DWORD maxSizeMB = 50;
  bool useMaxSize = false;
};

struct PhotoServerServerSettings {
  // Empty: every interface.
  std::string ipAddress;
  DWORD port = kDefaultPhotoServerPort;
  DWORD connectionTimeoutSec = 30;
  bool runOnExit = true;
  bool runMonitor = true;
  bool autoStart = true;
};

struct PhotoServerAdvancedSettings {
  DWORD dbPoolSize = 0;
  DWORD dbPoolTimeoutSec = 5;
  DWORD thPoolSize = 0;
  DWORD thumbExpirationMinutes = 5;
  DWORD recvBufSize = 0;
  DWORD sendBufSize = 0;
  DWORD sessionExpirationSeconds = 90;
  DWORD dnsUpdateSeconds = 60;
};

// picora-share beside the running program, where the build and the installation put it;
// empty when it is not there.
std::string DefaultServerProgram();

// Values of "Settings" itself.
class PhotoServerPaths {
 public:
  std::string dbPath;                            // "DB-Path": the catalog the server publishes
  std::string srvPath;                           // "SRV-Path"
  std::string svcPath = DefaultServerProgram();  // "SVC-Path": the server program
  std::string monPath;                           // "MON-Path": the monitor program
};

class PhotoServerHtmlSettings {
 public:
  struct HomePage {
    int type = 0;  // 0 welcome text, 1 redirect to one share
    std::string text;
    bool useBkgImage = false;
    std::string bkgImage;
    std::int64_t shareId = 0;
  } homePage;
  struct Header {
    bool useText = false;
    std::string text;
    bool useBkgImage = false;
    std::string bkgImage;
    int height = 100;
  } header;
  struct Page {
    int bkgColorType = 0;  // 0 solid colour, 1 tiled image
    COLORREF bkgColor = 0x00FFFFFF;
    std::string bkgImage;
    DWORD width = 800;
    DWORD height = 600;
    DWORD treeWidth = 300;
    bool autoHeight = false;
    COLORREF captionBkgColor = 0;
    COLORREF captionTextColor = 0x00FFFFFF;
  } page;
  struct View {
    DWORD thumbLabel = kLabelFileName;
    DWORD thumbRows = 4;
    DWORD thumbCols = 4;
    int thumbWidth = 120;
    int thumbHeight = 90;
    DWORD thumbQuality = 80;
    DWORD imgLabel = kLabelFileName;
    int imgWidth = 640;
    int imgHeight = 480;
    DWORD imgQuality = 75;
    DWORD imgMaxWidth = 640;
    DWORD imgMaxHeight = 480;
  } view;
};

class PhotoServerDnsAccount {
 public:
  std::string name;
  std::string domain;
  std::string email;
  std::string server = kDefaultDnsServiceHost;
  std::string userDns;

  // The password: the one set since the load, else the one the secret store holds for the
  // stored reference (an older clear "Pwd" reads as itself); empty when there is none.
  std::string GetPassword() const;
  // Kept in memory until the next save, which puts it into the secret store.
  void SetPassword(const std::string& password) { newPassword_ = password; }
  bool HasNewPassword() const { return newPassword_.has_value(); }
  // What "Pwd" holds: a secret-store reference (or an older clear text); empty for none.
  const std::string& GetPasswordReference() const { return passwordReference_; }
  void SetPasswordReference(const std::string& reference) { passwordReference_ = reference; }
  // Stores a new or an older clear password in the secret store and keeps its reference;
  // false when no store took it.
  bool StorePendingPassword();

 private:
  std::string passwordReference_;
  std::optional<std::string> newPassword_;
};

struct PhotoServerSharedRoots {
  std::string websiteName;
  bool welcomePage = true;
  bool emailLink = true;
};

class PhotoServerSettings {
 public:
  PhotoServerLogSettings log;
  PhotoServerServerSettings server;
  PhotoServerAdvancedSettings advanced;
  PhotoServerPaths paths;
  PhotoServerHtmlSettings html;
  std::vector<std::string> ipRestrictions;  // "IP-Restrictions\Deny"
  PhotoServerSharedRoots sharedRoots;
  PhotoServerDnsAccount dns;
  bool runState = false;

  // Reads every value, then Validate (also after a load that stopped early). False when the
  // "Settings" key cannot be read or "Share-ID" is malformed; the values read so far stay.
  bool Load();
  // Writes every value in the load's order; the first failing write ends it with false (the
  // values before it stay written). No validation.
  bool Save();
  bool SaveHtml();
  static bool LoadPaths(PhotoServerPaths& paths);
  void Validate();
  // What the options pages' reset buttons give.
  void ResetToDefaults();
};

// `destination` becomes `source` with thumbnail, image and page sizes fitted to the page.
void FitPageLayout(const PhotoServerHtmlSettings& source, PhotoServerHtmlSettings& destination);

// "Deny" as stored: the entries each followed by a line feed; and back (empty lines skipped,
// a line of 1024 bytes or more ends the list).
std::string JoinDenyList(const std::vector<std::string>& entries);
std::vector<std::string> SplitDenyList(const std::string& stored);

}  // namespace share
