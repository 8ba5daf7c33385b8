/*
 * Builds the URL under which a share is reached, then opens it in a browser or hands it to a mail
 * composer. The entry points for folders and categories first turn a path or category id into a
 * share id through CShareHelper and give up when there is none. ChooseShareHost then picks the
 * host from the settings and the machine's own addresses, while the port comes from the settings
 * alone. No state is kept between calls: an entry point that is given no settings loads them anew,
 * so its link follows what was last saved. The input checks at the end stand apart from this path.
 */
#include "share/dialogs/share_links.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cinttypes>
#include <cstdio>

#include "share/dialogs/url_encoding.h"
#include "share/server/photo_server_start.h"
#include "share/server/settings/photo_server_settings.h"
#include "share/server/share_helper.h"

namespace share {
namespace {

constexpr const char* kLoopbackHost = "localhost";
// MakeShareMailSubject replaces the "%s" as plain text, not through a printf call, so the marker
// must stay in the sentence when its wording changes.
constexpr const char* kSubjectWithName = "%s 與您透過 Picora 分享了相片";
constexpr const char* kSubjectWithoutName = "<Your Name Here> 與您透過 Picora 分享了相片";
constexpr const char* kLinkLine = "在這裡檢視相片:";
constexpr const char* kClosingSentence =
    "想用 Picora 分享您自己的相片嗎？請到 Picora 的網站看看怎麼做。";

// Both ends belong to the range. The comparison needs host byte order, where the first octet is
// the most significant byte.
bool InRange(std::uint32_t address, std::uint32_t first, std::uint32_t last) {
  return address >= first && address <= last;
}

// inet_ntop reads network byte order, hence the htonl. INET_ADDRSTRLEN holds the longest dotted
// text with its terminator; a failed conversion gives an empty string.
std::string DottedText(std::uint32_t address) {
  char text[INET_ADDRSTRLEN] = {};
  const in_addr network{htonl(address)};
  if (inet_ntop(AF_INET, &network, text, sizeof text) == nullptr) return {};
  return text;
}

// An empty text fails, so OrderLocalAddresses also drops an address that DottedText could not
// convert.
bool IsDigitsAndDots(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool IsAsciiLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

template <typename Allowed>
bool AllOf(const std::string& text, Allowed allowed) {
  return std::all_of(text.begin(), text.end(), allowed);
}

}  // namespace

// Whatever lies outside the three ranges counts as public for OrderLocalAddresses: 0xAC1FFFFF is
// the last private value of the second range, 0xAC200000 already returns false.
bool IsPrivateIPv4(std::uint32_t address) {
  return InRange(address, 0x0A000000u, 0x0AFFFFFFu) ||  // 10.0.0.0/8
         InRange(address, 0xAC100000u, 0xAC1FFFFFu) ||  // 172.16.0.0/12
         InRange(address, 0xC0A80000u, 0xC0A8FFFFu);    // 192.168.0.0/16
}

std::vector<std::string> OrderLocalAddresses(const std::vector<std::uint32_t>& addresses) {
  std::vector<std::uint32_t> kept;
  for (const std::uint32_t address : addresses) {
    if (address != 0u && address != 0xFFFFFFFFu) kept.push_back(address);
  }
  const auto firstPublic = std::find_if(
      kept.begin(), kept.end(), [](std::uint32_t address) { return !IsPrivateIPv4(address); });
  // Only two entries move: private A, private B, public C becomes C, B, A. Without a public
  // address, or with an empty list, the search returns end(), which must not be dereferenced by
  // the swap.
  if (firstPublic != kept.end()) std::iter_swap(kept.begin(), firstPublic);
  std::vector<std::string> texts;
  for (const std::uint32_t address : kept) {
    std::string text = DottedText(address);
    if (IsDigitsAndDots(text)) texts.push_back(std::move(text));
  }
  return texts;
}

// A failed query gives an empty list, which ChooseShareHost takes as "no local address" and
// answers with the loopback host.
std::vector<std::string> GetLocalAddresses() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  std::vector<std::uint32_t> addresses;
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface may come without an address, so the null test has to stand before the family
    // test, and the family test before the cast to sockaddr_in below.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    // A link to the loopback address reaches nobody else; it serves as the last resort only.
    if ((entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    addresses.push_back(ntohl(inet->sin_addr.s_addr));
  }
  // The addresses were copied out by value in host byte order, so the system's list can be
  // released before they are sorted.
  freeifaddrs(list);
  return OrderLocalAddresses(addresses);
}

// A name without a domain, or the reverse, does not count and falls through to the user's own DNS
// entry. `host` is left untouched when the result is false.
bool GetPublicHostName(const PhotoServerDnsAccount& account, std::string& host) {
  if (!account.name.empty() && !account.domain.empty()) {
    host = account.name + "." + account.domain;
    return true;
  }
  if (!account.userDns.empty()) {
    host = account.userDns;
    return true;
  }
  return false;
}

std::string ChooseShareHost(const PhotoServerSettings& settings,
                            const std::vector<std::string>& localAddresses) {
  std::string host;
  if (!GetPublicHostName(settings.dns, host)) {
    host = settings.server.ipAddress;
    // The local addresses matter only when neither the account nor the settings name a host; the
    // front entry is the one OrderLocalAddresses preferred.
    if (host.empty() && !localAddresses.empty()) host = localAddresses.front();
  }
  return host.empty() ? kLoopbackHost : host;
}

std::string FormatShareUrl(const std::string& host, std::uint32_t port, std::int64_t shareId,
                           std::int64_t targetId, bool mailtoForm) {
  // The separator is used only between parameters; the "?" before "op" is the same in both forms.
  // Share 7 with target 12 ends in "?op=index&shareid=7&folderid=12", or in
  // "?op=index%26shareid=7%26folderid=12" for mail.
  const char* separator = mailtoForm ? "%26" : "&";
  std::string url = "http://" + host;
  // 80 is the default port of HTTP, so it is left out of the link; 8080 would add ":8080".
  if (port != 80) url += ":" + std::to_string(port);
  url += "/index.html?op=index";
  url += separator + std::string("shareid=") + std::to_string(shareId);
  url += separator + std::string("folderid=") + std::to_string(targetId);
  return url;
}

std::string FormatRootUrl(const std::string& host, std::uint32_t port) {
  std::string url = "http://" + host;
  if (port != 80) url += ":" + std::to_string(port);
  return url + "/";
}

std::string BuildShareUrl(const PhotoServerSettings& settings, std::int64_t shareId,
                          std::int64_t targetId, bool mailtoForm) {
  return FormatShareUrl(ChooseShareHost(settings, GetLocalAddresses()), settings.server.port,
                        shareId, targetId, mailtoForm);
}

std::string GetPhotoServerRootUrl() {
  PhotoServerSettings settings;
  settings.Load();
  return FormatRootUrl(ChooseShareHost(settings, GetLocalAddresses()), settings.server.port);
}

std::string MakeShareMailBody(const std::string& url, bool withText) {
  if (!withText) return url;
  return std::string(kLinkLine) + " " + url + "\r\n\r\n" + kClosingSentence;
}

std::string MakeShareMailSubject(const PhotoServerSettings* settings) {
  // The name alone decides here. An account with only a user DNS entry still gets the subject with
  // the placeholder, although GetPublicHostName finds a host for it.
  if (settings == nullptr || settings->dns.name.empty()) return kSubjectWithoutName;
  // QString does the replacement on decoded text, and a "%" inside the account's name is not
  // interpreted as a format.
  return QString::fromUtf8(kSubjectWithName)
      .replace(QStringLiteral("%s"), QString::fromStdString(settings->dns.name))
      .toStdString();
}

std::string MakeMailtoUri(const std::string& subject, const std::string& body) {
  // Subject and body must be encoded separately, before they are joined: an "&" or "=" inside a
  // value would otherwise read as part of the URI's own syntax.
  return "mailto:?subject=" + PercentEncode(subject) + "&body=" + PercentEncode(body);
}

bool MailtoShareLink(const std::string& subject, const std::string& body) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
  if (!program.isEmpty()) {
    // Each value is an argument of its own and no shell is involved, so spaces, quotes and line
    // breaks need no escaping.
    const QStringList arguments{QStringLiteral("--subject"), QString::fromStdString(subject),
                                QStringLiteral("--body"), QString::fromStdString(body)};
    // True means that the program was started, not that a mail was composed or sent. When the
    // start fails, the mailto URI below is tried.
    if (QProcess::startDetached(program, arguments)) return true;
  }
  return QDesktopServices::openUrl(
      QUrl(QString::fromStdString(MakeMailtoUri(subject, body)), QUrl::StrictMode));
}

bool EmailShareLink(std::int64_t shareId, std::int64_t targetId,
                    const PhotoServerSettings* settings) {
  PhotoServerSettings loaded;
  // `settings` then points at the local object, which lives until the function returns, so the
  // rest of the code need not know where the settings came from.
  if (settings == nullptr) {
    loaded.Load();
    settings = &loaded;
  }
  // This desktop offers no mail interface that takes a composed message, so the link goes
  // the way of a mailto request: the link alone, in its mail form, whose "%26" separators
  // survive a client that splits or decodes the body once more.
  const std::string url = BuildShareUrl(*settings, shareId, targetId, true);
  return MailtoShareLink(MakeShareMailSubject(settings), url);
}

std::string GetShareWebPageUrl(DataManager& hub, std::int64_t shareId) {
  PhotoServerSettings settings;
  settings.Load();
  std::int64_t targetId = 0;
  if (shareId != 0) {
    CShareHelper helper(&hub);
    // The share's kind is not known here, so the category is asked for first and the folder
    // second. When neither is found the target goes back to 0, whatever the lookups left in it. A
    // share id of 0 skips the lookups and gives the link with both ids 0.
    if (!helper.GetShareCategoryId(shareId, targetId) &&
        !helper.GetShareFolderId(shareId, targetId)) {
      targetId = 0;
    }
  }
  return BuildShareUrl(settings, shareId, targetId, false);
}

bool OpenShareWebPage(DataManager& hub, std::int64_t shareId, QWidget* parent) {
  // The server comes first: without it the browser would open a page that nothing answers. The URL
  // is built afterwards, from settings loaded at that moment.
  if (!EnsurePhotoServerRunning(parent)) return false;
  return QDesktopServices::openUrl(
      QUrl(QString::fromStdString(GetShareWebPageUrl(hub, shareId)), QUrl::StrictMode));
}

bool OpenFolderShareWebPage(DataManager& hub, const std::string& folderPath, QWidget* parent) {
  CShareHelper helper(&hub);
  std::int64_t folderId = 0;
  std::int64_t shareId = 0;
  // The order matters: the ids are read only for a path known to be shared, and a share id of 0
  // counts as no share. `folderId` is not passed on, since GetShareWebPageUrl looks the target up
  // itself.
  if (!helper.IsFolderPathShared(folderPath) ||
      !helper.GetFolderShareInfo(folderPath, folderId, shareId) || shareId == 0) {
    return false;
  }
  return OpenShareWebPage(hub, shareId, parent);
}

bool OpenCategoryShareWebPage(DataManager& hub, std::int64_t categoryId, QWidget* parent) {
  CShareHelper helper(&hub);
  std::int64_t shareId = 0;
  if (!helper.GetCategoryShareId(categoryId, shareId) || shareId == 0) return false;
  return OpenShareWebPage(hub, shareId, parent);
}

bool EmailFolderShareLink(DataManager& hub, const std::string& folderPath) {
  CShareHelper helper(&hub);
  std::int64_t folderId = 0;
  std::int64_t shareId = 0;
  if (!helper.IsFolderPathShared(folderPath) ||
      !helper.GetFolderShareInfo(folderPath, folderId, shareId) || shareId == 0) {
    return false;
  }
  // Unlike the web page route, mailing looks up no target, so the folder id found here is handed
  // over. The null settings make EmailShareLink load them.
  return EmailShareLink(shareId, folderId, nullptr);
}

bool EmailCategoryShareLink(DataManager& hub, std::int64_t categoryId) {
  CShareHelper helper(&hub);
  std::int64_t shareId = 0;
  if (!helper.GetCategoryShareId(categoryId, shareId) || shareId == 0) return false;
  return EmailShareLink(shareId, 0, nullptr);
}

bool EmailShareLinkById(std::int64_t shareId) {
  return EmailShareLink(shareId, 0, nullptr);
}

bool IsValidHostLabel(const std::string& text) {
  // all_of is true for an empty range, so a caller that needs a value must test for an empty text
  // itself.
  return AllOf(text, [](char c) { return IsAsciiLetterOrDigit(c) || c == '-' || c == '_'; });
}

bool IsAlphanumeric(const std::string& text) {
  return AllOf(text, IsAsciiLetterOrDigit);
}

bool IsValidEmailAddress(const std::string& text) {
  // The split is at the first "@". A second one lands in the domain, whose character check refuses
  // it.
  const std::size_t at = text.find('@');
  if (at == std::string::npos || at == 0) return false;
  const std::string local = text.substr(0, at);
  const std::string domain = text.substr(at + 1);
  bool dotWithRoom = false;
  // Looks for a dot that is neither the first nor the last character of the domain: "b.c" passes
  // at i = 1, ".c" and "b." do not. Writing i + 1 < size() rather than i < size() - 1 keeps an
  // empty domain from wrapping around.
  for (std::size_t i = 1; i + 1 < domain.size(); ++i) dotWithRoom = dotWithRoom || domain[i] == '.';
  return dotWithRoom &&
         AllOf(
             local,
             [](char c) { return IsAsciiLetterOrDigit(c) || c == '-' || c == '_' || c == '.'; }) &&
         AllOf(domain, [](char c) { return IsAsciiLetterOrDigit(c) || c == '-' || c == '.'; });
}

}  // namespace share
